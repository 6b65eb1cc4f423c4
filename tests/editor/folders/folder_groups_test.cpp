/* Folder groups: their declaration by "FOLDERGROUP" lines, the folder buttons of the command menu, and a press on a group's button rebuilding the menu. */
#include "dialog_driver.h" /* GoogleTest before Xlib */

#include <string>
#include <vector>

#include "dialog_variables/dialog_fields.h"
#include "folder_fixture.h"
#include "program/main_loop.h"

namespace {

using ruxtest::TempDir;
using vyrtest::FolderTest;

/* The folder part of a menu format made from "M" with the colours C, L and F. */
std::string folder_format(int *buttons = nullptr) {
    int n = 0;
    char *fmt = VyrAppendMenuFmt("M", &n, "C", "L", "F");
    std::string text = fmt ? fmt : "";
    std::free(fmt);
    if (buttons) *buttons = n;
    return text;
}

int count_of(const std::string &text, const std::string &piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

/* The default group's folders as the menu lists them. */
std::string default_group(int *buttons) {
    std::string text = "M%[";
    *buttons = 0;
    for (int i = 0; i < NUMICONFOLDERS; ++i)
        if (VyrGroupOfFolder(&gasFolders[i]) == 0) {
            text += (i == 0 ? "%n%0:1:0:10b%l" : "%n%b%l") + std::string(gasFolders[i].name);
            ++*buttons;
        }
    return text;
}

int entries_of(unitptr menu) { return menu && menu->nout > 0 ? menu->out[0]->np : 0; }

TEST_F(FolderTest, AClosedGroupDeclaredBeforeFoldersShowsOneButton) {
    TempDir dir;
    const std::string file = dir.write("groups", "FOLDERGROUP [tools]\n  f79  " + fixture("f79") + "\n  fnover  " +
                                                     fixture("fnover") + "\nFOLDERGROUP NONE\n  f78  " +
                                                     fixture("f78") + "\n");
    ASSERT_EQ(VyrAddFoldersFromFile(nullptr, nullptr, file.c_str(), 0), 3);
    EXPECT_EQ(VyrGroupOfFolder(VyrFindFolderByName("f78")), 0);
    int plain = 0, buttons = 0;
    const std::string defaults = default_group(&plain);
    EXPECT_NE(defaults.find("%n%b%lf78"), std::string::npos);
    EXPECT_EQ(folder_format(&buttons), defaults + "%n%!<C>%b%l[tools]%]");
    EXPECT_EQ(buttons, plain + 1);
}

/* The command menu over the compiled folders, "screen" and "misc" in a
 * closed group "[tools]". */
class FolderMenu : public vyrtest::DialogDriver {
protected:
    void SetUp() override {
        DialogDriver::SetUp();
        vyrtest::register_test_folders();
        VyrSetFolderGroup("[tools]");
        for (int i : {1, 2}) VyrSetGroupOfFolder(&gasFolders[i], VyrCurrentFolderGroup());
        VyrSetFolderGroup("NONE");
        guMenue = nullptr;
        saved_row_ = gasIconWdw[VYR_MENU_ROW];
    }
    void TearDown() override {
        VyrRemoveMenuUnit(guMenue);
        gasIconWdw[VYR_MENU_ROW] = saved_row_;
        vyrtest::clear_folder_table();
        DialogDriver::TearDown();
    }
    VyrIconWdw_ saved_row_{};
};

TEST_F(FolderMenu, PressingAGroupsButtonRebuildsTheMenuWithItsHeadingAndFolders) {
    int plain = 0, buttons = 0;
    const std::string defaults = default_group(&plain);
    ASSERT_EQ(defaults.find("screen"), std::string::npos);
    EXPECT_EQ(folder_format(&buttons), defaults + "%n%!<C>%b%l[tools]%]");
    unitptr menu = VyrCreateMenuUnit(VYR_MENU_ENTRIES, gppcCommands);
    ASSERT_NE(menu, nullptr);
    ctrl_unit(W_OPEN, menu);
    EXPECT_EQ(entries_of(menu), VYR_MENU_ENTRIES + buttons);
    value(menu, 3) = 2; /* a command entry's value is kept */
    /* nothing pressed: the same menu */
    EXPECT_EQ(VyrDoFolderButtonAction(VYR_MENU_ENTRIES, gppcCommands, menu), menu);
    value(menu, VYR_MENU_ENTRIES + plain) = 1;
    unitptr open = VyrDoFolderButtonAction(VYR_MENU_ENTRIES, gppcCommands, menu);
    ASSERT_NE(open, nullptr);
    EXPECT_NE(open, menu);
    EXPECT_EQ(guMenue, open);
    EXPECT_EQ(gasIconWdw[VYR_MENU_ROW].icon, open);
    EXPECT_EQ(gasIconWdw[VYR_MENU_ROW].window, rux_find_window_from_u(open));
    EXPECT_EQ(folder_format(&buttons), defaults + "%n%!<L>%b%ltools:%!<F>%n%b%lscreen%n%b%lmisc%]");
    EXPECT_EQ(entries_of(open), VYR_MENU_ENTRIES + buttons);
    EXPECT_EQ(value(open, 3), 2);

    /* the buttons of an open group follow its heading; a press shows the folder */
    VyrSetButtonForFolder(1, 2, VYR_MENU_ENTRIES, open);
    EXPECT_EQ(value(open, VYR_MENU_ENTRIES + plain + 2), 1);
    VyrSetButtonForFolder(0, 2, VYR_MENU_ENTRIES, open);
    value(open, VYR_MENU_ENTRIES + plain + 1) = 1;
    EXPECT_EQ(VyrDoFolderButtonAction(VYR_MENU_ENTRIES, gppcCommands, open), open);
    EXPECT_EQ(giCurrentFolder, 1);
    value(open, VYR_MENU_ENTRIES + plain + 1) = 0;

    /* pressing the heading closes the group again */
    value(open, VYR_MENU_ENTRIES + plain) = 1;
    unitptr closed = VyrDoFolderButtonAction(VYR_MENU_ENTRIES, gppcCommands, open);
    ASSERT_NE(closed, open);
    EXPECT_EQ(entries_of(closed), VYR_MENU_ENTRIES + plain + 1);
    /* a folder of a closed group has no button to set */
    std::vector<float> before;
    for (int k = 0; k < entries_of(closed); ++k) before.push_back(value(closed, k));
    VyrSetButtonForFolder(1, 1, VYR_MENU_ENTRIES, closed);
    for (int k = 0; k < entries_of(closed); ++k) EXPECT_EQ(value(closed, k), before[k]) << k;
}

TEST_F(FolderTest, GroupNamesAreCutToEightAndPlusAndPercentShowLiterally) {
    TempDir dir;
    const std::string file = dir.write("groups", "FOLDERGROUP longname_one\n  f79  " + fixture("f79") +
                                                     "\nFOLDERGROUP longname_two\n  fnover  " + fixture("fnover") +
                                                     "\nFOLDERGROUP +\n  f78  " + fixture("f78") +
                                                     "\nFOLDERGROUP NONE\n");
    ASSERT_EQ(VyrAddFoldersFromFile(nullptr, nullptr, file.c_str(), 0), 3);
    EXPECT_EQ(VyrGroupOfFolder(VyrFindFolderByName("f79")), VyrGroupOfFolder(VyrFindFolderByName("fnover")));
    int plain = 0;
    const std::string defaults = default_group(&plain);
    EXPECT_EQ(folder_format(), defaults + "%n%!<L>%b%llongname:%!<F>%n%b%lf79%n%b%lfnover%n%b%l+%n%b%lf78%]");

    /* "%" in folder and group names stays text of the dialog */
    VyrFolderRow_ *row = VyrFindFolderByName("f78");
    char *name = row->name;
    row->name = const_cast<char *>("50%");
    VyrSetFolderGroup("[9%n]");
    const int percent_group = VyrCurrentFolderGroup();
    VyrSetGroupOfFolder(VyrFindFolderByName("fnover"), percent_group);
    const std::string text = folder_format();
    row->name = name;
    EXPECT_EQ(text, defaults + "%n%!<L>%b%llongname:%!<F>%n%b%lf79%n%b%l+%n%b%l50%%%n%!<C>%b%l[9%%n]%]");
    VyrSetFolderGroup("NONE");

    /* a group whose folders were all withdrawn has no button */
    ASSERT_NE(VyrAppendOrWithdrawFolder("-f79"), -1);
    ASSERT_NE(VyrAppendOrWithdrawFolder("-fnover"), -1);
    EXPECT_EQ(folder_format(), defaults + "%n%b%l+%n%b%lf78%]");
    EXPECT_EQ(count_of(folder_format(), "longname"), 0);
}

TEST(FolderGroups, NoneSelectsTheDefaultGroupAndANamedGroupAgainSetsItsStatus) {
    VyrSetFolderGroup("[ids_grps]");
    const int g = VyrCurrentFolderGroup();
    EXPECT_GT(g, 0);
    VyrSetFolderGroup("NONE");
    EXPECT_EQ(VyrCurrentFolderGroup(), 0);
    VyrSetFolderGroup("ids_grps_longer"); /* the same eight letters, now open */
    EXPECT_EQ(VyrCurrentFolderGroup(), g);
    EXPECT_EQ(VyrGetFolderGroupId(), g);
    VyrSetFolderGroupId(0);
    EXPECT_EQ(VyrCurrentFolderGroup(), 0);
    VyrSetFolderGroupId(100000); /* no such group: unchanged */
    EXPECT_EQ(VyrCurrentFolderGroup(), 0);
}

} // namespace
