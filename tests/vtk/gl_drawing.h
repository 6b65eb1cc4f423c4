/* Legacy OpenGL drawing that the 3D tests' operand units do inside a render pass. */
#ifndef RUX_TEST_VTK_GL_DRAWING_H
#define RUX_TEST_VTK_GL_DRAWING_H

#include <GL/gl.h>

#include "rux_kernel.h"

namespace ruxtest {

/* A red quad over the middle of the picture, in legacy OpenGL. */
inline int red_quad_exec(unitptr) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex3f(-0.5f, -0.5f, 0);
    glVertex3f(0.5f, -0.5f, 0);
    glVertex3f(0.5f, 0.5f, 0);
    glVertex3f(-0.5f, 0.5f, 0);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return 0;
}

} // namespace ruxtest

#endif
