/* Marching squares: cell cases, saddles, NaN, exact interpolation and the
 * contour buffer's growth. */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "isosurface_fixture.h"

namespace {

using ruxtest::Floats;

struct Segment {
    float x0, y0, x1, y1;
};

std::vector<Segment> segments_of(const float *c, size_t *floats = nullptr) {
    std::vector<Segment> out;
    const float *at = c;
    while (*at != 0.0f) {
        EXPECT_EQ(*at, 2.0f);
        out.push_back({at[1], at[2], at[3], at[4]});
        at += 5;
    }
    if (floats != nullptr) *floats = static_cast<size_t>(at - c) + 1;
    return out;
}

/* One 2x2 cell (values of corners 0 (0,0), 1 (0,1), 2 (1,0), 3 (1,1)), grid
 * points one apart from the origin, level 0. */
std::vector<Segment> cell(float v0, float v1, float v2, float v3) {
    float g[4] = {v0, v2, v1, v3}; /* x fastest: (0,0), (1,0), (0,1), (1,1) */
    Floats c(make_iso_contour(2, 2, 0, 0, 1, 1, g, 0));
    return segments_of(c.get());
}

TEST(IsocontourBuild, GridsOnOneSideAndValuesOnTheLevelDrawNothing) {
    EXPECT_TRUE(cell(1, 2, 3, 4).empty());
    EXPECT_TRUE(cell(-1, -2, -3, -4).empty());
    EXPECT_TRUE(cell(0, 0, 0, 0).empty()); /* equal is below */
    EXPECT_TRUE(cell(0, -1, 0, -1).empty());
    const std::vector<Segment> one = cell(0, 2, 2, 2); /* case 14: corner 0 at the level is below */
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FLOAT_EQ(one[0].x0, 0);
    EXPECT_FLOAT_EQ(one[0].y0, 0);
}

TEST(IsocontourBuild, SaddlesCutOffEachUpperCorner) {
    /* case 6: corners 1 (0,1) and 2 (1,0) above */
    std::vector<Segment> s = cell(-1, 3, 1, -1);
    ASSERT_EQ(s.size(), 2u);
    /* (1,-y) -> (1,+x): around corner 1 at (0, 1), a quarter and a quarter away */
    EXPECT_FLOAT_EQ(s[0].x0, 0);
    EXPECT_FLOAT_EQ(s[0].y0, 0.25f);
    EXPECT_FLOAT_EQ(s[0].x1, 0.75f);
    EXPECT_FLOAT_EQ(s[0].y1, 1);
    /* (2,+y) -> (2,-x): around corner 2 at (1, 0), halfway */
    EXPECT_FLOAT_EQ(s[1].x0, 1);
    EXPECT_FLOAT_EQ(s[1].y0, 0.5f);
    EXPECT_FLOAT_EQ(s[1].x1, 0.5f);
    EXPECT_FLOAT_EQ(s[1].y1, 0);
    /* case 9: corners 0 and 3 above */
    s = cell(1, -1, -1, 1);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_FLOAT_EQ(s[0].x0, 0.5f);
    EXPECT_FLOAT_EQ(s[0].y0, 0);
    EXPECT_FLOAT_EQ(s[0].x1, 0);
    EXPECT_FLOAT_EQ(s[0].y1, 0.5f);
    EXPECT_FLOAT_EQ(s[1].x0, 0.5f);
    EXPECT_FLOAT_EQ(s[1].y0, 1);
    EXPECT_FLOAT_EQ(s[1].x1, 1);
    EXPECT_FLOAT_EQ(s[1].y1, 0.5f);
}

TEST(IsocontourBuild, NanSetsNoBit) {
    const float nan = std::nanf("");
    float g[6] = {nan, 5, nan, nan, 5, nan};
    unsigned char *cases = preprocess_data_2d(3, 2, g, 1, nullptr);
    ASSERT_NE(cases, nullptr);
    EXPECT_EQ(cases[0], 4 | 8); /* corners 2 and 3 of the first cell */
    EXPECT_EQ(cases[1], 1 | 2);
    EXPECT_EQ(cases[2], 0);
    std::free(cases);
    float all_nan[4] = {nan, nan, nan, nan};
    Floats c(make_iso_contour(2, 2, 0, 0, 1, 1, all_nan, 0));
    EXPECT_EQ(c.get()[0], 0.0f);
}

TEST(IsocontourBuild, RampGivesExactlyInterpolatedPoints) {
    const int nx = 6, ny = 4;
    std::vector<float> g(nx * ny);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) g[i + nx * j] = 2.0f * i; /* crosses 5 between i = 2 and 3 */
    Floats c(make_iso_contour(nx, ny, -1.0f, 10.0f, 0.5f, 2.0f, g.data(), 5.0f));
    const std::vector<Segment> s = segments_of(c.get());
    ASSERT_EQ(s.size(), static_cast<size_t>(ny - 1));
    for (int j = 0; j < ny - 1; ++j) {
        /* case 12, (1,+x) -> (0,+x): from the upper row to the lower one */
        EXPECT_FLOAT_EQ(s[j].x0, -1.0f + 2.5f * 0.5f);
        EXPECT_FLOAT_EQ(s[j].x1, -1.0f + 2.5f * 0.5f);
        EXPECT_FLOAT_EQ(s[j].y0, 10.0f + 2.0f * (j + 1));
        EXPECT_FLOAT_EQ(s[j].y1, 10.0f + 2.0f * j);
    }
}

TEST(IsocontourBuild, NoisyGridGrowsTheBufferPastItsFirstSize) {
    const int n = 200;
    std::vector<float> g(n * n);
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> u(-1, 1);
    for (float &v : g) v = u(gen);
    Floats c(make_iso_contour(n, n, 0, 0, 1, 1, g.data(), 0));
    size_t floats = 0;
    const std::vector<Segment> s = segments_of(c.get(), &floats);
    EXPECT_GT(floats, 30000u);
    for (const Segment &e : s) {
        EXPECT_TRUE(e.x0 >= 0 && e.x0 <= n - 1 && e.y0 >= 0 && e.y0 <= n - 1);
        EXPECT_LE(std::fabs(e.x1 - e.x0) + std::fabs(e.y1 - e.y0), 2.0f);
    }
}

TEST(IsocontourBuild, SidesBelowTwoAreEmpty) {
    std::vector<float> g(5, 1.0f);
    for (auto d : {std::pair{1, 5}, std::pair{5, 1}, std::pair{0, 0}}) {
        Floats c(make_iso_contour(d.first, d.second, 0, 0, 1, 1, g.data(), 0));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c.get()[0], 0.0f);
    }
}

} // namespace
