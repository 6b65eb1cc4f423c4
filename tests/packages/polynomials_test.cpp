/* Polynomial and spline curves of the shapes package: interpolation, splines that lose points, parametric evaluation, closed contours with their inside test and pixel selection, drawing ranges, refusals and points inserted and removed with the mouse. */
#include "markerkit_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using markerkit::Polynomial;
using ruxtest::PkgArgs;
using ruxtest::Thrown;

class Polynomials : public ruxtest::MarkerKitTest {
protected:
    // Packs x as the single argument of po_eval and hands back the float it returns. Use it on
    // curves y(x) only: a parametric polynomial refuses a call with one argument.
    float eval(Polynomial *p, float x) {
        PkgArgs a;
        a.f(x);
        return po_eval(a.dims(), a.args(), p);
    }
    int inside(Polynomial *p, float x, float y) {
        PkgArgs a;
        a.f(x).f(y);
        return po_inside_contour(a.dims(), a.args(), p);
    }
    /* A closed parametric spline through the corners of a square round (5, 5). */
    Polynomial *square() { return polynomial(4, "%P%0S%2.3:2.3P%7.7:2.3P%7.7:7.7P%2.3:7.7P"); }
};

TEST_F(Polynomials, ThreePointsGiveTheParabolaThroughThem) {
    Polynomial *p = polynomial(3, "%-1:2P%0:1P%2:5P");
    ASSERT_NE(p, nullptr);
    const float points[3][2] = {{-1, 2}, {0, 1}, {2, 5}};
    for (const auto &q : points) EXPECT_NEAR(eval(p, q[0]), q[1], 1e-4) << q[0];
    // x = 1 is none of the given points, so it tells the parabola, which gives 2, from straight
    // lines between the points, which would give 3.
    EXPECT_NEAR(eval(p, 1), 2, 1e-4) << "x^2 + 1";
    EXPECT_EQ(p->xmin, -1) << "auto range over the points";
    EXPECT_EQ(p->xmax, 2);
}

TEST_F(Polynomials, FunctionSplinesDropPointsOfEqualAbscissa) {
    // Two of the five points share x = 1, so four remain, enough for a spline. At x = 1 the curve
    // must pass through y = 1, not through 3 or a mean of the two.
    Polynomial *p = polynomial(5, "%S%0:0P%1:1P%1:3P%2:0P%3:1P");
    ASSERT_NE(p->xs, nullptr);
    EXPECT_EQ(p->xs->m, 4);
    EXPECT_NEAR(eval(p, 1), 1, 1e-5) << "the first of equal x survives";
    // Three points are too few even with none dropped. That does not fail the whole polynomial: it
    // is still created, without a spline, and evaluates as x^2 + 1.
    Polynomial *q = polynomial(3, "%S%-1:2P%0:1P%2:5P");
    EXPECT_EQ(q->xs, nullptr);
    EXPECT_NE(err_text().find("spline(): too few points (3) left after omitting 0 points with same "
                              "abscissa value!\n"),
              std::string::npos)
        << err_text();
    EXPECT_NEAR(eval(q, 1), 2, 1e-4) << "the polynomial instead";
}

