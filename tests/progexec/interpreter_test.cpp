/* Tests of the interpreter: entry labels, control kinds, exceptions and their catch chains. */
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "../progcomp/comp_fixture.h"
#include "prog_builder.h"

using progtest::Program;

namespace {

// Most tests build their records by hand with Program, run them with ExecuteInstructions, and then
// read the static variables and the interpreter's global state.
class Interpreter : public ruxtest::RuxTest {
protected:
    void TearDown() override {
        // The package hooks are globals that some tests set to their own lambdas, so they are
        // cleared here for the next test.
        gpfnCallImportedFunction = nullptr;
        gpfnCallImportedFunctionWhenContextIsSimple = nullptr;
        RuxTest::TearDown();
    }
    /* Runs label and returns what went to standard error. */
    static std::string run_capturing(int label, prog_data *prog, float *result = nullptr) {
        // Capturing covers the run alone. The run's result is handed out only if the caller passes
        // a place for it.
        testing::internal::CaptureStderr();
        const float r = ExecuteInstructions(label, prog);
        if (result != nullptr) *result = r;
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(Interpreter, EachEntryLabelRunsItsOwnCode) {
    Program p;
    const int out = p.add_static(1, 0);
    for (int label = PROG_LABEL_EXEC; label <= PROG_LABEL_RESET; ++label) {
        p.label(label);
        // Each label stores its own multiple of ten, so a run that entered at a wrong label, or
        // went on past its end record into the next label's code, would leave another value.
        p.konst(10.0f * label);
        p.emit(OP_STOR, 0, out);
        p.emit(OP_END);
    }
    prog_data *prog = p.prog();
    for (int label = PROG_LABEL_EXEC; label <= PROG_LABEL_RESET; ++label) {
        ExecuteInstructions(label, prog);
        EXPECT_EQ(p.value(out), 10.0f * label) << label;
        EXPECT_EQ(prog->status, 0);
    }
    // The call level is back at 0 once the runs are over.
    EXPECT_EQ(iCallLevel, 0);
}

TEST_F(Interpreter, EmptyExecLabelReturnsZero) {
    Program p;
    prog_data *prog = p.prog();
    // A label that was given no code can still be run. It ends at once with 0 and is no error.
    EXPECT_EQ(ExecuteInstructions(PROG_LABEL_EXEC, prog), 0.0f);
    EXPECT_EQ(prog->status, 0);
}

/* One conditional kind: the value tested, where the run went, what stayed. */
struct Branch {
    int kind;
    // The number that jne and jeq compare with the value on the stack; the other kinds have 0
    // here.
    intptr_t a;
    float x;
    bool jumps;
    int slots_left; /* slots above the run's base after the test */
};

TEST_F(Interpreter, ConditionalJumpsTestAndKeepTheirValue) {
    // jz and jnz take their value off the stack, while the other four kinds leave it. With
    // {OP_JNE, 4, 3.0f}, 3 differs from 4, so the run jumps and the 3 is still there.
    const Branch cases[] = {
        {OP_JZ, 0, 0.0f, true, 0},   {OP_JZ, 0, 2.0f, false, 0},   {OP_JNZ, 0, 2.0f, true, 0},
        {OP_JNZ, 0, 0.0f, false, 0}, {OP_LJZ, 0, 0.0f, true, 1},   {OP_LJZ, 0, 3.0f, false, 1},
        {OP_LJNZ, 0, 3.0f, true, 1}, {OP_LJNZ, 0, 0.0f, false, 1}, {OP_JNE, 4, 3.0f, true, 1},
        {OP_JNE, 4, 4.0f, false, 1}, {OP_JEQ, 4, 4.0f, true, 1},   {OP_JEQ, 4, 3.0f, false, 1},
    };
    for (const Branch &c : cases) {
        Program p;
        const int taken = p.add_static(1, 0);
        p.label(PROG_LABEL_EXEC);
        p.konst(c.x);
        const int test = p.emit(c.kind, c.a, 0);
        p.emit(OP_END); /* not taken */
        /* ljz and ljnz jump past their target, the others to it */
        const bool past = c.kind == OP_LJZ || c.kind == OP_LJNZ;
        const int target = p.emit(OP_NOP);
        p.at(test).b.i = past ? target - 1 : target;
        p.konst(1.0f);
        p.emit(OP_STOR, 0, taken);
        // stor leaves its value on the stack. Without this pop the jumping cases would count one
        // slot too many.
        p.emit(OP_POP);
        p.emit(OP_END);
        prog_data *prog = p.prog();
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        EXPECT_EQ(p.value(taken) == 1.0f, c.jumps) << c.kind << " x=" << c.x;
        EXPECT_EQ(pfStack - gpfVarStack, c.slots_left) << c.kind;
        // The 3 that was tested is replaced by 1 when ljnz jumps, so the slot holds the truth
        // value and not the operand.
        if (c.kind == OP_LJNZ && c.jumps) {
            EXPECT_EQ(*pfStack, 1.0f); /* logical or gives 1 */
        }
    }
}

/* A counting loop: for (i = start; i <op> limit; i += step) n++. */
struct Loop {
    int kind;
    // The _INT kinds step an int variable, so the variable's type has to go with the kind.
    int type; /* of the loop variable */
    float start, limit;
    // The body stands before the test, so there is at least one pass, and final_value includes the
    // last step, the one that did not jump.
    float passes, final_value;
};

TEST_F(Interpreter, LoopKindsStepTheVariableEvenWhenNotJumping) {
    // With OP_JILE from 0 to 3 the body runs for 0, 1, 2 and 3, and the last test steps i to 4 and
    // falls through. In the last case i starts at 5, above the limit 3: one pass is made and i
    // still becomes 6.
    const Loop cases[] = {
        {OP_JILT, 0, 0, 3, 3, 3},          {OP_JILE, 0, 0, 3, 4, 4},
        {OP_JDGT, 0, 3, 0, 3, 0},          {OP_JDGE, 0, 3, 0, 4, -1},
        {OP_JILT_INT, VK_INT, 0, 3, 3, 3}, {OP_JILE_INT, VK_INT, 0, 3, 4, 4},
        {OP_JDGT_INT, VK_INT, 3, 0, 3, 0}, {OP_JDGE_INT, VK_INT, 3, 0, 4, -1},
        {OP_JILT, 0, 5, 3, 1, 6},
    };
    for (const Loop &c : cases) {
        Program p;
        const int i = p.add_static(1, c.type, {c.start});
        const int n = p.add_static(1, 0);
        p.label(PROG_LABEL_EXEC);
        const int body = p.emit(OP_INC, 0, n);
        p.konst(c.limit);
        // The loop kinds go to the record after the stored one, so body - 1 brings the run back to
        // body.
        p.emit(c.kind, i, body - 1);
        p.emit(OP_END);
        ExecuteInstructions(PROG_LABEL_EXEC, p.prog());
        EXPECT_EQ(p.value(n), c.passes) << c.kind;
        EXPECT_EQ(p.value(i), c.final_value) << c.kind;
    }
}

/* The tail of a compiled for loop, "pop; loads limit; jilt i" or with a
 * constant limit, counts as its three records do, leaves the limit in the
 * slot above the top, and lists each record while the listing is on. */
TEST_F(Interpreter, CountingLoopTailRunsLikeItsThreeRecords) {
    // The cases cross the two sources of the limit with the listing on and off, and one starts
    // above the limit, where a single pass is still due.
    struct Case {
        bool limit_in_variable;
        bool listed;
        float start, limit, passes, final_value;
    } cases[] = {
        {true, false, 0, 4, 4, 4}, {false, false, 0, 4, 4, 4}, {true, false, 7, 3, 1, 8},
        {true, true, 0, 2, 2, 2},  {false, true, 0, 2, 2, 2},
    };
    for (const Case &c : cases) {
        Program p;
        const int i = p.add_static(1, 0, {c.start});
        const int n = p.add_static(1, 0);
        const int limit = p.add_static(1, 0, {c.limit});
        p.label(PROG_LABEL_EXEC);
        const int body = p.emit(OP_INC, 0, n);
        // inc leaves nothing on the stack, so this value is there for the pop that begins the
        // loop's tail to take.
        p.konst(-1.0f); /* the value of the body's expression */
        p.emit(OP_POP);
        if (c.limit_in_variable) {
            p.emit(OP_LOADS, 0, limit);
        } else {
            p.konst(c.limit);
        }
        p.emit(OP_JILT, i, body - 1);
        p.emit(OP_END);
        prog_data *prog = p.prog();
        // A nonzero iPrtInst lists each record as it runs. It is a global and is set back right
        // after the run.
        iPrtInst = c.listed ? 1 : 0;
        testing::internal::CaptureStdout();
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        const std::string listing = testing::internal::GetCapturedStdout();
        iPrtInst = 0;
        EXPECT_EQ(p.value(n), c.passes) << c.limit_in_variable << c.listed;
        EXPECT_EQ(p.value(i), c.final_value);
        EXPECT_EQ(pfStack - gpfVarStack, 0);
        // The stack grows upwards and pfStack points at the top value, so index 1 reads the slot
        // just given up, where the limit must still stand.
        EXPECT_EQ(pfStack[1], c.limit);
        if (c.listed) {
            int pops = 0, jumps = 0;
            // Each pass lists one pop and one jilt, the last test included. With limit 2, i steps
            // to 1 and jumps, then to 2 and falls through, which makes two of each.
            for (size_t at = 0; (at = listing.find(": pop", at)) != std::string::npos; ++at) ++pops;
            for (size_t at = 0; (at = listing.find(": jilt", at)) != std::string::npos; ++at)
                ++jumps;
            EXPECT_EQ(pops, c.passes) << listing;
            EXPECT_EQ(jumps, c.passes) << listing;
        }
    }
}

/* "loads a; lmul b; ladd c" and its shorter forms, then "adde s; pop",
 * compute and leave the stack as their records do one by one, whether the
 * records are listed (each through the loop head) or not. */
TEST_F(Interpreter, LoadsWithProductSumAndCompoundStoreRunLikeTheirRecords) {
    // The operations apply in the order given, from left to right: {lmul, ladd} is 3*5+2 = 17, but
    // {ladd, lmul} is (3+2)*5 = 25.
    struct Case {
        std::vector<int> ops; /* after "loads a": lmul b, ladd c, lsub c */
        float value;          /* of the expression, with a = 3, b = 5, c = 2 */
    } cases[] = {
        {{OP_LMUL, OP_LADD}, 17}, {{OP_LMUL}, 15},          {{OP_LADD}, 5}, {{}, 3},
        {{OP_LMUL, OP_LSUB}, 13}, {{OP_LADD, OP_LMUL}, 25},
    };
    for (const Case &c : cases) {
        for (const bool listed : {false, true}) {
            Program p;
            const int a = p.add_static(1, 0, {3});
            const int b = p.add_static(1, 0, {5});
            const int x = p.add_static(1, 0, {2});
            const int s = p.add_static(1, 0, {100});
            p.label(PROG_LABEL_EXEC);
            p.konst(0.0f); /* the run's first record goes through the loop head */
            p.emit(OP_POP);
            p.emit(OP_LOADS, 0, a);
            // lmul takes b and the other two take x, the variable that holds 2.
            for (const int op : c.ops) p.emit(op, 0, op == OP_LMUL ? b : x);
            p.emit(OP_ADDE, 0, s);
            p.emit(OP_POP);
            p.emit(OP_END);
            prog_data *prog = p.prog();
            iPrtInst = listed ? 1 : 0;
            testing::internal::CaptureStdout();
            ExecuteInstructions(PROG_LABEL_EXEC, prog);
            const std::string listing = testing::internal::GetCapturedStdout();
            iPrtInst = 0;
            const std::string label = std::to_string(c.value) + (listed ? " listed" : "");
            // s starts at 100, so the product with sum leaves 117. The check of a that follows
            // shows that loads and its followers do not write back to their source.
            EXPECT_EQ(p.value(s), 100 + c.value) << label;
            EXPECT_EQ(p.value(a), 3.0f) << label;
            EXPECT_EQ(pfStack - gpfVarStack, 0) << label;
            EXPECT_EQ(pfStack[1], 100 + c.value) << label; /* the slot the pop left */
            // The names in the listing show that each record was taken singly in this run.
            if (listed) {
                EXPECT_NE(listing.find(": adde"), std::string::npos) << listing;
                EXPECT_NE(listing.find(": pop"), std::string::npos) << listing;
                for (const int op : c.ops) {
                    const char *name = op == OP_LMUL   ? ": lmul"
                                       : op == OP_LADD ? ": ladd"
                                                       : ": lsub";
                    EXPECT_NE(listing.find(name), std::string::npos) << listing;
                }
            }
        }
    }
}

// Both operands stay on the stack because a text switch tests the same subject again at its next
// case.
TEST_F(Interpreter, TextSwitchComparesTextsAndKeepsItsOperands) {
    struct Case {
        int kind;
        const char *subject;
        // The number of characters of the subject to skip. "xabc" with offset 1 is compared as
        // "abc" and matches.
        int offset;
        bool jumps;
    } cases[] = {
        {OP_JNES, "xabc", 1, false}, {OP_JNES, "abd", 0, true},  {OP_JEQS, "abc", 0, true},
        {OP_JEQS, "ab", 0, false},   {OP_JEQS, "xabc", 1, true},
    };
    for (const Case &c : cases) {
        Program p;
        const int subject = p.text(c.subject);
        const int pattern = p.text("abc");
        const int taken = p.add_static(1, 0);
        p.label(PROG_LABEL_EXEC);
        // The offset goes first and the index of the text variable on top of it, both as floats;
        // jnes and jeqs rely on this order.
        p.konst(static_cast<float>(c.offset));
        p.konst(static_cast<float>(subject));
        const int test = p.emit(c.kind, pattern, 0);
        p.emit(OP_END);
        // The jump target lies behind the end record, so only a jump that was taken can reach the
        // inc. These kinds go to the stored record itself, not to the one after it.
        p.at(test).b.i = p.here();
        p.emit(OP_INC, 0, taken);
        p.emit(OP_END);
        ExecuteInstructions(PROG_LABEL_EXEC, p.prog());
        EXPECT_EQ(p.value(taken) == 1.0f, c.jumps) << c.kind << " " << c.subject;
        EXPECT_EQ(pfStack - gpfVarStack, 2) << "offset and variable stay";
    }
}

TEST_F(Interpreter, KindsWithoutHandlerEndTheRunWithAnInternalError) {
    // The counter is static because a lambda that is to become a plain function pointer cannot
    // capture anything.
    static int package_calls;
    package_calls = 0;
    gpfnCallImportedFunction = [](prog_instruction **, float **) {
        ++package_calls;
        return 0;
    };
    // Each number gets a program of its own, since the first unknown kind ends the run. The list
    // also has a negative kind.
    for (int kind : {58, 74, 93, 129, 209, 217, 234, 311, 314, 316, 319, -1}) {
        Program p;
        const int after = p.add_static(1, 0);
        p.label(PROG_LABEL_EXEC);
        p.emit(kind);
        p.emit(OP_INC, 0, after);
        p.emit(OP_END);
        clear_diag();
        ExecuteInstructions(PROG_LABEL_EXEC, p.prog());
        EXPECT_NE(diag().find("no handler for instruction kind " + std::to_string(kind)),
                  std::string::npos)
            << diag();
        EXPECT_EQ(p.value(after), 0.0f) << "the run ended at kind " << kind;
        /* each run reports its end, as the editor's runs do: the next run's
         * error is no repeat of this one's */
        error_report();
    }
    // None of the kinds may be mistaken for a package call, whose kind is OP_PACKAGE_CALL plus a
    // number of arguments.
    EXPECT_EQ(package_calls, 0);
}

/* ---- exceptions ---- */

/* Top-level code: throw type, then a chain of catches with the patterns
 * given ("" for a catch without pattern); each handler records its number. */
struct Chain {
    const char *thrown;
    std::vector<const char *> patterns;
    float handled_by; /* 0: none took it */
};

TEST_F(Interpreter, CatchChainTakesTheFirstMatchingClause) {
    // The clauses are tried in order and the first match wins: "badop:*" in front of the exact
    // "badop:div0" takes the error, so handler 1 runs. A clause without pattern takes whatever
    // reaches it.
    const Chain cases[] = {
        {"badop:div0", {"badop:index", "badop:div0"}, 2},
        {"badop:div0", {"badop:*", "badop:div0"}, 1},
        {"badarg:value", {"badop:index", ""}, 2},
        {"badarg:value", {"badop:index", "badop:div0"}, 0},
    };
    for (const Chain &c : cases) {
        Program p;
        const int handled = p.add_static(1, 0);
        const int after = p.add_static(1, 0);
        std::vector<int> pattern_vars;
        // A catch record without pattern has VAR_NOT_FOUND in place of the index of a pattern
        // text.
        for (const char *pattern : c.patterns)
            pattern_vars.push_back(*pattern != '\0' ? p.text(pattern) : VAR_NOT_FOUND);
        p.label(PROG_LABEL_EXEC);
        p.emit(OP_THROW);
        std::vector<int> catches;
        for (size_t k = 0; k < pattern_vars.size(); ++k) {
            catches.push_back(p.emit(OP_CATCH, pattern_vars[k], 0));
            p.konst(static_cast<float>(k + 1));
            p.emit(OP_STOR, 0, handled);
            p.emit(OP_POP);
        }
        const int last = p.emit(OP_NOP);
        // Each catch points past the whole chain. A handler that has finished runs into the next
        // catch and is taken from there to last, so the later handlers are skipped.
        for (int at : catches) p.at(at).b.i = last;
        p.emit(OP_INC, 0, after);
        p.emit(OP_END);
        prog_data *prog = p.prog();
        // The throw record carries no type or text itself. The error has to be set before the run,
        // and throw then raises it.
        rux_set_prog_error(c.thrown, "message");
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        EXPECT_EQ(p.value(handled), c.handled_by) << c.thrown;
        EXPECT_EQ(p.value(after), c.handled_by != 0 ? 1.0f : 0.0f) << "runs on after the chain";
        EXPECT_EQ(prog->status, c.handled_by != 0 ? 0 : RUX_RC_THROWN);
        // The exception flag is cleared in both outcomes. An uncaught error shows only in the
        // status, RUX_RC_THROWN.
        EXPECT_EQ(giException, 0);
    }
}

/* main: call f; catch "badop:div0" { handled = 1 }. f divides by zero,
 * optionally with a ret between the throw and a catch of its own. */
TEST_F(Interpreter, ExceptionInCalleeReachesTheCallersChainAfterTheCall) {
    for (bool ret_before_own_catch : {false, true}) {
        Program p;
        const int handled = p.add_static(1, 0);
        const int own = p.add_static(1, 0);
        const int pattern = p.text("badop:div0");
        const int f = p.function("f", "", PROG_FUN_VOID);
        p.begin(f);
        // 1 divided by 0 raises badop:div0 at the div1 record. The pop behind it is for a division
        // that succeeds.
        p.konst(1.0f);
        p.konst(0.0f);
        p.emit(OP_DIV1);
        p.emit(OP_POP);
        if (ret_before_own_catch) {
            // The search for a handler in f ends at this ret, so the catch behind it, although it
            // would take any error, belongs to other code. The error goes on to the caller.
            p.emit(OP_RET);
            const int own_catch = p.emit(OP_CATCH, VAR_NOT_FOUND, 0);
            p.emit(OP_INC, 0, own);
            p.at(own_catch).b.i = p.emit(OP_NOP);
        }
        p.emit(OP_RET);
        p.label(PROG_LABEL_EXEC);
        p.emit(OP_CALL, 0, f);
        // The caller's chain is looked for right behind the call record, so no other record may
        // stand between the two.
        const int c = p.emit(OP_CATCH, pattern, 0);
        p.emit(OP_INC, 0, handled);
        p.at(c).b.i = p.emit(OP_NOP);
        p.emit(OP_END);
        prog_data *prog = p.prog();
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        EXPECT_EQ(p.value(handled), 1.0f);
        EXPECT_EQ(p.value(own), 0.0f) << "the catch behind the ret is not the function's";
        // The type of a caught error remains readable after the handler has run, while the status
        // is 0 again.
        EXPECT_STREQ(rux_prog_errtype(), "badop:div0");
        EXPECT_EQ(prog->status, 0);
        EXPECT_EQ(giCurrentContext, 0);
    }
}

TEST_F(Interpreter, UncaughtExceptionEndsTheRunWithStatusAndKeepsTheError) {
    Program p;
    const int after = p.add_static(1, 0);
    const int f = p.function("f", "", PROG_FUN_VOID);
    p.begin(f);
    p.emit(OP_CONST_FLOAT); /* 0 */
    // The last argument is the source line, which returns as "line#7" in the error text. The
    // reciprocal of the 0 pushed before it is what fails.
    p.emit(OP_RECIP, 0, 0, 0, 7);
    p.emit(OP_RET);
    p.label(PROG_LABEL_EXEC);
    p.emit(OP_CALL, 0, f);
    p.emit(OP_INC, 0, after);
    p.emit(OP_END);
    prog_data *prog = p.prog();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(prog->status, RUX_RC_THROWN);
    EXPECT_EQ(prog_exception(), 1);
    EXPECT_STREQ(rux_prog_errtype(), "badop:div0");
    EXPECT_STREQ(rux_prog_errtext(), "line#7 [in f()]: division by zero attempted!\n");
    // The error keeps the address of the failing record: the constant stands at f's entry and
    // recip one after it.
    EXPECT_EQ(rux_prog_errinstruc(), prog->instructions + p.fn(f)->entry + 1);
    // The record after the call never runs, as there is no catch in f nor behind the call.
    EXPECT_EQ(p.value(after), 0.0f);
    // The run ended inside f, yet the contexts are unwound just as a normal return would leave
    // them.
    EXPECT_EQ(giCurrentContext, 0);
    EXPECT_EQ(gpCurrentContext, nullptr);
    EXPECT_EQ(giException, 0);
    EXPECT_EQ(giCurrentAuxBgn, 0);
}

TEST_F(Interpreter, ExceptionHandlerProgramStartsInItsCatchChain) {
    for (const char *pattern : {"badop:index", ""}) {
        Program p;
        const int handled = p.add_static(1, 0);
        const int pattern_var = *pattern != '\0' ? p.text(pattern) : VAR_NOT_FOUND;
        const int f = p.function("f", "", PROG_FUN_VOID); /* code before the main program */
        p.begin(f);
        p.emit(OP_RET);
        p.label(PROG_LABEL_EXEC);
        const int c = p.emit(OP_CATCH, pattern_var, 0);
        p.emit(OP_INC, 0, handled);
        p.at(c).b.i = p.emit(OP_NOP);
        p.emit(OP_END);
        prog_data *prog = p.prog();
        // With this flag set the run does not begin at its first record as usual but treats the
        // pending error as thrown there, so the catch chain has to come first in the program.
        prog->is_exception_handler = 1;
        // The error is raised before the run and outside any script; the handler finds its type
        // and text unchanged.
        rux_throw("badop:index", "kernel text");
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        EXPECT_EQ(p.value(handled), 1.0f) << pattern;
        EXPECT_STREQ(rux_prog_errtype(), "badop:index");
        EXPECT_STREQ(rux_prog_errtext(), "kernel text");
        EXPECT_EQ(prog->status, 0);
        // The error came from outside the run, so it is cleared by hand before the second pattern
        // is tried.
        rux_clear_exception();
    }
}

/* A package routine that throws through prog_throw, or through the kernel's
 * rux_throw while the interpreter's hook is installed. */
TEST_F(Interpreter, PackageThrowsReachTheScriptsCatch) {
    // This is set only if a throw returns to the routine. It is static so that the lambdas, which
    // become plain function pointers, can reach it.
    static bool reached_after_throw;
    using Routine = int (*)(prog_instruction **, float **);
    // The two routines differ only in the function that throws, and the script must see the same
    // type and text from both.
    const Routine routines[] = {
        [](prog_instruction **, float **) {
            prog_throw("badarg:value", "x=%d", 3);
            reached_after_throw = true;
            return 0;
        },
        [](prog_instruction **, float **) {
            rux_throw("badarg:value", "x=%d", 3);
            reached_after_throw = true;
            return 0;
        },
    };
    for (Routine routine : routines) {
        reached_after_throw = false;
        gpfnCallImportedFunction = routine;
        Program p;
        const int handled = p.add_static(1, 0);
        const int pattern = p.text("badarg:*");
        p.label(PROG_LABEL_EXEC);
        p.emit(OP_PACKAGE_CALL + 0);
        const int c = p.emit(OP_CATCH, pattern, 0);
        p.emit(OP_INC, 0, handled);
        p.at(c).b.i = p.emit(OP_NOP);
        p.emit(OP_END);
        prog_data *prog = p.prog();
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        EXPECT_EQ(p.value(handled), 1.0f);
        // The throw leaves the routine in the middle, so nothing after it runs. Whatever a routine
        // must release has to be released before it throws.
        EXPECT_FALSE(reached_after_throw);
        EXPECT_STREQ(rux_prog_errtype(), "badarg:value");
        EXPECT_STREQ(rux_prog_errtext(), "x=3");
        // The return point and the throw hook hold only for the run. Left set, a later throw would
        // jump into a stack frame that no longer exists.
        EXPECT_EQ(gpReturnForProgThrow, nullptr);
        EXPECT_EQ(rux_throw_hook, nullptr);
    }
}

/* A package routine that runs a public function of the same program: the
 * nested run starts above the caller's stack and leaves it as it was. */
TEST_F(Interpreter, NestedRunKeepsTheCallersStack) {
    // The lambda cannot capture, so the program reaches it through a static, which must be set
    // before the run starts.
    static prog_data *nested_prog;
    gpfnCallImportedFunction = [](prog_instruction **, float **) {
        EXPECT_EQ(CallPublicFunction(0, 1, nested_prog), 0);
        return 0;
    };
    Program p;
    const int sum = p.add_static(1, 0);
    const int ran = p.add_static(1, 0);
    const int m = p.function("m", "", PROG_FUN_PUBLIC);
    p.begin(m);
    // The nested function pushes and pops values of its own. If it began on the caller's slots,
    // these would overwrite the 7 and 8 that are waiting there.
    p.konst(100);
    p.konst(200);
    p.emit(OP_ADD);
    p.emit(OP_POP);
    p.emit(OP_INC, 0, ran);
    p.emit(OP_RET);
    p.label(PROG_LABEL_EXEC);
    // Both operands are pushed before the package call and added after it, so the sum is 15 only
    // if the nested run left them alone.
    p.konst(7);
    p.konst(8);
    p.emit(OP_PACKAGE_CALL);
    p.emit(OP_ADD);
    p.emit(OP_STOR, 0, sum);
    p.emit(OP_END);
    nested_prog = p.prog();
    ExecuteInstructions(PROG_LABEL_EXEC, nested_prog);
    EXPECT_EQ(p.value(ran), 1.0f);
    EXPECT_EQ(p.value(sum), 15.0f);
    // The base of the stack is back at the start of the array, so the nested run's higher base was
    // given up again.
    EXPECT_EQ(gpfVarStack, afVarStack);
    EXPECT_EQ(iCallLevel, 0);
}

TEST_F(Interpreter, ProgThrowOutsideAPackageCallOnlyReports) {
    // With no package call active there is nowhere to jump to, so prog_throw returns here and
    // writes the type and the text as one message.
    prog_throw("badarg:value", "x=%d", 3);
    EXPECT_NE(diag().find("badarg:value: x=3\n"), std::string::npos) << diag();
}

/* The four line prefixes: with and without the program's name and a function. */
TEST_F(Interpreter, RuntimeExceptionTextsStartWithTheLinePrefix) {
    // The cases keep the exact blanks of the prefix: where no function is named, the blanks in
    // front of "of" or the colon are more than one.
    struct Case {
        const char *name;
        bool in_function;
        const char *text;
    } cases[] = {
        {"unit1", true, "line#12 of unit1 [in f()]: boom\n"},
        {"unit1", false, "line#12   of unit1: boom\n"},
        {nullptr, true, "line#12 [in f()]: boom\n"},
        {nullptr, false, "line#12  : boom\n"},
    };
    for (const Case &c : cases) {
        Program p;
        const int f = p.function("f", "", PROG_FUN_VOID);
        prog_data *prog = p.prog();
        prog->unit_name = const_cast<char *>(c.name);
        // The function named in the prefix comes from this global setting and not from the record,
        // which supplies only the line.
        set_current_function(c.in_function ? p.fn(f) : nullptr);
        prog_instruction at{};
        at.line = 12;
        RuntimeException(&at, "badop", "%s\n", "boom");
        EXPECT_STREQ(rux_prog_errtext(), c.text);
        EXPECT_STREQ(rux_prog_errtype(), "badop");
        EXPECT_EQ(giException, 1);
        // RuntimeException is called directly here, so no run clears the flag. Left at 1 it would
        // carry over into the next case.
        giException = 0;
        set_current_function(nullptr);
    }
}

TEST_F(Interpreter, KeptSourceIsCitedUnderTheError) {
    Program p;
    prog_data *prog = p.prog();
    prog->source = const_cast<char *>("a = 1;\nb = 2;\nc = 3;\nd = 1/0;\ne = 5;\n");
    prog_instruction at{};
    at.line = 4;
    RuntimeException(&at, "badop:div0", "div\n");
    EXPECT_STREQ(rux_prog_errtext(),
                 "line#4   : div\n\nSOURCE LOCATION:\n...\na = 1;\nb = 2;\nc = 3;\nd = "
                 "1/0;\n\n^^^^^^^^^^\n");
    giException = 0;
}

TEST_F(Interpreter, BreakAndContinueInAFunctionWarnAndGoOn) {
    Program p;
    const int after_break = p.add_static(1, 0);
    const int after_call = p.add_static(1, 0);
    const int f = p.function("f", "", PROG_FUN_VOID);
    p.begin(f);
    // A stray continue only warns and the function goes on to the next record. A stray break warns
    // and then returns, so after_break stays 0 while the caller goes on after its call.
    p.emit(OP_CONT);
    p.emit(OP_BREAK);
    p.emit(OP_INC, 0, after_break);
    p.emit(OP_RET);
    p.label(PROG_LABEL_EXEC);
    p.emit(OP_CALL, 0, f);
    p.emit(OP_INC, 0, after_call);
    p.emit(OP_END);
    const std::string err = run_capturing(PROG_LABEL_EXEC, p.prog());
    EXPECT_NE(err.find("\"continue\" outside \"for/while\" [ignored]\n"), std::string::npos) << err;
    EXPECT_NE(err.find("illegal \"break\" in function body treated as if \"return\"\n"),
              std::string::npos);
    EXPECT_EQ(p.value(after_break), 0.0f);
    EXPECT_EQ(p.value(after_call), 1.0f);
}

TEST_F(Interpreter, EndlessRecursionStopsAtTheStackAlert) {
    Program p;
    const int f = p.function("f", ".", PROG_FUN_FLOAT);
    p.begin(f);
    // Each call pushes its own argument again for the next one, so values and contexts pile up
    // until the limit is met.
    p.emit(OP_LOADA, 0, 0);
    p.emit(OP_CALL, 0, f);
    p.emit(OP_RET);
    p.label(PROG_LABEL_EXEC);
    p.konst(1.0f);
    p.emit(OP_CALL, 0, f);
    p.emit(OP_END);
    prog_data *prog = p.prog();
    const std::string err = run_capturing(PROG_LABEL_EXEC, prog);
    EXPECT_NE(err.find("Alert: stack overflow!\n"), std::string::npos);
    // The overflow is an alert and no exception: the status stays 0, and the contexts are unwound
    // completely.
    EXPECT_EQ(prog->status, 0);
    EXPECT_EQ(giCurrentContext, 0);
    EXPECT_EQ(giCurrentAuxBgn, 0);
}

TEST_F(Interpreter, UncaughtExceptionOfAPublicFunctionIsReported) {
    Program p;
    const int m = p.function("m", "", PROG_FUN_PUBLIC);
    p.begin(m);
    p.emit(OP_THROW, 0, 0, 0, 3);
    p.emit(OP_RET);
    prog_data *prog = p.prog();
    rux_set_prog_error("badres", "went wrong\n");
    testing::internal::CaptureStderr();
    // The text appears on standard error although the test itself prints nothing: an uncaught
    // error is written out when a public function is called from outside.
    CallPublicFunction(0, 1, prog);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("went wrong\n"), std::string::npos) << err;
    EXPECT_EQ(prog->status, RUX_RC_THROWN);
    EXPECT_EQ(giCurrentContext, 0);
}

} // namespace

/* Programs compiled from their text and run from their exec label. */
class InterpreterScripts : public comptest::ProgramTest {
protected:
    // False means only that the source did not compile. An error during the run shows in
    // prog->status, which the tests check separately.
    bool run(const char *source) {
        if (!compile(source)) return false;
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        return true;
    }
};

TEST_F(InterpreterScripts, CaughtExceptionsGiveBackTheStackSlotsOfTheirStatement) {
    /* each caught index error, at top level, in a function, inside a switch
     * case (whose value stays on the stack) and thrown from a callee, leaves
     * the stack as deep as the statement found it; a slot lost per turn
     * would overrun the value stack long before the last turn */
    struct Case {
        // The second script makes 600 calls with 20 errors each, hence 12000. In the third, even
        // turns count in the catch and odd ones in default. In the last, g throws before n is
        // assigned, so only the catch adds its 1.
        const char *source;
        float n;
    } cases[] = {
        {"float a[5]; n = 0; for (i = 0; i < 10000; i++) { a[7] = i; catch (\"badop:index\") "
         "{ n = n + 1; } }",
         10000},
        {"float a[5]; float f(float x, float *y) { float k; k = 0; "
         "for (j = 0; j < 20; j++) { y[7] = x + j; catch (\"badop:index\") { k = k + 1; } } "
         "return k; } n = 0; for (i = 0; i < 600; i++) n = n + f(i, a);",
         12000},
        {"float a[5]; n = 0; for (i = 0; i < 10000; i++) { switch (i % 2) { case 0: a[7] = 1 + "
         "a[9]; catch { n = n + 1; } break; default: n = n + 1; } }",
         10000},
        {"float a[5]; float g(float x) { a[8] = x; return x; } n = 0; "
         "for (i = 0; i < 10000; i++) { n = n + 1 + g(i) * 2; catch { n = n + 1; } }",
         10000},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(run(c.source)) << c.source << "\n" << error_text();
        EXPECT_EQ(prog->status, 0) << c.source;
        EXPECT_EQ(value("n"), c.n) << c.source;
        // The test reads the depth after the run has ended. A single slot lost in any turn would
        // leave the top above the start of the array.
        EXPECT_EQ(pfStack, afVarStack) << c.source;
    }
}

TEST_F(InterpreterScripts, IntIncrementsWrapAtTheEndsOfTheirRange) {
    /* int variables step as 32-bit words: past the largest value they wrap
     * to the smallest and back; int elements are computed in float and
     * truncated, so they stay at the ends of the range */
    struct Case {
        // The result is read through the float j, and a float cannot hold 2147483647: the literal
        // rounds to 2147483648. What tells a wrapped value from one that stayed at the end of the
        // range is therefore the sign.
        const char *source;
        float j;
    } cases[] = {
        {"int i; i = 2147483647; i++; j = i;", -2147483648.0f},
        {"int i; i = 2147483647; ++i; j = i;", -2147483648.0f},
        {"int i; i = 2147483647; j = i++; j = i;", -2147483648.0f},
        {"int i; i = -2147483647 - 1; i--; j = i;", 2147483647.0f},
        {"int i; i = 2147483647; i += 1; j = i;", -2147483648.0f},
        {"int i; i = -2147483647 - 1; i *= -1; j = i;", -2147483648.0f},
        {"int a[2]; a[1] = 2147483647; a[1]++; j = a[1];", 2147483647.0f},
        {"int a[2]; a[1] = 2147483647; j = ++a[1];", 2147483647.0f},
        {"int a[2]; a[1] = -2147483647 - 1; a[1]--; j = a[1];", -2147483648.0f},
        {"int a[2]; a[1] = 2147483647; a[1] += 1; j = a[1];", 2147483647.0f},
        {"int i; i = 2147483647; for (k = 0; k < 1; k++) i++; j = i;", -2147483648.0f},
        /* case labels at and beyond the ends of the range take its ends */
        {"int i; i = 2147483647; j = 0; switch (i) { case 2147483647: j = 7; }", 7.0f},
        {"int i; i = 2147483647; j = 0; switch (i) { case 1000000000000000000000: j = 9; }", 9.0f},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(run(c.source)) << c.source << "\n" << error_text();
        // Reaching the end of the range is no error, so the status must stay 0 in each case.
        EXPECT_EQ(prog->status, 0) << c.source;
        EXPECT_EQ(value("j"), c.j) << c.source;
    }
}

TEST_F(InterpreterScripts, ThreadedRunsGiveTheResultsOfTheListedRun) {
    /* While the listing is on every record goes through the loop head one
     * by one; without it loops, calls, element accesses and compare-and-jump
     * pairs run threaded and fused. Both runs give the same bits in every
     * variable, leave the stack as deep and take the same catches. */
    const char *sources[] = {
        "int n; s = 0; x = 0.75; y = 0.125; for (n = 0; n < 50; n++) s += x*n + y;",
        "s = 0; x = 0.3; for (n = 0; n < 50; n++) s += x*n + 0.1;",
        "int n; s = 0; for (n = 40; n > -3; n--) s += n; for (n = 0; n <= 7; n++) s = s*1.5 + n;",
        "int fib(int k) { if (k < 2) return k; return fib(k-1) + fib(k-2); } s = fib(12);",
        "float fib(float k) { if (k < 2) return k; return fib(k-1) + fib(k-2); } s = fib(11.5);",
        "float f(float a, float b) { return a*b + 1; } int n; s = 0; x = 0.3;"
        "for (n = 0; n < 40; n++) s += f(n, x);",
        "int g(int a, float b) { int c; c = a*3; return c + b; } s = 0;"
        "for (n = 0; n < 30; n++) s = s + g(n + 0.7, n * 0.25);",
        "float A[40]; int B[40]; int i, k; x = 1.25; for (k = 0; k < 3; k++) "
        "for (i = 0; i < 40; i++) { A[i] = A[i]*x + i*0.1; B[i] = B[i] + A[i]; } "
        "s = A[39] + B[39] + A[0];",
        "s = 0; for (n = 0; n < 30; n++) { if (n < 10) s += 1; if (n > 20) s += 2; "
        "if (n <= 5) s += 4; if (n >= 25) s += 8; if (n == 13) s += 16; if (n != 14) s += 32; }",
        "float a[5]; float h(float v) { a[v] = v; return a[v] * 2; } s = 0; "
        "for (n = 0; n < 9; n++) { s = s + h(n); catch (\"badop:index\") { s = s + 100; } }",
        "int i; s = 0; for (i = 2147483640; i < 2147483647; i++) s += 1; t = i;",
        "float A[10]; s = 0; for (n = 0; n < 20; n++) { A[n*0.5 - 0.25] = n + 0.5; "
        "s = s + A[n*0.5 - 0.4] * A[n/2.1]; }",
        "float A[4]; s = 0; for (n = -2; n < 7; n++) { A[n] = n; s = s + A[n]; "
        "catch (\"badop:index\") { s = s + 100; } }",
        /* int variables against constants, sums ending in a constant, and
         * plain calls with locals, int parameters and a thrown error */
        "int k; s = 0; t = 0; for (k = -3; k < 9; k++) { if (k < 2) s += 1; if (k < 2.5) s += 2; "
        "t = t + (k - 1) + (k - 0.5); }",
        "x = 0.3; y = 1.7; s = 0; for (n = 0; n < 20; n++) s = s + x*y + 0.25;",
        "float g(int a, float b, int c) { float t; int u[2]; t = t + a; u[1] = c; "
        "return t * b + u[1]; } s = 0; for (n = 0; n < 25; n++) s = s + g(n * 0.7, n, -n * 0.3);",
        "float A[3]; float h(float v) { return A[v] * v + 0.5; } s = 0; for (n = 0; n < 6; n++) "
        "{ A[n] = n; s = s + h(n); catch (\"badop:index\") { s = s + 100; } }",
        "void q() { float *p; resize p = 3; p[2] = 5; } float r(float a) { q(); return a + 1; } "
        "s = 0; for (n = 0; n < 5; n++) s = s + r(n);",
    };
    // Not each script uses all five names. One that is missing counts as -1 in both runs and so
    // compares equal.
    const char *names[] = {"s", "t", "x", "y", "n"};
    for (const char *source : sources) {
        // The first index is the listing flag: row 1 holds the listed run and row 0 the threaded
        // one.
        float results[2][5];
        long depth[2];
        for (const int listed : {1, 0}) {
            // The source is compiled anew for each run, so that the second does not start from the
            // values the first one left.
            ASSERT_TRUE(compile(source)) << source << "\n" << error_text();
            iPrtInst = listed;
            testing::internal::CaptureStdout();
            ExecuteInstructions(PROG_LABEL_EXEC, prog);
            const std::string listing = testing::internal::GetCapturedStdout();
            iPrtInst = 0;
            // Output exactly when the flag is set confirms that the two runs really differed in
            // the way they were listed.
            EXPECT_EQ(listing.empty(), listed == 0) << source;
            EXPECT_EQ(prog->status, 0) << source;
            for (int k = 0; k < 5; ++k)
                results[listed][k] = var(names[k]) != VAR_NOT_FOUND ? value(names[k]) : -1.0f;
            depth[listed] = pfStack - afVarStack;
        }
        // Only agreement is checked, not the right value. The script with h(v) and a[5], for
        // instance, gives 0+2+4+6+8 plus four caught errors of 100, so 420 in both runs.
        for (int k = 0; k < 5; ++k) {
            uint32_t a, b;
            // The bits are compared and not the floats, because == would take 0 and -0 for equal
            // and a NaN for unequal to itself.
            memcpy(&a, &results[0][k], sizeof a);
            memcpy(&b, &results[1][k], sizeof b);
            EXPECT_EQ(a, b) << source << ": " << names[k] << " " << results[0][k] << " listed "
                            << results[1][k];
        }
        // Equal depth shows that the fused forms push and pop as much in total as the single
        // records they stand for, also when an error breaks one off.
        EXPECT_EQ(depth[0], depth[1]) << source;
        EXPECT_EQ(giCurrentContext, 0) << source;
    }
}
