/* The ellipse geometry routines on known figures, and the draw_ellipse unit drawing into a plot window: strokes through the PostScript route, pixels, options, buffering and controls. */
#include "draw_units_fixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using ruxtest::DrawUnitsTest;
using ruxtest::Segment;
// Rounded to float this is a little above pi, so a sweep of 2 * kPi is slightly more than a full
// turn.
constexpr float kPi = 3.14159265f;

TEST(EllipseGeometry, CirclesThroughThreePoints) {
    struct Case {
        float p[6];
        int result;
        // The values are a, b, c and the centre of a x^2 + 2 b x y + c y^2 = 1. For a circle a and
        // c are 1 / r^2 and b is 0: (0, 0), (0, 2), (2, 0) give the centre (1, 1) and r^2 = 2,
        // hence 0.5.
        float out[5];
    } cases[] = {
        {{1, 0, 0, 1, -1, 0}, 1, {1, 0, 1, 0, 0}},
        {{4, 3, 3, 4, 2, 3}, 1, {1, 0, 1, 3, 3}},
        {{0, 0, 0, 2, 2, 0}, 1, {0.5f, 0, 0.5f, 1, 1}},
        {{0, 0, 1, 1, 2, 2}, 0, {}}, /* collinear */
        {{1, 1, 1, 1, 3, 0}, 0, {}}, /* two points the same */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.p[0] + 10 * c.p[1]);
        // The preset -7 is none of the expected values, so an element left unwritten cannot pass
        // as a right one.
        float out[5] = {-7, -7, -7, -7, -7};
        EXPECT_EQ(
            rux_circle_coefficients_from_pnts(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], out),
            c.result);
        // With c.result in the condition the loop does not run for refused points, whose expected
        // values are only an empty initializer.
        for (int i = 0; c.result && i < 5; ++i) EXPECT_NEAR(out[i], c.out[i], 1e-5) << i;
    }
}

TEST(EllipseGeometry, CentredEllipseThroughThreePointsAndItsSemiAxes) {
    /* x^2/4 + y^2 = 1 at the angles 0, 120 and 240 degrees: the centroid is its centre */
    const float s = std::sqrt(3.0f) / 2;
    float coef[5];
    // Taken from the centre (5, 5) the points are (2, 0), (-1, s) and (-1, -s), which add up to
    // zero. The assertion has to stop the test on failure, because coef has no initial values to
    // compare.
    ASSERT_EQ(rux_ellipse_coefficients_from_pnts(7, 5, 4, 5 + s, 4, 5 - s, coef), 1);
    const float want[5] = {0.25f, 0, 1, 5, 5};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(coef[i], want[i], 1e-4) << i;

    struct Case {
        // The matrix (a, b; b, c) has the eigenvalues 1 / length^2 of the semi-axes: 0.625 -+
        // 0.375 gives 0.25 and 1, so the lengths are 2 and 1. {1, 2, 1} is refused because a c -
        // b^2 = -3, and {0, 0, 1} because it describes two parallel lines.
        float coef[3];
        int result;
        float a, b; /* lengths of the semi-axis vectors, longer first */
    } cases[] = {
        {{0.25f, 0, 1}, 1, 2, 1},
        {{0.625f, -0.375f, 0.625f}, 1, 2, 1}, /* the same turned by 45 degrees */
        {{1, 0, -1}, 0, 0, 0},                /* a hyperbola */
        {{1, 2, 1}, 0, 0, 0},
        {{-1, 0.5f, -1}, 0, 0, 0}, /* negative definite: no real points */
        {{0, 0, 1}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.coef[0] + 10 * c.coef[1]);
        float ux = 0, uy = 0, vx = 0, vy = 0;
        ASSERT_EQ(rux_ellipse_pnts_from_coefficients(c.coef, &ux, &uy, &vx, &vy), c.result);
        if (!c.result) continue;
        const float lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        // Which of the two vectors is the long one is left open, so the lengths are sorted before
        // they are compared.
        EXPECT_NEAR(std::max(lu, lv), c.a, 1e-5);
        EXPECT_NEAR(std::min(lu, lv), c.b, 1e-5);
        EXPECT_NEAR(ux * vx + uy * vy, 0, 1e-5);
        /* each vector's end lies on the curve */
        for (auto [x, y] : {std::pair{ux, uy}, {vx, vy}})
            EXPECT_NEAR(c.coef[0] * x * x + 2 * c.coef[1] * x * y + c.coef[2] * y * y, 1, 1e-4);
    }
    // The lengths in the table are the same for the turned ellipse as for the upright one, so its
    // direction needs a check of its own. The signs are dropped because a semi-axis may point
    // either way.
    float ux = 0, uy = 0, vx = 0, vy = 0;
    ASSERT_EQ(rux_ellipse_pnts_from_coefficients(cases[1].coef, &ux, &uy, &vx, &vy), 1);
    const float lx = std::hypot(ux, uy) > std::hypot(vx, vy) ? ux : vx;
    const float ly = std::hypot(ux, uy) > std::hypot(vx, vy) ? uy : vy;
    EXPECT_NEAR(std::fabs(lx), std::fabs(ly), 1e-5) << "the long axis lies on a diagonal";
}

