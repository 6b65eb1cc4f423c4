/* The 3D perspective without a display: the record, projections, foreshortening, turning a direction and degenerate views. */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "diag_capture.h"
#include "rux_plot.h"

namespace {

// Builds perspective records and projects points through them, comparing pixels, directions and
// foreshortening with values worked out by hand. rux_set_perspective keeps a pointer to the
// caller's record, and the projection calls that follow read that record through the pointer. A
// record therefore has to be defined, then set, and has to outlive its use.
class Perspective : public ruxtest::RuxTest {
protected:
    // The records are locals of the test bodies, so the global pointer is cleared before the next
    // test could project through a dead one.
    void TearDown() override {
        rux_set_perspective(nullptr);
        RuxTest::TearDown();
    }
    /* Eye (0, -5, 0) looking at the origin of a 400 by 300 window. */
    static perspective front() {
        perspective p{};
        rux_define_perspective(0, -5, 0, 0, 0, 0, 1, 1, 1, 400, 300, 1, &p);
        return p;
    }
};

TEST_F(Perspective, FrontViewRecordAndFocus) {
    perspective p = front();
    // Entries 0 and 1 turn x and y into the horizontal direction, 2 to 4 give the upward one, 5 to
    // 7 the scaled depth and 10 the depth's offset. Entries 11 and 12 are the window's centre, 13
    // to 15 the viewing direction.
    const float expect[16] = {1, 0, 0,           0,   1,   0, 1.0f / 500, 0,
                              0, 0, -5.0f / 500, 200, 150, 0, 1,          0};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(p.t[i], expect[i], 1e-7) << i;
    rux_set_perspective(&p);
    EXPECT_EQ(gpT, &p);
    float x = 0, y = 0;
    rux_dat_to_pix3f(0, 0, 0, &x, &y);
    EXPECT_FLOAT_EQ(x, 200);
    EXPECT_FLOAT_EQ(y, 150);
    // The depth is 0 + 5 / 500 = 0.01, so one unit spans 1 / 0.01 = 100 pixels: 200 + 100 and 150
    // + 100.
    rux_dat_to_pix3f(1, 0, 1, &x, &y); /* right and up, at the focus's depth */
    EXPECT_FLOAT_EQ(x, 300);
    EXPECT_FLOAT_EQ(y, 250);
    float d[3] = {};
    rux_get_viewing_direction(d);
    EXPECT_EQ(d[1], 1);
    // The factor is the sine of the angle between a direction and the line of sight: 0 along it, 1
    // across it, the root of one half at 45 degrees. A zero vector counts as 1.
    EXPECT_FLOAT_EQ(rux_foreshortening(0, 3, 0), 0);
    EXPECT_FLOAT_EQ(rux_foreshortening(2, 0, 0), 1);
    EXPECT_FLOAT_EQ(rux_foreshortening(0, 0, 0), 1);
    EXPECT_NEAR(rux_foreshortening(1, 1, 0), std::sqrt(0.5f), 1e-6);
}

TEST_F(Perspective, IntegerPixelsRoundHalvesToEven) {
    // With the other entries 0, the projection passes x and z straight through, so only the
    // rounding is tested. Of the halves, 10.5 goes down to 10 and 11.5 up to 12.
    perspective p{};
    p.t[0] = 1;   /* px = x               */
    p.t[4] = 1;   /* py = z               */
    p.t[10] = -1; /* depth 1 everywhere   */
    rux_set_perspective(&p);
    struct Case {
        float v;
        int pixel;
    } cases[] = {
        {10.5f, 10}, {11.5f, 12}, {-2.5f, -2}, {3.4f, 3}, {1e20f, std::numeric_limits<int>::max()}};
    for (const Case &c : cases) {
        int x = 0, y = 0;
        rux_dat_to_pix3i(c.v, 0, c.v, &x, &y);
        EXPECT_EQ(x, c.pixel) << c.v;
        EXPECT_EQ(y, c.pixel) << c.v;
    }
}

TEST_F(Perspective, ArraysAndSequencesProjectLikeSinglePoints) {
    perspective p{};
    // An oblique eye with unequal axis factors, so that swapped coordinates or a forgotten factor
    // would show.
    rux_define_perspective(3, -4, 2.5f, 0.5f, 0, -0.2f, 1, 2, 0.5f, 300, 200, 1.5f, &p);
    rux_set_perspective(&p);
    const float X[4] = {0, 1, -1.5f, 0.25f}, Y[4] = {0, 0.5f, 2, -1}, Z[4] = {0, -1, 0.5f, 3};
    float fx[4], fy[4], seq[8];
    int ix[4], iy[4];
    float points[4 * 5];
    for (int i = 0; i < 4; ++i) {
        // Each point takes five floats, and the two 99s after its coordinates must be skipped by
        // the stride.
        points[5 * i] = X[i], points[5 * i + 1] = Y[i], points[5 * i + 2] = Z[i];
        points[5 * i + 3] = points[5 * i + 4] = 99;
    }
    rux_datvec_to_pix3f(X, Y, Z, fx, fy, 4);
    rux_datvec_to_pix3i(X, Y, Z, ix, iy, 4);
    rux_datseq_to_pix3f(points, seq, 4, 5);
    for (int i = 0; i < 4; ++i) {
        float x = 0, y = 0;
        int jx = 0, jy = 0;
        rux_dat_to_pix3f(X[i], Y[i], Z[i], &x, &y);
        rux_dat_to_pix3i(X[i], Y[i], Z[i], &jx, &jy);
        // Exact comparison is intended: the array forms must give the very same floats as the
        // single calls.
        EXPECT_EQ(fx[i], x) << i;
        EXPECT_EQ(fy[i], y) << i;
        EXPECT_EQ(seq[2 * i], x) << i;
        EXPECT_EQ(seq[2 * i + 1], y) << i;
        EXPECT_EQ(ix[i], jx) << i;
        EXPECT_EQ(iy[i], jy) << i;
    }
    // A stride of 2 cannot hold three coordinates and is reported.
    rux_datseq_to_pix3f(points, seq, 4, 2);
    EXPECT_NE(diag().find("stride"), std::string::npos) << diag();
}

TEST_F(Perspective, TurningAViewDirection) {
    // A positive azimuth turns clockwise as seen from above, taking +x to -y; a positive elevation
    // lifts the direction towards +z.
    struct Case {
        float azimuth, elevation, d[3], n[3];
    } cases[] = {
        {90, 0, {1, 0, 0}, {0, -1, 0}},
        {0, 90, {1, 0, 0}, {0, 0, 1}},
        {180, 0, {0, 1, 0}, {0, -1, 0}},
        {0, 0, {0.6f, 0.8f, 0}, {0.6f, 0.8f, 0}},
        {0, 45, {0, 0, 1}, {0, std::sqrt(0.5f), std::sqrt(0.5f)}}, /* vertical: tilts towards y */
    };
    for (const Case &c : cases) {
        float n[3];
        rux_rotate_viewdir(c.azimuth, c.elevation, c.d[0], c.d[1], c.d[2], &n[0], &n[1], &n[2]);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(n[i], c.n[i], 1e-5) << c.azimuth << " " << c.elevation << " " << i;
    }
    /* the degree factor is 3.14159 / 180, a little short of a right angle */
    float n[3];
    rux_rotate_viewdir(90, 0, 1, 0, 0, &n[0], &n[1], &n[2]);
    // 90 * 3.14159 / 180 falls short of a right angle by about 1.3e-6, and the cosine leaves that
    // much in x.
    EXPECT_NEAR(n[0], 1.3e-6, 0.2e-6);
    EXPECT_NEAR(n[1], -1, 1e-6);
}

TEST_F(Perspective, DegenerateViewsLeaveRecordsAndResults) {
    perspective kept;
    // The 7s show whether a refused definition wrote anything into the record.
    for (float &v : kept.t) v = 7;
    perspective p = kept;
    rux_define_perspective(1, 2, 3, 1, 2, 3, 1, 1, 1, 400, 300, 1, &p); /* eye on the focus */
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p.t[i], 7) << i;
    rux_define_perspective(0, -5, 0, 0, 0, 0, 1, 1, 1, 400, 300, 0, &p); /* no distance factor */
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p.t[i], 7) << i;

    // Looking along z leaves no horizontal heading to derive the sideways direction from, so the x
    // axis stands in for it.
    rux_define_perspective(0, 0, 5, 0, 0, 0, 1, 1, 1, 400, 300, 1, &p); /* straight down */
    for (float v : p.t) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(p.t[0], 1); /* u = (1, 0, 0)               */
    EXPECT_EQ(p.t[3], 1); /* v = u x d = (0, 1, 0)       */
    EXPECT_EQ(p.t[15], -1);

    p = front();
    rux_set_perspective(&p);
    float x = -1, y = -1;
    int ix = -1, iy = -1;
    // At y = -5 the depth is -5 / 500 + 5 / 500 = 0, which cannot be divided by, so both calls
    // must leave their targets at -1.
    rux_dat_to_pix3f(0, -5, 0, &x, &y); /* at the eye's depth */
    rux_dat_to_pix3i(3, -5, 1, &ix, &iy);
    const float inf = std::numeric_limits<float>::infinity();
    rux_dat_to_pix3f(inf, 0, 0, &x, &y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(ix, -1);
    rux_set_perspective(nullptr);
    rux_dat_to_pix3f(0, 0, 0, &x, &y); /* no perspective */
    EXPECT_EQ(x, -1);
    float d[3] = {5, 5, 5};
    rux_get_viewing_direction(d);
    EXPECT_EQ(d[0], 5);
    // Without a perspective the factor is 1, even for a direction that the front view would
    // shorten to 0.
    EXPECT_EQ(rux_foreshortening(0, 1, 0), 1);
}

} // namespace
