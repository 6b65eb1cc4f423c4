/* Tests of package calls: overload resolution by the match table, the call records with their fast flag, markers and store-backs, function-pointer slots and the bad-call reports. */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "comp_fixture.h"
#include "script_run_fixture.h"

/* The built-in package "test" of this program: overload sets, by-reference
 * and variadic arguments, an array result and a constant. */
extern "C" {
RUX_API const char *FUNCTIONS_test[] = {"a1_:",
                                        "float f1(float x)",
                                        "b1_:",
                                        "float f1(double x)", /* float vs double */
                                        "a2_:",
                                        "float f2(float x)",
                                        "b2_:",
                                        "float f2(int x)", /* float vs int    */
                                        "a3_:",
                                        "float f3(int x, float y)",
                                        "b3_:",
                                        "float f3(float x, int y)", /* not comparable  */
                                        "a4_:",
                                        "f4<.>",
                                        "b4_:",
                                        "f4<->", /* equal costs     */
                                        "a5_:",
                                        "f5<.>",
                                        "b5_:",
                                        "f5<;|>", /* a double code   */
                                        ":",
                                        "lgamma<1>", /* digit form      */
                                        "t_:",
                                        "float withdef(int n, float x = 2)",
                                        "float nodef(int n, float x)",
                                        "float on_floats(float *a)",
                                        "float on_text(char *s)",
                                        "float on_ints(int *a)",
                                        "float on_doubles(double *a)",
                                        "float on_scalar(float x)",
                                        "void put42(int x)",
                                        "float sumi(int n, int ...)",
                                        "float *vec3(float x)",
                                        "float twice(float x)",
                                        "float apply(float (*f)(float), float x)",
                                        "float apply2(float (*f)(float, float))",
                                        "float apply_int(float (*f)(int), int x)",
                                        ":",
                                        "KV",
                                        "t_:",
                                        "float KV()",
                                        nullptr};
RUX_API float KV = 2.5f;
}

namespace {

float result_of_args(int *dims, void **args) {
    (void)dims;
    return args[0] != nullptr ? 1.0f : 0.0f;
}

} // namespace

extern "C" {
RUX_API float a1_f1(int *d, void **a) { return result_of_args(d, a) + 10; }
RUX_API float b1_f1(int *d, void **a) { return result_of_args(d, a) + 20; }
RUX_API float a2_f2(int *d, void **a) { return result_of_args(d, a) + 10; }
RUX_API float b2_f2(int *d, void **a) { return result_of_args(d, a) + 20; }
RUX_API float a3_f3(int *d, void **a) { return result_of_args(d, a) + 10; }
RUX_API float b3_f3(int *d, void **a) { return result_of_args(d, a) + 20; }
RUX_API float a4_f4(int *d, void **a) { return result_of_args(d, a); }
RUX_API float b4_f4(int n, int *d, void **a) { return static_cast<float>(n + d[0] + (a != 0)); }
RUX_API float a5_f5(int *d, void **a) { return result_of_args(d, a); }
RUX_API float b5_f5(int *, void **a) {
    return static_cast<float>(*static_cast<int *>(a[0]) + *static_cast<double *>(a[1]));
}
RUX_API float t_withdef(int *, void **a) {
    return static_cast<float>(*static_cast<int *>(a[0])) * *static_cast<float *>(a[1]);
}
RUX_API float t_nodef(int *d, void **a) { return result_of_args(d, a); }
RUX_API float t_on_floats(int *d, void **) { return static_cast<float>(d[0]); }
RUX_API float t_on_text(int *d, void **) { return static_cast<float>(d[0]); }
RUX_API float t_on_ints(int *d, void **) { return static_cast<float>(d[0]); }
RUX_API float t_on_doubles(int *d, void **) { return static_cast<float>(d[0]); }
RUX_API float t_on_scalar(int *, void **a) { return *static_cast<float *>(a[0]); }
RUX_API void t_put42(int *, void **a) { *static_cast<int *>(a[0]) = 42; }
RUX_API float t_sumi(int n, int *, void **a) {
    int sum = 0;
    for (int i = 0; i < n; ++i) sum += *static_cast<int *>(a[i]);
    return static_cast<float>(sum);
}
RUX_API float *t_vec3(int *d, void **a) {
    auto *v = static_cast<float *>(malloc(3 * sizeof(float)));
    for (int i = 0; i < 3; ++i) v[i] = *static_cast<float *>(a[0]) * static_cast<float>(i);
    d[-1] = 3;
    return v;
}
RUX_API float t_twice(int *, void **a) { return 2 * *static_cast<float *>(a[0]); }
RUX_API float t_apply(int *, void **a) {
    return reinterpret_cast<prog_callback_f>(a[0])(*static_cast<float *>(a[1]));
}
RUX_API float t_apply_int(int *, void **a) {
    return reinterpret_cast<prog_callback_i>(a[0])(*static_cast<int *>(a[1]));
}
RUX_API float t_apply2(int *, void **a) {
    return reinterpret_cast<prog_callback_f>(a[0])(1.0, 2.0);
}
RUX_API float t_KV(int *, void **) { return 9; }
}

