/* The five circuit buffers: their table, switching, choosing a buffer for
 * a new circuit, the load and example directories with their "$LOAD_DIR"
 * and "$EXAMPLE_DIR" tokens, and moving a loaded circuit into the shown
 * one. */
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "circuit_windows/app_windows.h"
#include "circuit_files/circuit_files.h"
#include "dialog_variables/dialog_fields.h"
#include "circuit_windows/window_placement.h"

extern "C" {
// Keeps a table of circuit buffers, each with a root unit, a root icon, directories and flags, and
// mirrors the current one in globals such as guRootIcon, guCircuitRoot and the circuit row of
// gasIconWdw. A buffer is made first, then selected at start-up, and later switches save the
// globals into the buffer being left before loading them from the new one. The directory functions
// keep the $LOAD_DIR and $EXAMPLE_DIR substitutions in step with the current buffer, or write a
// directory into the dialog entries in place of the token. Loaded circuits are merged by moving
// their units, icons and notes under the displayed icon.
VyrCircuitBuffer_ gasCircuit[VYR_CIRCUITS];
int giDisableAutoStart = 0;
}

namespace {

unitptr g_displayed[VYR_CIRCUITS]; /* the icon each buffer shows       */
int g_previous = 0;                /* current before the last switch   */
// Until the first switch clears this, the displayed icons are reset to the roots and missing load
// directories become ".".
bool g_first_use = true;

char *dup(const char *text) {
    if (!text) return nullptr;
    char *copy = static_cast<char *>(std::malloc(std::strlen(text) + 1));
    if (copy) std::strcpy(copy, text);
    return copy;
}

// The old string is freed before the new one is copied, so text must not point into the slot's own
// string. A null text or a failed allocation leaves the slot null.
void set_owned(char **slot, const char *text) {
    std::free(*slot);
    *slot = dup(text);
}

VyrCircuitBuffer_ &current() { return gasCircuit[giCurrentCircuit]; }

bool has_subunits(unitptr u) { return u && u->first; }

/* The choice box's answer: true for Ok. */
bool ask_choice(const std::string &text) { return VyrAskChoice(text.c_str()) != 0; }

// HOME is read once and kept for the whole run. Trailing slashes go, so that "/home/x/" becomes
// "/home/x", but a lone "/" stays.
const std::string &expanded_tilde() {
    static std::string home;
    static bool done = false;
    if (!done) {
        const char *h = std::getenv("HOME");
        home = h ? h : "";
        while (home.size() > 1 && home.back() == '/') home.pop_back();
        done = true;
    }
    return home;
}

/* Whether the icon lies inside a by-reference icon. */
bool inside_by_reference(unitptr icon) {
    // The climb starts at the icon itself and ends at the first host that is not an icon.
    for (unitptr u = icon; isIconUnit(u); u = u->host)
        if (VyrIconIsByReference(u)) return true;
    return false;
}

/* The capacity of a text pin, 0 when unknown. */
int text_capacity(pin *p) {
    // The owner may be read as a pinext only when this flag is set.
    if (!p || !(p->flags & PIN_HAS_EXTENSION)) return 0;
    return static_cast<const pinext *>(p->owner)->n;
}

// The result counts the use window's entries if there is one, otherwise the creation dialog's.
// Matches in the configuration dialog are replaced too but not counted.
int replace_in_windows(unitptr icon, const char *token, const char *value) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return 0;
    const int use = r->use_window ? ReplaceTokenForWdw(r->use_window, token, value) : 0;
    const int create = ReplaceTokenForWdw(r->creation_dialog, token, value);
    ReplaceTokenForWdw(r->config_dialog, token, value);
    return r->use_window ? use : create;
}

// Calls VyrReplaceToken_1, which calls back here, so the two together reach icons at every depth.
int replace_below(unitptr icon, const char *token, const char *value) {
    int n = 0;
    for (unitptr u = icon ? icon->first : nullptr; u; u = u->succ)
        if (isIconUnit(u)) n += VyrReplaceToken_1(u, token, value);
    return n;
}

} // namespace

