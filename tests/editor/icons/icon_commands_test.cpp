/* Icon command menus: the menu text of a command list, the commands (subunits, ctrl codes, the alert for none), generic values in user dialogs, dialog backups and the expansion of by-reference icons. */
#include "windows/drawing_fixture.h" /* GoogleTest before Xlib */

#include <cstdlib>
#include <cstring>
#include <string>

#include "circuit_files/circuit_files.h"
#include "dialog_variables/dialog_fields.h"
#include "editor.h"
#include "icons/icon_commands.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"
#include "wires/wires.h"

namespace {

// Runs an icon's commands, dialog values and expansion against a small tree that the fixture
// rebuilds for each test: an icon that sits in one unit and stands for another. Results are read
// from returned menu text, from two counters fed by callbacks hung on units, from the stderr of
// batch runs and from the diagnostics log. The counters and the unmodifiable and batch switches
// are global, so the fixture resets them around each test.
int gExecs = 0, gLastCtrl = 0;
int counting_exec(unitptr) { return ++gExecs, 0; }
int recording_ctrl(int code, unitptr) { return gLastCtrl = code, 0; }

// Takes over the malloc'ed text and frees it after copying. A null becomes "(null)", so a
// comparison fails readably instead of building a string from a null pointer.
std::string take(char *text) {
    std::string s = text ? text : "(null)";
    std::free(text);
    return s;
}

class IconCommands : public ruxtest::DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        host_ = void_unit(0, 0, ROOT);
        unit_ = void_unit(0, 0, ROOT);
        icon_ = icon_unit(0, 0, nullptr, nullptr, nullptr, unit_, host_);
        gExecs = gLastCtrl = 0;
    }
    void TearDown() override {
        // Runs even after a failed ASSERT, so a test that stopped halfway can't leave either
        // switch set for the next one.
        VyrMakeCircuitUnmodifyable(0);
        rux_set_batchmode(0);
        // The icon lives inside host_, so it goes while host_ still exists.
        RemoveUnit(icon_);
        remove_unit(host_);
        DrawingTest::TearDown();
    }
    /* What an alert in a batch run wrote. */
    template <class Run>
    static std::string alert_of(Run run) {
        // Batch mode has to be on before run() so that the alert lands in the captured stderr.
        rux_set_batchmode(1);
        testing::internal::CaptureStderr();
        run();
        std::string text = testing::internal::GetCapturedStderr();
        rux_set_batchmode(0);
        return text;
    }
    unitptr host_ = nullptr, unit_ = nullptr, icon_ = nullptr;
};

TEST_F(IconCommands, TheMenuTextDropsLineBreaksAndInAnUnmodifiableCircuitDefineAndName) {
    EXPECT_EQ(take(VyrMakeCommandMenu(icon_)), "Adapt,Define,Name,Save,Load,Misc");
    VyrMakeCircuitUnmodifyable(1);
    // Define and Name go as one piece while the commas around them stay, which leaves an empty
    // second entry: "Adapt," followed by ",Save".
    EXPECT_EQ(take(VyrMakeCommandMenu(icon_)), "Adapt,,Save,Load,Misc");
    // Lifted before the next list, which would otherwise lose its Define and Name too.
    VyrMakeCircuitUnmodifyable(0);
    VyrSetIconCommands("step,\nDefine,Name,\nMisc", icon_);
    EXPECT_EQ(take(VyrMakeCommandMenu(icon_)), "step,Define,Name,Misc");
}

