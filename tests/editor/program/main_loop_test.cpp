/* The main loop in one process: Alt commands and the menu, Run with its break dialog, the Control command, the command pass's Move and Copy, idle tasks while waiting, and the loop's small routines. */
#include "dialog_driver.h" /* GoogleTest before Xlib */

#include <sys/resource.h>

#include <string>
#include <thread>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "dialog_variables/dialog_fields.h"
#include "icons/icons.h"
#include "icon_install/install_icon.h"
#include "program/main_loop.h"

namespace {

// Shared by the logging callbacks below, which are plain function pointers and have no object to
// keep a log in. Tests compare its order as well as its content, so they clear it before each part
// they check.
std::vector<std::string> gLog; /* "name" for an exec, "name:mode" for a ctrl */
// Stretches each exec so that a Run lasts long enough for a helper thread to interrupt it. 0 means
// no delay.
int gStepSleepMs = 0;

int logging_exec(unitptr u) {
    gLog.push_back(u->name);
    if (gStepSleepMs) std::this_thread::sleep_for(std::chrono::milliseconds(gStepSleepMs));
    return 0;
}
// A unit "P" that is sent mode -51 leaves the entry "P:-51", which cannot be confused with the
// bare "P" of an exec.
int logging_ctrl(int mode, unitptr u) {
    gLog.push_back(std::string(u->name) + ":" + std::to_string(mode));
    return 0;
}
int logging_adapt(unitptr u) {
    gLog.push_back(std::string("adapt ") + u->name);
    return 0;
}

// Puts the entries on one line with single blanks between them, so that a whole sequence of calls
// is checked by one comparison.
std::string joined() {
    std::string s;
    for (const std::string &e : gLog) s += (s.empty() ? "" : " ") + e;
    return s;
}

// Builds the editor's global state around an opened menu in the test process and takes it down
// again. The tests work directly on the editor's globals, so whatever a test leaves in them has to
// be undone in TearDown.
class MainLoop : public vyrtest::DialogDriver {
protected:
    void SetUp() override {
        DialogDriver::SetUp();
        for (int r = 0; r < VYR_NROWS; ++r) {
            // The row is saved before it is emptied, and TearDown copies it back. An empty row is
            // invisible, has window -1 and has no icon.
            saved_rows_[r] = gasIconWdw[r];
            gasIconWdw[r].visible = 0;
            gasIconWdw[r].window = -1;
            gasIconWdw[r].icon = nullptr;
        }
        /* The pass shows and hides no editor window but the menu. */
        giModuleWdwOn = giCircuitWdwOn = giWireEditWdwOn = 0;
        gLog.clear();
        gStepSleepMs = 0;
        giPrefSteps = 0;
        giPrefAdapt = 0;
        giPrefHide = 0;
        // The icon root exists before the circuit buffers are made, and TearDown removes it after
        // the buffers' own root icons.
        guIconRoot = void_unit(0, 0, ROOT);
        for (int n = 0; n < VYR_CIRCUITS; ++n) VyrMakeCircuitBuffer(n);
        VyrSelectCircuitBuffer(0);
        VyrSetCurrentCircuit(0);
        guMenue = VyrCreateMenuUnit(VYR_MENU_ENTRIES, gapcCommands);
        ASSERT_NE(guMenue, nullptr);
        ctrl_unit(W_OPEN, guMenue);
        gasIconWdw[VYR_MENU_ROW].icon = guMenue;
        gasIconWdw[VYR_MENU_ROW].visible = 1;
        // The window is looked up only after W_OPEN has been sent to the menu. turn_with_keys()
        // later relies on this number to find the place for the pointer.
        gasIconWdw[VYR_MENU_ROW].window = rux_find_window_from_u(guMenue);
        until_viewable(guMenue);
    }
    void TearDown() override {
        // A pending move, the write protection and the selected or copied icon are global. Left
        // set, they would change what Move and Copy do in the next test.
        VyrForgetPendingMove();
        VyrMakeCircuitUnmodifyable(0);
        guSourceIconForCopy = nullptr;
        guSelectedIcon = nullptr;
        VyrRemoveMenuUnit(guMenue);
        guCircuitRoot = nullptr;
        // Resetting the whole entry after freeing its strings leaves no pointer to released
        // memory, and the next SetUp finds the buffers blank.
        for (VyrCircuitBuffer_ &b : gasCircuit) {
            remove_unit(b.root_icon);
            std::free(b.load_dir);
            std::free(b.example_dir);
            std::free(b.name);
            b = VyrCircuitBuffer_{};
        }
        remove_unit(guIconRoot);
        guIconRoot = guRootIcon = nullptr;
        giCurrentCircuit = 0;
        for (int r = 0; r < VYR_NROWS; ++r) gasIconWdw[r] = saved_rows_[r];
        giModuleWdwOn = giCircuitWdwOn = giWireEditWdwOn = 1;
        rux_define_filename_substitution("$LOAD_DIR", nullptr);
        rux_define_filename_substitution("$EXAMPLE_DIR", nullptr);
        DialogDriver::TearDown();
    }

