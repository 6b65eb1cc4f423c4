/* Counting loops: for_op and virtual_for_op run their operands a counted number of times.
 *
 * The inner operands follow the loop in its host's queue; a virtual_for_op
 * also repeats outer operands, the units after its host in the host's own
 * queue. The count is read again before every pass, so an operand may change
 * it; the counter is kept as a 64-bit integer and written to the float
 * output each pass, so that counts beyond the float's integer range end.
 * Whatever ends a loop (its count, a break, an error, a user break, the
 * cancellation of its thread), its operands are left marked as done. */
#include <pthread.h>

#include <cstdint>
#include <cstring>

#include "kernel/exec_walks.h"
#include "rux_units.h"
#include "units_internal.h"

namespace {

/* How a loop treats its operands in each pass. */
enum class Pass {
    kExec,      /* exec each operand                                  */
    kExecAdapt, /* exec each, then adapt them from the last back      */
    kAdapt,     /* adapt from the last back; no cancellation, no idle */
};

const char *const kOuterInBoxExec =
    "illegal attempt to execute from within thread_box \noperands at outer level (subunit %s "
    "within %s)! \n";
const char *const kOuterInBoxAdapt =
    "illegal attempt to adapt from within thread_box \noperands at outer level (subunit %s "
    "within %s)! \n";

/* The first pin of a unit's first input or output field, or NULL. Its data
 * address is read at each use: a join may move it while the loop runs. */
pin *first_pin(field **fields, int count) {
    if (fields == nullptr || count < 1 || fields[0] == nullptr || fields[0]->np < 1) return nullptr;
    return fields[0]->p[0];
}

void write_counter(pin *p, int64_t counter) {
    if (p != nullptr && p->adr != nullptr)
        *static_cast<float *>(p->adr) = static_cast<float>(counter);
}

/* The count test, with the count as it is now. */
bool more_passes(const pin *count, int64_t counter) {
    return count != nullptr && count->adr != nullptr &&
           static_cast<double>(counter) <
               static_cast<double>(*static_cast<const float *>(count->adr));
}

/* Cancellation points serve the thread boxes, which cancel only their own
 * threads: a loop on the main thread skips them. */
inline void cancellation_point(bool cancellable) {
    if (cancellable) pthread_testcancel();
}

/* Adapts the operands from `from` back to `first`; the first negative
 * result ends the walk when asked to stop at one. */
int adapt_back(unitptr first, unitptr from, bool cancellable, bool stop_on_failure) {
    for (unitptr s = from; s != nullptr; s = s->pred) {
        cancellation_point(cancellable);
        const int r = adapt_unit(s);
        if (r < 0 && stop_on_failure) return r;
        if (s == first) break;
    }
    return 0;
}

/* The last of the n operands from first on, or of fewer where the queue ends. */
unitptr last_operand(unitptr first, int n) {
    unitptr last = first;
    for (int k = 1; k < n && last->succ != nullptr; ++k) last = last->succ;
    return last;
}

/* One exec pass over a group of n operands from first on, in the queue of
 * the host that box answers for: the first negative result ends it and is
 * returned. Each operand goes the kernel's exec walk, inlined here; the
 * cancellation points are kept or left out when the loop is made, not
 * asked for at each operand. */
template <Pass how, bool cancellable>
[[gnu::always_inline]] inline int exec_group(unitptr first, int n, rux::HostBox *box) {
    unitptr last = nullptr;
    for (unitptr s = first; s != nullptr && n > 0; s = s->succ, --n) {
        cancellation_point(cancellable);
        const int r = rux::exec_walk(s, box);
        if (r < 0) [[unlikely]] {
            if (how == Pass::kExecAdapt) adapt_back(first, s, cancellable, false);
            return r;
        }
        last = s;
    }
    if (how == Pass::kExecAdapt && last != nullptr) adapt_back(first, last, cancellable, false);
    return 0;
}

/* One pass over a group of n operands from first on: the first negative
 * result ends it and is returned. */
template <Pass how, bool cancellable>
[[gnu::always_inline]] inline int run_group(unitptr first, int n, rux::HostBox *box) {
    if (first == nullptr || n <= 0) return 0;
    if constexpr (how == Pass::kAdapt)
        return adapt_back(first, last_operand(first, n), false, true);
    else
        return exec_group<how, cancellable>(first, n, box);
}

bool converts(unitptr u) { return u != nullptr && (u->flags & UNIT_USES_CONVERSION); }

/* What the passes of one exec of a loop work on, read once before them. */
struct LoopState {
    unitptr inner, outer, host; /* the operand groups and the loop's host */
    int n, m;                   /* their sizes                            */
    pin *count, *counter;       /* the count input and the counter output */
    bool cancellable;           /* on a thread that may be cancelled      */
    rux::HostBox inner_box, outer_box;
};

/* The outer operands' part of a pass of a virtual_for_op, between its
 * host's conversions. Out of line: the plain loop's operand walk then has
 * the registers to itself. */
template <Pass how, bool cancellable>
[[gnu::noinline]] int run_outer_group(LoopState &st) {
    if (converts(st.host)) rux_do_all_output_type_conversions(st.host);
    const int r = run_group<how, cancellable>(st.outer, st.m, &st.outer_box);
    if (r >= 0 && st.n > 0 && converts(st.host)) rux_do_all_input_type_conversions(st.host);
    return r;
}

/* The passes of a loop, made once with cancellation points and once
 * without. Kept apart from the set-up, so that the operand walk keeps its
 * values in registers; what a pass needs once is read from st. */
template <Pass how, bool cancellable>
[[gnu::noinline]] int run_passes(LoopState &st) {
    /* What every pass reads is copied out of st: the boxes' addresses are
     * passed on, so the compiler would read st again after every call. */
    pin *const count = st.count;
    pin *const counter_pin = st.counter;
    const unitptr inner = st.inner;
    const int n = st.n;
    const bool has_outer = st.m > 0;
    rux::HostBox *const inner_box = &st.inner_box;
    int64_t counter = 0;
    write_counter(counter_pin, counter);
    while (more_passes(count, counter)) {
        cancellation_point(cancellable);
        if (rux_usrbreak != nullptr && rux_usrbreak() != 0) [[unlikely]]
            return RUX_RC_STOP_OK;
        if (how != Pass::kAdapt) rux::service_loop_idle_tasks();
        /* Only readers of the counter have converted copies to refresh. */
        if (counter_pin != nullptr && counter_pin->rdr != nullptr) [[unlikely]]
            do_type_conversions(counter_pin, "*");
        int r = run_group<how, cancellable>(inner, n, inner_box);
        if (r >= 0 && has_outer) [[unlikely]]
            r = run_outer_group<how, cancellable>(st);
        if (r < 0) [[unlikely]]
            return r == RUX_RC_BREAK ? 0 : r;
        write_counter(counter_pin, ++counter);
    }
    return 0;
}

template <Pass how>
int run_loop(unitptr u) {
    /* Both skips are cleared, also where only exec runs: every way out of
     * the loop sets both again, and an operand without skip bits passes the
     * exec walk's gate with a single flag test. */
    const uint32_t cleared = UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT;
    const int n = u->nops;
    unitptr inner = u->succ;
    if (n > 0) {
        if (inner == nullptr) rux::warn_no_successor("for_op");
        rux::clear_operand_flags(inner, n, cleared);
    }
    rux::OperandMarks marks(inner, n);

    const int m = u->nops2;
    unitptr host = u->host;
    unitptr outer = nullptr;
    if (m > 0) {
        outer = host != nullptr ? host->succ : nullptr;
        if (outer == nullptr) rux::warn_no_successor("for_op");
        marks.set_outer(outer, m);
        if (rux_is_thread_box(host))
            return rux_throw("thread:badop",
                             how == Pass::kAdapt ? kOuterInBoxAdapt : kOuterInBoxExec, u->name,
                             host->name);
        rux::clear_operand_flags(outer, m, cleared);
    }

    LoopState st{inner,
                 outer,
                 host,
                 n,
                 m,
                 first_pin(u->inp, u->ninp),
                 first_pin(u->out, u->nout),
                 how != Pass::kAdapt && !rux_is_main_thread(),
                 rux::HostBox(host),
                 rux::HostBox(host != nullptr ? host->host : nullptr)};
    return st.cancellable ? run_passes<how, true>(st) : run_passes<how, false>(st);
}

bool valid(unitptr u) { return rux::is_unit(u); }

} // namespace

