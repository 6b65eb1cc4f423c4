/* Grid loops and stoppable counting loops: pass order, final positions, stops, once mode, adapt variants, failures and breaks. */
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "routing_fixture.h"

namespace {

using ruxtest::RoutingTest;
using Floats = std::vector<float>;

// Fixture for loops that run the units behind them in a container. Tests place probes as operands,
// run the loop or its container, and compare the order in which the probes logged their calls.
class MultiLoops : public RoutingTest {
protected:
    void TearDown() override {
        // The hook is a global that some tests point at a function returning 1. Left in place it
        // would stop the loops of the next test, so it is cleared even when a test ends early at
        // an ASSERT.
        rux_usrbreak = nullptr;
        RoutingTest::TearDown();
    }
    /* The grid positions an operand saw: counters and values per pass. */
    std::vector<std::pair<Floats, Floats>> seen;
    // Reads the loop's outputs at the moment the operand runs, so each entry shows what the
    // operand sees in that pass and not the final position. The callback returns 0 to let the pass
    // go on. It holds this, so it must not run after the fixture is gone.
    void watch(unitptr loop, unitptr operand) {
        on_exec(operand, [this, loop](unitptr) {
            seen.emplace_back(values(loop->out[0]), values(loop->out[1]));
            return 0;
        });
    }
    // Returns a reference, so a test or a probe's callback can raise and lower the stop input
    // while the loop runs.
    static float &stop_of(unitptr loop) { return in0(loop); }
};

TEST_F(MultiLoops, GridRunsTheLastDimensionFastest) {
    const Floats steps{2, 3}, start{0, 0}, end{1, 2};
    // Dimension counts 2 and -2 must give the same passes, so both go through the same checks on a
    // fresh container.
    for (int d : {2, -2}) {
        seen.clear();
        log().clear();
        unitptr c = container();
        unitptr loop = multi_for_op(1, d, steps.data(), start.data(), end.data(), nullptr, c);
        ASSERT_NE(loop, nullptr);
        EXPECT_EQ(std::string(loop->name).rfind("multi_for_op#", 0), 0u);
        watch(loop, probe("body", c));
        EXPECT_EQ(exec_unit(c), 0);
        // The first of each pair is the counters from out[0], the second the values from out[1].
        // Two steps from 0 to 1 and three steps from 0 to 2 both have a step width of 1, so
        // counters and values agree here.
        const std::vector<std::pair<Floats, Floats>> expected{{{0, 0}, {0, 0}}, {{0, 1}, {0, 1}},
                                                              {{0, 2}, {0, 2}}, {{1, 0}, {1, 0}},
                                                              {{1, 1}, {1, 1}}, {{1, 2}, {1, 2}}};
        EXPECT_EQ(seen, expected) << "d=" << d;
        // After the last pass both outputs stand one step past the end in each dimension: the
        // counters at 2 and 3, the values at 1+1 and 2+1.
        EXPECT_EQ(values(loop->out[0]), (Floats{2, 3})) << "d=" << d;
        EXPECT_EQ(values(loop->out[1]), (Floats{2, 3})) << "d=" << d;
        EXPECT_EQ(runs(c->last), 6); /* the container passed over its operand once */
        ctrl_unit(RESET, loop);
        EXPECT_EQ(values(loop->out[0]), (Floats{0, 0}));
    }
}

// The arrays given at creation only preset the inputs. New values written there before the exec
// must decide the grid, including the number of passes.
TEST_F(MultiLoops, GridReadsItsLimitsAgainEachExec) {
    const Floats steps{2}, start{0}, end{1};
    unitptr c = container();
    unitptr loop = multi_for_op(1, 1, steps.data(), start.data(), end.data(), nullptr, c);
    watch(loop, probe("body", c));
    // The inputs hold steps, start and end in that order. Three steps from 10 to 11 are 0.5 apart,
    // so the passes see 10, 10.5 and 11, and the loop is left at 11.5.
    fill(loop->inp[0], {3});
    fill(loop->inp[1], {10});
    fill(loop->inp[2], {11});
    exec_unit(c);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].second, (Floats{10.5f}));
    EXPECT_EQ(values(loop->out[1]), (Floats{11.5f}));
}

