/* The 3D pen, the wire-frame box, 3D label placement and the axes of the 3D frame. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "plot_fixture.h"

namespace {

struct Line3 {
    // Start point in elements 0 to 2 and end point in 3 to 5, so p[k] and p[3 + k] are the same
    // coordinate at both ends.
    float p[6];
};
// The drawing methods are plain functions without a context argument, so the recorders have to
// collect in globals. SetUp empties both lists, or lines of an earlier test would be counted
// again.
std::vector<Line3> gLines;
std::vector<Line3> gLabels; /* text positions: the first three floats */
float gCube[6];

void record_line(float x0, float y0, float z0, float x1, float y1, float z1) {
    gLines.push_back({{x0, y0, z0, x1, y1, z1}});
}
void record_text(float x, float y, float z) { gLabels.push_back({{x, y, z, 0, 0, 0}}); }
void ignore_point(float, float, float) {}
void record_cube(float cx, float cy, float cz, float wx, float wy, float wz) {
    const float c[6] = {cx, cy, cz, wx, wy, wz};
    std::copy(c, c + 6, gCube);
}

class Axes3d : public ruxtest::PlotTest {
protected:
    void SetUp() override {
        PlotTest::SetUp();
        gfRuxCurrentFontDx = 8;
        gfRuxCurrentFontDy = 10;
        gLines.clear();
        gLabels.clear();
    }
    /* The text position written before "(text) show". */
    static bool text_position(const std::string &ps, const std::string &text, float &x, float &y) {
        // The position stands on the line before the text. The search backwards starts at at - 1
        // to skip the line break just found, and the two numbers are read from between the breaks;
        // the operator behind them is ignored.
        const size_t at = ps.find("\n(" + text + ") show");
        if (at == std::string::npos) return false;
        const size_t start = ps.rfind('\n', at - 1);
        std::istringstream in(ps.substr(start + 1, at - start - 1));
        return static_cast<bool>(in >> x >> y);
    }
    perspective p_{};
};

TEST_F(Axes3d, PenWithoutAndWithPerspective) {
    // With no perspective set, x and y go to the pen unchanged and the depth of 5 has no effect.
    rux_moveto3d(10, 20, 5); /* without a perspective: pixels */
    EXPECT_EQ(rux::win::find_window(id_)->xcur, 10);
    EXPECT_EQ(rux::win::find_window(id_)->ycur, 20);
    // The eye is at y = -5 and looks at the origin, which therefore projects to the middle of the
    // window.
    rux_define_perspective(0, -5, 0, 0, 0, 0, 1, 1, 1, kW, kH, 1, &p_);
    rux_set_perspective(&p_);
    rux_moveto3d(0, 0, 0);
    EXPECT_EQ(rux::win::find_window(id_)->xcur, kW / 2);
    // A point in the eye's own plane has depth 0 and no projection. This one, the infinite one and
    // the line that starts in the eye must leave the pen alone and light no pixel.
    rux_moveto3d(2, -5, 1); /* at the eye's depth: the pen stays */
    rux_drawto3d(INFINITY, 0, 0);
    rux_addline3d(0, -5, 0, 1, 1, 1);
    EXPECT_EQ(rux::win::find_window(id_)->xcur, kW / 2);
    EXPECT_EQ(lit_count(), 0);
    rux_addline3d(-1, 0, 0, 1, 0, 0); /* a line, and the pen back at its start */
    EXPECT_NE(at(kW / 2, kH / 2), 0ul);
    float x0 = 0, y0 = 0;
    rux_dat_to_pix3f(-1, 0, 0, &x0, &y0);
    EXPECT_EQ(rux::win::find_window(id_)->xcur, x0);
}

