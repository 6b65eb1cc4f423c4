/* Drawing primitives: lines from the current point, points, circles and arcs, polygons, rectangles, clipping and the rubber-band frame on the root window.
 *
 * Every call maps world coordinates through the current window's world
 * window and draws into the current drawable with the current graphics
 * context; while a PostScript stream is connected, the calls that have a
 * PostScript form write that instead, in world coordinates. Pixel positions
 * are limited to the range X can carry, so that far-off points give long
 * lines rather than wrapped ones. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "drawing_internal.h"

namespace rux::win {

/* Whatever is drawn goes after the points held so far. */
bool can_draw() {
    // The flush comes before the test, so held points go out even when the answer is false. A
    // drawing call that skipped can_draw could reach the server ahead of points put down earlier.
    if (points_held()) send_held_points();
    return pDisplay && gpRuxWdw && gGC && gCurrentDrawable;
}

// Limits instead of casting: 40000 becomes 32767, where a plain cast to short would wrap to -25536
// and send the line to the other side.
short to_xcoord(int v) { return static_cast<short>(std::clamp(v, SHRT_MIN, SHRT_MAX)); }

// Needs a current window, because pixel_x and pixel_y read its fields without a test; the callers
// here run can_draw first.
XPoint world_point(double x, double y) {
    return {to_xcoord(pixel_x(gpRuxWdw, x)), to_xcoord(pixel_y(gpRuxWdw, y))};
}

// Each coordinate is limited by itself, so a line to pixel (100000, 100) is drawn to (32767, 100).
void draw_pixel_line(int x1, int y1, int x2, int y2) {
    XDrawLine(pDisplay, gCurrentDrawable, gGC, to_xcoord(x1), to_xcoord(y1), to_xcoord(x2),
              to_xcoord(y2));
}

// n points give n - 1 joined lines. Xlib takes a non-const pointer but just reads the points,
// which is what makes the const_cast acceptable.
void draw_open(const XPoint *points, int n) {
    if (n < 1) return;
    XDrawLines(pDisplay, gCurrentDrawable, gGC, const_cast<XPoint *>(points), n, CoordModeOrigin);
}

// Repeats the first point at the end, so 4 corners become 5 points and 4 sides. Small shapes use a
// stack array to avoid a heap allocation per call.
void draw_closed(const XPoint *points, int n) {
    constexpr int kOnStack = 8;
    // Must come before points[0] is read; rux_polygon_contour relies on it when its point list is
    // empty.
    if (n < 1) return;
    if (n <= kOnStack) {
        // One element more than kOnStack, so that 8 points still leave index 8 for the closing
        // one.
        XPoint closed[kOnStack + 1];
        std::copy(points, points + n, closed);
        closed[n] = points[0];
        draw_open(closed, n + 1);
        return;
    }
    std::vector<XPoint> closed(points, points + n);
    closed.push_back(points[0]);
    draw_open(closed.data(), n + 1);
}

// Convex is a promise to the server, which may then use a faster fill; for a shape that breaks it
// the result is undefined. Arbitrary outlines go through rux_filled_polygon, which passes Complex.
void fill_convex(const XPoint *points, int n) {
    if (n < 1) return;
    XFillPolygon(pDisplay, gCurrentDrawable, gGC, const_cast<XPoint *>(points), n, Convex,
                 CoordModeOrigin);
}

