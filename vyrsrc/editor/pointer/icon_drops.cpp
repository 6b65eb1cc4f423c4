/* Icons dragged from their move area: the selection at the start, the drop
 * that moves the icon (and the selected group) inside its window, makes a
 * unit from a folder icon, copies an icon into another window or into the
 * current directory folder, and the redraw of what the drag touched. */
#include <cstdio>
#include <cstdlib>

#include "circuit_files/circuit_files.h"
#include "editor.h"
#include "folders/folders.h"
#include "pointer/icon_interaction.h"
#include "pointer/icon_moves.h"
#include "icons/icon_operations.h"
#include "icons/icons.h"
#include "program/main_loop.h"
#include "wires/operator_scopes.h"
#include "wires/wires.h"

namespace {

const char kByReferenceIntoFolder[] = " Cannot copy by-reference icon %n into loadable folder: illegal! %n           ";
const char kIntoClassContainer[] =
    " Illegal attempt to add unit to class container! %n       [contains fixed set of methods!] %n";

VyrIconWdw_ &row(int index) { return gasIconWdw[index]; }

/* A drop onto the open bottom menu while it shows a directory folder. */
bool onto_folder_menu(const vyr::IconEvent &e, float y) {
    return VyrNewGui() && e.window == &row(VYR_CIRCUIT_ROW) && VyrBottomMenuActive() &&
           VyrIsInBottomMenuArea(y) && isLoadableFolder(giCurrentFolder);
}

/* The icon goes into the current directory folder; a by-reference icon
 * cannot. false: only the alert was shown. */
bool copy_into_folder(unitptr icon) {
    if (VyrIconIsByReference(icon)) {
        AlertBox(kByReferenceIntoFolder);
        return false;
    }
    CopyIconIntoLoadableFolder(icon);
    return true;
}

/* The dropped icon stands at (x, y) in its own window, the selected group
 * moved with it. Returns the icon when only it needs the area redraw,
 * null after the whole window was drawn. */
unitptr move_in_window(vyr::IconEvent &e, float x, float y) {
    VyrDisableUndo();
    VyrDrawScope(13, e.icon);
    VyrUndrawMovedWires();
    const int others = VyrRepositionIcons(x, y, e.window, e.icon);
    VyrStraightenMovedWires();
    VyrMinimizeScopeChanges(e.host);
    VyrUpdateScopes(1, e.host);
    if (others) {
        VyrRedrawIconWdw(&row(VYR_CIRCUIT_ROW));
        return nullptr;
    }
    VyrRedrawWires();
    return e.icon;
}

/* A copy of the icon in the drop window's shown icon, at (x, y). */
unitptr copy_into_window(unitptr icon, VyrIconWdw_ *drop, float x, float y) {
    unitptr copy = CopyOfIcon(icon, drop->icon);
    if (!copy) return nullptr;
    VyrSetIconXY(copy, x, y);
    RepositionLastIcon(copy->host);
    VyrDisableUndo();
    VyrUpdateScopes(1, drop->icon);
    return copy;
}

} // namespace

namespace vyr {

unitptr create_from_folder_icon(IconEvent &e, VyrIconWdw_ *drop, float x, float y) {
    unitptr target = drop ? drop->icon : nullptr;
    if (!target || target != row(VYR_CIRCUIT_ROW).icon) {
        std::fputc(7, stderr);
        std::fflush(stderr);
        return nullptr;
    }
    if (VyrIconExportsMethods(target)) {
        AlertBox(kIntoClassContainer);
        return nullptr;
    }
    const char *name = getIconNameByDef(e.def);
    const char *folder = giCurrentFolder >= 0 && giCurrentFolder < NUMICONFOLDERS ? VyrNameOfFolder(giCurrentFolder)
                                                                                    : nullptr;
    char *version = nullptr;
    if (e.shift && !is_compiled_unit(name, folder)) {
        version = VyrQueryVersion(name);
        if (!version) return nullptr;
    }
    rux_ctrl_use_method_warnings(0);
    const float stretch = VyrXStretchFactor();
    VyrSetDefaultStretchFactors();
    unitptr fresh = icon_unit(static_cast<int>(x), static_cast<int>(y), name, folder, version, nullptr, target);
    VyrSetXStretchFactor(stretch);
    std::free(version);
    if (fresh) {
        /* the icon stands on the grid like every icon made by name */
        snapIcon(fresh);
        RepositionLastIcon(fresh->host);
        VyrDisableUndo();
        deselectSubIcons(0, fresh->host, 0);
        VyrSelectIcon(fresh);
        VyrUpdateScopes(1, target);
        VyrEndCall(fresh);
    }
    guSelectedIcon = fresh;
    rux_ctrl_use_method_warnings(1);
    return fresh;
}

unitptr drop_from_other_window(IconEvent &e, VyrIconWdw_ *drop, float x, float y) {
    if (window_allows(e.window, 's')) return create_from_folder_icon(e, drop, x, y);
    if (window_allows(e.window, 'S')) return copy_into_window(e.icon, drop, x, y);
    return nullptr;
}

void redraw_after_drop(IconEvent &e, VyrIconWdw_ *drop, unitptr kept, unitptr fresh, float old_x,
                       float old_y, const float modules_box[4], const float circuit_box[4]) {
    VyrIconWdw_ *modules = &row(VYR_MODULE_ROW), *circuit = &row(VYR_CIRCUIT_ROW);
    if (modules->visible && (e.window == modules || drop == modules))
        VyrRedrawAfterIconMove(nullptr, 0, 0, modules_box, VYR_MODULE_ROW);
    if (e.window == circuit || drop == circuit)
        VyrRedrawAfterIconMove(fresh ? fresh : kept, old_x, old_y, circuit_box, VYR_CIRCUIT_ROW);
    if (fresh) {
        VyrFindWindowHosts(fresh);
        VyrExecInitMethods(fresh);
    }
}

void drag_icon(IconEvent &e) {
    VyrIconWdw_ *circuit = &row(VYR_CIRCUIT_ROW), *modules = &row(VYR_MODULE_ROW);
    if (e.host && e.host == circuit->icon) {
        UndrawVoidWires(nullptr, e.host);
        if (shift_key_held())
            setIconSelected(e.icon, 1, e.host);
        else if (e.record->flags & VYR_ICON_SELECTED)
            guSelectedIcon = nullptr;
        else
            setIconSelected(e.icon, 0, e.host);
    }
    float x = e.x0, y = e.y0, old_x = e.x0, old_y = e.y0;
    float modules_box[4] = {x, x, y, y}, circuit_box[4] = {x, x, y, y};
    VyrDragIcon(e.mx, e.my, &x, &y, &old_x, &old_y, e.off_x, e.off_y, VYR_ICON_SIZE, VYR_ICON_SIZE,
                modules_box, circuit_box, e.window, e.icon);
    VyrIconWdw_ *drop = gpsCurrentIconWdw;
    unitptr kept = nullptr, fresh = nullptr;
    if (drop == e.window) {
        if (onto_folder_menu(e, y)) {
            if (copy_into_folder(e.icon)) return;
        } else if (window_allows(drop, 'm')) {
            kept = move_in_window(e, x, y);
            if (!kept) return;
        }
    } else if (window_allows(drop, 'r')) {
        fresh = drop_from_other_window(e, drop, x, y);
    } else if (drop == modules && e.window == circuit && isLoadableFolder(giCurrentFolder)) {
        copy_into_folder(e.icon);
    }
    redraw_after_drop(e, drop, kept, fresh, old_x, old_y, modules_box, circuit_box);
}

} // namespace vyr
