/* First forms of routines that later parts of the editor build in full: circuit buffers, icons, folders, error dialogs, loading and the main loop.
 *
 * Each does the least that start-up, the batch run and Quit need, and says
 * so where it cannot do its job yet; the parts that build a routine in full
 * remove it from here. */
#include "rux_x11.h" /* Xlib first: its macros must not meet the C++ headers */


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

extern "C" {

void VyrSetIconColors(const char *) {}


/* The first icon at or below icon that represents unit. */
unitptr getIconFromOrig(unitptr unit, unitptr icon) {
    if (!unit || !icon) return nullptr;
    if (VyrUnitOfIcon(icon) == unit) return icon;
    for (unitptr u = icon->first; u; u = u->succ)
        if (isIconUnit(u))
            if (unitptr found = getIconFromOrig(unit, u)) return found;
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
