/* Wire routing: a grid search over the circuit window for the cheapest
 * shape of one wire.
 *
 * Cost of a shape: 10000 per icon crossed, 1 per crossing of another wire,
 * and the square of a hundredth of the path's length. The search tests the
 * icons first and computes crossings and length only for candidates whose
 * icon penalty alone does not already exceed the best cost; icons and the
 * other wires' paths are collected once per search. */
#include "wires/wire_routing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor.h"
#include "icons/icons.h"
#include "wires/wires.h"

extern "C" {
// Free space kept around an icon. improve_wire_shape recomputes giIconDX and giIconDY from it at
// the start of each search, so a new margin takes effect there; values set in those two by hand
// last only until then.
int giMargin = 9;
int giIconDX = 89;
int giIconDY = 89;
}

namespace {

constexpr float kTol = 1.0f; /* tolerance of the crossing tests */

// The bounds may come in either order and are themselves excluded, so two equal bounds contain
// nothing.
bool strictly_between(float v, float a, float b) { return std::min(a, b) < v && v < std::max(a, b); }

// Turns middle x, middle y and detour into corner points. The shape {100, 50, 20} leaves the
// source level to x 80, goes up or down to y 50, across to x 120, then to the destination's height
// and level to its end. With detour 0 both verticals fall on one line and the middle piece has no
// length.
vyr::RoutePath path_of(const float shape[3], float sx, float sy, float dx, float dy) {
    return {sx, sy, shape[0] - shape[2], shape[1], shape[0] + shape[2], dx, dy};
}

/* Crossings of path a with a horizontal from xa to xb at height h. */
int horizontal_hits(const vyr::RoutePath &a, float xa, float xb, float h) {
    // Adds up to at most 1, whichever of the path's pieces is met. on_middle catches a line at the
    // height of the middle piece, which the strict comparison would miss at the corners.
    const float lo = std::min(xa, xb), hi = std::max(xa, xb);
    const bool on_middle = std::fabs(h - a.my) < kTol;
    if (lo < a.x1 && a.x1 < hi && (strictly_between(h, a.sy, a.my) || on_middle)) return 1;
    if (lo < a.x2 && a.x2 < hi && (strictly_between(h, a.dy, a.my) || on_middle)) return 1;
    // Here the line lies along the middle piece and within its span: an overlap, counted like a
    // crossing.
    if (std::min(a.x1, a.x2) <= lo && hi <= std::max(a.x1, a.x2) && on_middle) return 1;
    return 0;
}

/* Crossings of path a with a vertical at x from ya to yb; overlaps along
 * both of a's verticals count twice. */
int vertical_hits(const vyr::RoutePath &a, float x, float ya, float yb) {
    // The path's three horizontals are tried first and the first one met returns 1. The overlap
    // tests at the end are reached only when none was met.
    const float lo = std::min(ya, yb), hi = std::max(ya, yb);
    if (lo < a.sy && a.sy < hi && (strictly_between(x, a.sx, a.x1) || std::fabs(x - a.x1) < kTol))
        return 1;
    if (lo <= a.my && a.my <= hi && std::min(a.x1, a.x2) <= x && x <= std::max(a.x1, a.x2)) return 1;
    if (lo < a.dy && a.dy < hi && (strictly_between(x, a.x2, a.dx) || std::fabs(x - a.x2) < kTol))
        return 1;
    int n = 0;
    if (std::min(a.sy, a.my) < lo && hi < std::max(a.sy, a.my) && std::fabs(x - a.x1) < kTol) ++n;
    if (std::min(a.dy, a.my) < lo && hi < std::max(a.dy, a.my) && std::fabs(x - a.x2) < kTol) ++n;
    return n;
}

// Takes b apart into its three horizontals and two verticals and tests each against the whole of
// a. A horizontal adds at most 1, a vertical at most 2.
int crossings_between(const vyr::RoutePath &a, const vyr::RoutePath &b) {
    return horizontal_hits(a, b.sx, b.x1, b.sy) + horizontal_hits(a, b.x1, b.x2, b.my) +
           horizontal_hits(a, b.x2, b.dx, b.dy) + vertical_hits(a, b.x1, b.sy, b.my) +
           vertical_hits(a, b.x2, b.dy, b.my);
}

/* The icons the path crosses, counting stops once more than limit. */
int icons_in_path(int sx, int sy, int x1, int y, int x2, int dx, int dy, int si, int di,
                  const int *xs, const int *ys, int count, int limit) {
    // Icons are squares of this side with their corner at xs[k], ys[k]; the same side serves for
    // width and height.
    const int D = giIconDX;
    int n = 0;
    for (int k = 0; k < count; ++k) {
        const int X = xs[k], Y = ys[k];
        // The source icon is exempt only from the piece that leaves it, and the destination icon
        // only from the piece that enters it. Either still counts when another piece of the path
        // runs through it. With D 89, an icon at 200,100 is hit by a first piece at height 120
        // from x 150 to 250, since 100 < 120 < 189, 200 < 250 and 150 < 289.
        const bool first = k != si && Y < sy && sy < Y + D &&
                           ((sx < x1 && X < x1 && sx < X + D) || (x1 < sx && X < sx && x1 < X + D));
        const bool last = k != di && Y < dy && dy < Y + D &&
                          ((dx < x2 && X < x2 && dx < X + D) || (x2 < dx && X < dx && x2 < X + D));
        // The vertical's x must lie inside the square and its span must overlap the square's
        // height; the two alternatives cover running down from sy to y and running up.
        const bool up1 = X < x1 && x1 < X + D &&
                         ((Y < y && sy - D < Y && sy < y) || (Y < sy && y - D < Y && y < sy));
        const bool up2 = X < x2 && x2 < X + D &&
                         ((Y < y && dy - D < Y && dy < y) || (Y < dy && y - D < Y && y < dy));
        // With x1 equal to x2 neither alternative holds, so a path with a single vertical has no
        // middle piece to test.
        const bool middle = Y < y && y < Y + D &&
                            ((x1 < x2 && X < x2 && x1 < X + D) || (x2 < x1 && X < x1 && x2 < X + D));
        // An icon counts once however many pieces run through it. A result above limit means only
        // "more than limit", not the full number.
        if ((first || last || up1 || up2 || middle) && ++n > limit) return n;
    }
    return n;
}

int truncated(float v) { return static_cast<int>(v); }

} // namespace

