/* Tests of control statements: the jumps of if, while, do, for and switch, and what their programs compute. */
#include <gtest/gtest.h>

#include "comp_fixture.h"

namespace {

using ControlFlow = comptest::ProgramTest;

/* Main code starts at record 7, behind the entry jump table. */
TEST_F(ControlFlow, JumpsOfLoopsAndConditionals) {
    // Targets can be checked by counting from 7. In the if/else case jz stands at 8 and leads to
    // 13, the start of the else branch, and the jmp at 12 leads to 16, behind it. An empty for
    // condition becomes the constant 1, and break and continue end up as plain jmp records. The
    // nop records after moves keep the three-record length of the assignment, so the jmp @10 stays
    // at 20.
    const struct {
        const char *source;
        const char *records;
    } cases[] = {
        {"if (x) y = 1; else y = 2;",
         "loads x | jz @13 | const int 1 | stor y | pop | jmp @16 | const int 2 | stor y | pop"},
        {"if (x) y = 1;", "loads x | jz @12 | const int 1 | stor y | pop"},
        {"while (x) x--;", "loads x | jz @13 | loads x | dec x | pop | jmp @7"},
        {"do x--; while (x);", "loads x | dec x | pop | loads x | jnz @7"},
        {"n = 3; for (i = 0; i < n; i++) s += i;",
         "const int 3 | stor n | pop | const int 0 | stor i | pop | loads i | loads n | lt | jz "
         "@22 | "
         "loads i | adde s | pop | loads n | jilt i @16"},
        {"for (i = 0; i < 3; i += 1) s += i;",
         "const int 0 | stor i | pop | loads i | const int 3 | lt | jz @21 | loads i | adde s | "
         "pop | "
         "const int 1 | adde i | pop | jmp @10"},
        {"for (i = 5; i > 0; i--) s += i;",
         "const int 5 | stor i | pop | loads i | const int 0 | gt | jz @19 | loads i | adde s | "
         "pop | "
         "const int 0 | jdgt i @13"},
        {"for (i = 5; i > 0; i++) s += i;",
         "const int 5 | stor i | pop | loads i | const int 0 | gt | jz @21 | loads i | adde s | "
         "pop | "
         "loads i | inc i | pop | jmp @10"},
        {"for (i = 5; i > 0; i = j) s += i;",
         "const int 5 | stor i | pop | loads i | const int 0 | gt | jz @21 | loads i | adde s | "
         "pop | "
         "moves i j | nop | nop | jmp @10"},
        {"for (;;) break;", "const int 1 | jz @11 | jmp @11 | jmp @7"},
        {"while (1) { if (x) continue; break; }",
         "const int 1 | jz @14 | loads x | jz @12 | jmp @7 | jmp @14 | jmp @7"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(compile(c.source)) << c.source << "\n" << error_text();
        EXPECT_EQ(listing(), c.records) << c.source;
    }
}

// The counter is declared beforehand so that it has int type when the loop is compiled. Counting
// up under < lets step, test and jump share one jilt record. It stands at 21 and names 16, the jz,
// and not 17, where the body begins.
TEST_F(ControlFlow, FusedLoopOfAnIntCounter) {
    fresh_record();
    declare("i", 1, VK_INT);
    ASSERT_TRUE(compile_into("n = 4; for (i = 0; i < n; i++) s += i;")) << error_text();
    EXPECT_EQ(listing(10),
              "const int 0 | stor int i | pop | load int i | loads n | lt | jz @22 | "
              "load int i | adde s | pop | loads n | jilt int i @16");
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    // The body adds 0 + 1 + 2 + 3, and the fused jump still leaves the counter at 4, as a separate
    // increment would.
    EXPECT_EQ(value("s"), 6);
    EXPECT_EQ(value("i"), 4);
}

// The limit shrinks while the counter grows: after four turns i is 4 and n is 6, after the fifth
// both are 5 and the loop ends. A limit read just once would give 10 turns.
TEST_F(ControlFlow, LoopLimitIsReadEveryTurn) {
    ASSERT_TRUE(compile("n = 10; for (i = 0; i < n; i++) { n--; s++; }")) << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("s"), 5);
}

TEST_F(ControlFlow, SwitchOnNumbers) {
    ASSERT_TRUE(
        compile("switch (x) { case 1: case 2: y = 12; break; case 3: y = 3; default: y += 100; }"))
        << error_text();
    // Case 1 jumps straight to the shared body at 10, past the test for 2. The jmp at 14 carries
    // fall-through over the next test to 16. The break leads to 23, the pop that drops the switch
    // value, so that value is removed on this way out as well.
    EXPECT_EQ(
        listing(),
        "loads x | jeqs 1 @10 | jne 2 @15 | const int 12 | stor y | pop | jmp @23 | jmp @16 | "
        "jne 3 @20 | const int 3 | stor y | pop | jmp @20 | const int 100 | adde y | pop | pop");
    // For 3 the body sets y to 3 and, having no break, falls into default, which adds 100.
    const struct { float x, y; } runs[] = {{1, 12}, {2, 12}, {3, 103}, {4, 100}};
    for (const auto &r : runs) {
        *prog->statics->adr_loc[var("x")][0] = r.x;
        *prog->statics->adr_loc[var("y")][0] = 0;
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        EXPECT_EQ(value("y"), r.y) << r.x;
    }
}

// Without a matching case the switch value must still be popped; otherwise each run would leave an
// entry behind and the stack pointer would differ from the one noted before.
TEST_F(ControlFlow, SwitchWithoutMatchLeavesTheStack) {
    ASSERT_TRUE(compile("x = 7; switch (x) { case 1: y = 1; case 2: y = 2; } z = 5;"))
        << error_text();
    const float *before = get_prog_var_stack();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(get_prog_var_stack(), before);
    EXPECT_EQ(value("y"), 0);
    EXPECT_EQ(value("z"), 5);
}

TEST_F(ControlFlow, SwitchOnTextsPopsTwice) {
    fresh_record();
    // A char array selects the text comparison jnes, so t has to be declared before the source is
    // compiled.
    const int t = declare("t", 4, VAR_ARRAY | VAR_BYTES | VK_CHAR);
    ASSERT_TRUE(compile_into("switch (t) { case \"ab\": y = 1; break; case \"cd\": y = 2; }"))
        << error_text();
    const std::string records = listing(10);
    EXPECT_NE(records.find("jnes"), std::string::npos) << records;
    // Nine is the length of "pop | pop", the end of the listing.
    EXPECT_EQ(records.substr(records.size() - 9), "pop | pop") << records;
    // Three bytes include the terminator and fit the 4 declared.
    memcpy(*prog->statics->adr_loc[t], "cd", 3);
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("y"), 2);
    memcpy(*prog->statics->adr_loc[t], "ab", 3);
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("y"), 1);
}