TEST(EllipseGeometry, EllipseFromTwoVectors) {
    const float h = std::sqrt(3.0f) / 2;
    struct Case {
        // The longer vector is the long semi-axis and gives a, c and s, its length, cosine and
        // sine. The other is a point of the curve: for (2, 0) and (1, h) the half width is h /
        // sqrt(1 - 1/4) = 1.
        float u[2], v[2];
        int result;
        float a, b, c, s;
    } cases[] = {
        {{2, 0}, {0, 1}, 1, 2, 1, 1, 0},
        {{0, 1}, {0, -3}, 1, 3, 0, 0, -1}, /* v longer; the two on a line: no width */
        {{0, 1}, {3, 0}, 1, 3, 1, 1, 0},
        {{2, 0}, {1, h}, 1, 2, 1, 1, 0}, /* x^2/4 + y^2 = 1 through (1, h) */
        {{0, 0}, {0, 0}, 0, 0, 0, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.a + 10 * c.u[0]);
        // None of the values expected for the two zero vectors is -1, so that case also shows that
        // the outputs are filled in when the result is 0.
        float A = -1, B = -1, co = -1, si = -1;
        EXPECT_EQ(rux_ellipse_geom(c.u[0], c.u[1], c.v[0], c.v[1], &A, &B, &co, &si), c.result);
        EXPECT_NEAR(A, c.a, 1e-5);
        EXPECT_NEAR(B, c.b, 1e-3);
        EXPECT_NEAR(co, c.c, 1e-5);
        EXPECT_NEAR(si, c.s, 1e-5);
    }
}

TEST(EllipseGeometry, ArcsFromTheFirstPointThroughTheSecondToTheThird) {
    struct Case {
        // The angles run counter-clockwise whatever the order of the points, so (-1, 0), (0, 1),
        // (1, 0) gives 0 to pi just like its reverse. The middle point decides which half is
        // meant.
        float p[6];
        float radius, cx, cy, start, end;
    } cases[] = {
        {{1, 0, 0, 1, -1, 0}, 1, 0, 0, 0, kPi},        /* counter-clockwise, upper half */
        {{-1, 0, 0, 1, 1, 0}, 1, 0, 0, 0, kPi},        /* clockwise: the same half */
        {{1, 0, 0, -1, -1, 0}, 1, 0, 0, kPi, 2 * kPi}, /* the lower half */
        {{3, 1, 1, 3, -1, 1}, 2, 1, 1, 0, kPi},
        {{0, 0, 1, 1, 2, 2}, -1, 0, 0, 0, 0}, /* collinear */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.p[0] + 10 * c.p[3]);
        float cx = 0, cy = 0, start = 0, end = 0;
        const float r =
            rux_arc_geom(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], &cx, &cy, &start, &end);
        EXPECT_NEAR(r, c.radius, 1e-5);
        // A negative radius reports that there is no circle; the centre and the angles are then
        // not looked at.
        if (r < 0) continue;
        EXPECT_NEAR(cx, c.cx, 1e-5);
        EXPECT_NEAR(cy, c.cy, 1e-5);
        EXPECT_LT(start, end);
        /* the second point lies on the arc between start and end */
        float mid = std::atan2(c.p[3] - cy, c.p[2] - cx);
        while (mid < start) mid += 2 * kPi;
        // atan2 returns -pi to pi while an arc may end at 2 pi, hence the added turns. For the
        // lower half the second point is at -pi/2, becomes 3 pi/2 and so lies between pi and 2 pi.
        EXPECT_LT(mid, end);
    }
}

// Extent of the strokes along x or y, from both ends of each segment. An empty list gives -2e9,
// which fails a comparison with any real size instead of passing as 0.
float span(const std::vector<Segment> &s, bool x) {
    float lo = 1e9f, hi = -1e9f;
    for (const Segment &g : s)
        for (float v : {x ? g.x0 : g.y0, x ? g.x1 : g.y1})
            lo = std::min(lo, v), hi = std::max(hi, v);
    return hi - lo;
}

