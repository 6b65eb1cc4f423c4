/* The OpenGL operand prop: inside VTK's opaque pass it runs its host's operand units with VTK's shader released and its GL state saved, then marks them so that the host's queue does not run them again. */
#include "ogl_op_prop.h"

#include <vtkObjectFactory.h>
#include <vtkOpenGLRenderWindow.h>
#include <vtkOpenGLShaderCache.h>
#include <vtkOpenGLState.h>
#include <vtkViewport.h>

#include <GL/glx.h>

vtkStandardNewMacro(RuxOGLOp);

namespace {

/* The context and drawable noted before the operands ran. */
struct GLBinding {
    Display *display;
    GLXDrawable drawable;
    GLXContext context;

    /* Makes the noted ones current again when an operand changed them. */
    void Restore() const {
        if (glXGetCurrentContext() != context || glXGetCurrentDrawable() != drawable)
            glXMakeCurrent(display, drawable, context);
    }
};

} // namespace

int RuxOGLOp::RenderOpaqueGeometry(vtkViewport *viewport) {
    const GLBinding gl = {glXGetCurrentDisplay(), glXGetCurrentDrawable(), glXGetCurrentContext()};
    if (!gl.display || !gl.drawable || !gl.context || !host) return 0;
    const int n = host->nops;
    if (n > 0 && !host->succ) return 0;

    unitptr u = host->succ;
    for (int k = 0; k < n && u; ++k, u = u->succ) u->flags &= ~UNIT_SKIP_EXEC;

    /* Legacy drawing under VTK's bound program comes out black, and VTK's
     * cached state must still match the context afterwards. */
    vtkOpenGLRenderWindow *window = nullptr;
    if (viewport) window = vtkOpenGLRenderWindow::SafeDownCast(viewport->GetVTKWindow());
    vtkOpenGLState *state = window ? window->GetState() : nullptr;
    if (window) window->GetShaderCache()->ReleaseCurrentShader();
    if (state) state->Push();

    glPushMatrix();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);

    rux_do_all_output_type_conversions(host);
    u = host->succ;
    for (int k = 0; k < n && u; ++k, u = u->succ) {
        glFlush();
        gl.Restore();
        if (exec_unit(u) < 0) break;
    }

    u = host->succ;
    for (int k = 0; k < n && u; ++k, u = u->succ) u->flags |= UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT;

    glFlush();
    gl.Restore();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    if (state) state->Pop();
    return 1;
}
