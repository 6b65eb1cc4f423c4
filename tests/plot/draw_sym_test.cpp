/* The draw_sym units in a plot window: options and pin layouts, lines, marks and arrows through the PostScript route, kept groups on redraws, inverting drawing, clears, the limits lent to autoscaling plots and copies between units. */
#include "draw_units_fixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plot/draw_sym_internal.h"

namespace {

using ruxtest::DrawUnitsTest;
using ruxtest::Segment;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class DrawSym : public DrawUnitsTest {
protected:
    /* A 2D unit of n scalar points in the plot's scaling. */
    unitptr sym(int n, const std::string &options, float symbol = 1, float size = 4) {
        unitptr u = made(draw_sym("target", n, ("%a " + options).c_str(), ROOT));
        if (u && !rux::plot::draw_sym_record(u)->compact) {
            pin_of(u, 1, 0) = 1;
            pin_of(u, 1, 1) = symbol;
            pin_of(u, 1, 2) = size;
        }
        return u;
    }
    static void points(unitptr u, std::vector<float> xy) {
        for (size_t i = 0; i < xy.size(); ++i) pin_of(u, 0, static_cast<int>(i)) = xy[i];
    }
    static rux::plot::SymRecord *rec(unitptr u) { return rux::plot::draw_sym_record(u); }
    static int kept_points(unitptr u) {
        int n = 0;
        for (const auto &g : rec(u)->groups) n += static_cast<int>(g.points.size());
        return n;
    }
};

TEST_F(DrawSym, OptionsAndPinLayouts) {
    struct Case {
        int n;
        const char *options;
        std::vector<int> pins; /* per input field */
        int limit, mode, is3d, compact;
    } cases[] = {
        {0, "", {1, 3, 1}, INT_MAX, 0, 0, 0},     {0, "%C", {1, 1}, INT_MAX, 0, 0, 1},
        {3, "%B", {6, 3, 1}, 30000, 1, 0, 0},     {3, "%C %0.5B", {15, 1}, 30000, 1, 0, 1},
        {-3, "%500B", {1, 3, 1}, 500, 1, 0, 0},   {2, "%3D %I", {6, 3, 1}, INT_MAX, 2, 1, 0},
        {2, "%7I %B", {4, 3, 1}, 30000, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        unitptr u = made(draw_sym("target", c.n, c.options, ROOT));
        ASSERT_NE(u, nullptr);
        ASSERT_EQ(u->ninp, static_cast<int>(c.pins.size()));
        for (int f = 0; f < u->ninp; ++f) EXPECT_EQ(u->inp[f]->np, c.pins[f]) << f;
        EXPECT_EQ(rec(u)->limit, c.limit);
        EXPECT_EQ(rec(u)->mode, c.mode);
        EXPECT_EQ(rec(u)->is3d, c.is3d);
        EXPECT_EQ(rec(u)->compact, c.compact);
        EXPECT_EQ(*u->ctl, 1);
        EXPECT_TRUE(c.is3d ? rux_is_draw_sym3d(u) : rux_is_draw_sym(u));
    }
    unitptr packed = made(draw_sym("target", -3, "", ROOT));
    EXPECT_EQ(packed->inp[0]->dim, -6) << "one packed pin of six floats";
    clear_diag();
    unitptr flat = made(draw_sym("target", 1, "%2D", ROOT));
    EXPECT_NE(diag().find("illegal option: >>>D"), std::string::npos) << diag();
    EXPECT_EQ(rec(flat)->is3d, 0);
    clear_diag();
    EXPECT_EQ(draw_sym("target", 1, "", nullptr), nullptr);
    EXPECT_NE(diag().find("draw_sym"), std::string::npos) << diag();
    EXPECT_FALSE(rux_is_draw_sym(target_));
}

TEST_F(DrawSym, LinesMarksAndArrows) {
    unitptr line = sym(3, "", -1);
    points(line, {-3, -3, 0, 2, 3, -3});
    const std::string ps = postscript([&] { exec_draw_sym(line); });
    EXPECT_EQ(ruxtest::postscript_segments(ps).size(), 2u) << ps;
    unitptr squares = sym(3, "", -2, 6);
    points(squares, {-3, -3, 0, 2, 3, -3});
    const std::string with_marks = postscript([&] { exec_draw_sym(squares); });
    EXPECT_EQ(ruxtest::postscript_segments(with_marks).size(), 2u);
    EXPECT_GT(with_marks.size(), ps.size() + 20) << "and three squares:\n" << with_marks;
    exec_draw_sym(squares);
    int px = 0, py = 0;
    dat_to_pix(3, -3, &px, &py, data(target_)->scaling);
    EXPECT_GT(lit_in(target_, px + 3, py - 3, px + 3, py + 3), 0) << "the square's side";

    unitptr arrows = sym(1, "", -30, 8);
    points(arrows, {-3, -3});
    EXPECT_TRUE(strokes([&] { exec_draw_sym(arrows); }).empty()) << "the first point: no arrow";
    points(arrows, {3, 3});
    const std::vector<Segment> a = strokes([&] { exec_draw_sym(arrows); });
    EXPECT_GE(a.size(), 3u) << "the shaft and the head";
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    dat_to_pix2f(-3, -3, &x0, &y0, data(target_)->scaling);
    dat_to_pix2f(3, 3, &x1, &y1, data(target_)->scaling);
    EXPECT_TRUE(std::any_of(a.begin(), a.end(), [&](const Segment &g) {
        return std::fabs(g.x0 - x0) < 1 && std::fabs(g.y0 - y0) < 1;
    })) << "from the previous point";

    /* on the screen */
    exec_draw_sym(line);
    EXPECT_GT(lit_data(-1.6f, -0.6f, -1.4f, -0.4f), 0) << "half-way along the first line";
    EXPECT_GT(lit_data(-3.2f, -3.2f, -2.8f, -2.8f), 0);
    points(arrows, {-4, 4});
    exec_draw_sym(arrows);
    snapshot(target_, 0);
}

TEST_F(DrawSym, ControlWidthAndNonFinitePoints) {
    unitptr u = sym(2, "%B", -1);
    points(u, {-3, -3, 3, 3});
    *u->ctl = 0; /* off: no drawing, no keeping, no ctrl */
    EXPECT_TRUE(strokes([&] { exec_draw_sym(u); }).empty());
    EXPECT_EQ(kept_points(u), 0);
    *u->ctl = 0.4f; /* width 0, still on */
    const std::string ps = postscript([&] { exec_draw_sym(u); });
    EXPECT_EQ(ruxtest::postscript_segments(ps).size(), 1u);
    EXPECT_EQ(rec(u)->groups.front().width, 0);
    *u->ctl = 0;
    ctrl_draw_sym(W_CLEAR, u);
    EXPECT_EQ(kept_points(u), 2) << "ctrl off too";
    *u->ctl = 1;
    points(u, {-3, -3, kNaN, 3});
    EXPECT_TRUE(strokes([&] { exec_draw_sym(u); }).empty()) << "no line to a NaN point";
    EXPECT_EQ(kept_points(u), 4) << "but it is kept";
    EXPECT_TRUE(std::isnan(rec(u)->last[1]) == false && rec(u)->last[1] == 3);
}

TEST_F(DrawSym, RedrawsShowWhatIsKept) {
    const auto redrawn = [&](unitptr u) {
        return ruxtest::postscript_segments(
                   postscript([&] { ctrl_draw_sym(RUX_CTRL_REDRAW_OWN, u); }))
            .size();
    };
    unitptr last = sym(2, "", -1);
    points(last, {-3, -3, 3, 3});
    exec_draw_sym(last);
    points(last, {-3, 3, 3, -3});
    exec_draw_sym(last);
    EXPECT_EQ(redrawn(last), 1u) << "without B the second group only";
    EXPECT_EQ(rec(last)->groups.front().points.front().y, 3);

    unitptr ring = sym(2, "%10B", -1);
    for (int i = 0; i < 5; ++i) {
        points(ring, {static_cast<float>(i), 0, static_cast<float>(i), 1});
        exec_draw_sym(ring);
    }
    EXPECT_EQ(rec(ring)->blocks, 10);
    EXPECT_EQ(rec(ring)->groups.size(), 4u);
    EXPECT_EQ(rec(ring)->groups.front().points.front().x, 4) << "the newest kept";
    EXPECT_TRUE(rec(ring)->groups.back().points.empty()) << "of the oldest its header is left";

    unitptr inverted = sym(2, "%I", -1);
    points(inverted, {-4.5f, 2, -2.5f, 4});
    exec_draw_sym(inverted);
    const int once = lit_data(-5, -5, 5, 5);
    for (int i = 0; i < 3; ++i) exec_draw_sym(inverted);
    EXPECT_EQ(lit_data(-5, -5, 5, 5), once) << "exactly one copy";
    EXPECT_GT(lit_data(-3.7f, 2.8f, -3.3f, 3.2f), 0);
    points(inverted, {2, -4.5f, 4, -4.5f});
    exec_draw_sym(inverted);
    EXPECT_EQ(lit_data(-3.7f, 2.8f, -3.3f, 3.2f), 0) << "the last one erased";
    EXPECT_GT(lit_data(2.8f, -4.7f, 3.2f, -4.3f), 0);
    snapshot(target_, 0);
}

TEST_F(DrawSym, ClearsAndClosedWindows) {
    /* a block drawn behind the plot's back goes only when the plot redraws; the
     * library's own requests (the window's map and first drawing) reach the
     * server first, or they could land on top of the probe's block */
    rux_XSync0();
    const Window w = xwindow(target_);
    GC gc = XCreateGC(probe(), w, 0, nullptr);
    XSetForeground(probe(), gc, WhitePixel(probe(), DefaultScreen(probe())));
    XFillRectangle(probe(), w, gc, 5, 5, 10, 10);
    XFreeGC(probe(), gc);
    XSync(probe(), False);
    const auto block = [&] { return lit_in(target_, 5, kH - 15, 14, kH - 6); };
    ASSERT_EQ(block(), 100);
    unitptr empty = sym(2, "%B", -1);
    ctrl_draw_sym(W_CLEAR, empty);
    EXPECT_EQ(block(), 100) << "an empty unit has nothing redrawn";

    unitptr u = sym(2, "%B", -1);
    points(u, {-4, 1, -1, 4});
    exec_draw_sym(u);
    ASSERT_GT(lit_data(-2.7f, 2.3f, -2.3f, 2.7f), 0);
    ctrl_plot_xy(W_REDRAW, target_); /* drawn again with the plot */
    EXPECT_GT(lit_data(-2.7f, 2.3f, -2.3f, 2.7f), 0);
    ctrl_draw_sym(W_CLEAR, u); /* the plot redraws without it */
    EXPECT_EQ(lit_data(-2.7f, 2.3f, -2.3f, 2.7f), 0);
    EXPECT_EQ(block(), 0);
    EXPECT_EQ(kept_points(u), 0);

    unitptr hidden_plot = plot(1, "%H %7:5:5m", -5, 5, -5, 5, "hidden 10 10 200 150");
    ASSERT_NE(hidden_plot, nullptr);
    unitptr closed = made(draw_sym("hidden", 2, "%a %B", ROOT));
    points(closed, {1, 1, 2, 2});
    exec_draw_sym(closed);
    EXPECT_EQ(kept_points(closed), 2) << "a closed window still keeps the points";
}

TEST_F(DrawSym, LimitsForAutoscalingAndCopies) {
    unitptr u = sym(2, "%B", 1);
    float lim[4] = {0, 1, 0, 1};
    rux_draw_sym_limits(&lim[0], &lim[1], &lim[2], &lim[3], u);
    EXPECT_EQ(lim[0], 0);
    EXPECT_EQ(lim[1], 1) << "an empty unit leaves them";
    points(u, {kNaN, 50, 2, 3});
    exec_draw_sym(u);
    rux_draw_sym_limits(&lim[0], &lim[1], &lim[2], &lim[3], u);
    EXPECT_EQ(lim[1], 2);
    EXPECT_EQ(lim[3], 3) << "the NaN point widens nothing";
    rux_draw_sym_limits(nullptr, nullptr, nullptr, nullptr, u);

    points(u, {-2, 1, 2.5f, 3});
    exec_draw_sym(u);
    step(target_, {0, 2});
    step(target_, {1, 2.5f});
    ctrl_plot_xy(W_RESCL, target_);
    EXPECT_EQ(data(target_)->params[0], -2) << "the attached unit's points count";
    EXPECT_EQ(data(target_)->params[1], 2.5f);
    EXPECT_EQ(data(target_)->params[2], 1);
    EXPECT_EQ(data(target_)->params[3], 3);

    unitptr other = sym(2, "%B", 1), plain = sym(2, "", 1);
    points(other, {7, 7, 8, 8});
    exec_draw_sym(other);
    EXPECT_EQ(add_data(plain, other), 0);
    EXPECT_EQ(add_data(other, plain), 0);
    const long before = rec(u)->blocks;
    EXPECT_EQ(add_data(u, other), 2);
    EXPECT_EQ(rec(u)->blocks, before + 3);
    EXPECT_EQ(rec(u)->groups.front().points.back().x, 8);
}

} // namespace

namespace {

TEST_F(DrawSym, ThreeDimensionalUnitsDrawThroughThePerspective) {
    perspective p;
    rux_define_perspective(3, 4, 10, 0, 0, 0, 10, 10, 10, kW, kH, 1, &p);
    rux_set_perspective(&p);
    unitptr u = made(draw_sym("target", 2, "%3D", ROOT));
    ASSERT_NE(u, nullptr);
    pin_of(u, 1, 1) = -1;
    const float xyz[6] = {1, 2, 3, -2, 1, 0.5f};
    for (int i = 0; i < 6; ++i) pin_of(u, 0, i) = xyz[i];
    const std::vector<Segment> s = strokes([&] { exec_draw_sym3d(u); });
    ASSERT_EQ(s.size(), 1u);
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    rux_dat_to_pix3f(1, 2, 3, &x0, &y0);
    rux_dat_to_pix3f(-2, 1, 0.5f, &x1, &y1);
    EXPECT_NEAR(s[0].x0, x0, 0.01);
    EXPECT_NEAR(s[0].y0, y0, 0.01);
    EXPECT_NEAR(s[0].x1, x1, 0.01);
    EXPECT_NEAR(s[0].y1, y1, 0.01);

    unitptr t = made(draw_str("target", "deep %3D", ROOT));
    pin_of(t, 0, 0) = 1;
    pin_of(t, 0, 1) = 2;
    pin_of(t, 0, 2) = 3;
    pin_of(t, 1, 2) = 0; /* west: the text starts at the point */
    const std::string ps = postscript([&] { exec_draw_str3d(t); });
    EXPECT_NE(ps.find("(deep ) show"), std::string::npos) << ps;
    rux_set_perspective(nullptr);
}

} // namespace
