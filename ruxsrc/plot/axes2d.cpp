/* The two axes of a 2D frame: lines, ticks and numeric labels in the layouts through the crossing point, at the low edge, at the high edge and as a box.
 *
 * Tick values are counted from the first tick (first + i * step) rather
 * than summed, and each axis draws at most kMaxTicks ticks, so a range too
 * fine for float steps still ends. */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/kernel_internal.h"
#include "scaling_internal.h"

namespace {

using namespace rux::plot;

struct Tick {
    double value;
    bool major;
    bool stroke; /* false: the box edge stands in for the tick */
};

// When no division can be made, ticks stays empty while start still holds a value, so the crossing
// point can be placed for an axis without ticks. The list need not be in value order.
struct AxisTicks {
    bool log = false;
    double start = 0;     /* value of the crossing point            */
    double major = 0;     /* major step of a linear axis            */
    double tolerance = 0; /* log: labels this many decades from start are at it */
    std::vector<Tick> ticks;
};

/* Where a log-axis value lies, in decades; closeness on a log axis is measured there,
 * since a tolerance in values would swallow the first decades of a long axis. */
double decades(double v) { return std::log10(std::max(std::abs(v), 1e-300)); }

bool near_log_start(const AxisTicks &t, double v) {
    return std::abs(decades(v) - decades(t.start)) <= t.tolerance;
}

// The sign of mode picks the scale: negative is logarithmic, otherwise linear. other_is_box tells
// that the other axis draws a box, whose lines already cover ticks at the ends of this one.
AxisTicks divide(int ndiv, int nminor, float lo, float hi, int mode, bool other_is_box) {
    AxisTicks t;
    if (mode < 0) {
        t.log = true;
        LogTicks lt = log_division(ndiv, nminor, lo, hi);
        t.start = lt.first;
        if (!lt.values.empty())
            t.tolerance = 1e-5 * std::abs(decades(lt.values.back()) - decades(lt.values.front()));
        // log_division marks the kind of tick by sign: a positive value is a major tick, a
        // negative one a minor tick at its absolute value.
        for (float v : lt.values) t.ticks.push_back({std::abs(v), v > 0, true});
        return t;
    }
    double start = 0, major = 0, minor = 0, count = 0;
    const bool divided = linear_division(ndiv, nminor, lo, hi, start, major, minor, count);
    t.start = start;
    if (!divided) return t;
    t.major = major;
    double first_major = start, first_minor = start;
    // Walks back from start to the first tick not below lo. The factor 0.9999 lets a tick that
    // rounding puts just under lo still count: with lo 0, major 2 and start 4 it steps to 2, then
    // to 0, and stops.
    for (int i = 0; i < kMaxTicks && first_major - 0.9999 * major >= lo; ++i) first_major -= major;
    for (int i = 0; i < kMaxTicks && first_minor - 0.9999 * minor >= lo; ++i) first_minor -= minor;
    // The slack keeps a tick that belongs on hi but comes out slightly above it by rounding.
    const double limit = hi + 0.0001 * major;
    const int k = rux::float_to_int(std::rint(major / minor));
    for (int i = 0; t.ticks.size() < static_cast<size_t>(kMaxTicks); ++i) {
        const double v = first_major + i * major;
        if (v >= limit) break;
        // Only the stroke is dropped here; the tick stays in the list and keeps its label. With hi
        // 10 and major 2 the limit is 10.0002, so the tick at 10 counts as on the edge and the one
        // at 8 does not.
        const bool on_box_edge = other_is_box && (i == 0 || limit - v <= 0.001 * major);
        t.ticks.push_back({v, true, !on_box_edge});
        for (int j = 1; j < k && t.ticks.size() < static_cast<size_t>(kMaxTicks); ++j) {
            if (v + j * minor >= limit) break;
            t.ticks.push_back({v + j * minor, false, true});
        }
    }
    // Minor ticks below the first major one, which the loop above cannot reach. With lo 1, major
    // 2, minor 0.5 and start 2 these are 1 and 1.5; the margin stops a rounded 2 from being added
    // twice.
    for (int j = 0; t.ticks.size() < static_cast<size_t>(kMaxTicks); ++j) {
        const double w = first_minor + j * minor;
        if (w >= first_major - 0.0001 * minor) break;
        t.ticks.push_back({w, false, true});
    }
    return t;
}

/* The label text of a major tick. */
std::string label_of(const AxisTicks &t, double v, const char *format) {
    // A counted tick can miss zero by a rounding error and would print as a tiny or negative zero.
    // Log axes are left out, as small values there are real.
    if (!t.log && std::abs(v) < 1e-5 * t.major) v = 0;
    char buf[64];
    return format_tick_label(buf, sizeof buf, format, v);
}

/* Whether v lies on the axis between the pixels of lo and hi. */
bool on_axis(int pixel, int a, int b) { return pixel >= std::min(a, b) && pixel <= std::max(a, b); }

/* Pixel arithmetic runs in long long; the window layer gets saturated ints. */
int pixel(long long v) { return rux::float_to_int(static_cast<double>(v)); }

void stroke(long long x0, long long y0, long long x1, long long y1) {
    rux_move2i(pixel(x0), pixel(y0));
    rux_draw2i(pixel(x1), pixel(y1));
}

void text_at(float x, float y, const std::string &text) {
    rux_cmov2(x, y);
    rux_charstr(text.c_str());
}

} // namespace

