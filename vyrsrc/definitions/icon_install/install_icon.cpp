/* Icon installation: an icon's dialogs made from its definition, the creation values taken from the user or from a unit block, the creation form run in the host, the configuration applied, and a modified unit put in the old one's place.
 *
 * A new icon gets its unit here; an icon that has one is modified: the
 * dialogs keep backups of the old values, and the old unit stays whenever
 * the new one is refused (connected field sizes would change) or the user
 * cancels. Interactive mode and suspended idle tasks always end with the
 * installation, whichever way it ends. */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "containers/array_elements.h"
#include "circuit_files/circuit_files.h"
#include "dialog_variables/dialog_fields.h"
#include "editor.h"
#include "folders/folders.h"
#include "icon_forms/form_values.h"
#include "icon_forms/icon_forms.h"
#include "icons/icon_ids.h"
#include "wires/wires.h"
#include "icon_forms/icon_info.h"
#include "icons/icon_operations.h"
#include "icon_install/install_icon.h"
#include "folders/manual_pages.h"
#include "circuit_files/reader_state.h"

extern "C" {

int giDialogEnabled = 1;
int giVyrRequestRetry = 0;
int giIsNotModifyable = 0;
char *gpcRuxIOStr = nullptr;
int giPreserveOrigWires = 0;
const char gacVyrBareFormat[] = " %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

} // extern "C"

namespace {

bool is_bare(const char *format) { return !format || rux_strcmp(format, gacVyrBareFormat, '`') == 0; }

void set_io_text(const char *text) {
    std::free(gpcRuxIOStr);
    gpcRuxIOStr = text ? rux_strdup(text) : nullptr;
}

char *dup_text(const char *text) {
    char *copy = static_cast<char *>(std::malloc(std::strlen(text ? text : "") + 1));
    if (copy) std::strcpy(copy, text ? text : "");
    return copy;
}

/* A copy of a dialog that only keeps values: it is never shown. */
unitptr silent_copy(unitptr dialog) {
    unitptr copy = copy_of_input_window(dialog, 0, 0, ROOT);
    if (copy && rux_input_window_is_open(copy)) ctrl_unit(W_CLOSE, copy);
    return copy;
}

void restore_values(unitptr dialog, unitptr backup) {
    if (!dialog || !backup) return;
    copy_input_window_items(0, 251, dialog, backup);
    ctrl_unit(T_GET_PINS, dialog);
    rux_set_widgets(dialog);
}

void remove_if(unitptr &u) {
    if (u) remove_unit(u);
    u = nullptr;
}

/* The two integers a form receives: the value count minus 2 (the Cancel
 * and Ok buttons) and the number of text fields. */
int first_count(unitptr dialog) { return dialog && dialog->nout > 0 ? dialog->out[0]->np - 2 : 0; }
int second_count(unitptr dialog) { return dialog ? dialog->nout - 1 : 0; }

/* The dialog the creation form reads: a container kind's shared one. */
unitptr creation_dialog_of(VyrIcon_ *r) {
    if (VyrIsContainerDef(r->def) && r->def->rt && r->def->rt->creation_dialog)
        return r->def->rt->creation_dialog;
    return r->creation_dialog;
}

/* Ends an installation: the icon's variables, interactive mode, text
 * input, idle tasks, id, sub-icons and field descriptions. */
unitptr finish(unitptr icon, unitptr unit, bool idle_suspended, bool modifying) {
    VyrIconUsesVariables(icon);
    VyrSetInteractiveMode(0);
    rux_enable_text_input();
    if (idle_suspended) rux_enable_idle_tasks(1);
    VyrIcon_ *r = VyrIconRecord(icon);
    if (r && r->id == 0)
        VyrSetIconId(icon);
    else if (r && !modifying)
        VyrClaimIconId(icon); /* an id read from a circuit file */
    VyrMakeSubIcons(icon);
    ClearDefsOfIconFormsForClassMethods();
    VyrInstallInfoForIcon(icon);
    return unit;
}

/* Leaves a cancelled dialog as it was before it was shown. */
unitptr cancelled(unitptr icon, VyrIcon_ *r, bool container, bool modifying, unitptr &create_backup,
                  unitptr &config_backup) {
    unitptr dialog = container ? r->def->rt->creation_dialog : r->creation_dialog;
    ctrl_unit(W_CLOSE, dialog);
    if (modifying) {
        if (!container) restore_values(r->creation_dialog, create_backup);
        restore_values(r->config_dialog, config_backup);
    }
    remove_if(create_backup);
    remove_if(config_backup);
    VyrSetInteractiveMode(0);
    VyrDisableQueryFunction();
    VyrDisableDefineFunction();
    rux_enable_text_input();
    (void)icon;
    return nullptr;
}

/* The field formats of an interface text ("{s1:f3}{t10}"), inputs then
 * outputs; false when it is not one. */
bool parse_interface(const char *text, std::vector<std::string> &in, std::vector<std::string> &out) {
    int n_in = 0, n_out = 0;
    char **ins = nullptr, **outs = nullptr;
    const bool ok = ParseRuxIOStr(text, &n_in, &ins, &n_out, &outs) != nullptr;
    for (int k = 0; ok && k < n_in; ++k) in.emplace_back(ins[k]);
    for (int k = 0; ok && k < n_out; ++k) out.emplace_back(outs[k]);
    for (int k = 0; ins && k < n_in; ++k) std::free(ins[k]);
    for (int k = 0; outs && k < n_out; ++k) std::free(outs[k]);
    std::free(ins);
    std::free(outs);
    return ok;
}

} // namespace

