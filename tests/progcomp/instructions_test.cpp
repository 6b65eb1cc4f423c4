/* Tests of instruction writing: constant folding, fused loads and the optimiser. */
#include <gtest/gtest.h>

#include "comp_fixture.h"
#include "progexec/exec_internal.h"
#include "../progexec/prog_builder.h"

namespace {

using Instructions = comptest::CompTest;

/* An operand already written: a constant of a kind, or a load of a variable. */
struct Operand {
    int kind; /* OP_CONST_INT, OP_CONST_FLOAT or OP_LOAD */
    // For a load this is the variable's index, turned back into an integer when the record is
    // written.
    float value;
};

/* What the records after the two operands and SetInstruction hold. */
struct Written {
    // The kind is compared for each record, the value for constants alone.
    int kind;
    float value; /* for constants */
};

TEST_F(Instructions, ConstantsFoldAndLoadsFuse) {
    const Operand i2{OP_CONST_INT, 2}, i3{OP_CONST_INT, 3}, f35{OP_CONST_FLOAT, 3.5f},
        i7{OP_CONST_INT, 7}, f7{OP_CONST_FLOAT, 7}, i0{OP_CONST_INT, 0}, x{OP_LOAD, -4},
        y{OP_LOAD, -5};
    const struct {
        const char *what;
        Operand q, p;
        // A sign of -1 negates the right operand p: "7 / -2" folds to -3, "x * -y" becomes one
        // OP_LMUL_NEG, and "x * -3" needs an OP_NEG at the end because the constant does not fuse.
        int sign, kind;
        // Two int constants fold to an int, so 7 / 2 is 3; one float operand makes the result
        // float. A zero divisor and a power are not folded, and their three records stay for the
        // run.
        std::vector<Written> records;
    } cases[] = {
        {"2 + 3", i2, i3, 1, OP_ADD, {{OP_CONST_INT, 5}}},
        {"2 + 3.5", i2, f35, 1, OP_ADD, {{OP_CONST_FLOAT, 5.5f}}},
        {"7 / 2", i7, i2, 1, OP_DIV1, {{OP_CONST_INT, 3}}},
        {"7.0 / 2", f7, i2, 1, OP_DIV1, {{OP_CONST_FLOAT, 3.5f}}},
        {"7 / -2", i7, i2, -1, OP_DIV1, {{OP_CONST_INT, -3}}},
        {"7 % 2", i7, i2, 1, OP_MOD, {{OP_CONST_INT, 1}}},
        {"7 * -2", i7, i2, -1, OP_MUL, {{OP_CONST_INT, -14}}},
        {"7 % 0", i7, i0, 1, OP_MOD, {{OP_CONST_INT, 7}, {OP_CONST_INT, 0}, {OP_MOD, 0}}},
        {"7 / 0", i7, i0, 1, OP_DIV1, {{OP_CONST_INT, 7}, {OP_CONST_INT, 0}, {OP_DIV1, 0}}},
        {"2 ^ 3", i2, i3, 1, OP_POW, {{OP_CONST_INT, 2}, {OP_CONST_INT, 3}, {OP_POW, 0}}},
        {"x * -y", x, y, -1, OP_MUL, {{OP_LOAD, 0}, {OP_LMUL_NEG, 0}}},
        {"x / y", x, y, 1, OP_DIV1, {{OP_LOAD, 0}, {OP_LDIV1, 0}}},
        {"x % -y", x, y, -1, OP_MOD, {{OP_LOAD, 0}, {OP_LMOD_NEG, 0}}},
        {"x + y", x, y, 1, OP_ADD, {{OP_LOAD, 0}, {OP_LADD, 0}}},
        {"x ^ y", x, y, 1, OP_POW, {{OP_LOAD, 0}, {OP_LPOW, 0}}},
        {"x * -3", x, i3, -1, OP_MUL, {{OP_LOAD, 0}, {OP_CONST_INT, 3}, {OP_MUL, 0}, {OP_NEG, 0}}},
    };
    for (const auto &c : cases) {
        prog_instruction code[8] = {};
        prog_instruction *cursor = code + 1; /* record 0 stands for the jump table */
        // The left operand is written first, which is the order SetInstruction expects to find
        // behind the cursor.
        for (const Operand &o : {c.q, c.p}) {
            if (o.kind == OP_LOAD)
                emit_instruction(&cursor, OP_LOAD, 0, static_cast<intptr_t>(o.value));
            else
                emit_constant(&cursor, o.kind, o.value);
        }
        giCurrentProgLine = 9;
        SetInstruction(&cursor, c.sign, c.kind);
        // Folding moves the cursor back: "2 + 3" ends with one record where two operands stood.
        // The count is asserted first because the loop below relies on it.
        ASSERT_EQ(cursor - (code + 1), static_cast<long>(c.records.size())) << c.what;
        for (size_t k = 0; k < c.records.size(); ++k) {
            const prog_instruction &r = code[1 + k];
            EXPECT_EQ(r.kind, c.records[k].kind) << c.what << " record " << k;
            if (r.kind == OP_CONST_INT || r.kind == OP_CONST_FLOAT) {
                // An int constant also keeps its value in the float field; its kind alone marks it
                // as int.
                EXPECT_EQ(r.b.f, c.records[k].value) << c.what;
            }
        }
        EXPECT_EQ(cursor[-1].line, 9) << c.what << ": the last record gets the line";
    }
}

TEST_F(Instructions, AllFloatSwitchNeedsExactlyOne) {
    const struct {
        const char *value;
        int all_float;
    } cases[] = {{"1", 1}, {"1 ", 0}, {"10", 0}, {"0", 0}, {"", 0}};
    for (const auto &c : cases) {
        // The last argument makes setenv replace the value of the case before.
        setenv("PROG_UNIT_ALL_FLOAT", c.value, 1);
        EXPECT_EQ(prog_no_int_rounding(), c.all_float) << '"' << c.value << '"';
    }
    // The environment belongs to the whole process, so the variable is removed before other tests
    // can see it.
    unsetenv("PROG_UNIT_ALL_FLOAT");
    EXPECT_EQ(prog_no_int_rounding(), 0);

    // This flag, and not the environment, steers SetInstruction here. Int constants then fold to
    // float, so 7 / 2 becomes 3.5 instead of 3.
    giNoIntRounding = 1;
    for (int kind : {OP_ADD, OP_MUL, OP_DIV1}) {
        prog_instruction code[4] = {};
        prog_instruction *cursor = code + 1;
        emit_constant(&cursor, OP_CONST_INT, 7);
        emit_constant(&cursor, OP_CONST_INT, 2);
        SetInstruction(&cursor, 1, kind);
        EXPECT_EQ(code[1].kind, OP_CONST_FLOAT) << kind;
    }
    prog_instruction code[4] = {};
    prog_instruction *cursor = code + 1;
    emit_constant(&cursor, OP_CONST_INT, 7);
    emit_constant(&cursor, OP_CONST_INT, 2);
    SetInstruction(&cursor, 1, OP_DIV1);
    EXPECT_EQ(code[1].b.f, 3.5f);
}

// Freed records are filled with OP_NOP instead of being removed, because jumps name their targets
// by record number and would miss them if the list shrank.
TEST_F(Instructions, OptimiserRewritesWithoutChangingTheLength) {
    const struct {
        const char *what;
        std::vector<int> kinds;
        // The sign of the index picks the load: a negative one is a static (OP_LOADS), a positive
        // one an automatic variable (OP_LOADA). A plain OP_LOAD is resolved that way before the
        // fusing, so load 2, store, pop becomes OP_MOVEA.
        std::vector<intptr_t> b;
        // A store fuses when a pop follows it. With OP_ADD behind it the stored value is still
        // needed on the stack, so the sequence stays.
        std::vector<int> result;
    } cases[] = {
        {"a = b static",
         {OP_END, OP_LOADS, OP_STOR, OP_POP},
         {0, -2, -1, 0},
         {OP_END, OP_MOVES, OP_NOP, OP_NOP}},
        {"a = b automatic",
         {OP_END, OP_LOADA, OP_STOR, OP_POP},
         {0, 1, -1, 0},
         {OP_END, OP_MOVEA, OP_NOP, OP_NOP}},
        {"load resolved first",
         {OP_END, OP_LOAD, OP_STOR, OP_POP, OP_LOAD},
         {0, 2, 0, 0, -3},
         {OP_END, OP_MOVEA, OP_NOP, OP_NOP, OP_LOADS}},
        {"element copy",
         {OP_END, OP_LOADI, OP_STORI, OP_POP},
         {0, -1, -2, 0},
         {OP_END, OP_MOVEI, OP_NOP, OP_NOP}},
        {"stor kept in use",
         {OP_END, OP_LOADS, OP_STOR, OP_ADD},
         {0, -2, -1, 0},
         {OP_END, OP_LOADS, OP_STOR, OP_ADD}},
        {"postfix steps",
         {OP_END, 311, 312, 313, 314},
         {0, -1, -1, -2, -2},
         {OP_END, OP_INC, OP_DEC, OP_INC_INT, OP_DEC_INT}},
    };
    for (const auto &c : cases) {
        // One record more than the length passed on, so that a write beyond the list shows up in
        // the last check.
        std::vector<prog_instruction> list(c.kinds.size() + 1);
        for (size_t k = 0; k < c.kinds.size(); ++k) {
            list[k].kind = c.kinds[k];
            list[k].b.i = c.b[k];
        }
        optimize_instructions(static_cast<int>(c.kinds.size()), list.data());
        for (size_t k = 0; k < c.result.size(); ++k)
            EXPECT_EQ(list[k].kind, c.result[k]) << c.what << " record " << k;
        EXPECT_EQ(list.back().kind, OP_END) << c.what;
    }
}

/* The rewritten sequences mean what they meant: run through the executor. */
TEST_F(Instructions, OptimisedMovesRunLikeTheOriginal) {
    int refused = 0;
    *explicit_static_define("b", 1, 0, &refused, nullptr) = 4.5f;
    const int b = index_of_previous_static_define();
    explicit_static_define("a", 1, 0, &refused, nullptr);
    const int a = index_of_previous_static_define();
    // The returned pointer is the array's own storage, so src[2] below sets an element of s.
    float *src = explicit_static_define("s", 3, VAR_ARRAY, &refused, nullptr);
    const int s = index_of_previous_static_define();
    explicit_static_define("d", 3, VAR_ARRAY, &refused, nullptr);
    const int d = index_of_previous_static_define();
    src[2] = 8;
    rux_set_prog_error("", "");
    prog_instruction code[16] = {};
    prog_instruction *cursor = code;
    emit_instruction(&cursor, OP_END);
    // The jump in record 1 is the entry and leads to record 2, where the statements begin.
    emit_instruction(&cursor, OP_JMP, 0, 2);
    emit_instruction(&cursor, OP_LOAD, 0, b);
    emit_instruction(&cursor, OP_STOR, 0, a);
    emit_instruction(&cursor, OP_POP);
    // The target index 1 is pushed before the source index 2, so these five records copy s[2] to
    // d[1].
    emit_constant(&cursor, OP_CONST_INT, 1);
    emit_constant(&cursor, OP_CONST_INT, 2);
    emit_instruction(&cursor, OP_LOADI, 2, s);
    emit_instruction(&cursor, OP_STORI, 2, d);
    emit_instruction(&cursor, OP_POP);
    emit_instruction(&cursor, OP_END);
    optimize_instructions(static_cast<int>(cursor - code), code);
    EXPECT_EQ(code[2].kind, OP_MOVES);
    // The second move is still at record 7, because the first one left two OP_NOP records behind
    // it.
    EXPECT_EQ(code[7].kind, OP_MOVEI);
    prog->instructions = code;
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    // The program only borrows the local array, so the pointer is cleared before the array goes
    // out of scope.
    prog->instructions = nullptr;
    EXPECT_EQ(*gpppfStaticVar[a][0], 4.5f);
    EXPECT_EQ(gppfStaticVar[d][1], 8.0f);
    // The stack is back at its base: the moves push nothing that the dropped pops would have had
    // to remove.
    EXPECT_EQ(pfStack, gpfVarStack);
}

} // namespace

