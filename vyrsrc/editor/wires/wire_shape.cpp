/* The shape of a wire: its default, the stubs at both ends, the snapping
 * that straightens it after a move, the hit test and drag of its
 * segments, and the rectangle a drag dirties.
 *
 * A shape {mx, my, e} is the path S, (x1, sy), (x1, my), (x2, my),
 * (x2, dy), D with x1 = mx - e and x2 = mx + e. The icon counts look at
 * the icons of the circuit shown in the circuit window. */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor.h"
#include "icons/icons.h"
#include "wires/wires.h"

namespace {

// Side of the square an icon covers in the counts below, with no margin added, unlike the routing
// box of 89.
constexpr float kIcon = 80.0f;

// Strict at both ends and indifferent to their order: v lying on an end, or a equal to b, gives
// false.
bool between(float v, float a, float b) { return std::min(a, b) < v && v < std::max(a, b); }

// Hands crosses the low corner of each icon, so the tests add kIcon for the far edges; gives 0
// when no circuit is shown.
template <class Fn> int count_icons(Fn crosses) {
    unitptr shown = gasIconWdw[VYR_CIRCUIT_ROW].icon;
    int n = 0;
    for (unitptr u = shown ? shown->first : nullptr; u; u = u->succ)
        if (isIconUnit(u) && crosses(VyrIconX(u), VyrIconY(u))) ++n;
    return n;
}

bool straightening = false; /* the snapping never runs inside itself */

// Only widens the range, so the caller must have set lo and hi to real bounds before; v loses its
// fraction first.
void extend(int *lo, int *hi, float v) {
    const int t = static_cast<int>(v);
    *lo = std::min(*lo, t);
    *hi = std::max(*hi, t);
}

} // namespace

