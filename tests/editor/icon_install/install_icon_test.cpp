/* Icon installation helpers that need no dialog: the sub-icon layout of class containers, sub-icons made and removed without their units, and a rebuilt icon put in an old one's place. */
#include <gtest/gtest.h>

#include <cstring>

#include "editor.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"
#include "unit_fixture.h"

namespace {

// Checks icon bookkeeping without a display: each test builds units under ROOT and icons over them
// under guIconRoot, calls one installation function and then looks at both trees. Icons and units
// are separate objects, so removing an icon and removing its unit are asserted separately. The
// fixture fixes the circuit window at 710 by 540, because the sub-icon layout depends on that size
// and the expected positions are worked out from it. The window table is global and is put back
// after each test.
class InstallIcon : public ruxtest::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        guIconRoot = void_unit(0, 0, ROOT);
        // The whole row is copied before its size is overwritten, so that TearDown can restore it
        // for later tests.
        saved_ = gasIconWdw[VYR_CIRCUIT_ROW];
        gasIconWdw[VYR_CIRCUIT_ROW].width = 710;
        gasIconWdw[VYR_CIRCUIT_ROW].height = 540;
    }
    void TearDown() override {
        gasIconWdw[VYR_CIRCUIT_ROW] = saved_;
        remove_unit(guIconRoot);
        guIconRoot = nullptr;
        UnitTest::TearDown();
    }
    /* A class container with n method units named m0, m1, ... */
    static unitptr class_container(int n) {
        // The units queue in the order they are made, so c->first is m0 and its second successor
        // is m2; the sub-icon test relies on this order.
        unitptr c = void_unit(0, 0, ROOT);
        c->flags |= UNIT_EXPORTS_METHODS;
        for (int k = 0; k < n; ++k) {
            unitptr m = unit({"s1"}, {"s1"}, c);
            const std::string name = "m" + std::to_string(k);
            rux_name_unit(name.c_str(), m);
        }
        return c;
    }
    VyrIconWdw_ saved_{};
};

// Columns are the count divided by the column height, rounded up: 9 methods at 2 each give 5. At
// the 120 step the fifth column starts at 75 + 4 * 120 = 555 and an icon 80 wide ends at 635,
// inside 710. The expected y0 comes to 290.
TEST_F(InstallIcon, NineMethodsInA710WideWindowTakeTwoPerColumnFrom75) {
    int per_column = 0, columns = 0, x0 = 0, y0 = 0;
    VyrLayoutForClassSubicons(9, &per_column, &columns, &x0, &y0);
    EXPECT_EQ(per_column, 2);
    EXPECT_EQ(columns, 5);
    EXPECT_EQ(x0, 75);
    EXPECT_EQ(y0, (240 + 540) / 2 + 20 - 120);
    /* too many for four per column: the fourth layout is taken anyway */
    VyrLayoutForClassSubicons(40, &per_column, &columns, &x0, &y0);
    // Ten columns at the 120 step take 1200, more than the 710 window, so callers cannot take the
    // result as a promise that everything fits.
    EXPECT_EQ(per_column, 4);
    EXPECT_EQ(columns, 10);
}

TEST_F(InstallIcon, SubIconsFollowTheMethodsAndLeaveUnitsWhenRemoved) {
    unitptr c = class_container(9);
    unitptr icon = icon_unit(0, 0, nullptr, nullptr, nullptr, c, guIconRoot);
    ASSERT_NE(icon, nullptr);
    VyrMakeSubIcons(icon);
    ASSERT_EQ(getNumIconsInQueue(icon), 9);
    // Sub-icons fill a column downwards before the next begins: the second lies 120 below the
    // first at the same x, and the third opens the column at 75 + 120 = 195.
    unitptr first = icon->first, second = first->succ, third = second->succ;
    EXPECT_FLOAT_EQ(VyrIconX(first), 75);
    EXPECT_FLOAT_EQ(VyrIconX(second), 75);
    EXPECT_FLOAT_EQ(VyrIconY(second), VyrIconY(first) - 120);
    EXPECT_FLOAT_EQ(VyrIconX(third), 195);
    EXPECT_STREQ(VyrIconRecord(third)->label, "m2");
    EXPECT_EQ(VyrUnitOfIcon(third), c->first->succ->succ);
    /* the methods go: the sub-icons go, the units stay */
    unitptr m0 = c->first;
    for (unitptr u = c->first; u;) {
        // The successor is read first, because change_host moves u into the queue of ROOT and its
        // succ then no longer leads through the container.
        unitptr next = u->succ;
        change_host(u, ROOT);
        u = next;
    }
    VyrMakeSubIcons(icon);
    EXPECT_EQ(getNumIconsInQueue(icon), 0);
    EXPECT_FALSE(is_not_unit(m0));
    remove_unit(icon);
    // The methods now belong to ROOT and outlive the icon, so they are picked out there by name,
    // an m followed by a digit.
    for (unitptr u = ROOT->first; u;) {
        unitptr next = u->succ;
        if (u->name[0] == 'm' && u->name[1] >= '0' && u->name[1] <= '9') remove_unit(u);
        u = next;
    }
}