namespace {

using JumpKinds = ruxtest::RuxTest;

// Checks the jump table against the executor itself, so that a kind whose entry is wrong fails
// here instead of sending the compiler's targets one record astray.
TEST_F(JumpKinds, TableNamesWhereTheExecutorJumps) {
    /* each kind, set up so that it jumps, runs with b naming record t:
     * t sends the run to mark 1, t + 1 to mark 2; the compiler's table
     * must say the same of the kind */
    enum Setup { kNone, kPush0, kPush1, kSwitch, kText, kCountUp, kCountDown };
    const struct {
        int kind;
        Setup setup;
    } cases[] = {
        {OP_JMP, kNone},           {OP_JZ, kPush0},           {OP_JNZ, kPush1},
        {OP_JNE, kSwitch},         {OP_JEQ, kSwitch},         {OP_JNES, kText},
        {OP_JEQS, kText},          {OP_LJZ, kPush0},          {OP_LJNZ, kPush1},
        {OP_JILT, kCountUp},       {OP_JILE, kCountUp},       {OP_JDGT, kCountDown},
        {OP_JDGE, kCountDown},     {OP_JILT_INT, kCountUp},   {OP_JILE_INT, kCountUp},
        {OP_JDGT_INT, kCountDown}, {OP_JDGE_INT, kCountDown}, {OP_CATCH, kNone},
    };
    for (const auto &c : cases) {
        progtest::Program p;
        // The range test relies on the four int loop kinds having consecutive numbers.
        const bool is_int = c.kind >= OP_JILT_INT && c.kind <= OP_JDGE_INT;
        const int counter =
            p.add_static(1, is_int ? VK_INT : 0, {c.setup == kCountUp ? 0.0f : 5.0f});
        const int mark = p.add_static(1, 0);
        // OP_JNES has to see two different texts in order to jump, OP_JEQS two equal ones.
        const int same = p.text("ab"), other = p.text(c.kind == OP_JNES ? "ac" : "ab");
        p.label(PROG_LABEL_EXEC);
        intptr_t a = 0;
        switch (c.setup) {
            case kPush0:
                p.konst(0);
                break;
            case kPush1:
                p.konst(1);
                break;
            case kSwitch: /* 3 against 4 for jne, 3 against 3 for jeq */
                p.konst(3);
                a = c.kind == OP_JNE ? 4 : 3;
                break;
            case kText:
                p.konst(0);
                // One text is passed on the stack, as a number, and the other in the record's a.
                p.konst(static_cast<float>(same));
                a = other;
                break;
            case kCountUp:   /* 0 steps to 1 below the limit 5 */
            case kCountDown: /* 5 steps to 4 above the limit 0 */
                p.konst(c.setup == kCountUp ? 5.0f : 0.0f);
                a = counter;
                break;
            case kNone:
                break;
        }
        // The target is not known yet, so b is written as 0 and set once t has been reached.
        const int jump = p.emit(c.kind, a, 0);
        p.emit(OP_END); /* not jumped: mark stays 0 */
        const int t = p.here();
        // These two jumps must stay next to each other: they are records t and t + 1, and which of
        // them runs tells where the jump landed.
        const int to_one = p.emit(OP_JMP, 0, 0);
        const int to_two = p.emit(OP_JMP, 0, 0);
        p.at(jump).b.i = t;
        // Each of the two jumps gets a block of its own that stores its number in mark and ends
        // the run, so one cannot fall into the other.
        for (const auto &[at, value] : {std::pair{to_one, 1.0f}, std::pair{to_two, 2.0f}}) {
            p.at(at).b.i = p.here();
            p.konst(value);
            p.emit(OP_STOR, 0, mark);
            p.emit(OP_END);
        }
        ExecuteInstructions(PROG_LABEL_EXEC, p.prog());
        const float landed = p.value(mark);
        const JumpTarget target = jump_target_of(c.kind);
        const char *name = gapcKindName[c.kind] != nullptr ? gapcKindName[c.kind] : "?";
        // A mark of 0 means that the setup did not make the kind jump. Without this stop, the
        // comparison below would count it as a landing at t + 1.
        ASSERT_NE(landed, 0.0f) << name << " did not jump";
        EXPECT_EQ(target, landed == 1.0f ? JumpTarget::At : JumpTarget::Past) << name;
    }
    EXPECT_EQ(jump_target_of(OP_CALL), JumpTarget::None) << "a call's b is a function";
    // For a store, b is a variable's index and must not be moved like a record number.
    EXPECT_EQ(jump_target_of(OP_STOR), JumpTarget::None);
}

} // namespace
