/* Kernel-internal entry points of the execution core that the library's
 * start and end call. */
#ifndef RUX_EXEC_CORE_H
#define RUX_EXEC_CORE_H

namespace rux {

/* Called by rux_init: resets the X flush hook to the routine that does
 * nothing. */
void start_execution_core();

/* Called by rux_fini: runs the registered teardown functions in slot order
 * and empties their list. */
void run_teardown();

} // namespace rux

#endif
