/* The folder table: the compiled folders and their hidden icons, shadowing and superseding names with their reports, hiding before a run-time record exists, refused registrations and the full table. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "editor.h"
#include "folders/folders.h"
#include "icon_forms/icon_forms.h"
#include "icons/icons.h"
#include "unit_fixture.h"

namespace {

// Registers the compiled folders before each test, so that stdr, screen and misc are rows 0, 1 and
// 2 of gasFolders. The tests rely on these row numbers.
class FolderRegistry : public ruxtest::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        VyrInitializeCompiledFolders();
    }
    static int icons_in(const char *folder) {
        return getNumIconsInQueue(getIconBoxFromFolderName(folder));
    }
    // Finds an icon in a folder's box by the label of its definition, not by its class or icon
    // name. The label is compared as written, with its "|". Units without a record or definition
    // are passed over, and null means no match. The folder must exist, since its box is used
    // without a test for null.
    static unitptr box_icon(const char *folder, const char *label) {
        for (unitptr u = getIconBoxFromFolderName(folder)->first; u; u = u->succ) {
            VyrIcon_ *r = VyrIconRecord(u);
            if (r && r->def && std::strcmp(r->def->label, label) == 0) return u;
        }
        return nullptr;
    }
};

TEST_F(FolderRegistry, CompiledFoldersShowAllButTheHiddenIconsYetFindThemByName) {
    ASSERT_EQ(NUMICONFOLDERS, 3);
    EXPECT_STREQ(VyrNameOfFolder(0), "stdr");
    EXPECT_STREQ(VyrNameOfFolder(1), "screen");
    EXPECT_STREQ(VyrNameOfFolder(2), "misc");
    EXPECT_EQ(icons_in("stdr"), 21);
    EXPECT_EQ(icons_in("screen"), 19);
    EXPECT_EQ(icons_in("misc"), 15);
    // The boxes hold the hidden icons until this call. Then stdr goes from 21 to 20, screen from
    // 19 to 18 and misc from 15 to 13: four icons in all, the four names looked up below.
    VyrRemoveHiddenIcons();
    EXPECT_EQ(icons_in("stdr"), 20);
    EXPECT_EQ(icons_in("misc"), 13);
    EXPECT_EQ(icons_in("screen"), 18);
    for (const char *hidden : {"xyplot", "vyrrpc", "void_unit", "for_loop"}) {
        RuxIconDef_ *def = getIconDefByName(hidden, nullptr, nullptr);
        ASSERT_NE(def, nullptr) << hidden;
        EXPECT_TRUE(def->rt->flags & VYR_DEF_HIDDEN) << hidden;
    }
    EXPECT_EQ(box_icon("misc", "vyr|rpc"), nullptr);
    /* the folder number is recorded by the lookup; the class name differs
     * from the icon name in the box */
    EXPECT_EQ(getIconDefByName("counter", nullptr, nullptr)->rt->folder, 2);
    // A folder name confines the lookup to that folder: counter belongs to misc, so stdr does not
    // have it.
    EXPECT_EQ(getIconDefByName("counter", "stdr", nullptr), nullptr);
    unitptr output = box_icon("stdr", "switch_output");
    ASSERT_NE(output, nullptr);
    EXPECT_STREQ(VyrIconRecord(output)->class_name, "switch_input");
    EXPECT_STREQ(getIconNameByDef(&ICONDEF_plot3d), "plot3d");
    EXPECT_EQ(getFolderByIconDef(&ICONDEF_plot3d), &gasFolders[1]);
    EXPECT_TRUE(VyrIsContainerDef(&ICONDEF_container));
    EXPECT_FALSE(VyrIsContainerDef(&ICONDEF_void_unit));
    EXPECT_FALSE(isLoadableFolder(0));
    EXPECT_EQ(diag(), "");
}

// Definitions that reuse names of the stdr folder: the first two go into a folder of their own,
// the third into stdr itself. Lookups hand back the addresses of these objects, so the tests can
// tell by pointer which definition was found. The null first member is the run-time record, which
// registration fills in.
RuxIconDef_ gOtherForOp = {nullptr, nullptr, nullptr, "", "", "my|for", "for_op", nullptr};
RuxIconDef_ gOtherMerger = {nullptr, _fun1_merger, nullptr, "", "", "mer|ger", "merger", nullptr};
RuxIconDef_ gNewNoOp = {nullptr, _fun1_no_op, nullptr, "", "", "new|no_op", "no_op", nullptr};

