/* The ctrl operator and the ctrl-mode names: triggers, response order, operand ranges, exceptions and refusals. */
#include <string>
#include <vector>

#include "units_fixture.h"

namespace {

using ruxtest::UnitsTest;

// Names match in either case and with one optional "rux_" prefix, while text that is a number
// gives that number. Everything else gives 0: a trailing blank, a doubled prefix, an empty or null
// text, or a name padded to 53 characters.
TEST(CtrlModeNames, NamesAndNumbersGiveCodes) {
    const std::string long_name = "W_REDRAW" + std::string(45, ' ');
    const struct {
        const char *text;
        int code;
    } cases[] = {
        {"EXEC", EXEC},
        {"exec", EXEC},
        {"Exec", EXEC},
        {"rux_exec", EXEC},
        {"RUX_ADAPT", ADAPT},
        {"I_RND", -1},
        {"I_UNIFORM", -1},
        {"i_gauss_nor", -24},
        {"W_EDIT", -101},
        {"T_SET_PINS", -99},
        {"-21", -21},
        {"7", 7},
        {"bogus", 0},
        {"RUX_", 0},
        {"EXEC ", 0},
        {"rux_rux_exec", 0},
        {"", 0},
        {nullptr, 0},
        {long_name.c_str(), 0},
    };
    // The null case may be streamed as well, since a gtest message prints a null C string as
    // (null).
    for (const auto &k : cases) EXPECT_EQ(RuxCtrlModeStrToNum(k.text), k.code) << k.text;
}

// Each test gets a container c, in which build places the operator between probes whose exec,
// adapt and ctrl calls share one log. Mode lists are counted arrays: element 0 holds the number of
// modes that follow.
class CtrlOps : public UnitsTest {
protected:
    void SetUp() override {
        UnitsTest::SetUp();
        c = container();
    }
    /* C { A, op, B, D, E }: probes that log exec, adapt and ctrl. */
    unitptr build(int pos, int n, std::vector<int> triggers, std::vector<int> responses) {
        // Creation order is the order in the container. A has to come before the operator so that
        // negative positions have a unit to reach.
        a = logging_probe("A");
        // An empty vector stands for a null pointer here, which is different from a list with
        // count 0.
        op = ctrl_op(pos, n, triggers.empty() ? nullptr : triggers.data(),
                     responses.empty() ? nullptr : responses.data(), c);
        for (const char *name : {"B", "D", "E"}) logging_probe(name);
        return op;
    }
    unitptr logging_probe(const char *name) {
        unitptr u = probe(name, c);
        u->ctrl = log_ctrl;
        return u;
    }
    // Ctrl calls appear as name and mode number, for example "B:-7" for INIT, next to the plain
    // name for exec and "~" for adapt.
    static int log_ctrl(int mode, unitptr u) {
        log().push_back(std::string(u->name) + ":" + std::to_string(mode));
        return 0;
    }
    // The copy includes the count itself, so a wrong count fails the comparison too.
    static std::vector<int> modes(const int *counted) {
        return std::vector<int>(counted, counted + 1 + counted[0]);
    }
    unitptr c = nullptr, a = nullptr, op = nullptr;
};

TEST_F(CtrlOps, ExecAppliesResponsesInListOrderPerOperand) {
    struct Case {
        int pos, n;
        std::vector<int> triggers, responses;
        float control;
        const char *ran;
    };
    // The position counts from the operator, with 1 for the next unit and -1 for the one before.
    // Position 2 with ten operands starts at D and stops at the container's end; -1 with three
    // covers A, the operator and B, and the operator leaves itself out. Position 0 reaches
    // nothing. Without triggers the operator answers EXEC.
    const Case cases[] = {
        {1, 2, {}, {2, EXEC, ADAPT}, 1, "B ~B D ~D"},
        {1, 2, {1, EXEC}, {2, INIT, EXEC}, 1, "B:-7 B D:-7 D"},
        {2, 10, {}, {1, EXEC}, 1, "D E"},
        {-1, 3, {}, {1, EXEC}, 1, "A B"},
        {-2, 2, {}, {1, EXEC}, 1, "A"},
        {-5, 2, {}, {1, EXEC}, 1, ""},
        {0, 2, {}, {1, EXEC}, 1, ""},
        {1, 2, {}, {1, EXEC}, 0, ""},
        {1, 2, {1, ADAPT}, {1, EXEC}, 1, ""},
        {1, 1, {2, ADAPT, EXEC}, {1, EXEC}, 1, "B"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.pos) + "," + std::to_string(k.n) + " " + k.ran);
        // A new container for each case, since the units of the last one would shift the ranges.
        c = container();
        ASSERT_NE(build(k.pos, k.n, k.triggers, k.responses), nullptr);
        *op->ctl = k.control;
        log().clear();
        EXPECT_EQ(exec_ctrl_op(op), 0);
        EXPECT_EQ(calls(), k.ran);
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(CtrlOps, AdaptWalksTheOperandsBackwards) {
    struct Case {
        int pos, n;
        std::vector<int> triggers;
        const char *ran;
    };
    // The range is the same as for exec but is walked from its far end: -1 with three operands
    // covers A, the operator and B, and gives "~B ~A". A count beyond the last unit is cut off, as
    // in the second case.
    const Case cases[] = {
        {1, 3, {1, ADAPT}, "~E ~D ~B"},
        {1, 9, {2, EXEC, ADAPT}, "~E ~D ~B"},
        {-1, 3, {1, ADAPT}, "~B ~A"},
        {-1, 1, {1, ADAPT}, "~A"},
        {1, 3, {1, EXEC}, ""},
        {1, 3, {3, INIT, RESET, ADAPT}, "~E ~D ~B"}, /* ADAPT is moved to the front */
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.pos) + "," + std::to_string(k.n) + " " + k.ran);
        c = container();
        ASSERT_NE(build(k.pos, k.n, k.triggers, {1, ADAPT}), nullptr);
        log().clear();
        EXPECT_EQ(adapt_ctrl_op(op), 0);
        EXPECT_EQ(calls(), k.ran);
    }
}