extern "C" {

/* ------------------------------------------------------------------ */
/* Switches                                                            */
/* ------------------------------------------------------------------ */

int VyrCircuitIsNotModifyable(void) { return giIsNotModifyable; }
void VyrMakeCircuitUnmodifyable(int flag) { giIsNotModifyable = flag; }
int VyrCircuitIsModifyable(unitptr icon) {
    for (unitptr u = icon; u && u != guIconRoot; u = u->host) {
        VyrIcon_ *r = VyrIconRecord(u);
        if (r && (r->flags & VYR_ICON_BY_REF)) {
            giIsNotModifyable = 1;
            return 0;
        }
    }
    return 1;
}
void VyrEnableInstallDialog(void) { giDialogEnabled = 1; }
void VyrDisableInstallDialog(void) { giDialogEnabled = 0; }
void vyr_request_retry(void) { giVyrRequestRetry = 1; }

static int g_untranslated_scripts = 0;
void VyrNoteUntranslatedScript(void) { ++g_untranslated_scripts; }
int VyrUntranslatedScripts(void) { return g_untranslated_scripts; }

static unitptr g_query_icon = nullptr;
static VyrFolderRow_ *g_query_folder = nullptr;

static void query_function(char *text) {
    const int window = rux_winget();
    ManPageForIcon(text, g_query_icon, g_query_folder);
    if (window >= 0) rux_winset(window);
}

void VyrEnableQueryFunction(unitptr icon) {
    VyrFolderRow_ *row = nullptr;
    if (FindPrototypeOfIcon(icon, &row)) {
        g_query_icon = icon;
        g_query_folder = row;
        rux_set_query_function(query_function);
    }
}
void VyrDisableQueryFunction(void) { rux_set_query_function(nullptr); }

/* ------------------------------------------------------------------ */
/* Dialogs                                                             */
/* ------------------------------------------------------------------ */

void MakeDialogWindows(FILE *file, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r || !r->def) return;
    RuxIconDef_ *def = r->def;
    VyrIconDefRuntime_ *rt = def->rt;
    const bool container = VyrIsContainerDef(def);
    if (rt && rt->creation_dialog && !container && !file)
        r->creation_dialog = silent_copy(rt->creation_dialog);
    else
        r->creation_dialog =
            makeQueryWdw("Create_Unit", container ? gacVyrBareFormat : def->creation_format);
    if (is_bare(def->config_format))
        r->config_dialog = nullptr;
    else if (rt && rt->config_dialog && !file)
        r->config_dialog = silent_copy(rt->config_dialog);
    else
        r->config_dialog = makeQueryWdw("Parameters", def->config_format);
}

void MakeCopiesOfDialogWindows(unitptr *creation_backup, unitptr *config_backup, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    *creation_backup = *config_backup = nullptr;
    if (!r) return;
    /* A container's creation values live in the kind's dialog and are
     * described anew from the unit; its backup keeps only Cancel and Ok. */
    if (VyrIsContainerDef(r->def)) {
        *creation_backup = makeQueryWdw("Modify_Unit", gacVyrBareFormat);
        if (*creation_backup && rux_input_window_is_open(*creation_backup))
            ctrl_unit(W_CLOSE, *creation_backup);
    } else if (r->creation_dialog) {
        *creation_backup = silent_copy(r->creation_dialog);
    }
    if (r->config_dialog) *config_backup = silent_copy(r->config_dialog);
}

