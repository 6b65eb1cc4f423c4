/* The entry check's quick path, inlined into the unit walks: a unit that
 * has been checked once, with no trace, user hook or pending errors, only
 * becomes the current unit. All else goes to error_checking.
 *
 * Walks on several threads pass here at once: the current unit and the
 * error count are read and written as relaxed atomics. */
#ifndef RUX_ENTRY_CHECK_H
#define RUX_ENTRY_CHECK_H

#include <atomic>

#include "diagnostics_internal.h"
#include "rux_kernel.h"

namespace rux {

/* The entry check's state; defined with error_checking. */
[[gnu::visibility("hidden")]] extern std::atomic<unitptr> entry_current_unit; /* rux_current_unit */
[[gnu::visibility("hidden")]] extern RuxUserHook entry_user_hook; /* rux_set_user_hook */

/* Whether no trace, user hook or pending error asks for the full check.
 * Both counts are read whatever the first holds, so that a walk over many
 * units keeps their addresses at hand and tests them with one branch. */
[[gnu::always_inline]] inline bool entry_is_quiet() {
    return (TRACE_ON | errors_found()) == 0 && entry_user_hook == nullptr;
}

/* The quick path of error_checking: true when it applies, u being then
 * the current unit. */
[[gnu::always_inline]] inline bool entry_check_passes_quickly(unitptr u) {
    if (entry_is_quiet() && u != nullptr && u->self == u && (u->flags & UNIT_CHECKED)) {
        entry_current_unit.store(u, std::memory_order_relaxed);
        return true;
    }
    return false;
}

/* error_checking(u, kind), then whether u is a valid unit (an invalid one
 * the full check has reported). */
[[gnu::always_inline]] inline bool entry_check_passes(unitptr u, int kind) {
    if (entry_check_passes_quickly(u)) return true;
    error_checking(u, kind);
    return u != nullptr && u->self == u;
}

} // namespace rux

#endif
