/* The package "rux" and alert_box from scripted units: values set into the pins of another unit, a dialog's button pressed by label on the test's Xvfb, the window queue printed, and the alert box showing a text or the current error with its "%" kept literal. */
#include "../windows/events_fixture.h" /* GoogleTest before Xlib */

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "windows/dialogs/dialog_control.h"

namespace {

/* Scripted units in ROOT that import the packages; each run's result is
 * its OUT variable r, its exception the program's error variables. */
class ScriptRuns {
protected:
    // The fixed head declares r before the body, so r is out[0] and an OUT variable of the body
    // follows as out[1]. A unit that could not be made is returned as null and not recorded.
    unitptr script(const std::string &body) {
        std::string source = "#import rux\n#import error_handling\nOUT float r;\n" + body;
        unitptr u = prog_unit(0, 0, 0, 0, "....", source.data(), ROOT);
        if (u) made_.push_back(u);
        return u;
    }
    /* Runs the body once; r, and the exception it left (empty for none). */
    float run(const std::string &body) {
        // Cleared first, so that an empty type_ afterwards means this run threw nothing.
        type_.clear();
        text_.clear();
        unitptr u = script(body);
        EXPECT_NE(u, nullptr) << body;
        // A value no test expects, so the caller's comparison fails too.
        if (!u) return -999;
        prog_data *prog = rux_get_prog_data(u);
        exec_unit(u);
        if (prog->status == RUX_RC_THROWN) {
            // The two error getters take no program argument; the static variables must first be
            // bound to this program for them to read its error.
            set_static_var_pointers(prog);
            type_ = rux_prog_errtype();
            text_ = rux_prog_errtext();
        }
        // r is read after a throw as well; it then holds whatever the body had stored by that
        // point.
        return *static_cast<float *>(get_adr(u->out[0]->p[0]));
    }
    // Scripts find their target units by this name. A null unit passes through, so the test's
    // ASSERT can report it.
    unitptr named(unitptr u, const char *name) {
        if (u) {
            rux_name_unit(name, u);
            made_.push_back(u);
        }
        return u;
    }
    // Goes from the newest unit to the oldest and skips one whose self field no longer points back
    // at it. Clearing the list makes a second call harmless.
    void remove_made() {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            if (*it && (*it)->self == *it) remove_unit(*it);
        made_.clear();
    }
    // Field and pin count from 0. The value is read as one float, so this fits scalar pins only.
    static float in(unitptr u, int f, int p) { return *static_cast<float *>(get_adr(u->inp[f]->p[p])); }
    std::vector<unitptr> made_;
    std::string type_, text_;
};

class RuxInputs : public ruxtest::RuxTest, public ScriptRuns {
protected:
    // The units go while the base fixture is still up.
    void TearDown() override {
        remove_made();
        RuxTest::TearDown();
    }
};

TEST_F(RuxInputs, ValuesFillPinsFieldAfterFieldAndTheCountTellsWhetherAllWereFilled) {
    unitptr wide = named(primitive_unit(RUX_INP, 2, RUX_INP, 3, RUX_HOST, ROOT), "wide");
    unitptr tight = named(primitive_unit(RUX_INP, 2, RUX_INP, 1, RUX_HOST, ROOT), "tight");
    ASSERT_TRUE(wide && tight);
    // The result is the number of pins filled, plus 1 when pins remain behind the last one: three
    // values into the five pins of "wide" give 4, while the same three fill "tight" exactly and
    // give 3.
    EXPECT_EQ(run("EXEC: r = inp(\"wide\", 1, 2, 3);"), 4);
    EXPECT_EQ(type_, "");
    EXPECT_EQ(in(wide, 0, 0), 1);
    EXPECT_EQ(in(wide, 0, 1), 2);
    EXPECT_EQ(in(wide, 1, 0), 3);
    EXPECT_EQ(run("EXEC: r = inp(\"tight\", 1, 2, 3);"), 3) << "the last pin of the last field";
    EXPECT_EQ(in(tight, 1, 0), 3);
    // One number before the name is the field to start in, so 7 lands in field 1, pin 0.
    EXPECT_EQ(run("EXEC: r = inp(1, \"wide\", 7);"), 2);
    EXPECT_EQ(in(wide, 1, 0), 7);
    // With two numbers the pin comes before the field: pin 2 of field 1. It is the last pin, so
    // the result is 1 with nothing added.
    EXPECT_EQ(run("EXEC: r = inp(2, 1, \"wide\", 8);"), 1);
    EXPECT_EQ(in(wide, 1, 2), 8);
    EXPECT_EQ(run("float a[2] = {5, 6}; EXEC: r = inp(\"wide\", a, 9);"), 4)
        << "an array fills scalar pins one by one";
    EXPECT_EQ(in(wide, 0, 0), 5);
    EXPECT_EQ(in(wide, 0, 1), 6);
    EXPECT_EQ(in(wide, 1, 0), 9);
    EXPECT_EQ(run("EXEC: r = inp(\"\", 1);"), 0) << "an empty name";
    EXPECT_EQ(type_, "");
}

TEST_F(RuxInputs, ArraysGoIntoTypedTextAndDynamicPins) {
    unitptr v = named(primitive_unit(RUX_INP, 1, RUX_INP, RUX_FLOAT, 3, RUX_HOST, ROOT), "v");
    unitptr kinds = named(primitive_unit(RUX_INP, RUX_BYTE, 2, RUX_INT, 2, RUX_STRING, 20,
                                         RUX_SPECIAL, "F", RUX_HOST, ROOT),
                          "kinds");
    ASSERT_TRUE(v && kinds);
    // The whole array goes into one vector pin, which is also the last, so the count is 1 and not
    // 3.
    EXPECT_EQ(run("float a[3] = {1.5, 2, 3}; EXEC: r = inp(1, \"v\", a);"), 1);
    const auto *f = static_cast<const float *>(get_adr(v->inp[1]->p[0]));
    EXPECT_EQ(std::vector<float>(f, f + 3), (std::vector<float>{1.5f, 2, 3}));

    EXPECT_EQ(run("float b[2] = {300, 7}; float i[2] = {-2.7, 9}; float d[4] = {1, 2, 3, 4};\n"
                  "EXEC: r = inp(\"kinds\", b, i, \"hello\", d);"),
              4);
    EXPECT_EQ(type_, "") << text_;
    const auto *bytes = static_cast<const unsigned char *>(get_adr(kinds->inp[0]->p[0]));
    // Script arrays are float; for a byte pin only the low 8 bits remain, 300 - 256 = 44.
    EXPECT_EQ(bytes[0], 300 % 256);
    EXPECT_EQ(bytes[1], 7);
    const auto *ints = static_cast<const int32_t *>(get_adr(kinds->inp[0]->p[1]));
    // Conversion to int cuts towards zero: -2.7 becomes -2, where rounding down would give -3.
    EXPECT_EQ(ints[0], -2);
    EXPECT_EQ(ints[1], 9);
    EXPECT_STREQ(static_cast<const char *>(get_adr(kinds->inp[0]->p[2])), "hello");
    pin *dyn = kinds->inp[0]->p[3];
    ASSERT_EQ(rux_dim_of_dynarray_p(dyn), 4) << "resized to the array";
    const auto *record = static_cast<const dynarray_t *>(get_adr(dyn));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(static_cast<const float *>(record->data)[3], 4);
}

TEST_F(RuxInputs, RefusalsNameTheArgumentAndKeepWhatWasStored) {
    unitptr wide = named(primitive_unit(RUX_INP, 2, RUX_INP, 3, RUX_HOST, ROOT), "wide");
    unitptr v = named(primitive_unit(RUX_INP, 1, RUX_INP, RUX_FLOAT, 3, RUX_VOID, RUX_HOST, ROOT), "v");
    unitptr out = named(primitive_unit(RUX_OUT, 1, RUX_HOST, ROOT), "out");
    ASSERT_TRUE(wide && v && out);
    // The order of the rows matters. The fifth fills the five pins of "wide" with 1 to 5 before
    // the sixth value is refused, and the check after the loop relies on that 5.
    const struct {
        const char *body, *type, *text;
    } cases[] = {
        {"EXEC: r = inp(\"nobody\", 1);", "badarg:value",
         "arg #0 of inp(): cannot find unit of name \"nobody\"\n"},
        {"EXEC: r = inp(\"out\", 1);", "badop", "inp(): unit \"out\" has no input fields!\n"},
        {"EXEC: r = inp(5, \"wide\", 1);", "badarg:value",
         "arg #0 (=5) of inp(): unit \"wide\" has only 2 fields!\n"},
        {"EXEC: r = inp(-1, 0, \"wide\", 1);", "badarg:value",
         "arg #0 (=-1) of inp(): illegal negative pin index!\n"},
        {"EXEC: r = inp(\"wide\", 1, 2, 3, 4, 5, 6);", "badarg:type",
         "too many input arguments for unit \"wide\"\n"},
        {"float a[4] = {1, 2, 3, 4}; EXEC: r = inp(1, \"v\", a);", "badarg:array:dim",
         "arg #2 of inp(): dim mismatch (4 vs. 3) between array and inp_1 of unit \"v\"\n"},
        {"EXEC: r = inp(1, \"v\", 2);", "badarg:type",
         "arg #2 of inp(): wrong type (float) for pin 0 of inp_1 of unit \"v\"\n"},
        {"float a[3]; EXEC: r = inp(2, 1, \"wide\", a);", "badarg:type",
         "arg #3 of inp(): inp_1 of unit \"wide\" has not enough scalar pins to accomodate 3 float "
         "values!\n"},
        {"float a[2]; EXEC: r = inp(1, 1, \"v\", a);", "badarg:type",
         "arg #3 of inp(): wrong type for pin 1 of inp_1 of unit \"v\"\n"},
    };
    for (const auto &c : cases) {
        // The returned r is of no interest; run leaves the exception in type_ and text_.
        run(c.body);
        EXPECT_EQ(type_, c.type) << c.body;
        EXPECT_NE(text_.find(c.text), std::string::npos) << c.body << "\n" << text_;
    }
    // The later call with a three-element array starts at this very pin, the last one. It is
    // refused before its first element is stored, or the 5 would be gone.
    EXPECT_EQ(in(wide, 1, 2), 5) << "values stored before the refusal stay";
    clear_diag();
}

/* ---- dialogs on the test's Xvfb ---- */

class RuxDialogs : public ruxtest::EventsTest, public ScriptRuns {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        // The dialogs must really be mapped, since find_mapped accepts viewable windows only and
        // clicks need a target on the screen.
        giRuxHideWindows = 0;
        rux_setfont(giRuxWidgetFont);
    }
    void TearDown() override {
        remove_made();
        EventsTest::TearDown();
    }
    static window_t *rec(unitptr u) { return rux_window_record(u); }
    /* A mapped top-level window with that name, 0 when there is none. */
    Window find_mapped(const char *name) {
        // Looks only at direct children of the root window, so it relies on no window manager
        // putting frames around the dialogs.
        Window root = 0, parent = 0, *children = nullptr, found = 0;
        unsigned n = 0;
        XSync(probe(), False);
        if (!XQueryTree(probe(), DefaultRootWindow(probe()), &root, &parent, &children, &n)) return 0;
        for (unsigned i = 0; i < n && !found; ++i) {
            char *title = nullptr;
            XWindowAttributes a;
            if (XFetchName(probe(), children[i], &title) && title) {
                if (std::string(title) == name && XGetWindowAttributes(probe(), children[i], &a) &&
                    a.map_state == IsViewable)
                    found = children[i];
                // Xlib allocates each title, so it is freed in every round, whether it matched or
                // not.
                XFree(title);
            }
        }
        if (children) XFree(children);
        return found;
    }
    // y_up counts from the bottom edge of the window, as widget positions do, while X counts from
    // the top: in a window 100 high, 0 becomes row 99.
    void click(Window xw, int x, int y_up) {
        XWindowAttributes a;
        XGetWindowAttributes(probe(), xw, &a);
        int sx = 0, sy = 0;
        Window child = 0;
        // The test button event carries no position and acts where the pointer is. The point is
        // therefore turned into screen coordinates and the pointer moved there before the press.
        XTranslateCoordinates(probe(), xw, DefaultRootWindow(probe()), x, a.height - 1 - y_up, &sx,
                              &sy, &child);
        move_pointer(sx, sy);
        sleep_ms(100);
        XTestFakeButtonEvent(probe(), 1, True, 0);
        XSync(probe(), False);
        // Press and release are sent apart, which gives the dialog time to handle the press first.
        sleep_ms(150);
        XTestFakeButtonEvent(probe(), 1, False, 0);
        XSync(probe(), False);
    }
    /* The screen now, when RUX_SCREENSHOT_DIR names a folder. */
    void screenshot(const char *tag) {
        const char *dir = std::getenv("RUX_SCREENSHOT_DIR");
        if (dir == nullptr) return;
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string cmd = "import -display " + std::string(std::getenv("DISPLAY")) +
                                " -window root " + dir + "/" + info->name() + "_" + tag +
                                ".png 2>/dev/null";
        // A failed capture is reported but does not end the test.
        if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    }
    /* Answers the alert boxes shown while the body runs: each one's format
     * is kept, the screen taken, and its OK button clicked. */
    std::vector<std::string> alerts_during(const std::string &body) {
        // Shared between the answering task and this thread, hence atomic. The body blocks while
        // an alert is open, so the clicks have to come from a task running beside it.
        std::atomic<bool> done{false};
        std::vector<std::string> seen;
        auto answer = start([&] {
            while (!done) {
                const Window w = find_mapped("Alert:");
                if (w == 0) {
                    sleep_ms(20);
                    continue;
                }
                sleep_ms(300);
                // Takes the newest unit under ROOT for the alert box, so a body must not create
                // other units while an alert is open.
                unitptr box = ROOT->last;
                // The format is copied before the click, because the box goes away with it.
                seen.push_back(rec(box)->format);
                screenshot(std::to_string(seen.size()).c_str());
                const widget_t *ok = get_labelled_button("OK|Done", box);
                if (ok == nullptr) return false;
                click(rux_XWindow_of(rec(box)->window), (ok->x1 + ok->x2) / 2, (ok->y1 + ok->y2) / 2);
                // Waits up to 2 seconds (200 * 10 ms) for this window to vanish; otherwise the
                // next round could record the same alert twice. Comparing with w ends the wait as
                // well when another alert has already taken its place.
                for (int i = 0; i < 200 && find_mapped("Alert:") == w; ++i) sleep_ms(10);
            }
            return true;
        });
        testing::internal::CaptureStderr();
        run(body);
        testing::internal::GetCapturedStderr(); /* the alert's beep */
        // Must come before the wait below: the task loops until it sees this flag. The list is
        // returned only after that wait.
        done = true;
        EXPECT_TRUE(await(answer, "alert answers"));
        return seen;
    }
};

