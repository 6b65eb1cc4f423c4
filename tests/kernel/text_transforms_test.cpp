/* Small text transformations: escapes, newlines, separators, blanks. */
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "rux_all.h"

namespace {

// Runs the text transforms on fixed literals and compares the results. The helper copies its
// literal into a writable string, because the escape decoder changes the text it is given, and
// reads the result back up to the first zero byte. A decoded zero byte would cut that result
// short, so it is tested on a raw array.
std::string processed(const char *text) {
    std::string buf(text);
    rux_process_quoted_chars_of(buf.data());
    return std::string(buf.c_str());
}

TEST(TextTransforms, BackslashEscapes) {
    struct Case {
        const char *text;
        const char *expected;
    } cases[] = {
        {"\\ta", "\ta"},
        {"\\a\\b\\f\\n\\r\\t\\v", "\a\b\f\n\r\t\v"},
        {"say \\\"hi\\\"", "say \"hi\""},
        {"a\\\\b", "a\\b"},
        {"\\q\\%", "q%"},
        {"end\\", "end\\"},
        {"", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(processed(c.text), c.expected) << c.text;

    // Six characters shrink to five. Comparing by length looks past the embedded zero.
    char zero[] = "ab\\0cd";
    rux_process_quoted_chars_of(zero);
    EXPECT_EQ(std::string(zero, 5), std::string("ab\0cd", 5));
    EXPECT_EQ(rux_process_quoted_chars_of(nullptr), nullptr);
}

TEST(TextTransforms, Newlines) {
    char text[] = "a\\nb\\\\nc\\n";
    EXPECT_EQ(restore_newlines(text), text);
    // A doubled backslash is no escape here: its first half stays and the second joins the n as a
    // newline.
    EXPECT_STREQ(text, "a\nb\\\nc\n");

    // The result is allocated and belongs to the caller.
    char *explicit_nl = rux_explicit_newlines("one\ntwo\n");
    EXPECT_STREQ(explicit_nl, "one\\n\ntwo\\n\n");
    free(explicit_nl);
}

TEST(TextTransforms, CopiesWithoutVertsOrSpaces) {
    char *a = strdup_without_verts("|a|b||c|");
    EXPECT_STREQ(a, "abc");
    free(a);
    char *b = RemoveSpaces(" a \t b\n\vc ");
    EXPECT_STREQ(b, "abc");
    free(b);
    EXPECT_EQ(strdup_without_verts(nullptr), nullptr);
    EXPECT_EQ(RemoveSpaces(nullptr), nullptr);
}

TEST(TextTransforms, UnquotedSpecialChars) {
    struct Case {
        const char *text;
        int expected;
    } cases[] = {
        {"abc", 0}, {"\"abc\"", 0}, {"a\"b", 1}, {"a\\\"b", 0}, {"", 0}, {"ab \"c\" \"d\"", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rux_str_has_unquoted_special_chars(c.text) != 0, c.expected != 0) << c.text;
}

} // namespace
