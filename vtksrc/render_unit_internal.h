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

#endif