void WarnUserInTitle(unitptr dialog, unitptr) {
    const int window = rux_winget();
    ctrl_unit(W_OPEN, dialog);
    rux_set_input_wdw_title("ALL CHANGES IGNORED! [by-ref unit]", dialog);
    if (window >= 0) rux_winset(window);
}

void CancelInstallation(unitptr creation_backup, unitptr config_backup, char *saved_template,
                        unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (r) {
        if (!VyrIsContainerDef(r->def)) restore_values(r->creation_dialog, creation_backup);
        restore_values(r->config_dialog, config_backup);
        if (saved_template) {
            std::free(r->src1);
            r->src1 = saved_template;
            saved_template = nullptr;
        }
    }
    std::free(saved_template);
    if (creation_backup) remove_unit(creation_backup);
    if (config_backup) remove_unit(config_backup);
    VyrSetInteractiveMode(0);
}

void UpdateLastDefWdw(RuxIconDef_ *def, unitptr dialog) {
    if (!def || !def->rt || !dialog || !VyrInteractiveMode() || VyrIsContainerDef(def)) return;
    if (def->rt->creation_dialog) {
        copy_input_window_items(0, 251, def->rt->creation_dialog, dialog);
        rux_copy_zoom_status(def->rt->creation_dialog, dialog);
    } else {
        def->rt->creation_dialog = silent_copy(dialog);
    }
    ReplaceVarsByValuesForWdw(0, "@$", def->rt->creation_dialog);
}

void UpdateLastCtlWdw(RuxIconDef_ *def, unitptr dialog) {
    if (!def || !def->rt || !dialog || !VyrInteractiveMode()) return;
    if (def->rt->config_dialog) {
        copy_input_window_items(0, 251, def->rt->config_dialog, dialog);
        rux_copy_zoom_status(def->rt->config_dialog, dialog);
    } else {
        def->rt->config_dialog = silent_copy(dialog);
    }
    ReplaceVarsByValuesForWdw(0, "@$", def->rt->config_dialog);
    rux_set_widgets(def->rt->config_dialog);
}

/* ------------------------------------------------------------------ */
/* Values from a unit block                                            */
/* ------------------------------------------------------------------ */

/* A dialog's values begin with a variable ("@") or its closing delimiter;
 * anything else is the next part of the file, which is left for the
 * reader: the section is missing. */
static bool dialog_section_follows(FILE *file, const char *what) {
    const int c = skip_white_space(file);
    if (c == '@' || c == '-') return true;
    const char *section = std::strcmp(what, "config") == 0 ? "CONFIGURE WITH" : "CREATE WITH";
    std::string line;
    const long at = std::ftell(file);
    if (at >= 0 && vyr::read_line(file, line) && std::fseek(file, at, SEEK_SET) != 0) line.clear();
    if (line.size() > 200) line.resize(200);
    if (c == EOF)
        rux_error("vyr: missing \"%s\" section at the end of the file\n", section);
    else
        rux_error("vyr: missing \"%s\" section at line \"%s\"\n", section, line.c_str());
    return false;
}

static void read_dialog(FILE *file, unitptr dialog, const char *what) {
    if (!dialog_section_follows(file, what)) {
        /* the dialog keeps its defaults, as a section without entries gives */
        if (dialog) rux_set_widgets(dialog);
        return;
    }
    if (giTraceLoading) std::fprintf(stderr, "loading parameters of %s dialog window...", what);
    rux_fscanf_input_window(file, nullptr, dialog);
    if (giTraceLoading) std::fprintf(stderr, " done.\n");
}

/* A unit whose configuration dialog is the bare one keeps no values, yet a
 * file may hold a section for it, empty or with stray entries: it is read
 * up to its closing line, so that the rest of the block is not taken for
 * its end. A line that is no entry ends it unread. */
static void skip_fieldless_section(FILE *file) {
    const int c = skip_white_space(file);
    if (c != '@' && c != '-') return;
    std::string line;
    for (long at = std::ftell(file); vyr::read_line(file, line); at = std::ftell(file)) {
        const char *p = line.c_str();
        while (*p == ' ' || *p == '\t') ++p;
        if (std::strncmp(p, "-----", 5) == 0) return;
        if (*p == '@') {
            const size_t n = std::strcspn(p, " \t=:\n");
            rux_warning("variable \"%.*s\": could find no matching widget!\n",
                        static_cast<int>(std::min<size_t>(n, 200)), p);
        } else if (*p != '"' && *p != '\n' && *p != '\0') {
            if (at >= 0) std::fseek(file, at, SEEK_SET);
            return;
        }
    }
}