    /* A logging unit and its icon in buffer n's root. */
    unitptr logging_icon(int n, const char *name) {
        // The unit goes into the buffer's circuit tree and its icon into the buffer's icon tree.
        // The two trees are separate, which is why the move test checks both hosts.
        unitptr u = void_unit(0, 0, gasCircuit[n].root);
        rux_name_unit(name, u);
        // The callbacks are set before the icon is made, so making it already writes to the log. A
        // test must therefore add its icons before it starts to collect entries.
        u->exec = logging_exec;
        u->ctrl = logging_ctrl;
        unitptr icon = icon_unit(10, 10, nullptr, nullptr, nullptr, u, gasCircuit[n].root_icon);
        gLog.clear(); /* the icon told its unit of the new host */
        return icon;
    }
    /* Keys held while one turn of the loop runs; the pointer is in the menu. */
    void turn_with_keys(std::initializer_list<KeySym> keys) {
        int x = 0, y = 0;
        Window child;
        // Turns the point 20,20 inside the menu window into root window coordinates, since the
        // menu may stand anywhere on the screen.
        XTranslateCoordinates(probe(), rux_XWindow_of(gasIconWdw[VYR_MENU_ROW].window),
                              DefaultRootWindow(probe()), 20, 20, &x, &y, &child);
        move_pointer(x, y);
        sleep_ms(100);
        drain(); /* the crossing is no command: the keys' events come first */
        // Keys go down in the order given and stay down during the turn, so a modifier has to come
        // first in the list, as in Alt then R.
        for (KeySym k : keys) hold(k);
        VyrMainLoopTurn();
        release_all();
        sleep_ms(50);
    }
    // Returns a reference, so a test can read a menu entry or press it by assigning 1, without any
    // X event.
    float &menu_pin(int k) { return value(guMenue, k); }

private:
    VyrIconWdw_ saved_rows_[VYR_NROWS];
};

// The expected log shows the frame of a Run: mode -51 once before the steps, one exec for each of
// the two steps, then mode -39 once after them.
TEST_F(MainLoop, AltRRunsThePreferenceStepsAndReopensTheMenu) {
    logging_icon(0, "P");
    giPrefSteps = 2;
    turn_with_keys({XK_Alt_L, XK_r});
    EXPECT_EQ(joined(), "P:-51 P P P:-39");
    EXPECT_TRUE(rux_input_window_is_open(guMenue));
    EXPECT_GE(gasIconWdw[VYR_MENU_ROW].window, 0);

    /* Run with no steps runs nothing but still tells the units. */
    gLog.clear();
    giPrefSteps = 0;
    VyrCmdRun(0);
    EXPECT_EQ(joined(), "P:-51 P:-39");
    EXPECT_TRUE(rux_input_window_is_open(guMenue));
}

TEST_F(MainLoop, AltDigitSelectsTheBufferAsTheMenuDoes) {
    turn_with_keys({XK_Alt_L, XK_3});
    EXPECT_EQ(giCurrentCircuit, 3);
    EXPECT_EQ(menu_pin(VYR_CMD_CIRCUIT), 3.0f);
    EXPECT_EQ(guRootIcon, gasCircuit[3].root_icon);
    /* A letter no entry marks does nothing. */
    turn_with_keys({XK_Alt_L, XK_j});
    EXPECT_EQ(giCurrentCircuit, 3);
}

// Six steps of 40 ms make a Run of about 240 ms, and Escape goes down after about 60 ms, so the
// question comes while steps are still due. Cancel must yield all six steps, Ok at least one but
// fewer than six.
TEST_F(MainLoop, EscapeDuringRunAsksAndNoGoesOnYesStopsAfterTheStep) {
    logging_icon(0, "P");
    gStepSleepMs = 40;
    giPrefSteps = 6;
    for (const char *answer : {"Cancel", "Ok"}) {
        SCOPED_TRACE(answer);
        gLog.clear();
        vyrtest::gPasses = 0;
        // VyrCmdRun keeps this thread busy until the Run is over, so the answer to its dialog must
        // come from another one.
        std::thread user([&] {
            sleep_ms(60);
            hold(XK_Escape);
            unitptr box = dialog_with("Break execution", 1000);
            // The key is released before the box is checked, so a box that never came does not
            // leave Escape held down.
            release_all();
            ASSERT_NE(box, nullptr);
            until_viewable(box);
            click(box, answer);
        });
        VyrCmdRun(giPrefSteps);
        user.join();
        // Only entries equal to "P" are counted; "P:-51" and "P:-39" are different strings and
        // stay out.
        const long steps = std::count(gLog.begin(), gLog.end(), std::string("P"));
        if (std::string(answer) == "Cancel") {
            EXPECT_EQ(steps, 6);
        } else {
            EXPECT_LT(steps, 6);
            EXPECT_GE(steps, 1);
        }
        // Stopping a Run must not look like leaving the editor, and the units still get their
        // closing mode when the Run is cut short.
        EXPECT_EQ(giVyrExitFlag, 0);
        EXPECT_EQ(gLog.back(), "P:-39");
    }
    /* The next Run starts again from step 0. */
    gLog.clear();
    gStepSleepMs = 0;
    VyrCmdRun(giPrefSteps);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), std::string("P")), 6);
}

