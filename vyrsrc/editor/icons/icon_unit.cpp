/* The icon unit: construction for given units, its record, control codes
 * and removal.
 *
 * An icon is a primitive unit with one output field of two pins (its x and
 * y); the address of its record is the one block of its variable queue. */
#include <cstdlib>
#include <cstring>

#include "circuit_windows/app_windows.h"
#include "circuit_files/circuit_files.h"
#include "folders/directory_folders.h"
#include "editor.h"
#include "icon_forms/form_values.h"
#include "icon_forms/icon_info.h"
#include "icons/icon_ids.h"
#include "icon_install/install_icon.h"
#include "icons/icons.h"

extern "C" {

unitptr guSelectedIcon = nullptr, guHighlightedIcon = nullptr;
unitptr guSourceIconForCopy = nullptr, guCurrentVarIcon = nullptr;

} // extern "C"

namespace {

const char *const kDefaultCommands = "Adapt,Define,Name,Save,Load,Misc";

char *dup_text(const char *text) {
    char *copy = static_cast<char *>(std::malloc(std::strlen(text) + 1));
    if (copy) std::strcpy(copy, text);
    return copy;
}

float *position_pin(unitptr icon, int n) {
    if (!icon || icon->nout < 1 || icon->out[0]->np <= n) return nullptr;
    return static_cast<float *>(get_adr(icon->out[0]->p[n]));
}

void free_record(VyrIcon_ *r) {
    std::free(r->layout);
    std::free(r->label);
    std::free(r->name);
    std::free(r->orig_name);
    std::free(r->commands);
    std::free(r->src1);
    std::free(r->src2);
    std::free(r->save_data_file);
    std::free(r->load_data_file);
    std::free(r->origin);
    FreeIconInfo(r->info);
    std::free(r->scope);
    std::free(r->app_window);
    for (int i = 0; i < r->n_varnames; ++i) std::free(r->varnames[i]);
    std::free(r->varnames);
    std::free(r);
}

/* Whether an icon stands before a new icon at (x, y) in its host's queue:
 * one at the very same place too, since a new icon goes behind the icons
 * it shares its place with (icons all placed at one point keep the order
 * they were made or read in). */
bool queued_before(unitptr icon, float x, float y) {
    return isPriorIcon1(icon, x, y) || (isIconUnit(icon) && VyrIconX(icon) == x && VyrIconY(icon) == y);
}

} // namespace