namespace vyr {

// If one end is the container of the other, the wire lies inside that end. Otherwise both ends are
// taken to be in the source's container. The result is null when either end is null.
unitptr routing_container(unitptr source_icon, unitptr destination_icon) {
    if (!source_icon || !destination_icon) return nullptr;
    if (destination_icon->host == source_icon) return source_icon;
    if (source_icon->host == destination_icon) return destination_icon;
    return source_icon->host;
}

// Collects the icon squares and the paths of the other wires once, so that the many cost
// computations of a search need not walk the container again. The scene holds copies and does not
// follow later moves of icons or wires.
RoutingScene routing_scene(unitptr source_icon, int sx, int sy, unitptr destination_icon, int dx,
                           int dy, const float shape[3]) {
    RoutingScene s;
    s.sx = sx, s.sy = sy, s.dx = dx, s.dy = dy;
    s.width = gasIconWdw[VYR_CIRCUIT_ROW].width;
    s.height = gasIconWdw[VYR_CIRCUIT_ROW].height;
    unitptr container = routing_container(source_icon, destination_icon);
    int *xs = nullptr, *ys = nullptr;
    const int n = compile_position_info(&xs, &ys, &s.source_index, &s.destination_index, source_icon,
                                        destination_icon, container);
    if (n > 0) {
        s.xs.assign(xs, xs + n);
        s.ys.assign(ys, ys + n);
    }
    std::free(xs);
    std::free(ys);
    for (unitptr u = container ? container->first : nullptr; u; u = u->succ) {
        float bsx, bsy, bdx, bdy;
        VyrWire_ *r = nullptr;
        // The wire being routed is recognised by the address of its shape, not by the values. The
        // caller must pass the wire's own array; with a copy the wire would be counted as crossing
        // itself.
        if (!isWireUnit(u) || !wire_ends(u, &bsx, &bsy, &bdx, &bdy, &r) || !r->shape || r->shape == shape)
            continue;
        // The ends are cut to whole numbers like the ends of the scene, so both sides of a
        // crossing test are on the same footing.
        s.wires.push_back(path_of(r->shape, static_cast<float>(truncated(bsx)),
                                  static_cast<float>(truncated(bsy)), static_cast<float>(truncated(bdx)),
                                  static_cast<float>(truncated(bdy))));
    }
    return s;
}

int route_crossings(const RoutingScene &scene, const RoutePath &path) {
    int n = 0;
    for (const RoutePath &b : scene.wires) n += crossings_between(path, b);
    return n;
}

int route_icons(const RoutingScene &scene, int x1, int y, int x2) {
    // With the number of icons as the limit the count can never stop early, so the result is
    // exact.
    return icons_in_path(scene.sx, scene.sy, x1, y, x2, scene.dx, scene.dy, scene.source_index,
                         scene.destination_index, scene.xs.data(), scene.ys.data(),
                         static_cast<int>(scene.xs.size()), static_cast<int>(scene.xs.size()));
}

// One icon, two crossings and a length of 300 cost 10000 + 2 + 9 = 10011. Icons and length use
// truncated corners as the search does, while crossings use the shape's own values.
double route_cost(const RoutingScene &scene, const float shape[3]) {
    const int x1 = truncated(shape[0] - shape[2]), x2 = truncated(shape[0] + shape[2]);
    const int y = truncated(shape[1]);
    const RoutePath p = path_of(shape, static_cast<float>(scene.sx), static_cast<float>(scene.sy),
                                static_cast<float>(scene.dx), static_cast<float>(scene.dy));
    return 10000.0 * route_icons(scene, x1, y, x2) + route_crossings(scene, p) +
           length_costs_of_path(scene.sx, scene.sy, x1, y, x2, scene.dx, scene.dy);
}

// Tidies the shape found by the search. best must be the cost of the shape passed in, because each
// simplification is kept only if it costs no more than that, apart from a tiny allowance for
// rounding.
void finish_wire_shape(const RoutingScene &scene, double best, float shape[3]) {
    const float bm = shape[0], by = shape[1], be = shape[2];
    const int x1 = truncated(bm - be), x2 = truncated(bm + be);
    // A small detour is tried as one straight vertical, at the middle and then at each of the two
    // old verticals: for middle 100 and detour 8 at x 100, 92 and 108. Since the length is held
    // fixed, only icons and crossings decide, and the first position that is no worse is taken.
    if (std::fabs(be) < 30) {
        /* one vertical, judged with the best shape's length */
        const double length = length_costs_of_path(scene.sx, scene.sy, x1, truncated(by), x2,
                                                   scene.dx, scene.dy);
        bool straight = false;
        for (float x : {bm, bm - be, bm + be}) {
            shape[0] = x, shape[2] = 0;
            const RoutePath p = path_of(shape, static_cast<float>(scene.sx), static_cast<float>(scene.sy),
                                        static_cast<float>(scene.dx), static_cast<float>(scene.dy));
            const double cost = route_crossings(scene, p) +
                                10000.0 * route_icons(scene, truncated(x), truncated(by), truncated(x)) +
                                length;
            if (cost < best + 0.00001) {
                straight = true;
                break;
            }
        }
        // The trials overwrote the shape, so the old middle and detour are put back if none was
        // accepted.
        if (!straight) shape[0] = bm, shape[2] = be;
    } else {
        const float sy = static_cast<float>(scene.sy), dy = static_cast<float>(scene.dy);
        // A wide detour has its middle piece moved level with the nearer end, which removes one of
        // the verticals. At equal distance the destination's height is used.
        shape[1] = std::fabs(by - sy) < std::fabs(by - dy) ? sy : dy;
        if (route_cost(scene, shape) > best + 0.0001) shape[1] = by;
    }
    // With a single vertical the middle height no longer bends the path, so it is set halfway
    // between the ends: 70 for ends at 40 and 100.
    if (shape[2] == 0) shape[1] = static_cast<float>(scene.sy + scene.dy) / 2;
}

} // namespace vyr