TEST_F(MainLoop, ControlSendsTheChosenModeOnceOkWithoutAModeSendsNothing) {
    logging_icon(0, "P");
    unitptr dialog = E_input_window(__LINE__, __FILE__, 0, "Control 115 -35 290 400 ", gpcControl, ROOT);
    ASSERT_NE(dialog, nullptr);
    // The same dialog serves both rounds. The round without a mode comes first, so nothing can be
    // left over from an earlier choice of INIT.
    for (bool with_init : {false, true}) {
        SCOPED_TRACE(with_init);
        gLog.clear();
        vyrtest::gPasses = 0;
        std::thread user([&] {
            // The dialog is opened by VyrCmdControl on the main thread, so the helper waits for it
            // before it clicks.
            until_viewable(dialog);
            if (with_init) click(dialog, "INIT");
            click(dialog, "Ok");
        });
        VyrCmdControl(dialog);
        user.join();
        EXPECT_EQ(std::count(gLog.begin(), gLog.end(), std::string("P:-7")), with_init ? 1 : 0)
            << joined();
        EXPECT_FALSE(rux_input_window_is_open(dialog));
    }
    remove_unit(dialog);
}

// A move takes two passes with the Move entry set: the first marks the selected icon, the second
// puts it into the buffer that is current by then. The texts begin with names whose meaning
// depends on the buffer, so the move has to write out the source's directories: "$LOAD_DIR/in"
// becomes "/data/zero/in".
TEST_F(MainLoop, MoveBegunInOneBufferEndsInAnotherCarryingItsDirectories) {
    unitptr icon = logging_icon(0, "M");
    unitptr dialog = input_window(0, "T: 0 0 300 100", " %40t %n %40t ", ROOT);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(vyr::set_text_of_field(dialog, 1, "$LOAD_DIR/in"));
    ASSERT_TRUE(vyr::set_text_of_field(dialog, 2, "$EXAMPLE_DIR/ex"));
    VyrIconRecord(icon)->creation_dialog = dialog;
    VyrRedefineLoadPath("/data/zero");
    VyrRedefineExamplePath("/examples/zero");
    VyrSelectIcon(icon);

    menu_pin(VYR_CMD_MOVE) = 1;
    VyrCommandPass(0);
    EXPECT_TRUE(VyrMovePending());
    EXPECT_FALSE(VyrAutoStartEnabled());
    // The entry is cleared by hand so that the next pass sees only the change of buffer. With Move
    // still set, that pass could also be taken for the second half of the move.
    menu_pin(VYR_CMD_MOVE) = 0;
    menu_pin(VYR_CMD_CIRCUIT) = 1; /* Alt-1 */
    VyrCommandPass(1);
    ASSERT_EQ(giCurrentCircuit, 1);
    EXPECT_TRUE(VyrMovePending());
    menu_pin(VYR_CMD_MOVE) = 1;
    VyrCommandPass(0);
    EXPECT_FALSE(VyrMovePending());
    EXPECT_EQ(icon->host, gasCircuit[1].root_icon);
    EXPECT_EQ(VyrUnitOfIcon(icon)->host, gasCircuit[1].root);
    EXPECT_STREQ(vyr::text_of_field(dialog, 1), "/data/zero/in");
    EXPECT_STREQ(vyr::text_of_field(dialog, 2), "/examples/zero/ex");
    /* the emptied source buffer loads from "." again */
    EXPECT_STREQ(gasCircuit[0].load_dir, ".");
    remove_unit(dialog);
}

