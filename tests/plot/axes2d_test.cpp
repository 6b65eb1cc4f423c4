/* The 2D axes: where they lie, their ticks and labels, the crossing label and the widened left margin. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "plot_fixture.h"

namespace {

class Axes : public ruxtest::PlotTest {
protected:
    void SetUp() override {
        PlotTest::SetUp();
        // A fixed character cell of 8 by 10 lets the tests below state label widths and text
        // positions as plain numbers.
        gfRuxCurrentFontDx = 8;
        gfRuxCurrentFontDy = 10;
    }
    static bool has(const std::string &ps, const std::string &text) {
        return ps.find(text) != std::string::npos;
    }
};

TEST_F(Axes, CrossingAxesLieAtZeroAndLeaveTheCrossingLabelOut) {
    const int margins[4] = {30, 30, 30, 30};
    struct Case {
        // With x divisions the zero at the crossing is left out. With none, the x axis has no
        // ticks to share it with, and the y axis writes its 0.
        int xdivisions;
        bool zero_label;
    } cases[] = {{5, false}, {0, true}};
    for (const Case &c : cases) {
        scaling_info s{};
        const std::string ps = postscript([&] {
            rux_xyframe(1, -1, 1, 0, 10, c.xdivisions, 2, 5, 2, kW, kH, 2, 2, margins, &s);
        });
        EXPECT_TRUE(has(ps, "150 30 M\n150 170 L\n")) << ps; /* the y axis at x = 0 */
        // The range 0 to 10 covers 140 units from 30 to 170, so the value 2 lies at 30 + 2 * 14 =
        // 58. The tick crosses the axis at 150.
        EXPECT_TRUE(has(ps, "155 58 M\n146 58 L\n")) << ps;  /* the major tick at 2 */
        EXPECT_TRUE(has(ps, "(10) show")) << ps;
        EXPECT_EQ(has(ps, "(0) show"), c.zero_label) << c.xdivisions << "\n" << ps;
        EXPECT_EQ(s.xanchor, 150);
        if (c.xdivisions != 0) {
            EXPECT_TRUE(has(ps, "(-0.75) show")) << ps;
            EXPECT_EQ(s.yanchor, 30);
        }
    }
}

TEST_F(Axes, LongLabelsWidenTheLeftMargin) {
    struct Case {
        // The labels need 60 + 8 = 68 columns. A margin of 10 therefore grows by 58, one of
        // exactly 68 stays, and a larger one is not reduced.
        int left;
        int widened; /* labels up to "200000": 7 * 8 + 4 wide, and a character's gap */
    } cases[] = {{10, 58}, {68, 0}, {100, 0}};
    for (const Case &c : cases) {
        scaling_info s{};
        // The scaling is first set for the margin as requested; draw_xy_axes must then correct it
        // in s, or data drawn later would not line up with the moved axis.
        set_scaling(0, 1, 0, 1e6f, 0, kW, 0, kH, c.left, 10, 10, 10, 1, 1, &s);
        int widened = -1;
        const std::string ps = postscript([&] {
            widened = draw_xy_axes(1, 0, 1, 0, 1e6f, c.left, kW - 11, 10, kH - 11, 0, 0, 4, 2, "%g",
                                   5, 0, 4, 2, "%g", 1, 1, &s);
        });
        EXPECT_EQ(widened, c.widened) << c.left;
        const int column = c.left + c.widened;
        EXPECT_EQ(s.margin_left, column);
        EXPECT_FLOAT_EQ(s.xoffset, column + 0.5f);
        EXPECT_EQ(s.xanchor, column);
        EXPECT_TRUE(has(ps, std::to_string(column) + " 10 M\n" + std::to_string(column) + " 190 L"))
            << ps;
        // The axis is 180 long from 10, so 200000 of 1e6 lies at 10 + 36 = 46, and the baseline is
        // a third of the character height lower: 46 - 10 / 3 = 42.6667. With the axis at column 68
        // the text starts at 4.
        EXPECT_TRUE(has(ps, std::to_string(column - 64) + " 42.6667 M\n(200000) show")) << ps;
    }
}

TEST_F(Axes, BadLabelFormatsFallBack) {
    scaling_info s{};
    set_scaling(0, 10, 0, 10, 0, kW, 0, kH, 40, 10, 30, 10, 1, 1, &s);
    const std::string ps = postscript([&] {
        // Neither format fits a float: %s and %n expect pointers and %d an int, and printf has
        // undefined behaviour when given one instead. They have to be replaced before a label is
        // printed.
        draw_xy_axes(1, 0, 10, 0, 10, 40, kW - 11, 30, kH - 11, 5, 0, 4, 2, "%s%n", 5, 0, 4, 2,
                     "%d", 1, 1, &s);
    });
    EXPECT_TRUE(has(ps, "(10) show")) << ps;
    EXPECT_TRUE(has(diag(), "\"%s%n\" is no format of one float")) << diag();
}

