/* The Define and Undefine commands of containers: the Define Layout window, its names, commands and values, the snapshot that Cancel restores, and the choice between plain container and thread box.
 *
 * The Define command is modal and works in passes: each confirmed test
 * and each insertion is applied at once, with the window still open, and
 * Cancel brings back the definition of the start and, from the snapshot,
 * every dialog value of the subtree. The snapshot is an anonymous
 * temporary file that is closed, and so gone, on every way out. */
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "circuit_windows/app_windows.h"
#include "dialog_variables/define_windows.h"
#include "dialog_variables/dialog_fields.h"
#include "dialog_variables/dialog_variables.h"
#include "editor.h"
#include "icons/icon_operations.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"

namespace {

// The head, the name items and the tail are joined in this order by makeMetaWdw2. The field and
// entry constants below follow from it, so a field added or moved here means changing them too.
constexpr const char kMetaHead[] =
    " Define interface format for unit      %20t : %n Associated activation window (if any) %30t %n "
    "%1h%71:15:0:40t %2^ %n%0Z%lVariable~names";
constexpr const char kMetaTail[] =
    "%-2Z%lList~of~associated~popup~commands: %1'%71:4:0:5t %2^ %n - for cascaded menus enclose "
    "command subgroups in {}-brackets %n %[%d%l`Mod~Field %d%l`Del~Field%] "
    "%0:1b%l~Choose~container~|~Choose~thread_box~ %[%0:1:0:28d%l`Insert~defs~of~outer~scope %n "
    "%0:1:0:10d%lTest %d%l`Cancel %d%l`Ok%]%H ";
constexpr const char kNoDefine[] =
    " No Define command for this circuit: is %n part of unmodifyable by-reference circuit! %n               ";
constexpr const char kTopLevel[] =
    " Sorry, this option is %n not available for the %n top-level window! %n      ";
constexpr const char kContainersOnly[] =
    " Sorry, this option %n is only available  %n for container units! %n    ";

/* Text fields and value entries of the Define Layout window. */
constexpr int kLabelField = 1, kAppField = 2, kLayoutField = 3, kFirstNameField = 4;
// Numbered in the order in which the buttons and the choice stand in kMetaTail.
constexpr int kModField = 0, kDelField = 1, kChoice = 2, kInsert = 3, kTest = 4, kCancel = 5, kOk = 6;
// The seven value entries above and four texts: label, activation window, layout and popup
// commands. A window with 14 entries therefore has 3 variables.
constexpr int kMetaEntries = 11; /* entries that are no variable names */

// Entry letters whose text is carried over by CopyRetainedVariables and CopyHostVariables; for
// other letters only a number is copied.
constexpr const char *kTextLetters = "iIjJfFgGtTmM";

struct FileCloser {
    void operator()(FILE *f) const {
        if (f) std::fclose(f);
    }
};
using Snapshot = std::unique_ptr<FILE, FileCloser>;

bool blank(const std::string &text) { return isBlankField(text.c_str()) != 0; }

std::string field_text(unitptr wdw, int t) {
    const char *text = vyr::text_of_field(wdw, t);
    return text ? text : "";
}

// A missing cell reads as 0, which for a button means not pressed.
float value_of(unitptr wdw, int v) {
    const float *cell = vyr::value_cell(wdw, 0, v);
    return cell ? *cell : 0.0f;
}

void set_value(unitptr wdw, int v, float value) {
    if (float *cell = vyr::value_cell(wdw, 0, v)) *cell = value;
}

int variables_of_definition(unitptr def) { return def ? num_input_entries_of(def) - 2 : 0; }

// Null for the top-level icon and for one whose host is no icon; callers pass this null on, so "no
// host" needs no case of its own.
unitptr host_icon_of(unitptr icon) {
    if (icon == guRootIcon || !icon || !isIconUnit(icon->host)) return nullptr;
    return icon->host;
}

void remove_if(unitptr u) {
    if (u) remove_unit(u);
}

/* The insertion cursor of the layout field as an offset into its text. */
long layout_cursor(unitptr wdw) {
    // Searches the window's widgets for the layout field and turns its column and line into one
    // offset. Without such a widget the offset is 0, the start of the text.
    window_t *record = rux_window_record(wdw);
    for (widget_t *w = record ? record->widgets : nullptr; w; w = w->older)
        if (w->textstate && w->text_index == kLayoutField)
            return rux_cursor_2d_to_1d(w->textstate->cxt, w->textstate->cyt, 0, w->textstate);
    return 0;
}

/* Each icon of the subtree, each before its subunits. */
template <typename F> void for_each_icon(unitptr icon, F &&f) {
    // The fixed order matters to the snapshot: writing and reading both walk the subtree through
    // here and must meet the dialogs in the same sequence.
    if (!icon || !isIconUnit(icon)) return;
    f(icon);
    for (unitptr s = icon->first; s; s = s->succ) for_each_icon(s, f);
}

template <typename F> void for_each_dialog(unitptr icon, F &&f) {
    for_each_icon(icon, [&](unitptr i) {
        const VyrIcon_ *r = VyrIconRecord(i);
        for (unitptr d : {r->use_window, r->creation_dialog, r->config_dialog})
            if (d) f(d);
    });
}

void set_stored_names(VyrIcon_ *r, const std::vector<std::string> &names) {
    FreeStringList(r->n_varnames, r->varnames);
    r->varnames = nullptr;
    // The count is reset before the allocation and grows with each stored name, so the record
    // stays consistent if memory runs out.
    r->n_varnames = 0;
    if (names.empty()) return;
    r->varnames = static_cast<char **>(std::calloc(names.size(), sizeof(char *)));
    if (!r->varnames) return;
    for (const std::string &name : names) r->varnames[r->n_varnames++] = rux_strdup(name.c_str());
}

// Copies the texts, so the list outlives set_stored_names, which frees the originals.
std::vector<std::string> stored_names(const VyrIcon_ *r) {
    std::vector<std::string> names;
    for (int i = 0; i < r->n_varnames; ++i) names.push_back(r->varnames[i] ? r->varnames[i] : "");
    return names;
}

/* A dialog made from a container format. */
unitptr definition_window(const std::string &format) { return makeQueryWdw("Creation_Window", format.c_str()); }

/* The interactive Define Layout window remade for n variables. */
unitptr remake_interactive(unitptr old, int n) {
    // If no new window can be made the old one is returned and stays in use; otherwise the old one
    // is removed, so the caller has to go on with the result.
    unitptr fresh = NewDefineWindow(old, n);
    if (!fresh) return old;
    rux_set_input_wdw_title("Define_Layout:", fresh);
    remove_unit(old);
    return fresh;
}

/* Which button ended a run of the window. */
enum class Ended { ModField, Insert, Test, Cancel, Ok, Other };

// Relies on clear_buttons having run before the window was executed; a button left set would be
// taken for the new answer. Both field buttons count as one case.
Ended ended_by(unitptr w) {
    if (value_of(w, kModField) > 0 || value_of(w, kDelField) > 0) return Ended::ModField;
    if (value_of(w, kInsert) > 0) return Ended::Insert;
    if (value_of(w, kTest) > 0) return Ended::Test;
    if (value_of(w, kCancel) > 0) return Ended::Cancel;
    if (value_of(w, kOk) > 0) return Ended::Ok;
    return Ended::Other;
}

void clear_buttons(unitptr w) {
    // kChoice is left out because it is a setting to be kept between runs, not a button.
    for (int v : {kModField, kDelField, kInsert, kTest, kCancel, kOk}) set_value(w, v, 0);
    rux_set_widgets(w);
}

/* The refusals of options that only containers below the top have. */
bool refuse_for(unitptr icon, unitptr w) {
    const char *alert = nullptr;
    if (icon == guRootIcon)
        alert = kTopLevel;
    else if (!VyrIsContainerOrThreadBox(VyrUnitOfIcon(icon)))
        alert = kContainersOnly;
    if (!alert) return false;
    AlertBox(alert);
    // Puts the choice back to plain container, so that a refused thread box does not stay
    // selected.
    set_value(w, kChoice, 0);
    rux_set_widgets(w);
    return true;
}

/* The host's format text to insert: without its standard buttons, ending
 * in one line break; empty when the host has none. */
std::string host_definitions(unitptr host) {
    const VyrIcon_ *h = VyrIconRecord(host);
    const std::string format = h && h->layout ? h->layout : "";
    // 35 characters are cut off the end; requiring at least 36 leaves one or more, so text.back()
    // below has a character to look at.
    if (format.size() < 36) return {};
    std::string text = format.substr(0, format.size() - 35);
    if (text.back() != '\n') text += '\n';
    return text;
}

/* The activation window of a container: the old one unregistered, a new
 * name registered with its variables translated. */
void set_app_window(VyrIcon_ *r, const std::string &app, unitptr w, unitptr icon) {
    std::free(r->app_window);
    r->app_window = nullptr;
    if (!blank(app)) {
        // The name is registered with its variables translated, but the record keeps the text as
        // typed, so the window shows the variables again next time. If translation gives nothing,
        // the typed name is registered.
        char *translated = VyrTranslateStr(app.c_str(), 't', w, icon);
        VyrRegisterAppWindow(translated ? translated : app.c_str(), icon);
        std::free(translated);
        r->app_window = rux_strdup(app.c_str());
    } else {
        VyrUnregisterAppIcon(icon);
    }
}

} // namespace

