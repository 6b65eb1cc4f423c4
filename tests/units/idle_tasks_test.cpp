/* Idle tasks: scheduling by interval and level, lateness, the table limit, re-entrancy, bad arguments. */
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "units_fixture.h"

namespace {

using ruxtest::UnitsTest;
using Clock = std::chrono::steady_clock;

// Each task gets a container of its own, so removing t->host takes away one task and leaves the
// others. The tests call the service function directly and read from its result and the log which
// task ran.
class IdleTasks : public UnitsTest {
protected:
    // The switch is global and outlasts a test. One that fails between switching off and on would
    // otherwise silence the tasks of all later tests.
    void TearDown() override {
        rux_enable_idle_tasks(1);
        UnitsTest::TearDown();
    }
    /* C { while_idle(1 operand), probe } in a container of its own. */
    unitptr task(const char *probe_name, float interval_ms, int level) {
        unitptr c = container();
        // The while_idle unit must come first, since its operand is the unit that follows it.
        unitptr t = while_idle(1, interval_ms, level, nullptr, c);
        probe(probe_name, c);
        return t;
    }
    // exec is a plain function pointer and can carry no state, so the count is static; a test sets
    // it to 0 before use.
    static int gTaskExecs;
    static int count_exec(unitptr) {
        ++gTaskExecs;
        return 0;
    }
};

int IdleTasks::gTaskExecs = 0;

TEST_F(IdleTasks, IntervalIsHonouredInATightLoop) {
    unitptr t = task("A", 250.0f, 2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t->name).rfind("while_idle#", 0), 0u);
    EXPECT_EQ(t->exec, EXEC_DEFAULT);
    int idle_calls = 0;
    const auto end = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < end) idle_calls += rux_service_idle_tasks(2) == 0;
    const int ran = static_cast<int>(log().size());
    // The first run is due at once, then one each 250 ms: at 0, 250, 500, 750 and perhaps 1000 ms.
    // The lower bound of 3 leaves room for a slow machine.
    EXPECT_GE(ran, 3);
    EXPECT_LE(ran, 5);
    EXPECT_GE(idle_calls, 4); /* calls between runs sleep at most 50 ms */
}

TEST_F(IdleTasks, LevelsAreKeptApart) {
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        unitptr t = task("A", 0.0f, level);
        for (int at = 0; at < 3; ++at) {
            log().clear();
            // A call at some level serves tasks of that level and above. A task of level 2 is
            // served by all three calls, one of level 0 just by the call at level 0.
            EXPECT_EQ(rux_has_idle_tasks(at), level >= at ? 1 : 0);
            EXPECT_EQ(rux_service_idle_tasks(at), level >= at ? 1 : 0);
            EXPECT_EQ(calls(), level >= at ? "A" : "");
        }
        // Removing the container takes its task out of the table, so the next level is tested
        // alone.
        remove_unit(t->host);
    }
    EXPECT_EQ(rux_has_idle_tasks(0), 0);
    // Levels outside 0 to 2 count as having no tasks, without an error.
    for (int bad : {-1, 3}) {
        EXPECT_EQ(rux_has_idle_tasks(bad), 0);
        EXPECT_EQ(rux_service_idle_tasks(bad), 0);
    }
}

TEST_F(IdleTasks, DueTimeTellsHowLongAWaitMayBlock) {
    // -1 means that no task is waiting at this level, while 0 means that one is due now.
    EXPECT_EQ(rux_idle_task_due_in(0), -1);
    unitptr t = task("A", 300.0f, 1);
    EXPECT_EQ(rux_idle_task_due_in(2), -1); /* not served by loops */
    EXPECT_EQ(rux_idle_task_due_in(0), 0);  /* due at once when made */
    EXPECT_EQ(rux_service_idle_tasks(0), 1);
    const long wait = rux_idle_task_due_in(0);
    // The time is in microseconds: the interval of 300 ms gives at most 300000, and the lower
    // bound allows 100 ms for the run and the calls between.
    EXPECT_GT(wait, 200000);
    EXPECT_LE(wait, 300000);
    remove_unit(t->host);
    EXPECT_EQ(rux_idle_task_due_in(0), -1);
    for (int bad : {-1, 3}) EXPECT_EQ(rux_idle_task_due_in(bad), -1);
}

TEST_F(IdleTasks, OverdueTasksAreServedInTurn) {
    task("A", 0.0f, 0);
    task("B", 0.0f, 0);
    for (int i = 0; i < 4; ++i) {
        /* Due times are kept to the microsecond: let each call find both late. */
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // One call runs one task, though both are overdue. The one that has waited longest goes
        // first, which gives A B A B, not A each time.
        EXPECT_EQ(rux_service_idle_tasks(0), 1);
    }
    EXPECT_EQ(calls(), "A B A B");
}

