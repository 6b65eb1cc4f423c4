/* Saving an icon of the circuit as a new kind (or version) of the current directory folder: the proposed name, the warnings about names and versions in use, the save, its optional data and the reload of the folder.
 *
 * Every name the user types passes the same file-name-safe filter as the
 * proposal, so a name cannot leave the folder's "circuits" directory. */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "dialog_variables/dialog_fields.h"
#include "dialog_variables/dialog_variables.h"
#include "folders/directory_folders.h"
#include "editor.h"
#include "icons/icon_commands.h"
#include "pointer/icon_moves.h"
#include "icons/icon_operations.h"
#include "icons/icons.h"

namespace {

// The dot is not in this set because a name may carry a version, as in "adder.2.1", which
// save_kind splits off again.
constexpr const char *kFileNameUnsafe = "|><,;$'`?*!/&%";
constexpr size_t kNameMax = 99;
constexpr const char *kCircuitEndings = ".RUX:.RUX.gz";

/* A name made file-name safe and held to its length. */
std::string safe_name(const char *text) {
    std::string name = text ? text : "";
    if (name.size() > kNameMax) name.resize(kNameMax);
    // The rewriting works in place on a char array, so the name is copied into a writable,
    // terminated buffer. The result is read back up to the first zero byte. A null text gives an
    // empty name.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    VyrRewriteName(buffer.data(), kFileNameUnsafe, "");
    return buffer.data();
}

// Names pass through two formats: snprintf's, where they are plain arguments, and then the dialog
// format built by it, where a "%" would start a directive. This escapes them for the second.
std::string percent_safe(const std::string &text) {
    char *e = VyrEscapePercent(text.c_str());
    std::string out = e ? e : text;
    std::free(e);
    return out;
}

/* What the user answered to a warning about a name in use. */
enum class Answer { Again, SaveNow, Stop };

/* Shows a warning whose text entry proposes the name; the entry's text,
 * filtered, becomes the name. */
Answer ask(const std::string &question, std::string &name, bool &check) {
    // Without a dialog there is no answer, and Stop makes the caller give up instead of asking
    // again forever.
    unitptr dialog = makeQueryWdw1("warning:", question.c_str());
    if (!dialog) return Answer::Stop;
    /* the entry starts with the name, whatever the format's initial text did */
    if (vyr::set_text_of_field(dialog, 1, name.c_str())) ctrl_unit(T_GET_PINS, dialog);
    exec_unit(dialog);
    if (const char *typed = vyr::text_of_field(dialog, 1)) name = safe_name(typed);
    // The number of button values tells the questions apart. With three, the buttons are Retry,
    // Cancel and Ignore or Overwrite, so Cancel is n - 2 = 1. With two, they are Cancel and Save,
    // so Cancel is n - 2 = 0.
    const int n = vyr::value_count(dialog);
    auto pressed = [&](int k) {
        const float *v = vyr::value_cell(dialog, 0, k);
        return v && *v != 0;
    };
    Answer answer = Answer::Stop;
    if (n > 2 && pressed(0)) {
        answer = Answer::Again;
    } else if (n >= 2 && !pressed(n - 2)) {
        // Ignore and Overwrite switch the checks off but still answer Again: the caller's next
        // pass makes the file names for the typed name, finds no question and goes on to save.
        // After Save in the two-button dialog the checks stay on, so the new name is tested as
        // well.
        if (n == 3) check = false;
        answer = Answer::Again;
    }
    ctrl_unit(W_CLOSE, dialog);
    remove_unit(dialog);
    return answer;
}

/* The save itself; false when it was refused on the way. */
bool save_kind(unitptr icon, const std::string &name, const std::string &initial,
               const std::string &folder_path, const std::string &circuit_file) {
    VyrIcon_ *r = VyrIconRecord(icon);
    int base = 0, major = 0, minor = 0;
    rux_suffix_and_version(name.c_str(), nullptr, &base, &major, &minor);
    // The label is copied because the live icon is relabelled for the save, so that the saved
    // circuit carries the typed base name. It is put back below whether or not the save succeeds.
    const std::string kept_label = r->label ? r->label : "";
    const std::string base_name = name.substr(0, static_cast<size_t>(base));
    if (base_name != initial) VyrSetIconLabel(base_name.c_str(), icon);
    bool saved = false;
    // The steps run in a lambda called on the spot, so that an early return from a refused step
    // still reaches the restoring of the label.
    [&] {
        if (!VyrCanSaveCircuitForLoadableFolder(major, minor, icon)) return;
        if (SubIconUsesGlobalVariables(icon)) {
            unitptr box = ChooseBox(
                " The to-be-saved icon contains subicons %n that use global variables! Before I can %n "
                "save such icon into a loadable folder, %n I must replace any global variables by %n "
                "their current values. Is that ok? %n");
            const int ok = box ? QueryLoop(box) : 0;
            if (box) remove_unit(box);
            if (!ok) return;
        } else {
            IconUsesVariables(icon);
        }
        const std::string path = folder_path + "/circuits/" + circuit_file;
        FILE *file = OpenFile(path.c_str(), nullptr, "W");
        if (!file) return;
        if (!VyrLoadPathOkForSave(icon, path.c_str())) {
            VyrDiscardFile(file);
            return;
        }
        // The substitution below writes values into the dialogs of the live icon, so it stands
        // between BufferVarsOf and UnbufferVarsOf, which share this array. The circuit must be
        // written inside that bracket, while the values are in place.
        unitptr places[3] = {nullptr, nullptr, nullptr};
        BufferVarsOf(icon, places);
        // The icon's own windows lose both kinds of reference, as neither owner goes along into
        // the folder. Its contents lose "$" alone: their "@" references mean the variables of this
        // container, which is saved with them.
        ReplaceVarsByValuesForIcon(0, "@$", icon);
        ReplaceAllVarsInContainer(icon, "$");
        VyrSaveCircuitForLoadableFolder(file, icon);
        UnbufferVarsOf(icon, places);
        NoGlobalVariables(icon);
        VyrWritePosInfoSection(file, icon);
        saved = VyrCloseFile(file, "W") == 0;
    }();
    VyrSetIconLabel(kept_label.c_str(), icon);
    return saved;
}

} // namespace

