/* Kernel-internal parts of the unit walks, shared with the thread boxes, the
 * operators of the standard units and the pin-conversion and debugger
 * modules. */
#ifndef RUX_EXEC_WALKS_H
#define RUX_EXEC_WALKS_H

#include <cstdint>

#include "diagnostics_internal.h"
#include "entry_check.h"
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

/* The exec slot of thread boxes, installed by their kind. A unit with this
 * slot runs its subunits in a thread of its own, whose end puts them back
 * in its queue at any moment: exec never walks that queue, and adapt and
 * ctrl walk it only while the box is idle. Never null: until the kind is
 * installed it holds a routine that no unit has as its slot, so that the
 * walks compare a unit's slot with it and need no test for null. */
using ExecSlot = int (*)(unitptr u);
extern ExecSlot thread_box_exec_hook;

/* After `failed` returned -252 inside a queue: runs the exception handlers
 * that follow it. Returns the result of the handler that took the
 * exception (the exception is then cleared and *resume is that handler, so
 * the queue goes on after it), or -252 with *resume NULL when none did. */
int run_exception_handlers(unitptr failed, unitptr *resume);

/* Whether the host of the units being walked is a thread box. The
 * thread-box kind is asked at most once per queue walk, and only when a
 * unit that is not thread-safe is met: an ordinary unit then costs one
 * flag test of its own and one test of this answer. */
class HostBox {
public:
    explicit HostBox(unitptr host) : host_(host) {}
    bool is_box() {
        if (known_ < 0) {
            known_ = rux_is_thread_box(host_);
            if (known_ == 0) ask_mask_ = 0;
        }
        return known_ != 0;
    }
    /* The flag bit whose absence sends a unit to is_box: none once the
     * host is known to be no thread box, so that a unit of any flags then
     * passes the walk's one test of its flag word. */
    uint32_t ask_mask() const { return ask_mask_; }

private:
    unitptr host_;
    int known_ = -1;
    uint32_t ask_mask_ = UNIT_THREAD_SAFE;
};

/* Whether u's host is a thread box: the walk's answer when it has one, else
 * asked for u alone (a unit run on its own, once the entry check has found
 * it valid). exec_unit passes none, so that its frame holds no object whose
 * address is taken: a thread's cancellation then unwinds through it without
 * a clean-up. */
inline bool host_is_box(unitptr u, HostBox *box) {
    return box != nullptr ? box->is_box() : rux_is_thread_box(u->host) != 0;
}

/* No result of a unit: exec_before_slot's answer when the slot is to run. */
constexpr int kRunSlot = INT32_MIN;

/* The parts of the exec walk kept out of line, so that the common unit
 * sets up no frame for them. */
[[gnu::noinline]] int refuse_in_thread_box(unitptr u);
[[gnu::noinline]] int exec_before_slot(unitptr u, HostBox *box);
[[gnu::noinline]] int exec_own_failure(unitptr u, int r);
[[gnu::noinline]] int exec_queue(unitptr u, int r);

/* Reruns every conversion of the pins of one side of a unit: fields in
 * order, the pins of each field from last to first. */
void convert_fields(field **fields, int count);

inline void convert_outputs(unitptr u) {
    if (u->flags & UNIT_USES_CONVERSION) convert_fields(u->out, u->nout);
}

/* -252 to -255: exception, stop, break and stop with success. */
inline bool is_flow_code(int r) { return r <= RUX_RC_THROWN && r >= RUX_RC_STOP_OK; }

/* The end of exec after the unit's own slot returned r: a failure, the
 * queue of a container, conversions of the outputs and the trace level. */
[[gnu::always_inline]] inline int exec_after_slot(unitptr u, int r) {
    if (r < 0) [[unlikely]]
        return exec_own_failure(u, r);
    /* The slot is read again: keeping it across the call would cost the
     * common unit a spill. It is tested before the queue: a thread box's
     * queue belongs to its thread, which may be putting it back. */
    if (u->exec != thread_box_exec_hook && u->first != nullptr) [[unlikely]] {
        r = exec_queue(u, r);
        if (r < 0 && !is_flow_code(r)) return r; /* reported, no conversions */
    }
    convert_outputs(u);
    set_trace_level(0);
    return r;
}

/* exec_walk for every unit the common path leaves: the entry check in
 * full, the gate, conversions of the inputs. */
[[gnu::noinline]] int exec_walk_fully(unitptr u, HostBox *box);

/* exec_unit without the public entry, for a unit in the queue of the host
 * that box answers for (none: the unit's own). Inlined into the queue walk
 * and the operators that run their operands, so that the common unit,
 * thread-safe or not, costs the entry check, one test of its flag word and
 * its slot; all else is out of line, and containers recurse through the
 * queue walk. A thread box's queue is its thread's, which may put it back
 * at any moment: the walk never reads it. */
[[gnu::always_inline]] inline int exec_walk(unitptr u, HostBox *box) {
    /* The common unit: checked before, no gate bit, no conversions. Its
     * flag word is read once for all of these and for its thread-safety. */
    constexpr uint32_t kCommonMask = UNIT_CHECKED | RUX_GATE_MASK | UNIT_USES_CONVERSION;
    if (entry_is_quiet() && u != nullptr && u->self == u) [[likely]] {
        if (box != nullptr) {
            /* In a queue whose host is known to be no thread box, ask is
             * 0 and thread-safety is not looked at; until then a unit not
             * flagged thread-safe leaves for the full walk, which asks. */
            const uint32_t ask = box->ask_mask();
            if (((u->flags ^ (UNIT_CHECKED | ask)) & (kCommonMask | ask)) == 0) [[likely]] {
                entry_current_unit.store(u, std::memory_order_relaxed);
                return exec_after_slot(u, u->exec != nullptr ? u->exec(u) : 0);
            }
        } else {
            const uint32_t flags = u->flags;
            if ((flags & kCommonMask) == UNIT_CHECKED) [[likely]] {
                entry_current_unit.store(u, std::memory_order_relaxed);
                if (!(flags & UNIT_THREAD_SAFE) && host_is_box(u, nullptr)) [[unlikely]]
                    return refuse_in_thread_box(u);
                return exec_after_slot(u, u->exec != nullptr ? u->exec(u) : 0);
            }
        }
    }
    return exec_walk_fully(u, box);
}

} // namespace rux

#endif
