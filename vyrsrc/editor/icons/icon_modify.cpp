/* Modifying an icon's unit through its dialogs: non-containers are installed anew, containers are re-derived whole from their new dialog values, and plain containers get their fields edited.
 *
 * Every way out of ModifyIcon switches the use_method warnings and text
 * input on again and leaves the installation dialogs as it found them. */
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>

#include "circuit_files/circuit_files.h"
#include "dialog_variables/dialog_fields.h"
#include "icons/icon_operations.h"
#include "icon_install/install_icon.h"
#include "program/main_loop.h"

namespace {

// Applies changed dialog values to an icon's unit, or edits the fields of a container that has no
// dialog of its own. ModifyIcon is the entry: it runs the dialog if the mode asks for it, then
// sends containers to rebuild_container and other units to ModifyNonContainer. A rebuild may put a
// new icon in place of the old one, so callers must go on with the returned icon. Unit names are
// taken off before a change and given back afterwards, and the circuit window and scopes are
// refreshed last.
constexpr const char kActiveThreads[] =
    " WARNING: The chosen circuit %n      contains active threads! %n Stop these before attempting %n"
    "      to modify circuit?  %n%H   ";

/* What every exit of ModifyIcon restores. */
struct ModifyScope {
    // Read when the scope is constructed, so the scope has to exist before anything changes
    // giDialogEnabled.
    int dialogs = giDialogEnabled;
    ~ModifyScope() {
        rux_ctrl_use_method_warnings(1);
        rux_enable_text_input();
        VyrDisableDefineFunction();
        giDialogEnabled = dialogs;
    }
};

// A missing cell reads as 0, which the callers below take as a button that is not pressed.
float box_value(unitptr box, int v) {
    const float *cell = vyr::value_cell(box, 0, v);
    return cell ? *cell : 0.0f;
}

/* Asks to stop the active threads below unit and waits until they end;
 * false when the user declined. */
bool stop_threads_of(unitptr unit) {
    if (!rux_has_active_threads(unit)) return true;
    unitptr box = ChooseBox(kActiveThreads);
    // If the box cannot be made, this counts as a refusal, so threads are not stopped without
    // consent.
    const bool yes = box && QueryLoop(box) != 0;
    if (box) remove_unit(box);
    if (!yes) return false;
    // Graphics is given up for the whole wait, so that a thread needing it can still run to its
    // end; holding it here could block both sides. It is taken back before the caller goes on with
    // the dialogs.
    rux_release_graphics();
    ctrl_unit(-60, unit);
    while (rux_has_active_threads(unit)) usleep(10000);
    rux_get_graphics();
    return true;
}

void collected_alert(const char *first, const char *advice) {
    VyrCollectErrorMsg(first, -1);
    if (advice) VyrCollectErrorMsg(advice, 1);
    const char *text = VyrCollectErrorMsg("", 0);
    // If the collector returns no text, the user still sees the first message, without the advice.
    AlertBox(text ? text : first);
}

/* Rebuilds a container from its present dialog values; the icon now
 * standing for the unit. */
unitptr rebuild_container(unitptr icon, const std::string &name, int mode, int *cancelled) {
    // The old unit and icon stay intact until the replacement is known to fit, so both failures
    // can return the old icon with its name restored. On success the old icon is removed and must
    // not be used again.
    unitptr old_unit = VyrUnitOfIcon(icon);
    unitptr info = nullptr;
    if (mode != 1) {
        info = makeQueryWdw("Info", "%n%n%n%n           Rebuilding circuits...           %n%n%n%n%n");
        if (info) ctrl_unit(W_OPEN, info);
        if (cancelled) *cancelled = 0;
    }
    VyrIconWdw_ &wires = gasIconWdw[VYR_WIRE_ROW];
    const int wires_visible = wires.visible;
    // The wire window counts as hidden while the icon is derived. Its flag is put back straight
    // after, ahead of the branches, so that success and failure both restore it.
    wires.visible = 0;
    // The name must come off first, so that the new unit can take it; the caller holds the copy
    // used below.
    if (rux_is_named_unit(old_unit)) rux_unname_unit(nullptr, old_unit);
    VyrCheckAndUpdateSubIcons(icon);
    unitptr made = derive_icon_from(icon, icon->host);
    wires.visible = wires_visible;
    unitptr result = icon;
    if (!made) {
        if (!name.empty()) rux_name_unit(name.c_str(), old_unit);
        collected_alert(" Error: Unable to make new circuit! %n", " I recommend you save your work and start again! %n");
        VyrResolveVarsWithSlotsOf(icon->host);
    } else if (unitptr new_unit = VyrUnitOfIcon(made); new_unit && CanReplace(new_unit, old_unit)) {
        if (!name.empty()) rux_name_unit(name.c_str(), new_unit);
        rux_swap_subset_of_corresponding_pins(old_unit, new_unit);
        // An icon inside a circuit hands its wires to the new one. The root icon instead has its
        // references replaced: in the circuit buffer, in guRootIcon and in each window row that
        // shows it.
        if (icon != guRootIcon) {
            VyrChangeWiresToNewUnit(icon, old_unit, made);
            VyrResolveVarsWithSlotsOf(icon->host);
        } else {
            /* the buffer's root icon first: the new root unit is recorded in it */
            gasCircuit[giCurrentCircuit].root_icon = made;
            guRootIcon = made;
            VyrNewCircuitRoot(new_unit);
            VyrGlobalVarIcon(made);
            for (VyrIconWdw_ &row : gasIconWdw)
                if (row.icon == icon) row.icon = made;
        }
        // Removal comes only after wires, root and window rows have moved to the new icon;
        // earlier, they would still refer to the removed one.
        VyrRemoveIconWithWires(icon);
        ctrl_unit(-38, new_unit);
        ctrl_unit(W_REDRAW, made);
        VyrDisableUndo();
        result = made;
    } else {
        AlertBox("       Error: Cannot modify unit: %n Acceptable modifications must not change %n"
                 "    dimensions of connected fields %n      ");
        // The derived icon was never connected, so it is simply discarded and the old unit gets
        // its name back.
        RemoveUnit(made);
        if (!name.empty()) rux_name_unit(name.c_str(), old_unit);
    }
    if (info) remove_unit(info);
    usleep(200000);
    return result;
}

} // namespace

