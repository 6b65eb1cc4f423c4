/* The Find command: the search window that finds icons by name or label in
 * the folders or the circuit, and finds and replaces text in the entries of
 * the icons' dialogs, forwards and backwards.
 *
 * Matching and the tree walks come first; the search state and the window
 * loop follow. */
#include "find_command.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "dialog_fields.h"
#include "editor.h"
#include "folders.h"
#include "icons.h"
#include "icon_operations.h"
#include "install_icon.h"
#include "main_loop.h"
#include "manual_pages.h"

extern "C" {
/* The search window's format. */
const char *gpcSearch =
    " Specify search pattern: %n               %47t %n and search in %![%1b%l`Folders "
    "%b%l`Circuit "
    "%b%l`Dialog~Window~Entries %] %n%0z%lMode%[               %1b%l exact match %n"
    "               %b%l ignore case %n               %b%l allow wildcards '*' '?' '[..]' '[^..]' %]"
    " %n                  (specify '|' for line breaks on icons) %n%-2z%lReplace         with: %47t"
    " %n               %d%l"
    "`Replace~&~Next %d%l"
    "R`eplace~&~prev %d%l"
    "Re`place~&~Quit %n               %0:1:0:15d%l"
    "Find~`Next %d%l"
    "Find~`Prev %d%l"
    "`Quit %H";
}

namespace {

// Testing the first subunit is enough because icons stand before the wires and notes in the list
// of subunits.
bool has_sub_icons(unitptr icon) { return icon && icon->first && isIconUnit(icon->first); }

/* The last icon among the subunits, passing over the wires and notes that
 * follow the icons. */
unitptr last_sub_icon(unitptr icon) {
    unitptr last = nullptr;
    for (unitptr s = icon ? icon->first : nullptr; s; s = s->succ)
        if (isIconUnit(s)) last = s;
    return last;
}

/* The length of the match of pattern at p, or 0. */
int match_at(const char *p, const char *pattern, size_t n, int mode) {
    // Mode 0 compares exactly, 1 ignores case, and the others take wildcards. The first two return
    // the pattern's own length n; a wildcard match can have a different length, so callers must
    // use the returned one to mark the text.
    switch (mode) {
    case 0: return std::strncmp(p, pattern, n) == 0 ? static_cast<int>(n) : 0;
    case 1: return strnequal1(p, pattern, static_cast<int>(n)) ? static_cast<int>(n) : 0;
    default: return rux_strmatch1(p, pattern);
    }
}

using vyr::value_count;

/* The text of a text field whose first pin is a text pin, or null. */
const char *field_text(unitptr dialog, int f) {
    // An entry without a pin, or one holding numbers, gives null, which match_dialog treats like
    // an empty text and passes over.
    if (!dialog || f < 0 || f >= dialog->nout || !dialog->out[f] || dialog->out[f]->np < 1) return nullptr;
    pin *p = dialog->out[f]->p[0];
    if (!p || t_of_p(p) != 't') return nullptr;
    return static_cast<const char *>(get_adr(p));
}

/* The text compared with the pattern in a name search. */
const char *searched_name(unitptr icon, bool in_circuit) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    unitptr u = VyrUnitOfIcon(icon);
    // A unit's own name goes before the label. Without one, the circuit search with type display
    // on compares the type name, and otherwise the label counts. The result may be null, which the
    // caller takes as no match.
    if (u && rux_is_named_unit(u)) return u->name;
    if (giDisplayIconTypes && in_circuit) return r && r->orig_name ? r->orig_name : u ? u->name : nullptr;
    return r ? r->label : nullptr;
}

} // namespace

