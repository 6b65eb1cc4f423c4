/* Arithmetic expression strings: precedence, grouping, the sign rule and invalid texts. */
#include <cfloat>
#include <cmath>
#include <string>

#include "rux_all.h"

#include <gtest/gtest.h>

namespace {

struct ExprCase {
    const char *text;
    bool valid;
    float value;
};

TEST(ExprStrings, EvaluatesTheGrammarWithItsSignRule) {
    const ExprCase cases[] = {
        {"1e-5", true, 1e-5f},                           // one number, exponent sign included
        {" 42 ", true, 42.0f},   {"1+2*3", true, 7.0f},  // * binds tighter than +
        {"8-2-1", true, 5.0f},                           // left to right
        {"16/4/2", true, 2.0f},  {"2^3^2", true, 64.0f}, // ^ groups from the left too
        {"2*3^2", true, 18.0f},  {"(1+2)*(3+4)", true, 21.0f},
        {"((2))", true, 2.0f},   {"5-(-3)", true, 8.0f},
        {"2*-3", true, -6.0f}, // a sign after "*"
        {"-(2+3)", true, -5.0f}, {"1 + 2", true, 3.0f},
        {"5 - 3", true, 2.0f},   {"5 - -3", false, 0.0f}, // the sign rule hides the operator
        {"5 -3", false, 0.0f},                            // a blank before "-3" makes it a sign
        {"(1+2", false, 0.0f},                            // unclosed parenthesis
        {"1+2)", false, 0.0f},   {"", false, 0.0f},
        {"   ", false, 0.0f},    {"abc", false, 0.0f},
        {"1+", false, 0.0f},     {"2*(", false, 0.0f},
    };
    for (const ExprCase &c : cases) {
        float v = -999.0f;
        EXPECT_EQ(rux_eval_expr(c.text, &v), c.valid ? 1 : 0) << c.text;
        if (c.valid)
            EXPECT_FLOAT_EQ(v, c.value) << c.text;
        else
            EXPECT_EQ(v, -999.0f) << c.text; // untouched
    }
    EXPECT_EQ(rux_eval_expr(nullptr, nullptr), 0);
}

TEST(ExprStrings, DivisionByZeroFollowsFloatingPoint) {
    float v = 0.0f;
    ASSERT_EQ(rux_eval_expr("1/0", &v), 1);
    EXPECT_TRUE(std::isinf(v));
    ASSERT_EQ(rux_eval_expr("0/0", &v), 1);
    EXPECT_TRUE(std::isnan(v));
    ASSERT_EQ(rux_eval_expr("1e300", &v), 1); // beyond float: infinity
    EXPECT_TRUE(std::isinf(v));
    // The largest float as " % 15.8e" prints it lies just above it and
    // rounds back to it; only half a unit beyond does it become infinite.
    ASSERT_EQ(rux_eval_expr("3.40282347e+38", &v), 1);
    EXPECT_EQ(v, FLT_MAX);
    ASSERT_EQ(rux_eval_expr("-3.40282357e+38", &v), 1);
    EXPECT_EQ(v, -INFINITY);
}

TEST(ExprStrings, DeepNestingIsRefusedNotACrash) {
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    float v = 0.0f;
    EXPECT_EQ(rux_eval_expr(deep.c_str(), &v), 0);
    std::string chain = "1";
    for (int i = 0; i < 20000; ++i) chain += "+1";
    EXPECT_EQ(rux_eval_expr(chain.c_str(), &v), 0);
    std::string ok = std::string(50, '(') + "2" + std::string(50, ')');
    EXPECT_EQ(rux_eval_expr(ok.c_str(), &v), 1);
    EXPECT_FLOAT_EQ(v, 2.0f);
}

struct StopCase {
    const char *text;
    const char *separators;
    float value;
    int consumed; /* characters up to *end; 0: nothing evaluated */
};

TEST(ExprStrings, ExpressionToDoubleStopsAtSeparators) {
    const StopCase cases[] = {
        {"3.5:7", ":", 3.5f, 3},                                // a plain number before a separator
        {"2*3:7", ":", 6.0f, 3},                                // an expression up to the separator
        {"12", ":", 12.0f, 2},                                  // a number up to the end
        {"2*3", ":", 6.0f, 3},                                  // an expression up to the end
        {"(1+2)*3y", "y:", 9.0f, 7}, {"1+x:2", ":", 0.0f, 0},   // invalid before the separator
        {"abc", ":", 0.0f, 0},       {"1+2", nullptr, 3.0f, 3}, // the whole text
        {"1+2:3", nullptr, 0.0f, 0}, {"3 apples", " ,", 3.0f, 1},
    };
    for (const StopCase &c : cases) {
        char *end = nullptr;
        EXPECT_FLOAT_EQ(rux_expr_to_double(c.text, &end, c.separators), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
    }
}

} // namespace
