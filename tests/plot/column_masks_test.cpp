/* Column masks of mesh tables: collecting, expanding and evaluating the letters of a format. */
#include <gtest/gtest.h>

#include <string>

#include "rux_plot.h"

namespace {

TEST(ColumnMasks, ExpandGivesOneLetterPerColumn) {
    struct Case {
        int n;
        const char *format, *allowed, *mask, *marked;
    } cases[] = {
        {6, "x*y", "xyz", "x####y", "##z"},  /* the first '*' fills the gap    */
        {4, "xx", "xyz", "x###", "#yz"},     /* a repeated letter gives '#'    */
        {5, "x*y*z", "xyz", "x#y#z", "###"}, /* a later '*' is one '#'        */
        {2, "xyz", "xyz", "xy", "##z"},      /* letters beyond n find no column */
        {3, "q-", "xyz", "###", "xyz"},      /* other characters give '#'      */
        {3, "", "xyz", "###", "xyz"},
    };
    for (const Case &c : cases) {
        std::string allowed = c.allowed;
        char mask[16] = {};
        expand_fmt(c.n, c.format, mask, allowed.data());
        EXPECT_STREQ(mask, c.mask) << c.format;
        EXPECT_EQ(allowed, c.marked) << c.format;
    }
}

TEST(ColumnMasks, ParseCollectsAllowedLettersAndCountsAll) {
    char result[8] = {};
    EXPECT_EQ(parse_fmt(2, "x-y:zMz", result, "xyzM"), 5);
    EXPECT_STREQ(result, "xyz"); /* at most n + 1 kept */
    EXPECT_EQ(parse_fmt(5, "uv", result, "xyz"), 0);
    EXPECT_STREQ(result, "");
}

TEST(ColumnMasks, EvalPointsLettersAtTheirFirstColumn) {
    float base[4] = {10, 20, 30, 40}, defaults[3] = {1, 2, 3};
    float *pointers[3] = {};
    int flags[3] = {-1, -1, -1};
    eval_msk(4, "xyx#", "xyc", pointers, flags, base, defaults);
    EXPECT_EQ(pointers[0], &base[0]); /* the first x wins over the second */
    EXPECT_EQ(pointers[1], &base[1]);
    EXPECT_EQ(pointers[2], &defaults[2]);
    EXPECT_EQ(flags[0], 4);
    EXPECT_EQ(flags[1], 4);
    EXPECT_EQ(flags[2], 0);
}

} // namespace
