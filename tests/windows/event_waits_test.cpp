/* The general, editor and modal waits under Xvfb: exposures, handlers, callbacks, accelerators, set-aside events, the overflow, the deadlock that releasing the X-waiting mutex avoids, and rounds that never spin. */
#include "events_fixture.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

namespace {

using namespace ruxtest;
using rux::win::gsX11Waiting;
using rux::win::WaitKind;

/* ctrl modes a window's unit received, and whether the X-waiting mutex
 * was free during each */
std::vector<int> g_modes;
// Sticky: record_ctrl ANDs each finding into it, so one call made under a held mutex leaves it
// false until SetUp sets it again.
bool g_mutex_was_free = true;

// Tries the lock rather than taking it, so a held mutex gives false instead of blocking the
// caller. The lock is given back at once, so the answer holds only for the moment of the call.
bool waiting_mutex_free() {
    if (pthread_mutex_trylock(&gsX11Waiting) != 0) return false;
    pthread_mutex_unlock(&gsX11Waiting);
    return true;
}

int record_ctrl(int mode, unitptr) {
    g_modes.push_back(mode);
    g_mutex_was_free = g_mutex_was_free && waiting_mutex_free();
    return 0;
}

class Waits : public EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        g_modes.clear();
        g_mutex_was_free = true;
        move_pointer(1270, 1010); /* away from every window */
    }
    /* A window whose redraws go to a unit that records its ctrl modes. */
    int unit_window(int x, int y, const char *title) {
        // Opened through the fixture's window(), so TearDown closes it. Replacing main_client is
        // what routes the window's redraws to record_ctrl.
        const int id = window(x, y, 60, 40, title);
        unitptr u = primitive_unit(1, 1, 0, ROOT);
        u->ctrl = record_ctrl;
        insert_wdw_qentry(id)->main_client = u;
        return id;
    }
    static std::vector<int> types_of(const std::vector<XEvent> &events) {
        std::vector<int> t;
        for (const XEvent &e : events) t.push_back(e.type);
        return t;
    }
};

// What count_expose_handler answers: 0 leaves the redraw to the window's unit, 1 says the handler
// has done it and the unit gets no ctrl call.
int g_handler_result = 0;
int g_handler_calls = 0;
int count_expose_handler(int) {
    ++g_handler_calls;
    return g_handler_result;
}

// An exposure's count is the number still to follow in its series, so the event with count 2 must
// do nothing and the one with count 0 must cause the single redraw. Neither ends the wait, which
// returns for the key sent after them.
TEST_F(Waits, OnlyTheLastExposureOfASeriesRedraws) {
    struct Case {
        const char *name;
        RuxExposeHandler handler;
        int handler_result;
        std::vector<int> modes;
    };
    const std::vector<Case> cases = {
        {"through the unit", nullptr, 0, {T_SET_PINS, W_REDRAW}},
        {"handler declines", count_expose_handler, 0, {T_SET_PINS, W_REDRAW}},
        {"handler redraws", count_expose_handler, 1, {}},
    };
    // Stays the current window while the other one is redrawn, so the check at the end of each
    // round shows that the redraw puts the current window back.
    const int other = window(300, 10, 40, 40, "current");
    const int id = unit_window(10, 10, "exposed");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_modes.clear();
        g_handler_calls = 0;
        g_handler_result = c.handler_result;
        rux_set_expose_event_handler(c.handler);
        rux_winset(other);
        // Takes out the exposures the server itself sent for the new windows; left queued, they
        // could add redraws and handler calls to the counts below.
        drain();
        send(expose(xw(id), 2));
        send(expose(xw(id), 0));
        send(key(xw(id)));
        XEvent ev{};
        EXPECT_EQ(rux_wait_for_event(&ev), id);
        EXPECT_EQ(ev.type, KeyPress);
        EXPECT_EQ(g_modes, c.modes);
        EXPECT_EQ(g_handler_calls, c.handler ? 1 : 0);
        EXPECT_TRUE(g_mutex_was_free);
        EXPECT_EQ(rux_winget(), other);
    }
}