unitptr MkContainerFromIOStr(const char *text) {
    std::vector<std::string> in, out;
    if (!parse_interface(text, in, out)) {
        /* An old file without its interface loses this unit, not the editor. */
        error_msg(1, "InstallIcon", 0, "Old file format: no interface description for unit!\n");
        return nullptr;
    }
    return vyr::plain_container(in, out, ROOT);
}

unitptr fScanfDialogWindows(FILE *file, int config, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r || !file) return nullptr;
    unitptr result = nullptr;
    skip_comments(file, '#');
    const bool defaulted = !guCurrentDefWdw;
    if (defaulted) guCurrentDefWdw = guDefaultDefWdw;
    if (!VyrIsContainerDef(r->def)) {
        read_dialog(file, r->creation_dialog, "creation");
    } else {
        const char *info = VyrFormatInfo();
        if (!info || !std::strchr(info, 'D')) {
            result = MkContainerFromIOStr(gpcRuxIOStr);
            set_io_text(nullptr);
        } else if (r->def->rt && r->def->rt->creation_dialog) {
            read_dialog(file, r->def->rt->creation_dialog, "creation");
        }
    }
    skip_comments(file, '#');
    if (config && r->config_dialog)
        read_dialog(file, r->config_dialog, "config");
    else if (config)
        skip_fieldless_section(file);
    if (defaulted && guCurrentDefWdw == guDefaultDefWdw) guCurrentDefWdw = nullptr;
    return result;
}

int VyrInterfaceOfLoadedUnit(int *n_in, char ***in_types, int *n_out, char ***out_types) {
    std::vector<std::string> in, out;
    if (!gpcRuxIOStr || !parse_interface(gpcRuxIOStr, in, out)) return 0;
    auto to_list = [](const std::vector<std::string> &v) {
        char **list = static_cast<char **>(std::calloc(v.size() + 1, sizeof(char *)));
        for (size_t k = 0; list && k < v.size(); ++k) list[k] = dup_text(v[k].c_str());
        return list;
    };
    *n_in = static_cast<int>(in.size());
    *n_out = static_cast<int>(out.size());
    *in_types = to_list(in);
    *out_types = to_list(out);
    return 1;
}

/* ------------------------------------------------------------------ */
/* Forms                                                               */
/* ------------------------------------------------------------------ */

/* Whether a creation about to record its code template would put an
 * array element's index in place of "$#" in the dialog's texts. */
static bool records_index_token(unitptr dialog) {
    if (!gppcSrcLine || giDontAddSrcLine || !giArrayIndexSubstitutionEnabled) return false;
    if (!VyrDialogWindowHasStr("$#", dialog)) return false;
    char *index = VyrSubstituteArrayIndexToken(dialog);
    const bool substituted = index && std::strcmp(index, "$#") != 0;
    std::free(index);
    return substituted;
}

unitptr CreateNewOrig(unitptr host, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r || !r->def || !r->def->create) return nullptr;
    ClearDefsOfIconFormsForClassMethods();
    VyrDiscardPendingInfo();
    unitptr dialog = creation_dialog_of(r);
    VyrSetEndCall(nullptr);
    auto make = [&] {
        VyrSetIcon(icon);
        VyrSetDialogWindow(dialog);
        return vyr_finish_window_placement(r->def->create(first_count(dialog), second_count(dialog), r->def, host));
    };
    if (!records_index_token(dialog)) return make();
    /* An array operand whose dialog holds "$#": its code template keeps
     * the token, for every element to put its own index there, while the
     * unit itself is made with the index of the element it stands for. */
    VyrDisableArrayIndexSubstitution();
    unitptr for_template = make();
    VyrEnableArrayIndexSubstitution();
    if (for_template) remove_unit(for_template);
    /* The values were computed when the index was not known yet, so an
     * expression of "$#" ("$# + 1") holds no number: the unit is made from
     * a copy of the dialog whose texts have the index in place of "$#" and
     * whose values are computed anew, as every other element is. The
     * icon's own dialog keeps the token. */
    unitptr const own_dialog = dialog;
    unitptr copy = dialog == r->creation_dialog ? copy_of_input_window(dialog, 0, 0, ROOT) : nullptr;
    if (copy) {
        r->creation_dialog = copy;
        ReplaceVarsByValuesForWdw(0, "", copy);
        dialog = copy;
    }
    const int recording = giDontAddSrcLine;
    giDontAddSrcLine = 1;
    unitptr unit = make();
    giDontAddSrcLine = recording;
    if (copy) {
        r->creation_dialog = own_dialog;
        VyrSetDialogWindow(own_dialog);
        remove_unit(copy);
    }
    return unit;
}

