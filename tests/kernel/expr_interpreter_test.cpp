/* The interpreter of expression code: stacks, variables, division warnings and malformed code. */
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

using ExprInterpreter = ruxtest::RuxTest;

// Runs compiled texts and hand-built instruction arrays through the interpreter and checks value
// and messages together, because 0 is both an ordinary result and the answer to an error. Division
// by zero is reported through diag(), a stack error on stdout, so the tests for the latter capture
// stdout around the call. Hand-built arrays must end in kEnd, as the interpreter is given no
// length. A null stack argument makes it use its own stack of RUX_EXPR_STACK places; otherwise the
// caller passes one sized for the code and frees it.
rux_instruc ins(int kind, float operand) { return rux_instruc{kind, operand}; }
const rux_instruc kEnd = {RUX_INS_END, -1.0f};

TEST_F(ExprInterpreter, DivisionByZeroWarnsAndGivesZero) {
    struct {
        const char *text;
        float x1;
    } cases[] = {
        {"x0 / x1", 0.0f},
        {"1 % 0.5", 0.0f}, // divisor truncates to 0
        {"x0 % x1", 0.0f},
    };
    for (const auto &c : cases) {
        // Without this, the warning of the previous case would satisfy the search below.
        clear_diag();
        rux_instruc *code = rux_compile_bool(c.text);
        ASSERT_NE(code, nullptr);
        float x0 = 7.0f, x1 = c.x1;
        float *vars[] = {&x0, &x1};
        EXPECT_EQ(rux_interprete(code, vars, nullptr), 0.0f) << c.text;
        EXPECT_NE(diag().find("division by zero attempted - illegal result! \n"), std::string::npos)
            << c.text;
        std::free(code);
    }
}

TEST_F(ExprInterpreter, RemainderChainHasNoTraps) {
    // The most negative int by -1, and values beyond the int range.
    const rux_instruc code[] = {ins(RUX_INS_CONST, -2147483648.0f), ins(RUX_INS_CONST, -1.0f),
                                ins(RUX_INS_REM, 1.0f), kEnd};
    // The true remainder is 0, but computing INT_MIN % -1 with int is undefined in C++ and stops
    // the program on x86.
    EXPECT_EQ(rux_interprete(code, nullptr, nullptr), 0.0f);
    const rux_instruc big[] = {ins(RUX_INS_CONST, 1e20f), ins(RUX_INS_CONST, 1000.0f),
                               ins(RUX_INS_REM, 1.0f), kEnd};
    // 1e20 is limited to INT_MAX before the division: 2147483647 % 1000 = 647.
    EXPECT_EQ(rux_interprete(big, nullptr, nullptr), static_cast<float>(INT_MAX % 1000));
    // Folded from the top: 100 % (30 % 7) = 100 % 2.
    const rux_instruc chain[] = {ins(RUX_INS_CONST, 100.0f), ins(RUX_INS_CONST, 30.0f),
                                 ins(RUX_INS_CONST, 7.0f), ins(RUX_INS_REM, 2.0f), kEnd};
    // 100 % 2 = 0; from the left it would be 10 % 7 = 3.
    EXPECT_EQ(rux_interprete(chain, nullptr, nullptr), 0.0f);
    EXPECT_EQ(diag(), "");
}

TEST_F(ExprInterpreter, StacksVariablesAndOwnStacks) {
    rux_instruc *code = rux_compile_bool("(x0 + x3) * 2 > x1 || x2");
    ASSERT_NE(code, nullptr);
    // x3 is the highest variable, so vars needs four entries.
    EXPECT_EQ(rux_numvar_of_code(code), 4);
    float *stack = rux_create_stack_for(code);
    float x[4] = {1.0f, 5.0f, 0.0f, 2.0f};
    float *vars[] = {&x[0], &x[1], &x[2], &x[3]};
    EXPECT_EQ(rux_interprete(code, vars, stack), 1.0f);
    // vars holds addresses, so the new value is seen without rebuilding it: (1 + 2) * 2 = 6 was
    // greater than 5, but 6 > 6 is false and x2 is 0. The same stack serves both runs.
    x[1] = 6.0f;
    EXPECT_EQ(rux_interprete(code, vars, stack), 0.0f);
    std::free(stack);
    std::free(code);

    EXPECT_EQ(rux_numvar_of_code(nullptr), 0);
    float *one = rux_create_stack_for(nullptr);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one[0], 0.0f);
    std::free(one);
    EXPECT_EQ(rux_interprete(nullptr, nullptr, nullptr), 0.0f);
}

