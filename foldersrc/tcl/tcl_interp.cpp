/* The interpreter of a Tcl unit: its set-up with Tk, evaluation, the copies between pins and global Tcl variables, and the event loop that runs while the script's windows are mapped. */
#include <X11/Xlib.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "tcl_unit.h"

namespace {

// Stands in when rux_name_of_current_font gives null or an empty name, so RuxFont is set to a
// usable value either way.
const char kFallbackFont[] = "-misc-fixed-*-*-*-*-10-100-*-*-*-*-*-*";

std::once_flag executable_found;

// Tells run_event_loop whether there is anything to wait for. Tk_NameToWindow leaves a message in
// the interpreter for a path it cannot find, hence the reset on the false path; on true the caller
// does the reset.
bool any_mapped(TclRecord *rec) {
    for (const std::string &path : tclunit::window_tree(rec->interp)) {
        Tk_Window w = Tk_NameToWindow(rec->interp, path.c_str(), rec->main_window);
        if (w != nullptr && Tk_IsMapped(w)) return true;
    }
    Tcl_ResetResult(rec->interp);
    return false;
}

void set_global(Tcl_Interp *interp, const std::string &name, const char *index, const char *value) {
    Tcl_SetVar2(interp, name.c_str(), index, value, TCL_GLOBAL_ONLY);
}

const char *get_global(Tcl_Interp *interp, const std::string &name, const char *index) {
    return Tcl_GetVar2(interp, name.c_str(), index, TCL_GLOBAL_ONLY);
}

/* Variable j of a group: an array element when the group has one name and
 * more than one element, else the j-th name. */
struct Slot {
    // Points into the TclGroup, so a Slot must not outlive the group it was made from.
    const std::string *name;
    std::string index;
};

// Example: "scalar c(5)" is one name with 5 pins, so j = 2 gives c(2); "scalar a,b" joins two
// names into one group, so j = 1 gives the plain variable b. The caller keeps j below g.pins.
Slot slot_of(const TclGroup &g, int j) {
    if (g.names.size() == 1 && g.pins > 1) return {&g.names[0], std::to_string(j)};
    return {&g.names[static_cast<size_t>(j)], std::string()};
}

// An empty index means a plain variable, which Tcl expects as a null second name. The result
// points into the Slot, so the Slot has to be a named local that lives through the Tcl call.
const char *index_of(const Slot &s) { return s.index.empty() ? nullptr : s.index.c_str(); }

void backing_store(Tk_Window w, int mode) {
    XSetWindowAttributes atts{};
    atts.backing_store = mode;
    Tk_ChangeWindowAttributes(w, CWBackingStore, &atts);
}

float *floats_of(pin *p) { return p != nullptr ? static_cast<float *>(p->adr) : nullptr; }

} // namespace

namespace tclunit {

// The record whose windows are being served; run_event_loop sets it before it handles an event.
TclRecord *current = nullptr;
bool operand_warnings = true;
// Ends run_event_loop when it becomes true. The loop clears it on entry and again on exit, so one
// request ends one loop.
bool exit_requested = false;

// Returns false after reporting the failing step. The record then still holds whatever was
// created, and delete_interpreter can clear it away.
bool set_up_interpreter(TclRecord *rec) {
    // Once per process and ahead of the first Tcl_CreateInterp: Tcl derives the place of its own
    // library from this call.
    std::call_once(executable_found, [] { Tcl_FindExecutable(nullptr); });
    // A Tcl interpreter belongs to the thread that created it, so that thread is kept with the
    // record.
    rec->thread = pthread_self();
    Tcl_Interp *interp = Tcl_CreateInterp();
    if (interp == nullptr) {
        rux_error("unable to create Tcl interpreter!\n");
        return false;
    }
    // Stored before Tcl_Init and Tk_Init, so that a failure there does not lose the interpreter.
    rec->interp = interp;
    if (Tcl_Init(interp) != TCL_OK) {
        rux_error("Cannot init tcl: %s\n", Tcl_GetStringResult(interp));
        return false;
    }
    if (Tk_Init(interp) != TCL_OK) {
        rux_error("Cannot init tk: %s\n", Tcl_GetStringResult(interp));
        return false;
    }
    rec->main_window = Tk_MainWindow(interp);
    if (rec->main_window == nullptr) {
        rux_fprintf(stderr, "line %d: unable to get main window!\n", 664);
        return false;
    }
    backing_store(rec->main_window, WhenMapped);
    // Keeps the empty root window off the screen. A script that opens no window then has nothing
    // mapped, and run_event_loop returns without waiting.
    if (eval_words(interp, {"wm", "withdraw", "."}) != TCL_OK)
        rux_fprintf(stderr, "cannot withdraw '.'\n");
    // "main" has to be methods[0]: the head compiler starts in that entry and falls back to it for
    // procedures whose name matches no other method.
    add_method(rec, "main");
    const char *font = rux_name_of_current_font();
    Tcl_SetVar(interp, "RuxFont", font != nullptr && *font ? font : kFallbackFont, TCL_GLOBAL_ONLY);
    register_commands(rec);
    return true;
}

// Also refreshes rec->main_window, so callers may use the pointer right after a true result. Once
// null it stays null.
bool has_main_window(TclRecord *rec) {
    /* asked of Tk each time: the pointer kept may be that of a destroyed window */
    if (rec->main_window != nullptr)
        rec->main_window = rec->interp != nullptr ? Tk_MainWindow(rec->interp) : nullptr;
    return rec->main_window != nullptr;
}

// Destroys the windows while their interpreter still exists, then the interpreter. A second call
// does nothing. The methods are left alone; free_methods releases those.
void delete_interpreter(TclRecord *rec) {
    if (rec->interp == nullptr) return;
    if (has_main_window(rec)) Tk_DestroyWindow(rec->main_window);
    rec->main_window = nullptr;
    Tcl_DeleteInterp(rec->interp);
    rec->interp = nullptr;
}

// std::to_chars without a precision writes the shortest text that reads back as the same float,
// whatever the locale: 0.1f becomes "0.1", not "0.10000000149".
std::string number_text(float value) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

// Accepts a number only if it fills the whole text apart from surrounding blanks: "12 " gives 12,
// while "12abc", "" and an unset variable (null) give NAN.
float strict_number(const char *text) {
    if (text == nullptr) return NAN;
    char *end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text) return NAN;
    while (*end != '\0' && std::isspace(static_cast<unsigned char>(*end))) ++end;
    return *end == '\0' ? static_cast<float>(v) : NAN;
}

