/* Thread boxes: one thread per run, the detached queue, result codes, cancellation and removal. */
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "kernel/graphics_lock.h"
#include "units/units_internal.h"
#include "units_fixture.h"

namespace {

using ruxtest::UnitsTest;
using namespace std::chrono_literals;

// The tests run subunits on a box's own thread and watch them from the main thread through
// atomics, the log and the links of the box. During a run the subunits are detached from the box,
// and its thread puts them back at the end. The usual order is therefore to make the box, add
// probes, execute it, wait for a known state, release or cancel the run, and read links and
// results only when the box is idle. The main thread's polling loops give up after ten seconds, so
// a hang there becomes a failure.
constexpr uint32_t kBothSkips = UNIT_SKIP_EXEC | UNIT_SKIP_ADAPT;

// c and box refer to the latest make_box() call; a test that calls it again, directly or through
// long_loop(), loses its handle on the earlier pair.
class ThreadBoxes : public UnitsTest {
protected:
    /* C { box } with the box named TB. */
    unitptr make_box() {
        c = container();
        box = thread_box(0, nullptr, 0, nullptr, c);
        if (box != nullptr) name_unit(box, "TB");
        return box;
    }
    /* Waits for the box's thread to end; the bound guards against a hang. */
    static bool idle_within(unitptr b, std::chrono::seconds bound = 10s) {
        const auto end = std::chrono::steady_clock::now() + bound;
        // The clock is read only while the box is still active, so a box that ends during the last
        // sleep counts as idle.
        while (is_active_thread_box_unit(b))
            if (std::chrono::steady_clock::now() > end)
                return false;
            else
                std::this_thread::sleep_for(1ms);
        return true;
    }
    /* Waits until value passes a mark. */
    static bool passes(const std::atomic<long> &value, long mark) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        // The value must exceed the mark: passes(started, 0) returns once the flag is 1.
        while (value.load() <= mark)
            if (std::chrono::steady_clock::now() > end)
                return false;
            else
                std::this_thread::sleep_for(1ms);
        return true;
    }
    /* box { for_op(1 operand, 1e9), P } with P counting its runs. */
    unitptr long_loop(std::atomic<long> &count) {
        make_box();
        // The loop takes the next unit as its operand, so P has to be created right after it. The
        // huge count keeps the loop busy while a test looks at the running box.
        unitptr loop = for_op(1, 1e9f, "", box);
        unitptr p = probe("P", box);
        // The thread writes to the caller's counter by reference, so the counter has to outlive
        // the run.
        on_exec(p, [&count](unitptr) {
            ++count;
            return 0;
        });
        return loop;
    }
    unitptr c = nullptr, box = nullptr;
};

// A global, because the control function below is a plain function without captures. It keeps its
// value between tests, so each user sets it to 0 first.
std::atomic<int> gMappings{0};
int count_mapping(int mode, unitptr) {
    // Other control modes may pass through the unit as well and must not disturb the count.
    if (mode == RUX_CTRL_MAPPING) ++gMappings;
    return 0;
}

TEST_F(ThreadBoxes, OneThreadRunsTheSubunitsWhileTheQueueIsDetached) {
    ASSERT_NE(make_box(), nullptr);
    EXPECT_TRUE(is_thread_box_unit(box));
    EXPECT_TRUE(box->flags & UNIT_THREAD_SAFE);
    unitptr a = probe("A", box);
    unitptr b = probe("B", box);
    std::atomic<bool> release{false};
    std::atomic<bool> other_thread{false};
    const pthread_t main = pthread_self();
    on_exec(a, [&](unitptr) {
        // A holds the run open until release is set, which gives the main thread time to inspect
        // the active box.
        other_thread = !pthread_equal(pthread_self(), main);
        while (!release.load()) std::this_thread::sleep_for(1ms);
        return 0;
    });
    EXPECT_EQ(exec_unit(box), 0);
    // Executing an active box returns 0 and starts nothing: the log shows A B once, not twice.
    EXPECT_EQ(exec_unit(box), 0);
    EXPECT_TRUE(is_active_thread_box_unit(box));
    EXPECT_TRUE(rux_has_active_threads(ROOT));
    // The subunits are detached for the run; the same links are checked again after the thread has
    // ended.
    EXPECT_EQ(box->first, nullptr);
    release = true;
    ASSERT_TRUE(idle_within(box));
    EXPECT_EQ(calls(), "A B");
    EXPECT_TRUE(other_thread.load());
    EXPECT_EQ(box->first, a);
    EXPECT_EQ(a->succ, b);
    EXPECT_EQ(box->last, b);
    EXPECT_FALSE(rux_has_active_threads(ROOT));
    EXPECT_EQ(diag(), "");
}