TEST_F(ExprInterpreter, MalformedCodeGivesAStackError) {
    // Four separate faults: two values left at END, an ADD(3) with nothing on the stack, an
    // unknown kind, and a negative operand count.
    const rux_instruc two_left[] = {ins(RUX_INS_CONST, 1.0f), ins(RUX_INS_CONST, 2.0f), kEnd};
    const rux_instruc underflow[] = {ins(RUX_INS_ADD, 3.0f), kEnd};
    const rux_instruc bad_kind[] = {ins(RUX_INS_CONST, 1.0f), ins(55, 0.0f), kEnd};
    const rux_instruc nan_operand[] = {ins(RUX_INS_CONST, 1.0f), ins(RUX_INS_ADD, -1.0f), kEnd};
    for (const rux_instruc *code : {two_left, underflow, bad_kind, nan_operand}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(rux_interprete(code, nullptr, nullptr), 0.0f);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "rux_interprete(): stack error!\n");
    }
    // More pushes than the default stack holds.
    std::vector<rux_instruc> deep(RUX_EXPR_STACK + 1, ins(RUX_INS_CONST, 1.0f));
    deep.push_back(kEnd);
    testing::internal::CaptureStdout();
    EXPECT_EQ(rux_interprete(deep.data(), nullptr, nullptr), 0.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "rux_interprete(): stack error!\n");

    // As many as it holds are summed; a variable compared with a constant
    // on the last free place runs as the two pushes it stands for.
    float x0 = 2.0f;
    float *vars[] = {&x0};
    std::vector<rux_instruc> full(RUX_EXPR_STACK, ins(RUX_INS_CONST, 1.0f));
    // ADD(n) folds n + 1 values, so RUX_EXPR_STACK - 1 takes the full stack down to one value, the
    // sum of the ones.
    full.push_back(ins(RUX_INS_ADD, RUX_EXPR_STACK - 1.0f));
    full.push_back(kEnd);
    // The constants leave one free place. VAR fills it and the following CONST needs another, so
    // the code fails even if the comparison is done in one joined step that needs no second place.
    std::vector<rux_instruc> last_place(RUX_EXPR_STACK - 1, ins(RUX_INS_CONST, 1.0f));
    for (rux_instruc i : {ins(RUX_INS_VAR, 0.0f), ins(RUX_INS_CONST, 1.0f), ins(RUX_INS_GT, 1.0f),
                          ins(RUX_INS_ADD, RUX_EXPR_STACK - 1.0f)})
        last_place.push_back(i);
    last_place.push_back(kEnd);
    testing::internal::CaptureStdout();
    EXPECT_EQ(rux_interprete(full.data(), nullptr, nullptr), static_cast<float>(RUX_EXPR_STACK));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    EXPECT_EQ(rux_interprete(last_place.data(), vars, nullptr), 0.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "rux_interprete(): stack error!\n");
}

/* Steps that the interpreter takes together (a variable with a constant and
 * a comparison, a variable with NOT, a two-value operator after a variable)
 * mean what the instructions mean one by one, NaN included. */
