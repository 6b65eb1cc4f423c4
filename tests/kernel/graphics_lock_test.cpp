/* The graphics lock: nesting for its owner, blocking for others, cancellation off while held, reset. */
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "rux_all.h"

namespace {

int cancel_state() {
    int state = 0;
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &state);
    pthread_setcancelstate(state, nullptr);
    return state;
}

/* A thread that takes the lock, marks that it got it and lets it go. */
std::thread contender(std::atomic<bool> &taken) {
    return std::thread([&taken] {
        rux_get_graphics();
        taken = true;
        rux_release_graphics();
    });
}

TEST(GraphicsLock, NestedGetsNeedAsManyReleasesBeforeAnotherThreadGetsIt) {
    rux_get_graphics();
    rux_get_graphics();
    std::atomic<bool> taken{false};
    std::thread other = contender(taken);
    rux_release_graphics();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(taken) << "the lock was free after one of two releases";
    rux_release_graphics();
    other.join();
    EXPECT_TRUE(taken);
    /* free again: this thread takes it at once */
    rux_get_graphics();
    rux_release_graphics();
}

TEST(GraphicsLock, CancellationIsOffWhileHeld) {
    ASSERT_EQ(cancel_state(), PTHREAD_CANCEL_ENABLE);
    rux_get_graphics();
    EXPECT_EQ(cancel_state(), PTHREAD_CANCEL_DISABLE);
    rux_get_graphics();
    rux_release_graphics();
    EXPECT_EQ(cancel_state(), PTHREAD_CANCEL_DISABLE);
    rux_release_graphics();
    EXPECT_EQ(cancel_state(), PTHREAD_CANCEL_ENABLE);
}

TEST(GraphicsLock, ACancelledWaiterDoesNotDieInsideTheLock) {
    rux_get_graphics();
    std::atomic<bool> got{false};
    pthread_t waiter;
    ASSERT_EQ(pthread_create(
                  &waiter, nullptr,
                  [](void *flag) -> void * {
                      rux_get_graphics();
                      static_cast<std::atomic<bool> *>(flag)->store(true);
                      rux_release_graphics();  /* cancellation acts here, once the lock is free */
                      pthread_testcancel();
                      return nullptr;
                  },
                  &got),
              0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pthread_cancel(waiter);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    rux_release_graphics();
    void *result = nullptr;
    pthread_join(waiter, &result);
    EXPECT_TRUE(got);
    EXPECT_EQ(result, PTHREAD_CANCELED);
    rux_get_graphics();  /* and the lock is free afterwards */
    rux_release_graphics();
}

TEST(GraphicsLock, ResetFreesALockLeftHeldByAnotherThread) {
    std::thread([] { rux_get_graphics(); }).join();  /* ends holding it */
    rux_reset_graphics();
    std::atomic<bool> taken{false};
    std::thread other = contender(taken);
    other.join();
    EXPECT_TRUE(taken);
}

TEST(GraphicsLock, UnmatchedReleaseChangesNothing) {
    rux_release_graphics();
    rux_get_graphics();
    std::atomic<bool> taken{false};
    std::thread other = contender(taken);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(taken);
    rux_release_graphics();
    other.join();
    EXPECT_TRUE(taken);
}

}  // namespace
