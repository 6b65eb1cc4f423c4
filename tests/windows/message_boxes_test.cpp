/* Message boxes on a real server: line counts and box sizes, the alert box answered through XTest, the choice box run by its caller and answered by a click, and the exception-catching unit. */
#include "events_fixture.h" /* GoogleTest before Xlib */

#include <atomic>
#include <string>

namespace {

// A text that is not empty has one line plus one for each "%n", while null and "" give 0. A "%%"
// pair is used up first: in "100%%n done" the n is then plain text, so 1, but in "50%%%nnext" the
// third percent sign is left to form a "%n", so 2.
TEST(BoxLines, CountLinesInFmtCountsLineBreaksNotEscapedOnes) {
    struct Case {
        const char *format;
        int lines;
    } cases[] = {
        {nullptr, 0},      {"", 0},           {"one line", 1},
        {"a%nb%nc", 3},    {"%n", 2},         {"100%%n done", 1}, /* "%%n" is text */
        {"50%%%nnext", 2}, {"%20t %n %R", 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CountLinesInFmt(c.format), c.lines) << (c.format ? c.format : "(null)");
}

class Boxes : public ruxtest::EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        // Must be cleared before a box is made, as the tests ask the X server whether the box
        // windows are viewable.
        giRuxHideWindows = 0;
        rux_setfont(giRuxWidgetFont); /* the current font sizes the boxes */
        // Remembered because one test changes the warp mode through rux_add_warping(); TearDown
        // puts it back so that the change does not reach later tests.
        warp_ = giRuxWarpMode;
    }
    void TearDown() override {
        giRuxWarpMode = warp_;
        // A test may already have removed a unit that is still listed here, as the choice box test
        // does. The check of self against the pointer keeps such a unit from being removed twice.
        for (unitptr u : made_)
            if (u && u->self == u) remove_unit(u);
        EventsTest::TearDown();
    }
    // Null is handed back but not stored, so the caller's ASSERT_NE can still report a box that
    // was not made.
    unitptr keep(unitptr u) {
        if (u) made_.push_back(u);
        return u;
    }
    static window_t *rec(unitptr u) { return rux_window_record(u); }
    // The expected positions and heights are multiples of this, so it has to be read after SetUp
    // has set the font.
    static int line_height() { return static_cast<int>(gfRuxCurrentFontDy + 4); }
    static float out_pin(unitptr u, int field, int p) {
        return *static_cast<float *>(get_adr(u->out[field]->p[p]));
    }
    bool mapped(Window xw) {
        // The sync and the query use the test's own connection, so this can run in an answering
        // thread while the main thread is inside a box. Window 0 gives false without a question to
        // the server.
        XSync(probe(), False);
        XWindowAttributes a;
        return xw && XGetWindowAttributes(probe(), xw, &a) && a.map_state == IsViewable;
    }
    /* A mapped top-level window with that name, 0 when there is none. */
    Window find_mapped(const char *name) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        Window found = 0;
        XSync(probe(), False);
        if (!XQueryTree(probe(), DefaultRootWindow(probe()), &root, &parent, &children, &n))
            return 0;
        // Looks at direct children of the root window alone, so a window put into a frame by a
        // window manager would not be found by its name.
        for (unsigned i = 0; i < n && !found; ++i) {
            char *title = nullptr;
            if (XFetchName(probe(), children[i], &title) && title) {
                if (std::string(title) == name && mapped(children[i])) found = children[i];
                XFree(title);
            }
        }
        if (children) XFree(children);
        return found;
    }
    /* A click at a point of a window, counted from its bottom-left corner. */
    void click(Window xw, int x, int y_up) {
        XWindowAttributes a;
        XGetWindowAttributes(probe(), xw, &a);
        int sx = 0, sy = 0;
        Window child = 0;
        // Widget coordinates count upwards and X counts downwards, hence height - 1 - y_up: in a
        // window 100 high, y_up 0 becomes row 99, the lowest one.
        XTranslateCoordinates(probe(), xw, DefaultRootWindow(probe()), x, a.height - 1 - y_up, &sx,
                              &sy, &child);
        move_pointer(sx, sy);
        sleep_ms(100);
        XTestFakeButtonEvent(probe(), 1, True, 0);
        // Without this sync the press could stay in the client's buffer during the pause and reach
        // the server together with the release.
        XSync(probe(), False);
        sleep_ms(150);
        XTestFakeButtonEvent(probe(), 1, False, 0);
        XSync(probe(), False);
    }
    void click_button(unitptr u, const char *label) {
        const widget_t *w = get_labelled_button(label, u);
        // A failed assertion leaves this helper but not the test or thread that called it; no
        // click is sent then.
        ASSERT_NE(w, nullptr) << label;
        click(rux_XWindow_of(rec(u)->window), (w->x1 + w->x2) / 2, (w->y1 + w->y2) / 2);
    }
    /* Whether the pointer is over a button of a dialog. */
    bool pointer_over(unitptr u, const char *label) {
        XSync(probe(), False);
        const widget_t *w = get_labelled_button(label, u);
        // A dialog without such a button gives the same answer as a pointer that is somewhere
        // else.
        if (w == nullptr) return false;
        const Window xw = rux_XWindow_of(rec(u)->window);
        Window root = 0, child = 0;
        int rx = 0, ry = 0, x = 0, y = 0;
        unsigned mask = 0;
        XQueryPointer(probe(), xw, &root, &child, &rx, &ry, &x, &y, &mask);
        XWindowAttributes a;
        XGetWindowAttributes(probe(), xw, &a);
        // XQueryPointer counts y from the top of the window, so it is turned over before the
        // comparison with the widget's limits, which belong to the button themselves.
        const int y_up = a.height - 1 - y;
        return x >= w->x1 && x <= w->x2 && y_up >= w->y1 && y_up <= w->y2;
    }
    std::vector<unitptr> made_;
    int warp_ = 0;
};