TEST_F(FolderRegistry, NameOfAnotherFolderIsShadowedAndBothAreKept) {
    // The list has no count; an entry with empty names and no definition ends it.
    VyrIconEntry_ entries[] = {{"extra", "for_op", &gOtherForOp, 0, nullptr},
                               {"extra", "merger", &gOtherMerger, 0, nullptr},
                               {"", "", nullptr, 0, nullptr}};
    VyrFolderExport_ extra = {0, "extra", entries};
    VyrAddCompiledFolder(&extra);
    EXPECT_EQ(NUMICONFOLDERS, 4);
    // Without a folder name the lookup meets the older icon of stdr first. The newcomer can still
    // be reached by naming its folder.
    EXPECT_EQ(getIconDefByName("for_op", nullptr, nullptr), &ICONDEF_for_op);
    EXPECT_EQ(getIconDefByName("for_op", "extra", nullptr), &gOtherForOp);
    EXPECT_EQ(icons_in("extra"), 2);
    const std::string d = diag();
    EXPECT_NE(d.find("When adding folder \"extra\":"), std::string::npos) << d;
    // Reports print labels without their bars, so "my|for" becomes "myfor". As that differs from
    // the name for_op, a line with the internal names follows. "mer|ger" becomes "merger", equal
    // to its name, and the report below ends without that line.
    EXPECT_NE(d.find(" newly loaded icon  \"myfor\" in folder \"extra\" will be shadowed \n"
                     "   by existing icon \"for_op\" in folder \"stdr\"! \n"
                     " [internal names are \"for_op\" and \"for_op\"] \n"),
              std::string::npos)
        << d;
    EXPECT_NE(d.find("\"merger\" in folder \"extra\" will be shadowed \n"
                     "   by existing icon \"merger\" in folder \"stdr\"! \n\n"),
              std::string::npos)
        << d;
}

TEST_F(FolderRegistry, SameNameInTheSameFolderSupersedesWithoutANewIcon) {
    const int before = icons_in("stdr");
    VyrIconEntry_ entry = {"stdr", "no_op", &gNewNoOp, 0, nullptr};
    EXPECT_EQ(VyrAddIcon(&entry), 1);
    // Adding a single icon is followed by an explicit request for the conflict report, whereas
    // VyrAddCompiledFolder in the test above reports without one.
    ReportNameConflicts("stdr");
    EXPECT_NE(gNewNoOp.rt, nullptr);
    EXPECT_EQ(searchFolderForDef("no_op", &gasFolders[0]), &gNewNoOp);
    // The new definition takes the place of the old one, so the box gains no second icon of that
    // name.
    EXPECT_EQ(icons_in("stdr"), before);
    EXPECT_NE(diag().find(" newly loaded icon \"newno_op\" in folder \"stdr\" will supersede \n"
                          "   existing icon \"no_op\"! \n"),
              std::string::npos)
        << diag();
}

TEST_F(FolderRegistry, HideIconBeforeTheRunTimeRecordExistsDoesNothing) {
    RuxIconDef_ fresh = {nullptr, nullptr, nullptr, "", "", "x", "x", nullptr};
    HideIcon(fresh);
    EXPECT_EQ(fresh.rt, nullptr);
    // The hidden flag lives in the run-time record. This one starts zeroed, so the exact
    // comparison below also shows that no other flag is set.
    VyrIconDefRuntime_ rt{};
    fresh.rt = &rt;
    HideIcon(fresh);
    EXPECT_EQ(rt.flags, VYR_DEF_HIDDEN);
}

TEST_F(FolderRegistry, RefusedRegistrationsChangeNothing) {
    VyrIconEntry_ no_def = {"stdr", "nothing", nullptr, 0, nullptr};
    EXPECT_EQ(AddIcon(&no_def), 0);
    EXPECT_NE(diag().find("attempting to add icon that has no definition!"), std::string::npos);
    // Emptied so that the next search sees the second refusal alone.
    clear_diag();
    RuxIconDef_ def = {nullptr, nullptr, nullptr, "", "", "lost", "lost", nullptr};
    VyrIconEntry_ stray = {"nowhere", "lost", &def, 0, nullptr};
    EXPECT_EQ(VyrAddIcon(&stray), 0);
    EXPECT_NE(diag().find("attempting to add icon to unknown folder: \"nowhere\"!"),
              std::string::npos)
        << diag();
    // The definition is a local object, so a lookup that still found it would hold a pointer that
    // dies with this test.
    EXPECT_EQ(getIconDefByName("lost", nullptr, nullptr), nullptr);
    std::free(def.rt); /* the record a refused registration still made */
    EXPECT_EQ(VyrFindFolderByName("nowhere"), nullptr);
    EXPECT_EQ(getFolderByName("nowhere"), nullptr); /* reported on standard error */
}