namespace {

/* A box of pixels from a corner and a signed extent; a negative extent (a
 * reversed world window) moves the corner so that X gets a positive size. */
struct PixelBox {
    // The corner stays a full int here and is narrowed with to_xcoord at the draw call; the extent
    // is already limited to the 16 bits X carries.
    int x, y;
    unsigned width, height;
};

// For x = 100 and width = -30 the corner moves to 70 and the width becomes 30. to_pixel keeps
// values within ±1e9, so neither the negation nor adding the extent to a pixel_x result can
// overflow an int.
PixelBox box(int x, int y, double width, double height) {
    int w = to_pixel(width), h = to_pixel(height);
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return {x, y, static_cast<unsigned>(std::min(w, USHRT_MAX)),
            static_cast<unsigned>(std::min(h, USHRT_MAX))};
}

/* The box of the ellipse of radius r around a world point. */
PixelBox circle_box(float x, float y, float r) {
    // The sign of the radius is dropped, so -5 and 5 give the same circle.
    const double a = std::fabs(static_cast<double>(r));
    const Rux_Wdw_t *w = gpRuxWdw;
    // World y grows upwards and pixel y downwards, hence y + a for the top edge. The axes scale
    // separately: r = 10 with scales 2 and 1 gives a box of 40 by 20 pixels.
    return box(pixel_x(w, x - a), pixel_y(w, y + a), 2 * a * w->xscale, 2 * a * w->yscale);
}

/* The box of a rectangle between two ordered world corners. */
PixelBox rect_box(double x1, double y1, double x2, double y2) {
    // The larger y is the top edge in pixels. The differences are taken in double, so int corners
    // far apart do not overflow.
    const Rux_Wdw_t *w = gpRuxWdw;
    return box(pixel_x(w, x1), pixel_y(w, y2), (x2 - x1) * w->xscale, (y2 - y1) * w->yscale);
}

// Needs a current window, which the callers check. The current point moves even when nothing can
// be drawn, so later relative moves still start from the right place.
void line_to(float x, float y) {
    Rux_Wdw_t *w = gpRuxWdw;
    if (can_draw())
        draw_pixel_line(pixel_x(w, w->xcur), pixel_y(w, w->ycur), pixel_x(w, x), pixel_y(w, y));
    w->xcur = x;
    w->ycur = y;
}

void point_at(float x, float y) {
    if (!can_draw()) return;
    const XPoint p = world_point(x, y);
    XDrawPoint(pDisplay, gCurrentDrawable, gGC, p.x, p.y);
}

// T keeps int and float corners in their own type up to the matching PostScript writer. The
// corners may come in any order: (5, 9) and (2, 3) are swapped to (2, 3) and (5, 9) before either
// output sees them.
template <typename T>
void rectangle(T x1, T y1, T x2, T y2, bool filled, void (*ps)(FILE *, T, T, T, T)) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (fpPostscript) {
        ps(fpPostscript, x1, y1, x2, y2);
        return;
    }
    if (!can_draw()) return;
    const PixelBox b = rect_box(x1, y1, x2, y2);
    // For the same box X's outline covers one more column and row than the fill: a width of 10
    // fills 10 columns but outlines 11.
    if (filled)
        XFillRectangle(pDisplay, gCurrentDrawable, gGC, to_xcoord(b.x), to_xcoord(b.y), b.width,
                       b.height);
    else
        XDrawRectangle(pDisplay, gCurrentDrawable, gGC, to_xcoord(b.x), to_xcoord(b.y), b.width,
                       b.height);
}

/* The current point moves to (x, y), in PostScript too when ps is given. */
template <typename T>
void move_to(T x, T y, void (*ps)(FILE *, T, T)) {
    // The stream gets its move even when there is no window; with both present, both current
    // points move.
    if (fpPostscript && ps) ps(fpPostscript, x, y);
    if (!gpRuxWdw) return;
    gpRuxWdw->xcur = static_cast<float>(x);
    gpRuxWdw->ycur = static_cast<float>(y);
}

/* A line from the current point to (x, y), or its PostScript form. */
template <typename T>
void draw_to(T x, T y, void (*ps)(FILE *, T, T)) {
    if (!gpRuxWdw) return;
    if (fpPostscript) {
        ps(fpPostscript, x, y);
        // The null writer limits this to the window's own current point, so that no extra move is
        // written into the stream between joined lines.
        move_to<T>(x, y, nullptr);
        return;
    }
    line_to(static_cast<float>(x), static_cast<float>(y));
}

/* A line by (dx, dy) from the current point, or its PostScript form. */
template <typename T>
void draw_by(T dx, T dy, void (*ps)(FILE *, T, T)) {
    // The window is read without a test, so callers must check it first. The absolute target is
    // worked out for the window, while the stream receives the relative step itself.
    const float x = gpRuxWdw->xcur + static_cast<float>(dx);
    const float y = gpRuxWdw->ycur + static_cast<float>(dy);
    if (fpPostscript) {
        ps(fpPostscript, dx, dy);
        move_to<float>(x, y, nullptr);
        return;
    }
    line_to(x, y);
}

// Reads 2 * n floats laid out as x0, y0, x1, y1 and so on. A count below 1 or a null array gives
// an empty list, which callers must expect.
std::vector<XPoint> world_points(int n, const float *points) {
    std::vector<XPoint> out;
    if (n < 1 || !points) return out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(world_point(points[2 * i], points[2 * i + 1]));
    return out;
}

GC g_root_gc = nullptr; /* exclusive-or with white over all windows */

/* A polygon through n world points as a PostScript path, filled or outlined. */
void ps_polygon(int n, const float *points, bool filled) {
    // Callers make sure that n is at least 1 and points is not null, as the first pair is read at
    // once.
    rux_ps_newpath(fpPostscript);
    rux_ps_move2(fpPostscript, points[0], points[1]);
    for (int i = 1; i < n; ++i) rux_ps_draw2(fpPostscript, points[2 * i], points[2 * i + 1]);
    // A PostScript fill closes an open path by itself, but a stroke would leave out the side from
    // the last point to the first, so the outline is closed explicitly.
    if (filled) {
        rux_ps_fillpath(fpPostscript);
    } else {
        rux_ps_closepath(fpPostscript);
        rux_ps_stroke(fpPostscript);
    }
}

} // namespace
} // namespace rux::win

