/* The base render engine: renderer, picker and styles for the engine's life, props queued until an update, coordinates, pixels and key and mouse callbacks.
 *
 * The renderer and its camera outlive every opening of the window, so
 * closing and reopening keeps the scene and the view. */
#include "render_engines.h"

#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCellPicker.h>
#include <vtkInteractorStyleSwitch.h>
#include <vtkMatrix4x4.h>
#include <vtkOldStyleCallbackCommand.h>
#include <vtkProp.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include <cstdlib>
#include <cstring>

void (*gpfRenderAxesBounds)(CAxes *axes) = nullptr;
void (*gpfRenderPickCallbacks)(unitptr unit, char *callbacks) = nullptr;
void (*gpfRenderEngineGone)(CRender *engine) = nullptr;

namespace {

void end_pick_observer(vtkObject *, unsigned long, void *engine, void *) {
    CRenderEndPickMethod(engine);
}

} // namespace

void CRenderEndPickMethod(void *engine) {
    auto *e = static_cast<CRender *>(engine);
    e->Picked(e->GetPicker()->GetViewProp());
}

CRender::CRender(int w, int h)
    : renderer(vtkRenderer::New()),
      renderWindow(nullptr),
      interactor(nullptr),
      defaultStyle(vtkInteractorStyleSwitch::New()),
      currentStyle(defaultStyle),
      picker(vtkCellPicker::New()),
      axes(nullptr),
      width(w),
      height(h),
      opened(false),
      keyTag(0),
      mouseTag(0) {
    renderer->SetBackground(0.5, 0.5, 0.7);
    vtkCallbackCommand *end_pick = vtkCallbackCommand::New();
    end_pick->SetCallback(end_pick_observer);
    end_pick->SetClientData(this);
    picker->AddObserver(vtkCommand::EndPickEvent, end_pick);
    end_pick->Delete();
}

/* A derived engine closes its own window first; this close finds it closed. */
CRender::~CRender() {
    if (gpfRenderEngineGone) gpfRenderEngineGone(this);
    CloseWindow();
    renderer->Delete();
    picker->Delete();
    currentStyle = nullptr;
    defaultStyle->Delete();
}

void CRender::OpenWindow() {
    if (opened) CloseWindow();
    renderWindow = vtkRenderWindow::New();
    renderWindow->SetSize(width, height);
    renderWindow->AddRenderer(renderer);
    interactor = vtkRenderWindowInteractor::New();
    interactor->SetRenderWindow(renderWindow);
    interactor->SetInteractorStyle(currentStyle);
    interactor->Initialize();
    interactor->SetPicker(picker);
    interactor->LightFollowCameraOff();
    opened = true;
}

void CRender::CloseWindow() {
    if (!opened) return;
    if (interactor) {
        interactor->Disable();
        interactor->SetInteractorStyle(nullptr);
        interactor->Delete();
        interactor = nullptr;
    }
    renderWindow->RemoveRenderer(renderer);
    renderWindow->Delete();
    renderWindow = nullptr;
    opened = false;
}

void CRender::Picked(vtkProp *prop) {
    if (prop) prop->InvokeEvent(RUX_PICKED_EVENT, nullptr);
}

unsigned char *CRender::GetImage(int &x0, int &y0, int &x1, int &y1, int front) {
    if (!opened || !renderWindow) return nullptr;
    const int *size = renderWindow->GetSize();
    const int w = size[0], h = size[1];
    if (x1 <= 0 || x1 >= w) x1 = w - 1;
    if (y1 <= 0 || y1 >= h) y1 = h - 1;
    if (x0 < 0 || x0 >= x1) x0 = 0;
    if (y0 < 0 || y0 >= y1) y0 = 0;
    if (front == -1) front = !renderWindow->GetDoubleBuffer();
    unsigned char *block = renderWindow->GetPixelData(x0, y0, x1, y1, front);
    if (!block) return nullptr;
    /* VTK's block comes from new[]: callers get one they can free. */
    const size_t n = static_cast<size_t>(x1 - x0 + 1) * static_cast<size_t>(y1 - y0 + 1) * 3;
    auto *copy = static_cast<unsigned char *>(std::malloc(n));
    if (copy) std::memcpy(copy, block, n);
    delete[] block;
    return copy;
}

void CRender::AddProp(vtkProp *prop) { pendingAdditions.push_back(prop); }

/* A prop still waiting to enter is dropped from that queue, and one the
 * renderer does not hold needs no removal: its owner may release it before
 * the next update, and no stale address may wait in either queue. */
void CRender::RemoveProp(vtkProp *prop) {
    std::erase(pendingAdditions, prop);
    if (renderer->HasViewProp(prop)) pendingRemovals.push_back(prop);
}