// Event types seen by recording_handler, in order of arrival.
std::vector<int> g_handled;
// The argument must point to a bool that outlives the registration's use; each call overwrites it.
// Returning 1 marks the event as handled, so the wait goes on to the next one.
int recording_handler(XEvent *ev, void *argument) {
    g_handled.push_back(ev->type);
    *static_cast<bool *>(argument) = waiting_mutex_free();
    return 1;
}

// Three events meet one wait: the foreign key is dropped, the press is consumed by the handler of
// its window, and only the entering of the plain window is returned.
TEST_F(Waits, GeneralWaitServesHandlersDropsForeignEventsAndReturnsTheRest) {
    const int handled = window(10, 10, 40, 40, "handled");
    const int plain = window(100, 10, 40, 40, "plain");
    bool free_in_handler = false;
    g_handled.clear();
    ASSERT_EQ(rux_set_event_handler(handled, recording_handler, &free_in_handler), 1);
    drain();
    XEvent foreign = key(0x5a5a5a);
    rux_put_back_event(&foreign); /* a window without record, no accelerator */
    send(button(xw(handled), ButtonPress, 1, 3, 4));
    send(crossing(xw(plain), EnterNotify));
    XEvent ev{};
    EXPECT_EQ(rux_wait_for_event(&ev), plain);
    EXPECT_EQ(ev.type, EnterNotify);
    EXPECT_EQ(g_handled, std::vector<int>{ButtonPress});
    EXPECT_TRUE(free_in_handler);
    EXPECT_EQ(rux_window_entered(), plain);

    /* motion in the window the pointer was seen in enters nothing; without
     * an event buffer the event stays queued */
    send(motion(xw(plain), 5, 5));
    // The entering flagged by the previous wait must not linger: this wait returns for motion, so
    // rux_window_entered() is back to no window.
    EXPECT_EQ(rux_wait_for_event(nullptr), plain);
    EXPECT_EQ(rux_window_entered(), RUX_NO_WINDOW);
    EXPECT_EQ(types_of(take_all()), std::vector<int>{MotionNotify});
    send(motion(xw(handled), 5, 5)); /* handled: not returned */
    send(motion(xw(plain), 6, 6));
    send(motion(xw(plain), 7, 7));
    // The older of the two motions comes back, x 6 and not 7: the general wait does not skip to
    // the newest one.
    EXPECT_EQ(rux_wait_for_event(&ev), plain);
    EXPECT_EQ(ev.xmotion.x, 6);
}

TEST_F(Waits, AcceleratorsComeBackFromTheGeneralWait) {
    const int id = window(10, 10, 40, 40, "keys");
    drain();
    // The key events below carry the fixture's default code 38, not that of Escape or F2, so it is
    // the key held on the server that makes them accelerators. That is also why a key event for an
    // unknown window can end the wait here, with no window as the result.
    hold(XK_Escape);
    XEvent foreign = key(0x5a5a5a);
    rux_put_back_event(&foreign);
    XEvent ev{};
    EXPECT_EQ(rux_wait_for_event(&ev), RUX_NO_WINDOW);
    EXPECT_EQ(rux_cancel_key(), 1);
    // Escape must be up before F2 goes down, as held keys decide which accelerator is seen.
    release_all();

    hold(XK_F2);
    drain(); /* the server's own press of F2, when the window has the focus */
    send(key(xw(id)));
    EXPECT_EQ(rux_wait_for_event(nullptr), id);
    EXPECT_EQ(rux_function_key(), 2);
    EXPECT_TRUE(take_all().empty()); /* an accelerator is not put back */
}

