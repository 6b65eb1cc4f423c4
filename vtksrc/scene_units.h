/* The scene units: `polydata`, the actor units `glyphs`, `surf` and `hull` with their shared actor methods, `axes`, `text` and the OpenGL operator `OGL_op`; pinless class containers whose methods drive the wrapper object at their vqueue head. */
#ifndef VYR_VTK_SCENE_UNITS_H
#define VYR_VTK_SCENE_UNITS_H

#include <stdio.h>

#include "rux_kernel.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ===================================================================== */
/* Constructors; each answers the new unit, or NULL after a warning       */
/* ===================================================================== */

unitptr polydata(unitptr host);
/* The actors find their render and poly data units by these names. */
unitptr glyphs(const char *render_engine, const char *poly_data, unitptr host);
unitptr surf(const char *render_engine, const char *poly_data, unitptr host);
unitptr hull(const char *render_engine, const char *poly_data, int recursions, unitptr host);
unitptr axes(const char *render_engine, const char *poly_data, unitptr host);
unitptr text(const char *render_engine, unitptr host);
/* names: render units, separated by commas. */
unitptr vtk_prop_op(const char *names, unitptr host);

/* ===================================================================== */
/* Kind queries, slots and removal                                        */
/* ===================================================================== */

int rux_is_polydata_unit(unitptr u);
int rux_is_glyphs_unit(unitptr u);
int rux_is_surf_unit(unitptr u);
int rux_is_hull_unit(unitptr u);
int rux_is_axes_unit(unitptr u);
int rux_is_text_unit(unitptr u);

int ctrl_polydata(int mode, unitptr u);
int ctrl_glyphs(int mode, unitptr u);
int ctrl_surf(int mode, unitptr u);
int ctrl_hull(int mode, unitptr u);
int ctrl_axes(int mode, unitptr u);
int ctrl_text(int mode, unitptr u);
int load_polydata(FILE *f, unitptr u);
int save_polydata(FILE *f, unitptr u);
int load_glyphs(FILE *f, unitptr u);
int save_glyphs(FILE *f, unitptr u);
int load_surf(FILE *f, unitptr u);
int save_surf(FILE *f, unitptr u);
int load_hull(FILE *f, unitptr u);
int save_hull(FILE *f, unitptr u);
int load_axes(FILE *f, unitptr u);
int save_axes(FILE *f, unitptr u);
int load_text(FILE *f, unitptr u);
int save_text(FILE *f, unitptr u);
int remove_polydata(unitptr u);
int remove_glyphs(unitptr u);
int remove_surf(unitptr u);
int remove_hull(unitptr u);
int remove_axes(unitptr u);
int remove_text(unitptr u);
int remove_vtk_prop_op(unitptr u);

/* The target-naming slots: told with the slot and the bound unit, or NULL. */
void notify_glyphs_of_render_engine(unitptr slot, unitptr target);
void notify_glyphs_of_polydata(unitptr slot, unitptr target);
void notify_surf_of_render_engine(unitptr slot, unitptr target);
void notify_surf_of_polydata(unitptr slot, unitptr target);
void notify_hull_of_render_engine(unitptr slot, unitptr target);
void notify_hull_of_polydata(unitptr slot, unitptr target);
void notify_axes_of_render_engine(unitptr slot, unitptr target);
void notify_axes_of_polydata(unitptr slot, unitptr target);
void notify_text_of_render_engine(unitptr slot, unitptr target);

/* The renderer slots "_REN_|0", "_REN_|1" ... of an operator unit. */
int prop_create_renderer_methods(unitptr u, const char *names);
int accept_renderer_for_prop(unitptr target);
/* 0, or 1 when it refuses the target and changes nothing. */
int notify_prop_of_renderer(unitptr slot, unitptr target);

/* The actor methods of glyphs, surfaces and hulls; answers the actor. */
void *add_actor_method_units(unitptr u);

/* ===================================================================== */
/* Method exec routines; each takes the method unit and answers 0          */
/* ===================================================================== */

int exec_PolyDataUpdatePoints(unitptr u);
int exec_PolyDataUpdateColors(unitptr u);
int exec_PolyDataSetData(unitptr u);
int exec_PolyDataSetAxes(unitptr u);
int exec_PolyDataSetCompLUT(unitptr u);
int exec_PolyDataSetCompsRGB(unitptr u);
int exec_PolyDataGetBounds(unitptr u);
int exec_PolyDataGetPoint(unitptr u);
int exec_PolyDataReset(unitptr u);

int exec_ActorSetWires(unitptr u);
int exec_ActorSetSurface(unitptr u);
int exec_ActorSetOpacity(unitptr u);
int exec_ActorSetAmbient(unitptr u);
int exec_ActorSetDiffuse(unitptr u);
int exec_ActorSetSpecular(unitptr u);
int exec_ActorSetPickable(unitptr u);
int exec_ActorSetPickedCB(unitptr u);
int exec_ActorSetDragable(unitptr u);
int exec_ActorSetDragCB(unitptr u);
int exec_ActorSetPosition(unitptr u);
int exec_ActorGetPosition(unitptr u);
int exec_ActorGetMatrix(unitptr u);
int exec_ActorSetLUT(unitptr u);
int exec_ActorSetLUTHue(unitptr u);
int exec_ActorSetLUTSat(unitptr u);
int exec_ActorSetLUTVal(unitptr u);
int exec_ActorSetLUTAlpha(unitptr u);
int exec_ActorSetLUTMapRange(unitptr u);
int exec_ActorColorConstRUX(unitptr u);
int exec_ActorColorConstRGB(unitptr u);
int exec_ActorColorPolyData(unitptr u);

int exec_GlyphsSetGlyphByComp(unitptr u);
int exec_GlyphsSetGlyphByConst(unitptr u);
int exec_GlyphsSetScaleByComp(unitptr u);
int exec_GlyphsSetScaleByConst(unitptr u);
int exec_GlyphsSetRotByComps(unitptr u);
int exec_GlyphsSetRotByConst(unitptr u);
int exec_GlyphsGetPicked(unitptr u);
int exec_SurfAddTriangle(unitptr u);
int exec_SurfAddPolygon(unitptr u);
int exec_SurfAddMesh(unitptr u);
int exec_SurfAddMeshes(unitptr u);
int exec_SurfGetPicked(unitptr u);
int exec_HullSetRecursion(unitptr u);

int exec_AxesSetBounds(unitptr u);
int exec_AxesSetLabels(unitptr u);
int exec_AxesSetNumLabels(unitptr u);
int exec_AxesSetScaling(unitptr u);
int exec_AxesSetFlyMode(unitptr u);
int exec_AxesSetLabelFormat(unitptr u);
int exec_AxesSetFontFactor(unitptr u);
int exec_AxesSetCornerOffset(unitptr u);
int exec_AxesSetVisibility(unitptr u);
int exec_AxesSetColorAxes(unitptr u);
int exec_AxesSetColorCube(unitptr u);
int exec_TextAdd(unitptr u);
int exec_TextRemove(unitptr u);
int exec_TextAdd2D(unitptr u);
int exec_TextRemove2D(unitptr u);
int exec_TextSetString(unitptr u);
int exec_TextSetString2D(unitptr u);
int exec_TextSetScale(unitptr u);
int exec_TextSetDefaultScale(unitptr u);
int exec_TextSetMode(unitptr u);
int exec_TextSetColorRGB(unitptr u);
int exec_TextSetDefaultColor(unitptr u);
int exec_TextSetPos(unitptr u);

#ifdef __cplusplus
}
#endif

#endif
