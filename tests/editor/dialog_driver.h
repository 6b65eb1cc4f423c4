/* A driver for modal editor dialogs in tests: a helper thread waits until a dialog loop waits for input, then clicks its widgets and types through XTest. */
#ifndef VYR_TEST_DIALOG_DRIVER_H
#define VYR_TEST_DIALOG_DRIVER_H

#include "windows/events_fixture.h" /* GoogleTest before Xlib */

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "editor.h"
#include "windows/dialogs/dialog_control.h"

namespace vyrtest {

/* Passes of the dialog loops, to act only once a loop waits for input. */
inline std::atomic<int> gPasses{0};
inline void count_pass(unitptr) { ++gPasses; }

class DialogDriver : public ruxtest::EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        gPasses = 0;
        rux::dialogs::gLoopPassProbe = count_pass;
        /* Dialogs stay where they open: no window follows the pointer. */
        warping_ = rux_del_warping(1 | 2 | 4 | 8);
        alarm(90); /* a dialog that never ends fails the test instead of hanging it */
    }
    void TearDown() override {
        alarm(0);
        rux::dialogs::gLoopPassProbe = nullptr;
        rux_add_warping(warping_);
        VyrConfirmCancel(0);
        EventsTest::TearDown();
    }
    int warping_ = 0;
    static float &value(unitptr u, int v) {
        return *static_cast<float *>(get_adr(u->out[0]->p[v]));
    }
    static std::string text(unitptr u, int t) {
        return static_cast<const char *>(get_adr(u->out[t]->p[0]));
    }
    bool viewable(unitptr u) {
        window_t *r = rux_window_record(u);
        if (!r || !r->open) return false;
        XWindowAttributes a;
        const Window xw = rux_XWindow_of(r->window);
        return xw && XGetWindowAttributes(probe(), xw, &a) && a.map_state == IsViewable;
    }
    void until_viewable(unitptr u) {
        for (int i = 0; i < 500 && !viewable(u); ++i) sleep_ms(10);
        settle();
    }
    /* Waits until a loop has run and made no pass for a while: it waits. */
    static void settle() {
        for (int i = 0; i < 500 && gPasses.load() == 0; ++i) sleep_ms(10);
        int last = -1;
        for (int i = 0; i < 30 && gPasses.load() != last; ++i) {
            last = gPasses.load();
            sleep_ms(150);
        }
    }
    /* Clicks the middle of a widget of the dialog, or just inside its right
     * edge, where a multi-setting button steps forward. */
    void click(unitptr u, const widget_t *w, bool near_right_edge = false) {
        ASSERT_NE(w, nullptr);
        settle();
        const Window xw = rux_XWindow_of(rux_window_record(u)->window);
        XWindowAttributes a;
        XGetWindowAttributes(probe(), xw, &a);
        int sx = 0, sy = 0;
        Window child = 0;
        const int x = near_right_edge ? w->x2 - 2 : (w->x1 + w->x2) / 2;
        XTranslateCoordinates(probe(), xw, DefaultRootWindow(probe()), x,
                              a.height - 1 - (w->y1 + w->y2) / 2, &sx, &sy, &child);
        XTestFakeMotionEvent(probe(), -1, sx, sy, 0);
        XSync(probe(), False);
        sleep_ms(100);
        XTestFakeButtonEvent(probe(), 1, True, 0);
        XSync(probe(), False);
        sleep_ms(120);
        XTestFakeButtonEvent(probe(), 1, False, 0);
        XSync(probe(), False);
        sleep_ms(200);
    }
    void click(unitptr u, const char *label) { click(u, get_labelled_button(label, u)); }
    /* Clicks a button of a dialog that its loop removes once it ends, and
     * clicks again only when the dialog is still shown after a long wait:
     * a loaded machine may deliver the first click late. */
    template <class Find>
    void press_until_gone(unitptr u, const char *label, Find still_shown) {
        press_until_gone(u, get_labelled_button(label, u), still_shown);
    }
    template <class Find>
    void press_until_gone(unitptr u, const widget_t *w, Find still_shown) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            click(u, w);
            for (int i = 0; i < 500; ++i) {
                if (still_shown() != u) return;
                sleep_ms(10);
            }
        }
    }
    /* Clicks the dialog's toggle until it shows the change: a click that
     * meets the window while it still settles is tried again. */
    void flip(unitptr u) {
        const widget_t *w = widget(u, 'b');
        ASSERT_NE(w, nullptr);
        const float before = w->value;
        for (int attempt = 0; attempt < 5 && w->value == before; ++attempt) {
            click(u, w);
            /* a loaded machine may take seconds to deliver the click: a
             * retry too soon would toggle twice */
            for (int i = 0; i < 600 && w->value == before; ++i) sleep_ms(10);
            settle();
        }
    }
    /* The n-th widget of a letter, in format order. */
    static const widget_t *widget(unitptr u, char letter, int n = 0) {
        for (const widget_t *w = find_end(rux_window_record(u)->widgets); w; w = w->newer)
            if (w->type == letter && n-- == 0) return w;
        return nullptr;
    }
    void type(const std::string &s) {
        for (char c : s) {
            const KeySym sym = c == '/' ? XK_slash : static_cast<KeySym>(c);
            XTestFakeKeyEvent(probe(), code(sym), True, 0);
            XTestFakeKeyEvent(probe(), code(sym), False, 0);
        }
        XSync(probe(), False);
        sleep_ms(150);
    }
    static std::string mktext_of(const widget_t *w) {
        char buffer[4096];
        mktext(buffer, sizeof buffer, w->textstate);
        return buffer;
    }
    /* The dialog whose format holds a text, once it is made. */
    static unitptr dialog_with(const char *text, int tries = 500) {
        for (int i = 0; i < tries; ++i) {
            for (unitptr u = ROOT->first; u; u = u->succ) {
                const char *f = rux_is_input_window_unit(u) ? input_wdw_fmt(u) : nullptr;
                if (f && std::strstr(f, text)) return u;
            }
            sleep_ms(10);
        }
        return nullptr;
    }
};

} // namespace vyrtest

#endif
