/* What the functions and the sampler classes of the package "random" share: argument reading, new result arrays and the draws from drand48. */
#ifndef RUX_RANDOM_PACKAGE_INTERNAL_H
#define RUX_RANDOM_PACKAGE_INTERNAL_H

#include <cstddef>
#include <cstdint>

#include "rux_prog.h"

namespace rndpkg {

/* Scalar argument i by its code; a missing argument reads as fallback. */
int int_arg(void *const *args, int i, int fallback = 0);
float float_arg(void *const *args, int i, float fallback = 0);
/* Array argument i and its element count; an empty array is null with 0. */
int count_of(const int *dims, void *const *args, int i);

/* A new array of n floats (zero-filled) for a result, its count stored in
 * *count; n < 1 gives null with count 0. A block that cannot be had raises
 * "badop:memory" naming the function, and gives null. */
float *new_floats(int64_t n, int *count, const char *function);

/* drand48() rounded to float, redrawn while it is 0. */
float positive_uniform();
/* One standard normal value by the polar method. */
float normal();

} // namespace rndpkg

#endif
