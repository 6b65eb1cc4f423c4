/* What generated programs need of the 3D folder "vtk" beyond rux_all.h: the constructors of its units. */
#ifndef RUX_VYR_VTK_H
#define RUX_VYR_VTK_H

#include "rux_all.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The folder's name, as circuits that use it list it. */
extern const char rux_vyr_vtk_folder[];

/* A render engine in a window ("RUX:name x y width height"; options "%H"
 * for a hidden window, "%!callbacks"), and one of fixed size off screen. */
unitptr render(const char *window, const char *options, unitptr host);
unitptr renderOS(int width, int height, unitptr host);
unitptr polydata(unitptr host);
/* The actors find their render and poly data units by these names. */
unitptr glyphs(const char *render_engine, const char *poly_data, unitptr host);
unitptr surf(const char *render_engine, const char *poly_data, unitptr host);
unitptr hull(const char *render_engine, const char *poly_data, int recursions, unitptr host);
unitptr axes(const char *render_engine, const char *poly_data, unitptr host);
unitptr text(const char *render_engine, unitptr host);
/* names: render units, separated by commas. */
unitptr vtk_prop_op(const char *names, unitptr host);

#ifdef __cplusplus
}
#endif

#endif
