/* The iso_contour unit in a plot_xy window: every level drawn in its colour
 * at each exec, packed level fields, the operands per segment and the
 * creation errors. */
#include "draw_units_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using ruxtest::DrawUnitsTest;

/* start, end and normal as one operand exec saw them */
struct Seen {
    float v[6];
};
std::vector<Seen> gSeen;

int record_segment(unitptr u) {
    Seen s;
    for (int f = 0; f < 3; ++f)
        for (int p = 0; p < 2; ++p) s.v[2 * f + p] = *static_cast<float *>(get_adr(u->inp[f]->p[p]));
    gSeen.push_back(s);
    return 0;
}

class IsoContour : public DrawUnitsTest {
protected:
    static constexpr int kN = 21; /* grid points over -5 .. 5 */

    void SetUp() override {
        DrawUnitsTest::SetUp();
        gSeen.clear();
    }
    /* The distance from the origin on the grid. */
    static std::vector<float> rings() {
        std::vector<float> g(kN * kN);
        for (int j = 0; j < kN; ++j)
            for (int i = 0; i < kN; ++i)
                g[i + kN * j] = std::hypot(-5.0f + 0.5f * i, -5.0f + 0.5f * j);
        return g;
    }
    unitptr contour(int operands, int levels, const char *window = "target",
                    const char *options = "") {
        unitptr u = made(iso_contour(operands, kN, kN, levels, -5, 5, -5, 5,
                                     const_cast<char *>(window), const_cast<char *>(options), ROOT));
        if (u == nullptr) return nullptr;
        const std::vector<float> g = rings();
        std::copy(g.begin(), g.end(), static_cast<float *>(get_adr(u->inp[0]->p[0])));
        return u;
    }
    /* Whether a pixel of the given colour lies within 2 pixels of a data point. */
    bool colour_near(float x, float y, unsigned long rgb) {
        int px = 0, py = 0;
        dat_to_pix(x, y, &px, &py, data(target_)->scaling);
        rux_XSync0();
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (rgb_at(xwindow(target_), px + dx, kH - 1 - (py + dy)) == rgb) return true;
        return false;
    }
    static int segments_at(float level) {
        std::vector<float> g = rings();
        float *c = make_iso_contour(kN, kN, -5, -5, 0.5f, 0.5f, g.data(), level);
        int n = 0;
        for (const float *at = c; *at != 0.0f; at += 5) ++n;
        std::free(c);
        return n;
    }
};

TEST_F(IsoContour, EachExecDrawsEveryLevelInItsColour) {
    exec_plot_xy(target_);
    for (int levels : {2, -2}) {
        SCOPED_TRACE(levels);
        unitptr u = contour(0, levels);
        ASSERT_NE(u, nullptr) << diag();
        EXPECT_EQ(std::string(u->name).rfind("rux_iso_contour", 0), 0u) << u->name;
        const float level[2] = {2, 4}, colour[2] = {2, 4}; /* red, blue */
        for (int k = 0; k < 2; ++k) {
            float *l = levels > 0 ? static_cast<float *>(get_adr(u->inp[1]->p[k]))
                                  : static_cast<float *>(get_adr(u->inp[1]->p[0])) + k;
            float *c = levels > 0 ? static_cast<float *>(get_adr(u->inp[2]->p[k]))
                                  : static_cast<float *>(get_adr(u->inp[2]->p[0])) + k;
            EXPECT_EQ(*c, 1.0f) << "the default colour";
            *l = level[k];
            *c = colour[k];
        }
        const int expected = segments_at(2) + segments_at(4);
        for (int exec = 0; exec < 2; ++exec)
            EXPECT_EQ(strokes([&] { exec_unit(u); }).size(), static_cast<size_t>(expected));
        exec_unit(u);
        EXPECT_TRUE(colour_near(2, 0, 0xff0000));
        EXPECT_TRUE(colour_near(0, -2, 0xff0000));
        EXPECT_TRUE(colour_near(4, 0, 0x0000ff));
        EXPECT_TRUE(colour_near(0, 4, 0x0000ff));
        EXPECT_FALSE(colour_near(3, 0, 0xff0000));
        EXPECT_FALSE(colour_near(3, 0, 0x0000ff));
    }
}