using namespace rux::win;

extern "C" {

void rux_move2(float x, float y) { move_to<float>(x, y, rux_ps_move2); }
void rux_move2i(int x, int y) { move_to<int>(x, y, rux_ps_move2i); }
void rux_draw2(float x, float y) { draw_to<float>(x, y, rux_ps_draw2); }
void rux_draw2i(int x, int y) { draw_to<int>(x, y, rux_ps_draw2i); }

void rux_rdr2(float dx, float dy) {
    if (gpRuxWdw) draw_by<float>(dx, dy, rux_ps_rdr2);
}

void rux_rdr2i(int dx, int dy) {
    if (gpRuxWdw) draw_by<int>(dx, dy, rux_ps_rdr2i);
}

// The stream gets the relative move as given; move_to then runs without a writer, or the same move
// would be written a second time in absolute form.
void rux_rmv2(float dx, float dy) {
    if (fpPostscript) rux_ps_rmv2(fpPostscript, dx, dy);
    if (gpRuxWdw) move_to<float>(gpRuxWdw->xcur + dx, gpRuxWdw->ycur + dy, nullptr);
}

void rux_rmv2i(int dx, int dy) {
    if (fpPostscript) rux_ps_rmv2i(fpPostscript, dx, dy);
    if (gpRuxWdw)
        move_to<float>(gpRuxWdw->xcur + static_cast<float>(dx),
                       gpRuxWdw->ycur + static_cast<float>(dy), nullptr);
}

void rux_pnt2(float x, float y) {
    if (fpPostscript) {
        rux_ps_pnt2(fpPostscript, x, y);
        return;
    }
    point_at(x, y);
}

// Goes straight to the X drawable, even while a stream is connected; rux_pnt2 is the variant that
// switches to PostScript.
void rux_pnt0(float x, float y) { point_at(x, y); }

void rux_circ(float x, float y, float r) {
    if (fpPostscript) {
        rux_ps_circ(fpPostscript, x, y, std::fabs(r));
        return;
    }
    if (!can_draw()) return;
    const PixelBox b = circle_box(x, y, r);
    // X counts arc angles in 1/64 degree, so 360 * 64 is the full circle.
    XDrawArc(pDisplay, gCurrentDrawable, gGC, to_xcoord(b.x), to_xcoord(b.y), b.width, b.height, 0,
             360 * 64);
}

void rux_filled_circ(float x, float y, float r) {
    if (fpPostscript) {
        rux_ps_circ(fpPostscript, x, y, std::fabs(r));
        rux_ps_fillpath(fpPostscript);
        return;
    }
    if (!can_draw()) return;
    const PixelBox b = circle_box(x, y, r);
    XFillArc(pDisplay, gCurrentDrawable, gGC, to_xcoord(b.x), to_xcoord(b.y), b.width, b.height, 0,
             360 * 64);
}

// start and extent are in degrees, and extent counts from start, not from zero. For X they are
// multiplied by 64: 90 degrees becomes 5760, counterclockwise when positive.
void rux_arc(float x, float y, float r, float start, float extent) {
    if (fpPostscript) {
        rux_ps_arc(fpPostscript, x, y, std::fabs(r), start, extent);
        return;
    }
    if (!can_draw()) return;
    const PixelBox b = circle_box(x, y, r);
    XDrawArc(pDisplay, gCurrentDrawable, gGC, to_xcoord(b.x), to_xcoord(b.y), b.width, b.height,
             to_pixel(start * 64.0), to_pixel(extent * 64.0));
}

void rux_filled_polygon(int n, const float *points) {
    if (fpPostscript) {
        if (n > 0 && points) ps_polygon(n, points, true);
        return;
    }
    if (!can_draw()) return;
    std::vector<XPoint> p = world_points(n, points);
    if (p.empty()) return;
    // Complex lets the outline be concave or cross itself, since the caller's points are not
    // checked for shape.
    XFillPolygon(pDisplay, gCurrentDrawable, gGC, p.data(), static_cast<int>(p.size()), Complex,
                 CoordModeOrigin);
}

void rux_polygon_contour(int n, const float *points) {
    if (fpPostscript) {
        if (n > 0 && points) ps_polygon(n, points, false);
        return;
    }
    if (!can_draw()) return;
    const std::vector<XPoint> p = world_points(n, points);
    draw_closed(p.data(), static_cast<int>(p.size()));
}

void rux_rect(float x1, float y1, float x2, float y2) {
    rectangle<float>(x1, y1, x2, y2, false, rux_ps_rect);
}

void rux_rectf(float x1, float y1, float x2, float y2) {
    rectangle<float>(x1, y1, x2, y2, true, rux_ps_rectf);
}

void rux_recti(int x1, int y1, int x2, int y2) {
    rectangle<int>(x1, y1, x2, y2, false, rux_ps_recti);
}

void rux_rectfi(int x1, int y1, int x2, int y2) {
    rectangle<int>(x1, y1, x2, y2, true, rux_ps_rectfi);
}

// Paints in the context's present foreground colour, function and clip, over the size in the
// window record; the world window plays no part.
void rux_clear(void) {
    if (!can_draw()) return;
    XFillRectangle(pDisplay, gCurrentDrawable, gGC, 0, 0,
                   static_cast<unsigned>(gpRuxWdw->window_width),
                   static_cast<unsigned>(gpRuxWdw->window_height));
}

void rux_diamondfi(int x1, int y1, int x2, int y2) {
    if (!can_draw()) return;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // The sum is made in 64 bits because two large ints could overflow. The midpoint is a whole
    // number: 2 and 7 give 4.
    const int xm = static_cast<int>((static_cast<long long>(x1) + x2) / 2);
    const int ym = static_cast<int>((static_cast<long long>(y1) + y2) / 2);
    fill_convex(
        {world_point(x1, ym), world_point(xm, y1), world_point(x2, ym), world_point(xm, y2)});
}

// Expects x1 <= x2 and y1 <= y2 in an unreversed world window, as the corners are not swapped
// here.
void rux_clip_rectangle(float x1, float y1, float x2, float y2) {
    if (!pDisplay || !gGC || !gpRuxWdw) return;
    const Rux_Wdw_t *w = gpRuxWdw;
    const int left = pixel_x(w, x1), top = std::max(pixel_y(w, y2), 0);
    // The added 1 counts both edge columns: pixels 10 to 20 make a width of 11. A negative result
    // is limited to 0 below, which lets nothing through.
    const int width = pixel_x(w, x2) + 1 - left;
    const int height = pixel_y(w, y1) + 1 - pixel_y(w, y2);
    XRectangle r{to_xcoord(left), to_xcoord(top),
                 static_cast<unsigned short>(std::clamp(width, 0, USHRT_MAX)),
                 static_cast<unsigned short>(std::clamp(height, 0, USHRT_MAX))};
    XSetClipRectangles(pDisplay, gGC, 0, 0, &r, 1, Unsorted);
    note_clipping(gGC, true);
}

void rux_no_clipping(void) {
    if (!pDisplay || !gGC) return;
    XRectangle r{0, 0, 32000, 32000};
    XSetClipRectangles(pDisplay, gGC, 0, 0, &r, 1, Unsorted);
    note_clipping(gGC, false);
}

// Exclusive-or makes the frame its own eraser: a second call with the same corners restores the
// screen, provided the window has not moved in between. The corners are window pixels counted from
// the bottom left.
void rux_draw_root_rect_frame(int x1, int y1, int x2, int y2) {
    if (!pDisplay || !gpRuxWdw) return;
    // Created at the first call and kept for later ones.
    if (!g_root_gc) {
        XGCValues values{};
        values.function = GXxor;
        values.foreground = gWhitePixel;
        values.line_width = 1;
        values.line_style = LineSolid;
        // Without this the windows lying on the root would clip the frame away.
        values.subwindow_mode = IncludeInferiors;
        g_root_gc = XCreateGC(
            pDisplay, gRootWindow,
            GCFunction | GCForeground | GCLineWidth | GCLineStyle | GCSubwindowMode, &values);
    }
    const Rux_Wdw_t *w = gpRuxWdw;
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(pDisplay, w->window, gRootWindow, 0, 0, &rx, &ry, &child);
    const long long left = static_cast<long long>(std::min(x1, x2)) + rx;
    const long long right = static_cast<long long>(std::max(x1, x2)) + rx;
    // Turns bottom-up y into root pixels: with height 400, ry 50 and y from 100 to 300, top is 150
    // and bottom is 350.
    const long long top = static_cast<long long>(w->height) - std::max(y1, y2) + ry;
    const long long bottom = static_cast<long long>(w->height) - std::min(y1, y2) + ry;
    // Limits to int before to_xcoord limits to short; narrowing the 64-bit value directly could
    // wrap it.
    auto c = [](long long v) {
        return to_xcoord(static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)));
    };
    XDrawRectangle(pDisplay, gRootWindow, g_root_gc, c(left), c(top),
                   static_cast<unsigned>(std::min<long long>(right - left, USHRT_MAX)),
                   static_cast<unsigned>(std::min<long long>(bottom - top, USHRT_MAX)));
    // Sends the request now, so that the frame follows the pointer and does not wait in the output
    // buffer.
    XFlush(pDisplay);
}

} // extern "C"