TEST_F(IconCommands, CommandsRunSubunitsThenCtrlCodesElseAlert) {
    // The subunit hangs under unit_, the unit the icon stands for, not under the icon itself.
    unitptr step = primitive_unit(0, 0, unit_);
    rux_name_unit("step", step);
    step->exec = counting_exec;
    unit_->ctrl = recording_ctrl;
    VyrExecuteCommand(":::step", icon_);
    EXPECT_EQ(gExecs, 1) << "leading colons are passed over";
    VyrExecuteCommand("I_ZERO", icon_);
    EXPECT_EQ(gLastCtrl, I_ZERO) << "a ctrl mode name";
    EXPECT_EQ(VyrTryPredefinedCommand("nothing", icon_), 0);

    const std::string alert = alert_of([&] { VyrExecuteCommand("bogus", icon_); });
    EXPECT_NE(alert.find(" Unable to carry out command \"bogus\": \n Icon contains no subunit with that name! \n"),
              std::string::npos)
        << alert;
    /* Define in an unmodifiable circuit is no predefined command */
    VyrMakeCircuitUnmodifyable(1);
    EXPECT_NE(alert_of([&] { VyrExecuteCommand("Define", icon_); }).find("command \"Define\""), std::string::npos);
    // Still 1 from ":::step": neither the ctrl code nor the failed commands ran the subunit.
    EXPECT_EQ(gExecs, 1);
}

TEST_F(IconCommands, GenericValuesFillEntriesOfTheirType) {
    // Entries count from 0 and skip line breaks and labels: %5i is @0, %b @1, %s @2, %10t @3, %5f
    // @4 and %10A @5. Nothing answers to @9.
    unitptr dialog = input_window(0, "User 10 10 300 160",
                                  " %5i %n %b%lon %n %s %n %10t %n %5f %n %10A %n "
                                  "%[%0:1:0:10d%l`Cancel%d%l`Ok%]",
                                  ROOT);
    ASSERT_NE(dialog, nullptr);
    struct Case {
        int entry;
        const char *text;
        // Expected return value: 1 if the entry took the text, 0 if it was refused.
        int stored;
        const char *message; /* a part of the warning, "" for none */
    } cases[] = {
        {0, "12", 1, ""},
        {0, "1.5", 0, "wrong type of var @0 - int value expected!"},
        {1, "1.5", 0, "wrong type of var @1 - 0/1 value for button expected!"},
        {1, "1", 1, ""},
        {2, "0.25", 1, ""},
        {2, "abc", 0, "wrong type of var @2 - float value for button expected!"},
        {3, "some text", 1, ""},
        {4, "2.5e1", 1, ""},
        {4, "x", 0, "wrong type of var @4 - float value expected!"},
        {5, "a", 0, "illegal field type for var @5!"},
        {9, "1", 0, "ignoring command line var @9 - no suitable entry defined!"},
    };
    // The cases share one dialog and their order matters: "12" comes before the refused "1.5", so
    // the checks after the loop also show that a refusal leaves the earlier value alone.
    for (const Case &c : cases) {
        clear_diag();
        EXPECT_EQ(MkUserWdwEntry(dialog, c.entry, c.text), c.stored) << c.entry << " " << c.text;
        if (*c.message)
            EXPECT_NE(diag().find(c.message), std::string::npos) << diag();
        else
            EXPECT_EQ(diag(), "") << c.entry;
    }
    // Text fields count from 1 and skip the button and the %s entry, so entry @3 is text field 2
    // and @4 is text field 3. Value cells count from 0.
    EXPECT_STREQ(vyr::text_of_field(dialog, 1), "12");
    EXPECT_EQ(*vyr::value_cell(dialog, 0, 1), 1.0f) << "the button took 1, not 1.5";
    EXPECT_EQ(*vyr::value_cell(dialog, 0, 2), 0.25f);
    EXPECT_STREQ(vyr::text_of_field(dialog, 2), "some text");
    EXPECT_STREQ(vyr::text_of_field(dialog, 3), "2.5e1");
    clear_diag();
    EXPECT_EQ(MkUserWdwEntry(nullptr, 3, "1"), 0);
    EXPECT_NE(diag().find("ignoring command line var @3 - no user dialog window defined!"), std::string::npos);
    remove_unit(dialog);
}

