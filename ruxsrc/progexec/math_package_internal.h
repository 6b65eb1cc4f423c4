/* What the modules of the packages "math" and "matrix" share: reading the arguments of a package call, results that are script-visible arrays, the colour mapping and the diagnostics of the two classes. */
#ifndef RUX_MATH_PACKAGE_INTERNAL_H
#define RUX_MATH_PACKAGE_INTERNAL_H

#include <string>

#include "rux_prog.h"

namespace mathpkg {

/* Argument i as the value of its type; 0 when it is missing. */
inline float float_arg(void *const *args, int i) {
    return args[i] != nullptr ? *static_cast<const float *>(args[i]) : 0.0f;
}
inline int int_arg(void *const *args, int i) {
    return args[i] != nullptr ? *static_cast<const int *>(args[i]) : 0;
}
/* A float array argument, null when it was passed empty. */
inline float *floats_arg(void *const *args, const int *dims, int i) {
    return dims[i] > 0 ? static_cast<float *>(args[i]) : nullptr;
}
/* A text argument of count bytes, cut at its terminator; "" when absent. */
std::string text_arg(void *const *args, const int *dims, int i);

/* The low eight bits of trunc(v); 0 for a value that is not a number. */
unsigned char low_byte(double v);

/* The colour mapping behind colorize: npts = nrgb / 3 points of comps
 * components each into rgb; false (nothing written) after an option it
 * does not support, reported on standard error. */
bool make_view(int comps, const float *vec, int nrgb, unsigned char *rgb, const char *options);

/* Class tables of grid_iterator and diffeqn, listed by CLASSES_math. */
extern const char *Grid_c[];
extern const char *DiffEqn_c[];

} // namespace mathpkg

#endif