// Tells whether the last segment ends where the first one starts, to a thousandth of a pixel. An
// empty list counts as open; the joints in between are not examined.
bool closed(const std::vector<Segment> &s) {
    return !s.empty() && std::fabs(s.back().x1 - s.front().x0) < 1e-3f &&
           std::fabs(s.back().y1 - s.front().y0) < 1e-3f;
}

TEST_F(DrawUnitsTest, EllipsesInPixelsWithoutAdaptiveSteps) {
    unitptr u = made(draw_ellipse("target", "", ROOT));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->inp[0]->np, 6);
    EXPECT_EQ(pin_of(u, 1, 0), 1) << "the colour pin starts at 1";
    set_values(u, {100, 80, 10, 20, 0, 0});
    const std::vector<Segment> s = strokes([&] { exec_ellipse(u); });
    EXPECT_EQ(s.size(), 10u) << "ten points joined and closed";
    EXPECT_TRUE(closed(s));
    EXPECT_NEAR(span(s, true), 40, 1e-3) << "the larger value lies along the rotation";
    // The ten points stand 36 degrees apart from angle 0 on. Two of them hit the ends of the long
    // axis, so the width is the full 40, but none hits the short axis: the highest are at 72 and
    // 108 degrees, which gives 19.02 instead of 20.
    EXPECT_NEAR(span(s, false), 2 * 10 * std::sin(2 * kPi / 5), 1e-2);

    set_values(u, {100, 80, 10, 20, kPi / 2, 0});
    // After a quarter turn the long axis runs along y, and as there are points at its ends the
    // full 40 is reached.
    const std::vector<Segment> turned = strokes([&] { exec_ellipse(u); });
    EXPECT_NEAR(span(turned, false), 40, 1e-2);

    set_values(u, {100, 80, 10, 20, 0, 0}, -1); /* switched off */
    EXPECT_TRUE(strokes([&] { exec_ellipse(u); }).empty());
    set_values(u, {100, 80, 10, 20, 0, 0}, 0); /* plot colour 0 is drawn */
    const std::string ps = postscript([&] { exec_ellipse(u); });
    EXPECT_EQ(ruxtest::postscript_segments(ps).size(), 10u);
    EXPECT_NE(ps.find("C" + std::to_string(rux_to_gl_color(0))), std::string::npos) << ps;
}