/* A unit queued into an active box waits for the box's next run: no walk
 * of the caller's thread reaches it through the box, and the box's thread
 * puts the run's subunits back in front of it. */
TEST_F(ThreadBoxes, WalksLeaveTheQueueOfAnActiveBoxToItsThread) {
    make_box();
    unitptr a = probe("A", box);
    std::atomic<long> started{0};
    std::atomic<bool> release{false};
    on_exec(a, [&](unitptr) {
        started = 1;
        while (!release.load()) std::this_thread::sleep_for(1ms);
        return 0;
    });
    exec_unit(box);
    // B may be added only when A is known to be running, so that it certainly misses the current
    // run.
    ASSERT_TRUE(passes(started, 0));
    unitptr b = probe("B", box);
    gMappings = 0;
    b->ctrl = count_mapping;
    EXPECT_EQ(exec_unit(c), 0);
    EXPECT_EQ(adapt_unit(c), 0);
    EXPECT_EQ(ctrl_unit(RUX_CTRL_MAPPING, c), 0);
    // A is logged although it is still waiting, since a probe logs its name before its callback is
    // called. Neither B nor any adapt entry has appeared.
    EXPECT_EQ(calls(), "A");
    EXPECT_EQ(gMappings.load(), 0);
    release = true;
    ASSERT_TRUE(idle_within(box));
    EXPECT_EQ(box->first, a);
    EXPECT_EQ(a->succ, b);
    EXPECT_EQ(b->pred, a);
    EXPECT_EQ(box->last, b);
    // The first run had only A; this one finds A and B in the restored queue, which makes the log
    // A A B.
    exec_unit(box);
    ASSERT_TRUE(idle_within(box));
    EXPECT_EQ(calls(), "A A B");
    EXPECT_EQ(diag(), "");
}

TEST_F(ThreadBoxes, ResultCodesOfTheRunAreStoredAndReported) {
    struct Case {
        int code;
        int result;
        const char *ran;
        const char *report; /* part of the report, "" for none */
    };
    // A positive code such as 5 does not end the run and is stored as 0. RUX_RC_STOP_OK ends it
    // early but counts as success, whereas RUX_RC_STOP, negative codes and exceptions end it and
    // stay readable as the result. A break without a loop is reported and the run goes on.
    const Case cases[] = {
        {5, 0, "A B", ""},
        {RUX_RC_STOP_OK, 0, "A", ""},
        {RUX_RC_STOP, RUX_RC_STOP, "A", ""},
        {RUX_RC_BREAK, 0, "A B",
         "illegal attempt to execute break_unit outside of loop (ignored)!"},
        {-3, -3, "A",
         "from TB: \n subunit A: return value (-3)\n indicates error condition!\n"
         "[associated thread "},
        {RUX_RC_THROWN, RUX_RC_THROWN, "A",
         " from TB: \n RUX exception test:x within A: \n thrown [associated thread "},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.code);
        log().clear();
        clear_diag();
        rux_clear_exception();
        // A new box per row keeps the stored result of one row out of the next.
        make_box();
        unitptr a = probe("A", box);
        probe("B", box);
        on_exec(a, [&k](unitptr) {
            return k.code == RUX_RC_THROWN ? rux_throw("test:x", "thrown") : k.code;
        });
        exec_unit(box);
        ASSERT_TRUE(idle_within(box));
        EXPECT_EQ(rux::thread_box_result(box), k.result);
        EXPECT_EQ(calls(), k.ran);
        if (*k.report == '\0')
            EXPECT_EQ(diag(), "");
        else
            EXPECT_NE(diag().find(k.report), std::string::npos) << diag();
    }
}