namespace vyr {

// First half of moving names to their new numbers; InsertStoredVarnames is the second, once the
// window has been remade. If variable 0 of "a", "b" is deleted, this returns "" and "b", and "b"
// then goes to position 0.
std::vector<std::string> StoreActualVarnames(unitptr wdw) {
    std::vector<std::string> stored;
    const int old = renumbering().old_count;
    for (int i = 0; i < old; ++i) {
        std::string name = NewPosOfVar(i) >= 0 ? field_text(wdw, kFirstNameField + i) : "";
        stored.push_back(name);
        // The field is emptied because NewDefineWindow carries names over by position, which would
        // leave them at their old numbers. The bound protects the popup commands, whose field
        // comes right after the last name.
        if (i < NumVariablesOf(wdw)) store_text_field(wdw, kFirstNameField + i, "");
    }
    ctrl_unit(T_GET_PINS, wdw);
    return stored;
}

void InsertStoredVarnames(unitptr wdw, const std::vector<std::string> &stored) {
    const int n = NumVariablesOf(wdw);
    for (size_t i = 0; i < stored.size(); ++i) {
        // Deleted variables have a negative position and are skipped; fields of new variables are
        // not touched.
        const int m = NewPosOfVar(static_cast<int>(i));
        if (m >= 0 && m < n && !stored[i].empty()) store_text_field(wdw, kFirstNameField + m, stored[i].c_str());
    }
    ctrl_unit(T_GET_PINS, wdw);
}

// Returns null if no temporary file can be made; the Define command then goes on, and
// RestoreVariablesOf does nothing with that null.
FILE *SnapshotVariablesOf(unitptr icon) {
    FILE *file = std::tmpfile();
    if (!file) {
        rux_warning("could not create tmp file \"%s\" for writing\n", "tmpfile()");
        return nullptr;
    }
    /* the list is written from the widgets: they show the pins first */
    for_each_dialog(icon, [&](unitptr d) {
        ctrl_unit(T_GET_PINS, d);
        rux_set_widgets(d);
        rux_fprintf_input_window(file, d);
    });
    std::fflush(file);
    return file;
}

void RestoreVariablesOf(FILE *snapshot, unitptr icon) {
    if (!snapshot) return;
    std::rewind(snapshot);
    // Values are matched to dialogs by sequence alone, so the subtree must hold the same dialogs
    // as when the snapshot was written. This is why Cancel rebuilds the variables' window before
    // it calls this.
    for_each_dialog(icon, [&](unitptr d) {
        rux_fscanf_input_window(snapshot, nullptr, d);
        ctrl_unit(T_GET_PINS, d);
    });
}

} // namespace vyr

