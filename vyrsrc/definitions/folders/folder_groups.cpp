/* Folder groups: their table, "FOLDERGROUP" declarations, the folder buttons of the command menu and their presses.
 *
 * Group 0 is the default group: no name, always open, its folders always
 * shown. A closed group shows one button with its name in brackets, an
 * open one a heading and one button per folder. The buttons follow the
 * menu's command entries in the order of the folder table, group 0 first.
 * Which folders a group holds is read from the folder table, so that a
 * group whose folders were all withdrawn shows nothing. Names go into the
 * dialog format with every "%" doubled, so that they show literally. */
#include <string>
#include <vector>

#include "dialog_variables/dialog_fields.h"
#include "editor.h"
#include "folders/folders.h"
#include "program/main_loop.h"

namespace {

constexpr size_t kGroupNameLen = 8; /* longer names are cut: they name one group */

struct FolderGroup {
    std::string name;
    int status; /* 1 open, 0 closed */
    int size;   /* folders counted in by VyrAddToCurrentFolderGroup */
};

std::vector<FolderGroup> gGroups; /* the table; groups are never removed */
int giCurrentGroupId = 0;         /* the group new folders join          */

std::vector<FolderGroup> &groups() {
    VyrInitializeFolderGroups();
    return gGroups;
}

int group_of(int folder) { return VyrGroupOfFolder(&gasFolders[folder]); }

/* The folders of group g in folder order. */
std::vector<int> folders_of(int g) {
    std::vector<int> found;
    for (int i = 0; i < NUMICONFOLDERS; ++i)
        if (group_of(i) == g) found.push_back(i);
    return found;
}

/* The text as dialog literal text: each "%" doubled. */
std::string literal(const char *text) {
    std::string out;
    for (const char *p = text ? text : ""; *p; ++p) {
        out += *p;
        if (*p == '%') out += '%';
    }
    return out;
}

float *button(unitptr menu, int index) { return vyr::value_cell(menu, 0, index); }
bool pressed(unitptr menu, int index) {
    const float *v = button(menu, index);
    return v && *v == 1.0f;
}

/* The menu made anew after a group was opened or closed: the command
 * entries keep their values and the shown folder stays marked. */
unitptr rebuild(int first_button, const char **commands, unitptr menu) {
    unitptr fresh = VyrCreateMenuUnit(first_button, commands);
    if (!fresh) return menu;
    for (int k = 0; k < first_button; ++k) {
        const float *old = button(menu, k);
        if (float *now = button(fresh, k); old && now) *now = *old;
    }
    VyrSetButtonForFolder(1, giCurrentFolder, first_button, fresh);
    rux_set_widgets(fresh);
    ctrl_unit(W_OPEN, fresh);
    VyrRemoveMenuUnit(menu);
    guMenue = fresh;
    VyrIconWdw_ &row = gasIconWdw[VYR_MENU_ROW];
    row.icon = fresh;
    row.window = ctrl_unit(-50, fresh);
    return fresh;
}

/* The index of the folder's button, or -1 when its group is closed. */
int button_index(int folder, int first_button) {
    const std::vector<FolderGroup> &table = groups();
    if (folder < 0 || folder >= NUMICONFOLDERS) return -1;
    const int g = group_of(folder);
    if (g < 0 || g >= static_cast<int>(table.size()) || table[g].status == 0) return -1;
    int index = first_button;
    for (int j = 0; j < g; ++j) {
        const int size = static_cast<int>(folders_of(j).size());
        if (size == 0) continue;
        if (j != 0) ++index;
        if (table[j].status != 0) index += size;
    }
    if (g != 0) ++index;
    for (int i : folders_of(g)) {
        if (i == folder) break;
        ++index;
    }
    return index;
}

} // namespace