extern "C" {

// Mode 1 takes the dialog values as they are and shows no dialog, while the other modes ask first.
// In mode -1 an answer of -1 also ends the call without a change. Cancelling sets *cancelled to 1,
// but a non-container leaves it alone otherwise and the refresh at the end reads it, so it has to
// be 0 on entry.
unitptr ModifyIcon(unitptr icon, int mode, int *cancelled) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r || !r->unit) return icon;
    // This is a copy, because the unit loses its name, and perhaps its existence, before the name
    // is needed again.
    const std::string name = rux_is_named_unit(r->unit) ? r->unit->name : "";
    rux_ctrl_use_method_warnings(0);
    ModifyScope scope;
    bool was_cancelled = false;
    if (r->use_window) {
        const VyrIconWdw_ &circuit = gasIconWdw[VYR_CIRCUIT_ROW];
        rux_move_input_window(circuit.x, circuit.y, r->use_window);
        if (rux_get_warping(1)) rux_warp_to_button("Cancel", r->use_window);
        if (VyrCircuitIsNotModifyable()) rux_disable_text_input();
        const bool container = VyrIsContainerOrThreadBox(r->unit) != 0;
        if (mode != 1) {
            VyrEnableQueryFunction(icon);
            VyrEnableDefineFunction2(icon);
            const int answer = VyrDialogToCreateIcon(r->use_window);
            if (answer == 0) {
                if (cancelled) *cancelled = 1;
                // For a non-container in a circuit that may not be modified, cancelling after a
                // Define request still shows the creation dialog, and the icon stays unchanged.
                if (!container && VyrCircuitIsNotModifyable() && VyrDefineCommand2WasCalled() &&
                    r->creation_dialog) {
                    QueryLoop(r->creation_dialog);
                    ctrl_unit(W_CLOSE, r->creation_dialog);
                }
                VyrDisableQueryFunction();
                return icon;
            }
            VyrDisableQueryFunction();
            if (mode == -1 && answer == -1) return icon;
        }
        if (container) {
            // Threads must have ended before the rebuild, which removes the unit they run in.
            // Declining leaves everything as it was.
            if (!stop_threads_of(r->unit)) return icon;
            if (VyrDefineCommand2WasCalled()) {
                /* the user asked for the Define command from the dialog */
                VyrDisableDefineFunction();
                VyrDefineUnit(icon);
                if (gasIconWdw[VYR_CIRCUIT_ROW].visible) VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
                return icon;
            }
            icon = rebuild_container(icon, name, mode, cancelled);
        } else {
            VyrEnableDefineFunction1(icon);
            VyrResolveVarsWithSlotsOf(icon);
            // The variables are translated again in every case, as that call stands first; the
            // unit is then installed anew if this returns nonzero or dialogs are enabled.
            if (VyrRetranslateVariables(icon) || giDialogEnabled)
                ModifyNonContainer(name.empty() ? nullptr : name.c_str(), icon);
        }
        // The rebuild may have moved the wires to another icon, so an earlier selection is
        // dropped. From here on icon is the one that was returned.
        guSelectedWire = nullptr;
        UpdateWireEditWdw(icon->host);
    } else {
        // Without a dialog window there are no stored values to apply, so mode 1 has nothing to
        // do.
        if (mode == 1) return icon;
        if (VyrCircuitIsNotModifyable()) rux_disable_text_input();
        if (rux_is_named_unit(r->unit)) rux_unname_unit(nullptr, r->unit);
        if (!VyrIsContainerOrThreadBox(r->unit))
            ModifyNonContainer(name.empty() ? nullptr : name.c_str(), icon);
        else if (isContainer0(r->unit))
            VyrModifyVoidUnit(icon);
        else
            VyrModifyContainer(icon);
        // The unit is looked up again, since installing may have put another one into the icon.
        if (!name.empty()) rux_name_unit(name.c_str(), VyrUnitOfIcon(icon));
        rux_immediate_join();
    }
    ctrl_unit(-51, icon);
    if (!was_cancelled && !(cancelled && *cancelled)) {
        // The refresh concerns the icon shown in the circuit window, which need not be the
        // modified one.
        unitptr shown = gasIconWdw[VYR_CIRCUIT_ROW].icon;
        if (unitptr u = VyrUnitOfIcon(shown)) rux_infer_thread_safety_for(u);
        if (gasIconWdw[VYR_CIRCUIT_ROW].visible) VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
        VyrUpdateScopes(-1, shown);
    }
    return icon;
}