extern "C" {

/* ------------------------------------------------------------------ */
/* The Define Layout window                                             */
/* ------------------------------------------------------------------ */

unitptr makeMetaWdw2(int n, const char *title) {
    std::string format = kMetaHead;
    if (n > 0) {
        for (int k = 0; k < n; ++k) {
            char item[64];
            // Gives items like " @0 = %12t ", four to a line: with 6 variables the line breaks
            // come after items 3 and 5.
            std::snprintf(item, sizeof item, " @%d = %%%dt ", k, 12);
            format += item;
            if (k % 4 == 3 || k == n - 1) format += "%n";
        }
    } else {
        // With no variables the window has no name fields, so the commands become text field 4.
        format += " - no variables defined - %n";
    }
    format += kMetaTail;
    return makeQueryWdw(title, format.c_str());
}

int NumVariablesOf(unitptr wdw) { return wdw ? num_input_entries_of(wdw) - kMetaEntries : 0; }

// Makes a window for n variables and copies the contents of old, which is left alive for the
// caller to remove. Null if the window cannot be made.
unitptr NewDefineWindow(unitptr old, int n) {
    unitptr fresh = makeMetaWdw2(n, "Define Layout:");
    if (!fresh) return nullptr;
    if (old) {
        for (int t : {kLabelField, kAppField, kLayoutField})
            vyr::store_text_field(fresh, t, field_text(old, t).c_str());
        // Only names that have a field in both windows are copied, by position.
        const int carried = std::min(NumVariablesOf(old), n);
        for (int i = 0; i < carried; ++i)
            vyr::store_text_field(fresh, kFirstNameField + i, field_text(old, kFirstNameField + i).c_str());
        rux_copy_zoom_status(fresh, old);
        set_value(fresh, kChoice, value_of(old, kChoice));
        // The commands field moves with the number of names: from 3 to 5 variables it goes from
        // text 7 to text 9.
        vyr::store_text_field(fresh, kFirstNameField + n, field_text(old, kFirstNameField + NumVariablesOf(old)).c_str());
    }
    ctrl_unit(T_GET_PINS, fresh);
    rux_set_widgets(fresh);
    const VyrIconWdw_ &circuit = gasIconWdw[VYR_CIRCUIT_ROW];
    rux_move_input_window(circuit.x, circuit.y, fresh);
    return fresh;
}

unitptr RemakeDefineWindow(unitptr old, int n) {
    // Unlike remake_interactive this returns null on failure, with old still alive.
    unitptr fresh = NewDefineWindow(old, n);
    if (fresh) remove_if(old);
    return fresh;
}

/* ------------------------------------------------------------------ */
/* Names and commands                                                   */
/* ------------------------------------------------------------------ */

int CheckVarnames(unitptr wdw) {
    // Each field may hold one name with blanks around it. Empty names pass, any number of times,
    // because AcceptNewVarnameDefs replaces them by numbers.
    const int n = NumVariablesOf(wdw);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        const std::string field = field_text(wdw, kFirstNameField + i);
        const char *text = field.c_str();
        while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
        const char *end = vyr::EndOfVar(text);
        // Anything but blanks after the end of the name makes it illegal, such as a second word.
        for (const char *rest = end; *rest; ++rest)
            if (!std::isspace(static_cast<unsigned char>(*rest))) {
                rux_error("illegal name for variable %d: \"%s\"\n", i, text);
                return 0;
            }
        const std::string name(text, end);
        for (size_t k = 0; !name.empty() && k < names.size(); ++k)
            if (names[k] == name) {
                rux_error("variable names %d and %d are the same: \"%s\"\n", i, static_cast<int>(k), text);
                return 0;
            }
        // Empty names are added as well, so that the index k in the message above stays the number
        // of the variable.
        names.push_back(name);
    }
    return 1;
}

