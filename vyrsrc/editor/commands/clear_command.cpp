/* The Clear command: removing the selected or all units of the displayed circuit, with or without its circuit dialog. */
#include "circuit_files/circuit_files.h"
#include "dialog_variables/dialog_fields.h"

namespace {

const char kClearQuestion[] =
    " Delete %b%lse`lected|a`ll units and subunits %n      ( %b%lk`eep|cl`ear definitions) %n "
    "     in the Circuits - window?   %n       ";

bool inside_by_reference(unitptr icon) {
    for (unitptr u = icon; isIconUnit(u); u = u->host)
        if (VyrIconIsByReference(u)) return true;
    return false;
}

int choice(unitptr box, int v) {
    const float *cell = vyr::value_cell(box, 0, v);
    return cell ? static_cast<int>(*cell) : 0;
}

} // namespace

extern "C" {

int VyrCmdClear(int force) {
    unitptr shown = gasIconWdw[VYR_CIRCUIT_ROW].icon;
    if (!shown || VyrIconExportsMethods(shown)) return 0;
    /* a circuit inside a by-reference icon belongs to its folder: even a
     * forced Clear leaves it alone */
    if (inside_by_reference(shown)) {
        if (!force)
            AlertBox(" Unable to clear any objects! %n [are part of circuit that is by-reference] %n            ");
        return 0;
    }
    bool all = true, clear_definitions = true, go = true;
    if (!force) {
        unitptr box = ChooseBox(kClearQuestion);
        go = box && QueryLoop(box) != 0;
        if (box) {
            all = choice(box, 0) == 1;
            clear_definitions = choice(box, 1) == 1;
            remove_unit(box);
        }
    }
    if (go) {
        if (clear_definitions) VyrUndefineUnit(shown);
        VyrClearIconBox(shown, all ? 1 : 0);
        if (all) {
            VyrEnableAutoStart();
            VyrSetCircuitName("-");
        }
    }
    if (gasIconWdw[VYR_CIRCUIT_ROW].visible) VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
    if (getNumIconsInQueue(shown) == 0) VyrRedefineLoadPath(".");
    return go ? 1 : 0;
}

} // extern "C"
