/* The icon forms of the folder "vtk": creation forms that make the units and register their method icon forms, configuration forms, and the parameter functions of the methods' dialogs. */
#ifndef VYR_VTK_FORMS_H
#define VYR_VTK_FORMS_H

#include "vyr_icondefs.h"

extern "C" {

unitptr _fun1_render(int, int, RuxIconDef_ *, unitptr host);
unitptr _fun1_polydata(int, int, RuxIconDef_ *, unitptr host);
unitptr _fun1_glyphs(int, int, RuxIconDef_ *, unitptr host);
unitptr _fun1_surf(int, int, RuxIconDef_ *, unitptr host);
unitptr _fun1_hull(int, int, RuxIconDef_ *, unitptr host);
unitptr _fun1_axes(int, int, RuxIconDef_ *, unitptr host);
unitptr _fun1_text(int, int, RuxIconDef_ *, unitptr host);
unitptr _fun1_vtk_prop_op(int, int, RuxIconDef_ *, unitptr host);
int _fun2_render(int, int, RuxIconDef_ *, unitptr u);
int _fun2_polydata(int, int, RuxIconDef_ *, unitptr u);
int _fun2_glyphs(int, int, RuxIconDef_ *, unitptr u);
int _fun2_surf(int, int, RuxIconDef_ *, unitptr u);
int _fun2_hull(int, int, RuxIconDef_ *, unitptr u);
int _fun2_axes(int, int, RuxIconDef_ *, unitptr u);
int _fun2_text(int, int, RuxIconDef_ *, unitptr u);
int _fun2_vtk_prop_op(int, int, RuxIconDef_ *, unitptr u);

/* Parameter functions: values of the method's parameter dialog into the
 * first input field of the method unit; each answers 0. */
int _fun3_Set3Ints(int, int, RuxIconDef_ *, unitptr method);
int _fun3_Set1Int(int, int, RuxIconDef_ *, unitptr method);
int _fun3_Set3Floats(int, int, RuxIconDef_ *, unitptr method);
int _fun3_Set3FloatVec(int, int, RuxIconDef_ *, unitptr method);
int _fun3_Set2Floats(int, int, RuxIconDef_ *, unitptr method);
int _fun3_Set1Float(int, int, RuxIconDef_ *, unitptr method);
int _fun3_Set1String(int, int, RuxIconDef_ *, unitptr method);

/* The method icon forms shared by glyphs, surfaces and hulls. */
void add_actor_iconforms(void);
}

#endif
