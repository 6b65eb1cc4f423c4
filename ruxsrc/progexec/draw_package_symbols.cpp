/* Drawing methods of the package's draw_sym objects: marks and joined points by argument family, lines and arrows, rectangles, circles and ellipses, each written into the draw unit's point pin and executed.
 *
 * The point pin is a dynamic array mapped onto the caller's floats for one
 * execution; the symbol pin is multiplied by +1 (mark) or -1 (draw: each
 * point joined to the one before) during it and restored afterwards. Single
 * points go through a small static buffer; arrays of separate coordinates
 * are interleaved into one allocation, so a whole curve costs one
 * execution. */
#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <vector>

#include "plot/drawing_callbacks_internal.h"
#include "progexec/draw_package_internal.h"

namespace {

using drawpkg::float_arg;
using drawpkg::int_arg;
using drawpkg::pin_value;
using drawpkg::unit_of;

constexpr float kMark = 1, kDraw = -1;

float afSinglePoint[3];

const char *const kNeeds3Arrays =
    "draw() or mark(): 3 coord arrays required for plotting into 3d window!";
const char *const kOnly2Arrays =
    "draw() or mark(): only 2 coord arrays allowed for plotting into 2d window!";

/* Executes the unit on n floats of points with the symbol pin multiplied
 * by mode; connect joins the first point to the last one drawn before. */
void execute_points(unitptr u, float *points, int n, float mode, bool connect) {
    pin *p = u->inp[0]->p[0];
    intptr_t saved[4] = {0, 0, 0, 0};
    if (!rux_map_dynarray_p(p, n, points, saved)) return;
    float &symbol = pin_value(u, 1, 1);
    symbol *= mode;
    const int was = giConnectPreviousSymbol;
    if (connect) giConnectPreviousSymbol = 1;
    exec_unit(u);
    giConnectPreviousSymbol = was;
    symbol *= mode;
    rux_unmap_dynarray_p(p, saved);
}

/* One point (z ignored by a 2D unit) executed alone. */
void execute_point(unitptr u, float x, float y, float z, float mode) {
    afSinglePoint[0] = x;
    afSinglePoint[1] = y;
    afSinglePoint[2] = z;
    execute_points(u, afSinglePoint, drawpkg::is_3d(u) ? 3 : 2, mode, false);
}

const float *floats(void *const *args, int i) { return static_cast<const float *>(args[i]); }
const int *ints(void *const *args, int i) { return static_cast<const int *>(args[i]); }

/* The element count of array argument i; 0 for a missing array. */
int count(const int *dims, void *const *args, int i) {
    return args && args[i] && dims && dims[i] > 0 ? dims[i] : 0;
}

/* x, y (z): 2D and 3D families with one point per value. */
void single(void **args, unitptr u, float mode) {
    const float x = float_arg(args, 0), y = float_arg(args, 1), third = float_arg(args, 2);
    if (drawpkg::is_3d(u)) {
        execute_point(u, x, y, third, mode);
        return;
    }
    /* a whole number other than 0 is a colour, and stays */
    if (third != 0 && third == std::trunc(third)) pin_value(u, 1, 0) = third;
    execute_point(u, x, y, 0, mode);
}

/* d coordinate arrays interleaved into one group: one execution. */
void interleaved(const int *dims, void **args, int d, unitptr u, float mode) {
    int n = count(dims, args, 0);
    for (int k = 1; k < d; ++k) n = std::min(n, count(dims, args, k));
    if (n < 1) return;
    std::vector<float> points(static_cast<size_t>(n) * d);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < d; ++k) points[static_cast<size_t>(i) * d + k] = floats(args, k)[i];
    execute_points(u, points.data(), n * d, mode, mode == kDraw);
}

/* d coordinate arrays and a colour array: one execution per point. */
void coloured(const int *dims, void **args, int d, unitptr u, float mode) {
    int n = count(dims, args, d);
    for (int k = 0; k < d; ++k) n = std::min(n, count(dims, args, k));
    for (int i = 0; i < n; ++i) {
        pin_value(u, 1, 0) = static_cast<float>(ints(args, d)[i]);
        execute_point(u, floats(args, 0)[i], floats(args, 1)[i], d == 3 ? floats(args, 2)[i] : 0,
                      mode);
    }
}

void whole_array(const int *dims, void **args, unitptr u, float mode) {
    const int n = count(dims, args, 0);
    if (n < 1) return;
    execute_points(u, const_cast<float *>(floats(args, 0)), n, mode, mode == kDraw);
}