namespace vyr {

// Steps through the tree until a text matches. With s.start set, the present icon is tested before
// the first step; later calls step first, so that repeating Find moves on instead of reporting the
// same icon again.
bool match_name_or_label(SearchState &s, bool in_circuit) {
    for (;;) {
        if (s.start) {
            s.start = 0;
        } else {
            s.icon = s.forward ? NextIconUnit(s.icon, s.root) : PrevIconUnit(s.icon, s.root);
            if (!s.icon) return false;
        }
        const char *text = searched_name(s.icon, in_circuit);
        if (text && rux_strmatch1(text, s.pattern.c_str()) > 0) return true;
    }
}

void set_jump_token(const SearchState &s) {
    char token[64];
    // A match at offset 5 with length 3 gives character 14 followed by "5 3", set for the text
    // field s.field.
    std::snprintf(token, sizeof token, "%c%d %d", 14, s.offset, s.match_length);
    rux_set_initial_token(token, s.field);
}

// Undoes what begin_dialog did to the shown dialog: snapshot, second event window, button types,
// wait mode and jump token. s.dialog keeps its value, so a caller that wants the dialog forgotten
// must clear it.
void close_any_dialog(SearchState &s) {
    if (s.snapshot) remove_unit(s.snapshot);
    s.snapshot = nullptr;
    if (!s.dialog) return;
    rux_register_window2(nullptr);
    // The last two values of a dialog are its Cancel (n - 2) and OK (n - 1) buttons. begin_dialog
    // turned them into type 'b'; here they become 'd' again.
    const int n = value_count(s.dialog);
    rux_change_button_type('d', 0, n - 2, s.dialog);
    rux_change_button_type('d', 0, n - 1, s.dialog);
    ctrl_unit(W_CLOSE, s.dialog);
    if (s.dialog->ninp > 0 && s.dialog->inp[0] && s.dialog->inp[0]->np > 0)
        if (float *wait = static_cast<float *>(get_adr(s.dialog->inp[0]->p[0]))) *wait = 1;
    rux_set_initial_token(nullptr, -1);
    // Makes the next begin_dialog take the full opening path, with a new snapshot.
    s.reopen = 1;
}

// Looks for the next match from the position in s (icon, dialog number, field, offset), in the
// direction of s.forward. With check_only it changes nothing in s and tells whether that match
// lies in the dialog now shown; otherwise it stores the new position and returns true for a match
// in whichever dialog it lies.
bool match_dialog(SearchState &s, bool check_only) {
    unitptr icon = s.icon;
    int which = s.which, f = s.field, offset = s.offset;
    const unitptr at_call = s.dialog;
    if (s.start) {
        if (!check_only) s.start = 0;
        // Offset -1 means that no match in this text has been visited yet, so the scan begins at
        // the end of the text that suits the direction.
        offset = -1;
        if (s.forward) {
            which = 0;
            f = 0;
        } else {
            // A backward search starts at the far end: following NextIconUnit until it gives null
            // leaves icon at the last one in tree order.
            for (unitptr u = icon; u; u = NextIconUnit(u, s.root)) icon = u;
            which = 2;
            f = -1;
        }
    } else if (!check_only) {
        s.reopen = 0;
    }
    while (icon) {
        unitptr d = GetDialogOf(icon, which);
        // A negative field number stands for the last field, whose number is known only once the
        // dialog has been fetched.
        if (d && !s.forward && f < 0) f = d->nout - 1;
        // The offset belongs to the field of the previous match alone, so it is dropped as soon as
        // the loop goes to another field.
        for (; d && f >= 0 && f < d->nout; f += s.forward ? 1 : -1, offset = -1) {
            const char *text = field_text(d, f);
            const size_t len = text ? std::strlen(text) : 0;
            if (!len) continue;
            const char *found = nullptr;
            int length = 0;
            if (s.forward) {
                // Starting one past the old match finds overlapping ones too: after a match of
                // "aa" at 0 in "aaa", the scan goes on at 1 and finds the next there.
                const size_t from = offset < 0 ? 0 : static_cast<size_t>(offset) + 1;
                if (from < len) found = vyr_strstr(text + from, nullptr, s.pattern.c_str(), s.mode, &length);
            } else {
                // With no match visited, the scan starts at the last character. After a match at
                // offset 0, from is -1 and this field is finished.
                const long from = offset < 0 ? static_cast<long>(len) - 1 : offset - 1;
                if (from >= 0) found = vyr_strstr(text + from, text, s.pattern.c_str(), s.mode, &length);
            }
            if (!found) continue;
            if (check_only) return d == at_call;
            s.offset = static_cast<int>(found - text);
            s.field = f;
            s.which = which;
            s.icon = icon;
            s.match_length = length;
            // The old dialog must be closed while s.dialog still points to it. The jump token is
            // set after that, because closing clears the token.
            if (d != s.dialog) close_any_dialog(s);
            s.dialog = d;
            set_jump_token(s);
            return true;
        }
        offset = -1;
        // Dialog numbers 0 to 2 are those of GetDialogOf. Past either end the walk goes on to the
        // neighbouring icon and begins with its first dialog in the direction of search.
        if (s.forward ? ++which > 2 : --which < 0) {
            icon = s.forward ? NextIconUnit(icon, s.root) : PrevIconUnit(icon, s.root);
            which = s.forward ? 0 : 2;
        }
        f = s.forward ? 1 : -1;
    }
    return false;
}

} // namespace vyr

