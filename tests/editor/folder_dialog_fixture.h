/* The fixture of the directory-folder dialog tests: an X server with the editor's circuit buffers, a directory folder "lib" made current (other folders may be added before it), and icons of the circuit with a user dialog. */
#ifndef VYR_TEST_FOLDER_DIALOG_FIXTURE_H
#define VYR_TEST_FOLDER_DIALOG_FIXTURE_H

#include "dialog_driver.h" /* GoogleTest before Xlib */

#include <filesystem>
#include <string>

#include "directory_folder_fixture.h"
#include "load_save_fixture.h"

namespace vyrtest {

inline constexpr const char *kUserDialog = " gain: %10t %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

class FolderDialogTest : public DialogDriver {
protected:
    void SetUp() override {
        DialogDriver::SetUp();
        editor_.open();
        VyrSetFolderGroup("NONE");
        lib_ = tmp_ / "lib";
        std::filesystem::create_directories(lib_ + "/circuits");
        make_folders();
        ASSERT_EQ(VyrAddLoadableFolder(lib_.c_str(), "lib"), 1);
        giCurrentFolder = NUMICONFOLDERS - 1;
    }
    void TearDown() override {
        VyrClearIconBox(guRootIcon, 1);
        close_directory_folders();
        editor_.close();
        DialogDriver::TearDown();
        editor_.forget_folders();
    }
    /* What a suite puts into the scratch directory before "lib" is added. */
    virtual void make_folders() {}
    /* An icon of the circuit over a fresh unit, with the label and, when
     * asked, a user dialog. */
    static unitptr icon_labelled(const char *label, bool user_dialog) {
        unitptr unit = void_unit(0, 0, VyrUnitOfIcon(guRootIcon));
        unitptr icon = icon_unit(100, 100, nullptr, nullptr, nullptr, unit, guRootIcon);
        VyrIcon_ *r = VyrIconRecord(icon);
        VyrSetIconLabel(label, icon);
        if (user_dialog) {
            r->layout = rux_strdup(kUserDialog);
            r->use_window = input_window(0, "Create_Unit: 10 10 300 100", kUserDialog, ROOT);
        }
        return icon;
    }

    EditorBuffers editor_;
    ruxtest::TempDir tmp_;
    std::string lib_;
};

} // namespace vyrtest

#endif
