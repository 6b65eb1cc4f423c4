/* Symmetric eigenproblem: tridiagonal reduction, QL iteration, sorting,
 * eigenvectors as rows, and agreement with Eigen on random matrices. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "linear_algebra_testing.h"
#include "rux_all.h"

namespace {

using latest::RowMatrixXd;

TEST(SymmetricEigen, DiagonalMatrixSortsBothWays) {
    const float A[9] = {3, 0, 0, 0, 1, 0, 0, 0, 2};
    float values[3], vectors[9];
    ASSERT_EQ(rux_diagonalize(3, A, 1, values, vectors), 0);
    EXPECT_EQ(std::vector<float>(values, values + 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(std::vector<float>(vectors, vectors + 9),
              (std::vector<float>{0, 1, 0, 0, 0, 1, 1, 0, 0}));

    ASSERT_EQ(rux_diagonalize(3, A, 0, values, vectors), 0);
    EXPECT_EQ(std::vector<float>(values, values + 3), (std::vector<float>{3, 2, 1}));
    EXPECT_EQ(std::vector<float>(vectors, vectors + 9),
              (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 1, 0}));
}

TEST(SymmetricEigen, TwoByTwoKnownPair) {
    /* [[2, 1], [1, 2]]: 1 with (1, -1)/sqrt2, 3 with (1, 1)/sqrt2. */
    const float A[4] = {2, 1, 1, 2};
    float values[2], v[4];
    ASSERT_EQ(rux_diagonalize(2, A, 1, values, v), 0);
    EXPECT_NEAR(values[0], 1, 1e-6);
    EXPECT_NEAR(values[1], 3, 1e-6);
    EXPECT_NEAR(std::fabs(v[0]), M_SQRT1_2, 1e-6);
    EXPECT_NEAR(v[0] + v[1], 0, 1e-6);
    EXPECT_NEAR(v[2] - v[3], 0, 1e-6);
}

TEST(SymmetricEigen, Tql2WithoutVectorsSortsTheSame) {
    /* Tridiagonal: d on the diagonal, e[i] couples i and i + 1. */
    const std::vector<float> d0 = {4, -1, 2, 7, 0.5f}, e0 = {1, 0.3f, -2, 0.7f, 99};
    for (int s : {5, -5}) {
        std::vector<float> d1 = d0, e1 = e0, d2 = d0, e2 = e0;
        std::vector<float> zstore(25, 0.0f);
        std::vector<float *> z(5);
        for (int i = 0; i < 5; ++i) {
            z[i] = &zstore[i * 5];
            z[i][i] = 1;
        }
        ASSERT_EQ(rux_tql2(0, s, d1.data(), e1.data(), z.data()), 0);
        ASSERT_EQ(rux_tql2(0, s, d2.data(), e2.data(), nullptr), 0);
        EXPECT_EQ(e1[4], 0);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(d1[i], d2[i], 1e-5) << i;
        EXPECT_TRUE(s > 0 ? std::is_sorted(d2.begin(), d2.end())
                          : std::is_sorted(d2.rbegin(), d2.rend()));
        /* The sum of the eigenvalues is the trace. */
        float trace = 0;
        for (float v : d2) trace += v;
        EXPECT_NEAR(trace, 12.5f, 1e-4);
    }
}

TEST(SymmetricEigen, OrderOneReturnsAtOnce) {
    float d = 5, e = 3;
    EXPECT_EQ(rux_tql2(0, 1, &d, &e, nullptr), 0);
    EXPECT_EQ(d, 5);
}

/* tred2 with an offset base reads only rows and columns low..n-1 and only
 * their upper triangle; z may be a itself or separate rows (a then stays). */