extern "C" {

VyrIcon_ *VyrIconRecord(unitptr icon) {
    if (!isIconUnit(icon) || !(icon->flags & UNIT_HAS_VQUEUE)) return nullptr;
    icon->vcur = icon->vq;
    auto *slot = static_cast<VyrIcon_ **>(vp_get(icon));
    return slot ? *slot : nullptr;
}

unitptr VyrUnitOfIcon(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    return r ? r->unit : nullptr;
}

float VyrIconX(unitptr icon) {
    const float *p = position_pin(icon, 0);
    return p ? *p : 0.0f;
}

float VyrIconY(unitptr icon) {
    const float *p = position_pin(icon, 1);
    return p ? *p : 0.0f;
}

void VyrSetIconXY(unitptr icon, float x, float y) {
    if (float *p = position_pin(icon, 0)) *p = x;
    if (float *p = position_pin(icon, 1)) *p = y;
}

/* The popup command list an icon starts with, and whether a list is it;
 * a "Version n.m" prefix directly followed by the list counts as it. */
char *VyrDefaultCommands(void) { return dup_text(kDefaultCommands); }

int VyrTestDefaultCommands(const char *text) {
    if (!text) return 0;
    int major = 0, minor = 0, used = 0;
    if (std::sscanf(text, "Version %d.%d%n", &major, &minor, &used) == 2 && used > 0) text += used;
    return std::strcmp(text, kDefaultCommands) == 0 ? 1 : 0;
}

unitptr DesignatedPrevIcon(float x, float y, unitptr host) {
    unitptr candidate = nullptr;
    if (!host) return nullptr;
    /* the icons stand in order: when the last one comes before the point,
     * all do (an icon read from a file after the others) */
    unitptr last = host->last;
    while (last && !isIconUnit(last)) last = last->pred;
    if (last && queued_before(last, x, y)) return last;
    for (unitptr u = host->first; u; u = u->succ) {
        if (!isIconUnit(u)) continue;
        if (!queued_before(u, x, y)) break;
        candidate = u;
    }
    return candidate;
}

unitptr icon_unit_fp(FILE *file, int x, int y, const char *icon_name, int *abort_flag,
                     unitptr unit, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "icon_unit", 1, nullptr);
        return nullptr;
    }
    RuxIconDef_ *def = nullptr;
    int thread_box = 0;
    if (icon_name) {
        thread_box = std::strcmp(icon_name, "thread_box") == 0;
        def = getIconDefByName(thread_box ? "container" : icon_name, nullptr, nullptr);
        if (!def) {
            if (std::strcmp(icon_name, "AREA:") == 0)
                rux_warning(" Encountered new keyword \"AREA:\" in *.RUX file: \n"
                            " this was created due to a bug that has now been fixed.\n"
                            " Please replace each occurrence of \"AREA:\" by\n"
                            " the required correct keyword \"BOUNDING_AREA:\", \n"
                            " [don't forget the colon ':'!],\n"
                            " then restart Vyr to reload your corrected file! \n");
            else
                rux_warning(" Unavailable icon type: \n \"%s\"\n"
                            " [will insert dummy substitute instead] \n",
                            icon_name);
            return nullptr;
        }
    }
    unitptr icon = primitive_unit(0, 1, 2, ROOT);
    if (!icon) {
        error_msg(30, "icon_unit", 0, nullptr);
        return nullptr;
    }
    if (file) VyrResolveVarsWithSlotsOf(host);
    icon->exec = exec_icon_unit;
    icon->remove = remove_icon_unit;
    icon->adapt = adapt_icon_unit;
    icon->ctrl = ctrl_icon_unit;
    icon->load = load_icon_unit;
    icon->save = save_icon_unit;

    auto *r = static_cast<VyrIcon_ *>(std::calloc(1, sizeof(VyrIcon_)));
    if (!r) {
        remove_unit(icon);
        error_msg(30, "icon_unit", 0, nullptr);
        return nullptr;
    }
    r->unit = unit;
    r->save_data_file = dup_text("");
    r->load_data_file = dup_text("");
    r->commands = dup_text(kDefaultCommands);
    r->src1 = dup_text("");
    r->src2 = dup_text("");
    r->label = static_cast<char *>(std::calloc(VYR_LABEL_LEN, 1));
    r->prev_icon = DesignatedPrevIcon(static_cast<float>(x), static_cast<float>(y), host);
    if (r->prev_icon == icon) r->prev_icon = nullptr;
    if (def) {
        r->def = def;
        if (def->label) std::strncpy(r->label, def->label, VYR_LABEL_LEN - 1);
        r->serial = def->rt ? def->rt->count : 0;
        if (def->rt) ++def->rt->refs;
    } else {
        r->serial = -1;
    }
    if (!v_put(icon, sizeof r, &r)) {
        free_record(r);
        remove_unit(icon);
        error_msg(30, "icon_unit", 0, nullptr);
        return nullptr;
    }
    /* Dialogs built for an icon get wider number fields. */
    RUX_I_HIDEWID = RUX_F_HIDEWID = 8;
    if (!r->unit && def) InstallIcon(file, thread_box, abort_flag, icon, host);
    RUX_I_HIDEWID = RUX_F_HIDEWID = 0;
    if ((abort_flag && *abort_flag) || !r->unit) {
        remove_unit(icon);
        return nullptr;
    }
    VyrSetIconXY(icon, static_cast<float>(x), static_cast<float>(y));
    change_host(icon, host);
    if (rux_is_named_unit(r->unit)) VyrSetOrigName(icon);
    else if (r->unit->flags & UNIT_EXPORTS_METHODS) VyrSetDefaultName(icon);
    label(icon, "icon_unit");
    return icon;
}

unitptr icon_unit(int x, int y, const char *icon_name, const char *folder, const char *version,
                  unitptr unit, unitptr host) {
    /* a kind kept as a circuit file of a directory folder is read from it */
    if (!unit && icon_name && !is_compiled_unit(icon_name, folder)) {
        RuxIconDef_ *def = getIconDefByName(icon_name, folder, nullptr);
        if (def && def->rt && (def->rt->flags & VYR_DEF_FROM_FILE) && !is_not_unit(host))
            return VyrLoadableIcon(x, y, icon_name, folder, version, host);
    }
    return icon_unit_fp(nullptr, x, y, icon_name, nullptr, unit, host);
}

