/* Operations on the one selected icon (open, parameters, modify, execute, ignore) and the editing of method bindings: virtual methods, class-method dialogs, their parameter dialogs and the copying of bindings between class units. */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "circuit_files/circuit_files.h"
#include "dialog_variables/dialog_fields.h"
#include "editor.h"
#include "icon_forms/form_values.h"
#include "icons/icon_commands.h"
#include "icons/icon_operations.h"
#include "icons/icons.h"
#include "text_format.h"
#include "program/main_loop.h"
#include "wires/operator_scopes.h"
#include "wires/wires.h"

namespace {

/* The tails that give method dialogs their Cancel and Ok buttons. */
const char *const kQueryTail = " %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";
const char *const kClassMethodTail = " %[%0:0:0:10d %l`Cancel%d%l`Ok%]%H ";

/* The parameter function of a class method, as folders register it. */
typedef void (*ParameterFunction)(int values, int fields, RuxIconDef_ *def, unitptr unit);

unitptr shown_icon() { return gasIconWdw[VYR_CIRCUIT_ROW].icon; }

/* The selected icon when exactly one of the shown icon's is, else null. */
unitptr the_selected_icon() { return VyrNumSelectedIcons(shown_icon()) == 1 ? guSelectedIcon : nullptr; }

void redraw_circuit() { VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]); }

/* A name inserted into a dialog format shows as it is. */
std::string escaped(const char *text) {
    // The string from VyrEscapePercent belongs to the caller, so it is copied and then freed here.
    // A null text, such as a method without a bound name, is treated as empty.
    char *e = VyrEscapePercent(text ? text : "");
    std::string out = e ? e : "";
    std::free(e);
    return out;
}

// A value that has no cell counts as not pressed.
bool pressed(unitptr dialog, int v) {
    const float *cell = vyr::value_cell(dialog, 0, v);
    return cell && *cell != 0;
}

// Pairs the units of both trees purely by position and stops at the end of the shorter list: with
// three units in from and two in to, the third is left out. A return unit, a no-op or a disabled
// target still uses up its position, and nothing below it is visited.
void copy_bindings(unitptr from, unitptr to) {
    for (unitptr a = from->first, b = to->first; a && b; a = a->succ, b = b->succ) {
        if (rux_is_return_unit(a) || rux_is_no_op(a) || (b->flags & UNIT_DISABLED)) continue;
        if (rux_is_virtual_method(a) && rux_is_virtual_method(b)) {
            const char *name = rux_get_name_of_virtual_method(a);
            // An empty source name is not copied, so it cannot wipe out a binding the target
            // already has.
            if (name && *name) rux_set_name_of_virtual_method(name, b);
        }
        if (a->first && b->first) copy_bindings(a, b);
    }
}

/* Answers the remote question; the icon brought back, the same icon, or
 * null when nothing is left of it. */
unitptr revert_remote(unitptr icon) {
    const char *host = getRemoteHostOf(icon);
    const std::string text = vyr::printf_text("%%n Revert remote icon on host %%n  \"%s\" to local? %%n",
                                       escaped(host).c_str());
    unitptr box = ChooseBox(text.c_str());
    // Without a box there is no answer, which counts as a refusal: the icon stays remote.
    if (!box) return icon;
    exec_unit(box);
    const float *ok = vyr::value_cell(box, 0, 1);
    const bool revert = ok && *ok > 0;
    remove_unit(box);
    unitptr result = revert ? fetch_remote_icon(icon) : icon;
    if (result) redraw_circuit();
    return result;
}

} // namespace

