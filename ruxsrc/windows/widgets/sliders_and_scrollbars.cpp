/* Horizontal and vertical sliders, scrollbar arrows and scrollbar knobs, plain and highlighted.
 *
 * Positions are fractions from 0 to 1 of the track; values outside are
 * held at its ends so that a knob never leaves its track. */
#include <algorithm>
#include <cmath>

#include "windows/widgets/widgets_internal.h"

namespace rux::widgets {

namespace {

// The finite test comes first because clamping leaves a NaN as it is. Infinite values also become
// 0, so positive infinity does not mean the end of the track.
float fraction(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

void slider(int x0, int y0, int x1, int y1, float pos, bool highlight) {
    rux_draw_tile(x0, y0, x1, y1, highlight ? kBackground : kSunkenFace, kDarkEdge, kLightEdge);
    // The knob is a square with the track's height as its side.
    const int k = y1 - y0;
    const int kx = slider_knob_start(x0, x1, k, pos);
    rux_draw_tile(kx, y0, kx + k, y1, highlight ? kHighlight : kBackground, kLightEdge, kDarkEdge);
}

void vslider(int x0, int y0, int x1, int y1, float pos, bool highlight) {
    rux_draw_tile(x0, y0, x1, y1, highlight ? kBackground : kSunkenFace, kDarkEdge, kLightEdge);
    const int k = x1 - x0;
    const int ky = slider_knob_start(y0, y1, k, pos);
    rux_draw_tile(x0, ky, x1, ky + k, highlight ? kHighlight : kBackground, kLightEdge, kDarkEdge);
}

void arrows(int x0, int y0, int x1, int y1, bool highlight) {
    // Limiting the arrow to half the height keeps the two from overlapping in a short bar;
    // otherwise its size follows the width, as in scrollbar.
    const int s = std::min((y1 - y0) / 2, x1 - x0 - 1);
    // The highlighted form leaves the trough alone and redraws just the two arrows over it.
    if (!highlight) rux_draw_tile(x0, y0 + 1, x1 - 1, y1, kSunkenFace, kDarkEdge, kLightEdge);
    const int face = highlight ? kHighlight : kBackground;
    rux_arrow(1, x0 + 1, y1 - s + 1, x1 - 2, y1 - 1, face, kDarkEdge, kLightEdge);
    rux_arrow(3, x0 + 1, y0 + 2, x1 - 2, y0 + s, face, kDarkEdge, kLightEdge);
}

void scrollbar(int x0, int y0, int x1, int y1, float a, float b, bool highlight) {
    const int s = x1 - x0 - 1;
    // Nothing is drawn when the arrows leave no row between them.
    if (y1 - y0 - 2 * s < 1) return;
    rux_color(highlight ? kBackground : kSunkenFace);
    // The space between the arrows is repainted first, which removes the knob from its former
    // place.
    rux_rectfi(x0 + 1, y0 + s, x1 - 1, y1 - s);
    int first = 0, last = 0;
    if (!scrollbar_knob_rows(x0, y0, x1, y1, a, b, &first, &last)) return;
    rux_draw_tile(x0 + 1, first, x1 - 2, last, highlight ? kHighlight : kBackground, kLightEdge,
                  kDarkEdge);
}

} // namespace

int slider_knob_start(int lo, int hi, int k, float pos) {
    // The knob's own length is taken off the way it can travel: from 10 to 110 with a knob of 20,
    // position 0.5 starts it at 50 and position 1 at 90, so that it ends at 110.
    return trunc_px(static_cast<double>(hi - k - lo) * fraction(pos)) + lo;
}

// Computes the knob's first and last row from the fractions a and b, given in either order. A bar
// 21 wide and 140 high has s 20 and t 100; 0.25 and 0.5 give the rows 46 to 70. The results are
// not written when there is no trough.
bool scrollbar_knob_rows(int x0, int y0, int x1, int y1, float a, float b, int *first, int *last) {
    const int s = x1 - x0 - 1;
    const int t = y1 - y0 - 2 * s;
    if (t < 1) return false;
    double lo = fraction(a), hi = fraction(b);
    if (hi < lo) std::swap(lo, hi);
    /* a knob shorter than half an arrow is stretched to that, within the trough */
    const double m = std::min(s, t) * 0.5 / t;
    const double span = hi - lo;
    // Both ends are scaled down and the missing share is added to the upper one, which keeps them
    // within 0 and 1: a lower end at 0 stays at 0 and an upper end at 1 stays at 1.
    if (span < m) {
        const double k = 1 - (m - span);
        lo = lo * k;
        hi = k * hi + (m - span);
    }
    *first = trunc_px(y0 + lo * t + s) + 1;
    *last = trunc_px(s + t * hi + y0);
    return *last >= *first;
}

} // namespace rux::widgets

using namespace rux::widgets;

extern "C" {

void rux_draw_slider(int x0, int y0, int x1, int y1, float pos) {
    slider(x0, y0, x1, y1, pos, false);
}
void rux_highlight_slider(int x0, int y0, int x1, int y1, float pos) {
    slider(x0, y0, x1, y1, pos, true);
}
void rux_draw_vslider(int x0, int y0, int x1, int y1, float pos) {
    vslider(x0, y0, x1, y1, pos, false);
}
void rux_highlight_vslider(int x0, int y0, int x1, int y1, float pos) {
    vslider(x0, y0, x1, y1, pos, true);
}
void rux_draw_scrollbar_arrows(int x0, int y0, int x1, int y1) { arrows(x0, y0, x1, y1, false); }
void rux_highlight_scrollbar_arrows(int x0, int y0, int x1, int y1) {
    arrows(x0, y0, x1, y1, true);
}
// Paints the trough and knob but not the arrows, which have their own call with the same
// rectangle.
void rux_draw_scrollbar(int x0, int y0, int x1, int y1, float a, float b) {
    scrollbar(x0, y0, x1, y1, a, b, false);
}
void rux_highlight_scrollbar(int x0, int y0, int x1, int y1, float a, float b) {
    scrollbar(x0, y0, x1, y1, a, b, true);
}

} // extern "C"
