/* The plug-in folder "tcl" as the editor meets it: its exports, its creation form and its loading from a folder file. */
#include "icon_forms_fixture.h"

#include <string>

#include "folder_fixture.h"
#include "plugin_folder.h"
#include "vyr_icondefs.h"

namespace {

using vyrtest::FolderTest;
using vyrtest::plugin_symbol;

// Covers the folder "tcl" from its exported symbols to a working unit, and then its loading from a
// folder file. The form test reads the folder structure and the icon definition, fills the
// creation dialog with a small script and calls the creation form as the editor would. The unit it
// gets is checked through the folder's own predicate and its input pins. Units placed in made_ are
// removed before the base fixture is torn down.
class TclFolderForms : public vyrtest::IconForms {
protected:
    void TearDown() override {
        for (unitptr u : made_) remove_unit(u);
        IconForms::TearDown();
    }
    std::vector<unitptr> made_;
};

TEST_F(TclFolderForms, TheFolderExportsOneIconAndItsFormsMakeATclUnit) {
    auto *folder = plugin_symbol<VyrFolderExport_ *>("tcl", "gsFolder_tcl");
    ASSERT_NE(folder, nullptr);
    EXPECT_STREQ(folder->name, "tcl");
    EXPECT_STREQ(folder->entries[0].icon, "tcl");
    // The second entry has a null def and ends the list, so the folder holds exactly one icon.
    EXPECT_EQ(folder->entries[1].def, nullptr);
    auto *def = plugin_symbol<RuxIconDef_ *>("tcl", "ICONDEF_tcl");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(folder->entries[0].def, def);
    EXPECT_STREQ(def->label, "tcl");
    EXPECT_STREQ(def->class_name, "rux_tcl_prog");
    EXPECT_STREQ(def->config_format, " %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ");
    EXPECT_STREQ(def->creation_format,
                 " unit rux_tcl_prog - execute tcl-script %n %6h%80:-20:0:500t%2^ %n%-4Z%linterface~specification "
                 "Example: (more details %0:1:0:6:?rux_tcl_prog%lhere ). %n   %!<em>INP scalar a,b; OUT float c[5]; "
                 "OUT d; %!<nl> %n defines global Tcl variables %!<em>a,b,c( ),d %!<nl>and associates %n them with "
                 "RUX inputs/outputs. %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ");
    auto **versions = plugin_symbol<const char **>("tcl", "Vyr_V_of_tcl");
    // Only the presence of the version list is checked, not what it holds.
    ASSERT_NE(versions, nullptr);

    // The dialog must hold the script before the creation form runs, since the form reads it from
    // there.
    dialog(def->creation_format, "@0 = \"INP scalar a,b; OUT scalar c; set c [expr {$a * $b}]\"\n");
    template_[0] = '\0';
    unitptr u = def->create(0, 0, def, ROOT);
    ASSERT_NE(u, nullptr) << diag();
    made_.push_back(u);
    // The recorded line refers to the script as @0 and does not repeat its text.
    EXPECT_STREQ(template_, "$ = #(@0,@);\n");
    auto is_tcl = plugin_symbol<int (*)(unitptr)>("tcl", "rux_is_tcl_prog");
    ASSERT_NE(is_tcl, nullptr);
    EXPECT_EQ(is_tcl(u), 1);
    // A unit of another kind must give 0, otherwise a predicate that answers 1 for everything
    // would pass.
    EXPECT_EQ(is_tcl(ROOT), 0);
    ASSERT_EQ(u->ninp, 1);
    // The declaration "INP scalar a,b" becomes one input field with two pins, one for each
    // variable.
    EXPECT_EQ(u->inp[0]->np, 2);
    EXPECT_EQ(def->configure(0, 0, def, u), 1);
}

TEST_F(FolderTest, TheTclFolderLoadsFromAFolderFile) {
    ruxtest::TempDir dir;
    const std::string file = dir.write("folders", "tcl  " + vyrtest::plugin_folder_path("tcl") + "\n");
    // One line in the file, one folder added.
    EXPECT_EQ(VyrAddFoldersFromFile(nullptr, nullptr, file.c_str(), 0), 1);
    RuxIconDef_ *def = getIconDefByName("tcl", "tcl", nullptr);
    ASSERT_NE(def, nullptr) << diag();
    EXPECT_EQ(def->rt->flags & VYR_DEF_SHARED, VYR_DEF_SHARED);
}

} // namespace
