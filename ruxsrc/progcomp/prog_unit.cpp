/* The scripted unit prog_unit: construction from a program text, its method subunits, its queries and the run mutex.
 *
 * The compiler keeps pointers to the unit being made (the program record's
 * unit, class objects that draw into it), so the constructor first makes an
 * empty placeholder and afterwards moves the real unit, made from the
 * program's pin formats, into that placeholder's record. The compiler shares
 * the executor's process-wide state with running programs, so a construction
 * holds the scripted-unit mutex from compilation until the pins are bound. */
#include <pthread.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "progcomp/comp_internal.h"
#include "progcomp/prog_unit_internal.h"
#include "rux_units.h"
#include "units/units_internal.h"

namespace progunit {

unitptr guCurrentlyCreatedProgUnit = nullptr;
unitptr guCurrentProgHost = nullptr;
unitptr guCurrentProgMethod = nullptr;
int giProgErrors = 0;

namespace {

pthread_mutex_t sThreadProgAccess = PTHREAD_MUTEX_INITIALIZER;
thread_local int tiHoldsRuns = 0; /* this thread holds sThreadProgAccess */

const char *const kUntranslated = "%S:\n unable to translate program of prog_unit:\n%s\n";
const char *const kInsideRun =
    "%S: cannot make a prog_unit while a scripted unit runs on this thread!\n";
const char *const kFailedUnit = "failed to created unit!\n";

/* Frees an array of owned texts. */
void free_formats(char **formats, int n) {
    for (int i = 0; formats != nullptr && i < n; ++i) free(formats[i]);
    free(formats);
}

/* The interface code: "....", at most five characters of code over it, '.'
 * where the size is 0, upper case where it is negative. */
std::string interface_code(const char *code, const int sizes[4]) {
    char c[6] = "....";
    for (int k = 0; code != nullptr && k < 5 && code[k] != '\0'; ++k) c[k] = code[k];
    for (int k = 0; k < 4; ++k) {
        if (sizes[k] == 0)
            c[k] = '.';
        else if (sizes[k] < 0)
            c[k] = static_cast<char>(toupper(static_cast<unsigned char>(c[k])));
    }
    return std::string(c, 4);
}

/* Moves the unit made from the pin formats into the placeholder's record,
 * which keeps its place in the host's queue. */
void relocate_into_placeholder(unitptr made, unitptr placeholder) {
    unqueue(made);
    def_unittype copy = *made;
    copy.self = placeholder;
    copy.host = placeholder->host;
    copy.pred = placeholder->pred;
    copy.succ = placeholder->succ;
    copy.first = copy.last = nullptr;
    *placeholder = copy;
    for (int i = 0; i < placeholder->ninp; ++i) placeholder->inp[i]->u = placeholder;
    for (int i = 0; i < placeholder->nout; ++i) placeholder->out[i]->u = placeholder;
    made->inp = made->out = nullptr; /* the fields belong to the placeholder now */
    made->ninp = made->nout = 0;
    made->vq = made->vcur = nullptr;
    rm_u(made);
}

void free_record(prog_unit_rec *rec) {
    if (rec == nullptr) return;
    free_prog_data(rec->prog);
    free(rec->diagnostics);
    free(rec);
}

} // namespace

void lock_runs() {
    pthread_mutex_lock(&sThreadProgAccess);
    tiHoldsRuns = 1;
}

void unlock_runs() {
    tiHoldsRuns = 0;
    pthread_mutex_unlock(&sThreadProgAccess);
}

bool this_thread_runs() { return tiHoldsRuns != 0; }

/* The method units recognise prog units and re-bind them after a call. */
[[maybe_unused]] const bool kHooksInstalled = [] {
    rux::is_prog_unit_hook = rux_is_prog_unit;
    rux::finish_prog_hook = rux_finish_prog;
    return true;
}();

unitptr make_unit_for_method(int i, prog_data *prog, unitptr host) {
    int n_in = 0, n_out = 0;
    char **in = rux_inpdesc_of(i, &n_in, prog);
    char **out = rux_outdesc_of(i, &n_out, prog);
    unitptr u = primitive_unit3(n_in, const_cast<const char **>(in), n_out,
                                const_cast<const char **>(out), host);
    free_formats(in, n_in);
    free_formats(out, n_out);
    if (u == nullptr) rux_error(kFailedUnit);
    return u;
}

} // namespace progunit

using namespace progunit;

