/* Tests of source functions: definitions and calls that run, prototypes, checked heads and arguments, the unresolved list. */
#include <gtest/gtest.h>

#include "comp_fixture.h"
#include "script_run_fixture.h"

namespace {

using SourceFunctions = comptest::ProgramTest;

// A call with k below 2 counts as one, any other as one plus the calls for k-1 and k-2, which adds
// up to 177 for fib(10). compile leaves the program in prog, ExecuteInstructions runs it from the
// exec label, and value reads a variable by name.
TEST_F(SourceFunctions, RecursionRunsAndCountsItsCalls) {
    ASSERT_TRUE(
        compile("int count;"
                "int fib(int k) { count++; if (k < 2) return k; return fib(k-1) + fib(k-2); }"
                "f = fib(10);"))
        << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("f"), 55);
    EXPECT_EQ(value("count"), 177);
}

// twice takes a float array but is given bytes, so the values are converted on the way in and
// stored back as bytes: 2 + 4 + 6 = 12. fill gets a + 1, so its v[0] is a[1] and a[0] keeps its 0.
TEST_F(SourceFunctions, ArraysPassedByReferenceAreWrittenBack) {
    ASSERT_TRUE(
        compile("byte b[3] = {1, 2, 3}; float a[2];"
                "void twice(float *v, int n) { int i; for (i = 0; i < n; i++) v[i] = 2*v[i]; }"
                "void fill(float *v) { v[0] = 7; }"
                "twice(b, 3); fill(a + 1); s = b[0] + b[1] + b[2];"))
        << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("s"), 12);
    // The entry in adr_loc points to the place that holds the array's address, hence the extra
    // dereference.
    const float *a = *prog->statics->adr_loc[var("a")];
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], 7);
}

// The prototype and the definition of g may name their parameter differently, since the type is
// what has to agree. r is 2*4 + 1 = 9, and the last call shows that a result may be dropped.
TEST_F(SourceFunctions, PrototypesVoidAndPublicFunctions) {
    ASSERT_TRUE(
        compile("float z, w; float g(float x); float g(float y) { return 2*y; }"
                "void h() { z = 5; } public m() { w = 1; } public n(void) { }"
                "h(); r = g(4) + 1; g(1);"))
        << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("r"), 9);
    EXPECT_EQ(value("z"), 5);
    // m and n are the public functions here, so n_methods stands one above their number; h is not
    // public and does not count.
    EXPECT_EQ(prog->n_methods, 3);
}

TEST_F(SourceFunctions, RefusalsWithTheirTexts) {
    // Builds a head with the 49 parameters p0 to p48, more than a function may have.
    std::string many = "float f(";
    for (int k = 0; k < 49; ++k) many += (k > 0 ? ", float p" : "float p") + std::to_string(k);
    many += ") { } x = 1;";
    const struct {
        std::string source;
        const char *message;
    } cases[] = {
        {"float f(float x); int f(float x) { } x = 1;",
         "function type incompatible with prior declaration!"},
        {"float f(float x); float f(int x) { } x = 1;",
         "function parameter list incompatible with prior declaration!"},
        {many, "too many arguments in function!"},
        {"public f(float x) { } x = 1;",
         "'void' or ')' expected [public functions must be parameterless!]"},
        {"public void f() { } x = 1;", "malformed function declaration!"},
        {"void f() { } compiled void g() { } x = 1;",
         "illegal 'compiled' directive after uncompiled function(s)!\n"},
        {"void f(char *s) { } f(\"ab\");",
         "illegal argument: identifier of char or byte array expected!\n(a source code function "
         "will not accept a string constant \n for a char* parameter)"},
        {"void f(float x) { } f(1, 2);", " only 1 args expected!"},
        {"void f(float x, float y) { } f(1);", "too few arguments! (2 expected)!"},
        {"float a[2]; void f(float x) { } f(a);",
         "illegal function argument #0 (scalar value expected)!"},
        {"float a[2]; void f(int *x) { } f(a);", "illegal argument: int array expected!"},
        {"void f(float *x) { } f(3);", "illegal argument: float array expected!"},
        {"void f(byte x) { } x = 1;", "'*' expected after 'byte'"},
        {"void f(float x, 3) { } x = 1;", "illegal argument declaration!"},
        {"void f(float x, float x) { } x = 1;", "illegal redefinition!"},
        {"void f(float 3) { } x = 1;", "argument name expected!"},
        {"void f(float x; float y) { } x = 1;", "',' expected!"},
        {"g(float y); x = 1;", "missing return type for function declaration!"},
        {"foo(1);", "malformed function head!"},
        {"void f() x = 1;", "illegal token after function head!"},
    };
    // The messages are compared whole, so leading blanks and line breaks belong to the expected
    // text. A failure shows just the first 70 characters of the source, because one of the cases
    // is very long.
    for (const auto &c : cases) {
        EXPECT_FALSE(compile(c.source.c_str())) << c.source;
        EXPECT_EQ(message(), c.message) << c.source.substr(0, 70);
    }
}

