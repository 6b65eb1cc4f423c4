/* Tests of literal and named constants compiled into constant instructions. */
#include <gtest/gtest.h>

#include <cmath>

#include "comp_fixture.h"

namespace {

using Constants = comptest::CompTest;

TEST_F(Constants, LiteralsAndNamesBecomeConstantInstructions) {
    int refused = 0;
    // Seven elements make NX yield 7, while no Y is declared and NY yields 0.
    float *x = explicit_static_define("X", 7, 0x2008000, &refused, nullptr);
    ASSERT_NE(x, nullptr);
    *explicit_static_define("K", 1, VK_CONST_INT | VAR_INT, &refused, nullptr) = 0;
    {
        const int k = index_of_symbol("K", nullptr);
        int32_t five = 5;
        // K is an int static kept in float storage, so the bits of the integer are copied in;
        // assigning 5 through the float pointer would store a different pattern.
        memcpy(*gpppfStaticVar[k], &five, sizeof five);
    }
    *explicit_static_define("G", 1, VK_CONST_FLOAT, &refused, nullptr) = 2.5f;
    const struct {
        const char *source;
        int kind;
        float value;
    } cases[] = {
        {"7", OP_CONST_INT, 7},
        {"16777217", OP_CONST_INT, 16777216.0f},
        {"123456789012345678901", OP_CONST_INT, 1.2345679e20f},
        {"0x1F", OP_CONST_FLOAT, 31},
        {"2e3", OP_CONST_FLOAT, 2000},
        {"1.5", OP_CONST_FLOAT, 1.5f},
        {"inf;", OP_CONST_FLOAT, INFINITY},
        {"'a'", OP_CONST_INT, 97},
        {"'\\''", OP_CONST_INT, 39},
        {"'\\x41'", OP_CONST_INT, 65},
        {"'\\x4a'", OP_CONST_INT, 4},
        {"'\\n'", OP_CONST_INT, 10},
        {"' '", OP_CONST_INT, 32},
        {"M_PI", OP_CONST_FLOAT, (float)M_PI},
        {"NX", OP_CONST_INT, 7},
        {"NY", OP_CONST_INT, 0},
        {"K", OP_CONST_INT, 5},
        {"G", OP_CONST_FLOAT, 2.5f},
        {"\n\n__LINE__", OP_CONST_INT, 3},
    };
    for (const auto &c : cases) {
        prog_instruction code[2] = {};
        prog_instruction *cursor = code;
        read(c.source);
        ASSERT_EQ(CompConst(&cursor), 1) << c.source << ": " << error();
        // Exactly one record may be written per constant; callers rely on the cursor standing just
        // behind it.
        EXPECT_EQ(cursor, code + 1);
        EXPECT_EQ(code[0].kind, c.kind) << c.source;
        EXPECT_EQ(code[0].b.f, c.value) << c.source;
    }
    // NaN compares unequal to itself, so it cannot go through the EXPECT_EQ of the table.
    prog_instruction code[2] = {};
    prog_instruction *cursor = code;
    read("NaN");
    ASSERT_EQ(CompConst(&cursor), 1);
    EXPECT_TRUE(std::isnan(code[0].b.f));
}

TEST_F(Constants, ObsoletePiWarnsWithABell) {
    prog_instruction code[2] = {};
    prog_instruction *cursor = code;
    read("PI");
    // Capturing has to begin before CompConst runs, because the warning is written to stderr
    // during that call.
    testing::internal::CaptureStderr();
    ASSERT_EQ(CompConst(&cursor), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\a(warning) encountered obsolete constant `PI':  please replace by `M_PI'!\n");
    EXPECT_EQ(code[0].b.f, static_cast<float>(M_PI));
}

// Returning 0 has two meanings: the token is no constant, which is no error and leaves it for
// another rule, or the input is malformed, which records a message. Either way the cursor stays
// where it was.
TEST_F(Constants, NonConstantsAndMalformedCharacters) {
    const struct {
        const char *source;
        const char *error; /* nullptr: not a constant, token put back */
    } cases[] = {
        {"info", nullptr},
        {"x", nullptr},
        {"'ab'", "malformed or incomplete char value!"},
        {"'a", "malformed or incomplete char value!"},
        {"'\\xg'", "malformed or incomplete char value!"},
        {"", "unexpected end!"},
    };
    for (const auto &c : cases) {
        // error() yields the first message recorded, so one left from an earlier case would hide
        // the message of this one.
        reset_comp_errors();
        prog_instruction code[2] = {};
        prog_instruction *cursor = code;
        read(c.source);
        EXPECT_EQ(CompConst(&cursor), 0) << c.source;
        EXPECT_EQ(cursor, code) << c.source;
        if (c.error == nullptr) {
            // giNoErrors is a flag and not a count: 1 means that no error has been recorded.
            EXPECT_EQ(giNoErrors, 1) << c.source;
            // Reading on in the same source returns the very token that was tried, which shows
            // that it was put back.
            EXPECT_STREQ(rux_get_prog_token(nullptr), c.source);
        } else {
            EXPECT_EQ(error(), c.error) << c.source;
        }
    }
}

TEST_F(Constants, AdjacentStringLiteralsAreOneString) {
    const struct {
        const char *source;
        int escapes;
        const char *text;
    } cases[] = {{"\"abc\" \"def\" x", 0, "abcdef"},
                 {"\"a\\tb\"", 1, "a\tb"},
                 {"\"a\\tb\"", 0, "a\\tb"},
                 {"\"\"", 0, ""}};
    for (const auto &c : cases) {
        read(c.source);
        char *text = nullptr;
        ASSERT_EQ(CompConstStr(&text, c.escapes), 1) << c.source;
        EXPECT_STREQ(text, c.text);
        free(text);
    }
    read("\"abc\" x");
    char *text = nullptr;
    CompConstStr(&text, 0);
    free(text);
    EXPECT_STREQ(rux_get_prog_token(nullptr), "x") << "the first non-string token is put back";
    read("x");
    EXPECT_EQ(CompConstStr(&text, 0), 0);
    EXPECT_TRUE(IsConstOrNameStr("\"s\""));
    EXPECT_TRUE(IsConstOrNameStr("__NAME__"));
    // A lone quote is refused, as it cannot both open and close a string.
    EXPECT_FALSE(IsConstOrNameStr("\""));
}

TEST_F(Constants, NameOfTheUnitGoesIntoAHiddenText) {
    prog_instruction code[2] = {};
    prog_instruction *cursor = code;
    read("__NAME__");
    int v = 0, n = 0;
    ASSERT_EQ(CompNameStr(&v, &n, &cursor), 1);
    EXPECT_EQ(code[0].kind, OP_NAME_STR);
    EXPECT_EQ(code[0].b.i, v);
    EXPECT_EQ(n, 20);
    EXPECT_EQ(gpiStaticType[v], 0x2108028);
    // Text is kept in the float storage of the statics, so its bytes are reached through a cast.
    EXPECT_STREQ(reinterpret_cast<const char *>(gppfStaticVar[v]), "???????????????????");
    EXPECT_EQ(name_of_var(v, prog)[0], '$');
}

// The same call fills two layouts. In the float array p each character takes one element, so A, B,
// line feed and the closing 0 make 4. In the byte array c the text xyz and its terminator also
// make 4, one byte each.
TEST_F(Constants, StringIntoAPointerVariable) {
    int refused = 0;
    explicit_static_define("p", 0, VAR_RESIZABLE | VAR_ARRAY, &refused, nullptr);
    // The index has to be fetched before the next definition, which would replace it.
    const int p = index_of_previous_static_define();
    explicit_static_define("c", 0, VAR_RESIZABLE | VAR_ARRAY | VAR_BYTES | VK_CHAR, &refused,
                           nullptr);
    const int c = index_of_previous_static_define();
    for (int round = 0; round < 2; ++round) { /* the second replaces the owned block */
        read("\"AB\\n\"");
        ASSERT_EQ(CompPointerFromConstStr(p), 1);
        read("\"xyz\"");
        ASSERT_EQ(CompPointerFromConstStr(c), 1);
    }
    EXPECT_EQ(gpiStaticDim[p], 4);
    const float *floats = gppfStaticVar[p];
    EXPECT_EQ(floats[0], 'A');
    EXPECT_EQ(floats[2], '\n');
    EXPECT_EQ(floats[3], 0);
    EXPECT_STREQ(reinterpret_cast<const char *>(gppfStaticVar[c]), "xyz");
    EXPECT_EQ(gpiStaticDim[c], 4);
    // The ownership bit marks the block as the variable's own, which is what allows a later string
    // to replace it.
    EXPECT_NE(gpiStaticType[c] & VAR_OWNS_DATA, 0);
}

} // namespace
