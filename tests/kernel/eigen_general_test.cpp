/* General real eigenproblem: Hessenberg reduction, double-shift QR, sorting
 * of the values, failure on NaN, and agreement with Eigen. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

#include "linear_algebra_testing.h"
#include "rux_all.h"

namespace {

using latest::take_message;

/* Companion matrix of x^n + c[n-1] x^(n-1) + ... + c[0]. */
std::vector<float> companion(const std::vector<float> &c) {
    int n = static_cast<int>(c.size());
    std::vector<float> a(n * n, 0.0f);
    for (int i = 1; i < n; ++i) a[i * n + i - 1] = 1;
    for (int j = 0; j < n; ++j) a[j * n + n - 1] = -c[j];
    return a;
}

TEST(GeneralEigen, CompanionMatricesGiveTheirRoots) {
    struct Case {
        std::vector<float> coeffs;
        int order;
        std::vector<float> re, im;
    } cases[] = {
        /* (x-1)(x-2)(x-3) */
        {{-6, 11, -6}, 1, {3, 2, 1}, {0, 0, 0}},
        {{-6, 11, -6}, -1, {1, 2, 3}, {0, 0, 0}},
        /* (x^2+1)(x-2): the complex pair keeps its order behind 2 */
        {{-2, 1, -2}, 1, {2, 0, 0}, {0, 1, -1}},
        /* (x+3)(x-4)(x^2+2x+5): roots -3, -1 +- 2i, 4 */
        {{-60, -29, -9, 1}, -1, {-3, -1, -1, 4}, {0, 2, -2, 0}},
    };
    for (const Case &c : cases) {
        int n = static_cast<int>(c.coeffs.size());
        std::vector<float> a = companion(c.coeffs), wr(n), wi(n);
        ASSERT_EQ(take_message(rux_eigv(n, a.data(), wr.data(), wi.data(), c.order)), "");
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(wr[k], c.re[k], 1e-4) << "n=" << n << " k=" << k;
            EXPECT_NEAR(std::fabs(wi[k]), std::fabs(c.im[k]), 1e-4) << "n=" << n << " k=" << k;
        }
        /* A conjugate pair stays together, the positive part first. */
        for (int k = 0; k < n; ++k) {
            if (wi[k] <= 0) continue;
            ASSERT_LT(k + 1, n);
            EXPECT_EQ(wr[k + 1], wr[k]);
            EXPECT_EQ(wi[k + 1], -wi[k]);
        }
    }
}

/* Without sorting the values come in the order of deflation; sorting only
 * permutes them. */
TEST(GeneralEigen, UnsortedOrderIsAPermutationOfTheSorted) {
    const int n = 7;
    std::vector<float> a = latest::random_matrix(n, n, 3), b = a;
    std::vector<float> wr0(n), wi0(n), wr1(n), wi1(n);
    ASSERT_EQ(take_message(rux_eigv(n, a.data(), wr0.data(), wi0.data(), 0)), "");
    ASSERT_EQ(take_message(rux_eigv(n, b.data(), wr1.data(), wi1.data(), 1)), "");
    for (int k = 0; k + 1 < n; ++k) EXPECT_GE(wr1[k], wr1[k + 1]);
    for (int k = 0; k < n; ++k) {
        bool found = false;
        for (int j = 0; j < n; ++j) found = found || (wr0[j] == wr1[k] && wi0[j] == wi1[k]);
        EXPECT_TRUE(found) << k;
    }
}

/* A cyclic permutation has all its eigenvalues on the unit circle with
 * equal moduli: the standard shifts stall on it and the exceptional shifts
 * must break the cycle. */
TEST(GeneralEigen, CyclicPermutationNeedsExceptionalShifts) {
    for (int n : {3, 4, 6}) {
        std::vector<float> a(n * n, 0.0f), wr(n), wi(n);
        for (int i = 0; i < n; ++i) a[((i + 1) % n) * n + i] = 1;
        ASSERT_EQ(take_message(rux_eigv(n, a.data(), wr.data(), wi.data(), 1)), "") << n;
        for (int k = 0; k < n; ++k) EXPECT_NEAR(std::hypot(wr[k], wi[k]), 1, 1e-5);
        EXPECT_NEAR(wr[0], 1, 1e-5);
    }
}

/* Each computed value pairs with a distinct nearest expected value. */
void expect_same_spectrum(const std::vector<float> &wr, const std::vector<float> &wi,
                          const std::vector<std::complex<double>> &expected, double tol) {
    int n = static_cast<int>(wr.size());
    std::vector<bool> used(n, false);
    for (int k = 0; k < n; ++k) {
        std::complex<double> z(wr[k], wi[k]);
        int best = -1;
        for (int j = 0; j < n; ++j)
            if (!used[j] && (best < 0 || std::abs(expected[j] - z) < std::abs(expected[best] - z)))
                best = j;
        used[best] = true;
        EXPECT_LT(std::abs(expected[best] - z), tol) << "n=" << n << " k=" << k;
    }
}