TEST_F(DrawUnitsTest, SweepsRatiosAndScales) {
    /* "i": a container splits centre, colour, semi-axes and angles */
    unitptr seven = made(draw_ellipse("target", "%i %G", ROOT));
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(std::string(seven->name).rfind("draw_ellipse", 0), 0u) << seven->name;
    ASSERT_EQ(seven->ninp, 5);
    const int pins[5] = {2, 1, 2, 3, 1};
    for (int f = 0; f < 5; ++f) EXPECT_EQ(seven->inp[f]->np, pins[f]) << f;
    EXPECT_EQ(*seven->ctl, 1);
    EXPECT_EQ(pin_of(seven, 1, 0), 1) << "the colour";
    ASSERT_NE(seven->first, nullptr);
    EXPECT_EQ(seven->first->inp[0]->np, 7);
    struct Case {
        // A sweep of 0 or of a full turn and more gives the closed curve. Half a turn takes five
        // of the ten points, at 0, 36, 72, 108 and 144 degrees, which makes four segments and
        // leaves the end open.
        float sweep;
        size_t segments;
        bool closed;
    } sweeps[] = {{0, 10, true}, {7, 10, true}, {2 * kPi, 10, true}, {kPi, 4, false}};
    for (const auto &c : sweeps) {
        SCOPED_TRACE(c.sweep);
        const float v[7] = {100, 80, 10, 20, 0, 0, c.sweep};
        // Input and pin for each of the seven values. Input 1, the colour, is left out and keeps
        // its starting value 1.
        const int at[7][2] = {{0, 0}, {0, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {3, 2}};
        for (int i = 0; i < 7; ++i) pin_of(seven, at[i][0], at[i][1]) = v[i];
        const std::vector<Segment> s = strokes([&] { exec_unit(seven); });
        EXPECT_EQ(s.size(), c.segments);
        EXPECT_EQ(closed(s), c.closed);
    }
    EXPECT_EQ(*static_cast<float *>(get_adr(seven->out[0]->p[4])), 20) << "geometry outward";
    // Each option string gets a fresh unit with the same values, so two outputs can differ only
    // through the options.
    const auto drawn = [&](const char *options) {
        unitptr u = made(draw_ellipse("target", options, ROOT));
        set_values(u, {100, 80, 10, 20, 0, 0});
        return postscript([&] { exec_ellipse(u); });
    };
    // A ratio of 0.05 draws the same as 0.1, while 0.2 makes a difference; a ratio of 2 doubles
    // the ten segments to twenty.
    EXPECT_EQ(drawn("%0.05r"), drawn("%0.1r"));
    EXPECT_NE(drawn("%0.2r"), drawn("%0.1r"));
    EXPECT_EQ(ruxtest::postscript_segments(drawn("%2r")).size(), 20u);
    // The two numbers divide x and y separately: the width 40 becomes 20 and the height 19.02
    // becomes about 4.76.
    const std::vector<Segment> halved = ruxtest::postscript_segments(drawn("%2:4s"));
    EXPECT_NEAR(span(halved, true), 40.0f / 2, 1e-2);
    EXPECT_NEAR(span(halved, false), 20 * std::sin(2 * kPi / 5) / 4, 1e-2);
}

TEST_F(DrawUnitsTest, PointModesGiveTheCurveFromPoints) {
    struct Case {
        const char *options;
        // All but the last row describe curves about (100, 80). "%0p" takes the centre and the
        // ends of two semi-axes, "%p" both ends of one axis and a point of the curve, "%4p" three
        // points of a circle, and "%5p" the start, a point between and the end of an arc.
        std::vector<float> values;
        size_t segments;
        float width, height; /* spans of the strokes */
    } cases[] = {
        {"%0p", {100, 80, 120, 80, 100, 90}, 10, 40, 20 * std::sin(2 * kPi / 5)},
        {"%p", {80, 80, 120, 80, 100, 90}, 10, 40, 20 * std::sin(2 * kPi / 5)},
        {"%4p", {120, 80, 100, 100, 80, 80}, 10, 40, 40 * std::sin(2 * kPi / 5)}, /* circle */
        {"%5p",
         {80, 80, 100, 100, 120, 80},
         4,
         20 + 20 * std::cos(kPi / 5),
         20 * std::sin(2 * kPi / 5)},                  /* upper half: five points from 0 on */
        {"%5p", {80, 80, 100, 80, 120, 80}, 2, 40, 0}, /* collinear: the polyline */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        unitptr u = made(draw_ellipse("target", c.options, ROOT));
        set_values(u, c.values);
        const std::vector<Segment> s = strokes([&] { exec_ellipse(u); });
        EXPECT_EQ(s.size(), c.segments);
        EXPECT_NEAR(span(s, true), c.width, 0.05);
        EXPECT_NEAR(span(s, false), c.height, 0.05);
    }
    unitptr form = made(draw_ellipse("target", "%3p", ROOT));
    set_values(form, {100, 80, 1, 0, 0, -1});
    // Cleared first, so that the message looked for below can only come from this run.
    clear_diag();
    EXPECT_TRUE(strokes([&] { exec_ellipse(form); }).empty());
    EXPECT_NE(diag().find("input coefficients do not define ellipse"), std::string::npos) << diag();
}

TEST_F(DrawUnitsTest, GeometryOutputsAndAdaptiveSteps) {
    unitptr u = made(draw_ellipse("target", "%G", ROOT));
    ASSERT_EQ(u->nout, 1);
    set_values(u, {100, 80, 10, 20, 0.5f, 0});
    exec_ellipse(u);
    // The centre, the cosine and sine of the angle, then the semi-axes with the larger first: 10
    // and 20 go in, 20 and 10 come out.
    const float want[6] = {100, 80, std::cos(0.5f), std::sin(0.5f), 20, 10};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(*static_cast<float *>(get_adr(u->out[0]->p[i])), want[i], 1e-5) << i;

    /* adaptive: in the plot's data coordinates, more points the larger it is */
    unitptr a = made(draw_ellipse("target", "%a", ROOT));
    set_values(a, {0, 0, 1, 2, 0, 0});
    exec_ellipse(a);
    const std::vector<Segment> s = strokes([&] { exec_ellipse(a); });
    EXPECT_GT(s.size(), 100u);
    EXPECT_TRUE(closed(s));
    // The semi-axes are 2 along x and 1 along y, so the corners (-2, -1) and (2, 1) converted to
    // pixels give the expected spans.
    float x0 = 0, y0 = 0, x2 = 0, y1 = 0;
    dat_to_pix2f(-2, -1, &x0, &y0, data(target_)->scaling);
    dat_to_pix2f(2, 1, &x2, &y1, data(target_)->scaling);
    EXPECT_NEAR(span(s, true), x2 - x0, 0.5);
    EXPECT_NEAR(span(s, false), y1 - y0, 0.5);
    // At x = 1.4 the curve is at y = sqrt(1 - 0.49) = 0.71, inside this box.
    EXPECT_GT(lit_data(1.2f, 0.5f, 1.6f, 0.9f), 0) << "drawn where the curve runs";

    set_values(a, {0, 0, 1e6f, 1e6f, 0, 0}); /* asks for billions of points */
    const std::vector<Segment> huge = strokes([&] { exec_ellipse(a); });
    // A closed curve has as many segments as points, so the count is the cap itself.
    EXPECT_EQ(huge.size(), 100000u) << "the cap's points, closed";
    set_values(a, {0, 0, std::nanf(""), 1, 0, 0});
    EXPECT_TRUE(strokes([&] { exec_ellipse(a); }).empty());
}

TEST_F(DrawUnitsTest, EllipsesAreKeptForRedrawsAndClearedOnRequest) {
    // Counts the segments the unit draws from what it has kept, without being executed again.
    const auto redrawn = [&](unitptr u) {
        return strokes([&] { ctrl_ellipse(RUX_CTRL_REDRAW_OWN, u); }).size();
    };
    unitptr one = made(draw_ellipse("target", "", ROOT));
    set_values(one, {40, 120, 10, 20, 0, 0});
    exec_ellipse(one);
    exec_ellipse(one);
    EXPECT_EQ(redrawn(one), 10u) << "without B only the last";
    unitptr kept = made(draw_ellipse("target", "%2B", ROOT));
    set_values(kept, {40, 120, 10, 20, 0, 0});
    for (int i = 0; i < 3; ++i) exec_ellipse(kept);
    EXPECT_EQ(redrawn(kept), 20u) << "the two newest";

    unitptr shown = made(draw_ellipse("target", "%a", ROOT));
    set_values(shown, {0, 0, 1, 2, 0, 0});
    exec_ellipse(shown);
    ASSERT_GT(lit_data(1.2f, 0.5f, 1.6f, 0.9f), 0);
    ctrl_plot_xy(W_REDRAW, target_); /* the plot redraws its attached units */
    EXPECT_GT(lit_data(1.2f, 0.5f, 1.6f, 0.9f), 0);
    // Clearing also drops what the unit has kept, so its own redraw below yields no segments.
    ctrl_ellipse(W_CLEAR, shown); /* the plot redraws without it */
    EXPECT_EQ(lit_data(1.2f, 0.5f, 1.6f, 0.9f), 0);
    EXPECT_EQ(redrawn(shown), 0u);

    unitptr inverted = made(draw_ellipse("target", "%a %I", ROOT));
    set_values(inverted, {0, 0, 1, 2, 0, 0});
    for (int i = 0; i < 3; ++i) exec_ellipse(inverted);
    snapshot(target_, 0);
    const int once = lit_data(-2.5f, -1.5f, 2.5f, 1.5f);
    EXPECT_GT(once, 0);
    set_values(inverted, {0, 0, 3, 4, 0, 0}); /* the old one erased, the new one drawn */
    exec_ellipse(inverted);
    EXPECT_EQ(lit_data(1.2f, 0.5f, 1.6f, 0.9f), 0);
    // The new curve has 4 along x and 3 along y: at x = 2.8 it is at y = 3 sqrt(1 - 0.49) = 2.14,
    // inside this box, while the box of the old curve must be dark.
    EXPECT_GT(lit_data(2.6f, 1.9f, 3.0f, 2.3f), 0);
    snapshot(target_, 1);
}

TEST_F(DrawUnitsTest, AnInvalidHostMakesNoEllipse) {
    clear_diag();
    EXPECT_EQ(draw_ellipse("target", "", nullptr), nullptr);
    EXPECT_NE(diag().find("ellipse"), std::string::npos) << diag();
    unitptr u = made(ellipse(3, "%2c", ROOT));
    ASSERT_NE(u, nullptr);
    EXPECT_STREQ(std::string(u->name).substr(0, 7).c_str(), "ellipse");
    // The colour given in the options replaces the starting value 1 of the pin.
    EXPECT_EQ(pin_of(u, 1, 0), 2);
}

} // namespace
