/* The off-screen engine: a fixed-size vtkXOpenGLOSRenderWindow without interactor, whose picture can be written as a PPM file. */
#include "os_render_window.h"
#include "render_engines.h"

#include <vtkRenderer.h>

#include <cstdio>

// Opening builds an off-screen window of the engine's size and hands it the engine's renderer.
// Closing takes the renderer out before the window is released, so that the same renderer can join
// the next window.
COSRender::COSRender(int w, int h) : CRender(w, h) {}

COSRender::~COSRender() { COSRender::CloseWindow(); }

void COSRender::OpenWindow() {
    // Opening twice replaces the window; the earlier one is released first.
    if (opened) CloseWindow();
    renderWindow = vtkXOpenGLOSRenderWindow::New();
    renderWindow->SetSize(width, height);
    renderWindow->AddRenderer(renderer);
    opened = true;
}

void COSRender::CloseWindow() {
    if (!opened) return;
    renderWindow->RemoveRenderer(renderer);
    renderWindow->Delete();
    renderWindow = nullptr;
    opened = false;
}

void COSRender::WritePPM(const char *path) {
    auto *window = vtkXOpenGLOSRenderWindow::SafeDownCast(renderWindow);
    if (!window) {
        std::fprintf(stderr, "COSRender::WritePPM: invalid vtkXOpenGLOSRenderWindow\n");
        return;
    }
    window->WritePPM(path);
}
