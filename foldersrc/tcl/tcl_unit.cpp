/* The unit tcl_prog: its construction from a script, exec of the main part, method and iterator subunits, ctrl, saved data and removal.
 *
 * The unit and its method subunits share one record in their vq field.
 * Every entry runs only on the thread that made the interpreter: another
 * thread gets the exception "thread:badop" from exec and methods, and ctrl
 * there does nothing. */
#include <X11/Xlib.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "rux_x11.h"
#include "tcl_unit.h"

namespace {

using ExecSlot = int (*)(unitptr);

// Gives back what rux_throw returns, so that an exec function can end with it as its own result.
int refuse_thread(unitptr u) {
    return rux_throw("thread:badop",
                     "tcl_prog \"%s\": its Tcl interpreter belongs to another thread!\n", u->name);
}

/* One field descriptor per group: "f5", "s3", or "t20" once per text pin. */
std::vector<std::string> descriptors(const std::vector<TclGroup> &groups) {
    std::vector<std::string> specs;
    for (const TclGroup &g : groups) {
        // Three text pins give the single descriptor "t20t20t20", which keeps them one group; a
        // float vector of five gives "f5".
        if (g.type == 't') {
            std::string s;
            for (int j = 0; j < g.pins; ++j) s += "t20";
            specs.push_back(s);
        } else {
            specs.push_back(std::string(1, g.type) + std::to_string(g.pins));
        }
    }
    return specs;
}

// The char pointers refer into the strings of in and out. Both string vectors are complete before
// the first pointer is taken and live until primitive_unit3 returns, so keep that order.
unitptr unit_for(const TclMethod *m, unitptr host) {
    const std::vector<std::string> in = descriptors(m->inputs), out = descriptors(m->outputs);
    std::vector<const char *> in_c, out_c;
    for (const std::string &s : in) in_c.push_back(s.c_str());
    for (const std::string &s : out) out_c.push_back(s.c_str());
    return primitive_unit3(static_cast<int>(in_c.size()), in_c.data(), static_cast<int>(out_c.size()),
                           out_c.data(), host);
}

// Ends a record for the constructor's failure paths as well as for removal, so the record may be
// only partly filled. The interpreter goes first, while the methods still exist, and current is
// cleared so that it never points at the deleted record.
void discard(TclRecord *rec) {
    tclunit::delete_interpreter(rec);
    tclunit::free_methods(rec);
    if (tclunit::current == rec) tclunit::current = nullptr;
    delete rec;
}

/* A call of method i through its subunit u (or the method-call unit that
 * stands in for it). */
int call_method(int i, unitptr u) {
    TclRecord *rec = tclunit::record_of(u);
    if (rec == nullptr || i >= rec->n_methods) return 0;
    if (!tclunit::on_own_thread(rec)) return refuse_thread(u);
    TclMethod *m = rec->methods[i];
    // Methods can nest: if method 1 is running and its script leads to method 2, running goes from
    // 1 to 2 and back to 1 at the end.
    const int before = rec->running;
    rec->running = i;
    // While the script runs, m->unit names the unit whose pins are in use. For a method call that
    // is the caller, so values are read from and written to the caller's pins; the method's own
    // subunit is put back afterwards.
    unitptr own = m->unit;
    if (unitptr caller = rux_caller_of_method()) m->unit = caller;
    tclunit::current = rec;
    tclunit::inputs_into_tcl(rec, i, m->unit);
    // The name is evaluated as a command of one word, so the procedure gets no arguments and takes
    // its inputs from the Tcl variables filled just before. An error is reported, but the outputs
    // are still copied and the call still returns 0.
    if (tclunit::eval_words(rec->interp, {m->name}) == TCL_ERROR) tclunit::report_error_info(rec->interp);
    tclunit::process_pending_events();
    tclunit::run_event_loop(rec);
    // The script or an event may have run another Tcl unit, which leaves current at its own
    // record; it is set again before Tcl variables are read.
    tclunit::current = rec;
    tclunit::outputs_from_tcl(rec, i, m->unit);
    m->unit = own;
    rux_omit_next_copy_for_method();
    rec->running = before;
    return 0;
}

// An exec slot receives just the unit, so the method's index is built into the function: one
// instance for each index.
template <int N>
int exec_method(unitptr u) {
    return call_method(N, u);
}

/* Iterators get a state word first from the method-call machinery; their
 * slot is stored with the plain exec type. */
template <int N>
int exec_iterator(int state, unitptr u) {
    (void)state;
    return call_method(N, u);
}

// The sequence 0..23 is shifted by one, so that slot i runs method i, for 1 to 24. Slot 0 stays
// null because "main" runs through exec_tcl_prog.
template <int... N>
constexpr std::array<ExecSlot, sizeof...(N) + 1> method_slots(std::integer_sequence<int, N...>) {
    return {nullptr, exec_method<N + 1>...};
}

// Laid out like method_slots, but not constexpr: reinterpret_cast is not allowed in a constant
// expression.
template <int... N>
std::array<ExecSlot, sizeof...(N) + 1> iterator_slots(std::integer_sequence<int, N...>) {
    return {nullptr, reinterpret_cast<ExecSlot>(reinterpret_cast<void (*)()>(exec_iterator<N + 1>))...};
}

const auto kMethodSlots = method_slots(std::make_integer_sequence<int, TCL_MAX_METHODS - 1>());
const auto kIteratorSlots = iterator_slots(std::make_integer_sequence<int, TCL_MAX_METHODS - 1>());

} // namespace