// Outside brackets, '_' and '|' each become a class that accepts both: "a_b" turns into "a[_|]b".
// Text from '[' to the next ']' is copied unchanged, so a class typed by the user is not nested in
// another. A null pattern gives an empty string.
std::string VyrModifySearchPattern(const char *pattern) {
    std::string out;
    bool in_brackets = false;
    for (const char *p = pattern ? pattern : ""; *p; ++p) {
        if (in_brackets) {
            in_brackets = *p != ']';
            out += *p;
        } else if (*p == '_' || *p == '|') {
            out += "[_|]";
        } else {
            in_brackets = *p == '[';
            out += *p;
        }
    }
    return out;
}

extern "C" {

// Tells whether a begins with b, ignoring case. n is an upper bound for the length of b, not the
// number of characters compared; an empty or null b matches.
int strnequal1(const char *a, const char *b, int n) {
    if (!b || !*b) return 1;
    if (n < 1 || !a || !*a) return 0;
    const size_t len = std::strlen(b);
    if (len > static_cast<size_t>(n)) return 0;
    for (size_t k = 0; k < len; ++k) {
        if (!a[k]) return 0;
        // The casts keep characters above 127 from reaching tolower as negative values, for which
        // its result is undefined.
        if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
            return 0;
    }
    return 1;
}

// With lower null the scan runs forward from text to the terminator; otherwise it runs backward
// from text down to lower, both included. In "abcabc", "abc" is found at 3 going forward from 1,
// and at 0 going backward from 2.
const char *vyr_strstr(const char *text, const char *lower, const char *pattern, int mode,
                       int *length) {
    if (length) *length = 0;
    // An empty pattern finds nothing. This has to be settled here, since strnequal1 accepts an
    // empty pattern.
    if (!text || !pattern || !*pattern) return nullptr;
    const size_t n = std::strlen(pattern);
    if (!lower) {
        for (const char *p = text; *p; ++p)
            if (const int m = match_at(p, pattern, n, mode)) {
                if (length) *length = m;
                return p;
            }
        return nullptr;
    }
    // The backward loop ends by meeting lower exactly, so it must not start below it.
    if (text < lower) return nullptr;
    for (size_t back = 0;; ++back) {
        const char *p = text - back;
        if (*p)
            if (const int m = match_at(p, pattern, n, mode)) {
                if (length) *length = m;
                return p;
            }
        if (p == lower) return nullptr;
    }
}

// Visits an icon before its sub-icons: down to the first sub-icon if there is one, else to the
// next neighbour, else up through the hosts until one has a neighbour. Climbing stops at root, so
// the walk does not leave its subtree.
unitptr NextIconUnit(unitptr icon, unitptr root) {
    if (!icon) return nullptr;
    if (has_sub_icons(icon)) return icon->first;
    for (unitptr u = icon; u && u != root; u = u->host) {
        if (u->succ && isIconUnit(u->succ)) return u->succ;
    }
    return nullptr;
}

// The reverse of NextIconUnit: the icon before this one is the deepest last sub-icon of its
// predecessor or, without a predecessor, the host. The root itself is not returned.
unitptr PrevIconUnit(unitptr icon, unitptr root) {
    if (!icon) return nullptr;
    if (icon->pred && isIconUnit(icon->pred)) {
        unitptr u = icon->pred;
        while (unitptr last = last_sub_icon(u)) u = last;
        return u;
    }
    return icon->host == root || !isIconUnit(icon->host) ? nullptr : icon->host;
}

// The numbers are the search order of match_dialog, and end_dialog relies on 0 being the
// configuration dialog. An icon may lack some of these, so callers must expect null.
unitptr GetDialogOf(unitptr icon, int which) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return nullptr;
    switch (which) {
    case 0: return r->config_dialog;
    case 1: return r->creation_dialog;
    case 2: return r->define_window;
    default: return nullptr;
    }
}

} // extern "C"