extern "C" {

// The two arrays belong to the caller, who releases them with free. With no icons, or when memory
// runs out, the result is 0 and both are null. An end that is not an icon in the container, such
// as the container itself, keeps index -1, and then no icon is exempt for that end.
int compile_position_info(int **xs, int **ys, int *source_index, int *destination_index,
                          unitptr source_icon, unitptr destination_icon, unitptr container) {
    *xs = *ys = nullptr;
    *source_index = *destination_index = -1;
    int n = 0;
    for (unitptr u = container ? container->first : nullptr; u; u = u->succ)
        if (isIconUnit(u)) ++n;
    if (n == 0) return 0;
    *xs = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(n)));
    *ys = static_cast<int *>(std::malloc(sizeof(int) * static_cast<size_t>(n)));
    if (!*xs || !*ys) {
        std::free(*xs);
        std::free(*ys);
        *xs = *ys = nullptr;
        return 0;
    }
    // Shifting by half the margin centres the enlarged square on the icon. With margin 9 an icon
    // at x 100 is entered at 95, and with a side of 89 its square reaches to 184.
    const float half = static_cast<float>(giMargin) / 2;
    int k = 0;
    for (unitptr u = container->first; u; u = u->succ) {
        if (!isIconUnit(u)) continue;
        (*xs)[k] = truncated(VyrIconX(u) - half);
        (*ys)[k] = truncated(VyrIconY(u) - half);
        if (u == source_icon) *source_index = k;
        if (u == destination_icon) *destination_index = k;
        ++k;
    }
    return n;
}

