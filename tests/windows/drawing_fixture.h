/* Test fixture for drawing tests: one window on the test's Xvfb, its pixels read back raw, and screenshots on request. */
#ifndef RUX_TEST_DRAWING_FIXTURE_H
#define RUX_TEST_DRAWING_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "windows/windows_internal.h"
#include "xvfb_server.h"

namespace ruxtest {

/* One W by H window; drawing tests use a small one, plot tests a larger one. */
template <int W, int H>
class DrawingWindowTest : public XServerTest {
protected:
    static constexpr int kW = W, kH = H;

    void SetUp() override {
        XServerTest::SetUp();
        ASSERT_EQ(rux_init_X11(), 1);
        rux::win::giRuxBackground = 0;
        rux::win::giRuxForeground = 7;
        id_ = open_window(20, 20, kW, kH, "drawing");
        ASSERT_GE(id_, 0);
        xw_ = rux_XWindow_of(id_);
        rux_color(0);
        rux_clear();
    }

    /* Saves the window as a PNG under $RUX_SCREENSHOT_DIR, when that is set. */
    void TearDown() override {
        if (const char *dir = std::getenv("RUX_SCREENSHOT_DIR")) {
            const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
            rux_XSync0();
            run_command("import -display " + std::string(std::getenv("DISPLAY")) + " -window " +
                        std::to_string(xw_) + " " + dir + "/" + info->name() + ".png");
        }
        rux_disconnect_psfile();
        rux_inverse(0);
        close_window(id_);
        XServerTest::TearDown();
    }

    /* The window's colour at (x, y), counted from its top-left corner, as 0xRRGGBB. */
    unsigned long at(int x, int y) {
        rux_XSync0();
        return rgb_at(xw_, x, y);
    }

    /* Every pixel of the window, row by row from the top. */
    std::vector<unsigned long> pixels() {
        rux_XSync0();
        std::vector<unsigned long> out;
        XImage *image = XGetImage(probe(), xw_, 0, 0, kW, kH, AllPlanes, ZPixmap);
        if (!image) return out;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) out.push_back(XGetPixel(image, x, y) & 0xFFFFFFul);
        XDestroyImage(image);
        return out;
    }

    /* How many pixels are not black. */
    int lit_count() {
        int n = 0;
        for (unsigned long p : pixels()) n += p != 0;
        return n;
    }

    int id_ = -1;
    unsigned long xw_ = 0;
};

class DrawingTest : public DrawingWindowTest<100, 80> {};

} // namespace ruxtest

#endif
