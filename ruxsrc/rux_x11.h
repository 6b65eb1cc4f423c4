/* rux_x11.h: window-layer calls typed with Xlib's own types; includes <X11/Xlib.h>. */
#ifndef RUX_X11_H
#define RUX_X11_H

#include <X11/Xlib.h>
#include "rux_windows.h"

#ifdef __cplusplus
extern "C" {
#endif

/* visuals of the colour-map and RGB windows */
RUX_API Visual *rux_XCMapVisual(void);
RUX_API Visual *rux_XRGBVisual(void);

/* loaded fonts, null until loaded */
RUX_API extern XFontStruct *apsRuxXFonts[RUX_NFONTS];

/* reading rectangles of a drawable: the number of values */
RUX_API int rux_read_rectangle(Display *display, Drawable drawable, int width, int height,
                               int true_rgb, int x1, int y1, int x2, int y2, int size, void *data);
RUX_API int rux_read_GL_rectangle(Display *display, Drawable drawable, int width, int height,
                                  int x1, int y1, int x2, int y2, int size, void *data);

/* ===================================================================== */
/* Events and waits                                                      */
/* ===================================================================== */

/* waits: the id of the returned event's window, or -999 */
RUX_API int rux_wait_for_event(XEvent *event);
RUX_API int vyr_wait_for_event(XEvent *event);
RUX_API int rux_wait_for_window_or_subwindow_event(int id, XEvent *event);
/* 1 for an event of the kinds these waits take: keys, buttons, crossings,
 * motion and exposures */
RUX_API int rux_is_waited_event(const XEvent *event);
/* 1 when the keys held down make an accelerator command */
RUX_API int rux_accelerator_cmd(XEvent *event);
/* pointer events: 1 with x, y (X's, or turned upwards by the rux_ form) and
 * the three button states filled */
RUX_API int evaluate_pointer_event(XEvent *event, int *x, int *y, int *buttons);
RUX_API int rux_evaluate_pointer_event(XEvent *event, int *x, int *y, int *buttons);
RUX_API void rux_put_back_event(XEvent *event);

/* ===================================================================== */
/* Embedding, reparenting and imported windows                           */
/* ===================================================================== */

typedef void (*RuxWindowReplaceHook)(Window old_window, Window new_window);
typedef void (*RuxWindowTreeFunction)(void *argument, Window window);

RUX_API extern int giCreateForReparent; /* 1 while replacement windows are made */

/* moving the library's windows to another parent or display connection:
 * the new X window, 0 for an unknown window */
RUX_API Window rux_replace_windows(Display *display, Window xwindow, Window new_parent);
RUX_API Window rux_reparent_window(Display *display, Window parent, int x, int y, int id);
RUX_API void rux_set_window_replace_hook(RuxWindowReplaceHook hook);
/* subwindows to top level at the same screen place, and back into a host */
RUX_API void rux_unparent_subwindow(int id, const char *title);
RUX_API void rux_reparent_subwindow(int id, int host_id);
/* exchanges all but the ids of two windows */
RUX_API void rux_swap_drawables_of(int id1, int id2);
/* a foreign window as a subwindow of host_id: its new id, or -1 */
RUX_API int rux_import_subwindow(int type, Window xwindow, GC gc, int width, int height,
                                 const char *title, int host_id);
/* f(argument, w) for the window and its known descendants, depth first */
RUX_API void rux_unregister_window_tree(void *argument, Window xwindow,
                                        RuxWindowTreeFunction f);
/* closes a window tree without removing its queue entries */
RUX_API void rux_mark_as_removed(Window xwindow);

#ifdef __cplusplus
}
#endif

#endif /* RUX_X11_H */
