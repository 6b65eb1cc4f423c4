/* Growable texts: the 20-step buffer rule, positioned copies and appends, aliasing, formatted texts. */
#include <malloc.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "rux_all.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Checks heap texts that grow in steps of 20 bytes, terminator included. A call may hand back
// another buffer than the one it was given, so the tests go on with the returned pointer and
// release it with free. The expected sizes pass through expect_buffer, which compares exactly or
// as a lower bound depending on kExactSizes.
constexpr bool kExactSizes = true; // the sanitizer's allocator reports requested sizes
#else
// An ordinary allocator may round a request up, so the usable size is then only a lower bound.
constexpr bool kExactSizes = false;
#endif

void expect_buffer(char *text, size_t size) {
    if (kExactSizes) {
        EXPECT_EQ(malloc_usable_size(text), size);
    } else {
        EXPECT_GE(malloc_usable_size(text), size);
    }
}

TEST(GrowableText, BufferFollowsTheTwentyStepRule) {
    // 19 characters and the terminator just fill one step of 20; the 20 characters copied next
    // need 21 bytes and so take 40.
    char *t = RuxStrCpy(nullptr, std::string(19, 'a').c_str());
    expect_buffer(t, 20);
    t = RuxStrCpy(t, std::string(20, 'b').c_str());
    expect_buffer(t, 40);
    EXPECT_EQ(std::string(t), std::string(20, 'b'));
    free(t);

    char *d = RuxStrDup("abc");
    expect_buffer(d, 20);
    free(d);
    // Duplicating null gives null, whereas copying null into a text gives an empty text.
    EXPECT_EQ(RuxStrDup(nullptr), nullptr);
}

TEST(GrowableText, AppendsWithinAStepKeepTheBuffer) {
    char *t = RuxStrCpy(nullptr, "x");
    char *first = t;
    // 18 appends after the first character make 19, the most that 20 bytes can hold.
    for (int k = 1; k < 19; ++k) t = RuxStrCat(t, "y");
    EXPECT_EQ(t, first) << "no reallocation below 20 characters";
    t = RuxStrCat(t, "z");
    expect_buffer(t, 40);
    for (int k = 0; k < 1000; ++k) t = RuxStrCat(t, "0123456789");
    EXPECT_EQ(
        std::string(t), "x" + std::string(18, 'y') + "z" + [] {
            std::string s;
            for (int k = 0; k < 1000; ++k) s += "0123456789";
            return s;
        }());
    free(t);
}

TEST(GrowableText, NullTextCountsAsEmpty) {
    char *t = RuxStrCat(nullptr, "abc");
    EXPECT_STREQ(t, "abc");
    t = RuxStrCpy(t, nullptr);
    EXPECT_STREQ(t, "");
    free(t);
    t = RuxStrCat1(nullptr, "b", 2);
    EXPECT_STREQ(t, "  b");
    free(t);
}

// A copy with n >= 0 keeps the first n characters and drops the rest; with n < 0 it puts the
// source before the last -n characters, so "abcdef" with -2 gives "xyz" and "ef". An append with n
// >= 0 puts n blanks between text and source; with n < 0 it inserts the source before the last -n
// characters, so "abc" with -1 gives "abXc". Where the text is too short, blanks fill the gap.
TEST(GrowableText, PositionedCopyAndAppend) {
    struct Case {
        char *(*op)(char *, const char *, int);
        const char *text;
        const char *source;
        int n;
        const char *expected;
    } cases[] = {
        {RuxStrCpy1, "abcdef", "xyz", 2, "abxyz"},
        {RuxStrCpy1, "abcdef", "xyz", -2, "xyzef"},
        {RuxStrCpy1, "ab", "xyz", 5, "ab   xyz"},
        {RuxStrCpy1, "ab", "xyz", -4, "xyz  ab"},
        {RuxStrCpy1, "abc", "", 0, ""},
        {RuxStrCpy1, nullptr, "x", 0, "x"},
        {RuxStrCpy1, "abcdef", "xyz", -6, "xyzabcdef"},
        {RuxStrCat1, "a", "b", 2, "a  b"},
        {RuxStrCat1, "a", "b", -1, "ba"},
        {RuxStrCat1, "abc", "X", -1, "abXc"},
        {RuxStrCat1, "abc", "X", -3, "Xabc"},
        {RuxStrCat1, "a", "XY", -3, "XY  a"},
        {RuxStrCat1, "abc", "X", 0, "abcX"},
    };
    for (const Case &c : cases) {
        char *t = RuxStrDup(c.text);
        t = c.op(t, c.source, c.n);
        EXPECT_STREQ(t, c.expected)
            << (c.op == RuxStrCpy1 ? "copy " : "append ") << c.text << " " << c.n;
        free(t);
    }
}

TEST(GrowableText, SourceInsideTheTextItself) {
    char *t = RuxStrDup(std::string(19, 'a').c_str());
    t = RuxStrCat(t, t); // grows past the step: the source must survive the move
    EXPECT_EQ(std::string(t), std::string(38, 'a'));
    // The source overlaps its target: from position 30 of 38 characters, 8 are left.
    t = RuxStrCpy(t, t + 30);
    EXPECT_STREQ(t, "aaaaaaaa");
    // The 4 characters from position 4 go in before the last 2, which makes 8 + 4 = 12.
    t = RuxStrCat1(t, t + 4, -2);
    EXPECT_STREQ(t, "aaaaaaaaaaaa");
    free(t);
}

TEST(FormattedText, FormatsIntoTheTextAndMayReadIt) {
    char *t = RuxSprintf(nullptr, "%s=%d", "n", 5);
    EXPECT_STREQ(t, "n=5");
    // Both arguments are the text being replaced, so its old content must stay readable until
    // formatting is done.
    t = RuxSprintf(t, "[%s|%s]", t, t);
    EXPECT_STREQ(t, "[n=5|n=5]");
    t = RuxSprintf(t, "%5000d|%.3f", 1, 2.0);
    EXPECT_EQ(std::string(t), std::string(4999, ' ') + "1|2.000");
    // 5000 characters for the number and 6 for "|2.000" make 5007 bytes with the terminator,
    // rounded up to 251 steps of 20.
    expect_buffer(t, 5020);
    free(t);
}

// On failure the old text is neither freed nor changed and still belongs to the caller. Assigning
// the null result straight to t would lose it.
TEST(FormattedText, MalformedFormatGivesNull) {
    for (const char *format : {"abc%", "%-", "%5.", "%l", "x %n"}) {
        char *t = RuxStrDup("keep");
        EXPECT_EQ(RuxSprintf(t, format, 1), nullptr) << format;
        EXPECT_STREQ(t, "keep") << format;
        free(t);
    }
}

} // namespace
