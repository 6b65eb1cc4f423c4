/* Helpers shared by the modules of unit records, pins, creation and the
 * describe printers. */
#ifndef RUX_UNIT_RECORDS_H
#define RUX_UNIT_RECORDS_H

#include "rux_kernel.h"

namespace rux {

/* The extension of a typed pin, or null for a plain scalar pin. */
inline pinext *ext_of(const pin *p) {
    return p != nullptr && (p->flags & PIN_HAS_EXTENSION) ? static_cast<pinext *>(p->owner)
                                                          : nullptr;
}

/* A special pin that carries a float dynamic array ("F"). */
bool is_float_dynarray(const pin *p);

/* Text output of traces and describe printers, one formatted piece at a
 * time, through the shared line buffer RUX_LINE and printline. */
void trace_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

/* The input (direction 0) or output field index of a unit, or null. */
field *field_of(unitptr u, int index, int direction);

/* The field a descriptor names on a valid unit, or null. */
field *field_of_desc(unitptr u, fielddesc d);

/* Makes a unit with fields from two dimension lists, installs the default
 * slots, queues it at the end of host and gives it its default name: the
 * steps every creation form ends in. Reports and returns null on failure. */
unitptr make_unit(int *in_dims, int *out_dims, unitptr host, bool container);

/* Appends a unit that is in no queue at the end of its host's queue, in
 * constant time whatever the queue's length: creation and moves to another
 * host end here, so building a circuit of n units costs O(n). */
void append_to_host_queue(unitptr u);

} // namespace rux

#endif