TEST(SymmetricEigen, Tred2WithOffsetInPlaceOrSeparate) {
    const int n = 6, low = 2;
    std::vector<float> sym = latest::random_symmetric(n - low, 11);
    std::vector<float> ref(n - low);
    ASSERT_EQ(rux_diagonalize(n - low, sym.data(), 1, ref.data(), nullptr), 0);
    RowMatrixXd S = latest::to_eigen(sym, n - low, n - low);
    for (bool in_place : {true, false}) {
        SCOPED_TRACE(in_place ? "in place" : "separate");
        std::vector<float> store(n * n, std::numeric_limits<float>::quiet_NaN());
        std::vector<float> zstore(n * n, 0.0f);
        std::vector<float *> a(n), zrows(n);
        for (int i = 0; i < n; ++i) {
            a[i] = &store[i * n];
            zrows[i] = &zstore[i * n];
        }
        for (int i = low; i < n; ++i)
            for (int j = i; j < n; ++j) a[i][j] = sym[(i - low) * (n - low) + (j - low)];
        std::vector<float> before = store;
        float **z = in_place ? a.data() : zrows.data();
        std::vector<float> d(n), e(n);
        rux_tred2(low, n, a.data(), d.data(), e.data(), z);
        ASSERT_EQ(rux_tql2(low, n, d.data(), e.data(), z), 0);
        if (!in_place) {
            EXPECT_EQ(0, std::memcmp(before.data(), store.data(), store.size() * sizeof(float)));
        }
        for (int k = low; k < n; ++k) {
            EXPECT_NEAR(d[k], ref[k - low], 1e-5);
            Eigen::VectorXd v(n - low);
            for (int j = low; j < n; ++j) v(j - low) = z[k][j];
            EXPECT_NEAR(v.norm(), 1, 1e-5);
            EXPECT_LT((S * v - d[k] * v).norm(), 1e-5);
        }
    }
}

/* Random symmetric matrices against Eigen: eigenvalues, residuals
 * |A v - lambda v| and orthonormal eigenvector rows. */
TEST(SymmetricEigen, RandomMatricesMatchEigen) {
    for (int n : {2, 3, 10, 50, 200}) {
        std::vector<float> A = latest::random_symmetric(n, 100 + n);
        std::vector<float> values(n), vectors(n * n);
        ASSERT_EQ(rux_diagonalize(n, A.data(), 1, values.data(), vectors.data()), 0) << n;

        RowMatrixXd M = latest::to_eigen(A, n, n);
        Eigen::SelfAdjointEigenSolver<RowMatrixXd> ref(M, Eigen::EigenvaluesOnly);
        RowMatrixXd V = latest::to_eigen(vectors, n, n);
        double norm = M.norm(), tol = 1e-6 * std::sqrt(n) * norm;
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(values[k], ref.eigenvalues()(k), tol) << "n=" << n << " k=" << k;
            Eigen::VectorXd v = V.row(k).transpose();
            EXPECT_LT((M * v - values[k] * v).norm(), tol) << "n=" << n << " k=" << k;
        }
        EXPECT_LT((V * V.transpose() - RowMatrixXd::Identity(n, n)).norm(), 5e-7 * n) << n;

        std::vector<float> down(n);
        ASSERT_EQ(rux_diagonalize(n, A.data(), 0, down.data(), nullptr), 0);
        for (int k = 0; k < n; ++k) EXPECT_NEAR(down[k], values[n - 1 - k], tol);
    }
}

TEST(SymmetricEigen, RepeatedEigenvaluesKeepOrthonormalVectors) {
    /* I + u u^T for one unit u: eigenvalue 1 four times and 2 once. */
    const int n = 5;
    std::vector<float> A(n * n, 0.0f);
    const float u[n] = {0.6f, 0.0f, 0.8f, 0.0f, 0.0f};
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) A[i * n + j] = (i == j) + u[i] * u[j];
    std::vector<float> values(n), vectors(n * n);
    ASSERT_EQ(rux_diagonalize(n, A.data(), 0, values.data(), vectors.data()), 0);
    EXPECT_NEAR(values[0], 2, 1e-6);
    for (int k = 1; k < n; ++k) EXPECT_NEAR(values[k], 1, 1e-6);
    RowMatrixXd V = latest::to_eigen(vectors, n, n);
    EXPECT_LT((V * V.transpose() - RowMatrixXd::Identity(n, n)).norm(), 1e-5);
}

/* NaN never converges: the result is nonzero after bounded work, also when
 * the first eigenvalue is the one that fails. */
TEST(SymmetricEigen, NaNInputEndsWithFailure) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int n : {2, 5, 40}) {
        std::vector<float> A = latest::random_symmetric(n, 7);
        A[0] = nan;
        std::vector<float> values(n), vectors(n * n);
        /* It fails at the first eigenvalue, whose index 0 is reported as n. */
        EXPECT_EQ(rux_diagonalize(n, A.data(), 1, values.data(), vectors.data()), n);
        EXPECT_EQ(rux_diagonalize(n, A.data(), 1, values.data(), nullptr), n);
    }
    float d[3] = {1, nan, 2}, e[3] = {0.5f, 0.5f, 0};
    EXPECT_EQ(rux_tql2(0, 3, d, e, nullptr), 3);
    /* A failure further down keeps its index. */
    float d2[4] = {1, 0, 5, nan}, e2[4] = {0, 0, 0.5f, 0};
    EXPECT_EQ(rux_tql2(0, -4, d2, e2, nullptr), 2);
}

} // namespace
