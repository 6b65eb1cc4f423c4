/* Tests of plain calls: which functions take them, and that their runs leave the tables, contexts and arena as they found them. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../progcomp/comp_fixture.h"
#include "progexec/call_plans.h"
#include "progexec/exec_internal.h"

namespace {

class CallPlans : public comptest::ProgramTest {
protected:
    /* Runs the exec label and returns what went to standard error. */
    std::string run_capturing() {
        testing::internal::CaptureStderr();
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        return testing::internal::GetCapturedStderr();
    }
};

} // namespace

TEST_F(CallPlans, PlainFunctionsAreThoseWhoseBodiesLeaveTheirTablesAlone) {
    /* float and int scalar parameters, fixed locals and bodies of the
     * interpreter's own kinds (calls of any function included) are plain;
     * array parameters, pointer locals and package calls are not */
    struct Case {
        const char *source;
        bool plain;
    } cases[] = {
        {"float f(float a, float b) { return a*b + 1; } s = f(2, 3);", true},
        {"int f(int k) { if (k < 2) return k; return f(k-1) + f(k-2); } s = f(10);", true},
        {"float f(int a, float b) { float t; int u[3]; u[1] = a; t = b * u[1]; "
         "return sin(t) + t; } s = f(2, 0.5);",
         true},
        {"void g() { float *p; resize p = 3; } float f(float a) { g(); return a; } s = f(1);",
         true},
        {"float f(float *a) { return a[0]; } float A[2]; s = f(A);", false},
        {"float f(float a) { float *p; resize p = 3; return a; } s = f(1);", false},
        {"float f(float a) { printf(\"%g\\n\", a); return a; } s = f(1);", false},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(compile(c.source)) << c.source << "\n" << error_text();
        const progexec::CallPlan *plans = progexec::call_plans_of(prog);
        ASSERT_NE(plans, nullptr) << c.source;
        int f = -1;
        for (int i = 0; i < prog->n_functions; ++i)
            if (strcmp(prog->functions[i]->name, "f") == 0) f = i;
        ASSERT_GE(f, 0) << c.source;
        EXPECT_EQ(plans[f].plain, c.plain) << c.source;
    }
    /* a freed program's plans are gone with it */
    const prog_data *freed = prog;
    free_prog_data(prog);
    prog = nullptr;
    EXPECT_EQ(progexec::call_plans_of(freed), nullptr);
}

TEST_F(CallPlans, PlainCallsLeaveTablesContextsAndArenaAsTheyFoundThem) {
    /* recursion, locals that start from their initial values in each call,
     * int parameters converted in their slots, an error thrown in a plain
     * callee and caught by its caller, a plain function calling one that
     * is not, and recursion past the static contexts */
    struct Case {
        const char *source;
        float s;
        size_t context_warnings;
    } cases[] = {
        {"int fib(int k) { if (k < 2) return k; return fib(k-1) + fib(k-2); } s = fib(15);", 610,
         0},
        {"float g(float a) { float t; t = t + a; return t; } s = 0; "
         "for (n = 0; n < 5; n++) s = s + g(n);",
         10, 0},
        {"float g(int a, float b, int c) { return a * 100 + b * 10 + c; } s = g(1.7, 2.5, -3.9);",
         122, 0},
        {"float A[3]; float h(float v) { return A[v] + 1; } s = 0; for (n = 0; n < 6; n++) "
         "{ s = s + h(n); catch (\"badop:index\") { s = s + 100; } }",
         303, 0},
        {"void q() { float *p; resize p = 3; p[2] = 5; } float r(float a) { q(); return a + 1; } "
         "s = r(1) + r(2);",
         5, 0},
        {"float d(float k) { if (k < 1) return 0; return 1 + d(k - 1); } s = d(1100);", 1100, 101},
    };
    const std::string warning = "max nr of contexts exceeded!";
    for (const Case &c : cases) {
        ASSERT_TRUE(compile(c.source)) << c.source << "\n" << error_text();
        std::vector<std::vector<int>> tables;
        for (int i = 0; i < prog->n_functions; ++i) {
            const function_t *f = prog->functions[i];
            std::vector<int> t(f->dims, f->dims + f->n_vars);
            t.insert(t.end(), f->types, f->types + f->n_vars);
            tables.push_back(t);
        }
        const std::string err = run_capturing();
        EXPECT_EQ(prog->status, 0) << c.source << "\n" << err;
        EXPECT_EQ(value("s"), c.s) << c.source;
        size_t count = 0;
        for (size_t at = err.find(warning); at != std::string::npos; at = err.find(warning, at + 1))
            ++count;
        EXPECT_EQ(count, c.context_warnings) << c.source;
        for (int i = 0; i < prog->n_functions; ++i) {
            const function_t *f = prog->functions[i];
            std::vector<int> t(f->dims, f->dims + f->n_vars);
            t.insert(t.end(), f->types, f->types + f->n_vars);
            EXPECT_EQ(t, tables[static_cast<size_t>(i)]) << c.source << ": " << f->name;
        }
        EXPECT_EQ(giCurrentContext, 0) << c.source;
        EXPECT_EQ(giCurrentAuxBgn, 0) << c.source;
        EXPECT_EQ(pfStack, afVarStack) << c.source;
        EXPECT_EQ(gpCurrentContext, nullptr) << c.source;
    }
}
