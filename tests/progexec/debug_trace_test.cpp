/* Tests of the debug trace: line headers, stack top, instruction and statement per the mode bits. */
#include <gtest/gtest.h>

#include <regex>

#include "diag_capture.h"
#include "prog_builder.h"

using progtest::Program;

namespace {

// Replaces a hex address or the "(nil)" text with "@", so that "7 (0x55d0): inc" compares as "7
// (@): inc" wherever the program was allocated.
std::string masked(const std::string &text) {
    return std::regex_replace(text, std::regex("0x[0-9a-f]+|\\(nil\\)"), "@");
}

class DebugTrace : public ruxtest::RuxTest {
protected:
    // Both switches go back to zero before the base class tears down, so that a test cannot leave
    // tracing on for the next one.
    void TearDown() override {
        prog_set_debug_mode(0);
        iPrtInst = 0;
        RuxTest::TearDown();
    }
};

TEST_F(DebugTrace, LineModePrintsOneHeaderPerSourceLine) {
    Program p;
    // The index is needed for the call below, while the body follows only after begin(f).
    const int f = p.function("f", "", PROG_FUN_VOID);
    p.label(PROG_LABEL_EXEC);
    p.emit(OP_NOP, 0, 0, 0, 3);
    p.emit(OP_NOP, 0, 0, 0, 3);
    p.emit(OP_NOP, 0, 0, 0, 4);
    p.emit(OP_CALL, 0, f, 0, 5);
    p.emit(OP_END, 0, 0, 0, 5);
    p.begin(f);
    p.emit(OP_NOP, 0, 0, 0, 7);
    p.emit(OP_RET, 0, 0, 0, 7);
    prog_data *prog = p.prog();
    prog->debug_mode = 1;
    // The mode is set in the program itself here, so the last printed line is forgotten by hand;
    // -1 equals no line, which lets the first header through.
    giLineAlreadyPrinted = -1;
    testing::internal::CaptureStdout();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "line#0   : \nline#3   : \nline#4   : \nline#5   : \nline#7 [in f()]: \n"
              "line#5   : \n");
}

TEST_F(DebugTrace, SettingTheModePrintsTheSameLineAgain) {
    prog_instruction at{};
    at.line = 12;
    testing::internal::CaptureStdout();
    prog_set_debug_mode(1);
    print_debug_info(1, &at, nullptr);
    print_debug_info(1, &at, nullptr);
    // Setting even the same mode forgets the last line: of the three prints the second is
    // suppressed and the third shows again.
    prog_set_debug_mode(1);
    print_debug_info(1, &at, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "line#12  : \nline#12  : \n");
}

TEST_F(DebugTrace, ModeBitsPrintInTheirOrder) {
    Program p;
    p.label(PROG_LABEL_EXEC);
    const int at = p.emit(OP_INC, 0, -1, 0, 2);
    prog_data *prog = p.prog();
    // Nothing runs this program, so the test sets the instruction base itself before calling
    // print_debug_info directly.
    gpInstructionBase = prog->instructions;
    prog->source = const_cast<char *>("first\nx++;\nlast\n");
    float slot = 0;
    struct Case {
        int mode;
        const char *out, *err;
    } const cases[] = {
        {1, "line#2   : \n", ""},
        {2, "stack = @\n", ""},
        {4, "     7 (@): inc #-1\n", ""},
        {8, "", "x++;\n"},
        {15, "line#2   : \nstack = @\n     7 (@): inc #-1\n", "x++;\n"},
    };
    for (const Case &c : cases) {
        prog_set_debug_mode(c.mode);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        print_debug_info(c.mode, prog->instructions + at, &slot);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(masked(testing::internal::GetCapturedStdout()), c.out) << c.mode;
        EXPECT_EQ(err, c.err) << c.mode;
    }
    prog->source = nullptr;
    testing::internal::CaptureStderr();
    print_debug_info(8, prog->instructions + at, &slot);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no statement without source";
}

TEST_F(DebugTrace, ListingSwitchListsEveryInstructionBeforeItRuns) {
    Program p;
    p.label(PROG_LABEL_EXEC);
    p.konst(1.5f);
    p.emit(OP_END);
    prog_data *prog = p.prog();
    iPrtInst = 1;
    testing::internal::CaptureStdout();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(masked(testing::internal::GetCapturedStdout()),
              "     1 (@): jmp 7 (@)\n     7 (@): const float: 1.500000\n     8 (@): end\n");
}

} // namespace
