/* The dialog unit's exec and ctrl on a real server: the dialog runs on the test's main thread while a helper thread types and clicks through XTest. */
#include "dialog_loop_fixture.h" /* GoogleTest before Xlib */

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/graphics_lock.h"
#include "windows/dialogs/dialog_control.h"
#include "windows/widgets/widgets_internal.h"

namespace {

using namespace rux::dialogs;
using ruxtest::DialogLoop;
using ruxtest::gPasses;

// What callback_exec returns. An exec function receives only its unit, so the test sets this
// before it runs the dialog.
int gCallbackResult = 0;
int callback_exec(unitptr) { return gCallbackResult; }

// Two ways of refusing to open come first, then the control value that opens without staying. The
// pass counter must stay 0 to the end, which shows that none of the three calls entered the event
// loop.
TEST_F(DialogLoop, ModeMinusOneAndControlZeroNeverMapAndControlMinusOneDrawsAndReturns) {
    unitptr u = make("Hidden 10 10 300 80", "%20t %H %h");
    ASSERT_EQ(rec(u)->open, 0);
    set_in(u, 0, -1);
    EXPECT_EQ(exec_input_window(u), 0);
    // Input 0 goes back to 1, so that in the next call only the control value 0 can keep the
    // window unmapped.
    set_in(u, 0, 1);
    set_in(u, 1, 0);
    EXPECT_EQ(exec_input_window(u), 0);
    EXPECT_FALSE(mapped(u));
    EXPECT_EQ(gPasses.load(), 0);

    set_in(u, 1, -1);
    EXPECT_EQ(exec_input_window(u), 0); /* opens ("%H"), draws, returns at once */
    EXPECT_TRUE(mapped(u));
    EXPECT_EQ(gPasses.load(), 0);
    // The window opened by the call before is still there afterwards: asking the unit for it with
    // -50 gives the recorded window.
    EXPECT_EQ(ctrl_window_unit(-50, u), rec(u)->window);
}

TEST_F(DialogLoop, TypedTextAndReturnReachThePinWithoutAnOkButton) {
    unitptr u = make("Type 10 10 300 80", "%20t");
    ASSERT_TRUE(mapped(u));
    pointer_into(u);
    auto typist = start([&] {
        // Holds the keys back until the dialog waits for events. Keys sent earlier could arrive
        // before exec has started its loop.
        until_waiting();
        tap(XK_h);
        tap(XK_i);
        sleep_ms(100);
        // The format has no Ok button, so this key combination is what ends exec. Without it the
        // main thread would stay in the dialog.
        alt_return();
        return 0;
    });
    EXPECT_EQ(exec_input_window(u), 0);
    await(typist, "typist");
    EXPECT_EQ(out_text(u, 1), "hi");
}

TEST_F(DialogLoop, IdleLoopBlocksAndMakesOnePassPerEvent) {
    unitptr u = make("Idle 10 10 300 80", "%20t");
    pointer_into(u);
    // Both counts start at -1, a value no measurement gives, so a driver that never got to its
    // measurements cannot pass for one that counted 0.
    std::atomic<int> idle_passes{-1}, after_key{-1};
    auto driver = start([&] {
        until_waiting();
        // The baseline is taken once the loop waits, so passes made while the dialog started do
        // not count.
        const int before = gPasses.load();
        sleep_ms(500);
        idle_passes = gPasses.load() - before;
        tap(XK_a);
        sleep_ms(300);
        // Measured from the same baseline as the idle count, so it includes the idle passes: 0
        // while idle and 1 for the key make 1.
        after_key = gPasses.load() - before;
        alt_return();
        return 0;
    });
    EXPECT_EQ(exec_input_window(u), 0);
    await(driver, "driver");
    EXPECT_EQ(idle_passes.load(), 0);
    EXPECT_EQ(after_key.load(), 1);
    EXPECT_EQ(out_text(u, 1), "a");
}

TEST_F(DialogLoop, ModeFourEndsOnlyWhenThePointerLeaves) {
    unitptr u = make("Leave 10 10 300 80", "%b%lYes");
    set_in(u, 0, 4);
    pointer_into(u);
    std::atomic<bool> still_running{false};
    auto driver = start([&] {
        until_waiting();
        // Sampled before the pointer moves, to prove that the dialog did not end by itself. Tests
        // that read returned_ start the dialog with run(u); the others call exec_input_window
        // directly.
        still_running = !returned_;
        // The window is placed at 10 10 with a size of 300 by 80, so (600, 500) lies well outside
        // it.
        move_pointer(600, 500);
        return 0;
    });
    EXPECT_EQ(run(u), 0);
    await(driver, "driver");
    EXPECT_TRUE(still_running.load());
}

// The driver sends no Alt-Return: the dialog can end only through the second Escape and its "y".
// If "n" ended it too, kept would be false.
TEST_F(DialogLoop, EscapeInALargeChangedTextAsksAndOnlyYDiscards) {
    unitptr u = make("Notes 10 10 500 200", "%50:5t");
    pointer_into(u);
    std::atomic<bool> kept{false};
    auto driver = start([&] {
        until_waiting();
        tap(XK_x);
        sleep_ms(150);
        press_held(XK_Escape);
        sleep_ms(200);
        tap(XK_n); /* keeps the dialog */
        sleep_ms(200);
        kept = !returned_;
        press_held(XK_Escape);
        sleep_ms(200);
        tap(XK_y);
        return 0;
    });
    EXPECT_EQ(run(u), 0);
    await(driver, "driver");
    EXPECT_TRUE(kept.load());
}

/* Escape asks only in a large text whose text differs from its pin; the
 * answer "y" presses Cancel, any other key leaves it alone. */
TEST_F(DialogLoop, EscapeQuestionPressesCancelOnlyOnY) {
    struct Case {
        const char *format;
        bool type_first; /* change the text before Escape */
        bool asks;
    };
    const Case cases[] = {
        {"%50:5t %n %d%lCancel", true, true},   /* large and changed */
        {"%50:5t %n %d%lCancel", false, false}, /* large, unchanged */
        {"%20t %n %d%lCancel", true, false},    /* one line */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + (c.type_first ? " typed" : " untouched"));
        unitptr u = make("Esc 10 10 500 200", c.format);
        pointer_into(u);
        // find_end gives the oldest widget, here the text field, and newer steps to the one made
        // after it. "%n" makes no widget, so that is the Cancel button, which the next line
        // checks.
        const widget_t *cancel = find_end(rec(u)->widgets)->newer;
        ASSERT_EQ(cancel->type, 'd');
        float *pressed = static_cast<float *>(get_adr(value_pin(cancel, u)));
        std::atomic<bool> kept{false};
        std::atomic<float> cancel_while_asking{-1};
        auto driver = start([&] {
            until_waiting();
            if (c.type_first) tap(XK_x);
            sleep_ms(150);
            press_held(XK_Escape);
            sleep_ms(200);
            // Where no question is expected, the first Escape already ends the dialog. Any further
            // key would go to a window that is no longer being served.
            if (!c.asks) return 0;
            tap(XK_n);
            sleep_ms(200);
            kept = !returned_;
            // Read after "n" was answered and before the second Escape. At that moment the Cancel
            // pin must still be 0; only the later "y" may set it to 1.
            cancel_while_asking = *pressed;
            press_held(XK_Escape);
            sleep_ms(200);
            tap(XK_y);
            return 0;
        });
        EXPECT_EQ(run(u), 0);
        await(driver, "driver");
        // kept stays false in the cases that return early, so one comparison with asks serves all
        // three rows.
        EXPECT_EQ(kept.load(), c.asks);
        if (c.asks) {
            EXPECT_EQ(cancel_while_asking.load(), 0.0f);
        }
        EXPECT_EQ(*pressed, 1.0f); /* Cancel pressed when the dialog ended */
        // Each case makes its own dialog. The unit goes last because pressed points to a value of
        // its output pin.
        remove_unit(u);
    }
}

