/* Pin connection calls that the joins use, until their module lands. */
#ifndef RUX_PIN_API_PENDING_H
#define RUX_PIN_API_PENDING_H

#include "rux_all.h"

extern "C" {
int join_pq(pin *reader, pin *writer);
int unjoin_pq(pin *reader, pin *writer);
int join_pv(pin *p, void *adr);
void update_rdrs(pin *p, void *adr, int count, const char *types);
int compatible_pp(pin *a, pin *b);
int set_up_conversions(pin *writer, pin *reader);
int copy_values_of_p(pin *source, pin *target);
}

#endif