void CRender::Update(int flags) {
    if (!opened) return;
    if (flags & RUX_UPDATE_ADD_PROPS) {
        for (vtkProp *p : pendingAdditions) renderer->AddViewProp(p);
        pendingAdditions.clear();
    }
    if (flags & RUX_UPDATE_REMOVE_PROPS) {
        for (vtkProp *p : pendingRemovals) renderer->RemoveViewProp(p);
        pendingRemovals.clear();
    }
    if (flags & RUX_UPDATE_RESET_VIEW) renderer->ResetCamera();
    if (axes && gpfRenderAxesBounds) gpfRenderAxesBounds(axes);
    renderWindow->Render();
}

void CRender::SetBackground(float r, float g, float b) { renderer->SetBackground(r, g, b); }

void CRender::SetPickTolerance(float tolerance) { picker->SetTolerance(tolerance); }

void CRender::SetCurrentInteractorStyle(vtkInteractorStyle *style) {
    if (!style) style = defaultStyle;
    if (style == currentStyle) return;
    currentStyle = style;
    if (opened && interactor) interactor->SetInteractorStyle(style);
}

vtkCamera *CRender::GetCamera() { return renderer->GetActiveCamera(); }

void CRender::World2Win(float x, float y, float z, float &wx, float &wy, float &wz) {
    renderer->SetWorldPoint(x, y, z, 1.0);
    renderer->WorldToView();
    renderer->ViewToDisplay();
    const double *d = renderer->GetDisplayPoint();
    wx = static_cast<float>(d[0]);
    wy = static_cast<float>(d[1]);
    wz = static_cast<float>(d[2]);
}

/* VTK's own view-to-world step hides a homogeneous w of 0 (it keeps the
 * view point then): the inverse projection is applied here, so that such a
 * point leaves the outputs as they were. */
void CRender::Win2World(float x, float y, float z, float &wx, float &wy, float &wz) {
    renderer->SetDisplayPoint(x, y, z);
    renderer->DisplayToView();
    const double *v = renderer->GetViewPoint();
    double p[4] = {v[0], v[1], v[2], 1.0};
    vtkMatrix4x4 *inverse = vtkMatrix4x4::New();
    inverse->DeepCopy(renderer->GetActiveCamera()->GetCompositeProjectionTransformMatrix(
        renderer->GetTiledAspectRatio(), 0, 1));
    inverse->Invert();
    inverse->MultiplyPoint(p, p);
    inverse->Delete();
    if (p[3] == 0.0) return;
    wx = static_cast<float>(p[0] / p[3]);
    wy = static_cast<float>(p[1] / p[3]);
    wz = static_cast<float>(p[2] / p[3]);
}

void CRender::World2Win(float *in, float *out) {
    World2Win(in[0], in[1], in[2], out[0], out[1], out[2]);
}

void CRender::Win2World(float *in, float *out) {
    Win2World(in[0], in[1], in[2], out[0], out[1], out[2]);
}

int CRender::GetImage(unsigned char *&r, unsigned char *&g, unsigned char *&b, int &x0, int &y0,
                      int &x1, int &y1, int front) {
    unsigned char *block = GetImage(x0, y0, x1, y1, front);
    if (!block) return 0;
    const size_t n = static_cast<size_t>(x1 - x0 + 1) * static_cast<size_t>(y1 - y0 + 1);
    /* Four bytes reserved per pixel, as the planes' users expect. */
    auto grow = [n](unsigned char *plane) {
        return static_cast<unsigned char *>(std::realloc(plane, 4 * n));
    };
    unsigned char *nr = grow(r);
    if (nr) r = nr;
    unsigned char *ng = grow(g);
    if (ng) g = ng;
    unsigned char *nb = grow(b);
    if (nb) b = nb;
    if (!nr || !ng || !nb) {
        std::free(block);
        return 0;
    }
    for (size_t i = 0; i < n; ++i) {
        r[i] = block[3 * i];
        g[i] = block[3 * i + 1];
        b[i] = block[3 * i + 2];
    }
    std::free(block);
    return 1;
}

/* A tag belongs to the style it was given by: removing it from a later
 * current style would drop an unrelated observer and keep this one. */
void CRender::SetStyleMethod(unsigned long event, unsigned long &tag,
                             vtkWeakPointer<vtkInteractorStyle> &holder, void (*fn)(void *),
                             void *data, void (*release)(void *)) {
    if (tag && holder) holder->RemoveObserver(tag);
    tag = 0;
    holder = nullptr;
    if (!fn) return;
    vtkOldStyleCallbackCommand *command = vtkOldStyleCallbackCommand::New();
    command->SetCallback(fn);
    command->SetClientData(data);
    command->SetClientDataDeleteCallback(release);
    tag = currentStyle->AddObserver(event, command, 0.0f);
    holder = currentStyle;
    command->Delete();
}

void CRender::SetOnCharMethod(void (*fn)(void *), void *data, void (*release)(void *)) {
    SetStyleMethod(RUX_KEY_EVENT, keyTag, keyStyle, fn, data, release);
}

void CRender::SetOnMouseMethod(void (*fn)(void *), void *data, void (*release)(void *)) {
    SetStyleMethod(RUX_MOUSE_EVENT, mouseTag, mouseStyle, fn, data, release);
}

void CRender::Close() {
    if (interactor) interactor->Disable();
}
