/* Kernel-internal parts of the diagnostics channel. */
#ifndef RUX_DIAGNOSTICS_INTERNAL_H
#define RUX_DIAGNOSTICS_INTERNAL_H

namespace rux {

/* Hands a finished diagnostic text to the installed printer or standard error. */
void deliver_diagnostic(const char *text);

/* Ends the process with a report when the library is used before its
 * initialisation (the error count is still negative). */
void end_if_uninitialised();

} // namespace rux

#endif
