/* The classes CRender and CCamera of the package "vtk": render engines that are render units inside the script's container, and the active camera of an engine.
 *
 * A script's engine is a real render unit, named "vtkRender" and the
 * number of the library-wide counter, without method subunits; the script
 * holds the engine, and freeing it leaves the unit in the circuit. */
#include <vtkCamera.h>
#include <vtkIndent.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "interactor_style_rux.h"
#include "package_internal.h"
#include "render_unit_internal.h"
#include "render_units.h"
#include "rux_units.h"
#include "rux_windows.h"

using namespace vtkpkg;

/* Numbers the engines that scripts make; the default title and the unit
 * name share it. */
extern "C" __attribute__((visibility("default"))) int giVTKProgUnit;
// Counts on only after render made a unit, so the first engine without a title gets the title
// "prog-Render-0" and the unit name "vtkRender0". An engine with its own title uses up a number
// too.
int giVTKProgUnit = 0;

namespace {

/* The unit holding the engine; null once it went. */
unitptr unit_of(void *self) {
    // live_engine only compares the address with the bindings, so a pointer to an engine that went
    // is never followed here. An engine of another kind than CRuxRender also gives null, and load,
    // save and control then do nothing.
    auto *e = dynamic_cast<CRuxRender *>(live_engine(self));
    return e ? e->renderUnit : nullptr;
}

/* The window specification, in room for the title and the widest numbers. */
std::string window_spec(const std::string &title, long x, long y, int w, int h) {
    // Besides the title there are 8 fixed characters ("RUX:" and four blanks), at most 20 for each
    // long and 11 for each int: 8 + 40 + 22 = 70, and one more for the terminator, so 80 is
    // enough.
    std::string s(title.size() + 80, '\0');
    const int n =
        std::snprintf(s.data(), s.size(), "RUX:%s %ld %ld %d %d", title.c_str(), x, y, w, h);
    // Cuts the zero bytes left over from the padding; a failed snprintf gives an empty
    // specification.
    s.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return s;
}

/* The window name is a single word: blanks become "~", as in the editor's
 * placement names. */
std::string window_title(const char *title) {
    // A null and an empty title both take the default, which reads the counter before engine_unit
    // advances it.
    std::string t = title && *title ? title : "prog-Render-" + std::to_string(giVTKProgUnit);
    // The specification separates its fields by blanks, so a blank inside the title would shift
    // the position and size: "My plot" must go in as "My~plot".
    for (char &c : t)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = '~';
    return t;
}

/* The engine's unit made in the script's container, named and numbered;
 * null (the counter kept) when render made none. */
unitptr engine_unit(int width, int height, const char *title, const char *options) {
    const std::string t = window_title(title);
    int x = 0, y = 0;
    // A window already found under this title lends its position to the new specification. Without
    // one, or when the geometry call answers 0, the position stays 0 0.
    const int window = rux_find_window_from_str(t.c_str(), nullptr);
    if (window >= 0 && rux_get_geometry(window, &x, &y, nullptr, nullptr) == 0) x = y = 0;
    const std::string spec = window_spec(t, x, y, width, height);
    unitptr u = render(spec.c_str(), options, prog_hosts_void());
    if (!u) return nullptr;
    // The name must be formed before the counter advances, or it would no longer match the number
    // in a default title.
    const std::string name = "vtkRender" + std::to_string(giVTKProgUnit);
    rux_name_unit(name.c_str(), u);
    ++giVTKProgUnit;
    return u;
}

// Narrows VTK's doubles to the script's floats; both sides need room for three elements, which the
// callers check or allocate first.
void copy3(const double *from, float *to) {
    for (int k = 0; k < 3; ++k) to[k] = static_cast<float>(from[k]);
}

} // namespace

/* ---- CRender ---- */

VTK_PKG_EXPORT void *render_CRender(int *dims, void **args) {
    // A missing width or height arrives as 0, and a missing title or options text as null.
    unitptr u = engine_unit(int_arg(args, 0), int_arg(args, 1), text_arg(dims, args, 2),
                            text_arg(dims, args, 3));
    auto *e = u ? static_cast<CRender *>(vtk_unit_object(u)) : nullptr;
    // Without this record live_engine would not know the engine and its methods would do nothing.
    // A null engine is ignored by bind, so the failed case needs no test.
    bind_engine(e);
    return e;
}

