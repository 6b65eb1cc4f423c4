/* no_op, break_unit, return_unit and exit_unit: their results, their effect on a queue, bad hosts. */
#include <string>

#include "units_fixture.h"

namespace {

using ruxtest::UnitsTest;

class FlowUnits : public UnitsTest {};

// One row for each kind of flow unit, so the tests below put them all through the same steps. A
// new kind needs its code as the unit itself returns it and, separately, what the container around
// it makes of that code.
struct FlowKind {
    const char *name;
    unitptr (*make)(unitptr);
    int (*is_kind)(unitptr);
    int code;         /* result while the control value is nonzero      */
    const char *ran;  /* what a queue A, unit, B runs                   */
    int queue_result; /* what that queue's container returns            */
};

// Outside a loop a break is reported and ignored, so B still runs. A return ends the queue but
// counts as success for the container's caller, while an exit hands its code on unchanged.
const FlowKind kFlowKinds[] = {
    {"break_unit", break_unit, rux_is_break_unit, RUX_RC_BREAK, "A B", 0},
    {"return_unit", return_unit, rux_is_return_unit, RUX_RC_STOP_OK, "A", 0},
    {"exit_unit", exit_unit, rux_is_exit_unit, RUX_RC_STOP, "A", RUX_RC_STOP},
};

TEST_F(FlowUnits, UnconnectedUnitsFireAndAZeroControlValueSilencesThem) {
    for (const FlowKind &k : kFlowKinds) {
        SCOPED_TRACE(k.name);
        unitptr u = k.make(ROOT);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(std::string(u->name).rfind(k.name, 0), 0u);
        EXPECT_TRUE(k.is_kind(u));
        EXPECT_TRUE(u->flags & UNIT_THREAD_SAFE);
        // The control input of an unconnected unit reads 1, so it fires unless something sets it
        // to 0.
        EXPECT_EQ(*u->ctl, 1.0f);
        // The method pointers are called directly to see the raw code, before a container can turn
        // it into something else.
        EXPECT_EQ(u->exec(u), k.code);
        EXPECT_EQ(u->adapt(u), k.code);
        EXPECT_EQ(ctrl_unit(INIT, u), 0);
        *u->ctl = 0.0f;
        EXPECT_EQ(u->exec(u), 0);
        EXPECT_EQ(u->adapt(u), 0);
        EXPECT_FALSE(rux_is_no_op(u));
    }
}

TEST_F(FlowUnits, FlowCodesInAPlainQueue) {
    for (const FlowKind &k : kFlowKinds) {
        SCOPED_TRACE(k.name);
        log().clear();
        clear_diag();
        unitptr c = container();
        probe("A", c);
        k.make(c);
        probe("B", c);
        EXPECT_EQ(exec_unit(c), k.queue_result);
        EXPECT_EQ(calls(), k.ran);
        // The complaint is expected for break_unit and must be absent for the other two, hence the
        // comparison of two truth values.
        const bool is_break = k.code == RUX_RC_BREAK;
        EXPECT_EQ(diag().find("illegal attempt to execute break_unit outside of loop (ignored)!") !=
                      std::string::npos,
                  is_break)
            << diag();
    }
}

TEST_F(FlowUnits, NoOpOperandsNeverRun) {
    // A negative count is stored as its absolute value.
    for (int n : {2, -2}) {
        SCOPED_TRACE(n);
        log().clear();
        unitptr c = container();
        unitptr op = no_op(n, c);
        ASSERT_NE(op, nullptr);
        EXPECT_TRUE(rux_is_no_op(op));
        EXPECT_EQ(op->nops, 2);
        probe("A", c);
        probe("B", c);
        probe("D", c);
        // Two rounds show that the operands stay held back after an exec and an adapt have passed,
        // not just the first time. D follows the two operands and runs as usual.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(exec_unit(c), 0);
            EXPECT_EQ(adapt_unit(c), 0);
        }
        EXPECT_EQ(calls(), "D ~D D ~D");
        EXPECT_EQ(op->exec(op), 0);
        EXPECT_EQ(op->adapt(op), 0);
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(FlowUnits, BadHostsAreRefusedNamingTheArgument) {
    // A zeroed structure that no unit call has created has to be refused in the same way as a null
    // host.
    def_unittype stale{};
    struct Case {
        const char *routine;
        // std::function lets plain constructors stand in one table with no_op, whose extra count
        // needs a lambda.
        std::function<unitptr(unitptr)> make;
    };
    const Case cases[] = {
        {"no_op", [](unitptr h) { return no_op(1, h); }},
        {"break_unit", break_unit},
        {"return_unit", return_unit},
        {"exit_unit", exit_unit},
    };
    for (const Case &c : cases) {
        for (unitptr host : {static_cast<unitptr>(nullptr), &stale}) {
            SCOPED_TRACE(c.routine);
            clear_diag();
            EXPECT_EQ(c.make(host), nullptr);
            EXPECT_NE(diag().find(std::string("(routine ") + c.routine +
                                  "):\n   argument 1 has improper value!\n"),
                      std::string::npos)
                << diag();
        }
    }
    // None of the refused calls may have fallen back to placing its unit in ROOT.
    EXPECT_EQ(ROOT->first, nullptr);
}

} // namespace
