/* Icon command menus: the command list of an icon as its popup menu, the commands it names (subunits, Adapt, Define, Name, Save, Load, Misc, Version, ctrl codes), the Define command of dialogs, generic values of user dialogs, and dialog backups around saving. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_variables/define_windows.h"
#include "dialog_variables/dialog_fields.h"
#include "editor.h"
#include "icon_forms/form_values.h"
#include "icons/icon_commands.h"
#include "icons/icon_operations.h"
#include "icons/icons.h"
#include "text_format.h"
#include "icon_install/install_icon.h"
#include "program/main_loop.h"

extern "C" {

/* Set when the Define command ended the user dialog of a modification. */
int giVyrDefineCommand2WasCalled = 0;

} // extern "C"

namespace {

constexpr int kDialogEntries = 251; /* entries a backup copies */
constexpr int kTraceChoices = 10;   /* silent, nowarn, normal, 1 to 7 */

bool modifiable() { return !VyrCircuitIsNotModifyable(); }

// The name is copied into the returned string before the local buffer goes out of scope.
std::string name_of(unitptr icon) {
    char buffer[RUX_NAME_LEN + VYR_LABEL_LEN + 32];
    return VyrMakeName1(buffer, icon);
}

/* The data Load and Save commands: the query is asked again while the
 * named file cannot be opened. */
void data_command(unitptr icon, bool load) {
    VyrIcon_ *r = VyrIconRecord(icon);
    unitptr u = VyrUnitOfIcon(icon);
    if (!r || !u) return;
    unitptr dialog = load ? makeQueryWdw1("Load_Data", " Load data for icon from file: %n %60t %n "
                                                       "%[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ")
                          : makeQueryWdw1("Save_Data", " Save data from icon to file: %n %60t %n "
                                                       "%[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ");
    if (!dialog) return;
    // Points at the record's own pointer, so the assignment after a successful open updates the
    // remembered file name of the right command.
    char **last = load ? &r->load_data_file : &r->save_data_file;
    // Field 1 is the file name entry. It starts with the last name used, cut to 60 characters.
    vyr::set_text_of_field(dialog, 1, std::string(*last ? *last : "").substr(0, 60).c_str());
    ctrl_unit(T_GET_PINS, dialog);
    bool opened = false;
    // A zero answer (Cancel) ends the loop without touching the icon; a failed open asks again in
    // the same dialog, where the typed name can be corrected.
    while (!opened && QueryLoop1(dialog, 0) != 0) {
        const char *typed = vyr::text_of_field(dialog, 1);
        const std::string name = typed ? typed : "";
        FILE *fp = VyrOpenFile ? VyrOpenFile(name.c_str(), nullptr, load ? "r" : "w") : nullptr;
        if (!fp) continue;
        opened = true;
        VyrSetBusyCursor();
        if (load)
            load_unit(fp, u);
        else
            save_unit(fp, u);
        VyrCloseFile(fp, load ? "r" : "w");
        VyrSetNormalCursor();
        // Reached only once a file was opened, so a mistyped name does not replace the remembered
        // one.
        std::free(*last);
        *last = rux_strdup(name.c_str());
    }
    ctrl_unit(W_CLOSE, dialog);
    remove_unit(dialog);
}

/* A fresh window holding the present values of a dialog, or null. */
unitptr backup_of(unitptr dialog, const char *title, const char *format) {
    // A null result means there is nothing to restore, and restore_from skips it. Otherwise the
    // caller owns the new window until restore_from removes it.
    if (!dialog || !format) return nullptr;
    unitptr copy = makeQueryWdw(title, format);
    // The destination window comes before the source; restore_from passes the two the other way
    // round.
    if (copy) copy_input_window_items(0, kDialogEntries, copy, dialog);
    return copy;
}

// Takes the slot by reference and clears it, so a second call does nothing. The backup is removed
// even if its dialog no longer exists, otherwise it would leak.
void restore_from(unitptr dialog, unitptr &place) {
    if (!place) return;
    if (dialog) copy_input_window_items(0, kDialogEntries, dialog, place);
    remove_unit(place);
    place = nullptr;
}

/* The Define command as the third-button action of dialogs: the first
 * form defines the icon from inside its installation dialog; the second,
 * during a modification, ends the user dialog as if with Ok, and the
 * modification then defines the unit. */
int VyrDefineCommand1(void *icon) {
    giVyrDefineCommand2WasCalled = 0;
    // The action is taken away while the unit is being defined, so the third button cannot start a
    // second Define inside the first. It is installed again for the same icon afterwards.
    rux_but3_action_for_input_window(nullptr, nullptr);
    VyrDefineUnit(static_cast<unitptr>(icon));
    rux_but3_action_for_input_window(VyrDefineCommand1, icon);
    return 1;
}

int VyrDefineCommand2(void *icon) {
    VyrIcon_ *r = VyrIconRecord(static_cast<unitptr>(icon));
    if (r && r->use_window) {
        ctrl_unit(W_CLOSE, r->use_window);
        // The last value cell of the window is taken as its Ok button, so a dialog layout has to
        // keep Ok as its final value entry.
        if (float *ok = vyr::value_cell(r->use_window, 0, vyr::value_count(r->use_window) - 1)) *ok = 1;
        rux_set_widgets(r->use_window);
    }
    VyrEnableInstallDialog();
    // Only the flag is set here; the caller of the user dialog learns of it through
    // VyrDefineCommand2WasCalled and does the defining.
    giVyrDefineCommand2WasCalled = 1;
    return 0;
}

} // namespace