// The binding stays as well, so a camera object made from this engine goes on working until the
// unit itself goes.
VTK_PKG_EXPORT void render_FREE_CRender(void *) {}

// Answers 0 whether or not anything was read; once the engine went, the file position is not
// moved.
VTK_PKG_EXPORT int render_LOAD_CRender(FILE *f, void *self) {
    if (unitptr u = unit_of(self)) load_render(f, u);
    return 0;
}

VTK_PKG_EXPORT int render_SAVE_CRender(FILE *f, void *self) {
    if (unitptr u = unit_of(self)) save_render(f, u);
    return 0;
}

// Passes the mode on unchanged; 0 is also the answer for an engine that went.
VTK_PKG_EXPORT int render_CTRL_CRender(int mode, void *self) {
    unitptr u = unit_of(self);
    return u ? ctrl_render(mode, u) : 0;
}

VTK_PKG_EXPORT void render_Update(int *, void **, void *self) {
    if (CRender *e = live_engine(self))
        e->Update(RUX_UPDATE_RENDER | RUX_UPDATE_ADD_PROPS | RUX_UPDATE_REMOVE_PROPS);
}

VTK_PKG_EXPORT void render_ResetCamera(int *, void **, void *self) {
    if (CRender *e = live_engine(self)) e->Update(RUX_UPDATE_RESET_VIEW);
}

// A missing argument reads as 0 and selects perspective; the default of 1 stands only in the table
// line. The Update call draws the new projection at once.
VTK_PKG_EXPORT void render_SetParallelProjection(int *, void **args, void *self) {
    CRender *e = live_engine(self);
    if (!e) return;
    e->GetRenderer()->GetActiveCamera()->SetParallelProjection(int_arg(args, 0) != 0);
    e->Update(RUX_UPDATE_RENDER);
}

// Sets only the renderer's flag and asks for no drawing, unlike render_SetParallelProjection.
VTK_PKG_EXPORT void render_SetLightFollowCamera(int *, void **args, void *self) {
    if (CRender *e = live_engine(self)) e->GetRenderer()->SetLightFollowCamera(int_arg(args, 0));
}

VTK_PKG_EXPORT void render_SetInteractorStyle(int *, void **args, void *self) {
    CRender *e = live_engine(self);
    // SafeDownCast gives null for a null style or one of another class, so a style set from
    // elsewhere is left alone.
    auto *s = e ? vtkInteractorStyleRux::SafeDownCast(e->GetCurrentInteractorStyle()) : nullptr;
    if (!s) return;
    // Only "j" and "t" change the style; other letters, and the zero character of a missing
    // argument, keep the current one.
    const char c = char_arg(args, 0);
    if (c == 'j')
        s->SetCurrentStyleToJoystickCamera();
    else if (c == 't')
        s->SetCurrentStyleToTrackballCamera();
}

VTK_PKG_EXPORT void render_SetPickTolerance(int *, void **args, void *self) {
    if (CRender *e = live_engine(self)) e->SetPickTolerance(float_arg(args, 0));
}

VTK_PKG_EXPORT void render_SetBackgnd(int *, void **args, void *self) {
    if (CRender *e = live_engine(self))
        e->SetBackground(float_arg(args, 0), float_arg(args, 1), float_arg(args, 2));
}

// Goes straight to the VTK renderer, while the background goes through the engine's own
// SetBackground.
VTK_PKG_EXPORT void render_SetAmbient(int *, void **args, void *self) {
    if (CRender *e = live_engine(self))
        e->GetRenderer()->SetAmbient(float_arg(args, 0), float_arg(args, 1), float_arg(args, 2));
}

// An array of another size than 3 is left untouched without an exception, unlike in the coordinate
// conversions, which use dim_is.
VTK_PKG_EXPORT void render_GetAmbient(int *dims, void **args, void *self) {
    CRender *e = live_engine(self);
    if (e && count_arg(dims, args, 0) == 3)
        copy3(e->GetRenderer()->GetAmbient(), floats_arg(args, 0));
}

