/* The dialogs of Save and Clear run by a user: the quick save of an unnamed circuit, the alert of a save that failed, and Clear of all units keeping the circuit dialog. */
#include "dialog_driver.h" /* GoogleTest before Xlib */

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "load_save_fixture.h"

namespace {

// Each test starts a driver that plays the user and then makes the blocking command call itself.
// The scratch directory is the working directory meanwhile, so a relative file name typed or
// offered in a dialog ends up there.
class FileDialogs : public vyrtest::DialogDriver {
protected:
    void SetUp() override {
        DialogDriver::SetUp();
        editor_.open();
        ASSERT_TRUE(::getcwd(cwd_, sizeof cwd_));
        ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
        save_ = input_window(0, "Save 100 300 500 300", pcQuerySaveWdwFmt, ROOT);
    }
    void TearDown() override {
        // ADD_FAILURE records the error without returning, so the editor and the display are still
        // closed.
        if (::chdir(cwd_) != 0) ADD_FAILURE() << "cannot return to " << cwd_;
        editor_.close();
        DialogDriver::TearDown();
        editor_.forget_folders();
    }
    /* With VYR_SCREENSHOTS set, the screen as the user sees it now. */
    static void shoot(const char *name) {
        const char *to = std::getenv("VYR_SCREENSHOTS");
        const char *display = std::getenv("DISPLAY");
        // Pictures are optional: without a target directory or a display nothing is run, and a
        // failed import is only reported on stderr, never as a test failure.
        if (!to || !display) return;
        const std::string command = std::string("import -window root -display ") + display + " '" +
                                    to + "/" + name + ".png'";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "no screenshot %s\n", name);
    }
    static int load(const std::string &file) {
        // The argument list holds writable char pointers, so the name is copied into a local
        // string that outlives the call.
        std::string spec = file;
        char *args[] = {spec.data(), nullptr};
        return VyrCmdLoad(args, 8 | 2);
    }
    static unitptr shown() { return gasIconWdw[VYR_CIRCUIT_ROW].icon; }

    ruxtest::TempDir dir_;
    char cwd_[4096] = "";
    unitptr save_ = nullptr;
    vyrtest::EditorBuffers editor_;
};

std::string loops() { return std::string(RUX_TEST_DATA) + "/circuits/loops.RUX"; }

TEST_F(FileDialogs, QuickSaveOfAnUnnamedCircuitWritesCircuitRUX) {
    ASSERT_NE(save_, nullptr);
    ASSERT_EQ(load(loops()), 1);
    // Loading names the circuit after its file, so the name is emptied to make it an unnamed one.
    VyrSetCircuitName("");
    *vyr::value_cell(save_, 0, 2) = 0; /* plain */
    *vyr::value_cell(save_, 0, 3) = 2; /* window positions only */
    rux_set_widgets(save_);
    // The driver has to be started before VyrCmdSave, which returns only once the dialog has been
    // answered.
    auto driver = start([&] {
        until_viewable(save_);
        shoot("save_dialog");
        // The entry offers the bare name; the save adds the extension, so "circuit" becomes
        // circuit.RUX both on disk and as the circuit's name.
        EXPECT_EQ(text(save_, 2), "circuit");
        click(save_, "Save");
        return 0;
    });
    EXPECT_EQ(VyrCmdSave(nullptr, save_), 1);
    await(driver, "driver");
    EXPECT_FALSE(rux_input_window_is_open(save_));
    const std::string text = ruxtest::read_file(dir_ / "circuit.RUX");
    EXPECT_NE(text.find("BEGIN for_op"), std::string::npos);
    EXPECT_NE(text.find(VYR_BGN_OF_POSINFO), std::string::npos) << text;
    EXPECT_STREQ(VyrGetCircuitName(), "circuit.RUX");
}

