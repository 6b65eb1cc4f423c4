/* Test fixture for plot drawing: one plot window on the test's Xvfb, its pixels, and what the PostScript route writes. */
#ifndef RUX_TEST_PLOT_FIXTURE_H
#define RUX_TEST_PLOT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "rux_plot.h"
#include "stream_capture.h"
#include "windows/windows_internal.h"
#include "xvfb_server.h"

namespace ruxtest {

/* A line segment as the PostScript route wrote it. */
struct Segment {
    float x0, y0, x1, y1;
};

class PlotTest : public XServerTest {
protected:
    static constexpr int kW = 300, kH = 200;

    void SetUp() override {
        XServerTest::SetUp();
        ASSERT_EQ(rux_init_X11(), 1);
        rux::win::giRuxBackground = 0;
        rux::win::giRuxForeground = 7;
        id_ = open_window(20, 20, kW, kH, "plot");
        ASSERT_GE(id_, 0);
        xw_ = rux_XWindow_of(id_);
        rux_color(0);
        rux_clear();
        rux_color(1);
        saved_dx_ = gfRuxCurrentFontDx;
        saved_dy_ = gfRuxCurrentFontDy;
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
        rux_set_perspective(nullptr);
        rux_set_draw3d_methods(nullptr, nullptr, nullptr, nullptr);
        rux_draw3d_strpos(0);
        gfRuxCurrentFontDx = saved_dx_;
        gfRuxCurrentFontDy = saved_dy_;
        close_window(id_);
        XServerTest::TearDown();
    }

    /* The window's colour at (x, y) counted upwards from the bottom-left pixel, as 0xRRGGBB. */
    unsigned long at(int x, int y) {
        rux_XSync0();
        return rgb_at(xw_, x, kH - 1 - y);
    }

    /* How many pixels are not black. */
    int lit_count() {
        rux_XSync0();
        XImage *image = XGetImage(probe(), xw_, 0, 0, kW, kH, AllPlanes, ZPixmap);
        if (!image) return -1;
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) n += (XGetPixel(image, x, y) & 0xFFFFFFul) != 0;
        XDestroyImage(image);
        return n;
    }

    void clear() {
        rux_color(0);
        rux_clear();
        rux_color(1);
    }

    /* What draw writes through the PostScript route of the window, in pixel units. */
    template <class Draw>
    std::string postscript(Draw draw) {
        written_by([](FILE *s) { rux_ps_init(s, 0, 0, kW, kH, 10, 8, ""); });
        return written_by([&](FILE *s) {
            rux_connect_psfile_to_wdw(s, id_);
            draw();
            rux_disconnect_psfile();
        });
    }

    /* The straight segments ("M" and "L" lines) of PostScript text. */
    static std::vector<Segment> segments(const std::string &ps) {
        std::vector<Segment> out;
        std::istringstream in(ps);
        std::string line;
        float cx = 0, cy = 0;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            float x, y;
            std::string op;
            if (!(words >> x >> y >> op)) continue;
            if (op == "L") out.push_back({cx, cy, x, y});
            if (op == "M" || op == "L") cx = x, cy = y;
        }
        return out;
    }

    int id_ = -1;
    unsigned long xw_ = 0;
    float saved_dx_ = 0, saved_dy_ = 0;
};

} // namespace ruxtest

#endif
