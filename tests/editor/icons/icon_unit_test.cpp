/* The icon unit for given units: its record, position pins, refusal of a
 * bad host, removal clearing the editor's references, the circuit root
 * left alone, and ctrl codes forwarded or kept back. */
#include <gtest/gtest.h>

#include <cstring>

#include "editor.h"
#include "icons/icons.h"
#include "unit_fixture.h"

namespace {

/* A unit that counts the ctrl codes that reach it. */
int gLastCode = 12345;
// The counters are file globals because `ctrl` is a plain function pointer and can carry no state
// of its own. SetUp resets them, since they outlive a single test.
int gCalls = 0;
int counting_ctrl(int code, unitptr) {
    gLastCode = code;
    ++gCalls;
    // 77 differs from the 0 that ctrl_icon_unit gives for codes it keeps back, so a test can tell
    // that the answer came from the unit.
    return 77;
}

// Each test gets an empty container under ROOT as the icon root. Units made directly under ROOT
// are not inside it, so a test that expects one to survive its icon has to remove that unit
// itself.
class IconUnit : public ruxtest::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        guIconRoot = void_unit(0, 0, ROOT);
        guSelectedIcon = guHighlightedIcon = guCurrentVarIcon = guSourceIconForCopy = nullptr;
        gLastCode = 12345;
        gCalls = 0;
    }
    void TearDown() override {
        // Several tests leave their icons in the root, and these go with it here. The pointer is
        // cleared afterwards so that it doesn't name a removed unit.
        remove_unit(guIconRoot);
        guIconRoot = nullptr;
        guCircuitRoot = nullptr;
        UnitTest::TearDown();
    }
    // A null host is replaced by guIconRoot, so this helper can't be used to test a null host;
    // that test calls icon_unit directly.
    static unitptr icon_of(unitptr unit, int x = 0, int y = 0, unitptr host = nullptr) {
        return icon_unit(x, y, nullptr, nullptr, nullptr, unit, host ? host : guIconRoot);
    }
};

TEST_F(IconUnit, GivenUnitGetsRecordPositionAndNoSerial) {
    unitptr u_ = unit({"s1"}, {"s1"});
    unitptr icon = icon_of(u_, 30, 140);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(isIconUnit(icon));
    EXPECT_FALSE(isIconUnit(u_));
    EXPECT_EQ(icon->host, guIconRoot);
    // Nine characters are the length of "icon_unit", so only the prefix is compared and any suffix
    // in the name is accepted.
    EXPECT_EQ(std::strncmp(icon->name, "icon_unit", 9), 0) << icon->name;
    EXPECT_EQ(icon->ninp, 0);
    ASSERT_EQ(icon->nout, 1);
    EXPECT_EQ(icon->out[0]->np, 2);
    EXPECT_FLOAT_EQ(VyrIconX(icon), 30.0f);
    EXPECT_FLOAT_EQ(VyrIconY(icon), 140.0f);
    VyrIcon_ *r = VyrIconRecord(icon);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->unit, u_);
    EXPECT_EQ(VyrUnitOfIcon(icon), u_);
    EXPECT_EQ(r->serial, -1);
    EXPECT_EQ(r->def, nullptr);
    EXPECT_STREQ(r->commands, "Adapt,Define,Name,Save,Load,Misc");
    EXPECT_STREQ(r->src1, "");
    EXPECT_STREQ(r->save_data_file, "");
    EXPECT_EQ(icon->nvq, 1); /* the record's address is the queue's one block */
    remove_unit(icon);
}

TEST_F(IconUnit, InvalidHostIsReportedAndLeavesNothing) {
    unitptr u_ = unit({}, {"s1"});
    def_unittype stranger{}; /* a record that is no unit: its self word is not its address */
    unitptr host = &stranger;
    // The count is taken before the refused call, so an icon added despite the null result would
    // show up as a difference.
    const int before = getNumIconsInQueue(guIconRoot);
    EXPECT_EQ(icon_unit(0, 0, nullptr, nullptr, nullptr, u_, host), nullptr);
    EXPECT_NE(diag().find("icon_unit"), std::string::npos) << diag();
    EXPECT_EQ(getNumIconsInQueue(guIconRoot), before);
    EXPECT_EQ(icon_unit(0, 0, nullptr, nullptr, nullptr, u_, nullptr), nullptr);
}

TEST_F(IconUnit, UnknownIconNamesAreWarnedAndGiveNoIcon) {
    struct Case {
        const char *name, *expect;
    } cases[] = {{"no_such_kind", "Unavailable icon type"}, {"AREA:", "BOUNDING_AREA:"}};
    for (const Case &c : cases) {
        // Without this, the message of the previous case would still be in the text and could
        // satisfy the search.
        clear_diag();
        EXPECT_EQ(icon_unit(0, 0, c.name, nullptr, nullptr, nullptr, guIconRoot), nullptr);
        EXPECT_NE(diag().find(c.expect), std::string::npos) << c.name << ": " << diag();
    }
    EXPECT_EQ(guIconRoot->first, nullptr);
}

TEST_F(IconUnit, WithoutUnitNoIconStays) {
    EXPECT_EQ(icon_of(nullptr), nullptr);
    EXPECT_EQ(guIconRoot->first, nullptr);
}