TEST_F(Axes, BoxAndLogarithmicFramesOnScreen) {
    const int margins[4] = {-50, 20, 30, 20};
    // With no scaling_info passed in, the function returns an allocated one, which the test frees
    // at the end. The left edge is read from it because a margin of -50 does not say where the
    // axis will lie.
    scaling_info *s =
        rux_xyframe(1, 1, 1000, 0.01f, 100, 5, 20, 5, 20, kW, kH, -4, -4, margins, nullptr);
    ASSERT_NE(s, nullptr);
    const int left = s->margin_left, right = kW - 21, bottom = 30, top = kH - 21;
    for (int y : {bottom + 20, top - 20}) {
        EXPECT_NE(at(left, y), 0ul) << y;
        EXPECT_NE(at(right, y), 0ul) << y;
    }
    for (int x : {left + 20, right - 20}) {
        EXPECT_NE(at(x, bottom), 0ul) << x;
        EXPECT_NE(at(x, top), 0ul) << x;
    }
    EXPECT_EQ(at((left + right) / 2 + 1, (bottom + top) / 2 + 1), 0ul); /* inside stays clear */
    std::free(s);
}

TEST_F(Axes, RangesWithoutTicksStillEnd) {
    scaling_info s{};
    const float inf = INFINITY;
    // Floats near 1e8 are 8 apart. A step of 64 / 1000 = 0.064 is lost in the addition, so a loop
    // that only adds steps until it reaches the end would not finish.
    set_scaling(1e8f, 1e8f + 64, 0, 1, 0, kW, 0, kH, 40, 10, 30, 10, 1, 1, &s);
    /* a float range too fine for its own steps, an infinite one, a log axis through 0 */
    EXPECT_EQ(draw_xy_axes(1, 1e8f, 1e8f + 64, 0, 1, 40, kW - 11, 30, kH - 11, 1000, 1000000, 4, 2,
                           "%g", 5, 0, 4, 2, "%g", 2, 2, &s),
              0);
    // Adding steps never reaches an infinite end, and the logarithm of 0 in the call after this
    // one is minus infinity; both calls have to return all the same.
    draw_xy_axes(1, 0, inf, -inf, 1, 40, kW - 11, 30, kH - 11, 5, 20, 4, 2, "%g", 5, 20, 4, 2, "%g",
                 2, 2, &s);
    draw_xy_axes(1, 0, 10, -1, 10, 40, kW - 11, 30, kH - 11, 5, 20, 4, 2, "%g", 5, 20, 4, 2, "%g",
                 -2, -2, &s);
    EXPECT_GT(lit_count(), 200); /* the axes themselves are there */

    /* extreme sizes, margins and tick lengths saturate instead of overflowing */
    const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
    const int margins[4] = {small, big, small, 0};
    scaling_info f{};
    rux_xyframe(1, 0, 10, 0, 10, 100, 5, 5, 5, small, kH, -2, 1, margins, &f);
    EXPECT_TRUE(std::isfinite(f.xscale)) << "a log axis from 0 with 100 divisions";
    EXPECT_GT(f.margin_left, 0);
    EXPECT_GE(draw_xy_axes(1, 0, 10, 0, 10, 40, kW - 11, 30, kH - 11, 5, 5, big, small, "%g", 5, 5,
                           big, big, "%g", 4, 4, &s),
              0);
}

TEST_F(Axes, LogAxesKeepEveryDecadeLabelBesideTheCrossing) {
    /* Labels near the crossing value are left out by their distance in decades, so on a
     * long log axis the first decades after the crossing keep their labels. */
    struct Case {
        // Labels appear as %g prints them: six significant digits turn 1000000 into "1e+06", while
        // 100000 is still written out.
        float hi;
        std::vector<std::string> labels;
    } cases[] = {{1e6f, {"10", "100", "1000", "10000", "100000", "1e+06"}},
                 {1e8f, {"10", "100", "1000", "1e+08"}}};
    const int margins[4] = {60, 20, 30, 20};
    for (const Case &c : cases) {
        for (int ymode : {-1, -2, -4}) {
            scaling_info s{};
            const std::string ps = postscript(
                [&] { rux_xyframe(1, 0, 0.5f, 1, c.hi, 5, 0, 8, 0, kW, kH, std::abs(ymode), ymode, margins, &s); });
            // Measured linearly, 10 is only 9 away from the crossing value 1 on an axis of 1e6 and
            // would be dropped as too close; in decades it is one of six.
            for (const std::string &l : c.labels)
                EXPECT_TRUE(has(ps, "(" + l + ") show")) << l << " mode " << ymode << "\n" << ps;
            EXPECT_FALSE(has(ps, "(1) show")) << "the crossing label, mode " << ymode;
        }
    }
}

} // namespace
