/* Delaunay triangulation of distinct float points and the candidate pairs
 * of the Voronoi neighbour search drawn from it.
 *
 * Points are inserted in the order of a Hilbert curve over their bounding
 * box; each is located by a walk from the last new triangle and replaces
 * the triangles whose open circumcircle holds it (its cavity) by a fan. The
 * outside of the hull is covered by ghost triangles that share the hull
 * edges and a vertex at infinity, so hull growth is the same cavity step.
 * All decisions go through the exact orientation and in-circle tests, which
 * keeps the cavity star-shaped and the result a Delaunay triangulation on
 * every input. Points on one empty circle (a square of a grid) bound cells
 * that meet in a single point: their triangles are merged into one polygon
 * and every pair of its corners becomes a candidate too. */
#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <numeric>
#include <utility>

#include "voronoi_internal.h"

namespace {

constexpr int kGhost = -1; /* the vertex at infinity */
constexpr int kNext[3] = {1, 2, 0};
constexpr int kPrev[3] = {2, 0, 1};
constexpr int8_t kReal = 3; /* Triangle::ghost of a real triangle */

/* A triangle, counter-clockwise. nb[i] is the triangle across the edge
 * opposite v[i] (from v[i + 1] to v[i + 2]), and back[i] the index of that
 * same edge in nb[i], so that neighbours are linked without a search. A
 * ghost holds kGhost at v[ghost]; its one real edge, opposite the vertex at
 * infinity, has the outside of the hull to its left. */
struct alignas(64) Triangle {
    int v[3];
    int nb[3];
    uint8_t back[3];
    int8_t ghost; /* index of kGhost in v, or kReal */
    int pad;
    /* Of a real triangle, with B = v[1] - v[0] and C = v[2] - v[0]: the
     * minors of its lifted corners, so that a point's side of the circle
     * is one short sum (see circle_side). */
    double lift[3];
};

/* Index along a Hilbert curve over a 65536 x 65536 grid, two bits per
 * level from the top. What the levels above did to the quadrants below
 * is one of four states: whether x and y trade places and whether both are
 * mirrored (state bits 1 and 2). The quadrant is 2x + y of the level's
 * bits. kHilbertStep[state][quadrant] holds the digit of the level in
 * its low two bits and the state that follows above them. */
constexpr uint8_t kHilbertStep[4][4] = {
    /* as is */ {1 << 2 | 0, 0 << 2 | 1, 3 << 2 | 3, 0 << 2 | 2},
    /* traded */ {0 << 2 | 0, 2 << 2 | 3, 1 << 2 | 1, 1 << 2 | 2},
    /* mirrored */ {2 << 2 | 2, 1 << 2 | 3, 2 << 2 | 1, 3 << 2 | 0},
    /* traded and mirrored */ {3 << 2 | 2, 3 << 2 | 1, 0 << 2 | 3, 2 << 2 | 0}};

/* Two levels at a time: kHilbertPair[state][4 * upper + lower quadrant]
 * holds the two digits in its low four bits and the next state above. */
struct HilbertPairs {
    uint8_t step[4][16];
    constexpr HilbertPairs() : step() {
        for (int state = 0; state < 4; ++state)
            for (int upper = 0; upper < 4; ++upper)
                for (int lower = 0; lower < 4; ++lower) {
                    const int first = kHilbertStep[state][upper];
                    const int second = kHilbertStep[first >> 2][lower];
                    step[state][upper << 2 | lower] =
                        static_cast<uint8_t>((second >> 2) << 4 | (first & 3) << 2 | (second & 3));
                }
    }
};
constexpr HilbertPairs kHilbertPair;

uint32_t hilbert_index(uint32_t x, uint32_t y) {
    uint32_t d = 0;
    unsigned state = 0;
    for (int level = 14; level >= 0; level -= 2) {
        const unsigned bx = (x >> level) & 3u, by = (y >> level) & 3u;
        /* The upper level's quadrant in bits 2-3, the lower one's in 0-1. */
        const unsigned quadrants = (bx & 2u) << 2 | (by & 2u) << 1 | (bx & 1u) << 1 | (by & 1u);
        const unsigned step = kHilbertPair.step[state][quadrants];
        d = d << 4 | (step & 15u);
        state = step >> 4;
    }
    return d;
}

/* The points in the order of a Hilbert curve over their bounding box, ties
 * in index order: a radix sort of the curve indices, a byte at a time. */
std::vector<int> insertion_order(int n, const float *xy) {
    auto x = [xy](int i) { return xy[2 * static_cast<size_t>(i)]; };
    auto y = [xy](int i) { return xy[2 * static_cast<size_t>(i) + 1]; };
    float lo_x = x(0), hi_x = x(0), lo_y = y(0), hi_y = y(0);
    for (int i = 1; i < n; ++i) {
        lo_x = std::min(lo_x, x(i));
        hi_x = std::max(hi_x, x(i));
        lo_y = std::min(lo_y, y(i));
        hi_y = std::max(hi_y, y(i));
    }
    const double sx = hi_x > lo_x ? 65535.0 / (static_cast<double>(hi_x) - lo_x) : 0.0;
    const double sy = hi_y > lo_y ? 65535.0 / (static_cast<double>(hi_y) - lo_y) : 0.0;
    std::vector<uint32_t> curve(static_cast<size_t>(n)), spare(static_cast<size_t>(n));
    std::vector<int> order(static_cast<size_t>(n)), other(static_cast<size_t>(n));
    size_t count[4][256] = {};
    for (int i = 0; i < n; ++i) {
        const auto gx = static_cast<uint32_t>((x(i) - static_cast<double>(lo_x)) * sx);
        const auto gy = static_cast<uint32_t>((y(i) - static_cast<double>(lo_y)) * sy);
        const uint32_t c = hilbert_index(std::min(gx, 65535u), std::min(gy, 65535u));
        curve[i] = c;
        order[i] = i;
        for (int b = 0; b < 4; ++b) ++count[b][(c >> (8 * b)) & 0xFFu];
    }
    for (int b = 0; b < 4; ++b) {
        if (count[b][(curve[0] >> (8 * b)) & 0xFFu] == static_cast<size_t>(n)) continue;
        size_t at = 0;
        for (size_t &c : count[b]) {
            const size_t here = c;
            c = at;
            at += here;
        }
        for (int i = 0; i < n; ++i) {
            const size_t to = count[b][(curve[i] >> (8 * b)) & 0xFFu]++;
            spare[to] = curve[i];
            other[to] = order[i];
        }
        curve.swap(spare);
        order.swap(other);
    }
    return order;
}

class Triangulation {
public:
    Triangulation(int n, const float *xy, std::vector<int> *site) : n_(n), site_(*site) {
        /* The points are copied in insertion order, so that points near in
         * the plane are near in memory too. */
        id_ = insertion_order(n, xy);
        xy_.resize(2 * static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            xy_[2 * static_cast<size_t>(i)] = xy[2 * static_cast<size_t>(id_[i])];
            xy_[2 * static_cast<size_t>(i) + 1] = xy[2 * static_cast<size_t>(id_[i]) + 1];
        }
        /* No coordinate difference exceeds the side of the bounding box, so
         * no term of a determinant exceeds its power: most signs are
         * decided against error bounds for the whole set (twice the
         * per-test ones at their largest) before those are worked out. */
        float lo_x = xy_[0], hi_x = xy_[0], lo_y = xy_[1], hi_y = xy_[1];
        for (int i = 1; i < n; ++i) {
            lo_x = std::min(lo_x, x(i));
            hi_x = std::max(hi_x, x(i));
            lo_y = std::min(lo_y, y(i));
            hi_y = std::max(hi_y, y(i));
        }
        const double side =
            std::max(static_cast<double>(hi_x) - lo_x, static_cast<double>(hi_y) - lo_y);
        const double square = side * side;
        orient_bound_ = 2.0 * 8.0 * rux::kRoundingUnit * 2.0 * square;
        /* The lifted sum's terms are below 12 side^4 and pass through
         * about ten roundings: a bound eight times that. */
        lift_bound_ = 1024.0 * rux::kRoundingUnit * square * square;
        incircle_bound_ = 2.0 * 24.0 * rux::kRoundingUnit * 12.0 * square * square;
    }

