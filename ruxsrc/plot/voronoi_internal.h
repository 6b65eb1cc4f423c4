/* Internals of the Voronoi neighbour search: exact geometric tests, the
 * Delaunay candidate graph and the two searches behind find_cell_neigbors. */
#ifndef RUX_VORONOI_INTERNAL_H
#define RUX_VORONOI_INTERNAL_H

#include <cmath>
#include <vector>

#include "rux_plot.h"

namespace rux {

/* The same signs computed only with exact integer arithmetic (no filter). */
int orient_sign_exact(float ax, float ay, float bx, float by, float cx, float cy);
int incircle_sign_exact(float ax, float ay, float bx, float by, float cx, float cy, float dx,
                        float dy);

/* Relative rounding error of one double operation. */
constexpr double kRoundingUnit = 1.1102230246251565e-16;

/* Sign of the orientation of (a, b, c): 1 counter-clockwise, -1 clockwise,
 * 0 collinear. The coordinates are float values (held in doubles, so that
 * callers convert them once). Exact for every finite float input: the double value decides
 * unless it lies within its error bound, a generous multiple of the few
 * roundings of the evaluation times the sum of the absolute terms. */
inline int orient_sign(double ax, double ay, double bx, double by, double cx, double cy) {
    const double left = (bx - ax) * (cy - ay);
    const double right = (by - ay) * (cx - ax);
    const double det = left - right;
    const double bound = 8.0 * kRoundingUnit * (std::fabs(left) + std::fabs(right));
    if (det > bound) return 1;
    if (-det > bound) return -1;
    return orient_sign_exact(static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(bx),
                             static_cast<float>(by), static_cast<float>(cx),
                             static_cast<float>(cy));
}

/* 1 when d lies strictly inside the circle through the counter-clockwise
 * a, b, c, -1 strictly outside, 0 on it. Exact for every finite float input,
 * filtered like orient_sign. */
inline int incircle_sign(double ax, double ay, double bx, double by, double cx, double cy,
                         double dx, double dy) {
    const double adx = ax - dx, ady = ay - dy;
    const double bdx = bx - dx, bdy = by - dy;
    const double cdx = cx - dx, cdy = cy - dy;
    const double alift = adx * adx + ady * ady;
    const double blift = bdx * bdx + bdy * bdy;
    const double clift = cdx * cdx + cdy * cdy;
    const double bc1 = bdx * cdy, bc2 = cdx * bdy;
    const double ca1 = cdx * ady, ca2 = adx * cdy;
    const double ab1 = adx * bdy, ab2 = bdx * ady;
    const double det = alift * (bc1 - bc2) + blift * (ca1 - ca2) + clift * (ab1 - ab2);
    const double permanent = alift * (std::fabs(bc1) + std::fabs(bc2)) +
                             blift * (std::fabs(ca1) + std::fabs(ca2)) +
                             clift * (std::fabs(ab1) + std::fabs(ab2));
    const double bound = 24.0 * kRoundingUnit * permanent;
    if (det > bound) return 1;
    if (-det > bound) return -1;
    return incircle_sign_exact(static_cast<float>(ax), static_cast<float>(ay),
                               static_cast<float>(bx), static_cast<float>(by),
                               static_cast<float>(cx), static_cast<float>(cy),
                               static_cast<float>(dx), static_cast<float>(dy));
}

/* Undirected graph over points 0..n-1 in compressed rows: the neighbours of
 * i are adj[start[i]] .. adj[start[i + 1] - 1], ascending. */
struct NeighbourGraph {
    std::vector<int> start;
    std::vector<int> adj;
    /* In place of adj when the graph is a triangulation's edges alone and
     * no point has a twin: each neighbour j of i with the third corners of
     * the triangles left and right of i -> j (-1 beyond the hull). */
    struct Edge {
        int j, left, right;
        Edge() {} /* left unset: rows are written whole, after sizing */
        Edge(int to, int on_left, int on_right) : j(to), left(on_left), right(on_right) {}
    };
    std::vector<Edge> edges;
    bool cocircular = false; /* some pairs come from points on one empty circle */
};

/* The candidate pairs of finite points xy (x, y each): the edges of a
 * Delaunay triangulation, all pairs among points on one empty circle, and
 * consecutive points when all are collinear. Coincident points are one
 * site: site[i] is the first of i's twins in insertion order (i itself for
 * most), and only the rows of sites hold neighbours, all of them sites. */
void delaunay_candidates(int n, const float *xy, NeighbourGraph *graph, std::vector<int> *site);

/* Zeroed records for one search, up to a capacity fixed beforehand (then
 * singly), all released by free_cell_neigbors like single ones. */
class RecordBlock {
public:
    explicit RecordBlock(size_t capacity);
    ~RecordBlock();
    RecordBlock(const RecordBlock &) = delete;
    RecordBlock &operator=(const RecordBlock &) = delete;
    cell_neighbor *take(); /* nullptr without memory */

private:
    cell_neighbor *next_ = nullptr;
    cell_neighbor *end_ = nullptr;
    size_t capacity_ = 0;
};

/* How many record blocks still hold records. */
size_t record_blocks_held();

/* The search of every pair against every point, for any point set. */
int voronoi_reference_search(int n, int all, int dim, const float *points, cell_neighbor **lists,
                             RuxVoronoiCallback callback);

/* The same result for unweighted finite points, each pair clipped only by
 * the candidates of its point. */
int voronoi_candidate_search(int n, int all, const float *points, cell_neighbor **lists,
                             RuxVoronoiCallback callback);

} // namespace rux

#endif
