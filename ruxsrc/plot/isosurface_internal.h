/* What the iso-surface modules share: the case table's one-time build and the cell-by-cell construction the fast one must equal. */
#ifndef RUX_ISOSURFACE_INTERNAL_H
#define RUX_ISOSURFACE_INTERNAL_H

#include "rux_plot.h"

namespace rux::plot {

/* Builds gapiGeoTable once per process, safe from any thread. */
void ensure_case_table();
/* The basis a case was made from (-1: unresolved); builds the table. */
int basis_of_case(int c);
int *case_basis();

/* make_isosurface by the plain walk: every cell's case from
 * preprocess_data, then every non-empty cell in order. */
float *make_isosurface_by_cells(int nx, int ny, int nz, float sx, float sy, float sz,
                                const int *grid, const int *colours, char mode,
                                const float *scales, int level);

} // namespace rux::plot

#endif
