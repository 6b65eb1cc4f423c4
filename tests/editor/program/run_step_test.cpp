/* Run, Step and the break: the editor's recursive execution and its result codes, Step on one icon, the thread-box refusal, the user-break poll and the terminal break question. */
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "circuit_fixture.h"
#include "program/main_loop.h"

namespace {

/* What the test units do when they run: their result, and whether they
 * set the break flag. */
struct Behaviour {
    // What the unit's exec returns, except that RUX_RC_THROWN makes it throw first. An empty {} is
    // a unit that runs and returns 0.
    int result = 0;
    bool breaks = false;
};
// Both globals are here because exec is a plain function pointer with no room for test data. SetUp
// clears them.
std::map<std::string, Behaviour> gBehaviour;
std::string gRan;

// The name is logged before anything else, so a unit that throws or breaks still shows in gRan.
// The break flag is set independently of the result: {0, true} returns 0 and breaks.
int logging_exec(unitptr u) {
    gRan += (gRan.empty() ? "" : " ") + std::string(u->name);
    const Behaviour b = gBehaviour[u->name];
    if (b.breaks) giVyrExitFlag = 1;
    if (b.result == RUX_RC_THROWN) return rux_throw("test:boom", "boom in %s", u->name);
    return b.result;
}

/* Standard input from a pipe for the time of a test. */
class PipedStdin {
public:
    // Descriptor 0 becomes the pipe's read end and its spare copy is closed. The write end stays
    // open, so a reader of an empty pipe waits instead of seeing end of file.
    PipedStdin() {
        saved_ = dup(0);
        int fds[2];
        if (pipe(fds) != 0) return;
        dup2(fds[0], 0);
        close(fds[0]);
        write_ = fds[1];
    }
    ~PipedStdin() {
        close(write_);
        // This also closes the pipe's read end, which descriptor 0 was the last to hold.
        dup2(saved_, 0);
        close(saved_);
    }
    void type(const std::string &s) { EXPECT_EQ(write(write_, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
    /* The bytes still unread. */
    std::string left() {
        const int flags = fcntl(0, F_GETFL);
        // The write end is still open, so a blocking read would hang once the pipe is empty. The
        // old flags go back afterwards because later readers of descriptor 0 share them.
        fcntl(0, F_SETFL, flags | O_NONBLOCK);
        std::string s;
        char c;
        while (read(0, &c, 1) == 1) s += c;
        fcntl(0, F_SETFL, flags);
        return s;
    }

private:
    int saved_ = -1, write_ = -1;
};

class RunStep : public vyrtest::CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        // These globals outlive a single test, so each test starts from known values whatever ran
        // before it.
        gBehaviour.clear();
        gRan.clear();
        giVyrExitFlag = 0;
        giCurrentStep = 0;
        giPrefAdapt = 0;
        giPrefTrace = 0;
    }
    void TearDown() override {
        giVyrExitFlag = 0;
        rux_set_batchmode(0);
        rux_clear_exception();
        CircuitTest::TearDown();
    }
    /* A named unit of host that runs logging_exec. */
    unitptr named(const char *name, unitptr host, Behaviour b = {}) {
        unitptr u = closed_unit({}, {}, host);
        rux_name_unit(name, u);
        u->exec = logging_exec;
        // Behaviour hangs on the name alone: a second unit of the same name would share it and
        // overwrite the earlier entry.
        gBehaviour[name] = b;
        return u;
    }
    // Builds container C0 with the units in list order, which is also the order in which the tests
    // expect them to run.
    unitptr queue(std::initializer_list<std::pair<const char *, Behaviour>> units) {
        unitptr c = closed_container({}, {});
        rux_name_unit("C0", c);
        for (const auto &[name, b] : units) named(name, c, b);
        return c;
    }
    // Looks at direct subunits only. The callers use the result unchecked, so the name must exist.
    static unitptr find(unitptr host, const char *name) {
        for (unitptr s = host->first; s; s = s->succ)
            if (std::string(s->name) == name) return s;
        return nullptr;
    }
};

TEST_F(RunStep, AfterAThrowOnlyTheFollowingHandlersRun) {
    unitptr c = queue({{"A", {}}, {"B", {RUX_RC_THROWN}}, {"C", {}}, {"H1", {}}, {"D", {}},
                       {"H2", {5}}});
    for (const char *h : {"H1", "H2"}) find(c, h)->flags |= 0x20000u;
    // Without the 0x20000 mark, C and D are passed over once B has thrown, even D, which follows a
    // handler that returned 0. H2 runs last, so its 5 is the result.
    EXPECT_EQ(vyr_exec_unit(c), 5);
    EXPECT_EQ(gRan, "A B H1 H2");
    EXPECT_EQ(find(c, "H1")->flags & 0x20000u, 0x20000u); /* the mark is back */

    /* A handler that throws again ends the walk unless a handler follows. */
    gRan.clear();
    gBehaviour["H1"] = {RUX_RC_THROWN};
    EXPECT_EQ(vyr_exec_unit(c), RUX_RC_THROWN);
    EXPECT_EQ(gRan, "A B H1");
    unitptr d = find(c, "D");
    d->flags |= 0x20000u; /* now H1, D and H2 are handlers in a row */
    gRan.clear();
    EXPECT_EQ(vyr_exec_unit(c), 5);
    EXPECT_EQ(gRan, "A B H1 D H2");
    d->flags &= ~0x20000u;
    /* Without handlers the exception is the queue's result. */
    for (const char *h : {"H1", "H2"}) find(c, h)->flags &= ~0x20000u;
    gRan.clear();
    EXPECT_EQ(vyr_exec_unit(c), RUX_RC_THROWN);
    EXPECT_EQ(gRan, "A B");
}

TEST_F(RunStep, SubunitResultCodesDecideTheRestOfTheQueue) {
    // b is what B returns, result what the whole queue returns. C returns 3, so a result of 3
    // shows that the walk reached the end: B's 2 is replaced by C's 3, while RUX_RC_STOP_OK ends
    // it after B with 0.
    struct Case {
        int b;
        int result;
        const char *ran;
        const char *warning; /* empty: none */
    };
    const Case cases[] = {
        {-253, -253, "A B", " exec_unit(B): return value (-253)\n indicates error condition!\n"},
        {-7, -7, "A B", " exec_unit(B): return value (-7)\n indicates error condition!\n"},
        {RUX_RC_STOP_OK, 0, "A B", ""},
        {RUX_RC_BREAK, 3, "A B C", ""},
        {2, 3, "A B C", ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.b);
        unitptr c = queue({{"A", {}}, {"B", {k.b}}, {"C", {3}}});
        gRan.clear();
        // A warning left from the previous case would otherwise be taken for this one's.
        clear_diag();
        EXPECT_EQ(vyr_exec_unit(c), k.result);
        EXPECT_EQ(gRan, k.ran);
        if (*k.warning)
            EXPECT_NE(diag().find(k.warning), std::string::npos) << diag();
        else
            EXPECT_EQ(diag().find("indicates error condition"), std::string::npos) << diag();
        remove_unit(c);
    }
}

TEST_F(RunStep, OwnResultCodesOfAContainer) {
    unitptr c = queue({{"A", {}}});
    // With an exec of its own the container runs first and its code decides about A: -253 and
    // RUX_RC_STOP_OK keep A from running, RUX_RC_BREAK lets it run. Here RUX_RC_STOP_OK comes back
    // unchanged, whereas from a subunit it turns into 0.
    c->exec = logging_exec;
    gBehaviour["C0"] = {-253};
    EXPECT_EQ(vyr_exec_unit(c), -253);
    EXPECT_EQ(gRan, "C0");
    EXPECT_TRUE(said("exec_unit(C0): return value (-253)\n indicates error condition!\n")) << diag();
    gRan.clear();
    gBehaviour["C0"] = {RUX_RC_STOP_OK};
    EXPECT_EQ(vyr_exec_unit(c), RUX_RC_STOP_OK);
    EXPECT_EQ(gRan, "C0");
    gRan.clear();
    gBehaviour["C0"] = {RUX_RC_BREAK};
    EXPECT_EQ(vyr_exec_unit(c), 0);
    EXPECT_EQ(gRan, "C0 A");
}

TEST_F(RunStep, FlagsAndTheBreakFlag) {
    unitptr c = queue({{"A", {0, true}}, {"B", {}}});
    EXPECT_EQ(vyr_exec_unit(c), 0);
    EXPECT_EQ(gRan, "A"); /* the flag is tested before each subunit */
    giVyrExitFlag = 0;

    unitptr b = find(c, "B");
    unitptr a = find(c, "A");
    gBehaviour["A"] = {};
    b->flags |= 0x20u; /* skip once */
    gRan.clear();
    vyr_exec_unit(c);
    EXPECT_EQ(gRan, "A");
    // The skip used up the 0x20 bit, so B runs in the next walk.
    EXPECT_EQ(b->flags & 0x20u, 0u);
    a->flags |= 0x40000u; /* ignored: stays so */
    gRan.clear();
    vyr_exec_unit(c);
    EXPECT_EQ(gRan, "B");
    EXPECT_EQ(a->flags & 0x40000u, 0x40000u);
}

TEST_F(RunStep, StepOfOneIconRunsItDespiteItsSkipFlagAndKeepsTheFlag) {
    make_circuit();
    gasIconWdw[VYR_CIRCUIT_ROW].icon = circuit_icon_;
    unitptr icon = add_icon(10, 10, {}, {});
    unitptr u = unit_of(icon);
    rux_name_unit("S", u);
    u->exec = logging_exec;
    u->flags |= 0x20u | 0x40u;
    // The second argument 1 steps this icon alone, 0 the whole circuit.
    CmdStep(icon, 1);
    EXPECT_EQ(gRan, "S");
    EXPECT_EQ(u->flags & 0x60u, 0x60u);
    /* Stepping the whole circuit honours the flag: the unit is skipped once. */
    gRan.clear();
    CmdStep(icon, 0);
    // The 0x20 bit survived the single step, so this walk is the one that skips the unit and
    // clears it.
    EXPECT_EQ(gRan, "");
    EXPECT_EQ(u->flags & 0x20u, 0u);
}

TEST_F(RunStep, StepReportsARuntimeErrorWithTheChainOfIcons) {
    make_circuit();
    gasIconWdw[VYR_CIRCUIT_ROW].icon = circuit_icon_;
    unitptr icon = add_icon(10, 10, {}, {});
    VyrSetIconLabel1("thrower", icon);
    unitptr u = unit_of(icon);
    rux_name_unit("T", u);
    u->exec = logging_exec;
    gBehaviour["T"] = {RUX_RC_THROWN};
    err_text().clear();
    CmdStep(icon, 1);
    const std::string &e = err_text();
    // rfind from position 0 matches only at the start, so nothing may be printed before the error
    // heading.
    EXPECT_EQ(e.rfind("***** RUNTIME ERROR [RUX exception test:boom]:\nFrom    icon  thrower", 0), 0u) << e;
    EXPECT_NE(e.find("(unit T)\nDESCRIPTION:\nboom in T\n"), std::string::npos) << e;
}

TEST_F(RunStep, StepInsideAThreadBoxRunsNothing) {
    unitptr box = thread_box(0, nullptr, 0, nullptr, ROOT);
    ASSERT_NE(box, nullptr);
    unitptr box_icon = icon_unit(0, 0, nullptr, nullptr, nullptr, box, guIconRoot);
    named("inner", box);
    icon_unit(0, 0, nullptr, nullptr, nullptr, find(box, "inner"), box_icon);
    // The box itself becomes the current circuit, as if the user had opened it.
    gasIconWdw[VYR_CIRCUIT_ROW].icon = box_icon;
    rux_set_batchmode(1);
    /* the alert goes to standard error in a batch run */
    fflush(stderr);
    char path[] = "/tmp/vyr_alertXXXXXX";
    const int fd = mkstemp(path);
    const int saved = dup(2);
    dup2(fd, 2);
    VyrCmdStep(nullptr);
    // Flushed before descriptor 2 is restored, or buffered text could miss the file.
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string said_text(4096, '\0');
    // The writes left the file offset at the end, so pread takes the text from position 0 without
    // moving it.
    said_text.resize(static_cast<size_t>(pread(fd, said_text.data(), said_text.size(), 0)));
    close(fd);
    unlink(path);
    EXPECT_NE(said_text.find(" Current circuit is a thread_box: \n cannot be executed while inside! "),
              std::string::npos)
        << said_text;
    EXPECT_EQ(gRan, "");
    remove_unit(box_icon);
}

TEST_F(RunStep, PollReadsTheKeyboardAtMostEvery200msAndNeverOffTheMainThread) {
    PipedStdin in;
    rux_set_batchmode(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(210)); /* the poll is due */
    in.type("abc");
    /* another thread is answered 0 and reads nothing */
    int answer = -1;
    // Joined at once, so answer is complete and the two threads never poll together.
    std::thread([&] { answer = VyrCheckUsrBreak(); }).join();
    EXPECT_EQ(answer, 0);
    const auto start = std::chrono::steady_clock::now();
    int calls = 0;
    // The first call takes the a. The others fall within 200 ms of it and must return at once
    // without reading.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(150)) {
        EXPECT_EQ(VyrCheckUsrBreak(), 0);
        ++calls;
    }
    EXPECT_GT(calls, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    // At least 270 ms after the first read the poll is due again and takes the b, leaving the c.
    EXPECT_EQ(VyrCheckUsrBreak(), 0);
    EXPECT_EQ(in.left(), "c"); /* two reads in about 270 ms */
}

TEST_F(RunStep, TerminalQuestionTakesOnlyYesOrNo) {
    PipedStdin in;
    rux_set_batchmode(1);
    giPrefSteps = 7;
    giCurrentStep = 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(210)); /* the poll is due */
    // Escape raises the question, x and q are passed over, and N answers no. The hex escape ends
    // before the x, which is no hex digit.
    in.type("\x1bxqN");
    err_text().clear();
    EXPECT_EQ(VyrCheckUsrBreak(), 0);
    EXPECT_EQ(err_text(),
              "\n********************************************\n"
              " Break execution & return to command level? \n"
              "      (after 2 of 7 steps)  \n"
              "********************************************\n"
              "(enter 'y' or 'n' to continue) --> N\n");
    EXPECT_EQ(giCurrentStep, 2);
    in.type("zy");
    // Called directly, the routine asks without waiting for a poll. The z is ignored and y sets
    // the break flag and moves the step counter from 2 to giPrefSteps, 7, so no steps remain.
    EXPECT_EQ(vyr_exit_routine(0), 1);
    EXPECT_EQ(giVyrExitFlag, 1);
    EXPECT_EQ(giCurrentStep, 7);
    EXPECT_EQ(rux_exit_routine, vyr_exit_routine); /* back in place after asking */
    // The hook is global and would otherwise stay installed for later tests.
    set_rux_exit_routine(nullptr);
}

TEST_F(RunStep, TypeCompatibilityOfFieldPairs) {
    unitptr a = closed_unit({"f1"}, {"f2"});
    unitptr b = closed_unit({"f2"}, {"i1"});
    EXPECT_EQ(isTypeCompatiblePair(a->out[0], b->inp[0]), 1);
    EXPECT_EQ(isTypeCompatiblePair(b->inp[0], a->out[0]), 1); /* the output is taken first */
    // The expected value comes from compatible_pp, so this checks that the two functions agree,
    // not which answer they give.
    EXPECT_EQ(isTypeCompatiblePair(b->out[0], a->inp[0]),
              compatible_pp(b->out[0]->p[0], a->inp[0]->p[0]) ? 1 : 0);
    EXPECT_EQ(isFullyTypeCompatiblePair(a->out[0], b->inp[0]),
              rux_compatible_ff_0(a->out[0], b->inp[0]));
}

} // namespace
