/* Index-offset vectors and matrices: bounds, zeroing, views and failure reports. */
#include "diag_capture.h"
#include "rux_all.h"

namespace {

using IndexArrays = ruxtest::RuxTest;

// Both bounds are inclusive, so 1 to 3 is three elements and v[0] is not one of them. The returned
// pointer is shifted by the low bound, which is why the free call must be given the same low bound
// to find the start of the block.
TEST_F(IndexArrays, VectorsAreValidFromLowToHigh) {
    float *v = rux_vector(1, 3);
    ASSERT_NE(v, nullptr);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(v[i], 0.0f);
    v[1] = 1.0f;
    v[3] = 3.0f;
    rux_free_vector(v, 1);

    double *d = rux_dvector(-2, 2);
    ASSERT_NE(d, nullptr);
    for (int i = -2; i <= 2; ++i) EXPECT_EQ(d[i], 0.0);
    d[-2] = d[2] = 1.0;
    rux_free_dvector(d, -2);

    int *n = rux_ivector(5, 5);
    ASSERT_NE(n, nullptr);
    n[5] = 7;
    EXPECT_EQ(n[5], 7);
    rux_free_ivector(n, 5);
    EXPECT_EQ(diag(), "");
}

TEST_F(IndexArrays, MatricesHaveOffsetRowsAndColumns) {
    float **m = rux_matrix(1, 2, 1, 3);
    ASSERT_NE(m, nullptr);
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(m[i][j], 0.0f);
    m[2][3] = 5.0f;
    // The free call takes both row bounds but only the low column bound.
    rux_free_matrix(m, 1, 2, 1);

    double **d = rux_dmatrix(-1, 1, 0, 2);
    int **n = rux_imatrix(0, 3, -3, -1);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(n, nullptr);
    for (int i = -1; i <= 1; ++i)
        for (int j = 0; j <= 2; ++j) d[i][j] = i * 10 + j;
    for (int i = 0; i <= 3; ++i)
        for (int j = -3; j <= -1; ++j) n[i][j] = i * 10 + j;
    // The cells hold i * 10 + j, so row -1, column 2 is -10 + 2 and row 3, column -3 is 30 - 3.
    EXPECT_EQ(d[-1][2], -8.0);
    EXPECT_EQ(n[3][-3], 27);
    rux_free_dmatrix(d, -1, 1, 0);
    rux_free_imatrix(n, 0, 3, -3);
}

TEST_F(IndexArrays, ConvertMatrixViewsARowMajorArray) {
    float a[6] = {1, 2, 3, 4, 5, 6};
    float **m = rux_convert_matrix(a, 1, 2, 1, 3);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m[1][1], 1.0f);
    EXPECT_EQ(m[1][3], 3.0f);
    EXPECT_EQ(m[2][1], 4.0f);
    EXPECT_EQ(m[2][3], 6.0f);
    m[2][2] = 50.0f;
    // Row 2, column 2 is element (2 - 1) * 3 + (2 - 1) = 4 of the array; the view shares its
    // storage.
    EXPECT_EQ(a[4], 50.0f);
    // Must release the row pointers only: the numbers are in a local array that was never
    // allocated.
    rux_free_convert_matrix(m, 1);
}

TEST_F(IndexArrays, SubmatrixRenumbersPartOfAMatrix) {
    float **m = rux_matrix(1, 4, 1, 4);
    ASSERT_NE(m, nullptr);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) m[i][j] = static_cast<float>(10 * i + j);
    // Rows 2 to 3 and columns 2 to 4 are renumbered from 0, so s[i][j] is m[i + 2][j + 2] and
    // s[1][2] is m[3][4], or 34.
    float **s = rux_submatrix(m, 2, 3, 2, 4, 0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s[0][0], 22.0f);
    EXPECT_EQ(s[1][2], 34.0f);
    s[1][0] = -1.0f;
    EXPECT_EQ(m[3][2], -1.0f);
    // The view goes first because its rows point into m, which still owns the cells.
    rux_free_submatrix(s, 0);
    rux_free_matrix(m, 1, 4, 1);
}

TEST_F(IndexArrays, EmptyRangesAreReportedAsAllocationFailures) {
    EXPECT_EQ(rux_vector(3, 1), nullptr);
    EXPECT_EQ(diag(), "Warning in line #0 of file --- (routine vector):\nallocation failure!\n");
    EXPECT_EQ(WARNINGS_FOUND, 1);
    clear_diag();
    // Rows 1 to 2 are fine but columns 5 to 4 are empty, hence failure 2; the dmatrix call below
    // already fails on its row range and reports failure 1.
    EXPECT_EQ(rux_matrix(1, 2, 5, 4), nullptr); /* rows cannot be made */
    EXPECT_EQ(diag(), "Warning in line #0 of file --- (routine matrix):\nallocation failure 2!\n");
    clear_diag();
    EXPECT_EQ(rux_ivector(0, -1), nullptr);
    EXPECT_EQ(diag(), "allocation failure in ivector()\n");
    clear_diag();
    EXPECT_EQ(rux_dmatrix(2, 1, 0, 0), nullptr);
    EXPECT_EQ(diag(), "allocation failure 1 in dmatrix()\n");
    // The ivector and dmatrix failures count as errors, the vector and matrix ones as warnings.
    // clear_diag empties the text but leaves this count standing.
    EXPECT_EQ(ERRORS_FOUND, 2);
    rux_free_vector(nullptr, 1);
    rux_free_matrix(nullptr, 1, 2, 1);
}

} // namespace
