/* Singular value decomposition: reconstruction, orthonormal factors,
 * agreement with Eigen, degenerate and non-finite input; pythag and fsign. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "linear_algebra_testing.h"
#include "rux_all.h"

namespace {

using latest::RowMatrixXd;

/* Checks A = U diag(W) V^T, U^T U = I, V^T V = I, W >= 0 and the values
 * against Eigen's. */
void expect_valid_svd(int m, int n, const std::vector<float> &a, double tol) {
    std::vector<float> u(m * n), w(n), v(n * n);
    ASSERT_EQ(rux_svd(m, n, a.data(), u.data(), w.data(), v.data()), 0);
    RowMatrixXd A = latest::to_eigen(a, m, n), U = latest::to_eigen(u, m, n),
                V = latest::to_eigen(v, n, n);
    Eigen::VectorXd W = latest::to_eigen(w, n, 1);
    double scale = std::max(A.norm(), 1.0);
    EXPECT_LT((U * W.asDiagonal() * V.transpose() - A).norm(), tol * scale) << m << "x" << n;
    EXPECT_LT((U.transpose() * U - RowMatrixXd::Identity(n, n)).norm(), tol) << m << "x" << n;
    EXPECT_LT((V.transpose() * V - RowMatrixXd::Identity(n, n)).norm(), tol) << m << "x" << n;
    EXPECT_GE(W.minCoeff(), 0);

    Eigen::JacobiSVD<RowMatrixXd> ref(A);
    std::vector<double> got(W.data(), W.data() + n);
    std::sort(got.begin(), got.end(), std::greater<double>());
    for (int k = 0; k < n; ++k)
        EXPECT_NEAR(got[k], ref.singularValues()(k), tol * scale) << m << "x" << n << " k=" << k;
}

TEST(Svd, RandomMatricesMatchEigen) {
    struct Shape {
        int m, n;
    } shapes[] = {{1, 1}, {3, 2}, {5, 5}, {40, 7}, {50, 50}, {120, 40}, {200, 200}};
    for (const Shape &s : shapes) {
        SCOPED_TRACE(testing::Message() << s.m << "x" << s.n);
        expect_valid_svd(s.m, s.n, latest::random_matrix(s.m, s.n, 600 + s.m + s.n),
                         1e-6 * std::sqrt(s.m * s.n) + 1e-6);
    }
}

TEST(Svd, RankDeficientAndZeroMatrices) {
    /* Two equal columns and a zero column. */
    std::vector<float> a = latest::random_matrix(6, 4, 8);
    for (int i = 0; i < 6; ++i) {
        a[i * 4 + 2] = a[i * 4 + 0];
        a[i * 4 + 3] = 0;
    }
    expect_valid_svd(6, 4, a, 1e-5);
    std::vector<float> w(4);
    ASSERT_EQ(rux_svd(6, 4, a.data(), nullptr, w.data(), nullptr), 0);
    std::sort(w.begin(), w.end());
    EXPECT_LT(w[0], 1e-6);
    EXPECT_LT(w[1], 1e-6);
    EXPECT_GT(w[2], 1e-3);

    expect_valid_svd(4, 3, std::vector<float>(12, 0.0f), 1e-6);
    /* A diagonal matrix with a zero between nonzero values. */
    expect_valid_svd(3, 3, {2, 0, 0, 0, 0, 0, 0, 0, -5}, 1e-6);
}

TEST(Svd, WideMatrixIsRefused) {
    const float a[6] = {1, 2, 3, 4, 5, 6};
    float u[6] = {7, 7, 7, 7, 7, 7}, w[3] = {7, 7, 7}, v[9] = {7};
    EXPECT_EQ(rux_svd(2, 3, a, u, w, v), -1);
    EXPECT_EQ(u[0], 7);
    EXPECT_EQ(w[0], 7);
}

TEST(Svd, InputIsLeftUnchanged) {
    std::vector<float> a = latest::random_matrix(7, 5, 12), copy = a;
    std::vector<float> w(5);
    ASSERT_EQ(rux_svd(7, 5, a.data(), nullptr, w.data(), nullptr), 0);
    EXPECT_EQ(a, copy);
}

/* Non-finite input ends at once with -1 and NaN outputs. */
TEST(Svd, NonFiniteInputEnds) {
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        std::vector<float> a = latest::random_matrix(5, 3, 4);
        a[7] = bad;
        std::vector<float> u(15), w(3), v(9);
        EXPECT_EQ(rux_svd(5, 3, a.data(), u.data(), w.data(), v.data()), -1);
        EXPECT_TRUE(std::isnan(w[0]));
        EXPECT_TRUE(std::isnan(u[14]));
        EXPECT_TRUE(std::isnan(v[8]));
    }
}

TEST(Svd, PythagAndFsign) {
    struct Case {
        float a, b, expected;
    } hyp[] = {
        {3, 4, 5},
        {-3, 4, 5},
        {0, 0, 0},
        {0, -2, 2},
        {1e30f, 1e30f, 1.41421356e30f},
        {1e-30f, 1e-30f, 1.41421356e-30f},
        {INFINITY, 1, INFINITY},
    };
    for (const Case &c : hyp) EXPECT_FLOAT_EQ(pythag(c.a, c.b), c.expected) << c.a << "," << c.b;
    Case sign[] = {{3, -1, -3}, {-3, 1, 3}, {-3, -0.5f, -3}, {2, 0, 2}};
    for (const Case &c : sign) EXPECT_EQ(fsign(c.a, c.b), c.expected) << c.a << "," << c.b;
}

} // namespace
