/* Diagnostics: message texts, directives, counting, trace filtering, entry check. */
#include <cstring>

#include <gtest/gtest.h>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

using ruxtest::RuxTest;

// Makes fixed calls to the diagnostic functions and compares the captured text, the error and
// warning counters and the number of handler calls with exact values. The first tests cover how a
// text is built, capped and cut, the middle ones how RUX_TRACE filters it, and the later ones how
// error_checking() treats pending errors, undefined units and a user hook. Counters, trace level,
// file and line are globals, so each test counts on starting from zero. Between steps clear_diag()
// empties the text but leaves the counters running. Cases that end the process run in a child of
// their own.
class Diagnostics : public RuxTest {};

TEST_F(Diagnostics, ErrorMsgWithExtraTextAndRoutine) {
    // The result -1 also comes back for numbers without a text, as a later test shows, so it does
    // not tell whether anything was printed.
    EXPECT_EQ(error_msg(1, "[macro] X", 5, "Illegal value (%d) of argument 2!\n"), -1);
    EXPECT_EQ(diag(),
              "Error in line #0 of file --- (routine [macro] X):\n"
              "Illegal value (5) of argument 2!\n"
              "\n");
    EXPECT_EQ(ERRORS_FOUND, 1);
    // The kind of the last diagnostic stays readable afterwards: 2 after this error, 0 after a
    // plain message of level 0.
    EXPECT_EQ(rux_diagnostics_type(), 2);
}

/* One warning per pin of a huge field must not write without end: a run
 * of the same call is shown ten times, then counted and summed up. */