    /* False when all points are collinear (nothing is triangulated, no
     * site is set). */
    bool build() {
        const int a = 0;
        int second = 1;
        while (second < n_ && same(a, second)) ++second;
        if (second == n_) return false;
        const int b = second;
        int third = second + 1;
        while (third < n_ && orient(a, b, third) == 0) ++third;
        if (third == n_) return false;
        /* A triangulation of n points and the vertex at infinity has
         * 2n - 2 triangles. */
        const size_t most = 2 * static_cast<size_t>(n_) + 8;
        tris_.reserve(most);
        stack_.reset(new Edge[2 * most + 3]);
        cavity_.reset(new int[most]);
        boundary_.reset(new Boundary[most + 2]);
        start(a, b, third);
        for (int i = 1; i < n_; ++i)
            if (i != second && i != third) insert(i);
        return true;
    }

    /* The rows of the graph straight from the triangles: every vertex is
     * the start of exactly one directed edge to each of its neighbours,
     * in the real triangle on that edge's left or in the ghost beyond it;
     * the corners of the triangles on both sides go with it. Those rows
     * are in no order; handing each vertex, in ascending index, to the
     * rows of its neighbours sorts them. False, with nothing written, when
     * two adjacent triangles share their circumcircle. */
    bool edge_rows(rux::NeighbourGraph *graph) const {
        std::vector<int> start(static_cast<size_t>(n_) + 1, 0);
        for (const Triangle &tr : tris_) {
            if (tr.ghost == kReal) {
                for (int v : tr.v) ++start[id_[v] + 1];
            } else {
                ++start[id_[tr.v[kNext[tr.ghost]]] + 1];
            }
        }
        for (int i = 0; i < n_; ++i) start[i + 1] += start[i];
        const size_t count = static_cast<size_t>(start[n_]);
        std::vector<rux::NeighbourGraph::Edge> unsorted(count);
        std::vector<int> fill(start.begin(), start.end() - 1);
        const int triangles = static_cast<int>(tris_.size());
        for (int t = 0; t < triangles; ++t) {
            const Triangle &tr = tris_[t];
            if (tr.ghost == kReal) {
                for (int i = 0; i < 3; ++i) {
                    /* Across the edge from v[i] to v[i + 1]: its third
                     * corner, checked once per edge for the shared circle. */
                    const int e = kPrev[i];
                    const Triangle &u = tris_[tr.nb[e]];
                    int right = -1;
                    if (u.ghost == kReal) {
                        const int o = u.v[tr.back[e]];
                        if (tr.nb[e] > t && circle_side(t, o) == 0) return false;
                        right = id_[o];
                    }
                    unsorted[fill[id_[tr.v[i]]]++] = {id_[tr.v[kNext[i]]], id_[tr.v[kPrev[i]]],
                                                      right};
                }
            } else {
                const int g = tr.ghost;
                const Triangle &u = tris_[tr.nb[g]];
                unsorted[fill[id_[tr.v[kNext[g]]]]++] = {id_[tr.v[kPrev[g]]], -1,
                                                         id_[u.v[tr.back[g]]]};
            }
        }
        graph->start = start;
        graph->edges.resize(count);
        std::copy(start.begin(), start.end() - 1, fill.begin());
        /* b -> j seen from j: the sides trade places. */
        for (int b = 0; b < n_; ++b)
            for (int at = start[b]; at < start[b + 1]; ++at) {
                const rux::NeighbourGraph::Edge &e = unsorted[at];
                graph->edges[fill[e.j]++] = {b, e.right, e.left};
            }
        return true;
    }