extern "C" {

// An icon without a record, no current folder or a folder that is not loadable ends the command
// silently. save_kind relies on this test and uses the record unchecked.
void CopyIconIntoLoadableFolder(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r || giCurrentFolder < 0 || !isLoadableFolder(giCurrentFolder)) return;
    const std::string folder_path = VyrPathOfFolder(&gasFolders[giCurrentFolder]);
    const std::string directory = folder_path + "/circuits";
    std::vector<char> buffer(std::strlen(r->label ? r->label : "") + 64, '\0');
    VyrMakeName2(buffer.data(), kFileNameUnsafe, "", icon);
    std::string name = safe_name(buffer.data());
    const std::string initial = name;
    // Each pass looks the name up, makes its file names and builds at most one question. The loop
    // ends when there is no question to ask, so circuit_file and data_file belong to the last name
    // typed.
    bool first_pass = true, check = true;
    char circuit_file[VYR_NAME_MAX + 8], data_file[VYR_NAME_MAX + 8];
    for (;;) {
        char *version = nullptr;
        char *found = rux_find_file_version(directory.c_str(), name.c_str(), kCircuitEndings, &version);
        const std::string found_version = version ? version : "";
        std::free(version);
        // The proposal has no version of its own yet, so the newest one found is added: "adder"
        // with version 2.3 in the folder is shown as "adder.2.3". Names typed later are left as
        // the user wrote them.
        if (first_pass && found) name += "." + found_version;
        first_pass = false;
        mkFileNames(name.c_str(), circuit_file, data_file, nullptr);
        std::string question;
        if (check && !found) {
            const char *other = getFolderNameFromIconName(name.c_str());
            if (other && std::strcmp(other, VyrNameOfFolder(giCurrentFolder)) != 0) {
                char text[1200];
                std::snprintf(text, sizeof text,
                              "%%n Warning: current name%%n %%{%s%%} %%25t %%n already in use in different "
                              "folder \"%s\" %%n Retry or ignore? %%n %%d%%lRetry %%d%%lCancel %%d%%lIgnore %%n",
                              percent_safe(name).c_str(), percent_safe(other).c_str());
                question = text;
            }
        } else if (check) {
            // The dialog of the saved circuit is compared with the icon's definition window. Equal
            // dialogs (0) may be overwritten; a changed one asks for a new major version, so that
            // 2.3 leads to the suggestion 3.0.
            unitptr window = VyrGetUserWdw(directory.c_str(), found);
            const int same = VyrCmpDialogs(window, r->use_window);
            if (window) remove_unit(window);
            char text[1600];
            if (same == 0)
                std::snprintf(text, sizeof text,
                              "%%n Warning: current name%%n %%{%s%%} %%25t %%n already in use! %%n newest "
                              "version is %s %%n Retry or overwrite? %%n %%d%%lRetry %%d%%lCancel "
                              "%%d%%lOverwrite %%n",
                              percent_safe(name).c_str(), found_version.c_str());
            else
                std::snprintf(text, sizeof text,
                              "%%n Warning: current name%%n %%{%s%%} %%25t %%n already in use! %%n newest "
                              "version is         %s %%n SPECIFY NEW MAJOR VERSION %d.0 or "
                              "%%d%%lCancel %%n [otherwise circuits with older versions of %%n  this "
                              "unit may become unloadable, since the %%n  new version has a changed "
                              "dialog window] %%n %%d%%lSave ",
                              percent_safe(name).c_str(), found_version.c_str(),
                              std::atoi(found_version.c_str()) + 1);
            question = text;
        }
        std::free(found);
        if (question.empty()) break;
        const Answer answer = ask(question, name, check);
        if (answer == Answer::Stop) return;
    }
    if (!save_kind(icon, name, initial, folder_path, circuit_file)) return;
    unitptr dialog = makeQueryWdw1("Dialog", " Icon saved. Save also data to folder? %n       %H %[%b%lNo %b%lYes%]");
    if (dialog) {
        QueryLoop(dialog);
        // Value 0 belongs to No and value 1 to Yes. The circuit is already saved here, so No, or a
        // data file that cannot be opened, leaves it in place.
        const float *yes = vyr::value_cell(dialog, 0, 1);
        if (yes && *yes != 0) {
            const std::string path = folder_path + "/circuits/" + data_file;
            if (FILE *file = OpenFile(path.c_str(), nullptr, "W")) {
                SaveData(file, icon);
                VyrCloseFile(file, "W");
            }
        }
        remove_unit(dialog);
    }
    // The new circuit gets its icon by reading the directory again, which happens whether or not
    // data was saved.
    VyrUpdateLoadableFolder(giCurrentFolder);
    VyrRedrawIconWdw(&gasIconWdw[VYR_MODULE_ROW]);
}

} // extern "C"
