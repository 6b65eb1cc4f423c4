/* Moving units between hosts, with and without undoing their joins. */
#include <string>
#include <vector>

#include "unit_fixture.h"

namespace {

// Moves units to another host and checks the host lists, the joins and the values that the pins
// see afterwards. SetUp builds a chain from feeder through the container mover, with inner inside
// it, to reader. The tests then move mover, or a unit of their own, by one of three calls that
// differ in whether joins are undone. Control calls to mover land in this list through log_ctrl,
// and ctrl_calls counts them by mode.
std::vector<std::pair<int, unitptr>> gCtrlCalls;

int log_ctrl(int mode, unitptr u) {
    gCtrlCalls.emplace_back(mode, u);
    return 0;
}

class HostChanges : public ruxtest::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        gCtrlCalls.clear();
        feeder = closed_unit({}, {"s1"});
        mover = closed_container({"s1"}, {"s1"});
        inner = closed_unit({"s1"}, {"s1"}, mover);
        reader = closed_unit({"s1"}, {});
        // Made after the others so that it ends ROOT's list; moving mover to the end then visibly
        // changes the order.
        last = closed_unit({}, {});
        mover->ctrl = log_ctrl;
        // Two different values, so that a test can tell which source a disconnected pin has kept:
        // 5 comes in from feeder, 6 goes out from inner.
        val(out(feeder, 0, 0)) = 5.0f;
        val(out(inner, 0, 0)) = 6.0f;
        ASSERT_EQ(join(feeder, mover, out_0, in_0, 0, 0), 1) << diag();
        ASSERT_EQ(join(mover, inner, in_0, in_0, 0, 0), 1) << diag();
        // A container's output pin reads from a subunit's output, so reader gets inner's 6 by way
        // of mover.
        ASSERT_EQ(join(inner, mover, out_0, out_0, 0, 0), 1) << diag();
        ASSERT_EQ(join(mover, reader, out_0, in_0, 0, 0), 1) << diag();
    }
    int ctrl_calls(int mode) const {
        int n = 0;
        // The comparison yields 0 or 1 and binds tighter than +=, so each matching entry adds one.
        for (const auto &c : gCtrlCalls) n += c.first == mode && c.second == mover;
        return n;
    }
    unitptr feeder = nullptr, mover = nullptr, inner = nullptr, reader = nullptr, last = nullptr;
};

TEST_F(HostChanges, AnotherHostDisconnectsAndTellsTheUnit) {
    unitptr box = closed_container({}, {});
    EXPECT_EQ(change_host(mover, box), 1) << diag();
    EXPECT_EQ(mover->host, box);
    EXPECT_EQ(box->first, mover);
    EXPECT_EQ(box->last, mover);
    EXPECT_EQ(ctrl_calls(RUX_CTRL_BEFORE_RUN), 1);
    /* Joins with the old neighbours are gone; each side keeps its values. */
    EXPECT_EQ(w_of(in(mover, 0, 0)), nullptr);
    EXPECT_EQ(headr_of(out(mover, 0, 0)), nullptr);
    EXPECT_EQ(w_of(in(reader, 0, 0)), nullptr);
    EXPECT_FLOAT_EQ(val(in(reader, 0, 0)), 6.0f);
    EXPECT_FLOAT_EQ(val(in(mover, 0, 0)), 5.0f);
    /* Joins inside the unit move with it. */
    EXPECT_EQ(w_of(in(inner, 0, 0)), in(mover, 0, 0));
    EXPECT_EQ(w_of(out(mover, 0, 0)), out(inner, 0, 0));
    EXPECT_EQ(inner->host, mover);
}

TEST_F(HostChanges, SameHostOnlyMovesToTheEnd) {
    ASSERT_EQ(ROOT->last, last);
    EXPECT_EQ(rux_change_host(mover, ROOT), 1) << diag();
    EXPECT_EQ(ROOT->last, mover);
    // Only the sibling order changes: mover is unlinked from its old place and put behind last. No
    // join is undone and no control call is made.
    EXPECT_EQ(mover->pred, last);
    EXPECT_EQ(mover->host, ROOT);
    EXPECT_EQ(ctrl_calls(RUX_CTRL_BEFORE_RUN), 0);
    EXPECT_EQ(w_of(in(mover, 0, 0)), out(feeder, 0, 0));
    EXPECT_EQ(w_of(in(reader, 0, 0)), out(mover, 0, 0));
}

