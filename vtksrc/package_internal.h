/* What the modules of the package "vtk" share: arguments read in the calling shape of package functions, and the array checks that raise script exceptions.
 *
 * An entry is called as f(dims, args[, self]) with dims[i] the element
 * count of argument i (0 for scalars) and dims[-1] the count of a returned
 * array. The checks call prog_throw, which leaves by longjmp: they run
 * before anything is made, in frames that hold no object with a destructor. */
#ifndef VYR_VTK_PACKAGE_INTERNAL_H
#define VYR_VTK_PACKAGE_INTERNAL_H

#include <cstdlib>

#include "rux_kernel.h"
#include "rux_prog.h"

class CActor;
class CPolyData;
class CRender;
class CText;
class vtkCamera;

/* What the package exports: its tables and entries, named by the tables. */
#define VTK_PKG_EXPORT extern "C" __attribute__((visibility("default")))

namespace vtkpkg {

inline int int_arg(void **args, int i) {
    return args && args[i] ? *static_cast<int *>(args[i]) : 0;
}
inline float float_arg(void **args, int i) {
    return args && args[i] ? *static_cast<float *>(args[i]) : 0.0f;
}
inline char char_arg(void **args, int i) {
    return args && args[i] ? *static_cast<char *>(args[i]) : '\0';
}
/* A text argument; null when missing. */
inline const char *text_arg(int *dims, void **args, int i) {
    return args && args[i] && dims[i] > 0 ? static_cast<const char *>(args[i]) : nullptr;
}
/* An array argument and its element count (0 and null when missing). */
inline float *floats_arg(void **args, int i) {
    return args ? static_cast<float *>(args[i]) : nullptr;
}
inline int *ints_arg(void **args, int i) { return args ? static_cast<int *>(args[i]) : nullptr; }
inline int count_arg(int *dims, void **args, int i) {
    return args && args[i] && dims[i] > 0 ? dims[i] : 0;
}

/* Whether array i has exactly (at least) n elements; raises
 * "badarg:array:dim" with "array dim != n\n" otherwise. */
bool dim_is(int *dims, void **args, int i, int n);
bool dim_at_least(int *dims, void **args, int i, int n);

/* A block of n elements from malloc, which the executor frees; its count
 * goes to dims[-1]. Null (count 0) for n 0 or no memory. */
template <class T>
T *answer_block(int *dims, int n) {
    T *block = n > 0 ? static_cast<T *>(std::malloc(sizeof(T) * static_cast<size_t>(n))) : nullptr;
    if (dims) dims[-1] = block ? n : 0;
    return block;
}

/* The container in which the engines a script makes are placed: the
 * scripted unit's first subunit, or the unit the executor names. */
unitptr prog_hosts_void();

/* Records the engines scripts make, their cameras, and the engine an actor
 * or text set is shown in, whose engine is cleared when the engine goes
 * first; unbind an object before it is deleted. */
void bind_engine(CRender *engine);
void bind_camera(vtkCamera *camera, CRender *engine);
void bind_actor(CActor *actor);
void bind_text(CText *text);
void unbind(void *object);
/* The engine or camera while its engine lives; null after it went. */
CRender *live_engine(void *engine);
vtkCamera *live_camera(void *camera);
/* After a script moved a live camera: its engine's clipping range is made
 * to hold everything shown again. */
void camera_moved(void *camera);

/* A poly data of the script is shared by its holder and by each actor made
 * over it: when the script lets go of it, the actors still use it, and the
 * last one to let go deletes it. */
void share_poly_data(void *actor, CPolyData *pd);
void let_go_of_poly_data(void *actor);

} // namespace vtkpkg

#endif