int num_icons_in_path(int sx, int sy, int x1, int y, int x2, int dx, int dy, int source_index,
                      int destination_index, const int *xs, const int *ys, int count) {
    return icons_in_path(sx, sy, x1, y, x2, dx, dy, source_index, destination_index, xs, ys, count,
                         count);
}

// Counts the same crossings as route_crossings but walks the container on each call, which suits a
// single question better than a search. Here too the wire itself is left out by the address of its
// shape.
int intersections_of_wire(const float shape[3], int sx, int sy, int dx, int dy, unitptr container) {
    const vyr::RoutePath a = path_of(shape, static_cast<float>(sx), static_cast<float>(sy),
                                     static_cast<float>(dx), static_cast<float>(dy));
    int n = 0;
    for (unitptr u = container ? container->first : nullptr; u; u = u->succ) {
        float bsx, bsy, bdx, bdy;
        VyrWire_ *r = nullptr;
        if (!isWireUnit(u) || !vyr::wire_ends(u, &bsx, &bsy, &bdx, &bdy, &r) || !r->shape ||
            r->shape == shape)
            continue;
        n += crossings_between(a, path_of(r->shape, static_cast<float>(truncated(bsx)),
                                          static_cast<float>(truncated(bsy)),
                                          static_cast<float>(truncated(bdx)),
                                          static_cast<float>(truncated(bdy))));
    }
    return n;
}

int intersections_between_wires(const float shape_a[3], float sx_a, float sy_a, float dx_a,
                                float dy_a, const float shape_b[3], float sx_b, float sy_b,
                                float dx_b, float dy_b) {
    return crossings_between(path_of(shape_a, sx_a, sy_a, dx_a, dy_a),
                             path_of(shape_b, sx_b, sy_b, dx_b, dy_b));
}

int horizontal_intersects_wireshape(float xa, float xb, float h, const float shape[3], float sx,
                                    float sy, float dx, float dy) {
    return horizontal_hits(path_of(shape, sx, sy, dx, dy), xa, xb, h);
}

int vertical_intersects_wireshape(float x, float ya, float yb, const float shape[3], float sx,
                                  float sy, float dx, float dy) {
    return vertical_hits(path_of(shape, sx, sy, dx, dy), x, ya, yb);
}

