/* The library interface of librux: records, constants and calls that the
 * editor, plug-ins, packages and generated programs use.
 *
 * One header per subsystem, each plain C99 (generated programs and natively
 * compiled script functions are C built by gcc) and readable alone, in the
 * order of the layers: each includes the one below it. Calls typed with
 * Xlib's own types are in rux_x11.h, which includes <X11/Xlib.h> itself and
 * is not part of this umbrella.
 *
 * Names: names the system documents are used as given; names we add follow
 * the rux_lower_case style for calls, RUX_UPPER_CASE for constants and
 * CamelCase with a Rux prefix for function-pointer types. Every exported
 * declaration carries RUX_API. */
#ifndef RUX_ALL_H
#define RUX_ALL_H

#include "rux_records.h" /* limits, records, flags, tokens, ctrl modes, codes */
#include "rux_kernel.h"  /* the simulation kernel                            */
#include "rux_units.h"   /* standard and model units                          */
#include "rux_windows.h" /* image files, PostScript and the window layer      */
#include "rux_plot.h"    /* plotting and drawing                              */
#include "rux_prog.h"    /* the scripting language                            */

#endif /* RUX_ALL_H */
