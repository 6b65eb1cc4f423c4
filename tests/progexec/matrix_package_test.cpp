/* The package "matrix": eigenvalues of symmetric and general matrices and the eigenvectors of symmetric ones against Eigen, the correlation matrix of vectors, results handed back with their counts, and the refusals. */
#include <eigen3/Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <random>

#include "math_script_fixture.h"

namespace {

using mathtest::Call;
using mathtest::MathScripts;
using mathtest::Thrown;

using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

/* The array an entry returned, with the count it stored; freed here. */
std::vector<float> result(void *block, const int *dims) {
    // The count is read from dims[-1] inside this function, and so after the entry has stored it,
    // although the entry is called in the same argument list. The values are copied before the
    // block is freed, so a returned block may pass through here once.
    auto *f = static_cast<float *>(block);
    std::vector<float> out(f, f + dims[-1]);
    std::free(block);
    return out;
}

// A fixed seed repeats the same matrix in each run. For a symmetric one the upper triangle is
// copied onto the lower, so both halves agree to the last bit.
std::vector<float> random_matrix(int n, unsigned seed, bool symmetric) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1, 1);
    std::vector<float> a(static_cast<size_t>(n) * n);
    for (float &v : a) v = dist(gen);
    if (symmetric)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < i; ++j) a[i * n + j] = a[j * n + i];
    return a;
}

Matrix to_eigen(const std::vector<float> &a, int n) {
    Matrix m(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) m(i, j) = a[i * n + j];
    return m;
}

// The values of eigval are sorted before the comparison, so their order is left open; those of
// diag are compared as they come and have to be ascending, like Eigen's. diag overwrites its
// matrix with the eigenvectors, hence the copy in work, while a stays the matrix for the check.
TEST_F(MathScripts, SymmetricEigenvaluesAndVectorsMatchEigen) {
    std::vector<float> m = {2, 1, 1, 2};
    Call c;
    c.a(m);
    std::vector<float> values = result(__eigval(c.dims(), c.argv()), c.dims());
    std::sort(values.begin(), values.end());
    ASSERT_EQ(values.size(), 2u);
    EXPECT_NEAR(values[0], 1, 1e-6);
    EXPECT_NEAR(values[1], 3, 1e-6);
    EXPECT_EQ(m, (std::vector<float>{2, 1, 1, 2})) << "eigval leaves its matrix";

    const int n = 7;
    std::vector<float> a = random_matrix(n, 5, true), work = a;
    const Eigen::SelfAdjointEigenSolver<Matrix> reference(to_eigen(a, n));
    Call e, d;
    e.a(a);
    d.a(work);
    values = result(__eigval(e.dims(), e.argv()), e.dims());
    const std::vector<float> ascending = result(__diag(d.dims(), d.argv()), d.dims());
    std::sort(values.begin(), values.end());
    ASSERT_EQ(ascending.size(), static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(values[k], reference.eigenvalues()(k), 1e-5) << k;
        EXPECT_NEAR(ascending[k], reference.eigenvalues()(k), 1e-5) << k;
        /* row k of the overwritten matrix: A v = lambda v, |v| = 1 */
        Eigen::VectorXd v(n);
        for (int i = 0; i < n; ++i) v(i) = work[k * n + i];
        EXPECT_NEAR(v.norm(), 1, 1e-5);
        // An eigenvector is fixed only up to its sign, so the equation is tested instead of
        // comparing the vector with Eigen's.
        EXPECT_LT((to_eigen(a, n) * v - ascending[k] * v).norm(), 1e-5) << k;
    }
}

// eigval runs before diag, which replaces m by its eigenvectors. autocorr(d, 2, c) takes the
// vectors (1, 2) and (3, 4), whose mean is (2, 3). far has 3 elements, less than one vector of 4:
// the first four centre elements become 0 and the fifth keeps its 9.
TEST_F(MathScripts, ScriptsDiagonaliseInPlaceAndCorrelateWithACentre) {
    ASSERT_TRUE(
        run("float m[4] = {2, 1, 1, 2}, g[4] = {0, -1, 1, 0}; "
            "float d[4] = {1, 2, 3, 4}, c[2], far[3] = {1, 2, 3}, c2[5] = {9, 9, 9, 9, 9}; "
            "float *e, e0, e1; e = eigval(m); e0 = e[0]; e1 = e[1]; "
            "diag(m); eigval2(g); autocorr(d, 2, c); autocorr(far, 4, c2);"))
        << error_text();
    EXPECT_EQ(prog->status, 0) << rux_prog_errtext();
    /* a pointer takes over the returned array */
    EXPECT_NEAR(std::min(value("e0"), value("e1")), 1, 1e-5);
    EXPECT_NEAR(std::max(value("e0"), value("e1")), 3, 1e-5);
    const std::vector<float> m = floats("m");
    const float s = std::sqrt(0.5f);
    // The sign of a row is open, so the test takes the size 1/sqrt(2) and the relation between the
    // row's two elements.
    EXPECT_NEAR(std::fabs(m[0]), s, 1e-6);
    EXPECT_NEAR(m[0] + m[1], 0, 1e-6) << "row 0 belongs to 1: along (1, -1)";
    EXPECT_NEAR(m[2] - m[3], 0, 1e-6) << "row 1 belongs to 3: along (1, 1)";
    EXPECT_EQ(floats("c"), (std::vector<float>{2, 3}));
    EXPECT_EQ(floats("c2"), (std::vector<float>{0, 0, 0, 0, 9})) << "no whole vector: zero centre";
}