void SetCtlWindow(FILE *file, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r || !r->config_dialog) return;
    if (file) {
        guUnitForSrcLine = icon;
        gppcSrcLine = &r->src2;
        if (r->src2) r->src2[0] = '\0';
        VyrSetIcon(icon);
        VyrSetDialogWindow(r->config_dialog);
        if (r->def->configure)
            r->def->configure(first_count(r->config_dialog), second_count(r->config_dialog), r->def,
                              r->unit);
        gppcSrcLine = nullptr; /* the template belongs to the icon, which may go */
    } else if (giDialogEnabled) {
        rux_mask_button("Cancel", r->config_dialog);
        ctrl_unit(0, icon);
        rux_unmask_button("Cancel", r->config_dialog);
    }
}

int ReplaceByNewOrig(unitptr *slot, unitptr new_unit, unitptr icon) {
    unitptr old_unit = *slot;
    (void)icon;
    if (old_unit && old_unit != new_unit) {
        const int at = queue_unit(old_unit, -1);
        rux_swap_subset_of_corresponding_pins(old_unit, new_unit);
        if (new_unit->host != old_unit->host) rux_change_host0(new_unit, old_unit->host);
        queue_unit(new_unit, at);
        VyrCopyParametersForVirtualMethods(old_unit, new_unit);
        VyrSwapParametersForArrayOf(old_unit, new_unit);
    }
    *slot = new_unit;
    if (old_unit && old_unit != new_unit) remove_unit(old_unit);
    return ctrl_unit(T_SET_PINS, new_unit);
}

/* ------------------------------------------------------------------ */
/* Installation                                                        */
/* ------------------------------------------------------------------ */

