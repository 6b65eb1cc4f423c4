/* Marker symbols of the plot units and arrows: squares, diamonds, triangles, crosses and pluses, arrows with heads, and the direction triangles of dialogs.
 *
 * A marker whose centre lies beyond the window by more than its size plus
 * one pixel is rejected before any X request: plots of many points rely on
 * that. In PostScript the marker size is taken as a world length. */
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>

#include "drawing_internal.h"

namespace rux::win {

namespace {

// Draws plot markers and arrows along two routes: PostScript paths in world units while
// fpPostscript is set, otherwise X requests in pixels on the current window. The screen routes ask
// can_draw() before using the window, turn world positions into pixels, and hand the points to the
// shared line and polygon helpers. Squares, diamonds and triangles pass through one dispatcher,
// while crosses, pluses and arrows choose the route themselves. Arrows start at the window's
// current point and move it. The dialog triangles have no PostScript route and take their corners
// from a table indexed by direction.
enum class Shape { square, diamond, triangle };

/* Whether a centre pixel lies within margin pixels of the window. */
bool near_window(int cx, int cy, int margin) {
    // Both limits are inclusive: with a width of 100 and a margin of 4, centres from -4 to 104
    // pass. The margin is widened so that adding it to the window size cannot overflow an int.
    const Rux_Wdw_t *w = gpRuxWdw;
    const long long m = margin;
    return cx >= -m && cx <= w->width + m && cy >= -m && cy <= w->height + m;
}

XPoint pt(long long x, long long y) {
    // The first limit, 2^30 either way, makes the cast to int well defined; to_xcoord then narrows
    // the result to 16 bits. A coordinate of 5,000,000,000 becomes 1,073,741,824 before that
    // second step.
    auto c = [](long long v) {
        return to_xcoord(
            static_cast<int>(std::max<long long>(std::min<long long>(v, 1 << 30), -(1 << 30))));
    };
    return {c(x), c(y)};
}

void shape_on_screen(Shape shape, float x, float y, int s, bool filled) {
    if (!can_draw()) return;
    const int cx = pixel_x(gpRuxWdw, x), cy = pixel_y(gpRuxWdw, y);
    // Corner sums are done in long long, so a large size next to a far centre cannot overflow
    // before pt limits it.
    const long long S = s;
    XPoint p[4];
    int n = 4;
    switch (shape) {
        case Shape::square:
            if (!near_window(cx, cy, s + 1)) return;
            // Pixel y grows downwards, so cy - S is the upper side. Centre (10, 10) with size 3
            // gives (7, 7), (13, 7), (13, 13), (7, 13).
            p[0] = pt(cx - S, cy - S);
            p[1] = pt(cx + S, cy - S);
            p[2] = pt(cx + S, cy + S);
            p[3] = pt(cx - S, cy + S);
            break;
        case Shape::diamond:
            if (!near_window(cx, cy, s + 1)) return;
            p[0] = pt(cx - S, cy);
            p[1] = pt(cx, cy - S);
            p[2] = pt(cx + S, cy);
            p[3] = pt(cx, cy + S);
            break;
        case Shape::triangle: {
            if (!near_window(cx, cy, s)) return;
            // The centre is the centroid of a triangle with sides of 2s: the base lies s/sqrt(3)
            // below it and the tip twice as far above. Both are cut to whole pixels, so size 6
            // gives 3 and 6.
            const long long t = static_cast<long long>(s / std::sqrt(3.0));
            const long long top = static_cast<long long>(2.0 * s / std::sqrt(3.0));
            p[0] = pt(cx - S, cy + t);
            p[1] = pt(cx + S, cy + t);
            p[2] = pt(cx, cy - top);
            // The fourth point stays unset for a triangle, so the count passed on must be 3.
            n = 3;
            break;
        }
    }
    if (filled)
        fill_convex(p, n);
    else
        draw_closed(p, n);
}

// Each case traces all sides but the last, which is left to the closing or filling call at the
// end. World y grows upwards here, so the signs of y are the reverse of those on the screen.
void shape_in_postscript(Shape shape, float x, float y, float s, bool filled) {
    FILE *ps = fpPostscript;
    switch (shape) {
        case Shape::square:
            rux_ps_move2(ps, x - s, y - s);
            rux_ps_rdr2(ps, 2 * s, 0);
            rux_ps_rdr2(ps, 0, 2 * s);
            rux_ps_rdr2(ps, -2 * s, 0);
            break;
        case Shape::diamond:
            rux_ps_move2(ps, x - s, y);
            rux_ps_draw2(ps, x, y + s);
            rux_ps_draw2(ps, x + s, y);
            rux_ps_draw2(ps, x, y - s);
            break;
        case Shape::triangle: {
            // Size 3 gives t of about 1.73: the base lies at y - 1.73 and the tip at y + 3.46.
            const float t = s / std::sqrt(3.0f);
            rux_ps_move2(ps, x - s, y - t);
            rux_ps_draw2(ps, x, y + 2 * t);
            rux_ps_draw2(ps, x + s, y - t);
            break;
        }
    }
    if (filled)
        rux_ps_fillpath(ps);
    else
        rux_ps_closepath(ps);
}

void marker(Shape shape, float x, float y, int s, bool filled) {
    if (fpPostscript)
        shape_in_postscript(shape, x, y, static_cast<float>(s), filled);
    else
        shape_on_screen(shape, x, y, s, filled);
}

void ps_line(float x1, float y1, float x2, float y2) {
    rux_ps_move2(fpPostscript, x1, y1);
    rux_ps_draw2(fpPostscript, x2, y2);
}

/* Rounds to the nearest integer, halves to even. */
long long round_even(double v) { return static_cast<long long>(std::nearbyint(v)); }

/* The triangle of a direction in an ordered rectangle, in the order that
 * rux_arrowfi (fill order) or rux_arrow (edge order) uses. */
bool direction_triangle(int direction, int x1, int y1, int x2, int y2, bool edge_order,
                        XPoint out[3]) {
    // The direction indexes the tables below, so other values are refused first and the callers
    // then draw nothing.
    if (direction < 0 || direction > 3) return false;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int xm = static_cast<int>((static_cast<long long>(x1) + x2) / 2);
    const int ym = static_cast<int>((static_cast<long long>(y1) + y2) / 2);
    // One row per direction, with the tip at x2, y2, x1 and y1 in turn. The rectangle (0, 0) to
    // (10, 6) with direction 0 gives (0, 0), (10, 3), (0, 6).
    const int fill[4][6] = {{x1, y1, x2, ym, x1, y2},
                            {x1, y1, xm, y2, x2, y1},
                            {x1, ym, x2, y1, x2, y2},
                            {x1, y2, xm, y1, x2, y2}};
    // The starting point matters here because rux_arrow assigns its two edge colours by point
    // index. The same rectangle with direction 0 gives (10, 3), (0, 6), (0, 0).
    const int edge[4][6] = {{x2, ym, x1, y2, x1, y1},
                            {x1, y1, x2, y1, xm, y2},
                            {x1, ym, x2, y1, x2, y2},
                            {x2, y2, x1, y2, xm, y1}};
    const int(&c)[6] = edge_order ? edge[direction] : fill[direction];
    for (int i = 0; i < 3; ++i) out[i] = world_point(c[2 * i], c[2 * i + 1]);
    return true;
}

} // namespace
} // namespace rux::win

