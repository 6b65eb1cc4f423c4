/* Visual choice and OpenGL visual of the display module, shared with window creation and tests. */
#ifndef RUX_WINDOWS_X_DISPLAY_H
#define RUX_WINDOWS_X_DISPLAY_H

#include <X11/Xutil.h>

namespace rux::win {

/* The better of two visuals of one group (grey, colour-map or RGB): the
 * first of equal ones stays, a deeper one wins up to the root depth, and a
 * static class beats its dynamic twin unless that twin is the default. */
const XVisualInfo *better_visual(const XVisualInfo *best, const XVisualInfo *candidate,
                                 int root_depth, VisualID default_visual);
/* Whether RGB-3D windows are possible, and the visual of their context. */
bool has_opengl_visual();
const XVisualInfo *opengl_visual_info();

} // namespace rux::win

#endif