unitptr VyrModifyIcon(unitptr icon) { return ModifyIcon(icon, 1, nullptr); }

unitptr ModifyIcon1(unitptr icon, int *cancelled) { return ModifyIcon(icon, 0, cancelled); }

// Installs the unit anew inside the same icon, so the icon pointer stays valid while r->unit may
// change. The name is removed first and goes to whichever unit the icon holds afterwards; with a
// null or empty saved_name the unit ends up nameless.
void ModifyNonContainer(const char *saved_name, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r || !r->unit) return;
    const int hide_i = RUX_I_HIDEWID, hide_f = RUX_F_HIDEWID;
    // Both width settings are global, so they are put back after the installation.
    RUX_I_HIDEWID = RUX_F_HIDEWID = 8;
    unitptr before = r->unit;
    if (rux_is_named_unit(before)) rux_unname_unit(nullptr, before);
    InstallIcon(nullptr, 0, nullptr, icon, icon->host);
    if (saved_name && *saved_name && r->unit) rux_name_unit(saved_name, r->unit);
    rux_immediate_join();
    // Undo is given up only when the installation really replaced the unit.
    if (r->unit != before) VyrDisableUndo();
    RUX_I_HIDEWID = hide_i;
    RUX_F_HIDEWID = hide_f;
}

