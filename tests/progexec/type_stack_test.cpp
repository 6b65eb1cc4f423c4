/* Tests of the expression type stack: integer division, the type of constant expressions, the package-call rule. */
#include <gtest/gtest.h>

#include <vector>

#include "diag_capture.h"
#include "prog_builder.h"
#include "progexec/type_stack.h"

using progtest::Program;

namespace {

prog_instruction ins(int kind, intptr_t b = 0) {
    prog_instruction i{};
    i.kind = kind;
    i.b.i = b;
    return i;
}
prog_instruction konst(int kind, float x) {
    prog_instruction i = ins(kind);
    i.b.f = x;
    return i;
}
/* A sequence closed by its terminating record. */
std::vector<prog_instruction> seq(std::vector<prog_instruction> code) {
    code.push_back(ins(OP_END));
    return code;
}

class TypeStack : public ruxtest::RuxTest {};

TEST_F(TypeStack, DivisionOfTwoIntsBecomesIntegerDivision) {
    struct Case {
        int left_kind, right_kind, kind_after;
        float result;
    } const cases[] = {
        {OP_CONST_INT, OP_CONST_INT, OP_DIV1_INT, 3.0f},
        {OP_CONST_FLOAT, OP_CONST_INT, OP_DIV1, 3.5f},
        {OP_CONST_INT, OP_CONST_FLOAT, OP_DIV1, 3.5f},
    };
    for (const Case &c : cases) {
        Program p;
        p.label(PROG_LABEL_EXEC);
        const int first = p.konst(7.0f);
        p.at(first).kind = c.left_kind;
        p.at(p.konst(2.0f)).kind = c.right_kind;
        const int div = p.emit(OP_DIV1);
        p.emit(OP_END);
        prog_data *prog = p.prog();
        rux_enforce_type_correct_rounding(prog->instructions + first);
        EXPECT_EQ(prog->instructions[div].kind, c.kind_after) << c.left_kind << "/" << c.right_kind;
        EXPECT_EQ(ExecuteInstructions(PROG_LABEL_EXEC, prog), c.result);
    }
}

TEST_F(TypeStack, ConstantExpressionsAreIntUnlessAFloatEntersThem) {
    struct Case {
        const char *what;
        std::vector<prog_instruction> code;
        int type;
    } const cases[] = {
        {"empty", {}, VK_CONST_INT},
        {"int + int", {konst(40, 2), konst(40, 3), ins(OP_ADD)}, VK_CONST_INT},
        {"int * float", {konst(40, 2), konst(39, 3), ins(OP_MUL)}, VK_CONST_FLOAT},
        {"int / int", {konst(40, 7), konst(40, 2), ins(OP_DIV1)}, VK_CONST_INT},
        {"sqrt(int)", {konst(40, 4), ins(OP_SQRT)}, VK_CONST_FLOAT},
        {"floor(float) < int",
         {konst(39, 4), ins(OP_FLOOR), konst(40, 2), ins(OP_LT)},
         VK_CONST_INT},
        {"int mod int, negated",
         {konst(40, 7), konst(40, 2), ins(OP_MOD), ins(OP_NEG)},
         VK_CONST_INT},
        {"int ^ int", {konst(40, 7), konst(40, 2), ins(OP_POW)}, VK_CONST_FLOAT},
        {"dup of float", {konst(39, 7), ins(OP_DUP)}, VK_CONST_FLOAT},
    };
    for (const Case &c : cases) {
        std::vector<prog_instruction> code = seq(c.code);
        EXPECT_EQ(rux_type_of_expr(code.data()), c.type) << c.what;
    }
    EXPECT_EQ(rux_type_of_expr(nullptr), VK_CONST_INT);
}

/* Twelve int entries above the base, then the call. */
TEST_F(TypeStack, PackageCallsTakeTheirArgumentsAndPushTheirResult) {
    struct Case {
        const char *what;
        const char *codes;
        int n_args, n_array_args, n_class_args, result_type, given;
        int top_after; /* from 12 */
        int type_after;
    } const cases[] = {
        {"fixed, float result", ".;", 2, 0, 0, PKG_T_FLOAT, 2, 11, progexec::kTypeFloat},
        {"defaulted, int result", ".;;", 3, 0, 0, PKG_T_INT, 1, 12, progexec::kTypeInt},
        {"fixed, void", ".", 1, 0, 0, PKG_T_VOID, 1, 11, progexec::kTypeInt},
        {"variadic +", ".+", 2, 0, 0, PKG_T_FLOAT, 3, 8, progexec::kTypeFloat},
        {"variadic -", ".-", 2, 0, 0, PKG_T_FLOAT, 4, 6, progexec::kTypeFloat},
        {"variadic #", ".#", 2, 0, 0, PKG_T_INT, 3, 6, progexec::kTypeInt},
        {"text tail", ".\"", 2, 0, 0, PKG_T_INT, 2, 9, progexec::kTypeInt},
        {"capital tail", "A", 1, 0, 0, PKG_T_VOID, 1, 9, progexec::kTypeInt},
        {"array and scalar", "*.", 2, 1, 0, PKG_T_FLOAT, 2, 10, progexec::kTypeFloat},
        {"class argument", "a", 1, 0, 1, PKG_T_VOID, 1, 9, progexec::kTypeInt},
        {"array result", "*", 1, 1, 0, PKG_T_FLOATS, 1, 10, progexec::kTypeInt},
    };
    for (const Case &c : cases) {
        function_def_t def{};
        def.codes = const_cast<char *>(c.codes);
        def.n_args = c.n_args;
        def.n_array_args = c.n_array_args;
        def.n_class_args = c.n_class_args;
        def.result_type = c.result_type;
        int top = progexec::type_stack_reset();
        const prog_instruction push = konst(OP_CONST_INT, 1);
        for (int i = 0; i < 12; ++i) top = progexec::update_type_stack(top, &push);
        prog_instruction call = ins(OP_PACKAGE_CALL + c.given);
        call.b.p = &def;
        top = progexec::update_type_stack(top, &call);
        EXPECT_EQ(top, c.top_after) << c.what;
        EXPECT_EQ(progexec::type_stack_entry(top), c.type_after) << c.what;
    }
}

TEST_F(TypeStack, ScriptCallsAndPrintfUseTheirRecords) {
    Program p;
    const int f = p.function("f", ".*", PROG_FUN_INT);
    const int g = p.function("g", ".", PROG_FUN_VOID);
    p.prog();
    struct Case {
        prog_instruction call;
        int top_after; /* from 5 */
        int type_after;
    } const cases[] = {
        {ins(OP_CALL, f), 3, progexec::kTypeInt}, /* 1 + 2 slots of the array */
        {ins(OP_CALL, g), 4, progexec::kTypeFloat},
        {ins(OP_CALL, 99), 5, progexec::kTypeFloat}, /* no such function */
        {ins(OP_PRINTF), 6, progexec::kTypeInt},
    };
    for (const Case &c : cases) {
        int top = progexec::type_stack_reset();
        const prog_instruction push = konst(OP_CONST_FLOAT, 1);
        for (int i = 0; i < 5; ++i) top = progexec::update_type_stack(top, &push);
        EXPECT_EQ(progexec::update_type_stack(top, &c.call), c.top_after) << c.call.b.i;
        EXPECT_EQ(progexec::type_stack_entry(c.top_after), c.type_after) << c.call.b.i;
    }
    prog_instruction printf_ins = ins(OP_SPRINTF);
    printf_ins.b.s = "*$.";
    int top = progexec::type_stack_reset();
    const prog_instruction push = konst(OP_CONST_FLOAT, 1);
    for (int i = 0; i < 5; ++i) top = progexec::update_type_stack(top, &push);
    EXPECT_EQ(progexec::update_type_stack(top, &printf_ins), 3);
}

TEST_F(TypeStack, KindsWithoutRuleAreReportedAndChangeNothing) {
    for (const int kind : {58, 125, 127, 209, 316, -1}) {
        int top = progexec::type_stack_reset();
        const prog_instruction push = konst(OP_CONST_FLOAT, 1);
        top = progexec::update_type_stack(top, &push);
        const prog_instruction bad = ins(kind);
        testing::internal::CaptureStderr();
        EXPECT_EQ(progexec::update_type_stack(top, &bad), top);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "ERROR: illegal instruction #" + std::to_string(kind) +
                      "\n(maybe update_type_stack called after optimizer!)\n");
        EXPECT_EQ(progexec::type_stack_entry(top), progexec::kTypeFloat);
    }
}

TEST_F(TypeStack, WalksStayInsideTheStack) {
    std::vector<prog_instruction> deep(20000, konst(OP_CONST_FLOAT, 1));
    deep.push_back(konst(OP_CONST_INT, 1));
    EXPECT_EQ(rux_type_of_expr(seq(deep).data()), VK_CONST_INT);
    /* more pops than pushes, and a call that takes more than was pushed */
    function_def_t def{};
    def.n_args = 40;
    def.result_type = PKG_T_INT;
    prog_instruction call = ins(OP_PACKAGE_CALL);
    call.b.p = &def;
    std::vector<prog_instruction> under =
        seq({ins(OP_ADD), ins(OP_POP), ins(OP_DIV1), call, konst(OP_CONST_INT, 2), ins(OP_DIV1)});
    rux_enforce_type_correct_rounding(under.data());
    EXPECT_EQ(under[2].kind, OP_DIV1);
    EXPECT_EQ(rux_type_of_expr(under.data()), VK_CONST_INT);
}

} // namespace
