/* Kernel-internal helpers of the type registry for the joins of void and
 * special pins. */
#ifndef RUX_TYPE_REGISTRY_H
#define RUX_TYPE_REGISTRY_H

#include "rux_kernel.h"

namespace rux {

/* The type of untyped void pins: an empty name, no functions, not listed. */
typedescr *untyped_void_type();

/* A pin's own type entry; a void pin without one counts as untyped. */
typedescr *own_type(const pin *p);

/* Sets a void or special pin's own type entry (null: untyped void). */
void set_own_type(pin *p, typedescr *t);

/* A void or special pin. */
bool is_named_type_pin(const pin *p);

/* Joins a void or special reader to its writer: a dynamic array to the
 * vector or scalar field it views, or a named pin to a named writer with
 * the types reconciled. False when the pair cannot be joined. */
bool join_named_reader(pin *r, pin *w);

/* Gives target a copy of source's named value made by the source type's
 * copy function; false when either pin is not void or special, the
 * source has no data, the target reads another pin or holds data of an
 * incompatible type. */
bool copy_named_values(pin *source, pin *target);

/* Gives a void or special reader, just taken out of w's reader list, data
 * of its own; old is the address it read. */
void unjoin_named_reader(pin *r, pin *w, void *old);

} // namespace rux

#endif
