/* Test fixture for event tests: windows on the test's Xvfb, events sent to them from the test's own connection, keys and buttons held through XTest, waits run on threads under a time guard. */
#ifndef RUX_TEST_EVENTS_FIXTURE_H
#define RUX_TEST_EVENTS_FIXTURE_H

#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <vector>

#include "windows/events/events_internal.h"
#include "windows/window_queue.h"

namespace ruxtest {

/* The rounds that the waits reported. */
struct Round {
    rux::win::WaitKind kind;
    int64_t pause_us;
};

class EventsTest : public XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        ASSERT_EQ(rux_init_X11(), 1);
        int event_base, error_base, major, minor;
        ASSERT_TRUE(XTestQueryExtension(probe(), &event_base, &error_base, &major, &minor));
        rounds().clear();
    }

    void TearDown() override {
        release_all();
        rux::win::gWaitRoundProbe = nullptr;
        rux::win::gDrawingCallbacks = {nullptr, nullptr, nullptr};
        rux_set_expose_event_handler(nullptr);
        rux_event_handling_for_window2(RUX_NO_WINDOW);
        rux_clear_exit_request();
        rux_function_key();
        rux_cancel_key();
        rux_return_key();
        rux_alt_cmd();
        for (int id : windows_) close_window(id);
        XServerTest::TearDown();
    }

    /* A mapped window of the library, closed after the test. */
    int window(int x, int y, int w, int h, const char *title) {
        const int id = open_window(x, y, w, h, title);
        EXPECT_GE(id, 0);
        windows_.push_back(id);
        return id;
    }
    static Window xw(int id) { return rux_XWindow_of(id); }
    static Display *lib() { return rux_XDisplay(); }

    /* Everything queued on the library's connection, taken out. */
    static std::vector<XEvent> take_all() {
        XSync(lib(), False);
        std::vector<XEvent> out;
        XEvent ev;
        while (XEventsQueued(lib(), QueuedAlready) > 0) {
            XNextEvent(lib(), &ev);
            out.push_back(ev);
        }
        return out;
    }
    static void drain() { take_all(); }

    /* Events made here and sent to a window; sent with an empty mask they
     * reach the client that made the window. */
    void send(XEvent ev) {
        XSendEvent(probe(), ev.xany.window, False, 0, &ev);
        XSync(probe(), False);
    }
    static XEvent key(Window w, unsigned keycode = 38) {
        XEvent e{};
        e.xkey.type = KeyPress;
        e.xkey.window = w;
        e.xkey.keycode = keycode;
        e.xkey.same_screen = True;
        return e;
    }
    static XEvent button(Window w, int type, unsigned which, int x, int y, unsigned state = 0) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.window = w;
        e.xbutton.button = which;
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.state = state;
        e.xbutton.same_screen = True;
        return e;
    }
    static XEvent motion(Window w, int x, int y) {
        XEvent e{};
        e.xmotion.type = MotionNotify;
        e.xmotion.window = w;
        e.xmotion.x = x;
        e.xmotion.y = y;
        e.xmotion.same_screen = True;
        return e;
    }
    static XEvent expose(Window w, int count) {
        XEvent e{};
        e.xexpose.type = Expose;
        e.xexpose.window = w;
        e.xexpose.width = e.xexpose.height = 10;
        e.xexpose.count = count;
        return e;
    }
    static XEvent crossing(Window w, int type) {
        XEvent e{};
        e.xcrossing.type = type;
        e.xcrossing.window = w;
        e.xcrossing.same_screen = True;
        return e;
    }
    static XEvent any(Window w, int type) {
        XEvent e{};
        e.xany.type = type;
        e.xany.window = w;
        return e;
    }

    /* Keys and buttons held on the server through XTest. */
    KeyCode code(KeySym sym) { return XKeysymToKeycode(probe(), sym); }
    void hold_code(unsigned keycode) {
        XTestFakeKeyEvent(probe(), keycode, True, 0);
        XSync(probe(), False);
    }
    void hold(KeySym sym) { hold_code(code(sym)); }
    void release_all() {
        char map[32];
        XQueryKeymap(probe(), map);
        for (int c = 0; c < 256; ++c)
            if (map[c / 8] & (1 << (c % 8))) XTestFakeKeyEvent(probe(), c, False, 0);
        for (unsigned b = 1; b <= 3; ++b) XTestFakeButtonEvent(probe(), b, False, 0);
        XSync(probe(), False);
    }
    void move_pointer(int x, int y) {
        XTestFakeMotionEvent(probe(), 0, x, y, 0);
        XSync(probe(), False);
    }
    /* A key code with no symbols, given sym as its only one. */
    KeyCode map_spare_key(KeySym sym) {
        int min = 0, max = 0;
        XDisplayKeycodes(probe(), &min, &max);
        for (int c = max; c >= min; --c) {
            int per = 0;
            KeySym *syms = XGetKeyboardMapping(probe(), static_cast<KeyCode>(c), 1, &per);
            bool empty = true;
            for (int i = 0; i < per; ++i) empty = empty && syms[i] == NoSymbol;
            if (syms) XFree(syms);
            if (!empty) continue;
            XChangeKeyboardMapping(probe(), c, 1, &sym, 1);
            XSync(probe(), False);
            return static_cast<KeyCode>(c);
        }
        return 0;
    }

    /* Runs a wait on a thread; await gives its result, ending the process
     * when the wait is still blocked after the guard time (a hung thread
     * cannot be joined). */
    template <class F>
    static auto start(F f) {
        return std::async(std::launch::async, f);
    }
    template <class T>
    static T await(std::future<T> &f, const char *what, int seconds = 20) {
        if (f.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
            std::fprintf(stderr, "%s did not finish\n", what);
            std::fflush(stderr);
            std::_Exit(1);
        }
        return f.get();
    }
    static void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    /* The rounds reported while the probe is installed. */
    static std::vector<Round> &rounds() {
        static std::vector<Round> r;
        return r;
    }
    static std::mutex &rounds_mutex() {
        static std::mutex m;
        return m;
    }
    static void record_round(rux::win::WaitKind kind, int64_t pause_us) {
        std::lock_guard<std::mutex> lock(rounds_mutex());
        rounds().push_back({kind, pause_us});
    }
    static std::vector<Round> rounds_now() {
        std::lock_guard<std::mutex> lock(rounds_mutex());
        return rounds();
    }
    static void count_rounds() { rux::win::gWaitRoundProbe = record_round; }

private:
    std::vector<int> windows_;
};

} // namespace ruxtest

#endif
