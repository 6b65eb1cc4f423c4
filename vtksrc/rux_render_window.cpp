/* The toolkit render window: VTK renders into an RGB-3D window of the window layer, in the layer's own OpenGL context. */
#include "rux_render_window.h"

#include <vtkObjectFactory.h>
#include <vtkOpenGLState.h>

#include <GL/glx.h>

#include "rux_windows.h"

vtkObjectFactoryNewMacro(vtkRuxRenderWindow);

vtkRuxRenderWindow::vtkRuxRenderWindow() {
    /* The drawable is the layer's window, which VTK neither makes nor maps. */
    OwnContext = 0;
    Mapped = 1;
}

void *vtkRuxRenderWindow::GetGenericContext() { return gsOGLContext; }

/* A window that is gone (id 0) is never bound. */
void vtkRuxRenderWindow::MakeCurrent() {
    if (!DisplayId || !WindowId || !gsOGLContext) return;
    if (glXGetCurrentContext() != gsOGLContext || glXGetCurrentDrawable() != WindowId)
        glXMakeCurrent(DisplayId, WindowId, gsOGLContext);
}

bool vtkRuxRenderWindow::IsCurrent() {
    return WindowId && gsOGLContext && glXGetCurrentContext() == gsOGLContext &&
           glXGetCurrentDrawable() == WindowId;
}

vtkTypeBool vtkRuxRenderWindow::IsDirect() {
    return DisplayId && gsOGLContext && glXIsDirect(DisplayId, gsOGLContext) ? 1 : 0;
}

/* With the window's context bound: the buffering of the layer's visual and
 * VTK's own set-up of the context, once. */
void vtkRuxRenderWindow::InitializeBoundContext() {
    if (Initialized || !IsCurrent()) return;
    GLboolean doublebuffer = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doublebuffer);
    DoubleBuffer = doublebuffer ? 1 : 0;
    OpenGLInit();
}

void vtkRuxRenderWindow::Initialize() {
    const int previous = rux_winget();
    if (RuxWindow != RUX_NO_WINDOW && RuxWindow != previous) rux_winset(RuxWindow);
    MakeCurrent();
    InitializeBoundContext();
    rux_winset(previous);
}

void vtkRuxRenderWindow::Render() {
    const int previous = rux_winget();
    if (RuxWindow != RUX_NO_WINDOW && RuxWindow != previous) rux_winset(RuxWindow);
    MakeCurrent();
    InitializeBoundContext();
    if (Initialized && IsCurrent()) {
        /* The layer drew with the same context since the last render. */
        GetState()->Reset();
        Superclass::Render();
    }
    rux_winset(previous);
}

void vtkRuxRenderWindow::Frame() {
    MakeCurrent();
    Superclass::Frame();
    if (!AbortRender && DoubleBuffer && SwapBuffers && IsCurrent())
        glXSwapBuffers(DisplayId, WindowId);
    glFlush();
}