    /* The candidate pairs: edges and the corner pairs of co-circular
     * polygons; true when there were such polygons. */
    bool candidate_pairs(std::vector<std::pair<int, int>> *pairs) const {
        const int count = static_cast<int>(tris_.size());
        std::vector<int> parent(static_cast<size_t>(count));
        std::iota(parent.begin(), parent.end(), 0);
        auto root = [&parent](int t) {
            while (parent[t] != t) t = parent[t] = parent[parent[t]];
            return t;
        };
        bool merged = false;
        for (int t = 0; t < count; ++t) {
            const Triangle &tr = tris_[t];
            /* Each edge once: from a real triangle where it runs upward,
             * from the ghost where the real side runs downward. */
            if (tr.ghost != kReal) {
                const int a = tr.v[kNext[tr.ghost]], b = tr.v[kPrev[tr.ghost]];
                if (a < b) add_pair(a, b, pairs);
                continue;
            }
            for (int i = 0; i < 3; ++i) {
                const int a = tr.v[kNext[i]], b = tr.v[kPrev[i]];
                if (a > b) continue;
                add_pair(a, b, pairs);
                const int u = tr.nb[i];
                if (tris_[u].ghost != kReal) continue;
                if (incircle(tr.v[0], tr.v[1], tr.v[2], tris_[u].v[tr.back[i]]) == 0) {
                    parent[root(u)] = root(t);
                    merged = true;
                }
            }
        }
        if (!merged) return false;
        std::vector<std::vector<int>> corners(static_cast<size_t>(count));
        for (int t = 0; t < count; ++t) {
            if (tris_[t].ghost != kReal) continue;
            const int r = root(t);
            for (int v : tris_[t].v) corners[r].push_back(v);
        }
        for (std::vector<int> &c : corners) {
            if (c.size() <= 3) continue;
            std::sort(c.begin(), c.end());
            c.erase(std::unique(c.begin(), c.end()), c.end());
            for (size_t i = 0; i < c.size(); ++i)
                for (size_t j = i + 1; j < c.size(); ++j) add_pair(c[i], c[j], pairs);
        }
        return true;
    }

private:
    int n_;
    std::vector<int> &site_;
    std::vector<int> id_;   /* the caller's index of each point here */
    std::vector<float> xy_; /* x, y of each point, in insertion order */
    std::vector<Triangle> tris_;
    int last_ = 0; /* a real triangle near the last inserted point */