// Group i of the method belongs to input i of the unit; groups beyond u->ninp are skipped. An m
// out of range or a bad unit makes the call do nothing.
void inputs_into_tcl(TclRecord *rec, int m, unitptr u) {
    if (m < 0 || m >= rec->n_methods || is_not_unit(u)) return;
    Tcl_Interp *interp = rec->interp;
    const TclMethod *method = rec->methods[m];
    for (size_t i = 0; i < method->inputs.size() && static_cast<int>(i) < u->ninp; ++i) {
        const TclGroup &g = method->inputs[i];
        field *f = u->inp[i];
        if (g.type == 'f') {
            // A float group has a single pin whose address leads to g.pins consecutive floats,
            // whereas scalars and strings take one pin per element.
            const float *v = floats_of(f->np > 0 ? f->p[0] : nullptr);
            if (v == nullptr) continue;
            for (int j = 0; j < g.pins; ++j) {
                const std::string text = number_text(v[j]);
                set_global(interp, g.names[0], g.pins > 1 ? std::to_string(j).c_str() : nullptr,
                           text.c_str());
            }
        } else if (g.type == 's') {
            for (int j = 0; j < g.pins && j < f->np; ++j) {
                const Slot s = slot_of(g, j);
                set_global(interp, *s.name, index_of(s), number_text(*floats_of(f->p[j])).c_str());
            }
        } else {
            const int n = g.names.size() == 1 && g.pins > 1 ? g.pins : 1;
            for (int j = 0; j < n && j < f->np; ++j) {
                const Slot s = slot_of(g, j);
                const char *text = static_cast<const char *>(f->p[j]->adr);
                set_global(interp, *s.name, index_of(s), text != nullptr ? text : "");
            }
        }
    }
}

// The reverse of inputs_into_tcl with the same pairing of groups and pins. A variable the script
// has unset or filled with other text arrives as NAN in a number and, if unset, as "" in a string.
void outputs_from_tcl(TclRecord *rec, int m, unitptr u) {
    if (m < 0 || m >= rec->n_methods || is_not_unit(u)) return;
    Tcl_Interp *interp = rec->interp;
    const TclMethod *method = rec->methods[m];
    for (size_t i = 0; i < method->outputs.size() && static_cast<int>(i) < u->nout; ++i) {
        const TclGroup &g = method->outputs[i];
        field *f = u->out[i];
        if (g.type == 'f') {
            float *v = floats_of(f->np > 0 ? f->p[0] : nullptr);
            if (v == nullptr) continue;
            for (int j = 0; j < g.pins; ++j)
                v[j] = strict_number(get_global(interp, g.names[0],
                                                g.pins > 1 ? std::to_string(j).c_str() : nullptr));
        } else if (g.type == 's') {
            for (int j = 0; j < g.pins && j < f->np; ++j) {
                const Slot s = slot_of(g, j);
                *floats_of(f->p[j]) = strict_number(get_global(interp, *s.name, index_of(s)));
            }
        } else {
            const int n = g.names.size() == 1 && g.pins > 1 ? g.pins : 1;
            for (int j = 0; j < n && j < f->np; ++j) {
                const Slot s = slot_of(g, j);
                const char *text = get_global(interp, *s.name, index_of(s));
                RuxOutStrCpy(u, static_cast<int>(i), j, text != nullptr ? text : "");
            }
        }
    }
    Tcl_ResetResult(interp);
}