TEST_F(Diagnostics, RepeatedDiagnosticsAreCappedAndCounted) {
    // The changing number does not make the calls different: pins 0 to 9 are shown, 10 to 29 are
    // held back, which gives the 20 in the summary.
    for (int k = 0; k < 30; ++k) error_msg(0, "expand_field", k, "type conflict at pin %d! (skipped)");
    for (int k = 0; k < 25; ++k) rux_warning("bad line %d\n", k);
    rux_error("different\n");
    const std::string &text = diag();
    auto count = [&](const std::string &what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("type conflict at pin"), 10u);
    EXPECT_NE(text.find("type conflict at pin 9!"), std::string::npos);
    EXPECT_EQ(text.find("type conflict at pin 10!"), std::string::npos);
    // The summary is written only when another diagnostic arrives, so it stands directly before
    // the first text of the next run.
    EXPECT_NE(text.find("(20 more of the last diagnostic not shown)\nbad line 0"), std::string::npos)
        << text;
    EXPECT_EQ(count("bad line"), 10u);
    EXPECT_NE(text.find("(15 more of the last diagnostic not shown)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("different\n"), std::string::npos);
    // Shown or not, 30 table warnings and 25 formatted ones make 55; the rux_error() goes to the
    // other counter.
    EXPECT_EQ(WARNINGS_FOUND, 55) << "every one is still counted";
    /* different texts through one format are all shown */
    clear_diag();
    // Twelve words are two more than the cap, so "mu" would be missing if a shared format alone
    // made calls count as repeats.
    const char *words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta",
                           "eta", "theta", "iota", "kappa", "lambda", "mu"};
    for (const char *w : words) rux_warning("%s\n", w);
    EXPECT_NE(diag().find("mu\n"), std::string::npos) << diag();
    EXPECT_EQ(ERRORS_FOUND, 1);
}

TEST_F(Diagnostics, ErrorMsgHeaderForms) {
    // A null routine gives a header without a routine part, an empty one drops the header
    // altogether, and a name appears in parentheses.
    struct Case {
        int n;
        const char *routine;
        int argument;
        const char *expected;
    } cases[] = {
        {25, nullptr, 3, "Error in line #0 of file ---: \n   argument 3 out of range! \n"},
        {25, "", 3, "   argument 3 out of range! \n"},
        /* argument below 1 leaves the table's "%d" as it stands */
        {2, "", 0, "   argument %d has improper value!\n"},
        {24, "r", 7,
         "Warning in line #0 of file --- (routine r):\n"
         "   argument 7 out of range! (possibly not initialized)\n"},
    };
    for (const Case &c : cases) {
        clear_diag();
        error_msg(c.n, c.routine, c.argument, nullptr);
        EXPECT_EQ(diag(), c.expected) << "message " << c.n;
    }
}

TEST_F(Diagnostics, ErrorMsgOutOfRangeNumberPrintsNothing) {
    EXPECT_EQ(error_msg(42, "r", 1, nullptr), -1);
    EXPECT_EQ(error_msg(-1, "r", 1, nullptr), -1);
    EXPECT_EQ(diag(), "");
    EXPECT_EQ(ERRORS_FOUND + WARNINGS_FOUND, 0);
}

TEST_F(Diagnostics, PercentInCallerTextsIsLiteral) {
    // Used as part of a format, these names would make printf look for arguments that do not
    // exist, and %n would even write through one.
    ERROR_FILE = "a%sb%n.c";
    error_msg(1, "r%s", 2, "extra %s %d %n\n");
    // Of the directives in the extra text only %d is filled in, with the argument 2.
    EXPECT_EQ(diag(), "Error in line #0 of file a%sb%n.c (routine r%s):\nextra %s 2 %n\n\n");
    clear_diag();
    rux_error("%S: x\n", "f");
    EXPECT_EQ(diag(), "Error in line #0 of file \"a%sb%n.c\" (in \"f\"): x\n");
    clear_diag();
    rux_error("%L%F\n");
    EXPECT_EQ(diag(), "Error in line #0 of file a%sb%n.c\n");
}

TEST_F(Diagnostics, DirectivesUseLabelOfKind) {
    ERROR_LINE = 17;
    ERROR_FILE = "prog.c";
    // %S takes the first argument for its "(in ...)" part, so %s and %d get the second and third.
    rux_error("%S: subunit %s: return value (%d)\n indicates error condition!\n", "exec_unit", "u1",
              -7);
    EXPECT_EQ(diag(),
              "Error in line #17 of file \"prog.c\" (in \"exec_unit\"): subunit u1: return value "
              "(-7)\n indicates error condition!\n");
    clear_diag();
    rux_warning("%L: w\n");
    EXPECT_EQ(diag(), "Warning in line #17: w\n");
    clear_diag();
    // %% yields one percent sign and the S behind it is plain text. The label of a level 0 message
    // has no kind word in front of "line".
    rux_message(0, "%L%%S\n");
    EXPECT_EQ(diag(), "Line #17%S\n");
    EXPECT_EQ(rux_diagnostics_type(), 0);
}

TEST_F(Diagnostics, LongTextIsCutTo999Characters) {
    std::string big(5000, 'x');
    // The format is only two characters long, so the cut applies to the finished text.
    rux_error("%s", big.c_str());
    EXPECT_EQ(diag().size(), 999u);
}

TEST_F(Diagnostics, TraceFilterDiffersBetweenTableAndFormattedForms) {
    RUX_TRACE = -1;
    error_msg(24, "r", 1, nullptr); /* a warning: counted, not printed */
    EXPECT_EQ(WARNINGS_FOUND, 1);
    EXPECT_EQ(diag(), "");
    rux_warning("w\n"); /* neither printed nor counted */
    EXPECT_EQ(WARNINGS_FOUND, 1);
    EXPECT_EQ(diag(), "");
    rux_error("e\n"); /* errors still shown at -1 */
    EXPECT_EQ(diag(), "e\n");
    EXPECT_EQ(ERRORS_FOUND, 1);

    RUX_TRACE = -2;
    clear_diag();
    error_msg(1, "r", 0, nullptr);
    rux_error("e\n");
    EXPECT_EQ(diag(), "");
    // One error was shown at -1 and one table message was counted at -2; the rux_error() at -2
    // left no trace.
    EXPECT_EQ(ERRORS_FOUND, 2); /* table form counts, formatted form does not */

    RUX_TRACE = 2;
    // A message above the trace level is dropped and gives 2; one exactly at the level is printed
    // and gives 0.
    EXPECT_EQ(rux_message(3, "m\n"), 2);
    EXPECT_EQ(diag(), "");
    EXPECT_EQ(rux_message(2, "m\n"), 0);
    EXPECT_EQ(diag(), "m\n");
}

TEST_F(Diagnostics, PrintfReplacementsIgnoreTraceLevel) {
    RUX_TRACE = -2;
    // The result is 1 although "e1\n" has three characters, so it is not the character count that
    // printf returns.
    EXPECT_EQ(rux_eprintf(stderr, "e%d\n", 1), 1);
    EXPECT_EQ(rux_wprintf(stderr, "w%d\n", 2), 1);
    EXPECT_EQ(diag(), "e1\nw2\n");
    EXPECT_EQ(ERRORS_FOUND, 1);
    EXPECT_EQ(WARNINGS_FOUND, 1);
}

TEST_F(Diagnostics, ErrorReportCallsHandlerWithoutResetting) {
    EXPECT_EQ(error_report(), 0);
    EXPECT_EQ(ruxtest::handler_calls(), 0);
    rux_warning("w\n");
    // The result reflects errors only, but a warning is enough to call the handler: this report
    // and the next make the two calls counted below.
    EXPECT_EQ(error_report(), 0);
    rux_error("e\n");
    EXPECT_EQ(error_report(), 1);
    EXPECT_EQ(ruxtest::handler_calls(), 2);
    EXPECT_EQ(ERRORS_FOUND, 1);
}

/* A minimal valid unit record, as the creation protocol leaves it. */
struct FakeUnit {
    // The constructor stores addresses of these members in each other, so a copied FakeUnit would
    // still point into the first one. Pass pointers to a single object.
    def_unittype u{};
    def_unittype sub{};
    FakeUnit() {
        // A zeroed record without this self address is reported as undefined by error_checking().
        u.self = &u;
        sub.self = &sub;
        u.first = u.last = &sub;
        sub.host = &u;
        std::strcpy(u.name, "top");
        std::strcpy(sub.name, "sub");
    }
};

TEST_F(Diagnostics, TraceLevelsAreClampedAndReachOneLevelDown) {
    FakeUnit f;
    def_unittype grandchild{};
    grandchild.self = &grandchild;
    f.sub.first = f.sub.last = &grandchild;
    rux_trace(5, &grandchild);

    // The result is the level before the call. 20 is cut to 13 here, and -5 is raised to -2 in the
    // next call.
    EXPECT_EQ(rux_trace(20, &f.u), 0);
    EXPECT_EQ(rux_trace_level_of(&f.u), 13);
    EXPECT_EQ(rux_trace(-5, &f.u), 13);
    // -2 is stored as -2 + 16 = 14. The range -2 to 13 has sixteen values, so each keeps a code of
    // its own.
    EXPECT_EQ(f.u.flags & UNIT_TRACE_MASK, 14u);
    EXPECT_EQ(rux_trace_level_of(&f.sub), -2);
    // The grandchild keeps the 5 it was given first, as setting a level reaches direct children
    // only.
    EXPECT_EQ(rux_trace_level_of(&grandchild), 5);
    rux_trace(-1, &f.u);
    EXPECT_EQ(rux_trace_level_of(&f.u), -1);

    EXPECT_EQ(rux_trace(3, nullptr), 0);
    EXPECT_NE(diag().find("illegal unit!"), std::string::npos);
}

TEST_F(Diagnostics, EntryCheckMarksUnitAndTracesKinds) {
    FakeUnit f;
    EXPECT_EQ(error_checking(&f.u, 0), 0);
    EXPECT_TRUE(f.u.flags & UNIT_CHECKED);
    EXPECT_EQ(rux_current_unit(), &f.u);

    TRACE_ON = 1;
    testing::internal::CaptureStderr();
    error_checking(&f.u, 4);
    f.u.flags |= UNIT_SKIP_EXEC;
    error_checking(&f.u, 0); /* a unit that will skip its exec is not traced */
    // Comparing the whole text also proves that the second call wrote nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ctrl_unit top\n");
    TRACE_ON = 0;
    rux_no_current_unit();
    EXPECT_EQ(rux_current_unit(), nullptr);
}

TEST_F(Diagnostics, EntryCheckCallsHandlerWhileErrorsArePending) {
    FakeUnit f;
    // This first check passes and marks the unit, so the next one could take the fast path if no
    // error were pending.
    error_checking(&f.u, 0);
    rux_error("e\n");
    error_checking(&f.u, 0); /* the fast path is closed while errors are pending */
    error_checking(&f.u, 1);
    EXPECT_EQ(ruxtest::handler_calls(), 2);
    EXPECT_EQ(ERRORS_FOUND, 1);
}

TEST_F(Diagnostics, EntryCheckReportsUndefinedUnit) {
    def_unittype stale{};
    testing::internal::CaptureStderr();
    error_checking(&stale, 2);
    const std::string err = testing::internal::GetCapturedStderr();
    // The search text ends before the address, which differs between runs. Kind 2 appears as
    // load_unit.
    EXPECT_NE(err.find("(routine load_unit): \n   trying to use undefined unit (addr="),
              std::string::npos);
    EXPECT_EQ(ERRORS_FOUND, 1);
    EXPECT_EQ(ruxtest::handler_calls(), 1);
}

// The hook is a plain function pointer and carries no state, so what it receives is kept in static
// members. The initial kind -1 differs from the 3 passed below.
struct HookLog {
    static inline int kind = -1;
    static inline unitptr unit = nullptr;
    static void hook(int k, unitptr u) {
        kind = k;
        unit = u;
    }
};

TEST_F(Diagnostics, UserHookReplacesTraceAndLeavesFlag) {
    FakeUnit f;
    EXPECT_EQ(rux_set_user_hook(HookLog::hook), nullptr);
    error_checking(&f.u, 3);
    EXPECT_EQ(HookLog::kind, 3);
    EXPECT_EQ(HookLog::unit, &f.u);
    EXPECT_FALSE(f.u.flags & UNIT_CHECKED);
    // Setting a hook returns the one before. It must be taken out again, or later tests would run
    // their entry checks through it.
    EXPECT_EQ(rux_set_user_hook(nullptr), HookLog::hook);
}

using DiagnosticsDeath = Diagnostics;

TEST_F(DiagnosticsDeath, UnhandledErrorEndsProcessAtNextEntryCheck) {
    FakeUnit f;
    // The statement runs in a child process, so the removed handler and the raised error count do
    // not reach other tests. The expected text is a regular expression, hence the escaped
    // parentheses.
    EXPECT_EXIT(
        {
            set_rux_errorhandler(nullptr, nullptr);
            rux_error("e\n");
            error_checking(&f.u, 0);
        },
        testing::ExitedWithCode(1), "ERROR: 1 error\\(s\\) found.");
}

TEST_F(DiagnosticsDeath, UseBeforeInitialisationEndsProcess) {
    EXPECT_EXIT(
        {
            ERRORS_FOUND = -1;
            error_msg(2, "r", 1, nullptr);
        },
        testing::ExitedWithCode(1), "calling RUX-routine without prior initialization!");
    // The formatted form must stop at the count of -1 just as the table form does.
    EXPECT_EXIT(
        {
            ERRORS_FOUND = -1;
            rux_error("x");
        },
        testing::ExitedWithCode(1), "without prior initialization");
}

} // namespace