extern "C" {

void VyrEnableDefineFunction1(unitptr icon) { rux_but3_action_for_input_window(VyrDefineCommand1, icon); }
// Blocks the installation dialog as well. VyrDefineCommand2 and VyrDisableDefineFunction both lift
// that block, so one of them has to follow.
void VyrEnableDefineFunction2(unitptr icon) {
    VyrDisableInstallDialog();
    rux_but3_action_for_input_window(VyrDefineCommand2, icon);
}
// Also clears the flag, so VyrDefineCommand2WasCalled must be asked before this call.
void VyrDisableDefineFunction(void) {
    rux_but3_action_for_input_window(nullptr, nullptr);
    giVyrDefineCommand2WasCalled = 0;
    VyrEnableInstallDialog();
}
int VyrDefineCommand2WasCalled(void) { return giVyrDefineCommand2WasCalled; }

/* ------------------------------------------------------------------ */
/* The command list                                                    */
/* ------------------------------------------------------------------ */

void VyrSetIconCommands(const char *text, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r || !text) return;
    // Copied before the old list is freed: text may be the icon's present list, and if the copy
    // fails the old list stays in place.
    char *copy = rux_strdup(text);
    if (!copy) return;
    std::free(r->commands);
    r->commands = copy;
}

// Returns a new string that the caller has to free; an icon without a record or commands gives an
// empty one. Line breaks go first, so a Define,Name pair split over two lines is still found
// below.
char *VyrMakeCommandMenu(unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    std::string menu;
    for (const char *c = r && r->commands ? r->commands : ""; *c; ++c)
        if (*c != '\n' && *c != '\r') menu += *c;
    if (!modifiable()) {
        const std::string from = "Define,Name,";
        // Only the adjacent pair with its commas is replaced: "Adapt,Define,Name,Save" becomes
        // "Adapt,,Save". Either name in another place stays in the menu, and
        // VyrTryPredefinedCommand checks again before acting on it.
        for (size_t at = menu.find(from); at != std::string::npos; at = menu.find(from, at + 1))
            menu.replace(at, from.size(), ",");
    }
    return rux_strdup(menu.c_str());
}