extern "C" {

/* ------------------------------------------------------------------ */
/* The key commands                                                    */
/* ------------------------------------------------------------------ */

void VyrOpenSelectedIcon(void) {
    // Icons whose unit is neither a container or thread box nor an exporter of methods are
    // silently left closed.
    unitptr icon = the_selected_icon();
    unitptr u = VyrUnitOfIcon(icon);
    if (u && (VyrIsContainerOrThreadBox(u) || (u->flags & UNIT_EXPORTS_METHODS))) OpenIcon(icon);
}

void VyrParametersForSelectedIcon(void) {
    unitptr icon = the_selected_icon();
    if (!icon || !IconHasParameters(icon)) return;
    ctrl_icon_unit(0, icon);
    VyrRedrawIconWdw(gpsCurrentIconWdw);
}

void VyrModifySelectedIcon(void) {
    unitptr icon = the_selected_icon();
    if (icon && VyrIconAllowsModify(icon)) ModifySelectedIcon(icon);
}

// Returns 0 when icon is no icon unit or a remote icon is lost, otherwise the result of the
// closing ctrl_unit call. The order of the tests decides: a remote icon is handled as remote even
// if its unit is also a virtual method, and ModifyIcon1 gets only what no earlier case claims.
int ModifySelectedIcon(unitptr icon) {
    if (!isIconUnit(icon)) return 0;
    unitptr host = icon->host;
    UndrawVoidWires(nullptr, host);
    // Kept for the comparison at the end, because the branches below may give the icon a different
    // unit.
    unitptr u = VyrUnitOfIcon(icon);
    if (isRemoteIcon(icon)) {
        unitptr back = revert_remote(icon);
        if (!back) {
            /* the icon is gone and so is anything to update */
            rux_warning("remote icon on host \"%s\" could not be brought back: nothing was modified\n",
                        getRemoteHostOf(icon));
            return 0;
        }
        // After a refusal this is the same icon, and the steps after the branches still run for
        // it.
        icon = back;
    } else if (rux_is_virtual_method(u)) {
        VyrModifyVirtualMethod(icon);
    } else if (isDummyIcon(icon)) {
        VyrModifyDummyIcon(icon);
    } else if (isIconUnit(host) && VyrIconExportsMethods(host)) {
        VyrModifyClassMethod(icon);
    } else if (unitptr modified = ModifyIcon1(icon, nullptr)) {
        icon = modified;
    }
    VyrUpdateScopes(-1, icon->host);
    // Only a changed unit needs its window hosts found and its init methods run; after a mere
    // change of binding the old unit goes on as it is.
    if (VyrUnitOfIcon(icon) != u) {
        VyrFindWindowHosts(icon);
        VyrExecInitMethods(icon);
    }
    return ctrl_unit(-48, VyrUnitOfIcon(icon));
}

void VyrExecuteSelectedIcon(void) {
    unitptr icon = the_selected_icon();
    if (!icon || !VyrIconAllowsModify(icon)) return;
    unitptr u = VyrUnitOfIcon(icon);
    if (!u) return;
    // Inside a container that exports methods, a unit with nonzero nops is not executed; the
    // command only waits for the key to be released.
    if (isIconUnit(icon->host) && VyrIconExportsMethods(icon->host) && u->nops != 0) {
        rux_wait_until_no_key_pressed();
        return;
    }
    UndrawVoidWires(nullptr, icon->host);
    TRACE_ON = giPrefTrace;
    giVyrExitFlag = 0;
    VyrSetBusyCursor();
    char *previous_home = gpcVyrAlternateHomePath ? rux_set_homepath(gpcVyrAlternateHomePath) : nullptr;
    // The whole flag word is saved, because both skip bits are cleared for this run. Writing it
    // back afterwards also undoes other changes made to u->flags in between.
    const uint32_t flags = u->flags;
    u->flags &= ~UNIT_SKIP_EXEC;
    VyrActivateAutoExit(icon);
    exec_unit(u);
    u->flags &= ~UNIT_SKIP_ADAPT;
    if (giPrefAdapt) adapt_unit(u);
    ctrl_unit(-39, u);
    u->flags = flags;
    TRACE_ON = 0;
    if (gpcVyrAlternateHomePath) {
        // Setting the home path hands back the one it replaces, so this call restores the previous
        // path and frees the alternate one; the previous string is freed next.
        std::free(rux_set_homepath(previous_home));
        std::free(previous_home);
    }
    rux_wait_until_no_key_pressed();
}

void VyrToggleIgnoreSelectedIcons(void) {
    if (!guSelectedIcon) return;
    for (unitptr s = shown_icon() ? shown_icon()->first : nullptr; s; s = s->succ)
        if (isIconUnit(s) && isSelected(s))
            if (unitptr u = VyrUnitOfIcon(s)) {
                // Each icon is flipped by itself: if one of two selected icons is ignored, the
                // other one is ignored afterwards.
                u->flags ^= UNIT_DISABLED;
                exec_icon_unit(s);
            }
}

/* ------------------------------------------------------------------ */
/* Method bindings                                                     */
/* ------------------------------------------------------------------ */

void VyrModifyVirtualMethod(unitptr icon) {
    unitptr u = VyrUnitOfIcon(icon);
    if (!u) return;
    // Both names are escaped before they go in through %s, while the doubled percent signs of the
    // text around them become the single ones that the dialog format needs.
    const std::string name = escaped(u->name), bound = escaped(rux_get_name_of_virtual_method(u));
    std::string text =
        rux_method_is_bound(u)
            ? vyr::printf_text("  Modify binding to method parameter \"%s\": %%n  Name of currently bound unit is: "
                        "%%n  %%{%s%%}%%40t %%n",
                        name.c_str(), bound.c_str())
            : vyr::printf_text("  Modify binding to method parameter \"%s\": %%n  Name of current candidate unit "
                        "is: %%n  %%{%s%%}%%40t %%n  [is not bound; non-existent or unresolved] %%n",
                        name.c_str(), bound.c_str());
    if (const char *format = FmtOfMethodIcon(icon)) text += format;
    text += kQueryTail;
    unitptr dialog = makeQueryWdw("Modify", text.c_str());
    if (!dialog) return;
    /* the entry holds the name from the start, also in its pin */
    vyr::set_text_of_field(dialog, 1, rux_get_name_of_virtual_method(u) ? rux_get_name_of_virtual_method(u) : "");
    ctrl_unit(T_GET_PINS, dialog);
    // Any result other than 1 leaves the binding as it was. An entry left empty is stored as an
    // empty name.
    if (QueryLoop(dialog) == 1) {
        const char *entered = vyr::text_of_field(dialog, 1);
        rux_set_name_of_virtual_method(entered ? entered : "", u);
        redraw_circuit();
    }
    remove_unit(dialog);
}

void VyrModifyClassMethod(unitptr icon) {
    // A method without a format has no dialog to show.
    const char *format = FmtOfMethodIcon(icon);
    if (!format) return;
    const std::string text = std::string(format) + kClassMethodTail;
    unitptr dialog = makeQueryWdw("Modify", text.c_str());
    if (!dialog) return;
    QueryLoop(dialog);
    remove_unit(dialog);
}

void VyrParameterizeClassMethod(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    unitptr u = VyrUnitOfIcon(icon);
    if (!r || !u) return;
    RuxIconDef_ *def = r->def;
    VyrMethodIconForm_ *forms = nullptr;
    // If the method refers to a unit that has an icon under the root icon, that icon supplies the
    // definition and the forms; otherwise the icon's own are used. The parameter function still
    // receives u, the unit of the icon passed in.
    unitptr target = rux_ref_of_method(u);
    if (unitptr target_icon = target ? getIconFromOrig(target, guRootIcon) : nullptr) {
        def = VyrIconRecord(target_icon)->def;
        forms = FmtsOfMethodIcon(target_icon);
    } else {
        forms = FmtsOfMethodIcon(icon);
    }
    if (!forms || !forms->par_func || !forms->par_format) return;
    const std::string text = std::string(forms->par_format) + kQueryTail;
    unitptr dialog = makeQueryWdw("Parameter", text.c_str());
    if (!dialog) return;
    // The tail adds Cancel and Ok as the last two values. With three values in par_format, n is 5,
    // cell 3 is Cancel, cell 4 is Ok, and the function is told of 3 values.
    const int n = vyr::value_count(dialog), m = dialog->nout;
    ctrl_unit(W_OPEN, dialog);
    rux_disable_button_reset();
    do {
        // Each pass runs the dialog once; the loop ends on either button or when dialog->self no
        // longer points to the dialog.
        exec_unit(dialog);
    } while (!pressed(dialog, n - 2) && !pressed(dialog, n - 1) && dialog->self == dialog);
    rux_enable_button_reset();
    if (pressed(dialog, n - 1)) {
        VyrSetBusyCursor();
        VyrSetIcon(icon);
        VyrSetDialogWindow(dialog);
        // The cast is unchecked, so a registered par_func must have exactly the ParameterFunction
        // signature. The dialog is still open here and is set as the dialog window just for this
        // call.
        reinterpret_cast<ParameterFunction>(forms->par_func)(n - 2, m - 1, def, u);
        VyrSetDialogWindow(nullptr);
        VyrSetNormalCursor();
    }
    ctrl_unit(W_CLOSE, dialog);
    remove_unit(dialog);
}

void VyrCopyParametersForVirtualMethods(unitptr from, unitptr to) {
    // Only the source has to export methods; the target's flag is not tested.
    if (is_not_unit(from) || is_not_unit(to) || !(from->flags & UNIT_EXPORTS_METHODS)) return;
    copy_bindings(from, to);
}

} // extern "C"
