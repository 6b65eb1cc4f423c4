/* Internals of the Voronoi neighbour search: exact geometric tests, the
 * Delaunay candidate graph and the two searches behind find_cell_neigbors. */
#ifndef RUX_VORONOI_INTERNAL_H
#define RUX_VORONOI_INTERNAL_H

#include <vector>

#include "rux_all.h"

namespace rux {

/* Sign of the orientation of (a, b, c): 1 counter-clockwise, -1 clockwise,
 * 0 collinear. Exact for every finite float input. */
int orient_sign(float ax, float ay, float bx, float by, float cx, float cy);

/* 1 when d lies strictly inside the circle through the counter-clockwise
 * a, b, c, -1 strictly outside, 0 on it. Exact for every finite float input. */
int incircle_sign(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy);

/* The same signs computed only with exact integer arithmetic (no filter). */
int orient_sign_exact(float ax, float ay, float bx, float by, float cx, float cy);
int incircle_sign_exact(float ax, float ay, float bx, float by, float cx, float cy, float dx,
                        float dy);

/* Undirected graph over points 0..n-1 in compressed rows: the neighbours of
 * i are adj[start[i]] .. adj[start[i + 1] - 1], ascending. */
struct NeighbourGraph {
    std::vector<int> start;
    std::vector<int> adj;
};

/* Every pair of distinct, finite points whose Voronoi cells may touch: the
 * edges of a Delaunay triangulation, all pairs among points on one empty
 * circle, and consecutive points when all are collinear. */
void delaunay_candidates(int n, const float *x, const float *y, NeighbourGraph *graph);

/* The search of every pair against every point, for any point set. */
int voronoi_reference_search(int n, int all, int dim, const float *points, cell_neighbor **lists,
                             RuxVoronoiCallback callback);

/* The same result for unweighted finite points, each pair clipped only by
 * the candidates of its point. */
int voronoi_candidate_search(int n, int all, const float *points, cell_neighbor **lists,
                             RuxVoronoiCallback callback);

} // namespace rux

#endif
