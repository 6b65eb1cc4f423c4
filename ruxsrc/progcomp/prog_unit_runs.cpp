/* Runs of scripted units: exec, adapt and ctrl of the unit, its method subunits and public calls, under the scripted-unit mutex.
 *
 * A run binds the pins (rux_begin_prog), runs one entry of the program,
 * unbinds them (rux_end_prog) and turns a pending script exception into a
 * unit exception. exec and public calls push a cancellation cleanup, so a
 * cancelled thread box leaves the mutex free. */
#include <pthread.h>

#include <array>
#include <string>
#include <utility>

#include "progcomp/prog_unit_internal.h"
#include "rux_units.h"

using namespace progunit;

namespace {

const char *const kNested =
    "%S: a scripted unit cannot run while another one runs on this thread! [ignored]\n";

/* The unit result of a run that ended with status. */
int result_of(prog_data *prog) {
    if (prog->status != RUX_RC_THROWN) return prog->status;
    const std::string type = rux_prog_errtype() != nullptr ? rux_prog_errtype() : "";
    const std::string text = rux_prog_errtext() != nullptr ? rux_prog_errtext() : "";
    return rux_throw(type.c_str(), "%s", text.c_str());
}

/* Runs entry label of the main program with the pins bound. */
int run_main(prog_data *prog, int label, bool cancellable) {
    rux_begin_prog(0, prog);
    if (cancellable) {
        pthread_cleanup_push(cleanup_prog, prog);
        ExecuteInstructions(label, prog);
        pthread_cleanup_pop(0);
    } else {
        ExecuteInstructions(label, prog);
    }
    rux_end_prog(0, prog);
    return result_of(prog);
}

bool refused_on_this_thread(const char *routine) {
    if (!this_thread_runs()) return false;
    rux_error(kNested, routine);
    return true;
}

int call_public_function(int n, int state, int *status, unitptr u) {
    if (u == nullptr || u->self != u) {
        if (state != 0 && !is_not_unit(reinterpret_cast<unitptr>(static_cast<intptr_t>(state))))
            rux_error("prog subunit \"%s\" is operator: cannot be used as callback! \n",
                      reinterpret_cast<unitptr>(static_cast<intptr_t>(state))->name);
        else
            rux_error("illegal call of prog subunit! \n");
        return 0;
    }
    prog_data *prog = prog_of(u);
    prog_method_t *m = method_of(prog, n);
    if (m == nullptr || refused_on_this_thread("prog_unit")) return 0;
    unitptr own = m->unit;
    lock_runs();
    if (unitptr caller = rux_caller_of_method()) m->unit = caller;
    rux_begin_prog(0, prog);
    rux_begin_prog(n, prog);
    pthread_cleanup_push(cleanup_prog, prog);
    CallPublicFunction(state, n, prog);
    pthread_cleanup_pop(0);
    rux_end_prog(n, prog);
    rux_end_prog(0, prog);
    rux_init_prog_interface0(own, n, prog);
    rux_omit_next_copy_for_method();
    /* the exception is read while the program is still the current one */
    if (status != nullptr) *status = prog->status == RUX_RC_THROWN ? result_of(prog) : prog->status;
    unlock_runs();
    return 0;
}

template <int N>
int exec_method(unitptr u) {
    int status = 0;
    call_public_function(N, 0, &status, u);
    return status == RUX_RC_THROWN ? RUX_RC_THROWN : 0;
}

/* An operator method is called by the operator driver with a state word
 * first; the slot is stored with the plain exec type. */
template <int N>
int exec_iterator(int state, unitptr u) {
    return call_public_function(N, state, nullptr, u);
}

int exec_iterator_unit(int state, unitptr u) {
    (void)state;
    (void)u;
    return 0;
}

template <int... N>
constexpr std::array<ExecSlot, sizeof...(N) + 1> functions(std::integer_sequence<int, N...>) {
    return {nullptr, exec_method<N + 1>...};
}

template <int... N>
std::array<ExecSlot, sizeof...(N) + 1> iterators(std::integer_sequence<int, N...>) {
    return {reinterpret_cast<ExecSlot>(reinterpret_cast<void (*)()>(exec_iterator_unit)),
            reinterpret_cast<ExecSlot>(reinterpret_cast<void (*)()>(exec_iterator<N + 1>))...};
}

const auto kFunctions = functions(std::make_integer_sequence<int, kMaxMethodSlots - 1>());
const auto kIterators = iterators(std::make_integer_sequence<int, kMaxMethodSlots - 1>());

} // namespace

namespace progunit {

ExecSlot apExecFunction[kMaxMethodSlots];
ExecSlot apExecIterator[kMaxMethodSlots];

[[maybe_unused]] const bool kSlotsFilled = [] {
    for (int i = 0; i < kMaxMethodSlots; ++i) {
        apExecFunction[i] = kFunctions[i];
        apExecIterator[i] = kIterators[i];
    }
    return true;
}();

void cleanup_prog(void *prog) {
    rux_end_prog(0, static_cast<prog_data *>(prog));
    unlock_runs();
}

} // namespace progunit

extern "C" {

int exec_prog_unit(unitptr u) {
    prog_data *prog = prog_of(u);
    if (prog == nullptr || refused_on_this_thread("prog_unit")) return 0;
    lock_runs();
    const int result = run_main(prog, PROG_LABEL_EXEC, true);
    unlock_runs();
    return result;
}

int adapt_prog_unit(unitptr u) {
    prog_data *prog = prog_of(u);
    if (prog == nullptr || refused_on_this_thread("prog_unit")) return 0;
    lock_runs();
    const int result = run_main(prog, PROG_LABEL_ADAPT, false);
    unlock_runs();
    return result;
}

int ctrl_prog_unit(int mode, unitptr u) {
    prog_data *prog = prog_of(u);
    if (prog == nullptr) return 0;
    /* a program runs (or is being made) on this thread: the call is dropped */
    const bool own = this_thread_runs();
    if (!own) lock_runs();
    if (own || guCurrentProgHost != nullptr) {
        if (TRACE_ON) rux_printf("suppressed prog_unit ctrl-call (mode=%d)\n", mode);
        if (!own) unlock_runs();
        return 0;
    }
    rux_begin_prog(0, prog);
    ctrl_prog_objects(mode, prog);
    int result = 0;
    if (mode == RUX_CTRL_REDRAW_OWN || mode == RUX_CTRL_ATTACH_WINDOW || mode == W_REDRAW) {
        unitptr hidden = guCurrentProgHost;
        if (hidden != nullptr) {
            const uint32_t flags = hidden->flags;
            hidden->flags &= ~UNIT_DISABLED;
            ctrl_unit(mode, hidden);
            hidden->flags = flags;
        }
        rux_end_prog(0, prog);
    } else if (mode == RESET || mode == INIT) {
        ExecuteInstructions(mode == RESET ? PROG_LABEL_RESET : PROG_LABEL_INIT, prog);
        rux_end_prog(0, prog);
        result = result_of(prog);
    } else {
        rux_end_prog(0, prog);
    }
    unlock_runs();
    return result;
}

int exec_dummy_prog_unit(unitptr u) {
    prog_unit_rec *rec = record_of(u);
    rux_warning("%S: unable to execute prog_unit!\nDiagnostics: program was not translated!\n%s\n",
                "prog_unit", rec != nullptr && rec->diagnostics != nullptr ? rec->diagnostics : "");
    return 0;
}

} // extern "C"
