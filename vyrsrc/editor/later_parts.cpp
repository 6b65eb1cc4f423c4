/* First forms of routines that later parts of the editor build in full: circuit buffers, icons, folders, error dialogs, loading and the main loop.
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
#include "icon_commands.h"
#include "icon_operations.h"
#include "popups.h"
#include "icon_moves.h"

namespace {

int g_pin_info_mode = 0;

} // namespace

extern "C" {

void VyrSetIconColors(const char *) {}
void VyrRedrawBottomMenu(void) {}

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


/* The first icon at or below icon that represents unit. */
unitptr getIconFromOrig(unitptr unit, unitptr icon) {
    if (!unit || !icon) return nullptr;
    if (VyrUnitOfIcon(icon) == unit) return icon;
    for (unitptr u = icon->first; u; u = u->succ)
        if (isIconUnit(u))
            if (unitptr found = getIconFromOrig(unit, u)) return found;
    return nullptr;
}

void VyrSetPinInfoMode(int mode) { g_pin_info_mode = mode; }




/* By-reference icons need the directory folders: none is built yet, so the
 * reader keeps such a block as a dummy. */
unitptr icon_unit_by_ref(FILE *, int, int, const char *, const char *, const char *, const char *,
                         unitptr) {
    return nullptr;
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

/* The area under a closed popup: the circuit window is drawn anew. */
void VyrRedrawArea(float, float, float, float) { VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]); }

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

/* Moving and highlighting icons with the mouse come with later work. */
int giNoMarkings = 0;
void VyrHighlightIcon(int, unitptr) {}
void VyrHighlightIcon1(float, float, unitptr) {}
int Distance(unitptr, unitptr) { return 999999; }
void VyrDragIcon(int, int, float *, float *, float *, float *, float, float, float, float, float *,
                 float *, VyrIconWdw_ *, unitptr) {}
void draw_icon_group(float, float, float, float, int, int, unitptr) {}
int VyrRepositionIcons(float, float, VyrIconWdw_ *, unitptr) { return 0; }
int VyrTranslateSubcircuit(float, float, float, float, unitptr, unitptr) { return 0; }
void VyrRedrawAfterIconMove(unitptr, float, float, const float *, int) {
    VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
}
void RedrawOperMarkings(unitptr) {}
void RedrawWiresOf(unitptr, unitptr, int) {}
void UndrawWiresOf(unitptr, unitptr) {}
int VyrBottomMenuActive(void) { return 0; }
int VyrIsInBottomMenuArea(float) { return 0; }
void ClipRectangle(void) {}
void VyrEnableBottomMenu(void) {}
void PrepareDisableBottomMenu(void) {}
void VyrSetDelayTime(double) {}
void VyrDisableBottomMenu(void) {}
int VyrIconOp(int, int, int *, unitptr *) { return 0; }
void AddArrows(void) {}
void EraseArrows(void) {}

/* Directory folders come with later work: nothing to copy into. */
void CopyIconIntoLoadableFolder(unitptr) {}

} // extern "C"
