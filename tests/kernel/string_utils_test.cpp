/* String helpers: growable duplicates, filtering, optional-character comparison, substitution, formatting. */
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

/* Takes ownership of a returned text and gives it as a string ("<null>" for null). */
std::string take(char *text) {
    if (text == nullptr) return "<null>";
    std::string s(text);
    std::free(text);
    return s;
}

using StringUtils = ruxtest::RuxTest;

TEST_F(StringUtils, RuxStrDupSizesTheBufferAsAGrowableText) {
    const std::string t19(19, 'x'), t20(20, 'y');
    char *a = RuxStrDup(t19.c_str());
    char *b = RuxStrDup(t20.c_str());
    char *e = RuxStrDup("");
    EXPECT_GE(malloc_usable_size(a), 20u);
    EXPECT_GE(malloc_usable_size(b), 40u);
    EXPECT_GE(malloc_usable_size(e), 20u);
    EXPECT_EQ(take(a), t19);
    EXPECT_EQ(take(b), t20);
    EXPECT_EQ(take(e), "");
    EXPECT_EQ(RuxStrDup(nullptr), nullptr);
    EXPECT_EQ(take(rux_strdup("plain")), "plain");
    EXPECT_EQ(rux_strdup(nullptr), nullptr);
}

TEST_F(StringUtils, FilteredStrDropsTheCharactersOfTheSet) {
    EXPECT_EQ(take(rux_filtered_str("a b\tc\n", " \t\n")), "abc");
    EXPECT_EQ(take(rux_filtered_str("abc", "")), "abc");
    EXPECT_EQ(take(rux_filtered_str("aaa", "a")), "");
    EXPECT_EQ(rux_filtered_str(nullptr, "a"), nullptr);
}

TEST_F(StringUtils, StrcmpLetsOptionalCharactersOfTheSecondTextBeSkipped) {
    struct Case {
        const char *a, *b;
        int result;
    } cases[] = {
        {"ab", "a_b", 0},      {"a_b", "a_b", 0},  {"a_b", "ab", 1},   {"ab", "ab", 0},
        {"ab", "__a__b__", 0}, {"a_b", "a__b", 0}, {"a__b", "a_b", 1}, {"", "___", 0},
        {"abc", "ab", 1},      {"ab", "abc", 1},   {"", "", 0},        {"_", "", 1},
        {"ba", "a_b", 1},
    };
    for (const Case &k : cases)
        EXPECT_EQ(rux_strcmp(k.a, k.b, '_'), k.result) << k.a << " vs " << k.b;
    const char *plain = " %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";
    EXPECT_EQ(rux_strcmp(" %[%0:1:0:10d %lCancel%d%lOk%]%H ", plain, '`'), 0);
}

TEST_F(StringUtils, StrSubstReplacesOccurrencesBeginningInTheRange) {
    struct Case {
        int start, length;
        const char *text, *from, *to, *result;
    } cases[] = {
        {0, 5, "aXbXc", "X", "YY", "aYYbYYc"},
        {2, 3, "aXbXc", "X", "YY", "aXbYYc"},
        {0, 2, "aXbXc", "X", "YY", "aYYbXc"}, /* second X begins outside */
        {0, 5, "aaaa", "aa", "b", "bb"},      /* left to right, no overlap */
        {0, 5, "aaa", "aa", "b", "ba"},
        {0, 9, "a\nb\n", "\n", "%n", "a%nb%n"},
        {0, 5, "abc", "", "Z", "abc"}, /* empty old: unchanged */
        {0, 5, "abc", "b", "", "ac"},
        {3, 0, "abcb", "b", "Z", "abcb"},
        {-4, 100, "abcb", "b", "Z", "aZcZ"},
        {50, 100, "abcb", "b", "Z", "abcb"},
        {1, 2147483647, "abcb", "b", "Z", "aZcZ"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(take(rux_str_subst(k.start, k.length, k.text, k.from, k.to)), k.result)
            << k.text << " from " << k.start;
    EXPECT_EQ(take(rux_str_subst(0, 3, "abc", "b", nullptr)), "ac");
    EXPECT_EQ(rux_str_subst(0, 3, nullptr, "b", "c"), nullptr);
}

TEST_F(StringUtils, StrFromArgsFormatsUpToTheLimit) {
    EXPECT_EQ(take(rux_str_from_args("size %d of %s", 3, "box")), "size 3 of box");
    const std::string fits(5004, 'w'); /* format "%s" (2) + 5000 slack */
    const std::string too_long(5003, 'w');
    EXPECT_EQ(take(rux_str_from_args("%s", fits.c_str() + 2)), fits.substr(2));
    EXPECT_EQ(diag(), "");
    EXPECT_EQ(rux_str_from_args("%s", too_long.c_str()), nullptr);
    EXPECT_EQ(diag(),
              "Error in line #0 of file \"---\" (in \"rux_str_from_args\"): fatal error in routine "
              "rux_str_from_args:\narguments exceed buffer limit (5002 bytes)!\n");
    EXPECT_EQ(ERRORS_FOUND, 1);
}

TEST_F(StringUtils, RuxFreeReportsOnlyTheWatchedAddress) {
    void *watched = std::malloc(8);
    void *other = std::malloc(8);
    gpCheckAdr = watched;
    testing::internal::CaptureStdout();
    RuxFree(other, "units.c", 7);
    RuxFree(watched, "units.c", 12);
    RuxFree(nullptr, "units.c", 13);
    const std::string out = testing::internal::GetCapturedStdout();
    gpCheckAdr = nullptr;
    char expected[100];
    std::snprintf(expected, sizeof expected, "file units.c line 12: freeing at %p\n", watched);
    EXPECT_EQ(out, expected);
}

} // namespace