namespace tclunit {

// A main unit is known by its remove function, a method subunit by a host of that kind with the
// same vq. Other units hosted there have a different vq and yield null. The answer is also null
// for a main unit still under construction, until its remove field is set.
TclRecord *record_of(unitptr u) {
    if (u == nullptr || is_not_unit(u)) return nullptr;
    if (u->remove == remove_tcl_prog) return reinterpret_cast<TclRecord *>(u->vq);
    unitptr h = u->host;
    if (h != nullptr && h->remove == remove_tcl_prog && u->vq == h->vq)
        return reinterpret_cast<TclRecord *>(u->vq);
    return nullptr;
}

bool on_own_thread(const TclRecord *rec) { return pthread_equal(rec->thread, pthread_self()) != 0; }

} // namespace tclunit

extern "C" {

// The head is compiled before any unit exists, because it decides the pins. Each failure up to the
// making of the main unit discards the record and returns null.
unitptr rux_tcl_prog(char *script, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "tcl_prog", 2, nullptr);
        return nullptr;
    }
    auto *rec = new TclRecord;
    if (!tclunit::set_up_interpreter(rec)) {
        discard(rec);
        return nullptr;
    }
    tclunit::current = rec;
    std::string main_part, proc_part, error;
    if (!tclunit::compile_head(rec, script, &main_part, &proc_part, &error)) {
        // The text goes through "%s" because it may quote the script, whose percent signs must not
        // be read as formats.
        rux_error("%s", error.c_str());
        discard(rec);
        return nullptr;
    }
    unitptr u = unit_for(rec->methods[0], host);
    if (u == nullptr) {
        rux_error("failed to created unit!\n");
        error_msg(30, "tcl_prog", 1, nullptr);
        discard(rec);
        return nullptr;
    }
    tclunit::register_named_area(rec, u);
    rec->main_part = main_part;
    rec->proc_part = proc_part;
    rec->unit = u;
    u->vq = reinterpret_cast<vqueue *>(rec);
    u->vcur = nullptr;
    rec->methods[0]->unit = u;
    if (rec->methods[0]->iterator) u->nops = 1;
    if (rec->n_methods > 1) {
        rux_indicate_export_of_methods(u);
        return_unit(u);
    }
    for (int i = 1; i < rec->n_methods; ++i) {
        TclMethod *m = rec->methods[i];
        unitptr s = unit_for(m, u);
        // A subunit that cannot be made is passed over: its m->unit stays null, and the other
        // methods keep their indices and so their slots.
        if (s == nullptr) continue;
        rux_name_unit(m->name.c_str(), s);
        // The shared vq is what lets record_of accept the subunit.
        s->vq = u->vq;
        s->flags &= ~UNIT_THREAD_SAFE;
        m->unit = s;
        if (m->iterator) {
            s->exec = kIteratorSlots[static_cast<size_t>(i)];
            s->nops = 1;
        } else {
            s->exec = kMethodSlots[static_cast<size_t>(i)];
        }
    }
    u->exec = exec_tcl_prog;
    u->adapt = adapt_tcl_prog;
    u->ctrl = ctrl_tcl_prog;
    u->load = load_tcl_prog;
    u->save = save_tcl_prog;
    // This also marks the unit for record_of, so it must be set before anything looks the record
    // up through u.
    u->remove = remove_tcl_prog;
    u->flags &= ~UNIT_THREAD_SAFE;

    // Inputs are in their variables before the procedure part runs, so its top-level code can read
    // them. What it sets reaches the output pins below, before the first exec.
    tclunit::inputs_into_tcl(rec, 0, u);
    // Bound before the script's own code, so a script that binds Escape for all windows replaces
    // this.
    tclunit::eval_words(rec->interp, {"bind", "all", "<Escape>", "exit"});
    tclunit::eval_script(rec, rec->proc_part);
    tclunit::set_backing_store(rec, Always);
    tclunit::process_pending_events_quietly();
    tclunit::outputs_from_tcl(rec, 0, u);
    label(u, "tcl");
    return u;
}

int rux_is_tcl_prog(unitptr u) { return u != nullptr && !is_not_unit(u) && u->remove == remove_tcl_prog; }