void AcceptNewVarnameDefs(unitptr wdw, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return;
    std::vector<std::string> names;
    const int n = NumVariablesOf(wdw);
    for (int i = 0; i < n; ++i) {
        const std::string field = field_text(wdw, kFirstNameField + i);
        const char *text = field.c_str();
        while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
        const std::string name(text, vyr::EndOfVar(text));
        // An unnamed variable is stored under its number, "2" for the third. VyrSetVarnameDefs
        // leaves out names that start with a digit, so its field shows up empty again.
        names.push_back(name.empty() ? std::to_string(i) : name);
    }
    set_stored_names(r, names);
}

void VyrSetVarnameDefs(unitptr wdw, unitptr icon, int offset) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    if (!wdw || !r || r->n_varnames <= 0) return;
    // Limited by both the fields left after offset and the stored names: a window of 5 variables
    // with offset 3 takes at most 2 names.
    const int n = std::min(NumVariablesOf(wdw) - offset, r->n_varnames);
    for (int i = 0; i < n; ++i) {
        const char *name = r->varnames[i];
        if (!name || std::strcmp(name, "-") == 0 || std::isdigit(static_cast<unsigned char>(name[0]))) continue;
        vyr::store_text_field(wdw, kFirstNameField + offset + i, name);
    }
    ctrl_unit(T_GET_PINS, wdw);
}

void VyrSetPopupCmds(unitptr wdw, unitptr icon) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    if (!wdw || !r) return;
    vyr::store_text_field(wdw, kFirstNameField + NumVariablesOf(wdw), r->commands ? r->commands : "");
    ctrl_unit(T_GET_PINS, wdw);
}

// Returns 1 on every path, which lets it stand in the chain of acceptance checks of the Define
// command. An empty field is stored as an empty text, not as null.
int AcceptNewCommands(unitptr wdw, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!wdw || !r) return 1;
    const std::string commands = field_text(wdw, kFirstNameField + NumVariablesOf(wdw));
    std::free(r->commands);
    r->commands = rux_strdup(commands.c_str());
    return 1;
}

/* ------------------------------------------------------------------ */
/* Values                                                               */
/* ------------------------------------------------------------------ */

