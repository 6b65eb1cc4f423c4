/* The toolkit engine: renders into an RGB-3D window of the window layer, whose events reach the engine's interactor through the layer's event handler. */
#include "render_engines.h"

#include <vtkCellPicker.h>
#include <vtkInteractorStyle.h>
#include <vtkRenderer.h>

#include <GL/glx.h>

#include <cstdint>
#include <cstdlib>

#include "interactor_style_rux.h"
#include "rux_interactor.h"
#include "rux_render_window.h"
#include "rux_windows.h"
#include "rux_x11.h"

CRuxRender::CRuxRender(int w, int h)
    : CRender(w, h),
      winfo(nullptr),
      title(nullptr),
      pickCallbacks(nullptr),
      renderUnit(nullptr),
      xwindow(0) {
    defaultStyle->Delete();
    defaultStyle = vtkInteractorStyleRux::New();
    currentStyle = defaultStyle;
}

CRuxRender::~CRuxRender() {
    CRuxRender::CloseWindow();
    std::free(title);
    title = nullptr;
    rux_free_winfo(winfo);
    winfo = nullptr;
    std::free(pickCallbacks);
    pickCallbacks = nullptr;
}

void CRuxRender::OpenWindow() {
    /* A window opened before is closed with its record, not left behind. */
    if (opened) CloseWindow();
    if (winfo) {
        if (winfo->window != RUX_NO_WINDOW) close_window(winfo->window);
        rux_free_winfo(winfo);
        winfo = nullptr;
        xwindow = 0;
    }
    winfo = rux_init_rgb3d_window(title, 1, 0, 0, width, height, nullptr, 0, 0, 1, renderUnit);
    if (!winfo) return;
    rux_end_draw(winfo);
    InitializeWindow();
}

void CRuxRender::InitializeWindow() {
    const unsigned long xw = winfo ? rux_XWindow_of(winfo->window) : 0;
    if (xw == xwindow) return;
    if (opened) {
        /* VTK releases its GL objects on the way out: bind the context to
         * the window that exists now, never to one that may be gone. */
        if (auto *window = vtkRuxRenderWindow::SafeDownCast(renderWindow))
            window->SetWindowId(reinterpret_cast<void *>(static_cast<uintptr_t>(xw)));
        CloseWindow();
    }
    xwindow = xw;
    if (!xw) return;
    const int id = winfo->window;

    vtkRuxRenderWindow *window = vtkRuxRenderWindow::New();
    window->SetDisplayId(rux_XDisplay());
    window->SetWindowId(reinterpret_cast<void *>(static_cast<uintptr_t>(xw)));
    window->SetRuxWindow(id);
    window->AddRenderer(renderer);
    window->SetSize(width, height);
    window->Initialize();
    renderWindow = window;

    vtkRuxRenderWindowInteractor *rwi = vtkRuxRenderWindowInteractor::New();
    rwi->SetRenderWindow(window);
    rwi->SetRuxWindow(id);
    rwi->SetInteractorStyle(currentStyle);
    rwi->Initialize();
    rwi->SetPicker(picker);
    rwi->SetRenderer(renderer);
    rwi->LightFollowCameraOff();
    interactor = rwi;

    rux_set_event_handler(id, render_event_handler, rwi);
    opened = true;
}

void CRuxRender::CloseWindow() {
    if (!opened) return;
    interactor->Disable();
    interactor->SetInteractorStyle(nullptr);
    renderWindow->RemoveRenderer(renderer);
    renderWindow->Delete();
    interactor->Delete();
    renderWindow = nullptr;
    interactor = nullptr;
    xwindow = 0;
    opened = false;
    if (winfo) rux_set_event_handler(winfo->window, nullptr, nullptr);
    glXMakeCurrent(rux_XDisplay(), None, nullptr);
}

void CRuxRender::Picked(vtkProp *prop) {
    CRender::Picked(prop);
    if (prop && pickCallbacks && *pickCallbacks && gpfRenderPickCallbacks)
        gpfRenderPickCallbacks(renderUnit, pickCallbacks);
}
