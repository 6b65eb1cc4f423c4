/* Tests of whole-array statements run: sums, products, quotients, powers, norms, rows, columns, rectangles, ranges and element-wise functions. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../progcomp/comp_fixture.h"
#include "progexec/vector_internal.h"

/* The element-wise package functions are those of the built-in package
 * "test" of this program (the function-pointer tests): twice in the package
 * calling shape, half in the digit form, ramp(n) returning 1..n. */

namespace {

// Fixture that drives a program from text to result: run compiles and executes, then array, type
// and text read what is left. Call run first and check that it returned true, since array reads
// the static storage of the program just compiled.
class VectorRuns : public comptest::ProgramTest {
protected:
    /* Compiles and runs source; false when it did not compile. */
    bool run(const std::string &source) {
        // A text that does not compile ends here, before anything is executed. An exception raised
        // while the program runs does not make run return false; it shows in type() and text().
        if (!compile(source.c_str())) return false;
        // The tables run many programs in one process, so the error of an earlier one is cleared
        // first. Otherwise a case that expects type() to be empty could see a stale exception.
        rux_set_prog_error("", "");
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        return true;
    }
    // Looks the variable up by name and converts its elements to float, so that one comparison
    // serves byte, int and float arrays. Address and dimension are fetched through their locations
    // after the run, so the size is the one the program left.
    std::vector<float> array(const char *name) const {
        const int v = var(name);
        const int type = prog->statics->type[v];
        const float *data = *prog->statics->adr_loc[v];
        const int n = *prog->statics->dim_loc[v];
        std::vector<float> out;
        for (int i = 0; i < n; ++i) {
            // Bytes lie one byte apart, while int and float elements each fill a float-sized cell;
            // the address must therefore be reinterpreted before it is indexed.
            if ((type & VAR_BYTES) != 0)
                out.push_back(reinterpret_cast<const unsigned char *>(data)[i]);
            else if ((type & VAR_INT) != 0) {
                int32_t x;
                // Copies the bit pattern of the cell. Reading data[i] as a float would turn a
                // stored int 3 into a number near 4e-45.
                memcpy(&x, data + i, sizeof x);
                // Exact up to 2^24; larger ints would be rounded, so expected int results should
                // stay below that.
                out.push_back(static_cast<float>(x));
            } else
                out.push_back(data[i]);
        }
        return out;
    }
    static std::string type() { return rux_prog_errtype(); }
    static std::string text() { return rux_prog_errtext(); }
};

void expect_near(const std::vector<float> &got, const std::vector<float> &want, const char *what,
                 float tolerance = 1e-5f) {
    // The fatal assertion leaves this helper but not the calling test. It keeps the loop from
    // indexing past the end of want when the sizes differ.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << what << " element " << i;
}

TEST_F(VectorRuns, TableOfResults) {
    // In row and col, index -1 sums over all rows or columns: row(A, -1, 3) is 1+3+5 and 2+4+6.
    // Column -2 yields the first column, and row 7 of three the last. A rectangle reaching past
    // the matrix stores just the part inside, so rect(A, 2, 2, 2, 2) sets A[8] alone. The falling
    // range C[5..2] stores backwards, C[5] getting A[0].
    const struct {
        const char *source;
        const char *result;
        // Its length counts too: expect_near compares it with the dimension of the result array.
        std::vector<float> want;
    } cases[] = {
        {"float A[3] = {1, 2, 3}, B[3] = {4, 5, 6}, C[3]; C := 2*A - B;", "C", {-2, -1, 0}},
        {"float A[3] = {1, 2, 3}, C[3]; s = 2; C := A/s + 1;", "C", {1.5, 2, 2.5}},
        {"float A[3] = {1, 2, 3}, C[3]; x = 3; C := 2*x*A;", "C", {6, 12, 18}},
        {"float A[3] = {1, 2, 3}, C[3]; x = 3; C := A*2*x;", "C", {6, 12, 18}},
        {"float A[3] = {1, 2, 3}; int C[3]; C := A*1.7;", "C", {1, 3, 5}},
        {"float A[5] = {1, 2, 3, 4, 5}, C[2]; C ::= A;", "C", {1, 2}},
        {"float A[3] = {1, 2, 3}, B[2] = {10, 20}, C[3]; C ::= A + B;", "C", {11, 22, 3}},
        /* dot, outer and cross products */
        {"float u[3] = {1, 2, 3}, v[3] = {4, 5, 6}, d[1]; d := u*v;", "d", {32}},
        {"float u[2] = {1, 2}, v[2] = {3, 4}, M[4]; M := u*v;", "M", {3, 4, 6, 8}},
        {"float u[3] = {1, 0, 0}, v[3] = {0, 1, 0}, w[3]; w := 2*u*v;", "w", {0, 0, 2}},
        {"float A[4] = {1, 2, 3, 4}, x[2] = {1, 1}, y[2]; y := A*x;", "y", {3, 7}},
        {"float A[4] = {1, 2, 3, 4}, B[4]; B := A^2;", "B", {7, 10, 15, 22}},
        {"float A[4] = {1, 2, 3, 4}, B[4]; B := A^0;", "B", {1, 0, 0, 1}},
        {"int A[4] = {1, 2, 3, 4}; float B[4]; B := A^0;", "B", {1, 0, 0, 1}},
        {"float A[4] = {2, 0, 0, 4}, B[4]; B := A^(-2);", "B", {0.25, 0, 0, 0.0625}},
        {"float A[9] = {1,2,3,4,5,6,7,8,9}, B[9]; B := A^5;",
         "B",
         {121824, 149688, 177552, 275886, 338985, 402084, 429948, 528282, 626616}},
        {"float A[4] = {1, 2, 3, 4}, B[4]; B := A';", "B", {1, 3, 2, 4}},
        /* rows, columns and rectangles of the 3 x 2 matrix A */
        {"float A[6] = {1, 2, 3, 4, 5, 6}, v[3]; v := col(A, -1, 3);", "v", {3, 7, 11}},
        {"float A[6] = {1, 2, 3, 4, 5, 6}, v[2]; v := row(A, -1, 3);", "v", {9, 12}},
        {"float A[6] = {1, 2, 3, 4, 5, 6}, v[3]; v := col(A, -2, 3);", "v", {1, 3, 5}},
        {"float A[6] = {1, 2, 3, 4, 5, 6}, v[3]; v := col(A, 1, 3);", "v", {2, 4, 6}},
        {"float A[6] = {1, 2, 3, 4, 5, 6}, v[2]; v := row(A, 2, 3);", "v", {5, 6}},
        {"float A[6] = {1, 2, 3, 4, 5, 6}, v[2]; v := row(A, 7, 3);", "v", {5, 6}},
        {"float A[9] = {1,2,3,4,5,6,7,8,9}, v[4]; v := rect(A, 1, 1, 2, 2);", "v", {5, 6, 8, 9}},
        {"float A[6] = {1,2,3,4,5,6}, v[2]; v := rect(A, 0, 1, 2, 1, 3);", "v", {3, 4}},
        {"float A[6]; float v[2] = {7, 8}; row(A, 1, 3) := v;", "A", {0, 0, 7, 8, 0, 0}},
        {"float A[6]; float v[3] = {7, 8, 9}; col(A, 1, 3) := v;", "A", {0, 7, 0, 8, 0, 9}},
        {"int A[9]; float v[4] = {1, 2, 3, 4}; rect(A, 2, 2, 2, 2) := v;",
         "A",
         {0, 0, 0, 0, 0, 0, 0, 0, 1}},
        /* ranges and single elements */
        {"float A[4] = {1, 2, 3, 4}, C[7]; C[5..2] := A;", "C", {0, 0, 4, 3, 2, 1, 0}},
        {"float A[2] = {1, 2}, C[4]; C[1..2] := A*3;", "C", {0, 3, 6, 0}},
        {"float u[2] = {1, 2}, v[2] = {3, 4}, C[3]; C[1] := u*v;", "C", {0, 11, 0}},
        {"float A[2] = {3, 4}, C[1]; C[0] := |A| + 1;", "C", {6}},
        /* element-wise functions: built-in, source and package */
        {"float A[2] = {0, 0.5}, C[2]; C := sin(A*2);", "C", {0, std::sin(1.0f)}},
        {"float g(float x) { return x*x + 1; } float A[3] = {1, 2, 3}, C[3]; C := g(A*2);",
         "C",
         {5, 17, 37}},
        {"float g(float x) { return x + 1; } float A[2] = {1, 2}, C[2]; C := 3*g(A + 1) - A;",
         "C",
         {8, 10}},
        {"#import test\nfloat A[2] = {1, 2}, C[2]; C := twice(A);", "C", {2, 4}},
        {"#import test\nfloat A[2] = {1, 2}, C[2]; C := half(A*4);", "C", {2, 4}},
        {"#import test\nfloat C[3]; C := ramp(3) + 1;", "C", {2, 3, 4}},
        {"float A[4] = {1, 2, 3, 4}, C[4]; C := (A + 1)*2;", "C", {4, 6, 8, 10}},
    };
    for (const auto &c : cases) {
        // A text that does not compile ends the whole table, whereas a wrong type or value lets
        // the remaining cases run.
        ASSERT_TRUE(run(c.source)) << c.source << "\n" << error_text();
        EXPECT_EQ(type(), "") << c.source << ": " << text();
        // The tolerance suits the small results, yet stays strict for the fifth power: near 626616
        // neighbouring floats are 0.0625 apart, so that element must match exactly.
        expect_near(array(c.result), c.want, c.source, 1e-2f);
    }
}

// The index behind a norm is its exponent. Without one the norm is Euclidean, |{3, 4}| = 5; [1]
// adds absolute values, 3 + 4 = 7; [0] gives the mean, (1+2+3+6)/4 = 3.
TEST_F(VectorRuns, ScalarTargetsAndNorms) {
    const struct {
        const char *source;
        float x;
    } cases[] = {
        {"float A[4] = {1, 2, 3, 6}; x := |A|[0];", 3},
        {"float A[2] = {3, 4}; x := |A|;", 5},
        {"float A[2] = {3, -4}; x := |A|[1];", 7},
        {"float A[2] = {3, 4}; x = |A*2|;", 10},
        {"float A[2] = {3, 4}; x = |A - A|;", 0},
        {"float u[3] = {1, 2, 3}; x := u*u;", 14},
        {"float u[2] = {1, 2}; x := u*u + 1;", 6},
        {"float A[2] = {3, 4}; y = (x := |A|) + 1;", 5},
        /* a pointer takes over a package's array result */
        {"#import test\nfloat *p; p = ramp(3); x = p[2];", 3},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(run(c.source)) << c.source << "\n" << error_text();
        EXPECT_EQ(type(), "") << c.source << ": " << text();
        EXPECT_FLOAT_EQ(value("x"), c.x) << c.source;
    }
}

// The sizes decide the kind of system: with A of m*n elements, b has m and x has n. Equal counts
// are solved exactly, more equations than unknowns by least squares, fewer by the shortest
// solution.
TEST_F(VectorRuns, SolvesSquareLeastSquaresAndMinimumNormSystems) {
    ASSERT_TRUE(
        run("float A[4] = {2, 1, 1, 3}, b[2] = {3, 5}, x[2], res[2]; "
            "x := A \\ b; res := A*x - b; r = |res|;"))
        << error_text();
    expect_near(array("x"), {0.8f, 1.4f}, "square");
    // The residual is checked with a tolerance because rounding need not leave it at exactly zero.
    EXPECT_LT(value("r"), 1e-5f);
    /* the scalars of a left quotient: 2*A \ b is (A \ b)/2 */
    ASSERT_TRUE(
        run("float A[4] = {2, 1, 1, 3}, b[2] = {3, 5}, x[2], y[2]; "
            "x := 2*A \\ b; y := A \\ b*4;"))
        << error_text();
    // A factor in front of the matrix divides the solution: 0.8/2 and 1.4/2.
    expect_near(array("x"), {0.4f, 0.7f}, "scaled left quotient");
    // A factor behind the right-hand side multiplies it: 4*0.8 and 4*1.4.
    expect_near(array("y"), {3.2f, 5.6f}, "left quotient with post-factor");
    /* least squares: the line through (0, 1), (1, 2), (2, 4) */
    ASSERT_TRUE(run("float A[6] = {1, 0, 1, 1, 1, 2}, b[3] = {1, 2, 4}, x[2]; x := A \\ b;"))
        << error_text();
    // The rows of A are (1, t), so x holds the intercept and then the slope. With means 1 and 7/3
    // the slope is 3/2 and the intercept 7/3 - 3/2 = 5/6.
    expect_near(array("x"), {5.0f / 6, 1.5f}, "least squares", 1e-4f);
    /* minimum norm: x + y = 2 gives (1, 1) */
    ASSERT_TRUE(run("float A[2] = {1, 1}, b[1] = {2}, x[2]; x := A \\ b;")) << error_text();
    expect_near(array("x"), {1, 1}, "minimum norm", 1e-4f);
    /* right quotients: R·B = A */
    ASSERT_TRUE(run("float B[4] = {2, 1, 1, 3}, a[2] = {3, 5}, x[2]; x := a / B;")) << error_text();
    // Here x is a row in front of B: 0.8*2 + 1.4*1 = 3 and 0.8*1 + 1.4*3 = 5. B is symmetric,
    // hence the same numbers as in the left quotient.
    expect_near(array("x"), {0.8f, 1.4f}, "right quotient", 1e-4f);
    ASSERT_TRUE(run("float B[2] = {1, 1}, a[1] = {2}, x[2]; x := a / B;")) << error_text();
    expect_near(array("x"), {1, 1}, "right minimum norm", 1e-4f);
}

// These programs must compile; the refusal comes at run time, so run still returns true and the
// exception is read afterwards.
TEST_F(VectorRuns, RefusalsRaiseTheirExceptions) {
    const struct {
        const char *source;
        const char *type;
        const char *text; /* the start of the message behind the line prefix */
    } cases[] = {
        {"float A[4] = {1, 2, 2, 4}, b[2] = {3, 5}, x[2]; x := A \\ b;", "badres:singular",
         "cannot invert matrix: "},
        {"float A[3] = {1, 2, 3}, B[2], C[3]; C := A + B;", "badop:array:dim",
         "dimension mismatch in vector addition!\n(dim of summand smaller than dim of vector "
         "expression (2 vs. 3)!)"},
        {"float A[3], B[4], C[3]; C := A + B;", "badop:array:dim",
         "dimension mismatch in vector addition!\n(dim of summand exceeds"},
        {"float A[4] = {1, 2, 2, 4}, B[4]; B := A^(-1);", "badres:singular",
         "unable to compute neg. power (singular matrix)!"},
        {"float A[6], B[6]; B := A';", "badop:array:dim",
         "unable to transpose non-square matrix!\n"},
        {"float A[6], B[6]; B := A^2;", "badop:array:dim",
         "unable to apply '^' to non-square matrix!"},
        {"float A[4], B[4]; B := A^1.5;", "badop:array", "illegal non-integer exponent (=1.5)"},
        {"int A[4]; float B[4]; B := A^2;", "badop:array:type", "matrix power for byte or int"},
        {"float A[6], v[4]; v := rect(A, 0, 0, 2, 2);", "badarg:value:none",
         "rect(): missing arg #6 (nr of rows) for non-square matrix!"},
        {"float A[6], v[4] = {1, 2, 3, 4}; rect(A, 0, 0, 2, 2) := v;", "badarg:value:none",
         "rect(): missing arg #6"},
        {"float A[5], v[2]; v := col(A, 0, 2);", "badarg:array:dim",
         "col(), dim of arg #1 (5) is not multiple of arg #3 (=2)!"},
        {"float u[2], v[3], M[5]; M := u*v;", "badop:array:dim",
         "incompatible dimensions in matrix product!\n(factor1: 2 factor2: 3 result: 5)"},
        {"float A[3] = {1, 2, 3}; x = |A|[-1];", "badop:array:dim",
         "illegal negative metric exponent (-1)"},
        {"float A[3], C[3]; s = 0; C := A/s;", "badop:div0", ""},
        {"float A[4], C[4]; C[1..5] := A;", "badop:array:dim",
         "array index limits 1..5 not in legal range [0..3]"},
        {"float u[2], C[2]; C[3] := u*u;", "badop:array:dim", "array index (3) not in legal range"},
        {"byte A[4]; float b[2], x[2]; x := A \\ b;", "badop:array:type",
         "illegal: byte array factor in matrix division! \n"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(run(c.source)) << c.source << "\n" << error_text();
        EXPECT_EQ(type(), c.type) << c.source;
        // Searching instead of comparing skips the line prefix and any details that follow. An
        // empty expected text matches everything, so the division by zero is checked by its type
        // alone.
        EXPECT_NE(text().find(c.text), std::string::npos) << c.source << "\n" << text();
    }
}

TEST_F(VectorRuns, CaughtExceptionsLeaveTheStatementAndKeepTheRunGoing) {
    /* the uncaught part keeps what was added; the blocks of more than 100
     * elements of the abandoned statements are freed (the leak checker) */
    ASSERT_TRUE(
        run("float A[200], B[150], C[200]; n = 0; "
            "C := A + B; catch { n = n + 1; } C := B + A; catch { n = n + 1; } "
            "C ::= A + 1; s = C[199];"))
        << error_text();
    // The type stays readable although both exceptions were caught, since run clears it once,
    // before the program starts.
    EXPECT_EQ(type(), "badop:array:dim");
    // Both orders of 200 and 150 elements are refused, and each catch block runs once.
    EXPECT_EQ(value("n"), 2);
    // A is all zeros, so the last element of A + 1 is 1, which shows that the statements after the
    // catches ran.
    EXPECT_EQ(value("s"), 1);
}

TEST_F(VectorRuns, LongVectorsGoThroughHeapBlocks) {
    ASSERT_TRUE(
        run("float A[300], B[300], C[300]; for (i = 0; i < 300; i++) { A[i] = i; B[i] = 1; } "
            "C := 2*A - B*0 + B; s = |C|[0]; t = C[299]; "
            "C := sin(A*0) + col(A, 0, 300); u = C[7];"))
        << error_text();
    EXPECT_EQ(type(), "") << text();
    // 2*299 - 1*0 + 1 = 599.
    EXPECT_FLOAT_EQ(value("t"), 599);
    // The elements are the odd numbers 1 to 599, whose mean is 300.
    EXPECT_FLOAT_EQ(value("s"), 300);
    // With 300 rows, A has a single column, so col(A, 0, 300) is A itself, and sin(0) adds nothing
    // to A[7] = 7.
    EXPECT_FLOAT_EQ(value("u"), 7);
}

TEST_F(VectorRuns, DeeplyNestedOperandsStayInsideTheStack) {
    std::string source = "float A[100], C[100]; for (i = 0; i < 100; i++) A[i] = 1; C := ";
    // The depth must equal the number of closing parentheses added below, and its parity sets the
    // result: an even depth ends at 1, an odd one at 0.
    for (int i = 0; i < 80; ++i) source += "abs(A - ";
    source += "A";
    for (int i = 0; i < 80; ++i) source += ")";
    source += "; s = |C|[0];";
    ASSERT_TRUE(run(source)) << error_text();
    EXPECT_EQ(type(), "") << text();
    EXPECT_FLOAT_EQ(value("s"), 1); /* |1 - 1| = 0, |1 - 0| = 1, ... 80 levels */
}

TEST_F(VectorRuns, MembersOfInstanceArrayElements) {
    ASSERT_TRUE(
        run("struct P { float a[2] = {1, 2}; float s = 3; } ps[2]; float C[2]; "
            "i = 1; C := 2*ps[i].a - ps[0].s*ps[1].a + ps[0].s;"))
        << error_text();
    EXPECT_EQ(type(), "") << text();
    // The scalar summand is added to each element: 2*1 - 3*1 + 3 = 2 and 2*2 - 3*2 + 3 = 1.
    expect_near(array("C"), {2, 1}, "members");
}

TEST_F(VectorRuns, ArraysInFunctionsAreSeenThroughTheirShift) {
    ASSERT_TRUE(
        run("float f(float *a) { float b[3]; b := a*2; return b[0] + b[2]; } "
            "float A[5] = {1, 2, 3, 4, 5}; x = f(A + 2);"))
        << error_text();
    EXPECT_EQ(type(), "") << text();
    // The shifted argument is seen as the three elements 3, 4, 5, which fit b[3]; b becomes {6, 8,
    // 10}, and 6 + 10 = 16.
    EXPECT_FLOAT_EQ(value("x"), 16);
}

/* The routines on a hand-made stack: the norm's value is the 1-norm even
 * though its negative exponent raised the warning exception. */
TEST(VectorRoutines, NormWithNegativeExponentGivesTheOneNorm) {
    using namespace progexec::vec;
    float stack[16] = {};
    float data[3] = {1, -2, 3};
    // The operand's frame begins at slot 1, with the factor and exponent placed by hand in slots 5
    // and 6. The routine is handed the address of the topmost one, the exponent.
    set_frame(stack + 1, data, Ek::Float, 3, false);
    stack[5] = 2;  /* factor */
    stack[6] = -1; /* exponent */
    prog_instruction at{};
    float *top = NormOfVector(&at, stack + 6);
    // Frame, factor and exponent collapse into one result, left where the frame began.
    EXPECT_EQ(top, stack + 1);
    // 2*(1 + 2 + 3) = 12; the sign of -2 is dropped.
    EXPECT_FLOAT_EQ(stack[1], 12);
    EXPECT_EQ(giException, 1);
    // The flag is global, so it is reset for the tests that follow in this process.
    giException = 0;
}

} // namespace
