/* The buttons of an icon (open or parameters, modify, command menu,
 * execute, delete; in the modules window the manual page, the example and
 * the by-reference switch) and a press on an icon outside them.
 *
 * A button answers the left button only, and only where the letters of the
 * window the press happened in allow it. */
#include <cstdlib>

#include "circuit_files/circuit_files.h"
#include "editor.h"
#include "folders/folders.h"
#include "icons/icon_commands.h"
#include "pointer/icon_interaction.h"
#include "pointer/icon_moves.h"
#include "icons/icon_operations.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"
#include "program/main_loop.h"
#include "folders/manual_pages.h"
#include "wires/operator_scopes.h"
#include "circuit_windows/popups.h"
#include "wires/wires.h"

namespace {

const char kThreadBoxRunning[] = " Cannot remove thread_box %n       while running      %n        ";
const char kDeleteWithSubunits[] = " Delete the selected unit? %n     [has subunits!] %n";
const char kExceptionHandler[] = "is exception handler: no execution!";

/* The row of the icon geometry each button is drawn in. */
enum { kOpenRow = 3, kModifyRow = 4, kMenuRow = 5, kExecuteRow = 6, kDeleteRow = 7 };
/* A kind a directory folder offers by copy only. */
constexpr int kNoByReference = 0x100;

using vyr::IconEvent;

VyrIconWdw_ &row(int index) { return gasIconWdw[index]; }

// Null when no valid folder is current; callers must accept that.
VyrFolderRow_ *current_folder() {
    return giCurrentFolder >= 0 && giCurrentFolder < NUMICONFOLDERS ? &gasFolders[giCurrentFolder] : nullptr;
}

bool exports_methods(unitptr icon) { return isIconUnit(icon) && VyrIconExportsMethods(icon); }

/* A method reference bound to a unit inside a class container. */
bool refers_into_class(unitptr unit) {
    unitptr target = unit ? rux_ref_of_method(unit) : nullptr;
    return target && target->host && (target->host->flags & UNIT_EXPORTS_METHODS);
}

/* "=": containers open; other icons get their parameters set, those of a
 * method without any its class's. */
void open_or_parameters(IconEvent &e) {
    // There are three cases: containers, thread boxes and units that export methods open, icons
    // with parameters get them set, and an icon without any falls back to its host when that is a
    // class.
    RmSelectedWireIfVoid();
    unitptr unit = e.record->unit;
    if (unit && (VyrIsContainerOrThreadBox(unit) || (unit->flags & UNIT_EXPORTS_METHODS))) {
        OpenIcon(e.icon);
        // Waiting for the release keeps the press that opened the icon from acting on what is
        // shown now.
        vyr::wait_for_no_button();
        return;
    }
    if (!IconHasParameters(e.icon)) {
        if (e.host_is_class && IconHasParameters(e.host)) {
            // The class may itself stand inside another class container, and then its parameters
            // are set as those of a method.
            if (exports_methods(e.host->host)) VyrParameterizeClassMethod(e.host);
            else ctrl_icon_unit(0, e.host);
            VyrRedrawIconWdw(gpsCurrentIconWdw);
        }
        return;
    }
    VyrStorePointer();
    // Methods in a class container and references bound into one take the class route; other icons
    // are controlled directly.
    if (!e.host_is_class && !refers_into_class(unit)) ctrl_icon_unit(0, e.icon);
    else VyrParameterizeClassMethod(e.icon);
    VyrRedrawIconWdw(gpsCurrentIconWdw);
    VyrRestorePointer();
}

void command_menu(IconEvent &e) {
    // Both the menu text and the choice belong to this function and are freed here. A null or
    // empty menu opens no popup, and a null choice runs nothing.
    char *menu = VyrMakeCommandMenu(e.icon);
    RmSelectedWireIfVoid();
    if (menu && *menu) {
        const VyrIconWdw_ &circuit = row(VYR_CIRCUIT_ROW);
        char *choice = VyrPopup(menu, e.mx, e.my, giVyrBut1, circuit.width, circuit.height, e.record->unit);
        if (choice) VyrExecuteCommand(choice, e.icon);
        std::free(choice);
    }
    std::free(menu);
}

/* The by-reference choice of a directory folder's icon. */
void toggle_by_reference(IconEvent &e) {
    VyrFolderRow_ *folder = current_folder();
    const char *class_name = e.def ? e.def->class_name : nullptr;
    // The choice is fixed for a unit compiled into the folder and for a kind whose definition
    // carries kNoByReference; the flag then stays as it is.
    const bool fixed = (folder && is_compiled_unit(class_name, folder->name)) ||
                       (e.def && e.def->rt && (e.def->rt->flags & kNoByReference));
    if (fixed) return;
    e.record->flags ^= VYR_ICON_BY_REF;
    exec_icon_unit(e.icon);
}

void delete_icon(IconEvent &e) {
    RmSelectedWireIfVoid();
    unitptr unit = e.record->unit;
    // This test comes before the question and before any drawing, so a refused deletion leaves the
    // icon and its wires as they were.
    if (unit && rux_is_active_thread_box(unit)) {
        AlertBox(kThreadBoxRunning);
        return;
    }
    unitptr host = e.host;
    bool asked = false;
    // The question is asked only when the preference is on and the icon has subunits; class
    // containers are left out, although they hold their methods as subunits.
    if (giPrefConfirm && e.icon->first && !VyrIconExportsMethods(e.icon)) {
        unitptr box = ChooseBox(kDeleteWithSubunits);
        // A box that could not be made counts as a no. The box is itself a unit and is removed
        // whatever the answer.
        const bool go = box && QueryLoop(box) != 0;
        if (box) remove_unit(box);
        if (!go) {
            VyrUpdateScopes(1, host);
            return;
        }
        asked = true;
    }
    // The order is least x, greatest x, least y, greatest y, the same as in the boxes of a drag.
    // Here the box is the single point where the icon stands.
    const float box[4] = {e.x0, e.x0, e.y0, e.y0};
    // The question may have left another window current, and the scope and wires below are drawn
    // into the current one.
    if (asked && gpsCurrentIconWdw && gpsCurrentIconWdw->window >= 0) rux_winset(gpsCurrentIconWdw->window);
    // Scope and wires are found through the icon, so both must be handled before it is removed.
    VyrDrawScope(13, e.icon);
    UndrawWiresOf(host, e.icon);
    VyrSetInteractiveMode(1);
    VyrRemoveIconWithWires(e.icon);
    VyrDisableUndo();
    // With the last icon gone, the load path goes back to the current directory.
    if (getNumIconsInQueue(host) == 0) VyrRedefineLoadPath(".");
    VyrSetInteractiveMode(0);
    VyrRedrawAfterIconMove(nullptr, 0, 0, box, gpsCurrentIconWdw ? gpsCurrentIconWdw->index : VYR_CIRCUIT_ROW);
    VyrUpdateScopes(1, host);
}

void execute_icon(IconEvent &e) {
    unitptr unit = e.record->unit;
    // A unit with operands inside a class container is not run from here; such a press only waits
    // for the release and clears the current unit.
    const bool method_in_class = e.host_is_class && unit && unit->nops != 0;
    if (unit && !method_in_class) {
        UndrawVoidWires(nullptr, e.host);
        if (unit->flags & UNIT_EXC_HANDLER) {
            const VyrIconWdw_ &circuit = row(VYR_CIRCUIT_ROW);
            // The popup serves as a message only, so its result is freed unread.
            std::free(VyrPopup(kExceptionHandler, e.mx, e.my, giVyrBut1, circuit.width, circuit.height, unit));
        } else {
            // The step can change the icon's place in the queue. The predecessor is noted first,
            // and only a difference afterwards is passed on.
            unitptr before = e.icon->pred;
            VyrCmdStep(e.icon);
            if (rux_is_thread_box(unit)) exec_icon_unit(e.icon);
            if (e.icon->pred != before) VyrRedefinePredecessor(e.icon);
        }
    }
    vyr::wait_for_no_button();
    rux_no_current_unit();
}

} // namespace

