/* Query dialogs: making them, running them modally until Ok or Cancel, restoring a cancelled dialog, and the file dialog that walks into directories. */
#include <dirent.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_fields.h"
#include "editor.h"

using namespace vyr;

namespace {

unitptr make_query(const char *title, const char *format, int y) {
    const VyrIconWdw_ &circuit = gasIconWdw[VYR_CIRCUIT_ROW];
    // One text line takes the font height plus 4 pixels, cut to a whole number, times the lines of
    // the format: with a font height of 16, three lines give 20 * 3 = 60.
    const int height = static_cast<int>(gfRuxCurrentFontDy + 4) * CountLinesInFmt(format);
    char spec[RUX_DIALOG_NAME_LEN + 64];
    std::snprintf(spec, sizeof spec, "%s: %d %d %d %d", title, circuit.x, y, LINE_DX, height);
    const KeepSourcePosition keep;
    return E_input_window(__LINE__, __FILE__, 0, spec, format, ROOT);
}

// A value the dialog does not have counts as not pressed.
bool pressed(unitptr dialog, int v) {
    const float *cell = value_cell(dialog, 0, v);
    return cell && *cell != 0;
}

/* Whether the circuit shown cannot be changed; by-reference circuits come
 * with icon loading, until then every circuit can be modified. */
int circuit_is_not_modifyable() { return 0; }

/* The file list of a file dialog: its first line is the directory shown.
 * The list delivers the chosen path to its pin, so the directory is read
 * from the list itself. */
widget_t *file_list_of(unitptr dialog) {
    // Without a window record the loop has no start and the result is null; callers then fall back
    // on text field 1 or leave the list alone.
    window_t *r = rux_window_record(dialog);
    for (widget_t *w = r ? find_end(r->widgets) : nullptr; w; w = w->newer)
        if (w->type == 'A' && w->textstate) return w;
    return nullptr;
}

// The directory always comes back with a closing slash, so that callers can append a relative name
// directly.
std::string directory_of(unitptr dialog) {
    std::string dir;
    if (widget_t *list = file_list_of(dialog)) {
        std::vector<char> buffer(1 << 16);
        mktext(buffer.data(), static_cast<int>(buffer.size()), list->textstate);
        dir = buffer.data();
    } else if (const char *text = text_of_field(dialog, 1)) {
        dir = text;
    }
    // Only the first line names the directory. When there is no newline, find gives npos and
    // substr keeps the whole text.
    dir = dir.substr(0, dir.find('\n'));
    // Trailing blanks go. For a text of blanks only, find_last_not_of gives npos, npos + 1 wraps
    // to 0 and the whole text is erased, which the next test takes as the current directory.
    dir.erase(dir.find_last_not_of(" \t\r") + 1);
    if (dir.empty() || dir == "." || dir == "./") {
        char cwd[4096];
        dir = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
    }
    if (dir.back() != '/') dir += '/';
    return dir;
}

/* The directory text becomes path, and the list shows that directory when
 * the dialog takes its texts from the pins. */
void show_directory(unitptr dialog, const std::string &path) {
    set_text_of_field(dialog, 1, path.c_str());
    if (widget_t *list = file_list_of(dialog)) {
        // mktextwinstate is handed a writable buffer, so it gets a copy and the caller's path
        // stays as it is.
        std::string copy = path;
        mktextwinstate(copy.data(), list->textstate);
    }
}

} // namespace

