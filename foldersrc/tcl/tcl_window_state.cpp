/* The saved window status of a Tcl unit: geometry and state of "." and of its top-level windows, written after the unit's data and applied when it is read back.
 *
 * Paths, geometries and states come from a file: they reach Tk only as
 * words of word lists, never inside a script text, so nothing in a record
 * is evaluated. */
#include <cstring>
#include <string>

#include "tcl_unit.h"

namespace {

const char kBegin[] = "__BEGIN_OF_WINDOW_DATA__";
const char kEnd[] = "__END__";
const char kNoData[] = "[NODATA]";

bool is_recorded(Tcl_Interp *interp, Tk_Window main_window, const std::string &path) {
    if (path == ".") return true;
    Tk_Window w = Tk_NameToWindow(interp, path.c_str(), main_window);
    Tcl_ResetResult(interp);
    return w != nullptr && std::strcmp(Tk_Class(w), "Toplevel") == 0;
}

std::string result_of(Tcl_Interp *interp, const std::vector<std::string> &words) {
    std::string text;
    if (tclunit::eval_words(interp, words) == TCL_OK) text = Tcl_GetStringResult(interp);
    Tcl_ResetResult(interp);
    return text;
}

void apply_record(TclRecord *rec, const std::string &path, char *geometry, const std::string &state) {
    Tcl_Interp *interp = rec->interp;
    rux_shift_by_corner_distance(geometry);
    if (result_of(interp, {"winfo", "exists", path}) != "1" ||
        !is_recorded(interp, rec->main_window, path))
        return;
    if (tclunit::eval_words(interp, {"wm", "geometry", path, geometry}) != TCL_OK)
        rux_error("could not set geometry %s for window %s\n", geometry, path.c_str());
    Tcl_ResetResult(interp);
    const char *command = state == "withdrawn" ? "withdraw"
                          : state == "normal"  ? "deiconify"
                          : state == "iconic"  ? "iconify"
                                               : nullptr;
    if (command == nullptr) return;
    if (tclunit::eval_words(interp, {"wm", command, path}) != TCL_OK)
        rux_error("could not set status %s for window %s\n", state.c_str(), path.c_str());
    Tcl_ResetResult(interp);
}

} // namespace

namespace tclunit {

void write_window_status(TclRecord *rec, FILE *stream) {
    process_pending_events_quietly();
    std::fprintf(stream, "\n%s", kBegin);
    if (has_main_window(rec)) {
        Tcl_Interp *interp = rec->interp;
        for (const std::string &path : window_tree(interp)) {
            if (!is_recorded(interp, rec->main_window, path)) continue;
            const std::string geometry = result_of(interp, {"winfo", "geometry", path});
            const std::string state = result_of(interp, {"wm", "state", path});
            std::fprintf(stream, "\n%s %s %s", path.c_str(), geometry.c_str(), state.c_str());
        }
    }
    std::fprintf(stream, "\n%s\n", kEnd);
}

/* Reads the status; with rec null (a unit asked from a thread that does not
 * own its interpreter) the records are read past and nothing is applied. A
 * first word that starts no status is put back where the stream allows. */
void read_window_status(TclRecord *rec, FILE *stream) {
    const long start = std::ftell(stream);
    char word[100];
    if (std::fscanf(stream, "%99s", word) != 1 || std::strcmp(word, kNoData) == 0) return;
    if (std::strcmp(word, kBegin) != 0) {
        if (start >= 0) std::fseek(stream, start, SEEK_SET);
        return;
    }
    for (;;) {
        char path[400], geometry[100], state[100];
        if (std::fscanf(stream, "%399s", path) != 1 || std::strcmp(path, kEnd) == 0) break;
        if (std::fscanf(stream, "%99s %99s", geometry, state) != 2) break;
        if (rec != nullptr && has_main_window(rec)) apply_record(rec, path, geometry, state);
    }
    if (rec != nullptr) process_pending_events_quietly();
}

} // namespace tclunit
