/* Test fixture for dialog units on a real server: the dialog runs on the test's main thread while a helper thread types and clicks through XTest; a probe counts the passes of the event loop. */
#ifndef RUX_TEST_DIALOG_LOOP_FIXTURE_H
#define RUX_TEST_DIALOG_LOOP_FIXTURE_H

#include "events_fixture.h" /* GoogleTest before Xlib */

#include <atomic>
#include <string>

#include "windows/dialogs/dialog_control.h"

namespace ruxtest {

/* Passes of every dialog event loop since the test began. */
inline std::atomic<int> gPasses{0};
inline void count_pass(unitptr) { ++gPasses; }

class DialogLoop : public EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        gPasses = 0;
        rux::dialogs::gLoopPassProbe = count_pass;
        host_ = void_unit3(0, nullptr, 0, nullptr, ROOT);
    }
    void TearDown() override {
        rux::dialogs::gLoopPassProbe = nullptr;
        rux_clear_exit_request();
        if (host_ && host_->self == host_) remove_unit(host_);
        EventsTest::TearDown();
    }
    unitptr make(const char *spec, const char *format) {
        unitptr u = input_window(0, spec, format, host_);
        EXPECT_NE(u, nullptr);
        return u;
    }
    static window_t *rec(unitptr u) { return rux_window_record(u); }
    static void set_in(unitptr u, int field, float v) {
        *static_cast<float *>(get_adr(u->inp[field]->p[0])) = v;
    }
    static std::string out_text(unitptr u, int f) {
        return static_cast<const char *>(get_adr(u->out[f]->p[0]));
    }
    bool mapped(unitptr u) {
        rux_XSync0();
        XWindowAttributes a;
        const Window xw = rux_XWindow_of(rec(u)->window);
        return xw && XGetWindowAttributes(probe(), xw, &a) && a.map_state == IsViewable;
    }
    /* A point of the dialog window (x right, y up) on the screen. */
    void screen_point(unitptr u, int x, int y_up, int *sx, int *sy) {
        rux_XSync0();
        const Window xw = rux_XWindow_of(rec(u)->window);
        XWindowAttributes a;
        XGetWindowAttributes(probe(), xw, &a);
        Window child = 0;
        XTranslateCoordinates(probe(), xw, DefaultRootWindow(probe()), x, a.height - 1 - y_up, sx,
                              sy, &child);
    }
    void pointer_into(unitptr u) {
        int sx = 0, sy = 0;
        screen_point(u, 5, 5, &sx, &sy);
        move_pointer(sx, sy);
    }
    /* Waits until the loop has made `passes` passes and sits in its wait. */
    static void until_waiting(int passes = 1) {
        for (int i = 0; i < 400 && gPasses.load() < passes; ++i) sleep_ms(10);
        sleep_ms(150);
    }
    void tap(KeySym sym) {
        const KeyCode c = code(sym);
        XTestFakeKeyEvent(probe(), c, True, 0);
        XTestFakeKeyEvent(probe(), c, False, 0);
        XSync(probe(), False);
    }
    /* Accelerators are read from the keys held when the press arrives. */
    void alt_return() { alt(XK_Return); }
    void alt(KeySym sym) {
        hold(XK_Alt_L);
        hold(sym);
        sleep_ms(300);
        release_all();
    }
    void ctrl(KeySym sym) {
        hold(XK_Control_L);
        tap(sym);
        release_all();
    }
    void press_held(KeySym sym) {
        hold(sym);
        sleep_ms(300);
        release_all();
    }
    /* exec, with returned_ set once it has returned */
    int run(unitptr u) {
        returned_ = false;
        const int rc = exec_input_window(u);
        returned_ = true;
        return rc;
    }
    std::atomic<bool> returned_{false};
    unitptr host_ = nullptr;
};

} // namespace ruxtest

#endif