TEST_F(IsoContour, OptionCSetsTheDefaultColourOfEveryLevel) {
    unitptr u = contour(0, 3, "target", "%5c");
    ASSERT_NE(u, nullptr);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(pin_of(u, 2, k), 5.0f);
    EXPECT_EQ(pin_of(u, 3, 0), -5.0f);
    EXPECT_EQ(pin_of(u, 3, 3), 5.0f);
    EXPECT_EQ(pin_of(u, 4, 0), 1.0f);
}

TEST_F(IsoContour, OperandsRunOncePerSegmentWithStartEndAndNormal) {
    for (int operands : {1, -1}) {
        SCOPED_TRACE(operands);
        gSeen.clear();
        unitptr u = contour(operands, 1);
        ASSERT_NE(u, nullptr);
        int in[4] = {3, 2, 2, 2}, out[1] = {0};
        unitptr op = made(primitive_unit1(in, out, ROOT));
        ASSERT_NE(op, nullptr);
        op->exec = record_segment;
        for (int f = 0; f < 3; ++f) ASSERT_EQ(joinfields(u, op, out_[f], in_[f]), 1);
        pin_of(u, 1, 0) = 3;
        const std::vector<ruxtest::Segment> drawn = strokes([&] { exec_unit(u); });
        const int n = segments_at(3);
        ASSERT_EQ(static_cast<int>(gSeen.size()), n);
        /* a negative count begins no drawing of its own: the lines go into the
         * window that is current, here the PostScript route's */
        EXPECT_EQ(drawn.size(), static_cast<size_t>(n));
        std::vector<float> g = rings();
        float *c = make_iso_contour(kN, kN, -5, -5, 0.5f, 0.5f, g.data(), 3);
        int inward = 0;
        for (int i = 0; i < n; ++i) {
            const float *s = gSeen[i].v, *e = c + 5 * i + 1;
            for (int k = 0; k < 4; ++k) EXPECT_EQ(s[k], e[k]) << i;
            EXPECT_EQ(s[4], e[3] - e[1]) << "y1 - y0";
            EXPECT_EQ(s[5], e[0] - e[2]) << "x0 - x1";
            /* the normal points to the side below the level: the centre (the
             * segments at grid points on the level have length 0) */
            const float towards = s[4] * (e[0] + e[2]) + s[5] * (e[1] + e[3]);
            EXPECT_LE(towards, 0) << i;
            inward += towards < 0;
        }
        EXPECT_GT(inward, n / 2);
        std::free(c);
        /* the queue walk passes the operand over */
        EXPECT_TRUE(op->flags & UNIT_SKIP_EXEC);
    }
}

TEST_F(IsoContour, MissingWindowMakesNoUnit) {
    for (const char *window : {static_cast<const char *>(nullptr), "", "  "}) {
        clear_diag();
        EXPECT_EQ(iso_contour(0, 3, 3, 1, 0, 1, 0, 1, const_cast<char *>(window), nullptr, ROOT),
                  nullptr);
        EXPECT_NE(diag().find("iso_contour: missing window specification!\n(unable to create unit)"),
                  std::string::npos)
            << diag();
    }
    EXPECT_EQ(iso_contour(0, 3, 3, 1, 0, 1, 0, 1, const_cast<char *>("target"), nullptr, nullptr),
              nullptr);
}

} // namespace

namespace {

TEST_F(IsoContour, PlotRedrawDrawsTheContourAgain) {
    exec_plot_xy(target_);
    unitptr u = contour(0, 1);
    ASSERT_NE(u, nullptr);
    exec_unit(u); /* drawing once attaches the unit to the plot's window */
    /* the plot's own strokes, then with the contour unit's (ctrl -48) */
    pin_of(u, 1, 0) = 100;
    const size_t plot_only = strokes([&] { ctrl_plot_xy(W_REDRAW, target_); }).size();
    pin_of(u, 1, 0) = 3;
    const size_t redrawn = strokes([&] { ctrl_plot_xy(W_REDRAW, target_); }).size();
    EXPECT_EQ(redrawn - plot_only, static_cast<size_t>(segments_at(3)));
    EXPECT_EQ(ctrl_rux_iso_contour(RESET, u), 0);
}

} // namespace