TEST_F(MainLoop, MoveAndCopyRefusals) {
    // Flushed before descriptor 2 is redirected, so that text buffered earlier goes to the real
    // stderr and not into the file that is searched below.
    fflush(stderr);
    char path[] = "/tmp/vyr_copyXXXXXX";
    const int fd = mkstemp(path);
    const int saved = dup(2);
    dup2(fd, 2);
    menu_pin(VYR_CMD_MOVE) = 1;
    // The flag is set and cleared with bit operations, so the container's other flags keep their
    // values for the Copy part.
    VyrUnitOfIcon(gasCircuit[0].root_icon)->flags |= UNIT_EXPORTS_METHODS; /* a class container */
    // In batch mode the refusals are found as text on stderr, so no helper thread is needed to
    // answer a box.
    rux_set_batchmode(1);
    VyrCommandPass(0);
    EXPECT_FALSE(VyrMovePending());
    VyrUnitOfIcon(gasCircuit[0].root_icon)->flags &= ~UNIT_EXPORTS_METHODS;
    menu_pin(VYR_CMD_MOVE) = 0;

    /* Copy into a circuit that may not change forgets the source. */
    unitptr icon = logging_icon(0, "K");
    guSourceIconForCopy = icon;
    VyrMakeCircuitUnmodifyable(1);
    menu_pin(VYR_CMD_COPY) = 1;
    VyrCommandPass(0);
    // The messages must reach the file before descriptor 2 points to the old stderr again.
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string said_text(4096, '\0');
    // pread reads from offset 0 without moving the file position. fd and the redirected stderr
    // share one position, which stands at the end of the messages, so a plain read would find
    // nothing.
    said_text.resize(static_cast<size_t>(pread(fd, said_text.data(), said_text.size(), 0)));
    close(fd);
    unlink(path);
    rux_set_batchmode(0);
    EXPECT_NE(said_text.find(" No Move into or out from this container! \n       [is fixed set of methods] "),
              std::string::npos)
        << said_text;
    EXPECT_NE(said_text.find(" Destination is unmodifyable \n instance! [Copy cancelled] \n"),
              std::string::npos)
        << said_text;
    EXPECT_EQ(guSourceIconForCopy, nullptr);
}

