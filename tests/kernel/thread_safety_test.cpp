/* Thread safety: inference for containers, the main thread and the
 * cancellable timed wait. */
#include <pthread.h>

#include <chrono>
#include <thread>

#include "walk_fixture.h"

namespace {

using ruxtest::WalkTest;

// Checks how thread safety is worked out from the leaves of a unit tree upwards, and how the
// thread box callbacks, the main thread test and the timed wait behave. Only the tree test needs
// the walk fixture. The box callbacks are global state, so both tests that register them set them
// back to null at the end.
class ThreadSafety : public WalkTest {};

TEST_F(ThreadSafety, ContainersTakeTheSafetyOfTheirSubunits) {
    // Static, so that the lambda below can name it without a capture; a lambda with a capture
    // would not convert to a plain function pointer.
    static unitptr box;
    unitptr top = add("Top");
    unitptr inner = add("Inner", top, UNIT_THREAD_SAFE); /* flag to be cleared */
    add("P1", inner, UNIT_PRIMITIVE | UNIT_THREAD_SAFE);
    unitptr p2 = add("P2", inner, UNIT_PRIMITIVE);
    box = add("Box", top); /* a box keeps its own flag */
    add("P3", box, UNIT_PRIMITIVE | UNIT_THREAD_SAFE);
    unitptr empty = add("Empty");
    rux_register_thread_box_indicators([](unitptr u) { return u == box ? 1 : 0; }, nullptr);

    EXPECT_EQ(rux_infer_thread_safety_for(p2), 0);
    // P2 is unsafe, which makes Inner and through it Top unsafe; the flag preset on Inner must go.
    EXPECT_EQ(rux_infer_thread_safety_for(top), 0);
    EXPECT_EQ(inner->flags & UNIT_THREAD_SAFE, 0u);
    EXPECT_EQ(top->flags & UNIT_THREAD_SAFE, 0u);

    p2->flags |= UNIT_THREAD_SAFE;
    EXPECT_EQ(rux_infer_thread_safety_for(top), 1);
    EXPECT_NE(inner->flags & UNIT_THREAD_SAFE, 0u);
    EXPECT_EQ(box->flags & UNIT_THREAD_SAFE, 0u); /* computed safe, flag kept */
    // A container without subunits counts as thread-safe, a null unit does not.
    EXPECT_EQ(rux_infer_thread_safety_for(empty), 1);
    EXPECT_EQ(rux_infer_thread_safety_for(nullptr), 0);
    rux_register_thread_box_indicators(nullptr, nullptr);
}

TEST(ThreadIndicators, ZeroUntilRegistered) {
    def_unittype u{};
    u.self = &u;
    rux_register_thread_box_indicators(nullptr, nullptr);
    EXPECT_EQ(rux_is_thread_box(&u), 0);
    EXPECT_EQ(rux_is_active_thread_box(&u), 0);
    rux_register_thread_box_indicators([](unitptr) { return 0; }, [](unitptr) { return 7; });
    // The callback's 7 comes back as 1.
    EXPECT_EQ(rux_is_active_thread_box(&u), 1);
    rux_register_thread_box_indicators(nullptr, nullptr);
}

TEST(MainThread, IsTheThreadThatRanInit) {
    rux_init();
    EXPECT_EQ(rux_is_main_thread(), 1);
    int other = -1;
    std::thread t([&] { other = rux_is_main_thread(); });
    t.join();
    EXPECT_EQ(other, 0);
}

TEST(TimedWait, WaitsAtLeastTheGivenTime) {
    const auto start = std::chrono::steady_clock::now();
    pthread_wait(1500000); /* carries into the seconds */
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(1500000));
    pthread_wait(-5); /* nothing to wait for */
}

TEST(TimedWait, CancelledWaitReleasesItsMutex) {
    pthread_t waiter;
    ASSERT_EQ(pthread_create(
                  &waiter, nullptr,
                  [](void *) -> void * {
                      // The minute is far longer than the test needs, so the thread ends by
                      // cancellation and not by returning null.
                      pthread_wait(60L * 1000000);
                      return nullptr;
                  },
                  nullptr),
              0);
    pthread_cancel(waiter);
    void *result = nullptr;
    pthread_join(waiter, &result);
    EXPECT_EQ(result, PTHREAD_CANCELED);
    /* A left-over lock would hang this second wait. */
    std::thread again([] { pthread_wait(1000); });
    again.join();
}

} // namespace
