/* The C drawing interface of drawing callbacks: colour, symbol, size and line width set on the current hidden draw unit's pins, and marks, lines and ellipse outlines drawn by executing it.
 *
 * Single points and outlines of up to 49 points go through static
 * buffers, so that marking, drawing and small ellipses allocate nothing;
 * a larger outline gets a buffer of its own for the call. Every call does
 * nothing when the current hidden unit is no longer a draw_sym unit. */
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "drawing_callbacks_internal.h"
#include "rux_plot.h"

namespace {

using rux::plot::guDrawUnit;

constexpr int kOutlineFloats = 100; /* afPoint: 49 points and the closing one */
/* an outline of a huge ellipse is held to a size that still allocates */
constexpr int kMaxOutlinePoints = 1 << 16;
constexpr float kThinnest = 0.0001f; /* a line width of 0 would switch the unit off */

float afPoints[3];
float afPoint[kOutlineFloats];

bool drawable() { return rux_is_draw_sym(guDrawUnit) || rux_is_draw_sym3d(guDrawUnit); }

float &pin_of(int f, int i) { return *static_cast<float *>(get_adr(guDrawUnit->inp[f]->p[i])); }

/* Executes the unit on n floats of points, its symbol pin multiplied by
 * mode (negative: joined by lines) for the time of the call. */
void draw_points(unitptr u, float *points, int n, float mode) {
    pin *p = u->inp[0]->p[0];
    intptr_t saved[4] = {0, 0, 0, 0};
    if (!rux_map_dynarray_p(p, n, points, saved)) return;
    float &symbol = *static_cast<float *>(get_adr(u->inp[1]->p[1]));
    symbol *= mode;
    exec_unit(u);
    symbol *= mode;
    rux_unmap_dynarray_p(p, saved);
}

void mark_or_draw(float x, float y, float mode) {
    if (!drawable()) return;
    afPoints[0] = x;
    afPoints[1] = y;
    afPoints[2] = 0;
    draw_points(guDrawUnit, afPoints, rux_is_draw_sym3d(guDrawUnit) ? 3 : 2, mode);
}

} // namespace

namespace rux::plot {

void draw_ellipse_outline(unitptr u, float cx, float cy, float ax, float ay, float b) {
    if (!rux_is_draw_sym(u) && !rux_is_draw_sym3d(u)) return;
    struct winfo *info = draw_unit_winfo(u);
    if (info) {
        /* the scale of the unit's window is known once drawing has begun there */
        rux_get_graphics();
        if (rux_begin_draw2(info, u)) rux_end_draw(info);
        rux_release_graphics();
    }
    const float sx = info ? info->xscale : 0, sy = info ? info->yscale : 0;
    const float spread =
        (std::fabs(ax * sx) + std::fabs(ay * sy) + std::fabs(b * sx) + std::fabs(b * sy)) * 4.0f;
    const double count = std::trunc(static_cast<double>(spread) / 15.0);
    const int n = !(count >= 12)              ? 12
                  : count > kMaxOutlinePoints ? kMaxOutlinePoints
                                              : static_cast<int>(count);
    if (rux_is_draw_sym3d(u)) return;
    const int floats = 2 * n + 2;
    std::vector<float> own;
    float *outline = afPoint;
    if (floats > kOutlineFloats - 1) {
        own.resize(static_cast<size_t>(floats));
        outline = own.data();
    }
    const float r = std::sqrt(ax * ax + ay * ay);
    float ux = ax, uy = ay;
    if (r > 1e-20f) {
        ux = ax / r;
        uy = ay / r;
    }
    const double step = 2 * M_PI / n;
    for (int i = 0; i <= n; ++i) {
        const double phi = i * step;
        const float c = static_cast<float>(r * std::cos(phi));
        const float s = static_cast<float>(b * std::sin(phi));
        outline[2 * i] = cx + c * ux + s * uy;
        outline[2 * i + 1] = cy - s * ux + c * uy;
    }
    draw_points(u, outline, floats, -1);
}

} // namespace rux::plot

extern "C" {

void ruxColor(int colour) {
    if (drawable()) pin_of(1, 0) = static_cast<float>(colour);
}

void ruxSymbol(int symbol) {
    if (drawable()) pin_of(1, 1) = static_cast<float>(std::abs(symbol));
}

void ruxSize(float size) {
    if (drawable()) pin_of(1, 2) = size;
}

void ruxLinewidth(float width) {
    if (drawable()) pin_of(2, 0) = width < kThinnest ? kThinnest : width;
}

void ruxMark2(float x, float y) { mark_or_draw(x, y, 1); }

void ruxDraw2(float x, float y) { mark_or_draw(x, y, -1); }

void ruxEllipse2(float cx, float cy, float ax, float ay, float b) {
    rux::plot::draw_ellipse_outline(guDrawUnit, cx, cy, ax, ay, b);
}

} // extern "C"
