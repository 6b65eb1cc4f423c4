/* Fits: the weighted least-squares affine map and LBG steps. */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "linear_algebra_testing.h"
#include "rux_all.h"

namespace {

TEST(LbgStep, MovesCodebookToTheMeansOfItsData) {
    float codebook[2] = {0, 10};
    const float data[3] = {1, 2, 9};
    int counts[2] = {-1, -1}, assignment[3] = {-1, -1, -1};
    EXPECT_EQ(rux_lbg_step(1, 2, codebook, nullptr, 3, data, counts, assignment, nullptr), 3);
    EXPECT_EQ(codebook[0], 1.5f);
    EXPECT_EQ(codebook[1], 9.0f);
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(std::vector<int>(assignment, assignment + 3), (std::vector<int>{0, 0, 1}));
    /* A second step changes no assignment; without the array it is N. */
    EXPECT_EQ(rux_lbg_step(1, 2, codebook, nullptr, 3, data, counts, assignment, nullptr), 0);
    EXPECT_EQ(rux_lbg_step(1, 2, codebook, nullptr, 3, data, nullptr, nullptr, nullptr), 3);
}

TEST(LbgStep, WeightsTiesAndEmptyEntries) {
    /* 2-d: with weight 0 on the second component only x counts. */
    float codebook[6] = {0, 0, 4, 100, 50, 50};
    const float data[4] = {3, 0, 1, 90};
    const float weights[2] = {1, 0};
    int counts[3];
    EXPECT_EQ(rux_lbg_step(2, 3, codebook, nullptr, 2, data, counts, nullptr, weights), 2);
    EXPECT_EQ(counts[0], 1); /* (1, 90) is nearest to x = 0 */
    EXPECT_EQ(counts[1], 1); /* (3, 0) is nearest to x = 4 */
    EXPECT_EQ(counts[2], 0);
    EXPECT_EQ(std::vector<float>(codebook, codebook + 6),
              (std::vector<float>{1, 90, 3, 0, 50, 50})); /* the empty entry stays */

    /* Equal distances: the first codebook vector wins. */
    float tie[2] = {0, 2};
    const float mid[1] = {1};
    int assignment[1] = {1};
    EXPECT_EQ(rux_lbg_step(1, 2, tie, nullptr, 1, mid, counts, assignment, nullptr), 1);
    EXPECT_EQ(assignment[0], 0);
}

/* Exact affine data is reproduced; the last coefficient is the offset. */
TEST(WlsqFit, RecoversAnAffineMap) {
    const int N = 20, p = 3, q = 2;
    std::vector<float> X = latest::random_matrix(N, p, 31);
    std::vector<float> Y = std::vector<float>(N * q);
    const float C0[q][p + 1] = {{1, -2, 0.5f, 3}, {0, 4, -1, -0.25f}};
    for (int s = 0; s < N; ++s)
        for (int a = 0; a < q; ++a) {
            float y = C0[a][p];
            for (int i = 0; i < p; ++i) y += C0[a][i] * X[s * p + i];
            Y[s * q + a] = y;
        }
    std::vector<float> C(q * (p + 1));
    EXPECT_EQ(rux_wlsq_fit(N, p, q, X.data(), Y.data(), nullptr, C.data()), 0.0);
    for (int a = 0; a < q; ++a)
        for (int j = 0; j <= p; ++j) EXPECT_NEAR(C[a * (p + 1) + j], C0[a][j], 1e-4);
}

TEST(WlsqFit, ZeroWeightIgnoresAnOutlier) {
    /* y = 2x + 1 at x = 0..4, and an outlier that weight 0 removes. */
    const float X[6] = {0, 1, 2, 3, 4, 2};
    const float Y[6] = {1, 3, 5, 7, 9, 100};
    const float w[6] = {1, 1, 1, 1, 1, 0};
    float C[2];
    rux_wlsq_fit(6, 1, 1, X, Y, w, C);
    EXPECT_NEAR(C[0], 2, 1e-4);
    EXPECT_NEAR(C[1], 1, 1e-4);
    rux_wlsq_fit(6, 1, 1, X, Y, nullptr, C);
    EXPECT_GT(std::fabs(C[1] - 1), 1);
}

/* A constant input leaves the moment matrix singular: the pseudo-inverse
 * gives the minimum-norm fit instead of infinities. */
TEST(WlsqFit, DegenerateInputGivesMinimumNormFit) {
    const float X[3] = {2, 2, 2};
    const float Y[3] = {1, 2, 3};
    float C[2];
    rux_wlsq_fit(3, 1, 1, X, Y, nullptr, C);
    ASSERT_TRUE(std::isfinite(C[0]) && std::isfinite(C[1]));
    /* The fit predicts the mean at x = 2, spread as [2, 1] / 5. */
    EXPECT_NEAR(2 * C[0] + C[1], 2, 1e-4);
    EXPECT_NEAR(C[0], 0.8, 1e-4);
    EXPECT_NEAR(C[1], 0.4, 1e-4);
}

} // namespace
