/* Tests of extraction masks: selection, skips, the end mark, one-hot groups, counts and malformed masks. */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "diag_capture.h"
#include "prog_builder.h"

namespace {

using ExtractionMasks = ruxtest::RuxTest;

// Copies the first n_dest entries, leaving out the -1 that ends the list.
std::vector<int> sources(const rux_extract_t *x) {
    return std::vector<int>(x->source, x->source + x->n_dest);
}

// For "2X#X", 2X takes elements 0 and 1, # skips 2 and X takes 3. In "X*X" the star skips up to
// the last element, so five elements give 0 and 4. "2-" skips two.
TEST_F(ExtractionMasks, MasksSelectSourceElements) {
    const struct {
        const char *mask;
        int n;
        std::vector<int> sources;
        int n_source, warnings;
    } cases[] = {
        {"2X#X", 5, {0, 1, 3}, 3, 0}, {"X*X", 5, {0, 4}, 2, 0}, {"X 2-X", 5, {0, 3}, 2, 0},
        {"9X", 3, {0, 1, 2}, 3, 0}, /* the count is cut at the source's end */
        {"XxX", 5, {0, 2}, 2, 1},   /* "x" is skipped with a warning */
        {"X[0:2", 5, {0}, 1, 1},    /* no closing "]" */
        {"X%qX", 5, {0, 1}, 2, 1},    {"", 5, {}, 0, 0},
    };
    for (const auto &c : cases) {
        rux_extract_t *x = rux_define_extract(c.n, c.mask);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(sources(x), c.sources) << c.mask;
        // The end mark sits at index n_dest, so the list needs one entry more than there are
        // results; for an empty mask it is the first entry.
        EXPECT_EQ(x->source[x->n_dest], -1) << c.mask;
        EXPECT_EQ(rux_extract_dest_dim(x), static_cast<int>(c.sources.size())) << c.mask;
        EXPECT_EQ(x->n_source, c.n_source) << c.mask;
        EXPECT_EQ(rux_extract_warnings(x), c.warnings) << c.mask;
        rux_free_extract(x);
    }
    rux_extract_t *d = rux_define_extract(4, "%dXX");
    EXPECT_EQ(rux_extract_directive(d), 'd');
    rux_free_extract(d);
    // Freeing null must be accepted; the test passes by not crashing.
    rux_free_extract(nullptr);
}

// "[0:2]" turns one source value into three results with a single 1. Values are rounded and then
// held within the range: 1.2 selects slot 1, 0.4 slot 0, -5 the first slot and 9 the last.
TEST_F(ExtractionMasks, GroupsCodeValuesOneHot) {
    rux_extract_t *x = rux_define_extract(1, "[0:2]");
    ASSERT_EQ(rux_extract_dest_dim(x), 3);
    const struct {
        float v;
        float expected[3];
    } cases[] = {{1.2f, {0, 1, 0}}, {-5, {1, 0, 0}}, {9, {0, 0, 1}}, {0.4f, {1, 0, 0}}};
    for (const auto &c : cases) {
        // Starting from -1 exposes a slot that the extraction failed to write, since 0 is a valid
        // result.
        float dest[3] = {-1, -1, -1};
        rux_extract_f(dest, &c.v, x);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(dest[k], c.expected[k]) << c.v << " " << k;
    }
    // NaN belongs to no slot, so the whole group must be written as zeros.
    const float nan = NAN;
    float dest[3];
    rux_extract_f(dest, &nan, x);
    for (float d : dest) EXPECT_EQ(d, 0.0f);
    rux_free_extract(x);

    /* plain elements are copied; "[1]" is the group 0..1 */
    rux_extract_t *y = rux_define_extract(2, "X[1]");
    // X copies the 42 and the group codes the 1 as {0, 1}, so two source values fill three
    // results. The byte variant below codes 0 as {1, 0}.
    const int src[] = {42, 1};
    int out[3] = {};
    rux_extract_i(out, src, y);
    EXPECT_EQ(out[0], 42);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 1);
    const unsigned char bytes[] = {7, 0};
    unsigned char bout[3] = {};
    rux_extract_b(bout, bytes, y);
    EXPECT_EQ(bout[0], 7);
    EXPECT_EQ(bout[1], 1);
    rux_free_extract(y);
}

// Repeat counts multiply whole groups: "3X[1:4]" gives 3 + 4 = 7 and "2[0:1]y" gives 2 * 2 = 4,
// the y adding nothing. An unclosed group counts 0.
TEST_F(ExtractionMasks, DimensionCountsWithoutASource) {
    const struct {
        const char *mask;
        int dim;
    } cases[] = {{"3X[1:4]", 7}, {"2X#X", 3}, {"[-1]", 3}, {"2[0:1]y", 4}, {"[0:2", 0}};
    for (const auto &c : cases) EXPECT_EQ(rux_dim_from_mask(c.mask), c.dim) << c.mask;
    EXPECT_EQ(rux_dim_from_mask(nullptr), 0);
}

/* A group too large to expand is refused, not allocated. */
TEST_F(ExtractionMasks, HugeGroupIsSkippedWithAWarning) {
    // The refused group still uses up source element 0, so the X after it takes element 1.
    rux_extract_t *x = rux_define_extract(3, "[0:2000000000]X");
    EXPECT_EQ(rux_extract_dest_dim(x), 1);
    EXPECT_EQ(x->source[0], 1);
    EXPECT_EQ(rux_extract_warnings(x), 1);
    rux_free_extract(x);
}

TEST_F(ExtractionMasks, KindCountsTheMaskOfATextVariable) {
    progtest::Program p;
    const int mask = p.text("3X[1:4]");
    const int out = p.add_static(1, 0);
    p.label(PROG_LABEL_EXEC);
    // Loading 0 first keeps the expected 7 apart from what would be stored if the mask kind had no
    // effect.
    p.konst(0);
    p.emit(OP_DIM_FROM_MASK, 0, mask);
    p.emit(OP_STOR, 0, out);
    p.emit(OP_END);
    ExecuteInstructions(PROG_LABEL_EXEC, p.prog());
    EXPECT_EQ(p.value(out), 7.0f);
}

} // namespace
