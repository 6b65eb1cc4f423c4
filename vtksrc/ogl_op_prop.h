/* The OpenGL operand prop: a VTK prop whose opaque pass runs the operand units of its host, so that units drawing with OpenGL draw into the scene. */
#ifndef VYR_VTK_OGL_OP_PROP_H
#define VYR_VTK_OGL_OP_PROP_H

#include <vtkProp.h>

#include "rux_kernel.h"

class RuxOGLOp : public vtkProp {
public:
    static RuxOGLOp *New();
    vtkTypeMacro(RuxOGLOp, vtkProp);

    /* Runs the host's operands in the current GL context; 1 when they ran,
     * 0 without a context or without operands to reach. */
    int RenderOpaqueGeometry(vtkViewport *viewport) override;
    vtkTypeBool HasOpaqueGeometry() override { return 1; }

    unitptr host; /* the operator unit; written by it, valid while shown */

protected:
    RuxOGLOp() : host(nullptr) {}
    ~RuxOGLOp() override = default;

private:
    RuxOGLOp(const RuxOGLOp &) = delete;
    void operator=(const RuxOGLOp &) = delete;
};

#endif