namespace {

class OverloadedCalls : public comptest::ProgramTest {
protected:
    /* Compiles one statement after the import; the message of a failure. */
    std::string outcome(const std::string &body) {
        const std::string source = "#import test\nint i, j, k; float x, r; float *pa; " + body;
        return compile(source.c_str()) ? "ok" : message();
    }
    /* The definition called by the first package call of the program. */
    const function_def_t *called(int n) const {
        for (int i = 7; prog->instructions[i].kind != OP_END; ++i)
            if (prog->instructions[i].kind == OP_PACKAGE_CALL + n)
                return static_cast<const function_def_t *>(prog->instructions[i].b.p);
        return nullptr;
    }
    const prog_instruction *call_record(int n) const {
        for (int i = 7; prog->instructions[i].kind != OP_END; ++i)
            if (prog->instructions[i].kind == OP_PACKAGE_CALL + n) return &prog->instructions[i];
        return nullptr;
    }
    std::string symbol_called(int n) const {
        const function_def_t *d = called(n);
        return d != nullptr && d->symbol != nullptr ? d->symbol : "none";
    }
};

TEST_F(OverloadedCalls, BestDefinitionByTheMatchTable) {
    const struct {
        const char *statement;
        int args;
        const char *symbol;
    } cases[] = {
        {"r = f1(i);", 1, "a1_f1"},    /* int to float 10 beats int to double 11 */
        {"r = f2(i);", 1, "b2_f2"},    /* int to int 0                           */
        {"r = f2(x);", 1, "a2_f2"},    /* float to float 0                       */
        {"r = f3(i, j);", 2, "a3_f3"}, /* (0, 10) and (10, 0): the first stays   */
        {"r = lgamma(i);", 1, "lgamma"},
        {"r = withdef(i);", 1, "t_withdef"}, /* the default fills the second     */
    };
    for (const auto &c : cases) {
        ASSERT_EQ(outcome(c.statement), "ok") << c.statement;
        EXPECT_EQ(symbol_called(c.args), c.symbol) << c.statement;
    }
}

TEST_F(OverloadedCalls, AmbiguousAndImproperCallsListTheirCandidates) {
    EXPECT_EQ(outcome("r = f4(i);"),
              "ambiguous function call:\n   f4(int) \nPossible candidates would be:\n   "
              "f4(float) \n   f4((const char* | float) ... ) ");
    const std::string improper = outcome("r = lgamma(i, j);");
    EXPECT_EQ(improper.rfind("improper argument types:\n   lgamma(int, int) \nPossible functions "
                             "would be:\n   lgamma(float) ",
                             0),
              0u)
        << improper;
    EXPECT_EQ(outcome("r = nodef(i);").rfind("improper argument types:\n   nodef(int)", 0), 0u);
    /* a name without argument list that takes arguments is no constant */
    EXPECT_EQ(outcome("r = twice;"), " no such constant!");
}

TEST_F(OverloadedCalls, NullPassesToArraysOnly) {
    const struct {
        const char *statement;
        bool accepted;
    } cases[] = {
        {"r = on_floats(NULL);", true},  {"r = on_text(NULL);", true},
        {"r = on_ints(NULL);", true},    {"r = on_doubles(NULL);", false},
        {"r = on_scalar(NULL);", false},
    };
    for (const auto &c : cases) {
        const std::string got = outcome(c.statement);
        EXPECT_EQ(got == "ok", c.accepted) << c.statement << ": " << got;
        if (c.accepted) {
            EXPECT_EQ(call_record(1)->fast, 0) << "a null array takes the full path";
        }
    }
}

TEST_F(OverloadedCalls, ReferenceArgumentIsStoredBackAfterTheCall) {
    ASSERT_EQ(outcome("i = 1; put42((&) i);"), "ok");
    const prog_instruction *call = call_record(1);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call[1].kind, OP_BACKSTO_INT);
    EXPECT_EQ(call[1].a.i, 0);
    EXPECT_EQ(call[1].b.i, var("i"));
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("i"), 42);
}