int exec_tcl_prog(unitptr u) {
    TclRecord *rec = tclunit::record_of(u);
    if (rec == nullptr) return 0;
    if (!tclunit::on_own_thread(rec)) return refuse_thread(u);
    // Saved as in call_method: the main part may be run again from within a method, whose index
    // must come back.
    const int before = rec->running;
    rec->running = 0;
    tclunit::current = rec;
    tclunit::inputs_into_tcl(rec, 0, u);
    tclunit::eval_script(rec, rec->main_part);
    tclunit::run_event_loop(rec);
    tclunit::current = rec;
    tclunit::outputs_from_tcl(rec, 0, u);
    rec->running = before;
    return 0;
}

int adapt_tcl_prog(unitptr) { return 0; }

int ctrl_tcl_prog(int mode, unitptr u) {
    TclRecord *rec = tclunit::record_of(u);
    // A script may have destroyed ".", and then no window is left to map or to record.
    if (rec == nullptr || !tclunit::on_own_thread(rec) || !tclunit::has_main_window(rec)) return 0;
    tclunit::current = rec;
    switch (mode) {
    case RUX_CTRL_MAPPING:
        tclunit::process_pending_events();
        tclunit::map_windows(rec, true);
        tclunit::process_pending_events();
        break;
    case RUX_CTRL_UNMAPPING:
        tclunit::process_pending_events();
        tclunit::map_windows(rec, false);
        break;
    case RUX_CTRL_POS_53:
        if (FILE *f = rux_posinfo_file()) tclunit::write_window_status(rec, f);
        break;
    case RUX_CTRL_POS_54:
        if (FILE *f = rux_posinfo_file()) tclunit::read_window_status(rec, f);
        break;
    default: break;
    }
    return 0;
}

int save_tcl_prog(FILE *stream, unitptr u) {
    const int r = ivwrite(stream, FFMT, u);
    if (r < 0) return r;
    TclRecord *rec = tclunit::record_of(u);
    if (rec != nullptr && tclunit::on_own_thread(rec)) {
        tclunit::current = rec;
        tclunit::write_window_status(rec, stream);
    } else {
        // The marker keeps a status section after the unit's data in every case;
        // read_window_status takes it as an empty one.
        std::fprintf(stream, "\n[NODATA]\n");
    }
    return r;
}

int load_tcl_prog(FILE *stream, unitptr u) {
    const int r = ivread(stream, FFMT, u);
    if (r < 0) return r;
    TclRecord *rec = tclunit::record_of(u);
    // On another thread the reader gets a null record: it still reads past the saved windows, so
    // the stream stands at what follows, but applies nothing.
    if (rec != nullptr && !tclunit::on_own_thread(rec)) rec = nullptr;
    if (rec != nullptr) tclunit::current = rec;
    tclunit::read_window_status(rec, stream);
    return r;
}

int remove_tcl_prog(unitptr u) {
    TclRecord *rec = tclunit::record_of(u);
    if (rec != nullptr) {
        rux_remove_subwindows_of(u);
        // The areas are taken out of the record first, so the list is already empty while they are
        // released and when the interpreter is deleted. They are released on any thread, unlike
        // the interpreter.
        const std::vector<TclArea> areas = std::move(rec->areas);
        rec->areas.clear();
        for (const TclArea &a : areas) tclunit::release_area(a);
        if (tclunit::on_own_thread(rec)) {
            discard(rec);
        } else {
            /* Tcl may not touch the interpreter from here: it is left alone */
            rux_warning("tcl_prog \"%s\": removed on another thread, its Tcl interpreter is kept!\n",
                        u->name);
        }
    }
    // The field holds a TclRecord and not a queue, so it is emptied before rux_remove0 gets the
    // unit. From here on record_of finds no record for it.
    u->vq = nullptr;
    u->vcur = nullptr;
    return rux_remove0(u);
}

} // extern "C"

namespace tclunit {

// Each group must have at least one name, since the first is printed without a check. A vector of
// five bound to x prints as "inp_0:  f5 1 names: x ...".
void print_interface(TclRecord *rec) {
    if (rec == nullptr) return;
    rux_printf("%d methods:\n", rec->n_methods);
    for (int i = 0; i < rec->n_methods; ++i) {
        const TclMethod *m = rec->methods[i];
        rux_printf("method \"%s\":\n", m->name.c_str());
        for (size_t k = 0; k < m->inputs.size(); ++k) {
            const TclGroup &g = m->inputs[k];
            rux_printf("inp_%d:  %c%d %d names: %s ...\n", static_cast<int>(k), g.type, g.pins,
                       static_cast<int>(g.names.size()), g.names[0].c_str());
        }
        for (size_t k = 0; k < m->outputs.size(); ++k) {
            const TclGroup &g = m->outputs[k];
            rux_printf("out_%d:  %c%d %d names: %s ...\n", static_cast<int>(k), g.type, g.pins,
                       static_cast<int>(g.names.size()), g.names[0].c_str());
        }
    }
}

} // namespace tclunit