    /* Scratch of one insertion, sized for the largest cavity (every
     * triangle) and left uninitialised, so that only what is used is
     * touched. */
    struct Edge {
        int t, i; /* edge i of triangle t */
    };
    std::unique_ptr<Edge[]> stack_;
    std::unique_ptr<int[]> cavity_;
    struct Boundary {
        int a, b;     /* the edge a -> b as it runs in its cavity triangle */
        int outer;    /* the triangle across it, outside the cavity */
        int at_outer; /* the index of the edge in outer */
    };
    std::unique_ptr<Boundary[]> boundary_;

    float x(int i) const { return xy_[2 * static_cast<size_t>(i)]; }
    float y(int i) const { return xy_[2 * static_cast<size_t>(i) + 1]; }
    bool same(int a, int b) const { return x(a) == x(b) && y(a) == y(b); }

    double orient_bound_ = 0.0;   /* for the orientation determinant */
    double incircle_bound_ = 0.0; /* for the in-circle determinant */
    double lift_bound_ = 0.0;     /* for circle_side's sum */

    /* The determinants as the exact tests work them out. */
    int orient_xy(double ax, double ay, double bx, double by, double cx, double cy) const {
        const double det = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        if (det > orient_bound_) return 1;
        if (-det > orient_bound_) return -1;
        return rux::orient_sign(ax, ay, bx, by, cx, cy);
    }
    int orient(int a, int b, int c) const { return orient_xy(x(a), y(a), x(b), y(b), x(c), y(c)); }
    /* incircle(v[0], v[1], v[2], d) of a real triangle t from its minors:
     * with O = d - v[0], O.x lift[0] - O.y lift[1] + |O|^2 lift[2] is below
     * 0 when d lies inside the circle. */
    int circle_side(int t, int d) const {
        const Triangle &tr = tris_[t];
        const int a = tr.v[0];
        const double ox = static_cast<double>(x(d)) - x(a), oy = static_cast<double>(y(d)) - y(a);
        const double det = ox * tr.lift[0] - oy * tr.lift[1] + (ox * ox + oy * oy) * tr.lift[2];
        if (det > lift_bound_) return -1;
        if (-det > lift_bound_) return 1;
        return incircle(tr.v[0], tr.v[1], tr.v[2], d);
    }

