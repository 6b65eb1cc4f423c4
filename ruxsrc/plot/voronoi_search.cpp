/* The Voronoi neighbour search: each pair's bisector segment clipped by the
 * half-planes of other points, the angular order of a point's neighbour
 * list, and the two ways of choosing the clipping points.
 *
 * For a pair (k, j) the segment lies on the line of points equally near to
 * k and j (weighted: at the ratio w_j / (w_k + w_j) of the way), reaches
 * 99.99 |d| to each side of its foot d, and shrinks by every point m whose
 * line crosses it; j is no neighbour once a line leaves nothing of it. The
 * reference search clips by every point. Without weights the candidate
 * search clips only by the points a Delaunay triangulation puts next to k:
 * those alone bound the cell of k, so it finds the same pairs, ends and
 * flags with the same arithmetic, in near-linear time; where no two of the
 * triangles share a circle, the third corners of the pair's two triangles
 * are the only points that cut it. Where several cuts can meet in one
 * point (points on one empty circle, twins) both take the clipping points
 * in the same order, the list found so far first, so that even such sets
 * (a grid, points on a circle) come out alike. The cut by a twin of j,
 * whose line is j's own, is skipped by both: it could only hide j through
 * rounding noise. */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "voronoi_internal.h"

namespace {

constexpr const char *kRoutine = "find_cell_neigbors";
constexpr double kReach = 99.99;        /* half length of a segment, in |d| */
constexpr double kResidualLimit = 1e-3; /* a cut point must lie on both lines */

/* Read access to the packed points: (x, y) or (w, x, y) each. */
class Points {
public:
    Points(int dim, const float *v) : dim_(dim), v_(v) {}
    double x(int i) const { return v_[static_cast<size_t>(i) * dim_ + dim_ - 2]; }
    double y(int i) const { return v_[static_cast<size_t>(i) * dim_ + dim_ - 1]; }
    bool coincide(int a, int b) const { return fx(a) == fx(b) && fy(a) == fy(b); }

