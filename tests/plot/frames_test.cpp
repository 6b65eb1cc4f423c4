/* Frames, lines and labels under Xvfb and through the PostScript route. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "plot_fixture.h"

namespace {

// Checks the PostScript text and window pixels that drawing calls leave behind. SetUp fixes the
// font at 8 by 10 pixels and fills s_ with a 450 by 300 window, data from 0 to 10 on both axes and
// margins of 30; the PostScript tests derive their coordinates from these numbers. The frame test
// instead works with the scaling that rux_xyframe returns and reads pixels back.
class Frames : public ruxtest::PlotTest {
protected:
    void SetUp() override {
        PlotTest::SetUp();
        gfRuxCurrentFontDx = 8;
        gfRuxCurrentFontDy = 10;
        set_scaling(0, 10, 0, 10, 0, 450, 0, 300, 30, 30, 30, 30, 2, 2, &s_);
    }
    scaling_info s_{};
};

// "abc" is 3 * 8 = 24 wide and 10 high. 'r' starts at 100 - 24 = 76, 's' at 100 - 12 = 88, and 'e'
// leaves a further 4, at 72. An unknown letter is placed like 'c'.
TEST_F(Frames, LabelsAreAlignedByLetter) {
    struct Case {
        int align;
        const char *at; /* where "abc" starts */
    } cases[] = {
        {'l', "100 50"}, {'r', "76 50"}, {'L', "100 40"}, {'R', "76 40"}, {'s', "88 50"},
        {'n', "88 40"},  {'e', "72 45"}, {'w', "104 45"}, {'c', "88 45"}, {'?', "88 45"},
    };
    for (const Case &c : cases) {
        const std::string ps = postscript([&] { rux_add_label(100, 50, c.align, "abc", -1, &s_); });
        EXPECT_NE(ps.find(std::string(c.at) + " M\n(abc) show"), std::string::npos)
            << static_cast<char>(c.align) << "\n"
            << ps;
    }
    /* data coordinates go through the scaling: (5, 0) is pixel (225, 30) */
    EXPECT_NE(
        postscript([&] { rux_add_label(5, 0, 'l', "abc", 0, &s_); }).find("225 30 M\n(abc) show"),
        std::string::npos);
    // A null scaling for data coordinates, a null text and a NaN coordinate must each draw no
    // text.
    EXPECT_EQ(postscript([&] {
                  rux_add_label(5, 0, 'l', "abc", 0, nullptr);
                  rux_add_label(5, 0, 'l', nullptr, -1, &s_);
                  rux_add_label(NAN, 0, 'l', "abc", -1, &s_);
              }).find("show"),
              std::string::npos);
}

TEST_F(Frames, AxisTitlesSitAtTheAxesEnds) {
    // The anchors differ from each other and from the margins of 30, so a title placed from the
    // wrong one misses its position.
    set_scaling_xanchor(40, &s_);
    set_scaling_yanchor(60, &s_);
    const std::string ps = postscript([&] { rux_add_axis_labels("time", "v", 450, 300, &s_); });
    /* x: 450 - 30 - 4.6 * 8 = 383.2, 60 + 4; y: 40 + 12, 300 - 30 - 10 */
    EXPECT_NE(ps.find("383.2 64 M\n(time) show"), std::string::npos) << ps;
    EXPECT_NE(ps.find("52 260 M\n(v) show"), std::string::npos) << ps;
}

TEST_F(Frames, LinesInPixelsAndDataAndTheContinuedLine) {
    struct Case {
        void (*draw)(float, float, float, float, int, const scaling_info *);
        float x0, y0, x1, y1;
        // -1 takes the coordinates as pixels, 0 sends them through the scaling.
        int window;
        const char *ps;
    } cases[] = {
        {draw_line, 10, 10, 30, 20, -1, "10 10 M\n30 20 L\n"},
        {draw_line, 0, 0, 10, 10, 0, "30.5 30.5 M\n420.5 270.5 L\n"},
        {rux_continue_line, 10, 10, 30, 20, -1, "11 10 M\n30 20 L\n"},
        {rux_continue_line, 30, 10, 10, 20, -1,
         "31 10 M\n10 20 L\n"}, /* right in either direction */
        {rux_continue_line, 10, 10, 11, 20, -1,
         "10 10 M\n11 20 L\n"}, /* one pixel over: as it is */
        {draw_line, NAN, 10, 30, 20, -1, ""},
        {rux_continue_line, 10, 10, 30, NAN, -1, ""},
        {draw_line, 0, 0, 1e38f, 1e38f, 0, ""}, /* beyond float pixels */
    };
    for (const Case &c : cases) {
        // The whole output is compared, so an empty expected string means that not even a move is
        // written.
        EXPECT_EQ(postscript([&] { c.draw(c.x0, c.y0, c.x1, c.y1, c.window, &s_); }), c.ps)
            << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

TEST_F(Frames, FrameClearsTheWindowAndDrawsItsAxes) {
    rux_color(4);
    rux_clear();
    const int margins[4] = {40, 20, 30, 20};
    scaling_info *s = rux_xyframe(1, 0, 10, -1, 1, 5, 10, 4, 8, kW, kH, 1, 1, margins, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->xanchor, 52); /* widened for "-0.5": 5 * 8 + 4 and a gap of 8 */
    EXPECT_EQ(s->yanchor, 30);
    EXPECT_EQ(at(kW - 5, kH - 5), 0ul); /* background */
    EXPECT_NE(at(52, 100), 0ul);        /* the y axis */
    EXPECT_NE(at(150, 30), 0ul);        /* the x axis */
    rux_mark(5, 0.5f, 8, 8, 0, s);      /* a circle in the frame */
    draw_line(0, -1, 10, 1, 0, s);
    rux_add_axis_labels("x", "y", kW, kH, s);
    // The returned scaling is the caller's to free, after the last call that uses it.
    std::free(s);
}

} // namespace