// One call of the drawing callback: b0 to b2 are the states of buttons 1 to 3, and mutex_free
// tells whether the X-waiting mutex could be taken during the call.
struct CallbackCall {
    int id, x, y, b0, b1, b2;
    bool mutex_free;
};
std::vector<CallbackCall> g_callbacks;
// How many calls, counted from the first, record_do_cb answers with 1, which takes the event away
// from the waiting caller.
int g_take_first = 1;
int always_callbacks() { return 1; }
int record_do_cb(int id, int x, int y, int *buttons) {
    g_callbacks.push_back({id, x, y, buttons[0], buttons[1], buttons[2], waiting_mutex_free()});
    // The call is already recorded here, so with g_take_first at 1 the first call compares 1 <= 1
    // and takes its event, and the second compares 2 <= 1 and lets it through.
    return g_callbacks.size() <= static_cast<size_t>(g_take_first) ? 1 : 0;
}

TEST_F(Waits, PointerEventsGoToTheDrawingCallbacksWithTheMutexFree) {
    const int id = window(10, 10, 60, 40, "callbacks");
    g_callbacks.clear();
    g_take_first = 1;
    rux::win::gDrawingCallbacks = {always_callbacks, record_do_cb, nullptr};
    drain();
    send(button(xw(id), ButtonPress, 1, 5, 10));
    // The state of an X button event is the one just before it, so button 3 is still in the mask
    // of its own release. The callback must nevertheless report it as up, while button 1 stays
    // down.
    send(button(xw(id), ButtonRelease, 3, 7, 0, Button1Mask | Button3Mask));
    XEvent ev{};
    EXPECT_EQ(rux_wait_for_event(&ev), id);
    EXPECT_EQ(ev.type, ButtonRelease);
    ASSERT_EQ(g_callbacks.size(), 2u);
    EXPECT_EQ(g_callbacks[0].x, 5);
    // Callbacks count y from the bottom row of the window, X from the top: in a window 40 high,
    // X's row 10 becomes 29 and row 0 becomes 39.
    EXPECT_EQ(g_callbacks[0].y, 40 - 1 - 10);
    EXPECT_EQ(g_callbacks[0].b0, 1);
    EXPECT_EQ(g_callbacks[1].y, 40 - 1);
    EXPECT_EQ(g_callbacks[1].b0, 1); /* still held by the state */
    EXPECT_EQ(g_callbacks[1].b2, 0); /* the one released */
    EXPECT_TRUE(g_callbacks[0].mutex_free && g_callbacks[1].mutex_free);

    /* no callbacks installed: the event is returned untouched */
    rux::win::gDrawingCallbacks = {nullptr, nullptr, nullptr};
    send(button(xw(id), ButtonPress, 2, 1, 1));
    EXPECT_EQ(rux_wait_for_event(&ev), id);
    EXPECT_EQ(ev.xbutton.button, 2u);
    EXPECT_EQ(g_callbacks.size(), 2u);
}

std::string g_err;
// Appends rather than replaces, so a message printed in several calls is still collected whole. A
// single call is cut at 255 characters.
int capture_err(FILE *, const char *format, va_list ap) {
    char text[256];
    vsnprintf(text, sizeof text, format, ap);
    g_err += text;
    return 0;
}

TEST_F(Waits, EditorWaitSkipsTheEventItReturnedLastAndOldMotion) {
    g_err.clear();
    RuxVFPrintfFn old = rux_set_vfprintf_for_stderr(capture_err);
    // Without a buffer the editor wait reports and returns at once, unlike the general wait, which
    // accepts a null pointer.
    EXPECT_EQ(vyr_wait_for_event(nullptr), RUX_NO_WINDOW);
    rux_set_vfprintf_for_stderr(old);
    EXPECT_EQ(g_err, "vyr_wait_for_event(): illegal NULL parameter!");

    const int id = window(10, 10, 40, 40, "editor");
    drain();
    send(button(xw(id), ButtonPress, 1, 2, 2));
    XEvent first{};
    EXPECT_EQ(vyr_wait_for_event(&first), id);
    EXPECT_EQ(first.type, ButtonPress);
    /* the same event put back is not returned again; the motion of the
     * window returned last is dropped before waiting */
    rux_put_back_event(&first);
    send(motion(xw(id), 4, 4));
    send(key(xw(id)));
    XEvent next{};
    EXPECT_EQ(vyr_wait_for_event(&next), id);
    EXPECT_EQ(next.type, KeyPress);
    /* a distinct event with the same serial is still delivered */
    XEvent twin = next;
    // The press was sent with time 0, so the twin has time 1 and differs in nothing else.
    // Recognising the last event by its serial alone would swallow it.
    twin.xkey.time = next.xkey.time + 1;
    rux_put_back_event(&twin);
    EXPECT_EQ(vyr_wait_for_event(&next), id);
    EXPECT_EQ(next.xkey.time, twin.xkey.time);
}

