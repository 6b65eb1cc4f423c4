/* Tests of the compiler driver: the entry table and labels, directives, refusals with their texts, the error text and position, the buffer limit and runs. */
#include <gtest/gtest.h>

#include <cstdlib>

#include "comp_fixture.h"

namespace {

using Driver = comptest::ProgramTest;

// Both inputs take the path without a program: compile() returns false, and error_text() is
// compared whole because no separator or source excerpt stands in front of this message.
TEST_F(Driver, BlankSourceIsNoProgram) {
    for (const char *source : {"", "  \n\t \n"}) {
        EXPECT_FALSE(compile(source));
        EXPECT_EQ(error_text(), " no program text! ");
    }
}

// The explicit end index 8 matters here: record 0 is itself an end record, so an open-ended
// listing would stop before showing anything. Record 1 leads to 7, where main code would begin,
// while the unset entries 2 to 6 lead back to the end at record 0.
TEST_F(Driver, DirectivesOnlyGiveTheJumpTableAlone) {
    ASSERT_TRUE(compile("#verbose\n#silent\n#nocompile\n")) << error_text();
    EXPECT_EQ(listing_of(prog, 0, 8),
              "end | jmp @7 | jmp @0 | jmp @0 | jmp @0 | jmp @0 | jmp @0 | end");
}

// An assignment of a constant takes three records, and each label leaves one more record ahead of
// its target. So EXEC starts at 8 and fills 8 to 10, INIT starts at 12 and fills 12 to 14, and
// RESET starts at 16.
TEST_F(Driver, EntryLabelsSetTheirJumpsAndRunOn) {
    ASSERT_TRUE(compile("EXEC: x = 1; INIT: a = 1; RESET: b = 2;")) << error_text();
    EXPECT_EQ(prog->instructions[1].b.i, 8);
    EXPECT_EQ(prog->instructions[3].b.i, 12);
    EXPECT_EQ(prog->instructions[4].b.i, 16);
    EXPECT_EQ(prog->instructions[2].b.i, 0); /* ADAPT ends at once */
    ExecuteInstructions(PROG_LABEL_INIT, prog);
    EXPECT_EQ(value("a"), 1);
    EXPECT_EQ(value("b"), 2); /* INIT runs on into RESET */
    // Still 0 because the code of EXEC lies ahead of record 12, where this run enters.
    EXPECT_EQ(value("x"), 0);
    // EXEC may be repeated, whereas a second ADAPT is refused.
    ASSERT_TRUE(compile("EXEC: x = 1; EXEC: y = 2;")) << error_text();
    EXPECT_FALSE(compile("ADAPT: x = 1; ADAPT: y = 2;"));
    EXPECT_EQ(message(), "duplicate case label: ADAPT");
}

// EXPECT_STREQ tells a null pointer from an empty string, so both texts must exist and be empty
// after a successful compilation.
TEST_F(Driver, ErrorStateAfterCompilation) {
    ASSERT_TRUE(compile("x = 1;")) << error_text();
    EXPECT_STREQ(rux_prog_errtype(), "");
    EXPECT_STREQ(rux_prog_errtext(), "");
    EXPECT_EQ(prog->statics->dim[prog->errtype_index], 1);
    EXPECT_EQ(prog->statics->dim[prog->errtype_index - 1], 1);
}

// Expected texts are what message() leaves: it cuts through the separator and drops one final line
// feed. The #implicit "xy" entry therefore still ends in a line feed, since its raw text ends in
// two.
TEST_F(Driver, RefusalsWithTheirTexts) {
    const struct {
        const char *source;
        const char *message;
    } cases[] = {
        {"x = a < b < c;", "improper continuation of statement!"},
        {"x = 2 ^ 3 ^ 2;", "improper continuation of statement!"},
        {"x = sin();", "empty expression \"()\"!"},
        {"x = (1;", "no matching )"},
        {"if x) y = 1;", "'(' expected after 'if'!"},
        {"while (x y = 1;", "no ')' for 'while' condition!"},
        {"do x++; (x);", "'while' expected after 'do'!"},
        {"for (i = 0 i < 3; i++) ;", "malformed for-condition (missing left ';')!"},
        {"switch (x) { case 1.5: y = 1; }", "const int value expected!"},
        {"switch (x) { case y: y = 1; }", "const value expected!"},
        {"break", "missing ';' after 'break'"},
        {"catch { catch { x = 1; } }", "sorry, no nesting of catch-blocks implemented!"},
        {"x++ = 3;", "invalid lvalue!"},
        {"x += ;", "missing or malformed  rhs of assignment!"},
        {"x = 1", "improper continuation of statement!"},
        {"x = 1; }", "'}' without matching '{'!"},
        {"printf(x);", "illegal or missing format arg of (s)printf()"},
        {"#implicit 3", "missing string argument of #implicit directive!"},
        {"#implicit \"a1\"", "malformed string argument of #implicit directive!"},
        {"#implicit \"xy\" z = 1;", " not an implicit single-letter variable name! \n"},
        {"x = exec_opnds(;", "')' expected!"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(compile(c.source)) << c.source;
        EXPECT_EQ(message(), c.message) << c.source;
    }
}

// CompConstExpr works on the current record and the shared instruction stack, so a fresh record is
// set up first and pc starts at 7, behind the entry jump table.
TEST_F(Driver, ConstantExpressionsRefuseRandomNumbers) {
    fresh_record();
    prog_instruction *pc = gInstructionStack + 7;
    reset_comp_errors();
    rux_get_prog_token(const_cast<char *>("2 * 3 + sqrt(16)"));
    float value = 0;
    int type = 0;
    ASSERT_TRUE(CompConstExpr(&pc, &type, &value));
    // 2 * 3 gives 6 and sqrt(16) gives 4. The result type is float although the value is whole and
    // the literals are ints.
    EXPECT_EQ(value, 10);
    EXPECT_EQ(type, VK_CONST_FLOAT);
    EXPECT_EQ(pc, gInstructionStack + 7); /* the records are dropped */
    rux_get_prog_token(const_cast<char *>("rnd(1)"));
    EXPECT_FALSE(CompConstExpr(&pc, &type, &value));
    // A call with nullptr adds no message of its own; it comes before gpcErrorMsg is read, just as
    // in error() of the other fixture.
    CompError(nullptr);
    EXPECT_STREQ(gpcErrorMsg, "const value required!\n");
    // This flag is global, so it has to be back at 0 after a refused expression too, or later
    // compilations would see it set.
    EXPECT_EQ(giAllowOnlyConstExpr, 0);
}

// Two statements are malformed, but the text stops at the first one. The position is an offset
// into the original source, 18 here, while the same excerpt is only 12 characters long once its
// blank lines are collapsed.
TEST_F(Driver, ErrorTextShowsTheConsumedSourceAndTheFirstError) {
    const char *source = "x = 1;\n\n   \n\ny = ) ; z = );";
    EXPECT_FALSE(compile(source));
    /* the position counts the blank lines, the text has them collapsed */
    EXPECT_EQ(prog_error_position(), static_cast<int>(strlen("x = 1;\n\n   \n\ny = )")));
    EXPECT_EQ(error_text(),
              "x = 1;\ny = )<<<<< syntax error!\nmissing or malformed  rhs of assignment!\n");
}

// In the first case the line holding two spaces disappears, yet the two spaces before b survive
// because they belong to a line with text. Line feeds at the very start shrink to one and are not
// removed altogether.
TEST_F(Driver, CollapsingKeepsTheIndentOfTheNextLine) {
    const struct {
        const char *in, *out;
    } cases[] = {
        {"a\n\n  \n  b", "a\n  b"},
        {"a\n \n", "a\n"},
        {"a\nb", "a\nb"},
        {"\n\n\nc", "\nc"},
    };
    for (const auto &c : cases) {
        std::string text = c.in;
        // The text is shortened in place, which needs a writable copy. The string object keeps its
        // old size, so the result is compared as a C string up to its terminator.
        CollapseBlankLines(&text[0]);
        EXPECT_STREQ(text.c_str(), c.out) << c.in;
    }
}

// The message has 750 characters, more than the record keeps. Of the 699 recorded, the notice in
// front takes 34 and the closing line feed 1, which leaves 664 for the tail of the message. The
// second error must not displace that tail.
TEST_F(Driver, LongMessagesKeepTheirEnd) {
    reset_comp_errors();
    std::string long_message(650, 'a');
    long_message += std::string(100, 'b');
    CompError(long_message.c_str());
    CompError("second error");
    CompError(nullptr);
    const std::string recorded = gpcErrorMsg;
    EXPECT_EQ(recorded.size(), 699u);
    EXPECT_EQ(recorded.rfind("...<initial portion truncated>...\n", 0), 0u);
    EXPECT_EQ(recorded.substr(recorded.size() - 101), std::string(100, 'b') + "\n");
    reset_comp_errors();
}

// Each assignment compiles to three records, so 6000 of them would need about 18000, far beyond
// the limit of 5000.
TEST_F(Driver, ProgramsLargerThanTheBufferAreRefused) {
    std::string source;
    for (int i = 0; i < 6000; ++i) source += "x = 1;\n";
    EXPECT_FALSE(compile(source.c_str()));
    EXPECT_EQ(message(), "program too large: more than 5000 instructions!");
    /* the buffer is usable again at once */
    ASSERT_TRUE(compile("x = 2;")) << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("x"), 2);
}

// The token is split at its first dot, so a.b.c gives a.so and the mask b.c. For a quoted token
// both quotes end up around the library name and none in the mask.
TEST_F(Driver, PackageNamesAndMasks) {
    const struct {
        const char *token, *lib, *mask;
    } cases[] = {
        {"my.pkg", "my.so", "pkg"},
        {"plain", "plain.so", nullptr},
        {"\"my.pkg\"", "\"my.so\"", "pkg"},
        {"a.b.c", "a.so", "b.c"},
    };
    for (const auto &c : cases) {
        char *lib = nullptr, *mask = nullptr;
        MakeLibNameAndMask(c.token, &lib, &mask);
        EXPECT_STREQ(lib, c.lib) << c.token;
        if (c.mask == nullptr)
            EXPECT_EQ(mask, nullptr) << c.token;
        else
            EXPECT_STREQ(mask, c.mask) << c.token;
        // Both results belong to the caller. The mask is null for a name without a dot, which
        // free() accepts.
        free(lib);
        free(mask);
    }
}

// The result of compile() is ignored on purpose: the named files do not exist, and only the
// diagnostics are examined, which must name each file of the list.
TEST_F(Driver, ImportDirectivesNameTheirFiles) {
    compile("#loadlib no_such_a, no_such_b\nx = 1;");
    EXPECT_NE(diag().find("no_such_a"), std::string::npos) << diag();
    EXPECT_NE(diag().find("no_such_b"), std::string::npos) << diag();
    clear_diag();
    compile("#import no_such_c.mask\nx = 1;");
    EXPECT_NE(diag().find("no_such_c.so"), std::string::npos) << diag();
}

// Only absence is checked: with the setting at 1 no "div1 int" may appear, and with 0 no plain
// div1 followed by another record.
TEST_F(Driver, AllFloatSkipsTheRoundingPass) {
    const char *source = "k = i / (j);";
    for (const char *setting : {"0", "1"}) {
        setenv("PROG_UNIT_ALL_FLOAT", setting, 1);
        // The record is rebuilt in each round, after the variable is set, so that the int
        // declarations and the compilation both start anew under that setting.
        fresh_record();
        declare("i", 1, VK_INT);
        declare("j", 1, VK_INT);
        ASSERT_TRUE(compile_into(source)) << error_text();
        const bool all_float = setting[0] == '1';
        EXPECT_EQ(listing(7).find(all_float ? "div1 int" : "div1 |") == std::string::npos, true)
            << listing(7);
    }
    // The environment belongs to the whole process, so a setting left behind would reach the tests
    // that run later.
    unsetenv("PROG_UNIT_ALL_FLOAT");
}

TEST_F(Driver, BreakPointsOnlyUnderDebug) {
    ASSERT_TRUE(compile("#debug\n#break\nx = 1;")) << error_text();
    EXPECT_EQ(listing(), "brkpoint 2 | const int 1 | stor x | pop");
    ASSERT_NE(prog->source, nullptr);
    // compile() hands over a local string that is gone by now, so the record must hold its own
    // copy of the text. The copy includes the directives.
    EXPECT_STREQ(prog->source, "#debug\n#break\nx = 1;");
    ASSERT_TRUE(compile("#break\nx = 1;")) << error_text();
    EXPECT_EQ(listing(), "const int 1 | stor x | pop");
    EXPECT_EQ(prog->source, nullptr);
}

// The zero divisor is a variable, so the operation fails while the program runs. The handler whose
// pattern names the error takes it, and the status is 0 afterwards.
TEST_F(Driver, DivisionByZeroIsTakenByACatch) {
    ASSERT_TRUE(compile("x = 0; z = 1/x; catch (\"badop:div0\") { hit = 1; }")) << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(value("hit"), 1);
    EXPECT_EQ(prog->status, 0);
}

} // namespace