namespace vyr {

// The first matching branch wins, so the order is part of the behaviour. One geometry row can
// serve two buttons: kMenuRow is the command menu under the letter 'c' and, at the shifted height,
// the manual page under '?'.
void press_on_icon(IconEvent &e) {
    const int px = static_cast<int>(e.mx - e.x0), py = static_cast<int>(e.my - e.y0);
    // The shifted height is used for the buttons of the modules window. With e.my 130, e.y0 100
    // and e.q 12, py is 30 and sy is 42.
    const int sy = py + e.q;
    auto at = [&](int r) { return e.left() && isInArea(px, py, r); };
    auto at_squeezed = [&](int r) { return e.left() && isInArea(px, sy, r); };
    VyrIconWdw_ *start = e.window;
    if (at(kOpenRow) && window_allows(start, '+')) {
        open_or_parameters(e);
    } else if (at(kModifyRow) && window_allows(start, 'h') && VyrIconAllowsModify(e.icon)) {
        VyrStorePointer();
        ModifySelectedIcon(e.icon);
        VyrRestorePointer();
    } else if (at(kDeleteRow) && window_allows(start, 'x') && e.modifiable) {
        // The icon may be gone after this call, so nothing below may use e.icon again.
        delete_icon(e);
    } else if (at(kMenuRow) && window_allows(start, 'c') && !e.host_is_class) {
        command_menu(e);
    } else if (at_squeezed(kMenuRow) && window_allows(start, '?')) {
        VyrStorePointer();
        ManPageForIcon(nullptr, e.icon, current_folder());
        VyrRestorePointer();
    } else if (at_squeezed(kExecuteRow) && window_allows(start, '?')) {
        VyrLoadExampleFor(e.icon, current_folder());
        vyr::wait_for_no_button(); /* one press loads one example */
    } else if (at_squeezed(kOpenRow) && start == &row(VYR_MODULE_ROW) && isLoadableFolder(giCurrentFolder)) {
        toggle_by_reference(e);
    } else if (at(kExecuteRow) && window_allows(start, 'e')) {
        execute_icon(e);
    } else if (!e.left() || start != &row(VYR_CIRCUIT_ROW)) {
        // Presses that hit no button end here unless they are left presses in the circuit window;
        // position and buttons are kept for the next query.
        VyrSetDataForNextQuery(e.mx, e.my, e.buttons, start);
    } else if (!shift_key_held() &&
               VyrSelectsNoAnnotation(static_cast<float>(e.mx), static_cast<float>(e.my), e.host) &&
               selectsNoIcon(static_cast<float>(e.mx), static_cast<float>(e.my), e.host)) {
        // A left press on empty circuit ground clears the selection of annotations and icons. With
        // shift held the selection stays.
        VyrDeselectAnnotations(e.host, 1);
        setIconSelected(nullptr, 1, e.host);
    }
}

} // namespace vyr