extern "C" {

// Draws the y axis first, because its labels may widen the left margin and so move every x pixel
// the x axis uses. With draw 0 the scaling and anchors in s are still updated, but nothing is
// stroked. Returns the pixels added to the left margin, 0 if none.
int draw_xy_axes(int draw, float xmin, float xmax, float ymin, float ymax, int left, int right,
                 int bottom, int top, int xdivisions, int xminor, int xmajor_len, int xminor_len,
                 const char *xformat, int ydivisions, int yminor, int ymajor_len, int yminor_len,
                 const char *yformat, int xmode, int ymode, scaling_info *s) {
    if (s == nullptr || s->valid != 1) return 0;
    xformat = checked_float_format(xformat, "draw_xy_axes");
    yformat = checked_float_format(yformat, "draw_xy_axes");
    // The magnitude of a mode picks the layout: 2 at the crossing point, 3 at the high edge, 4 a
    // box, anything else the low edge.
    const int xkind = std::abs(xmode), ykind = std::abs(ymode);
    const AxisTicks X = divide(xdivisions, xminor, xmin, xmax, xmode, ykind == 4);
    const AxisTicks Y = divide(ydivisions, yminor, ymin, ymax, ymode, xkind == 4);
    // Reads the mapping through s on each call, so pixels taken before set_scaling are stale
    // afterwards.
    auto px = [&](double v) {
        return rux::float_to_int(axis_pixel(static_cast<float>(v), false, s));
    };
    auto py = [&](double v) {
        return rux::float_to_int(axis_pixel(static_cast<float>(v), true, s));
    };
    const int dx = rux::float_to_int(std::rint(gfRuxCurrentFontDx));
    const int dy = rux::float_to_int(std::rint(gfRuxCurrentFontDy));
    int cx = px(X.start);
    const int cy = py(Y.start);
    int widened = 0;

    if (ydivisions != 0) {
        const int ylo = py(ymin), yhi = py(ymax);
        // Linear ticks were already bounded by divide; log ticks may lie outside the range and are
        // filtered by pixel.
        auto shown = [&](const Tick &t) { return !Y.log || on_axis(py(t.value), ylo, yhi); };
        size_t longest = 0;
        for (const Tick &t : Y.ticks)
            if (t.major && shown(t))
                longest = std::max(longest, label_of(Y, t.value, yformat).size());
        // Room for the longest label, one spare character and a major tick. Five characters at dx
        // 8 with tick length 6 give 6 * 8 + 6 = 54.
        const long long W = static_cast<long long>(longest + 1) * dx + ymajor_len;
        auto column_of = [&]() -> long long { return ykind == 2 ? cx : ykind == 3 ? right : left; };
        long long column = column_of();
        // Widens only when the labels would not fit left of the column. With W 54, dx 8 and left
        // and column both 40, 62 pixels are needed, so widened is 22 and left becomes 62.
        if (column < W + dx && left > 0 && W + dx - left > 0) {
            widened = pixel(W + dx - left);
            auto sum = [](long long a, long long b, long long c = 0) { return pixel(a + b + c); };
            set_scaling(xmin, xmax, ymin, ymax, 0, sum(right, 1, s->margin_right), 0,
                        sum(top, 1, s->margin_top), sum(s->margin_left, widened), s->margin_right,
                        s->margin_bottom, s->margin_top, xmode, ymode, s);
            left = pixel(static_cast<long long>(left) + widened);
            // The new margin has moved the crossing point, and column_of sees both updated
            // variables by reference.
            cx = px(X.start);
            column = column_of();
        }
        set_scaling_xanchor(static_cast<float>(column), s);
        if (draw) {
            const bool box = ykind == 4;
            std::vector<long long> columns = {column};
            if (box) columns = {left, right};
            for (long long c : columns) {
                stroke(c, ylo, c, yhi);
                for (const Tick &t : Y.ticks) {
                    const int y = py(t.value);
                    if (!t.stroke || !shown(t)) continue;
                    const long long len = t.major ? ymajor_len : yminor_len;
                    long long x0 = c + len + 1, x1 = c - len;
                    // Clamping to the box makes its ticks point inward: at the left column x1
                    // stops at left, at the right column x0 stops at right.
                    if (box)
                        x0 = std::min<long long>(x0, right), x1 = std::max<long long>(x1, left);
                    stroke(x0, y, x1, y);
                }
            }
            // When the x axis is drawn too, its line would run through the label at the crossing
            // point, so that label is left out.
            const bool skip_crossing = column == cx && xdivisions != 0;
            // All labels start at this one x. W already includes a tick length; the right-edge and
            // box layouts give it back, moving the text closer to the column.
            const long long text_x = Y.log                      ? column - W
                                     : ykind == 3 || ykind == 4 ? column + ymajor_len - W
                                                                : column - ymajor_len - W;
            for (const Tick &t : Y.ticks) {
                if (!t.major || !shown(t)) continue;
                const bool at_crossing = Y.log ? near_log_start(Y, t.value)
                                               : std::abs(t.value - Y.start) < 1e-3 * Y.major;
                if (skip_crossing && at_crossing) continue;
                // Lowering the text by a third of the font height roughly centres it on the tick.
                text_at(static_cast<float>(text_x), static_cast<float>(py(t.value)) - dy / 3.0f,
                        label_of(Y, t.value, yformat));
            }
        }
    }

    if (xdivisions != 0) {
        const int xlo = px(xmin), xhi = px(xmax);
        auto shown = [&](const Tick &t) { return !X.log || on_axis(px(t.value), xlo, xhi); };
        const long long row = xkind == 2 ? cy : xkind == 3 ? top : bottom;
        set_scaling_yanchor(static_cast<float>(row), s);
        if (draw) {
            const bool box = xkind == 4;
            std::vector<long long> rows = {row};
            if (box) rows = {bottom, top};
            for (long long r : rows) {
                stroke(xlo, r, xhi, r);
                for (const Tick &t : X.ticks) {
                    if (!t.stroke || !shown(t)) continue;
                    const int x = px(t.value);
                    const long long len = t.major ? xmajor_len : xminor_len;
                    long long y0 = r + len, y1 = r - len;
                    // As for the y axis, box ticks are cut at the frame and point inward.
                    if (box)
                        y0 = std::min<long long>(y0, top), y1 = std::max<long long>(y1, bottom);
                    stroke(x, y0, x, y1);
                }
            }
            const bool skip_crossing = row == cy && ydivisions != 0;
            // At the high edge labels sit above the ticks; otherwise they go below, a further font
            // height down so the text clears the tick ends.
            const long long text_y = xkind == 3 ? row + xmajor_len : row - xmajor_len - dy;
            for (const Tick &t : X.ticks) {
                if (!t.major || !shown(t)) continue;
                const long long x = px(t.value);
                // A linear axis compares pixels here, and a box keeps its label at the crossing
                // point.
                const bool at_crossing =
                    X.log ? near_log_start(X, t.value) : xkind != 4 && x == cx;
                if (skip_crossing && at_crossing) continue;
                const std::string text = label_of(X, t.value, xformat);
                // Centres the label by whole characters: five characters at dx 8 start 16 pixels
                // left of the tick.
                text_at(static_cast<float>(x - dx * static_cast<long long>(text.size() / 2)),
                        static_cast<float>(text_y), text);
            }
        }
    }
    return widened;
}

} // extern "C"