// With "%a" a pass runs forwards through its operands and then adapts them in reverse, before the
// next pass starts. Two steps therefore log the whole pattern twice.
TEST_F(MultiLoops, GridWithAdaptOptionAdaptsBackwardsAfterEachPass) {
    const Floats steps{2};
    unitptr c = container();
    multi_for_op(2, 1, steps.data(), nullptr, nullptr, "%a", c);
    probe("a", c);
    probe("b", c);
    exec_unit(c);
    EXPECT_EQ(calls(), "a b ~b ~a a b ~b ~a");
}

// Four passes are asked for, but b ends the loop in the first. An error code is passed up as it
// is, while RUX_RC_BREAK is a regular end and yields 0. With "%a" the pass that failed is still
// adapted before the loop returns.
TEST_F(MultiLoops, GridEndsAtAFailingOperand) {
    const struct {
        int rc, result;
        const char *options, *calls;
    } cases[] = {
        {-3, -3, nullptr, "a b"},
        {RUX_RC_BREAK, 0, nullptr, "a b"},
        {-3, -3, "%a", "a b ~b ~a"},
    };
    const Floats steps{4};
    for (const auto &k : cases) {
        log().clear();
        unitptr c = container();
        unitptr loop = multi_for_op(2, 1, steps.data(), nullptr, nullptr, k.options, c);
        unitptr a = probe("a", c);
        unitptr b = probe("b", c);
        on_exec(b, [rc = k.rc](unitptr) { return rc; });
        EXPECT_EQ(exec_unit(loop), k.result);
        EXPECT_EQ(calls(), k.calls);
        // Both operands must carry the skip flags after a failure too. Without them the
        // surrounding queue would run them once more on its own.
        EXPECT_TRUE(skips(a, UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT));
        EXPECT_TRUE(skips(b, UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT));
    }
}

