/* Wildcard matching: whole-text and prefix modes, sets, escapes and the trailing length. */
#include <string>

#include "rux_all.h"

#include <gtest/gtest.h>

namespace {

struct MatchCase {
    const char *text;
    const char *pattern;
    int whole; /* rux_strmatch                                   */
};

TEST(Wildcards, WholeTextMatches) {
    const MatchCase cases[] = {
        {"a.rux", "*.rux", 1},
        {".rux", "*.rux", 1},
        {"a.rux.gz", "*.rux", 0},
        {"abc", "a?c", 1},
        {"ac", "a?c", 0},
        {"bx", "[a-c]x", 1},
        {"bx", "[^a-c]x", 0},
        {"dx", "[^a-c]x", 1},
        {"a*b", "a\\*b", 1}, // escaped star is literal
        {"axb", "a\\*b", 0},
        {"c-", "[c-a]-", 1}, // "c-a" is no range: c, "-" and a singly
        {"b-", "[c-a]-", 0},
        {"[x", "[x", 1},    // "[" without "]" is literal
        {"]", "[\\]]", 1},  // escaped "]" inside a set
        {"abab", "*ab", 1}, // the last segment ends at the text's end
        {"abcabd", "a*b*d", 1},
        {"abcabc", "a*b*d", 0},
        {"", "", 1},
        {"x", "", 0},
        {"", "**", 1},
        {"a\\", "a\\", 1}, // a final backslash is itself
    };
    for (const MatchCase &c : cases)
        EXPECT_EQ(rux_strmatch(c.text, c.pattern), c.whole) << c.text << " ~ " << c.pattern;
    EXPECT_EQ(rux_strmatch(nullptr, "*"), 0);
    EXPECT_EQ(rux_strmatch("a", nullptr), 0);
}

TEST(Wildcards, PrefixMatchReturnsTheUsedLengthAndLeavesTheTrailingLength) {
    struct {
        const char *text, *pattern;
        int result, trailing;
    } cases[] = {
        {"abcdef", "ab*", 2, 4}, {"abcdef", "*", 1, 6}, // at least 1
        {"abcdef", "abc", 3, 3},                        // prefix mode: the rest is trailing
        {"abcdef", "a*d", 4, 2}, {"abcdef", "x*", 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(rux_strmatch1(c.text, c.pattern), c.result) << c.pattern;
        EXPECT_EQ(rux_trailing_len(), c.trailing) << c.pattern;
    }
    EXPECT_EQ(rux_strmatch("file.rux", "file*"), 1);
    EXPECT_EQ(rux_trailing_len(), 4);
}

TEST(Wildcards, ManyStarsOnALongTextStayFast) {
    const std::string text(20000, 'a');
    EXPECT_EQ(rux_strmatch(text.c_str(), "*a*a*a*a*a*a*a*a*b"), 0);
    EXPECT_EQ(rux_strmatch(text.c_str(), "*a*a*a*a*a*a*a*a*a"), 1);
}

} // namespace
