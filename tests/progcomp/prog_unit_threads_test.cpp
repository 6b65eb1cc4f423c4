/* Tests of scripted units and threads: concurrent runs, cancellation inside a run, and what a running script may not do. */
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "unit_fixture.h"

namespace {

using namespace std::chrono_literals;

// Runs scripted units on several threads and checks that their results stay separate and that the
// lock around a run is free again when it should be. Tests build units with make or inside the
// thread box from box, and reach into a running script by replacing its printf output. The waiting
// helpers have a time limit and report false when it passes. TearDown puts the earlier printer
// back before it removes the units recorded in made_.
class ProgUnitThreads : public ruxtest::UnitTest {
protected:
    void TearDown() override {
        rux_set_vprintf(fixture_printer_);
        for (unitptr u : made_)
            if (!is_not_unit(u)) remove_unit(u);
        made_.clear();
        UnitTest::TearDown();
    }
    unitptr make(const char *source, unitptr host = nullptr) {
        std::string text = source;
        unitptr u = prog_unit(0, 0, 0, 0, "....", &text[0], host != nullptr ? host : ROOT);
        if (u != nullptr && host == nullptr) made_.push_back(u);
        return u;
    }
    // The thread box sits in an ordinary container. The container is what made_ records, so the
    // box itself is not removed directly.
    unitptr box() {
        unitptr c = container({}, {});
        made_.push_back(c);
        return thread_box(0, nullptr, 0, nullptr, c);
    }
    /* Script printf output goes to fn from now on. */
    void on_print(RuxVPrintfFn fn) { fixture_printer_ = rux_set_vprintf(fn); }
    // Polls every millisecond until the box is no longer active and gives false once the limit has
    // passed.
    static bool idle_within(unitptr b, std::chrono::seconds bound = 20s) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (is_active_thread_box_unit(b)) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    /* Runs u on another thread; false when it does not end in time (a lock left held). */
    static bool runs_within(unitptr u, std::chrono::seconds bound = 10s) {
        // The async policy is needed: a deferred task would not start by itself, and wait_for
        // would not report it as ready.
        auto done = std::async(std::launch::async, [u] { return exec_unit(u); });
        return done.wait_for(bound) == std::future_status::ready;
    }
    static float &in_val(unitptr u, int f, int k = 0) { return floats(in(u, f, k))[0]; }
    static float out_val(unitptr u, int f, int k = 0) { return floats(out(u, f, k))[0]; }