// Events for other windows met during a modal wait are kept and put back when it ends, except
// motion, which is dropped. The later parts show which windows count as belonging to the wait: its
// own, its subwindows and window 2.
TEST_F(Waits, ModalWaitSetsAsideOtherWindowsEventsAndDropsTheirMotion) {
    const int a = window(10, 10, 60, 60, "dialog");
    const int b = window(200, 10, 40, 40, "other");
    const int c = window(400, 10, 40, 40, "window 2");
    const int sub = rux_open_subwindow(RUX_CMAP_WINDOW, 5, 5, 20, 20, a);
    ASSERT_GE(sub, 0);
    drain();
    send(key(xw(b), 30));
    send(motion(xw(b), 1, 1));
    send(key(xw(b), 31));
    send(key(xw(a), 40));
    XSync(lib(), False); /* all four queued when the wait starts */
    XEvent ev{};
    EXPECT_EQ(rux_wait_for_window_or_subwindow_event(a, &ev), a);
    EXPECT_EQ(ev.xkey.keycode, 40u);
    // Also empties the queue, so the keys of the other window do not get into the waits that
    // follow.
    std::vector<XEvent> left = take_all();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].xkey.keycode, 31u); /* newest first */
    EXPECT_EQ(left[1].xkey.keycode, 30u);

    /* a subwindow's events belong to its window */
    send(button(xw(sub), ButtonPress, 1, 2, 2));
    EXPECT_EQ(rux_wait_for_window_or_subwindow_event(a, &ev), sub);

    /* window 2 is served too, and its entering is flagged */
    rux_event_handling_for_window2(c);
    send(crossing(xw(c), EnterNotify));
    EXPECT_EQ(rux_wait_for_window_or_subwindow_event(a, &ev), c);
    EXPECT_EQ(rux_entered_window2(), 1);
    EXPECT_EQ(rux_window_entered(), c);
    /* once closed, window 2 is forgotten rather than followed */
    close_window(c);
    send(crossing(xw(b), EnterNotify));
    send(key(xw(a), 41));
    // The entering of the other window is passed over and the key returned. The flag stays 0,
    // although window 2 was registered before it was closed.
    EXPECT_EQ(rux_wait_for_window_or_subwindow_event(a, &ev), a);
    EXPECT_EQ(rux_entered_window2(), 0);
    // An id without a window ends the call at once instead of waiting for events that cannot come.
    EXPECT_EQ(rux_wait_for_window_or_subwindow_event(12345, &ev), RUX_NO_WINDOW);
}

TEST_F(Waits, ModalWaitEndsWhenMoreEventsArriveThanThereWasRoomFor) {
    const int a = window(10, 10, 40, 40, "dialog");
    const int b = window(200, 10, 40, 40, "busy");
    drain(); /* nothing queued: room for one set-aside event */
    send(key(xw(b), 30));
    send(key(xw(b), 31));
    send(key(xw(b), 32));
    send(key(xw(a), 40));
    XEvent ev{};
    EXPECT_EQ(rux_wait_for_window_or_subwindow_event(a, &ev), RUX_NO_WINDOW);
    std::vector<unsigned> codes;
    for (const XEvent &e : take_all()) codes.push_back(e.xkey.keycode);
    // Code 30 takes the only room and 31 finds none, which ends the wait before the dialog's key
    // is reached. Both go back newest first, ahead of 32 and 40, which were never taken out.
    EXPECT_EQ(codes, (std::vector<unsigned>{31, 30, 32, 40})); /* nothing lost */
}

