/* The double singular value decomposition on 1-based arrays, its
 * workspace bookkeeping, and the bit-mask and vqueue print helpers. */
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "psom_fixture.h"

namespace {

using psomtest::PsomTest;

// Checks the decomposition by multiplying its factors back together, then the linear solver built
// on it, the rule that zeroes small singular values and the workspace that records the outcome.
// The last tests cover the hypotenuse helper and the two print helpers. Vectors and matrices made
// for the decomposition are indexed from 1, while the solver takes plain 0-based arrays.
class PsomSvd : public PsomTest {};

/* A = U diag(w) V^T for an m x n matrix given row-major. */
void expect_decomposition(int m, int n, const std::vector<double> &a) {
    // dsvdcmp() overwrites its input with U, so it works on a copy and a stays as the reference
    // for the product.
    std::vector<double> u(a);
    double **rows = convert_dmatrix(u.data(), 1, m, 1, n);
    double *w = rux_dvector(1, n);
    double **v = rux_dmatrix(1, n, 1, n);
    dsvdcmp(rows, m, n, w, v);
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= n; ++j) {
            double sum = 0;
            for (int k = 1; k <= n; ++k) sum += rows[i][k] * w[k] * v[j][k];
            // Maps 1-based indices to the row-major vector: with n = 3, row 2 column 1 is a[3].
            EXPECT_NEAR(sum, a[(i - 1) * n + j - 1], 1e-12) << m << "x" << n << " " << i << j;
        }
    for (int k = 1; k <= n; ++k) EXPECT_GE(w[k], 0);
    free_convert_dmatrix(rows, 1, m, 1, n);
    rux_free_dvector(w, 1);
    rux_free_dmatrix(v, 1, n, 1);
}

TEST_F(PsomSvd, DecomposesTallSquareAndWideMatrices) {
    expect_decomposition(4, 3, {1, 2, 3, -4, 5, 6, 7, 8, -9, 0.5, 0, 1});
    expect_decomposition(2, 2, {3, 1, 1, 3});
    expect_decomposition(2, 3, {1, 2, 3, 4, 5, 6});
}

TEST_F(PsomSvd, ZeroMatrixGivesZeroValuesAndZeroSolution) {
    // x starts at 7, so the zeros checked below must have been written by the solver.
    std::vector<double> a(6, 0.0), x(3, 7.0);
    const double b[] = {1, 2};
    EXPECT_EQ(solve_linsys0_dsvd(x.data(), 2, 3, a.data(), b, 1e-6), 0);
    for (double v : x) EXPECT_EQ(v, 0);
}

TEST_F(PsomSvd, SolvesAndZeroesSmallValues) {
    std::vector<double> a = {2, 1, 1, 3}, x(2);
    const double b[] = {3, 5};
    // 2 * 0.8 + 1.4 = 3 and 0.8 + 3 * 1.4 = 5.
    EXPECT_EQ(solve_linsys0_dsvd(x.data(), 2, 2, a.data(), b, 1e-6), 0);
    EXPECT_NEAR(x[0], 0.8, 1e-12);
    EXPECT_NEAR(x[1], 1.4, 1e-12);
    /* A singular system: the minimum-norm least-squares solution. */
    std::vector<double> s = {1, 1, 1, 1};
    // Both rows ask for x0 + x1, once as 3 and once as 5. Least squares settles on 4, and the
    // shortest vector with that sum is (2, 2).
    EXPECT_EQ(solve_linsys0_dsvd(x.data(), 2, 2, s.data(), b, 1e-6), 1);
    EXPECT_NEAR(x[0], 2, 1e-12);
    EXPECT_NEAR(x[1], 2, 1e-12);
}

TEST_F(PsomSvd, NotANumberEndsAfterThirtyIterationsWithAReport) {
    std::vector<double> a = {1, NAN, 2, 3};
    double **rows = convert_dmatrix(a.data(), 1, 2, 1, 2);
    double *w = rux_dvector(1, 2);
    double **v = rux_dmatrix(1, 2, 1, 2);
    dsvdcmp(rows, 2, 2, w, v);
    EXPECT_NE(diag().find("no convergence in 30 dsvdcmp iterations"), std::string::npos);
    free_convert_dmatrix(rows, 1, 2, 1, 2);
    rux_free_dvector(w, 1);
    rux_free_dmatrix(v, 1, 2, 1);
}