namespace {

unitptr guSearchWindow = nullptr; /* made once, kept for the program's life */

/* The scopes as last used, and the folder of the last match. */
int giFindFolders = 1, giFindCircuit = 0, giFindDialog = 0, giFindFolder = -1;

// The order must follow the %b and %d entries of gpcSearch, since these numbers index the window's
// values. VyrSearchPattern also runs over the range kReplaceNext to kQuit as the action buttons.
enum SearchValue {
    kFolders = 0, kCircuit, kDialog, kExact, kIgnoreCase, kWildcards,
    kReplaceNext, kReplacePrev, kReplaceQuit, kFindNext, kFindPrev, kQuit,
};

float &cell(unitptr dialog, int v) {
    // A value that is not there yields this shared cell. The writes through cell() store 0, so a
    // missing value keeps reading as off.
    static float none = 0;
    float *c = vyr::value_cell(dialog, 0, v);
    return c ? *c : none;
}
bool on(unitptr dialog, int v) { return cell(dialog, v) != 0; }

float *wait_mode(unitptr dialog) {
    if (!dialog || dialog->ninp < 1 || !dialog->inp[0] || dialog->inp[0]->np < 1) return nullptr;
    return static_cast<float *>(get_adr(dialog->inp[0]->p[0]));
}

void begin_dialog(SearchState &s) {
    if (!s.dialog) return;
    // The next match in a dialog already on the screen only moves the jump position. The snapshot
    // stays as it was, so Cancel still goes back to the values from before the first edit.
    if (rux_input_window_is_open(s.dialog) && !s.reopen) {
        vyr::set_jump_token(s);
        ctrl_unit(W_REDRAW, s.dialog);
        return;
    }
    if (s.snapshot) remove_unit(s.snapshot);
    // The snapshot holds the values before editing. end_dialog restores them on Cancel and
    // compares with them to notice changes.
    s.snapshot = copy_of_input_window(s.dialog, 0, 0, ROOT);
    if (s.snapshot && rux_input_window_is_open(s.snapshot)) ctrl_unit(W_CLOSE, s.snapshot);
    if (float *wait = wait_mode(s.dialog)) *wait = 3;
    const int n = value_count(s.dialog);
    // Both buttons start at 0, because end_dialog reads a set value as the user's decision.
    cell(s.dialog, n - 2) = 0;
    cell(s.dialog, n - 1) = 0;
    rux_set_widgets(s.dialog);
    rux_change_button_type('b', 0, n - 2, s.dialog);
    rux_change_button_type('b', 0, n - 1, s.dialog);
    VyrSetManPage(nullptr, 0); /* the search window takes the second event window */
    ctrl_unit(W_OPEN, s.dialog);
    rux_register_window2(s.dialog);
    s.reopen = 0;
}

void remove_notice(SearchState &s) {
    if (s.notice) remove_unit(s.notice);
    s.notice = nullptr;
}

/* What becomes of the shown dialog; false when the user must act first. */
bool end_dialog(SearchState &s, bool replace) {
    if (!s.dialog) return true;
    const int n = value_count(s.dialog);
    // Settles the shown dialog before the next request is carried out. Cancel is tested first, so
    // a replacement asked for in the same round is not made.
    if (on(s.dialog, n - 2)) { /* Cancel: the values go back, the dialog's other matches are skipped */
        if (s.snapshot) copy_input_window_items(0, 251, s.dialog, s.snapshot);
        cell(s.dialog, n - 2) = 0;
        rux_set_widgets(s.dialog);
        // The first call only asks whether the next match is still in this dialog; the second
        // moves the position there. When the loop ends, the coming search starts behind the
        // cancelled dialog's matches.
        while (vyr::match_dialog(s, true))
            if (!vyr::match_dialog(s, false)) break;
        remove_notice(s);
        return true;
    }
    if (s.snapshot) {
        // A notice on the screen means that an earlier round already stopped here to ask for OK or
        // Cancel, so the text is not replaced a second time.
        if (replace && !s.notice && rux_replace_region(s.replacement.c_str(), s.field, s.dialog) == 0) {
            ctrl_unit(T_SET_PINS, s.dialog);
            ctrl_unit(W_REDRAW, s.dialog);
        }
        if (VyrQueryWdwValuesDiffer(s.dialog, s.snapshot, 2)) {
            if (!VyrCircuitIsModifyable(s.icon) || VyrCircuitIsNotModifyable()) {
                AlertBox(" Sorry - cannot accept modifications: %n Circuit is not modifyable! %n");
                copy_input_window_items(0, 251, s.dialog, s.snapshot);
                rux_set_widgets(s.dialog);
            } else if (vyr::match_dialog(s, true)) {
                /* the next match lies in the same dialog: go on editing */
            } else if (!on(s.dialog, n - 1)) {
                // The notice is made once and stays until the user has decided; further requests
                // just ring the bell.
                if (!s.notice) {
                    s.notice = InfoBox(" Contents of dialog window were modified: %n Please choose either %n"
                                       "   Cancel - to discard your changes %n   OK     - to apply your changes %n"
                                       " & select next operation in the Search window %n");
                    if (s.notice) exec_unit(s.notice);
                }
                rux_bell();
                return false;
            } else {
                remove_notice(s);
                cell(s.dialog, n - 1) = 0;
                // Creation and definition values take effect by rebuilding the icon. Configuration
                // values (dialog 0) stay in place, and the dialog can remain open.
                if (s.which != 0) {
                    const int which = s.which;
                    vyr::close_any_dialog(s);
                    /* the icon is rebuilt from its changed dialog values */
                    unitptr fresh = VyrModifyIcon(s.icon);
                    if (!fresh) return false;
                    if (fresh != s.icon) {
                        s.icon = fresh;
                        RepositionLastIcon(fresh->host);
                    }
                    // The icon may be a new unit after the rebuild, so its dialog is fetched again
                    // by number instead of keeping the old pointer.
                    s.dialog = GetDialogOf(fresh, which);
                    s.reopen = 1;
                }
                if (s.snapshot) remove_unit(s.snapshot);
                // Without a snapshot the accepted values are not compared again in the next round.
                s.snapshot = nullptr;
            }
        }
    }
    remove_notice(s);
    return true;
}

} // namespace