/* The creation dialog of the icon's kind shows the container's fields anew. */
static void rewrite_interface(unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    if (r && r->def && r->def->rt && r->def->rt->creation_dialog)
        VyrMakeInterfaceDescInWdw0(VyrUnitOfIcon(icon), r->def->rt->creation_dialog);
}

void VyrModifyVoidUnit(unitptr icon) {
    unitptr box = ChooseBox(" Modify container: %n %[%b%lAddField %b%lDelField %d%lAddPins %d%lDelPins %n"
                            " %0:1:1b%lRelabel%]");
    if (!box) return;
    if (QueryLoop(box) == 0) {
        remove_unit(box);
        return;
    }
    // Values are numbered in the order of the dialog's buttons, which makes Relabel number 4. They
    // are read before the box is removed. Relabel counts only when neither add nor delete is
    // chosen, and delete goes before add.
    const bool add = box_value(box, 0) > 0, del = box_value(box, 1) > 0, relabel = box_value(box, 4) > 0;
    remove_unit(box);
    if (relabel && !add && !del) {
        ctrl_icon_unit(0, icon);
        return;
    }
    if (del) {
        unitptr ask = ChooseBox(" Field to remove is %[%0:1:1b%lInput %b%lOutput%] %n position is        %0:100i %n        ");
        if (!ask) return;
        if (QueryLoop(ask) != 0) {
            const int is_output = box_value(ask, 1) > 0 ? 1 : 0;
            const int position = static_cast<int>(box_value(ask, 2));
            VyrRemoveField(position, is_output, icon);
            rewrite_interface(icon);
            VyrDisableUndo();
        }
        remove_unit(ask);
        return;
    }
    if (add) {
        unitptr ask = ChooseBox(" Field to add is   %[%0:1:1b%lInput %b%lOutput%] %n position will be: %0:100:0i %n"
                                " field format: %{s1%}%30t %n [legal formats are s|c|i|f|t<number>] %n");
        if (!ask) return;
        if (QueryLoop(ask) != 0) {
            const int is_output = box_value(ask, 1) > 0 ? 1 : 0;
            unitptr u = VyrUnitOfIcon(icon);
            const int count = is_output ? u->nout : u->ninp;
            int position = static_cast<int>(box_value(ask, 2));
            // A position past the end appends: with 3 inputs, 100 becomes 3.
            if (position > count) position = count;
            const char *format = vyr::text_of_field(ask, 1);
            // The first of the letters s, c, i, f or t must be followed directly by a digit. So
            // "f3" passes, while "f" and "sf3" are refused before the container is touched.
            const char *letter = format ? std::strpbrk(format, "scift") : nullptr;
            if (!letter || !std::isdigit(static_cast<unsigned char>(letter[1]))) {
                error_msg(0, "Addfield", 0, "illegal field format!\n");
            } else {
                VyrAddField(position, 0, is_output, icon);
                // The field is fetched only after VyrAddField has made it; expand_field then gives
                // it the pins of the format.
                field *f = is_output ? u->out[position] : u->inp[position];
                expand_field(f, format);
                rewrite_interface(icon);
                VyrDisableUndo();
            }
        }
        remove_unit(ask);
    }
}

void VyrModifyThreadBox(unitptr) {
    if (unitptr box = ChooseBox(" Modify thread box: %n")) {
        QueryLoop(box);
        remove_unit(box);
    }
}

} // extern "C"
