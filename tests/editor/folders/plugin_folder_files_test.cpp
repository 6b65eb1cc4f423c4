/* The plug-in folders "woxutil" and "wordcut" loaded from a folder file as the editor loads its folders: accepted versions and the icons in their order. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <cstring>
#include <string>
#include <vector>

#include "folder_fixture.h"
#include "plugin_folder.h"
#include "vyr_process.h"

namespace {

using vyrtest::FolderTest;

// Checks that folder files naming both plug-in folders load, first by calling
// VyrAddFoldersFromFile inside the test process and then by running vyr with a .vyrfolders file in
// the directory it is given. Both paths are judged by the messages they leave. The in-process test
// also reads the loaded icon boxes through icon_names, which follows the succ links and returns
// the labels in list order, so comparing its result checks order as well as content.
std::vector<std::string> icon_names(const char *folder) {
    std::vector<std::string> names;
    // The folder must be loaded before this call, because the box that is looked up is
    // dereferenced at once.
    for (unitptr u = getIconBoxFromFolderName(folder)->first; u; u = u->succ)
        if (VyrIcon_ *r = VyrIconRecord(u); r && r->def) names.push_back(r->def->label);
    return names;
}

TEST_F(FolderTest, BothPluginFoldersLoadFromAFolderFile) {
    ruxtest::TempDir dir;
    const std::string file = dir.write("folders", "woxutil  " + vyrtest::plugin_folder_path("woxutil") +
                                                      "\nwordcut  " + vyrtest::plugin_folder_path("wordcut") + "\n");
    // The result counts the folders added, so two lines in the file give 2.
    EXPECT_EQ(VyrAddFoldersFromFile(nullptr, nullptr, file.c_str(), 0), 2);
    const std::string said = stderr_text();
    EXPECT_NE(said.find("adding folder \"woxutil\" from shared lib"), std::string::npos) << said;
    EXPECT_NE(said.find("adding folder \"wordcut\" from shared lib"), std::string::npos) << said;
    // A load that has anything to say about a version would put this word into the text.
    EXPECT_EQ(said.find("version"), std::string::npos) << said;
    EXPECT_EQ(icon_names("woxutil"),
              (std::vector<std::string>{"get_rowcol", "trans_form", "insert_vecpos", "cluster_meshdat",
                                        "complex_view", "mmscale", "rgb_mesh", "rgb2hsv", "hsv2rgb",
                                        "best_match", "gzip_file"}));
    EXPECT_EQ(icon_names("wordcut"), std::vector<std::string>{"split_op"});
    RuxIconDef_ *def = getIconDefByName("split_op", "wordcut", nullptr);
    ASSERT_NE(def, nullptr);
    // Masking lets other flags be set without failing the check.
    EXPECT_EQ(def->rt->flags & VYR_DEF_SHARED, VYR_DEF_SHARED);
}

TEST(PluginFolderFiles, TheEditorLoadsBothFoldersFromItsFolderFile) {
    ruxtest::TempDir dir;
    dir.write(".vyrfolders", "woxutil  " + vyrtest::plugin_folder_path("woxutil") + "\nwordcut  " +
                                 vyrtest::plugin_folder_path("wordcut") + "\n");
    // The run takes a single step, enough because the folders are loaded at startup.
    const vyrtest::VyrRun r = vyrtest::run_vyr({"-hide", "-x", "1"}, dir.path(),
                                               ruxtest::XvfbServer::of_process(24).display());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("adding folder \"woxutil\" from shared lib"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("adding folder \"wordcut\" from shared lib"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("WARNING"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.err;
}

} // namespace