TEST_F(ExprInterpreter, JoinedStepsMeanWhatTheirInstructionsMean) {
    using Reference = float (*)(const float *x);
    // The reference is plain C++ on the same floats, so NaN follows the language rules:
    // comparisons other than != are false, and NaN counts as true in a condition, so !NaN is 0.
    struct Case {
        const char *text;
        Reference expected;
    } cases[] = {
        {"x0 == 1", [](const float *x) { return float(x[0] == 1); }},
        {"x0 <= 1", [](const float *x) { return float(x[0] <= 1); }},
        {"x0 >= 1", [](const float *x) { return float(x[0] >= 1); }},
        {"x0 < 1", [](const float *x) { return float(x[0] < 1); }},
        {"x0 > 1", [](const float *x) { return float(x[0] > 1); }},
        {"x0 != 1", [](const float *x) { return float(x[0] != 1); }},
        {"!x0", [](const float *x) { return float(x[0] == 0); }},
        {"x0 && x1", [](const float *x) { return float(x[0] != 0 && x[1] != 0); }},
        {"x0 || !x1", [](const float *x) { return float(x[0] != 0 || x[1] == 0); }},
        {"x0 + x1 * x2", [](const float *x) { return x[0] + x[1] * x[2]; }},
        {"x0 + x1 > x2", [](const float *x) { return float(x[0] + x[1] > x[2]); }},
        {"1 - x0 < 2 && !x1 || x2 == 0",
         [](const float *x) { return float((1 - x[0] < 2 && x[1] == 0) || x[2] == 0); }},
    };
    // All 5 * 5 * 5 = 125 triples run for each text, also where it uses fewer variables, and both
    // on the caller's stack and on the interpreter's own, hence 250 runs a text.
    const float values[] = {0.0f, 1.0f, 2.0f, -1.5f, NAN};
    for (const Case &c : cases) {
        rux_instruc *code = rux_compile_bool(c.text);
        ASSERT_NE(code, nullptr) << c.text;
        float *stack = rux_create_stack_for(code);
        for (float a : values)
            for (float b : values)
                for (float d : values) {
                    float x[] = {a, b, d};
                    float *vars[] = {&x[0], &x[1], &x[2]};
                    const float want = c.expected(x);
                    for (float *s : {stack, static_cast<float *>(nullptr)}) {
                        const float got = rux_interprete(code, vars, s);
                        // NaN is unequal to itself, so EXPECT_EQ would fail on a correct result.
                        if (std::isnan(want))
                            EXPECT_TRUE(std::isnan(got)) << c.text << " " << a << " " << b;
                        else
                            EXPECT_EQ(got, want) << c.text << " " << a << " " << b << " " << d;
                    }
                }
        std::free(stack);
        std::free(code);
    }
    EXPECT_EQ(diag(), "");

    // Instructions that cannot be taken together keep their own checks.
    float x0 = 3.0f;
    float *vars[] = {&x0};
    // GT(2) asks for three values and finds two; treating it as the plain pair comparison GT(1)
    // would hide that.
    const rux_instruc bad_compare[] = {ins(RUX_INS_VAR, 0.0f), ins(RUX_INS_CONST, 1.0f),
                                       ins(RUX_INS_GT, 2.0f), kEnd};
    const rux_instruc nothing_below[] = {ins(RUX_INS_VAR, 0.0f), ins(RUX_INS_OR, 1.0f), kEnd};
    // Again VAR takes the last place and CONST has none left; the later AND never gets to fold.
    std::vector<rux_instruc> last_place(RUX_EXPR_STACK - 1, ins(RUX_INS_CONST, 1.0f));
    for (const rux_instruc &i :
         {ins(RUX_INS_VAR, 0.0f), ins(RUX_INS_CONST, 1.0f), ins(RUX_INS_GT, 1.0f),
          ins(RUX_INS_AND, RUX_EXPR_STACK - 1.0f), kEnd})
        last_place.push_back(i);
    const rux_instruc *refused[] = {bad_compare, nothing_below, last_place.data()};
    for (const rux_instruc *code : refused) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(rux_interprete(code, vars, nullptr), 0.0f);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "rux_interprete(): stack error!\n");
    }
    // The counterpart of nothing_below, with a value under the variable: 0 || 3 gives 1, so the
    // refusal above came from the missing value.
    const rux_instruc below[] = {ins(RUX_INS_CONST, 0.0f), ins(RUX_INS_VAR, 0.0f),
                                 ins(RUX_INS_OR, 1.0f), kEnd};
    EXPECT_EQ(rux_interprete(below, vars, nullptr), 1.0f);
}

} // namespace