// Squaring makes extra length dearer the longer the path already is: length 400 costs 16 and
// length 500 costs 25, so those 100 more weigh as much as nine crossings.
double length_costs_of_path(int sx, int sy, int x1, int y, int x2, int dx, int dy) {
    const double L = std::abs(x1 - sx) + std::abs(x2 - x1) + std::abs(dx - x2) + std::abs(y - sy) +
                     std::abs(dy - y);
    return (0.01 * L) * (0.01 * L);
}

// Works on the shape in place and leaves it untouched when it is null or an end is missing. The
// shape must be the wire's own array, since routing_scene leaves out the wire by that address.
void improve_wire_shape(unitptr source_icon, int sx, int sy, unitptr destination_icon, int dx,
                        int dy, float shape[3]) {
    if (!shape || !vyr::routing_container(source_icon, destination_icon)) return;
    // Must come before any cost is computed, because the icon test reads giIconDX.
    giIconDX = giIconDY = truncated(static_cast<float>(giMargin) + VYR_ICON_SIZE);
    const vyr::RoutingScene scene =
        vyr::routing_scene(source_icon, sx, sy, destination_icon, dx, dy, shape);
    // The present shape is the first to beat, so a grid candidate replaces it only by being
    // cheaper.
    double best = vyr::route_cost(scene, shape);
    float best_shape[3] = {shape[0], shape[1], shape[2]};
    const int W = scene.width, H = scene.height;
    const int count = static_cast<int>(scene.xs.size());
    for (int m = 3; m < W - 3; m += 16) {
        // A negative detour puts the first vertical to the right of the second, so the path
        // doubles back. That is how a destination left of the source is reached.
        for (int e = -m; e < W - 3; e += 8) {
            const int x1 = m - e, x2 = m + e;
            // The first vertical stays 15 or more to the right of the source and the second 15 or
            // more to the left of the destination. For a source at x 300 and a destination at 100,
            // middle 195 with detour -123 passes, giving verticals at 318 and 72.
            if (x1 < sx + 15 || x1 > W - 3 || x2 < 3 || x2 > dx - 15) continue;
            for (int y = 16; y < H; y += 16) {
                /* the icon penalty may not exceed the best: a count above
                 * best / 10000 is enough to pass the candidate over */
                const int limit = best >= 10000.0 * count ? count : static_cast<int>(best / 10000.0);
                // With best at 20009.5 the limit is 2: counting stops at the third icon, whose
                // 30000 already exceeds best, and the candidate is dropped before crossings and
                // length are worked out.
                const int icons = icons_in_path(sx, sy, x1, y, x2, dx, dy, scene.source_index,
                                                scene.destination_index, scene.xs.data(),
                                                scene.ys.data(), count, limit);
                if (10000.0 * icons > best) continue;
                const vyr::RoutePath p = {static_cast<float>(sx), static_cast<float>(sy),
                                          static_cast<float>(x1), static_cast<float>(y),
                                          static_cast<float>(x2), static_cast<float>(dx),
                                          static_cast<float>(dy)};
                // The same sum as in route_cost, with the icon count already at hand. It is exact
                // here, because a count cut short has been passed over above.
                const double cost = 10000.0 * icons + vyr::route_crossings(scene, p) +
                                    length_costs_of_path(sx, sy, x1, y, x2, dx, dy);
                // Strictly less, so among equal costs the earlier shape stays, and the present one
                // wins any tie.
                if (cost < best) {
                    best = cost;
                    best_shape[0] = static_cast<float>(m);
                    best_shape[1] = static_cast<float>(y);
                    best_shape[2] = static_cast<float>(e);
                }
            }
        }
    }
    // The best shape has to be stored first, since finish_wire_shape starts from the values in
    // shape and compares against their cost.
    shape[0] = best_shape[0], shape[1] = best_shape[1], shape[2] = best_shape[2];
    vyr::finish_wire_shape(scene, best, shape);
}

} // extern "C"