TEST_F(HostChanges, MoveWithoutDisconnectingKeepsTheJoins) {
    unitptr box = closed_container({}, {});
    EXPECT_EQ(rux_change_host0(mover, box), 1) << diag();
    EXPECT_EQ(mover->host, box);
    // The unit is still told about its new host, although this variant leaves its outside joins
    // alone.
    EXPECT_EQ(ctrl_calls(RUX_CTRL_BEFORE_RUN), 1);
    EXPECT_EQ(w_of(in(mover, 0, 0)), out(feeder, 0, 0));
    EXPECT_EQ(w_of(in(reader, 0, 0)), out(mover, 0, 0));
}

TEST_F(HostChanges, RefusedMovesChangeNothing) {
    // A zero-filled record that the library never made, used once as the unit and once as the
    // host.
    def_unittype stale = {};
    struct Case {
        const char *what;
        unitptr u, host;
        int argument;
    } cases[] = {
        {"the root", ROOT, mover, 1},
        {"a stale unit", &stale, ROOT, 1},
        {"a stale host", mover, &stale, 2},
        {"into itself", mover, mover, 2},
        {"into its own subunit", mover, inner, 2},
    };
    for (const Case &k : cases) {
        clear_diag();
        EXPECT_EQ(change_host(k.u, k.host), -1) << k.what;
        EXPECT_TRUE(said("(routine change_host):\n   argument " + std::to_string(k.argument) +
                         " has improper value!"))
            << k.what << ": " << diag();
    }
    // Checked once after all the cases, so any refusal that had changed something would show.
    EXPECT_EQ(mover->host, ROOT);
    EXPECT_EQ(inner->host, mover);
    EXPECT_EQ(w_of(in(mover, 0, 0)), out(feeder, 0, 0));
    EXPECT_EQ(w_of(in(reader, 0, 0)), out(mover, 0, 0));
    EXPECT_EQ(ROOT->last, last);
    EXPECT_EQ(ctrl_calls(RUX_CTRL_BEFORE_RUN), 0);
}

TEST_F(HostChanges, VectorReadByScalarsLeavesAsAWhole) {
    // "f3" makes one pin that carries three floats, while "s3" makes three pins of one float each.
    // One writer pin therefore has three readers.
    unitptr v = closed_unit({}, {"f3"});
    unitptr s = closed_unit({"s3"}, {});
    for (int k = 0; k < 3; ++k) val(out(v, 0, 0), k) = static_cast<float>(k + 1);
    ASSERT_EQ(joinfields(v, s, out_0, in_0), 1) << diag();
    unitptr box = closed_container({}, {});
    EXPECT_EQ(change_host(v, box), 1) << diag();
    // Each scalar must keep its own element, 1, 2 or 3, and not the vector's first one.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(w_of(in(s, 0, k)), nullptr) << k;
        EXPECT_FLOAT_EQ(val(in(s, 0, k)), static_cast<float>(k + 1)) << k;
    }
    EXPECT_EQ(headr_of(out(v, 0, 0)), nullptr);
}

TEST_F(HostChanges, PinBoundToAVariableGetsItsOwnCopy) {
    unitptr u = closed_unit({"s1"}, {});
    float v = 1.25f;
    ASSERT_EQ(joinvar(u, in_0, 0, &v), 1) << diag();
    unitptr box = closed_container({}, {});
    EXPECT_EQ(change_host(u, box), 1) << diag();
    EXPECT_EQ(w_of(in(u, 0, 0)), nullptr);
    // The pin must stop pointing at the local variable and hold the value in storage of its own;
    // otherwise a later change of v would still reach the unit.
    EXPECT_NE(get_adr(in(u, 0, 0)), &v);
    EXPECT_FLOAT_EQ(val(in(u, 0, 0)), 1.25f);
}

} // namespace
