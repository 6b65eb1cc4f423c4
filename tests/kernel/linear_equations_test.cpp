/* Linear equations: LU decomposition and its storage, reuse, iterative
 * improvement, the precision switch, inverses and determinants. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "linear_algebra_testing.h"
#include "rux_all.h"

namespace {

using latest::RowMatrixXd;
using latest::take_message;

// Checks a single precision linear solver and matrix inverter against Eigen's double precision
// results and against the exact message texts for singular input. A matrix is passed row by row
// and overwritten with its LU decomposition; the index array and the sign d complete it. A later
// call with the reuse flag takes the same array and index back, so tests that still need the
// original matrix copy it before the first call. Solver calls also share a precision mode and a
// matrix kept for improvement, which is why the order of calls matters in some tests.
class LinearEquations : public ::testing::Test {
protected:
    // Runs even when a test stops at a failed ASSERT, so a test that called rux_double cannot
    // leave giDouble at 1 for the tests after it.
    void TearDown() override { rux_single(); }
};

TEST_F(LinearEquations, SingularInputsGiveTheirMessages) {
    struct Case {
        int n;
        std::vector<float> a;
        const char *message;
    } cases[] = {
        {2, {1, 2, 0, 0}, "vanishing matrix row!"},
        {3, {1, 2, 3, 0, 0, 0, 4, 5, 6}, "vanishing matrix row!"},
        /* equal rows: the last pivot vanishes */
        {2, {1, 2, 1, 2}, "singular matrix"},
        /* equal rows, then no pivot left in the middle column */
        {3, {1, 2, 3, 1, 2, 3, 0, 0, 1}, "singular matrix (pivot element zero)"},
        {3, {1, 2, 3, 2, 4, 6, 1, 1, 1}, "singular matrix"},
    };
    // The reference is not const because the solver works inside c.a; each row is therefore good
    // for one call.
    for (Case &c : cases) {
        std::vector<float> b(c.n, 1.0f), x(c.n);
        std::vector<int> index(c.n);
        float d = 0;
        EXPECT_EQ(
            take_message(rux_lineqs_1(c.n, c.a.data(), b.data(), x.data(), &d, index.data(), 0, 1)),
            c.message);
    }
}

/* The decomposition stays in place: with P the permutation of index,
 * L U = P A, where L is unit lower and U upper triangular. */
TEST_F(LinearEquations, DecompositionKeepsRowsInPlace) {
    const int n = 6;
    // lu is overwritten, while a stays as it was to build P A.
    std::vector<float> a = latest::random_matrix(n, n, 5), lu = a;
    std::vector<int> index(n);
    float d = 0;
    // Null for b and x asks for the decomposition alone.
    ASSERT_EQ(take_message(rux_lineqs_1(n, lu.data(), nullptr, nullptr, &d, index.data(), 0, 0)),
              "");
    // L starts as the identity because its unit diagonal is not stored; the stored diagonal
    // belongs to U.
    RowMatrixXd L = RowMatrixXd::Identity(n, n), U = RowMatrixXd::Zero(n, n), PA(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Rows are never moved in storage, so row i of the factors is found at row index[i].
            // With index[0] = 3 and n = 6, the first pivot row is lu[18] to lu[23].
            double v = lu[index[i] * n + j];
            (j < i ? L(i, j) : U(i, j)) = v;
            PA(i, j) = a[index[i] * n + j];
        }
    EXPECT_LT((L * U - PA).norm(), 1e-5);
    /* d is the sign of the permutation: det = d * product of pivots. */
    double det = d;
    // L has determinant 1, so only the diagonal of U and the sign d enter.
    for (int i = 0; i < n; ++i) det *= U(i, i);
    EXPECT_NEAR(det, latest::to_eigen(a, n, n).determinant(), 1e-5);
}

/* Random systems against Eigen's solution, up to n = 200 (beyond the
 * fixed scratch of 50). */
TEST_F(LinearEquations, RandomSystemsMatchEigen) {
    // 49, 50 and 51 lie on both sides of the scratch limit, and 1 is the smallest system.
    for (int n : {1, 2, 49, 50, 51, 200}) {
        for (int improve : {0, 1}) {
            // The seeds depend on n alone, so both values of improve meet the same system.
            std::vector<float> a = latest::random_matrix(n, n, 300 + n), a0 = a;
            std::vector<float> b = latest::random_matrix(n, 1, 400 + n), x(n);
            std::vector<int> index(n);
            float d = 0;
            ASSERT_EQ(take_message(rux_lineqs_1(n, a.data(), b.data(), x.data(), &d, index.data(),
                                                0, improve)),
                      "");
            RowMatrixXd A = latest::to_eigen(a0, n, n);
            Eigen::VectorXd B = latest::to_eigen(b, n, 1), X = latest::to_eigen(x, n, 1);
            Eigen::VectorXd ref = A.partialPivLu().solve(B);
            double rel = (X - ref).norm() / ref.norm();
            // The residual bound grows with n and with the norms of A and X, as rounding errors
            // do; a fixed bound would not suit both n = 1 and n = 200.
            EXPECT_LT((A * X - B).norm(), 1e-5 * n * A.norm() * X.norm()) << n;
            EXPECT_LT(rel, improve ? 1e-4 : 1e-3) << "n=" << n << " improve=" << improve;
        }
    }
}