TEST_F(Polynomials, ParametricEvaluationUsesTheFractionOfT) {
    Polynomial *p = polynomial(3, "%P%0:0P%1:2P%2:0P");
    // With the points at t = 0, 0.5 and 1 the curve is x = 2t, y = 8t(1 - t). Of t = 1.5 only the
    // fraction 0.5 counts, which gives (1, 2) again instead of (3, -6). The whole number t = 2 is
    // taken as it is: x = 4 and y = 8 * 2 * (-1) = -16.
    const struct { float t, x, y; } cases[] = {{0.5f, 1, 2}, {1.5f, 1, 2}, {2, 4, -16}, {0, 0, 0}};
    for (const auto &c : cases) {
        // No expected pair contains -1, so a result that was not written fails the comparison.
        std::vector<float> xy(2, -1.0f);
        PkgArgs a;
        a.f(c.t).v(xy);
        po_1_eval(a.dims(), a.args(), p);
        const auto *out = static_cast<const float *>(a.args()[1]);
        EXPECT_NEAR(out[0], c.x, 1e-4) << c.t;
        EXPECT_NEAR(out[1], c.y, 1e-4) << c.t;
    }
    PkgArgs one;
    one.f(1);
    Thrown t = thrown([&] { po_eval(one.dims(), one.args(), p); });
    EXPECT_EQ(t.type, "badop");
    EXPECT_NE(t.text.find("polynomial:eval(): too few arguments for parametric polynomial!!\n"),
              std::string::npos);
    // The result array needs room for both x and y; with one float the call is refused for the
    // array's dimension.
    PkgArgs short_xy;
    short_xy.f(0.5f).v({1});
    t = thrown([&] { po_1_eval(short_xy.dims(), short_xy.args(), p); });
    EXPECT_EQ(t.type, "badarg:array:dim");
    PkgArgs order1;
    order1.s("target").i(1).none();
    t = thrown([&] { po_polynomial(order1.dims(), order1.args()); });
    EXPECT_EQ(t.type, "badarg:value");
    EXPECT_NE(t.text.find("polynomial() arg#1: value must be > 1"), std::string::npos) << t.text;
    // Without %P this is a function y(x), which encloses nothing, so the inside test refuses it
    // although both coordinates are given.
    Polynomial *f = polynomial(2, "%0:0P%1:1P");
    PkgArgs origin;
    origin.f(0).f(0);
    t = thrown([&] { po_inside_contour(origin.dims(), origin.args(), f); });
    EXPECT_EQ(t.type, "badop");
}

TEST_F(Polynomials, AClosedSplineContourKnowsItsInside) {
    Polynomial *p = square();
    ASSERT_NE(p->ys, nullptr);
    EXPECT_EQ(inside(p, 5, 5), 1);
    EXPECT_EQ(inside(p, 50, 5), 0);
    EXPECT_EQ(inside(p, 5, 50), 0);
    EXPECT_EQ(inside(p, 2.5f, 5), 1);
}

TEST_F(Polynomials, SelectedPixelsFollowTheCornersInsideTheContour) {
    Polynomial *p = square();
    constexpr int nx = 12, ny = 12;
    /* a corner is inside when the inside test says so on its row */
    const auto corner_in = [&](int r, int c) {
        // The row comes first in corner_in, while inside() wants x first, so c and r change places
        // here.
        return inside(p, static_cast<float>(c), static_cast<float>(r)) == 1;
    };
    // Counts the corners of a pixel that lie inside, from 0 to 4. Pixel (2, 5), for example, asks
    // for the points (2, 5), (3, 5), (2, 6) and (3, 6).
    const auto corners = [&](int i, int j) {
        return corner_in(j, i) + corner_in(j, i + 1) + corner_in(j + 1, i) +
               corner_in(j + 1, i + 1);
    };
    // Each value is what remains of the mode beside whole thousands: 2255 = 2000 + 255, -1745 =
    // -2000 + 255, 1007 = 1000 + 7 and 3001 = 3000 + 1. The rows with 2000 and -2000 select
    // complementary sets of pixels.
    const struct {
        int mode, value;
        bool (*chosen)(int);
    } cases[] = {
        {2255, 255, [](int k) { return k == 4; }},
        {-1745, 255, [](int k) { return k != 4; }},
        {1007, 7, [](int k) { return k >= 1 && k <= 3; }},
        {3001, 1, [](int k) { return k >= 1; }},
    };
    for (const auto &c : cases) {
        // Two bytes per pixel, 288 for the 144 pixels. The fill of 99 is no expected value, so
        // pixels that are not chosen must be set to 0 rather than skipped.
        std::vector<unsigned char> pix(nx * ny * 2, 99);
        PkgArgs a;
        a.i(nx).i(ny).bytes(pix).i(c.mode).i(1);
        const int count = po_select_pixels(a.dims(), a.args(), p);
        int want = 0;
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const bool chosen = c.chosen(corners(i, j));
                want += chosen;
                const unsigned char v = pix[static_cast<size_t>(2 * (j * nx + i))];
                EXPECT_EQ(v, chosen ? c.value : 0) << c.mode << " at " << i << "," << j;
                EXPECT_EQ(pix[static_cast<size_t>(2 * (j * nx + i) + 1)], v) << "both bytes";
            }
        EXPECT_EQ(count, want) << c.mode;
        // Equal counts of zero would prove nothing, so each mode has to select something.
        EXPECT_GT(count, 0);
    }
    std::vector<unsigned char> ten(10);
    // A width of 0 is a bad value whatever the buffer holds; 4 by 5 is a valid size, but its 20
    // pixels do not fit in ten bytes, which is a dimension error.
    PkgArgs empty_size, too_small;
    empty_size.i(0).i(5).bytes(ten).i(2000).i(1);
    too_small.i(4).i(5).bytes(ten).i(2000).i(1);
    Thrown t = thrown([&] { po_select_pixels(empty_size.dims(), empty_size.args(), p); });
    EXPECT_EQ(t.type, "badarg:value");
    t = thrown([&] { po_select_pixels(too_small.dims(), too_small.args(), p); });
    EXPECT_EQ(t.type, "badarg:array:dim");
}