TEST_F(IdleTasks, ARunOverTwoSecondsBehindScheduleSwitchesTheTaskOff) {
    unitptr t = task("S", 100.0f, 0);
    gTaskExecs = 0;
    // Replaces the exec of the while_idle unit itself, to count how often it is called apart from
    // its operand.
    t->exec = count_exec;
    on_exec(t->succ, [](unitptr) {
        // The probe is logged before this function runs, so the size is 1 during the first run and
        // only that run sleeps. It takes 2.5 s against an interval of 100 ms, which is about 2.4 s
        // behind and over the limit.
        if (log().size() == 1) std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        return 0;
    });
    EXPECT_EQ(rux_service_idle_tasks(0), 1);
    EXPECT_EQ(*t->ctl, 0.0f);
    // Switching off calls the unit's own exec once, after its control value is set to 0. The
    // ordinary run further down adds no call.
    EXPECT_EQ(gTaskExecs, 1);
    EXPECT_NE(diag().find("while_idle: execution time of operand units \n exceeds set time "
                          "interval by more than 2 sec: \n will disable further self-calls as a "
                          "safety \n measure against blocking! \n"),
              std::string::npos)
        << diag();
    EXPECT_EQ(rux_service_idle_tasks(0), 0);
    EXPECT_EQ(log().size(), 1u);

    *t->ctl = 1.0f; /* switched on again */
    EXPECT_EQ(rux_service_idle_tasks(0), 1);
    EXPECT_EQ(log().size(), 2u);
    EXPECT_EQ(gTaskExecs, 1);
}

TEST_F(IdleTasks, ALateRunUnderTwoSecondsIsOnlyRescheduled) {
    unitptr t = task("S", 100.0f, 0);
    on_exec(t->succ, [](unitptr) {
        // 300 ms against an interval of 100 ms is about 200 ms late, far below the two seconds
        // that would switch the task off.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return 0;
    });
    EXPECT_EQ(rux_service_idle_tasks(0), 1);
    EXPECT_EQ(*t->ctl, 1.0f);
    /* Due again at the start of that run plus the interval: already past. */
    EXPECT_EQ(rux_service_idle_tasks(0), 1);
    EXPECT_EQ(log().size(), 2u);
    EXPECT_EQ(diag(), "");
}

TEST_F(IdleTasks, DisabledTasksAreScheduledButNotRun) {
    task("A", 0.0f, 1);
    // The call returns the former setting, hence 1 here and 0 when the tasks are switched on
    // again.
    EXPECT_EQ(rux_enable_idle_tasks(0), 1);
    // The task still counts as served and gets its next due time; just its operand is left out.
    EXPECT_EQ(rux_service_idle_tasks(1), 1);
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(rux_enable_idle_tasks(1), 0);
    EXPECT_EQ(rux_service_idle_tasks(1), 1);
    EXPECT_EQ(calls(), "A");
}

TEST_F(IdleTasks, TheTableHoldsAHundredTasks) {
    unitptr c = container();
    unitptr first = nullptr;
    for (int i = 0; i < RUX_MAX_IDLE_TASKS; ++i) {
        unitptr t = while_idle(1, 1000.0f, 0, nullptr, c);
        ASSERT_NE(t, nullptr);
        if (first == nullptr) first = t;
    }
    EXPECT_EQ(rux_has_idle_tasks(0), RUX_MAX_IDLE_TASKS);
    // A full table refuses a unit without operands as well, although such a unit takes up no
    // entry.
    for (int n : {1, 0}) {
        clear_diag();
        EXPECT_EQ(while_idle(n, 1000.0f, 0, nullptr, c), nullptr);
        EXPECT_NE(diag().find("unable to create while_idle unit: \nmax nr (100) of allowed "
                              "while_idle units already in use!"),
                  std::string::npos)
            << diag();
    }
    // The last unit is still a while_idle with one operand, so the refused calls added nothing to
    // the container.
    EXPECT_EQ(c->last->nops, 1);
    // Removing a unit frees its entry, and the next creation succeeds and fills the table again.
    remove_unit(first);
    EXPECT_NE(while_idle(1, 1000.0f, 0, nullptr, c), nullptr);
    EXPECT_EQ(rux_has_idle_tasks(0), RUX_MAX_IDLE_TASKS);
}

TEST_F(IdleTasks, NoServiceRunsAnythingWhileATaskRuns) {
    unitptr t = task("A", 0.0f, 0);
    task("B", 0.0f, 0);
    // The starting value -1 tells a call that was not made from one that returned 0.
    int inside = -1, other_thread = -1;
    on_exec(t->succ, [&](unitptr) {
        inside = rux_service_idle_tasks(0);
        // The second thread must be turned away with 0, not made to wait: this task does not end
        // until join returns, so waiting would block both for good.
        std::thread other([&] { other_thread = rux_service_idle_tasks(0); });
        other.join();
        return 0;
    });
    EXPECT_EQ(rux_service_idle_tasks(0), 1);
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(other_thread, 0);
    EXPECT_EQ(calls(), "A");
}

