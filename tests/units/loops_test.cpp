/* for_op and virtual_for_op: passes, counts, results, options, outer operands, cancellation. */
#include <pthread.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>

#include "units_fixture.h"

namespace {

using ruxtest::UnitsTest;

// Runs loop units over logging probes and compares the order of calls, the final counter, the
// result code and the skip flags left on the operands. Operands are the units that follow the loop
// in its container, so the order of creation decides what is repeated. When the loop ends, its
// operands carry skip marks, which keep the host's own pass from running them again; this mask
// stands for both marks. A "~" in the log marks an adapt call.
constexpr uint32_t kBothSkips = UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT;

class Loops : public UnitsTest {
protected:
    /* C { loop(2 operands, count), A, B, D } */
    unitptr build(float count, const char *options = "") {
        c = container();
        // The loop has to be created before its operands, since it takes the next two units, A and
        // B. D comes third and so runs once, from the host.
        loop = for_op(2, count, options, c);
        a = probe("A", c);
        b = probe("B", c);
        d = probe("D", c);
        return loop;
    }
    unitptr c = nullptr, loop = nullptr, a = nullptr, b = nullptr, d = nullptr;
};

TEST_F(Loops, OperandsRunCountTimesThenTheHostPassesOverThem) {
    struct Case {
        float count;
        const char *ran;
        float counter;
    };
    // A pass starts while the counter is below the count: 2.5 admits the counters 0, 1 and 2, so
    // three passes run and the counter ends at 3. NAN compares false, and zero or negative counts
    // fail the first test, so no pass runs.
    const Case cases[] = {
        {3.0f, "A B A B A B D", 3.0f},
        {1.0f, "A B D", 1.0f},
        {0.0f, "D", 0.0f},
        {-2.0f, "D", 0.0f},
        {NAN, "D", 0.0f},
        {2.5f, "A B A B A B D", 3.0f},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.count);
        log().clear();
        build(k.count);
        ASSERT_NE(loop, nullptr);
        EXPECT_EQ(loop->nops, 2);
        EXPECT_EQ(exec_unit(c), 0);
        EXPECT_EQ(calls(), k.ran);
        EXPECT_EQ(out0(loop), k.counter);
        /* The host's exec used up the exec skips; the adapt skips remain. */
        EXPECT_TRUE(skips(a, UNIT_SKIP_ADAPT) && skips(b, UNIT_SKIP_ADAPT));
        EXPECT_FALSE(skips(a, UNIT_SKIP_EXEC) || skips(b, UNIT_SKIP_EXEC));
        log().clear();
        // The adapt skips left by the loop are used here, which is why D alone is adapted.
        EXPECT_EQ(adapt_unit(c), 0);
        EXPECT_EQ(calls(), "~D");
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(Loops, ACountChangedByAnOperandTakesEffectAtTheNextTest) {
    // A changes the count while the counter is 0. With 1 the pass under way still finishes, so B
    // runs once too; with 4 the loop goes on past its original two passes.
    for (float changed : {1.0f, 4.0f}) {
        SCOPED_TRACE(changed);
        log().clear();
        build(2.0f);
        on_exec(a, [this, changed](unitptr) {
            in0(loop) = changed;
            return 0;
        });
        EXPECT_EQ(exec_unit(loop), 0);
        EXPECT_EQ(runs(a), static_cast<int>(changed));
        EXPECT_EQ(runs(b), static_cast<int>(changed));
    }
}

TEST_F(Loops, OperandSeesTheCounterOfItsPass) {
    build(3.0f);
    std::string seen;
    // During a pass the counter holds the number of passes completed before it, so the first pass
    // sees 0.
    on_exec(a, [&](unitptr) {
        seen += std::to_string(static_cast<int>(out0(loop)));
        return 0;
    });
    exec_unit(loop);
    EXPECT_EQ(seen, "012");
}

TEST_F(Loops, CountsBeyondTheFloatIntegerRangeEnd) {
    /* A float counter would stop growing at 2^24 and never reach this. */
    const float count = 16777218.0f;
    unitptr empty = for_op(0, count, "", ROOT);
    EXPECT_EQ(exec_unit(empty), 0);
    EXPECT_EQ(out0(empty), count);
}

TEST_F(Loops, AnOperandResultEndsTheLoop) {
    struct Case {
        int code;
        int result;
    };
    // The break code is absorbed and turns into 0; the other codes come back from exec_unit
    // unchanged.
    const Case cases[] = {
        {RUX_RC_BREAK, 0},
        {RUX_RC_STOP_OK, RUX_RC_STOP_OK},
        {RUX_RC_STOP, RUX_RC_STOP},
        {RUX_RC_THROWN, RUX_RC_THROWN},
        {-7, -7},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.code);
        log().clear();
        // The thrown case leaves an exception pending, which must not reach the next case.
        rux_clear_exception();
        build(5.0f);
        int passes = 0;
        on_exec(b, [&](unitptr u) {
            // B succeeds in the first pass and ends the loop in the second, so the counter stays
            // at 1: the unfinished pass is not counted.
            if (++passes < 2) return 0;
            return k.code == RUX_RC_THROWN ? rux_throw("test", "by %s", u->name) : k.code;
        });
        EXPECT_EQ(exec_unit(loop), k.result);
        EXPECT_EQ(calls(), "A B A B");
        EXPECT_EQ(out0(loop), 1.0f);
        // Ending early must still mark both operands, or the host would run them once more. D is
        // no operand and stays unmarked.
        EXPECT_TRUE(skips(a, kBothSkips) && skips(b, kBothSkips));
        EXPECT_FALSE(skips(d, UNIT_SKIP_EXEC));
    }
}

/* The loop checks each operand's entry as exec_unit would: whatever an
 * operand changes in the entry state is seen at the next operand's entry,
 * in the same pass and in later ones. */
TEST_F(Loops, AnOperandChangingTheEntryStateIsSeenAtTheNextEntry) {
    // The hook lambda captures nothing, so the string it appends to has to be static.
    static std::string hooked;
    struct Case {
        const char *what;
        bool each_run;                /* A changes it in each run, else in its first */
        std::function<void()> change; /* done by A */
        std::function<void()> check;  /* after the loop's two passes */
    };
    // A acts after its own entry in the first pass, which leaves three entries to see the change:
    // B, then A and B of the second pass. An exec skip is used up by one entry, so that case sets
    // it in each run.
    const Case cases[] = {
        {"pending error", false, [] { rux_error("e\n"); },
         [] {
             EXPECT_EQ(ruxtest::handler_calls(), 3); /* B, A, B */
         }},
        {"user hook", false,
         [] {
             rux_set_user_hook(
                 [](int kind, unitptr u) { hooked += std::to_string(kind) + u->name + " "; });
         },
         [] {
             rux_set_user_hook(nullptr);
             EXPECT_EQ(hooked, "0B 0A 0B ");
         }},
        {"trace", false,
         [] {
             testing::internal::CaptureStderr();
             TRACE_ON = 1;
         },
         [] {
             TRACE_ON = 0;
             EXPECT_EQ(testing::internal::GetCapturedStderr(),
                       "exec_unit B\nexec_unit A\nexec_unit B\n");
         }},
        {"skip of the next operand", true, [this] { skip_exec_of(b); },
         [] { EXPECT_EQ(calls(), "A A"); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        log().clear();
        hooked.clear();
        build(2.0f);
        int runs_of_a = 0;
        on_exec(a, [&](unitptr) {
            if (k.each_run || runs_of_a++ == 0) k.change();
            return 0;
        });
        EXPECT_EQ(exec_unit(loop), 0);
        k.check();
        // Without this the error raised by the first case would still be pending at the entries of
        // the later ones.
        ERRORS_FOUND = 0;
    }
}

TEST_F(Loops, BreakUnitEndsTheLoopQuietly) {
    /* C { loop(2 operands), A, break } with the break armed in the third pass. */
    c = container();
    loop = for_op(2, 10.0f, "", c);
    a = probe("A", c);
    unitptr brk = break_unit(c);
    *brk->ctl = 0.0f;
    // The break unit is the second operand, disarmed by a control value of 0. A arms it in its
    // third run, so that pass is cut short and the counter remains 2.
    on_exec(a, [&](unitptr) {
        if (runs(a) == 3) *brk->ctl = 1.0f;
        return 0;
    });
    EXPECT_EQ(exec_unit(c), 0);
    EXPECT_EQ(runs(a), 3);
    EXPECT_EQ(out0(loop), 2.0f);
    EXPECT_EQ(diag(), "");
}

TEST_F(Loops, LoopWithoutSuccessorWarnsAndCounts) {
    unitptr c1 = container();
    // One operand is asked for but nothing follows the loop. It warns, still counts to 2 and
    // returns 0.
    unitptr last = for_op(1, 2.0f, "", c1);
    EXPECT_EQ(exec_unit(c1), 0);
    EXPECT_EQ(out0(last), 2.0f);
    EXPECT_NE(diag().find("(routine for_op):\n no successor to iterate!\n"), std::string::npos)
        << diag();
}

TEST_F(Loops, OptionsAdaptEachPassOrLoopInTheAdaptSlot) {
    // With "%a" each pass runs its operands forward and then adapts them in reverse, before the
    // next pass starts.
    build(2.0f, "%a");
    EXPECT_EQ(loop->exec, exec_for_op1);
    EXPECT_EQ(loop->adapt, ADAPT_DEFAULT);
    EXPECT_EQ(exec_unit(loop), 0);
    EXPECT_EQ(calls(), "A B ~B ~A A B ~B ~A");

    log().clear();
    // With "%A" the adapt slot is itself a loop: two passes, each in reverse order, with no exec.
    // It moves the same counter and leaves the same skip marks.
    build(2.0f, "%A");
    EXPECT_EQ(loop->exec, exec_for_op);
    EXPECT_EQ(loop->adapt, adapt_for_op);
    EXPECT_EQ(adapt_unit(loop), 0);
    EXPECT_EQ(calls(), "~B ~A ~B ~A");
    EXPECT_EQ(out0(loop), 2.0f);
    EXPECT_TRUE(skips(a, kBothSkips) && skips(b, kBothSkips));

    /* A failing exec adapts its group from the failing operand back. */
    log().clear();
    build(2.0f, "%a%A");
    EXPECT_EQ(loop->adapt, adapt_for_op);
    // The error ends the loop in its first pass, and -9 is still the result after the adapt calls
    // have run.
    on_exec(b, [](unitptr) { return -9; });
    EXPECT_EQ(exec_unit(loop), -9);
    EXPECT_EQ(calls(), "A B ~B ~A");
}

TEST_F(Loops, CtrlResetsTheCounter) {
    for (int mode : {INIT, I_USER, RESET}) {
        build(2.0f);
        // Running the loop first brings the counter to 2, so that the reset by each mode can be
        // seen.
        exec_unit(loop);
        EXPECT_EQ(out0(loop), 2.0f);
        EXPECT_EQ(ctrl_for_op(mode, loop), 0);
        EXPECT_EQ(out0(loop), 0.0f) << mode;
    }
    EXPECT_EQ(ctrl_for_op(W_REDRAW, loop), 0);
}

TEST_F(Loops, VirtualLoopRepeatsUnitsAfterItsHost) {
    /* C { H { vloop, A }, X, Y } */
    unitptr outer = container();
    unitptr h = container(outer);
    // One operand is taken inside H and one after it. The passes give A X A X; the skip marks then
    // keep H and the outer container from repeating them, and Y follows once.
    unitptr v = virtual_for_op(1, 1, 2.0f, "", h);
    ASSERT_NE(v, nullptr);
    probe("A", h);
    probe("X", outer);
    probe("Y", outer);
    EXPECT_EQ(std::string(v->name).rfind("virtual_for_op#", 0), 0u);
    EXPECT_TRUE(rux_is_virtual_for_op(v));
    EXPECT_EQ(exec_unit(outer), 0);
    EXPECT_EQ(calls(), "A X A X Y");
    build(1.0f);
    EXPECT_FALSE(rux_is_virtual_for_op(loop));
}

int always_break() { return 1; }

TEST_F(Loops, UserBreakStopsWithSuccess) {
    build(5.0f);
    // The break is noticed before the first operand runs, so nothing is logged, yet the operands
    // are marked as after any other end. The pointer is reset below because it is global.
    rux_usrbreak = always_break;
    EXPECT_EQ(exec_unit(loop), RUX_RC_STOP_OK);
    rux_usrbreak = nullptr;
    EXPECT_EQ(calls(), "");
    EXPECT_TRUE(skips(a, kBothSkips));
}

unitptr gBox = nullptr;
// The indicator is passed as a plain function and can capture nothing, so the box is a global. The
// null test keeps a null unit from matching while gBox is unset.
int is_test_box(unitptr u) { return u != nullptr && u == gBox; }

TEST_F(Loops, OuterOperandsInsideAThreadBoxAreRefused) {
    unitptr outer = container();
    gBox = container(outer);
    // The second operand, X, lies outside the box. The loop is refused before A runs, so the log
    // stays empty, and "%A" lets the adapt path be checked for the same refusal.
    unitptr v = virtual_for_op(1, 1, 2.0f, "%A", gBox);
    unitptr a1 = probe("A", gBox);
    unitptr x = probe("X", outer);
    rux_register_thread_box_indicators(is_test_box, nullptr);
    EXPECT_EQ(exec_unit(v), RUX_RC_THROWN);
    EXPECT_STREQ(rux_errtype(), "thread:badop");
    EXPECT_NE(std::string(rux_errtext()).find("illegal attempt to execute from within thread_box"),
              std::string::npos);
    rux_clear_exception();
    EXPECT_EQ(adapt_unit(v), RUX_RC_THROWN);
    EXPECT_NE(std::string(rux_errtext()).find("illegal attempt to adapt from within thread_box"),
              std::string::npos);
    // The indicators outlive the test unless they are unregistered.
    rux_register_thread_box_indicators(nullptr, nullptr);
    gBox = nullptr;
    EXPECT_EQ(calls(), "");
    EXPECT_TRUE(skips(a1, kBothSkips) && skips(x, kBothSkips));
}

TEST_F(Loops, CancellingTheLoopThreadLeavesOperandsMarked) {
    // The count is far too high to be reached, so the thread is still looping when it is
    // cancelled. The wait for 100 passes ensures that the loop has really started.
    build(1e9f);
    std::atomic<int> passes{0};
    on_exec(a, [&](unitptr) {
        ++passes;
        return 0;
    });
    auto run = [](void *u) -> void * {
        exec_unit(static_cast<unitptr>(u));
        return nullptr;
    };
    pthread_t t;
    ASSERT_EQ(pthread_create(&t, nullptr, run, loop), 0);
    while (passes.load() < 100) sched_yield();
    pthread_cancel(t);
    void *result = nullptr;
    pthread_join(t, &result);
    // A normal return would give nullptr, so this value proves that the thread was unwound. The
    // marks must be set even then.
    EXPECT_EQ(result, PTHREAD_CANCELED);
    EXPECT_TRUE(skips(a, kBothSkips) && skips(b, kBothSkips));
    EXPECT_FALSE(skips(d, UNIT_SKIP_EXEC));
}

TEST_F(Loops, BadHostIsRefused) {
    // A null host gives null from both makers, and nothing is attached to ROOT instead.
    EXPECT_EQ(for_op(1, 1.0f, "", nullptr), nullptr);
    EXPECT_EQ(virtual_for_op(1, 1, 1.0f, "", nullptr), nullptr);
    EXPECT_NE(diag().find("(routine for_op):\n   argument 1 has improper value!\n"),
              std::string::npos)
        << diag();
    EXPECT_EQ(ROOT->first, nullptr);
}

} // namespace
