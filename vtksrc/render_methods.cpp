/* The render units' methods: update, background and view switches, interaction styles, the camera, coordinate transforms, the image grab, and the key and mouse slots.
 *
 * A method whose unit carries no engine (the unit is being removed) does
 * nothing; so does one that needs the toolkit style or the interactor when
 * the engine has none. */
#include <vtkCamera.h>
#include <vtkMatrix4x4.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include <cstdlib>

#include "interactor_style_rux.h"
#include "render_unit_internal.h"
#include "render_units.h"
#include "rux_units.h"

namespace {

/* Pin k of input (output) field i as a float. */
float &in(unitptr u, int i, int k = 0) { return *static_cast<float *>(u->inp[i]->p[k]->adr); }
float &out(unitptr u, int i, int k = 0) { return *static_cast<float *>(u->out[i]->p[k]->adr); }

/* Stores v into scalar pin k of input field i of a slot, whose interface
 * follows the target bound to it. */
void put(unitptr slot, int i, int k, float v) {
    if (i >= slot->ninp || k >= slot->inp[i]->np) return;
    pin *p = slot->inp[i]->p[k];
    if (t_of_p(p) == 's' && p->adr) *static_cast<float *>(p->adr) = v;
}

/* The three scalar pins of a field. */
void read3(unitptr u, int i, double v[3]) {
    for (int k = 0; k < 3; ++k) v[k] = in(u, i, k);
}
void write3(unitptr u, int i, const double v[3]) {
    for (int k = 0; k < 3; ++k) out(u, i, k) = static_cast<float>(v[k]);
}

vtkCamera *camera_of(unitptr u) {
    CRender *e = render_engine_of(u);
    return e ? e->GetCamera() : nullptr;
}

/* The engine's toolkit style, or null. */
vtkInteractorStyleRux *rux_style_of(CRender *e) {
    return e ? vtkInteractorStyleRux::SafeDownCast(e->GetCurrentInteractorStyle()) : nullptr;
}

int update(unitptr u, int flags) {
    if (CRender *e = render_engine_of(u)) e->Update(flags);
    return 0;
}

/* Which sub-style of the switch a style method chooses. */
enum class Motion { kTrackball, kJoystick };
enum class Moves { kCamera, kActor };

void set_style(unitptr u, Motion motion, Moves moves) {
    vtkInteractorStyleRux *s = rux_style_of(render_engine_of(u));
    if (!s) return;
    if (motion == Motion::kTrackball)
        moves == Moves::kCamera ? s->SetCurrentStyleToTrackballCamera()
                                : s->SetCurrentStyleToTrackballActor();
    else
        moves == Moves::kCamera ? s->SetCurrentStyleToJoystickCamera()
                                : s->SetCurrentStyleToJoystickActor();
}

Moves current_moves(vtkInteractorStyleRux *s) {
    return s && s->IsACameraStyle() ? Moves::kCamera : Moves::kActor;
}
Motion current_motion(vtkInteractorStyleRux *s) {
    return s && s->IsAJoystickStyle() ? Motion::kJoystick : Motion::kTrackball;
}

/* A point of the input field through the engine's transform into the
 * output field; what the transform leaves alone (a point at infinity) the
 * outputs keep. */
int transform(unitptr u, void (CRender::*f)(float *, float *)) {
    CRender *e = render_engine_of(u);
    if (!e) return 0;
    float from[3], to[3];
    for (int k = 0; k < 3; ++k) from[k] = in(u, 0, k), to[k] = out(u, 0, k);
    (e->*f)(from, to);
    for (int k = 0; k < 3; ++k) out(u, 0, k) = to[k];
    return 0;
}

/* The engine of a key or mouse slot: the head of the Event container. */
CRender *slot_engine(unitptr slot) {
    return is_not_unit(slot) ? nullptr : render_engine_of(slot->host);
}

} // namespace

void vtk_camera_set_orientation(vtkCamera *c, const float *o) {
    c->SetPosition(0.0, 0.0, o[2]);
    c->SetFocalPoint(0.0, 0.0, 0.0);
    c->SetViewUp(0.0, 1.0, 0.0);
    c->Elevation(o[0]);
    c->Azimuth(o[1]);
}

