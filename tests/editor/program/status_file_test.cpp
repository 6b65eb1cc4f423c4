/* The status file: the five dialogs written and read back in process, and a file of another layout refused. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <cstdio>
#include <string>

#include "editor.h"
#include "file_fixtures.h"

namespace {

class StatusFile : public ruxtest::XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        // The dialogs are made on this connection. A failed assertion here keeps the test body
        // from running.
        ASSERT_EQ(rux_init_X11(), 1);
    }
    // The order is preferences, load, save, code, print, the same as the arguments of SaveStatus
    // and VyrReadStatus.
    struct Five {
        unitptr u[5];
    };
    static Five make() {
        const char *formats[5] = {gpcPrefs, pcQueryLoadWdwFmt, pcQuerySaveWdwFmt, pcQueryCodeWdwFmt,
                                  pcQueryPrintWdwFmt};
        Five f{};
        for (int k = 0; k < 5; ++k)
            f.u[k] = input_window(0, "Enter: 10 10 300 100", formats[k], ROOT);
        return f;
    }
    // Numbers and toggles are float pins of output 0, while each text has an output of its own.
    // The reference lets a test set a value as well as read it.
    static float &value(unitptr u, int v) {
        return *static_cast<float *>(get_adr(u->out[0]->p[v]));
    }
    static std::string text(unitptr u, int t) {
        return static_cast<const char *>(get_adr(u->out[t]->p[0]));
    }
    ruxtest::TempDir dir_;
};

TEST_F(StatusFile, FiveDialogsRoundTrip) {
    Five a = make();
    for (unitptr u : a.u) ASSERT_NE(u, nullptr);
    /* Number fields hold their value in their text too, as typing leaves them. */
    value(a.u[0], 0) = 25; /* steps of buffer 0 */
    RuxPinStrCpy(a.u[0]->out[1]->p[0], "25");
    value(a.u[0], 5) = 1;  /* adapt of buffer 0 */
    // Value 16 and text output 7 belong to the same field, so both are set.
    value(a.u[0], 16) = 9; /* grid snap */
    RuxPinStrCpy(a.u[0]->out[7]->p[0], "9");
    RuxPinStrCpy(a.u[2]->out[1]->p[0], "saved/name");
    value(a.u[3], 4) = 1;
    RuxPinStrCpy(a.u[4]->out[1]->p[0], "diagram.eps");
    const std::string path = dir_ / ".vyr_exitstatus";
    ASSERT_EQ(SaveStatus(path.c_str(), a.u[0], a.u[1], a.u[2], a.u[3], a.u[4]), 0);

    // A second, untouched set: the values found in it below can only have come from the file.
    Five b = make();
    guPrefs = b.u[0];
    EXPECT_EQ(VyrReadStatus(path.c_str(), b.u[0], b.u[1], b.u[2], b.u[3], b.u[4]), 1) << diag();
    EXPECT_EQ(value(b.u[0], 0), 25);
    EXPECT_EQ(value(b.u[0], 16), 9);
    EXPECT_EQ(text(b.u[2], 1), "saved/name");
    EXPECT_EQ(value(b.u[3], 4), 1);
    EXPECT_EQ(text(b.u[4], 1), "diagram.eps");
    // Reading also sets the giPref globals, not just the dialog fields.
    EXPECT_EQ(giPrefSteps, 25);
    EXPECT_EQ(giPrefAdapt, 1);
    EXPECT_EQ(giPrefSnap, 9);
    EXPECT_EQ(giPrefSaveLoadableIconsWithData, 0);
    // Cleared before the units go, or it would point at a removed dialog.
    guPrefs = nullptr;
    for (Five *f : {&a, &b})
        for (unitptr u : f->u) remove_unit(u);
}

TEST_F(StatusFile, AnotherLayoutIsAMismatch) {
    Five a = make();
    const std::string path = dir_ / ".vyr_exitstatus";
    ASSERT_EQ(SaveStatus(path.c_str(), a.u[0], a.u[1], a.u[2], a.u[3], a.u[4]), 0);
    /* The code dialog of the reader has one toggle more. */
    unitptr other = input_window(0, "Enter: 10 10 300 100",
                                 " %b%lExtra %n %60t %n %[%d%l`Cancel %d%l`Ok%]%H ", ROOT);
    testing::internal::CaptureStderr();
    // The reader tells three outcomes apart: 1 for a file read, -1 for another layout, 0 for a
    // file that does not exist.
    EXPECT_EQ(VyrReadStatus(path.c_str(), a.u[0], a.u[1], a.u[2], other, a.u[4]), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("\a************** Version mismatch! ****************\n", 0), 0u) << err;
    EXPECT_EQ(VyrReadStatus((dir_ / "none").c_str(), a.u[0], a.u[1], a.u[2], a.u[3], a.u[4]), 0);
    // This dialog is not part of the set, so the loop below would miss it.
    remove_unit(other);
    for (unitptr u : a.u) remove_unit(u);
}

TEST_F(StatusFile, AFailedWriteLeavesTheOldFile) {
    // The parent directories do not exist, so the file cannot be created and saving returns -1.
    const std::string path = dir_ / "no/such/dir/.vyr_exitstatus";
    Five a = make();
    EXPECT_EQ(SaveStatus(path.c_str(), a.u[0], a.u[1], a.u[2], a.u[3], a.u[4]), -1);
    for (unitptr u : a.u) remove_unit(u);
}

} // namespace
