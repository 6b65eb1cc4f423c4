/* Helpers shared by the drawing modules: the test for a drawable window and X's short coordinates. */
#ifndef RUX_WINDOWS_DRAWING_INTERNAL_H
#define RUX_WINDOWS_DRAWING_INTERNAL_H

#include <X11/Xlib.h>

#include <initializer_list>

#include "windows/windows_internal.h"

namespace rux::win {

/* Whether there is a current window with a drawable and a graphics context. */
bool can_draw();
/* A pixel position limited to the 16 bits that X requests carry. */
short to_xcoord(int v);
/* The pixel of a world point in the current window. */
XPoint world_point(double x, double y);
/* Lines and polygons in pixels on the current drawable; the few points of
 * markers and arrows stay on the stack. */
void draw_pixel_line(int x1, int y1, int x2, int y2);
void draw_open(const XPoint *points, int n);
void draw_closed(const XPoint *points, int n);
void fill_convex(const XPoint *points, int n);
inline void draw_open(std::initializer_list<XPoint> p) {
    draw_open(p.begin(), static_cast<int>(p.size()));
}
inline void fill_convex(std::initializer_list<XPoint> p) {
    fill_convex(p.begin(), static_cast<int>(p.size()));
}

} // namespace rux::win

#endif
