/* The exec, adapt and ctrl walks over a unit tree, with the flag gate, type
 * conversions around converting units and the result-code protocol.
 *
 * exec and ctrl run the unit's own slot and then its queue in order; adapt
 * runs the queue backwards and then the unit. A unit with no gate bit set
 * and no conversions, thread-safe or not, costs the entry check, one flag
 * test and its slot call (whether its host is a thread box is asked once
 * per queue): the walks take no lock and allocate nothing. Results below
 * 0 follow the protocol: -252 exception, -253 stop and pass up, -254 break,
 * -255 stop with success, anything else an error that each walk meeting it
 * reports with the unit's name. */
#include "exec_walks.h"

#include "diagnostics_internal.h"
#include "entry_check.h"
#include "rux_kernel.h"

namespace {

/* The thread-box hook until the kind installs its slot. */
int no_thread_box_kind(unitptr) { return 0; }

} // namespace

namespace rux {

PinConversionFn pin_conversion_hook = nullptr;
UnitDebuggerFn unit_debugger_hook = nullptr;
ExecSlot thread_box_exec_hook = no_thread_box_kind;

} // namespace rux

namespace {

/* Returned for a pointer that is no unit; the record is never touched. */
constexpr int kInvalidUnit = -1;

const char *const kBreakOutsideLoop =
    "%S: illegal attempt to execute break_unit outside of loop (ignored)!\n";
const char *const kSubunitError =
    "%S: subunit %s: return value (%d)\n indicates error condition!\n";

bool is_unit(unitptr u) { return u != nullptr && u->self == u; }

/* Whether adapt and ctrl pass over u's queue: u is a thread box whose
 * thread runs its subunits now. The box's mutex, taken by the question,
 * orders the walk after the thread's restoring of the queue. */
bool queue_is_away(unitptr u) {
    return u->exec == rux::thread_box_exec_hook && rux_is_active_thread_box(u);
}

inline void convert_inputs(unitptr u) {
    if (u->flags & UNIT_USES_CONVERSION) rux::convert_fields(u->inp, u->ninp);
}

using rux::convert_outputs;
using rux::is_flow_code;

/* The slow gate of exec and adapt, for a unit with a gate bit set: true
 * when the unit is passed over (a handler outside a throw, a one-shot skip,
 * a disabled unit); otherwise the unit's trace level becomes current. */
bool passed_over(unitptr u, uint32_t skip_bit) {
    const uint32_t flags = u->flags;
    if (flags & UNIT_EXC_HANDLER) return true;
    if (flags & skip_bit) {
        u->flags &= ~skip_bit;
        return true;
    }
    if (flags & UNIT_DISABLED) return true;
    rux::set_trace_level(rux_trace_level_of(u));
    return false;
}

int adapt_walk(unitptr u) {
    error_checking(u, 1);
    if (!is_unit(u)) return kInvalidUnit;

    if ((u->flags & RUX_GATE_MASK) && passed_over(u, UNIT_SKIP_ADAPT)) return 0;
    convert_inputs(u);

    /* Subunits first, from the last back to the first. */
    for (unitptr s = queue_is_away(u) ? nullptr : u->last; s != nullptr; s = s->pred) {
        const int r = adapt_walk(s);
        if (r >= 0 || r == RUX_RC_STOP || r == RUX_RC_BREAK || r == RUX_RC_STOP_OK) continue;
        if (r == RUX_RC_THROWN) {
            rux_set_errunit(s);
            convert_outputs(u);
            return RUX_RC_THROWN;
        }
        rux_error(kSubunitError, "adapt_unit", s->name, r);
        rux::set_trace_level(0);
        return r;
    }

    const int r = u->adapt != nullptr ? u->adapt(u) : 0;
    if (r < 0) {
        if (r == RUX_RC_THROWN)
            rux_set_errunit(u);
        else if (!is_flow_code(r))
            rux_error("%S: unit %s: return value (%d)\n indicates error condition!\n", "adapt_unit",
                      u->name, r);
        convert_outputs(u);
        return r;
    }
    convert_outputs(u);
    rux::set_trace_level(0);
    return r;
}

/* Weighs one ctrl result of `who` (u itself or a subunit) inside u's walk:
 * errors are reported and passed over, flow codes passed over; true when an
 * exception ends the walk. */
bool ctrl_throws(unitptr u, unitptr who, const char *what, int r) {
    if (r == RUX_RC_THROWN) {
        rux_set_errunit(who);
        convert_outputs(u);
        return true;
    }
    if (r < 0 && !is_flow_code(r)) {
        rux_error("%S: %s %s: return value (%d)\n indicates error condition!\n", "ctrl_unit", what,
                  who->name, r);
        rux::set_trace_level(0);
    }
    return false;
}

int ctrl_walk(int mode, unitptr u) {
    error_checking(u, 4);
    if (!is_unit(u)) return kInvalidUnit;
    if (u->flags & UNIT_DISABLED) return 0;
    convert_inputs(u);
    rux::set_trace_level(rux_trace_level_of(u));

    /* Cancelling travels down the whole tree but only thread boxes act. */
    int r = 0;
    if (u->ctrl != nullptr && (mode != RUX_CTRL_CANCEL_THREADS || rux_is_thread_box(u)))
        r = u->ctrl(mode, u);
    if (ctrl_throws(u, u, "ctrl unit", r)) return RUX_RC_THROWN;

    for (unitptr s = queue_is_away(u) ? nullptr : u->first; s != nullptr; s = s->succ) {
        r = ctrl_walk(mode, s);
        if (ctrl_throws(u, s, "ctrl subunit", r)) return RUX_RC_THROWN;
    }
    convert_outputs(u);
    rux::set_trace_level(0);
    return r;
}

} // namespace

