/* Tick division of linear and logarithmic 2D axes and of the 3D frame's axes. */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "diag_capture.h"
#include "rux_plot.h"

namespace {

// Feeds ranges to the three tick routines and compares the steps, counts and tick lists with
// values worked out by hand. The linear and 3D routines give steps from which ticks are counted,
// while the logarithmic one hands back a list in which labelled ticks are positive and minor ones
// negative. Outputs are often preset to odd values, so that a result left unwritten can be told
// from one that was stored.
class Ticks : public ruxtest::RuxTest {};

const float kInf = std::numeric_limits<float>::infinity();

TEST_F(Ticks, LinearDivisionPicksMajorAndMinorSteps) {
    // n and m are the wished numbers of major and minor steps. In these rows a step never exceeds
    // the range divided by its wish: 7 / 5 = 1.4 gives a major step of 1, and 7 / 20 = 0.35 a
    // minor step of 0.2.
    struct Case {
        int n, m;
        float a, b;
        float start, major, minor;
        int result;
    } cases[] = {
        {5, 20, 0, 10, 0, 2, 0.5f, 5},      /* table C down to 0.5            */
        {5, 20, 0, 7, 0, 1, 0.2f, 7},       /* table A: 1, 0.5, then 0.2      */
        {5, 20, 0, 30, 0, 6, 1.2f, 5},      /* a step of 6                    */
        {5, 0, 0, 10, 0, 2, 2, 5},          /* no minor wish: minor = major   */
        {4, 10, -3, 9, 0, 2.5f, 0.5f, 4},   /* 2.5 with table B, across 0     */
        {5, 20, 120, 980, 200, 100, 20, 7}, /* start above a, counted in q    */
        {50, 0, 1, 1000, 100, 10, 10, 99},  /* coarse step q = 100            */
        {5, 20, -7, -1, -6, 1, 0.2f, 6},    /* below 0                        */
    };
    for (const Case &c : cases) {
        float start = -1, major = -1, minor = -1;
        // The result counts whole major steps between the outermost ticks in the range: -3 .. 9
        // with step 2.5 has ticks from -2.5 to 7.5, so 4. The start is a tick too, but not always
        // the lowest one; here it is 0.
        EXPECT_EQ(find_linear_division(c.n, c.m, c.a, c.b, &start, &major, &minor), c.result)
            << c.a << " .. " << c.b;
        EXPECT_FLOAT_EQ(start, c.start) << c.a << " .. " << c.b;
        EXPECT_FLOAT_EQ(major, c.major) << c.a << " .. " << c.b;
        EXPECT_FLOAT_EQ(minor, c.minor) << c.a << " .. " << c.b;
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(Ticks, LinearDivisionWithoutStepsOrRange) {
    struct Case {
        int n;
        float a, b;
        float start;
    } cases[] = {
        {0, -3, 5, 0},   /* no divisions, 0 inside     */
        {-2, 3, 5, 3},   /* no divisions, 0 outside    */
        {5, 0, kInf, 0}, /* an infinite range: no ticks */
        {5, -kInf, kInf, 0}, {5, std::nanf(""), 1, std::nanf("")},
    };
    for (const Case &c : cases) {
        float start = -1, major = -1, minor = -1;
        EXPECT_EQ(find_linear_division(c.n, 20, c.a, c.b, &start, &major, &minor), 0);
        // NaN compares unequal to itself, so an expected NaN needs its own check.
        if (std::isnan(c.start)) {
            EXPECT_TRUE(std::isnan(start));
        } else {
            EXPECT_EQ(start, c.start) << c.a << " .. " << c.b;
        }
        EXPECT_EQ(major, -1); /* untouched */
    }
    float start = 0, major = 0, minor = 0;
    // An empty range is reported and then widened to 0.0001, so that a step can still be found.
    find_linear_division(5, 0, 3, 3, &start, &major, &minor);
    EXPECT_NE(diag().find("vanishing scaling range: 3.000000 - 3.000000 !"), std::string::npos)
        << diag();
    EXPECT_NEAR(major, 2e-5f, 1e-9f); /* a range of 0.0001 in 5 steps */
}

TEST_F(Ticks, LogDivisionOfThreeDecades) {
    float first = 0, *v = nullptr;
    // The result is the index of the last entry, so the list holds 29 values: nine for each of
    // three decades, then 1000 twice.
    ASSERT_EQ(find_log_division(5, 20, 1, 1000, &first, &v), 28);
    EXPECT_EQ(first, 1);
    std::vector<float> labels, all;
    // The sign only marks the kind of tick, so the plain value is its magnitude. The upper bound
    // is inclusive to take in the repeated last entry, which is why 1000 is among the labels
    // twice.
    for (int i = 0; i <= 28; ++i) {
        if (v[i] > 0) labels.push_back(v[i]);
        all.push_back(std::abs(v[i]));
    }
    EXPECT_EQ(labels, (std::vector<float>{1, 5, 10, 50, 100, 500, 1000, 1000}));
    int i = 0;
    for (float decade : {1.0f, 10.0f, 100.0f})
        for (int k = 1; k <= 9; ++k) EXPECT_FLOAT_EQ(all[i++], k * decade);
    EXPECT_EQ(all[27], 1000);
    EXPECT_EQ(all[28], 1000); /* the last value twice */
}

TEST_F(Ticks, LogDivisionOfANarrowRangeIsLinear) {
    float first = 0, *v = nullptr;
    const int n = find_log_division(5, 20, 2, 6, &first, &v);
    // Eight major steps of 0.5 with five minor steps each make 40 intervals, so the ticks fill
    // indices 0 to 40 and index 41 is the repeated last value.
    ASSERT_EQ(n, 41); /* 2, 2.5, ... 6 with four minors between */
    EXPECT_FLOAT_EQ(first, 2);
    EXPECT_FLOAT_EQ(v[0], 2);
    EXPECT_FLOAT_EQ(v[1], -2.1f);
    EXPECT_FLOAT_EQ(v[5], 2.5f);
    EXPECT_FLOAT_EQ(v[40], 6);
}

TEST_F(Ticks, LogDivisionEndsOnEveryRange) {
    struct Case {
        float a, b;
    } empty[] = {{0, 10}, {-1, 10}, {1, kInf}, {std::nanf(""), 10}, {1, -5}};
    // A bound that is zero, negative, infinite or NaN has no usable logarithm, and the result is
    // 0.
    for (const Case &c : empty) {
        float first = 0, *v = nullptr;
        EXPECT_EQ(find_log_division(5, 20, c.a, c.b, &first, &v), 0) << c.a << " .. " << c.b;
    }
    /* sixty decades: far more values than a fixed list of 100 holds */
    float first = 0, *v = nullptr;
    const int last = find_log_division(60, 20, 1e-30f, 1e30f, &first, &v);
    ASSERT_GT(last, 100);
    int labelled = 0;
    // Stops before the repeated last entry, so that no label is counted twice.
    for (int i = 0; i < last; ++i) {
        labelled += v[i] > 0;
        EXPECT_LE(std::abs(v[i]), 1e31f); /* the last value reaches past 1e30 */
        EXPECT_GE(std::abs(v[i]), 1e-30f * 0.9999f);
    }
    EXPECT_GE(labelled, 60);
    EXPECT_EQ(v[last], v[last - 1]);
}

TEST_F(Ticks, ThreeDimensionalTicks) {
    struct Case {
        float lo, hi;
        int n;
        float first, sub;
        int nsub;
    } cases[] = {
        {0, 1, 2, 0, 0.1f, 5},   /* step 0.5 */
        {0, 1000, 2, 0, 100, 5}, /* step 500 */
        {-0.5f, 0.5f, 2, -0.5f, 0.1f, 5},
        {0, 1, 100, 0, 0.02f, 5}, /* no step fits: the last one */
        {3, 17, 3, 4, 0.5f, 4},   /* step 2 */
    };
    for (const Case &c : cases) {
        float first = -9, sub = -9;
        int nsub = -9;
        const char *format = nullptr;
        // The labelled step is sub * nsub: 0.1 * 5 = 0.5 in the first row. The first tick is the
        // lowest multiple of that step in the range, so 3 .. 17 with step 2 begins at 4.
        rux_find_ticks(c.lo, c.hi, c.n, &first, &sub, &nsub, &format);
        EXPECT_FLOAT_EQ(first, c.first) << c.lo << " .. " << c.hi;
        EXPECT_FLOAT_EQ(sub, c.sub) << c.lo << " .. " << c.hi;
        EXPECT_EQ(nsub, c.nsub) << c.lo << " .. " << c.hi;
        EXPECT_STREQ(format, "%g");
    }
    // An infinite, an empty and a NaN range give nsub = 0, which tells the caller there are no
    // ticks; first then keeps its old value. The format pointer may be null.
    for (float hi : {kInf, 1.0f, std::nanf("")}) {
        float first = -9, sub = -9;
        int nsub = -9;
        rux_find_ticks(1, hi, 2, &first, &sub, &nsub, nullptr);
        EXPECT_EQ(nsub, 0) << hi;
        EXPECT_EQ(first, -9) << hi;
    }
}

} // namespace
