/* Runs of a Tcl unit: exec of the main part, the event loop while a window is mapped, the strict reading of outputs, methods, and the refusal of other threads. */
#include "tcl_fixture.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace {

using tcltest::TclTest;

TEST_F(TclTest, AScriptWithoutWindowsReturnsAfterItsMainPart) {
    // Each INP or OUT group becomes one input or output and its names the pins of it: a and b are
    // pins 0 and 1 of inp[0], v is inp[1], s is inp[2]. A float vector shows up in Tcl as an
    // array, so v(2) is element 2 of inp[1].
    unitptr u = make("INP scalar a, b; INP float v(3); INP string s; OUT scalar sum; OUT float w(3); OUT string t;\n"
                     "set sum [expr {$a + $b}]\n"
                     "foreach k {0 1 2} { set w($k) [expr {2 * $v($k)}] }\n"
                     "set t \"<$s>\"\n");
    ASSERT_NE(u, nullptr) << all_said();
    scalar(u->inp[0], 0) = 1.5f;
    scalar(u->inp[0], 1) = 0.1f;
    vector(u->inp[1])[0] = 1;
    vector(u->inp[1])[1] = 16777216.0f; /* exact through Tcl's text */
    vector(u->inp[1])[2] = -0.25f;
    RuxInpStrCpy(u, 2, 0, "hello world");
    EXPECT_EQ(exec_unit(u), 0);
    EXPECT_EQ(var(u, "b"), "0.1"); /* the shortest text that reads back */
    // Tcl adds 1.5 and 0.1 from their texts and the sum is narrowed to float on the way back,
    // hence the tolerant comparison. The vector results below are powers of two, which a float
    // holds exactly, so they are compared with EXPECT_EQ.
    EXPECT_FLOAT_EQ(scalar(u->out[0]), 1.6f);
    EXPECT_EQ(vector(u->out[1])[0], 2.0f);
    EXPECT_EQ(vector(u->out[1])[1], 33554432.0f);
    EXPECT_EQ(vector(u->out[1])[2], -0.5f);
    EXPECT_EQ(text(u->out[2]), "<hello world>");
}

TEST_F(TclTest, OutputsAreReadStrictly) {
    struct Case {
        const char *value; /* Tcl text, or null for an unset variable */
        float want;        /* NaN: not a number */
    } cases[] = {
        {"3.5 ", 3.5f}, {"3.5x", NAN}, {" -2e3\n", -2000.0f}, {"", NAN}, {"abc", NAN}, {nullptr, NAN}, {"7", 7.0f},
    };
    // Blanks around the number are accepted, but any other trailing character, an empty text or an
    // unset variable gives NaN. So "3.5 " reads as 3.5 while "3.5x" is not cut down to 3.5.
    unitptr u = make("OUT scalar x;");
    ASSERT_NE(u, nullptr) << all_said();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        // The main part is replaced in the record, so one unit serves all cases. The braces keep
        // Tcl from substituting anything, and the newline in " -2e3\n" reaches the variable as it
        // stands.
        record(u)->main_part = c.value ? std::string("set x {") + c.value + "}" : "unset -nocomplain x";
        // 99 is no expected result, so a run that leaves the pin untouched fails in both branches
        // below.
        scalar(u->out[0]) = 99;
        exec_unit(u);
        // NaN compares unequal even to itself, so these cases need isnan instead of EXPECT_EQ.
        if (std::isnan(c.want))
            EXPECT_TRUE(std::isnan(scalar(u->out[0]))) << scalar(u->out[0]);
        else
            EXPECT_EQ(scalar(u->out[0]), c.want);
    }
}

TEST_F(TclTest, ScriptErrorsPrintErrorInfoAndTheRunGoesOn) {
    unitptr u = make("OUT scalar x; set x 4; error {broken here}");
    ASSERT_NE(u, nullptr);
    // Drops messages from making the unit, so that the text found below can only come from the
    // run.
    clear_diag();
    EXPECT_EQ(exec_unit(u), 0);
    EXPECT_NE(diag().find("broken here"), std::string::npos) << diag();
    // x was set before the error, and outputs are still copied after a failed script.
    EXPECT_EQ(scalar(u->out[0]), 4.0f);
}

TEST_F(TclTest, AMappedWindowKeepsTheRunUntilExit) {
    // The main part only sets timers and returns: at 100 ms later sets seen, at 300 ms exit ends
    // the event loop. That exit does not end the process, since the expectations below still run
    // in it.
    unitptr u = make("OUT scalar done;\n"
                     "proc later {} { set ::seen 1 }\n"
                     "toplevel .t -width 50 -height 40\n"
                     "after 100 later\n"
                     "after 300 exit\n"
                     "set done 1\n");
    ASSERT_NE(u, nullptr) << all_said();
    EXPECT_EQ(exec_unit(u), 0);
    EXPECT_EQ(var(u, "seen"), "1"); /* events were handled until exit */
    EXPECT_EQ(scalar(u->out[0]), 1.0f);
    EXPECT_EQ(eval(u, "winfo ismapped .t"), "1"); /* the window stays between runs */
}