TEST_F(FolderRegistry, AFullTableRefusesTheHundredthFolder) {
    static char names[VYR_MAX_FOLDERS][16];
    static VyrIconEntry_ end = {"", "", nullptr, 0, nullptr};
    static VyrFolderExport_ exports[VYR_MAX_FOLDERS];
    // The first index is read once, before the adding raises the count. Rows already taken are
    // skipped, so their slots in names and exports stay unused. With three compiled folders the
    // new names run from "f3" to "f98".
    for (int i = NUMICONFOLDERS; i < VYR_MAX_FOLDERS; ++i) {
        std::snprintf(names[i], sizeof names[i], "f%d", i);
        exports[i] = {0, names[i], &end};
        VyrAddCompiledFolder(&exports[i]);
    }
    ASSERT_EQ(NUMICONFOLDERS, VYR_MAX_FOLDERS);
    // Taking the last free row is still accepted without a report; the refusal begins with the
    // folder after it.
    EXPECT_EQ(diag(), "");
    VyrFolderExport_ one_more = {0, "one_more", &end};
    VyrAddCompiledFolder(&one_more);
    EXPECT_EQ(NUMICONFOLDERS, VYR_MAX_FOLDERS);
    EXPECT_EQ(VyrFindFolderByName("one_more"), nullptr);
    EXPECT_NE(diag().find("max nr (99) of folders exceeded!"), std::string::npos) << diag();
}

TEST_F(FolderRegistry, DisplayedFolderAndPrototypes) {
    // Displaying row 2 makes misc the current folder and puts its box and title into the module
    // row. The title is made of name, version and the mark for a compiled folder.
    VyrDisplayFolder(2);
    EXPECT_EQ(giCurrentFolder, 2);
    EXPECT_EQ(gasIconWdw[VYR_MODULE_ROW].icon, getIconBoxFromFolderName("misc"));
    EXPECT_STREQ(gasIconWdw[VYR_MODULE_ROW].title, "misc 0.0 [compiled]");
    unitptr made = icon_unit(0, 0, "counter", nullptr, nullptr, void_unit(0, 0, ROOT), guFolderRoot);
    VyrFolderRow_ *row = nullptr;
    // The prototype is the icon in the folder's own box, found from an icon made elsewhere, and
    // the row it belongs to comes back through the second argument.
    unitptr prototype = FindPrototypeOfIcon(made, &row);
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(row, &gasFolders[2]);
    EXPECT_EQ(VyrIconRecord(prototype)->def, &ICONDEF_counter);
    EXPECT_NE(prototype, made);
    remove_unit(made);
}

TEST_F(FolderRegistry, EntryListsAndTextHelpers) {
    RuxIconDef_ d = {nullptr, nullptr, nullptr, "", "", "l", "c", nullptr};
    VyrIconEntry_ e[3] = {{"a", "x", &d, 0, nullptr}, {"a", "y", &d, 0, nullptr}, {"a", "z", &d, 0, nullptr}};
    // Links just the first two of the three entries: the second ends the list and the third is
    // left out.
    MkDefEntryList(e, 2);
    EXPECT_EQ(e[0].next, &e[1]);
    EXPECT_EQ(e[1].next, nullptr);
    char bars[] = "a|b||c|";
    // All four bars go, the doubled and the final one included. The helper below takes off a
    // single trailing character, so "dir//" keeps one slash, and an empty text stays empty.
    EXPECT_STREQ(RemoveVerts(bars), "abc");
    char trailing[] = "dir//";
    EXPECT_STREQ(VyrRemoveTrailingChar(trailing, '/'), "dir/");
    char none[] = "";
    EXPECT_STREQ(VyrRemoveTrailingChar(none, '/'), "");
}

} // namespace
