/* Tests of the token reader: token rules, comments, line counts and put-backs. */
#include <gtest/gtest.h>

#include <clocale>

#include "comp_fixture.h"

namespace {

using Lexer = comptest::CompTest;
using Tokens = std::vector<std::string>;

// The rows pin down where a token ends. Two-character operators win over one, so "a<=b" gives one
// operator, while "=<" is no operator and falls into two. "1..10" must not lose its dots to the
// number, and "3e" yields "3" and "e" because no exponent digits follow, unlike "2e3". An unclosed
// comment is read as ordinary tokens. Quoted texts keep their quotes, and a blank between single
// quotes is a token of its own.
TEST_F(Lexer, SourceIsCutIntoTokens) {
    const struct {
        const char *source;
        Tokens tokens;
    } cases[] = {
        {"x+=1", {"x", "+=", "1"}},
        {"a&&b", {"a", "&&", "b"}},
        {"a&b", {"a", "&", "b"}},
        {"a<=b", {"a", "<=", "b"}},
        {"a=<b", {"a", "=", "<", "b"}},
        {"i++ --j != k", {"i", "++", "--", "j", "!=", "k"}},
        {"1..10", {"1", "..", "10"}},
        {"12;", {"12", ";"}},
        {"x=42", {"x", "=", "42"}},
        {"0x1F+1", {"0x1F", "+", "1"}},
        {"3e", {"3", "e"}},
        {"1.5", {"1.5"}},
        {"2e3", {"2e3"}},
        {"2x", {"2", "x"}},
        {"inf;", {"inf", ";"}},
        {"info nano", {"info", "nano"}},
        {"a.b #loadlib", {"a.b", "#loadlib"}},
        {"\"abc\" \"def\"", {"\"abc\"", "\"def\""}},
        {"s = \"a//b\"; // gone", {"s", "=", "\"a//b\"", ";"}},
        {"a /* gone */ b", {"a", "b"}},
        {"a /* never ends", {"a", "/", "*", "never", "ends"}},
        {"c = ' ';", {"c", "=", "'", " ", "'", ";"}},
        {"f(x[2], y)", {"f", "(", "x", "[", "2", "]", ",", "y", ")"}},
        {"", {}},
        {"  \n\t ", {}},
    };
    for (const auto &c : cases) EXPECT_EQ(tokens(c.source), c.tokens) << c.source;
}

TEST_F(Lexer, CommentsKeepTheLineCount) {
    read("a\n/* one\ntwo\nthree */ b\nc // x\nd");
    const struct {
        const char *token;
        int line;
    } expected[] = {{"a", 1}, {"b", 4}, {"c", 5}, {"d", 6}};
    for (const auto &e : expected) {
        const char *t = rux_get_prog_token(nullptr);
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t, e.token);
        EXPECT_EQ(giCurrentProgLine, e.line) << e.token;
    }
}

TEST_F(Lexer, NumbersIgnoreTheProcessLocale) {
    const char *comma_locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE"};
    const char *set = nullptr;
    for (const char *name : comma_locales)
        if ((set = setlocale(LC_NUMERIC, name)) != nullptr) break;
    if (set == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(tokens("x=1.5;"), (Tokens{"x", "=", "1.5", ";"}));
    prog_instruction code[4] = {};
    prog_instruction *cursor = code;
    read("1.5");
    EXPECT_EQ(CompConst(&cursor), 1);
    EXPECT_EQ(code[0].b.f, 1.5f);
    // The locale belongs to the whole process, so it is set back for the tests that follow. The
    // checks above are EXPECTs, which let a failed test still get here.
    setlocale(LC_NUMERIC, "C");
}

TEST_F(Lexer, ThreePutBacksAreReadAgainInOrder) {
    const std::string long_token(150, 'w');
    const std::string source = long_token + " b c d";
    read(source.c_str());
    EXPECT_EQ(rux_get_prog_token(nullptr), long_token);
    EXPECT_STREQ(rux_get_prog_token(nullptr), "b");
    EXPECT_STREQ(rux_get_prog_token(nullptr), "c");
    // Three put-backs lead back to the long token, which must return with all its 150 characters.
    // The fourth only prints the warning and moves nothing: the next read still gives the long
    // token, not something before it.
    for (int k = 0; k < 3; ++k) rux_unget_prog_token();
    testing::internal::CaptureStderr();
    rux_unget_prog_token();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "warning: no more than three undo's for rux_get_prog_token!\n");
    EXPECT_EQ(rux_get_prog_token(nullptr), long_token);
    EXPECT_STREQ(rux_get_prog_token(nullptr), "b");
    EXPECT_STREQ(rux_get_prog_token(nullptr), "c");
    EXPECT_STREQ(rux_get_prog_token(nullptr), "d");
    EXPECT_EQ(rux_get_prog_token(nullptr), nullptr);
}

/* accept_token takes the next token when it is the one asked for, and
 * next_token_is never does, for tokens read afresh and put back alike. */
TEST_F(Lexer, MatchesTakeOrKeepTheNextToken) {
    read("a b c");
    EXPECT_TRUE(next_token_is("a"));
    EXPECT_FALSE(accept_token("b"));
    // A token matches as a whole: "a" is no match for "ab", and the refusal leaves "a" in place
    // for the accept that follows.
    EXPECT_FALSE(accept_token("ab"));
    EXPECT_TRUE(accept_token("a"));
    EXPECT_TRUE(accept_token("b"));
    EXPECT_FALSE(next_token_is("b"));
    EXPECT_STREQ(rux_get_prog_token(nullptr), "c");
    // The first round read the tokens straight from the text. Putting all three back runs the same
    // kind of checks on put-back tokens.
    for (int k = 0; k < 3; ++k) rux_unget_prog_token();
    EXPECT_TRUE(next_token_is("a"));
    EXPECT_TRUE(accept_token("a"));
    EXPECT_FALSE(accept_token("c"));
    EXPECT_TRUE(accept_token("b"));
    EXPECT_TRUE(accept_token("c"));
    EXPECT_FALSE(accept_token("c"));
    EXPECT_FALSE(next_token_is(""));
    EXPECT_EQ(rux_get_prog_token(nullptr), nullptr);
}

TEST_F(Lexer, ExpectedTokenAtTheEndIsAnError) {
    read("a ;");
    EXPECT_EQ(CompToken("a"), 1);
    EXPECT_EQ(CompToken("b"), 0);
    // A mismatch counts one error but does not consume the token, so the ";" is still there for
    // the next call.
    EXPECT_EQ(giNoErrors, 1) << "a different token is put back";
    EXPECT_EQ(CompToken(";"), 1);
    EXPECT_EQ(CompToken(";"), 0);
    EXPECT_EQ(error(), "unexpected end");
}

TEST_F(Lexer, CommentOfTheCurrentLineDescribesAField) {
    read("INP float gain; // the gain \"x\"\nfloat s = \"//\"; \nc");
    rux_get_prog_token(nullptr);
    char *comment = GetCurrentComment();
    ASSERT_NE(comment, nullptr);
    EXPECT_STREQ(comment, " the gain \"x\"");
    // The returned text is a heap copy that the caller has to free. It starts right behind the
    // slashes, so the leading blank is part of it.
    free(comment);
    while (giCurrentProgLine < 2) rux_get_prog_token(nullptr);
    EXPECT_EQ(GetCurrentComment(), nullptr) << "a // inside a string is no comment";
}

} // namespace