namespace {

// Each source breaks off or goes wrong around a member dot. If the guarded behaviour were lost,
// the test would hang in compile() and not fail on an assertion.
TEST_F(Driver, MalformedMemberAccessEndsInASyntaxError) {
    /* a rule that reads no token would be tried again for ever */
    const struct {
        const char *source;
        const char *message;
    } cases[] = {
        {"class n d();d.", "statement expected!"},
        {"class foo d; d.x;\nEXEC: x = 1;", "statement expected!"},
        {"class n d(); d.;", "statement expected!"},
        {"class foo d; d.x.y;", "illegal variable name!"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(compile(c.source)) << c.source;
        EXPECT_EQ(message(), c.message) << c.source;
    }
}

} // namespace

namespace {

TEST_F(Driver, CompilationWithoutAUnitFreesThePinBlocksItMade) {
    /* no pin takes the block of the output pointer: the record frees it
     * (the leak checker of the sanitizer build tells) */
    ASSERT_TRUE(compile("OUT float *p = new(4); EXEC: p[0] = 7; p[3] = 9;")) << error_text();
    // The program is never run, so the size 4 comes from compilation alone: new(4) in the
    // declaration has already been carried out. The record is released in TearDown().
    EXPECT_EQ(*prog->statics->dim_loc[var("p")], 4);
}

} // namespace