extern "C" {

void VyrMakeCircuitBuffer(int n) {
    if (n < 0 || n >= VYR_CIRCUITS) return;
    VyrCircuitBuffer_ &b = gasCircuit[n];
    b.root = void_unit(0, 0, ROOT);
    b.root_icon = icon_unit(0, 0, nullptr, nullptr, nullptr, b.root, guIconRoot);
    char label[32];
    std::snprintf(label, sizeof label, "Circuit#%d", n);
    LabelCircuitBuffer(n, label);
    set_owned(&b.load_dir, ".");
    g_displayed[n] = b.root_icon;
}

/* Makes buffer n current without the effects of a switch (start-up). */
void VyrSelectCircuitBuffer(int n) {
    if (n < 0 || n >= VYR_CIRCUITS) return;
    giCurrentCircuit = n;
    guRootIcon = gasCircuit[n].root_icon;
    VyrGlobalVarIcon(guRootIcon);
    guCircuitRoot = gasCircuit[n].root;
    // The circuit row shows the icon last displayed for this buffer, or its root icon if none is
    // recorded.
    gasIconWdw[VYR_CIRCUIT_ROW].icon = g_displayed[n] ? g_displayed[n] : guRootIcon;
}

int VyrGetCurrentCircuit(void) { return giCurrentCircuit; }

unitptr VyrGetRootIconOfCircuit(int n) {
    return n >= 0 && n < VYR_CIRCUITS ? gasCircuit[n].root_icon : nullptr;
}

void LabelCircuitBuffer(int n, const char *label) {
    VyrIcon_ *r = VyrIconRecord(VyrGetRootIconOfCircuit(n));
    if (!r || !r->label) return;
    // The label's storage must hold VYR_LABEL_LEN bytes; longer text is cut to fit with its
    // terminator.
    std::snprintf(r->label, VYR_LABEL_LEN, "%s", label ? label : "");
}

const char *VyrGetCircuitName(void) { return current().name ? current().name : ""; }

// Only the part after the last slash is kept: "nets/a.net" gives "a.net", and null gives an empty
// name. The returned string belongs to the buffer and lasts until the name is set again.
const char *VyrSetCircuitName(const char *file) {
    const char *slash = file ? std::strrchr(file, '/') : nullptr;
    set_owned(&current().name, slash ? slash + 1 : (file ? file : ""));
    return current().name;
}

// A null name keeps the stored one and just refreshes the title.
void UpdateCircuitWindowTitle(const char *name) {
    if (name) VyrSetCircuitName(name);
    VyrIconWdw_ &row = gasIconWdw[VYR_CIRCUIT_ROW];
    if (row.window < 0 || !row.visible) return;
    char title[VYR_TITLE_MAX];
    MakeCircuitWdwTitle(title, row.icon);
    // Setting a title needs the window to be current, so the window that was current before is put
    // back afterwards.
    const int previous = rux_winget();
    rux_winset(row.window);
    rux_wintitle(title);
    if (previous >= 0 && previous != row.window) rux_winset(previous);
}

// The result is a static buffer that the next call overwrites.
const char *VyrGetCircuitPath(void) {
    static char path[500];
    const char *dir = current().load_dir;
    path[0] = '\0';
    if (!dir) return path;
    const std::string &home = expanded_tilde();
    const size_t n = home.size();
    // The character after the home prefix must be a slash or the end. With home "/home/x",
    // "/home/x/nets" becomes "~/nets" while "/home/xy" stays whole; the length test keeps a home
    // of "/" from matching.
    if (n > 1 && std::strncmp(dir, home.c_str(), n) == 0 && (dir[n] == '/' || dir[n] == '\0'))
        std::snprintf(path, sizeof path, "~%.495s", dir + n);
    else
        std::snprintf(path, sizeof path, "%s", dir);
    return path;
}

// Climbs to the outermost icon and looks for the buffer whose root is that icon's unit, so an icon
// at any depth will do.
int VyrGetCircuitOf(unitptr icon) {
    unitptr top = icon;
    while (isIconUnit(top) && isIconUnit(top->host)) top = top->host;
    unitptr unit = VyrUnitOfIcon(top);
    for (int n = 0; n < VYR_CIRCUITS; ++n)
        if (unit && gasCircuit[n].root == unit) return n;
    VyrIcon_ *r = VyrIconRecord(icon);
    rux_warning("could not identify circuit of icon %s\n", r && r->label ? r->label : "");
    return -1;
}

void VyrNewCircuitRoot(unitptr unit) {
    // The root is held in the buffer, in guCircuitRoot and in the root icon's record; all three
    // must change together.
    current().root = unit;
    guCircuitRoot = unit;
    if (VyrIcon_ *r = VyrIconRecord(current().root_icon)) r->unit = unit;
}

// The setting is written to the buffer as well as the global, because a switch reloads the global
// from the buffer.
void VyrEnableAutoStart(void) { giDisableAutoStart = current().autostart_disabled = 0; }
void VyrDisableAutoStart(void) { giDisableAutoStart = current().autostart_disabled = 1; }
int VyrAutoStartEnabled(void) { return !giDisableAutoStart; }

void VyrSetCurrentCircuit(int n) {
    if (n < 0 || n >= VYR_CIRCUITS) return;
    if (g_first_use) {
        for (int k = 0; k < VYR_CIRCUITS; ++k) {
            g_displayed[k] = gasCircuit[k].root_icon;
            if (!gasCircuit[k].load_dir) set_owned(&gasCircuit[k].load_dir, ".");
        }
        g_first_use = false;
    }
    // The state must be saved from the globals and the circuit row before they are overwritten
    // below, or the buffer being left would lose its displayed icon.
    VyrCircuitBuffer_ &before = gasCircuit[g_previous];
    g_displayed[g_previous] = gasIconWdw[VYR_CIRCUIT_ROW].icon;
    before.root_icon = guRootIcon ? guRootIcon : before.root_icon;
    before.unmodifiable = inside_by_reference(gasIconWdw[VYR_CIRCUIT_ROW].icon);
    g_previous = n;
    const bool same = n == giCurrentCircuit;
    if (!same) {
        rux_ctrl_use_method_warnings(0);
        // giCurrentCircuit still names the old buffer here, so it may change only after its
        // windows are unmapped.
        VyrUnmapWindowsOf(gasCircuit[giCurrentCircuit].root_icon);
        VyrMapWindowsOf(gasCircuit[n].root_icon);
        rux_ctrl_use_method_warnings(1);
    }
    VyrCircuitBuffer_ &b = gasCircuit[n];
    guCircuitRoot = b.root;
    guRefSearchRoot = ROOT;
    guRootIcon = b.root_icon;
    VyrGlobalVarIcon(guRootIcon);
    gasIconWdw[VYR_CIRCUIT_ROW].icon = g_displayed[n] ? g_displayed[n] : b.root_icon;
    giDisableAutoStart = b.autostart_disabled;
    // Choosing the current buffer again only saves and reloads its state; windows, selection,
    // preferences and substitutions are left alone.
    if (same) return;
    guSelectedIcon = nullptr;
    giCurrentCircuit = n; /* the preferences of buffer n are read for it */
    VyrReadPrefs();
    if (gasIconWdw[VYR_CIRCUIT_ROW].visible) VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
    if (gasIconWdw[VYR_WIRE_ROW].visible) VyrRedrawIconWdw(&gasIconWdw[VYR_WIRE_ROW]);
    if (float *selector = vyr::value_cell(guMenue, 0, 0)) {
        *selector = static_cast<float>(n);
        rux_set_widgets(guMenue);
    }
    // Both tokens must follow the switch, or file names using them would still expand to the
    // directories of the buffer left behind.
    if (b.example_dir) rux_define_filename_substitution("$EXAMPLE_DIR", b.example_dir);
    else rux_define_filename_substitution("$EXAMPLE_DIR", nullptr);
    rux_define_filename_substitution("$LOAD_DIR", b.load_dir);
}

int VyrFindCircuitBuffer(const char *name) {
    if (name) {
        for (int n = 0; n < VYR_CIRCUITS; ++n) {
            VyrIcon_ *r = VyrIconRecord(gasCircuit[n].root_icon);
            // Labels are stored cut to VYR_LABEL_LEN - 1 characters, so a longer name is compared
            // only that far.
            if (r && r->label && std::strncmp(r->label, name, VYR_LABEL_LEN - 1) == 0) return n;
        }
        return -1;
    }
    // Without a name, a buffer qualifies if it is empty or marked free. The search goes down from
    // the current one and then up: from 2 of five buffers the order is 2, 1, 0, 3, 4.
    auto usable = [](int n) { return !has_subunits(gasCircuit[n].root) || gasCircuit[n].free_flag; };
    for (int n = giCurrentCircuit; n >= 0; --n)
        if (usable(n)) return n;
    for (int n = giCurrentCircuit + 1; n < VYR_CIRCUITS; ++n)
        if (usable(n)) return n;
    return -1;
}

int VyrMarkCircuitBufferAsFree(int free_flag, int n, int ask) {
    // The number wraps in both directions: with five buffers, 5 becomes 0 and -1 becomes 4.
    const int k = ((n % VYR_CIRCUITS) + VYR_CIRCUITS) % VYR_CIRCUITS;
    // The question is put only when a buffer with contents is to be marked free; a refusal leaves
    // the flag as it was.
    if (free_flag && ask && has_subunits(gasCircuit[k].root) && !QueryPermission(0)) return 0;
    gasCircuit[k].free_flag = free_flag ? 1 : 0;
    return 1;
}

int QueryPermission(int current_buffer) {
    return ask_choice(current_buffer
                          ? " All available circuit buffers in use! %n Overwrite current buffer with new circuit? %n        "
                          : " All available circuit buffers in use! %n Overwrite next buffer with new circuit? %n        ")
               ? 1
               : 0;
}

int VyrConfirmedClearOfCurrentCircuit(int ask) {
    unitptr shown = gasIconWdw[VYR_CIRCUIT_ROW].icon;
    // What gets cleared is the icon shown in the circuit row, which may be a subicon and not the
    // whole circuit. The loop below takes the first unit anew each time, as a removed one can't be
    // asked for its successor.
    if (!shown || !shown->first) return 1;
    if (ask && !QueryPermission(1)) return 0;
    while (shown->first) remove_unit(shown->first);
    return 1;
}

int VyrRedefineLoadPath(const char *dir) {
    // Setting "." first means that a null dir leaves the token at the working directory. The
    // stored path is then null, which the comparisons below also read as ".".
    rux_define_filename_substitution("$LOAD_DIR", ".");
    std::free(current().load_dir);
    current().load_dir = nullptr;
    if (dir) {
        rux_define_filename_substitution("$LOAD_DIR", dir);
        current().load_dir = dup(dir);
    }
    return 1;
}

int VyrRedefineExamplePath(const char *dir) {
    rux_define_filename_substitution("$EXAMPLE_DIR", ".");
    std::free(current().example_dir);
    current().example_dir = nullptr;
    if (dir) {
        rux_define_filename_substitution("$EXAMPLE_DIR", dir);
        current().example_dir = dup(dir);
    }
    return 1;
}

void VyrDefineDefaultExampleDir(void) {
    const std::string dir = std::string(gacVyrHome) + "/" + "man/examples";
    // Only the substitution changes, not the buffer's example_dir, so a switch to another buffer
    // replaces it.
    rux_define_filename_substitution("$EXAMPLE_DIR", dir.c_str());
}

int VyrUpdateLoadPathFor(unitptr icon, const char *dir) {
    const char *d = dir ? dir : ".";
    unitptr root = guRootIcon;
    // When the icon is alone in the circuit, the load path itself can change and its tokens stay.
    // Otherwise other icons still rely on the path, so this icon's tokens are replaced by the
    // directory instead.
    const bool alone = root && root->first == icon && getNumIconsInQueue(root) == 1;
    if (alone) return VyrRedefineLoadPath(d);
    const char *load_dir = current().load_dir ? current().load_dir : ".";
    if (std::strcmp(d, load_dir) == 0) return 0;
    return VyrReplaceToken(icon, "$LOAD_DIR", d, 2);
}

// Only the first occurrence is replaced, and a null value leaves the text as it is. The caller
// frees the result, which is null if memory runs out.
char *VyrStrSubst(const char *text, const char *token, const char *value) {
    std::string s = text ? text : "";
    if (token && *token && value) {
        const size_t at = s.find(token);
        if (at != std::string::npos) s.replace(at, std::strlen(token), value);
    }
    return dup(s.c_str());
}

int ReplaceTokenForWdw(unitptr window, const char *token, const char *value) {
    if (!window || !token || !*token) return 0;
    int count = 0;
    // Output 0 is skipped. The count is of entries holding the token, not of its occurrences.
    for (int t = 1; t < window->nout; ++t) {
        const char *entry = vyr::text_of_field(window, t);
        if (!entry || !std::strstr(entry, token)) continue;
        ++count;
        // With a null value the call only counts, which VyrLoadPathOkForSave uses to look before
        // changing anything.
        if (!value) continue;
        char *changed = VyrStrSubst(entry, token, value);
        if (!changed) continue;
        const int cap = text_capacity(window->out[t]->p[0]);
        // The capacity includes the terminator: an entry of 80 takes 79 characters, and a text of
        // 80 is cut by one.
        if (cap > 0 && static_cast<int>(std::strlen(changed)) >= cap) {
            rux_warning("replacing \"%s\" by \"%s\": the entry \"%s\" is longer than its %d "
                        "characters and was cut\n",
                        token, value, changed, cap - 1);
            changed[cap - 1] = '\0';
        }
        vyr::set_text_of_field(window, t, changed);
        std::free(changed);
    }
    // Sent once after all entries are done, and not at all when only counting or when nothing
    // matched.
    if (value && count) ctrl_unit(T_GET_PINS, window);
    return count;
}

int VyrReplaceToken_1(unitptr icon, const char *token, const char *value) {
    return replace_in_windows(icon, token, value) + replace_below(icon, token, value);
}

int VyrReplaceToken(unitptr icon, const char *token, const char *value, int mode) {
    if (!icon) return 0;
    // Mode 2 or more covers the icon itself and everything below it. Mode 1 takes all its direct
    // subicons and lower modes just the selected ones, each with its own contents.
    if (mode >= 2) return VyrReplaceToken_1(icon, token, value);
    int n = 0;
    for (unitptr u = icon->first; u; u = u->succ)
        if (isIconUnit(u) && (mode == 1 || isSelected(u))) n += VyrReplaceToken_1(u, token, value);
    return n;
}

int VyrLoadPathOkForSave(unitptr icon, const char *file) {
    std::string dir = file ? file : "";
    const size_t slash = dir.rfind('/');
    // "nets/a.net" gives "nets", "/a.net" gives "/" and a bare "a.net" gives ".". The comparison
    // that follows is plain text, so "./nets" and "nets" count as different.
    dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : dir.substr(0, slash));
    const char *load_dir = current().load_dir ? current().load_dir : ".";
    if (dir == load_dir) return 1;
    const int mode = icon == guRootIcon ? 1 : 2;
    const int n = VyrReplaceToken(icon, "$LOAD_DIR", nullptr, mode);
    if (n == 0) return 1;
    char text[2200];
    std::snprintf(text, sizeof text,
                  " When trying to save circuit to directory %%n \"%.900s\" : %%n current value of "
                  "$LOAD_DIR is %%n \"%.900s\" %%n i.e, not consistent with chosen directory! %%n "
                  "Substitute all $LOAD_DIR vars (%d instances) %%n by their current value and "
                  "continue with save? %%n",
                  dir.c_str(), load_dir, n);
    if (!ask_choice(text)) return 0;
    // The entries get the old load directory, not the new one, so they go on naming the same files
    // after the circuit is saved elsewhere.
    VyrReplaceToken(icon, "$LOAD_DIR", load_dir, mode);
    return 1;
}