// Returns 1 if the command was recognised, not if it succeeded: a cancelled Load still counts.
// Name and Define in a circuit that may not be modified fall through to the control codes at the
// end.
int VyrTryPredefinedCommand(const char *command, unitptr icon) {
    unitptr u = VyrUnitOfIcon(icon);
    if (!command || !u) return 0;
    const std::string c = command;
    if (c == "Name" && modifiable()) {
        // Naming works by position, so it is given the middle of the 80 by 80 icon.
        VyrNameIconAtPos(static_cast<int>(VyrIconX(icon) + 40), static_cast<int>(VyrIconY(icon) + 40));
        VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
        return 1;
    }
    if (c == "Define" && modifiable()) {
        VyrDefineUnit(icon);
        return 1;
    }
    if (c == "Adapt") {
        VyrSetBusyCursor();
        vyr_adapt_unit(u);
        VyrSetNormalCursor();
        return 1;
    }
    if (c == "Version") {
        VyrExecuteVersionInfo(icon);
        return 1;
    }
    if (c == "Load") {
        VyrExecuteDataLoad(icon);
        return 1;
    }
    if (c == "Save") {
        VyrExecuteDataSave(icon);
        return 1;
    }
    if (c == "Misc") {
        VyrExecuteMisc(icon);
        return 1;
    }
    // Zero stands for an unknown name, so a control mode with number 0 could not be run from here.
    if (const int code = RuxCtrlModeStrToNum(command)) {
        ctrl_unit(code, u);
        return 1;
    }
    return 0;
}

void VyrExecuteCommand(const char *command, unitptr icon) {
    if (!command) return;
    while (*command == ':') ++command;
    unitptr u = VyrUnitOfIcon(icon);
    // Subunits come before the built-in commands, so a subunit called "Save" replaces the Save
    // command of its icon. An empty command skips this search.
    if (unitptr sub = u && *command ? find_unit_by_name(command, u, 0) : nullptr) {
        VyrSetBusyCursor();
        exec_unit(sub);
        VyrSetNormalCursor();
        return;
    }
    if (VyrTryPredefinedCommand(command, icon)) return;
    // printf_text turns each %%n into %n, which is then line-break markup for the alert box.
    const std::string text = vyr::printf_text(
        " Unable to carry out command \"%s\": %%n Icon contains no subunit with that name! %%n              ",
        command);
    AlertBox(text.c_str());
}

/* ------------------------------------------------------------------ */
/* Version, data and diagnostics commands                              */
/* ------------------------------------------------------------------ */

void VyrExecuteVersionInfo(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return;
    const bool can_expand = modifiable();
    std::string text;
    if (r->origin) {
        char a[100] = "", b[300] = "", c[50] = "", d[50] = "";
        // The origin holds name, folder, folder version and name version, in that order: "amp
        // tools 2 5" shows amp V5 from folder tools V2. The widths leave room for the terminating
        // null, and words that are absent print as empty text.
        std::sscanf(r->origin, "%99s %299s %49s %49s", a, b, c, d);
        const char *format =
            can_expand
                ? " Version info: %%n by-reference icon \"%s\": %%n name        :  %-12s V%s %%n "
                  "from folder :  %-12s V%s %%n Expand to normal icon? %%b%%lNo|Yes %%n "
                  "%%[%%0:1:0:10d%%lCancel %%d%%lOk%%]%%H "
                : " Version info: %%n by-reference icon \"%s\": %%n name        :  %-12s V%s %%n "
                  "from folder :  %-12s V%s %%n %%[%%0:1:0:10d%%lCancel %%d%%lOk%%]%%H ";
        text = vyr::printf_text(format, name_of(icon).c_str(), a, d, b, c);
    } else {
        // Goes through "%s" so that the single percent signs of the dialog markup survive the
        // formatting.
        text = vyr::printf_text("%s", " no version info %n %[%0:1:0:10d%lCancel %d%lOk%]%H ");
    }
    unitptr dialog = makeQueryWdw1("Version", text.c_str());
    if (!dialog) return;
    const int answer = QueryLoop(dialog);
    const float *yes = vyr::value_cell(dialog, 0, 0);
    // The first value cell is the No|Yes choice only in the expandable form; in the other forms it
    // belongs to the Cancel/Ok pair, hence the tests of origin and can_expand.
    if (answer != 0 && r->origin && can_expand && yes && *yes > 0) VyrExpandByReferenceDefinition(icon, 0);
    remove_unit(dialog);
}