TEST(GeneralEigen, RandomMatricesMatchEigen) {
    /* (Eigen's general solver is too slow unoptimised for n = 200; that
     * size is covered by the known spectrum below.) */
    for (int n : {1, 2, 5, 50, 100}) {
        std::vector<float> a = latest::random_matrix(n, n, 200 + n);
        latest::RowMatrixXd M = latest::to_eigen(a, n, n);
        std::vector<float> wr(n), wi(n);
        ASSERT_EQ(take_message(rux_eigv(n, a.data(), wr.data(), wi.data(), 1)), "") << n;
        Eigen::EigenSolver<latest::RowMatrixXd> ref(M, false);
        std::vector<std::complex<double>> expected(ref.eigenvalues().data(),
                                                   ref.eigenvalues().data() + n);
        expect_same_spectrum(wr, wi, expected, 1e-5 * n * M.norm());
    }
}

/* Q T Q^T with a random orthogonal Q and a quasi-triangular T whose 1 x 1
 * and 2 x 2 diagonal blocks fix the eigenvalues. */
TEST(GeneralEigen, KnownSpectrumOfOrderTwoHundred) {
    const int n = 200;
    std::mt19937 gen(77);
    std::uniform_real_distribution<double> u(-1, 1);
    latest::RowMatrixXd T = latest::RowMatrixXd::Zero(n, n);
    std::vector<std::complex<double>> expected;
    /* A narrow band above the diagonal keeps the spectrum well conditioned. */
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < std::min(n, i + 4); ++j) T(i, j) = 0.3 * u(gen);
    for (int i = 0; i < n;) {
        double a = 3 * u(gen);
        if (i % 3 == 0 && i + 1 < n) { /* a +- i sqrt(b c) */
            double b = 1 + std::fabs(u(gen)), c = 1 + std::fabs(u(gen));
            T(i, i) = T(i + 1, i + 1) = a;
            T(i, i + 1) = b;
            T(i + 1, i) = -c;
            expected.emplace_back(a, std::sqrt(b * c));
            expected.emplace_back(a, -std::sqrt(b * c));
            i += 2;
        } else {
            T(i, i) = a;
            expected.emplace_back(a, 0);
            i += 1;
        }
    }
    latest::RowMatrixXd Q = latest::RowMatrixXd::Identity(n, n);
    for (int r = 0; r < 4; ++r) { /* a product of reflections */
        Eigen::VectorXd v(n);
        for (int i = 0; i < n; ++i) v(i) = u(gen);
        v.normalize();
        Q -= 2 * (Q * v) * v.transpose();
    }
    latest::RowMatrixXd M = Q * T * Q.transpose();
    std::vector<float> a(n * n), wr(n), wi(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a[i * n + j] = static_cast<float>(M(i, j));
    ASSERT_EQ(take_message(rux_eigv(n, a.data(), wr.data(), wi.data(), -1)), "");
    for (int k = 0; k + 1 < n; ++k) EXPECT_LE(wr[k], wr[k + 1]);
    expect_same_spectrum(wr, wi, expected, 1e-3);
}

TEST(GeneralEigen, NullOutputsAndHessenbergInput) {
    /* An upper triangular matrix is already Hessenberg. */
    float a[9] = {1, 5, 6, 0, -2, 7, 0, 0, 4};
    std::vector<float *> rows = {a, a + 3, a + 6};
    float wr[3], wi[3];
    ASSERT_EQ(take_message(rux_hqr(3, rows.data(), wr, wi)), "");
    std::vector<float> got(wr, wr + 3);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<float>{-2, 1, 4}));
    EXPECT_EQ(take_message(rux_eigv(3, a, nullptr, nullptr, 1)), "");
}

TEST(GeneralEigen, NaNInputReportsTooManyIterations) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int n : {1, 2, 3, 30}) {
        std::vector<float> a = latest::random_matrix(n, n, 9);
        a[n * n - 1] = nan;
        std::vector<float> wr(n, 42.0f), wi(n, 42.0f);
        EXPECT_EQ(take_message(rux_eigv(n, a.data(), wr.data(), wi.data(), 1)),
                  "too many QR-iterations!")
            << n;
        /* The values are copied out only on success. */
        EXPECT_EQ(wr[0], 42.0f);
    }
}

} // namespace
