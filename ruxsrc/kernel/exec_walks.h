/* Kernel-internal parts of the unit walks, shared with the thread boxes and
 * the pin-conversion and debugger modules. */
#ifndef RUX_EXEC_WALKS_H
#define RUX_EXEC_WALKS_H

#include "rux_kernel.h"

namespace rux {

/* Refreshes the converted copies of one pin for the given type letters
 * ("*": all). The pin-conversion module installs its routine here; while it
 * is NULL the walks convert nothing. */
using PinConversionFn = void (*)(pin *p, const char *types);
extern PinConversionFn pin_conversion_hook;

/* Runs a unit that carries break or watch points under the unit debugger;
 * exec returns its result. The debugger installs it with its first entry;
 * while it is NULL such units run normally. */
using UnitDebuggerFn = int (*)(unitptr u);
extern UnitDebuggerFn unit_debugger_hook;

/* After `failed` returned -252 inside a queue: runs the exception handlers
 * that follow it. Returns the result of the handler that took the
 * exception (the exception is then cleared and *resume is that handler, so
 * the queue goes on after it), or -252 with *resume NULL when none did. */
int run_exception_handlers(unitptr failed, unitptr *resume);

} // namespace rux

#endif