TEST_F(ThreadBoxes, AHandlerTakesAnExceptionAndTheRunGoesOn) {
    make_box();
    unitptr a = probe("A", box);
    unitptr h = probe("H", box);
    probe("B", box);
    // H stands between A and B, so the log A H B shows both that the handler is reached and that
    // the walk continues behind it. The handled exception leaves the result 0 and no report.
    rux_mark_as_exception_handler(h);
    on_exec(a, [](unitptr) { return rux_throw("test:x", "thrown"); });
    exec_unit(box);
    ASSERT_TRUE(idle_within(box));
    EXPECT_EQ(calls(), "A H B");
    EXPECT_EQ(rux::thread_box_result(box), 0);
    EXPECT_EQ(diag(), "");
}

TEST_F(ThreadBoxes, UnitsThatAreNotThreadSafeAreRefused) {
    make_box();
    unitptr n = probe("N", box);
    // The check happens before the unit runs: N is never logged, and the refusal is raised as an
    // exception that becomes the result of the run.
    n->flags &= ~UNIT_THREAD_SAFE;
    exec_unit(box);
    ASSERT_TRUE(idle_within(box));
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(rux::thread_box_result(box), RUX_RC_THROWN);
    EXPECT_NE(diag().find("RUX exception thread:badop within N"), std::string::npos) << diag();
}

TEST_F(ThreadBoxes, CancellingStopsALoopAndLeavesItsOperandsDone) {
    std::atomic<long> count{0};
    unitptr loop = long_loop(count);
    unitptr p = loop->succ;
    exec_unit(box);
    // More than 100 rounds prove that the cancellation hits the loop in the middle of its work.
    ASSERT_TRUE(passes(count, 100));
    EXPECT_EQ(ctrl_unit(RUX_CTRL_CANCEL_THREADS, box), 0);
    // The box is already idle when the control call returns, so no further wait is needed before
    // the links are read.
    EXPECT_FALSE(is_active_thread_box_unit(box));
    const long stopped = count.load();
    const float counter = out0(loop);
    // A thread that had survived would raise the counter during this pause.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(count.load(), stopped);
    EXPECT_EQ(out0(loop), counter);
    EXPECT_EQ(box->first, loop);
    EXPECT_EQ(box->last, p);
    // The operand keeps both skip flags after the cancelled run, so that a walk over the box does
    // not run or adapt it apart from its loop.
    EXPECT_TRUE(skips(p, kBothSkips));
    EXPECT_EQ(diag(), "");
}

TEST_F(ThreadBoxes, CancellingRunsTheDestructorsOfTheRunningUnit) {
    make_box();
    unitptr u = probe("U", box);
    std::atomic<long> spins{0};
    std::atomic<bool> destroyed{false};
    on_exec(u, [&](unitptr) {
        // Cancelling a thread unwinds its stack on this platform, so the destructor runs although
        // the loop is never left. The flag lives in the test's frame and can be read afterwards.
        struct Guard {
            std::atomic<bool> &flag;
            ~Guard() { flag = true; }
        } guard{destroyed};
        for (;;) {
            ++spins;
            // The loop needs an explicit cancellation point, as a pending request takes effect
            // only at one.
            pthread_testcancel();
            sched_yield();
        }
        return 0;
    });
    exec_unit(box);
    ASSERT_TRUE(passes(spins, 10));
    ctrl_thread_box(RUX_CTRL_CANCEL_THREADS, box);
    EXPECT_TRUE(destroyed.load());
    EXPECT_FALSE(is_active_thread_box_unit(box));
}