TEST_F(IdleTasks, ACancelledRunLetsLaterServiceCallsRun) {
#if defined(__SANITIZE_ADDRESS__)
    /* AddressSanitizer's stack bookkeeping trips over the forced unwinding
     * of this cancelled thread; the plain and thread-sanitizer builds run it. */
    GTEST_SKIP();
#endif
    unitptr t = task("A", 0.0f, 0);
    std::atomic<bool> started{false};
    on_exec(t->succ, [&](unitptr) {
        started = true;
        for (;;) {
            // The explicit cancellation point; sched_yield is not one, and without it the loop
            // would not end.
            pthread_testcancel();
            sched_yield();
        }
        return 0;
    });
    pthread_t thread;
    // A lambda without captures converts to the function pointer that pthread_create takes.
    auto serve = [](void *) -> void * {
        rux_service_idle_tasks(0);
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, nullptr, serve, nullptr), 0);
    while (!started.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Sent after started is set, so the thread is stopped inside the operand, while the service
    // call is still under way.
    pthread_cancel(thread);
    pthread_join(thread, nullptr);
    // The operand carries its mark again although the run did not return normally; otherwise its
    // container would run it as an ordinary unit.
    EXPECT_TRUE(t->succ->flags & UNIT_SKIP_EXEC);
    on_exec(t->succ, [](unitptr) { return 0; });
    // A result of 1 shows that the cancelled call gave up its hold on the service, which would
    // otherwise turn away every later call.
    EXPECT_EQ(rux_service_idle_tasks(0), 1);
    EXPECT_EQ(log().size(), 2u);
}

TEST_F(IdleTasks, RemovingATaskKeepsTheOthersScheduled) {
    unitptr a = task("A", 0.0f, 2);
    task("B", 0.0f, 2);
    EXPECT_EQ(rux_service_idle_tasks(2), 1);
    remove_unit(a->host);
    EXPECT_EQ(rux_has_idle_tasks(2), 1);
    // B has level 2 and no interval, so each of the three calls runs it once; with the A of the
    // first call this gives "A B B B".
    for (int level = 0; level < 3; ++level) EXPECT_EQ(rux_service_idle_tasks(level), 1);
    EXPECT_EQ(calls(), "A B B B");
}

TEST_F(IdleTasks, LoopsAndOperandlessUnitsServiceLevelTwo) {
    task("T", 0.0f, 2);
    unitptr c = container();
    // Without operands the unit is no task but a place where tasks are served, so the level of 99
    // is accepted here.
    unitptr service = while_idle(0, 0.0f, 99, nullptr, c);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->exec, service_while_idle);
    EXPECT_EQ(rux_has_idle_tasks(2), 1); /* no task of its own */
    EXPECT_EQ(exec_unit(service), 0);
    EXPECT_EQ(calls(), "T");

    log().clear();
    for_op(1, 3.0f, "", c);
    probe("L", c);
    // The last unit is the probe L, so its predecessor is the loop. Each of its three rounds
    // serves the idle task once before running L.
    exec_unit(c->last->pred);
    EXPECT_EQ(calls(), "T L T L T L");
}

TEST_F(IdleTasks, BadArgumentsMakeNoUnitAndNoTask) {
    struct Case {
        int n;
        float interval;
        int level;
        bool host;
        const char *report;
    };
    // Each case breaks one rule: a missing host, a level outside 0 to 2, or an interval that is
    // not a finite number. The third shows that a negative operand count does not escape the level
    // check, unlike a count of 0.
    const Case cases[] = {
        {1, 100.0f, 0, false, "(routine while_idle):\n   argument 1 has improper value!\n"},
        {1, 100.0f, 3, true, "arg3: illegal value (3, must be 0,1 or 2)!\n"},
        {-1, 100.0f, -1, true, "arg3: illegal value (-1, must be 0,1 or 2)!\n"},
        {1, NAN, 0, true, "(routine while_idle):\n   argument 2 has improper value!\n"},
        {1, INFINITY, 0, true, "(routine while_idle):\n   argument 2 has improper value!\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.report);
        clear_diag();
        EXPECT_EQ(while_idle(k.n, k.interval, k.level, nullptr, k.host ? ROOT : nullptr), nullptr);
        EXPECT_NE(diag().find(k.report), std::string::npos) << diag();
    }
    // A refused call must leave neither a unit in the host nor an entry in the task table.
    EXPECT_EQ(ROOT->first, nullptr);
    EXPECT_EQ(rux_has_idle_tasks(0), 0);
}

} // namespace
