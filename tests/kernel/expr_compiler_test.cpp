/* The expression compiler: emitted code, grammar levels, comments and parse failures. */
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

// Compiles expression texts and checks the outcome in two ways: as a listing of the emitted stack
// code and as the value the interpreter computes from it. The code is a heap array released with
// std::free, so the tests hold it in a smart pointer whose deleter does that, whichever way a test
// ends. After a refused text, the parsed and unparsed parts are read before the next compile,
// since they are queried without an argument and so describe shared parser state.
struct FreeCode {
    void operator()(rux_instruc *c) const { std::free(c); }
};
using Code = std::unique_ptr<rux_instruc, FreeCode>;

/* The code as text: "v0 c1 GT(1) END" with variables v, constants c. */
std::string listing(const rux_instruc *code) {
    if (!code) return "<null>";
    std::string s;
    // The walk has no length to go by and stops only at RUX_INS_END, so the code must be
    // terminated.
    for (const rux_instruc *ip = code;; ++ip) {
        if (!s.empty()) s += ' ';
        switch (ip->kind) {
            case RUX_INS_CONST: {
                char buf[32];
                std::snprintf(buf, sizeof buf, "c%g", static_cast<double>(ip->operand));
                s += buf;
                break;
            }
            case RUX_INS_VAR:
                s += "v" + std::to_string(static_cast<int>(ip->operand));
                break;
            case RUX_INS_END:
                return s + "END";
            default: {
                // Indexed by instruction kind, so the order must follow the RUX_INS_ numbering; a
                // kind above RUX_INS_REM prints as "?" and never indexes the table.
                static const char *names[] = {"",    "OR",  "AND",   "NOT", "NEG",
                                              "ADD", "MUL", "RECIP", "EQ",  "LE",
                                              "GE",  "LT",  "GT",    "NE",  "REM"};
                s += std::string(ip->kind <= RUX_INS_REM ? names[ip->kind] : "?") + "(" +
                     std::to_string(static_cast<int>(ip->operand)) + ")";
            }
        }
    }
}

float run(const char *text, std::vector<float> x = {}, bool boolean = true) {
    Code code(boolean ? rux_compile_bool(text) : rux_compile_arith(text));
    // Only EXPECT works here, since ASSERT_ returns without a value; after a failed compile the
    // null code simply evaluates to 0.
    EXPECT_NE(code, nullptr) << text;
    std::vector<float *> vars;
    for (float &v : x) vars.push_back(&v);
    return rux_interprete(code.get(), vars.data(), nullptr);
}

using ExprCompiler = ruxtest::RuxTest;

// An operator's operand counts the values it folds beyond the first: three joined by && and & give
// AND(2). Subtraction has no instruction and appears as NEG before ADD, division as RECIP before
// MUL.
TEST_F(ExprCompiler, EmitsStackCodeLevelByLevel) {
    struct {
        const char *text;
        const char *code;
    } cases[] = {
        {"x0 > 1", "v0 c1 GT(1) END"},
        {"-x0 - x1", "v0 NEG(0) v1 NEG(0) ADD(1) END"},
        {"x0 / x1", "v0 v1 RECIP(0) MUL(1) END"},
        {"!!x0", "v0 END"},
        {"!!!x0", "v0 NOT(0) END"},
        {"x0 && x1 & x2 || x3 | x4", "v0 v1 v2 AND(2) v3 v4 OR(2) END"},
        {"7 % 3 % 2", "c7 c3 c2 REM(2) END"},
        {"2 * 3 % 4", "c2 c3 MUL(1) c4 REM(1) END"},
        {"(x0 < 1) == (x 2 >= 3.5e1)", "v0 c1 LT(1) v2 c35 GE(1) EQ(1) END"},
        {"x0 != 1 // the rest of the line\n && x1 <= 2", "v0 c1 NE(1) v1 c2 LE(1) AND(1) END"},
        {"x0 > 1 )", "v0 c1 GT(1) END"}, // what follows a complete expression is left
    };
    for (const auto &c : cases) {
        Code code(rux_compile_bool(c.text));
        EXPECT_EQ(listing(code.get()), c.code) << c.text;
    }
}

