/* Rebuilding one icon in place from its definition and present dialog values: the new icon and unit take the old ones' name, connections, wires and queue places, or the old ones stay.
 *
 * A rebuild that fails, or whose unit would change the dimensions of a
 * connected field, leaves the old icon and unit as they were and says so
 * in an alert. */
#include <string>

#include "circuit_files/circuit_files.h"
#include "dialog_variables/define_windows.h"
#include "dialog_variables/dialog_variables.h"
#include "editor.h"
#include "icons/icon_operations.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"
#include "containers/remake_units.h"
#include "wires/wires.h"

namespace {

void restore_name(unitptr unit, const std::string &name) {
    if (!name.empty()) rux_name_unit(name.c_str(), unit);
    rux_immediate_join();
}

/* Puts made at old's place in their common host's queue. */
void take_place(unitptr made, unitptr old) {
    if (!made || !old || !old->host || made->host != old->host) return;
    const int position = queue_unit(old, -1);
    if (position >= 0) queue_unit(made, position);
}

} // namespace

extern "C" {

unitptr RemakeIcon(unitptr icon) {
    if (!icon) return nullptr;
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r || !r->unit) return icon;
    unitptr old_unit = r->unit;
    const std::string name = rux_is_named_unit(old_unit) ? old_unit->name : "";
    rux_unname_unit(nullptr, old_unit);
    unitptr made = derive_icon_from(icon, icon->host);
    if (!made) {
        restore_name(old_unit, name);
        VyrCollectErrorMsg(" Error: Unable to make new circuit! %n", -1);
        VyrCollectErrorMsg(" I recommend you save your work and start again!\n", 1);
        const char *text = VyrCollectErrorMsg("", 0);
        AlertBox(text ? text : " Error: Unable to make new circuit! %n");
        if (icon->host) VyrResolveVarsWithSlotsOf(icon->host);
        return icon;
    }
    unitptr new_unit = VyrUnitOfIcon(made);
    if (!new_unit || !CanReplace(old_unit, new_unit)) {
        restore_name(old_unit, name);
        AlertBox("       Error: Cannot modify unit: %n Acceptable modifications must not change %n"
                 "    dimensions of connected fields %n      ");
        RemoveUnit(made);
        return icon;
    }
    restore_name(new_unit, name);
    rux_swap_subset_of_corresponding_pins(old_unit, new_unit);
    VyrChangeWiresToNewUnit(icon, old_unit, made);
    take_place(made, icon);
    take_place(new_unit, old_unit);
    if (icon == guRootIcon) {
        gasCircuit[giCurrentCircuit].root_icon = made;
        guRootIcon = made;
        VyrNewCircuitRoot(new_unit);
        VyrGlobalVarIcon(made);
    } else if (icon->host) {
        VyrResolveVarsWithSlotsOf(icon->host);
    }
    for (VyrIconWdw_ &row : gasIconWdw)
        if (row.icon == icon) row.icon = made;
    VyrRemoveIconWithWires(icon);
    RedrawIcon(made);
    VyrFindWindowHosts(made);
    VyrExecInitMethods(made);
    VyrDisableUndo();
    return made;
}

} // extern "C"