TEST_F(CtrlOps, CtrlAnswersEachMatchingTriggerWhateverTheControlValue) {
    // INIT stands twice among the triggers, so one INIT call walks the whole range twice, B and D
    // and then B and D again. I_ZERO is not in the list and has no effect.
    ASSERT_NE(build(1, 2, {3, INIT, RESET, INIT}, {1, W_CLEAR}), nullptr);
    *op->ctl = 0.0f;
    EXPECT_EQ(ctrl_unit(INIT, op), 0);
    EXPECT_EQ(calls(), "B:-9 D:-9 B:-9 D:-9");
    log().clear();
    EXPECT_EQ(ctrl_unit(I_ZERO, op), 0);
    EXPECT_EQ(calls(), "");
}

TEST_F(CtrlOps, TheOperatorInItsOwnRangeIsNotEnteredAgain) {
    /* Each response reaches the operator too; answering it would recurse. */
    ASSERT_NE(build(-1, 3, {2, EXEC, INIT}, {2, INIT, EXEC}), nullptr);
    // The range is A, the operator and B. INIT and EXEC are both triggers and responses, so each
    // would start the walk again from inside it.
    EXPECT_EQ(exec_ctrl_op(op), 0);
    EXPECT_EQ(calls(), "A:-7 A B:-7 B");
    log().clear();
    EXPECT_EQ(ctrl_unit(INIT, op), 0);
    EXPECT_EQ(calls(), "A:-7 A B:-7 B");
    /* The slots answer again afterwards. */
    log().clear();
    EXPECT_EQ(exec_unit(op), 0);
    EXPECT_EQ(calls(), "A:-7 A B:-7 B");
}

TEST_F(CtrlOps, OnlyExceptionsOfOperandsEndTheWalk) {
    ASSERT_NE(build(1, 3, {}, {2, EXEC, ADAPT}), nullptr);
    unitptr b = op->succ;
    // An ordinary negative result such as -7 is dropped, and the walk goes on with B's adapt and
    // the other operands. RUX_RC_THROWN ends it at once, before B receives its second response.
    on_exec(b, [](unitptr) { return -7; });
    EXPECT_EQ(exec_ctrl_op(op), 0);
    EXPECT_EQ(calls(), "B ~B D ~D E ~E");
    log().clear();
    on_exec(b, [](unitptr) { return RUX_RC_THROWN; });
    EXPECT_EQ(exec_ctrl_op(op), RUX_RC_THROWN);
    EXPECT_EQ(calls(), "B");
}