/* Runs the configuration dialog; the form applies the values, restored
 * ones after Cancel, to the icon's unit. A method unit whose target has an
 * icon in the circuit is configured with that icon's definition and dialog. */
static int configure_icon(unitptr icon, VyrIcon_ *r) {
    const VyrIcon_ *source = VyrIconRecord(VyrIconStandingFor(icon));
    RuxIconDef_ *def = source->def;
    unitptr dialog = source->config_dialog;
    if (!def || !dialog || dialog->nout < 1) return 0;
    const VyrIconWdw_ &circuit = gasIconWdw[VYR_CIRCUIT_ROW];
    rux_move_input_window(circuit.x, circuit.y, dialog);
    if (rux_get_warping(8)) VyrWarpPointerToButton(dialog);
    unitptr copy = copy_of_input_window(dialog, 0, 0, ROOT);
    if (r->flags & VYR_ICON_BY_REF) WarnUserInTitle(dialog, icon);
    const int n = dialog->out[0]->np;
    for (;;) {
        exec_unit(dialog);
        rux_disable_button_reset();
        const float cancel = n >= 2 ? *static_cast<float *>(get_adr(dialog->out[0]->p[n - 2])) : 0;
        const float ok = n >= 1 ? *static_cast<float *>(get_adr(dialog->out[0]->p[n - 1])) : 0;
        if (cancel != 0 || (r->flags & VYR_ICON_BY_REF)) {
            ctrl_unit(W_CLOSE, dialog);
            if (copy) copy_input_window_items(0, 251, dialog, copy);
            break;
        }
        if (ok != 0) break;
    }
    rux_enable_button_reset();
    /* the form records its template into the second buffer and reads this dialog */
    guUnitForSrcLine = icon;
    if (r->src2) r->src2[0] = '\0';
    gppcSrcLine = &r->src2;
    VyrSetBusyCursor();
    VyrSetIcon(icon);
    VyrSetDialogWindow(dialog);
    if (def->configure) def->configure(n - 2, dialog->nout - 1, def, r->unit);
    gppcSrcLine = nullptr;
    VyrSetNormalCursor();
    if (copy) remove_unit(copy);
    ctrl_unit(W_CLOSE, dialog);
    return 0;
}

int ctrl_icon_unit(int code, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r || !r->unit) return 0;
    if (code == -38) return 0;
    if (code != 0) return ctrl_unit(code, r->unit);
    return configure_icon(icon, r);
}

int remove_icon_unit(unitptr icon) {
    if (guSourceIconForCopy == icon) guSourceIconForCopy = nullptr;
    if (guSelectedIcon == icon) guSelectedIcon = nullptr;
    VyrForgetVariableOwner(icon);
    if (guHighlightedIcon == icon) guHighlightedIcon = nullptr;
    VyrIcon_ *r = VyrIconRecord(icon);
    if (r) {
        unitptr unit = r->unit;
        r->unit = nullptr;
        if (r->def) VyrReleaseId(icon);
        if (unit != guCircuitRoot) {
            unitptr host = icon->host;
            if (unit && !(isIconUnit(host) && VyrIconExportsMethods(host))) remove_unit(unit);
            if (r->use_window) remove_unit(r->use_window);
            if (r->define_window) remove_unit(r->define_window);
            const VyrIconDefRuntime_ *rt = r->def ? r->def->rt : nullptr;
            if (r->creation_dialog && (!rt || r->creation_dialog != rt->creation_dialog))
                remove_unit(r->creation_dialog);
            if (r->config_dialog && (!rt || r->config_dialog != rt->config_dialog))
                remove_unit(r->config_dialog);
        }
        if (r->def && r->def->rt) --r->def->rt->refs;
        if (r->app_window) VyrUnregisterAppIcon(icon);
        free_record(r);
        /* the queue block held the record's address only */
        icon->vcur = icon->vq;
        if (auto *slot = static_cast<VyrIcon_ **>(vp_get(icon))) *slot = nullptr;
    }
    return DELETE_DEFAULT(icon);
}

} // extern "C"