// With an interval of 100 and a key sent after 1000 ms, about ten runs are due; the bounds 6 and
// 12 leave room for a slow machine. A loop that polled without sleeping would use close to a
// second of processor time, far above the 0.1 allowed.
TEST_F(MainLoop, IdleTasksRunWhileWaitingWithoutSpinning) {
    unitptr host = void_unit(0, 0, ROOT);
    while_idle(1, 100.0f, 0, nullptr, host);
    unitptr operand = void_unit(0, 0, host);
    rux_name_unit("I", operand);
    operand->exec = logging_exec;
    const int win = window(300, 300, 50, 50, "idle");
    sleep_ms(200);
    // Events from opening the window are removed first, so that only the helper's key can end the
    // wait.
    drain();
    std::thread user([&] {
        sleep_ms(1000);
        send(key(xw(win)));
    });
    rusage before{}, after{};
    // RUSAGE_THREAD counts the calling thread alone, so the helper's work does not add to the
    // result.
    getrusage(RUSAGE_THREAD, &before);
    VyrServeIdleTasksUntilInput();
    getrusage(RUSAGE_THREAD, &after);
    user.join();
    // The microsecond difference may be negative and is balanced by the seconds: from 0 s 980000
    // to 1 s 30000 gives 1 - 0.95 = 0.05.
    const double cpu = (after.ru_utime.tv_sec - before.ru_utime.tv_sec) +
                       (after.ru_utime.tv_usec - before.ru_utime.tv_usec) / 1e6 +
                       (after.ru_stime.tv_sec - before.ru_stime.tv_sec) +
                       (after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e6;
    const long runs = std::count(gLog.begin(), gLog.end(), std::string("I"));
    EXPECT_GE(runs, 6);
    EXPECT_LE(runs, 12);
    EXPECT_LT(cpu, 0.1);
    // The wait leaves the key in the queue, where the main loop can still read it as a command.
    EXPECT_EQ(rux_peek_event(), 1); /* it returned for the key */
    remove_unit(host);
}

// The queue runs from the last inner unit to the first and then takes the container itself, so A,
// B, D in C gives D, B, A, C.
TEST_F(MainLoop, AdaptQueueRunsBackwardsAndFollowsARedefinedPredecessor) {
    unitptr c = void_unit(0, 0, ROOT);
    rux_name_unit("C", c);
    c->adapt = logging_adapt;
    for (const char *n : {"A", "B", "D"}) {
        unitptr u = void_unit(0, 0, c);
        rux_name_unit(n, u);
        u->adapt = logging_adapt;
    }
    EXPECT_EQ(adapt_queue(c), 0);
    EXPECT_EQ(joined(), "adapt D adapt B adapt A adapt C");
    /* D's adapt sends the walk on from B's predecessor: B is passed over. */
    gLog.clear();
    // c->last is D, and its pred is B. Naming B as the predecessor makes the walk go on with the
    // unit before B, which is A. The lambda captures nothing, as it must to become a plain
    // function pointer.
    c->last->adapt = [](unitptr u) {
        gLog.push_back("adapt D");
        VyrRedefinePredecessor(u->pred);
        return 0;
    };
    adapt_queue(c);
    EXPECT_EQ(joined(), "adapt D adapt A adapt C");
    remove_unit(c);
}

TEST_F(MainLoop, RebuiltMenuKeepsItsHideToggleAndRow) {
    unitptr old_menu = guMenue;
    menu_pin(VYR_CMD_HIDE) = 1;
    // The menu is replaced by a new unit, so every global that refers to it has to follow:
    // guMenue, the icon and window of its row, and the entry in gaiIconWindows. old_menu is only
    // compared as an address afterwards.
    unitptr fresh = VyrUpdateMenue(guMenue, 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old_menu);
    EXPECT_EQ(guMenue, fresh);
    EXPECT_EQ(value(fresh, VYR_CMD_HIDE), 1.0f);
    EXPECT_EQ(gasIconWdw[VYR_MENU_ROW].icon, fresh);
    EXPECT_EQ(gasIconWdw[VYR_MENU_ROW].window, rux_find_window_from_u(fresh));
    EXPECT_EQ(gaiIconWindows[VYR_MENU_ROW], gasIconWdw[VYR_MENU_ROW].window);
    EXPECT_TRUE(rux_input_window_is_open(fresh));
}

TEST_F(MainLoop, SmallRoutines) {
    const std::pair<const char *, int> paths[] = {
        {"/a", 1}, {"  \t/a", 1}, {"a/b", 0}, {"", 0}, {" ~/a", 0}};
    // Blanks and tabs before the slash are skipped. A path with a leading tilde does not count as
    // absolute, nor does a null pointer.
    for (const auto &[p, absolute] : paths) EXPECT_EQ(is_absolute_path(p), absolute) << p;
    EXPECT_EQ(is_absolute_path(nullptr), 0);

    // Starts at 1 and leaves entry 0 alone. After the reset Hide must still be set, since it is a
    // lasting toggle, while the entries sampled below are back at 0.
    for (int k = 1; k < VYR_MENU_ENTRIES; ++k) menu_pin(k) = 1;
    ResetCommandButtons(guMenue);
    EXPECT_EQ(menu_pin(VYR_CMD_HIDE), 1.0f);
    for (int k : {1, 3, 7, 13, 19}) EXPECT_EQ(menu_pin(k), 0.0f) << k;
    ResetCommandButtons(nullptr);

    /* F1 toggles the help window. */
    guF1Window = E_input_window(__LINE__, __FILE__, 0, "Help 115 -35 100 240 ", " help %H ", ROOT);
    // The first call opens the window and the second closes it; the flag has to change together
    // with the window's real state.
    F1_function();
    EXPECT_EQ(giF1WindowIsClosed, 0);
    EXPECT_TRUE(rux_input_window_is_open(guF1Window));
    F1_function();
    EXPECT_EQ(giF1WindowIsClosed, 1);
    EXPECT_FALSE(rux_input_window_is_open(guF1Window));
    remove_unit(guF1Window);
    guF1Window = nullptr;
}

} // namespace
