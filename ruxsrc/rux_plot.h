/* rux_plot.h: plotting and drawing units, scaling, axes and the image kit. */
#ifndef RUX_PLOT_H
#define RUX_PLOT_H

#include "rux_windows.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ===================================================================== */
/* Voronoi neighbours                                                    */
/* ===================================================================== */

/* One neighbour j of a point k, in the list of k: the shared edge of their
 * cells runs from end A to end B. */
typedef struct cell_neighbor {
    int j;                      /* index of the neighbour                   */
    float dx, dy;               /* direction P_j - P_k                      */
    float ax, ay;               /* edge end A, absolute coordinates         */
    float bx, by;               /* edge end B, absolute coordinates         */
    int clip;                   /* 1: end A was cut, 2: end B was cut       */
    struct cell_neighbor *next; /* next neighbour of k, or NULL             */
} cell_neighbor;

/* The record of a voronoi_unit, held through the unit's vqueue. */
typedef struct voronoi_data {
    int n;                 /* point count                              */
    int dim;               /* values per point: 2 (x, y), 3 (w, x, y)  */
    cell_neighbor **lists; /* n neighbour list heads, or NULL for n = 0 */
    int all;               /* 1: pairs from both sides ("%D")          */
} voronoi_data;

/* Called once per neighbour pair with point k, point j and the edge ends
 * with their clip flags (1 for A, 2 for B, or 0). */
typedef void (*RuxVoronoiCallback)(float xk, float yk, int k, float xj, float yj, int j, float ax,
                                   float ay, int clip_a, float bx, float by, int clip_b);

/* The unit: n = |count| points from a packed float pin (weights first under
 * "%W"), pairs from both sides under "%D"; six output fields of 2 scalars;
 * each pair runs the next `operands` units of the queue. */
RUX_API unitptr voronoi_unit(int operands, int count, char *options, unitptr host);
RUX_API int exec_voronoi_unit(unitptr u);
RUX_API int remove_voronoi_unit(unitptr u);
RUX_API int adapt_voronoi_unit(unitptr u);
RUX_API int ctrl_voronoi_unit(int mode, unitptr u);
RUX_API int load_voronoi_unit(FILE *fp, unitptr u);
RUX_API int save_voronoi_unit(FILE *fp, unitptr u);

/* The neighbour search: fills lists[0..n-1] (old heads are dropped, not
 * freed) and calls back per pair. Result: the records made, or -1 after a
 * report. */
RUX_API int find_cell_neigbors(int n, int all, int dim, float *points, cell_neighbor **lists,
                               RuxVoronoiCallback callback);
RUX_API void free_cell_neigbors(cell_neighbor **lists, int n);
/* Sort key of a relative to ref: decreasing with the counter-clockwise
 * angle from ref while |ref| < 1; 10.0 (with a warning) for a zero a. */
RUX_API double sort_function(cell_neighbor *a, cell_neighbor *ref);

RUX_API extern RuxVoronoiCallback gpVoronoiFunct; /* writes the outputs, runs operands */
RUX_API extern __thread unitptr guVoronoiUnit;    /* the unit executing on this thread */

#ifdef __cplusplus
}
#endif

#endif /* RUX_PLOT_H */
