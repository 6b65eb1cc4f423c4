/* Tests of combining images at an offset, zero-padded sub-regions and RGB splitting. */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

using ruxtest::RuxTest;

// Runs small images with hand-worked results through the combining, sub-region and RGB functions.
// Output buffers mostly start with a value that the expected result does not hold, so a pixel left
// unwritten shows up as a mismatch. Combining moves the second image over the first, whereas a
// sub-region moves a window over its source, so the two kinds of offset read differently. Messages
// are checked through diag(), which must stay empty for legal modes.
class ImageCombineTest : public RuxTest {};

// a and b are the single pixels of the two images; expected is what the mode makes of them with
// the given weight.
struct ModeCase {
    int mode;
    float a, b, weight, expected;
};

// With a = 10, b = 4 and weight 2 the weighted b is 8: mode 1 gives 8, mode 2 gives 10 + 8 = 18,
// mode 3 gives 10 * 8 = 80 and mode -2 gives 10 - 8 = 2. Modes 4 and -4 are the larger and the
// smaller of a and the unweighted b. Modes 5 and -5 keep a or give 0, depending on the side of the
// threshold a lies on. Mode 0 is 255 - 10 = 245.
TEST_F(ImageCombineTest, EveryModeOnOnePixel) {
    const ModeCase cases[] = {
        {-6, 10, 4, 2, 0}, {-5, 10, 4, 2, 0}, {-5, 5, 4, 2, 5},   {-4, 10, 4, 2, 4},
        {-4, 3, 4, 2, 3},  {-2, 10, 4, 2, 2}, {0, 10, 4, 2, 245}, {1, 10, 4, 2, 8},
        {2, 10, 4, 2, 18}, {3, 10, 4, 2, 80}, {4, 10, 4, 2, 10},  {4, 3, 4, 2, 4},
        {5, 10, 4, 2, 10}, {5, 5, 4, 2, 0},   {6, 10, 4, 2, 255},
    };
    for (const ModeCase &c : cases) {
        float out = -99;
        combine_images1(&c.a, 1, 1, &c.b, 1, 1, &out, 0, 0, c.weight, c.mode);
        EXPECT_EQ(out, c.expected) << "mode " << c.mode << " A " << c.a;
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(ImageCombineTest, IllegalModeKeepsAAndIsReportedOncePerCall) {
    // -3 and -1 are gaps between the legal modes, 7 and -7 lie just past the ends.
    for (int mode : {-3, -1, 7, -7}) {
        clear_diag();
        const std::vector<float> a = {1, 2, 3, 4};
        const std::vector<float> b = {9, 9, 9, 9};
        std::vector<float> out(4, -1);
        combine_images(a.data(), 2, 2, b.data(), 2, 2, out.data(), 0, 0, mode);
        EXPECT_EQ(out, a) << mode;
        const std::string text = "error in when creating unit combine: illegal mode!\n";
        // Equality with one copy of the text proves a single report for four pixels; it needs the
        // clear_diag at the top of the loop.
        EXPECT_EQ(diag(), text) << mode;
    }
}

/* a is 4 x 3 holding 0 .. 11, b is 2 x 2 holding 100 .. 103. */
struct PlaceCase {
    // Pixel (i, j) of b lands on index (xoff + i) + 4 * (yoff + j) of a. With offset (1, 1) its
    // last pixel, 103, goes to 2 + 4 * 2 = 10.
    int xoff, yoff;
    std::vector<std::pair<int, float>> changed; /* index of a, value from b */
};

TEST_F(ImageCombineTest, CopyTouchesOnlyTheOverlap) {
    std::vector<float> a(12);
    std::iota(a.begin(), a.end(), 0.0f);
    const std::vector<float> b = {100, 101, 102, 103};
    const PlaceCase cases[] = {
        {1, 1, {{5, 100}, {6, 101}, {9, 102}, {10, 103}}},
        {3, 2, {{11, 100}}},
        {-1, -1, {{0, 103}}},
        {4, 0, {}},
        {0, -2, {}},
        {-2000000000, 2000000000, {}},
    };
    for (const PlaceCase &c : cases) {
        // Outside the overlap the output must hold a's values, not the -1 it starts with.
        std::vector<float> expected = a;
        for (auto [i, v] : c.changed) expected[i] = v;
        std::vector<float> out(12, -1);
        combine_images(a.data(), 4, 3, b.data(), 2, 2, out.data(), c.xoff, c.yoff, 1);
        EXPECT_EQ(out, expected) << c.xoff << "," << c.yoff;
        /* The same through the pixel path (weight not 1), and in place. */
        std::vector<float> in_place = a;
        combine_images1(in_place.data(), 4, 3, b.data(), 2, 2, in_place.data(), c.xoff, c.yoff,
                        2.0f, 1);
        // Mode 1 with weight 2 writes 2 * b, so index 5 expects 200 instead of 100 in the first
        // case.
        for (auto [i, v] : c.changed) expected[i] = 2 * v;
        EXPECT_EQ(in_place, expected) << c.xoff << "," << c.yoff;
    }
}

// Conversion drops the fraction towards zero, so -3.9 becomes -3. The byte variant then keeps the
// low 8 bits: -3 gives 253 and 300 gives 300 - 256 = 44. Column 0 lies outside b and keeps its 7.
TEST_F(ImageCombineTest, IntAndByteVariantsTruncateAndKeepLowBits) {
    const std::vector<float> b = {3.9f, -3.9f, 300.7f, -1.5f};
    const std::vector<int> ia = {7, 7, 7, 7, 7, 7};
    std::vector<int> iout(6);
    combine_int_images(ia.data(), 3, 2, b.data(), 2, 2, iout.data(), 1, 0);
    EXPECT_EQ(iout, (std::vector<int>{7, 3, -3, 7, 300, -1}));

    const std::vector<unsigned char> ba = {7, 7, 7, 7, 7, 7};
    std::vector<unsigned char> bout(6);
    combine_byte_images(ba.data(), 3, 2, b.data(), 2, 2, bout.data(), 1, 0);
    EXPECT_EQ(bout, (std::vector<unsigned char>{7, 3, 253, 7, 44, 255}));
}

struct RegionCase {
    // The region is dw by dh, and its pixel (x, y) reads the source at (x + xoff, y + yoff). An
    // offset of -1 therefore puts a zero column before 1 2.
    int dw, dh, xoff, yoff;
    std::vector<float> expected;
};

TEST_F(ImageCombineTest, SubRegionIsZeroPaddedOutsideTheSource) {
    /* Source 3 x 2: row 0 is 1 2 3, row 1 is 4 5 6. */
    const std::vector<float> fsrc = {1, 2, 3, 4, 5, 6};
    const std::vector<int> isrc = {1, 2, 3, 4, 5, 6};
    const std::vector<unsigned char> bsrc = {1, 2, 3, 4, 5, 6};
    const RegionCase cases[] = {
        {2, 2, 1, 0, {2, 3, 5, 6}},
        {2, 2, 2, 1, {6, 0, 0, 0}},
        {3, 2, -1, 0, {0, 1, 2, 0, 4, 5}},
        {2, 3, 0, -1, {0, 0, 1, 2, 4, 5}},
        {2, 2, 5, 5, {0, 0, 0, 0}},
        {2, 2, -2, 0, {0, 0, 0, 0}},
        {5, 4, -1, -1, {0, 0, 0, 0, 0, 0, 1, 2, 3, 0, 0, 4, 5, 6, 0, 0, 0, 0, 0, 0}},
    };
    for (const RegionCase &c : cases) {
        const size_t n = c.expected.size();
        // The three variants write floats whatever the source type, so one expected list serves
        // them. The 7 occurs in no list, so padding must really be written as 0.
        std::vector<float> f(n, 7), i(n, 7), b(n, 7);
        get_subregion(fsrc.data(), 3, 2, f.data(), c.dw, c.dh, c.xoff, c.yoff);
        get_subregion_to_int(isrc.data(), 3, 2, i.data(), c.dw, c.dh, c.xoff, c.yoff);
        get_subregion_to_bytes(bsrc.data(), 3, 2, b.data(), c.dw, c.dh, c.xoff, c.yoff);
        EXPECT_EQ(f, c.expected) << c.xoff << "," << c.yoff;
        EXPECT_EQ(i, c.expected) << c.xoff << "," << c.yoff;
        EXPECT_EQ(b, c.expected) << c.xoff << "," << c.yoff;
    }
    std::vector<float> kept(4, 7);
    get_subregion_1(fsrc.data(), 3, 3, 2, kept.data(), 2, 2, 0, 0);
    EXPECT_EQ(kept, std::vector<float>(4, 7));
    EXPECT_EQ(diag(), "get_subregion_1: illegal source kind 3 (0 byte, 1 int, 2 float)\n");
    // 255 must come out as 255, not as the -1 a signed byte would give.
    const unsigned char bright = 255;
    float one = 0;
    get_subregion_to_bytes(&bright, 1, 1, &one, 1, 1, 0, 0);
    EXPECT_EQ(one, 255.0f);
}

TEST_F(ImageCombineTest, RgbSplitAndMergeKeepTheOrder) {
    const std::vector<float> frgb = {1, 2, 3, 4, 5, 6};
    std::vector<float> fr(2), fg(2), fb(2), fback(6);
    rux_rgb_fsplit(2, frgb.data(), fr.data(), fg.data(), fb.data());
    EXPECT_EQ(fr, (std::vector<float>{1, 4}));
    EXPECT_EQ(fg, (std::vector<float>{2, 5}));
    EXPECT_EQ(fb, (std::vector<float>{3, 6}));
    rux_rgb_fmerge(2, fback.data(), fr.data(), fg.data(), fb.data());
    EXPECT_EQ(fback, frgb);

    // The values outside 0 .. 255 must survive, so the int versions may not clamp.
    const std::vector<int> irgb = {-1, 2, 3, 400, 5, 6};
    std::vector<int> ir(2), ig(2), ib(2), iback(6);
    rux_rgb_isplit(2, irgb.data(), ir.data(), ig.data(), ib.data());
    EXPECT_EQ(ir, (std::vector<int>{-1, 400}));
    rux_rgb_imerge(2, iback.data(), ir.data(), ig.data(), ib.data());
    EXPECT_EQ(iback, irgb);

    const std::vector<unsigned char> brgb = {9, 8, 7, 6, 5, 255};
    std::vector<unsigned char> br(2), bg(2), bb(2), bback(6);
    rux_rgb_split(2, brgb.data(), br.data(), bg.data(), bb.data());
    EXPECT_EQ(bb, (std::vector<unsigned char>{7, 255}));
    rux_rgb_merge(2, bback.data(), br.data(), bg.data(), bb.data());
    EXPECT_EQ(bback, brgb);
}

} // namespace
