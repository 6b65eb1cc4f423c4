/* The exec, adapt and ctrl walks: orders, result codes, the gate and the
 * conversions around converting units. */
#include <cstring>
#include <string>
#include <vector>

#include "kernel/exec_walks.h"
#include "walk_fixture.h"

namespace {

using ruxtest::WalkTest;

const char *const kBreakText =
    "Error in line #0 of file \"---\" (in \"exec_unit\"): illegal attempt to execute break_unit "
    "outside of loop (ignored)!\n";

class ExecWalks : public WalkTest {
protected:
    /* R { A { A1 A2 } B } */
    void SetUp() override {
        WalkTest::SetUp();
        r = add("R");
        a = add("A", r);
        a1 = add("A1", a);
        a2 = add("A2", a);
        b = add("B", r);
    }
    unitptr r, a, a1, a2, b;
};

TEST_F(ExecWalks, OrdersOfExecAdaptAndCtrl) {
    EXPECT_EQ(exec_unit(r), 0);
    EXPECT_EQ(calls(), "exec R exec A exec A1 exec A2 exec B");
    log().clear();
    EXPECT_EQ(adapt_unit(r), 0);
    EXPECT_EQ(calls(), "adapt B adapt A2 adapt A1 adapt A adapt R");
    log().clear();
    EXPECT_EQ(ctrl_unit(W_REDRAW, r), 0);
    EXPECT_EQ(calls(), "ctrl -8 R ctrl -8 A ctrl -8 A1 ctrl -8 A2 ctrl -8 B");
    log().clear();
    init_unit(a);
    clr_unit(a1);
    EXPECT_EQ(calls(), "ctrl -7 A ctrl -7 A1 ctrl -7 A2 ctrl -9 A1");
    EXPECT_EQ(diag(), "");
}

/* One subunit C in the queue X, C, Y returns a code: what runs, what the
 * container returns and what is reported. */
TEST_F(ExecWalks, ResultCodesInAQueue) {
    struct Case {
        int code;
        const char *ran;
        int result;
        std::string report;
    };
    const Case cases[] = {
        {5, "exec Q exec X exec C exec Y", 0, ""},
        {RUX_RC_STOP_OK, "exec Q exec X exec C", 0, ""},
        {RUX_RC_STOP, "exec Q exec X exec C", RUX_RC_STOP, ""},
        {RUX_RC_BREAK, "exec Q exec X exec C exec Y", 0, kBreakText},
        {RUX_RC_THROWN, "exec Q exec X exec C", RUX_RC_THROWN, ""},
        {-7, "exec Q exec X exec C", -7,
         "Warning in line #0 of file --- (routine exec_unit_self):\n   return value of subunit "
         "indicates error-condition!\n"
         "Error in line #0 of file \"---\" (in \"exec_unit\"): subunit C: return value (-7)\n "
         "indicates error condition!\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        log().clear();
        clear_diag();
        rux_clear_exception();
        unitptr q = add("Q");
        add("X", q);
        unitptr mid = add("C", q);
        add("Y", q);
        script(mid).exec = c.code;
        EXPECT_EQ(exec_unit(q), c.result);
        EXPECT_EQ(calls(), c.ran);
        EXPECT_EQ(diag(), c.report);
        EXPECT_EQ(RUX_TRACE, 0);
        if (c.code == RUX_RC_THROWN) {
            EXPECT_EQ(rux_errunit(), mid); /* the innermost unit wins */
        }
    }
}

/* The same codes far into a queue longer than any cache holds, where the
 * walk asks for memory many units ahead: the queue runs in order up to the
 * unit that returns the code and answers it as a short queue does. */
TEST_F(ExecWalks, ResultCodesFarIntoALongQueue) {
    constexpr int kUnits = 5000, kAt = 4000;
    struct Case {
        int code;
        bool goes_on;
        int result;
    };
    const Case cases[] = {
        {5, true, 0},
        {RUX_RC_BREAK, true, 0},
        {RUX_RC_STOP_OK, false, 0},
        {RUX_RC_THROWN, false, RUX_RC_THROWN},
        {-7, false, -7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        log().clear();
        clear_diag();
        rux_clear_exception();
        unitptr q = add("Q");
        unitptr at = nullptr;
        for (int k = 0; k < kUnits; ++k) {
            unitptr s = add(k == kAt ? "C" : "X", q);
            if (k == kAt) at = s;
        }
        script(at).exec = c.code;
        EXPECT_EQ(exec_unit(q), c.result);
        ASSERT_EQ(log().size(), static_cast<size_t>(1 + (c.goes_on ? kUnits : kAt + 1)));
        EXPECT_EQ(log()[1 + kAt], "exec C");
        EXPECT_EQ(log().back(), c.goes_on ? "exec X" : "exec C");
        EXPECT_EQ(diag().find("subunit C") != std::string::npos, c.code == -7);
        EXPECT_EQ(diag().find("break_unit") != std::string::npos, c.code == RUX_RC_BREAK);
        EXPECT_EQ(RUX_TRACE, 0);
    }
}

TEST_F(ExecWalks, OwnResultSkipsSubunits) {
    script(a).exec = RUX_RC_STOP_OK;
    EXPECT_EQ(exec_unit(r), 0); /* A stops R's queue with success: B does not run */
    EXPECT_EQ(calls(), "exec R exec A");

    log().clear();
    script(a).exec = -5;
    EXPECT_EQ(exec_unit(a), -5);
    EXPECT_EQ(calls(), "exec A");
    EXPECT_EQ(diag(),
              "Warning in line #0 of file --- (routine exec_unit_self):\n   return value of "
              "subunit indicates error-condition!\n");
}

TEST_F(ExecWalks, AdaptAndCtrlReportAndPassOver) {
    script(a1).adapt = -3;
    EXPECT_EQ(adapt_unit(r), -3); /* A2 and A1 ran, A and R did not */
    EXPECT_EQ(calls(), "adapt B adapt A2 adapt A1");
    EXPECT_EQ(diag(),
              "Error in line #0 of file \"---\" (in \"adapt_unit\"): unit A1: return value (-3)\n "
              "indicates error condition!\n"
              "Error in line #0 of file \"---\" (in \"adapt_unit\"): subunit A1: return value "
              "(-3)\n indicates error condition!\n"
              "Error in line #0 of file \"---\" (in \"adapt_unit\"): subunit A: return value "
              "(-3)\n indicates error condition!\n");

    log().clear();
    clear_diag();
    script(a1).adapt = RUX_RC_BREAK; /* flow codes are passed over */
    script(b).adapt = RUX_RC_STOP;
    script(a).adapt = -4;
    EXPECT_EQ(adapt_unit(r), -4);
    EXPECT_EQ(calls(), "adapt B adapt A2 adapt A1 adapt A");
    EXPECT_EQ(diag(),
              "Error in line #0 of file \"---\" (in \"adapt_unit\"): unit A: return value (-4)\n "
              "indicates error condition!\n"
              "Error in line #0 of file \"---\" (in \"adapt_unit\"): subunit A: return value "
              "(-4)\n indicates error condition!\n");

    log().clear();
    clear_diag();
    script(a2).ctrl = -6; /* reported at each level, and the walk goes on */
    script(a1).ctrl = RUX_RC_STOP_OK;
    EXPECT_EQ(ctrl_unit(RESET, r), 0);
    EXPECT_EQ(calls(), "ctrl -21 R ctrl -21 A ctrl -21 A1 ctrl -21 A2 ctrl -21 B");
    EXPECT_EQ(diag(),
              "Error in line #0 of file \"---\" (in \"ctrl_unit\"): ctrl unit A2: return value "
              "(-6)\n indicates error condition!\n"
              "Error in line #0 of file \"---\" (in \"ctrl_unit\"): ctrl subunit A2: return "
              "value (-6)\n indicates error condition!\n"
              "Error in line #0 of file \"---\" (in \"ctrl_unit\"): ctrl subunit A: return "
              "value (-6)\n indicates error condition!\n");
    script(a2).ctrl = 0;

    log().clear();
    script(a2).ctrl = RUX_RC_THROWN;
    EXPECT_EQ(ctrl_unit(RESET, r), RUX_RC_THROWN);
    EXPECT_EQ(calls(), "ctrl -21 R ctrl -21 A ctrl -21 A1 ctrl -21 A2");
    EXPECT_EQ(rux_errunit(), a2);
}

TEST_F(ExecWalks, GateBits) {
    skip_exec_of(a);
    skip_adapt_of(b);
    b->flags |= UNIT_DISABLED;
    EXPECT_EQ(exec_unit(r), 0);
    EXPECT_EQ(calls(), "exec R");             /* A skipped with its queue, B disabled */
    EXPECT_EQ(a->flags & UNIT_SKIP_EXEC, 0u); /* one-shot */
    log().clear();
    EXPECT_EQ(adapt_unit(r), 0);
    EXPECT_EQ(calls(), "adapt A2 adapt A1 adapt A adapt R");
    EXPECT_EQ(b->flags & UNIT_SKIP_ADAPT, 0u); /* the skip is used up before disabled */
    log().clear();
    EXPECT_EQ(ctrl_unit(RESET, b), 0);
    EXPECT_EQ(calls(), "");
}

int gTraceSeen = 99;
int record_trace(unitptr) {
    gTraceSeen = RUX_TRACE;
    return 0;
}

TEST_F(ExecWalks, TraceLevelHoldsWhileTheUnitRuns) {
    rux_trace(-1, a1); /* kept as 15 in the flag word */
    a1->exec = record_trace;
    EXPECT_EQ(exec_unit(a), 0);
    EXPECT_EQ(gTraceSeen, -1);
    EXPECT_EQ(RUX_TRACE, 0);
}

TEST_F(ExecWalks, CancelModeReachesAllButRunsOnlyThreadBoxes) {
    static unitptr box;
    box = a;
    rux_register_thread_box_indicators([](unitptr u) { return u == box ? 1 : 0; }, nullptr);
    EXPECT_EQ(ctrl_unit(RUX_CTRL_CANCEL_THREADS, r), 0);
    rux_register_thread_box_indicators(nullptr, nullptr);
    EXPECT_EQ(calls(), "ctrl -60 A");
}

/* Whether the queue's host is a thread box is asked once; the answer holds
 * for every unit after, thread-safe or not, in either order. */
TEST_F(ExecWalks, UnitsNotThreadSafeAreRefusedInABoxQueueOnly) {
    static unitptr box;
    rux_register_thread_box_indicators(
        [](unitptr u) { return u != nullptr && u == box ? 1 : 0; }, nullptr);
    for (bool is_box : {false, true}) {
        SCOPED_TRACE(is_box);
        log().clear();
        rux_clear_exception();
        unitptr q = add("Q");
        unitptr t1 = add("T1", q, UNIT_THREAD_SAFE);
        add("N", q);
        add("T2", q, UNIT_THREAD_SAFE);
        box = is_box ? q : nullptr;
        /* Checked once, so that each unit takes the common path after. */
        EXPECT_EQ(exec_unit(q), is_box ? RUX_RC_THROWN : 0);
        log().clear();
        rux_clear_exception();
        EXPECT_NE(t1->flags & UNIT_CHECKED, 0u);
        EXPECT_EQ(exec_unit(q), is_box ? RUX_RC_THROWN : 0);
        EXPECT_EQ(calls(), is_box ? "exec Q exec T1" : "exec Q exec T1 exec N exec T2");
        if (is_box) {
            EXPECT_STREQ(rux_errtype(), "thread:badop");
        }
    }
    rux_register_thread_box_indicators(nullptr, nullptr);
    box = nullptr;
    rux_clear_exception();
    clear_diag();
}

TEST_F(ExecWalks, InvalidUnitGivesErrorAndIsLeftAlone) {
    def_unittype stale;
    std::memset(&stale, 0, sizeof stale);
    stale.flags = UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT;
    const def_unittype before = stale;
    EXPECT_LT(exec_unit(&stale), 0);
    EXPECT_LT(adapt_unit(&stale), 0);
    EXPECT_LT(ctrl_unit(INIT, &stale), 0);
    EXPECT_LT(exec_unit(nullptr), 0);
    EXPECT_EQ(std::memcmp(&stale, &before, sizeof stale), 0);
    EXPECT_GT(ruxtest::handler_calls(), 0);
}

std::vector<std::string> gConversions;
void log_conversion(pin *p, const char *types) {
    gConversions.push_back(std::string(types) + " " + static_cast<const char *>(p->adr));
}

/* Conversions run around the slots of converting units only: inputs before
 * (fields in order, pins last to first), outputs after. */
TEST_F(ExecWalks, ConversionsAroundConvertingUnits) {
    char names[4][4] = {"i00", "i01", "i10", "o00"};
    pin pins[4] = {};
    for (int k = 0; k < 4; ++k) pins[k].adr = names[k];
    pin *in0[] = {&pins[0], &pins[1]};
    pin *in1[] = {&pins[2]};
    pin *out0[] = {&pins[3]};
    field fin0{in0, 2, 2, 0, 0, {}, nullptr};
    field fin1{in1, 1, 1, 0, 0, {}, nullptr};
    field fout{out0, 1, 1, FIELD_OUTPUT, 0, {}, nullptr};
    field *inputs[] = {&fin0, &fin1};
    field *outputs[] = {&fout};
    a1->inp = inputs;
    a1->ninp = 2;
    a1->out = outputs;
    a1->nout = 1;

    const rux::PinConversionFn installed = rux::pin_conversion_hook;
    rux::pin_conversion_hook = log_conversion;
    gConversions.clear();
    exec_unit(a1);
    EXPECT_TRUE(gConversions.empty()); /* not flagged */

    a1->flags |= UNIT_USES_CONVERSION;
    exec_unit(a1);
    adapt_unit(a1);
    ctrl_unit(INIT, a1);
    rux::pin_conversion_hook = installed;
    const std::vector<std::string> once = {"* i01", "* i00", "* i10", "* o00"};
    std::vector<std::string> expected;
    for (int k = 0; k < 3; ++k) expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(gConversions, expected);
}

} // namespace
