/* Mouse interaction of polynomial curves: dragging support points, the centre point or the whole curve, and inserting or removing points of a parametric spline at its nearest segment. */
#include <cmath>
#include <cstring>
#include <vector>

#include "markerkit_internal.h"

namespace markerkit {

namespace {

// Start value of the nearest searches, in pixels; something at this distance or farther is not
// found.
constexpr float kFar = 1e7f;
// The two negative indices let base.picked hold index + 2: 0 is nothing, 1 the centre, 2 the first
// point.
constexpr int kNone = -2;   /* index of no point        */
constexpr int kCentre = -1; /* index of the centre point */

// Number -1 gives the centre, stored just before pos, and is valid only with option T. kNone would
// point outside the array, so callers rule it out first.
float *point(Polynomial *p, int number) { return p->base.pos + 2 * number; }

/* The nearest point within reach (twice its distance at most the size); kNone for none. */
int nearest_point(Polynomial *p, int x, int y) {
    float best = kFar;
    int found = kNone;
    const int first = p->centre ? kCentre : 0;
    for (int i = first; i < p->base.num; ++i) {
        const float *q = point(p, i);
        const float d = pixel_distance(x, y, q[0], q[1]);
        // The marker size acts as a diameter: size 11 reaches 5.5 pixels.
        if (2 * d > static_cast<float>(p->base.size)) continue;
        if (d < best) best = d, found = i;
    }
    return found;
}

/* The segment of the parametric spline nearest to the pointer; -1 for none. */
int nearest_segment(const Polynomial *p, int x, int y) {
    const int m = p->base.num;
    // A closed curve has one more segment, from the last point back to the first.
    const int s = p->closed ? m : m - 1;
    if (s < 1) return -1;
    float best = kFar;
    int found = -1;
    for (int i = 0; i < 20 * s; ++i) {
        // Takes 20 samples per segment, shifted by a quarter step so that none falls on a segment
        // border. With 4 segments, i = 20 gives t = 0.253, inside segment 1, which is i / 20.
        const float t = (static_cast<float>(i) + 0.25f) * 0.05f / static_cast<float>(s);
        float cx = 0, cy = 0;
        poly_xy(p, t, &cx, &cy);
        const float d = pixel_distance(x, y, cx, cy);
        // A pick radius of 0 lifts the distance limit.
        if (p->base.pick_radius > 0 && d >= p->base.pick_radius) continue;
        if (d < best) best = d, found = i / 20;
    }
    return found;
}

/* Inserts the pointer after point seg, or removes point seg. */
bool change_points(Polynomial *p, int seg, bool insert) {
    MarkerBase &b = p->base;
    const int n = b.num;
    // Removal stops at two points: 3 may become 2, but 2 stay.
    if (!insert && n - 1 < 2) return false;
    // Works on a copy because resize_points may move the array and keeps just the leading points.
    std::vector<float> points(b.pos, b.pos + 2 * n);
    if (insert) {
        const float xy[2] = {b.mx, b.my};
        // With seg = 1 the pair goes in at float 4 and becomes point 2; on the closing segment
        // this is the end of the list.
        points.insert(points.begin() + 2 * (seg + 1), xy, xy + 2);
    } else {
        points.erase(points.begin() + 2 * seg, points.begin() + 2 * seg + 2);
    }
    const int m = static_cast<int>(points.size() / 2);
    resize_points(p, m);
    // A failed allocation leaves num as it was, which is how the failure shows here.
    if (b.num != m) return false;
    std::memcpy(b.pos, points.data(), sizeof(float) * points.size());
    return true;
}

} // namespace

// Returns 1 where the curve or its rigid state changed, otherwise 0.
int mouse_polynomial(int x, int y, int *buttons, void *object) {
    auto *p = static_cast<Polynomial *>(object);
    MarkerBase &b = p->base;
    if (!buttons[0] && !buttons[1] && !buttons[2]) {
        if (b.dragging) run_callbacks(b.lists[2], &b);
        b.picked = 0;
        b.dragging = 0;
        return 0;
    }
    b.but1 = buttons[0];
    b.but2 = buttons[1];
    b.but3 = buttons[2];
    rux_pix_to_dat2f(x, y, &b.mx, &b.my);
    // A point once picked is held until all buttons are up, so a fast drag past other points does
    // not switch to them.
    if (!b.picked) {
        const int found = nearest_point(p, x, y);
        b.picked = found == kNone ? 0 : found + 2;
        b.index = found;
    }
    const bool spline_contour = is_parametric(p) && p->xs && p->ys;
    if (spline_contour && (b.mode == kCreate || (b.mode == kDelete && b.num >= 1))) {
        // One press inserts or removes one point; later events of the same press stop here.
        if (b.dragging) {
            b.index = b.picked ? b.picked - 2 : kNone;
            return 0;
        }
        b.dragging = 1;
        b.index = b.num;
        run_callbacks(b.lists[0], &b);
        const int seg = nearest_segment(p, x, y);
        if (seg < 0 || !change_points(p, seg, b.mode == kCreate)) return 0;
        call_update_polynomial();
        // resize_points solved the splines before the new coordinates were copied in, so they are
        // solved again.
        polynomial_update(p);
        return 1;
    }
    if (!b.picked) {
        b.dragging = 1;
        b.index = kNone;
        return 0;
    }
    // Button 3 switches between moving the whole curve (3) and single points (4), once per press
    // because dragging is set. Curves without option R have rigid 0 and are left alone.
    if (buttons[2] && p->rigid && !b.dragging) {
        p->rigid = p->rigid == 3 ? 4 : 3;
        b.dragging = 1;
        return 1;
    }
    const int picked = b.picked - 2;
    float *q = point(p, picked);
    const bool whole = p->centre && (picked == kCentre || b.mode == kMove);
    if (whole || p->rigid == 3) {
        const float *anchor = whole ? point(p, kCentre) : q;
        // The shift is taken before the loop, since anchor points at coordinates that the loop or
        // the lines after it overwrite.
        const float dx = b.mx - anchor[0], dy = b.my - anchor[1];
        for (int i = 0; i < b.num; ++i) point(p, i)[0] += dx, point(p, i)[1] += dy;
        if (whole) {
            point(p, kCentre)[0] = b.mx;
            point(p, kCentre)[1] = b.my;
        } else {
            q[0] = b.mx, q[1] = b.my;
        }
    } else {
        q[0] = b.mx;
        q[1] = b.my;
    }
    // Runs before the callbacks so that they see the curve that belongs to the moved points.
    polynomial_update(p);
    b.index = picked;
    run_callbacks(b.lists[1], &b);
    b.dragging = 1;
    return 1;
}

} // namespace markerkit
