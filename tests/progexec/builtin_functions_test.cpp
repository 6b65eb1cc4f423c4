/* Tests of the built-in scalar functions and of runs of public functions. */
#include <gtest/gtest.h>

#include <cmath>

#include "diag_capture.h"
#include "prog_builder.h"

using progtest::Program;

namespace {

using BuiltinFunctions = ruxtest::RuxTest;

// A prefix such as "si" must not match "sin", and an empty or null name gives -1 like an unknown
// one.
TEST_F(BuiltinFunctions, NamesAreFoundByExactComparison) {
    const struct {
        const char *name;
        int index;
    } cases[] = {{"fermi", 0}, {"sin", 6}, {"rint", 26}, {"cot", -1},
                 {"si", -1},   {"", -1},   {nullptr, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(find_index_of_builtin_function(c.name), c.index) << c.index;
}

TEST_F(BuiltinFunctions, TableEntriesComputeTheirFunctions) {
    // These are the edges: step is still 0 at 0, noneg turns NaN into 0, rint takes the half 2.5
    // to the even 2, and rnd scaled by 0 is 0 whatever is drawn.
    const struct {
        const char *name;
        double x, y;
    } cases[] = {
        {"fermi", 0, 0.5}, {"step", 0, 0},    {"step", 0.1, 1},
        {"noneg", 0, 0},   {"noneg", NAN, 0}, {"noneg", -2, 0},
        {"noneg", 3, 3},   {"abs", -2, 2},    {"sin", 0.5, std::sin(0.5)},
        {"sqrt", 9, 3},    {"rint", 2.5, 2},  {"floor", -0.5, -1},
        {"rnd", 0, 0},
    };
    for (const auto &c : cases) {
        const int i = find_index_of_builtin_function(c.name);
        ASSERT_GE(i, 0) << c.name;
        EXPECT_DOUBLE_EQ(apBuiltinFunction[i](c.x), c.y) << c.name << "(" << c.x << ")";
    }
}

TEST_F(BuiltinFunctions, GaussianDrawsAreScaledAndLeaveTheLimits) {
    // Lopsided limits, so that a draw which overwrote them or put back fixed values would be
    // noticed.
    RND_LIMIT1 = -3.0f;
    RND_LIMIT2 = 5.0f;
    constexpr int kDraws = 20000;
    double sum = 0, squares = 0;
    for (int k = 0; k < kDraws; ++k) {
        const double x = k % 2 == 0 ? grnd(2.0) : prog_grnd_function(2.0f);
        sum += x;
        squares += x * x;
    }
    EXPECT_EQ(RND_LIMIT1, -3.0f);
    EXPECT_EQ(RND_LIMIT2, 5.0f);
    // With 20000 draws of deviation 2 the mean itself scatters by about 2/141 = 0.014, so the
    // tolerance of 0.1 leaves wide room for chance.
    const double mean = sum / kDraws;
    EXPECT_NEAR(mean, 0.0, 0.1);
    EXPECT_NEAR(std::sqrt(squares / kDraws - mean * mean), 2.0, 0.1);
    // The limits are globals, so they are set to -1 and 1 before other tests run.
    RND_LIMIT1 = -1.0f;
    RND_LIMIT2 = 1.0f;
}

TEST_F(BuiltinFunctions, PublicFunctionRunsOnItsValue) {
    Program p;
    const int x = p.add_static(1, 0);
    const int m = p.function("m", "", PROG_FUN_PUBLIC);
    p.begin(m);
    p.konst(3);
    p.emit(OP_STOR, 0, x);
    p.emit(OP_POP);
    p.emit(OP_RET);
    prog_data *prog = p.prog();
    // One function was added but two methods are counted, so m has index 1, and 0, 2 and -1 must
    // all be refused.
    ASSERT_EQ(prog->n_methods, 2);
    for (int method : {0, 2, -1}) {
        EXPECT_EQ(CallPublicFunction(5, method, prog), 0) << method;
        EXPECT_EQ(p.value(x), 0.0f) << "method " << method << " runs nothing";
    }
    // A leftover status, to show that a successful call resets it. The body pops its own 3 after
    // storing it, so the result is the argument 5.
    prog->status = 9;
    EXPECT_EQ(CallPublicFunction(5, 1, prog), 5);
    EXPECT_EQ(p.value(x), 3.0f);
    EXPECT_EQ(prog->status, 0);
    EXPECT_EQ(giCurrentContext, 0);
}

} // namespace