TEST_F(ExprCompiler, EvaluatesConditionsAndArithmetic) {
    EXPECT_EQ(run("x0 > 1", {2.0f}), 1.0f);
    EXPECT_EQ(run("x0 > 1", {0.5f}), 0.0f);
    EXPECT_EQ(run("7 % 3"), 1.0f);
    EXPECT_EQ(run("7.9 % 3.2"), 1.0f); // both truncated
    EXPECT_EQ(run("2 * 3 % 4"), 2.0f);
    // % is weaker than *: 7 % (2 * 3) = 7 % 6 = 1, while left to right would give 3.
    EXPECT_EQ(run("7 % 2 * 3"), 1.0f);
    EXPECT_EQ(run("1 + 7 % 4"), 4.0f);
    EXPECT_EQ(run("-7 % 3"), -1.0f);
    EXPECT_EQ(run("x0 > 1 && x1 < 2 || !x2", {0.0f, 5.0f, 0.0f}), 1.0f);
    EXPECT_EQ(run("x0 > 1 && x1 < 2 || !x2", {3.0f, 5.0f, 1.0f}), 0.0f);
    EXPECT_FLOAT_EQ(run("(x0 + 1) * x1 / 4 - 0.5", {1.0f, 3.0f}, false), 1.0f);
    EXPECT_EQ(diag(), "");
}

TEST_F(ExprCompiler, ParseFailureSplitsTheText) {
    EXPECT_EQ(rux_compile_bool("x0 > x10 && x1"), nullptr);
    // The refused token x10 counts as parsed, and the blank after it opens the unparsed part.
    EXPECT_STREQ(rux_get_parsed(), "x0 > x10");
    EXPECT_STREQ(rux_get_unparsed(), " && x1");

    struct {
        const char *text;
        bool boolean;
        const char *parsed;
    } failures[] = {
        {"x0 > @", true, "x0 > "},     // unknown character: the caret stands under it
        {"x0 > 1 @", true, "x0 > 1 "}, // an unknown token after the expression
        {"1e3", false, "1"},           // no exponent in arithmetic mode
        {"x0 > 1", false, "x0 "},      // no comparisons either
        {"(x0 + 1", true, "(x0 + 1"},  {"x0 - -1", true, "x0 - -"}, {"", true, ""},
    };
    for (const auto &f : failures) {
        Code code(f.boolean ? rux_compile_bool(f.text) : rux_compile_arith(f.text));
        EXPECT_EQ(code, nullptr) << f.text;
        EXPECT_STREQ(rux_get_parsed(), f.parsed) << f.text;
    }
}

TEST_F(ExprCompiler, OversizedAndDeeplyNestedExpressionsAreRefused) {
    std::string sum = "x0";
    // One VAR, 600 pairs of VAR and NEG, one ADD and END make the 1203; 400 pairs make 803.
    for (int i = 0; i < 600; ++i) sum += " - x1"; // 1203 instructions
    EXPECT_EQ(rux_compile_bool(sum.c_str()), nullptr);
    std::string fits = "x0";
    for (int i = 0; i < 400; ++i) fits += " - x1"; // 803
    Code code(rux_compile_bool(fits.c_str()));
    ASSERT_NE(code, nullptr);
    float a = 1.0f, b = 2.0f;
    float *vars[] = {&a, &b};
    EXPECT_EQ(rux_interprete(code.get(), vars, nullptr), -799.0f);

    // Would compile to a mere constant and END, so the size of the code cannot be the reason for
    // the refusal.
    const std::string deep = std::string(50000, '(') + "1" + std::string(50000, ')');
    EXPECT_EQ(rux_compile_bool(deep.c_str()), nullptr);
}

TEST_F(ExprCompiler, CodeTraceShowsTheEmittedInstructions) {
    iTrace = 2;
    testing::internal::CaptureStdout();
    Code code(rux_compile_bool("x0 > 1.5"));
    const std::string out = testing::internal::GetCapturedStdout();
    // iTrace is global; left at 2, later compiles would print their code as well.
    iTrace = 0;
    EXPECT_EQ(out, "var0 [1.5] >(1) END.\n");
}

} // namespace
