/* Operations on the selected icon in a circuit window on the test's Xvfb (the key commands with one or two icons selected, execute, ignore, dummy icons), and the copying of virtual-method bindings between class units. */
#include "icon_window_fixture.h" /* GoogleTest before Xlib */

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "circuit_files/circuit_files.h"
#include "editor.h"
#include "icons/icon_commands.h"
#include "icons/icons.h"
#include "unit_fixture.h"

namespace {

// Runs the key commands on two icons whose units and shared definition are rigged with counting
// callbacks. A test selects icons, calls a command and then reads the counters, the unit flags or
// the window's current icon to see what happened. The counters are globals because the callbacks
// are plain function pointers, and SetUp resets gExecs and gConfigured. The second fixture uses no
// window: it builds two containers of virtual methods and checks which bindings are copied from
// one to the other.
int gExecs = 0, gConfigured = 0;
uint32_t gFlagsSeen = 0;
int counting_exec(unitptr u) {
    // The flags are recorded during the run because the execute command puts them back afterwards,
    // when a change could no longer be seen.
    gFlagsSeen = u->flags;
    return ++gExecs, 0;
}
int counting_configure(int, int, RuxIconDef_ *, unitptr) { return ++gConfigured, 0; }

class SelectedIcon : public vyrtest::IconWindowTest<400, 300> {
protected:
    void SetUp() override {
        SetUpRow(VYR_CIRCUIT_ROW);
        rux_winset(id_);
        gExecs = gConfigured = 0;
        def_.configure = counting_configure;
        a_ = add_icon(20, 100, {"s1"}, {"s1"});
        b_ = add_icon(150, 100, {"s1"}, {"s1"});
        // Both parts are needed: an icon without a definition is not executed at all, and the
        // replaced exec makes a run countable.
        for (unitptr i : {a_, b_}) {
            VyrIconRecord(i)->def = &def_;
            VyrUnitOfIcon(i)->exec = counting_exec;
        }
        alarm(90); /* a dialog opened by mistake fails the test instead of hanging it */
    }
    void TearDown() override {
        // Cancels the pending alarm, which would otherwise end the whole test program during some
        // later test.
        alarm(0);
        // def_ belongs to the fixture and has no runtime part, so the records let go of it before
        // the base class tears down.
        for (unitptr i : {a_, b_}) VyrIconRecord(i)->def = nullptr;
        guSelectedIcon = nullptr;
        IconWindowTest::TearDown();
    }
    RuxIconDef_ def_{};
    unitptr a_ = nullptr, b_ = nullptr;
};

TEST_F(SelectedIcon, WithTwoIconsSelectedTheKeyCommandsDoNothing) {
    VyrSelectIcon(a_);
    VyrSelectIcon(b_);
    // Taken after the selection, so that only an effect of the four commands can make the later
    // comparison fail.
    unitptr shown = gasIconWdw[VYR_CIRCUIT_ROW].icon;
    VyrExecuteSelectedIcon();
    VyrModifySelectedIcon();
    VyrOpenSelectedIcon();
    VyrParametersForSelectedIcon();
    EXPECT_EQ(gExecs, 0);
    EXPECT_EQ(gConfigured, 0);
    EXPECT_EQ(gasIconWdw[VYR_CIRCUIT_ROW].icon, shown) << "nothing was opened";
}

TEST_F(SelectedIcon, ExecuteRunsAUnitMarkedToSkipOnceAndKeepsItsFlags) {
    VyrSelectIcon(a_);
    unitptr u = VyrUnitOfIcon(a_);
    u->flags |= UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT;
    // Includes both skip marks, so the comparison after the run shows that they were restored and
    // that no other flag changed.
    const uint32_t before = u->flags;
    VyrExecuteSelectedIcon();
    EXPECT_EQ(gExecs, 1);
    EXPECT_EQ(gFlagsSeen & UNIT_SKIP_EXEC, 0u) << "the mark was off while it ran";
    EXPECT_EQ(u->flags, before);
    EXPECT_EQ(TRACE_ON, 0);

    /* an icon without a definition may not be modified, nor executed */
    VyrIconRecord(a_)->def = nullptr;
    // The count stays at 1 from the first run; a second execution would make it 2.
    VyrExecuteSelectedIcon();
    EXPECT_EQ(gExecs, 1);
}

TEST_F(SelectedIcon, IgnoringTwiceRestoresTheUnits) {
    VyrSelectIcon(a_);
    VyrNumSelectedIcons(box_);
    unitptr ua = VyrUnitOfIcon(a_), ub = VyrUnitOfIcon(b_);
    const uint32_t fa = ua->flags, fb = ub->flags;
    VyrToggleIgnoreSelectedIcons();
    // Comparing the whole word shows that UNIT_DISABLED was added and no other flag was touched.
    EXPECT_EQ(ua->flags, fa | UNIT_DISABLED);
    EXPECT_EQ(ub->flags, fb) << "not selected";
    VyrToggleIgnoreSelectedIcons();
    EXPECT_EQ(ua->flags, fa);

    guSelectedIcon = nullptr;
    // The flags equal fa at this point, so a toggle that still took effect would set UNIT_DISABLED
    // again.
    VyrToggleIgnoreSelectedIcons();
    EXPECT_EQ(ua->flags, fa) << "without a selected icon nothing changes";
}

TEST_F(SelectedIcon, ADummyIconIsNotModifiedAndSaysWhy) {
    const std::string block = "LABEL: ghost\nINTERFACE: {s1}{s1}\n-----\n";
    // The stream reads straight from the string's memory, so `block` must live until fclose. Mode
    // "r" means that the buffer is not written, which is why the const can be cast away.
    FILE *stream = fmemopen(const_cast<char *>(block.data()), block.size(), "r");
    unitptr dummy = dummy_icon(stream, 250, 100, "Ghost", "nowhere", "1.0", "1.0", box_);
    std::fclose(stream);
    ASSERT_NE(dummy, nullptr) << diag();
    // The hook is global and is put back below. The assertion comes before the change, so an early
    // return there leaves the hook as it was.
    auto *saved_hook = gpVyrIsDummyIcon;
    gpVyrIsDummyIcon = isDummyIcon;
    unitptr unit = VyrUnitOfIcon(dummy);
    rux_set_batchmode(1);
    testing::internal::CaptureStderr();
    ModifySelectedIcon(dummy);
    const std::string said = testing::internal::GetCapturedStderr();
    rux_set_batchmode(0);
    gpVyrIsDummyIcon = saved_hook;
    EXPECT_NE(said.find("dummy substitute for unavailable unit"), std::string::npos) << said;
    EXPECT_NE(said.find("[cannot be modified]"), std::string::npos) << said;
    EXPECT_EQ(VyrUnitOfIcon(dummy), unit);
}

class MethodBindings : public ruxtest::UnitTest {
protected:
    static unitptr method(const char *path, unitptr host) {
        return virtual_method(path, nullptr, nullptr, nullptr, "", host);
    }
};

TEST_F(MethodBindings, CopyingPairsSubunitsByPositionAndPassesOverDisabledTargets) {
    unitptr from = container({}, {}), to = container({}, {});
    // Export has to be indicated for a container to give bindings; the unmarked container at the
    // end of this test gives none.
    rux_indicate_export_of_methods(from);
    rux_indicate_export_of_methods(to);
    // Positions decide the pairs: impl1 with x, the no_op with y, impl3 with z, and container k
    // with k2, inside which "deep" meets "q".
    method("impl1", from);
    no_op(0, from);
    method("impl3", from);
    unitptr k = container({}, {}, from);
    rux_indicate_export_of_methods(k);
    method("deep", k);

    unitptr w1 = method("x", to), w2 = method("y", to), w3 = method("z", to);
    w3->flags |= UNIT_DISABLED;
    unitptr k2 = container({}, {}, to);
    rux_indicate_export_of_methods(k2);
    unitptr w4 = method("q", k2);
    ASSERT_NE(w4, nullptr);

    VyrCopyParametersForVirtualMethods(from, to);
    EXPECT_STREQ(rux_get_name_of_virtual_method(w1), "impl1");
    EXPECT_STREQ(rux_get_name_of_virtual_method(w2), "y") << "paired with the no_op";
    EXPECT_STREQ(rux_get_name_of_virtual_method(w3), "z") << "a disabled target keeps its binding";
    EXPECT_STREQ(rux_get_name_of_virtual_method(w4), "deep") << "the walk goes into both containers";

    /* a unit that exports no methods gives no bindings */
    unitptr plain = container({}, {});
    method("other", plain);
    VyrCopyParametersForVirtualMethods(plain, to);
    // Had the unmarked container been used, its first method would have changed this name to
    // "other".
    EXPECT_STREQ(rux_get_name_of_virtual_method(w1), "impl1");
    remove_unit(plain);
    remove_unit(from);
    remove_unit(to);
}

} // namespace