TEST_F(OverloadedCalls, VariadicScalarsCarryTheMarkerOnTop) {
    ASSERT_EQ(outcome("r = sumi(i, j + 1, i > 0 && j > 0);"), "ok");
    const prog_instruction *call = call_record(3);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->fast, 0);
    EXPECT_EQ(call[-1].kind, OP_CONST_INT);
    EXPECT_EQ(call[-1].b.f, 999999.5f);
    int markers = 0;
    for (const prog_instruction *p = prog->instructions + 7; p < call; ++p)
        markers += p->kind == OP_CONST_INT && p->b.f == 999999.5f;
    EXPECT_EQ(markers, 2) << "the 2nd and 3rd argument, not the 1st";
    /* the jumps of the moved "&&" still land after their operands */
    compile("#import test\nint i = 2, j = 3; float r; r = sumi(i, j + 1, i > 0 && j > 0);");
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(prog->status, 0) << rux_prog_errtext();
    EXPECT_EQ(value("r"), 2 + 4 + 1);
}

TEST_F(OverloadedCalls, FastFlagByResultAndArguments) {
    ASSERT_EQ(outcome("r = twice(x);"), "ok");
    EXPECT_EQ(call_record(1)->fast, 1);
    ASSERT_EQ(outcome("vec3(x);"), "ok");
    EXPECT_EQ(call_record(1)->fast, 0) << "an array result";
    ASSERT_EQ(outcome("float a[4]; r = on_floats(a + 1);"), "ok");
    EXPECT_EQ(call_record(1)->fast, 0) << "an offset";
    ASSERT_EQ(outcome("char s[4]; r = on_floats(s);"), "ok");
    EXPECT_EQ(call_record(1)->fast, 0) << "an element conversion";
    ASSERT_EQ(outcome("float a[4]; r = on_floats(a);"), "ok");
    EXPECT_EQ(call_record(1)->fast, 1);
    /* the first definition of the name is simple, the chosen one is not */
    ASSERT_EQ(outcome("i = 2; j = 3; r = f5(i, j);"), "ok") << diag();
    EXPECT_EQ(symbol_called(2), "b5_f5");
    EXPECT_EQ(call_record(2)->fast, 0);
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("r"), 5);
}

TEST_F(OverloadedCalls, ArrayResultAsStatementIsPopped) {
    ASSERT_EQ(outcome("x = 2; vec3(x); r = twice(x);"), "ok");
    const prog_instruction *call = call_record(1);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call[1].kind, OP_POP_VEC);
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("r"), 4);
}

TEST_F(OverloadedCalls, NameWithoutArgumentsIsTheConstant) {
    /* a package constant cannot share a function's name, so the program
     * constant is made by hand after the imports */
    ASSERT_EQ(outcome("r = 1;"), "ok");
    set_static_var_pointers(prog);
    set_current_function(nullptr);
    reset_comp_errors();
    int error = 0;
    float *kv = explicit_static_define("KV", 1, VK_CONST_FLOAT | VAR_NOSAVE, &error, nullptr);
    ASSERT_NE(kv, nullptr);
    *kv = 2.5f;
    char text[] = "KV;";
    rux_get_prog_token(text);
    prog_instruction *pc = gInstructionStack;
    int requested = 4;
    EXPECT_EQ(CompOverloadedFunctionCall(&pc, &requested), 1);
    ASSERT_EQ(pc, gInstructionStack + 1);
    EXPECT_EQ(gInstructionStack[0].kind, OP_CONST_FLOAT);
    EXPECT_EQ(gInstructionStack[0].b.f, 2.5f);
}

TEST_F(OverloadedCalls, FunctionPointerSlots) {
    ASSERT_EQ(
        outcome("float g(float y) { return y; } r = apply(g, 1) + apply(g, 2) + apply(sin, 0);"),
        "ok");
    std::vector<intptr_t> slots;
    for (int i = 7; prog->instructions[i].kind != OP_END; ++i)
        if (prog->instructions[i].kind == OP_PASS_FUN) slots.push_back(prog->instructions[i].b.i);
    EXPECT_EQ(slots, (std::vector<intptr_t>{0, 0, 1})) << "one slot per name";
    EXPECT_EQ(prog->fun_ptr_function[0], 30);
    EXPECT_EQ(prog->fun_ptr_function[1], find_index_of_builtin_function("sin"));
    EXPECT_EQ(call_record(2)->fast, 0);

    std::string body;
    for (int k = 0; k < 11; ++k) body += "float g" + std::to_string(k) + "(float y) { return y; } ";
    for (int k = 0; k < 11; ++k) body += "r = apply(g" + std::to_string(k) + ", 1); ";
    EXPECT_EQ(outcome(body), "too many function pointers in use!");
}

