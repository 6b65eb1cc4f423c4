/* Tests of the scalar and element instruction kinds: arithmetic, comparisons, math, element access. */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "diag_capture.h"
#include "prog_builder.h"

using progtest::Program;

namespace {

using ScalarKinds = ruxtest::RuxTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

/* One instruction run on pushed values and the variables below:
 * 'x' float scalar 0.5, 'n' int scalar 7, 'f' float array {1..5},
 * 'i' int array {1..5}, 'b' byte array {250, 255, 0, 1, 2}, 'y' float 7. */
struct Case {
    // The cases use designated initializers, so the fields must keep this order. A field that a
    // case leaves out takes its default: no variable, no error, nothing to check afterwards and an
    // expected top of 0.
    const char *what;
    // Pushed from left to right, so the last value is the top of the stack when the instruction
    // runs.
    std::vector<float> push;
    int kind;
    char var = 0;                /* operand b: the variable, 0 none          */
    intptr_t a = 0;              /* operand a (the known-valid index bound)  */
    float top = 0;               /* the top slot after the run               */
    const char *error = nullptr; /* raised type, nullptr: none          */
    // A case that sets error must set text too, since run_cases takes its strlen.
    const char *text = nullptr;  /* the message the text ends with      */
    char check = 0;              /* a variable to look at afterwards          */
    int index = 0;               /* its element                              */
    float value = 0;             /* and the value it must hold               */
};

// NaN is unequal even to itself, so an expected NaN is tested with isnan. Other values go through
// EXPECT_FLOAT_EQ, which allows a few units in the last place, accepts equal infinities and does
// not tell 0 from -0.
void same(float expected, float actual, const char *what) {
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << what;
    else
        EXPECT_FLOAT_EQ(expected, actual) << what;
}

void run_cases(const std::vector<Case> &cases) {
    for (const Case &c : cases) {
        // Each case builds its own program and variables, so an assignment in one case cannot
        // change the start values of the next.
        Program p;
        // The order here must match the letters in var_of. The braces also guarantee that the
        // add_static calls run in the order written.
        const int vars[] = {
            p.add_static(1, 0, {0.5f}),
            p.add_static(1, VK_INT, {7}),
            p.add_static(5, 0x48000, {1, 2, 3, 4, 5}),
            p.add_static(5, 0x88004, {1, 2, 3, 4, 5}),
            p.add_static(5, 0x108010, {250, 255, 0, 1, 2}),
            p.add_static(1, 0, {7}),
        };
        // The letter's position is the index: 'f' is at 2 in "xnfiby" and picks vars[2], the float
        // array. A letter that is not in the string has no entry, so cases may use just these six.
        auto var_of = [&](char name) { return vars[std::string("xnfiby").find(name)]; };
        p.label(PROG_LABEL_EXEC);
        for (float x : c.push) p.konst(x);
        // A case without a variable passes 0 as operand b.
        p.emit(c.kind, c.a, c.var != 0 ? var_of(c.var) : 0);
        p.emit(OP_END);
        prog_data *prog = p.prog();
        const float top = ExecuteInstructions(PROG_LABEL_EXEC, prog);
        // For a raised error only the status, type and text are compared; the returned top slot is
        // ignored.
        if (c.error != nullptr) {
            EXPECT_EQ(prog->status, RUX_RC_THROWN) << c.what;
            EXPECT_STREQ(rux_prog_errtype(), c.error) << c.what;
            const std::string text = rux_prog_errtext();
            // Just the end of the message is compared, so text may stand before it. The length
            // test comes first because size() is unsigned: with a message shorter than c.text the
            // subtraction would wrap around.
            EXPECT_TRUE(text.size() >= strlen(c.text) &&
                        text.compare(text.size() - strlen(c.text), std::string::npos, c.text) == 0)
                << c.what << ": " << text;
        } else {
            EXPECT_EQ(prog->status, 0) << c.what << ": " << rux_prog_errtext();
            same(c.top, top, c.what);
        }
        // This stands outside both branches, so a failing case can also show that its variable
        // kept its value, as "int dive 0" does with n still 7.
        if (c.check != 0) same(c.value, p.element(var_of(c.check), c.index), c.what);
    }
}

// The right operand is on top: {2, 3} gives 2 - 3 = -1 for OP_SUB and {-2, 3} gives -8 for OP_POW.
// OP_DIV goes the other way and divides the top by the slot below, so {6, 3} gives 3 / 6 = 0.5,
// while OP_DIV1 gives 6 / 3 = 2. That is why the zero divisor is pushed first for OP_DIV and last
// for OP_DIV1.
TEST_F(ScalarKinds, ArithmeticOnTheStack) {
    // The integer kinds cut the divisor before they test it: 0.5 for OP_MOD and 0.9 for
    // OP_DIV1_INT both become 0 and raise badop:div0. Results round towards zero and keep the
    // dividend's sign, so -7 mod 3 is -1 and -7.9 by 2 is -3. Some messages have a blank before
    // the newline and others do not; the comparison is exact, so the difference matters.
    run_cases({
        {.what = "7 mod 3", .push = {7, 3}, .kind = OP_MOD, .top = 1},
        {.what = "-7 mod 3", .push = {-7, 3}, .kind = OP_MOD, .top = -1},
        {.what = "7.9 mod 3", .push = {7.9f, 3}, .kind = OP_MOD, .top = 1},
        {.what = "mod 0.5",
         .push = {7, 0.5f},
         .kind = OP_MOD,
         .error = "badop:div0",
         .text = "division by zero attempted! \n"},
        {.what = "div is top/below", .push = {6, 3}, .kind = OP_DIV, .top = 0.5f},
        {.what = "div1 is below/top", .push = {6, 3}, .kind = OP_DIV1, .top = 2},
        {.what = "div by zero below",
         .push = {0, 3},
         .kind = OP_DIV,
         .error = "badop:div0",
         .text = "division by zero attempted!\n"},
        {.what = "div1 by zero",
         .push = {6, 0},
         .kind = OP_DIV1,
         .error = "badop:div0",
         .text = "division by zero attempted! \n"},
        {.what = "div1 int", .push = {-7.9f, 2}, .kind = OP_DIV1_INT, .top = -3},
        {.what = "div1 int by zero",
         .push = {7, 0.9f},
         .kind = OP_DIV1_INT,
         .error = "badop:div0",
         .text = "division by zero attempted! \n"},
        {.what = "pow(-2, 3)", .push = {-2, 3}, .kind = OP_POW, .top = -8},
        {.what = "pow(-8, 1/3)",
         .push = {-8, 1.0f / 3},
         .kind = OP_POW,
         .error = "badarg:value",
         .text = "non-integral power of negative value! \n"},
        {.what = "recip", .push = {4}, .kind = OP_RECIP, .top = 0.25f},
        {.what = "recip of 0",
         .push = {0},
         .kind = OP_RECIP,
         .error = "badop:div0",
         .text = "division by zero attempted!\n"},
        {.what = "add", .push = {2, 3}, .kind = OP_ADD, .top = 5},
        {.what = "sub", .push = {2, 3}, .kind = OP_SUB, .top = -1},
        {.what = "mul", .push = {2, 3}, .kind = OP_MUL, .top = 6},
        {.what = "neg", .push = {2}, .kind = OP_NEG, .top = -2},
        {.what = "dup", .push = {2}, .kind = OP_DUP, .top = 2},
        {.what = "pop", .push = {2, 3}, .kind = OP_POP, .top = 2},
    });
}

// In the kinds with a leading L the variable is the right operand: 2 - 0.5 = 1.5, 2 / 0.5 = 4, 4
// to the power 0.5 = 2. The _NEG forms negate the variable's value, not the result. The modulus
// shows the difference: -9 mod -7 is -2, whereas negating the result of -9 mod 7 would give 2. x
// is cut to 0 as a divisor in OP_LMOD and so raises an error.
TEST_F(ScalarKinds, VariableOperandsAndCompoundAssignments) {
    // The compound kinds write the variable and leave its new value on top. Integer forms cut the
    // operand first: 7 - 2.9 is computed as 7 - 2 = 5, not 4.1 cut to 4. Division by zero gives
    // infinity for a float but raises for an int, and n then stays 7. OP_STOR_INT stores 3 yet
    // leaves the uncut 3.9 on the stack. OP_INC and OP_DEC_INT push nothing, so their expected top
    // is the default 0.
    run_cases({
        {.what = "ladd", .push = {2}, .kind = OP_LADD, .var = 'x', .top = 2.5f},
        {.what = "lsub", .push = {2}, .kind = OP_LSUB, .var = 'x', .top = 1.5f},
        {.what = "lmul", .push = {2}, .kind = OP_LMUL, .var = 'x', .top = 1},
        {.what = "lmul_neg", .push = {2}, .kind = OP_LMUL_NEG, .var = 'x', .top = -1},
        {.what = "ldiv1", .push = {2}, .kind = OP_LDIV1, .var = 'x', .top = 4},
        {.what = "ldiv1_neg", .push = {2}, .kind = OP_LDIV1_NEG, .var = 'x', .top = -4},
        {.what = "lmod by truncated 0",
         .push = {2},
         .kind = OP_LMOD,
         .var = 'x',
         .error = "badop:div0",
         .text = "division by zero attempted! \n"},
        {.what = "lmod_neg", .push = {-9}, .kind = OP_LMOD_NEG, .var = 'y', .top = -2},
        {.what = "lpow", .push = {4}, .kind = OP_LPOW, .var = 'x', .top = 2},
        {.what = "lpow of negative",
         .push = {-4},
         .kind = OP_LPOW,
         .var = 'x',
         .error = "badarg:value",
         .text = "non-integral power of negative value! \n"},
        {.what = "adde",
         .push = {2},
         .kind = OP_ADDE,
         .var = 'x',
         .top = 2.5f,
         .check = 'x',
         .value = 2.5f},
        {.what = "dive",
         .push = {0},
         .kind = OP_DIVE,
         .var = 'x',
         .top = kInf,
         .check = 'x',
         .value = kInf},
        {.what = "int 7 dive 2",
         .push = {2.9f},
         .kind = OP_DIVE_INT,
         .var = 'n',
         .top = 3,
         .check = 'n',
         .value = 3},
        {.what = "int dive 0",
         .push = {0.5f},
         .kind = OP_DIVE_INT,
         .var = 'n',
         .error = "badop:div0",
         .text = "division by zero attempted! \n",
         .check = 'n',
         .value = 7},
        {.what = "int adde",
         .push = {2.9f},
         .kind = OP_ADDE_INT,
         .var = 'n',
         .top = 9,
         .check = 'n',
         .value = 9},
        {.what = "int sube", .push = {2.9f}, .kind = OP_SUBE_INT, .var = 'n', .top = 5},
        {.what = "int mule", .push = {-2.9f}, .kind = OP_MULE_INT, .var = 'n', .top = -14},
        {.what = "stor leaves the value",
         .push = {3.5f},
         .kind = OP_STOR,
         .var = 'x',
         .top = 3.5f,
         .check = 'x',
         .value = 3.5f},
        {.what = "stor int truncates",
         .push = {3.9f},
         .kind = OP_STOR_INT,
         .var = 'n',
         .top = 3.9f,
         .check = 'n',
         .value = 3},
        {.what = "load int", .push = {}, .kind = OP_LOAD_INT, .var = 'n', .top = 7},
        {.what = "inc", .push = {}, .kind = OP_INC, .var = 'x', .check = 'x', .value = 1.5f},
        {.what = "dec int", .push = {}, .kind = OP_DEC_INT, .var = 'n', .check = 'n', .value = 6},
    });
}

// A comparison yields 1 or 0. With a NaN operand the four ordering kinds and OP_EQ must all give 0
// and OP_NE must give 1. An implementation that computed "le" as "not gt" would pass with ordinary
// numbers and fail here, since gt is 0 for NaN as well.
TEST_F(ScalarKinds, ComparisonsAndLogicWithNaN) {
    // For the logic kinds any nonzero value counts as true, negative ones included: 0 or -3 gives
    // 1, not -3.
    run_cases({
        {.what = "lt", .push = {1, 2}, .kind = OP_LT, .top = 1},
        {.what = "ge", .push = {1, 2}, .kind = OP_GE, .top = 0},
        {.what = "lt NaN", .push = {kNaN, 2}, .kind = OP_LT, .top = 0},
        {.what = "gt NaN", .push = {kNaN, 2}, .kind = OP_GT, .top = 0},
        {.what = "le NaN", .push = {2, kNaN}, .kind = OP_LE, .top = 0},
        {.what = "ge NaN", .push = {kNaN, kNaN}, .kind = OP_GE, .top = 0},
        {.what = "eq NaN", .push = {kNaN, kNaN}, .kind = OP_EQ, .top = 0},
        {.what = "ne NaN", .push = {kNaN, kNaN}, .kind = OP_NE, .top = 1},
        {.what = "not", .push = {0}, .kind = OP_NOT, .top = 1},
        {.what = "and", .push = {2, 0}, .kind = OP_AND, .top = 0},
        {.what = "or", .push = {0, -3}, .kind = OP_OR, .top = 1},
    });
}

// The limits of a domain matter most here. log(0) and atanh(1) return an infinity without an
// error, and acosh(1) is 0; only arguments beyond the limit, such as -1, 1.5 or 0.5, raise
// badarg:value. The message quotes the argument, so each text also checks how that number is
// printed.
TEST_F(ScalarKinds, MathFunctionsAndTheirArgumentChecks) {
    // NaN is handled kind by kind: OP_SGN turns it into 0, while OP_NONEG passes it on although it
    // replaces negative values by 0. OP_RINT rounds halves to the even neighbour, so 2.5 becomes
    // 2, and OP_FLOOR goes down, so -1.5 becomes -2. The argument 0 makes OP_RND01 return 0, which
    // keeps this case free of random numbers.
    run_cases({
        {.what = "sgn(-0)", .push = {-0.0f}, .kind = OP_SGN, .top = 0},
        {.what = "sgn(NaN)", .push = {kNaN}, .kind = OP_SGN, .top = 0},
        {.what = "sgn(-2)", .push = {-2}, .kind = OP_SGN, .top = -1},
        {.what = "sqrt(-1)",
         .push = {-1},
         .kind = OP_SQRT,
         .error = "badarg:value",
         .text = "sqrt of neg value (=-1) attempted! \n"},
        {.what = "log(0)", .push = {0}, .kind = OP_LOG, .top = -kInf},
        {.what = "log(-1)",
         .push = {-1},
         .kind = OP_LOG,
         .error = "badarg:value",
         .text = "log of negative value (=-1) attempted! \n"},
        {.what = "log10(-1)",
         .push = {-1},
         .kind = OP_LOG10,
         .error = "badarg:value",
         .text = "log10 of negative value (=-1) attempted! \n"},
        {.what = "acosh(0.5)",
         .push = {0.5f},
         .kind = OP_ACOSH,
         .error = "badarg:value",
         .text = "acosh(): argument (=0.5) out of range! \n"},
        {.what = "acosh(1)", .push = {1}, .kind = OP_ACOSH, .top = 0},
        {.what = "atanh(1)", .push = {1}, .kind = OP_ATANH, .top = kInf},
        {.what = "atanh(1.5)",
         .push = {1.5f},
         .kind = OP_ATANH,
         .error = "badarg:value",
         .text = "atanh(): argument (=1.5) out of range! \n"},
        {.what = "asin(2)",
         .push = {2},
         .kind = OP_ASIN,
         .error = "badarg:value",
         .text = "asin(): argument (=2) out of range! \n"},
        {.what = "acos(-2)",
         .push = {-2},
         .kind = OP_ACOS,
         .error = "badarg:value",
         .text = "acos(): argument (=-2) out of range! \n"},
        {.what = "noneg(NaN)", .push = {kNaN}, .kind = OP_NONEG, .top = kNaN},
        {.what = "noneg(-1)", .push = {-1}, .kind = OP_NONEG, .top = 0},
        {.what = "step(0)", .push = {0}, .kind = OP_STEP, .top = 0},
        {.what = "isnan", .push = {kNaN}, .kind = OP_ISNAN, .top = 1},
        {.what = "rint(2.5)", .push = {2.5f}, .kind = OP_RINT, .top = 2},
        {.what = "floor(-1.5)", .push = {-1.5f}, .kind = OP_FLOOR, .top = -2},
        {.what = "fermi(0)", .push = {0}, .kind = OP_FERMI, .top = 0.5f},
        {.what = "seed leaves its value", .push = {42}, .kind = OP_SEED, .top = 42},
        {.what = "rnd01(0)", .push = {0}, .kind = OP_RND01, .top = 0},
    });
}

// The index is pushed before the value: {1, 9} stores 9 into element 1. Index 5 of the
// five-element array is refused even with a = 0, so the real dimension is checked whatever bound
// the instruction carries. Bytes keep the low 8 bits: 300.7 becomes 300 - 256 = 44, 255 + 1
// becomes 0, 0 - 1 becomes 255 and 250 + 10 becomes 4.
TEST_F(ScalarKinds, ElementAccessOfFloatIntAndByteArrays) {
    // Names tell the order of the steps. OP_STDECI and OP_STINCI store 8, leave 8 on top and only
    // then change the element to 7 or 9. OP_LDINCI_INT loads 5 and then makes the element 6, while
    // OP_DECLDI_BYTE changes the element first and loads the new 255. Element division follows the
    // scalar rule: 5 / 2 is 2 for ints, and 1 / 0 is infinity for floats.
    run_cases({
        {.what = "loadi", .push = {2}, .kind = OP_LOADI, .var = 'f', .a = 4, .top = 3},
        {.what = "loadi -1 of 5",
         .push = {-1},
         .kind = OP_LOADI,
         .var = 'f',
         .a = 4,
         .error = "badop:index",
         .text = "index (value=-1) out of range [0..5[!\n"},
        {.what = "loadi 5 unbounded",
         .push = {5},
         .kind = OP_LOADI,
         .var = 'f',
         .a = 0,
         .error = "badop:index",
         .text = "index (value=5) out of range [0..5[!\n"},
        {.what = "stori",
         .push = {1, 9},
         .kind = OP_STORI,
         .var = 'f',
         .top = 9,
         .check = 'f',
         .index = 1,
         .value = 9},
        {.what = "stori int truncates",
         .push = {1, 9.7f},
         .kind = OP_STORI_INT,
         .var = 'i',
         .top = 9,
         .check = 'i',
         .index = 1,
         .value = 9},
        {.what = "stori byte keeps 8 bits",
         .push = {2, 300.7f},
         .kind = OP_STORI_BYTE,
         .var = 'b',
         .top = 44,
         .check = 'b',
         .index = 2,
         .value = 44},
        {.what = "byte 255 inci",
         .push = {1},
         .kind = OP_KIND_199,
         .var = 'b',
         .top = 1,
         .check = 'b',
         .index = 1,
         .value = 0},
        {.what = "stdeci",
         .push = {0, 8},
         .kind = OP_STDECI,
         .var = 'f',
         .top = 8,
         .check = 'f',
         .value = 7},
        {.what = "stinci",
         .push = {0, 8},
         .kind = OP_STINCI,
         .var = 'f',
         .top = 8,
         .check = 'f',
         .value = 9},
        {.what = "ldinci int",
         .push = {4},
         .kind = OP_LDINCI_INT,
         .var = 'i',
         .top = 5,
         .check = 'i',
         .index = 4,
         .value = 6},
        {.what = "decldi byte",
         .push = {2},
         .kind = OP_DECLDI_BYTE,
         .var = 'b',
         .top = 255,
         .check = 'b',
         .index = 2,
         .value = 255},
        {.what = "addei byte wraps",
         .push = {0, 10},
         .kind = OP_ADDEI_BYTE,
         .var = 'b',
         .top = 4,
         .check = 'b',
         .value = 4},
        {.what = "divei int truncates", .push = {4, 2}, .kind = OP_DIVEI_INT, .var = 'i', .top = 2},
        {.what = "divei float by 0", .push = {0, 0}, .kind = OP_DIVEI, .var = 'f', .top = kInf},
        {.what = "mulei", .push = {3, -2}, .kind = OP_MULEI, .var = 'f', .top = -8},
        {.what = "subei", .push = {3, 1}, .kind = OP_SUBEI, .var = 'f', .top = 3},
        {.what = "stori pops before its check",
         .push = {7, 1},
         .kind = OP_STORI,
         .var = 'f',
         .a = 4,
         .error = "badop:index",
         .text = "index (value=7) out of range [0..5[!\n"},
    });
}

TEST_F(ScalarKinds, MovesCopyWithoutTheStack) {
    Program p;
    const int x = p.add_static(1, 0, {2.5f});
    const int y = p.add_static(1, 0);
    const int src = p.add_static(3, 0x48000, {1, 2, 3});
    const int dst = p.add_static(3, 0x48000);
    p.label(PROG_LABEL_EXEC);
    // The destination is operand a and the source operand b. Two OP_NOP instructions follow the
    // move and belong to its sequence.
    p.emit(OP_MOVES, y, x);
    p.emit(OP_NOP, 0, 0);
    p.emit(OP_NOP, 0, 0);
    // The destination index goes below the source index; swapped, the move would copy src[0] to
    // dst[2].
    p.konst(0); /* destination index */
    p.konst(2); /* source index */
    // The move names the source, and the OP_NOP right behind it carries the destination: dst
    // appears nowhere else in the program. Those two must therefore stay adjacent. The 2 in both
    // is the last valid index of a three-element array.
    p.emit(OP_MOVEI, 2, src);
    p.emit(OP_NOP, 2, dst);
    p.emit(OP_NOP);
    p.emit(OP_END);
    ExecuteInstructions(PROG_LABEL_EXEC, p.prog());
    EXPECT_EQ(p.value(y), 2.5f);
    // src[2], which is 3, has arrived in dst[0].
    EXPECT_EQ(p.element(dst, 0), 3.0f);
    // Both pushed indices are gone and the moves left nothing behind, so the stack is back at its
    // base.
    EXPECT_EQ(pfStack, gpfVarStack);
}

} // namespace
