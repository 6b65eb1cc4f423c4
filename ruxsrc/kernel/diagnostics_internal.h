/* Kernel-internal parts of the diagnostics channel.
 *
 * The trace level and the error and warning counts are plain exported ints
 * for programs, but walks on several threads read and write them at once:
 * inside the library every access is a relaxed atomic one, which costs on
 * x86 what a plain load or store does. */
#ifndef RUX_DIAGNOSTICS_INTERNAL_H
#define RUX_DIAGNOSTICS_INTERNAL_H

#include <atomic>

#include "rux_kernel.h"

namespace rux {

/* Hands a finished diagnostic text to the installed printer or standard error. */
void deliver_diagnostic(const char *text);

/* A warning of a finished text of any length: counted and delivered as
 * rux_warning does, but neither expanded nor cut to the buffer's size. */
void warning_text(const char *text);

/* Ends the process with a report when the library is used before its
 * initialisation (the error count is still negative). */
void end_if_uninitialised();

inline int shared_load(int &value) {
    return std::atomic_ref<int>(value).load(std::memory_order_relaxed);
}
inline void shared_store(int &value, int to) {
    std::atomic_ref<int>(value).store(to, std::memory_order_relaxed);
}

inline int trace_level() { return shared_load(RUX_TRACE); }

/* Writes only a change: every walk resets the level, and a write each time
 * would move the value's cache line between the threads that walk. */
inline void set_trace_level(int level) {
    if (shared_load(RUX_TRACE) != level) shared_store(RUX_TRACE, level);
}

inline int errors_found() { return shared_load(ERRORS_FOUND); }
inline int warnings_found() { return shared_load(WARNINGS_FOUND); }
inline void count_error() {
    std::atomic_ref<int>(ERRORS_FOUND).fetch_add(1, std::memory_order_relaxed);
}
inline void count_warning() {
    std::atomic_ref<int>(WARNINGS_FOUND).fetch_add(1, std::memory_order_relaxed);
}

} // namespace rux

#endif