// Unknown calls do not stop the translation at the first one; they are gathered and reported
// together at the end. A name is listed once, in the order of its first call, without its
// arguments: a1 is called twice and appears once. The list breaks its line after five names.
TEST_F(SourceFunctions, UnknownCallsEndWithOneList) {
    EXPECT_FALSE(compile("foo();"));
    EXPECT_EQ(message(), "*** the following functions and/or classes are unresolved: \n foo(),");
    EXPECT_FALSE(compile("x = 1; a1(); a2(x); a1(); a3(); a4(); a5(); y = a6(2, x);"));
    EXPECT_EQ(message(),
              "*** the following functions and/or classes are unresolved: \n a1(), a2(), a3(), "
              "a4(), a5(), \n a6(),");
    std::string many = "x = 1;";
    for (int k = 0; k < 300; ++k) many += " unknown_function_" + std::to_string(k) + "();";
    EXPECT_FALSE(compile(many.c_str()));
    /* a list longer than an error message keeps its end */
    const std::string m = message();
    const std::string last = " unknown_function_299(),";
    // The length is checked first because the subtraction below is unsigned and would wrap around
    // for a shorter message.
    ASSERT_GE(m.size(), last.size());
    EXPECT_EQ(m.substr(m.size() - last.size()), last);
    EXPECT_LT(m.size(), 700u);
}

// The source ends in the middle of a construct, so the reader meets the end of the text where it
// expects more. Compilation must fail with some message; its wording is left open here.
TEST_F(SourceFunctions, CutTextsFailWithAMessage) {
    for (const char *source :
         {"float", "void f(", "int f(int", "float a[", "float a[] = {", "INP {", "const",
          "void f(float x) { } f(", "n = strlen(", "void f() {",
          "float g(float x) { return x; } "
          "y = g(1,",
          "static float *q = new(", "INP float *p = {", "public"}) {
        EXPECT_FALSE(compile(source)) << source;
        EXPECT_FALSE(message().empty()) << source;
    }
}

// d is set to 5 before the call, so the 0 can come just from dimof(v) inside the function.
TEST_F(SourceFunctions, NullForAnArrayParameterIsAnEmptyArray) {
    ASSERT_TRUE(compile("float d; void f(float *v) { d = dimof(v); } d = 5; f(NULL);"))
        << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("d"), 0);
}

using ApplyFunctions = comptest::CompTest;

// A function is accepted if it takes one scalar and returns a value. sqrt gives its operation code
// and sq gives 1 with is_source set; two has two parameters, act returns nothing and q is unknown,
// so these give 0.
TEST_F(ApplyFunctions, BuiltinsAndSourceFunctionsOfOneScalar) {
    insert_function("sq", ".", PROG_FUN_FLOAT);
    insert_function("two", "..", PROG_FUN_FLOAT);
    insert_function("act", ";", PROG_FUN_VOID);
    const struct {
        const char *token;
        int result, is_source;
    } cases[] = {{"sqrt", OP_SQRT, 0}, {"sq", 1, 1}, {"two", 0, 0}, {"act", 0, 0}, {"q", 0, 0}};
    for (const auto &c : cases) {
        read(c.token);
        // Starts at a value that no case expects, so a call that leaves is_source unset is
        // noticed.
        int is_source = -1;
        EXPECT_EQ(CompApplyFunction(&is_source), c.result) << c.token;
        EXPECT_EQ(is_source, c.is_source) << c.token;
        if (c.result == 0) {
            EXPECT_STREQ(get_token(), c.token); /* put back */
        }
    }
}

using StructParameters = ruxtest::ScriptRun;

/* A struct parameter is the function's own name: it hides a top-level
 * variable of that name, two functions may each have one, and after the
 * call its members are no names of the program. */
TEST_F(StructParameters, AreLocalToTheirFunction) {
    const std::string defs =
        "struct pt { float x; float y; };\n"
        "float sum(struct pt p) { return p.x + p.y; }\n";
    // With these values sum(a) is 2 + 3 = 5, prod(a) is 2 * 3 = 6 and sum(b) is 4 + 1 = 5. In
    // twice(b) p.y becomes 10, so the result is (4 + 10) * 4 = 56, and b.y reads 10 afterwards
    // because the parameter refers to the caller's struct.
    const std::string values = "a.x = 2; a.y = 3; b.x = 4; b.y = 1; ";
    struct Case {
        const char *program;
        const char *expected;
    } cases[] = {
        {"float prod(struct pt p) { return p.x * p.y; } struct pt a, b;"
         " EXEC: {V} printf(\"%g %g %g\", sum(a), prod(a), sum(b));",
         "5 6 5"},
        {"struct pt p, a, b; EXEC: {V} p.x = 9; printf(\"%g %g\", sum(a), p.x);", "5 9"},
        /* a function calling another with its own parameter of the same name */
        {"float twice(struct pt p) { p.y = 10; return sum(p) * p.x; } struct pt a, b;"
         " EXEC: {V} printf(\"%g %g\", twice(b), b.y);",
         "56 10"},
        /* after the call p.x is a new implicit variable, not the member */
        {"struct pt a, b; EXEC: {V} printf(\"%g \", sum(a)); printf(\"%g\", p.x);", "5 0"},
    };
    for (const Case &c : cases) {
        std::string program = c.program;
        // Each program must contain the {V} mark: without it find returns npos and replace throws.
        // The assignments go there because they have to come after EXEC.
        program.replace(program.find("{V}"), 3, values);
        EXPECT_EQ(run(defs + program), c.expected) << c.program;
    }
    // With #noimplicit the p.x after the call cannot become a new variable, so the program is
    // refused. This shows that the member name is really gone, where the last case above could
    // just see a fresh 0.
    EXPECT_EQ(
        run("#noimplicit\n" + defs + "struct pt a; EXEC: a.x = 1; sum(a); printf(\"%g\", p.x);"),
        "refused:  undefined symbol: inside compiled function no implicit variables permitted! ");
}

} // namespace
