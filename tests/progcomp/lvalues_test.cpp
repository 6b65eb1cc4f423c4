/* Tests of lvalues and values: element loads and stores by element type, increments and their placement, interface elements and pointer assignments. */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "comp_fixture.h"

namespace {

// Fixture with one variable of each element kind: an int scalar, arrays of int, float and bytes,
// and resizable pointers. The members hold the variables' indices in the current record and are
// assigned anew by fresh_again(), so an index copied before that call should not be used after it.
class Lvalues : public comptest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        fresh_again();
    }
    /* The records of source behind the declared variables' setup. */
    std::string records(const char *source) {
        const std::string text = source;
        fresh_again();
        // A failed compilation is turned into text as well, so that one table can expect either a
        // listing or a message.
        if (!compile_into(text.c_str())) return "error: " + message();
        // fresh_again() declares seven variables, and 7 skips their setup records. Another
        // declaration there would shift this number and the fixed stack positions 7 to 10 in the
        // placeholder test.
        return listing(7);
    }
    /* The same variables in a new record. */
    void fresh_again() {
        fresh_record();
        declare("k", 1, VK_INT);
        a = declare("a", 4, VAR_ARRAY | VK_INT);
        f = declare("f", 4, VAR_ARRAY);
        c = declare("c", 4, VAR_ARRAY | VAR_BYTES | VK_CHAR);
        p = declare("p", 0, VAR_RESIZABLE | VAR_ARRAY);
        q = declare("q", 0, VAR_RESIZABLE | VAR_ARRAY);
        s = declare("s", 0, VAR_RESIZABLE | VAR_ARRAY | VAR_BYTES | VK_CHAR);
    }
    // Reads the characters a char pointer refers to at present, through the address kept in the
    // static store. A pointer without a block gives an empty string; otherwise the text must end
    // with a NUL.
    std::string text_of(int v) const {
        const char *data = reinterpret_cast<const char *>(*prog->statics->adr_loc[v]);
        return data != nullptr ? std::string(data) : std::string();
    }
    int a = 0, f = 0, c = 0, p = 0, q = 0, s = 0;
};

// The placement of increments is the subtle part. In "a[i++] = v;" the increment comes after the
// store, which still needs the old index. In "y = k++ + 1;" it comes after the sum but before the
// store into y, whose value is already on the stack. A float element copy becomes one movei, with
// two nops filling the rest of its places.
TEST_F(Lvalues, ElementKindsFollowTheElementType) {
    const struct {
        const char *source, *records;
    } cases[] = {
        {"x = a[1];", "const int 1 | loadi int a | stor x | pop"},
        {"x = f[1];", "const int 1 | loadi f | stor x | pop"},
        {"x = c[1];", "const int 1 | loadi_byte c | stor x | pop"},
        {"a[k]++;", "load int k | ldinci int a | pop"},
        {"x = ++a[k];", "load int k | incldi_int a | stor x | pop"},
        {"x = a[k]--;", "load int k | lddeci int a | stor x | pop"},
        {"a[1] += 2;", "const int 1 | const int 2 | addei_int a | pop"},
        {"f[1] *= 2;", "const int 1 | const int 2 | mulei f | pop"},
        {"c[0] = 65;", "const int 0 | const int 65 | stori_byte c | pop"},
        {"f[1] = f[2];", "const int 1 | const int 2 | movei f | nop | nop"},
        {"a[i++] = v;", "loads i | loads v | stori_int a | inc i | pop"},
        {"y = k++ + 1;", "load int k | const int 1 | add | inc int k | stor y | pop"},
        {"k++;", "load int k | inc int k | pop"},
        {"y = ++k;", "inc int k | load int k | stor y | pop"},
        {"x = !f;", "dimof f | not | stor x | pop"},
    };
    for (const auto &cs : cases) EXPECT_EQ(records(cs.source), cs.records) << cs.source;
}

TEST_F(Lvalues, PostfixOfAnIntScalarIsAPlaceholderUntilTheStatementEnds) {
    fresh_again();
    reset_comp_errors();
    rux_get_prog_token(const_cast<char *>("k++ * 2"));
    prog_instruction *pc = gInstructionStack + 7;
    ASSERT_TRUE(CompValue(&pc));
    EXPECT_EQ(gInstructionStack[7].kind, OP_LOAD_INT);
    EXPECT_EQ(gInstructionStack[8].kind, OP_INC_INT_POSTFIX);
    ASSERT_TRUE(CompRemainingFactorProduct(&pc));
    // Before the move the stack holds load, placeholder, constant and multiplication in places 7
    // to 10. Moving the increment to the end closes the gap, so the multiplication slips from 10
    // to 9 and a real OP_INC_INT takes 10. The product thus uses the old value of k.
    move_postfix_instructions(gInstructionStack + 7, pc, pc);
    EXPECT_EQ(gInstructionStack[9].kind, OP_MUL);
    EXPECT_EQ(gInstructionStack[10].kind, OP_INC_INT);
}

