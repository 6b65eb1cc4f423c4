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
/* 1 when the keys held down make an accelerator command */
RUX_API int rux_accelerator_cmd(XEvent *event);
/* pointer events: 1 with x, y (X's, or turned upwards by the rux_ form) and
 * the three button states filled */
RUX_API int evaluate_pointer_event(XEvent *event, int *x, int *y, int *buttons);
RUX_API int rux_evaluate_pointer_event(XEvent *event, int *x, int *y, int *buttons);
RUX_API void rux_put_back_event(XEvent *event);

#ifdef __cplusplus
}
#endif

#endif /* RUX_X11_H */
