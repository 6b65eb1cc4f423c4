/* Test fixture for plot_xy units on the test's Xvfb: making plots, setting their pins, reading their window's pixels. */
#ifndef RUX_TEST_PLOT_XY_FIXTURE_H
#define RUX_TEST_PLOT_XY_FIXTURE_H

#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <cstdlib>
#include <string>
#include <vector>

#include "plot/plot_xy_internal.h"
#include "rux_x11.h"
#include "windows/window_queue.h"

namespace ruxtest {

class PlotXYTest : public XServerTest {
protected:
    static constexpr int kW = 200, kH = 150;

    void SetUp() override {
        XServerTest::SetUp();
        ASSERT_EQ(rux_init_X11(), 1);
    }
    void TearDown() override {
        if (const char *dir = std::getenv("RUX_SCREENSHOT_DIR"))
            for (size_t i = 0; i < made_.size(); ++i) shoot(made_[i], dir, i);
        for (unitptr u : made_) remove_unit(u);
        while (rux::win::gpsWdw0) rux_winremove(rux::win::gpsWdw0->id);
        while (RUX_WDWQUEUE) rm_wdw_qentry(RUX_WDWQUEUE->window);
        XServerTest::TearDown();
    }

    /* A plot of the fixture's size in ROOT; removed after the test. */
    unitptr plot(int n, const char *options, float xmin = 0, float xmax = 10, float ymin = 0,
                 float ymax = 10, const char *spec = "Plot 10 10 200 150") {
        unitptr u = plot_xy(n, spec, options, xmin, xmax, ymin, ymax, ROOT);
        if (u) made_.push_back(u);
        return u;
    }
    void forget(unitptr u) { std::erase(made_, u); }

    static float &pin_of(unitptr u, int field, int pin) {
        return *static_cast<float *>(get_adr(u->inp[field]->p[pin]));
    }
    /* Sets field 0's x and y (and more curves' with more pairs) and steps once. */
    static void step(unitptr u, std::vector<float> xy) {
        for (size_t i = 0; i + 1 < xy.size(); i += 2) {
            pin_of(u, static_cast<int>(i / 2), 0) = xy[i];
            pin_of(u, static_cast<int>(i / 2), 1) = xy[i + 1];
        }
        exec_plot_xy(u);
    }
    static rux::plot::plot_xy_data *data(unitptr u) { return rux::plot::plot_xy_record(u); }
    static int steps(unitptr u) {
        rux::plot::plot_head h;
        return rux::plot::plot_xy_head(u, &h) ? *h.count : -1;
    }
    static Window xwindow(unitptr u) { return rux_XWindow_of(ctrl_plot_xy(RUX_CTRL_WINDOW_ID, u)); }

    /* Lit (not background) pixels in the box of half size r round a data point. */
    int lit_near(unitptr u, float x, float y, int r = 2) {
        int px = 0, py = 0;
        dat_to_pix(x, y, &px, &py, data(u)->scaling);
        return lit_in(u, px - r, py - r, px + r, py + r);
    }
    /* Lit pixels in a box of pixel columns x0..x1 and rows y0..y1 counted from the bottom. */
    int lit_in(unitptr u, int x0, int y0, int x1, int y1) {
        rux_XSync0();
        const Window w = xwindow(u);
        XImage *image = XGetImage(probe(), w, 0, 0, kW, kH, AllPlanes, ZPixmap);
        if (!image) return -1;
        const unsigned long bg = XGetPixel(image, kW - 1, 0);
        int n = 0;
        for (int y = std::max(y0, 0); y <= std::min(y1, kH - 1); ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, kW - 1); ++x)
                n += XGetPixel(image, x, kH - 1 - y) != bg;
        XDestroyImage(image);
        return n;
    }

    /* A screenshot of a plot's window now, when RUX_SCREENSHOT_DIR names a folder. */
    void snapshot(unitptr u, size_t tag) {
        if (const char *dir = std::getenv("RUX_SCREENSHOT_DIR")) shoot(u, dir, 100 + tag);
    }

private:
    void shoot(unitptr u, const char *dir, size_t i) {
        rux_XSync0();
        const Window w = xwindow(u);
        if (w == 0) return; /* hidden: import would wait for a window to be picked */
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string cmd = "import -display " + std::string(std::getenv("DISPLAY")) +
                                " -window " + std::to_string(w) + " " + dir + "/" + info->name() +
                                "_" + std::to_string(i) + ".png 2>/dev/null";
        if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    }
    std::vector<unitptr> made_;
};

} // namespace ruxtest

#endif