// Redraws under the graphics lock, as a real unit would need to. It records only W_REDRAW, so
// other modes sent to the unit do not show up in g_modes.
int grab_graphics_ctrl(int mode, unitptr) {
    if (mode == W_REDRAW) {
        rux_get_graphics();
        g_modes.push_back(mode);
        rux_release_graphics();
    }
    return 0;
}

// The general wait holds the X-waiting mutex and its redraw wants the graphics lock; the modal
// thread holds the graphics lock and wants the mutex. Unless the general wait lets go of the mutex
// for the redraw, neither can go on, and await ends the process after its guard time.
TEST_F(Waits, RedrawNeedingTheGraphicsLockDoesNotDeadlockWithAModalWait) {
    const int a = window(10, 10, 40, 40, "modal");
    const int b = window(200, 10, 40, 40, "redrawn");
    unitptr u = primitive_unit(1, 1, 0, ROOT);
    u->ctrl = grab_graphics_ctrl;
    insert_wdw_qentry(b)->main_client = u;
    drain();
    /* the general wait blocks holding the X-waiting mutex */
    auto general = start([] { return rux_wait_for_event(nullptr); });
    while (waiting_mutex_free()) sleep_ms(1);
    /* a thread holding the graphics lock enters a modal wait */
    std::promise<void> holding;
    auto modal = start([a, &holding] {
        rux_get_graphics();
        holding.set_value();
        XEvent ev;
        const int r = rux_wait_for_window_or_subwindow_event(a, &ev);
        rux_release_graphics();
        return r;
    });
    // The graphics lock must be taken before the exposure is sent, or the redraw could get it
    // first and the two threads would never contend. The pause after it gives the modal thread
    // time to reach its wait.
    holding.get_future().wait();
    sleep_ms(50);
    send(expose(xw(b), 0)); /* the general wait redraws: it needs the graphics lock */
    sleep_ms(50);
    send(key(xw(a)));
    // The modal wait has to finish first: its thread keeps the graphics lock until then, and the
    // redraw in the general wait needs it.
    EXPECT_EQ(await(modal, "the modal wait"), a);
    send(key(xw(b)));
    EXPECT_EQ(await(general, "the general wait"), b);
    EXPECT_EQ(g_modes, std::vector<int>{W_REDRAW});
}

TEST_F(Waits, BlockingWaitsMakeNoRoundUntilAnEventArrives) {
    const int a = window(10, 10, 40, 40, "blocking");
    const int b = window(200, 10, 40, 40, "else");
    drain();
    count_rounds();
    auto general = start([] { return rux_wait_for_event(nullptr); });
    sleep_ms(300);
    EXPECT_TRUE(rounds_now().empty());
    send(expose(xw(a), 1));
    send(expose(xw(a), 1));
    send(key(xw(a)));
    EXPECT_EQ(await(general, "the general wait"), a);
    // The general wait had no buffer, so the key that ended it is still queued. Left there, it
    // would end the modal wait below at once.
    drain();
    std::vector<Round> r = rounds_now();
    ASSERT_EQ(r.size(), 3u);
    for (const Round &round : r) EXPECT_EQ(round.kind, WaitKind::General);
    // The first round includes the time spent blocked. The bound is under the 300 ms slept,
    // leaving 50 ms for the thread to start.
    EXPECT_GE(r[0].pause_us, 250000);

    rounds().clear();
    auto modal = start([a] { return rux_wait_for_window_or_subwindow_event(a, nullptr); });
    sleep_ms(300);
    EXPECT_TRUE(rounds_now().empty());
    send(motion(xw(b), 1, 1));
    send(motion(xw(b), 2, 2));
    send(key(xw(a)));
    EXPECT_EQ(await(modal, "the modal wait"), a);
    r = rounds_now();
    // Two dropped motions and the key make one round each: events that do not end a wait cost a
    // round, idle time costs none.
    ASSERT_EQ(r.size(), 3u);
    for (const Round &round : r) EXPECT_EQ(round.kind, WaitKind::Modal);
}

} // namespace