// The box is never executed here, so being mapped at the end is the work of rux_info_box() alone.
// With a line height of 20, the two lines of text give a height of 60 and a y of -260.
TEST_F(Boxes, InfoBoxIsMadeInRootTallEnoughForItsLinesAndNotRun) {
    const int lh = line_height();
    unitptr u = keep(rux_info_box("first line%nsecond line"));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(diag(), "");
    EXPECT_EQ(u->host, ROOT);
    EXPECT_TRUE(rux_is_input_window_unit(u));
    window_t *r = rec(u);
    EXPECT_STREQ(r->name, "Info:");
    EXPECT_EQ(r->x, 115);
    EXPECT_EQ(r->y, -200 - 3 * lh);
    EXPECT_EQ(r->height, 3 * lh); /* one "%n": three line heights */
    EXPECT_TRUE(mapped(rux_XWindow_of(r->window)));
}

TEST_F(Boxes, BoxesUseAtMost995CharactersOfTheirText) {
    const std::string text(2000, 'a');
    unitptr info = keep(rux_info_box(text.c_str()));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::string(rec(info)->format), std::string(995, 'a'));
    unitptr choice = keep(rux_choice_box2(text.c_str(), 0));
    ASSERT_NE(choice, nullptr);
    const std::string format = rec(choice)->format;
    EXPECT_EQ(format.find(std::string(996, 'a')), std::string::npos);
    // Position 0 for the last match means the format starts with the 995 characters and goes
    // straight on with " %[". The check before it rules out a longer run of the letter anywhere.
    EXPECT_EQ(format.rfind(std::string(995, 'a') + " %["), 0u);
    EXPECT_STREQ(rec(choice)->name, "Choose:");
    // The max keeps the box from a negative position on a low screen: with a line height of 20, a
    // screen of 768 gives 528 and one of 200 gives 0.
    EXPECT_EQ(rec(choice)->y, std::max(0, giRuxScreenDy - (2 * line_height() + 200)));
}

TEST_F(Boxes, AlertBoxBeepsWaitsForOkAndIsRemoved) {
    std::atomic<bool> seen{false};
    // rux_alert_box() does not return until it is answered, so the thread that clicks has to be
    // started first. It looks for the window for about 5 seconds and gives up with false.
    auto answer = start([&] {
        Window w = 0;
        for (int i = 0; i < 500 && !(w = find_mapped("Alert:")); ++i) sleep_ms(10);
        if (w == 0) return false;
        seen = true;
        sleep_ms(200);
        click_button(ROOT->last, "OK|Done"); /* the box is the newest unit of ROOT */
        return true;
    });
    // The caller never gets the box's unit, so its removal is shown by ROOT ending with the same
    // unit as before.
    const unitptr last_before = ROOT->last;
    testing::internal::CaptureStderr();
    const int rc = rux_alert_box("Disk full%nnothing written");
    const std::string err = testing::internal::GetCapturedStderr();
    // The thread uses local variables by reference, so it has to be waited for before the test
    // ends.
    EXPECT_TRUE(await(answer, "alert answer"));
    EXPECT_TRUE(seen.load());
    EXPECT_EQ(rc, 0);
    EXPECT_NE(err.find('\a'), std::string::npos);
    EXPECT_EQ(ROOT->last, last_before); /* the dialog is gone */
    EXPECT_EQ(find_mapped("Alert:"), 0u);
}