TEST_F(IconCommands, BackupsRestoreTheDialogsValues) {
    VyrIcon_ *r = VyrIconRecord(icon_);
    const char *layout = " %5i %n %[%0:1:0:10d%l`Cancel%d%l`Ok%]";
    r->layout = rux_strdup(layout);
    r->use_window = input_window(0, "Create_Unit 10 10 200 80", layout, ROOT);
    ASSERT_NE(r->use_window, nullptr);
    // The number is held twice, as the field's text and as a float cell; both are set, and later
    // spoiled, to show that a backup covers both.
    vyr::set_text_of_field(r->use_window, 1, "7");
    *vyr::value_cell(r->use_window, 0, 0) = 7;
    unitptr places[3];
    // One slot per dialog kind, in the order creation, configuration, use; a slot stays null where
    // the icon has no such dialog.
    BufferVarsOf(icon_, places);
    EXPECT_EQ(places[0], nullptr) << "no creation dialog";
    EXPECT_EQ(places[1], nullptr) << "no configuration dialog";
    ASSERT_NE(places[2], nullptr);
    vyr::set_text_of_field(r->use_window, 1, "99");
    *vyr::value_cell(r->use_window, 0, 0) = 99;
    // Restoring also nulls the slot, so a backup serves once.
    UnbufferVarsOf(icon_, places);
    EXPECT_STREQ(vyr::text_of_field(r->use_window, 1), "7");
    EXPECT_EQ(*vyr::value_cell(r->use_window, 0, 0), 7);
    EXPECT_EQ(places[2], nullptr);

    EXPECT_EQ(puBufferVarsOfSubiconsOf(icon_), nullptr) << "no sub-icon";
    // Called on the host, whose only sub-icon is icon_; index 2 is therefore that icon's use
    // dialog.
    unitptr *all = puBufferVarsOfSubiconsOf(host_);
    ASSERT_NE(all, nullptr);
    EXPECT_NE(all[2], nullptr);
    vyr::set_text_of_field(r->use_window, 1, "5");
    UnbufferVarsOfSubiconsOf(host_, all);
    EXPECT_STREQ(vyr::text_of_field(r->use_window, 1), "7");
    remove_unit(r->use_window);
    // Cleared so that the icon's removal in TearDown doesn't find a pointer to the removed window.
    r->use_window = nullptr;
}

TEST_F(IconCommands, ExpandingAByReferenceIconDropsExactlyOneVersionPrefix) {
    const char *listed = "Version 1.2,Adapt,Define,Name,Save,Load,Misc";
    EXPECT_EQ(VyrTestDefaultCommands(listed), 0) << "a prefixed list is always written";
    // Nested in icon_, to tell a plain expansion (0) from a recursive one (1).
    unitptr inner = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), icon_);
    for (unitptr i : {icon_, inner}) {
        VyrIcon_ *r = VyrIconRecord(i);
        r->flags |= VYR_ICON_BY_REF;
        r->origin = rux_strdup("cell folder 1.0 2.1");
        VyrSetIconCommands(listed, i);
    }
    VyrExpandByReferenceDefinition(icon_, 0);
    EXPECT_STREQ(VyrIconRecord(icon_)->commands, "Adapt,Define,Name,Save,Load,Misc");
    EXPECT_EQ(VyrIconRecord(icon_)->origin, nullptr);
    EXPECT_EQ(VyrIconRecord(icon_)->flags & VYR_ICON_BY_REF, 0);
    EXPECT_STREQ(VyrIconRecord(inner)->commands, listed) << "not recursive";
    // icon_ is no longer by reference here, yet the recursion still reaches inner through it.
    VyrExpandByReferenceDefinition(icon_, 1);
    EXPECT_STREQ(VyrIconRecord(inner)->commands, "Adapt,Define,Name,Save,Load,Misc");
    // With the prefix gone, "Adapt" is now the first entry and must survive: only a version entry
    // is dropped, not whatever comes first.
    VyrExpandByReferenceDefinition(icon_, 1);
    EXPECT_STREQ(VyrIconRecord(icon_)->commands, "Adapt,Define,Name,Save,Load,Misc") << "a second time changes nothing";
}

} // namespace
