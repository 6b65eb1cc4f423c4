/* The command menu unit: a dialog of buttons made from the command label table and the folder list. */
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialog_fields.h"
#include "editor.h"
#include "text_format.h"

using namespace vyr;

namespace {

// The limit counts the backquote too, so "Ma`keCode" takes 9 of the 10 characters. The first three
// labels are never cut.
constexpr int kMaxLabel = 10; /* characters of a command label shown */

} // namespace

extern "C" {

// Set by VyrCreateMenuUnit and cleared by VyrRemoveMenuUnit; the command pass does nothing while
// it is null, and reassigns it after the folder buttons are handled.
unitptr guMenue = nullptr;
int giCompactMenu = 0;

/* The command labels: a backquote marks the Alt letter, "~" a shown blank,
 * "|" the choices of the circuit selector. */
const char *gapcCommands[20] = {"Circuit#0|Circuit#1|Circuit#2|Circuit#3|Circuit#4",
                                "Redra`w",
                                "`Hide",
                                "`Info",
                                "`Find",
                                "`Pref's",
                                "S`tep",
                                "`Run",
                                "Control",
                                "Ma`keCode",
                                "`Name",
                                "`Define",
                                "`Add~Note",
                                "Mo`ve",
                                "`Load",
                                "`Copy",
                                "`Save_As",
                                "Cl`ear",
                                "Ht`ml",
                                "`Quit"};
// Entries keep the order of gapcCommands, because the command pass addresses buttons by position.
// Most show four characters, so that two fit on a compact line.
const char *gapcShortCommands[20] = {"Circuit#0|Circuit#1|Circuit#2|Circuit#3|Circuit#4",
                                     "~Redra`w~~",
                                     "`Hide",
                                     "`Info",
                                     "`Find",
                                     "`Pref",
                                     "S`tep",
                                     "`Run",
                                     "Ctrl",
                                     "Ma`ke",
                                     "`Name",
                                     "`Defn",
                                     "`Addn",
                                     "Mo`ve",
                                     "`Load",
                                     "`Copy",
                                     "`Save",
                                     "Cl`ea",
                                     "Ht`ml",
                                     "`Quit"};
// Chosen independently of giCompactMenu: setting the flag does not switch this to the short table.
const char **gppcCommands = gapcCommands;

// Only the flag changes here; a menu already open keeps its layout until VyrCreateMenuUnit runs
// again.
void VyrEnableCompactMenu(void) { giCompactMenu = 1; }
void VyrDisableCompactMenu(void) { giCompactMenu = 0; }
int VyrCompactMenu(void) { return giCompactMenu; }

// Counts shown characters: "Ma`keCode" gives 8, a "~" counts as one, and null gives 0.
int strlen1(const char *text) {
    int n = 0;
    for (const char *p = text; p && *p; ++p)
        if (*p != '`') ++n;
    return n;
}

// Builds one dialog format string from the labels, lets the folder list be appended, and opens the
// window from it. At least three labels are needed, since the first three are read without looking
// at n.
unitptr VyrCreateMenuUnit(int n, const char **labels) {
    VyrIconWdw_ &row = gasIconWdw[VYR_MENU_ROW];
    if (guMenue && rux_input_window_is_open(guMenue)) {
        int x = 0, y = 0, w = 0, h = 0;
        rux_get_geometry(rux_find_window_from_u(guMenue), &x, &y, &w, &h);
        row.x = x;
        // Keeps the lower edge relative to the screen height: y 100, h 300 on a 1024 high screen
        // gives -624.
        row.y = y + h - giRuxScreenDy;
    } else {
        row.x = 1;
        row.y = -1;
    }
    // Doubled percent signs survive printf_text as single ones for the dialog format.
    std::string format =
        printf_text("%%!<%s>%%H%%0:%d:0:%db%%l%s%%n%%0:1%c%%l%s%%n%%%c%%l%s%%[", VyrCmdLabelColor(),
                    4, giCompactMenu ? 5 : 10, labels[0], 'd', labels[1], 'b', labels[2]);
    int width = strlen1(labels[2]);
    for (int i = 3; i < n; ++i) {
        std::string label = labels[i];
        if (label.size() > kMaxLabel) label.resize(kMaxLabel);
        const char letter = label.find('|') != std::string::npos ? 'b' : 'd';
        // A selector has one separator fewer than choices; a plain label counts 0 and is raised to
        // 1 below.
        const int choices = static_cast<int>(std::count(label.begin(), label.end(), '|'));
        width += strlen1(label.c_str());
        // In compact mode "Hide" and "Info" make 8 and share a line; "Find" would make 12, so it
        // starts a new one with width 4. Otherwise every label gets its own line.
        if (width > 9 || !giCompactMenu) {
            format += "%n";
            width = strlen1(label.c_str());
        }
        format += printf_text("%%0:%d%c%%l%s", std::max(1, choices), letter, label.c_str());
    }
    format += printf_text("%%]%%!<%s>", VyrFolderLabelColor());
    int folder_buttons = 0;
    char *with_folders = VyrAppendMenuFmt(format.c_str(), &folder_buttons, VyrCmdLabelColor(),
                                          VyrCmdLabelColor(), VyrFolderLabelColor());
    row.width = 50;
    row.height = 1;
    if (row.x == 0) row.x = 1;
    // A window flush with the screen bottom computes to 0 above and is moved to -1 here.
    if (row.y == 0) row.y = -1;
    char spec[RUX_DIALOG_NAME_LEN + 64];
    std::snprintf(spec, sizeof spec, "%s %d %d %d %d", row.title, row.x, row.y, 50, 1);
    const vyr::KeepSourcePosition keep;
    guMenue = E_input_window(__LINE__, __FILE__, 0, spec, with_folders, ROOT);
    // Released only after the window has been built from it.
    std::free(with_folders);
    if (guMenue && guMenue->ninp > 0 && guMenue->inp[0] && guMenue->inp[0]->np > 0)
        *static_cast<float *>(get_adr(guMenue->inp[0]->p[0])) = 3;
    return guMenue;
}

void VyrRemoveMenuUnit(unitptr unit) {
    // Cleared before the removal, and only for the current menu, so removing another unit leaves
    // the menu usable.
    if (guMenue == unit) guMenue = nullptr;
    if (unit) remove_unit(unit);
}

// The list must end with a null pointer, which the command tables above lack. The new unit is only
// returned, so the caller has to keep it.
unitptr ButtonColumn(const char **labels, unitptr host) {
    if (!labels || !labels[0]) return nullptr;
    const int width = static_cast<int>(
        gfRuxCurrentFontDx > 0 ? gfRuxCurrentFontDx * 10 / gfRuxCurrentFontDx : 10);
    std::string format = printf_text("%%[%%0:1:0:%d%c%%l%s%%n", width, 'b', labels[0]);
    for (const char **l = labels + 1; *l; ++l) format += printf_text("%%%c%%l%s%%n", 'b', *l);
    format += "%]";
    std::printf("vyr1: made fmt=\"%s\"\n", format.c_str());
    const vyr::KeepSourcePosition keep;
    return E_input_window(__LINE__, __FILE__, 0, ". 1 1 1 1", format.c_str(), host);
}

} // extern "C"
