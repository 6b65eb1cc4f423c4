/* Bevelled tiles, frames and the resize corners of dialog windows, with the corners' hit test. */
#include <cmath>

#include "windows/widgets/widgets_internal.h"

namespace rux::widgets {

float char_dx() { return gfRuxCurrentFontDx; }
float line_dy() { return gfRuxCurrentLineDy; }
float font_dy() { return gfRuxCurrentFontDy; }
float text_offset() { return gfRuxCurrentOffset; }

int trunc_px(double v) {
    if (!std::isfinite(v)) return 0;
    if (v > 1e9) return 1000000000;
    if (v < -1e9) return -1000000000;
    return static_cast<int>(v);
}

} // namespace rux::widgets

namespace {

/* The corner's long side: size for the L, else twice size less the width. */
int corner_extent(int kind, int size, int w) { return kind == 3 ? size : 2 * size - w; }

} // namespace

extern "C" {

void rux_draw_tile(int x0, int y0, int x1, int y1, int fill, int c1, int c2) {
    rux_color(fill);
    rux_rectfi(x0, y0, x1, y1);
    rux_color(c1);
    rux_move2i(x0, y0);
    rux_draw2i(x0, y1);
    rux_draw2i(x1, y1);
    rux_color(c2);
    rux_draw2i(x1, y0);
    rux_draw2i(x0, y0);
}

void rux_draw_frame(int x0, int y0, int x1, int y1, int w, int colour) {
    rux_color(colour);
    rux_rectfi(x0 - w, y0 - w, x0, y1 + w);
    rux_rectfi(x0 - w, y0 - w, x1 + w, y0);
    rux_rectfi(x1, y0 - w, x1 + w, y1 + w);
    rux_rectfi(x0 - w, y1, x1 + w, y1 + w);
}

void rux_draw_corner(int x, int y, int kind, int size, int w, int fill, int c1, int c2) {
    const int e = corner_extent(kind, size, w);
    switch (kind) {
        case 1:
            rux_draw_tile(x - e, y - w, x, y, fill, c1, c2);
            break;
        case 2:
            rux_draw_tile(x, y, x + w, y + e, fill, c1, c2);
            break;
        case 3:
            rux_color(fill);
            rux_rectfi(x - e, y - w, x, y);
            rux_rectfi(x, y - w, x + w, y + e);
            rux_color(c2);
            rux_move2i(x - e, y - w);
            rux_draw2i(x + w, y - w);
            rux_draw2i(x + w, y + e);
            rux_color(c1);
            rux_draw2i(x, y + e);
            rux_draw2i(x, y);
            rux_draw2i(x - e, y);
            rux_draw2i(x - e, y - w);
            break;
        default:
            break;
    }
}

int rux_selects_corner(int px, int py, int x, int y, int kind, int size, int w) {
    const int e = corner_extent(kind, size, w);
    switch (kind) {
        case 1:
            return px >= x - e && px <= x && py >= y - w && py <= y;
        case 2:
            return px >= x && px <= x + w && py >= y && py <= y + e;
        case 3:
            if (px < x - e || px > x + w || py < y - w || py > y + e) return 0;
            return !(px < x && py > y);
        default:
            return 0;
    }
}

} // extern "C"