    /* How far along from k to m the line of the pair lies. */
    double ratio(int k, int m) const {
        if (dim_ != 3) return 0.5;
        const double wk = v_[static_cast<size_t>(k) * 3], wm = v_[static_cast<size_t>(m) * 3];
        const double sum = wk + wm;
        return sum == 0.0 ? 0.5 : wm / sum;
    }

private:
    float fx(int i) const { return v_[static_cast<size_t>(i) * dim_ + dim_ - 2]; }
    float fy(int i) const { return v_[static_cast<size_t>(i) * dim_ + dim_ - 1]; }
    int dim_;
    const float *v_;
};

/* The segment of one pair, relative to point k. */
struct Segment {
    double dx, dy, dd; /* foot d of the line and |d|^2 */
    double ax, ay;     /* end A */
    double bx, by;     /* end B */
    int flags;         /* 1: A cut, 2: B cut */
};

[[gnu::always_inline]] inline Segment start_segment(const Points &p, int k, int j) {
    const double r = p.ratio(k, j);
    Segment s;
    s.dx = r * (p.x(j) - p.x(k));
    s.dy = r * (p.y(j) - p.y(k));
    s.dd = s.dx * s.dx + s.dy * s.dy;
    s.ax = s.dx - kReach * s.dy;
    s.ay = s.dy + kReach * s.dx;
    s.bx = s.dx + kReach * s.dy;
    s.by = s.dy - kReach * s.dx;
    s.flags = 0;
    return s;
}

/* The line of a clipping point m seen from k: its foot e and |e|^2. */
struct Line {
    double ex, ey, ee;
};

[[gnu::always_inline]] inline Line line_of(const Points &p, int k, int m) {
    const double r = p.ratio(k, m);
    const double ex = r * (p.x(m) - p.x(k));
    const double ey = r * (p.y(m) - p.y(k));
    return {ex, ey, ex * ex + ey * ey};
}

/* A cut point off its two lines: the cut is made all the same. */
[[gnu::noinline, gnu::cold]] void report_residuals(double on_m, double on_j) {
    rux_printf("error: fTi=%g fTk=%g\n", on_m, on_j);
}

/* Cuts the segment by a line; false when nothing of it is left. */
[[gnu::always_inline]] inline bool clip(const Line &m, Segment *s) {
    const double ex = m.ex, ey = m.ey, ee = m.ee;
    /* A point on j's own line (its twin) neither cuts nor hides j: the two
     * residuals below would only be rounding noise around 0. */
    if (ex == s->dx && ey == s->dy) return true;
    const double sa = s->ax * ex + s->ay * ey - ee;
    const double sb = s->bx * ex + s->by * ey - ee;
    if (sa > 0 && sb > 0) return false;
    if (!(sa > 0) && !(sb > 0)) return true;
    const double den = s->dx * ey - s->dy * ex;
    if (den == 0) return true;
    const double ix = (ey * s->dd - s->dy * ee) / den;
    const double iy = (s->dx * ee - ex * s->dd) / den;
    const double on_m = ix * ex + iy * ey - ee;
    const double on_j = ix * s->dx + iy * s->dy - s->dd;
    if (std::fabs(on_m) + std::fabs(on_j) > kResidualLimit) report_residuals(on_m, on_j);
    if (sa > 0) {
        s->ax = ix;
        s->ay = iy;
        s->flags |= 1;
    } else {
        s->bx = ix;
        s->by = iy;
        s->flags |= 2;
    }
    return true;
}

/* Clips the pair (k, j) by the neighbours found so far, then by every
 * point in index order; false when j is no neighbour. */
bool clip_by_all(const Points &p, int n, int k, int j, const cell_neighbor *found, Segment *s) {
    for (const cell_neighbor *c = found; c != nullptr; c = c->next)
        if (c->j != k && c->j != j && !clip(line_of(p, k, c->j), s)) return false;
    for (int m = 0; m < n; ++m)
        if (m != k && m != j && !clip(line_of(p, k, m), s)) return false;
    return true;
}

/* The same with the candidates of k (ascending, lines[i] of cand[i]) in
 * place of all points. Where no two cuts can meet in one point (no
 * co-circular points, no twins) the order of the cuts changes nothing and
 * the pass over the found neighbours is left out. */
bool clip_by_candidates(int k, int j, const cell_neighbor *found, bool found_first,
                        const std::vector<int> &cand, const std::vector<Line> &lines, Segment *s) {
    for (const cell_neighbor *c = found_first ? found : nullptr; c != nullptr; c = c->next) {
        if (c->j == k || c->j == j) continue;
        const size_t at = std::lower_bound(cand.begin(), cand.end(), c->j) - cand.begin();
        if (!clip(lines[at], s)) return false;
    }
    for (size_t i = 0; i < cand.size(); ++i)
        if (cand[i] != j && !clip(lines[i], s)) return false;
    return true;
}

/* |a|, and the sort key of a relative to ref for a nonzero |a|. */
inline double length_of(const cell_neighbor *a) {
    const double ax = a->dx, ay = a->dy;
    return std::sqrt(ax * ax + ay * ay);
}

inline double angle_key(const cell_neighbor *a, const cell_neighbor *ref, double length) {
    const double ax = a->dx, ay = a->dy, rx = ref->dx, ry = ref->dy;
    const double c = (ax * rx + ay * ry) / length;
    const double s = rx * ay - ry * ax;
    return s > 0 ? 1.0 + c : -1.0 - c;
}

/* The sort key without the calling overhead; a zero a is left to
 * sort_function, which reports it. */
inline double sort_key(cell_neighbor *a, cell_neighbor *ref) {
    const double length = length_of(a);
    return length == 0 ? sort_function(a, ref) : angle_key(a, ref, length);
}

/* Inserts a record into a list by its key relative to the list's head. */
void insert_sorted(cell_neighbor **head, cell_neighbor *rec) {
    cell_neighbor *h = *head;
    if (h == nullptr) {
        *head = rec;
        return;
    }
    const double key = sort_key(rec, h);
    if (h->next == nullptr) {
        if (key >= 0) {
            h->next = rec;
        } else {
            rec->next = h;
            *head = rec;
        }
        return;
    }
    cell_neighbor *at = h;
    while (at->next != nullptr && !(sort_key(at->next, h) < key)) at = at->next;
    rec->next = at->next;
    at->next = rec;
}

/* A record for the surviving pair (k, j) in list k, from the block when
 * there is one; false without memory. */
bool add_record(const Points &p, int k, int j, const Segment &s, cell_neighbor **lists,
                rux::RecordBlock *block = nullptr) {
    auto *rec = block != nullptr ? block->take()
                                 : static_cast<cell_neighbor *>(calloc(1, sizeof(cell_neighbor)));
    if (rec == nullptr) {
        rux_error("%S: no memory for a neighbour record!\n", kRoutine);
        return false;
    }
    rec->j = j;
    rec->dx = static_cast<float>(p.x(j) - p.x(k));
    rec->dy = static_cast<float>(p.y(j) - p.y(k));
    rec->ax = static_cast<float>(p.x(k) + s.ax);
    rec->ay = static_cast<float>(p.y(k) + s.ay);
    rec->bx = static_cast<float>(p.x(k) + s.bx);
    rec->by = static_cast<float>(p.y(k) + s.by);
    rec->clip = s.flags;
    insert_sorted(&lists[k], rec);
    return true;
}

void report_list(const Points &p, int k, int all, const cell_neighbor *list,
                 RuxVoronoiCallback callback) {
    if (callback == nullptr) return;
    const auto xk = static_cast<float>(p.x(k)), yk = static_cast<float>(p.y(k));
    for (const cell_neighbor *c = list; c != nullptr; c = c->next) {
        if (!all && c->j > k) continue;
        callback(xk, yk, k, static_cast<float>(p.x(c->j)), static_cast<float>(p.y(c->j)), c->j,
                 c->ax, c->ay, c->clip & 1, c->bx, c->by, c->clip & 2);
    }
}

bool finite_points(int n, const float *points) {
    for (size_t i = 0; i < static_cast<size_t>(n) * 2; ++i)
        if (!std::isfinite(points[i])) return false;
    return true;
}

/* The search over a triangulation's edges when no two of its triangles
 * share a circumcircle: the cell edge of the pair (k, j) runs between the
 * centres of the two triangles on the pair's edge, so the lines of their
 * third corners are the only ones that cut it (one beyond the hull), and
 * every other line leaves it whole. Clipping by those two, the smaller
 * index first as among all candidates, gives the same ends and flags. */
int corner_search(const Points &p, int n, int all, const rux::NeighbourGraph &graph,
                  cell_neighbor **lists, RuxVoronoiCallback callback) {
    /* One record at most per row entry taken: each pair once or twice. */
    const int entries = graph.start[n];
    rux::RecordBlock block(static_cast<size_t>(all ? entries : entries / 2));
    int made = 0;
    for (int k = 0; k < n; ++k) {
        lists[k] = nullptr;
        for (int at = graph.start[k]; at < graph.start[k + 1]; ++at) {
            const int j = graph.edges[at].j;
            if (!all && j > k) break;
            int first = graph.edges[at].left, second = graph.edges[at].right;
            if (second >= 0 && (first < 0 || second < first)) std::swap(first, second);
            Segment s = start_segment(p, k, j);
            if (first >= 0 && !clip(line_of(p, k, first), &s)) continue;
            if (second >= 0 && !clip(line_of(p, k, second), &s)) continue;
            if (!add_record(p, k, j, s, lists, &block)) return -1;
            ++made;
        }
        report_list(p, k, all, lists[k], callback);
    }
    return made;
}

} // namespace