// Makes a by-reference icon an ordinary one by dropping its origin, its flag and its Version
// command. With recursive set, the subicons are visited even if this icon was not by reference
// itself.
void VyrExpandByReferenceDefinition(unitptr icon, int recursive) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return;
    if (r->flags & VYR_ICON_BY_REF) {
        if (r->origin && r->commands && std::strstr(r->commands, "Version")) {
            if (const char *comma = std::strchr(r->commands, ',')) {
                // Cuts everything up to the first comma, which relies on Version leading the list:
                // "Version,Adapt,Save" becomes "Adapt,Save". The rest is copied before the free
                // because it lies inside the old string.
                char *rest = rux_strdup(comma + 1);
                if (rest) {
                    std::free(r->commands);
                    r->commands = rest;
                }
            }
        }
        std::free(r->origin);
        r->origin = nullptr;
        r->flags &= ~VYR_ICON_BY_REF;
    }
    if (recursive)
        for (unitptr s = icon->first; s; s = s->succ)
            if (isIconUnit(s)) VyrExpandByReferenceDefinition(s, 1);
}

void VyrExecuteDataLoad(unitptr icon) { data_command(icon, true); }
void VyrExecuteDataSave(unitptr icon) { data_command(icon, false); }

void VyrExecuteMisc(unitptr icon) {
    unitptr u = VyrUnitOfIcon(icon);
    if (!u) return;
    const int n = NumSubIcons(icon);
    const std::string subicons = n > 0 ? vyr::printf_text(" (%d subicons)", n) : "";
    const std::string text = vyr::printf_text(
        " Miscelleneaous options for \"%s\"%s: %%n Set diagnostics: %%n%%[ %%0:1:0:8b%%lsilent "
        "%%b%%lnowarn %%0:1:1b%%lnormal %%0:1:0:3b%%l1 %%b%%l2 %%b%%l3 %%b%%l4 %%b%%l5 %%b%%l6 "
        "%%b%%l7%%] %%n %%[%%0:1:0:10d%%lCancel %%d%%lOk%%]%%H ",
        name_of(icon).c_str(), subicons.c_str());
    unitptr dialog = makeQueryWdw1("Misc", text.c_str());
    if (!dialog) return;
    int level = rux_trace_level_of(u);
    // The ten buttons stand for levels -2 to 7, so a level outside that range is shown as the
    // nearest end, and Ok then stores that end value.
    if (level > 7) level = 7;
    if (level < -2) level = -2;
    // Button k means level k - 2, so level 3 sets cell 5. Every other cell is cleared, which also
    // undoes the format's preset of "normal".
    for (int k = 0; k < kTraceChoices; ++k)
        if (float *cell = vyr::value_cell(dialog, 0, k)) *cell = k == level + 2 ? 1.0f : 0.0f;
    rux_set_widgets(dialog);
    if (QueryLoop(dialog) != 0)
        for (int k = 0; k < kTraceChoices; ++k)
            if (const float *cell = vyr::value_cell(dialog, 0, k); cell && *cell != 0) {
                rux_trace(k - 2, u);
                break;
            }
    remove_unit(dialog);
}

/* ------------------------------------------------------------------ */
/* Generic values of user dialogs                                      */
/* ------------------------------------------------------------------ */