    int incircle(int a, int b, int c, int d) const {
        const double ax = x(a), ay = y(a), bx = x(b), by = y(b);
        const double cx = x(c), cy = y(c), dx = x(d), dy = y(d);
        const double adx = ax - dx, ady = ay - dy;
        const double bdx = bx - dx, bdy = by - dy;
        const double cdx = cx - dx, cdy = cy - dy;
        const double det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
                           (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                           (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
        if (det > incircle_bound_) return 1;
        if (-det > incircle_bound_) return -1;
        return rux::incircle_sign(ax, ay, bx, by, cx, cy, dx, dy);
    }

    void add_pair(int a, int b, std::vector<std::pair<int, int>> *pairs) const {
        pairs->emplace_back(std::min(id_[a], id_[b]), std::max(id_[a], id_[b]));
    }

    /* Writes the triangle (a, b, c) into slot t, or a new slot for t < 0. */
    int make(int t, int a, int b, int c) {
        if (t < 0) {
            t = static_cast<int>(tris_.size());
            tris_.emplace_back();
        }
        Triangle &tr = tris_[t];
        tr.v[0] = a;
        tr.v[1] = b;
        tr.v[2] = c;
        tr.ghost = a == kGhost ? 0 : (b == kGhost ? 1 : (c == kGhost ? 2 : kReal));
        if (tr.ghost == kReal) {
            const double bx = static_cast<double>(x(b)) - x(a),
                         by = static_cast<double>(y(b)) - y(a);
            const double cx = static_cast<double>(x(c)) - x(a),
                         cy = static_cast<double>(y(c)) - y(a);
            const double bb = bx * bx + by * by, cc = cx * cx + cy * cy;
            tr.lift[0] = by * cc - bb * cy;
            tr.lift[1] = bx * cc - bb * cx;
            tr.lift[2] = bx * cy - by * cx;
        }
        return t;
    }

    /* Makes edge i of t and edge j of u one shared edge. */
    void join(int t, int i, int u, int j) {
        tris_[t].nb[i] = u;
        tris_[t].back[i] = static_cast<uint8_t>(j);
        tris_[u].nb[j] = t;
        tris_[u].back[j] = static_cast<uint8_t>(i);
    }

    void start(int a, int b, int c) {
        if (orient(a, b, c) < 0) std::swap(a, b);
        const int t = make(-1, a, b, c);
        /* The ghost beyond each edge runs it backwards: g0 beyond b -> c
         * (edge 0 of t), g1 beyond c -> a, g2 beyond a -> b. */
        const int g0 = make(-1, c, b, kGhost), g1 = make(-1, a, c, kGhost);
        const int g2 = make(-1, b, a, kGhost);
        join(t, 0, g0, 2);
        join(t, 1, g1, 2);
        join(t, 2, g2, 2);
        /* Ghosts meet at the hull vertices: g0 and g2 on b -> kGhost, g2
         * and g1 on a, g1 and g0 on c. */
        join(g0, 0, g2, 1);
        join(g2, 0, g1, 1);
        join(g1, 0, g0, 1);
        last_ = t;
    }

    bool between(int a, int b, int p) const {
        if (x(a) != x(b)) return (x(a) < x(p) && x(p) < x(b)) || (x(b) < x(p) && x(p) < x(a));
        return (y(a) < y(p) && y(p) < y(b)) || (y(b) < y(p) && y(p) < y(a));
    }

    bool conflicts(int t, int p) const {
        const Triangle &tr = tris_[t];
        if (tr.ghost != kReal) {
            const int a = tr.v[kNext[tr.ghost]], b = tr.v[kPrev[tr.ghost]];
            const int o = orient(a, b, p);
            return o > 0 || (o == 0 && between(a, b, p));
        }
        return circle_side(t, p) > 0;
    }

    /* A triangle in conflict with p: the real triangle holding it, or the
     * ghost of a hull edge it lies beyond. */
    int locate(int p) const {
        int t = last_;
        int from = -1; /* the edge of t the walk came in by: p lies inside it */
        int first = p % 3;
        const double px = x(p), py = y(p);
        for (;;) {
            const Triangle &tr = tris_[t];
            int next = -1;
            /* A different first edge at each step keeps the walk from
             * circling on degenerate configurations. */
            first = first == 2 ? 0 : first + 1;
            for (int k = 0; k < 3; ++k) {
                const int i = k == 0 ? first : (k == 1 ? kNext[first] : kPrev[first]);
                if (i == from) continue;
                const int a = tr.v[kNext[i]], b = tr.v[kPrev[i]];
                if (orient_xy(x(a), y(a), x(b), y(b), px, py) < 0) {
                    next = i;
                    break;
                }
            }
            if (next < 0) return t;
            const int u = tr.nb[next];
            if (tris_[u].ghost != kReal) return u;
            from = tr.back[next];
            t = u;
        }
    }

    void insert(int p) {
        const int first = locate(p);
        /* A point on a vertex ends its walk in a triangle of that vertex. */
        if (tris_[first].ghost == kReal)
            for (int v : tris_[first].v)
                if (same(v, p)) {
                    site_[id_[p]] = id_[v];
                    return;
                }
        /* The cavity is a disk whose corners all lie on its rim, so a
         * depth-first walk over it meets every triangle once and its rim
         * edges in counter-clockwise order, each starting where the last
         * one ended. */
        Edge *const stack = stack_.get();
        int *const cavity = cavity_.get();
        Boundary *const boundary = boundary_.get();
        size_t top = 0, dug = 0, rim = 0;
        cavity[dug++] = first;
        for (int i = 2; i >= 0; --i) stack[top++] = {first, i};
        while (top > 0) {
            const Edge e = stack[--top];
            const Triangle &tr = tris_[e.t];
            const int u = tr.nb[e.i];
            const int j = tr.back[e.i];
            if (conflicts(u, p)) {
                cavity[dug++] = u;
                stack[top++] = {u, kPrev[j]};
                stack[top++] = {u, kNext[j]};
            } else {
                boundary[rim++] = {tr.v[kNext[e.i]], tr.v[kPrev[e.i]], u, j};
            }
        }
        /* The fan (a, b, p) over the rim: edge 2 faces the outer triangle,
         * edge 0 (b -> p) the next triangle's edge 1 (p -> b). */
        int made_first = -1, made_last = -1;
        last_ = -1;
        for (size_t k = 0; k < rim; ++k) {
            const Boundary &e = boundary[k];
            const int t = make(k < dug ? cavity[k] : -1, e.a, e.b, p);
            join(t, 2, e.outer, e.at_outer);
            if (made_last >= 0) join(made_last, 0, t, 1);
            if (made_first < 0) made_first = t;
            made_last = t;
            if (tris_[t].ghost == kReal) last_ = t;
        }
        join(made_last, 0, made_first, 1);
    }
};

/* Consecutive sites along the line that holds them all; twins are found
 * here too. */
void collinear_pairs(int n, const float *xy, std::vector<int> *site,
                     std::vector<std::pair<int, int>> *pairs) {
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    auto x = [xy](int i) { return xy[2 * static_cast<size_t>(i)]; };
    auto y = [xy](int i) { return xy[2 * static_cast<size_t>(i) + 1]; };
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return x(a) != x(b) ? x(a) < x(b) : (y(a) != y(b) ? y(a) < y(b) : a < b);
    });
    int last = order[0];
    for (int i = 1; i < n; ++i) {
        const int v = order[i];
        if (x(v) == x(last) && y(v) == y(last)) {
            (*site)[v] = last;
            continue;
        }
        pairs->emplace_back(std::min(last, v), std::max(last, v));
        last = v;
    }
}

/* Sorts up to eight values with a fixed network of compare-exchanges,
 * which compile to branch-free minima and maxima. */
void sort_short(int *v, int count) {
    constexpr int kPairs[19][2] = {{0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6},
                                   {3, 7}, {0, 1}, {2, 3}, {4, 5}, {6, 7}, {2, 4}, {3, 5},
                                   {1, 4}, {3, 6}, {1, 2}, {3, 4}, {5, 6}};
    int w[8];
    for (int i = 0; i < 8; ++i) w[i] = i < count ? v[i] : INT_MAX;
    for (const auto &p : kPairs) {
        const int a = w[p[0]], b = w[p[1]];
        w[p[0]] = std::min(a, b);
        w[p[1]] = std::max(a, b);
    }
    for (int i = 0; i < count; ++i) v[i] = w[i];
}

/* Sorts each row and drops repeats (a corner pair may also be an edge). */
void tidy_rows(int n, rux::NeighbourGraph *graph) {
    int out = 0;
    int from = graph->start[0];
    for (int i = 0; i < n; ++i) {
        const int to = graph->start[i + 1];
        int *first = graph->adj.data() + from;
        int *last = graph->adj.data() + to;
        if (to - from <= 8)
            sort_short(first, to - from);
        else
            std::sort(first, last);
        last = std::unique(first, last);
        graph->start[i] = out;
        for (int *it = first; it != last; ++it) graph->adj[out++] = *it;
        from = to;
    }
    graph->start[n] = out;
    graph->adj.resize(static_cast<size_t>(out));
}

/* Rows from a list of pairs. */
void pair_rows(int n, const std::vector<std::pair<int, int>> &pairs, rux::NeighbourGraph *graph) {
    graph->start.assign(static_cast<size_t>(n) + 1, 0);
    for (const auto &[a, b] : pairs) {
        ++graph->start[a + 1];
        ++graph->start[b + 1];
    }
    for (int i = 0; i < n; ++i) graph->start[i + 1] += graph->start[i];
    graph->adj.assign(graph->start[n], 0);
    std::vector<int> fill(graph->start.begin(), graph->start.end() - 1);
    for (const auto &[a, b] : pairs) {
        graph->adj[fill[a]++] = b;
        graph->adj[fill[b]++] = a;
    }
}

} // namespace

namespace rux {

void delaunay_candidates(int n, const float *xy, NeighbourGraph *graph, std::vector<int> *site) {
    site->resize(static_cast<size_t>(n));
    std::iota(site->begin(), site->end(), 0);
    graph->cocircular = false;
    graph->edges.clear();
    std::vector<std::pair<int, int>> pairs;
    if (n >= 2) {
        Triangulation tri(n, xy, site);
        if (!tri.build()) {
            collinear_pairs(n, xy, site, &pairs);
        } else if (tri.edge_rows(graph)) {
            /* Twins take the candidates of their site from plain rows. */
            bool twins = false;
            for (int i = 0; i < n && !twins; ++i) twins = (*site)[i] != i;
            if (twins) {
                graph->adj.resize(graph->edges.size());
                for (size_t i = 0; i < graph->edges.size(); ++i) graph->adj[i] = graph->edges[i].j;
                graph->edges.clear();
            }
            return;
        } else {
            graph->cocircular = tri.candidate_pairs(&pairs);
        }
    }
    pair_rows(n, pairs, graph);
    tidy_rows(n, graph);
}

} // namespace rux