/* One decomposition serves several right-hand sides; x may be b. */
TEST_F(LinearEquations, ReuseSolvesFurtherRightHandSides) {
    const int n = 8;
    std::vector<float> a = latest::random_matrix(n, n, 21), a0 = a;
    std::vector<int> index(n);
    float d = 0;
    // From here on a holds the factors, and the loop passes it on without restoring it.
    ASSERT_EQ(take_message(rux_lineqs(n, a.data(), nullptr, nullptr, &d, index.data(), 0)), "");
    RowMatrixXd A = latest::to_eigen(a0, n, n);
    for (unsigned seed : {1u, 2u, 3u}) {
        // x starts as a copy of b and is given as both right-hand side and result; b itself is
        // kept for the residual.
        std::vector<float> b = latest::random_matrix(n, 1, seed), x = b;
        // No decomposition can yield the sign 7, so finding it unchanged proves that d was not
        // written.
        float d2 = 7;
        ASSERT_EQ(take_message(rux_lineqs(n, a.data(), x.data(), x.data(), &d2, index.data(), 1)),
                  "");
        EXPECT_EQ(d2, 7); /* not decomposed again */
        Eigen::VectorXd B = latest::to_eigen(b, n, 1), X = latest::to_eigen(x, n, 1);
        EXPECT_LT((A * X - B).norm(), 1e-5) << seed;
    }
}

/* On an ill-conditioned system one step of improvement, accumulated in
 * double, brings the single precision solution closer. */
TEST_F(LinearEquations, ImprovementReducesTheError) {
    const int n = 5; /* Hilbert matrix, condition about 5e5 */
    std::vector<float> h(n * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) h[i * n + j] = 1.0f / (i + j + 1);
    // Taken from the rounded floats, so the reference solves the very system the solver is given
    // and not the ideal Hilbert system.
    RowMatrixXd H = latest::to_eigen(h, n, n);
    std::vector<float> b(n);
    Eigen::VectorXd B(n);
    // The assignment runs from right to left: b[i] takes the rounded sum and B(i) the same float
    // widened, so both solvers see equal right-hand sides. Row sums put the solution near all
    // ones.
    for (int i = 0; i < n; ++i) B(i) = b[i] = static_cast<float>(H.row(i).sum());
    Eigen::VectorXd exact = H.fullPivLu().solve(B);

    double error[2];
    for (int improve : {0, 1}) {
        std::vector<float> a = h, x(n);
        std::vector<int> index(n);
        float d;
        ASSERT_EQ(take_message(
                      rux_lineqs_1(n, a.data(), b.data(), x.data(), &d, index.data(), 0, improve)),
                  "");
        // The flag serves as index: error[0] is without improvement, error[1] with it.
        error[improve] = (latest::to_eigen(x, n, 1) - exact).norm();
    }
    EXPECT_LT(error[1], 0.5 * error[0]);
}

/* A decomposition without improvement retires the kept matrix, so that a
 * later improving solve with reuse cannot use a copy of another matrix. */
TEST_F(LinearEquations, ImprovementNeverUsesAnotherMatrixCopy) {
    const int n = 5;
    std::vector<float> other = latest::random_matrix(n, n, 1), a = latest::random_matrix(n, n, 2);
    std::vector<float> a0 = a, b = latest::random_matrix(n, 1, 3), x(n);
    std::vector<int> i1(n), i2(n);
    float d;
    ASSERT_EQ(take_message(rux_lineqs_1(n, other.data(), nullptr, nullptr, &d, i1.data(), 0, 1)),
              "");
    ASSERT_EQ(take_message(rux_lineqs_1(n, a.data(), nullptr, nullptr, &d, i2.data(), 0, 0)), "");
    // Were the copy of other still in use, the residual would be formed with the wrong matrix and
    // the correction would drive x away from the solution.
    ASSERT_EQ(take_message(rux_lineqs_1(n, a.data(), b.data(), x.data(), &d, i2.data(), 1, 1)), "");
    Eigen::VectorXd X = latest::to_eigen(x, n, 1), B = latest::to_eigen(b, n, 1);
    // a holds factors by now, so the check needs a0.
    EXPECT_LT((latest::to_eigen(a0, n, n) * X - B).norm(), 1e-5);
}

