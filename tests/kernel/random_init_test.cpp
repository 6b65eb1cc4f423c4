/* Random initialisation values by ctrl mode: ranges, moments and the Gaussian pair cache. */
#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "rux_all.h"

namespace {

constexpr int kDraws = 100000;

struct Moments {
    double mean = 0, sd = 0, lo = 1e30, hi = -1e30;
};

Moments draw(int mode, std::vector<float> *values = nullptr) {
    double sum = 0, sum2 = 0;
    Moments m;
    for (int i = 0; i < kDraws; ++i) {
        const double v = rux_drand48(mode);
        sum += v;
        sum2 += v * v;
        m.lo = std::min(m.lo, v);
        m.hi = std::max(m.hi, v);
        if (values) values->push_back(static_cast<float>(v));
    }
    m.mean = sum / kDraws;
    m.sd = std::sqrt(sum2 / kDraws - m.mean * m.mean);
    return m;
}

class RandomInit : public ::testing::Test {
protected:
    void SetUp() override { srand48(20261217); }
    void TearDown() override {
        RND_LIMIT1 = -1.0f;
        RND_LIMIT2 = 1.0f;
        RND_PROB = 0.5f;
    }
    /* Leaves the Gaussian cache empty: a pair for a fresh half range, both used. */
    static void empty_gauss_cache() {
        const float l1 = RND_LIMIT1, l2 = RND_LIMIT2;
        RND_LIMIT1 = -123.0f;
        RND_LIMIT2 = 123.0f;
        rux_drand48(I_GAUSS);
        rux_drand48(I_GAUSS);
        RND_LIMIT1 = l1;
        RND_LIMIT2 = l2;
    }
};

TEST_F(RandomInit, UniformModesSpanTheLimits) {
    RND_LIMIT1 = 2.0f;
    RND_LIMIT2 = 5.0f;
    for (int mode : {I_RND, I_NOR}) {
        const Moments m = draw(mode);
        EXPECT_GE(m.lo, 2.0) << mode;
        EXPECT_LT(m.hi, 5.0) << mode;
        EXPECT_NEAR(m.mean, 3.5, 0.02) << mode;
        EXPECT_NEAR(m.sd, 3.0 / std::sqrt(12.0), 0.01) << mode;
    }
}

TEST_F(RandomInit, OtherModesGiveTheUnitInterval) {
    RND_LIMIT1 = 10.0f; /* ignored */
    for (int mode : {0, I_ZERO, 7}) {
        const Moments m = draw(mode);
        EXPECT_GE(m.lo, 0.0);
        EXPECT_LT(m.hi, 1.0);
        EXPECT_NEAR(m.mean, 0.5, 0.01);
        EXPECT_NEAR(m.sd, 1.0 / std::sqrt(12.0), 0.01);
    }
}

TEST_F(RandomInit, BinaryModesPickALimitWithTheSetProbability) {
    for (int mode : {I_BINARY, I_SIGN}) {
        std::vector<float> values;
        const Moments m = draw(mode, &values);
        for (float v : values) ASSERT_TRUE(v == 1.0f || v == -1.0f) << v;
        EXPECT_NEAR(m.mean, 0.0, 0.02) << mode; /* half of them 1.0 */
    }
    RND_PROB = 1.0f;
    const Moments always = draw(I_BINARY);
    EXPECT_EQ(always.lo, 1.0);
    EXPECT_EQ(always.hi, 1.0);
    RND_PROB = 0.2f;
    RND_LIMIT1 = 0.0f;
    EXPECT_NEAR(draw(I_SIGN).mean, 0.2, 0.01); /* share of RND_LIMIT2 = 1 */
}

TEST_F(RandomInit, GaussianModesAreNormalAroundTheMidpoint) {
    RND_LIMIT1 = 0.0f;
    RND_LIMIT2 = 2.0f;
    for (int mode : {I_GAUSS, I_GAUSS_NOR}) {
        std::vector<float> values;
        const Moments m = draw(mode, &values);
        EXPECT_NEAR(m.mean, 1.0, 0.02) << mode;
        EXPECT_NEAR(m.sd, 1.0, 0.02) << mode;
        int within_one_sd = 0;
        for (float v : values) within_one_sd += std::fabs(v - 1.0f) <= 1.0f;
        EXPECT_NEAR(static_cast<double>(within_one_sd) / kDraws, 0.6827, 0.01) << mode;
    }
    RND_LIMIT1 = -1.0f;
    RND_LIMIT2 = 1.0f;
    const Moments standard = draw(I_GAUSS);
    EXPECT_NEAR(standard.mean, 0.0, 0.02);
    EXPECT_NEAR(standard.sd, 1.0, 0.02);
}

TEST_F(RandomInit, ConsecutiveGaussianCallsShareOnePair) {
    RND_LIMIT1 = 0.0f;
    RND_LIMIT2 = 2.0f;
    empty_gauss_cache();
    srand48(7);
    const float first = rux_drand48(I_GAUSS);
    const double after_one_call = drand48();

    empty_gauss_cache();
    srand48(7);
    EXPECT_EQ(rux_drand48(I_GAUSS), first);
    const float second = rux_drand48(I_GAUSS); /* the cached partner */
    EXPECT_NE(second, first);
    EXPECT_EQ(drand48(), after_one_call) << "second value drew new numbers";

    empty_gauss_cache();
    srand48(7);
    rux_drand48(I_GAUSS);
    RND_LIMIT2 = 4.0f; /* another half range discards the cached value */
    rux_drand48(I_GAUSS);
    EXPECT_NE(drand48(), after_one_call);
}

} // namespace