namespace rux {

/* Reruns every conversion of the pins of one side of a unit: fields in
 * order, the pins of each field from last to first. */
void convert_fields(field **fields, int count) {
    const rux::PinConversionFn convert = rux::pin_conversion_hook;
    if (convert == nullptr || fields == nullptr) return;
    for (int i = 0; i < count; ++i) {
        field *f = fields[i];
        if (f == nullptr || f->p == nullptr) continue;
        for (int k = f->np - 1; k >= 0; --k)
            if (f->p[k] != nullptr) convert(f->p[k], "*");
    }
}

/* The refusal of a unit that may not run on a thread box's thread. */
int refuse_in_thread_box(unitptr u) {
    const int r = rux_throw("thread:badop",
                            "illegal attempt to execute subunit in thread: \n   subunit %s is not "
                            "thread-safe! \n",
                            u->name);
    /* After the throw, which clears the failing unit, so that this unit
     * and not its box is the one recorded. */
    rux_set_errunit(u);
    return r;
}

/* The part of exec before the slot for a unit that has a gate bit set or
 * converts types: exec's result when it ends here, else kRunSlot. */
int exec_before_slot(unitptr u, HostBox *box) {
    if (u->flags & RUX_GATE_MASK) {
        if (passed_over(u, UNIT_SKIP_EXEC)) return 0;
        if (u->dbx != 0 && rux::unit_debugger_hook != nullptr) {
            const int r = rux::unit_debugger_hook(u);
            rux::set_trace_level(0);
            return r;
        }
    }
    if (!(u->flags & UNIT_THREAD_SAFE) && host_is_box(u, box)) return refuse_in_thread_box(u);
    if (u->flags & UNIT_USES_CONVERSION) convert_fields(u->inp, u->ninp);
    return kRunSlot;
}

int exec_walk_fully(unitptr u, HostBox *box) {
    if (!entry_check_passes(u, 0)) return -1; /* no unit: its record is not touched */

    const uint32_t flags = u->flags;
    if ((flags & (RUX_GATE_MASK | UNIT_USES_CONVERSION)) != 0) {
        const int r = exec_before_slot(u, box);
        if (r != kRunSlot) return r;
    } else if (!(flags & UNIT_THREAD_SAFE) && host_is_box(u, box)) {
        return refuse_in_thread_box(u);
    }
    return exec_after_slot(u, u->exec != nullptr ? u->exec(u) : 0);
}

/* A negative result of the unit's own exec slot. */
int exec_own_failure(unitptr u, int r) {
    if (r == RUX_RC_THROWN) rux_set_errunit(u);
    if (is_flow_code(r)) {
        convert_outputs(u); /* the subunits do not run */
        return r;
    }
    error_msg(34, "exec_unit_self", 0, nullptr);
    rux::set_trace_level(0);
    return r;
}

namespace {

/* Units into a queue walk after which the queue counts as long: about as
 * many as a core's own cache holds the records of. */
constexpr long kLongQueue = 2048;
/* How many units ahead the walk of a long queue asks for memory: enough to
 * keep as many requests in flight as a core can have. */
constexpr uintptr_t kAhead = 8;

/* The next unit's record is asked for while this one runs: in a long
 * queue it would otherwise arrive only when needed. */
[[gnu::always_inline]] inline void prefetch_next(unitptr s) {
    /* the last unit has no successor: the addresses are formed as integers,
     * since no offset may be applied to a null pointer */
    const uintptr_t next = reinterpret_cast<uintptr_t>(s->succ);
    __builtin_prefetch(reinterpret_cast<const char *>(next));
    __builtin_prefetch(reinterpret_cast<const char *>(next + 64));
    __builtin_prefetch(reinterpret_cast<const char *>(next + 128));
}

/* Where the step from a to b, repeated kAhead times more, leads; an
 * address as an integer, since a guess may lie anywhere. */
inline uintptr_t far_ahead(const void *a, const void *b) {
    const uintptr_t from = reinterpret_cast<uintptr_t>(a), to = reinterpret_cast<uintptr_t>(b);
    return to + kAhead * (to - from);
}

/* In a long queue, whose memory no cache holds, the walk waits on memory
 * unless it asks for it many units ahead; the processor's own prefetching
 * stops at every page boundary. The creation functions lay out the records
 * of units made one after another at even steps, and likewise the blocks
 * of their fields and pins: the step from s to the next unit, record and
 * block, is taken to go on, and the memory kAhead steps further is asked
 * for. A wrong guess costs a wasted hint, never a fault. */
[[gnu::always_inline]] inline void prefetch_far(unitptr s) {
    const unitptr next = s->succ;
    if (next == nullptr) return;
    const uintptr_t record = far_ahead(s, next);
    for (uintptr_t at : {record, record + 64, record + 128})
        __builtin_prefetch(reinterpret_cast<const char *>(at));
    const uintptr_t parts = far_ahead(s->inp, next->inp);
    for (uintptr_t at : {parts, parts + 64, parts + 128, parts + 192})
        __builtin_prefetch(reinterpret_cast<const char *>(at));
}

/* Where the queue walk stands after a subunit's negative result: whether
 * it goes on, after which unit (a handler that took an exception) and with
 * which last result; else the queue's result. */
struct QueueStep {
    unitptr at;
    int r;
    bool go_on;
};

/* The queue's answer to subunit s's negative result r, out of line. */
[[gnu::noinline]] QueueStep queue_failure(unitptr u, unitptr s, int r) {
    if (r == RUX_RC_THROWN) {
        unitptr handler = nullptr;
        rux_set_errunit(u);
        r = rux::run_exception_handlers(s, &handler);
        if (handler == nullptr) return {s, RUX_RC_THROWN, false};
        /* Normal execution goes on after the handler, with its result. */
        s = handler;
        if (r >= 0) return {s, r, true};
    }
    switch (r) {
        case RUX_RC_BREAK:
            rux_error(kBreakOutsideLoop, "exec_unit");
            /* An ignored break is no result of the container: passing it up
             * would report it again or end a loop further out. */
            return {s, 0, true};
        case RUX_RC_STOP_OK:
            return {s, 0, false};
        case RUX_RC_STOP:
            return {s, RUX_RC_STOP, false};
        default:
            rux_error(kSubunitError, "exec_unit", s->name, r);
            rux::set_trace_level(0);
            return {s, r, false};
    }
}

/* Runs subunit s of u's queue, leaving the last result in r: false when
 * the queue ends with it. s becomes the handler that took an exception,
 * for the walk to go on after it. */
[[gnu::always_inline]] inline bool run_subunit(unitptr u, unitptr &s, int &r, HostBox *box) {
    r = exec_walk(s, box);
    if (r < 0) [[unlikely]] {
        const QueueStep step = queue_failure(u, s, r);
        r = step.r;
        if (!step.go_on) return false;
        s = step.at;
    }
    return true;
}

} // namespace

/* The queue part of exec: subunits in order, keeping the last result. The
 * first kLongQueue units ask for the next record only; beyond, the walk
 * asks far ahead. */
int exec_queue(unitptr u, int r) {
    HostBox box(u);
    unitptr s = u->first;
    for (long left = kLongQueue; s != nullptr && left > 0; s = s->succ, --left) {
        prefetch_next(s);
        if (!run_subunit(u, s, r, &box)) return r;
    }
    for (; s != nullptr; s = s->succ) {
        prefetch_far(s);
        if (!run_subunit(u, s, r, &box)) return r;
    }
    return r;
}

int run_exception_handlers(unitptr failed, unitptr *resume) {
    *resume = nullptr;
    unitptr h = failed->succ;
    while (h != nullptr && !rux_is_exception_handler(h)) h = h->succ;
    while (h != nullptr) {
        /* Lifting the mark lets the handler through its own gate. */
        h->flags &= ~UNIT_EXC_HANDLER;
        const int r = exec_walk(h, nullptr);
        h->flags |= UNIT_EXC_HANDLER;
        if (r != RUX_RC_THROWN) {
            rux_clear_exception();
            *resume = h;
            return r;
        }
        h = h->succ;
        if (h != nullptr && !rux_is_exception_handler(h)) break;
    }
    return RUX_RC_THROWN;
}

} // namespace rux

extern "C" {

int exec_unit(unitptr u) { return rux::exec_walk(u, nullptr); }
int adapt_unit(unitptr u) { return adapt_walk(u); }
int ctrl_unit(int mode, unitptr u) { return ctrl_walk(mode, u); }
int init_unit(unitptr u) { return ctrl_walk(INIT, u); }
int clr_unit(unitptr u) { return ctrl_walk(W_CLEAR, u); }

unitptr skip_exec_of(unitptr u) {
    if (is_unit(u)) u->flags |= UNIT_SKIP_EXEC;
    return u;
}

unitptr skip_adapt_of(unitptr u) {
    if (is_unit(u)) u->flags |= UNIT_SKIP_ADAPT;
    return u;
}

void rux_do_all_input_type_conversions(unitptr u) {
    if (is_unit(u)) rux::convert_fields(u->inp, u->ninp);
}

void rux_do_all_output_type_conversions(unitptr u) {
    if (is_unit(u)) rux::convert_fields(u->out, u->nout);
}

} // extern "C"
