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

#ifdef __cplusplus
}
#endif

#endif /* RUX_X11_H */