/* An 8-point ring scaled to images of several sizes: the interior that
 * select_pixels finds is the one of the corner-by-corner inside tests. */
TEST_F(Polynomials, SelectionAgreesWithInsideTestsAtEverySize) {
    for (int n : {32, 64}) {
        std::string options = "%P%0S";
        for (int k = 0; k < 8; ++k) {
            // Even corners lie at 0.4 n from the centre and odd ones at 0.32 n, so the ring is
            // wavy and not convex by design of its corners. For n = 32 the first corner is 16 +
            // 12.8 = 28.8 across and 16 up, written as "%28.8:16P".
            const double a = 2 * M_PI * k / 8, r = 0.4 * n * (k % 2 ? 0.8 : 1.0);
            char point[64];
            std::snprintf(point, sizeof point, "%%%g:%gP", 0.5 * n + r * std::cos(a),
                          0.5 * n + r * std::sin(a));
            options += point;
        }
        Polynomial *p = polynomial(8, options.c_str());
        // One byte per pixel here, against two in the test above; the selection must adapt to the
        // buffer's size.
        std::vector<unsigned char> pix(static_cast<size_t>(n * n));
        PkgArgs a;
        a.i(n).i(n).bytes(pix).i(2255).i(1);
        const int count = po_select_pixels(a.dims(), a.args(), p);
        int want = 0;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                want += inside(p, i, j) && inside(p, i + 1, j) && inside(p, i, j + 1) &&
                        inside(p, i + 1, j + 1);
        EXPECT_EQ(count, want) << n;
    }
}

TEST_F(Polynomials, PlotStepsRangesAndModes) {
    Polynomial *p = polynomial(2, "%0:0P%1:1P");
    // Zero steps stand for 100 and 9 become 10. A range of no width, 1 to 1, switches to the
    // automatic range, which the return value 1 reports.
    const struct {
        float lo, hi;
        int steps, want_steps, automatic;
    } cases[] = {{0, 10, 0, 100, 0}, {0, 10, 9, 10, 0}, {1, 1, 0, 100, 1}};
    for (const auto &c : cases) {
        PkgArgs a;
        a.f(c.lo).f(c.hi).i(c.steps);
        EXPECT_EQ(po_set_plot(a.dims(), a.args(), p), c.automatic);
        EXPECT_EQ(p->steps, c.want_steps);
    }
    PkgArgs eight;
    eight.i(8);
    Thrown t = thrown([&] { po_set_mode(eight.dims(), eight.args(), p); });
    EXPECT_EQ(t.type, "badarg:value");
    EXPECT_NE(t.text.find("set_mode(): arg #1: illegal mode: 8\n"), std::string::npos);
}

