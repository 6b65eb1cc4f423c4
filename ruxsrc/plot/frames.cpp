/* The plot frame, lines between data points, placed texts and the axis titles.
 *
 * Nothing here hands the window layer a coordinate that is not finite:
 * points that convert to NaN or infinity are skipped. */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/kernel_internal.h"
#include "scaling_internal.h"

namespace {

bool finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

/* The two points in float pixels; false when they cannot be drawn. */
bool line_pixels(float &x0, float &y0, float &x1, float &y1, int window, const scaling_info *s) {
    if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1)) return false;
    if (window >= 0) {
        if (dat_to_pix2f(x0, y0, &x0, &y0, s) != 1) return false;
        if (dat_to_pix2f(x1, y1, &x1, &y1, s) != 1) return false;
    }
    return finite(x0, y0) && finite(x1, y1);
}

/* A margin: m pixels, or for m < 0 at least -m pixels and two font heights. */
int margin_pixels(int m) {
    if (m >= 0) return m;
    const int two_lines = rux::float_to_int(gfRuxCurrentFontDy * 2);
    const int at_least = rux::float_to_int(-static_cast<double>(m));
    return at_least > two_lines ? at_least : two_lines;
}

/* max * 10^-k with k the larger of divisions and 5, kept above 0. */
float log_start(float max, int divisions) {
    const float v = max * std::pow(10.0f, -static_cast<float>(divisions > 5 ? divisions : 5));
    return v > 0 || max <= 0 ? v : rux::plot::kLogFloor;
}

} // namespace

extern "C" {

scaling_info *rux_xyframe(int draw, float xmin, float xmax, float ymin, float ymax, int xdivisions,
                          int xminor, int ydivisions, int yminor, int width, int height, int xmode,
                          int ymode, const int margins[4], scaling_info *s) {
    width = rux::float_to_int(std::abs(static_cast<double>(width)));
    height = rux::float_to_int(std::abs(static_cast<double>(height)));
    int m[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && margins != nullptr; ++i) m[i] = margin_pixels(margins[i]);
    /* A logarithmic axis from 0 starts some decades below its end (never at
     * 0 itself, however many divisions are asked for). */
    if (xmode < 0 && xmin == 0) xmin = log_start(xmax, xdivisions);
    if (ymode < 0 && ymin == 0) ymin = log_start(ymax, ydivisions);
    if (s == nullptr) {
        s = static_cast<scaling_info *>(std::calloc(1, sizeof(scaling_info)));
        if (s == nullptr) return nullptr;
    }
    set_scaling(xmin, xmax, ymin, ymax, 0, width, 0, height, m[0], m[1], m[2], m[3], xmode, ymode,
                s);
    if (draw) {
        rux_color(8);
        rux_clear();
        rux_color(9);
    }
    if (xdivisions == 0 && ydivisions == 0) return s;
    const int right = rux::float_to_int(static_cast<double>(width) - m[1] - 1);
    const int top = rux::float_to_int(static_cast<double>(height) - m[3] - 1);
    draw_xy_axes(draw, xmin, xmax, ymin, ymax, m[0], right, m[2], top, xdivisions, xminor, 4, 2,
                 "%g", ydivisions, yminor, 4, 2, "%g", xmode, ymode, s);
    return s;
}

void draw_line(float x0, float y0, float x1, float y1, int window, const scaling_info *s) {
    if (!line_pixels(x0, y0, x1, y1, window, s)) return;
    rux_move2(x0, y0);
    rux_draw2(x1, y1);
}

/* In exclusive-or drawing the joint pixel of two segments would be drawn
 * twice and vanish; a segment that leaves its first point sideways starts
 * one pixel to the right. */
void rux_continue_line(float x0, float y0, float x1, float y1, int window, const scaling_info *s) {
    if (!line_pixels(x0, y0, x1, y1, window, s)) return;
    const float step = x1 - x0;
    rux_move2(step > 1 || step < -1 ? x0 + 1 : x0, y0);
    rux_draw2(x1, y1);
}

void rux_add_label(float x, float y, int align, const char *text, int mode, const scaling_info *s) {
    if (text == nullptr) return;
    if (mode >= 0) {
        int px = 0, py = 0;
        if (dat_to_pix(x, y, &px, &py, s) != 1) return;
        x = static_cast<float>(px);
        y = static_cast<float>(py);
    }
    if (!finite(x, y)) return;
    const float n = static_cast<float>(std::strlen(text));
    const float dx = gfRuxCurrentFontDx, dy = gfRuxCurrentFontDy;
    float tx = x - n * dx / 2, ty = y - dy / 2; /* centred on the point */
    switch (align) {
        case 'l':
            tx = x, ty = y;
            break;
        case 'r':
            tx = x - n * dx, ty = y;
            break;
        case 'L':
            tx = x, ty = y - dy;
            break;
        case 'R':
            tx = x - n * dx, ty = y - dy;
            break;
        case 's':
            tx = x - n * dx / 2, ty = y;
            break;
        case 'n':
            tx = x - n * dx / 2, ty = y - dy;
            break;
        case 'e':
            tx = x - (n + 0.5f) * dx, ty = y - dy / 2;
            break;
        case 'w':
            tx = x + dx / 2, ty = y - dy / 2;
            break;
        default:
            break;
    }
    rux_cmov2(tx, ty);
    rux_charstr(text);
}

void rux_add_axis_labels(const char *xlabel, const char *ylabel, int width, int height,
                         const scaling_info *s) {
    if (s == nullptr) return;
    const float dx = gfRuxCurrentFontDx, dy = gfRuxCurrentFontDy;
    if (xlabel != nullptr) {
        const float n = static_cast<float>(std::strlen(xlabel));
        rux_cmov2(static_cast<float>(width - s->margin_right) - (n + 0.6f) * dx,
                  s->yanchor + 0.4f * dy);
        rux_charstr(xlabel);
    }
    if (ylabel != nullptr) {
        rux_cmov2(s->xanchor + 1.5f * dx, static_cast<float>(height - s->margin_top) - dy);
        rux_charstr(ylabel);
    }
}

} // extern "C"
