/* The graphics lock: nesting for its owner, blocking for others, cancellation off while held, reset. */
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "diag_capture.h"
#include "kernel/graphics_lock.h"
#include "rux_all.h"

namespace {

// Checks a lock that counts its owner's gets, mostly by playing the test thread against a second
// one. The test thread takes the lock, starts a contender that blocks in rux_get_graphics, and
// uses the waiter count to learn that it is parked before checking that its flag is still false.
// The lock, its waiter count and the test thread's cancel state outlive a single test, so gets and
// releases have to balance, or rux_reset_graphics has to clear what is left.
class GraphicsLock : public ruxtest::RuxTest {};

/* Returns once the contender is blocked in rux_get_graphics, or has got
 * the lock (which a test then reports as the fault). */
void wait_until_blocked(const std::atomic<bool> &taken) {
    while (rux::graphics_lock_waiters() == 0 && !taken) std::this_thread::yield();
}

// Pthreads offers no plain getter, so the state is read by setting it and taking the old value,
// then put back; the caller's state is the same afterwards.
int cancel_state() {
    int state = 0;
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &state);
    pthread_setcancelstate(state, nullptr);
    return state;
}

/* A thread that takes the lock, marks that it got it and lets it go. */
std::thread contender(std::atomic<bool> &taken) {
    // The flag is captured by reference, so a test must join this thread before its flag goes out
    // of scope.
    return std::thread([&taken] {
        rux_get_graphics();
        taken = true;
        rux_release_graphics();
    });
}

TEST_F(GraphicsLock, NestedGetsNeedAsManyReleasesBeforeAnotherThreadGetsIt) {
    rux_get_graphics();
    rux_get_graphics();
    std::atomic<bool> taken{false};
    std::thread other = contender(taken);
    wait_until_blocked(taken);
    EXPECT_FALSE(taken) << "a second thread got a held lock";
    rux_release_graphics();
    EXPECT_FALSE(taken) << "the lock was free after one of two releases";
    // The depth went from 2 to 1, so the contender must still be counted as waiting. The flag
    // alone would say little this soon after the release.
    EXPECT_EQ(rux::graphics_lock_waiters(), 1);
    rux_release_graphics();
    // Joining first makes the next check independent of scheduling.
    other.join();
    EXPECT_TRUE(taken);
    /* free again: this thread takes it at once */
    rux_get_graphics();
    rux_release_graphics();
    EXPECT_EQ(diag(), "");
}

TEST_F(GraphicsLock, CancellationIsOffWhileHeld) {
    ASSERT_EQ(cancel_state(), PTHREAD_CANCEL_ENABLE);
    rux_get_graphics();
    EXPECT_EQ(cancel_state(), PTHREAD_CANCEL_DISABLE);
    // A nested pair takes the depth to 2 and back to 1. Only the release that reaches 0 may
    // restore the state found at the first get.
    rux_get_graphics();
    rux_release_graphics();
    EXPECT_EQ(cancel_state(), PTHREAD_CANCEL_DISABLE);
    rux_release_graphics();
    EXPECT_EQ(cancel_state(), PTHREAD_CANCEL_ENABLE);
}

TEST_F(GraphicsLock, ACancelledWaiterDoesNotDieInsideTheLock) {
    rux_get_graphics();
    std::atomic<bool> got{false};
    pthread_t waiter;
    ASSERT_EQ(pthread_create(
                  &waiter, nullptr,
                  [](void *flag) -> void * {
                      rux_get_graphics();
                      static_cast<std::atomic<bool> *>(flag)->store(true);
                      rux_release_graphics(); /* cancellation acts here, once the lock is free */
                      // Deferred cancellation acts only at a cancellation point, so this one makes
                      // sure the pending request ends the thread before it can return nullptr.
                      pthread_testcancel();
                      return nullptr;
                  },
                  &got),
              0);
    wait_until_blocked(got);
    pthread_cancel(waiter);
    // Gives a wait that wrongly reacts to cancellation time to end the thread; got would then stay
    // false.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    rux_release_graphics();
    void *result = nullptr;
    pthread_join(waiter, &result);
    EXPECT_TRUE(got);
    EXPECT_EQ(result, PTHREAD_CANCELED);
    rux_get_graphics(); /* and the lock is free afterwards */
    rux_release_graphics();
}

TEST_F(GraphicsLock, ResetFreesALockLeftHeldByAnotherThread) {
    // The lock now belongs to a thread that no longer exists, so no matching release can come.
    // Without the reset the contender below would block for ever and join would hang.
    std::thread([] { rux_get_graphics(); }).join(); /* ends holding it */
    rux_reset_graphics();
    std::atomic<bool> taken{false};
    std::thread other = contender(taken);
    other.join();
    EXPECT_TRUE(taken);
}

TEST_F(GraphicsLock, ReleaseByAThreadThatDoesNotHoldItIsRefused) {
    const std::string refused =
        "Warning in line #0 of file \"---\" (in \"rux_release_graphics\"): the calling thread "
        "does not hold the graphics lock (release ignored)!\n";
    rux_release_graphics(); /* nothing held */
    EXPECT_EQ(diag(), refused);
    // Emptied so that the second comparison sees the text of one refusal only.
    clear_diag();

    rux_get_graphics();
    // Here the lock is held, but by the test thread. The refused call must leave the owner, the
    // depth and the owner's disabled cancellation as they were.
    std::thread([] { rux_release_graphics(); }).join();
    EXPECT_EQ(diag(), refused);
    std::atomic<bool> taken{false};
    std::thread other = contender(taken);
    wait_until_blocked(taken);
    EXPECT_FALSE(taken) << "the lock was free after another thread's release";
    EXPECT_EQ(cancel_state(), PTHREAD_CANCEL_DISABLE);
    rux_release_graphics();
    other.join();
    EXPECT_TRUE(taken);
}

} // namespace

namespace {

TEST_F(GraphicsLock, ATimedGetGivesUpWhileAnotherThreadHoldsItAndTakesAFreeLock) {
    rux_get_graphics();
    // Neither 0 nor 1, so a result that was never written would show.
    int got = -1;
    const auto begin = std::chrono::steady_clock::now();
    // The wait is given in microseconds: 50000 is the 50 ms that the elapsed time is checked
    // against.
    std::thread([&got] { got = rux_get_graphics_within(50000); }).join();
    EXPECT_EQ(got, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(50));
    // A get that gave up must leave the count, or wait_until_blocked would return too early.
    EXPECT_EQ(rux::graphics_lock_waiters(), 0);
    /* the owner nests */
    EXPECT_EQ(rux_get_graphics_within(0), 1);
    rux_release_graphics();
    rux_release_graphics();
    std::thread([&got] {
        got = rux_get_graphics_within(50000);
        if (got) rux_release_graphics();
    }).join();
    EXPECT_EQ(got, 1);
    EXPECT_EQ(cancel_state(), PTHREAD_CANCEL_ENABLE);
    EXPECT_EQ(diag(), "");
}

} // namespace