TEST_F(DialogLoop, ExitRequestReturnsMinus253WithTheOutputsWritten) {
    unitptr u = make("Quit 10 10 300 80", "%20t");
    pointer_into(u);
    auto driver = start([&] {
        until_waiting();
        tap(XK_q);
        sleep_ms(150);
        rux_set_exit_request();
        // The loop sleeps until an event comes, so the request alone would go unnoticed. Shift
        // wakes it without adding a character, and the text stays "q".
        tap(XK_Shift_L);
        return 0;
    });
    EXPECT_EQ(exec_input_window(u), -253);
    await(driver, "driver");
    EXPECT_EQ(out_text(u, 1), "q");
}

TEST_F(DialogLoop, CallbackThatThrowsEndsTheDialogWithItsCode) {
    unitptr u = make("Cb 10 10 300 80", "%b%lGo%!cb %20t");
    // The callback is an ordinary unit in the same host. The name given to it below is what "%!cb"
    // in the format refers to.
    unitptr cb = primitive_unit3(0, nullptr, 0, nullptr, host_);
    cb->exec = callback_exec;
    name_unit(cb, "cb");
    gCallbackResult = -252;
    const widget_t *button = find_end(rec(u)->widgets);
    ASSERT_EQ(button->type, 'b');
    int sx = 0, sy = 0;
    // Aims two pixels inside the right edge at half height: with y1 = 20 and y2 = 40 the click
    // lands at y = 30 of the window.
    screen_point(u, button->x2 - 2, (button->y1 + button->y2) / 2, &sx, &sy);
    move_pointer(sx, sy);
    auto clicker = start([&] {
        until_waiting();
        XTestFakeButtonEvent(probe(), 1, True, 0);
        XSync(probe(), False);
        sleep_ms(300);
        XTestFakeButtonEvent(probe(), 1, False, 0);
        XSync(probe(), False);
        return 0;
    });
    EXPECT_EQ(exec_input_window(u), -252);
    await(clicker, "clicker");
    // The press reached the pin although the callback's error ended the dialog.
    EXPECT_EQ(*static_cast<float *>(get_adr(value_pin(button, u))), 1.0f); /* the press */
}