extern "C" {

// s->icon must hold the starting icon. After a successful search it is the icon found, and s
// carries the position for the next call.
unitptr VyrSearch(SearchState *s) {
    if (!s || !isIconUnit(s->icon)) return nullptr;
    const bool found = s->dialog_search ? vyr::match_dialog(*s, false)
                                        : vyr::match_name_or_label(*s, giFindCircuit != 0);
    return found ? s->icon : nullptr;
}

void VyrSearchPattern(unitptr menu) {
    if (!guSearchWindow || is_not_unit(guSearchWindow)) {
        // The block ends right after the window is made, and with it the user's source position
        // for messages comes back.
        const vyr::KeepSourcePosition keep;
        guSearchWindow = E_input_window(__LINE__, __FILE__, 0, "Find 115 -80 0 0", gpcSearch, ROOT);
        if (!guSearchWindow) return;
        ctrl_unit(W_CLOSE, guSearchWindow);
    }
    unitptr w = guSearchWindow;
    rux_warp_pointer_to_button("Quit", w);
    ctrl_unit(W_OPEN, w);
    SearchState s;
    // Kept apart because the loop puts the container of each circuit match into this row; a
    // restarted search still begins where the user was.
    const unitptr shown_at_start = gasIconWdw[VYR_CIRCUIT_ROW].icon;
    for (;;) {
        // Clearing the action buttons before each run lets the tests below see only what was
        // pressed in this round.
        for (int v = kReplaceNext; v <= kQuit; ++v) cell(w, v) = 0;
        rux_set_widgets(w);
        exec_unit(w);
        const bool replace = on(w, kReplaceNext) || on(w, kReplacePrev) || on(w, kReplaceQuit);
        s.mode = on(w, kWildcards) ? 2 : on(w, kIgnoreCase) ? 1 : 0;
        // Text field 1 is the pattern and 2 the replacement, in the order of the two %47t entries
        // of gpcSearch.
        const char *with = vyr::text_of_field(w, 2);
        s.replacement = with ? with : "";
        if (replace && on(w, kFolders)) AlertBox(" Sorry - cannot replace label in folders! %n");
        if (replace && on(w, kCircuit)) AlertBox(" Sorry - cannot replace label in circuit! %n");
        /* the direction of this request, so that the shown dialog's next
         * match is looked for the way the user is going */
        if (on(w, kFindPrev) || on(w, kReplacePrev)) s.forward = 0;
        if (on(w, kFindNext) || on(w, kReplaceNext)) s.forward = 1;
        // False means that changes wait for OK or Cancel: the request is dropped and the search
        // window runs again.
        if (!end_dialog(s, replace)) continue;
        bool any = false;
        for (int v = kReplaceNext; v <= kQuit; ++v) any |= on(w, v);
        if (!any) {
            if (w->self != w || !rux_input_window_is_open(w)) break; /* the window went away */
            continue;
        }
        const int folders = on(w, kFolders), circuit = on(w, kCircuit), dialog = on(w, kDialog);
        if (folders != giFindFolders || circuit != giFindCircuit) {
            giFindFolders = folders;
            giFindCircuit = circuit;
            // A null root is the sign for starting afresh; the block below then chooses a new icon
            // and root for the changed scope.
            s.root = nullptr;
            vyr::close_any_dialog(s);
            s.dialog = nullptr;
        }
        if (dialog != giFindDialog) {
            giFindDialog = dialog;
            s.root = nullptr;
        }
        if ((!folders && !circuit && !dialog) || on(w, kQuit)) break;
        // The replacement itself has been made by end_dialog above, so nothing is left but to
        // leave the loop.
        if (on(w, kReplaceQuit)) break;
        const char *pattern = vyr::text_of_field(w, 1);
        // The pattern is read anew in each round, so it can be changed in mid-search; the search
        // goes on from the present position.
        s.pattern = VyrModifySearchPattern(pattern ? pattern : "");
        if (!s.root) {
            s.start = s.reopen = 1;
            if (folders) {
                // Taking the host of the first folder's box as root lets the walk pass from one
                // folder's box to its neighbours.
                s.icon = NUMICONFOLDERS > 0 ? VyrIconBoxOfFolder(&gasFolders[0]) : nullptr;
                s.root = s.icon ? s.icon->host : nullptr;
            } else {
                // Circuit and dialog searches start at the selected icon or, without a selection,
                // at the first subunit of the shown icon, and may climb as far as guRootIcon.
                s.icon = VyrFirstSelectedIcon(shown_at_start);
                if (!s.icon && shown_at_start) s.icon = shown_at_start->first;
                s.root = guRootIcon;
            }
        }
        s.dialog_search = dialog;
        unitptr found = VyrSearch(&s);
        if (!found) {
            rux_bell();
            continue;
        }
        unitptr container = found->host;
        if (!container) continue;
        if (circuit || dialog) {
            gasIconWdw[VYR_CIRCUIT_ROW].icon = container;
            VyrCircuitIsModifyable(container);
        }
        // The match is the one selected icon of its container while the windows are redrawn; the
        // selection is taken away at the end of the round.
        VyrDeselectSubicons(container);
        VyrSelectIcon(found);
        if (circuit || dialog) {
            if (gasIconWdw[VYR_CIRCUIT_ROW].visible) VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
        } else {
            int k = 0;
            while (k < NUMICONFOLDERS && VyrIconBoxOfFolder(&gasFolders[k]) != container) ++k;
            // A match whose host is no folder's box, such as an icon inside a container, leaves
            // the folder display as it is.
            if (k < NUMICONFOLDERS) {
                /* the menu marks the folder of the match instead of the one shown before */
                if (menu) {
                    if (giFindFolder >= 0) VyrSetButtonForFolder(0, giFindFolder, VYR_MENU_ENTRIES, menu);
                    VyrSetButtonForFolder(0, giCurrentFolder, VYR_MENU_ENTRIES, menu);
                    VyrSetButtonForFolder(1, k, VYR_MENU_ENTRIES, menu);
                }
                giFindFolder = k;
                if (menu) rux_set_widgets(menu);
                if (k != giCurrentFolder || gasIconWdw[VYR_MODULE_ROW].icon != container) VyrDisplayFolder(k);
                else if (gasIconWdw[VYR_MODULE_ROW].visible) VyrRedrawIconWdw(&gasIconWdw[VYR_MODULE_ROW]);
            }
        }
        if (dialog) begin_dialog(s);
        VyrDeselectSubicons(container);
    }
    vyr::close_any_dialog(s);
    remove_notice(s);
    if (float *find = vyr::value_cell(menu, 0, VYR_CMD_FIND)) *find = 0;
    if (menu) ctrl_unit(T_GET_PINS, menu);
    ctrl_unit(W_CLOSE, w);
    // close_any_dialog returns early when no dialog was shown, so the second event window is
    // released here in either case.
    rux_register_window2(nullptr);
}

} // extern "C"