unitptr InstallIcon(FILE *file, int thread_box, int *abort_flag, unitptr icon, unitptr host_icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    unitptr host = VyrUnitOfIcon(host_icon);
    VyrSetDesignatedHostIcon(host_icon);
    if (!r || !r->def || is_not_unit(host)) {
        error_msg(2, "InstallIcon", 1, nullptr);
        return nullptr;
    }
    RuxIconDef_ *def = r->def;
    const bool container = VyrIsContainerDef(def);
    if (container && def->rt && !def->rt->creation_dialog) {
        def->rt->creation_dialog = makeQueryWdw("Create_Unit", def->creation_format);
        if (def->rt->creation_dialog && rux_input_window_is_open(def->rt->creation_dialog))
            ctrl_unit(W_CLOSE, def->rt->creation_dialog);
    }
    const bool modifying = r->unit != nullptr;
    unitptr create_backup = nullptr, config_backup = nullptr;
    if (!modifying)
        MakeDialogWindows(file, icon);
    else
        MakeCopiesOfDialogWindows(&create_backup, &config_backup, icon);
    const VyrIconWdw_ &circuit = gasIconWdw[VYR_CIRCUIT_ROW];
    if (r->creation_dialog) {
        rux_move_input_window(circuit.x, circuit.y, r->creation_dialog);
        if (rux_get_warping(8) && !file && giDialogEnabled) VyrWarpPointerToButton(r->creation_dialog);
    }
    if (is_bare(def->creation_format)) {
        /* A kind without creation values makes no unit. */
        const VyrIconDefRuntime_ *rt = def->rt;
        if (r->creation_dialog && (!rt || r->creation_dialog != rt->creation_dialog))
            remove_unit(r->creation_dialog);
        if (r->config_dialog && (!rt || r->config_dialog != rt->config_dialog))
            remove_unit(r->config_dialog);
        r->creation_dialog = r->config_dialog = nullptr;
        VyrDiscardPendingInfo();
        remove_if(create_backup);
        remove_if(config_backup);
        return finish(icon, r->unit, false, modifying);
    }

    unsigned long flags = 0;
    int ops1 = 0, ops2 = 0;
    unitptr from_interface = nullptr;
    bool interface_block = false; /* the unit is the one its interface text gives */
    const bool interactive = !file && giDialogEnabled;
    if (file && r->creation_dialog) {
        int local_abort = 0;
        int *abort_at = abort_flag ? abort_flag : &local_abort;
        set_io_text(VyrReadHeaderInfo(file, &flags, &ops1, &ops2, abort_at, icon));
        if (*abort_at) {
            remove_if(create_backup);
            remove_if(config_backup);
            return nullptr;
        }
        if (r->define_window) VyrResolveVarsWithSlotsOf(icon);
        const char *info = VyrFormatInfo();
        interface_block = container && !(info && std::strchr(info, 'D'));
        from_interface = fScanfDialogWindows(file, 1, icon);
        if (thread_box && from_interface) {
            rux_enforce_thread_box_type(from_interface);
        } else if (thread_box && container && !from_interface) {
            if (!interface_block) {
                /* Such a block names no interface to build the box from: the
                 * unit is dropped and the editor goes on. */
                std::fprintf(stderr, "vyr2 %d this should not happen!\n", 3193);
                remove_if(create_backup);
                remove_if(config_backup);
                return nullptr;
            }
        }
    } else if (interactive) {
        set_io_text(nullptr);
    }

    std::string saved_template;
    unitptr unit = nullptr;
    const int previous_not_modifyable = giIsNotModifyable;
    for (;;) {
        if (interactive) {
            VyrSetInteractiveMode(1);
            if (def->pre_dialog) {
                VyrSetDialogWindow(r->creation_dialog);
                def->pre_dialog(def);
            }
            if (giIsNotModifyable)
                rux_disable_text_input();
            else
                rux_enable_text_input();
            giVyrRequestRetry = 0;
            VyrEnableErrorReport();
            VyrEnableQueryFunction(icon);
            VyrEnableDefineFunction1(icon);
            int answer;
            if (container) {
                if (modifying) VyrMakeInterfaceDescInWdw1(VyrUnitOfIcon(icon), def->rt->creation_dialog);
                answer = VyrDialogToCreateIcon1(def->rt->creation_dialog, 1);
            } else {
                if (r->flags & VYR_ICON_BY_REF) {
                    giIsNotModifyable = 1;
                    rux_disable_text_input();
                    WarnUserInTitle(r->creation_dialog, icon);
                }
                answer = VyrDialogToCreateIcon1(r->creation_dialog, 1);
            }
            if (answer == 0) {
                if (r->flags & VYR_ICON_BY_REF) giIsNotModifyable = previous_not_modifyable;
                return cancelled(icon, r, container, modifying, create_backup, config_backup);
            }
            VyrDisableQueryFunction();
            VyrDisableDefineFunction();
        }
        /* The form records the unit's code template into the first buffer. */
        guUnitForSrcLine = icon;
        gppcSrcLine = &r->src1;
        if (!r->src1) r->src1 = dup_text("");
        saved_template = r->src1;
        r->src1[0] = '\0';
        unit = interface_block ? from_interface : CreateNewOrig(host, icon);
        gppcSrcLine = nullptr;
        if (!interactive) break;
        if (unit && !giVyrRequestRetry) {
            ctrl_unit(W_CLOSE, container ? def->rt->creation_dialog : r->creation_dialog);
            if (circuit.visible) VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
            break;
        }
        if (unit) remove_unit(unit);
        unit = nullptr;
    }
    if (!unit) {
        VyrDiscardPendingInfo();
        if (modifying) {
            CancelInstallation(create_backup, config_backup, dup_text(saved_template.c_str()), icon);
        } else {
            remove_if(create_backup);
            remove_if(config_backup);
        }
        VyrSetInteractiveMode(0);
        rux_enable_text_input();
        return nullptr;
    }

    /* operand counts and trace level */
    if (file) {
        if (ops1) unit->nops = ops1;
        if (ops2) unit->nops2 = ops2;
        unit->flags = (unit->flags & ~0xFu) | static_cast<unsigned>(flags & 0xFu);
    } else {
        if (modifying && r->unit->nops && unit->nops) {
            if (rux_is_use_method(unit)) unit->nops = r->unit->nops;
            if (rux_is_prog_unit(unit)) {
                unit->nops = r->unit->nops;
                if (rux_is_virtual_prog_op(unit)) unit->nops2 = r->unit->nops2;
            }
        }
        unit->flags &= ~0xFu;
    }

    UpdateLastDefWdw(def, r->creation_dialog);
    if (unit->host != host) rux_change_host0(unit, host);
    if (r->name) {
        /* the name the form gave, which also names its constructor */
        if (!r->orig_name) r->orig_name = dup_text(unit->name);
        char name[VYR_NAME_MAX];
        VyrMakeName3(name, "|", "", icon);
        name[RUX_NAME_LEN] = '\0';
        rux_name_unit(name, unit);
    }
    const int idle = rux_enable_idle_tasks(0);
    (void)idle;

    if (!modifying) {
        r->unit = unit;
        if (def->rt) ++def->rt->count;
    } else {
        if (!rux_can_replace(r->unit, unit)) {
            AlertBox("       Alert: Cannot modify unit: %n Acceptable modifications must not change %n"
                     "    dimensions of connected fields! %n%0l%n A new instance of the present unit "
                     "will %n    contain the now rejected changes! %n%0l%n              ");
            remove_unit(unit);
            VyrDiscardPendingInfo();
            CancelInstallation(create_backup, config_backup, dup_text(saved_template.c_str()), icon);
            rux_enable_text_input();
            rux_enable_idle_tasks(1);
            return nullptr;
        }
        ReplaceByNewOrig(&r->unit, unit, icon);
        remove_if(create_backup);
        remove_if(config_backup);
    }

    if (interactive) ctrl_unit(W_REDRAW, unit);
    if (is_bare(def->config_format) || !r->config_dialog) {
        if (r->config_dialog && (!def->rt || r->config_dialog != def->rt->config_dialog))
            remove_unit(r->config_dialog);
        r->config_dialog = nullptr;
    } else {
        if (interactive && rux_is_thread_box(unit)) {
            vyr::set_text_of_field(r->config_dialog, 1, "thread|box");
            ctrl_unit(T_GET_PINS, r->config_dialog);
        }
        SetCtlWindow(file, icon);
        UpdateLastCtlWdw(def, r->config_dialog);
    }
    return finish(icon, unit, true, modifying);
}