TEST_F(Lvalues, PostfixIncrementOfAnIndexRunsAfterTheStore) {
    fresh_again();
    ASSERT_TRUE(compile_into("i = 1; v = 7; a[i++] = v; y = k++;")) << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    int32_t stored;
    // The element holds the bits of an int, so they are copied out instead of being converted from
    // float. The offset 1 is the value i had before its increment; had i been raised first, the 7
    // would be in element 2.
    memcpy(&stored, *prog->statics->adr_loc[a] + 1, sizeof stored);
    EXPECT_EQ(stored, 7);
    EXPECT_EQ(value("i"), 2);
    EXPECT_EQ(value("y"), 0);
    EXPECT_EQ(value("k"), 1);
}

TEST_F(Lvalues, InterfaceArraysTakeParentheses) {
    ASSERT_TRUE(compile("y = X(2); X(0) = 5;", "i...", 3)) << error_text();
    EXPECT_EQ(listing(),
              "const int 2 | loadi X | stor y | pop | const int 0 | const int 5 | stori X | pop");
    EXPECT_EQ(records("y = f(2);"), "error:  '[' expected after array or pointer identifier!");
    EXPECT_EQ(records("f = 1;"), "error: illegal attempt to assign or resize array variable!");
}

// An array reference puts two numbers before the array: a bound on the count and an offset. Plain
// "f" gives 1e+08 and 0, "(DIM 2) f + 1" gives 2 and 1. In "resize p, q = 10;" the size is loaded
// once and serves both pointers.
TEST_F(Lvalues, PointerAssignments) {
    const struct {
        const char *source, *records;
    } cases[] = {
        {"p = new(5);", "const int 5 | pnew p"},
        {"p = resize(k);", "load int k | pres p"},
        {"p = NULL;", "pnull p"},
        {"p = f;", "const float 1e+08 | const int 0 | array f | p2a p"},
        {"p = (DIM 2) f + 1;", "const int 2 | const int 1 | array f | p2a p"},
        {"p += f;", "error: illegal pointer assignment!"},
        {"p = q;", "error: illegal pointer assignment!"},
        {"p = new 5;", "error: malformed argument!"},
        {"p = new(5)", "error: ';' expected!"},
        {"resize p, q = 10;", "const int 10 | resize p | pres q"},
        {"resize p, f = 10;", "error: is not resizeable variable!"},
    };
    for (const auto &cs : cases) EXPECT_EQ(records(cs.source), cs.records) << cs.source;
}

TEST_F(Lvalues, PointerElementsAreCheckedAtEveryAccess) {
    fresh_again();
    // Index 1 is valid while p has two elements and out of range once it is resized to one. The
    // same expression p[1] therefore passes first and fails later, and the error stops the script
    // before "after" is set.
    ASSERT_TRUE(compile_into("p = new(2); p[1] = 3; p = resize(1); p[1] = 4; after = 1;"))
        << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_STREQ(rux_prog_errtype(), "badop:index");
    EXPECT_EQ(value("after"), 0);
}

TEST_F(Lvalues, CharPointerSums) {
    fresh_again();
    ASSERT_TRUE(compile_into("s = \"xy\"; s = \"ab\"; s += \"cd\";")) << error_text();
    EXPECT_NE(listing(7).find("end_str_sum_add"), std::string::npos);
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(text_of(s), "abcd");
    fresh_again();
    // Here s is both a part of the sum and its target, so its old text must be read before the new
    // one takes its place.
    ASSERT_TRUE(compile_into("s = \"ab\"; s = \"<\" + s + \">\";")) << error_text();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(text_of(s), "<ab>");
}

TEST_F(Lvalues, FloatArrayIntoCharPointerLeavesTwoMessages) {
    char dir[] = "/tmp/lvalues_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir), 0);
    fresh_again();
    const bool compiled = compile_into("\n s = f;");
    std::ifstream file(".VYR_DIAGNOSTICS.txt");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(chdir(previous), 0);
    EXPECT_TRUE(compiled) << error_text();
    EXPECT_NE(text.str().find("   line 2: type mismatch of attempted pointer reference to array "
                              "'f'!\n"),
              std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("   [change declaration of pointer or array from 'char' to "
                              "'float' or vice versa to ensure correct operation]\n"),
              std::string::npos);
}

} // namespace