/* Points of d floats and one colour each: one execution per point. */
void packed_coloured(const int *dims, void **args, unitptr u, float mode) {
    const int d = drawpkg::is_3d(u) ? 3 : 2;
    const int n = std::min(count(dims, args, 0) / d, count(dims, args, 1));
    for (int i = 0; i < n; ++i) {
        const float *p = floats(args, 0) + static_cast<std::ptrdiff_t>(i) * d;
        pin_value(u, 1, 0) = static_cast<float>(ints(args, 1)[i]);
        execute_point(u, p[0], p[1], d == 3 ? p[2] : 0, mode);
    }
}

/* The unit of a family of separate x and y arrays: null for a missing
 * object, and (after the exception) for a 3D unit, which needs z too. */
unitptr plane_unit(void *object) {
    unitptr u = unit_of(object);
    if (u && drawpkg::is_3d(u)) {
        prog_throw("badarg", kNeeds3Arrays);
        return nullptr;
    }
    return u;
}

/* The unit of a family of x, y and z arrays: a 2D unit takes no z. */
unitptr space_unit(void *object) {
    unitptr u = unit_of(object);
    if (u && !drawpkg::is_3d(u)) {
        prog_throw("badarg", kOnly2Arrays);
        return nullptr;
    }
    return u;
}

/* The symbol that joins the end point of a line: an arrow symbol makes
 * an arrow head, any other a plain line. */
float line_mode(float symbol) {
    const int t = static_cast<int>(symbol);
    return t >= 30 && t <= 33 ? static_cast<float>(-t) : -1.0f;
}

/* A line from the start to the end point: the start marked with symbol 1,
 * the end joined with the line mode; colour (when given) set in between. */
void two_point_line(unitptr u, const float *start, const float *end, const int *colour) {
    float &symbol = pin_value(u, 1, 1);
    const float saved = symbol;
    symbol = 1;
    execute_point(u, start[0], start[1], start[2], kMark);
    if (colour) pin_value(u, 1, 0) = static_cast<float>(*colour);
    symbol = line_mode(saved);
    execute_point(u, end[0], end[1], end[2], kMark);
    symbol = saved;
}

void plane_line(void **args, unitptr u, const int *colour) {
    if (drawpkg::is_3d(u)) return;
    const float start[3] = {float_arg(args, 0), float_arg(args, 1), 0};
    const float end[3] = {float_arg(args, 2), float_arg(args, 3), 0};
    two_point_line(u, start, end, colour);
}

void rectangle(void **args, unitptr u) {
    const float x0 = float_arg(args, 0), y0 = float_arg(args, 1);
    const float x1 = float_arg(args, 2), y1 = float_arg(args, 3);
    float outline[10] = {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
    execute_points(u, outline, 10, kDraw, false);
}

void ellipse(unitptr u, float cx, float cy, float ax, float ay, float b, int colour) {
    if (drawpkg::is_3d(u)) return;
    if (colour != 0) pin_value(u, 1, 0) = static_cast<float>(colour);
    rux::plot::draw_ellipse_outline(u, cx, cy, ax, ay, b);
}

} // namespace

