/* Texts for generated C source: string literal bodies that read back as the text, and comment texts without a comment end. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "codegen/c_literal.h"

namespace {

std::string literal(const char *text) {
    char *s = VyrCStringLiteral(text);
    std::string out = s ? s : "(null)";
    std::free(s);
    return out;
}

TEST(CLiteral, EscapesQuotesPlaceholdersControlsAndTrigraphs) {
    const struct {
        const char *text, *expected;
    } cases[] = {
        {"plain name_1", "plain name_1"},
        {"a\"b\\c", "a\\\"b\\\\c"},
        {"$0 @1 #(", "\\0440 \\1001 \\043("},     /* never a template placeholder */
        {"tab\there\n", "tab\\011here\\012"},
        {"\xe4\x01" "7", "\\344\\0017"},          /* a digit after an escape stays a digit */
        {"what?" "?!", "what?\\?!"},             /* no trigraph */
        {"?" "?" "?", "?\\?\\?"},
        {"", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(literal(c.text), c.expected) << c.text;
    EXPECT_EQ(VyrCStringLiteral(nullptr), nullptr);
}

TEST(CLiteral, CommentTextNeverEndsTheComment) {
    char *c = VyrCCommentText("a */ b **/ c /* d");
    EXPECT_STREQ(c, "a * / b ** / c /* d");
    EXPECT_EQ(std::string(c).find("*/"), std::string::npos);
    std::free(c);
}

} // namespace
