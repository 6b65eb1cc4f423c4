/* The object of the 3D folder "vtk" that generated programs link, beside the folder's scene classes: the folder's name, declared with the constructors the folder's units are made with. */
#include "rux_vyr_vtk.h"

/* The same constructors as the units' own declarations: a difference
 * between the two is an error here. */
#include "render_units.h"
#include "scene_units.h"

extern "C" const char rux_vyr_vtk_folder[] = "vtk";
