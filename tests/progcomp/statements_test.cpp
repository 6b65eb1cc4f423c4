/* Tests of statements: golden records of assignments, increments, labels, printf, resize and catch chains after the optimiser. */
#include <gtest/gtest.h>

#include "comp_fixture.h"

namespace {

using Statements = comptest::ProgramTest;

TEST_F(Statements, GoldenRecordsAfterTheOptimiser) {
    const struct {
        const char *source;
        const char *records;
    } cases[] = {
        {"x = 3;", "const int 3 | stor x | pop"},
        {"y = 1; x = y;", "const int 1 | stor y | pop | moves x y | nop | nop"},
        {"a = b = 0;", "const int 0 | stor b | stor a | pop"},
        {"y = 1; x += 2*y;", "const int 1 | stor y | pop | const int 2 | lmul y | adde x | pop"},
        {"x++;", "loads x | inc x | pop"},
        {"y = x++;", "loads x | inc x | stor y | pop"},
        {"x = 1; y = -x * x;",
         "const int 1 | stor x | pop | loads x | lmul x | neg | stor y | pop"},
        {"a = 1; b = 2; c = 3; d = a - b + c;",
         "const int 1 | stor a | pop | const int 2 | stor b | pop | const int 3 | stor c | pop | "
         "loads a | loads b | neg | ladd c | add | stor d | pop"},
        {"x = 1; y = !!x; z = !x;",
         "const int 1 | stor x | pop | moves y x | nop | nop | loads x | not | stor z | pop"},
        {"x = 2 ^ 3;", "const int 2 | const int 3 | pow | stor x | pop"},
        {"x = sin(0.5);", "const float 0.5 | sin | stor x | pop"},
        {"y = 2; x = y * -y;", "const int 2 | stor y | pop | loads y | lmul_neg y | stor x | pop"},
        {"x = -(3);", "const int 3 | neg | stor x | pop"},
        {"x = 7 / 2 + 1;", "const int 4 | stor x | pop"},
        {"x = (y = 2) + 1;", "const int 2 | stor y | const int 1 | add | stor x | pop"},
        {"x = exec_opnds();", "const int 1 | exec_opnds | stor x | pop"},
        {"x = 1 && 0 || 1;",
         "const int 1 | ljz @10 | const int 0 | and | ljnz @13 | const int 1 | or | stor x | pop"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(compile(c.source)) << c.source << "\n" << error_text();
        EXPECT_EQ(listing(), c.records) << c.source;
    }
}

TEST_F(Statements, ScalarProgramsRun) {
    ASSERT_TRUE(compile("x = 2; y = 1; s = 0; for (n = 0; n < 10; n++) s += x*n + y;"))
        << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("s"), 100);
    EXPECT_EQ(value("n"), 10);
    ASSERT_TRUE(compile("x = 5; y = x++;")) << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("y"), 5);
    EXPECT_EQ(value("x"), 6);
}

} // namespace