// The sizes are checked before the engine is looked up, so a wrong array raises even when the
// engine went.
VTK_PKG_EXPORT void render_World2Win(int *dims, void **args, void *self) {
    if (!dim_is(dims, args, 0, 3) || !dim_is(dims, args, 1, 3)) return;
    if (CRender *e = live_engine(self)) e->World2Win(floats_arg(args, 0), floats_arg(args, 1));
}

VTK_PKG_EXPORT void render_Win2World(int *dims, void **args, void *self) {
    if (!dim_is(dims, args, 0, 3) || !dim_is(dims, args, 1, 3)) return;
    if (CRender *e = live_engine(self)) e->Win2World(floats_arg(args, 0), floats_arg(args, 1));
}

/* The whole window from the front buffer; the executor takes the block. */
VTK_PKG_EXPORT unsigned char *render_GetImage(int *dims, void **, void *self) {
    CRender *e = live_engine(self);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    unsigned char *block = e ? e->GetImage(x0, y0, x1, y1, 1) : nullptr;
    // The corners count as inclusive: 0..399 by 0..299 is 400 x 300 pixels, at three bytes each
    // 360000. Without an engine the corners stay 0 and the line printed below shows 3=1 x 1, yet
    // the count returned is 0 because it follows the block.
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    const int n = w * h * 3;
    rux_printf("getpixeldata: %d=%d x %d, %p\n", n, w, h, static_cast<void *>(block));
    dims[-1] = block ? n : 0;
    return block;
}

// Writes to standard error; the interactor part is left out when the engine has none.
VTK_PKG_EXPORT void render_PrintSelf(int *, void **, void *self) {
    CRender *e = live_engine(self);
    if (!e) return;
    e->GetRenderer()->PrintSelf(std::cerr, vtkIndent(0));
    if (e->GetInteractor()) e->GetInteractor()->PrintSelf(std::cerr, vtkIndent(0));
}

// The array form of SetBackgnd. Elements after the third are ignored, and a shorter array changes
// nothing.
VTK_PKG_EXPORT void render_2_SetBackgnd(int *dims, void **args, void *self) {
    CRender *e = live_engine(self);
    if (!e || count_arg(dims, args, 0) < 3) return;
    const float *c = floats_arg(args, 0);
    e->SetBackground(c[0], c[1], c[2]);
}

VTK_PKG_EXPORT void render_2_SetAmbient(int *dims, void **args, void *self) {
    CRender *e = live_engine(self);
    if (!e || count_arg(dims, args, 0) < 3) return;
    const float *c = floats_arg(args, 0);
    e->GetRenderer()->SetAmbient(c[0], c[1], c[2]);
}

VTK_PKG_EXPORT float *render_2_GetAmbientPtr(int *dims, void **, void *self) {
    CRender *e = live_engine(self);
    // Asking for 0 elements when the engine went makes answer_block set the returned count to 0
    // along with the null block.
    float *c = answer_block<float>(dims, e ? 3 : 0);
    if (c) copy3(e->GetRenderer()->GetAmbient(), c);
    return c;
}

/* ---- CCamera: the engine's active camera, neither made nor deleted here ---- */

namespace {

/* Null once the camera's engine went: the methods then do nothing. */
vtkCamera *camera_of(void *self) { return live_camera(self); }

} // namespace

VTK_PKG_EXPORT void *camera_CCamera(int *, void **args) {
    // An object argument is the pointer itself, not the address of a value as int_arg expects, so
    // args[0] is not dereferenced.
    CRender *e = args ? live_engine(args[0]) : nullptr;
    vtkCamera *c = e ? e->GetRenderer()->GetActiveCamera() : nullptr;
    // Cameras made twice from one engine are the same vtkCamera; the test keeps it from being
    // recorded a second time.
    if (c && !live_camera(c)) bind_camera(c, e);
    return c;
}

// The renderer keeps the camera, and the binding must outlive this object because other script
// objects may hold the same pointer.
VTK_PKG_EXPORT void camera_FREE_CCamera(void *) {}