// A Hilbert matrix of order 9 is so ill-conditioned that single precision keeps hardly a correct
// digit, while double still keeps some. This makes a tenfold smaller error a modest demand.
TEST_F(LinearEquations, DoubleSwitchSolvesInDouble) {
    const int n = 9;
    std::vector<float> h(n * n), b(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) h[i * n + j] = 1.0f / (i + j + 1);
    RowMatrixXd H = latest::to_eigen(h, n, n);
    for (int i = 0; i < n; ++i) b[i] = static_cast<float>(H.row(i).sum());
    Eigen::VectorXd exact = H.fullPivLu().solve(latest::to_eigen(b, n, 1));

    double error[2];
    // Single precision has to come first, since the switch stays on once rux_double is called.
    for (int precise : {0, 1}) {
        if (precise) rux_double();
        EXPECT_EQ(giDouble, precise);
        std::vector<float> a = h, x(n);
        std::vector<int> index(n);
        float d = 0;
        ASSERT_EQ(take_message(rux_lineqs(n, a.data(), b.data(), x.data(), &d, index.data(), 0)),
                  "");
        EXPECT_EQ(std::fabs(d), 1);
        error[precise] = (latest::to_eigen(x, n, 1) - exact).norm();
        /* The decomposition comes back to A for reuse in either mode. */
        std::vector<float> y(n);
        ASSERT_EQ(take_message(rux_lineqs1(n, a.data(), b.data(), y.data(), &d, index.data(), 1)),
                  "");
    }
    EXPECT_LT(error[1], 0.1 * error[0]);
    rux_single();
    EXPECT_EQ(giDouble, 0);

    // Switched on again so that the singular case also runs in double; its message must be the
    // same as in single precision.
    rux_double();
    float singular[4] = {1, 2, 2, 4}, x[2], one[2] = {1, 1};
    int index[2];
    float d;
    EXPECT_EQ(take_message(rux_lineqs(2, singular, one, x, &d, index, 0)), "singular matrix");
}

TEST_F(LinearEquations, PrecisionConversions) {
    // These values are exact in binary, so the round trip can be compared for equality.
    const float f[3] = {1.5f, -2.0f, 3.25f};
    // A null target makes the function allocate the result, which the caller releases with free; a
    // given target is filled and returned.
    double *d = rux_ftod(3, f, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d[2], 3.25);
    float back[3];
    EXPECT_EQ(rux_dtof(3, d, back), back);
    EXPECT_EQ(std::vector<float>(back, back + 3), std::vector<float>(f, f + 3));
    std::free(d);
    // The largest float is about 3.4e38, so both values must become infinities with their signs
    // kept.
    const double big[2] = {1e300, -1e300};
    float *out = rux_dtof(2, big, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[0], std::numeric_limits<float>::infinity());
    EXPECT_EQ(out[1], -std::numeric_limits<float>::infinity());
    std::free(out);
}

TEST_F(LinearEquations, InverseOfDiagonalWithDeterminant) {
    const float a[4] = {2, 0, 0, 4};
    float inv[4];
    // The determinant is 2 * 4 = 8. Powers of two have exact reciprocals, so no tolerance is
    // needed.
    EXPECT_EQ(invert_matrix0(2, a, inv), 8);
    EXPECT_EQ(std::vector<float>(inv, inv + 4), (std::vector<float>{0.5f, 0, 0, 0.25f}));
}

TEST_F(LinearEquations, RandomInversesMatchEigen) {
    for (int n : {3, 50, 120}) {
        std::vector<float> a = latest::random_matrix(n, n, 500 + n), inv(n * n);
        RowMatrixXd A = latest::to_eigen(a, n, n);
        float det = 0;
        ASSERT_EQ(take_message(invert_matrix1(n, a.data(), inv.data(), &det)), "") << n;
        RowMatrixXd I = latest::to_eigen(inv, n, n);
        EXPECT_LT((A * I - RowMatrixXd::Identity(n, n)).norm(), 1e-5 * n * I.norm()) << n;
        double ref = A.determinant();
        // det is a float and can overflow where the double ref does not. Below 1e30 the ratio is
        // compared, because an absolute bound would mean nothing at such sizes.
        if (std::fabs(ref) < 1e30) {
            EXPECT_NEAR(det / ref, 1, 1e-3) << n;
        } else { /* beyond the float range */
            EXPECT_TRUE(std::isinf(det)) << n;
        }
    }
    /* In place: A and its inverse may share the array. */
    float m[4] = {1, 2, 3, 4};
    // The determinant is 1 * 4 - 2 * 3 = -2, and the inverse is {4, -2, -3, 1} / -2 = {-2, 1, 1.5,
    // -0.5}.
    EXPECT_FLOAT_EQ(invert_matrix0(2, m, m), -2);
    EXPECT_NEAR(m[0], -2, 1e-6);
    EXPECT_NEAR(m[1], 1, 1e-6);
    EXPECT_NEAR(m[2], 1.5, 1e-6);
    EXPECT_NEAR(m[3], -0.5, 1e-6);
}

TEST_F(LinearEquations, SingularInverseGivesZeroDeterminant) {
    const float a[4] = {1, 2, 2, 4};
    // 9 and 5 are markers: inv must keep its marker, whereas det must be overwritten with 0.
    float inv[4] = {9, 9, 9, 9}, det = 5;
    EXPECT_EQ(take_message(invert_matrix1(2, a, inv, &det)), "singular matrix");
    EXPECT_EQ(det, 0);
    EXPECT_EQ(inv[0], 9); /* left as it was */
    EXPECT_EQ(invert_matrix0(2, a, inv), 0);
}

} // namespace