/* ------------------------------------------------------------------ */
/* Sub-icons of class containers                                       */
/* ------------------------------------------------------------------ */

void VyrLayoutForClassSubicons(int n, int *per_column, int *columns, int *x0, int *y0) {
    const VyrIconWdw_ &w = gasIconWdw[VYR_CIRCUIT_ROW];
    int c = 1, cols = 0, x = 0;
    for (c = 1; c <= 4; ++c) {
        cols = (n + c - 1) / c;
        x = (w.width - 120 * cols) / 2;
        if (x > 0 || c == 4) break;
    }
    *per_column = c;
    *columns = cols;
    *x0 = x + 20;
    *y0 = static_cast<int>((120.0f * c + static_cast<float>(w.height)) / 2.0f + 20.0f) - 120;
}

static bool shown_as_subicon(unitptr u) {
    if (!u || (u->flags & 0x40000)) return false;
    if (u->name[0] && std::strncmp(u->name, "no_op", 5) == 0) return false;
    return !rux_is_return_unit(u);
}

static void make_sub_icons(unitptr icon, int depth) {
    unitptr unit = VyrUnitOfIcon(icon);
    if (!unit || !(unit->flags & UNIT_EXPORTS_METHODS)) return;
    int n = 0;
    for (unitptr s = unit->first; s; s = s->succ) n += shown_as_subicon(s);
    int per_column = 1, columns = 0, x0 = 0, y0 = 0;
    VyrLayoutForClassSubicons(n, &per_column, &columns, &x0, &y0);
    std::vector<unitptr> existing;
    for (unitptr s = icon->first; s; s = s->succ)
        if (isIconUnit(s)) existing.push_back(s);
    size_t next = 0;
    int k = 0;
    for (unitptr s = unit->first; s; s = s->succ) {
        if (!shown_as_subicon(s)) continue;
        const int x = x0 + 120 * (k / per_column);
        const int y = y0 - 120 * (k % per_column);
        ++k;
        unitptr sub;
        if (next < existing.size()) {
            sub = existing[next++];
            VyrSetIconXY(sub, static_cast<float>(x), static_cast<float>(y));
            if (VyrIcon_ *sr = VyrIconRecord(sub)) sr->unit = s;
        } else {
            sub = icon_unit_fp(nullptr, x, y, nullptr, nullptr, s, icon);
        }
        if (VyrIcon_ *sr = VyrIconRecord(sub)) {
            const size_t n = std::min(std::strlen(s->name), static_cast<size_t>(VYR_LABEL_LEN - 1));
            std::memcpy(sr->label, s->name, n);
            sr->label[n] = '\0';
            std::free(sr->name);
            sr->name = dup_text(s->name);
        }
        if (sub && (s->flags & UNIT_EXPORTS_METHODS)) make_sub_icons(sub, depth + 1);
        if (depth == 0) VyrInstallFmtsOfMethods(icon);
    }
    while (next < existing.size()) remove_icon_without_orig(existing[next++]);
}

