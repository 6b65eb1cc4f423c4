/* switch_op: numeric and text labels, the default operand, -255 and refused labels. */
#include <string>
#include <vector>

#include "units_fixture.h"

namespace {

using ruxtest::UnitsTest;

// Each test builds a container with a switch followed by five probes that log their names, and
// compares the log with the expected order. The switch takes the units behind it as operands and
// runs those whose label matches its input, or else the default operand. build() has to come
// before set_input(), which writes to the pin of the new switch. Running the container also shows
// the units that are not operands, while calling exec_switch_op directly shows the switch's own
// result code.
class Switches : public UnitsTest {
protected:
    /* C { switch(n, labels), A, B, D, E, F } */
    unitptr build(int n, std::vector<const char *> labels) {
        c = container();
        sw = switch_op(n, labels.data(), c);
        for (const char *name : {"A", "B", "D", "E", "F"}) probe(name, c);
        return sw;
    }
    void set_input(const char *value) {
        // One non-numeric label is enough to make the pin a text pin. The type must be asked
        // first, since std::stof throws on a text such as "x".
        if (t_of_p(sw->inp[0]->p[0]) == 't')
            RuxInpStrCpy(sw, 0, 0, value);
        else
            in0(sw) = std::stof(value);
    }
    unitptr c = nullptr, sw = nullptr;
};

TEST_F(Switches, MatchingOperandsRunAndTheDefaultOtherwise) {
    struct Case {
        int n;
        std::vector<const char *> labels;
        const char *input;
        char type;       /* the input pin's type       */
        int operands;    /* the switch's operand count */
        const char *ran; /* what the container ran     */
    };
    // With n = 3, A, B and D belong to the labels, E is the default and F is an ordinary unit, so
    // input 2 runs B F and input 7 runs E F. A negative n leaves out the default: -2 has two
    // operands, and D, E and F run for any input. Equal labels all match, and text is compared
    // with its blanks, so "b " misses "b".
    const Case cases[] = {
        {3, {"1", "2", "3"}, "2", 's', 4, "B F"},      {3, {"1", "2", "3"}, "7", 's', 4, "E F"},
        {3, {" 1 ", "-2", "+3"}, "-2", 's', 4, "B F"}, {2, {"1", "b"}, "b", 't', 3, "B E F"},
        {2, {"1", "b"}, "1", 't', 3, "A E F"},         {2, {"1", "b"}, "x", 't', 3, "D E F"},
        {2, {"1", "b"}, "b ", 't', 3, "D E F"},        {-2, {"1", "2"}, "9", 's', 2, "D E F"},
        {-2, {"1", "2"}, "1", 's', 2, "A D E F"},      {3, {"a", "a", "c"}, "a", 't', 4, "A B F"},
        {2, {"", "b"}, "", 't', 3, "A E F"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.n) + " " + k.input);
        log().clear();
        ASSERT_NE(build(k.n, k.labels), nullptr);
        EXPECT_TRUE(rux_is_switch_op_unit(sw));
        EXPECT_EQ(t_of_p(sw->inp[0]->p[0]), k.type);
        EXPECT_EQ(sw->nops, k.operands);
        set_input(k.input);
        EXPECT_EQ(exec_unit(c), 0);
        EXPECT_EQ(calls(), k.ran);
        /* Adapt is left to the host for every operand. */
        log().clear();
        EXPECT_EQ(adapt_unit(c), 0);
        // The adapt walk goes from the last unit to the first, hence the reversed order.
        EXPECT_EQ(calls(), "~F ~E ~D ~B ~A");
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(Switches, StopWithSuccessFromAnOperandIsReturnedAtOnce) {
    // A and B share the label 1, so B would run too if the result of A did not end the switch.
    build(3, {"1", "1", "2"});
    set_input("1");
    on_exec(c->first->succ, [](unitptr) { return RUX_RC_STOP_OK; });
    EXPECT_EQ(exec_switch_op(sw), RUX_RC_STOP_OK);
    EXPECT_EQ(calls(), "A");
    log().clear();
    /* Other results of the operands are not passed up. */
    on_exec(c->first->succ, [](unitptr) { return -7; });
    EXPECT_EQ(exec_switch_op(sw), 0);
    EXPECT_EQ(calls(), "A B");
}

TEST_F(Switches, TheDefaultsStopWithSuccessIsPassedUp) {
    build(1, {"5"});
    set_input("4");
    // With a single label, A is the labelled operand and the second unit behind the switch, B, is
    // the default.
    on_exec(c->first->succ->succ, [](unitptr) { return RUX_RC_STOP_OK; });
    EXPECT_EQ(exec_switch_op(sw), RUX_RC_STOP_OK);
    EXPECT_EQ(calls(), "B");
}

TEST_F(Switches, BadLabelsAndCountsAreRefused) {
    const std::string longest(RUX_MAX_CASE_LABEL, 'x');
    const std::string too_long(RUX_MAX_CASE_LABEL + 1, 'x');
    // Labels are numbered from 0 in the report, so the second one is label 1.
    const char *const bad_label =
        "(routine switch_op):\nerror in case label 1 (null or max length of 100 exceeded)\n";
    struct Case {
        int n;
        std::vector<const char *> labels;
        const char *report; /* empty: made */
    };
    const Case cases[] = {
        {2, {"a", longest.c_str()}, ""},
        {2, {"a", too_long.c_str()}, bad_label},
        {2, {"a", nullptr}, bad_label},
        {0, {}, "(routine switch_op):\n   argument 1 has improper value!\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.n);
        clear_diag();
        unitptr u = switch_op(k.n, const_cast<const char **>(k.labels.data()), ROOT);
        EXPECT_EQ(u != nullptr, *k.report == '\0');
        if (*k.report != '\0') {
            EXPECT_NE(diag().find(k.report), std::string::npos) << diag();
            EXPECT_EQ(ROOT->first, nullptr);
        }
        // An accepted switch must go again, because the refusal rows check that ROOT has no
        // subunit.
        if (u != nullptr) remove_unit(u);
    }
    clear_diag();
    EXPECT_EQ(switch_op(1, nullptr, ROOT), nullptr);
    EXPECT_NE(diag().find("argument 2 has improper value!"), std::string::npos);
    const char *one[] = {"1"};
    EXPECT_EQ(switch_op(1, one, nullptr), nullptr);
    EXPECT_NE(diag().find("argument 3 has improper value!"), std::string::npos);
}

} // namespace
