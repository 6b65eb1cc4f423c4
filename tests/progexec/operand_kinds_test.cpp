/* Tests of the operand kinds: the calls into the operand service, their refusals and the state kept around them. */
#include <gtest/gtest.h>

#include <string>

#include "diag_capture.h"
#include "prog_builder.h"

using progtest::Program;

namespace {

/* What the test service saw, and what it does. */
struct Call {
    int service = -99, mode = -99, position = -99, method = -99;
    std::string name;
    bool named = false;
};
Call gCall;
int giServiceResult = 0;
prog_data *gpOther = nullptr; /* a program the service runs in between */

int service(int s, int mode, int position, const char *name, int method, prog_data *) {
    gCall = {s, mode, position, method, name != nullptr ? name : "", name != nullptr};
    if (gpOther != nullptr) ExecuteInstructions(PROG_LABEL_EXEC, gpOther);
    if (giServiceResult == RUX_RC_THROWN) rux_throw("thread:badop", "operand %s failed", "unit3");
    return giServiceResult;
}

class OperandKinds : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        gCall = {};
        giServiceResult = 0;
        gpOther = nullptr;
        prog_set_rux_instruction(service);
    }
    void TearDown() override {
        prog_set_rux_instruction(nullptr);
        RuxTest::TearDown();
    }
};

/* push the operand, run the kind, store the top, and mark that the run went on */
struct OperandRun {
    Program p;
    int top, after;
    prog_data *prog;
    explicit OperandRun(int kind, float position, float mode = 0) {
        top = p.add_static(1, 0, {-1});
        after = p.add_static(1, 0);
        p.label(PROG_LABEL_EXEC);
        p.konst(mode);
        p.konst(position);
        p.emit(kind, 0, 0);
        p.emit(OP_STOR, 0, top);
        p.konst(1);
        p.emit(OP_STOR, 0, after);
        p.emit(OP_END);
        prog = p.prog();
    }
};

TEST_F(OperandKinds, ServicesArePassedTheirNumberPositionAndMode) {
    const struct {
        int kind, service;
        float position, mode;
        float top; /* the expression's value */
    } cases[] = {
        {OP_EXEC_OPND, 0, 2, 0, 2},
        {OP_ADAPT_OPND, 1, 3, 0, 3},
        {OP_RESET_OPND, 2, 1, 0, 1},
        {OP_INIT_OPND, 3, 1, 0, 1},
        {OP_CTRL_OPND, 4, 2, -7, -7},
        {OP_EXEC_OPNDS, 5, 9, 0, 9},
        {OP_EXEC_CONTAINER_OPNDS, 6, 9, 0, 9},
        {OP_ADAPT_OPNDS, 7, 9, 0, 9},
        {OP_ADAPT_CONTAINER_OPNDS, 8, 4, 0, 4},
    };
    for (const auto &c : cases) {
        OperandRun r(c.kind, c.position, c.mode);
        ExecuteInstructions(PROG_LABEL_EXEC, r.prog);
        EXPECT_EQ(gCall.service, c.service) << c.kind;
        const bool all = c.service >= 5 && c.service <= 7;
        EXPECT_EQ(gCall.position, all ? 1 : static_cast<int>(c.position)) << c.kind;
        EXPECT_EQ(gCall.mode, static_cast<int>(c.mode)) << c.kind;
        EXPECT_FALSE(gCall.named);
        EXPECT_EQ(gCall.method, 0);
        EXPECT_EQ(r.p.value(r.top), c.top) << c.kind;
        EXPECT_EQ(r.p.value(r.after), 1.0f);
    }
}

TEST_F(OperandKinds, NamedOperandPassesTheTextAndLeavesZero) {
    Program p;
    const int name = p.text("unit3");
    const int top = p.add_static(1, 0, {-1});
    p.label(PROG_LABEL_EXEC);
    p.konst(5); /* offset, not used */
    p.konst(static_cast<float>(name));
    p.emit(OP_INIT_OPND, 1, 0);
    p.emit(OP_STOR, 0, top);
    p.emit(OP_END);
    ExecuteInstructions(PROG_LABEL_EXEC, p.prog());
    EXPECT_EQ(gCall.service, 3);
    EXPECT_EQ(gCall.name, "unit3");
    EXPECT_EQ(p.value(top), 0.0f);
}