void VyrMakeSubIcons(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r || !r->unit) return;
    if (!(r->unit->flags & UNIT_EXPORTS_METHODS)) {
        /* a class container that no longer exports methods loses its sub-icons */
        return;
    }
    make_sub_icons(icon, 0);
}

void remove_icon_without_orig(unitptr icon) {
    if (!isIconUnit(icon)) return;
    for (unitptr s = icon->first; s;) {
        unitptr next = s->succ;
        if (isIconUnit(s)) remove_icon_without_orig(s);
        s = next;
    }
    if (VyrIcon_ *r = VyrIconRecord(icon)) r->unit = nullptr;
    remove_unit(icon);
}

/* ------------------------------------------------------------------ */
/* Replacement of a whole icon                                         */
/* ------------------------------------------------------------------ */

void VyrRemoveWiresOfIcon(unitptr icon) {
    if (!icon || !icon->host || !gpVyrIsWireUnit) return;
    for (unitptr s = icon->host->first; s;) {
        unitptr next = s->succ;
        if (gpVyrIsWireUnit(s) &&
            ((gpVyrWireSourceIcon && gpVyrWireSourceIcon(s) == icon) ||
             (gpVyrWireDestIcon && gpVyrWireDestIcon(s) == icon)))
            remove_unit(s);
        s = next;
    }
}

void VyrChangeWiresToNewUnit(unitptr icon, unitptr, unitptr new_icon) {
    if (!icon || icon == new_icon || !icon->host) return;
    for (unitptr s = icon->host->first; s; s = s->succ) {
        VyrWire_ *w = VyrWireRecord(s);
        if (!w) continue;
        if (w->src_icon == icon) w->src_icon = new_icon;
        if (w->dst_icon == icon) w->dst_icon = new_icon;
    }
}

void VyrReplaceIcon(unitptr old_icon, unitptr new_icon) {
    VyrIcon_ *o = VyrIconRecord(old_icon), *n = VyrIconRecord(new_icon);
    if (!o || !n) return;
    unitptr new_unit = n->unit;
    if (new_unit && isContainer(new_unit)) {
        auto is_wire = [](unitptr u) { return gpVyrIsWireUnit && gpVyrIsWireUnit(u); };
        for (unitptr s = new_icon->first; s;) {
            unitptr next = s->succ;
            remove_unit(s);
            s = next;
        }
        FILE *scratch = std::tmpfile();
        int wires = 0;
        if (scratch)
            for (unitptr s = old_icon->first; s; s = s->succ)
                if (is_wire(s) && save_wire_unit(scratch, s) >= 0) ++wires;
        /* the icons and their units move with their joins kept */
        for (unitptr s = old_icon->first; s;) {
            unitptr next = s->succ;
            if (isIconUnit(s)) {
                if (unitptr u = VyrUnitOfIcon(s)) rux_change_host0(u, new_unit);
                change_host(s, new_icon);
            }
            s = next;
        }
        if (scratch) {
            /* the scratch file holds present-form wire records */
            std::rewind(scratch);
            const int format = giNewFormat;
            giNewFormat = 1;
            for (int k = 0; k < wires; ++k) load_wire_unit(scratch, new_icon);
            giNewFormat = format;
            std::fclose(scratch);
        }
        return;
    }
    VyrRemoveWiresOfIcon(old_icon);
    unitptr old_unit = o->unit;
    if (old_unit && new_icon->host) {
        if (unitptr host_unit = VyrUnitOfIcon(new_icon->host)) rux_change_host(old_unit, host_unit);
    }
    giPreserveOrigWires = 1;
    remove_icon_without_orig(old_icon);
    giPreserveOrigWires = 0;
    if (old_unit) ReplaceByNewOrig(&n->unit, old_unit, new_icon);
}

} // extern "C"