TEST_F(Boxes, ChoiceBoxIsOpenedAndReportsTheButtonClicked) {
    struct Case {
        const char *button;
        float cancel, ok;
    } cases[] = {{"Ok", 0, 1}, {"Cancel", 1, 0}};
    for (const Case &c : cases) {
        unitptr u = keep(rux_choice_box("Overwrite the file?"));
        ASSERT_NE(u, nullptr);
        window_t *r = rec(u);
        EXPECT_STREQ(r->name, "Choose:");
        EXPECT_TRUE(mapped(rux_XWindow_of(r->window))); /* opened at once, "%H" or not */
        // Started before exec_unit(), which blocks until the click arrives. The thread holds u by
        // reference and must be finished before the unit is removed.
        auto answer = start([&] {
            Window w = 0;
            for (int i = 0; i < 500 && !(w = find_mapped("Choose:")); ++i) sleep_ms(10);
            if (w == 0) return false;
            sleep_ms(200);
            click_button(u, c.button);
            return true;
        });
        exec_unit(u);
        EXPECT_TRUE(await(answer, "choice answer"));
        // Pin 0 of the first output field stands for Cancel and pin 1 for Ok. A click sets its own
        // pin to 1 and leaves the other at 0.
        EXPECT_EQ(out_pin(u, 0, 0), c.cancel) << c.button;
        EXPECT_EQ(out_pin(u, 0, 1), c.ok) << c.button;
        // Both rounds look for a window named "Choose:", so the first box has to be gone before
        // the second is searched for.
        remove_unit(u);
    }
}

TEST_F(Boxes, SecondChoiceBoxPutsThePointerOnCancelOnlyWhenOpened) {
    rux_add_warping(2);
    // Starts the pointer in a corner, away from the buttons. The box made with 0 must be checked
    // before the one made with 1, because the second moves the pointer.
    move_pointer(1, 1);
    unitptr quiet = keep(rux_choice_box2("Quit?", 0));
    ASSERT_NE(quiet, nullptr);
    EXPECT_TRUE(mapped(rux_XWindow_of(rec(quiet)->window))); /* shown at once */
    EXPECT_EQ(pointer_over(quiet, "Cancel"), false);
    unitptr shown = keep(rux_choice_box2("Quit?", 1));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(mapped(rux_XWindow_of(rec(shown)->window)));
    EXPECT_TRUE(pointer_over(shown, "Cancel"));
    EXPECT_NE(get_labelled_button("Ok", shown), nullptr);
}

class ExceptionUnit : public ruxtest::RuxTest {};

// A global, because exec is a plain function pointer and has no place for captured variables.
int gAfter = 0;
int throwing_exec(unitptr u) { return rux_throw("test:thrown", "thrown by %s", u->name); }
int counting_exec(unitptr) {
    ++gAfter;
    return 0;
}

// The order in which the units are made matters: the handler stands after the unit that throws and
// before the one that must still run. The host's run then returns 0, as if nothing had been
// thrown.
TEST_F(ExceptionUnit, CatchesSaysSoAndLetsTheRunGoOn) {
    unitptr host = void_unit(RUX_HOST, ROOT);
    unitptr thrower = primitive_unit(RUX_HOST, host);
    thrower->exec = throwing_exec;
    unitptr h = rux_exception_handler(host);
    ASSERT_NE(h, nullptr);
    unitptr after = primitive_unit(RUX_HOST, host);
    after->exec = counting_exec;
    EXPECT_EQ(h->host, host);
    EXPECT_EQ(h->ninp + h->nout, 0);
    EXPECT_TRUE(rux_is_exception_handler(h));
    gAfter = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(exec_unit(host), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Uff, caught the error!\n");
    // One call, from the unit behind the handler; the throwing unit does not count.
    EXPECT_EQ(gAfter, 1);
    testing::internal::CaptureStderr();
    thrower->exec = counting_exec; /* nothing thrown: the handler is passed over */
    EXPECT_EQ(exec_unit(host), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    remove_unit(host);
}

} // namespace