TEST_F(TclTest, EscapeEndsTheEventLoop) {
    // The window takes the focus after 50 ms so that the key reaches it. The 5000 ms timer is the
    // way out if Escape has no effect: the run then ends anyway, and late tells that it did so too
    // late.
    unitptr u = make("OUT scalar done;\n"
                     "proc show {} {\n"
                     "  if {![winfo exists .t]} { toplevel .t -width 60 -height 60; wm geometry .t +0+0 }\n"
                     "  after 50 { focus -force .t }\n"
                     "  after 5000 { set ::late 1; exit }\n"
                     "}\n"
                     "show\n");
    ASSERT_NE(u, nullptr) << all_said();
    // exec_unit blocks in the event loop, so the key must come from a second thread, which uses a
    // display connection of its own. Its 500 ms start counting before exec_unit is called and
    // leave time for the focus change at 50 ms.
    std::thread presser([] {
        Display *d = XOpenDisplay(nullptr);
        if (!d) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const KeyCode escape = XKeysymToKeycode(d, XK_Escape);
        XTestFakeKeyEvent(d, escape, True, 0);
        XTestFakeKeyEvent(d, escape, False, 0);
        // Sends the buffered key events and waits until the server has handled them, before the
        // connection closes.
        XSync(d, False);
        XCloseDisplay(d);
    });
    exec_unit(u);
    presser.join();
    EXPECT_EQ(var(u, "late"), "<unset>");
    // The 5000 ms timer is still pending after Escape and would run exit in a later event loop of
    // this interpreter.
    eval(u, "foreach id [after info] { after cancel $id }");
}

TEST_F(TclTest, AMethodRunsItsProcedureWithItsOwnPins) {
    // The label "twice:" starts the pins of the procedure with that name, which becomes a unit
    // found by name below u. The procedure also writes main's b, to show that this does not reach
    // main's output pin.
    unitptr u = make("INP scalar a; OUT scalar b;\n"
                     "twice: INP scalar p; OUT scalar q;\n"
                     "proc twice {} { set ::q [expr {2 * $::p}]; set ::b -1 }\n"
                     "set b [expr {$a + 1}]\n");
    ASSERT_NE(u, nullptr) << all_said();
    unitptr m = find_unit_by_name("twice", u, 0);
    ASSERT_NE(m, nullptr);
    scalar(m->inp[0]) = 21;
    scalar(u->out[0]) = 5;
    EXPECT_EQ(exec_unit(m), 0);
    EXPECT_EQ(scalar(m->out[0]), 42.0f);
    EXPECT_EQ(scalar(u->out[0]), 5.0f); /* main's pins are not copied by a method */
    // Main still works after the method: its own run takes a = 2 and copies b = 3 out, replacing
    // the -1 the procedure left in the variable.
    scalar(u->inp[0]) = 2;
    exec_unit(u);
    EXPECT_EQ(scalar(u->out[0]), 3.0f);
    EXPECT_EQ(record(u)->running, 0);
}

TEST_F(TclTest, AMethodCalledThroughAMethodUnitUsesTheCallersPins) {
    unitptr host = keep(void_unit3(0, nullptr, 0, nullptr, ROOT));
    unitptr u = make("twice: INP scalar p; OUT scalar q;\n"
                     "proc twice {} { set ::q [expr {2 * $::p}] }\n",
                     host);
    ASSERT_NE(u, nullptr) << all_said();
    // The name has to be there before use_method, which refers to the unit as "calc:twice".
    rux_name_unit("calc", u);
    const char *types[] = {"s1"};
    unitptr call = use_method("calc:twice", 1, types, 1, types, "", host);
    ASSERT_NE(call, nullptr) << all_said();
    unitptr own = find_unit_by_name("twice", u, 0);
    // The two inputs differ so that the result tells whose pins were used: 42 comes from the
    // caller's 21, while the method's own 1 would give 2.
    scalar(own->inp[0]) = 1;
    scalar(call->inp[0]) = 21;
    EXPECT_EQ(exec_unit(call), 0) << all_said();
    EXPECT_EQ(scalar(call->out[0]), 42.0f);
    EXPECT_EQ(record(u)->methods[1]->unit, own); /* the method's unit again after the call */
}

TEST_F(TclTest, ExecOnAnotherThreadIsRefusedAndTouchesNothing) {
    // The label "main:" ends the pins of bump and goes back to those of the main part, so a and n
    // belong to u.
    unitptr u = make("bump: OUT scalar z; main: INP scalar a; OUT scalar n;\n"
                     "proc bump {} { set ::z 5 }\n"
                     "set n [expr {$n + 1}]\n");
    ASSERT_NE(u, nullptr) << all_said();
    unitptr m = find_unit_by_name("bump", u, 0);
    ASSERT_NE(m, nullptr);
    exec_unit(u);
    ASSERT_EQ(var(u, "n"), "1");
    // Set after the run on this thread, so the variable a still holds 0. If the refused exec
    // copied inputs, a would read 8 below.
    scalar(u->inp[0]) = 8;
    int rc = 0, method_rc = 0, ctrl_rc = 0;
    std::string type;
    std::thread other([&] {
        // The function pointers are called directly, and the error type is fetched on the same
        // thread right after the refused call, before the next call can change it.
        rc = u->exec(u);
        const char *t = rux_errtype();
        type = t ? t : "";
        method_rc = m->exec(m);
        ctrl_rc = u->ctrl(RUX_CTRL_UNMAPPING, u);
    });
    // The results are written through references, so they may be read only after the join.
    other.join();
    EXPECT_EQ(rc, RUX_RC_THROWN);
    EXPECT_EQ(type, "thread:badop");
    EXPECT_EQ(method_rc, RUX_RC_THROWN);
    // Unlike exec, ctrl gives 0 here.
    EXPECT_EQ(ctrl_rc, 0);
    EXPECT_EQ(var(u, "n"), "1");
    EXPECT_EQ(var(u, "a"), "0");
    EXPECT_EQ(var(u, "z"), "0");
    EXPECT_EQ(u->flags & UNIT_THREAD_SAFE, 0u);
}

} // namespace