// For n eigenvalues the result has 2n floats: the n real parts, then the n imaginary parts. The
// rotation has the pair i and -i, hence real parts 0 and 0 and imaginary parts 1 and -1, accepted
// in either order.
TEST_F(MathScripts, GeneralEigenvaluesComeRealPartsFirstByDescendingRealPart) {
    std::vector<float> rotation = {0, -1, 1, 0};
    Call c;
    c.a(rotation);
    const std::vector<float> w = result(__eigval2(c.dims(), c.argv()), c.dims());
    ASSERT_EQ(w.size(), 4u);
    EXPECT_NEAR(w[0], 0, 1e-6);
    EXPECT_NEAR(w[1], 0, 1e-6);
    EXPECT_NEAR(std::max(w[2], w[3]), 1, 1e-6);
    EXPECT_NEAR(std::min(w[2], w[3]), -1, 1e-6);

    const int n = 6;
    std::vector<float> a = random_matrix(n, 9, false);
    // The argument false skips the eigenvectors, which are not needed here.
    Eigen::EigenSolver<Matrix> reference(to_eigen(a, n), false);
    std::vector<std::complex<double>> want(reference.eigenvalues().data(),
                                           reference.eigenvalues().data() + n);
    Call g;
    g.a(a);
    const std::vector<float> got = result(__eigval2(g.dims(), g.argv()), g.dims());
    ASSERT_EQ(got.size(), 2u * n);
    for (int k = 0; k < n; ++k) {
        if (k > 0) {
            EXPECT_GE(got[k - 1], got[k]) << "descending real parts";
        }
        const std::complex<double> z(got[k], got[n + k]);
        // Eigen does not sort these eigenvalues, so a result is matched with the nearest reference
        // value.
        double nearest = 1e9;
        for (const auto &r : want) nearest = std::min(nearest, std::abs(r - z));
        EXPECT_LT(nearest, 1e-4) << k;
    }
}

// With a null centre the result is the mean of the products of two components; with a centre array
// the mean vector is subtracted first and written into that array. Both divide by N = 8, not by N
// - 1.
TEST_F(MathScripts, AutocorrelationMatchesEigenWithAndWithoutCentre) {
    const int stride = 3, N = 8;
    std::vector<float> data = random_matrix(5, 3, false);
    // The 25 random values are cut to the 24 that 8 vectors of 3 need.
    data.resize(stride * N);
    Matrix x(N, stride);
    for (int k = 0; k < N; ++k)
        for (int i = 0; i < stride; ++i) x(k, i) = data[k * stride + i];
    const Matrix plain = x.transpose() * x / N;
    const Eigen::RowVectorXd mean = x.colwise().mean();
    const Matrix centred = x.rowwise() - mean;
    const Matrix cov = centred.transpose() * centred / N;
    std::vector<float> none, centre(stride + 1, 7.0f);
    Call a, b;
    a.a(data).i(stride).a(none);
    b.a(data).i(stride).a(centre);
    const std::vector<float> r = result(__autocorr(a.dims(), a.argv()), a.dims());
    const std::vector<float> rc = result(__autocorr(b.dims(), b.argv()), b.dims());
    ASSERT_EQ(r.size(), 9u);
    for (int i = 0; i < stride; ++i) {
        EXPECT_NEAR(centre[i], mean(i), 1e-6);
        for (int j = 0; j < stride; ++j) {
            EXPECT_NEAR(r[i * stride + j], plain(i, j), 1e-6);
            EXPECT_NEAR(rc[i * stride + j], cov(i, j), 1e-6);
        }
    }
    EXPECT_EQ(centre[stride], 7) << "only stride elements of the centre";
}

TEST_F(MathScripts, MatrixRefusals) {
    std::vector<float> three = {1, 2, 3}, empty, nan_matrix = {1, NAN, NAN, 1}, one = {1};
    // The Call sits behind a shared pointer copied into the function object, because this helper
    // returns before the entry runs. The matrix is held by address, so the vector must outlive the
    // call and keep its size.
    const auto refused = [&](void *(*entry)(int *, void **), std::vector<float> &m) {
        auto c = std::make_shared<Call>();
        c->a(m);
        return std::function<void()>([entry, c] {
            void *r = entry(c->dims(), c->argv());
            std::free(r);
            EXPECT_EQ(c->dims()[-1], 0);
        });
    };
    const auto corr = [&](int stride, std::vector<float> &centre) {
        auto c = std::make_shared<Call>();
        c->a(three).i(stride).a(centre);
        return std::function<void()>([c] { std::free(__autocorr(c->dims(), c->argv())); });
    };
    // 3 is no square number, and an empty matrix is refused as well. diag reports under the name
    // eigval. corr(2, one) offers a centre of 1 element where a stride of 2 needs 2.
    const struct {
        std::function<void()> call;
        const char *type, *text;
    } cases[] = {
        {refused(__eigval, three), "badarg", "eigval(): arg1 (dim=3) is not square matrix!"},
        {refused(__diag, empty), "badarg", "eigval(): arg1 (dim=0) is not square matrix!"},
        {refused(__eigval2, three), "badarg", "eigval2(): arg1 (dim=3) is not square matrix!"},
        {refused(__eigval, nan_matrix), "badop", "eigval(): did not converge for eigenvalue #2!\n"},
        {corr(0, empty), "badarg:value", "autocorr() arg #2 (0) not positive!\n"},
        {corr(2, one), "badarg:dim", "autocorr() dim of arg #3 (1) too small!\n"},
    };
    for (const auto &c : cases) {
        const Thrown t = thrown(c.call);
        EXPECT_EQ(t.type, c.type) << c.text;
        EXPECT_EQ(t.text, c.text);
    }
    /* a 1 x 1 matrix is its own eigenvalue */
    Call single;
    single.a(one);
    EXPECT_EQ(result(__eigval(single.dims(), single.argv()), single.dims()), std::vector<float>{1});
}

} // namespace