// The new icon survives but represents the old unit, so whatever refers to that unit stays valid.
// The unit made for the new icon is removed together with the old icon, which leaves one icon in
// the host.
TEST_F(InstallIcon, ARebuiltPrimitiveIconTakesTheOldUnit) {
    unitptr host_unit = void_unit(0, 0, ROOT);
    unitptr host = icon_unit(0, 0, nullptr, nullptr, nullptr, host_unit, guIconRoot);
    unitptr old_unit = unit({"s1"}, {"s1"}, host_unit);
    unitptr new_unit = unit({"s1"}, {"s1"}, host_unit);
    unitptr old_icon = icon_unit(10, 10, nullptr, nullptr, nullptr, old_unit, host);
    unitptr new_icon = icon_unit(20, 20, nullptr, nullptr, nullptr, new_unit, host);
    VyrReplaceIcon(old_icon, new_icon);
    EXPECT_EQ(VyrUnitOfIcon(new_icon), old_unit);
    EXPECT_TRUE(is_not_unit(new_unit));
    EXPECT_EQ(getNumIconsInQueue(host), 1);
    EXPECT_EQ(old_unit->host, host_unit);
    remove_unit(host);
}

// Here the contents move instead of the container unit: a and b change host to new_box along with
// their icons, while what new_box held before is removed. The old icon stays, emptied, so both
// icons need removing at the end.
TEST_F(InstallIcon, ARebuiltContainerTakesTheOldIcons) {
    unitptr old_box = container({}, {}), new_box = container({}, {});
    unitptr old_icon = icon_unit(0, 0, nullptr, nullptr, nullptr, old_box, guIconRoot);
    unitptr new_icon = icon_unit(0, 0, nullptr, nullptr, nullptr, new_box, guIconRoot);
    unitptr a = unit({}, {"s1"}, old_box), b = unit({"s1"}, {}, old_box);
    icon_unit(0, 0, nullptr, nullptr, nullptr, a, old_icon);
    icon_unit(100, 0, nullptr, nullptr, nullptr, b, old_icon);
    ASSERT_EQ(joinfields(a, b, out_0, in_0), 1) << diag();
    unitptr stale = unit({}, {}, new_box);
    icon_unit(0, 0, nullptr, nullptr, nullptr, stale, new_icon);
    VyrReplaceIcon(old_icon, new_icon);
    EXPECT_EQ(getNumIconsInQueue(new_icon), 2);
    EXPECT_EQ(getNumIconsInQueue(old_icon), 0);
    EXPECT_EQ(a->host, new_box);
    EXPECT_EQ(b->host, new_box);
    EXPECT_TRUE(is_not_unit(stale));
    EXPECT_TRUE(rux_is_connected_p(b->inp[0]->p[0])); /* joins kept */
    remove_unit(old_icon);
    remove_unit(new_icon);
}

// The by-reference flag is set on outer but asked about through inner, so the check has to climb
// the hosts. The query also leaves its answer in state that VyrCircuitIsNotModifyable reads, which
// is why the test resets that state at both ends.
TEST_F(InstallIcon, ModifiabilityFollowsByReferenceHosts) {
    VyrMakeCircuitUnmodifyable(0);
    unitptr outer = icon_unit(0, 0, nullptr, nullptr, nullptr, container({}, {}), guIconRoot);
    unitptr inner = icon_unit(0, 0, nullptr, nullptr, nullptr, container({}, {}), outer);
    EXPECT_EQ(VyrCircuitIsModifyable(inner), 1);
    EXPECT_EQ(VyrCircuitIsNotModifyable(), 0);
    VyrIconRecord(outer)->flags |= VYR_ICON_BY_REF;
    EXPECT_EQ(VyrCircuitIsModifyable(inner), 0);
    EXPECT_EQ(VyrCircuitIsNotModifyable(), 1);
    VyrMakeCircuitUnmodifyable(0);
    remove_unit(outer);
}

} // namespace
