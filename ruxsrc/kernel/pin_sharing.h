/* Kernel-internal helpers shared by the pin, connection, conversion and
 * value-copy modules: converted buffers, reader addresses, reader lists. */
#ifndef RUX_PIN_SHARING_H
#define RUX_PIN_SHARING_H

#include <cstddef>

#include "rux_kernel.h"

namespace rux {

/* Every pin type, for passing an address down to all readers. */
constexpr const char *kAllPinTypes = "sciftv<";

inline bool is_vector_type(int t) { return t == 'c' || t == 'i' || t == 'f'; }
inline bool is_void_or_special(int t) { return t == 'v' || t == '<'; }

/* Converted buffers carry their element count in front of the elements, so
 * that no conversion writes past a buffer, whatever happened to the pin or
 * its field since the buffer was made. Zeroed; null when out of memory. */
void *new_conversion_buffer(int count, size_t element_size);
int conversion_buffer_count(const void *buffer); /* 0 for null */
void free_conversion_buffer(void *buffer);

/* Switches conversions on or off; returns whether they were on. */
bool switch_conversions(bool on);

/* Frees the data a pin owns (void and special data through their type)
 * and clears its address. */
void free_own_data(pin *p);

/* What frees the data a pin owns: its type's free function for void and
 * special pins, else free. */
using DataFreeFn = void (*)(void *);
DataFreeFn data_free_fn(const pin *p);

/* Takes p out of its writer's reader list (or unbinds it from VPIN) and
 * drops the writer's conversion to p's type when no other reader needs it.
 * p keeps no data address. */
void leave_writer(pin *p);

/* Element k of w's values in type t, or null when w holds no such buffer
 * or k is outside it: the pin's own data for its own type, else the
 * converted buffer. No report. */
void *element_in_type(pin *w, int k, int t);

/* The address at which reader r of writer w reads: w's data for equal
 * types and scalar/float pairs, else w's buffer for r's type (element k
 * of the float buffer for the k-th scalar pin of a field). Null when w does
 * not serve r. */
void *reader_address(pin *w, pin *r);

/* Element k of a vector pin's own data as a float (0 outside it). */
float vector_element_as_float(pin *p, int k);

/* Gives a pin without data a zeroed block of its own size and passes the
 * address to its readers. False when out of memory. */
bool give_own_zeroed_data(pin *p);

/* copy_values_of_p without the compatibility test, for pins that were
 * joined: a reader leaving its writer keeps the current values. */
bool copy_values(pin *source, pin *target);

} // namespace rux

#endif
