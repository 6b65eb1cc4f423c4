/* The entry check run before exec, adapt, load, save and ctrl, the current
 * unit, the user hook and the trace levels of units. */
#include <cstdio>
#include <cstdlib>

#include "entry_check.h"
#include "rux_kernel.h"

namespace rux {

/* On a cache line of its own: every walk writes it, and the values read
 * beside it in the quick path should not move between threads with it. */
alignas(64) std::atomic<unitptr> entry_current_unit{nullptr};
alignas(64) RuxUserHook entry_user_hook = nullptr;

} // namespace rux

namespace {

using rux::entry_current_unit;
using rux::entry_user_hook;

const char *const gpcKindNames[] = {"exec_unit", "adapt_unit", "load_unit",
                                    "save_unit", "ctrl_unit",  "init_unit"};

const char *kind_name(int kind) { return kind >= 0 && kind < 6 ? gpcKindNames[kind] : "unknown"; }

bool valid_unit(unitptr u) { return u != nullptr && u->self == u; }

/* Trace levels -2 and -1 are kept as 14 and 15 in the four trace bits. */
uint32_t encode_trace(int level) { return static_cast<uint32_t>(level < 0 ? 16 + level : level); }
int decode_trace(uint32_t flags) {
    const int bits = static_cast<int>(flags & UNIT_TRACE_MASK);
    return bits >= 14 ? bits - 16 : bits;
}

void store_trace(unitptr u, int level) {
    u->flags = (u->flags & ~UNIT_TRACE_MASK) | encode_trace(level);
}

} // namespace

extern "C" {

RuxUserHook rux_set_user_hook(RuxUserHook hook) {
    RuxUserHook previous = entry_user_hook;
    entry_user_hook = hook;
    return previous;
}

unitptr rux_current_unit(void) { return entry_current_unit.load(std::memory_order_relaxed); }
void rux_no_current_unit(void) { entry_current_unit.store(nullptr, std::memory_order_relaxed); }

/* The full check: the first entry of a unit, traces, hooks, pending
 * counts and invalid units. Kept out of line so that the common case of
 * error_checking sets up no frame. */
[[gnu::noinline]] static int check_fully(unitptr u, int kind) {
    const bool valid = valid_unit(u);
    if (!valid) {
        fprintf(stderr,
                "\nError in line #%d of file %s (routine %s): \n   trying to use undefined unit "
                "(addr=%p).\n",
                ERROR_LINE, ERROR_FILE ? ERROR_FILE : "", kind_name(kind), static_cast<void *>(u));
        fflush(stderr);
        rux::count_error();
    }

    const int errors = rux::errors_found(), warnings = rux::warnings_found();
    if (errors > 0 || warnings > 0) {
        if (RUX_ERROR_HANDLER) {
            RUX_ERROR_HANDLER(warnings, errors);
        } else {
            if (warnings > 0) {
                fprintf(stderr, "WARNING: %d warning(s).\n", warnings);
                rux::shared_store(WARNINGS_FOUND, 0);
            }
            if (errors > 0) {
                fprintf(stderr, "\nERROR: %d error(s) found.\n", errors);
                fflush(stderr);
                /* Counted errors without a handler end the run as a failure. */
                exit(1);
            }
        }
    }

    if (entry_user_hook == nullptr) {
        if (!valid) return 0;
        if (TRACE_ON) {
            if (kind == 0 && (u->flags & UNIT_SKIP_EXEC)) return 0;
            if (kind == 1 && (u->flags & UNIT_SKIP_ADAPT)) return 0;
            fprintf(stderr, "%s %s\n", kind_name(kind), u->name);
        }
        u->flags |= UNIT_CHECKED;
    } else if (valid) {
        entry_user_hook(kind, u);
    }
    return 0;
}

int error_checking(unitptr u, int kind) {
    if (rux::entry_check_passes_quickly(u)) return 0;
    entry_current_unit.store(u, std::memory_order_relaxed);
    return check_fully(u, kind);
}

int rux_trace_level_of(unitptr u) { return valid_unit(u) ? decode_trace(u->flags) : 0; }

int rux_trace(int level, unitptr u) {
    if (!valid_unit(u)) {
        rux_warning("%S: illegal unit!", "rux_trace");
        return 0;
    }
    if (level > 13) level = 13;
    if (level < -2) level = -2;
    const int previous = decode_trace(u->flags);
    store_trace(u, level);
    for (unitptr s = u->first; s != nullptr; s = s->succ) store_trace(s, level);
    return previous;
}

void traceline(void) {}

} // extern "C"