TEST_F(IconUnit, RemovalClearsEditorReferencesAndTheUnit) {
    unitptr keep = icon_of(unit({}, {"s1"}));
    unitptr gone = icon_of(unit({}, {"s1"}), 100, 0);
    // All four references name the same icon, so one removal has to clear every one of them.
    guSelectedIcon = guHighlightedIcon = guCurrentVarIcon = guSourceIconForCopy = gone;
    // The unit is read from the icon's record, so it must be fetched while the icon still exists.
    unitptr represented = VyrUnitOfIcon(gone);
    remove_unit(gone);
    EXPECT_EQ(guSelectedIcon, nullptr);
    EXPECT_EQ(guHighlightedIcon, nullptr);
    EXPECT_EQ(guCurrentVarIcon, nullptr);
    EXPECT_EQ(guSourceIconForCopy, nullptr);
    EXPECT_TRUE(is_not_unit(represented));
    guSelectedIcon = keep;
    unitptr other = icon_of(unit({}, {"s1"}), 200, 0);
    remove_unit(other);
    EXPECT_EQ(guSelectedIcon, keep); /* a reference to another icon stays */
    guSelectedIcon = nullptr;
}

// Follows the `succ` chain, so it counts direct children of ROOT but not units nested inside them.
int units_in_root() {
    int n = 0;
    for (unitptr u = ROOT->first; u; u = u->succ) ++n;
    return n;
}

TEST_F(IconUnit, CircuitRootIconLeavesRootUnitAndDialogs) {
    VyrIconDefRuntime_ rt{};
    RuxIconDef_ def{};
    def.rt = &rt;
    rt.refs = 1;
    unitptr root = void_unit(0, 0, ROOT);
    unitptr dialog = void_unit(0, 0, ROOT);
    unitptr icon = icon_of(root);
    // icon_of gives no definition, so the record is filled in by hand. The refs count of 1 set
    // above stands for this one icon and has to reach 0 when it goes.
    VyrIconRecord(icon)->def = &def;
    VyrIconRecord(icon)->config_dialog = dialog;
    // Must be set before the removal: this is what spares the represented unit, which is otherwise
    // removed with its icon, as the removal test above shows.
    guCircuitRoot = root;
    remove_unit(icon);
    EXPECT_FALSE(is_not_unit(root));
    EXPECT_FALSE(is_not_unit(dialog));
    EXPECT_EQ(rt.refs, 0);
    guCircuitRoot = nullptr;
    // The icon left both units alone, so the test has to remove them.
    remove_unit(root);
    remove_unit(dialog);
}

TEST_F(IconUnit, RemovalKeepsRememberedDialogsAndFreesOwnOnes) {
    VyrIconDefRuntime_ rt{};
    RuxIconDef_ def{};
    def.rt = &rt;
    rt.refs = 2;
    rt.config_dialog = void_unit(0, 0, ROOT);
    unitptr icon = icon_of(void_unit(0, 0, ROOT));
    VyrIcon_ *r = VyrIconRecord(icon);
    r->def = &def;
    // The record and the runtime part hold the same dialog, which makes it the remembered one. The
    // creation dialog below appears only in the record and so belongs to the icon.
    r->config_dialog = rt.config_dialog;
    r->creation_dialog = void_unit(0, 0, ROOT); /* the icon's own */
    // The icon sits in guIconRoot and is not counted here. Of the represented unit, the remembered
    // dialog and the creation dialog, the first and last go, hence the drop by 2.
    const int before = units_in_root();
    remove_unit(icon);
    /* the unit and the own creation dialog went; the remembered one stays */
    EXPECT_EQ(units_in_root(), before - 2);
    EXPECT_FALSE(is_not_unit(rt.config_dialog));
    EXPECT_EQ(rt.refs, 1);
    remove_unit(rt.config_dialog);
}

TEST_F(IconUnit, CtrlCodesReachTheUnitExceptAttachAndConfigure) {
    unitptr u_ = unit({}, {"s1"});
    u_->ctrl = counting_ctrl;
    unitptr icon = icon_of(u_);
    gCalls = 0; /* moving the icon into its host has sent its own code */
    EXPECT_EQ(ctrl_icon_unit(-38, icon), 0);
    EXPECT_EQ(gCalls, 0);
    /* no configuration dialog: ctrl 0 does nothing */
    EXPECT_EQ(ctrl_icon_unit(0, icon), 0);
    EXPECT_EQ(gCalls, 0);
    // Forwarded codes arrive unchanged, and the unit's return value is handed back to the caller.
    for (int code : {W_REDRAW, W_CLOSE, 5}) {
        EXPECT_EQ(ctrl_icon_unit(code, icon), 77);
        EXPECT_EQ(gLastCode, code);
    }
    EXPECT_EQ(ctrl_unit(W_REDRAW, icon), 77); /* through the kernel as well */
    remove_unit(icon);
}

TEST_F(IconUnit, DesignatedPredecessorFollowsQueueOrder) {
    unitptr a = icon_of(unit({}, {"s1"}), 0, 100);
    unitptr b = icon_of(unit({}, {"s1"}), 100, 100);
    EXPECT_EQ(DesignatedPrevIcon(50, 0, guIconRoot), a);
    EXPECT_EQ(DesignatedPrevIcon(0, 50, guIconRoot), a); /* equal x, lower: after a */
    // Equal x, but 150 is higher than a's 100. Such an icon would come before a, so it has no
    // predecessor.
    EXPECT_EQ(DesignatedPrevIcon(0, 150, guIconRoot), nullptr);
    EXPECT_EQ(DesignatedPrevIcon(500, 0, guIconRoot), b);
    unitptr c = icon_of(unit({}, {"s1"}), 50, 0);
    // The record keeps the predecessor found on creation: x = 50 lies between a at 0 and b at 100,
    // so c comes after a.
    EXPECT_EQ(VyrIconRecord(c)->prev_icon, a);
}

} // namespace
