/* The if_op conditional: outputs, which operands run for true and false, adapt, and the syntax-error caret. */
#include <string>
#include <vector>

#include "units_fixture.h"

namespace {

using ruxtest::UnitsTest;

// build puts an if_op in front of three probes and keeps the container in c and the operator in u,
// which the other helpers use. Depending on n, the probes are operands or plain followers, so the
// log tells what the operator ran and what it held back.
class Conditionals : public UnitsTest {
protected:
    /* C { if_op(n, expression), B, D, E } */
    unitptr build(int n, const char *expression) {
        c = container();
        u = if_op(n, expression, c);
        for (const char *name : {"B", "D", "E"}) probe(name, c);
        return u;
    }
    // Writes straight to the input pins, so x may hold no more values than the expression has
    // variables.
    void set_inputs(const std::vector<float> &x) {
        for (size_t i = 0; i < x.size(); ++i) *static_cast<float *>(u->inp[0]->p[i]->adr) = x[i];
    }
    // The three outputs are the value of the expression, or 0 when it does not hold, then a flag
    // for true and a flag for false.
    std::vector<float> outputs() const {
        std::vector<float> v;
        for (int k = 0; k < u->nout; ++k) v.push_back(*static_cast<float *>(u->out[k]->p[0]->adr));
        return v;
    }
    unitptr c = nullptr, u = nullptr;
};

TEST_F(Conditionals, ExecRunsTheOperandsOnlyWhileTheExpressionHolds) {
    struct Case {
        int n;
        const char *expression;
        std::vector<float> x;
        std::vector<float> out;
        const char *ran; /* by the container's exec */
    };
    // For "x0 * 3 - x1" the inputs 2 and 1 give 5, so the outputs are 5, 1, 0; inputs 1 and 3 give
    // 0, so B is held back and the followers D and E still run. A negative n counts like its
    // absolute value, and with n = 0 nothing is held back.
    const Case cases[] = {
        {2, "x0 > 1", {2}, {1, 1, 0}, "B D E"},
        {2, "x0 > 1", {0}, {0, 0, 1}, "E"},
        {-2, "x0 > 1", {0}, {0, 0, 1}, "E"},
        {1, "x0 * 3 - x1", {2, 1}, {5, 1, 0}, "B D E"},
        {1, "x0 * 3 - x1", {1, 3}, {0, 0, 1}, "D E"},
        {3, "x2 == 4 && !x0", {0, 9, 4}, {1, 1, 0}, "B D E"},
        {3, "x2 == 4 && !x0", {1, 9, 4}, {0, 0, 1}, ""},
        {0, "x0", {7}, {7, 1, 0}, "B D E"},
        {2, "1 > 2", {}, {0, 0, 1}, "E"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.expression) + " n=" + std::to_string(k.n));
        log().clear();
        ASSERT_NE(build(k.n, k.expression), nullptr);
        EXPECT_EQ(u->ninp, 1);
        // The highest index sets the pin count: "x2 == 4 && !x0" has three pins although x1 does
        // not occur, and "1 > 2" has none.
        EXPECT_EQ(u->inp[0]->np, static_cast<int>(k.x.size()));
        EXPECT_EQ(u->nops, std::abs(k.n));
        set_inputs(k.x);
        EXPECT_EQ(exec_unit(c), 0);
        EXPECT_EQ(outputs(), k.out);
        EXPECT_EQ(calls(), k.ran);
        EXPECT_EQ(remove_unit(c), 0);
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(Conditionals, ANegativeOperandResultEndsTheRun) {
    ASSERT_NE(build(3, "x0"), nullptr);
    set_inputs({1});
    on_exec(u->succ, [](unitptr) { return -7; });
    // The operator is called directly, not through its container, so the log holds just what the
    // operator itself ran.
    EXPECT_EQ(exec_if_op(u), -7);
    EXPECT_EQ(calls(), "B");
    /* The operands not reached are still left to the operator. */
    EXPECT_TRUE(skips(u->succ->succ, UNIT_SKIP_EXEC));
    // The marks stay on D and E even though the run ended at B; without them the container would
    // run these operands as ordinary units.
    EXPECT_TRUE(skips(u->succ->succ->succ, UNIT_SKIP_EXEC));
}

TEST_F(Conditionals, AdaptRunsTheOperandsBackwardsWhileTheExpressionHolds) {
    ASSERT_NE(build(2, "x0 != 0"), nullptr);
    set_inputs({3});
    EXPECT_EQ(adapt_if_op(u), 0);
    // The operands are B and D, adapted from last to first. E lies outside the two operands and is
    // left to the container.
    EXPECT_EQ(calls(), "~D ~B");
    EXPECT_EQ(outputs(), (std::vector<float>{1, 1, 0}));
    for (unitptr s : {u->succ, u->succ->succ})
        EXPECT_TRUE(skips(s, UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT)) << s->name;
    EXPECT_FALSE(skips(u->succ->succ->succ, UNIT_SKIP_ADAPT));

    log().clear();
    // The marks of the first call are wiped by hand, so that those seen below must come from the
    // second one.
    u->succ->flags &= ~(UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT);
    u->succ->succ->flags &= ~(UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT);
    set_inputs({0});
    EXPECT_EQ(adapt_if_op(u), 0);
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(outputs(), (std::vector<float>{0, 0, 1}));
    EXPECT_TRUE(skips(u->succ, UNIT_SKIP_ADAPT));
    // When the expression is false, adapt withholds the operands from adapting but does not set
    // the exec mark again.
    EXPECT_FALSE(skips(u->succ, UNIT_SKIP_EXEC));
    EXPECT_EQ(ctrl_unit(INIT, u), 0);
}

TEST_F(Conditionals, SyntaxErrorShowsACaretUnderItsPosition) {
    struct Case {
        const char *expression;
        const char *text;
    };
    // The caret stands one column past the symbol at which reading stopped. In "x1 >= * 2" that is
    // the seventh character; with three blanks and the opening quote before the expression, the
    // caret follows 11 blanks. A variable beyond the permitted range, such as x10, counts as a
    // syntax error too.
    const Case cases[] = {
        {"x0 > x10",
         "Error in line #0 of file \"---\" (in \"if_op\"):\n   \"x0 > x10\"\n            ^--- "
         "syntax "
         "error!\n"},
        {"(x0 > 1) && )",
         "Error in line #0 of file \"---\" (in \"if_op\"):\n   \"(x0 > 1) && )\"\n                 "
         "^--- "
         "syntax error!\n"},
        {"x1 >= * 2",
         "Error in line #0 of file \"---\" (in \"if_op\"):\n   \"x1 >= * 2\"\n           ^--- "
         "syntax "
         "error!\n"},
    };
    unitptr host = container();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.expression);
        clear_diag();
        EXPECT_EQ(if_op(1, k.expression, host), nullptr);
        EXPECT_EQ(diag(), k.text);
    }
    // A refused expression must leave no half-made unit behind in the host.
    EXPECT_EQ(host->first, nullptr);
    clear_diag();
    EXPECT_EQ(if_op(1, nullptr, host), nullptr);
    EXPECT_NE(diag().find("argument 2 has improper value!"), std::string::npos);
    clear_diag();
    EXPECT_EQ(if_op(1, "x0", nullptr), nullptr);
    EXPECT_NE(diag().find("failed to create unit!"), std::string::npos);
}

} // namespace