extern "C" {

unitptr prog_unit(int nx, int ny, int nz, int nt, const char *code, char *source, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "prog_unit", 7, nullptr);
        return nullptr;
    }
    if (this_thread_runs()) {
        rux_error(kInsideRun, "prog_unit");
        return nullptr;
    }
    auto *rec = static_cast<prog_unit_rec *>(calloc(1, sizeof(prog_unit_rec)));
    if (rec == nullptr) return nullptr;
    const int sizes[4] = {nx, ny, nz, nt};
    const std::string interface = interface_code(code, sizes);
    giProgErrors = 0;

    lock_runs();
    unitptr hidden = void_unit(0, 0, host);
    unitptr placeholder = primitive_unit(0, 0, host);
    if (hidden == nullptr || placeholder == nullptr) {
        if (hidden != nullptr) remove_unit(hidden);
        if (placeholder != nullptr) remove_unit(placeholder);
        unlock_runs();
        free(rec);
        return nullptr;
    }
    guCurrentProgHost = hidden;
    guCurrentlyCreatedProgUnit = placeholder;
    prog_set_rux_instruction(rux_instruction);

    prog_data *prog = CompileProgram(source, interface.c_str(), nx, ny, nz, nt, nullptr);
    rec->prog = prog;
    if (prog != nullptr) prog->unit = placeholder;
    const char *errors = prog != nullptr ? CompilationErrors(prog) : "out of memory";
    const bool failed = errors != nullptr;
    if (failed) {
        rec->diagnostics = rux_tail_of_str(errors, "...<skipping source>...", 20);
        rux_warning(kUntranslated, "prog_unit", rec->diagnostics);
        giProgErrors = 1;
    }

    unitptr made = make_unit_for_method(0, prog, host);
    if (made == nullptr) {
        remove_unit(hidden);
        guCurrentProgHost = nullptr;
        remove_unit(placeholder);
        guCurrentlyCreatedProgUnit = nullptr;
        unlock_runs();
        free_record(rec);
        return nullptr;
    }
    relocate_into_placeholder(made, placeholder);
    unitptr u = placeholder;
    if (!failed) {
        rux_change_host(hidden, u);
        hidden->flags |= UNIT_DISABLED;
    } else {
        remove_unit(hidden);
    }
    guCurrentProgHost = nullptr;

    u->vq = reinterpret_cast<vqueue *>(rec);
    u->vcur = nullptr;
    const int n_methods = prog != nullptr ? prog->n_methods : 1;
    if (n_methods > 1) {
        rux_indicate_export_of_methods(u);
        return_unit(u);
    }
    for (int i = 1; i < n_methods; ++i) {
        prog_method_t *m = prog->methods[i];
        unitptr s = make_unit_for_method(i, prog, u);
        if (s == nullptr) continue; /* the method gets no subunit and is never used */
        rux_name_unit(m->name, s);
        s->vq = u->vq;
        if (failed) {
            s->exec = exec_dummy_prog_unit;
            continue;
        }
        if (i == 1) s->remove = protect_shared_references;
        rux_init_prog_interface(s, i, prog);
        if ((m->flags & 1) != 0) {
            s->exec = apExecIterator[i];
            s->nops = 1;
        } else {
            s->exec = apExecFunction[i];
        }
    }
    if (!failed) create_input_buffers(prog);

    if (!failed) {
        u->exec = exec_prog_unit;
        u->adapt = adapt_prog_unit;
        u->ctrl = ctrl_prog_unit;
        rux_init_prog_interface(u, 0, prog);
        u->load = load_prog_unit;
        u->save = save_prog_unit;
        u->remove = remove_prog_unit;
        if (prog->is_exception_handler != 0) rux_mark_as_exception_handler(u);
    } else {
        u->exec = exec_dummy_prog_unit;
        free_prog_data(rec->prog);
        rec->prog = nullptr;
        u->load = skip_prog_data;
        u->remove = remove_untranslated_prog_unit;
    }
    label(u, "prog_unit");
    if (rec->prog != nullptr) rec->prog->unit_name = u->name;
    u->flags |= UNIT_THREAD_SAFE;
    unlock_runs();
    ctrl_unit(INIT, u);
    guCurrentlyCreatedProgUnit = nullptr;
    return u;
}

int rux_is_prog_unit(unitptr u) {
    return u != nullptr && u->self == u && u->remove == remove_prog_unit ? 1 : 0;
}

int checkmem3(int unused, unitptr u) {
    (void)unused;
    return rux_is_prog_unit(u);
}

int rux_is_virtual_prog_op(unitptr u) {
    if (!rux_is_prog_unit(u)) return 0;
    prog_method_t *m = method_of(prog_of(u), 0);
    return m != nullptr && (m->flags & 2) != 0 ? 1 : 0;
}

prog_data *rux_get_prog_data(unitptr u) { return u != nullptr ? rux_prog_data_of(u) : nullptr; }

prog_data *rux_prog_data_of(unitptr u) {
    auto *rec = reinterpret_cast<prog_unit_rec *>(u->vq);
    return rec != nullptr ? rec->prog : nullptr;
}

int rux_prog_errors(void) { return giProgErrors; }
unitptr rux_currently_created_prog_unit(void) { return guCurrentlyCreatedProgUnit; }
unitptr rux_prog_host(void) { return guCurrentProgHost; }
unitptr rux_current_method_unit(void) { return guCurrentProgMethod; }
unitptr rux_my_prog_unit(void) { return gpProgData != nullptr ? gpProgData->unit : nullptr; }

int num_prog_methods_of(prog_data *prog) { return prog != nullptr ? prog->n_methods : 0; }

int num_inputs_of(int method, prog_data *prog) {
    prog_method_t *m = method_of(prog, method);
    return m != nullptr ? m->n_inputs : 0;
}

int num_outputs_of(int method, prog_data *prog) {
    prog_method_t *m = method_of(prog, method);
    return m != nullptr ? m->n_outputs : 0;
}

const char *name_of_prog_method(int method, prog_data *prog) {
    prog_method_t *m = method_of(prog, method);
    return m != nullptr ? m->name : nullptr;
}

} // extern "C"
