/* The widget wait under Xvfb: what it returns and leaves queued, accelerators, and rounds that block without idle tasks and pause with them. */
#include "events_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

using namespace ruxtest;
using rux::win::WaitKind;

class WidgetWait : public EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        id_ = window(10, 10, 60, 40, "widgets");
        // The pointer is parked far from the window and the resulting events are discarded, so
        // crossings and motion seen later are those a test sends.
        move_pointer(1270, 1010);
        drain();
    }
    int id_ = -1;
};

TEST_F(WidgetWait, ReturnsTheEventTypeAndKeepsAllButPointerCrossingAndMotion) {
    const Window w = xw(id_);
    struct Case {
        const char *name;
        std::vector<XEvent> sent;
        int type;
        std::vector<int> left; /* types still queued */
    };
    const std::vector<Case> cases = {
        {"key", {key(w)}, KeyPress, {KeyPress}},
        {"press", {button(w, ButtonPress, 1, 1, 1)}, ButtonPress, {ButtonPress}},
        {"motion", {motion(w, 1, 1)}, MotionNotify, {}},
        {"enter", {crossing(w, EnterNotify)}, EnterNotify, {}},
        {"leave then press",
         {crossing(w, LeaveNotify), button(w, ButtonPress, 1, 1, 1)},
         ButtonPress,
         {ButtonPress}},
        {"leave alone", {crossing(w, LeaveNotify)}, LeaveNotify, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        drain();
        for (const XEvent &e : c.sent) send(e);
        XSync(lib(), False);
        EXPECT_EQ(rux_wait_for_widget_event(id_), c.type);
        std::vector<int> left;
        for (const XEvent &e : take_all()) left.push_back(e.type);
        EXPECT_EQ(left, c.left);
    }
    EXPECT_EQ(rux_window_entered(), RUX_NO_WINDOW);
}

TEST_F(WidgetWait, AcceleratorIsConsumedAndUnmappedWindowsReturnAtOnce) {
    hold(XK_F4);
    // Discards the events of pressing F4 itself; the key event sent next wakes the wait while F4
    // is still down. As an accelerator it is taken off the queue, unlike the plain key in the test
    // above.
    drain();
    send(key(xw(id_)));
    EXPECT_EQ(rux_wait_for_widget_event(id_), KeyPress);
    EXPECT_EQ(rux_function_key(), 4);
    EXPECT_TRUE(take_all().empty());
    release_all();

    rux_unmap_window(id_);
    // No event is pending here, so a wait that did not check for an unmapped or unknown window
    // would block.
    EXPECT_EQ(rux_wait_for_widget_event(id_), 0);
    EXPECT_EQ(rux_wait_for_widget_event(4242), 0);
}

// Atomic because the wait runs the task while the test itself goes on.
std::atomic<int> g_task_runs{0};
int count_run(unitptr) {
    ++g_task_runs;
    return 0;
}

TEST_F(WidgetWait, BlocksWithoutIdleTasksAndPausesEveryRoundWithThem) {
    count_rounds();
    auto blocking = start([this] { return rux_wait_for_widget_event(id_); });
    sleep_ms(300);
    // A round is recorded when it ends, so an empty list after 300 ms means the wait is still
    // blocked in its first one.
    EXPECT_TRUE(rounds_now().empty());
    send(key(xw(id_)));
    EXPECT_EQ(await(blocking, "the widget wait"), KeyPress);
    ASSERT_EQ(rounds_now().size(), 1u);
    EXPECT_EQ(rounds_now()[0].kind, WaitKind::Widget);
    drain();

    /* a dialog-level task every 20 ms */
    unitptr task = while_idle(1, 20.0f, 1, nullptr, ROOT);
    ASSERT_NE(task, nullptr);
    unitptr operand = primitive_unit(1, 1, 0, ROOT);
    operand->exec = count_run;
    ASSERT_EQ(rux_has_idle_tasks(1), 1);
    g_task_runs = 0;
    rounds().clear();
    auto polling = start([this] { return rux_wait_for_widget_event(id_); });
    sleep_ms(300);
    send(key(xw(id_)));
    EXPECT_EQ(await(polling, "the widget wait with idle tasks"), KeyPress);
    // At 20 ms about 15 runs fit into 300 ms; 5 leaves room for a slow machine.
    EXPECT_GE(g_task_runs.load(), 5);
    const std::vector<Round> r = rounds_now();
    ASSERT_FALSE(r.empty());
    int woken = 0; /* the key may cut one round short */
    for (const Round &round : r) {
        EXPECT_EQ(round.kind, WaitKind::WidgetIdle);
        woken += round.pause_us < (rux::win::kPollPauseMs - 1) * 1000;
    }
    EXPECT_LE(woken, 1);
    // Rounds that really pause number about 300 divided by the pause length; the 20 extra allow
    // for delays, while a busy loop would go far beyond.
    EXPECT_LT(r.size(), 300u / (rux::win::kPollPauseMs - 1) + 20);
}

} // namespace