extern "C" {

/* ---- marks and joined points ---- */

void _1_mark(int *, void **args, void *object) {
    if (unitptr u = unit_of(object)) single(args, u, kMark);
}

void _1_draw(int *, void **args, void *object) {
    if (unitptr u = unit_of(object)) single(args, u, kDraw);
}

void _2_mark(int *dims, void **args, void *object) {
    if (unitptr u = plane_unit(object)) interleaved(dims, args, 2, u, kMark);
}

void _2_draw(int *dims, void **args, void *object) {
    if (unitptr u = plane_unit(object)) interleaved(dims, args, 2, u, kDraw);
}

void _3_mark(int *dims, void **args, void *object) {
    if (unitptr u = space_unit(object)) interleaved(dims, args, 3, u, kMark);
}

void _3_draw(int *dims, void **args, void *object) {
    if (unitptr u = space_unit(object)) interleaved(dims, args, 3, u, kDraw);
}

void _4_mark(int *dims, void **args, void *object) {
    if (unitptr u = unit_of(object)) whole_array(dims, args, u, kMark);
}

void _4_draw(int *dims, void **args, void *object) {
    if (unitptr u = unit_of(object)) whole_array(dims, args, u, kDraw);
}

void _5_mark(int *dims, void **args, void *object) {
    if (unitptr u = plane_unit(object)) coloured(dims, args, 2, u, kMark);
}

void _5_draw(int *dims, void **args, void *object) {
    if (unitptr u = plane_unit(object)) coloured(dims, args, 2, u, kDraw);
}

void _6_mark(int *dims, void **args, void *object) {
    if (unitptr u = space_unit(object)) coloured(dims, args, 3, u, kMark);
}

void _6_draw(int *dims, void **args, void *object) {
    if (unitptr u = space_unit(object)) coloured(dims, args, 3, u, kDraw);
}

void _7_mark(int *dims, void **args, void *object) {
    if (unitptr u = unit_of(object)) packed_coloured(dims, args, u, kMark);
}

void _7_draw(int *dims, void **args, void *object) {
    if (unitptr u = unit_of(object)) packed_coloured(dims, args, u, kDraw);
}

/* ---- lines and arrows ---- */

void _0_line(int *, void **args, void *object) {
    if (unitptr u = unit_of(object)) plane_line(args, u, nullptr);
}

void _1_line(int *, void **args, void *object) {
    unitptr u = unit_of(object);
    const int colour = int_arg(args, 4);
    if (u) plane_line(args, u, &colour);
}

void _2_line(int *, void **args, void *object) {
    unitptr u = unit_of(object);
    if (!u || !drawpkg::is_3d(u)) return;
    const float start[3] = {float_arg(args, 0), float_arg(args, 1), float_arg(args, 2)};
    const float end[3] = {float_arg(args, 3), float_arg(args, 4), float_arg(args, 5)};
    two_point_line(u, start, end, nullptr);
}

void _4_line(int *dims, void **args, void *object) {
    unitptr u = unit_of(object);
    if (!u) return;
    const int d = drawpkg::is_3d(u) ? 3 : 2;
    const int n = count(dims, args, 0);
    if (n < d) return;
    const float *coords = floats(args, 0);
    float &symbol = pin_value(u, 1, 1);
    const float saved = symbol;
    symbol = 1;
    execute_point(u, coords[0], coords[1], d == 3 ? coords[2] : 0, kMark);
    if (n >= 2 * d) {
        /* the rest is one polyline whose first point joins the start, as
         * a line through all the points must */
        symbol = line_mode(saved);
        execute_points(u, const_cast<float *>(coords + d), n - d, kMark, true);
    }
    symbol = saved;
}

/* ---- rectangles ---- */

void _0_rect(int *, void **args, void *object) {
    unitptr u = unit_of(object);
    if (!u) return;
    if (drawpkg::is_3d(u))
        return prog_throw("badop", "draw_sym.rect(): cannot draw into 3D window!\n");
    rectangle(args, u);
}

void _1_rect(int *, void **args, void *object) {
    unitptr u = unit_of(object);
    if (!u) return;
    if (drawpkg::is_3d(u))
        return prog_throw("badop", "draw_sym.rect(): cannot draw into 3D window!\n");
    pin_value(u, 1, 0) = static_cast<float>(int_arg(args, 4));
    rectangle(args, u);
}

/* ---- circles and ellipses ---- */

void __circle(int *, void **args, void *object) {
    const float r = float_arg(args, 2);
    if (unitptr u = unit_of(object)) ellipse(u, float_arg(args, 0), float_arg(args, 1), r, 0, r, 0);
}

void _1_circle(int *, void **args, void *object) {
    const float r = float_arg(args, 2);
    if (unitptr u = unit_of(object))
        ellipse(u, float_arg(args, 0), float_arg(args, 1), r, 0, r, int_arg(args, 3));
}

void _0_ellipse(int *, void **args, void *object) {
    if (unitptr u = unit_of(object))
        ellipse(u, float_arg(args, 0), float_arg(args, 1), float_arg(args, 2), 0,
                float_arg(args, 3), 0);
}

void __ellipse(int *, void **args, void *object) {
    if (unitptr u = unit_of(object))
        ellipse(u, float_arg(args, 0), float_arg(args, 1), float_arg(args, 2), float_arg(args, 3),
                float_arg(args, 4), 0);
}

void _1_ellipse(int *, void **args, void *object) {
    if (unitptr u = unit_of(object))
        ellipse(u, float_arg(args, 0), float_arg(args, 1), float_arg(args, 2), float_arg(args, 3),
                float_arg(args, 4), int_arg(args, 5));
}

} // extern "C"