TEST_F(RuxDialogs, PressButtonPressesTheLabelledButtonAndTheScriptGoesOn) {
    unitptr dialog = named(input_window(0, "Press 10 10 400 100", "%b%lMode~A|Mode~B %c%l`Close", ROOT),
                           "dlg");
    unitptr plain = named(primitive_unit(RUX_INP, 1, RUX_HOST, ROOT), "plain");
    ASSERT_TRUE(dialog && plain);
    // k is set after the press, so its value shows that the script went on and still writes to its
    // own outputs. The unit is run directly, not through run, because both outputs are read.
    unitptr s = script("OUT float k;\nEXEC: r = press_button(\"Mode\", \"dlg\"); k = 5;");
    ASSERT_NE(s, nullptr) << diag();
    EXPECT_EQ(exec_unit(s), 0) << diag();
    EXPECT_EQ(*static_cast<float *>(get_adr(s->out[0]->p[0])), 1) << "the press result";
    EXPECT_EQ(*static_cast<float *>(get_adr(s->out[1]->p[0])), 5)
        << "the outputs are bound again after the press";
    EXPECT_EQ(*static_cast<float *>(get_adr(dialog->out[0]->p[0])), 1) << "Mode B now";
    rux_XSync0();
    sleep_ms(200);
    screenshot("pressed");
    unitptr missed = script("OUT float k;\nEXEC: r = press_button(\"Nothing\", \"dlg\"); k = 6;");
    ASSERT_NE(missed, nullptr) << diag();
    EXPECT_EQ(exec_unit(missed), 0) << diag();
    EXPECT_EQ(*static_cast<float *>(get_adr(missed->out[0]->p[0])), 0) << "no such button";
    EXPECT_EQ(*static_cast<float *>(get_adr(missed->out[1]->p[0])), 6)
        << "bound again after a press that failed";

    // An unknown name and a unit of the wrong kind raise the same type; only the text tells them
    // apart.
    const struct {
        const char *body, *text;
    } refusals[] = {
        {"EXEC: r = press_button(\"Mode\", \"nobody\");",
         "press_button(): arg #2: no unit of name \"nobody\"!\n"},
        {"EXEC: r = press_button(\"Mode\", \"plain\");",
         "press_button(): arg #2: unit \"plain\" is no input_window!\n"},
    };
    for (const auto &c : refusals) {
        run(c.body);
        EXPECT_EQ(type_, "badarg:value") << c.body;
        EXPECT_NE(text_.find(c.text), std::string::npos) << c.body << "\n" << text_;
    }
    /* empty texts, outside a run: reported, nothing pressed */
    char name[] = "dlg";
    // The call gets dims + 1, which keeps dims[0] as the slot before the first dimension. The
    // lengths start as 0 for the missing label and 4 for "dlg" with its terminator.
    int dims[3] = {0, 0, 4};
    void *no_label[2] = {nullptr, name}, *no_name[2] = {name, nullptr};
    EXPECT_EQ(prog_press_button(dims + 1, no_label), 0);
    // Swaps the lengths, so that now the name is the empty argument.
    dims[1] = 4;
    dims[2] = 0;
    EXPECT_EQ(prog_press_button(dims + 1, no_name), 0);
    EXPECT_NE(diag().find("press_button(): illegal NULL argument #1!"), std::string::npos) << diag();
    EXPECT_NE(diag().find("press_button(): illegal NULL argument #2!"), std::string::npos) << diag();
    EXPECT_EQ(*static_cast<float *>(get_adr(dialog->out[0]->p[0])), 1) << "still Mode B";
    clear_diag();
}

