/* The render units: `render`, a toolkit render engine in a window of the window layer, and `renderOS`, an off-screen engine of fixed size; both class containers whose method subunits drive the engine. */
#ifndef VYR_VTK_RENDER_UNITS_H
#define VYR_VTK_RENDER_UNITS_H

#include <stdio.h>

#include "rux_kernel.h"

/* Geometry of a window specification whose items are missing. */
#define RUX_RENDER_DEFAULT_NAME   "Render"
#define RUX_RENDER_DEFAULT_X      300
#define RUX_RENDER_DEFAULT_Y      500
#define RUX_RENDER_DEFAULT_WIDTH  450
#define RUX_RENDER_DEFAULT_HEIGHT 450

#ifdef __cplusplus
extern "C" {
#endif

/* ===================================================================== */
/* Constructors and kind queries                                         */
/* ===================================================================== */

/* window: "name x y width height"; options: option fields "%H" (created
 * hidden) and "%!callbacks" (the pick callback text, up to the next "%",
 * blank or end; the last one counts). The new unit, or NULL after a warning. */
unitptr render(const char *window, const char *options, unitptr host);
unitptr renderOS(int width, int height, unitptr host);
int rux_is_render_unit(unitptr u);
int rux_is_renderOS_unit(unitptr u);

/* ===================================================================== */
/* Behaviours                                                            */
/* ===================================================================== */

int ctrl_render(int mode, unitptr u);
int load_render(FILE *f, unitptr u);
int save_render(FILE *f, unitptr u);
int remove_render(unitptr u);
int load_renderOS(FILE *f, unitptr u);
int save_renderOS(FILE *f, unitptr u);
int remove_renderOS(unitptr u);

/* ===================================================================== */
/* Method trees                                                          */
/* ===================================================================== */

/* The whole tree under u (every method but WritePPM); the Camera subtree. */
void create_render_method_units(unitptr u);
void create_camera_subclass(unitptr u);

/* The methods' exec routines; each answers 0. */
int exec_RenderUpdate(unitptr u);
int exec_RenderResetCamera(unitptr u);
int exec_RenderSetBackground(unitptr u);
int exec_RenderSetParallelProjection(unitptr u);
int exec_RenderSetLightFollowCamera(unitptr u);
int exec_RenderSetPickTolerance(unitptr u);
int exec_RenderSetTrackStyle(unitptr u);
int exec_RenderSetJoyStyle(unitptr u);
int exec_RenderSetCamStyle(unitptr u);
int exec_RenderSetActorStyle(unitptr u);
int Camera_exec_SetViewAngle(unitptr u);
int Camera_exec_GetViewAngle(unitptr u);
int Camera_exec_SetView(unitptr u);
int Camera_exec_GetView(unitptr u);
int Camera_exec_SetOrientation(unitptr u);
int Camera_exec_GetOrientation(unitptr u);
int Camera_exec_SetTM(unitptr u);
int Camera_exec_GetTM(unitptr u);
int exec_RenderWorld2Win(unitptr u);
int exec_RenderWin2World(unitptr u);
int exec_RenderGetImage(unitptr u);
int exec_RenderEventMask(unitptr u);
int exec_renderOS_WritePPM(unitptr u);
/* The exec slot of method slots that only name a target. */
int exec_do_nothing(unitptr u);

/* The key and mouse slots: notify routines of the slots, and the routines
 * the engine calls with the slot after a key or a reported mouse event. */
void notify_render_of_OnChar(unitptr slot, unitptr target);
void notify_render_of_OnMouse(unitptr slot, unitptr target);
void RuxOnCharMethod(void *slot);
void RuxOnMouseMethod(void *slot);

#ifdef __cplusplus
}
#endif

#endif