extern "C" {

void VyrInitializeFolderGroups(void) {
    if (!gGroups.empty()) return;
    gGroups.push_back({"", 1, 0});
    giCurrentGroupId = 0;
}

void VyrSetFolderGroup(const char *spec) {
    std::vector<FolderGroup> &table = groups();
    std::string name = spec ? spec : "";
    int status = 1;
    if (!name.empty() && name[0] == '[') {
        status = 0;
        name.erase(0, 1);
    }
    if (!name.empty() && name.back() == ']') name.pop_back();
    if (name.size() > kGroupNameLen) name.resize(kGroupNameLen);
    if (name == "NONE") {
        giCurrentGroupId = 0;
        return;
    }
    for (size_t g = 1; g < table.size(); ++g)
        if (table[g].name == name) {
            giCurrentGroupId = static_cast<int>(g);
            table[g].status = status;
            return;
        }
    table.push_back({name, status, 0});
    giCurrentGroupId = static_cast<int>(table.size() - 1);
}

int VyrGetFolderGroupId(void) { return giCurrentGroupId; }
int VyrCurrentFolderGroup(void) { return giCurrentGroupId; }
void VyrSetFolderGroupId(int id) {
    if (id >= 0 && id < static_cast<int>(groups().size())) giCurrentGroupId = id;
}

void VyrAddToCurrentFolderGroup(VyrFolderRow_ *row) {
    if (!row) return;
    std::vector<FolderGroup> &table = groups();
    if (giCurrentGroupId < 0 || giCurrentGroupId >= static_cast<int>(table.size())) giCurrentGroupId = 0;
    VyrSetGroupOfFolder(row, giCurrentGroupId);
    ++table[giCurrentGroupId].size;
}

int VyrRemoveFromFolderGroup(VyrFolderRow_ *row) {
    const int g = VyrGroupOfFolder(row);
    std::vector<FolderGroup> &table = groups();
    if (g >= 0 && g < static_cast<int>(table.size()) && table[g].size > 0) --table[g].size;
    return g;
}

char *VyrAppendMenuFmt(const char *menuFmt, int *buttons, const char *closedColour, const char *labelColour,
                       const char *folderColour) {
    const std::vector<FolderGroup> &table = groups();
    std::string fmt = menuFmt ? menuFmt : "";
    int count = 0;
    fmt += "%[";
    for (int i : folders_of(0)) {
        fmt += (i == 0 ? "%n%0:1:0:10b%l" : "%n%b%l") + literal(gasFolders[i].name);
        ++count;
    }
    for (size_t g = 1; g < table.size(); ++g) {
        const std::vector<int> members = folders_of(static_cast<int>(g));
        if (members.empty()) continue;
        const std::string name = literal(table[g].name.c_str());
        ++count;
        if (table[g].status == 0) {
            fmt += "%n%!<" + std::string(closedColour ? closedColour : "") + ">%b%l[" + name + "]";
            continue;
        }
        if (table[g].name == "+")
            fmt += "%n%b%l+";
        else
            fmt += "%n%!<" + std::string(labelColour ? labelColour : "") + ">%b%l" + name + ":%!<" +
                   (folderColour ? folderColour : "") + ">";
        for (int i : members) {
            fmt += "%n%b%l" + literal(gasFolders[i].name);
            ++count;
        }
    }
    fmt += "%]";
    if (buttons) *buttons = count;
    return rux_strdup(fmt.c_str());
}

void VyrSetButtonForFolder(int value, int folder, int firstButton, unitptr menu) {
    const int index = button_index(folder, firstButton);
    if (index < 0) return;
    if (float *v = button(menu, index)) *v = static_cast<float>(value);
}

unitptr VyrDoFolderButtonAction(int firstButton, const char **commands, unitptr menu) {
    std::vector<FolderGroup> &table = groups();
    int index = firstButton;
    for (int i : folders_of(0))
        if (pressed(menu, index++)) {
            VyrDisplayFolder(i);
            return menu;
        }
    for (size_t g = 1; g < table.size(); ++g) {
        const std::vector<int> members = folders_of(static_cast<int>(g));
        if (members.empty()) continue;
        if (pressed(menu, index++)) {
            table[g].status = table[g].status ? 0 : 1;
            return rebuild(firstButton, commands, menu);
        }
        if (table[g].status == 0) continue;
        for (int i : members)
            if (pressed(menu, index++)) {
                VyrDisplayFolder(i);
                return menu;
            }
    }
    return menu;
}

} // extern "C"
