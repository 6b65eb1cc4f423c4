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
#include <numeric>
#include <utility>

#include "voronoi_internal.h"

namespace {

constexpr int kGhost = -1; /* the vertex at infinity */
constexpr int kNext[3] = {1, 2, 0};
constexpr int kPrev[3] = {2, 0, 1};

/* A triangle, counter-clockwise; a ghost keeps kGhost at index 2 and has
 * the outside of the hull to the left of v[0] -> v[1]. nb[i] is the
 * triangle across the edge opposite v[i]. */
struct alignas(32) Triangle {
    int v[3];
    int nb[3];
    int stamp; /* the insertion that last looked at it */
    int dead;  /* its slot is free */
};

/* Index along a Hilbert curve over a 65536 x 65536 grid. */
uint32_t hilbert_index(uint32_t x, uint32_t y) {
    constexpr uint32_t kSide = 1u << 16;
    uint32_t d = 0;
    for (uint32_t s = kSide / 2; s > 0; s >>= 1) {
        const uint32_t rx = (x & s) ? 1 : 0;
        const uint32_t ry = (y & s) ? 1 : 0;
        d += s * s * ((3 * rx) ^ ry);
        if (ry == 0) { /* turn the quadrant so that the curve stays connected */
            if (rx == 1) {
                x = kSide - 1 - x;
                y = kSide - 1 - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

/* The points in the order of a Hilbert curve over their bounding box. */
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
    /* Curve index above, point index below: one integer comparison each. */
    std::vector<uint64_t> keyed(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const auto gx = static_cast<uint32_t>((x(i) - static_cast<double>(lo_x)) * sx);
        const auto gy = static_cast<uint32_t>((y(i) - static_cast<double>(lo_y)) * sy);
        const uint64_t curve = hilbert_index(std::min(gx, 65535u), std::min(gy, 65535u));
        keyed[i] = curve << 32 | static_cast<uint32_t>(i);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[i] = static_cast<int>(keyed[i] & 0xFFFFFFFFu);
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
        starting_at_.resize(static_cast<size_t>(n_) + 1);
        tris_.reserve(2 * static_cast<size_t>(n_) + 8);
        start(a, b, third);
        for (int i = 1; i < n_; ++i)
            if (i != second && i != third) insert(i);
        return true;
    }

    /* True when two adjacent triangles share their circumcircle. */
    bool has_cocircular_neighbours() const {
        const int count = static_cast<int>(tris_.size());
        for (int t = 0; t < count; ++t) {
            const Triangle &tr = tris_[t];
            if (tr.dead || tr.v[2] == kGhost) continue;
            for (int i = 0; i < 3; ++i) {
                const int u = tr.nb[i];
                if (u < t || tris_[u].v[2] == kGhost) continue;
                if (incircle(tr.v[0], tr.v[1], tr.v[2], opposite(u, t)) == 0) return true;
            }
        }
        return false;
    }

    /* The rows of the graph straight from the triangles: every vertex is
     * the start of exactly one directed edge to each of its neighbours,
     * in the real triangle on that edge's left or in the ghost beyond it. */
    void edge_rows(rux::NeighbourGraph *graph) const {
        graph->start.assign(static_cast<size_t>(n_) + 1, 0);
        for (const Triangle &tr : tris_) {
            if (tr.dead) continue;
            const int edges = tr.v[2] == kGhost ? 1 : 3;
            for (int i = 0; i < edges; ++i) ++graph->start[id_[tr.v[i]] + 1];
        }
        for (int i = 0; i < n_; ++i) graph->start[i + 1] += graph->start[i];
        graph->adj.resize(static_cast<size_t>(graph->start[n_]));
        std::vector<int> fill(graph->start.begin(), graph->start.end() - 1);
        for (const Triangle &tr : tris_) {
            if (tr.dead) continue;
            const int edges = tr.v[2] == kGhost ? 1 : 3;
            for (int i = 0; i < edges; ++i) graph->adj[fill[id_[tr.v[i]]]++] = id_[tr.v[kNext[i]]];
        }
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
            if (tr.dead) continue;
            /* Each edge once: from a real triangle where it runs upward,
             * from the ghost where the real side runs downward. */
            if (tr.v[2] == kGhost) {
                if (tr.v[0] < tr.v[1]) add_pair(tr.v[0], tr.v[1], pairs);
                continue;
            }
            for (int i = 0; i < 3; ++i) {
                const int a = tr.v[kNext[i]], b = tr.v[kPrev[i]];
                if (a > b) continue;
                add_pair(a, b, pairs);
                const int u = tr.nb[i];
                if (tris_[u].v[2] == kGhost) continue;
                if (incircle(tr.v[0], tr.v[1], tr.v[2], opposite(u, t)) == 0) {
                    parent[root(u)] = root(t);
                    merged = true;
                }
            }
        }
        if (!merged) return false;
        std::vector<std::vector<int>> corners(static_cast<size_t>(count));
        for (int t = 0; t < count; ++t) {
            if (tris_[t].dead || tris_[t].v[2] == kGhost) continue;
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
    std::vector<int> free_;
    int last_ = 0; /* a triangle near the last inserted point */

    /* Scratch of one insertion. */
    int epoch_ = 0;
    std::vector<int> stack_;
    std::vector<int> cavity_;
    struct Boundary {
        int a, b;  /* the edge a -> b as it runs in its cavity triangle */
        int outer; /* the triangle across it, outside the cavity */
    };
    std::vector<Boundary> boundary_;
    std::vector<int> made_;
    std::vector<size_t> starting_at_; /* boundary edge starting at vertex v, at v + 1 */

    float x(int i) const { return xy_[2 * static_cast<size_t>(i)]; }
    float y(int i) const { return xy_[2 * static_cast<size_t>(i) + 1]; }
    bool same(int a, int b) const { return x(a) == x(b) && y(a) == y(b); }

    int orient(int a, int b, int c) const {
        return rux::orient_sign(x(a), y(a), x(b), y(b), x(c), y(c));
    }
    int incircle(int a, int b, int c, int d) const {
        return rux::incircle_sign(x(a), y(a), x(b), y(b), x(c), y(c), x(d), y(d));
    }

    void add_pair(int a, int b, std::vector<std::pair<int, int>> *pairs) const {
        pairs->emplace_back(std::min(id_[a], id_[b]), std::max(id_[a], id_[b]));
    }

    int make(int a, int b, int c) {
        /* Keep a ghost's infinite vertex last, rotating to keep the order. */
        if (a == kGhost) {
            a = b;
            b = c;
            c = kGhost;
        } else if (b == kGhost) {
            b = a;
            a = c;
            c = kGhost;
        }
        int t;
        if (!free_.empty()) {
            t = free_.back();
            free_.pop_back();
        } else {
            t = static_cast<int>(tris_.size());
            tris_.emplace_back();
        }
        tris_[t] = {{a, b, c}, {-1, -1, -1}, 0, 0};
        return t;
    }

    /* The index of the edge a -> b in triangle t. */
    int edge_of(int t, int a, int b) const {
        const Triangle &tr = tris_[t];
        for (int i = 0; i < 3; ++i)
            if (tr.v[kNext[i]] == a && tr.v[kPrev[i]] == b) return i;
        return -1;
    }

    /* The vertex of u that is not on the edge u shares with t. */
    int opposite(int u, int t) const {
        for (int i = 0; i < 3; ++i)
            if (tris_[u].nb[i] == t) return tris_[u].v[i];
        return kGhost;
    }

    void link(int t, int a, int b, int u) {
        const int i = edge_of(t, a, b);
        if (i >= 0) tris_[t].nb[i] = u;
    }

    void start(int a, int b, int c) {
        if (orient(a, b, c) < 0) std::swap(a, b);
        const int t = make(a, b, c);
        const int g0 = make(c, b, kGhost), g1 = make(a, c, kGhost), g2 = make(b, a, kGhost);
        link(t, b, c, g0);
        link(t, c, a, g1);
        link(t, a, b, g2);
        link(g0, c, b, t);
        link(g1, a, c, t);
        link(g2, b, a, t);
        /* Ghosts meet at the hull vertices. */
        link(g0, b, kGhost, g2);
        link(g2, kGhost, b, g0);
        link(g2, a, kGhost, g1);
        link(g1, kGhost, a, g2);
        link(g1, c, kGhost, g0);
        link(g0, kGhost, c, g1);
        last_ = t;
    }

    bool between(int a, int b, int p) const {
        if (x(a) != x(b)) return (x(a) < x(p) && x(p) < x(b)) || (x(b) < x(p) && x(p) < x(a));
        return (y(a) < y(p) && y(p) < y(b)) || (y(b) < y(p) && y(p) < y(a));
    }

    bool conflicts(int t, int p) const {
        const Triangle &tr = tris_[t];
        if (tr.v[2] == kGhost) {
            const int o = orient(tr.v[0], tr.v[1], p);
            return o > 0 || (o == 0 && between(tr.v[0], tr.v[1], p));
        }
        return incircle(tr.v[0], tr.v[1], tr.v[2], p) > 0;
    }

    /* A triangle in conflict with p: the real triangle holding it, or the
     * ghost of a hull edge it lies beyond. */
    int locate(int p) {
        int t = last_;
        if (tris_[t].dead) t = 0;
        while (tris_[t].dead) ++t;
        if (tris_[t].v[2] == kGhost) t = tris_[t].nb[2];
        int first = p % 3;
        for (;;) {
            const Triangle &tr = tris_[t];
            int next = -1;
            /* A different first edge at each step keeps the walk from
             * circling on degenerate configurations. */
            first = first == 2 ? 0 : first + 1;
            for (int k = 0; k < 3 && next < 0; ++k) {
                const int i = k == 0 ? first : (k == 1 ? kNext[first] : kPrev[first]);
                if (orient(tr.v[kNext[i]], tr.v[kPrev[i]], p) < 0) next = tr.nb[i];
            }
            if (next < 0) return t;
            if (tris_[next].v[2] == kGhost) return next;
            t = next;
        }
    }

    void insert(int p) {
        const int first = locate(p);
        /* A point on a vertex ends its walk in a triangle of that vertex. */
        if (tris_[first].v[2] != kGhost)
            for (int v : tris_[first].v)
                if (same(v, p)) {
                    site_[id_[p]] = id_[v];
                    return;
                }
        if (++epoch_ == 0) {
            for (Triangle &tr : tris_) tr.stamp = 0;
            epoch_ = 1;
        }
        stack_.assign(1, first);
        cavity_.clear();
        boundary_.clear();
        tris_[first].stamp = epoch_;
        while (!stack_.empty()) {
            const int t = stack_.back();
            stack_.pop_back();
            cavity_.push_back(t);
            for (int i = 0; i < 3; ++i) {
                const int u = tris_[t].nb[i];
                if (tris_[u].stamp == epoch_) continue;
                if (conflicts(u, p)) {
                    tris_[u].stamp = epoch_;
                    stack_.push_back(u);
                } else {
                    boundary_.push_back({tris_[t].v[kNext[i]], tris_[t].v[kPrev[i]], u});
                }
            }
        }
        for (int t : cavity_) {
            tris_[t].dead = 1;
            free_.push_back(t);
        }
        made_.clear();
        for (const Boundary &e : boundary_) {
            const int t = make(e.a, e.b, p);
            made_.push_back(t);
            link(t, e.a, e.b, e.outer);
            link(e.outer, e.b, e.a, t);
        }
        /* Around p the fan closes: the triangle on a -> b meets the one
         * whose edge starts at b across b -> p. */
        for (size_t i = 0; i < boundary_.size(); ++i) starting_at_[boundary_[i].a + 1] = i;
        for (size_t i = 0; i < boundary_.size(); ++i) {
            const int b = boundary_[i].b;
            const int next = made_[starting_at_[b + 1]];
            link(made_[i], b, p, next);
            link(next, p, b, made_[i]);
        }
        last_ = made_.front();
        for (int t : made_)
            if (tris_[t].v[2] != kGhost) last_ = t;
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
    std::vector<std::pair<int, int>> pairs;
    if (n >= 2) {
        Triangulation tri(n, xy, site);
        if (!tri.build()) {
            collinear_pairs(n, xy, site, &pairs);
        } else if (!tri.has_cocircular_neighbours()) {
            tri.edge_rows(graph);
            tidy_rows(n, graph);
            return;
        } else {
            graph->cocircular = tri.candidate_pairs(&pairs);
        }
    }
    pair_rows(n, pairs, graph);
    tidy_rows(n, graph);
}

} // namespace rux
