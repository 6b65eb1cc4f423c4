/* First forms of routines that later parts of the editor build in full: circuit buffers, icons, folders, error dialogs, loading, code generation and the main loop.
 *
 * Each does the least that start-up, the batch run and Quit need, and says
 * so where it cannot do its job yet; the parts that build a routine in full
 * remove it from here. */
#include "rux_x11.h" /* Xlib first: its macros must not meet the C++ headers */

#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "circuit_files.h"
#include "dialog_fields.h"
#include "editor.h"
#include "folders.h"
#include "form_values.h"
#include "icons.h"
#include "install_icon.h"
#include "main_loop.h"
#include "wire_editor.h"
#include "wires.h"
#include "icon_operations.h"

namespace {

int g_pin_info_mode = 0;

} // namespace

extern "C" {

void VyrRegisterManpages(const char *) {}
void VyrRegisterExamples(const char *) {}
void VyrSetIconColors(const char *) {}
char *VyrAppendMenuFmt(char *format, const char *, const char *, const char *) { return format; }
void VyrRedrawBottomMenu(void) {}
void vyr_signal_handler(void) {}


/* Icon ids: numbered in order of installation. */
void VyrSetIconId(unitptr icon) {
    static int last_id = 0;
    if (VyrIcon_ *r = VyrIconRecord(icon)) r->id = ++last_id;
}

/* The Define command as the third-button action of dialogs: the first
 * form defines the icon from inside its installation dialog; the second,
 * during a modification, ends the user dialog as if with Ok, and the
 * modification then defines the unit. */
int giVyrDefineCommand2WasCalled = 0;
static int VyrDefineCommand1(void *icon) {
    giVyrDefineCommand2WasCalled = 0;
    rux_but3_action_for_input_window(nullptr, nullptr);
    VyrDefineUnit(static_cast<unitptr>(icon));
    rux_but3_action_for_input_window(VyrDefineCommand1, icon);
    return 1;
}
static int VyrDefineCommand2(void *icon) {
    VyrIcon_ *r = VyrIconRecord(static_cast<unitptr>(icon));
    if (r && r->use_window) {
        ctrl_unit(W_CLOSE, r->use_window);
        if (float *ok = vyr::value_cell(r->use_window, 0, vyr::value_count(r->use_window) - 1)) *ok = 1;
        rux_set_widgets(r->use_window);
    }
    VyrEnableInstallDialog();
    giVyrDefineCommand2WasCalled = 1;
    return 0;
}
void VyrEnableDefineFunction1(unitptr icon) { rux_but3_action_for_input_window(VyrDefineCommand1, icon); }
void VyrEnableDefineFunction2(unitptr icon) {
    VyrDisableInstallDialog();
    rux_but3_action_for_input_window(VyrDefineCommand2, icon);
}
void VyrDisableDefineFunction(void) {
    rux_but3_action_for_input_window(nullptr, nullptr);
    giVyrDefineCommand2WasCalled = 0;
    VyrEnableInstallDialog();
}
int VyrDefineCommand2WasCalled(void) { return giVyrDefineCommand2WasCalled; }

/* The container interface editor: the plain field editor stands in. */
int VyrModifyContainer(unitptr icon) {
    VyrModifyVoidUnit(icon);
    return 0;
}

/* The names of named units, the interface rows and manual pages are
 * built by later work. */
void VyrMakeInterfaceDescInWdw1(unitptr, unitptr) {}
void ManPageForIcon(const char *, unitptr, void *) {}

/* Folder groups: named groups that folders join in turn; the menu shows
 * every folder. */
namespace {
std::vector<std::string> g_group_names{""};
int g_current_group = 0;
} // namespace
int VyrCurrentFolderGroup(void) { return g_current_group; }
void VyrInitFolderGroups(void) {}
void VyrSetFolderGroup(const char *spec) {
    std::string name = spec ? spec : "";
    if (!name.empty() && name[0] == '[') name.erase(0, 1);
    if (!name.empty() && name.back() == ']') name.pop_back();
    name = name.substr(0, 8);
    if (name == "NONE") {
        g_current_group = 0;
        return;
    }
    for (size_t g = 1; g < g_group_names.size(); ++g)
        if (g_group_names[g] == name) {
            g_current_group = static_cast<int>(g);
            return;
        }
    g_group_names.push_back(name);
    g_current_group = static_cast<int>(g_group_names.size() - 1);
}
void VyrAddToCurrentFolderGroup(VyrFolderRow_ *row) { VyrSetGroupOfFolder(row, g_current_group); }
int VyrRemoveFromFolderGroup(VyrFolderRow_ *row) { return VyrGroupOfFolder(row); }

/* Directory folders are not read yet: a path that is no directory is
 * tried as a folder shared object. */
int VyrAddLoadableOrDynamicFolder(const char *path, const char *name) {
    char *expanded = rux_expand_file_name(nullptr, path ? path : "");
    struct stat st;
    const bool directory = expanded && ::stat(expanded, &st) == 0 && S_ISDIR(st.st_mode);
    std::free(expanded);
    if (!directory) {
        const int result = VyrAddDynamicFolder(path, name);
        if (result != 0) return result;
    }
    if (iHasSharedLibExtension(path)) return 0;
    if (directory)
        rux_warning("folder \"%s\": directory folders are not read by this editor yet\n", name ? name : "");
    else
        rux_warning(" No directory for folder \"%s\"! \n (cannot access folder - proceeding without) \n",
                    name ? name : "");
    return 0;
}

int IndicatesFifoInput(const char *name) {
    const char *slash = name ? std::strrchr(name, '/') : nullptr;
    const char *last = slash ? slash + 1 : name;
    return last && last[0] == ':';
}

int VyrOpenFifo(const char *name) {
    rux_error("input FIFO \"%s\": FIFO input is not available in this editor yet\n", name);
    return 0;
}

/* Without icons there is no unit to rebuild from its dialogs. */
int VyrCmdRemake(char **) { return 0; }

/* A generic value goes into entry n of a circuit dialog as text or number. */
int MkUserWdwEntry(unitptr dialog, int n, const char *text) {
    if (!dialog || !text) return 0;
    int t = 0, v = -1;
    if (!find_input_win_item_at(n, dialog, &t, &v)) return 0;
    if (t > 0) return vyr::set_text_of_field(dialog, t, text) ? 1 : 0;
    float *cell = v >= 0 ? vyr::value_cell(dialog, 0, v) : nullptr;
    if (!cell) return 0;
    *cell = std::strtof(text, nullptr);
    return 1;
}


/* The first icon at or below icon that represents unit. */
unitptr getIconFromOrig(unitptr unit, unitptr icon) {
    if (!unit || !icon) return nullptr;
    if (VyrUnitOfIcon(icon) == unit) return icon;
    for (unitptr u = icon->first; u; u = u->succ)
        if (isIconUnit(u))
            if (unitptr found = getIconFromOrig(unit, u)) return found;
    return nullptr;
}

int VyrMakeCode(FILE *, FILE *, FILE *, const char *base, unitptr) {
    rux_warning("MakeCode \"%s\": code generation is not available in this editor yet\n", base);
    return 0;
}

int VyrMakeMakeFile(FILE *, const char *, const char *base, unitptr) {
    rux_warning("MakeCode \"%s\": makefiles are not written by this editor yet\n", base);
    return 0;
}

void VyrDisableUndo(void) {}
void vyr_rpc_cleanup(unitptr) {}
void VyrSetPinInfoMode(int mode) { g_pin_info_mode = mode; }

/* The input FIFO is never opened yet: there is no input to read. */
int VyrCheckFifoInput(FILE *, unitptr) { return 0; }


/* Opening icons, highlights and manual pages come with later work. */
void VyrExecManPage(void) {}

/* The Info command of notes: a text name ending in ".html" is the page;
 * pages go to the browser when it is chosen, texts into a page window. */
void VyrCmdInfo(const char *text, const char *html) {
    std::string t = text ? text : "", h = html ? html : "";
    if (h.empty() && t.size() > 5 && t.compare(t.size() - 5, 5, ".html") == 0) {
        h = t;
        t.clear();
    }
    if (VyrUseNetscapeViewer() && !h.empty()) {
        char *full = FullPath(h.c_str());
        VyrDisplayHTMLManPage(full ? full : h.c_str());
        std::free(full);
    } else if (!t.empty()) {
        VyrDisplayNroffManPage(t.c_str(), "Info:");
    }
}

/* The Alt commands on selected icons. */
void VyrModifySelectedIcon(void) {}
void VyrExecuteSelectedIcon(void) {}
void VyrOpenSelectedIcon(void) {}
void VyrToggleIgnoreSelectedIcons(void) {
    unitptr shown = gasIconWdw[VYR_CIRCUIT_ROW].icon;
    for (unitptr s = shown ? shown->first : nullptr; s; s = s->succ)
        if (isIconUnit(s) && isSelected(s))
            if (unitptr u = VyrUnitOfIcon(s)) u->flags ^= 0x40000u;
}
void VyrWrapSelectedUnits(void) {}
void VyrUnwrapUnits(void) {}
void VyrSwapSelectedUnits(void) {}
void VyrParametersForSelectedIcon(void) {}

/* Folders added after start-up bring no manual pages or examples yet. */
void VyrRegisterManpagesForFolders(int) {}
void VyrRegisterExamplesForFolders(int) {}

/* Commands of the menu that later work builds. */
void VyrDisplayHTMLManPage(const char *) {}
int VyrDisplayNroffManPage(const char *, const char *) { return 0; }
void VyrAddAnnotation(int, int, unitptr) {}
void VyrGenerateHtmlDoc(unitptr) {}
unitptr VyrDoFolderButtonAction(int, const char **, unitptr menu) { return menu; }

/* By-reference icons need the directory folders: none is built yet, so the
 * reader keeps such a block as a dummy. */
unitptr icon_unit_by_ref(FILE *, int, int, const char *, const char *, const char *, const char *,
                         unitptr) {
    return nullptr;
}

/* Adding a field: the new field of dimension pins goes at position (gaps
 * before it filled with empty fields); the fields from position on move one
 * place up. Wires name fields by index: the wires of later fields are not
 * shifted yet. */
int VyrAddField(int position, int dimension, int is_output, unitptr icon) {
    unitptr u = VyrUnitOfIcon(icon);
    if (!u) return -1;
    if (position < 0) position = 0;
    const int direction = is_output ? 1 : 0;
    auto add = [&](int at, int n) {
        field *f = mk_f(n, direction, u);
        if (f && rux_insert_field(u, direction, at, f)) return true;
        rm_f(f);
        return false;
    };
    while ((is_output ? u->nout : u->ninp) < position)
        if (!add(is_output ? u->nout : u->ninp, 0)) return -1;
    return add(position, dimension) ? 0 : -1;
}

/* Removing a field: only an unconnected one, as wires name their fields
 * by index and would be left pointing at the wrong field. */
int VyrRemoveField(int position, int is_output, unitptr icon) {
    unitptr u = VyrUnitOfIcon(icon);
    field *f = u ? (is_output ? (position >= 0 && position < u->nout ? u->out[position] : nullptr)
                              : (position >= 0 && position < u->ninp ? u->inp[position] : nullptr))
                 : nullptr;
    if (!f) return -1;
    if (rux_is_connected_f(f)) {
        rux_warning("field %d is connected: remove its wires first\n", position);
        return -1;
    }
    return rux_remove_field(u, is_output ? 1 : 0, position) ? 0 : -1;
}

/* A full connection that may also be one scalar-vector join of this wire. */
int isFullConnection1(unitptr wire) {
    if (isFullConnection(wire)) return 1;
    VyrWire_ *r = VyrWireRecord(wire);
    if (!r || !r->def) return 0;
    field *s = nullptr, *d = nullptr;
    getFieldsFromWireVarptr(&s, &d, r);
    if (!s || !d || s->np != 1 || d->np < 1) return 0;
    return r->def->n >= 1 && r->def->owner[0] == wire && r->def->src[0] == 0 &&
                   getNumConnectionsOfWire(wire, r->def) == 1 && is_legal_sv(s, d->p[0])
               ? 1
               : 0;
}

/* Window units find their hosts' windows, and the icon is drawn anew. */
void VyrFindWindowHosts(unitptr icon) {
    if (unitptr root = VyrUnitOfIcon(guRootIcon)) ctrl_unit(-38, root);
    if (unitptr u = VyrUnitOfIcon(icon)) ctrl_unit(W_REDRAW, u);
}

int VyrExecInitMethods(unitptr icon) {
    if (!VyrAutoStartEnabled()) return 0;
    VyrSetBusyCursor();
    VyrExecInitMethods0(icon);
    VyrSetNormalCursor();
    return 1;
}

/* The rubber line of a wire drawn from a field: inverted, so that drawing
 * it twice erases it. */
void stretchWireFrom(unitptr icon, field *f, int button, int *x, int *y) {
    float fx = 0, fy = 0;
    if (!getFieldPos(icon, f, &fx, &fy)) return;
    const float x0 = static_cast<float>(static_cast<int>(fx)), y0 = static_cast<float>(static_cast<int>(fy));
    *x = static_cast<int>(fx), *y = static_cast<int>(fy);
    auto line = [&] { VyrDrawLine(x0, y0, static_cast<float>(*x), static_cast<float>(*y), 13); };
    rux_inverse(1);
    line();
    int buttons[3] = {1, 1, 1};
    const timespec ms = {0, 1000000};
    while (buttons[button]) {
        int nx = *x, ny = *y;
        getMouseState(&nx, &ny, buttons);
        if (nx == *x && ny == *y) {
            nanosleep(&ms, nullptr);
            continue;
        }
        line();
        *x = nx, *y = ny;
        line();
    }
    line();
    rux_inverse(0);
}

/* Removes every wire of the icon's host that touches it, then the icon. */
int VyrRemoveIconWithWires(unitptr icon) {
    if (!icon) return 0;
    for (bool found = true; found && icon->host;) {
        found = false;
        for (unitptr w = icon->host->first; w; w = w->succ)
            if (isWireUnit(w) && (VyrWireSourceIcon(w) == icon || VyrWireDestIcon(w) == icon)) {
                if (guSelectedWire == w) guSelectedWire = nullptr;
                remove_unit(w);
                found = true;
                break;
            }
    }
    RemoveUnit(icon);
    return 0;
}

/* Icon ids are numbered for the whole process: a moved icon keeps its id. */
void VyrAdaptIconIdsForNewCircuit(unitptr, int, int) {}

/* The array_of icon a dialog belongs to: the icon before the dialog's
 * icon in its container's queue, or its designated predecessor. */
unitptr ArrayIconForIndexSubstInWdw(unitptr dialog, unitptr icon) {
    if (!dialog || !icon) return nullptr;
    if (const VyrIcon_ *r = VyrIconRecord(icon)) {
        if (r->creation_dialog == dialog || r->define_window == dialog || r->use_window == dialog ||
            r->config_dialog == dialog) {
            unitptr before = icon->pred && isIconUnit(icon->pred) ? icon->pred : r->prev_icon;
            unitptr unit = VyrUnitOfIcon(before);
            return unit && rux_current_array_index(unit) ? before : nullptr;
        }
    }
    for (unitptr s = icon->first; s; s = s->succ)
        if (isIconUnit(s))
            if (unitptr found = ArrayIconForIndexSubstInWdw(dialog, s)) return found;
    return nullptr;
}

char *VyrSubstituteArrayIndexToken(unitptr dialog) {
    unitptr array_icon = ArrayIconForIndexSubstInWdw(dialog, guIconRoot);
    unitptr unit = VyrUnitOfIcon(array_icon);
    const int *index = unit ? rux_current_array_index(unit) : nullptr;
    if (!index) return rux_strdup("$#");
    const int dims = unit->ninp > 0 && unit->inp[0] ? unit->inp[0]->np : 1;
    std::string text;
    for (int k = 0; k < dims; ++k) text += (k ? "," : "") + std::to_string(index[k]);
    return rux_strdup(text.c_str());
}

/* Notes: each text with a reference of the kinds is frozen into values. */
int ReplaceVarsByValuesForAnnotation(const char *kinds, unitptr unit) {
    VyrNoteRecord_ *r = VyrNoteRecordOf(unit);
    if (!r || !kinds) return 0;
    for (int i = 0; i < r->n; ++i) {
        if (!r->text[i] || !std::strpbrk(r->text[i], kinds)) continue;
        if (char *fresh = VyrSubstituteVariables(kinds, r->text[i], guCurrentDefWdw)) {
            std::free(r->text[i]);
            r->text[i] = fresh;
        }
    }
    return 1;
}

} // extern "C"