namespace rux {

int voronoi_reference_search(int n, int all, int dim, const float *points, cell_neighbor **lists,
                             RuxVoronoiCallback callback) {
    const Points p(dim, points);
    int made = 0;
    for (int k = 0; k < n; ++k) {
        lists[k] = nullptr;
        for (int j = 0; j < n; ++j) {
            if (j == k || p.coincide(j, k)) continue;
            if (!all && j > k) break;
            Segment s = start_segment(p, k, j);
            if (!clip_by_all(p, n, k, j, lists[k], &s)) continue;
            if (!add_record(p, k, j, s, lists)) return -1;
            ++made;
        }
        report_list(p, k, all, lists[k], callback);
    }
    return made;
}

int voronoi_candidate_search(int n, int all, const float *points, cell_neighbor **lists,
                             RuxVoronoiCallback callback) {
    const Points p(2, points);
    NeighbourGraph graph;
    std::vector<int> site;
    delaunay_candidates(n, points, &graph, &site);
    /* Twins share the candidates of their site and are candidates wherever
     * it is: the members of each site, ascending. */
    std::vector<int> member_start, members;
    bool twins = false;
    for (int i = 0; i < n && !twins; ++i) twins = site[i] != i;
    if (twins) {
        member_start.assign(static_cast<size_t>(n) + 1, 0);
        for (int i = 0; i < n; ++i) ++member_start[site[i] + 1];
        for (int i = 0; i < n; ++i) member_start[i + 1] += member_start[i];
        members.resize(static_cast<size_t>(n));
        std::vector<int> fill(member_start.begin(), member_start.end() - 1);
        for (int i = 0; i < n; ++i) members[fill[site[i]]++] = i;
    }

    if (!graph.edges.empty()) return corner_search(p, n, all, graph, lists, callback);

    const bool in_order = twins || graph.cocircular;
    std::vector<int> cand;
    std::vector<Line> lines;
    int made = 0;
    for (int k = 0; k < n; ++k) {
        lists[k] = nullptr;
        const int own = site[k];
        const int *row = graph.adj.data() + graph.start[own];
        const int *row_end = graph.adj.data() + graph.start[own + 1];
        if (twins) {
            cand.clear();
            for (const int *o = row; o != row_end; ++o)
                for (int t = member_start[*o]; t < member_start[*o + 1]; ++t)
                    cand.push_back(members[t]);
            std::sort(cand.begin(), cand.end());
        } else {
            cand.assign(row, row_end);
        }
        lines.resize(cand.size());
        for (size_t i = 0; i < cand.size(); ++i) lines[i] = line_of(p, k, cand[i]);
        for (int j : cand) {
            if (!all && j > k) break;
            Segment s = start_segment(p, k, j);
            if (!clip_by_candidates(k, j, lists[k], in_order, cand, lines, &s)) continue;
            if (!add_record(p, k, j, s, lists)) return -1;
            ++made;
        }
        report_list(p, k, all, lists[k], callback);
    }
    return made;
}

} // namespace rux

