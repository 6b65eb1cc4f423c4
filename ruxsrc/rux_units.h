/* rux_units.h: the standard units (control flow, thread boxes, units by name, routing,
 * arithmetic, arrays, variables) and the model units. */
#ifndef RUX_UNITS_H
#define RUX_UNITS_H

#include "rux_kernel.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* RUX_UNITS_H */
