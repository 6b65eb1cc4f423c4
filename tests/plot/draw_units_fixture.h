/* Test fixture for draw units on the test's Xvfb: a target plot_xy window named "target", the units made and removed, and what they write through the PostScript route. */
#ifndef RUX_TEST_DRAW_UNITS_FIXTURE_H
#define RUX_TEST_DRAW_UNITS_FIXTURE_H

#include "plot_xy_fixture.h" /* GoogleTest before Xlib */

#include <string>
#include <vector>

#include "plot_fixture.h"
#include "stream_capture.h"

namespace ruxtest {

class DrawUnitsTest : public PlotXYTest {
protected:
    void SetUp() override {
        PlotXYTest::SetUp();
        target_ = plot(1, "%7:5:5m", -5, 5, -5, 5, "target 10 10 200 150");
        ASSERT_NE(target_, nullptr);
    }
    void TearDown() override {
        rux_set_perspective(nullptr); /* none left for the next test */
        for (unitptr u : units_) remove_unit(u);
        PlotXYTest::TearDown();
    }

    /* A unit removed after the test (before the plot). */
    unitptr made(unitptr u) {
        if (u) units_.push_back(u);
        return u;
    }

    /* Sets a unit's value pins (field 0) and its colour (field 1). */
    static void set_values(unitptr u, std::vector<float> values, float colour = 1) {
        for (size_t i = 0; i < values.size(); ++i) pin_of(u, 0, static_cast<int>(i)) = values[i];
        pin_of(u, 1, 0) = colour;
    }

    /* What draw writes through the PostScript route of the target window. */
    template <class Draw>
    std::string postscript(Draw draw) {
        const int id = ctrl_plot_xy(RUX_CTRL_WINDOW_ID, target_);
        written_by([](FILE *s) { rux_ps_init(s, 0, 0, kW, kH, 10, 8, ""); });
        return written_by([&](FILE *s) {
            rux_connect_psfile_to_wdw(s, id);
            draw();
            rux_disconnect_psfile();
        });
    }
    template <class Draw>
    std::vector<Segment> strokes(Draw draw) {
        return postscript_segments(postscript(draw));
    }

    /* Lit pixels of the target window in a box of data coordinates. */
    int lit_data(float x0, float y0, float x1, float y1) {
        int px0 = 0, py0 = 0, px1 = 0, py1 = 0;
        dat_to_pix(x0, y0, &px0, &py0, data(target_)->scaling);
        dat_to_pix(x1, y1, &px1, &py1, data(target_)->scaling);
        return lit_in(target_, px0, py0, px1, py1);
    }

    unitptr target_ = nullptr;

private:
    std::vector<unitptr> units_;
};

} // namespace ruxtest

#endif
