/* Icons of directory-folder kinds: loading a kind's circuit file, by-reference icons with their version choice and origin, and the version entry of their popup commands.
 *
 * A by-reference icon reads the kind's block from the folder and then the
 * values of this use from the file being read (the header reader's
 * redirect); its origin names icon, folder, folder version and icon
 * version, and the writer keeps only those and the use's values. */
#include <cstdlib>
#include <cstring>
#include <string>

#include "circuit_files/circuit_files.h"
#include "dialog_variables/dialog_fields.h"
#include "dialog_variables/dialog_variables.h"
#include "folders/directory_folders.h"
#include "editor.h"
#include "text_format.h"
#include "icons/icon_operations.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"
#include "wires/wires.h"

extern "C" {
// Both are set by VyrDialogToCreateLoadableIcon once its dialog has been answered: the first is 1
// for the answer -1, the second when the label's kind is instantiated by reference.
// VyrLoadableIcon reads the second to give a new icon its origin before ModifyIcon runs.
int giLoadableIconNotModified = 0, giLoadableIconIsByReference = 0;
}

namespace {

constexpr const char *kCircuitEndings = ".RUX:.RUX.gz";

/* A message text for error_msg: its own "%" are no directives. */
void report(int code, const std::string &text) {
    char *escaped = VyrEscapePercent(text.c_str());
    // When escaping yields null the raw text is passed, so the message still appears.
    error_msg(code, "vyr", 0, escaped ? escaped : text.c_str());
    std::free(escaped);
}


/* The folder of a kind: the named one, or the first that defines it. */
const char *folder_of(const char *icon_name, const char *folder) {
    // A named folder that is not in the table gives null; there is no fallback to another folder
    // that has the same kind.
    if (folder) return VyrFindFolderByName(folder) ? folder : nullptr;
    return getFolderNameFromIconName(icon_name);
}

/* Whether the folder's own icon of the kind is marked by reference. */
bool kind_is_by_reference(const char *icon_name, const char *folder) {
    // The folder's own icon is recognised by its definition pointer, not by name, and the first
    // match in the icon box decides. Without a match VyrInstantiateAsReference answers.
    VyrFolderRow_ *row = folder ? VyrFindFolderByName(folder) : nullptr;
    RuxIconDef_ *def = row ? searchFolderForDef(icon_name, row) : nullptr;
    unitptr box = VyrIconBoxOfFolder(row);
    for (unitptr u = box ? box->first : nullptr; u; u = u->succ) {
        VyrIcon_ *r = VyrIconRecord(u);
        if (r && def && r->def == def) return (r->flags & VYR_ICON_BY_REF) != 0;
    }
    return VyrInstantiateAsReference(icon_name, folder) != 0;
}

/* Moves a freshly read icon and its unit to the ends of their queues and
 * to (x, y). */
void place_read_icon(unitptr icon, int x, int y, unitptr host) {
    // RepositionLastIcon gets the host and not the icon, so the icon must have been queued last
    // before that call.
    queue_unit(icon, 99999);
    if (unitptr unit = VyrUnitOfIcon(icon)) queue_unit(unit, 99999);
    VyrSetIconXY(icon, static_cast<float>(x), static_cast<float>(y));
    RepositionLastIcon(host);
}

/* Reads the single unit block of a folder circuit into host; the icon
 * made, or null after reporting. */
unitptr read_kind(FILE *file, const char *icon_name, const std::string &path, unitptr host) {
    // load_icon_unit returns only a status and hands the icon over in guSelectedIcon. Clearing it
    // first keeps an earlier selection from being taken for the icon just read.
    guSelectedIcon = nullptr;
    const int result = load_icon_unit(file, host);
    unitptr icon = guSelectedIcon;
    if (result != 0 || !icon) {
        report(1, vyr::printf_text("cannot read definition for icon %s!\n(loadable folder, file %s.RUX or *.gz)\n",
                          icon_name, path.c_str()));
        // An icon can exist although the read failed; it is removed when it already sits in this
        // host, so no half-read icon stays behind.
        if (icon && icon->host == host) RemoveUnit(icon);
        guSelectedIcon = nullptr;
        return nullptr;
    }
    guSelectedWire = nullptr;
    return icon;
}

/* The "%d.%d" of a version text; false when it has no leading number. */
bool scan_version(const char *text, int &major, int &minor) {
    // Both numbers start at zero, so a missing part reads as 0: "3.7" gives 3 and 7, "3" gives 3
    // and 0, null or an empty text gives 0 and 0 with false.
    major = minor = 0;
    return text && std::sscanf(text, "%d.%d", &major, &minor) >= 1;
}

} // namespace