TEST_F(CtrlOps, NamedOperandsPassTheResponsesToTheirTarget) {
    const std::vector<int> triggers{1, EXEC}, responses{3, EXEC, INIT, ADAPT};
    unitptr u = ctrl_op(1, 1, const_cast<int *>(triggers.data()), responses.data(), c);
    // The operand is a reference to a unit named T that is created after it. T itself lies outside
    // the range of one, so its log entries must have come through the reference.
    ASSERT_NE(use_named_unit("T", nullptr, nullptr, nullptr, nullptr, c), nullptr);
    logging_probe("T");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(exec_ctrl_op(u), 0);
    EXPECT_EQ(calls(), "T T:-7 ~T");
    EXPECT_EQ(diag(), "");
}

TEST_F(CtrlOps, CreationKeepsOrderedTriggersAndItsRange) {
    std::vector<int> triggers{3, INIT, ADAPT, EXEC};
    const std::vector<int> responses{1, EXEC};
    unitptr u = ctrl_op(-2, 4, triggers.data(), responses.data(), c);
    ASSERT_NE(u, nullptr);
    // The caller's own array is reordered in place: EXEC goes to the front and ADAPT second,
    // turning INIT, ADAPT, EXEC into EXEC, ADAPT, INIT. The array passed as triggers therefore has
    // to be writable.
    EXPECT_EQ(triggers, (std::vector<int>{3, EXEC, ADAPT, INIT}));
    EXPECT_TRUE(rux_is_ctrl_op_unit(u));
    // A start before the operator is stored with a negative count and a negative position,
    // together with the backwards flag.
    EXPECT_EQ(u->nops, -4);
    EXPECT_EQ(u->nops2, -2);
    EXPECT_TRUE(u->flags & UNIT_CTRL_BACKWARDS);
    EXPECT_TRUE(u->flags & UNIT_THREAD_SAFE);
    EXPECT_EQ(u->ninp, 1);
    EXPECT_EQ(u->nout, 0);
    // An unconnected control input reads 1, so a new operator is active without any wiring.
    EXPECT_EQ(*u->ctl, 1.0f);
    EXPECT_FALSE(rux_is_ctrl_op_unit(c));
    EXPECT_EQ(diag(), "");
}

TEST_F(CtrlOps, EmptyResponsesOrABadHostMakeNoUnit) {
    // A list with count 0 is refused just like a null pointer.
    const std::vector<int> none{0};
    const std::vector<int> one{1, EXEC};
    EXPECT_EQ(ctrl_op(1, 1, nullptr, nullptr, c), nullptr);
    EXPECT_NE(diag().find("(in \"ctrl_op\"): empty response set!\n"), std::string::npos) << diag();
    clear_diag();
    EXPECT_EQ(ctrl_op(1, 1, nullptr, none.data(), c), nullptr);
    EXPECT_NE(diag().find("empty response set!"), std::string::npos);
    clear_diag();
    EXPECT_EQ(ctrl_op(1, 1, nullptr, one.data(), nullptr), nullptr);
    EXPECT_NE(diag().find("(routine ctrl_op):\n   argument 1 has improper value!\n"),
              std::string::npos);
    EXPECT_EQ(c->first, nullptr);
}

TEST_F(CtrlOps, ModeArraysFromText) {
    struct Case {
        const char *text;
        std::vector<int> got;
        const char *unknown; /* the word reported, or null */
    };
    // Blanks, newlines, commas, semicolons, colons and slashes all separate words. A null text
    // means the default, one EXEC, while an empty text means no modes. An unknown word is reported
    // but keeps its place as 0, so "INIT bogus" still has count 2.
    const Case cases[] = {
        {"INIT;W_REDRAW", {2, INIT, W_REDRAW}, nullptr},
        {" exec, adapt\n:rux_reset/-3 ", {4, EXEC, ADAPT, RESET, -3}, nullptr},
        {nullptr, {1, EXEC}, nullptr},
        {"", {0}, nullptr},
        {"INIT bogus", {2, INIT, 0}, "bogus"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text != nullptr ? k.text : "(null)");
        clear_diag();
        int *m = piMakeModeArray(k.text);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(modes(m), k.got);
        // The array is handed over to the caller, who releases it with free.
        std::free(m);
        if (k.unknown != nullptr) {
            const std::string text =
                std::string("(in \"ctrl_op\"):\n unrecognized mode: \"") + k.unknown + "\"!\n";
            EXPECT_NE(diag().find(text), std::string::npos) << diag();
        } else {
            EXPECT_EQ(diag(), "");
        }
    }
}

} // namespace