// errorInfo carries the message with Tcl's stack trace; the bare result is used only when that
// variable is missing.
void report_error_info(Tcl_Interp *interp) {
    const char *info = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
    rux_error("%s\n", info != nullptr ? info : Tcl_GetStringResult(interp));
}

int eval_script(TclRecord *rec, const std::string &script) {
    const int r = Tcl_EvalEx(rec->interp, script.c_str(), static_cast<int>(script.size()),
                             TCL_EVAL_GLOBAL);
    if (r == TCL_ERROR) report_error_info(rec->interp);
    return r;
}

// Each word reaches Tcl as one finished argument and is not parsed again, so blanks, "$" or "[" in
// a window path stay literal. The result remains in the interpreter for the caller.
int eval_words(Tcl_Interp *interp, const std::vector<std::string> &words) {
    std::vector<Tcl_Obj *> objv;
    for (const std::string &w : words) {
        Tcl_Obj *o = Tcl_NewStringObj(w.c_str(), static_cast<int>(w.size()));
        // Tcl_EvalObjv needs arguments whose references are held by the caller for the whole call;
        // they are released after it.
        Tcl_IncrRefCount(o);
        objv.push_back(o);
    }
    const int r = Tcl_EvalObjv(interp, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
    for (Tcl_Obj *o : objv) Tcl_DecrRefCount(o);
    return r;
}

// Returns when nothing is ready. Events that handlers add meanwhile are processed too.
void process_pending_events() {
    while (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT) != 0) {
    }
}

void process_pending_events_quietly() {
    const bool before = operand_warnings;
    operand_warnings = false;
    process_pending_events();
    operand_warnings = before;
}

// Lists parents before their children, for example ".", ".a", ".a.x", ".b". Paths are returned,
// not Tk_Window pointers, so callers look each one up again and can skip those that no longer
// exist.
std::vector<std::string> window_tree(Tcl_Interp *interp) {
    std::vector<std::string> paths;
    std::vector<std::string> stack{"."};
    while (!stack.empty()) {
        const std::string path = stack.back();
        stack.pop_back();
        paths.push_back(path);
        if (eval_words(interp, {"winfo", "children", path}) != TCL_OK) continue;
        Tcl_Obj *list = Tcl_GetObjResult(interp);
        // The list is the interpreter's result object; this reference keeps it alive until its
        // items are copied.
        Tcl_IncrRefCount(list);
        int n = 0;
        Tcl_Obj **items = nullptr;
        if (Tcl_ListObjGetElements(interp, list, &n, &items) == TCL_OK)
            for (int k = n - 1; k >= 0; --k) stack.emplace_back(Tcl_GetString(items[k]));
        Tcl_DecrRefCount(list);
    }
    Tcl_ResetResult(interp);
    return paths;
}

void set_backing_store(TclRecord *rec, int mode) {
    if (!has_main_window(rec)) return;
    for (const std::string &path : window_tree(rec->interp))
        if (Tk_Window w = Tk_NameToWindow(rec->interp, path.c_str(), rec->main_window))
            backing_store(w, mode);
    Tcl_ResetResult(rec->interp);
}

void map_windows(TclRecord *rec, bool map) {
    if (!has_main_window(rec)) return;
    for (const std::string &path : window_tree(rec->interp)) {
        Tk_Window w = Tk_NameToWindow(rec->interp, path.c_str(), rec->main_window);
        if (w == nullptr) continue;
        if (map)
            Tk_MapWindow(w);
        else
            Tk_UnmapWindow(w);
    }
    Tcl_ResetResult(rec->interp);
}

/* Lets the user work with the script's windows until the script calls exit
 * (or Escape is pressed); returns at once when none of them is mapped. The
 * loop also ends when the script destroys its main window, which leaves no
 * window that could call exit. */
void run_event_loop(TclRecord *rec) {
    // Tk maps new windows from idle handlers, so without this pass fresh windows would still count
    // as unmapped and the loop would be skipped.
    process_pending_events();
    if (has_main_window(rec) && any_mapped(rec)) {
        exit_requested = false;
        Tcl_ResetResult(rec->interp);
        while (!exit_requested && Tk_MainWindow(rec->interp) != nullptr) {
            // Set for each event, so a change made while handling one does not carry over to the
            // next.
            current = rec;
            Tcl_DoOneEvent(TCL_ALL_EVENTS);
        }
        exit_requested = false;
    }
    if (!has_main_window(rec)) return;
    // After the loop nobody waits for expose events here, so the X server is asked to keep the
    // window contents itself.
    set_backing_store(rec, Always);
    process_pending_events();
}

} // namespace tclunit
