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

#ifdef __cplusplus
}
#endif

#endif /* RUX_X11_H */
