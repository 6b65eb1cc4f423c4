/* Tests of the operand calls: the records of exec_opnd and its relatives, by position and by name, and their refusals. */
#include <gtest/gtest.h>

#include "comp_fixture.h"

namespace {

class OperandCalls : public comptest::CompTest {
protected:
    void SetUp() override {
        CompTest::SetUp();
        int error = 0;
        explicit_static_define("name", 4, VAR_NOSAVE | VAR_BYTES | VK_CHAR | VAR_ARRAY, &error,
                               nullptr);
        text = index_of_previous_static_define();
    }
    /* One call compiled: records "kind a" (constants "kind value") joined by " | ". */
    std::string call(const char *source) {
        read(source);
        reset_comp_errors();
        prog_instruction *pc = gInstructionStack;
        if (!CompRuxFunction(&pc)) return giNoErrors == 0 ? "error: " + error() : "none";
        std::string out;
        for (prog_instruction *r = gInstructionStack; r < pc; ++r) {
            if (!out.empty()) out += " | ";
            out += std::to_string(r->kind) + " ";
            if (r->kind == OP_CONST_INT || r->kind == OP_CONST_FLOAT)
                out += std::to_string(static_cast<long long>(r->b.f));
            else
                out += std::to_string(r->a.i);
        }
        return out;
    }
    int text = 0;
};

TEST_F(OperandCalls, RecordsByPositionAndByName) {
    const struct {
        const char *source;
        std::string records;
    } cases[] = {
        {"exec_opnd(2)", "40 2 | 115 0"},
        {"adapt_opnd(1)", "40 1 | 116 0"},
        {"reset_opnd(1)", "40 1 | 117 0"},
        {"init_opnd(3)", "40 3 | 118 0"},
        {"exec_opnd(name)", "40 0 | 178 3 | 115 1"}, /* offset, the text's array, a = 1 */
        {"ctrl_opnd(INIT, 1)", "40 -7 | 40 1 | 119 0"},
        {"ctrl_opnd(-W_REDRAW, 1)", "40 8 | 40 1 | 119 0"},
        {"ctrl_opnd(-21, 2)", "40 -21 | 40 2 | 119 0"}, /* a number keeps its sign */
    };
    for (const auto &c : cases) EXPECT_EQ(call(c.source), c.records) << c.source;
    EXPECT_EQ(call("exec_opnds()"), "none");
}

TEST_F(OperandCalls, Refusals) {
    EXPECT_EQ(call("exec_opnd 2"), "error: '(' expected!");
    EXPECT_EQ(call("ctrl_opnd(INIT 1)"), "error: ',' expected!");
    EXPECT_EQ(call("exec_opnd(2"), "error: ')' expected!");
    giAllowOnlyConstExpr = 1;
    EXPECT_EQ(call("exec_opnd(2)"), "error: const value required!");
    giAllowOnlyConstExpr = 0;
}

} // namespace
