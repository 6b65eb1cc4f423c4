/* Test fixture for plot drawing: a plot-sized drawing window, pixels counted from the bottom, and what the PostScript route writes. */
#ifndef RUX_TEST_PLOT_FIXTURE_H
#define RUX_TEST_PLOT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "rux_plot.h"
#include "stream_capture.h"
#include "../windows/drawing_fixture.h"

namespace ruxtest {

/* A line segment as the PostScript route wrote it. */
struct Segment {
    float x0, y0, x1, y1;
};

/* The straight segments ("M" and "L" lines) of PostScript text. */
inline std::vector<Segment> postscript_segments(const std::string &ps) {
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

class PlotTest : public DrawingWindowTest<300, 200> {
protected:
    using Base = DrawingWindowTest<300, 200>;

    void SetUp() override {
        Base::SetUp();
        rux_color(1);
        saved_dx_ = gfRuxCurrentFontDx;
        saved_dy_ = gfRuxCurrentFontDy;
    }

    /* Leaves no perspective, 3D pen or font size behind for the next test. */
    void TearDown() override {
        rux_set_perspective(nullptr);
        rux_set_draw3d_methods(nullptr, nullptr, nullptr, nullptr);
        rux_draw3d_strpos(0);
        gfRuxCurrentFontDx = saved_dx_;
        gfRuxCurrentFontDy = saved_dy_;
        Base::TearDown();
    }

    /* The window's colour at (x, y) counted upwards from the bottom-left pixel, as 0xRRGGBB. */
    unsigned long at(int x, int y) { return Base::at(x, kH - 1 - y); }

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
    static std::vector<Segment> segments(const std::string &ps) { return postscript_segments(ps); }

    float saved_dx_ = 0, saved_dy_ = 0;
};

} // namespace ruxtest

#endif