void vtk_camera_moved(CRender *e) {
    if (vtkRenderer *r = e ? e->GetRenderer() : nullptr) r->ResetCameraClippingRange();
}

void vtk_camera_get_orientation(vtkCamera *c, float *o) {
    const double *angles = c->GetOrientation();
    o[0] = static_cast<float>(angles[0]);
    o[1] = static_cast<float>(angles[1]);
    o[2] = static_cast<float>(c->GetDistance());
}

/* Position from the last column, direction of projection from the third
 * and view up from the second, of the matrix stored row by row. */
void vtk_camera_set_tm(vtkCamera *c, const float *m) {
    const double p[3] = {m[3], m[7], m[11]};
    c->SetPosition(p[0], p[1], p[2]);
    c->SetFocalPoint(p[0] + m[2], p[1] + m[6], p[2] + m[10]);
    c->SetViewUp(m[1], m[5], m[9]);
}

void vtk_camera_get_tm(vtkCamera *c, float *m) {
    vtkMatrix4x4 *t = c->GetViewTransformMatrix();
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) m[4 * r + k] = static_cast<float>(t->GetElement(r, k));
}

extern "C" {

int exec_RenderUpdate(unitptr u) {
    return update(u, RUX_UPDATE_RENDER | RUX_UPDATE_ADD_PROPS | RUX_UPDATE_REMOVE_PROPS);
}

int exec_RenderResetCamera(unitptr u) { return update(u, RUX_UPDATE_RESET_VIEW); }

int exec_RenderSetBackground(unitptr u) {
    if (CRender *e = render_engine_of(u)) e->SetBackground(in(u, 0, 0), in(u, 0, 1), in(u, 0, 2));
    return 0;
}

int exec_RenderSetParallelProjection(unitptr u) {
    vtkCamera *c = camera_of(u);
    if (!c) return 0;
    c->SetParallelProjection(vtk_truncated(in(u, 0)) != 0);
    return update(u, RUX_UPDATE_RENDER);
}

int exec_RenderSetLightFollowCamera(unitptr u) {
    if (CRender *e = render_engine_of(u))
        e->GetRenderer()->SetLightFollowCamera(vtk_truncated(in(u, 0)));
    return 0;
}

int exec_RenderSetPickTolerance(unitptr u) {
    if (CRender *e = render_engine_of(u)) e->SetPickTolerance(in(u, 0));
    return 0;
}

int exec_RenderSetTrackStyle(unitptr u) {
    set_style(u, Motion::kTrackball, current_moves(rux_style_of(render_engine_of(u))));
    return 0;
}

int exec_RenderSetJoyStyle(unitptr u) {
    set_style(u, Motion::kJoystick, current_moves(rux_style_of(render_engine_of(u))));
    return 0;
}

int exec_RenderSetCamStyle(unitptr u) {
    set_style(u, current_motion(rux_style_of(render_engine_of(u))), Moves::kCamera);
    return 0;
}

int exec_RenderSetActorStyle(unitptr u) {
    set_style(u, current_motion(rux_style_of(render_engine_of(u))), Moves::kActor);
    return 0;
}

int Camera_exec_SetViewAngle(unitptr u) {
    if (vtkCamera *c = camera_of(u)) c->SetViewAngle(in(u, 0));
    return 0;
}

int Camera_exec_GetViewAngle(unitptr u) {
    if (vtkCamera *c = camera_of(u)) out(u, 0) = static_cast<float>(c->GetViewAngle());
    return 0;
}

int Camera_exec_SetView(unitptr u) {
    vtkCamera *c = camera_of(u);
    if (!c) return 0;
    double v[3];
    read3(u, 0, v);
    c->SetPosition(v);
    read3(u, 1, v);
    c->SetFocalPoint(v);
    read3(u, 2, v);
    c->SetViewUp(v);
    vtk_camera_moved(render_engine_of(u));
    return 0;
}

int Camera_exec_GetView(unitptr u) {
    vtkCamera *c = camera_of(u);
    if (!c) return 0;
    write3(u, 0, c->GetPosition());
    write3(u, 1, c->GetFocalPoint());
    write3(u, 2, c->GetViewUp());
    return 0;
}

int Camera_exec_SetOrientation(unitptr u) {
    vtkCamera *c = camera_of(u);
    if (!c) return 0;
    const float o[3] = {in(u, 0, 0), in(u, 0, 1), in(u, 0, 2)};
    vtk_camera_set_orientation(c, o);
    vtk_camera_moved(render_engine_of(u));
    return 0;
}

int Camera_exec_GetOrientation(unitptr u) {
    vtkCamera *c = camera_of(u);
    if (!c) return 0;
    float o[3];
    vtk_camera_get_orientation(c, o);
    for (int k = 0; k < 3; ++k) out(u, 0, k) = o[k];
    return 0;
}

int Camera_exec_SetTM(unitptr u) {
    if (vtkCamera *c = camera_of(u)) {
        vtk_camera_set_tm(c, static_cast<const float *>(u->inp[0]->p[0]->adr));
        vtk_camera_moved(render_engine_of(u));
    }
    return 0;
}

int Camera_exec_GetTM(unitptr u) {
    if (vtkCamera *c = camera_of(u))
        vtk_camera_get_tm(c, static_cast<float *>(u->out[0]->p[0]->adr));
    return 0;
}

int exec_RenderWorld2Win(unitptr u) { return transform(u, &CRender::World2Win); }

int exec_RenderWin2World(unitptr u) { return transform(u, &CRender::Win2World); }

/* The whole window from the front buffer, as RGB triples, rows from the
 * bottom; the output takes the block. */
int exec_RenderGetImage(unitptr u) {
    CRender *e = render_engine_of(u);
    if (!e) return 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    unsigned char *block = e->GetImage(x0, y0, x1, y1, 1);
    if (!block) return 0;
    const long n = static_cast<long>(x1 - x0 + 1) * (y1 - y0 + 1) * 3;
    if (!rux_reassign(u, 0, 0, static_cast<int>(n), block)) std::free(block);
    return 0;
}

int exec_RenderEventMask(unitptr u) {
    vtkInteractorStyleRux *s = rux_style_of(render_engine_of(u));
    if (!s) return 0;
    unsigned int mask = in(u, 0) > 0.0f ? RUX_MASK_MOVE : 0u;
    for (int k = 0; k < 6; ++k)
        if (in(u, 1, k) > 0.0f) mask |= 1u << (k + 1);
    s->SetMask(mask);
    return 0;
}

int exec_renderOS_WritePPM(unitptr u) {
    auto *e = dynamic_cast<COSRender *>(render_engine_of(u));
    const char *path = static_cast<const char *>(u->inp[0]->p[0]->adr);
    if (e && path) e->WritePPM(path);
    return 0;
}

void notify_render_of_OnChar(unitptr slot, unitptr target) {
    CRender *e = slot_engine(slot);
    if (!e) return;
    if (target)
        e->SetOnCharMethod(RuxOnCharMethod, slot, nullptr);
    else
        e->SetOnCharMethod(nullptr, nullptr, nullptr);
}

void notify_render_of_OnMouse(unitptr slot, unitptr target) {
    CRender *e = slot_engine(slot);
    if (!e) return;
    if (target)
        e->SetOnMouseMethod(RuxOnMouseMethod, slot, nullptr);
    else
        e->SetOnMouseMethod(nullptr, nullptr, nullptr);
}

void RuxOnCharMethod(void *data) {
    auto slot = static_cast<unitptr>(data);
    CRender *e = slot_engine(slot);
    if (!e || !e->GetInteractor()) return;
    put(slot, 0, 0, static_cast<float>(e->GetInteractor()->GetKeyCode()));
    exec_unit(slot);
}

void RuxOnMouseMethod(void *data) {
    auto slot = static_cast<unitptr>(data);
    CRender *e = slot_engine(slot);
    vtkInteractorStyleRux *s = rux_style_of(e);
    if (!s || !e->GetInteractor()) return;
    const int *p = e->GetInteractor()->GetEventPosition();
    put(slot, 0, 0, static_cast<float>(p[0]));
    put(slot, 0, 1, static_cast<float>(p[1]));
    put(slot, 1, 0, static_cast<float>(s->GetLeftButton()));
    put(slot, 1, 1, static_cast<float>(s->GetMiddleButton()));
    put(slot, 1, 2, static_cast<float>(s->GetRightButton()));
    exec_unit(slot);
}

} // extern "C"
