/* The table-driven tokenizer: classes, literals, push-backs and the parsed part. */
#include <string>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

// Drives the tokenizer, whose token set, position and push-backs are shared state, not an object.
// The fixture starts each test without a token set, lets it install a null-terminated one, and
// puts the earlier set back afterwards. A scan begins with rux_init_token, which already delivers
// the first token, and goes on with rux_next_token until 0, which means either the end of the text
// or an unknown character.
class ExprTokenizer : public ruxtest::RuxTest {
protected:
    void TearDown() override {
        // Needed because the test's set is a local array that is gone once its body has returned.
        rux_tokenset(previous_);
        RuxTest::TearDown();
    }
    // Runs when the fixture is constructed: the call removes the installed set and returns it for
    // TearDown.
    const char **previous_ = rux_tokenset(nullptr);
};

TEST_F(ExprTokenizer, ClassesAndLiteralsInSetOrder) {
    const char *set[] = {"_string", "_Efloat", "_float", "_integer", "_ident",
                         "<=",      "<",       "_char",  nullptr};
    rux_tokenset(set);
    struct {
        const char *text;
        std::vector<std::string> tokens; // token texts in order
        std::vector<std::string> specs;
    } cases[] = {
        {"a_1 <= 2.5e-3 < 7",
         {"a_1", "<=", "2.5e-3", "<", "7"},
         {"_ident", "<=", "_Efloat", "<", "_integer"}},
        {"\"say \\\"hi\\\"\\n\" .5", {"say \"hi\"\n", ".5"}, {"_string", "_Efloat"}},
        {"1.e 3.", {"1.", "e", "3."}, {"_Efloat", "_ident", "_Efloat"}},
        {"// comment\n  x // more\n", {"x"}, {"_ident"}},
    };
    for (const auto &c : cases) {
        std::vector<std::string> tokens, specs;
        for (int found = rux_init_token(c.text); found; found = rux_next_token()) {
            tokens.emplace_back(rux_get_token());
            // The answer is the position among these arguments, so they must keep the order of set
            // for set[k] to name the match.
            const int k = rux_which_token("_string", "_Efloat", "_float", "_integer", "_ident",
                                          "<=", "<", nullptr);
            specs.emplace_back(k >= 0 ? set[k] : "?");
        }
        EXPECT_EQ(tokens, c.tokens) << c.text;
        EXPECT_EQ(specs, c.specs) << c.text;
    }
}

TEST_F(ExprTokenizer, UnknownCharactersStopTheScan) {
    const char *set[] = {"_integer", "+", nullptr};
    rux_tokenset(set);
    EXPECT_EQ(rux_init_token("1 + $2"), 1);
    EXPECT_EQ(rux_next_token(), 1);
    EXPECT_EQ(rux_next_token(), 0);
    EXPECT_TRUE(rux_is_token("_unknown_"));
    // Null asks for the end of the text, which tells the two reasons for a 0 apart.
    EXPECT_FALSE(rux_is_token(nullptr));
    EXPECT_STREQ(rux_get_parsed(), "1 + "); // the blanks before the unknown one were read
    EXPECT_STREQ(rux_get_unparsed(), "$2");
    // At the end of the text the token is empty and not unknown.
    rux_init_token("7");
    EXPECT_EQ(rux_next_token(), 0);
    EXPECT_TRUE(rux_is_token(nullptr));
}

TEST_F(ExprTokenizer, PushBacksRedeliverUpToThreeTokens) {
    const char *set[] = {"_integer", nullptr};
    rux_tokenset(set);
    rux_init_token("1 2 3 4 5");
    for (int i = 0; i < 4; ++i) rux_next_token(); // current: 5
    rux_unget_token();
    EXPECT_STREQ(rux_get_token(), "4");
    rux_unget_token();
    rux_unget_token();
    EXPECT_STREQ(rux_get_token(), "2");
    rux_unget_token(); // a fourth is refused
    EXPECT_STREQ(rux_get_token(), "2");
    EXPECT_NE(diag().find("max nr (4) of pushbacks exceeded!\n"), std::string::npos);
    std::string rest;
    // The refused push-back must leave the position alone: from 2 the scan goes on with 3, 4 and
    // 5.
    for (int i = 0; i < 3 && rux_next_token(); ++i) rest += rux_get_token();
    EXPECT_EQ(rest, "345");
}

TEST_F(ExprTokenizer, NoTokenSetIsAnError) {
    rux_tokenset(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(rux_init_token("x"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error in rux_init/next_token: no tokenset defined!\n(first initialize with "
              "rux_init_tokenset()!)\n");
}

} // namespace