/* A dialog without an Ok button ends once a button changed, and a caller
 * runs it again until it has what it wants; a click held for a while must
 * still step the button once, not once per run. */
TEST_F(DialogLoop, AHeldClickStepsAButtonOnceAcrossRepeatedRuns) {
    unitptr u = make("Steps 10 10 300 80", "%b%lA|B|C|D|E %20t");
    const widget_t *button = find_end(rec(u)->widgets);
    ASSERT_EQ(button->type, 'b');
    int sx = 0, sy = 0;
    screen_point(u, button->x2 - 2, (button->y1 + button->y2) / 2, &sx, &sy);
    move_pointer(sx, sy);
    std::atomic<bool> done{false};
    auto clicker = start([&] {
        until_waiting();
        XTestFakeButtonEvent(probe(), 1, True, 0);
        XSync(probe(), False);
        // The button stays down for half a second while the main thread starts the dialog again
        // and again. A step per run would carry the state from A beyond B.
        sleep_ms(500);
        XTestFakeButtonEvent(probe(), 1, False, 0);
        XSync(probe(), False);
        sleep_ms(300);
        // Set before the closing keys, so the run they end is the last one. The other way round,
        // the main loop could start one more run that nobody ends.
        done = true;
        alt_return();
        return 0;
    });
    // The limit of 200 runs stops the test if the helper never gets to set done.
    for (int run = 0; run < 200 && !done.load(); ++run) EXPECT_EQ(exec_input_window(u), 0);
    await(clicker, "clicker");
    EXPECT_EQ(button->state, 1);
}

TEST_F(DialogLoop, LoopOnASecondThreadKeepsTheGraphicsLock) {
    unitptr u = make("Thread 10 10 300 80", "%20t");
    pointer_into(u);
    std::atomic<int> nesting_in_wait{-1};
    auto runner = std::async(std::launch::async, [&] {
        // Taken once here, so the nesting must again be 1 when exec returns: a lower count would
        // mean that the loop gave the lock away, a higher one that it kept an extra hold.
        rux_get_graphics();
        const int rc = exec_input_window(u);
        nesting_in_wait = rux::graphics_lock_nesting_of_caller();
        rux_release_graphics();
        return rc;
    });
    // In this test the roles are swapped: the dialog runs on the helper thread and the main thread
    // types.
    until_waiting();
    EXPECT_EQ(rux::graphics_lock_waiters(), 0);
    tap(XK_z);
    sleep_ms(150);
    alt_return();
    EXPECT_EQ(await(runner, "runner"), 0);
    EXPECT_EQ(nesting_in_wait.load(), 1);
    EXPECT_EQ(out_text(u, 1), "z");
}