extern "C" {

double sort_function(cell_neighbor *a, cell_neighbor *ref) {
    if (a == nullptr || ref == nullptr) {
        error_msg(2, "sort_function", a == nullptr ? 1 : 2, nullptr);
        return 10.0;
    }
    const double length = length_of(a);
    if (length == 0) {
        error_msg(0, "voronoi", 0, "two points coincide!");
        return 10.0;
    }
    return angle_key(a, ref, length);
}

int find_cell_neigbors(int n, int all, int dim, float *points, cell_neighbor **lists,
                       RuxVoronoiCallback callback) {
    if (n < 0) {
        error_msg(2, kRoutine, 1, nullptr);
        return -1;
    }
    if (dim != 2 && dim != 3) {
        error_msg(2, kRoutine, 3, nullptr);
        return -1;
    }
    if (n == 0) return 0;
    if (points == nullptr) {
        error_msg(2, kRoutine, 4, nullptr);
        return -1;
    }
    if (lists == nullptr) {
        error_msg(2, kRoutine, 5, nullptr);
        return -1;
    }
    /* Every head is cleared first, so that a search cut short leaves lists
     * that free_cell_neigbors can free. */
    for (int k = 0; k < n; ++k) lists[k] = nullptr;
    try {
        if (dim == 2 && finite_points(n, points))
            return rux::voronoi_candidate_search(n, all, points, lists, callback);
    } catch (const std::bad_alloc &) {
        rux_error("%S: no memory for %d points!\n", kRoutine, n);
        return -1;
    }
    return rux::voronoi_reference_search(n, all, dim, points, lists, callback);
}

} // extern "C"