TEST_F(MultiLoops, GridWithoutSuccessorWarnsAndUserBreakStops) {
    const Floats steps{3};
    unitptr loop = multi_for_op(1, 1, steps.data(), nullptr, nullptr, nullptr, container());
    EXPECT_EQ(exec_unit(loop), 0);
    EXPECT_NE(diag().find("no successor to iterate!"), std::string::npos) << diag();
    // Adding a unit to the loop's host gives the loop its missing successor, so the next exec gets
    // past the warning and reaches the check of the break.
    probe("body", loop->host);
    rux_usrbreak = [] { return 1; };
    // The break is seen before the first pass, so the probe logs nothing. The for_loop differs: it
    // finishes the pass it is in.
    EXPECT_EQ(exec_multi_for_op(loop), RUX_RC_STOP_OK);
    EXPECT_EQ(calls(), "");
    // Creation fails with a null result for zero dimensions, and likewise for a null host with no
    // steps given.
    EXPECT_EQ(multi_for_op(1, 0, nullptr, nullptr, nullptr, nullptr, ROOT), nullptr);
    EXPECT_EQ(multi_for_op(1, 1, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
}

// The loop takes the two units behind it as operands and repeats them three times. The third probe
// lies beyond that count, so the queue runs it once afterwards.
TEST_F(MultiLoops, ForLoopCountsPassesAndResets) {
    unitptr c = container();
    unitptr loop = for_loop(2, 3, nullptr, c);
    ASSERT_NE(loop, nullptr);
    // The number of passes lives in the control value as a float and is read at each exec, which
    // lets the test change it to 0 further down.
    EXPECT_EQ(*loop->ctl, 3.0f);
    probe("a", c);
    probe("b", c);
    probe("after", c);
    EXPECT_EQ(exec_unit(c), 0);
    EXPECT_EQ(calls(), "a b a b a b after");
    EXPECT_EQ(out0(loop), 3.0f);
    ctrl_unit(INIT, loop);
    EXPECT_EQ(out0(loop), 0.0f);
    log().clear();
    *loop->ctl = 0.0f; /* no pass: the operands are still taken over */
    exec_unit(c);
    EXPECT_EQ(calls(), "after");
}

// The stop input is looked at before each operand, not just between passes. Here a raises it in
// the first pass, so b is left out and the unfinished pass is not counted in the output.
TEST_F(MultiLoops, ForLoopStopsBeforeTheOperandThatSeesTheStopInput) {
    unitptr c = container();
    unitptr loop = for_loop(3, 5, nullptr, c);
    unitptr a = probe("a", c);
    unitptr b = probe("b", c);
    unitptr d = probe("d", c);
    on_exec(a, [loop](unitptr) {
        stop_of(loop) = 1.0f;
        return 0;
    });
    // Calling the loop's own function keeps the queue out of it, so d, which is no operand, is
    // neither run nor flagged.
    EXPECT_EQ(exec_for_loop(loop), 0);
    EXPECT_EQ(calls(), "a");
    EXPECT_TRUE(skips(a, UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT));
    EXPECT_TRUE(skips(b, UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT));
    EXPECT_FALSE(d->flags & (UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT));
    EXPECT_EQ(out0(loop), 0.0f);

    /* Inside its queue the operand behind the stop runs after the loop. */
    log().clear();
    // The input must go back to 0 or less before the next run, or a's rise to 1 would not count as
    // a stop.
    stop_of(loop) = 0.0f;
    exec_unit(c);
    EXPECT_EQ(calls(), "a d");
}

TEST_F(MultiLoops, ForLoopStopInputNeedsArmingFirst) {
    unitptr c = container();
    unitptr loop = for_loop(1, 2, nullptr, c);
    probe("a", c);
    stop_of(loop) = 1.0f; /* above 0 before it was ever 0 or less: no stop */
    exec_unit(c);
    EXPECT_EQ(calls(), "a a");
}

// With "%o" the loop does its two passes at the first exec and then steps aside. The second exec
// of the container runs a once as an ordinary member, which makes three calls in all.
TEST_F(MultiLoops, ForLoopOnceRunsUntilInit) {
    unitptr c = container();
    unitptr loop = for_loop(1, 2, "%o", c);
    probe("a", c);
    exec_unit(c);
    exec_unit(c); /* done: the operand is a plain member of the queue again */
    EXPECT_EQ(calls(), "a a a");
    // Each of these modes arms the loop again, so the next exec does two full passes.
    for (int mode : {INIT, I_USER, RESET}) {
        log().clear();
        ctrl_unit(mode, loop);
        exec_unit(c);
        EXPECT_EQ(calls(), "a a") << mode;
    }
    /* A once-loop with nothing to do stays armed, unless its count was
     * given negative. */
    for (int n : {1, -1}) {
        log().clear();
        unitptr h = container();
        unitptr l = for_loop(n, 0, "%o", h);
        probe("x", h);
        exec_unit(h);
        EXPECT_EQ(calls(), "") << n;
        *l->ctl = 3.0f;
        exec_unit(h);
        EXPECT_EQ(calls(), n > 0 ? "x x x" : "x") << n;
    }
}

// "%a" adapts inside each pass of the exec. "%A" leaves the adapting to the adapt call, which goes
// backwards through the operands once per pass. "%p" does the same but runs each operand again
// right before adapting it.
TEST_F(MultiLoops, ForLoopAdaptVariants) {
    const struct {
        const char *options;
        bool adapt_slot;
        const char *exec_calls, *adapt_calls;
    } cases[] = {
        {"%a", false, "a b ~b ~a a b ~b ~a", ""},
        {"%A", true, "a b a b", "~b ~a ~b ~a"},
        {"%p", true, "a b a b", "b ~b a ~a b ~b a ~a"},
    };
    for (const auto &k : cases) {
        unitptr c = container();
        unitptr loop = for_loop(2, 2, k.options, c);
        probe("a", c);
        probe("b", c);
        log().clear();
        exec_for_loop(loop);
        EXPECT_EQ(calls(), k.exec_calls) << k.options;
        // With "%a" the adapt slot must not hold adapt_for_loop, or the operands would be adapted
        // a second time by adapt_unit().
        EXPECT_EQ(loop->adapt == adapt_for_loop, k.adapt_slot) << k.options;
        log().clear();
        adapt_unit(loop);
        EXPECT_EQ(calls(), k.adapt_calls) << k.options;
    }
}

// With "%v" the loop looks for its operands behind its host instead of behind itself: x follows
// inner in outer, and it is x that is repeated.
TEST_F(MultiLoops, ForLoopOuterOperandsFollowItsHost) {
    unitptr outer = container();
    unitptr inner = container(outer);
    unitptr loop = for_loop(1, 2, "%v", inner);
    probe("x", outer);
    EXPECT_EQ(exec_for_loop(loop), 0);
    EXPECT_EQ(calls(), "x x");
    unitptr lonely = for_loop(1, 2, nullptr, container());
    EXPECT_EQ(exec_for_loop(lonely), 0);
    EXPECT_NE(diag().find("no successor to iterate!"), std::string::npos) << diag();
}

TEST_F(MultiLoops, ForLoopPassesUpFailuresAndBreaks) {
    const struct {
        int rc, result;
        bool user_break;
        const char *calls;
    } cases[] = {
        {-3, -3, false, "a"},
        {RUX_RC_BREAK, 0, false, "a"},
        {0, RUX_RC_STOP_OK, true, "a b"}, /* the pass in which the break came ends */
    };
    for (const auto &k : cases) {
        log().clear();
        // The plus sign turns the lambda into a plain function pointer, which the conditional
        // needs to find a common type with nullptr.
        rux_usrbreak = k.user_break ? +[] { return 1; } : nullptr;
        unitptr c = container();
        unitptr loop = for_loop(2, 4, nullptr, c);
        unitptr a = probe("a", c);
        unitptr b = probe("b", c);
        on_exec(a, [rc = k.rc](unitptr) { return rc; });
        EXPECT_EQ(exec_for_loop(loop), k.result);
        EXPECT_EQ(calls(), k.calls);
        // Even where b was never reached it must be flagged, so that the queue does not run it
        // after the loop has ended.
        EXPECT_TRUE(skips(b, UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT));
    }
}

// Loops of 1e9 passes cannot end by themselves within the test, so the cancel must cut them off in
// the middle. The operand still has to be left flagged as done, as after a normal end.
TEST_F(MultiLoops, CancellingAThreadBoxLeavesTheLoopsOperandsDone) {
    const struct {
        const char *kind;
        unitptr (*make)(unitptr);
    } kinds[] = {
        {"for_loop", [](unitptr h) { return for_loop(1, 1e9f, nullptr, h); }},
        {"multi_for_op",
         [](unitptr h) {
             const float steps[] = {1e9f};
             return multi_for_op(1, 1, steps, nullptr, nullptr, nullptr, h);
         }},
    };
    for (const auto &k : kinds) {
        unitptr box = thread_box(0, nullptr, 0, nullptr, container());
        ASSERT_NE(k.make(box), nullptr) << k.kind;
        unitptr body = probe("body", box);
        // The counter is raised by the box's thread and read here, hence the atomic. The callback
        // refers to this local variable, so the thread has to be over before the body of the for
        // statement ends.
        std::atomic<long> count{0};
        on_exec(body, [&count](unitptr) {
            ++count;
            return 0;
        });
        exec_unit(box);
        // The wait ends at 100 passes or after ten seconds, so a loop that does not start fails
        // the check below instead of hanging the test.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (count.load() < 100 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(count.load(), 100) << k.kind;
        EXPECT_EQ(ctrl_unit(RUX_CTRL_CANCEL_THREADS, box), 0);
        EXPECT_FALSE(is_active_thread_box_unit(box)) << k.kind;
        EXPECT_TRUE(skips(body, UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT)) << k.kind;
    }
}

} // namespace