TEST_F(OverloadedCalls, FunctionPointerTypeListsAndMismatches) {
    /* a float function of one float does not fit a function of two */
    const std::string wrong = outcome("float g(float y) { return y; } r = apply2(g);");
    EXPECT_EQ(wrong.rfind("improper argument types:\n   apply2(float(*)(float))", 0), 0u) << wrong;
    EXPECT_EQ(outcome("float g(float y, float z) { return y; } r = apply2(g(float, float));"),
              "ok");
    EXPECT_EQ(outcome("float g(float y) { return y; } r = apply(g(int), 1);"),
              "no function of that parameter type list!");
    /* two overloads of one name take a slot each and are called apart */
    ASSERT_EQ(outcome("r = apply(f2(float), 1) + apply_int(f2(int), 1);"), "ok");
    EXPECT_EQ(prog->fun_ptr_function[0], prog->fun_ptr_function[1] + 1);
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("r"), 11 + 21);
    /* an overloaded package function needs a type list: its ambiguity is the cause */
    const std::string cause = outcome("r = apply2(f2);");
    const std::string tail =
        "\nProbable cause of mismatch: \nline #2: function call \"apply2()\":  \n   function "
        "argument \"f2\" at pos #1 is ambiguous: \n   \"f2\" denotes an overloaded function and "
        "needs to be \n   followed by a parameter type list to be properly resolved!\n";
    ASSERT_GE(cause.size(), tail.size()) << cause;
    EXPECT_EQ(cause.substr(cause.size() - tail.size()), tail) << cause;
}

TEST_F(OverloadedCalls, ThrowWithFormattedTextEndsTheRun) {
    ASSERT_EQ(outcome("float n; n = -1; if (n < 0) throw(\"badarg:value\", \"negative index %g\", "
                      "n); r = 1;"),
              "ok");
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(prog->status, -252);
    EXPECT_STREQ(rux_prog_errtype(), "badarg:value");
    EXPECT_STREQ(rux_prog_errtext(), "negative index -1");
    EXPECT_EQ(value("r"), 0);
}

TEST_F(OverloadedCalls, CallsRefusedInTheirContext) {
    EXPECT_EQ(outcome("r = put42(i);"), "non-void scalar value expected!");
    EXPECT_EQ(outcome("r = 1 + put42(i);"), "non-void return value expected!");
    /* an array result is no operand, and no unknown function either */
    EXPECT_EQ(outcome("r = 1 + vec3(x);"), "Factor 0 expected!");
    EXPECT_EQ(outcome("r = twice(x, x, x);")
                  .rfind("improper argument types:\n   twice(float, "
                         "float, float)",
                         0),
              0u);
    std::string many = "r = sumi(i";
    for (int k = 0; k < 50; ++k) many += ", i";
    EXPECT_EQ(outcome(many + ");"), "too many arguments (at most 50)!");
    std::string types = "float";
    for (int k = 0; k < 100; ++k) types += ", float";
    EXPECT_EQ(outcome("r = apply(sin(" + types + "), 1);"), "parameter type list too long!");
}

} // namespace

namespace {

TEST(ArgumentKinds, ScalarCodesAndArrayConversions) {
    for (const char c : std::string(".;|\xB0\xDF\xE4\xF6")) EXPECT_TRUE(IsScalarArg(c)) << c;
    for (const char c : std::string("*&$%0^@")) EXPECT_FALSE(IsScalarArg(c)) << c;
    const struct {
        const char *formal, *actual;
        bool converts;
    } cases[] = {
        {"*", "*", false},    {"*", "%", true},   {"*", "0", true},  {"$", "%", false},
        {"%", "$", false},    {"$", "*", true},   {"&", "&", false}, {";*", ";*", false},
        {";+", ";**", false}, {".*", ".&", true}, {"", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NeedsArrayTypeConversion(c.formal, c.actual) != 0, c.converts)
            << c.formal << " <- " << c.actual;
}

using OverloadedMethods = ruxtest::ScriptRun;

/* A method's overloads differ in their results: a statement call of the
 * void one leaves nothing on the value stack (20,000 turns would overrun
 * it), and the other forms still give their vectors. One narrow cluster at
 * (3, 4) makes every sample close to it. */
TEST_F(OverloadedMethods, StatementCallOfTheVoidOverloadLeavesNoValue) {
    const std::string defs =
        "#import random\n"
        "float c[2] = {3, 4}; float ax[1] = {0.0001}; class mog mg(2, c, ax);\n"
        "float smp[2]; int cid[1] = {5}; int i; float t; float *v;\n";
    EXPECT_EQ(run(defs + "EXEC: for (i = 0; i < 20000; i++) mg.vec(smp, cid); t = 7;"
                         " printf(\"%g %d %.2f %.2f\", t, cid[0], smp[0], smp[1]);"),
              "7 0 3.00 4.00");
    EXPECT_EQ(run(defs + "EXEC: for (i = 0; i < 20000; i++) v = mg.vec(0);"
                         " printf(\"%.2f %.2f\", v[0], v[1]);"),
              "3.00 4.00");
    EXPECT_EQ(run(defs + "EXEC: t = mg.vec(smp, cid);"),
              "refused: non-void scalar value expected!");
}

} // namespace
