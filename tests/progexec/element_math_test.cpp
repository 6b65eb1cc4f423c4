/* Tests of the element-wise math functions and the table of kinds that have one. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "progexec/prog_kinds.h"
#include "rux_prog.h"

namespace {

// Quiet NaN compares unequal to itself, so the tables below use it as an input and never as an
// expected result.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Rows call a function through a pointer and compare exactly, since results at these edges need no
// rounding allowance. NaN has to come out as 0 from sgn1, step1 and noneg1, while fermi1(-800)
// must reach a plain 0.
TEST(ElementMath, OwnFunctionsAtTheirEdges) {
    struct Case {
        const char *what;
        double (*f)(double);
        double x, y;
    } const cases[] = {
        {"sgn1(-0)", sgn1, -0.0, 0},      {"sgn1(NaN)", sgn1, kNaN, 0},
        {"sgn1(-3)", sgn1, -3, -1},       {"sgn1(1e-30)", sgn1, 1e-30, 1},
        {"step1(0)", step1, 0, 0},        {"step1(NaN)", step1, kNaN, 0},
        {"step1(2)", step1, 2, 1},        {"noneg1(-2)", noneg1, -2, 0},
        {"noneg1(NaN)", noneg1, kNaN, 0}, {"noneg1(2.5)", noneg1, 2.5, 2.5},
        {"isnan1(NaN)", isnan1, kNaN, 1}, {"isnan1(inf)", isnan1, HUGE_VAL, 0},
        {"fermi1(0)", fermi1, 0, 0.5},    {"fermi1(-800)", fermi1, -800, 0},
        {"rnd01_1(0)", rnd01_1, 0, 0},    {"grnd_1(0)", grnd_1, 0, 0},
    };
    for (const Case &c : cases) {
        const double y = c.f(c.x);
        EXPECT_EQ(y, c.y) << c.what;
        // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign bit is tested apart: sgn1(-0) must
        // give +0. The two random functions are exempt from this test.
        EXPECT_FALSE(std::signbit(y) && c.y == 0 && c.f != grnd_1 && c.f != rnd01_1) << c.what;
    }
}

TEST(ElementMath, RandomFunctionsScaleTheirDraws) {
    // A fixed seed makes the draws of the drand48 family repeat from run to run.
    srand48(7);
    double sum = 0, squares = 0;
    constexpr int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        const double u = rnd01_1(3.0);
        ASSERT_TRUE(u >= 0 && u < 3.0) << u;
        const double g = grnd_1(2.0);
        sum += g;
        squares += g * g;
    }
    // With a deviation of 2, the mean of 20000 draws has a standard error of 2 / sqrt(20000),
    // about 0.014, so 0.06 is roughly four of them. The mean square, expected at 2 * 2 = 4, has an
    // error of about 0.04.
    EXPECT_NEAR(sum / kDraws, 0.0, 0.06);
    EXPECT_NEAR(squares / kDraws, 4.0, 0.15);
}

// OP_RINT turns 2.5 into 2 because ties go to the even neighbour in the default rounding mode.
TEST(ElementMath, KindsGiveTheirFunctions) {
    struct Case {
        int kind;
        double x, y;
    } const cases[] = {
        {OP_ABS, -2, 2},      {OP_SQRT, 9, 3},   {OP_STEP, 0, 0},     {OP_NONEG, -2, 0},
        {OP_SGN, -4, -1},     {OP_EXP, 0, 1},    {OP_LOG10, 100, 2},  {OP_RINT, 2.5, 2},
        {OP_FLOOR, -1.5, -2}, {OP_CEIL, 1.2, 2}, {OP_ISNAN, kNaN, 1}, {OP_COS, 0, 1},
        {OP_ATAN, 0, 0},      {OP_COSH, 0, 1},   {OP_FERMI, 0, 0.5},  {OP_ERFC, 0, 1},
    };
    for (const Case &c : cases) {
        ProgBuiltinFunction f = rux_function_of_instruction_type(c.kind);
        ASSERT_NE(f, nullptr) << c.kind;
        EXPECT_DOUBLE_EQ(f(c.x), c.y) << c.kind;
    }
    // Random results cannot be listed in the table, so the function pointers themselves are
    // compared.
    EXPECT_EQ(rux_function_of_instruction_type(OP_RND01), rnd01_1);
    EXPECT_EQ(rux_function_of_instruction_type(OP_GRND), grnd_1);
    // Numbers without an element function, 0 and negative ones included, must give nullptr, which
    // callers can test before calling.
    for (const int kind : {74, 75, 76, 93, 97, 101, 105, 85, 0, 320, -1})
        EXPECT_EQ(rux_function_of_instruction_type(kind), nullptr) << kind;
}

} // namespace
