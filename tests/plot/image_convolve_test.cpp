/* Tests of 2D, separable and max convolution: computed areas, borders, refusals. */
#include <gtest/gtest.h>

#include <vector>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

using ruxtest::RuxTest;

// Checks convolution on a 5 by 4 image in which pixel (x, y) has index y * W + x. A kernel is
// given by its half size h and has 2 * h + 1 taps along that axis. The functions return 1 when
// they have run and 0 when they refuse, and outputs are often prefilled so that the tests see
// which pixels were written. The max passes share the signature of the plain row and column passes
// but keep the largest product instead of the sum.
class ImageConvolveTest : public RuxTest {
protected:
    /* A 5 x 4 image with distinct values. */
    static std::vector<float> image() {
        std::vector<float> v(20);
        for (int i = 0; i < 20; ++i) v[i] = static_cast<float>((i * 7) % 11 + i);
        return v;
    }
    static constexpr int W = 5, H = 4;
};

TEST_F(ImageConvolveTest, CentreOneKernelReproducesTheComputedAreaOnly) {
    const std::vector<float> src = image();
    const std::vector<float> kernel = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    // The image has no negative values, so -1 marks a pixel that was not written.
    std::vector<float> dst(20, -1);
    /* Region (1, 1) 2 x 1 widened by 1: columns 0 .. 3, rows 0 .. 2. */
    ASSERT_EQ(convolveR(src.data(), dst.data(), kernel.data(), W, H, 1, 1, 2, 1, 1, 1), 1);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool inside = x <= 3 && y <= 2;
            EXPECT_EQ(dst[y * W + x], inside ? src[y * W + x] : -1.0f) << x << "," << y;
        }
}

// With ones in both image and kernel, each result counts the taps that fell inside: 2 * 2 = 4 at a
// corner, 2 * 3 = 6 on an edge, 9 inside. The sum is not rescaled for the lost taps.
TEST_F(ImageConvolveTest, BorderTapsOutsideTheImageAreDropped) {
    const std::vector<float> src(20, 1.0f);
    const std::vector<float> box(9, 1.0f);
    std::vector<float> dst(20, -1);
    ASSERT_EQ(convolveSame(src.data(), dst.data(), box.data(), W, H, 1, 1), 1);
    EXPECT_EQ(dst[0], 4.0f);         /* corner */
    EXPECT_EQ(dst[2], 6.0f);         /* bottom border */
    EXPECT_EQ(dst[1 * W + 4], 6.0f); /* right border */
    EXPECT_EQ(dst[2 * W + 2], 9.0f); /* interior */
    EXPECT_EQ(dst[3 * W + 4], 4.0f); /* opposite corner */
}

TEST_F(ImageConvolveTest, SeparableEqualsTwoDWithTheOuterProductKernel) {
    const std::vector<float> src = image();
    // Neither kernel is symmetric, so a reversed or swapped axis in one of the two routes would
    // make the results differ.
    const std::vector<float> kx = {0.5f, -1.0f, 2.0f, 0.25f, 1.5f}; /* hx = 2 */
    const std::vector<float> ky = {1.0f, 3.0f, -0.5f};              /* hy = 1 */
    std::vector<float> k2(15);
    for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 5; ++dx) k2[dy * 5 + dx] = kx[dx] * ky[dy];
    std::vector<float> full(20), sep(20);
    ASSERT_EQ(convolveSame(src.data(), full.data(), k2.data(), W, H, 2, 1), 1);
    ASSERT_EQ(rux_convolve_separable(src.data(), sep.data(), kx.data(), ky.data(), W, H, 0, 0, W, H,
                                     2, 1),
              1);
    // The two routes add and multiply in a different order, so floats are compared with a
    // tolerance. The border agrees too, because the taps dropped there are whole rows and columns
    // of the kernel.
    for (int i = 0; i < 20; ++i) EXPECT_NEAR(sep[i], full[i], 1e-3) << i;
}

TEST_F(ImageConvolveTest, HalfSizeZeroCopiesTheRegion) {
    const std::vector<float> src = image();
    const float one = 1.0f;
    // The max passes can join this check because the image has no negative value, which they would
    // replace by 0.
    for (auto pass :
         {rux_convolve_rows, rux_convolve_cols, rux_max_convolve_rows, rux_max_convolve_cols}) {
        std::vector<float> dst(20, -1);
        ASSERT_EQ(pass(src.data(), dst.data(), &one, W, H, 1, 1, 2, 2, 0), 1);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
                EXPECT_EQ(dst[y * W + x], inside ? src[y * W + x] : -1.0f) << x << "," << y;
            }
    }
}

// A half size of 3 needs 7 taps against a width of 5, and a half size of 2 needs 5 against a
// height of 4. An image of width 0 is refused even for a single tap.
TEST_F(ImageConvolveTest, ImageSmallerThanTheKernelIsRefusedUntouched) {
    const std::vector<float> src = image();
    const std::vector<float> k(25, 1.0f);
    std::vector<float> dst(20, -1);
    const std::vector<float> untouched = dst;
    EXPECT_EQ(convolveR(src.data(), dst.data(), k.data(), W, H, 0, 0, W, H, 3, 0), 0);
    EXPECT_EQ(convolveR(src.data(), dst.data(), k.data(), W, H, 0, 0, W, H, 0, 2), 0);
    EXPECT_EQ(rux_convolve_rows(src.data(), dst.data(), k.data(), W, H, 0, 0, W, H, 3), 0);
    EXPECT_EQ(rux_convolve_cols(src.data(), dst.data(), k.data(), W, H, 0, 0, W, H, 2), 0);
    EXPECT_EQ(rux_max_convolve_rows(src.data(), dst.data(), k.data(), W, H, 0, 0, W, H, 3), 0);
    EXPECT_EQ(rux_convolve_cols(src.data(), dst.data(), k.data(), 0, H, 0, 0, W, H, 0), 0);
    /* The row pass would fit; the column kernel does not. */
    EXPECT_EQ(
        rux_convolve_separable(src.data(), dst.data(), k.data(), k.data(), W, H, 0, 0, W, H, 1, 2),
        0);
    EXPECT_EQ(dst, untouched);
}

TEST_F(ImageConvolveTest, MaxConvolutionOfANegativeImageIsZero) {
    std::vector<float> src(20, -3.0f);
    const std::vector<float> k = {1, 2, 1};
    // Starting from 5 shows that the zeros are written. The products -3 and -6 are below the 0 at
    // which the maximum starts.
    std::vector<float> dst(20, 5);
    ASSERT_EQ(rux_max_convolve_separable(src.data(), dst.data(), k.data(), k.data(), W, H, 0, 0, W,
                                         H, 1, 1),
              1);
    EXPECT_EQ(dst, std::vector<float>(20, 0.0f));
    /* And the largest product where some are positive. */
    src[2 * W + 2] = 4;
    // Only pixel (2, 2) is positive now. At (1, 2) it meets tap 2, giving 4 * 1, and at its own
    // place the centre tap, giving 4 * 2.
    ASSERT_EQ(rux_max_convolve_rows(src.data(), dst.data(), k.data(), W, H, 0, 0, W, H, 1), 1);
    EXPECT_EQ(dst[2 * W + 1], 4.0f); /* tap 2 (weight 1) */
    EXPECT_EQ(dst[2 * W + 2], 8.0f); /* centre tap (weight 2) */
}

} // namespace