TEST_F(ControlFlow, CatchChainTakesTheDivisionByZero) {
    ASSERT_TRUE(
        compile("x = 0; z = 1/x; catch (\"badop:div0\") { caught = 1; break; } "
                "catch { other = 1; } after = 1;"))
        << error_text();
    /* both catches name the chain's last record; the break leaves the chain */
    const std::string records = listing();
    // The first catch stands at 14 and the second at 19, whose body ends with the pop at 22. The
    // break goes to 23, so the second handler is skipped and after is still set.
    EXPECT_EQ(records.substr(records.find("catch")),
              "catch 22 | const int 1 | stor caught | pop | jmp @23 | catch 22 | const int 1 | "
              "stor other | pop | const int 1 | stor after | pop")
        << records;
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("caught"), 1);
    EXPECT_EQ(value("other"), 0);
    EXPECT_EQ(value("after"), 1);
    // A divisor of 2 raises nothing, so control passes over the handler body and goes on behind
    // it.
    ASSERT_TRUE(compile("x = 2; z = 1/x; catch { caught = 1; } after = 1;")) << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("caught"), 0);
    EXPECT_EQ(value("after"), 1);
}

// The mark depends on the whole program: a single statement ahead of the catch is enough to clear
// it.
TEST_F(ControlFlow, WholeCatchChainMakesAnExceptionHandler) {
    ASSERT_TRUE(compile("catch { x = 1; }")) << error_text();
    EXPECT_EQ(prog->is_exception_handler, 1);
    ASSERT_TRUE(compile("y = 1; catch { x = 1; }")) << error_text();
    EXPECT_EQ(prog->is_exception_handler, 0);
}

} // namespace