TEST_F(Axes3d, CubeStrokesEachEdgeOnce) {
    rux_define_perspective(4, -6, 3, 0, 0, 0, 1, 1, 1, kW, kH, 1.5f, &p_);
    rux_set_perspective(&p_);
    const std::vector<ruxtest::Segment> drawn =
        segments(postscript([] { rux_draw_cube(0.5f, 0, 0, 2, 2, 1); }));
    ASSERT_EQ(drawn.size(), 12u);
    float X[8], Y[8];
    // The low two bits walk round a face: (-0.5, -1), (1.5, -1), (1.5, 1), (-0.5, 1). Corners 4 to
    // 7 repeat this at z = 0.5, so the edges are four per face and four uprights between i and i +
    // 4.
    for (int i = 0; i < 8; ++i) {
        const float x = (i & 3) == 1 || (i & 3) == 2 ? 1.5f : -0.5f;
        const float y = (i & 3) >= 2 ? 1 : -1;
        rux_dat_to_pix3f(x, y, i >= 4 ? 0.5f : -0.5f, &X[i], &Y[i]);
    }
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    auto near = [](float a, float b) { return std::abs(a - b) < 0.01f; };
    for (const auto &e : edges) {
        int count = 0;
        for (const ruxtest::Segment &s : drawn) {
            const bool forward = near(s.x0, X[e[0]]) && near(s.y0, Y[e[0]]) &&
                                 near(s.x1, X[e[1]]) && near(s.y1, Y[e[1]]);
            const bool backward = near(s.x0, X[e[1]]) && near(s.y0, Y[e[1]]) &&
                                  near(s.x1, X[e[0]]) && near(s.y1, Y[e[0]]);
            // An edge may be stroked from either end. Requiring exactly one match finds both a
            // missing edge and one drawn twice, which the total of 12 alone would not.
            count += forward || backward;
        }
        EXPECT_EQ(count, 1) << e[0] << "-" << e[1];
    }
    rux_set_perspective(nullptr);
    clear();
    // Centre and widths are now pixels: 100 by 60 round (150, 100) puts the left side at x = 100
    // and a horizontal side at y = 130, with the centre unlit.
    rux_draw_cube(150, 100, 0, 100, 60, 0); /* without a perspective: a rectangle */
    EXPECT_NE(at(100, 100), 0ul);
    EXPECT_NE(at(150, 130), 0ul);
    EXPECT_EQ(at(150, 100), 0ul);
}

TEST_F(Axes3d, LabelsPlacedBesideOrAboveTheirTicks) {
    // Looking along y puts x across the screen and z upright, so the four label points lie exactly
    // right, left, above and below the tick at the origin.
    rux_define_perspective(0, -5, 0, 0, 0, 0, 1, 1, 1, kW, kH, 1, &p_);
    rux_set_perspective(&p_);
    rux_draw3d_strpos(1);
    float lx = 0, ly = 0;
    struct Case {
        float label[3];
        // Beside the tick the text is centred on its height, 7 / 2 = 3.5 lower; above or below it
        // is centred on its width, 16 / 2 = 8 to the left.
        float dx, dy; /* text position from the label point: "12" is 16 wide, 7 high */
    } cases[] = {
        {{1, 0, 0}, 0, -3.5f},    /* right of the tick: starts there  */
        {{-1, 0, 0}, -16, -3.5f}, /* left of it: ends there           */
        {{0, 0, 1}, -8, 0},       /* above: baseline at the point     */
        {{0, 0, -1}, -8, -7},     /* below: one text height lower     */
    };
    for (const Case &c : cases) {
        rux_dat_to_pix3f(c.label[0], c.label[1], c.label[2], &lx, &ly);
        const std::string ps = postscript(
            [&] { rux_position_string(0, 0, 0, c.label[0], c.label[1], c.label[2], "12"); });
        float x = 0, y = 0;
        ASSERT_TRUE(text_position(ps, "12", x, y)) << ps;
        EXPECT_NEAR(x, lx + c.dx, 0.01f) << c.label[0] << " " << c.label[2];
        EXPECT_NEAR(y, ly + c.dy, 0.01f) << c.label[0] << " " << c.label[2];
    }
}

