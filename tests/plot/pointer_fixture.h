/* Test fixture for pointer input in the draw units' target plot window: the pointer moved and buttons pressed through XTest, from the test thread or from a helper thread while the code under test waits or drags. */
#ifndef RUX_TEST_POINTER_FIXTURE_H
#define RUX_TEST_POINTER_FIXTURE_H

#include "draw_units_fixture.h" /* GoogleTest before Xlib */

#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

namespace ruxtest {

class PointerPlotTest : public DrawUnitsTest {
protected:
    void SetUp() override {
        DrawUnitsTest::SetUp();
        input_ = XOpenDisplay(XvfbServer::of_process(24).display().c_str());
        ASSERT_NE(input_, nullptr);
        int event_base, error_base, major, minor;
        ASSERT_TRUE(XTestQueryExtension(input_, &event_base, &error_base, &major, &minor));
        window_ = ctrl_plot_xy(RUX_CTRL_WINDOW_ID, target_);
        rux_XSync();
    }
    void TearDown() override {
        if (helper_.valid()) helper_.wait();
        for (unsigned b = 1; b <= 3; ++b) XTestFakeButtonEvent(input_, b, False, 0);
        move(-50, -50); /* out of every window */
        XCloseDisplay(input_);
        DrawUnitsTest::TearDown();
    }

    /* The pointer to pixel (x, y) of the target window, y counted from its bottom row. */
    void move(int x, int y) {
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(input_, xwindow(target_), DefaultRootWindow(input_), x, kH - 1 - y,
                              &rx, &ry, &child);
        XTestFakeMotionEvent(input_, 0, rx, ry, 0);
        XSync(input_, False);
    }
    void button(unsigned which, bool down) {
        XTestFakeButtonEvent(input_, which, down ? True : False, 0);
        XSync(input_, False);
    }
    void click(unsigned which = 1) {
        button(which, true);
        button(which, false);
    }
    static void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    /* Runs input on a helper thread once the code under test had time to
     * start waiting; joined at the latest when the test ends. */
    void later(std::function<void()> input, int delay_ms = 150) {
        if (helper_.valid()) helper_.wait();
        helper_ = std::async(std::launch::async, [input, delay_ms] {
            pause_ms(delay_ms);
            input();
        });
    }
    /* Calls f, ending the process when it is still blocked after the guard
     * time (a blocked wait cannot be interrupted). */
    template <class F>
    static auto guarded(F f, const char *what, int seconds = 20) {
        std::atomic<bool> done{false};
        std::thread guard([&done, what, seconds] {
            for (int i = 0; i < seconds * 10 && !done; ++i) pause_ms(100);
            if (!done) {
                std::fprintf(stderr, "%s did not finish\n", what);
                std::fflush(stderr);
                std::_Exit(1);
            }
        });
        auto result = f();
        done = true;
        guard.join();
        return result;
    }

    int window_ = -1;
    Display *input_ = nullptr;

private:
    std::future<void> helper_;
};

} // namespace ruxtest

#endif
