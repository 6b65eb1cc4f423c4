/* The pointer under Xvfb: locating with and without waiting, position and button queries, pointer events read out, the stored button press, the exit request. */
#include "events_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ruxtest;

class Pointer : public EventsTest {
protected:
    // X counts rows from the top, the library from the bottom, so row r of the window becomes kH -
    // 1 - r in the expectations.
    static constexpr int kW = 60, kH = 40;
    void SetUp() override {
        EventsTest::SetUp();
        id_ = window(100, 100, kW, kH, "pointer");
        rux_winset(id_);
        // Parks the pointer far from the window at (100, 100), so that real motion does not mix
        // with the events the tests send. The drain then drops what opening the window and this
        // move have queued.
        move_pointer(1270, 1010);
        drain();
    }
    int id_ = -1;
};

TEST_F(Pointer, LocateReadsOneQueuedEventWithoutWaiting) {
    const Window w = xw(id_);
    struct Case {
        const char *name;
        XEvent event; /* type 0: nothing queued */
        int mode;
        int code;
        int x, y; /* checked when the code reports them (-1: not) */
        char key;
        std::vector<int> buttons; /* empty: not checked */
        bool stays_queued;
        bool motion_after = false; /* a later motion, discarded at the end */
    };
    // A negative mode asks without waiting, and the cases use its magnitude as a mask: 1 for keys,
    // 2, 4 and 8 for buttons 1 to 3, 16 for x, 32 for y. So -62 watches everything but keys, and
    // -58 leaves out button 2 as well. The codes are 0 for nothing, 1 for a key, button number
    // plus 1 for a button, 5 for x alone and 6 when y is reported.
    const std::vector<Case> cases = {
        {"nothing", XEvent{}, -32, 0, -1, -1, 0, {}, false},
        {"motion, y", motion(w, 3, 5), -32, 6, -1, kH - 5 - 1, 0, {}, false},
        {"motion, x", motion(w, 3, 5), -16, 5, 3, -1, 0, {}, false},
        {"motion, x and y", motion(w, 3, 5), -48, 6, 3, kH - 5 - 1, 0, {}, false},
        {"press 1", button(w, ButtonPress, 1, 3, 5), -62, 2, -1, -1, 0, {1, 0, 0}, false, true},
        {"press 3", button(w, ButtonPress, 3, 3, 5), -62, 4, -1, -1, 0, {0, 0, 1}, false},
        {"release 1", button(w, ButtonRelease, 1, 3, 5), -62, 2, -1, -1, 0, {0, 0, 0}, false},
        {"press 2 unwatched", button(w, ButtonPress, 2, 3, 5), -58, 0, -1, -1, 0, {}, true},
        {"motion past an unwatched press",
         button(w, ButtonPress, 2, 3, 5),
         -58,
         6,
         -1,
         0,
         0,
         {},
         true,
         true},
        {"letter", key(w, code(XK_a)), -1, 1, -1, -1, 'a', {}, false},
        {"left arrow", key(w, code(XK_Left)), -1, 1, -1, -1, 2, {}, false},
        {"escape", key(w, code(XK_Escape)), -1, 1, -1, -1, 27, {}, false},
        {"shift", key(w, code(XK_Shift_L)), -1, 0, -1, -1, 0, {}, false},
        {"key unwatched", key(w, code(XK_a)), -62, 0, -1, -1, 0, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        drain();
        if (c.event.type != 0) send(c.event);
        if (c.motion_after) send(motion(w, 9, kH - 1));
        // Brings the sent events into the library's own queue, where a locate that does not wait
        // can find them. False keeps them there instead of discarding them.
        XSync(lib(), False);
        // Start values that no case expects, so an output left unwritten shows up in the
        // comparison.
        int x = -7, y = -7, buttons[3] = {-1, -1, -1};
        char k = 'z';
        EXPECT_EQ(rux_locate(&x, &y, &k, buttons, c.mode), c.code);
        if (c.x >= 0) {
            EXPECT_EQ(x, c.x);
        }
        // A wanted 0 is a real check: the later motion at row kH - 1 is the bottom row, and kH -
        // (kH - 1) - 1 = 0.
        if (c.y >= 0) {
            EXPECT_EQ(y, c.y);
        }
        if (c.mode & 1) {
            EXPECT_EQ(k, c.key);
        }
        for (size_t i = 0; i < c.buttons.size(); ++i) EXPECT_EQ(buttons[i], c.buttons[i]);
        // An unwatched press or key must remain for whoever does want it, while a reported event
        // and the motion behind it must be gone.
        std::vector<XEvent> left = take_all();
        EXPECT_EQ(left.size(), c.stays_queued ? 1u : 0u);
    }
}

int g_nonlocal_calls = 0;
// A plain function with a global counter, because the hook is a function pointer and cannot hold a
// lambda with captures.
int count_nonlocal() { return ++g_nonlocal_calls; }

TEST_F(Pointer, ExitRequestMakesLocateReturnAtOnce) {
    g_nonlocal_calls = 0;
    rux_nonlocal_entry = count_nonlocal;
    rux_set_exit_request();
    EXPECT_EQ(rux_locate_requests_exit(), 1);
    send(button(xw(id_), ButtonPress, 1, 1, 1));
    int x, y, b[3];
    char k;
    EXPECT_EQ(rux_locate(&x, &y, &k, b, 63), 0); /* would wait otherwise */
    // The press was sent before the locate and is still queued, so the exit request was answered
    // without consuming an event.
    EXPECT_EQ(take_all().size(), 1u);
    rux_clear_exit_request();
    EXPECT_EQ(rux_locate_requests_exit(), 0);
    // The hook is global and would otherwise keep calling into this test's counter from later
    // tests.
    rux_nonlocal_entry = nullptr;
    EXPECT_EQ(g_nonlocal_calls, 1);
}

TEST_F(Pointer, WaitingLocatePausesInEveryRoundUntilAButtonPress) {
    count_rounds();
    // The locate blocks, so it runs beside the test. Its outputs are added up into one number
    // because the locals are gone when the task ends.
    auto waiting = start([] {
        int x = 0, y = 0, b[3] = {0, 0, 0};
        char k = 0;
        const int code = rux_locate(&x, &y, &k, b, 63);
        return code * 100 + b[1] * 10 + y;
    });
    sleep_ms(100);
    send(motion(xw(id_), 4, 4)); /* motion alone does not end a waiting locate */
    sleep_ms(100);
    // A wait of zero seconds only asks for the state, so this does not block when the locate is
    // still waiting, as it must be.
    EXPECT_NE(waiting.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    send(button(xw(id_), ButtonPress, 2, 4, kH - 1 - 3));
    /* button 2 pressed; y from the motion, the press itself moves nothing */
    EXPECT_EQ(await(waiting, "the waiting locate"), 3 * 100 + 10 + (kH - 4 - 1));
    const std::vector<Round> r = rounds_now();
    ASSERT_GE(r.size(), 10u);
    int woken = 0; /* rounds cut short by the two events */
    for (const Round &round : r) {
        EXPECT_EQ(round.kind, rux::win::WaitKind::Locate);
        // A round whose pause is more than a millisecond short of the full length was ended early
        // by an event.
        woken += round.pause_us < (rux::win::kPollPauseMs - 1) * 1000;
    }
    EXPECT_LE(woken, 2);
    // The two sleeps make about 200 ms, so this is the number of full pauses that fit in plus 20
    // to spare. A loop that polls without pausing would exceed it by far.
    EXPECT_LT(r.size(), 200u / (rux::win::kPollPauseMs - 1) + 20);
}

TEST_F(Pointer, QueriesReadPositionButtonsAndTheWindowUnderThePointer) {
    const int other = window(400, 100, 30, 30, "other");
    rux_winset(id_); /* opening made the other one current */
    int wx = 0, wy = 0;
    Window child;
    // Asks the server where window pixel (10, 8) lies on the screen, as the window need not sit
    // exactly where it was requested.
    XTranslateCoordinates(probe(), xw(id_), DefaultRootWindow(probe()), 10, 8, &wx, &wy, &child);
    move_pointer(wx, wy);
    int x = 0, y = 0, b[3] = {-1, -1, -1};
    EXPECT_EQ(rux_query_pointer(&x, &y, b), 1);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, kH - 1 - 8);
    EXPECT_EQ(b[0] + b[1] + b[2], 0);
    EXPECT_EQ(rux_is_in_window(id_), 1);
    EXPECT_EQ(rux_is_in_window_or_subwindow(id_), 1);
    EXPECT_EQ(rux_is_in_window(other), 0);
    EXPECT_EQ(rux_is_in_window(4242), 0);
    EXPECT_EQ(rux_pointer_xy(&x, &y, b), 0);
    EXPECT_EQ(x, wx);
    // This query counts from the bottom of the whole screen, which is 1024 rows high, and not from
    // the current window.
    EXPECT_EQ(y, 1024 - (wy + 1));

    XTestFakeButtonEvent(probe(), 3, True, 0);
    XSync(probe(), False);
    rux_query_buttons(b);
    EXPECT_EQ(std::vector<int>(b, b + 3), (std::vector<int>{0, 0, 1}));
    rux_winset(other);
    EXPECT_EQ(rux_query_pointer(&x, &y, b), 0); /* outside the current window */
    // The button state is filled in even though the result 0 says that the pointer is elsewhere.
    EXPECT_EQ(b[2], 1);
}

TEST_F(Pointer, PointerEventsReadOutWithTheChangedButton) {
    const Window w = xw(id_);
    struct Case {
        const char *name;
        XEvent event;
        int result;
        std::vector<int> buttons;
    };
    // The state field of an X button event describes the buttons before the event. A press must
    // therefore add its own button, and the release of button 1, sent with Button1Mask still set,
    // must take it away.
    const std::vector<Case> cases = {
        {"motion, button 2 down", motion(w, 4, 6), 1, {0, 1, 0}},
        {"press 3", button(w, ButtonPress, 3, 4, 6), 1, {0, 0, 1}},
        {"release 1", button(w, ButtonRelease, 1, 4, 6, Button1Mask), 1, {0, 0, 0}},
        {"key", key(w), 0, {}},
    };
    // Taken by value, since the motion case gets its held button written into the event below.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        if (c.event.type == MotionNotify) c.event.xmotion.state = Button2Mask;
        int x = 0, y = 0, b[3] = {-1, -1, -1};
        EXPECT_EQ(evaluate_pointer_event(&c.event, &x, &y, b), c.result);
        if (c.result == 0) continue;
        EXPECT_EQ(x, 4);
        EXPECT_EQ(y, 6);
        EXPECT_EQ(std::vector<int>(b, b + 3), c.buttons);
        EXPECT_EQ(rux_evaluate_pointer_event(&c.event, &x, &y, b), 1);
        // The plain evaluation leaves y as X gives it, 6 from the top. This one turns it round to
        // 40 - 6 = 34, without the further 1 that the locate subtracts.
        EXPECT_EQ(y, kH - 6);
    }
    // An event for a window id the library did not open is refused.
    XEvent foreign = button(0x5a5a5a, ButtonPress, 1, 1, 1);
    int x, y, b[3];
    EXPECT_EQ(rux_evaluate_pointer_event(&foreign, &x, &y, b), 0);
}

TEST_F(Pointer, StoredButtonPressBringsThePointerBack) {
    const Window w = xw(id_);
    auto pointer_in_window = [&] {
        rux_XSync0(); /* the warp done before the query */
        Window root, child;
        int rx, ry, x, y;
        unsigned mask;
        XQueryPointer(probe(), w, &root, &child, &rx, &ry, &x, &y, &mask);
        return std::vector<int>{x, y};
    };
    int x, y, b[3];
    XEvent first = button(w, ButtonPress, 1, 12, 7);
    XEvent second = button(w, ButtonPress, 1, 30, 30);
    evaluate_pointer_event(&first, &x, &y, b);
    // Storing also locks the remembered press until the restore, so the press at (30, 30) in
    // between does not replace (12, 7).
    rux_store_pointer();
    evaluate_pointer_event(&second, &x, &y, b); /* locked: not recorded */
    rux_restore_pointer();
    EXPECT_EQ(pointer_in_window(), (std::vector<int>{12, 7}));
    evaluate_pointer_event(&second, &x, &y, b); /* unlocked again */
    rux_store_pointer();
    rux_restore_pointer();
    EXPECT_EQ(pointer_in_window(), (std::vector<int>{30, 30}));
}

} // namespace