TEST_F(FileDialogs, CancelWritesNothing) {
    ASSERT_NE(save_, nullptr);
    auto driver = start([&] {
        until_viewable(save_);
        click(save_, "Cancel");
        return 0;
    });
    EXPECT_EQ(VyrCmdSave(nullptr, save_), 0);
    await(driver, "driver");
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(FileDialogs, AFailedSaveShowsTheAlert) {
    ASSERT_NE(save_, nullptr);
    // The directories do not exist below the scratch directory, so creating the file fails.
    vyr::set_text_of_field(save_, 1, "no/such/dir/c");
    auto driver = start([&] {
        until_viewable(save_);
        click(save_, "Ok");
        // The alert comes up only during the save, so it is looked up by a part of its text.
        unitptr alert = dialog_with("unable to create");
        EXPECT_NE(alert, nullptr);
        if (!alert) return 0;
        until_viewable(alert);
        shoot("save_alert");
        click(alert, "OK");
        return 0;
    });
    EXPECT_EQ(VyrCmdSave(nullptr, save_), 0);
    await(driver, "driver");
    // The failed save must not have made the missing directories either.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "no"));
}

TEST_F(FileDialogs, ClearOfAllUnitsWithKeepKeepsTheCircuitDialog) {
    ASSERT_EQ(load(loops()), 1);
    VyrIcon_ *r = VyrIconRecord(shown());
    unitptr vars = input_window(0, "Vars 10 10 300 100", " a %1f %n %[%d%lCancel %d%lOk%]", ROOT);
    // The circuit's record gets a dialog of its own, so that the test can see whether Clear leaves
    // the pointer alone.
    r->use_window = vars;
    auto driver = start([&] {
        unitptr box = dialog_with("Delete");
        EXPECT_NE(box, nullptr);
        if (!box) return 0;
        until_viewable(box);
        flip(box); /* selected -> all; definitions stay kept */
        shoot("clear_dialog");
        click(box, "Ok");
        return 0;
    });
    EXPECT_EQ(VyrCmdClear(0), 1);
    await(driver, "driver");
    EXPECT_EQ(shown()->first, nullptr);
    EXPECT_EQ(r->use_window, vars);
    EXPECT_STREQ(VyrGetCircuitName(), "-");
}

// The count includes the descriptor the iteration itself holds open; as that is so in every call,
// two counts can still be compared.
int open_descriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST_F(FileDialogs, WithEveryBufferInUseACancelledLoadChangesNothing) {
    // Counting down leaves buffer 0 current at the end, with every buffer holding a circuit.
    for (int n = VYR_CIRCUITS - 1; n >= 0; --n) {
        VyrSetCurrentCircuit(n);
        ASSERT_EQ(load(loops()), 1);
    }
    ASSERT_EQ(giCurrentCircuit, 0);
    const int descriptors = open_descriptors();
    auto driver = start([&] {
        unitptr box = dialog_with("All available circuit buffers in use!");
        EXPECT_NE(box, nullptr);
        if (!box) return 0;
        until_viewable(box);
        shoot("buffers_in_use");
        click(box, "Cancel");
        return 0;
    });
    std::string spec = std::string(RUX_TEST_DATA) + "/circuits/one_container.RUX";
    char *args[] = {spec.data(), nullptr};
    // Unlike the helper's 8 | 2, flags of 0 make the load look for a free buffer, and with none
    // left it asks the user.
    EXPECT_EQ(VyrCmdLoad(args, 0), 0);
    await(driver, "driver");
    EXPECT_EQ(giCurrentCircuit, 0);
    // Two icons and the old name show that loops.RUX is still the circuit in the buffer.
    EXPECT_EQ(getNumIconsInQueue(shown()), 2);
    EXPECT_STREQ(VyrGetCircuitName(), "loops.RUX");
    // An equal count means the cancelled load left no file open.
    EXPECT_EQ(open_descriptors(), descriptors);
    for (const VyrCircuitBuffer_ &b : gasCircuit) EXPECT_EQ(b.free_flag, 0);
}

} // namespace
