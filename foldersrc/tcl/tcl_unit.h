/* The Tcl/Tk scripted unit: its records (one per unit, shared by its method subunits), the method table the head declares and the routines its modules share.
 *
 * A tcl unit owns one Tcl interpreter with Tk. Tcl 8.6 binds an interpreter
 * to the thread that made it, so every entry checks the thread first; the
 * process-wide state below (the current record, the operand warnings, the
 * exit flag) is set before every call into Tcl. */
#ifndef VYR_TCL_UNIT_H
#define VYR_TCL_UNIT_H

#include <pthread.h>
#include <tcl.h>
#include <tk.h>

#include <string>
#include <vector>

#include "rux_all.h"

#define TCL_MAX_METHODS 25  /* "main" and 24 methods: one trampoline per index   */
#define TCL_MAX_GROUPS  100 /* input or output groups of one method              */
#define TCL_MAX_NAME    499 /* characters of a variable or method name           */
#define TCL_MAX_ELEMENTS (1 << 20) /* variable elements declared by one head      */

/* One declared group of pins: its pin count, its type character ("f" a float
 * vector of pins elements, "s" pins scalar pins, "t" pins text pins) and the
 * Tcl names bound to it. */
struct TclGroup {
    int pins = 0;
    char type = 's';
    std::vector<std::string> names;
};

/* One method: "main" first, the others named by their procedure. */
struct TclMethod {
    std::string name;
    std::vector<TclGroup> inputs;
    std::vector<TclGroup> outputs;
    unitptr unit = nullptr; /* the unit that carries the method's pins     */
    bool iterator = false;  /* the method drives operands (exec_opnds)     */
};

/* An X graphics context made for a named area, freed with the unit. */
struct TclArea {
    int window = -1;          /* the window layer's id                  */
    unsigned long xwindow = 0; /* the frame's X window                   */
    void *gc = nullptr;
};

/* The Tcl record of one tcl unit, in the vq field of the main unit and of
 * every method subunit (directly, not as a vqueue entry). */
struct TclRecord {
    int n_methods = 0;
    int running = 0;                           /* index of the method now running   */
    TclMethod *methods[TCL_MAX_METHODS] = {};  /* "main" first                      */
    std::string main_part;                     /* evaluated at every exec           */
    std::string proc_part;                     /* evaluated once, when the unit is made */
    Tcl_Interp *interp = nullptr;
    Tk_Window main_window = nullptr;
    pthread_t thread{};                        /* the thread that owns interp      */
    unitptr unit = nullptr;                    /* the main unit                    */
    std::vector<TclArea> areas;
};

namespace tclunit {

/* process-wide state, set before every entry into Tcl */
extern TclRecord *current;
extern bool operand_warnings; /* off while pending events are processed   */
extern bool exit_requested;   /* set by the exit command                  */
extern bool verbose;          /* library loading reports what it adds     */

/* the record of a tcl unit or one of its method subunits, or null */
TclRecord *record_of(unitptr u);
/* true on the thread that made the record's interpreter */
bool on_own_thread(const TclRecord *rec);

/* interpreter set-up: true with rec->interp and rec->main_window made */
bool set_up_interpreter(TclRecord *rec);
/* whether the script's main window still exists: a script may destroy
 * ".", after which rec->main_window is forgotten (it points at freed Tk
 * memory) and nothing asks Tk about windows any more */
bool has_main_window(TclRecord *rec);
void delete_interpreter(TclRecord *rec);

/* The head of a script (declarations and directives): fills rec's methods
 * and creates their Tcl variables. On success, true with the main and
 * procedure parts; else false with the error text. */
bool compile_head(TclRecord *rec, const char *script, std::string *main_part,
                  std::string *proc_part, std::string *error);
/* Loads a command library into the interpreter: the commands added. */
int load_command_library(Tcl_Interp *interp, const std::string &name);
/* Evaluates the style file; true when it could be evaluated. */
bool apply_style_file(Tcl_Interp *interp);
TclMethod *add_method(TclRecord *rec, const std::string &name);
void free_methods(TclRecord *rec);

/* pins and Tcl variables of method m on unit u */
void inputs_into_tcl(TclRecord *rec, int m, unitptr u);
void outputs_from_tcl(TclRecord *rec, int m, unitptr u);
/* a number as Tcl sees it: the shortest text that reads back exactly */
std::string number_text(float value);
/* the strict reading: a number possibly followed by white space, else NaN */
float strict_number(const char *text);

/* evaluation of texts and word lists; errors print "errorInfo" */
int eval_script(TclRecord *rec, const std::string &script);
int eval_words(Tcl_Interp *interp, const std::vector<std::string> &words);
void report_error_info(Tcl_Interp *interp);

/* events */
void process_pending_events();
void process_pending_events_quietly();
void run_event_loop(TclRecord *rec);
void set_backing_store(TclRecord *rec, int mode);
/* "." and its descendants, depth first */
std::vector<std::string> window_tree(Tcl_Interp *interp);
void map_windows(TclRecord *rec, bool map);

/* the Tcl commands of every interpreter */
void register_commands(TclRecord *rec);
void register_named_area(TclRecord *rec, unitptr unit);
/* gives up the window layer's record and graphics context of an area */
void release_area(const TclArea &area);

/* the saved window status */
void write_window_status(TclRecord *rec, FILE *stream);
void read_window_status(TclRecord *rec, FILE *stream);

} // namespace tclunit

extern "C" {

unitptr rux_tcl_prog(char *script, unitptr host);
int rux_is_tcl_prog(unitptr u);
int exec_tcl_prog(unitptr u);
int adapt_tcl_prog(unitptr u);
int ctrl_tcl_prog(int mode, unitptr u);
int load_tcl_prog(FILE *stream, unitptr u);
int save_tcl_prog(FILE *stream, unitptr u);
int remove_tcl_prog(unitptr u);
}

namespace tclunit {
/* the method table on standard output (the library's print_interface is
 * that of scripted units) */
void print_interface(TclRecord *rec);
} // namespace tclunit

#endif