TEST_F(DialogLoop, PinsAndWidgetsExchangeTextsByCtrl) {
    unitptr u = make("Pins 10 10 300 80", "%20t %1:100:10:6i %b%lOff|On %h");
    window_t *r = rec(u);
    RuxOutStrCpy(u, 1, 0, "from pin");
    // Copies from pin to widget; T_SET_PINS further down goes the other way. Each direction starts
    // with a text the other side does not hold yet, so a call without effect would show.
    EXPECT_EQ(ctrl_window_unit(T_GET_PINS, u), 0);
    std::vector<char> text(64);
    widget_t *field = find_end(r->widgets);
    mktext(text.data(), 64, field->textstate);
    EXPECT_STREQ(text.data(), "from pin");
    std::string typed = "to pin";
    mktextwinstate(typed.data(), field->textstate);
    EXPECT_EQ(ctrl_window_unit(T_SET_PINS, u), 0);
    EXPECT_EQ(out_text(u, 1), "to pin");

    /* a two-setting button midway between off and on starts off */
    widget_t *button = r->widgets->type == 'b' ? r->widgets : r->widgets->older;
    ASSERT_EQ(button->type, 'b');
    float *value = static_cast<float *>(get_adr(value_pin(button, u)));
    *value = 0.5f;
    // Rewrites the pin with a whole setting: 0.5 becomes 0, while 0.75 below becomes 1.
    initialize_buttons(u);
    EXPECT_EQ(*value, 0.0f);
    *value = 0.75f;
    initialize_buttons(u);
    EXPECT_EQ(*value, 1.0f);
    EXPECT_EQ(rux_winfo_of_window_unit(u), r->winfo);
    EXPECT_EQ(rux_winfo_of_window_unit(host_), nullptr);
}

/* What a widget draws: a field's text without its outer blanks, a
 * button's current setting. */
std::string shown(const widget_t *w) {
    if (is_button(w->type)) return rux::widgets::button_text(w->label, w->state).text;
    std::vector<char> text(256);
    mktext(text.data(), 256, w->textstate);
    std::string s = text.data();
    const size_t a = s.find_first_not_of(' ');
    // For "  5 " the first and last non-blank are both at 2, which gives substr(2, 1) = "5". An
    // all-blank text must be caught first, because substr throws when its start lies past the end.
    return a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

TEST_F(DialogLoop, FieldsAndButtonsShowTheirValuesWhenCreatedAndWhenTheirPinsChange) {
    unitptr u = make("Shown 10 10 500 80",
                     " int: %0:2000000000:5i float: %1f text: %{hello%}%20t %0:2:1b%la|b|c %R");
    window_t *r = rec(u);
    // Going from the oldest widget along newer gives the order of the format, so w[0] to w[3] are
    // the int, float, text and button, and w[4] is the exit button.
    std::vector<widget_t *> w;
    for (widget_t *x = find_end(r->widgets); x; x = x->newer) w.push_back(x);
    ASSERT_EQ(w.size(), 5u);
    const std::vector<std::string> at_start = {"5", "1.", "hello", "b"};
    /* the displayed texts while the dialog runs, read by the driver */
    auto run_and_read = [&](std::vector<std::string> *seen) {
        pointer_into(u);
        auto driver = start([&] {
            until_waiting();
            // The driver fills seen while the dialog runs; the main thread looks at it only after
            // await, so the vector needs no lock.
            for (size_t k = 0; k < 4; ++k) seen->push_back(shown(w[k]));
            if (const char *dir = std::getenv("RUX_SCREENSHOT_DIR"))
                ruxtest::run_command("import -display " + std::string(std::getenv("DISPLAY")) +
                                     " -window " + std::to_string(rux_XWindow_of(r->window)) +
                                     " " + dir + "/input_window_values.png");
            alt_return();
            return 0;
        });
        const int rc = exec_input_window(u);
        await(driver, "driver");
        return rc;
    };
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(shown(w[k]), at_start[k]) << k;
    std::vector<std::string> seen;
    EXPECT_EQ(run_and_read(&seen), 0); /* no field is blank: Ok ends it */
    EXPECT_EQ(seen, at_start);
    // Number fields have a text output too: int is 1, float is 2 and the text field 3. The button
    // has none, so among the value pins it comes right after the two numbers, at index 2.
    EXPECT_EQ(out_text(u, 3), "hello");
    EXPECT_EQ(*static_cast<float *>(get_adr(u->out[0]->p[2])), 1.0f);

    /* values written to the pins alone are what the next run shows and
     * delivers; a value wider than its field is shown whole */
    *static_cast<float *>(get_adr(u->out[0]->p[0])) = 1000000000.0f;
    *static_cast<float *>(get_adr(u->out[0]->p[1])) = 2.5f;
    *static_cast<float *>(get_adr(u->out[0]->p[2])) = 2.0f;
    initialize_buttons(u);
    // run_and_read appends, so the four texts of the first run must go before the second.
    seen.clear();
    EXPECT_EQ(run_and_read(&seen), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"1000000000", "2.5", "hello", "c"}));
    // An exact comparison is right here: 1000000000 is 512 times 1953125, which a float holds
    // without rounding.
    EXPECT_EQ(*static_cast<float *>(get_adr(u->out[0]->p[0])), 1000000000.0f);
    EXPECT_EQ(*static_cast<float *>(get_adr(u->out[0]->p[1])), 2.5f);
    EXPECT_EQ(*static_cast<float *>(get_adr(u->out[0]->p[2])), 2.0f);
}