void CopyRetainedVariables(unitptr oldDef, unitptr newDef) {
    if (!oldDef || !newDef) return;
    const int old_count = vyr::renumbering().old_count;
    for (int n = 0; n < old_count; ++n) {
        const int m = vyr::NewPosOfVar(n);
        if (m < 0) continue;
        int ot = 0, ov = -1, nt = 0, nv = -1;
        const int letter = find_input_win_item_at(n, oldDef, &ot, &ov);
        // Values move only between entries of the same letter; a variable whose type was changed
        // keeps the value that its new format gave it.
        if (!letter || letter != find_input_win_item_at(m, newDef, &nt, &nv)) continue;
        if (ov >= 0 && nv >= 0) set_value(newDef, nv, value_of(oldDef, ov));
        if (std::strchr(kTextLetters, letter) && ot > 0 && nt > 0)
            vyr::store_text_field(newDef, nt, field_text(oldDef, ot).c_str());
    }
    rux_set_widgets(newDef);
}

// Fills the n variables inserted from the outer scope, starting at first. Numbers are copied, but
// a text entry gets a reference to the host's variable instead of its contents: "@2" for the
// host's third.
void CopyHostVariables(unitptr hostDef, unitptr newDef, int first, int n) {
    if (!hostDef || !newDef) return;
    for (int k = 0; k < n; ++k) {
        int ht = 0, hv = -1, nt = 0, nv = -1;
        const int letter = find_input_win_item_at(k, hostDef, &ht, &hv);
        if (!letter || letter != find_input_win_item_at(first + k, newDef, &nt, &nv)) continue;
        if (hv >= 0 && nv >= 0) set_value(newDef, nv, value_of(hostDef, hv));
        if (std::strchr(kTextLetters, letter) && nt > 0)
            vyr::store_text_field(newDef, nt, ("@" + std::to_string(k)).c_str());
    }
    rux_set_widgets(newDef);
}

/* ------------------------------------------------------------------ */
/* Container type, redraw, Undefine                                     */
/* ------------------------------------------------------------------ */

void VyrSetContainerType(int threadBox, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    unitptr unit = r ? r->unit : nullptr;
    if (!unit) return;
    const int changed = threadBox ? rux_enforce_thread_box_type(unit) : vyr_enforce_container_type(unit);
    // If the unit already was of the wanted kind, its label and class name are left alone.
    if (!changed) return;
    if (!rux_is_named_unit(unit)) {
        VyrSetIconLabel(threadBox ? "thread|box" : "con|tainer", icon);
    } else if (r->class_name) {
        // Only the two standard class names are exchanged; a class name of the user's own stays.
        if (threadBox && std::strcmp(r->class_name, "container") == 0) r->class_name = "thread_box";
        if (!threadBox && std::strcmp(r->class_name, "thread_box") == 0) r->class_name = "container";
    }
}

void RedrawIcon(unitptr icon) {
    const VyrIconWdw_ &circuit = gasIconWdw[VYR_CIRCUIT_ROW];
    // Draws only if the icon's host is the one shown in the circuit window and that window is
    // visible and open.
    if (!icon || icon->host != circuit.icon || !circuit.visible || circuit.window < 0) return;
    const int previous = rux_winget();
    rux_winset(circuit.window);
    exec_icon_unit(icon);
    // The window that was current before is selected again, so callers notice no change.
    rux_winset(previous);
}

// Takes the definition away: the uses of its variables are dealt with first, while the windows
// still exist, and then the windows and the format go. The return value is 0 in each case.
int VyrUndefineUnit(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return 0;
    {
        vyr::OwnerScope previous;
        VyrResolveVarsWithSlotsOf(icon);
        ReplaceAllVarsInContainer(icon, icon == VyrGlobalVarIcon(nullptr) ? "@$" : "@");
    }
    // Cleared before the removal, so the global does not go on pointing to a removed window.
    if (guCurrentDefWdw && guCurrentDefWdw == r->use_window) guCurrentDefWdw = nullptr;
    remove_if(r->define_window);
    remove_if(r->use_window);
    r->define_window = r->use_window = nullptr;
    std::free(r->layout);
    r->layout = nullptr;
    return 0;
}

/* ------------------------------------------------------------------ */
/* The Define command                                                   */
/* ------------------------------------------------------------------ */

} // extern "C"

namespace {

/* Cancel: the label, popup commands, activation window and container kind
 * of the start come back, whatever a confirmed Test applied. */
void restore_applied(unitptr icon, VyrIcon_ *r, const std::string &label, bool had_commands,
                     const std::string &commands, const std::string &app, int thread_box, unitptr w) {
    /* the kind first: it gives an unnamed container its standard label */
    if (thread_box != (rux_is_thread_box(r->unit) ? 1 : 0)) VyrSetContainerType(thread_box, icon);
    VyrSetIconLabel(label.c_str(), icon);
    // The first text of the configuration dialog repeats a container's label, so both have to be
    // put back together.
    if (icon != guRootIcon && VyrIsContainerOrThreadBox(r->unit) && r->config_dialog) {
        vyr::store_text_field(r->config_dialog, 1, label.c_str());
        ctrl_unit(T_GET_PINS, r->config_dialog);
    }
    std::free(r->commands);
    // Null and empty commands are kept apart, since an accepted pass turns null into an empty
    // text.
    r->commands = had_commands ? rux_strdup(commands.c_str()) : nullptr;
    const std::string now = r->app_window ? static_cast<const char *>(r->app_window) : "";
    // Registers again only if the name differs from the start. The window w is needed for
    // translating the name, so it must not have been removed yet.
    if (now != app) set_app_window(r, app, w, icon);
}

} // namespace