TEST_F(ThreadBoxes, AnActiveBoxIsNotRemovedButItsHostsRemovalEndsIt) {
    std::atomic<long> count{0};
    long_loop(count);
    exec_unit(box);
    ASSERT_TRUE(passes(count, 10));
    // remove_unit returns 0 here and also after the successful removal below, so the report and
    // the box that keeps running are what show the refusal.
    EXPECT_EQ(remove_unit(box), 0);
    EXPECT_NE(diag().find("cannot remove active thread_box!\n"), std::string::npos) << diag();
    EXPECT_EQ(rux_enforce_void_type(box), 0);
    EXPECT_NE(diag().find("cannot change active thread_box!\n"), std::string::npos) << diag();
    const long before = count.load();
    // The mark is the count read after both refusals; passing it proves that the loop is still
    // turning.
    ASSERT_TRUE(passes(count, before)); /* still running */
    EXPECT_TRUE(is_thread_box_unit(box));
    ctrl_unit(RUX_CTRL_CANCEL_THREADS, box);
    EXPECT_EQ(remove_unit(box), 0);
    EXPECT_EQ(c->first, nullptr);
    remove_unit(c);

    clear_diag();
    long_loop(count);
    exec_unit(box);
    // The counter still holds the rounds of the first box, so the mark is its present value and
    // not 0.
    ASSERT_TRUE(passes(count, count.load()));
    // Unlike removing the box itself, removing its host ends the running thread and succeeds
    // without a report.
    EXPECT_EQ(remove_unit(c), 0);
    EXPECT_EQ(ROOT->first, nullptr);
    EXPECT_EQ(diag(), "");
}

TEST_F(ThreadBoxes, TheCancellerLetsGoOfTheGraphicsLockWhileItWaits) {
    make_box();
    unitptr u = probe("U", box);
    on_exec(u, [](unitptr) {
        rux_get_graphics(); /* cancellation is off while held or awaited */
        rux_release_graphics();
        for (;;) {
            pthread_testcancel();
            sched_yield();
        }
        return 0;
    });
    // The main thread takes the lock before the box starts, so U is bound to block on it.
    rux_get_graphics();
    exec_unit(box);
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (rux::graphics_lock_waiters() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    // One waiter means that U has reached the lock and sits where it cannot be cancelled.
    ASSERT_EQ(rux::graphics_lock_waiters(), 1);
    // U gets to its cancellation point only after it has had the lock. If the canceller kept the
    // lock while waiting, both threads would wait for each other.
    ctrl_unit(RUX_CTRL_CANCEL_THREADS, box);
    EXPECT_FALSE(is_active_thread_box_unit(box));
    // The lock is back with the caller at its former depth, so the single release below still
    // matches.
    EXPECT_EQ(rux::graphics_lock_nesting_of_caller(), 1);
    rux_release_graphics();
    EXPECT_EQ(diag(), "");
}

TEST_F(ThreadBoxes, WindowModesReachTheDetachedSubunitsOnce) {
    make_box();
    unitptr a = probe("A", box);
    a->ctrl = count_mapping;
    std::atomic<bool> release{false};
    on_exec(a, [&](unitptr) {
        while (!release.load()) std::this_thread::sleep_for(1ms);
        return 0;
    });
    gMappings = 0;
    ctrl_unit(RUX_CTRL_MAPPING, box);
    EXPECT_EQ(gMappings.load(), 1);
    exec_unit(box);
    // A is detached now and still receives the mode, exactly once: the count goes from 1 to 2.
    ctrl_unit(RUX_CTRL_MAPPING, box);
    EXPECT_EQ(gMappings.load(), 2);
    release = true;
    ASSERT_TRUE(idle_within(box));
}

TEST_F(ThreadBoxes, ContainersBecomeBoxesAndBack) {
    unitptr u = container();
    // The result tells whether the type changed, so asking for the type a unit already has gives
    // 0.
    EXPECT_EQ(rux_enforce_void_type(u), 0);
    EXPECT_EQ(rux_enforce_thread_box_type(u), 1);
    EXPECT_TRUE(is_thread_box_unit(u));
    EXPECT_EQ(rux_enforce_thread_box_type(u), 0);
    EXPECT_EQ(rux_enforce_void_type(u), 1);
    EXPECT_EQ(u->exec, rux_exec_void_unit);
    EXPECT_EQ(u->remove, DELETE_DEFAULT);
    EXPECT_EQ(u->vq, nullptr);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(std::string(u->name).rfind("void_unit", 0), 0u);
    EXPECT_TRUE(u->flags & UNIT_THREAD_SAFE);

    EXPECT_EQ(thread_box(0, nullptr, 0, nullptr, nullptr), nullptr);
    EXPECT_NE(diag().find("(routine thread_box):\n   argument 1 has improper value!\n"),
              std::string::npos)
        << diag();
}

} // namespace