// The angle is in degrees. No camera_moved follows, so the clipping range is not fitted again.
VTK_PKG_EXPORT void camera_SetViewAngle(int *, void **args, void *self) {
    if (vtkCamera *c = camera_of(self)) c->SetViewAngle(float_arg(args, 0));
}

VTK_PKG_EXPORT float camera_GetViewAngle(int *, void **, void *self) {
    vtkCamera *c = camera_of(self);
    return c ? static_cast<float>(c->GetViewAngle()) : 0.0f;
}

VTK_PKG_EXPORT void camera_SetView(int *dims, void **args, void *self) {
    // All three sizes are checked before the first setter, so an exception never leaves the camera
    // half changed.
    if (!dim_is(dims, args, 0, 3) || !dim_is(dims, args, 1, 3) || !dim_is(dims, args, 2, 3)) return;
    vtkCamera *c = camera_of(self);
    if (!c) return;
    const float *p = floats_arg(args, 0), *f = floats_arg(args, 1), *up = floats_arg(args, 2);
    c->SetPosition(p[0], p[1], p[2]);
    c->SetFocalPoint(f[0], f[1], f[2]);
    c->SetViewUp(up[0], up[1], up[2]);
    // Called once, after position, focal point and view-up are all set, so that the clipping range
    // is fitted to the final view and not to one in between.
    camera_moved(c);
}

VTK_PKG_EXPORT void camera_GetView(int *dims, void **args, void *self) {
    // The exact sizes matter because copy3 writes three floats into each array.
    if (!dim_is(dims, args, 0, 3) || !dim_is(dims, args, 1, 3) || !dim_is(dims, args, 2, 3)) return;
    vtkCamera *c = camera_of(self);
    if (!c) return;
    copy3(c->GetPosition(), floats_arg(args, 0));
    copy3(c->GetFocalPoint(), floats_arg(args, 1));
    copy3(c->GetViewUp(), floats_arg(args, 2));
}

// The array must hold exactly 16 elements, a whole 4 x 4 matrix; the camera counts as moved once
// it is applied.
VTK_PKG_EXPORT void camera_SetTM(int *dims, void **args, void *self) {
    if (!dim_is(dims, args, 0, 16)) return;
    if (vtkCamera *c = camera_of(self)) {
        vtk_camera_set_tm(c, floats_arg(args, 0));
        camera_moved(c);
    }
}

VTK_PKG_EXPORT void camera_GetTM(int *dims, void **args, void *self) {
    if (!dim_is(dims, args, 0, 16)) return;
    if (vtkCamera *c = camera_of(self)) vtk_camera_get_tm(c, floats_arg(args, 0));
}

VTK_PKG_EXPORT void camera_SetPosition(int *, void **args, void *self) {
    if (vtkCamera *c = camera_of(self)) {
        c->SetPosition(float_arg(args, 0), float_arg(args, 1), float_arg(args, 2));
        camera_moved(c);
    }
}

// The position stays, so this changes both the viewing direction and the focal distance.
VTK_PKG_EXPORT void camera_SetFocalPoint(int *, void **args, void *self) {
    if (vtkCamera *c = camera_of(self)) {
        c->SetFocalPoint(float_arg(args, 0), float_arg(args, 1), float_arg(args, 2));
        camera_moved(c);
    }
}

VTK_PKG_EXPORT void camera_SetViewUp(int *, void **args, void *self) {
    if (vtkCamera *c = camera_of(self)) {
        c->SetViewUp(float_arg(args, 0), float_arg(args, 1), float_arg(args, 2));
        camera_moved(c);
    }
}

VTK_PKG_EXPORT void camera_SetOrientation(int *dims, void **args, void *self) {
    if (!dim_is(dims, args, 0, 3)) return;
    if (vtkCamera *c = camera_of(self)) {
        vtk_camera_set_orientation(c, floats_arg(args, 0));
        camera_moved(c);
    }
}

VTK_PKG_EXPORT void camera_GetOrientation(int *dims, void **args, void *self) {
    if (!dim_is(dims, args, 0, 3)) return;
    if (vtkCamera *c = camera_of(self)) vtk_camera_get_orientation(c, floats_arg(args, 0));
}
