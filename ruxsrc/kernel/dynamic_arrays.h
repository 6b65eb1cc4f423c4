/* Kernel-internal helpers of dynamic arrays for the joins of dynamic-array
 * readers to plain vectors and scalar fields. */
#ifndef RUX_DYNAMIC_ARRAYS_H
#define RUX_DYNAMIC_ARRAYS_H

#include "rux_kernel.h"

namespace rux {

/* Puts r, which has no writer, first in w's reader list. */
void link_first_reader(pin *r, pin *w);

/* Reader r, a dynamic array, views the data of writer w: a vector of its
 * element type, or for a float array the float buffer of the scalar field
 * that w heads. Such a
 * reader owns its array record, never the elements. */
bool is_array_view_pair(pin *w, pin *r);

/* Makes writer w ready to be viewed: a scalar field gets its float buffer,
 * filled with its values. False when that fails. */
bool serve_array_view(pin *w);

/* Joins such a reader to its writer: it leaves its former writer, gets a
 * record of its own over w's data and shares it with its own readers. */
bool join_array_view(pin *r, pin *w);

/* Points the view of reader r at w's current data; false when r does not
 * view w's data. */
bool refresh_array_view(pin *w, pin *r);

/* Reader r, just taken out of w's list, had its view record at record: it
 * keeps the record with a copy of the elements it showed. */
void keep_array_view_copy(pin *r, pin *w, void *record);

/* Takes a viewing reader out of its writer's list and frees its record
 * (not the elements); its address becomes null. */
void drop_array_view(pin *r);

/* Some reader of w views buffer, one of w's converted buffers. */
bool array_view_reads(pin *w, const void *buffer);

} // namespace rux

#endif