TEST_F(PsomSvd, ZeroingByThreshold) {
    // Element 0 is padding for the 1-based indexing; the three values start at w[1].
    double w[] = {0, 3, 1e-7, 2};
    EXPECT_EQ(dsvdZeroW(w, 1e-6, 3), 1);
    EXPECT_EQ(w[2], 0);
    double w2[] = {0, 3, 1e-7, 2};
    EXPECT_EQ(dsvdZeroW(w2, 0, 3), 0);

    std::vector<double> m(4);
    DsvdVars_t *ws = newDsvdVarsStruct(m.data(), 2, 2);
    EXPECT_EQ(checkDsvdVarsStruct(ws, m.data()), 1);
    EXPECT_EQ(checkDsvdVarsStruct(ws, nullptr), 0);
    // The limit is the threshold times the largest value, 0.5 * 4 = 2. A value of 2 stays and the
    // kept product is 4 * 2 = 8; 1.5 falls below it, leaving 6 for the full product and 4 for the
    // kept one.
    ws->threshold = 0.5;
    ws->w[1] = 4;
    ws->w[2] = 2; /* exactly at the limit: kept */
    EXPECT_EQ(dsvdZeroWbyStruct(ws, -1), 0);
    EXPECT_EQ(ws->detKept, 8);
    EXPECT_EQ(ws->wMax, 4);
    ws->w[2] = 1.5;
    EXPECT_EQ(dsvdZeroWbyStruct(ws, -1), 1);
    EXPECT_EQ(ws->detAll, 6);
    EXPECT_EQ(ws->detKept, 4);
    EXPECT_EQ(dsvdcmpByStruct(ws, -2.0), 0);
    EXPECT_EQ(ws->wMax, -1.0);
    EXPECT_EQ(ws->nZeroed, 1); /* kept from before */
    freeDsvdVarsStruct(ws);
}

TEST_F(PsomSvd, PythagorasWithoutOverflow) {
    EXPECT_EQ(dpythag(0, 0), 0);
    EXPECT_DOUBLE_EQ(dpythag(3, -4), 5);
    // Squaring 3e300 directly would exceed the range of a double.
    EXPECT_DOUBLE_EQ(dpythag(3e300, 4e300), 5e300);
}

TEST_F(PsomSvd, BitMasksAsText) {
    char buffer[70];
    struct Case {
        uint32_t bits;
        // Width 0 prints as many digits as the value needs, at least one; a positive width pads
        // with zeros and a negative one gives an empty text.
        int width;
        const char *text;
    } cases[] = {{5, 0, "101"},
                 {5, 8, "00000101"},
                 {0, 0, "0"},
                 {7, -1, ""},
                 {0x80000000u, 0, "10000000000000000000000000000000"}};
    for (const Case &c : cases) EXPECT_STREQ(tLong2Str(buffer, c.bits, c.width), c.text);
    EXPECT_STREQ(tLong2Str(nullptr, 5, 0), "101");
}

TEST_F(PsomSvd, QueuePrintListsTheBlocks) {
    unitptr u = primitive_unit(1, 1, 1, 1, ROOT);
    FILE *fp = tmpfile();
    EXPECT_EQ(fprintQueue(fp, u), 0);
    int small = 7;
    v_put(u, sizeof small, &small);
    EXPECT_EQ(fprintQueue(fp, u), 1);
    rewind(fp);
    char line[200];
    ASSERT_NE(fgets(line, sizeof line, fp), nullptr);
    // The first line in the file is the block's, so the call on the empty queue wrote nothing.
    EXPECT_EQ(std::string(line), std::string("#fprintQueue(") + u->name + ") [0] \n");
    fclose(fp);
}

} // namespace