int VyrReplaceCurrentCircuitWithBuffer(unitptr loaded, unitptr displayed, int whole) {
    VyrIcon_ *from = VyrIconRecord(loaded);
    VyrIcon_ *to = VyrIconRecord(displayed);
    if (!from || !to) return 0;
    if (whole && from->layout) {
        // Swapping gives every layout, window and name list exactly one owner; the displayed
        // icon's former ones pass to the loaded icon.
        std::swap(to->layout, from->layout);
        std::swap(to->use_window, from->use_window);
        std::swap(to->define_window, from->define_window);
        std::swap(to->varnames, from->varnames);
        std::swap(to->n_varnames, from->n_varnames);
    }
    /* icons and wires first, the notes last: the queue keeps that order */
    unitptr target = to->unit;
    for (unitptr u = loaded->first; u;) {
        // The successor is read first because changing the host relinks u into another queue.
        unitptr next = u->succ;
        if (!VyrIsAnnotationUnit(u)) {
            if (unitptr unit = VyrUnitOfIcon(u); unit && target) rux_change_host0(unit, target);
            rux_change_host0(u, displayed);
        }
        u = next;
    }
    if (unitptr kept = VyrAnnotationUnitOf(displayed)) {
        // Moving the note unit out to ROOT and back queues it again behind the icons that have
        // just arrived.
        rux_change_host0(kept, ROOT);
        rux_change_host0(kept, displayed);
        if (VyrNoteRecord_ *r = VyrNoteRecordOf(VyrAnnotationUnitOf(loaded))) {
            // All loaded notes are marked as selected before they are merged into the existing
            // note unit; the final deselection comes after the move.
            for (int i = 0; i < r->n; ++i) r->flags[i] |= VYR_NOTE_SELECTED;
            VyrMoveAnnotations(loaded, displayed);
        }
    } else {
        VyrMoveAllAnnotations(loaded, displayed);
    }
    if (whole) VyrReregisterAppWindow(loaded, displayed);
    VyrDeselectAllSubicons(displayed);
    return 1;
}

// A relative path is joined to the working directory without resolving "..": "../a" in "/w/x"
// gives "/w/x/../a". If the working directory can't be read, the path comes back unchanged. The
// caller frees the copy.
char *FullPath(const char *path) {
    if (!path) return nullptr;
    if (path[0] == '/') return dup(path);
    char cwd[1001];
    if (!getcwd(cwd, sizeof cwd)) return dup(path);
    return dup((std::string(cwd) + "/" + path).c_str());
}

} // extern "C"
