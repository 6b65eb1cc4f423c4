/* The plot symbols of rux_mark: points, outlined and filled shapes, histogram bars and error bars. */
#include <cmath>

#include "kernel/kernel_internal.h"
#include "scaling_internal.h"

namespace {

// Ends with the pen on the second point, so a caller that needs another position must move it
// again.
void line(float x0, float y0, float x1, float y1) {
    rux_move2(x0, y0);
    rux_draw2(x1, y1);
}

} // namespace

extern "C" {

// With mode >= 0, x and y are data values and s supplies the scaling; with a negative mode they
// are already pixels and s is never read.
void rux_mark(float x, float y, float size, int symbol, int mode, const scaling_info *s) {
    if (std::isnan(x) || std::isnan(y) || std::isnan(size)) return;
    if (mode >= 0 && dat_to_pix2f(x, y, &x, &y, s) != 1) return;
    // Tested again because the scaling can turn finite data into infinite pixels, and the size
    // must be finite before it becomes an integer.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(size)) return;
    const float h = size / 2;
    const int hi = rux::float_to_int(size / 2); /* half size of the polygons */
    const float base = mode >= 0 ? s->yanchor : 0;
    switch (symbol) {
        case 0:
        case 1:
            rux_pnt2(x, y);
            break;
        case 2:
            rux_draw_square(x, y, hi);
            break;
        case 3:
            rux_draw_diamond(x, y, hi);
            break;
        case 4:
            rux_draw_triangle(x, y, hi);
            break;
        case 5:
            rux_draw_cross(x, y, hi);
            break;
        case 6:
            rux_draw_plus(x, y, hi);
            break;
        case 7:
            rux_draw_cross(x, y, hi);
            rux_draw_plus(x, y, hi);
            break;
        case 8:
            rux_circ(x, y, h);
            break;
        case 9:
            rux_move2(x - h, base);
            rux_draw2(x - h, y);
            rux_draw2(x + h, y);
            rux_draw2(x + h, base);
            break;
        case 10:
            // With base 100, y = 130 fills 100 to 130 and y = 80 fills 80 to 99. A bar with y
            // equal to base draws nothing.
            if (y > base) rux_rectf(x - h, base, x + h, y);
            if (y < base) rux_rectf(x - h, y, x + h, base - 1);
            break;
        case 11:
            // Error bars use the whole size on each side: size 10 spans x - 10 to x + 10, while
            // the shapes reach only 5.
            line(x - size, y, x + size, y);
            line(x - size, y - 1, x - size, y + 1);
            line(x + size, y - 1, x + size, y + 1);
            break;
        case 12:
            line(x, y - size, x, y + size);
            line(x - 1, y - size, x + 1, y - size);
            line(x - 1, y + size, x + 1, y + size);
            break;
        case 13:
            rux_rectf(mode >= 0 ? s->xoffset : 0, y - h, x, y + h);
            break;
        case 22:
            rux_draw_filled_square(x, y, hi);
            break;
        case 23:
            rux_draw_filled_diamond(x, y, hi);
            break;
        case 24:
            rux_draw_filled_triangle(x, y, hi);
            break;
        case 28:
            rux_filled_circ(x, y, h);
            break;
        default:
            return; /* no symbol of that number */
    }
    // The strokes above leave the pen elsewhere, so it returns to the centre of the mark.
    rux_move2(x, y);
}

} // extern "C"