TEST_F(RuxDialogs, AlertBoxShowsATextOrTheCurrentErrorWithPercentKeptLiteral) {
    // The first box gets a text, the second, inside the catch, has no argument and shows the error
    // being handled. The doubled backslashes leave \n for the script to interpret.
    const std::vector<std::string> shown = alerts_during(
        "EXEC: alert_box(\"two\\nlines\");\n"
        "throw(\"badop:50%\", \"done 100%%\\nnext\"); catch (\"badop*\") { alert_box(); }");
    ASSERT_EQ(shown.size(), 2u) << type_ << text_;
    // The text becomes part of a window format: its line break turns into %n, and the button part
    // is appended.
    EXPECT_EQ(shown[0], "two%nlines %R%H ");
    const std::string composed = shown[1];
    // A "%" would start a format code, so it is doubled: 50% appears as 50%%. The rest is checked
    // in pieces, because the unit named in between is not fixed.
    EXPECT_EQ(composed.rfind("**** RUNTIME ERROR [RUX exception badop:50%%]:%n (from unit \"", 0), 0u)
        << composed;
    EXPECT_NE(composed.find("\")%n "), std::string::npos) << composed;
    // throw formats its text and makes 100% of 100%%; the box doubles the sign again and turns the
    // line break into %n, which gives three percent signs in a row.
    EXPECT_NE(composed.find("done 100%%%nnext"), std::string::npos) << composed;
    EXPECT_NE(composed.find("%n%0.5> %R%H "), std::string::npos) << composed;

    // No alert may appear here: a box left unanswered would hold up the run, and an answered one
    // would be in the list.
    EXPECT_TRUE(alerts_during("EXEC: alert_box();").empty()) << "no error type: nothing shown";
}

TEST_F(RuxDialogs, PrintWindowQueueListsTheOpenDialog) {
    unitptr dialog = named(input_window(0, "Queued 10 10 200 60", "%c%lClose", ROOT), "q");
    ASSERT_NE(dialog, nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run("EXEC: print_window_queue();");
    // Both streams are joined, so the check does not depend on which one takes the listing.
    const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(type_, "");
    // The queue shows the dialog by its unit name "q", not by its title "Queued".
    EXPECT_NE(printed.find("main client = \"q\""), std::string::npos) << printed;
}

} // namespace