extern "C" {

// The origin has four words separated by blanks: icon, folder, folder version, icon version.
// Absent ones become "-" or "0.0" so that the word count holds, because VyrAddVersionCmd finds the
// icon version by position. Icon "valve" without a folder, version 2.3, gives "valve - 0.0 2.3".
// The new text is complete before the old one is freed, so the arguments may point into the old
// origin.
void VyrSetIconOrigin(const char *icon_name, const char *folder, const char *folder_version,
                      const char *icon_version, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return;
    const std::string origin = vyr::printf_text("%s %s %s %s", icon_name ? icon_name : "-",
                                       folder && *folder ? folder : "-",
                                       folder_version && *folder_version ? folder_version : "0.0",
                                       icon_version && *icon_version ? icon_version : "0.0");
    std::free(r->origin);
    r->origin = rux_strdup(origin.c_str());
    r->flags |= VYR_ICON_BY_REF;
}

// The text still belongs to the icon's record: callers must not free it, and the next
// VyrSetIconOrigin for this icon invalidates it.
const char *VyrGetIconOrigin(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    return r ? r->origin : nullptr;
}

void VyrAddVersionCmd(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    // A command list that already contains "Version" is left alone, so a repeated call adds no
    // second entry.
    if (!r || !r->origin || (r->commands && std::strstr(r->commands, "Version"))) return;
    int major = 0, minor = 0;
    // The starred items are skipped and not counted, so 2 means that both icon version numbers
    // were read. From "valve flows 1.2 3.4" come 3 and 4, and the list starts with "Version 3.4,".
    // Anything short of two numbers gives 0.0.
    if (std::sscanf(r->origin, "%*s %*s %*d.%*d %d.%d", &major, &minor) != 2) major = minor = 0;
    const std::string list = vyr::printf_text("Version %d.%d,", major, minor) + (r->commands ? r->commands : "");
    std::free(r->commands);
    r->commands = rux_strdup(list.c_str());
}

// Replaces everything before the first comma, so the version entry must be the first one, where
// VyrAddVersionCmd puts it. With 3 and 5, "Version 3.4,Copy" becomes "Version 3.5,Copy". The comma
// pointer lies inside the old list, which is therefore freed only after the new one is built.
void CorrectVersionInPopupCmd(int major, int minor, unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    const char *comma = r && r->commands ? std::strchr(r->commands, ',') : nullptr;
    if (!comma) return;
    const std::string list = vyr::printf_text("Version %d.%d", major, minor) + comma;
    std::free(r->commands);
    r->commands = rux_strdup(list.c_str());
}

// Equal texts pass. Otherwise equal major numbers are enough, unless exact or closest versions are
// asked for: "1.2" against "1.5" passes by default and warns in either of those modes, while "2.0"
// against "1.5" warns in all modes. The result is advice; icon_unit_by_ref ignores it and goes on
// with the available folder.
int FolderVersionsOk(const char *icon_name, const char *folder, const char *requested,
                     const char *available) {
    const std::string a = requested ? requested : "", b = available ? available : "";
    if (a == b) return 1;
    const int ma = std::atoi(a.c_str()), mb = std::atoi(b.c_str());
    if (ma == mb && !VyrExactVersion() && !VyrClosestVersion()) return 1;
    rux_warning("icon \"%s\" from folder \"%s\": \nfolder versions differ!\n[requested: %s available: "
                "%s]\n[will try available folder version]\n",
                icon_name ? icon_name : "", folder ? folder : "", a.c_str(), b.c_str());
    return 0;
}

unitptr icon_unit_by_ref(FILE *stream, int x, int y, const char *icon_arg, const char *folder_arg,
                         const char *folder_version, const char *icon_version, unitptr host) {
    if (!icon_arg) return nullptr;
    const char *icon_name = icon_arg[0] == '*' ? icon_arg + 1 : icon_arg;
    // "-" is what VyrSetIconOrigin writes for an unnamed folder; like an empty text it means the
    // first folder that defines the icon.
    const char *wanted_folder = folder_arg && *folder_arg && std::strcmp(folder_arg, "-") != 0 ? folder_arg : nullptr;
    const char *folder = folder_of(icon_name, wanted_folder);
    char available[32] = "";
    const char *dir = folder ? folder_path_and_version_for_loadable_icon(nullptr, folder, available) : nullptr;
    if (!dir) {
        rux_warning("when trying to load by-reference icon \"%s\": \ncannot find folder that contains "
                    "such icon!\n",
                    icon_name);
        return nullptr;
    }
    FolderVersionsOk(icon_name, folder, folder_version, available);

    int a = 0, b = 0;
    scan_version(icon_version, a, b);
    std::string request = icon_version ? icon_version : "";
    // The request depends on the mode: for "2.3" it is "2.3+" with exact or closest versions and
    // "2" otherwise, which leaves the minor number open.
    const bool exact = VyrExactVersion() != 0, closest = VyrClosestVersion() != 0;
    if (exact || closest) request += "+";
    else request = request.substr(0, request.find('.'));
    const std::string circuits = std::string(dir) + "/circuits/";
    char *asked = rux_strdup(request.c_str());
    // The search may replace this pointer by a new text. The request is then freed separately; if
    // it was not replaced, the later free of version releases it. Either way each text is freed
    // once.
    char *version = asked; /* replaced by the version found */
    char *file_name = rux_find_file_version(circuits.c_str(), icon_name, kCircuitEndings, &version);
    if (version != asked) std::free(asked);
    int c = 0, d = 0;
    scan_version(version, c, d);
    const std::string found_version = version ? version : "";
    std::free(version);
    if (!file_name) {
        rux_warning("When trying to load \nicon \"%s\" from folder \"%s\": \nrequested major version "
                    "%d.* unavailable!\n[will create dummy unit]\n",
                    icon_name, folder, a);
        return nullptr;
    }
    const std::string path = circuits + file_name;
    std::free(file_name);
    // Only minor numbers are compared here. With 2.3 requested and 2.5 found, exact mode gives up,
    // closest mode warns and goes on, and the default accepts 2.5 silently. When both modes are
    // set, closest wins.
    if (d != b) {
        if (exact && !closest) {
            rux_warning("Requested exact version %d.%d of \nicon \"%s\" from folder \"%s\": \nnot "
                        "available!\n[will create dummy unit]\n",
                        a, b, icon_name, folder);
            return nullptr;
        }
        if (closest)
            rux_warning("When trying to load closest version of \nicon \"%s\" from folder \"%s\": "
                        "\nminor version numbers differ!\nrequested: %d.%d closest available: %s\n[will "
                        "use closest available version %s]\n",
                        icon_name, folder, a, b, found_version.c_str(), found_version.c_str());
    }
    char *opened = nullptr;
    FILE *file = OpenFile(path.c_str(), &opened, "rgz");
    if (!file) return nullptr;
    const std::string opened_name = opened ? opened : path;
    std::free(opened);
    // The folder's file is read while stream is still in the middle of being read, so the format
    // setting is put back afterwards for the rest of stream.
    const int format = giNewFormat;
    // The redirect must be in place before read_kind, so that this use's values come from stream
    // while the block itself comes from the folder's file.
    VyrRedefineUserDefWdw(stream, nullptr);
    unitptr icon = read_kind(file, icon_name, path, host);
    int saved = 0;
    VyrRedefineUserDefWdw(nullptr, &saved); /* a block that did not take it back */
    giNewFormat = format;
    VyrCloseFile(file, "r");
    if (!icon) return nullptr;
    // The folder is recorded only if the caller named one; otherwise the origin keeps "-" and a
    // later load searches the folders again. The versions recorded are those found, not those
    // requested.
    VyrSetIconOrigin(icon_name, wanted_folder ? folder : nullptr, available, found_version.c_str(), icon);
    // Needs the origin set just before, and must precede CorrectVersionInPopupCmd, which edits the
    // entry made here.
    VyrAddVersionCmd(icon);
    if (d != b) {
        if (VyrIcon_ *r = VyrIconRecord(icon)) r->flags |= VYR_ICON_OTHER_MINOR;
        CorrectVersionInPopupCmd(c, d, icon);
    }
    place_read_icon(icon, x, y, host);
    char *from = VyrPathFromFile(opened_name.c_str());
    VyrUpdateLoadPathFor(icon, from);
    std::free(from);
    VyrDeselectAllSubicons(icon);
    snapIcon(icon);
    return icon;
}

/* The circuit-file kinds of icon_unit: the kind's newest (or the given)
 * version is read from its folder, the user sets its dialog's values, and
 * its initial data are read when the folder keeps them. */
unitptr VyrLoadableIcon(int x, int y, const char *icon_name, const char *folder_arg,
                        const char *version_arg, unitptr host) {
    // The variable scope is switched to the host for the dialog; this remembers the former owner
    // so that it can be restored, with ROOT standing in when there was none.
    unitptr owner = guCurrentVarIcon;
    const char *folder = folder_of(icon_name, folder_arg);
    char folder_version[32] = "";
    const char *dir = folder ? folder_path_and_version_for_loadable_icon(nullptr, folder, folder_version) : nullptr;
    if (!dir) {
        error_msg(2, "remove_unit", 1, nullptr);
        return nullptr;
    }
    const std::string circuits = std::string(dir) + "/circuits/";
    // Without a version argument the search starts from null and the newest version is taken.
    // Ownership of the two pointers is as in icon_unit_by_ref.
    char *asked = version_arg ? rux_strdup(version_arg) : nullptr;
    char *version = asked; /* replaced by the version found */
    char *file_name = rux_find_file_version(circuits.c_str(), icon_name, kCircuitEndings, &version);
    if (version != asked) std::free(asked);
    const std::string found_version = version ? version : "";
    std::free(version);
    if (!file_name) {
        rux_warning("cannot find a circuit file for icon \"%s\" in \"%s\"\n", icon_name, circuits.c_str());
        return nullptr;
    }
    const std::string path = circuits + file_name;
    std::free(file_name);
    char *opened = nullptr;
    FILE *file = OpenFile(path.c_str(), &opened, "rgz");
    if (!file) return nullptr;
    const std::string opened_name = opened ? opened : path;
    std::free(opened);
    unitptr icon = read_kind(file, icon_name, path, host);
    if (!icon) {
        VyrCloseFile(file, "r");
        return nullptr;
    }
    char *from = VyrPathFromFile(opened_name.c_str());
    place_read_icon(icon, x, y, host);
    if (giLoadableIconIsByReference)
        VyrSetIconOrigin(icon_name, folder, folder_version, found_version.c_str(), icon);
    VyrUpdateLoadPathFor(icon, from);
    std::free(from);
    rux_immediate_join();
    // The file is still open behind the unit block here, so closing it has to wait for this call.
    RuxDataFileFollows(file, icon);
    VyrCloseFile(file, "r");

    const bool by_ref = kind_is_by_reference(icon_name, folder);
    unitptr result = icon;
    if (VyrIconHasUserWdw(icon)) {
        VyrResolveVarsWithSlotsOf(host);
        int cancelled = 0;
        // ModifyIcon may hand back a different icon, so from here on result is used and not icon.
        result = ModifyIcon(icon, -1, &cancelled);
        if (cancelled) {
            // After a cancel the new icon is removed and the selection cleared, so guSelectedIcon
            // does not point at a removed unit; the variable scope is restored as well.
            RemoveUnit(result ? result : icon);
            guSelectedIcon = nullptr;
            VyrResolveVarsWithSlotsOf(owner ? owner : ROOT);
            return nullptr;
        }
    }
    // Repeated on result, since the origin set earlier went to the icon as it was before
    // ModifyIcon.
    if (by_ref) VyrSetIconOrigin(icon_name, folder, folder_version, found_version.c_str(), result);
    VyrAddVersionCmd(result);
    // Initial data are read only if ModifyIcon kept the same icon. The file name carries no
    // version, as in "circuits/valve.rux". A folder without such a file is normal and passes
    // silently; a failed read is reported but the icon stays.
    if (result == icon) {
        const std::string data = std::string(dir) + "/circuits/" + icon_name + ".rux";
        if (FILE *init = OpenFile(data.c_str(), nullptr, "Rgz")) {
            if (unitptr unit = VyrUnitOfIcon(icon))
                if (load_unit(init, unit) != 0)
                    report(0, vyr::printf_text("cannot read init data for icon %s!\n(loadable folder, file %s.rux)\n",
                                      icon_name, icon_name));
            VyrCloseFile(init, "r");
            // These follow the load so that position, size and drawing reflect the data just read.
            ctrl_unit(W_SETPOS, icon);
            ctrl_unit(W_SETSIZ, icon);
            ctrl_unit(W_REDRAW, icon);
        }
    }
    VyrResolveVarsWithSlotsOf(owner ? owner : ROOT);
    VyrDeselectAllSubicons(result);
    snapIcon(result);
    return result;
}

// Asks for a version of a kind in the current folder. The result is a new text the caller must
// free; null means no usable folder, no dialog, a cancel, or a version that does not exist.
char *VyrQueryVersion(const char *class_name) {
    if (!class_name || giCurrentFolder < 0 || giCurrentFolder >= NUMICONFOLDERS) return nullptr;
    const char *path = VyrPathOfFolder(&gasFolders[giCurrentFolder]);
    if (!path) return nullptr;
    const std::string dir = vyr::printf_text("%s/%s", path, "circuits");
    char *newest = nullptr;
    char *file = rux_find_file_version(dir.c_str(), class_name, kCircuitEndings, &newest);
    int major = 0, minor = 0;
    scan_version(newest, major, minor);
    std::free(newest);
    std::free(file);
    char *escaped = VyrEscapePercent(class_name);
    // The text is formatted twice: here, and again as the dialog's own format. Doubled percent
    // signs survive the first pass, so a newest major of 3 leaves "%0:999:3:5i" for the dialog.
    // The last piece comes in as an argument and needs no doubling; the class name is escaped for
    // the second pass.
    const std::string format = vyr::printf_text(
        " Specify desired version for loadable icon \"%s\": %%n Current newest version is:      "
        "%%0:999:%d:5i.%%0:999:%d:5j %%n [omit last nr to get highest minor version] %%n%s",
        escaped ? escaped : class_name, major, minor, "%[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ");
    std::free(escaped);
    unitptr dialog = makeQueryWdw1("SpecifyVersion:", format.c_str());
    if (!dialog) return nullptr;
    /* the entries show the newest version: number entries keep texts */
    vyr::set_text_of_field(dialog, 1, std::to_string(major).c_str());
    vyr::set_text_of_field(dialog, 2, std::to_string(minor).c_str());
    ctrl_unit(T_GET_PINS, dialog);
    rux_set_widgets(dialog);
    // The cells belong to the dialog: they are located before the loop, and their values must be
    // copied after the answer but before remove_unit.
    const float *a = vyr::value_cell(dialog, 0, 0), *b = vyr::value_cell(dialog, 0, 1);
    const int answer = QueryLoop(dialog);
    const int want_major = a ? static_cast<int>(*a) : major, want_minor = b ? static_cast<int>(*b) : -1;
    remove_unit(dialog);
    if (answer == 0) return nullptr;
    // A negative minor number drops the dot: 3 and -1 ask for "3", while 3 and 4 ask for "3.4".
    const std::string wanted = want_minor < 0 ? vyr::printf_text("%d", want_major) : vyr::printf_text("%d.%d", want_major, want_minor);
    char *asked = rux_strdup(wanted.c_str());
    char *found = asked;
    char *exists = rux_find_file_version(dir.c_str(), class_name, kCircuitEndings, &found);
    if (found != asked) std::free(found);
    std::free(asked);
    if (!exists) {
        rux_warning(" no such version: %s.%s\n", class_name, wanted.c_str());
        return nullptr;
    }
    std::free(exists);
    // Returns what the user asked for, not the version found, so a bare major number stays open to
    // its highest minor version.
    return rux_strdup(wanted.c_str());
}

// Returns 1 to go on and 0 for a cancel or an icon without a record. An icon without a use window
// needs no dialog and returns 1 at once, leaving both globals as they were.
int VyrDialogToCreateLoadableIcon(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return 0;
    if (!r->use_window) return 1;
    const VyrIconWdw_ &circuit = gasIconWdw[VYR_CIRCUIT_ROW];
    rux_move_input_window(circuit.x, circuit.y, r->use_window);
    // The query function is enabled for the duration of this dialog only, so the two calls must
    // stay paired around it.
    VyrEnableQueryFunction(icon);
    const int answer = VyrDialogToCreateIcon(r->use_window);
    VyrDisableQueryFunction();
    // The answer -1 also counts as acceptance: only 0 cancels, and the flag tells the two kinds of
    // acceptance apart.
    giLoadableIconNotModified = answer == -1 ? 1 : 0;
    const char *folder = getFolderNameFromIconName(r->label);
    giLoadableIconIsByReference = VyrInstantiateAsReference(r->label, folder) ? 1 : 0;
    if (answer == 0) return 0;
    VyrRetranslateVariables(icon);
    return 1;
}

} // extern "C"
