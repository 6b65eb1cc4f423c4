/* Tests of the scripted unit: construction, pins and methods, runs, operands and removal. */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "progcomp/prog_unit_internal.h"
#include "unit_fixture.h"

namespace {

// Builds scripted units from source text, drives them through exec_unit, adapt_unit or ctrl_unit,
// and checks output pins, diagnostics and unit lists. A test writes input pins, runs the unit or
// its container, then reads the results; the operands it runs are small primitive units whose exec
// calls back into a closure of the test. make and box record what they place under ROOT in made_,
// and TearDown removes those units. A unit given another host is not recorded and is left to that
// host or to the test.
class ProgUnits : public ruxtest::UnitTest {
protected:
    void TearDown() override {
        // The check skips entries that a test has already removed, so remove_unit is called just
        // on pointers still recognised as units.
        for (unitptr u : made_)
            if (!is_not_unit(u)) remove_unit(u);
        made_.clear();
        rux_get_prog_token(const_cast<char *>(""));
        UnitTest::TearDown();
    }
    /* A prog unit in host (ROOT when null) made from source. */
    unitptr make(const char *source, unitptr host = nullptr, const char *code = "....", int nx = 0,
                 int ny = 0, int nz = 0, int nt = 0) {
        // prog_unit takes a writable char pointer, so the source is copied into a local string
        // first. That buffer ends when make returns.
        std::string text = source;
        unitptr u = prog_unit(nx, ny, nz, nt, code, &text[0], host != nullptr ? host : ROOT);
        // A null result is not recorded, and neither is a unit with an explicit host, which
        // TearDown does not remove directly.
        if (u != nullptr && host == nullptr) made_.push_back(u);
        return u;
    }
    // Gives the tests a container in which a scripted unit and its operands can stand side by
    // side. The order in which units are added matters there, because operands are the units that
    // follow.
    unitptr box(unitptr host = nullptr) {
        unitptr c = container({}, {}, host);
        if (host == nullptr) made_.push_back(c);
        return c;
    }
    // f picks the pin group and k the pin within it: with "INP float x, y", in_val(u, 0, 1) is y.
    // It returns a reference so a test can assign to the pin, while out_val returns a copy.
    static float &in_val(unitptr u, int f, int k = 0) { return floats(in(u, f, k))[0]; }
    static float out_val(unitptr u, int f, int k = 0) { return floats(out(u, f, k))[0]; }
    std::vector<unitptr> made_;
};

/* A unit whose exec runs a test function. */
std::function<int(unitptr)> gOperandExec[4];
// A unit's exec is a plain function pointer with no room for captured state. Each N therefore
// gives a separate function that looks up its own closure in gOperandExec; an empty slot counts as
// success and returns 0.
template <int N>
int run_operand(unitptr u) {
    return gOperandExec[N] ? gOperandExec[N](u) : 0;
}
// n must be 0 to 3, and operands alive at the same time need different numbers, since a second
// closure at the same n replaces the first for both units. The closure stays in its slot after the
// test, so the unit may run only while the locals it captured by reference exist.
unitptr operand_unit(int n, unitptr host, std::function<int(unitptr)> exec) {
    static int (*const slots[4])(unitptr) = {run_operand<0>, run_operand<1>, run_operand<2>,
                                             run_operand<3>};
    gOperandExec[n] = std::move(exec);
    const char *none[1] = {nullptr};
    unitptr u = primitive_unit3(0, none, 0, none, host);
    if (u != nullptr) u->exec = slots[n];
    return u;
}

// INIT has already run when make returns, so s is -1 before the first exec_unit. The run then adds
// 2*n + 1 for n from 0 to 9, which is 2*45 + 10 = 100, and leaves n at 10.
TEST_F(ProgUnits, ExecRunsTheProgramOnItsPinsAndInitRunsAtConstruction) {
    unitptr u = make(
        "INP float x, y; OUT float s; OUT int n; const K = 10; float acc;\n"
        "EXEC: acc = 0; for (n = 0; n < K; n++) acc += x*n + y; s = acc; return;\n"
        "INIT: s = -1;");
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_TRUE(rux_is_prog_unit(u));
    EXPECT_EQ(rux_prog_errors(), 0);
    ASSERT_EQ(u->ninp, 1);
    ASSERT_EQ(u->nout, 2);
    // x and y come from one INP statement and share one group of two pins, whereas the two OUT
    // statements give two groups.
    EXPECT_EQ(u->inp[0]->np, 2);
    EXPECT_EQ(out_val(u, 0), -1.0f);
    in_val(u, 0, 0) = 2;
    in_val(u, 0, 1) = 1;
    EXPECT_EQ(exec_unit(u), 0);
    EXPECT_EQ(out_val(u, 0), 100.0f);
    EXPECT_EQ(out_val(u, 1), 10.0f);
    EXPECT_TRUE(u->flags & UNIT_THREAD_SAFE);
    EXPECT_EQ(diag(), "");
}

// fib(10) is 55 and takes 177 calls, counting the outer one. count is an ordinary variable of the
// program, so its value reaches a pin through the assignment to calls.
TEST_F(ProgUnits, PublicFunctionsBecomeMethodSubunits) {
    unitptr u = make(
        "INP float n; OUT float f, calls; int count;\n"
        "int fib(int k) { count++; if (k < 2) return k; return fib(k - 1) + fib(k - 2); }\n"
        "public reset_count() { count = 0; calls = 0; }\n"
        "EXEC: count = 0; f = fib(n); calls = count;");
    ASSERT_NE(u, nullptr) << diag();
    in_val(u, 0) = 10;
    exec_unit(u);
    EXPECT_EQ(out_val(u, 0, 0), 55.0f);
    EXPECT_EQ(out_val(u, 0, 1), 177.0f);
    EXPECT_TRUE(u->flags & UNIT_EXPORTS_METHODS);
    unitptr m = find_unit_by_name("reset_count", u, -1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->host, u);
    // Running the subunit executes reset_count on the variables of its host u, so the calls pin of
    // u drops from 177 to 0 without another run of EXEC.
    EXPECT_EQ(exec_unit(m), 0);
    EXPECT_EQ(out_val(u, 0, 1), 0.0f);
    EXPECT_EQ(diag(), "");
}

// Size 3 keeps the lower-case i and gives three separate input pins, read as X[0] to X[2]. The
// negative size -5 turns o into O and gives a single vector pin of five floats, so T[4] is its
// last element and gets 1 + 2 + 3 = 6.
TEST_F(ProgUnits, InterfaceSizesMakeTheCodeAndThePins) {
    unitptr u = make("EXEC: T[4] = X[0] + X[1] + X[2];", nullptr, "i..o", 3, 0, 0, -5);
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_STREQ(rux_get_prog_data(u)->interface, "i--O");
    ASSERT_EQ(u->ninp, 1);
    EXPECT_EQ(u->inp[0]->np, 3);
    ASSERT_EQ(u->nout, 1);
    EXPECT_EQ(t_of_p(out(u, 0)), 'f');
    EXPECT_EQ(dim_of_p(out(u, 0)), 5);
    for (int k = 0; k < 3; ++k) in_val(u, 0, k) = static_cast<float>(k + 1);
    exec_unit(u);
    EXPECT_EQ(floats(out(u, 0))[4], 6.0f);
}

// The program record counts all 20 public functions, but just the first 19 become subunits. f20
// stays compiled without a unit of its own, and the loss shows as a warning on stderr instead of a
// failed construction.
TEST_F(ProgUnits, TwentyPublicFunctionsGiveNineteenSubunitsAndAWarning) {
    std::string source;
    for (int i = 1; i <= 20; ++i) source += "public f" + std::to_string(i) + "() { x = 1; }\n";
    source += "EXEC: x = 2;";
    // The warning is printed during construction, so the capture has to start before make. It ends
    // before the first ASSERT so that an early return cannot leave stderr captured.
    testing::internal::CaptureStderr();
    unitptr u = make(source.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_EQ(num_prog_methods_of(rux_get_prog_data(u)), 20);
    int methods = 0;
    // Subunits hang in a list from first through succ; those whose name begins with f are the
    // methods made from the source above.
    for (unitptr s = u->first; s != nullptr; s = s->succ)
        if (s->name[0] == 'f') ++methods;
    EXPECT_EQ(methods, 19);
    EXPECT_EQ(find_unit_by_name("f20", u, -1), nullptr);
    EXPECT_NE(err.find("Warning: could not adopt method \"f20()\"!\n(max. # (20) of allowed "
                       "methods exceeded)!\n"),
              std::string::npos)
        << err;
}

// The 12 letters are cut to "abcdefgh". RuxPinStrCpy still returns non-null for the shortened
// copy, and strlen inside the program sees the same 8 characters.
TEST_F(ProgUnits, ATextInputOfCapacityTenTakesEightCharacters) {
    unitptr u = make("INP char t[10]; OUT float n; EXEC: n = strlen(t);");
    ASSERT_NE(u, nullptr) << diag();
    ASSERT_NE(RuxPinStrCpy(in(u, 0), "abcdefghijkl"), nullptr);
    exec_unit(u);
    EXPECT_EQ(out_val(u, 0), 8.0f);
}

TEST_F(ProgUnits, OnlyScalarInputsTheProgramChangedAreWrittenBack) {
    unitptr c = box();
    unitptr u = make("INP float a, b; OUT float seen; EXEC: exec_opnd(1); b = 5; seen = a;", c);
    ASSERT_NE(u, nullptr) << diag();
    // One unit after u in the container counts as its operand; the unit created next takes that
    // place.
    u->nops = 1;
    // The closure writes to the pins of u while its program is halted inside exec_opnd(1). At the
    // end of the run a holds 42, since the program did not assign it, and b holds the program's 5
    // instead of the operand's 43.
    operand_unit(0, c, [u](unitptr) {
        in_val(u, 0, 0) = 42; /* while the program runs */
        in_val(u, 0, 1) = 43;
        return 0;
    });
    in_val(u, 0, 0) = 1;
    exec_unit(u);
    EXPECT_EQ(in_val(u, 0, 0), 42.0f); /* unchanged by the program: the operand's value stays */
    EXPECT_EQ(in_val(u, 0, 1), 5.0f);  /* changed by the program: written back */
    EXPECT_EQ(out_val(u, 0), 42.0f);   /* the program saw what the operand wrote */
}

TEST_F(ProgUnits, OperandCallsRunTheUnitsThatFollow) {
    unitptr c = box();
    unitptr u = make("OUT float r; EXEC: exec_opnds(); r = 1;", c);
    ASSERT_NE(u, nullptr) << diag();
    // The two units created next in c become operands of u, so exec_opnds() runs them from inside
    // the program.
    u->nops = 2;
    int runs[2] = {0, 0};
    operand_unit(0, c, [&](unitptr) { return ++runs[0], 0; });
    operand_unit(1, c, [&](unitptr) { return ++runs[1], 0; });
    EXPECT_EQ(exec_unit(c), 0);
    EXPECT_EQ(runs[0], 1); /* once by the program, skipped by the queue */
    EXPECT_EQ(runs[1], 1);
    // A second pass shows that the skipping holds from run to run: a count of 3 would mean that
    // the queue of c had run the operand as well.
    exec_unit(c);
    EXPECT_EQ(runs[0], 2);
    EXPECT_EQ(diag(), "");
}

// k selects what the script tries in a run: 0 calls the operand by name, 1 asks for a position
// past the last unit, 2 names the unit itself. The two refusals write a diagnostic and do not
// raise, so runs stays at 1 after the first call.
TEST_F(ProgUnits, OperandsByNameAndTheirRefusals) {
    unitptr c = box();
    unitptr u = make(
        "INP float k; OUT float r;\n"
        "EXEC: if (k == 0) exec_opnd(\"cnt\"); if (k == 1) exec_opnd(2);\n"
        "if (k == 2) exec_opnd(\"me\"); if (k == 3) ctrl_opnd(INIT, 1); r = 1;",
        c);
    ASSERT_NE(u, nullptr) << diag();
    // Both names are given after the program was translated, so exec_opnd has to look them up
    // while it runs.
    rux_name_unit("me", u);
    int runs = 0;
    unitptr cnt = operand_unit(0, c, [&](unitptr) { return ++runs, 0; });
    rux_name_unit("cnt", cnt);
    exec_unit(u);
    EXPECT_EQ(runs, 1);
    in_val(u, 0) = 1;
    // The text is emptied before the run so that the message found below must come from this run.
    clear_diag();
    exec_unit(u);
    EXPECT_NE(diag().find("prog_unit (exec_opnd): no operand at position 2!\n"), std::string::npos)
        << diag();
    EXPECT_EQ(out_val(u, 0), 1.0f); /* the program went on */
    in_val(u, 0) = 2;
    clear_diag();
    exec_unit(u);
    EXPECT_NE(diag().find("illegal attempt of self-recursive call! [ignored]"), std::string::npos)
        << diag();
    EXPECT_EQ(runs, 1);
}

// A failed translation still yields a unit with pins and an exec. That exec reports the missing
// program and returns 0, so a caller that looks at the return code alone does not notice the
// failure.
TEST_F(ProgUnits, AProgramThatDoesNotTranslateGetsADummyExec) {
    unitptr u = make("INP float a; EXEC: a = ;");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(rux_prog_errors(), 1);
    EXPECT_FALSE(rux_is_prog_unit(u));
    EXPECT_EQ(u->ninp, 1); /* the pins the compiler declared */
    EXPECT_NE(diag().find("unable to translate program of prog_unit"), std::string::npos);
    clear_diag();
    EXPECT_EQ(exec_unit(u), 0);
    EXPECT_NE(diag().find("unable to execute prog_unit!\nDiagnostics: program was not translated!"),
              std::string::npos)
        << diag();
    // The error count belongs to the latest construction and is no running total: a good program
    // brings it from 1 back to 0.
    make("EXEC: x = 1;");
    EXPECT_EQ(rux_prog_errors(), 0);
}

TEST_F(ProgUnits, ResizedOpenStructArraysLeaveNothingBehind) {
    /* The holder of an open array has an instance for its members before
     * its first resize; the leak checker of the sanitizer build sees it
     * when the array does not give it back. Elements start empty, so the
     * first program raises; the second fills, shrinks and grows its array
     * run after run. */
    const struct {
        const char *source;
        int rc;
        float r;
    } cases[] = {
        {"OUT float r; struct S { float w = 0; } b[]; EXEC: b = resize(3); b[0].w = 1; r = 1;",
         RUX_RC_THROWN, 0},
        {"OUT float r; struct S { float w = 0; float v = 0; } b[], c;\n"
         "EXEC: b = resize(3); b[1] = S(); b[1].w = 4; b[2] = c; c.v = 5;\n"
         "r = b[1].w + b[2].v; b = resize(1); b = resize(4);",
         0, 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        unitptr u = make(c.source);
        ASSERT_NE(u, nullptr) << diag();
        ASSERT_TRUE(rux_is_prog_unit(u)) << diag();
        for (int run = 0; run < 3; ++run) {
            EXPECT_EQ(exec_unit(u), c.rc) << diag();
            EXPECT_EQ(out_val(u, 0), c.r);
        }
        // The error type is looked at just for the program that raises.
        if (c.rc != 0) {
            EXPECT_STREQ(rux_errtype(), "badop:object");
        }
        remove_unit(u);
    }
    // make recorded units that the loop has already removed, so their pointers are dropped before
    // TearDown looks at the list.
    made_.clear();
}

// Operand positions count from 1. Position 0 raises, unlike a position past the last unit, which
// gives a diagnostic and lets the script go on.
TEST_F(ProgUnits, AScriptExceptionBecomesAUnitException) {
    unitptr u = make("EXEC: exec_opnd(0);");
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_EQ(exec_unit(u), RUX_RC_THROWN) << diag();
    EXPECT_STREQ(rux_errtype(), "badop");
}

TEST_F(ProgUnits, RemovingAUnitWhosePointerOutputIsReadFreesEachBlockOnce) {
    unitptr c = box();
    unitptr u = make("OUT float *p = new(4); EXEC: p[0] = 7; p[3] = 9;", c);
    ASSERT_NE(u, nullptr) << diag();
    const char *in_fmt[1] = {"<F>"};
    const char *none[1] = {nullptr};
    unitptr r = primitive_unit3(1, in_fmt, 0, none, c);
    ASSERT_NE(r, nullptr);
    // The reader has to be joined before the run, since the array that the program allocates
    // reaches it through this link.
    ASSERT_GT(join(u, r, out_0, in_0, 0, 0), 0) << diag();
    exec_unit(u);
    // The address of a "<F>" pin leads to an array header and not to the floats themselves, so the
    // length is read from dims and the elements from data.
    auto *a = static_cast<dynarray_t *>(in(r, 0)->adr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->dims[0], 4);
    EXPECT_EQ(static_cast<float *>(a->data)[0], 7.0f);
    // The writer goes first while the reader is still linked to its array. The two removals
    // together must release the block exactly once.
    EXPECT_EQ(remove_unit(u), 0);
    EXPECT_EQ(remove_unit(r), 0); /* the sanitizer build checks for double frees and leaks */
}

} // namespace

namespace {

// adapt_opnds goes from the last operand to the first and exec_opnds from the first to the last.
// Operand 1 returns -7, which ends either pass, so the operand on its far side is not reached.
TEST_F(ProgUnits, AdaptOpndsRunsBackwardAndExecOpndsStopsAtAFailure) {
    unitptr c = box();
    unitptr u = make("ADAPT: adapt_opnds(); return; EXEC: exec_opnds();", c);
    ASSERT_NE(u, nullptr) << diag();
    u->nops = 3;
    std::string order;
    unitptr o[3];
    for (int i = 0; i < 3; ++i) {
        o[i] = operand_unit(i, c, [&order, i](unitptr) {
            order += static_cast<char>('0' + i);
            return i == 1 ? -7 : 0; /* the middle one fails */
        });
        // One closure serves both calls, so order records the two passes alike and is cleared
        // between them.
        o[i]->adapt = o[i]->exec;
    }
    adapt_unit(u);
    EXPECT_EQ(order, "21"); /* from the last back, up to the failure */
    order.clear();
    exec_unit(u);
    EXPECT_EQ(order, "01");
    // Operand 2 carries the mark too, although exec_opnds stopped before reaching it.
    for (unitptr x : o) EXPECT_TRUE(x->flags & UNIT_SKIP_EXEC); /* the queue skips all three */
}

TEST(ProgUnitTexts, TailsVectorsAndStreamSearch) {
    // The limit of 3 lines includes the "..." line, so two lines of the text remain. A text within
    // the limit comes back without the marker, and the caller frees the result in both cases.
    char *tail = rux_tail_of_str("a\nb\nc\nd", "...", 3);
    EXPECT_STREQ(tail, "...\nc\nd");
    free(tail);
    tail = rux_tail_of_str("a\nb", "...", 5);
    EXPECT_STREQ(tail, "a\nb");
    free(tail);
    char dst[6] = "xxxxx";
    // With size 5 the function stores four characters and leaves the fifth element as it was, so
    // the x survives. rux_str_to_strvec2 below writes one zero after the text and leaves the rest
    // of the vector alone, here the 9 in v[3].
    rux_str_to_strvec("abcdefgh", dst, 5);
    EXPECT_EQ(std::string(dst, 5), std::string("abcd") + 'x');
    float v[4] = {9, 9, 9, 9};
    rux_str_to_strvec2("ab", v, 4);
    EXPECT_EQ(v[0], 'a');
    EXPECT_EQ(v[2], 0.0f);
    EXPECT_EQ(v[3], 9.0f);
    FILE *f = tmpfile();
    // The first "\nend dat" breaks off at a newline that itself begins the real match, so the
    // search must take up that character again. The match starts at offset 13 and is 9 characters
    // long; 22 is the offset just behind it, where fscanf then reads on.
    fputs("xxaab\nend dat\nend data rest", f);
    rewind(f);
    EXPECT_EQ(fstrstr0(f, "\nend data"), 22);
    char rest[8] = "";
    EXPECT_EQ(fscanf(f, "%7s", rest), 1);
    EXPECT_STREQ(rest, "rest");
    fclose(f);
    char source[] = "void f(void) { /* first\nline */ } g ( void ) /* second */";
    char *cursor = source;
    // The comment wanted is the one after the head of g, not the earlier one inside f, and the
    // blanks around the parentheses must not matter. The caller frees the returned text.
    char *comment = rux_prog_comment_of("g", &cursor);
    EXPECT_STREQ(comment, " second ");
    free(comment);
}

} // namespace

namespace {

// p has not run when the loop starts, so k is still 0: the method unit gives 2*3 + 0 = 6 and the
// subunit 2*50 + 0 = 100. Both execute the same function of p, each with its own a and b.
TEST_F(ProgUnits, AMethodUnitCallsAPublicFunctionWithItsOwnPins) {
    unitptr c = box();
    unitptr p = make(
        "float k; public scale() { INP float a; OUT float b; b = 2 * a + k; } EXEC: k = 100;", c);
    ASSERT_NE(p, nullptr) << diag();
    rux_name_unit("P", p);
    unitptr s = find_unit_by_name("scale", p, -1);
    ASSERT_NE(s, nullptr);
    for (const char *options : {"", "%o", "%O"}) {
        SCOPED_TRACE(options);
        unitptr m = use_method("P:scale", 0, nullptr, 0, nullptr, options, c);
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(rux_method_is_bound(m)) << diag();
        ASSERT_EQ(m->ninp, 1);
        in_val(m, 0) = 3;
        // The subunit gets a different input before the method unit runs, so reading the wrong
        // pins would give 100 instead of 6.
        in_val(s, 0) = 50;
        EXPECT_EQ(exec_unit(m), 0);
        EXPECT_EQ(floats(out(m, 0))[0], 6.0f) << diag();
        exec_unit(s); /* the subunit itself is bound to its own pins again */
        EXPECT_EQ(out_val(s, 0), 100.0f);
        remove_unit(m);
    }
    // This first run of p sets k to 100, and the subunit picks it up through the shared variable:
    // 2*50 + 100 = 200.
    exec_unit(p);
    exec_unit(s);
    EXPECT_EQ(out_val(s, 0), 200.0f);
}

// A program that calls exec_container_opnds() directly under ROOT gets a container as its first
// subunit. That container is disabled, yet a redraw sent to the unit must reach the units inside
// it once and leave the flag set.
TEST_F(ProgUnits, RedrawReachesTheHiddenOperandContainerAndContainerOperandsMakeAVirtualOperator) {
    unitptr u = make("EXEC: exec_container_opnds();");
    ASSERT_NE(u, nullptr) << diag();
    EXPECT_TRUE(rux_is_virtual_prog_op(u));
    unitptr hidden = u->first;
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->flags & UNIT_DISABLED);
    int redraws = 0;
    unitptr probe = operand_unit(0, hidden, [](unitptr) { return 0; });
    // ctrl takes a plain function pointer, so the lambda cannot capture redraws. It reaches the
    // counter through this static pointer, which is set before use.
    static int *counter = nullptr;
    counter = &redraws;
    probe->ctrl = [](int mode, unitptr) {
        if (mode == W_REDRAW) ++*counter;
        return 0;
    };
    EXPECT_EQ(ctrl_unit(W_REDRAW, u), 0);
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(hidden->flags & UNIT_DISABLED);
    EXPECT_FALSE(rux_is_virtual_prog_op(make("EXEC: exec_opnds();")));
}

} // namespace

namespace {

// The call of exec_opnds() inside the public function is enough to give its subunit an operand
// count of 1. The operand is created after m in the same container, so it follows the method unit
// that is run.
TEST_F(ProgUnits, APublicFunctionThatRunsOperandsMakesAnOperatorSubunit) {
    unitptr c = box();
    unitptr p = make("public each() { exec_opnds(); } EXEC: x = 1;", c);
    ASSERT_NE(p, nullptr) << diag();
    rux_name_unit("P", p);
    unitptr s = find_unit_by_name("each", p, -1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->nops, 1);
    unitptr m = use_method("P:each", 0, nullptr, 0, nullptr, "", c);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(rux_method_is_bound(m)) << diag();
    int runs = 0;
    operand_unit(0, c, [&](unitptr) { return ++runs, 0; });
    EXPECT_EQ(exec_unit(m), 0) << diag();
    EXPECT_EQ(runs, 1); /* run by the public function through the method unit */
}

TEST_F(ProgUnits, AnInvalidHostIsRefused) {
    std::string text = "EXEC: x = 1;";
    // prog_unit is called directly because make would replace a null host with ROOT.
    EXPECT_EQ(prog_unit(0, 0, 0, 0, "....", &text[0], nullptr), nullptr);
    EXPECT_NE(diag().find("prog_unit"), std::string::npos) << diag();
}

} // namespace

namespace {

// The operand does not stand beside u but beside its host: it follows inner in outer.
TEST_F(ProgUnits, ContainerOperandsFollowTheUnitsHost) {
    unitptr outer = box();
    unitptr inner = container({}, {}, outer);
    unitptr u = make("EXEC: exec_container_opnds();", inner);
    ASSERT_NE(u, nullptr) << diag();
    // nops2 counts the operands taken from the level above the unit's own host, whereas nops
    // counts those beside the unit.
    u->nops2 = 1;
    int runs = 0;
    operand_unit(0, outer, [&](unitptr) { return ++runs, 0; });
    EXPECT_EQ(exec_unit(outer), 0);
    EXPECT_EQ(runs, 1); /* by the program; the queue skips it */
    exec_unit(outer);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(diag(), "");
}

} // namespace

namespace {

// Each of the four places joins a code letter with a size. Size 0 gives '-' and no pin, and a
// negative size turns the letter into a capital: "iiii" with -2, 0, 0, 0 becomes "I---" with one
// input group.
TEST_F(ProgUnits, InterfaceCodesAreFormedFromCodeAndSizes) {
    const struct {
        const char *code;
        int sizes[4];
        const char *kept; /* the program record's code */
        int ninp, nout;
    } cases[] = {
        {"i..o", {3, 0, 0, -5}, "i--O", 1, 1},
        {"oI", {2, 0, 1, 0}, "o-.-", 0, 1}, /* padded with '.', no pin for '.' */
        {"iiii", {-2, 0, 0, 0}, "I---", 1, 0},
        {"[]..", {10, 10, 0, 0}, "[]--", 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        unitptr u =
            make("EXEC: y = 1;", nullptr, c.code, c.sizes[0], c.sizes[1], c.sizes[2], c.sizes[3]);
        ASSERT_NE(u, nullptr) << diag();
        EXPECT_STREQ(rux_get_prog_data(u)->interface, c.kept);
        EXPECT_EQ(u->ninp, c.ninp);
        EXPECT_EQ(u->nout, c.nout);
    }
}

// The sum is 40 + 2 + 200 = 242, which also shows that a byte above 127 is read as unsigned. The
// codes 72 and 105 with a closing zero leave "Hi" in the output text.
TEST_F(ProgUnits, VectorTextAndPointerPinsReachTheProgram) {
    unitptr u = make(
        "INP int v[3]; INP byte b[2]; INP char *p; OUT float s, n; OUT char t[8];\n"
        "EXEC: s = v[0] + v[2] + b[1]; n = strlen(p); t[0] = 72; t[1] = 105; t[2] = 0;");
    ASSERT_NE(u, nullptr) << diag();
    ASSERT_EQ(u->ninp, 3);
    EXPECT_EQ(t_of_p(in(u, 0)), 'i');
    EXPECT_EQ(t_of_p(in(u, 1)), 'c');
    ints(in(u, 0))[0] = 40;
    ints(in(u, 0))[2] = 2;
    bytes(in(u, 1))[1] = 200;
    ASSERT_NE(RuxPinStrCpy(in(u, 2), "hello"), nullptr);
    exec_unit(u);
    EXPECT_EQ(out_val(u, 0, 0), 242.0f);
    EXPECT_EQ(out_val(u, 0, 1), 5.0f);
    EXPECT_STREQ(static_cast<const char *>(out(u, 1)->adr), "Hi");

    // With the code "[]" the program knows the input text as X and the output text as Y. It copies
    // the second letter and has to end the string itself with Y[1] = 0.
    unitptr x = make("EXEC: Y[0] = X[1]; Y[1] = 0;", nullptr, "[]..", 10, 10, 0, 0);
    ASSERT_NE(x, nullptr) << diag();
    ASSERT_NE(RuxPinStrCpy(in(x, 0), "AB"), nullptr);
    exec_unit(x);
    EXPECT_STREQ(static_cast<const char *>(out(x, 0)->adr), "B");
}

} // namespace

namespace {

TEST_F(ProgUnits, ADynamicArrayPassesBetweenTwoProgramsAndGrows) {
    unitptr c = box();
    unitptr a = make("INP float k; OUT float *p; EXEC: p = new(k); p[k - 1] = k;", c);
    unitptr b = make("INP float *q; OUT float n, last; EXEC: n = dimof(q); last = q[n - 1];", c);
    ASSERT_NE(a, nullptr) << diag();
    ASSERT_NE(b, nullptr) << diag();
    ASSERT_GT(join(a, b, out_0, in_0, 0, 0), 0) << diag();
    // The array grows from 3 to 5 elements and then shrinks to 2. The writer stores k in its last
    // element, so the reader must find k both as the length and as the last value; a has to run
    // before b for that.
    for (float k : {3.0f, 5.0f, 2.0f}) {
        in_val(a, 0) = k;
        exec_unit(a);
        exec_unit(b);
        EXPECT_EQ(out_val(b, 0, 0), k);
        EXPECT_EQ(out_val(b, 0, 1), k);
    }
    EXPECT_EQ(diag(), "");
    EXPECT_EQ(remove_unit(a),
              0); /* the reader keeps a valid pin; the sanitizer checks the blocks */
    // The reader runs once more with its writer gone. No result is checked, the run just has to
    // end normally.
    exec_unit(b);
}

} // namespace
