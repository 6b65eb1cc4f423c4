/* Data-to-pixel mapping: linear and logarithmic scales, conversions both ways, clipping on log axes, and the frame's margins. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "diag_capture.h"
#include "rux_plot.h"

namespace {

// Fills scaling records with set_scaling or rux_xyframe, then converts values through them and
// compares against pixels worked out by hand. A scale is the window size less both margins,
// divided by the data range (in decades on a log axis), and the offset carries an extra half
// pixel. The conversions take the record as their last argument, so a record has to be filled
// before it is used.
class Scaling : public ruxtest::RuxTest {};

// Both axes run from 0 to 10 with margins of 30: (450 - 60) / 10 = 39 pixels per unit in x and
// (300 - 60) / 10 = 24 in y.
scaling_info linear_450() {
    scaling_info s{};
    set_scaling(0, 10, 0, 10, 0, 450, 0, 300, 30, 30, 30, 30, 2, 2, &s);
    return s;
}

TEST_F(Scaling, LinearAndLogarithmicScalesMapAndInvert) {
    scaling_info s = linear_450();
    EXPECT_EQ(s.valid, 1);
    EXPECT_FLOAT_EQ(s.xscale, 39);
    EXPECT_FLOAT_EQ(s.xoffset, 30.5f);
    EXPECT_FLOAT_EQ(s.yscale, 24);
    EXPECT_FLOAT_EQ(s.xscale_inv, 10.0f / 390);
    int px = 0, py = 0;
    // 5 * 39 + 30.5 = 225.5 and 10 * 24 + 30.5 = 270.5; the integer conversion drops the fraction.
    EXPECT_EQ(dat_to_pix(5, 10, &px, &py, &s), 1);
    EXPECT_EQ(px, 225);
    EXPECT_EQ(py, 270);
    EXPECT_EQ(gsCurrentScaling.xscale, s.xscale);

    scaling_info g{};
    // Negative modes make an axis logarithmic: three decades over 300 pixels give 100 pixels per
    // decade, so 10 lands on 100 and 100 on 200.
    set_scaling(1, 1000, 1, 1000, 0, 300, 0, 300, 0, 0, 0, 0, -2, -1, &g);
    EXPECT_FLOAT_EQ(g.xscale, 100);
    EXPECT_EQ(dat_to_pix(10, 100, &px, &py, &g), 1);
    EXPECT_EQ(px, 100);
    EXPECT_EQ(py, 200);
    int xm = 0, ym = 0;
    EXPECT_EQ(get_axis_modes(&xm, &ym, &g), 1);
    EXPECT_EQ(xm, -2);
    EXPECT_EQ(ym, -1);

    /* dat_to_pix2f undoes pix_to_dat on both kinds of axis */
    for (const scaling_info *r : {&s, &g}) {
        for (int pixel : {1, 30, 117, 299}) {
            float x = 0, y = 0, fx = 0, fy = 0;
            EXPECT_EQ(pix_to_dat(pixel, pixel, &x, &y, r), 1);
            dat_to_pix2f(x, y, &fx, &fy, r);
            EXPECT_NEAR(fx, pixel, 1e-3) << "x mode " << r->xmode;
            EXPECT_NEAR(fy, pixel, 1e-3) << "y mode " << r->ymode;
        }
    }
}

TEST_F(Scaling, ValuesOffTheLogAxisAreClippedWithAWarning) {
    scaling_info g{};
    set_scaling(1, 1000, 1, 1000, 0, 300, 0, 300, 0, 0, 0, 0, -2, -2, &g);
    float fx = 0, fy = 0;
    EXPECT_EQ(dat_to_pix2f(-3, 10, &fx, &fy, &g), 1);
    EXPECT_NE(diag().find("illegal x-value (-3) for log-scaling! [clipped to 1.17549e-37]"),
              std::string::npos)
        << diag();
    // The clipped value is still converted and the call still returns 1, which puts the pixel
    // about 3692 to the left of the window.
    EXPECT_FLOAT_EQ(fx, 100 * std::log10(1.1754944e-37f) + 0.5f);
    // Without clearing, the message about x would still be in the text searched for the message
    // about y.
    clear_diag();
    dat_to_pix2f(10, 0, &fx, &fy, &g);
    EXPECT_NE(diag().find("illegal y-value (0) for log-scaling!"), std::string::npos) << diag();
}

TEST_F(Scaling, ConversionsOfOddValuesAndMissingRecords) {
    scaling_info s = linear_450();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x;
        int px;
    } cases[] = {
        {std::nanf(""), 0},                       /* NaN gives 0        */
        {1e30f, std::numeric_limits<int>::max()}, /* saturates          */
        {-inf, std::numeric_limits<int>::min()},  /* saturates          */
        {-1, -8},                                 /* truncation to zero */
    };
    for (const Case &c : cases) {
        // A start value that no case expects shows that NaN really stores 0. For -1 the sum is -39
        // + 30.5 = -8.5, which becomes -8 and not -9.
        int px = 12345;
        EXPECT_EQ(dat_to_pix(c.x, 0, &px, nullptr, &s), 1);
        EXPECT_EQ(px, c.px) << c.x;
    }
    // Failed conversions return -1 and must leave their targets alone, hence the 7s checked at the
    // end.
    int px = 7;
    float x = 7;
    scaling_info unfilled{};
    EXPECT_EQ(dat_to_pix(1, 1, &px, &px, nullptr), -1);
    EXPECT_EQ(dat_to_pix(1, 1, &px, &px, &unfilled), -1);
    EXPECT_EQ(pix_to_dat(1, 1, &x, &x, &unfilled), -1);
    EXPECT_EQ(get_axis_modes(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(px, 7);
    EXPECT_EQ(x, 7);
}

TEST_F(Scaling, FrameMarginsAndLogAxesFromZero) {
    const float saved = gfRuxCurrentFontDy;
    gfRuxCurrentFontDy = 14;
    const int margins[4] = {-2, -40, 5, 0};
    scaling_info *s =
        rux_xyframe(0, 0, 1000, -1, 1, 0, 0, 0, 0, -400, 300, -2, 2, margins, nullptr);
    // The font height is a global, so it goes back before the assertion, which would leave the
    // test early.
    gfRuxCurrentFontDy = saved;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->margin_left, 28); /* two lines of 14 beat 2 */
    EXPECT_EQ(s->margin_right, 40);
    EXPECT_EQ(s->margin_bottom, 5);
    EXPECT_EQ(s->margin_top, 0);
    /* the axis starts five decades below 1000 */
    EXPECT_FLOAT_EQ(s->xscale, (400 - 40 - 28) / 5.0f);
    // The axis starts at 0.01, whose logarithm is -2; adding two decades to the offset puts that
    // value at 28.5, just inside the left margin.
    EXPECT_FLOAT_EQ(s->xoffset, 28.5f + 2 * s->xscale);
    std::free(s);
}

} // namespace