extern "C" {

// Returns 1 if the unit has a definition window afterwards and 0 if not, or if the command was
// refused. The outer loop runs once per accepted pass; the inner one repeats the dialog until a
// pass is accepted or cancelled.
int VyrDefineUnit(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r || !r->unit) return 0;
    if (VyrCircuitIsNotModifyable() || (r->flags & VYR_ICON_BY_REF)) {
        AlertBox(kNoDefine);
        return 0;
    }
    vyr::OwnerScope at_start;
    unitptr host = host_icon_of(icon);
    unitptr w = makeMetaWdw2(variables_of_definition(r->use_window), "Define_Layout:");
    // Nothing has been changed at this point, so the result just reports the present state.
    if (!w) return r->define_window != nullptr;
    if (r->define_window) rux_copy_zoom_status(w, r->define_window);
    // The field gets at most 19 characters of the label; the full label is kept in label_at_start
    // for Cancel.
    vyr::store_text_field(w, kLabelField, std::string(r->label ? r->label : "").substr(0, 19).c_str());
    set_value(w, kChoice, rux_is_thread_box(r->unit) ? 1.0f : 0.0f);
    vyr::store_text_field(w, kAppField, r->app_window ? static_cast<const char *>(r->app_window) : "");
    VyrSetPopupCmds(w, icon);
    VyrSetVarnameDefs(w, icon, 0);

    std::string format = r->layout ? r->layout : "";
    // format changes with each accepted pass, while kept stays as the definition Cancel goes back
    // to.
    const std::string kept = format;
    // Has to be taken before the loop, because the first accepted pass already changes dialog
    // values in the subtree.
    Snapshot snapshot(vyr::SnapshotVariablesOf(icon));
    const std::vector<std::string> names_at_start = stored_names(r);
    /* what a confirmed Test applies at once and Cancel takes back */
    const std::string label_at_start = r->label ? r->label : "";
    const bool had_commands = r->commands != nullptr;
    const std::string commands_at_start = had_commands ? r->commands : "";
    const std::string app_at_start = r->app_window ? static_cast<const char *>(r->app_window) : "";
    const int thread_box_at_start = rux_is_thread_box(r->unit) ? 1 : 0;
    /* a container read from a file has its format but no layout window yet */
    unitptr layout_at_start = nullptr;

    bool done = false;
    while (!done) {
        /* step: a pass shows the present format as layout text */
        const std::string working = vyr::RemoveStdButtons(format);
        vyr::store_text_field(w, kLayoutField, vyr::LayoutStrFromFormatStr(working.c_str(), nullptr, true).c_str());
        if (rux_get_warping(8)) rux_warp_to_button("Cancel", w);
        ctrl_unit(T_GET_PINS, w);
        // Made on the first pass while w still shows the starting state. On Cancel it becomes the
        // record's definition window; otherwise it is removed at the end.
        if (!r->define_window && !layout_at_start && !blank(kept)) layout_at_start = NewDefineWindow(w, NumVariablesOf(w));
        ctrl_unit(W_OPEN, w);

        bool pass_over = false;
        while (!pass_over) {
            clear_buttons(w);
            /* no variable substitution inside this dialog itself */
            const RuxInputFilter filter = set_rux_inputfilter(rux_default_filter);
            exec_unit(w);
            // The filter is put back right after the run, so that everything else in the loop
            // works with the substitution in force before.
            set_rux_inputfilter(filter);
            const Ended how = ended_by(w);
            /* a click into a text or a Tab ends a run without an answer:
             * the window stays for the next one */
            if (how == Ended::Other && w->self == w && rux_input_window_is_open(w)) continue;
            if (how == Ended::Other || how == Ended::Cancel) {
                /* Cancel, or the window went without an answer */
                remove_if(r->use_window);
                // The window is rebuilt from the starting format before the snapshot is read back,
                // since the values return in the sequence of the dialogs and this one is among
                // them.
                r->use_window = nullptr;
                std::free(r->layout);
                r->layout = nullptr;
                if (!blank(kept)) {
                    r->use_window = definition_window(kept);
                    r->layout = rux_strdup(kept.c_str());
                } else {
                    remove_if(r->define_window);
                    r->define_window = nullptr;
                }
                // The swap hands the window over to the record and leaves null behind, so the
                // clean-up at the end does not remove it.
                if (!blank(kept) && !r->define_window) std::swap(r->define_window, layout_at_start);
                VyrResolveVarsWithSlotsOf(host);
                vyr::RestoreVariablesOf(snapshot.get(), icon);
                set_stored_names(r, names_at_start);
                restore_applied(icon, r, label_at_start, had_commands, commands_at_start, app_at_start,
                                thread_box_at_start, w);
                done = pass_over = true;
                break;
            }
            if (how == Ended::ModField) {
                if (refuse_for(icon, w)) continue;
                // The window is closed while the unit is modified and opened again afterwards;
                // continue then runs it once more without translating the layout.
                ctrl_unit(W_CLOSE, w);
                VyrResolveVarsWithSlotsOf(host);
                if (isContainer0(r->unit))
                    VyrModifyVoidUnit(icon);
                else
                    VyrModifyContainer(icon);
                // Modifying the unit may have changed its kind, so the choice is read from the
                // unit again; a stale value would switch the kind back at the next acceptance.
                set_value(w, kChoice, rux_is_thread_box(r->unit) ? 1.0f : 0.0f);
                rux_set_widgets(w);
                VyrResolveVarsWithSlotsOf(icon);
                ctrl_unit(W_OPEN, w);
                continue;
            }
            // Refused only if the choice asks for a thread box that the unit is not yet.
            if (value_of(w, kChoice) > 0 && !rux_is_thread_box(r->unit) && refuse_for(icon, w)) continue;

            // -1 stands for a pass without insertion; the steps below that deal with host
            // variables test for it.
            long insert_at = -1;
            int inserted = 0;
            if (how == Ended::Insert) {
                const std::string defs = host_definitions(host);
                // With nothing to insert the pass ends here, and the window stays as it is.
                if (defs.empty()) continue;
                std::string layout = field_text(w, kLayoutField);
                // The cursor is brought into the range 0 to the text's length, so that the access
                // to at - 1 and the insertion stay inside the text.
                size_t at = static_cast<size_t>(std::max(0L, std::min<long>(layout_cursor(w), static_cast<long>(layout.size()))));
                // Insertion happens at the start of a line. With the text "abc\n" and the cursor
                // at 2, the line break is found at 3 and the definitions go in at 4; a last line
                // without a break gets one first.
                if (at != 0 && layout[at - 1] != '\n') {
                    const size_t line_end = layout.find('\n', at);
                    if (line_end == std::string::npos) {
                        layout += '\n';
                        at = layout.size();
                    } else {
                        at = line_end + 1;
                    }
                }
                // The 36 characters leave room for the standard buttons, which are added to the
                // format after translation.
                if (layout.size() + defs.size() + 36 >= VYR_DEFINE_TEXT_LIMIT) continue;
                layout.insert(at, defs);
                vyr::store_text_field(w, kLayoutField, layout.c_str());
                ctrl_unit(T_GET_PINS, w);
                insert_at = static_cast<long>(at);
                inserted = variables_of_definition(VyrIconRecord(host)->use_window);
            }

            /* translation */
            int first = 0;
            std::string result = vyr::UpdateFormatStrFromLayoutStr(field_text(w, kLayoutField).c_str(),
                                                                   working.c_str(), insert_at, &first);
            if (result.size() + 36 >= VYR_DEFINE_TEXT_LIMIT) continue;
            // Tested before the buttons are added, because a format with buttons would no longer
            // be blank.
            const bool empty = blank(result);
            result = vyr::AppendStdButtons(result);

            unitptr confirmed = nullptr;
            if (how == Ended::Test) {
                if (empty) continue;
                ctrl_unit(W_CLOSE, w);
                // A trial window made from the new format. If the user confirms it, it is not
                // thrown away but becomes the variables' window in the update below.
                confirmed = definition_window(result);
                if (!confirmed || !QueryLoop(confirmed)) {
                    // An unconfirmed trial is dropped and the Define window shown again; names,
                    // commands and the record are still as they were.
                    remove_if(confirmed);
                    usleep(50000);
                    ctrl_unit(W_REDRAW, w);
                    ctrl_unit(W_OPEN, w);
                    if (rux_get_warping(8)) rux_warp_to_button("Test", w);
                    continue;
                }
                ctrl_unit(W_CLOSE, confirmed);
            }

            /* acceptance */
            ctrl_unit(T_SET_PINS, w);
            // The order counts: with an illegal name neither the layout nor the commands are
            // accepted. A confirmed trial window has no owner yet and must be removed here.
            if (!CheckVarnames(w) || !AcceptNewLayout() || !AcceptNewCommands(w, icon)) {
                remove_if(confirmed);
                continue;
            }
            RenameVariables(w, icon);

            set_app_window(r, field_text(w, kAppField), w, icon);

            /* update */
            {
                vyr::OwnerScope before;
                // Variable uses are resolved and renumbered while the old window is still in the
                // record; after the update below the old numbers would have nothing to refer to.
                VyrResolveVarsWithSlotsOf(icon);
                if (r->use_window) {
                    const char *kinds = icon == VyrGlobalVarIcon(nullptr) ? "@$" : "@";
                    // A unit that is no container can use the variables in its own two dialogs, so
                    // these are updated in addition to the subunits.
                    if (!VyrIsContainerOrThreadBox(r->unit)) {
                        UpdateVarsForWdw(kinds, r->creation_dialog);
                        if (r->creation_dialog) ctrl_unit(W_REDRAW, r->creation_dialog);
                        UpdateVarsForWdw(kinds, r->config_dialog);
                    }
                    UpdateVarsForAllSubunitsOf(icon, kinds);
                }
                // Names have to be taken out before the window is remade and put back after,
                // because the remake removes the old window and copies by position.
                const std::vector<std::string> stored = vyr::StoreActualVarnames(w);
                const int count = num_input_entries_of_fmt(result.c_str()) - 2;
                // w is a different window from here on; a pointer kept from before would point to
                // a removed one.
                w = remake_interactive(w, empty ? 0 : count);
                (void)before;
                vyr::InsertStoredVarnames(w, stored);
            }
            AcceptNewVarnameDefs(w, icon);
            // Comes after the names were stored, so the host's names first show up in the window
            // and reach the icon's record with the next accepted pass.
            if (insert_at >= 0) VyrSetVarnameDefs(w, host, first);

            if (!empty) {
                // After Ok the window closes; after Test or Insert it stays open for another pass.
                ctrl_unit(how == Ended::Ok ? W_CLOSE : W_OPEN, w);
                unitptr fresh = confirmed ? confirmed : definition_window(result);
                // Values are copied while both windows exist; the old one is removed a few lines
                // down.
                if (r->use_window) CopyRetainedVariables(r->use_window, fresh);
                if (insert_at >= 0) CopyHostVariables(VyrIconRecord(host)->use_window, fresh, first, inserted);
                ctrl_unit(T_GET_PINS, fresh);
                remove_if(r->define_window);
                r->define_window = NewDefineWindow(w, NumVariablesOf(w));
                // Done before the old window goes, so the global follows to its replacement. If
                // both are null, as can be with a first definition, the fresh window becomes the
                // current one.
                if (guCurrentDefWdw == r->use_window) guCurrentDefWdw = fresh;
                remove_if(r->use_window);
                r->use_window = fresh;
                ctrl_unit(T_GET_PINS, fresh);
                std::free(r->layout);
                r->layout = rux_strdup(result.c_str());
            } else {
                // An empty layout removes the definition altogether, and the command then returns
                // 0.
                remove_if(confirmed);
                remove_if(r->define_window);
                if (guCurrentDefWdw == r->use_window) guCurrentDefWdw = nullptr;
                remove_if(r->use_window);
                r->define_window = r->use_window = nullptr;
                std::free(r->layout);
                r->layout = nullptr;
            }

            VyrResolveVarsWithSlotsOf(icon);
            const std::string label = field_text(w, kLabelField);
            VyrSetIconLabel(label.c_str(), icon);
            if (icon != guRootIcon && VyrIsContainerOrThreadBox(r->unit) && r->config_dialog) {
                vyr::store_text_field(r->config_dialog, 1, label.c_str());
                ctrl_unit(T_GET_PINS, r->config_dialog);
            }
            VyrIconUsesVariables(icon);
            const int choice = value_of(w, kChoice) > 0 ? 1 : 0;
            // Comes after the label: for a unit that counts as unnamed, a change of kind writes
            // the standard label over the one just set.
            if (choice != (rux_is_thread_box(r->unit) ? 1 : 0)) VyrSetContainerType(choice, icon);
            // The next pass starts from this format, so its layout text and its comparison both
            // reflect what was just accepted.
            format = empty ? "" : result;
            pass_over = true;
            if (how == Ended::Ok) done = true;
        }
    }
    remove_if(w);
    // Still set only if Cancel did not hand it over to the record.
    remove_if(layout_at_start);
    snapshot.reset();
    RedrawIcon(icon);
    return r->define_window != nullptr;
}

} // extern "C"