extern "C" {

int LINE_DX = 100;
int giConfirmCancel = 0;

unitptr makeQueryWdw(const char *title, const char *format) {
    return make_query(title, format, gasIconWdw[VYR_CIRCUIT_ROW].y);
}

// As makeQueryWdw, but placed below the circuit window: its top plus its height plus one title
// bar.
unitptr makeQueryWdw1(const char *title, const char *format) {
    const VyrIconWdw_ &circuit = gasIconWdw[VYR_CIRCUIT_ROW];
    return make_query(title, format, circuit.y + circuit.height + giRuxWdwTitlebarwidth);
}

void VyrConfirmCancel(int flag) { giConfirmCancel = flag; }

// Walks the format of a once and counts values in v from 0 and texts in t from 1; letters such as
// i and f advance both. The last skip values, usually the buttons, are left out: with 5 values and
// skip 2, cells 0 to 2 are compared and the walk ends at cell 3, so texts behind that point are
// not compared either.
int VyrQueryWdwValuesDiffer(unitptr a, unitptr b, int skip) {
    const char *format = a ? input_wdw_fmt(a) : nullptr;
    if (!format) return 0;
    const int n = value_count(a);
    int v = 0, t = 1;
    for (const Directive &d : directives_of(format, kDirectiveLetters)) {
        if (letter_in(d.letter, "bBcCdDsSIiJjfFgG")) {
            if (v == n - skip) return 0;
            const float *x = value_cell(a, 0, v), *y = value_cell(b, 0, v);
            if (!x || !y) return 0;
            // Written as a negated equality, so a NaN in either dialog counts as a difference.
            if (!(*x == *y)) return 1;
            ++v;
        }
        if (letter_in(d.letter, "iIjJfFgGtTmMA")) {
            if (letter_in(d.letter, "tTmMA")) {
                const char *x = text_of_field(a, t), *y = text_of_field(b, t);
                // A text present in just one of the dialogs is a difference; two absent texts are
                // equal.
                if ((x == nullptr) != (y == nullptr)) return 1;
                if (x && std::strcmp(x, y) != 0) return 1;
            }
            ++t;
        }
    }
    return 0;
}

// The last value of the dialog is Ok and the one before it Cancel. The result is 1 for Ok with
// changes, -1 for Ok without changes, and 0 for a cancel or a dialog that could not be run, so
// callers must test against 0 and not for a positive value.
int QueryLoop2(unitptr dialog, int close_mode, int creation) {
    const int n = value_count(dialog);
    if (n < 2) return 0;
    unitptr snapshot = copy_of_input_window(dialog, 0, 0, ROOT);
    if (!snapshot) return 0;
    /* A copy of an open dialog opens a window of its own, right over the
     * dialog's: the snapshot only keeps values and is never shown. */
    if (rux_input_window_is_open(snapshot)) ctrl_unit(W_CLOSE, snapshot);
    // The snapshot is taken before the dialog opens, so it holds the values from before the user's
    // input.
    ctrl_unit(W_OPEN, dialog);
    int result = 0;
    for (;;) {
        do {
            exec_unit(dialog);
        } while (!pressed(dialog, n - 1) && !pressed(dialog, n - 2) && dialog->self == dialog);
        // Mode 1 closes the dialog after each round, before the result is known; a refused cancel
        // therefore has to open it again below.
        if (close_mode == 1) ctrl_unit(W_CLOSE, dialog);
        if (pressed(dialog, n - 1) && !(creation && circuit_is_not_modifyable())) {
            result = VyrQueryWdwValuesDiffer(dialog, snapshot, 2) ? 1 : -1;
            break;
        }
        result = 0;
        // A negative mode leaves a cancelled dialog as the user left it, with no question and no
        // restoring.
        if (close_mode < 0) break;
        // The question comes up only when VyrConfirmCancel turned it on and there is something to
        // lose. Its first button is No, so a pressed value 0 means to keep editing.
        if (giConfirmCancel && VyrQueryWdwValuesDiffer(dialog, snapshot, 2)) {
            unitptr ask =
                makeQueryWdw("Query", "%n Really discard changes? %n%![   %b%lNo  %b%lYes%] %n");
            bool keep_going = false;
            if (ask) {
                exec_unit(ask);
                keep_going = pressed(ask, 0);
                remove_unit(ask);
            }
            if (keep_going) {
                // Both buttons are reset before the next round, because the inner loop and the Ok
                // test read these same cells again.
                for (int k : {n - 1, n - 2})
                    if (float *cell = value_cell(dialog, 0, k)) *cell = 0;
                rux_set_widgets(dialog);
                if (close_mode == 1) ctrl_unit(W_OPEN, dialog);
                continue;
            }
        }
        // The snapshot takes over the dialog's button values first, so that restoring the old
        // entries does not wipe out which button was pressed.
        for (int k : {n - 2, n - 1}) {
            float *to = value_cell(snapshot, 0, k);
            const float *from = value_cell(dialog, 0, k);
            if (to && from) *to = *from;
        }
        copy_input_window_items(0, 251, dialog, snapshot);
        break;
    }
    // Each way out of the loop arrives here, so the snapshot is removed after Ok as well as after
    // a cancel.
    remove_unit(snapshot);
    return result;
}

int QueryLoop(unitptr dialog) { return QueryLoop2(dialog, 1, 0); }
int QueryLoop1(unitptr dialog, int close_mode) { return QueryLoop2(dialog, close_mode, 0); }
int VyrDialogToCreateIcon(unitptr dialog) { return QueryLoop2(dialog, 1, 1); }
int VyrDialogToCreateIcon1(unitptr dialog, int close_mode) {
    return QueryLoop2(dialog, close_mode, 1);
}

// Runs the dialog in mode -1, which keeps it open from round to round, until the name is a file or
// the user cancels. A name ending in a slash is a directory to walk into: "sub/" leads to another
// round, "sub/a.rux" ends the loop. The result is that of the last round.
int VyrQueryFile(unitptr dialog) {
    int r;
    for (;;) {
        r = QueryLoop1(dialog, -1);
        if (r == 0) break;
        const char *typed = text_of_field(dialog, 3);
        if (!typed) break;
        std::string name = typed;
        const size_t slash = name.rfind('/');
        if (slash == std::string::npos) break;
        // Anything but white space behind the last slash is a file name and ends the query.
        if (name.find_first_not_of(" \t\n", slash + 1) != std::string::npos) break;
        name.resize(slash + 1);
        set_text_of_field(dialog, 3, name.c_str());
        char *expanded = rux_expand_file_name(nullptr, name.c_str());
        if (!expanded) break;
        std::string path = expanded;
        std::free(expanded);
        // A relative name is taken from the directory the list shows, not from the process's own:
        // with "/data/" shown, "sub/" becomes "/data/sub/".
        if (path.empty() || path[0] != '/') path = directory_of(dialog) + path;
        // Opened only to learn whether the directory can be read; if not, the entry is returned as
        // typed for the caller to deal with.
        DIR *listing = ::opendir(path.c_str());
        if (!listing) break;
        ::closedir(listing);
        show_directory(dialog, path);
        ctrl_unit(T_GET_PINS, dialog);
        ctrl_unit(W_REDRAW, dialog);
    }
    ctrl_unit(W_CLOSE, dialog);
    return r;
}

} // extern "C"