TEST_F(OperandKinds, ResultsAndRefusalsOfTheService) {
    /* position 0 */
    {
        OperandRun r(OP_EXEC_OPND, 0);
        ExecuteInstructions(PROG_LABEL_EXEC, r.prog);
        EXPECT_EQ(gCall.service, -99); /* not called */
        EXPECT_EQ(r.prog->status, RUX_RC_THROWN);
        EXPECT_STREQ(rux_prog_errtype(), "badop");
        EXPECT_NE(std::string(rux_prog_errtext()).find("illegal recursion: \"exec_opnd(0)\"\n"),
                  std::string::npos);
    }
    /* -255 ends the run */
    {
        giServiceResult = RUX_RC_STOP_OK;
        OperandRun r(OP_EXEC_OPND, 1);
        ExecuteInstructions(PROG_LABEL_EXEC, r.prog);
        EXPECT_EQ(r.p.value(r.after), 0.0f);
        EXPECT_EQ(r.prog->status, RUX_RC_STOP_OK);
    }
    /* -252 raises the operand's exception */
    {
        giServiceResult = RUX_RC_THROWN;
        OperandRun r(OP_EXEC_OPND, 1);
        ExecuteInstructions(PROG_LABEL_EXEC, r.prog);
        EXPECT_EQ(r.p.value(r.after), 0.0f);
        EXPECT_EQ(r.prog->status, RUX_RC_THROWN);
        EXPECT_STREQ(rux_prog_errtype(), "thread:badop");
        const std::string text = rux_prog_errtext();
        EXPECT_NE(text.find("Exception reported from operand unit:\n   operand unit3 failed\n"),
                  std::string::npos)
            << text;
    }
    /* any other result goes on */
    {
        giServiceResult = 3;
        OperandRun r(OP_EXEC_OPND, 1);
        ExecuteInstructions(PROG_LABEL_EXEC, r.prog);
        EXPECT_EQ(r.p.value(r.after), 1.0f);
    }
}

TEST_F(OperandKinds, WithoutServiceTheRunGoesOn) {
    prog_set_rux_instruction(nullptr);
    for (int kind : {OP_EXEC_OPND, OP_SYNC_PORTS}) {
        OperandRun r(kind, 2);
        testing::internal::CaptureStderr();
        ExecuteInstructions(PROG_LABEL_EXEC, r.prog);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(
            err.find(kind == OP_EXEC_OPND ? "(RUX instruction omitted - no RUX unit attached)\n"
                                          : "(RUX sync_ports() omitted - no RUX unit attached)\n"),
            std::string::npos)
            << err;
        EXPECT_EQ(r.p.value(r.top), 2.0f); /* the stack as it was */
        EXPECT_EQ(r.p.value(r.after), 1.0f);
    }
}

TEST_F(OperandKinds, SyncPortsCallsServiceMinusOneAndPushesZero) {
    OperandRun r(OP_SYNC_PORTS, 2);
    ExecuteInstructions(PROG_LABEL_EXEC, r.prog);
    EXPECT_EQ(gCall.service, -1);
    EXPECT_EQ(r.p.value(r.top), 0.0f);
}

/* A public method runs an operand while the service runs another program;
 * afterwards the method's local, the caller's statics and tables are its own. */
TEST_F(OperandKinds, ExecutorStateIsRestoredAfterTheService) {
    Program other;
    const int other_out = other.add_static(1, 0);
    other.label(PROG_LABEL_EXEC);
    other.konst(99);
    other.emit(OP_STOR, 0, other_out);
    other.emit(OP_END);
    prog_data *other_prog = other.prog();

    Program p;
    const int out = p.add_static(1, 0, {-1});
    const int f = p.function("m", ".", PROG_FUN_PUBLIC);
    p.begin(f);
    p.konst(1);
    p.emit(OP_EXEC_OPND, 0, 0);
    p.emit(OP_POP);
    p.emit(OP_LOAD, 0, 0); /* the parameter, through the restored tables */
    p.emit(OP_STOR, 0, out);
    p.emit(OP_POP);
    p.emit(OP_RET);
    p.label(PROG_LABEL_EXEC);
    p.konst(42);
    p.emit(OP_CALL, 0, f);
    p.emit(OP_END);
    prog_data *prog = p.prog();
    gpOther = other_prog;
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(other.value(other_out), 99.0f);
    EXPECT_EQ(p.value(out), 42.0f);
    EXPECT_EQ(prog->status, 0);
    EXPECT_EQ(gpProgData, prog);
    EXPECT_EQ(gpInstructionBase, prog->instructions);
    EXPECT_EQ(gpiFunctionForFunPtrId, prog->fun_ptr_function);
}

} // namespace
