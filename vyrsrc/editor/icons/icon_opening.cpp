/* Opening a container icon in the circuit window, closing it again (one level up), and showing the icon of a unit that reported an error. */
#include <unistd.h>

#include "circuit_files/circuit_files.h"
#include "icons/icon_operations.h"
#include "icon_install/install_icon.h"
#include "program/main_loop.h"
#include "wires/operator_scopes.h"

namespace {

VyrIconWdw_ &circuit_row() { return gasIconWdw[VYR_CIRCUIT_ROW]; }

void redraw_circuit() {
    if (circuit_row().visible) VyrRedrawIconWdw(&circuit_row());
}

// The two kinds of icon whose contents are shown unmodifiable; VyrCloseIcon uses this to decide
// when the lock may be lifted.
bool by_reference_or_class(unitptr icon) {
    return VyrIconIsByReference(icon) || VyrIconExportsMethods(icon);
}

/* Shows icon in the circuit window with everything that belongs to it. */
void show_container(unitptr icon) {
    if (unitptr u = VyrUnitOfIcon(icon)) rux_infer_thread_safety_for(u);
    VyrCheckAndUpdateSubIcons(icon);
    // Set before the redraw, which is handed the whole row and not the icon.
    circuit_row().icon = icon;
    guSelectedWire = nullptr;
    // Opening only sets the lock. It stays set when a plain container inside is opened, and
    // VyrCloseIcon takes it off.
    if (VyrIconIsByReference(icon)) VyrMakeCircuitUnmodifyable(1);
    UpdateCircuitWindowTitle(nullptr);
    VyrResolveVarsWithSlotsOf(icon);
    UpdateWireEditWdw(icon);
    redraw_circuit();
    VyrUpdateScopes(0, icon);
    VyrDrawAllScopes(1, icon);
}

void show_class(unitptr icon) {
    circuit_row().icon = icon;
    VyrMakeCircuitUnmodifyable(1);
    guSelectedWire = nullptr;
    UpdateCircuitWindowTitle(nullptr);
    redraw_circuit();
}

// Method export is tested first, so a class that is also a container gets the class view. Units of
// neither kind leave the window unchanged.
void open_any(unitptr icon) {
    unitptr u = VyrUnitOfIcon(icon);
    if (VyrIconExportsMethods(icon))
        show_class(icon);
    else if (VyrIsContainerOrThreadBox(u))
        show_container(icon);
}

} // namespace

extern "C" {

void OpenIcon(unitptr icon) {
    // isIconUnit comes first because it also rejects null, which protects the access to
    // icon->host. Only direct children of the circuit on display can be opened here.
    if (!isIconUnit(icon) || !circuit_row().visible || icon->host != circuit_row().icon) return;
    if (rux_is_active_thread_box(VyrUnitOfIcon(icon))) return;
    open_any(icon);
    guHighlightedIcon = nullptr;
}

// Unlike OpenIcon this does not ask for the icon to lie in the circuit on display, so it can jump
// to any level, as VyrDisplayError does.
void OpenCircuit(unitptr icon) {
    if (!isIconUnit(icon) || !circuit_row().visible) return;
    open_any(icon);
}

void VyrOpenCircuit(unitptr icon) { OpenCircuit(icon); }

void VyrDisplayError(unitptr icon) {
    if (!isIconUnit(icon) || icon == guRootIcon || !isIconUnit(icon->host)) return;
    // Clears the selection at all depths, while setIconSelected only clears the one level. Both
    // run before the circuit is opened, so its redraw already shows the failing icon selected.
    VyrDeselectAllSubicons(icon->host);
    setIconSelected(icon, 0, icon->host);
    OpenCircuit(icon->host);
}

// Returns 1 when the window went up one level, and 0 when it is closed, shows nothing or already
// shows the top circuit.
int VyrCloseIcon(void) {
    if (!circuit_row().visible) return 0;
    unitptr shown = circuit_row().icon;
    if (!shown) return 0;
    if (shown != guRootIcon && isIconUnit(shown->host)) {
        unitptr host = shown->host;
        guSelectedIcon = shown;
        if (unitptr u = VyrUnitOfIcon(shown)) rux_infer_thread_safety_for(u);
        VyrIconUsesVariables(shown);
        if (VyrCircuitIsNotModifyable() && by_reference_or_class(shown)) {
            bool keep = false;
            // The lock stays while an enclosing icon below the root still needs it. Example:
            // closing a by-reference container inside a class keeps the class locked; closing the
            // same container inside plain ones lifts the lock.
            for (unitptr h = host; isIconUnit(h) && h != guRootIcon; h = h->host)
                if (by_reference_or_class(h)) {
                    keep = true;
                    break;
                }
            if (!keep) VyrMakeCircuitUnmodifyable(0);
        }
        VyrDeselectAllSubicons(host);
        VyrSelectIcon(shown);
        guSelectedWire = nullptr;
        UpdateWireEditWdw(host);
        circuit_row().icon = host;
        UpdateCircuitWindowTitle(nullptr);
        VyrResolveVarsWithSlotsOf(host);
        VyrUpdateScopes(-1, host);
        VyrNoHighlights(host);
        guHighlightedIcon = nullptr;
        redraw_circuit();
        int x = 0, y = 0, buttons[3] = {0, 0, 0};
        // Waits for the mouse buttons to be released, at most 500 times 10 ms, or 5 seconds, so a
        // stuck button cannot hang the editor.
        for (int i = 0; i < 500 && getMouseState(&x, &y, buttons) && (buttons[0] || buttons[1] || buttons[2]);
             ++i)
            usleep(10000);
        usleep(200000);
        return 1;
    }
    VyrIcon_ *r = VyrIconRecord(shown);
    if (r && r->use_window) {
        int cancelled = 0;
        unitptr now = ModifyIcon1(shown, &cancelled);
        // The dialog may hand back a different icon in place of the one shown. The row must then
        // point to the new one before scopes, window hosts and init methods are brought up to
        // date.
        if (now && now != shown) {
            circuit_row().icon = now;
            VyrUpdateScopes(-1, now->host);
            VyrFindWindowHosts(now);
            VyrExecInitMethods(now);
        }
    }
    return 0;
}

} // extern "C"
