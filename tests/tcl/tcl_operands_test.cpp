/* The operand commands of a Tcl unit: which units they reach, what they send, and the copies of pins around them. */
#include "tcl_fixture.h"

#include <map>

namespace {

using tcltest::TclTest;

/* What the probe units saw: "exec", "adapt" or the ctrl mode, per unit name. */
std::map<std::string, std::vector<std::string>> &seen() {
    // One log serves the probe callbacks and the tests, keyed by unit name. Order is kept within a
    // unit but not between units.
    static std::map<std::string, std::vector<std::string>> log;
    return log;
}
/* The tcl unit whose pins the probe reads and writes, and what it read. */
unitptr gTcl = nullptr;
float gSeenOutput = 0;

int probe_exec(unitptr u) {
    seen()[u->name].push_back("exec");
    // With gTcl unset a probe only logs. Once it is set, the tcl unit must have an input and an
    // output, as both are accessed here.
    if (gTcl) {
        gSeenOutput = *static_cast<float *>(gTcl->out[0]->p[0]->adr);
        *static_cast<float *>(gTcl->inp[0]->p[0]->adr) = 9;
    }
    return 0;
}
int probe_adapt(unitptr u) {
    seen()[u->name].push_back("adapt");
    return 0;
}
int probe_ctrl(int mode, unitptr u) {
    // The mode is stored as decimal text so that it fits the same log as "exec" and "adapt".
    seen()[u->name].push_back(std::to_string(mode));
    return 0;
}

class TclOperands : public TclTest {
protected:
    void SetUp() override {
        TclTest::SetUp();
        seen().clear();
        // The unit of the test before has been removed, so the pointer must not be carried over.
        gTcl = nullptr;
        gSeenOutput = 0;
        // Through keep the host goes to the front of the removal list, which is worked off from
        // the back: units made in it later are removed first.
        host_ = keep(void_unit3(0, nullptr, 0, nullptr, ROOT));
        ASSERT_NE(host_, nullptr);
    }
    /* The tcl unit followed by probe units p1, p2, ... in one host. */
    unitptr chain(const std::string &script, int probes) {
        // Created before the probes, so that in the host they follow it and p1 is the operand at
        // position 1.
        unitptr u = make(script, host_);
        for (int i = 1; i <= probes; ++i) {
            unitptr p = primitive_unit(0, 0, host_);
            p->exec = probe_exec;
            p->adapt = probe_adapt;
            p->ctrl = probe_ctrl;
            rux_name_unit(("p" + std::to_string(i)).c_str(), p);
        }
        seen().clear(); /* the names' notices */
        return u;
    }
    unitptr host_ = nullptr;
};

// Numbers count from 1 behind the tcl unit, and one command may mix them with names. "exec_opnd 1
// p3 1" runs p1 twice and p3 once: repeats are not dropped.
TEST_F(TclOperands, ReferencesNameUnitsByPlaceOrByName) {
    struct Case {
        const char *command;
        std::map<std::string, std::vector<std::string>> want;
    } cases[] = {
        {"exec_opnd 2", {{"p2", {"exec"}}}},
        {"exec_opnd p3", {{"p3", {"exec"}}}},
        {"exec_opnd 1 p3 1", {{"p1", {"exec", "exec"}}, {"p3", {"exec"}}}},
        {"adapt_opnd 1", {{"p1", {"adapt"}}}},
        {"init_opnd 2", {{"p2", {std::to_string(INIT)}}}},
        {"reset_opnd p1", {{"p1", {std::to_string(RESET)}}}},
    };
    unitptr u = chain("OUT scalar o;", 3);
    ASSERT_NE(u, nullptr) << all_said();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        seen().clear();
        EXPECT_EQ(eval(u, c.command), "");
        std::map<std::string, std::vector<std::string>> got = seen();
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(TclOperands, WrongArgumentsAreTclErrors) {
    unitptr u = chain("OUT scalar o;", 1);
    ASSERT_NE(u, nullptr) << all_said();
    for (const char *command : {"exec_opnd", "adapt_opnd", "init_opnd", "reset_opnd", "exec_opnds 1"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(eval(u, command).rfind("ERROR: wrong # args", 0), 0u) << eval(u, command);
    }
    // A refused command must not have reached the probe.
    EXPECT_TRUE(seen().empty());
}

// Unlike a wrong argument count, an operand that is not there is no Tcl error: the command returns
// an empty result and the report goes to the diagnostics. An unknown name is reported as position
// 0.
TEST_F(TclOperands, AMissingOperandIsReported) {
    unitptr u = chain("OUT scalar o;", 1);
    ASSERT_NE(u, nullptr) << all_said();
    clear_diag();
    EXPECT_EQ(eval(u, "exec_opnd 3"), "");
    EXPECT_NE(diag().find("tcl_prog (exec_opnd): no operand at position 3!\n"), std::string::npos) << diag();
    clear_diag();
    EXPECT_EQ(eval(u, "adapt_opnd nobody"), "");
    EXPECT_NE(diag().find("tcl_prog (adapt_opnd): no operand at position 0!\n"), std::string::npos) << diag();
}

// The probe runs in the middle of the script. It finds the 7 set just before on the output pin and
// writes 9 to the input pin, which $i shows as soon as exec_opnd returns.
TEST_F(TclOperands, OutputsGoOutBeforeAndInputsComeInAfter) {
    unitptr u = chain("INP scalar i; OUT scalar o;\nset o 7\nexec_opnd 1\nset got $i\n", 1);
    ASSERT_NE(u, nullptr) << all_said();
    gTcl = u;
    exec_unit(u);
    EXPECT_EQ(gSeenOutput, 7.0f);
    EXPECT_EQ(var(u, "got"), "9");
}

// Three probes follow, but nops decides: at its first value of 1 only p1 runs, at 2 also p2.
// Comparing whole maps proves that the rest stayed idle.
TEST_F(TclOperands, ExecOpndsRunsAsManyUnitsAsTheOperandCount) {
    unitptr u = chain("OUT scalar o; exec_opnds", 3);
    ASSERT_NE(u, nullptr) << all_said();
    EXPECT_EQ(u->nops, 1);
    exec_unit(u);
    // The outer parentheses keep the commas of the map type from splitting the macro's arguments.
    EXPECT_EQ(seen(), (std::map<std::string, std::vector<std::string>>{{"p1", {"exec"}}}));
    seen().clear();
    u->nops = 2;
    exec_unit(u);
    EXPECT_EQ(seen(), (std::map<std::string, std::vector<std::string>>{{"p1", {"exec"}}, {"p2", {"exec"}}}));
}

} // namespace