    std::vector<unitptr> made_;
    RuxVPrintfFn fixture_printer_ = nullptr;
};

// Adds a to acc a hundred times, so r is 100 * a; an input of 3 gives 300.
constexpr const char *kSum =
    "INP float a; OUT float r; float acc; EXEC: acc = 0; for (i = 0; i < 100; i++) acc += a; r = "
    "acc;";

// Thread k feeds its unit round * (k + 1), so the two units work on different values and a mix-up
// shows as a wrong sum. The largest sum, 40000, is exact in a float, so the comparison needs no
// tolerance.
TEST_F(ProgUnitThreads, TwoThreadsRunningTwoUnitsGetTheirOwnResults) {
    unitptr u[2] = {make(kSum), make(kSum)};
    ASSERT_NE(u[0], nullptr) << diag();
    ASSERT_NE(u[1], nullptr);
    std::atomic<int> wrong{0};
    auto work = [&](int k) {
        for (int round = 1; round <= 200; ++round) {
            in_val(u[k], 0) = static_cast<float>(round * (k + 1));
            exec_unit(u[k]);
            if (out_val(u[k], 0) != 100.0f * static_cast<float>(round * (k + 1))) ++wrong;
        }
    };
    std::thread t0(work, 0), t1(work, 1);
    t0.join();
    t1.join();
    EXPECT_EQ(wrong.load(), 0);
}

std::atomic<long> gPrints{0};
// Stands in for the script's printf. pthread_testcancel makes each print a point where a pending
// cancellation takes effect, that is, in the middle of a run.
int cancellable_print(const char *, va_list) {
    ++gPrints;
    pthread_testcancel();
    std::this_thread::sleep_for(100us);
    return 0;
}

// The script loops for ever, so the box can end just by being cancelled. Afterwards another
// scripted unit must still run, which it could not if the cancelled thread had kept the mutex.
TEST_F(ProgUnitThreads, CancellingAThreadBoxInsideARunLeavesTheMutexFree) {
    unitptr b = box();
    ASSERT_NE(b, nullptr);
    unitptr u = make("EXEC: while (1) printf(\"tick\");", b);
    ASSERT_NE(u, nullptr) << diag();
    unitptr other = make(kSum);
    gPrints = 0;
    on_print(cancellable_print);
    exec_unit(b);
    const auto end = std::chrono::steady_clock::now() + 10s;
    // Ten prints prove that the script is really running before the cancellation is sent; the
    // deadline ends the wait if it never starts.
    while (gPrints.load() < 10 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    ASSERT_GE(gPrints.load(), 10);
    EXPECT_EQ(ctrl_unit(RUX_CTRL_CANCEL_THREADS, b), 0);
    EXPECT_TRUE(idle_within(b));
    in_val(other, 0) = 2;
    EXPECT_TRUE(runs_within(other));
    EXPECT_EQ(out_val(other, 0), 200.0f);
}

// The script is long enough to overlap with the main thread, which meanwhile translates and runs
// five other units. Counting by ones to 300000 stays exact in a float, so a disturbed run would
// show in r.
TEST_F(ProgUnitThreads, AUnitBuiltWhileABoxRunsAScriptLeavesBothRight) {
    unitptr b = box();
    unitptr u = make(
        "OUT float r; float acc; EXEC: acc = 0; for (i = 0; i < 300000; i++) acc += 1; r = acc;",
        b);
    ASSERT_NE(u, nullptr) << diag();
    exec_unit(b);
    unitptr later = nullptr;
    for (int k = 0; k < 5; ++k) {
        later = make(kSum);
        ASSERT_NE(later, nullptr) << diag();
        in_val(later, 0) = 3;
        exec_unit(later);
        EXPECT_EQ(out_val(later, 0), 300.0f);
    }
    // The output of u may be read only after the box has become idle, since its thread writes it
    // at the end of the run.
    ASSERT_TRUE(idle_within(b));
    EXPECT_EQ(out_val(u, 0), 300000.0f);
}

/* What a script's print tries: make a unit, and ctrl another one. */
unitptr gOther = nullptr;
// -1 means that the print function was not reached, which the expected 0 cannot be confused with.
std::atomic<int> gMade{-1}, gCtrl{-1};
// Runs inside a script's printf, so both calls below come from the thread that is executing a
// scripted unit.
int meddling_print(const char *, va_list) {
    std::string text = "EXEC: x = 1;";
    unitptr u = prog_unit(0, 0, 0, 0, "....", &text[0], ROOT);
    gMade = u != nullptr ? 1 : 0;
    if (u != nullptr) remove_unit(u);
    gCtrl = ctrl_unit(INIT, gOther);
    return 0;
}

// Construction has already run INIT once, so r is 0 + 1 = 1, and a second INIT would make it 2.
// The dropped ctrl call still returns 0, so the unchanged output is what shows that it had no
// effect.
TEST_F(ProgUnitThreads, ARunningScriptCannotMakeAUnitAndItsCtrlCallsAreDropped) {
    gOther = make("OUT float r; INIT: r = r + 1;");
    ASSERT_NE(gOther, nullptr) << diag();
    EXPECT_EQ(out_val(gOther, 0), 1.0f);
    unitptr u = make("EXEC: printf(\"hello\");");
    ASSERT_NE(u, nullptr);
    on_print(meddling_print);
    clear_diag();
    EXPECT_TRUE(runs_within(u));
    EXPECT_EQ(gMade.load(), 0);
    EXPECT_EQ(gCtrl.load(), 0);
    EXPECT_EQ(out_val(gOther, 0), 1.0f); /* its INIT did not run */
    EXPECT_NE(diag().find("cannot make a prog_unit while a scripted unit runs on this thread"),
              std::string::npos)
        << diag();
}

} // namespace

namespace {

// a calls b, itself a scripted unit, from inside its own run. If a kept the mutex during
// exec_opnd, b would wait for it without end and runs_within would report false. The 1 in b shows
// that it ran exactly once.
TEST_F(ProgUnitThreads, AProgUnitAmongTheOperandsRunsWhileTheMutexIsLetGo) {
    unitptr c = container({}, {});
    made_.push_back(c);
    unitptr a = make("OUT float r; EXEC: exec_opnd(1); r = 1;", c);
    unitptr b = make("OUT float r; EXEC: r = r + 1;", c);
    ASSERT_NE(a, nullptr) << diag();
    ASSERT_NE(b, nullptr) << diag();
    a->nops = 1;
    EXPECT_TRUE(runs_within(a));
    EXPECT_EQ(out_val(a, 0), 1.0f);
    EXPECT_EQ(out_val(b, 0), 1.0f);
    EXPECT_EQ(diag(), "");
}

} // namespace