extern "C" {

// A wire running forward gets one vertical halfway. One running back, or with both ends at the
// same x, gets its verticals 15 outside the ends: sx 200 and dx 100 give mx 150 and e -65, so x1
// is 215 and x2 is 85.
void defaultWireShape(float sx, float sy, float dx, float dy, float shape[3]) {
    shape[0] = (sx + dx) / 2;
    shape[1] = (sy + dy) / 2;
    shape[2] = sx < dx ? 0.0f : -(std::fabs(sx - dx) / 2 + 15);
}

// Keeps x1 at least 15 after sx and x2 at least 15 before dx. The detour is limited first, because
// only e <= h leaves a valid range for mx: with ends at 0 and 100, e 50 becomes 35 and mx can then
// only be 50. Ends closer than 30 force a negative e.
int ensure_wirestump(float sx, float dx, float shape[3]) {
    int changed = 0;
    const float h = ((dx - sx) - 30) / 2;
    if (h < shape[2]) shape[2] = h, changed = 1;
    float t = (dx - 15) - shape[2];
    if (t < shape[0]) shape[0] = t, changed = 1;
    t = sx + 15 + shape[2];
    if (shape[0] < t) shape[0] = t, changed = 1;
    return changed;
}

// Only a middle running forward (e > 0) is counted. An icon counts when my lies inside its height
// and its left or right edge lies strictly between x1 and x2.
int icons_crossed_by_midseg_of(const float shape[3]) {
    const float x1 = shape[0] - shape[2], x2 = shape[0] + shape[2], my = shape[1];
    if (!(x1 < x2)) return 0;
    return count_icons([=](float x, float y) {
        return y < my && my < y + kIcon && (between(x, x1, x2) || between(x + kIcon, x1, x2));
    });
}

// The two verticals are counted apart, so an icon met by both adds 2; callers only compare such
// counts before and after a change.
int icons_crossed_by_vseg_of(float ya, float yb, const float shape[3]) {
    const float x1 = shape[0] - shape[2], x2 = shape[0] + shape[2], my = shape[1];
    const float lo = std::min(ya, my), hi = std::max(yb, my);
    auto edge_in = [](float y, float a, float b) { return (a < y && y < b) || (a < y + kIcon && y + kIcon < b); };
    return count_icons([=](float x, float y) { return x < x1 && x1 < x + kIcon && edge_in(y, lo, my); }) +
           count_icons([=](float x, float y) { return x < x2 && x2 < x + kIcon && edge_in(y, my, hi); });
}

int straightenWireShape(float sx, float sy, float dx, float dy, float shape[3], int draw) {
    if (straightening) return 0;
    straightening = true;
    float copy[3];
    std::memcpy(copy, shape, sizeof copy);
    // These are references into shape, so restore() and the memcpy calls below change mx, my and e
    // too.
    float &mx = shape[0], &my = shape[1], &e = shape[2];
    const float ds = std::fabs(my - sy), dd = std::fabs(my - dy);
    const float hi = std::max(sy, dy), lo = std::min(sy, dy);
    // Goes back to the shape at entry, undoing every step so far and not just the latest one.
    auto restore = [&] { std::memcpy(shape, copy, sizeof copy); };

    /* a middle beyond one end: back to that end, unless more icons are crossed */
    auto beyond = [&](float gap, float end) {
        // Far beyond the end only a thin forward detour is pulled in, to the height of the nearer
        // end. Below 16 the middle snaps: with sy 100, dy 200, my 210 and e >= 0 it goes to 200,
        // while a backward detour becomes one vertical.
        if (gap >= 16) {
            if (0 < e && e < 16) my = ds <= dd ? sy : dy;
            return;
        }
        const int before = icons_crossed_by_midseg_of(shape);
        if (e >= 0) {
            my = end;
        } else {
            e = 0;
            my = (sy + dy) / 2;
        }
        if (icons_crossed_by_midseg_of(shape) > before) restore();
    };
    // At most one of the two calls acts, since a middle that was pulled in by the first is no
    // longer below lo.
    if (my > hi) beyond(my - hi, hi);
    if (my < lo) beyond(lo - my, lo);

    /* widening a detour that hugs an end */
    {
        const float a = my - sy, b = my - dy;
        float t = e;
        // t becomes the widest detour that still leaves both stubs of 15.
        if ((a * b <= 0 && std::min(std::fabs(a), std::fabs(b)) < 16 && e < -16) ||
            (a * b > 0 && 0 < e && e < 16))
            t = ((dx - sx) - 30) / 2;
        if (e < t) {
            // Moving mx by the same amount as e grows keeps one vertical in place: x2 when the
            // middle is nearer to sy, else x1. With mx 50, e -20 and t 35 near sy, mx becomes -5
            // and x2 stays 30; ensure_wirestump corrects x1 afterwards.
            mx += std::fabs(a) < std::fabs(b) ? -(t - e) : (t - e);
            e = t;
        }
    }

    /* forward wires: straight through, or the middle at one end's height */
    if ((my - sy) * (my - dy) < 0 && sx < dx) {
        const float a = std::fabs(my - sy), b = std::fabs(my - dy);
        if (std::max(a, b) < 16 && 0 < e && e < static_cast<float>(giWireMeanderTolX)) {
            e = 0;
        } else if (e > 0 && (a < 16 || b < 16)) {
            const int before = icons_crossed_by_midseg_of(shape);
            // One vertical vanishes when the middle takes the height of its end: sy 100, dy 200
            // and my 110 give my 100.
            my = a < 16 ? sy : dy;
            if (icons_crossed_by_midseg_of(shape) > before) restore();
        }
    }

    /* thin detours collapse */
    if (std::fabs(e) < 8) {
        // A copy of its own lets this step be undone without losing the earlier ones.
        float thin[3];
        std::memcpy(thin, shape, sizeof thin);
        const int before = icons_crossed_by_vseg_of(sy, dy, shape);
        e = 0;
        if (icons_crossed_by_vseg_of(sy, dy, shape) > before) std::memcpy(shape, thin, sizeof thin);
    }
    // Without a detour the middle has no length, but a my outside the ends would still make the
    // vertical overshoot and return.
    if (e == 0) my = (sy + dy) / 2;
    // Comes last because the steps above move mx and e without regard to the stubs.
    ensure_wirestump(sx, dx, shape);

    const int changed = std::memcmp(copy, shape, sizeof copy) != 0;
    // The old shape is drawn in colour 13, the colour the undraw functions of the wire unit use;
    // the new one is left to the caller.
    if (changed && draw && rux_winget() >= 0) VyrDrawWireShape(sx, sy, dx, dy, copy, 13);
    straightening = false;
    return changed;
}

// Returns 1 when the pointer hits the wire. With button 0 it only tests; otherwise the segment hit
// follows the pointer. The horizontals at the ends are tested only, as their heights belong to the
// fields.
int adjustWireShape(float sx, float sy, float dx, float dy, float shape[3], int px, int py,
                    int button, int tolerance) {
    const float x = static_cast<float>(px), y = static_cast<float>(py);
    const float T = static_cast<float>(tolerance);
    const float x1 = shape[0] - shape[2], x2 = shape[0] + shape[2], my = shape[1];
    if (button == 0) {
        if (sy - T < y && y < sy + T && between(x, sx, x1)) return 1;
        if (dy - T < y && y < dy + T && between(x, x2, dx)) return 1;
    }
    // Distance across the segment plus the overshoot past its nearer end: x1 50 from height 0 to
    // 100 and a pointer at (53, 110) give 3 + 10 = 13.
    const float d1 = std::fabs(x1 - x) +
                     (between(y, sy, my) ? 0 : std::min(std::fabs(sy - y), std::fabs(my - y)));
    const float d2 = std::fabs(x2 - x) +
                     (between(y, dy, my) ? 0 : std::min(std::fabs(dy - y), std::fabs(my - y)));
    const float d3 = std::fabs(my - y) +
                     (between(x, x1, x2) ? 0 : std::min(std::fabs(x1 - x), std::fabs(x2 - x)));
    // On a tie the first vertical wins over the second, and both win over the middle.
    if (d1 < T && d1 <= std::min(d2, d3) && between(y, sy, my)) {
        // Solves for x1 = x with x2 unchanged: x 20 and x2 80 give mx 50 and e 30. On a wire with
        // e 0 this opens a detour.
        if (button) shape[0] = (x + x2) / 2, shape[2] = (x2 - x) / 2;
        return 1;
    }
    if (d2 < T && d2 <= d1 && d2 <= d3 && between(y, dy, my)) {
        if (button) shape[0] = (x1 + x) / 2, shape[2] = (x - x1) / 2;
        return 1;
    }
    if (d3 < T && d3 <= d1 && d3 <= d2 && between(x, x1, x2)) {
        if (button) shape[1] = y;
        return 1;
    }
    return 0;
}

// Adds only the new places of segments that moved, so the caller's rectangle must already cover
// the old ones. The outer ends do not move in a drag, hence sx and dx are not needed.
void ResizeBoundingRectangleForWire(float sx, float sy, float dx, float dy, const float o[3],
                                    const float n[3], int *xmin, int *ymin, int *xmax, int *ymax) {
    (void)sx, (void)dx;
    const float ox1 = o[0] - o[2], ox2 = o[0] + o[2];
    const float nx1 = n[0] - n[2], nx2 = n[0] + n[2];
    if (n[1] != o[1]) {
        extend(xmin, xmax, nx1);
        extend(xmin, xmax, nx2);
        extend(ymin, ymax, n[1]);
    }
    // The whole vertical from my to dy shifts, so both its heights are added.
    if (nx2 != ox2) {
        extend(xmin, xmax, nx2);
        extend(ymin, ymax, n[1]);
        extend(ymin, ymax, dy);
    }
    if (nx1 != ox1) {
        extend(xmin, xmax, nx1);
        extend(ymin, ymax, n[1]);
        extend(ymin, ymax, sy);
    }
}

// Needs two different icons and exactly one nonzero flag: 0 and 5 pass, 1 and 2 do not.
int isLegalConnection(unitptr icon_a, unitptr icon_b, int flag_a, int flag_b) {
    return icon_a != icon_b && ((flag_a != 0) != (flag_b != 0)) ? 1 : 0;
}

} // extern "C"