int MkUserWdwEntry(unitptr dialog, int n, const char *text) {
    if (!dialog) {
        error_msg(0, "Vyr", n, "ignoring command line var @%d - no user dialog window defined!\n");
        return 0;
    }
    // These starting values mean "no text field" and "no value cell"; to_text and to_pin return 0
    // without a message if they are still in place.
    int t = 0, v = -1;
    const int letter = find_input_win_item_at(n, dialog, &t, &v);
    // A zero letter has to be turned away here, since strchr would find it as the terminating null
    // of each type list below.
    if (!letter) {
        error_msg(0, "Vyr", n, "ignoring command line var @%d - no suitable entry defined!\n");
        return 0;
    }
    const char *value = text ? text : "";
    auto fail = [&](const char *message) {
        error_msg(0, "Vyr", n, message);
        return 0;
    };
    auto to_text = [&] { return t > 0 && vyr::set_text_of_field(dialog, t, value) ? 1 : 0; };
    auto to_pin = [&](float x) {
        float *cell = v >= 0 ? vyr::value_cell(dialog, 0, v) : nullptr;
        if (!cell) return 0;
        *cell = x;
        return 1;
    };
    // The number is only checked, then stored as the text that was given; nothing is converted.
    // The float entries below work the same way.
    if (std::strchr("IiJj", letter)) {
        if (!isIntNum(value)) return fail("wrong type of var @%d - int value expected!\n");
        return to_text();
    }
    if (std::strchr("fFgG", letter)) {
        if (!isFloatNum(value)) return fail("wrong type of var @%d - float value expected!\n");
        return to_text();
    }
    if (std::strchr("bBcCdD", letter)) {
        // Only the exact texts "0" and "1" pass, so "1.0" is refused and the first character is
        // enough to tell them apart.
        if (std::strcmp(value, "0") != 0 && std::strcmp(value, "1") != 0)
            return fail("wrong type of var @%d - 0/1 value for button expected!\n");
        return to_pin(value[0] == '1' ? 1.0f : 0.0f);
    }
    if (std::strchr("sS", letter)) {
        if (!isFloatNum(value)) return fail("wrong type of var @%d - float value for button expected!\n");
        return to_pin(std::strtof(value, nullptr));
    }
    if (std::strchr("tTmM", letter)) return to_text();
    return fail("illegal field type for var @%d!\n");
}

/* ------------------------------------------------------------------ */
/* Dialog backups around saving                                        */
/* ------------------------------------------------------------------ */

void BufferVarsOf(unitptr icon, unitptr places[3]) {
    // Cleared first, so an icon without a record leaves three nulls, which UnbufferVarsOf ignores.
    places[0] = places[1] = places[2] = nullptr;
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return;
    const RuxIconDef_ *def = r->def;
    // Each backup is built from the format given for its dialog, so that entries match by number.
    // The first two formats come from the icon's definition, the third from the layout in its own
    // record.
    places[0] = backup_of(r->creation_dialog, "Create_Unit", def ? def->creation_format : nullptr);
    places[1] = backup_of(r->config_dialog, "Parameters", def ? def->config_format : nullptr);
    places[2] = backup_of(r->use_window, "Create_Unit", r->layout);
}

void UnbufferVarsOf(unitptr icon, unitptr places[3]) {
    VyrIcon_ *r = VyrIconRecord(icon);
    restore_from(r ? r->creation_dialog : nullptr, places[0]);
    restore_from(r ? r->config_dialog : nullptr, places[1]);
    restore_from(r ? r->use_window : nullptr, places[2]);
}

// Returns a block with three slots for each subicon in list order, so the third subicon has slots
// 6 to 8. Null means no subicons or no memory. UnbufferVarsOfSubiconsOf frees the block.
unitptr *puBufferVarsOfSubiconsOf(unitptr icon) {
    std::vector<unitptr> subicons;
    for (unitptr s = icon ? icon->first : nullptr; s; s = s->succ)
        if (isIconUnit(s)) subicons.push_back(s);
    if (subicons.empty()) return nullptr;
    auto *places = static_cast<unitptr *>(std::calloc(3 * subicons.size(), sizeof(unitptr)));
    if (!places) return nullptr;
    for (size_t k = 0; k < subicons.size(); ++k) BufferVarsOf(subicons[k], places + 3 * k);
    return places;
}

// The block carries no length and no icon names: slots are matched by walking the list again.
// Subicons must therefore not be added, removed or reordered between the two calls, or values
// would reach the wrong icon.
void UnbufferVarsOfSubiconsOf(unitptr icon, unitptr *places) {
    if (!places) return;
    size_t k = 0;
    for (unitptr s = icon ? icon->first : nullptr; s; s = s->succ)
        if (isIconUnit(s)) UnbufferVarsOf(s, places + 3 * k++);
    std::free(places);
}

} // extern "C"