/* Ok on an erased field that may not stay blank keeps the dialog open
 * with the keys still going to that field and says why. */
TEST_F(DialogLoop, OkOnAFieldErasedBlankKeepsTheDialogAndTheFieldsCursor) {
    unitptr u = make("Blank 10 10 400 80", " %5i %n %[%0:1:0:10d %lCancel%d%lOk%]");
    window_t *r = rec(u);
    widget_t *field = find_end(r->widgets);
    ASSERT_EQ(field->type, 'i');
    EXPECT_EQ(shown(field), "5"); /* filled from its value, not blank */
    const widget_t *ok = labelled_button("Ok", r->widgets);
    ASSERT_NE(ok, nullptr);
    int ox = 0, oy = 0;
    screen_point(u, (ok->x1 + ok->x2) / 2, (ok->y1 + ok->y2) / 2, &ox, &oy);
    pointer_into(u);
    std::string erased;
    std::atomic<bool> kept{false};
    auto driver = start([&] {
        until_waiting();
        // Deleting in both directions empties the short field wherever the cursor stands in it.
        for (int k = 0; k < 4; ++k) tap(XK_Delete);
        for (int k = 0; k < 4; ++k) tap(XK_BackSpace);
        sleep_ms(200);
        erased = shown(field);
        move_pointer(ox, oy);
        XTestFakeButtonEvent(probe(), 1, True, 0);
        XSync(probe(), False);
        sleep_ms(150);
        XTestFakeButtonEvent(probe(), 1, False, 0);
        XSync(probe(), False);
        sleep_ms(400);
        kept = !returned_;
        // Typed without clicking the field again. The "7" can only arrive there if the refused Ok
        // left the cursor where it was.
        tap(XK_7); /* the cursor is still in the field */
        sleep_ms(200);
        alt_return();
        return 0;
    });
    // Drops messages from setting up the dialog, so the text found later comes from this run.
    clear_diag();
    EXPECT_EQ(run(u), 0);
    await(driver, "driver");
    const std::string said = diag();
    EXPECT_EQ(erased, "");
    EXPECT_TRUE(kept.load());
    EXPECT_NE(said.find("invalid input:\ninvalid entry\n"), std::string::npos) << said;
    EXPECT_EQ(shown(field), "7");
    EXPECT_EQ(*static_cast<float *>(get_adr(u->out[0]->p[0])), 7.0f);
}

} // namespace
