/* The dialogs of Save and Clear run by a user: the quick save of an unnamed circuit, the alert of a save that failed, and Clear of all units keeping the circuit dialog. */
#include "dialog_driver.h" /* GoogleTest before Xlib */

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "load_save_fixture.h"
#include "icon_forms/screen_formats.h"
#include "windows/widgets/widgets_internal.h"

namespace {

// Runs the Save, Load, Clear and preference dialogs in a temporary working directory, with a
// driver that clicks while the test calls the command. The driver is started before the command,
// because it waits for a dialog that the command opens. What the driver sees is kept in variables
// of the test and compared after await, when the driver has finished. Saves use relative names, so
// their files land in the temporary directory and can be checked there.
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
        // Leaves the temporary directory first. ADD_FAILURE only records the problem, where an
        // ASSERT would return and skip the rest of the teardown.
        if (::chdir(cwd_) != 0) ADD_FAILURE() << "cannot return to " << cwd_;
        editor_.close();
        DialogDriver::TearDown();
        editor_.forget_folders();
    }
    /* With VYR_SCREENSHOTS set, the screen as the user sees it now. */
    static void shoot(const char *name) {
        const char *to = std::getenv("VYR_SCREENSHOTS");
        const char *display = std::getenv("DISPLAY");
        if (!to || !display) return;
        const std::string command = std::string("import -window root -display ") + display + " '" +
                                    to + "/" + name + ".png'";
        // A picture that cannot be taken is reported on stderr only and never fails the test.
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "no screenshot %s\n", name);
    }
    static int load(const std::string &file) {
        // The argument list takes writable char pointers, so the name is copied; the list ends
        // with a null pointer.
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
    VyrSetCircuitName("");
    *vyr::value_cell(save_, 0, 2) = 0; /* plain */
    *vyr::value_cell(save_, 0, 3) = 2; /* window positions only */
    rux_set_widgets(save_);
    auto driver = start([&] {
        until_viewable(save_);
        shoot("save_dialog");
        // An EXPECT, since gtest's ASSERT macros return without a value and cannot stand in a
        // driver that returns an int.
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

/* What a widget draws: a field's text without its outer blanks, a
 * button's current setting. */
std::string drawn(const widget_t *w) {
    // A widget without a text state is a button, whose text follows from its label and current
    // state.
    if (w == nullptr) return "(none)";
    if (w->textstate == nullptr) return rux::widgets::button_text(w->label, w->state).text;
    char buffer[512] = "";
    mktext(buffer, sizeof buffer, w->textstate);
    std::string s = buffer;
    const size_t a = s.find_first_not_of(' ');
    // For "  7 " the first and last non-blank are both at 2, so one character, "7", is cut out. A
    // field of blanks only has no such position and gives an empty string.
    return a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

TEST_F(FileDialogs, SaveAsShowsTheDataPlacementItUsesAndSeparateWritesTheDataFile) {
    ASSERT_NE(save_, nullptr);
    ASSERT_EQ(load(loops()), 1);
    vyr::set_text_of_field(save_, 1, "c");
    *vyr::value_cell(save_, 0, 2) = 0; /* plain, not gzip */
    rux_set_widgets(save_);
    // The same widget is watched through both openings of the dialog, so its state tells when a
    // click has taken effect.
    const widget_t *placement = widget(save_, 'b', 3);
    ASSERT_NE(placement, nullptr);
    std::string at_open, chosen;
    auto driver = start([&] {
        until_viewable(save_);
        at_open = drawn(placement);
        /* a click near the right edge steps forward: Same, then Separate */
        click(save_, placement, true);
        // Waits up to 3 seconds (300 times 10 ms) for the first click to reach state 0 before
        // clicking again. The second wait, for state 1, keeps the text from being read while the
        // old setting is still drawn.
        for (int i = 0; i < 300 && placement->state != 0; ++i) sleep_ms(10);
        click(save_, placement, true);
        for (int i = 0; i < 300 && placement->state != 1; ++i) sleep_ms(10);
        chosen = drawn(placement);
        shoot("save_as_dialog");
        click(save_, "Ok");
        return 0;
    });
    EXPECT_EQ(VyrCmdSave(nullptr, save_), 1);
    await(driver, "driver");
    EXPECT_EQ(at_open, "No file");
    EXPECT_EQ(chosen, "Separate *.rux file");
    EXPECT_EQ(*vyr::value_cell(save_, 0, 3), 1.0f);
    // The two names differ only in the case of their extension, so this needs a file system that
    // tells c.RUX from c.rux.
    const std::string circuit = ruxtest::read_file(dir_ / "c.RUX");
    const std::string data = ruxtest::read_file(dir_ / "c.rux");
    EXPECT_NE(circuit.find("BEGIN for_op"), std::string::npos);
    EXPECT_FALSE(data.empty()) << "the separate data file";

    std::string reopened;
    // Opens the dialog again without setting anything: the placement chosen before must be shown,
    // and Cancel must leave it in force.
    auto second = start([&] {
        until_viewable(save_);
        reopened = drawn(placement);
        click(save_, "Cancel");
        return 0;
    });
    EXPECT_EQ(VyrCmdSave(nullptr, save_), 0);
    await(second, "second");
    EXPECT_EQ(reopened, "Separate *.rux file");
    EXPECT_EQ(*vyr::value_cell(save_, 0, 3), 1.0f);
}

TEST_F(FileDialogs, LoadPrefsAndPlotDialogsShowTheirFilterStepCountsAndSizes) {
    // The driver reads as many widgets of the given letter as the row lists, starting at index 0,
    // so {"7", "1"} checks just the first two entries.
    struct Case {
        const char *format, *spec, *end;
        char letter;
        std::vector<std::string> shown; /* the texts of that kind of widget */
        int steps = 0;                   /* run steps put in force first, or 0 */
    } cases[] = {
        {pcQueryLoadWdwFmt, "Load 100 300 520 300", "Cancel", 't', {"*.RUX*"}},
        {gpcPrefs, "Prefs 115 300 498 240", "Ok", 'i', {"1", "1", "1", "1", "1", "5"}},
        {gpcPrefs, "Prefs 115 300 498 240", "Ok", 'i', {"7", "1"}, 7},
        {kPlotXyCreate, "Enter: 115 100 620 500", "Cancel", 'i', {"230", "200", "0", "0"}},
    };
    // Kept because a row with steps points guPrefs at its own dialog, which is removed at the end
    // of the pass.
    const unitptr prefs = guPrefs;
    for (const Case &c : cases) {
        unitptr d = input_window(0, c.spec, c.format, ROOT);
        ASSERT_NE(d, nullptr);
        if (c.steps) {
            // The preference calls work through guPrefs, so it must name this dialog before the 7
            // steps are put in force and shown in its first entry.
            guPrefs = d;
            giCurrentCircuit = 0;
            giPrefSteps = c.steps;
            VyrSetNewPrefs();
        }
        std::vector<std::string> seen;
        vyrtest::gPasses = 0;
        auto driver = start([&] {
            until_viewable(d);
            for (size_t k = 0; k < c.shown.size(); ++k) seen.push_back(drawn(widget(d, c.letter, k)));
            shoot(c.format == gpcPrefs ? "prefs_dialog" : c.letter == 't' ? "load_dialog" : "plot_xy_dialog");
            click(d, c.end);
            return 0;
        });
        ctrl_unit(W_OPEN, d);
        exec_unit(d);
        await(driver, "driver");
        EXPECT_EQ(seen, c.shown) << c.spec;
        if (c.steps) {
            VyrReadPrefs(); /* Ok keeps the steps shown */
            EXPECT_EQ(giPrefSteps, c.steps);
            // Must come before remove_unit, or guPrefs would be left pointing at a removed dialog.
            guPrefs = prefs;
        }
        remove_unit(d);
    }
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
    // The whole directory is checked, so a file left behind under another name would fail the test
    // too.
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(FileDialogs, AFailedSaveShowsTheAlert) {
    ASSERT_NE(save_, nullptr);
    // The directories in this name do not exist, so the file cannot be created. The driver then
    // has two dialogs to answer, the Save dialog and the alert.
    vyr::set_text_of_field(save_, 1, "no/such/dir/c");
    auto driver = start([&] {
        until_viewable(save_);
        click(save_, "Ok");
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
    // The failed save must not have created the missing directories on its way.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "no"));
}

TEST_F(FileDialogs, ClearOfAllUnitsWithKeepKeepsTheCircuitDialog) {
    ASSERT_EQ(load(loops()), 1);
    VyrIcon_ *r = VyrIconRecord(shown());
    unitptr vars = input_window(0, "Vars 10 10 300 100", " a %1f %n %[%d%lCancel %d%lOk%]", ROOT);
    // Any input window will do as the circuit dialog, as the test only compares the pointer
    // afterwards.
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
    // The circuit icon itself stays and only its contents go: no first unit is left, the name
    // falls back to "-", and the record still holds the dialog.
    EXPECT_EQ(shown()->first, nullptr);
    EXPECT_EQ(r->use_window, vars);
    EXPECT_STREQ(VyrGetCircuitName(), "-");
}

int open_descriptors() {
    int n = 0;
    // The iterator holds a descriptor of its own while it counts. Both calls include it, so their
    // results can still be compared.
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST_F(FileDialogs, WithEveryBufferInUseACancelledLoadChangesNothing) {
    // Fills the buffers from the last down to 0, so that buffer 0 is the current one when the
    // further load is tried.
    for (int n = VYR_CIRCUITS - 1; n >= 0; --n) {
        VyrSetCurrentCircuit(n);
        ASSERT_EQ(load(loops()), 1);
    }
    ASSERT_EQ(giCurrentCircuit, 0);
    // Counted after the loads, so a file left open by the cancelled load would show as a
    // difference.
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
    EXPECT_EQ(VyrCmdLoad(args, 0), 0);
    await(driver, "driver");
    EXPECT_EQ(giCurrentCircuit, 0);
    // Two icons and the old name show that loops.RUX is still in the current buffer and nothing of
    // one_container.RUX was added.
    EXPECT_EQ(getNumIconsInQueue(shown()), 2);
    EXPECT_STREQ(VyrGetCircuitName(), "loops.RUX");
    EXPECT_EQ(open_descriptors(), descriptors);
    // A cancelled load must not give up a buffer either: each one is still marked as not free.
    for (const VyrCircuitBuffer_ &b : gasCircuit) EXPECT_EQ(b.free_flag, 0);
}

} // namespace
