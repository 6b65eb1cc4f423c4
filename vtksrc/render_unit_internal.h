/* What the render units' modules share: the engine a unit or method reaches through its vqueue head. */
#ifndef VYR_VTK_RENDER_UNIT_INTERNAL_H
#define VYR_VTK_RENDER_UNIT_INTERNAL_H

#include "render_engines.h"
#include "unit_objects.h"

/* The heads hold the engine as a CRender. */
inline CRender *render_engine_of(unitptr u) { return static_cast<CRender *>(vtk_unit_object(u)); }
/* The toolkit engine, or null for an off-screen one or none. */
inline CRuxRender *rux_engine_of(unitptr u) {
    return dynamic_cast<CRuxRender *>(render_engine_of(u));
}

/* The camera views the render unit's camera methods and the scripts' cameras
 * share: orientation as elevation, azimuth and distance; the view transform
 * as a 4x4 matrix stored row by row. */
void vtk_camera_set_orientation(vtkCamera *c, const float *o);
void vtk_camera_get_orientation(vtkCamera *c, float *o);
void vtk_camera_set_tm(vtkCamera *c, const float *m);
void vtk_camera_get_tm(vtkCamera *c, float *m);
/* After a camera moved: the near and far planes are set round what the
 * engine shows, so nothing falls outside them (null: nothing). */
void vtk_camera_moved(CRender *e);

#endif