using namespace rux::win;

extern "C" {

void rux_draw_square(float x, float y, int s) { marker(Shape::square, x, y, s, false); }
void rux_draw_filled_square(float x, float y, int s) { marker(Shape::square, x, y, s, true); }
void rux_draw_diamond(float x, float y, int s) { marker(Shape::diamond, x, y, s, false); }
void rux_draw_filled_diamond(float x, float y, int s) { marker(Shape::diamond, x, y, s, true); }
void rux_draw_triangle(float x, float y, int s) { marker(Shape::triangle, x, y, s, false); }
void rux_draw_filled_triangle(float x, float y, int s) { marker(Shape::triangle, x, y, s, true); }

void rux_draw_cross(float x, float y, int s) {
    // Diagonal arms are shortened so that they reach about as far as those of a plus of the same
    // size: 10 becomes 7, and 7 along both axes is about 9.9. Sizes up to 2 are kept, as shrinking
    // would cut 1 to nothing.
    const int c = s > 2 ? static_cast<int>(s * 0.707) : s;
    if (fpPostscript) {
        const float f = static_cast<float>(c);
        ps_line(x - f, y - f, x + f, y + f);
        ps_line(x - f, y + f, x + f, y - f);
        return;
    }
    if (!can_draw()) return;
    const int cx = pixel_x(gpRuxWdw, x), cy = pixel_y(gpRuxWdw, y);
    // The extra pixel in the margin covers the line ends below, which run to c + 1 on one side.
    if (!near_window(cx, cy, c + 1)) return;
    draw_pixel_line(cx - c, cy - c, cx + c + 1, cy + c + 1);
    draw_pixel_line(cx + c + 1, cy - c - 1, cx - c, cy + c);
}

void rux_draw_plus(float x, float y, int s) {
    if (fpPostscript) {
        const float f = static_cast<float>(s);
        ps_line(x - f, y, x + f, y);
        ps_line(x, y - f, x, y + f);
        return;
    }
    if (!can_draw()) return;
    const int cx = pixel_x(gpRuxWdw, x), cy = pixel_y(gpRuxWdw, y);
    if (!near_window(cx, cy, s + 1)) return;
    draw_pixel_line(cx, cy - s, cx, cy + s + 1);
    draw_pixel_line(cx - s, cy, cx + s + 1, cy);
}

// A negative size puts the head at the starting end, and position slides the head along the shaft.
void rux_draw_arrow(float x, float y, float position, float size, float width, int fill) {
    Rux_Wdw_t *w = gpRuxWdw;
    // The window is needed even for PostScript, because the starting point is kept in it.
    if (!w) return;
    const bool ps = fpPostscript != nullptr;
    if (!ps && !can_draw()) return;
    double sx = w->xcur, sy = w->ycur, ex = x, ey = y;
    if (size < 0) {
        std::swap(sx, ex);
        std::swap(sy, ey);
    }
    // The current point moves to (x, y) whichever way the head faces, and before the return for a
    // zero length, so chained arrows go on from the right place.
    w->xcur = x;
    w->ycur = y;
    if (!ps) {
        sx = pixel_x(w, sx);
        sy = pixel_y(w, sy);
        ex = pixel_x(w, ex);
        ey = pixel_y(w, ey);
    }
    const double lw = std::max<double>(width, 1.0);
    // L is the length of the head and B half its breadth, in pixels on the screen and world units
    // in PostScript. Size 10 with width 2 gives 19 and 0.6.
    const double L = 0.95 * std::fabs(static_cast<double>(size)) * lw, B = 0.3 * lw;
    const double dx = ex - sx, dy = ey - sy, n = std::hypot(dx, dy);
    // Written as a negation so that NaN is refused along with zero, before the division by n.
    if (!(n > 0) || !std::isfinite(n)) return;
    const double ux = dx / n, uy = dy / n;
    // Position 1 puts the tip at the end, and 0 puts the base of the head at the start. With n =
    // 100, L = 19 and position 0.5, the tip moves back 40.5 and the head spans 40.5 to 59.5.
    const double back = (1.0 - position) * (n - L);
    const double tx = ex - back * ux, ty = ey - back * uy;
    // The two rear corners lie L behind the tip and B to either side; for an arrow along x they
    // are (tx - L, ty - B) and (tx - L, ty + B).
    const double c1x = tx - (L * ux - B * uy), c1y = ty - (L * uy + B * ux);
    const double c2x = tx - (L * ux + B * uy), c2y = ty - (L * uy - B * ux);
    if (ps) {
        FILE *f = fpPostscript;
        ps_line(static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(ex),
                static_cast<float>(ey));
        if (fill) rux_ps_newpath(f);
        rux_ps_move2(f, static_cast<float>(c1x), static_cast<float>(c1y));
        rux_ps_draw2(f, static_cast<float>(tx), static_cast<float>(ty));
        rux_ps_draw2(f, static_cast<float>(c2x), static_cast<float>(c2y));
        if (fill) rux_ps_fillpath(f);
        return;
    }
    const XPoint T = pt(round_even(tx), round_even(ty));
    const XPoint C1 = pt(round_even(c1x), round_even(c1y));
    const XPoint C2 = pt(round_even(c2x), round_even(c2y));
    const XPoint S = pt(round_even(sx), round_even(sy)), E = pt(round_even(ex), round_even(ey));
    if (fill) {
        // The shaft goes out in two pieces, start to tip and base to end, which overlap inside the
        // head that is filled over them.
        const XPoint base = pt(round_even(tx - L * ux), round_even(ty - L * uy));
        draw_pixel_line(S.x, S.y, T.x, T.y);
        draw_pixel_line(base.x, base.y, E.x, E.y);
        fill_convex({C1, T, C2});
    } else {
        draw_pixel_line(S.x, S.y, E.x, E.y);
        draw_open({C1, T, C2});
    }
}

void rux_arrowfi(int direction, int x1, int y1, int x2, int y2) {
    XPoint p[3];
    if (!can_draw() || !direction_triangle(direction, x1, y1, x2, y2, false, p)) return;
    fill_convex({p[0], p[1], p[2]});
}

void rux_arrow(int direction, int x1, int y1, int x2, int y2, int fill_colour, int edge_colour1,
               int edge_colour2) {
    XPoint p[3];
    if (!can_draw() || !direction_triangle(direction, x1, y1, x2, y2, true, p)) return;
    rux_color(fill_colour);
    fill_convex({p[0], p[1], p[2]});
    // Directions 1 and 2 give two sides to the first edge colour and one to the second; 0 and 3 do
    // the reverse. Either way each side is drawn once, and the second colour, drawn last, covers
    // the shared corners p0 and p2.
    const bool long_first = direction == 1 || direction == 2; /* p0-p1-p2 in edge colour 1 */
    rux_color(edge_colour1);
    if (long_first)
        draw_open({p[0], p[1], p[2]});
    else
        draw_open({p[0], p[2]});
    rux_color(edge_colour2);
    if (direction == 1)
        draw_open({p[2], p[0]});
    else if (direction == 2)
        draw_open({p[0], p[2]});
    else
        draw_open({p[0], p[1], p[2]});
}

} // extern "C"