TEST_F(Axes3d, FrameAxesCarryTheirTicks) {
    const char *types[7] = {"s3", "s3", "s3", "s3", "s3", "s3", "s3"};
    const char *outs[1] = {"s1"};
    unitptr u = primitive_unit3(7, types, 1, outs, ROOT);
    ASSERT_NE(u, nullptr);
    // The z size is negative on purpose: the box method receives -4 as given, while the axis still
    // starts at -2 and runs upwards.
    const float centre[3] = {0, 0, 0}, size[3] = {1, 2, -4}, z_ticks[3] = {2, 0.35f, 0.25f};
    rux_float_vec_to_scalar_inp(3, centre, u, 0, 0);
    rux_float_vec_to_scalar_inp(3, size, u, 1, 0);
    rux_float_vec_to_scalar_inp(3, z_ticks, u, 6, 0);
    rux_set_draw3d_methods(ignore_point, record_text, nullptr, record_line);
    rux_draw3d_frame(record_cube, u);
    const float cube[6] = {0, 0, 0, 1, 2, -4};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(gCube[i], cube[i]) << i;

    /* ticks of the x axis run along y from (v, -1, -2); of the z axis along x from (-0.5, -1, v) */
    struct Expect {
        int axis; /* 0 x, 2 z */
        int dir;  /* coordinate the tick runs along */
        float first, step;
        int count, first_major;
        float major, minor;
    } expects[] = {
        {0, 1, -0.5f, 0.1f, 11, 0, 0.08f, 0.04f},  /* rux_find_ticks: 0.5 in five parts      */
        {2, 0, -1.9f, 0.25f, 16, 1, 0.04f, 0.02f}, /* 0.35 brought down, labelled every two */
    };
    const float origin[3] = {-0.5f, -1, -2};
    for (const Expect &e : expects) {
        std::vector<const Line3 *> ticks;
        for (const Line3 &l : gLines) {
            bool at_axis = true;
            for (int k = 0; k < 3; ++k)
                if (k != e.axis && std::abs(l.p[k] - origin[k]) > 1e-5f) at_axis = false;
            const float along = std::abs(l.p[3 + e.dir] - l.p[e.dir]);
            // The length test drops the axis itself, which does not move in this direction, and
            // the neighbouring axis, which is 1 or 2 long. The last condition drops lines from the
            // corner at z = -2, which lies below the first z tick at -1.9.
            if (at_axis && along > 1e-6f && along < 0.5f && l.p[e.axis] > e.first - 1e-4f)
                ticks.push_back(&l); /* a tick of this axis, not an axis or another's tick */
        }
        ASSERT_EQ(static_cast<int>(ticks.size()), e.count) << "axis " << e.axis;
        const int period = e.axis == 0 ? 5 : 2;
        for (int i = 0; i < e.count; ++i) {
            const Line3 &l = *ticks[i];
            EXPECT_NEAR(l.p[e.axis], e.first + i * e.step, 1e-5) << "axis " << e.axis << " " << i;
            // For the z axis the first tick gives -1 % 2 = -1, not 0, and so counts as a short
            // one.
            const bool major = (i - e.first_major) % period == 0;
            EXPECT_NEAR(l.p[3 + e.dir] - l.p[e.dir], major ? e.major : e.minor, 1e-6)
                << "axis " << e.axis << " " << i;
        }
    }
    int x_labels = 0;
    // Ticks run into the box and labels lie on the other side of the axis, two long ticks away: -1
    // - 2 * 0.08 = -1.16.
    for (const Line3 &l : gLabels)
        x_labels += std::abs(l.p[1] - (-1 - 2 * 0.08f)) < 1e-5f && std::abs(l.p[2] + 2) < 1e-5f;
    EXPECT_EQ(x_labels, 3); /* -0.5, 0 and 0.5 */
}

TEST_F(Axes3d, EmptyAndBrokenFramesDrawNoTicks) {
    rux_set_draw3d_methods(ignore_point, record_text, nullptr, record_line);
    rux_draw3d_frame(nullptr, nullptr);
    EXPECT_NE(diag().find("rux_draw3d_frame"), std::string::npos) << diag();
    ax a{};
    a.axis = 1;
    a.length = 1;
    // A step of 0 would never move along the axis, so only the axis line may be drawn. The second
    // call has a usable step but a negative length, and again just its line.
    a.sub = 0; /* no subintervals */
    a.tick = 0.5f;
    a.nsub = 5;
    rux_draw3d_axis(&a);
    a.sub = 0.1f;
    a.tick = 3; /* beyond the axis after all */
    a.length = -1;
    rux_draw3d_axis(&a);
    EXPECT_EQ(gLines.size(), 2u); /* the two axis lines only */
    EXPECT_TRUE(gLabels.empty());
}

TEST_F(Axes3d, FrameOnScreen) {
    const char *types[7] = {"s3", "s3", "s3", "s3", "s3", "s3", "s3"};
    const char *outs[1] = {"s1"};
    unitptr u = primitive_unit3(7, types, 1, outs, ROOT);
    ASSERT_NE(u, nullptr);
    const float size[3] = {2, 2, 2};
    rux_float_vec_to_scalar_inp(3, size, u, 1, 0);
    float d[3];
    rux_rotate_viewdir(30, 25, 0, 1, 0, &d[0], &d[1], &d[2]);
    // The eye is placed against the viewing direction, six times d behind the origin, so that
    // looking at the origin means looking along d.
    rux_define_perspective(-6 * d[0], -6 * d[1], -6 * d[2], 0, 0, 0, 1, 1, 1, kW, kH, 1.2f, &p_);
    rux_set_perspective(&p_);
    // Real glyphs are drawn on screen here, so the font size saved by the fixture replaces the 8
    // by 10 set in SetUp.
    gfRuxCurrentFontDx = saved_dx_;
    gfRuxCurrentFontDy = saved_dy_;
    rux_draw3d_strpos(1);
    rux_draw3d_frame(rux_draw_cube, u);
    EXPECT_GT(lit_count(), 500);
}

} // namespace