TEST_F(Polynomials, CreateInsertsAtTheNearestSegmentAndDeleteKeepsTwo) {
    Polynomial *p = square();
    PkgArgs m;
    m.i(markerkit::kCreate);
    po_set_mode(m.dims(), m.args(), p);
    rux_redraw_cb_for("target");
    snapshot(target_, 1);
    /* the curve between the first two points bulges below y = 2 */
    std::vector<float> xy(2);
    PkgArgs e;
    // The four sides of the square share t equally, so 0.125 is the middle of the first side.
    // Clicking on the curve itself, not on the chord, makes that side the nearest segment.
    e.f(0.125f).v(xy);
    po_1_eval(e.dims(), e.args(), p);
    const float *on = static_cast<const float *>(e.args()[1]);
    const auto [px, py] = pixel(on[0], on[1]);
    EXPECT_EQ(mouse(markerkit::mouse_polynomial, p, px, py, 1), 1);
    ASSERT_EQ(p->base.num, 5);
    // Positions are x, y pairs: index 2 is the x of the second point, now the new one, and index 4
    // that of the third, the former second corner at 7.7.
    EXPECT_NEAR(p->base.pos[2], on[0], 0.1) << "inserted after the first point";
    EXPECT_FLOAT_EQ(p->base.pos[4], 7.7f);
    mouse(markerkit::mouse_polynomial, p, px, py, 0);
    PkgArgs d;
    d.i(markerkit::kDelete);
    po_set_mode(d.dims(), d.args(), p);
    // Three removals take the five points down to two, so the remaining clicks must change
    // nothing. The target is computed anew on each round because the curve moves with every point
    // it loses.
    for (int k = 0; k < 5; ++k) {
        float x = 0, y = 0;
        markerkit::poly_xy(p, 0.01f, &x, &y);
        const auto [qx, qy] = pixel(x, y);
        mouse(markerkit::mouse_polynomial, p, qx, qy, 1);
        mouse(markerkit::mouse_polynomial, p, qx, qy, 0);
    }
    EXPECT_EQ(p->base.num, 2) << "never fewer than two points";
}

} // namespace

namespace {

/* What the polynomial saves of itself. */
std::string saved_polynomial(Polynomial *p) {
    // open_memstream sets text and size for good only when the stream is closed, so they are read
    // after fclose. The buffer then belongs to this function, which copies and frees it.
    char *text = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&text, &size);
    po_SAVE_polynomial(f, p);
    std::fclose(f);
    std::string out(text, size);
    std::free(text);
    return out;
}

// The text is taken by value because fmemopen wants a writable pointer; the copy outlives the
// stream, which is closed before the function returns.
void load_polynomial(Polynomial *p, std::string text) {
    FILE *f = fmemopen(text.data(), text.size(), "r");
    po_LOAD_polynomial(f, p);
    std::fclose(f);
}

TEST_F(Polynomials, ADamagedPointGroupLeavesTheCurveAsItWas) {
    Polynomial *p = polynomial(3, "%-1:2P%0:1P%2:5P");
    ASSERT_NE(p, nullptr);
    const std::string before = saved_polynomial(p);
    std::string damaged = before;
    const size_t points = damaged.rfind("## symbol positions:");
    ASSERT_NE(points, std::string::npos) << damaged;
    /* a stray byte in the first point's y: two values read of six */
    const size_t third = damaged.find('2', damaged.find('\n', points) + 1);
    ASSERT_NE(third, std::string::npos);
    damaged[third + 1] = '\xcb';
    load_polynomial(p, damaged);
    EXPECT_EQ(p->base.num, 3) << "the count of a polynomial is its order";
    // Comparing a second save with the first covers whatever the polynomial writes of itself, not
    // just the point count.
    EXPECT_EQ(saved_polynomial(p), before);
    EXPECT_NEAR(eval(p, 1), 2, 1e-4) << "still x^2 + 1";
    EXPECT_NE(diag().find("load_marker_base: wrong nr (2 instead of 6)"), std::string::npos)
        << diag();
}

} // namespace