namespace rux {

void warn_no_successor(const char *routine) {
    error_msg(1, routine, 0, " no successor to iterate!\n");
}

} // namespace rux

extern "C" {

int exec_for_op(unitptr u) { return valid(u) ? run_loop<Pass::kExec>(u) : 0; }
int exec_for_op1(unitptr u) { return valid(u) ? run_loop<Pass::kExecAdapt>(u) : 0; }
int adapt_for_op(unitptr u) { return valid(u) ? run_loop<Pass::kAdapt>(u) : 0; }

int ctrl_for_op(int mode, unitptr u) {
    if (valid(u) && (mode == INIT || mode == I_USER || mode == RESET))
        write_counter(first_pin(u->out, u->nout), 0);
    return 0;
}

unitptr for_op_1(int n, int m, float count, const char *options, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "for_op", 1, nullptr);
        return nullptr;
    }
    unitptr u = primitive_unit(1, 1, 1, 1, host);
    if (u == nullptr) {
        error_msg(30, "for_op", 1, nullptr);
        return nullptr;
    }
    u->nops = rux::operand_count(n);
    u->nops2 = rux::operand_count(m);
    u->exec = exec_for_op;
    u->ctrl = ctrl_for_op;
    u->flags |= UNIT_THREAD_SAFE;
    pin *count_pin = first_pin(u->inp, u->ninp);
    if (count_pin != nullptr && count_pin->adr != nullptr)
        *static_cast<float *>(count_pin->adr) = count;
    /* Option fields over the letters "aA"; any other field is passed over. */
    const char *text = options;
    for (;;) {
        const char *at = rux_options(text, "aA", nullptr, nullptr, nullptr, nullptr, nullptr);
        if (at == nullptr || *at == '\0') break;
        if (*at == 'a') u->exec = exec_for_op1;
        if (*at == 'A') u->adapt = adapt_for_op;
        text = at + 1;
    }
    label(u, "for_op");
    return u;
}

unitptr for_op(int n, float count, const char *options, unitptr host) {
    return for_op_1(n, 0, count, options, host);
}

unitptr virtual_for_op(int n, int m, float count, const char *options, unitptr host) {
    unitptr u = for_op_1(n, m, count, options, host);
    if (u != nullptr) label(u, "virtual_for_op");
    return u;
}

int rux_is_virtual_for_op(unitptr u) {
    return valid(u) && u->nops2 != 0 && u->ctrl == ctrl_for_op ? 1 : 0;
}

} // extern "C"
