/* The output_window unit on a real server: input fields per connector and text display, refresh by exec without waiting, waiting for an exit button pressed through XTest, mode -1, embedding in another dialog's area, and the saved state. */
#include "events_fixture.h" /* GoogleTest before Xlib */

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "stream_capture.h"
#include "windows/dialogs/dialog_control.h"

namespace {

using namespace rux::dialogs;

// Atomic because the waiting loop raises it in the test's thread while a helper thread reads it to
// learn that exec is really waiting.
std::atomic<int> gPasses{0};
void count_pass(unitptr) { ++gPasses; }

class OutputWindow : public ruxtest::EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        giRuxHideWindows = 0;
        // Set to zero before the probe is installed, so each test counts from its own start.
        gPasses = 0;
        gLoopPassProbe = count_pass;
    }
    void TearDown() override {
        // The probe is taken out first, so that no pass is counted while units and fixture are
        // being removed.
        gLoopPassProbe = nullptr;
        for (unitptr u : made_)
            if (u && u->self == u) remove_unit(u);
        EventsTest::TearDown();
    }
    unitptr make(const char *name, const char *format) {
        unitptr u = output_window(0, name, format, ROOT);
        if (u) made_.push_back(u);
        return u;
    }
    static window_t *rec(unitptr u) { return rux_window_record(u); }
    // Writes straight to the memory the pin refers to. The display does not follow until the unit
    // is executed.
    static void set_value(unitptr u, int field, int p, float v) {
        *static_cast<float *>(get_adr(u->inp[field]->p[p])) = v;
    }
    // The last two input fields are mode and control, whatever the format. For "%v %H" there are
    // three fields: the value in field 0, mode in 1 and control in 2.
    static void set_mode(unitptr u, float mode) { set_value(u, u->ninp - 2, 0, mode); }
    static std::vector<widget_t *> of_type(unitptr u, char type) {
        std::vector<widget_t *> out;
        // Starts at the oldest widget and follows newer, so index 0 is the first widget of that
        // type in the format. The tests rely on this order when they pick displays and buttons.
        for (widget_t *w = find_end(rec(u)->widgets); w; w = w->newer)
            if (w->type == type) out.push_back(w);
        return out;
    }
    static std::string shown(const widget_t *w) {
        char buffer[512] = "";
        mktext(buffer, sizeof buffer, w->textstate);
        return buffer;
    }
    static std::vector<std::string> field_types(unitptr u) {
        std::vector<std::string> out;
        for (int k = 0; k < u->ninp; ++k) {
            const field *f = u->inp[k];
            // The type is taken from the first pin and the pin count is added, so two float pins
            // in one field read "s2". Text fields stay "t" without a count.
            const char type = static_cast<char>(t_of_p(f->p[0]));
            out.push_back(type == 't' ? "t" : std::string(1, type) + std::to_string(f->np));
        }
        return out;
    }
    bool mapped(unitptr u) {
        // Uses the library's connection too, so it belongs in the main thread before or after
        // exec, not in a thread that runs while exec waits.
        rux_XSync0();
        XWindowAttributes a;
        const Window xw = rux_XWindow_of(rec(u)->window);
        return xw && XGetWindowAttributes(probe(), xw, &a) && a.map_state == IsViewable;
    }
    /* Called while exec waits: only the test's own connection is used. */
    void click_widget(unitptr u, const widget_t *w) {
        const Window xw = rux_XWindow_of(rec(u)->window);
        XWindowAttributes a;
        XGetWindowAttributes(probe(), xw, &a);
        int sx = 0, sy = 0;
        Window child = 0;
        // Aims at the middle of the widget. Widget y counts from the bottom: in a window 80 high,
        // a middle at 20 becomes row 59 from the top.
        XTranslateCoordinates(probe(), xw, DefaultRootWindow(probe()), (w->x1 + w->x2) / 2,
                              a.height - 1 - (w->y1 + w->y2) / 2, &sx, &sy, &child);
        move_pointer(sx, sy);
        sleep_ms(100);
        XTestFakeButtonEvent(probe(), 1, True, 0);
        XSync(probe(), False);
        sleep_ms(150);
        XTestFakeButtonEvent(probe(), 1, False, 0);
        XSync(probe(), False);
    }
    /* The dialog window as a PPM picture, when RUX_SCREENSHOT_DIR is set. */
    void screenshot(unitptr u, const std::string &file) {
        const char *dir = std::getenv("RUX_SCREENSHOT_DIR");
        // Taking a picture is optional: without the directory, or when the file cannot be opened,
        // the test goes on without a failure.
        if (dir == nullptr) return;
        rux_XSync0();
        const Window xw = rux_XWindow_of(rec(u)->window);
        XWindowAttributes a;
        XGetWindowAttributes(probe(), xw, &a);
        FILE *fp = std::fopen((std::string(dir) + "/" + file).c_str(), "wb");
        if (fp == nullptr) return;
        std::fprintf(fp, "P6 %d %d 255\n", a.width, a.height);
        // PPM stores its rows from the top down as three bytes a pixel, which is also how rgb_at()
        // is asked. A colour 0xFFA500 is written as 255, 165, 0.
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const unsigned long c = rgb_at(xw, x, y);
                const unsigned char rgb[3] = {static_cast<unsigned char>(c >> 16),
                                              static_cast<unsigned char>(c >> 8),
                                              static_cast<unsigned char>(c)};
                std::fwrite(rgb, 1, 3, fp);
            }
        std::fclose(fp);
    }
    std::vector<unitptr> made_;
};

// Fields come in a fixed order: one per connector, one per text display, then mode and control. In
// the first case two "%v" share a connector, so the list is s2, t, s1, s1. In the second, "%2<"
// moves on to connector 2, and the skipped connector 1 still gets a field with a single pin.
TEST_F(OutputWindow, InputFieldsFollowConnectorsAndTextDisplays) {
    struct Case {
        const char *format;
        std::vector<std::string> fields; /* type and pins ("t" a text) */
        std::vector<int> widths;         /* of the text displays        */
    } cases[] = {
        {"x: %v y: %5.1v %n note: %20t", {"s2", "t", "s1", "s1"}, {20}},
        {"%v %2<%f %f", {"s1", "s1", "s2", "s1", "s1"}, {}}, /* an empty connector: one pin */
        {"just text", {"s1", "s1", "s1"}, {}},               /* always one value field */
        {"%t %12:2t %v", {"s1", "t", "t", "s1", "s1"}, {10, 12}},
    };
    for (const Case &c : cases) {
        unitptr u = make(nullptr, c.format);
        ASSERT_NE(u, nullptr) << c.format;
        EXPECT_EQ(field_types(u), c.fields) << c.format;
        std::vector<int> widths;
        // A plain "%t" is expected to be 10 columns wide, while in "%12:2t" the first number sets
        // the width.
        for (const widget_t *w : of_type(u, '@')) widths.push_back(w->textstate->vcols);
        EXPECT_EQ(widths, c.widths) << c.format;
        EXPECT_EQ(u->nout, 0);
        EXPECT_EQ(std::string(u->name).rfind("output_window", 0), 0u);
        EXPECT_TRUE(rux_is_output_window_unit(u));
        EXPECT_FALSE(rux_is_input_window_unit(u));
        EXPECT_STREQ(rec(u)->name, "Output");
        EXPECT_EQ(rec(u)->input_mode, 0);
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(OutputWindow, ExecRefreshesTheDisplaysAndReturnsWithoutExitButton) {
    unitptr u = make("Show 20 400 300 100", "a: %v b: %8.2v %n %20t %n %20:3t%^");
    ASSERT_NE(u, nullptr);
    ASSERT_TRUE(mapped(u));
    set_value(u, 0, 0, 1.5f);
    set_value(u, 0, 1, -2.25f);
    // Fields 1 and 2 belong to the two text displays. Field 0 holds both values, as they share one
    // connector.
    RuxInpStrCpy(u, 1, 0, "first");
    RuxInpStrCpy(u, 2, 0, "one");
    EXPECT_EQ(exec_output_window(u), 0);
    EXPECT_EQ(gPasses.load(), 0); /* no waiting */
    const auto values = of_type(u, 'V');
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0]->value, 1.5f);
    EXPECT_EQ(values[1]->value, -2.25f);
    const auto texts = of_type(u, '@');
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(shown(texts[0]), "first");
    RuxInpStrCpy(u, 1, 0, "second");
    RuxInpStrCpy(u, 2, 0, "\ntwo");
    // The widgets found after the first exec are used again here, so a refresh has to change them
    // in place and not make new ones.
    exec_output_window(u);
    EXPECT_EQ(shown(texts[0]), "second");   /* replaced */
    EXPECT_EQ(shown(texts[1]), "one\ntwo"); /* a scrollbar after it: appended */
    screenshot(u, "output_window_refresh.ppm");
}

// Traces one unit through four settings. Mode 1 with the window closed does nothing, and neither
// does mode 0 with control 0, so the display still holds 0 although the pin is 3. Only with mode 0
// and control 1 does exec open the window and show the 3.
TEST_F(OutputWindow, ControlZeroAndAClosedWindowInAPositiveModeDoNothing) {
    unitptr u = make("Quiet 20 400 200 60", "%v %H");
    ASSERT_NE(u, nullptr);
    EXPECT_FALSE(mapped(u)); /* "%H": opened by exec */
    set_value(u, 0, 0, 3);
    set_mode(u, 1);
    EXPECT_EQ(exec_output_window(u), 0);
    EXPECT_FALSE(mapped(u));
    set_mode(u, 0);
    set_value(u, u->ninp - 1, 0, 0); /* control 0 */
    EXPECT_EQ(exec_output_window(u), 0);
    EXPECT_FALSE(mapped(u));
    EXPECT_EQ(of_type(u, 'V')[0]->value, 0.0f);
    set_value(u, u->ninp - 1, 0, 1);
    EXPECT_EQ(exec_output_window(u), 0);
    EXPECT_TRUE(mapped(u));
    EXPECT_EQ(of_type(u, 'V')[0]->value, 3.0f);

    unitptr plain = make("Plain 20 400 200 60", "%v %h");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(exec_output_window(plain), 0); /* no "%H": stays closed */
    EXPECT_FALSE(mapped(plain));
}

TEST_F(OutputWindow, ModeMinusOneRefreshesAndReturnsDespiteAnExitButton) {
    unitptr u = make("Once 20 400 200 60", "%v %X");
    ASSERT_NE(u, nullptr);
    set_value(u, 0, 0, 7);
    set_mode(u, -1);
    EXPECT_EQ(exec_output_window(u), 0);
    // No pass at all, in contrast to mode 2, which goes through the loop once before it returns.
    EXPECT_EQ(gPasses.load(), 0);
    EXPECT_EQ(of_type(u, 'V')[0]->value, 7.0f);
    EXPECT_TRUE(mapped(u)); /* the "X" closes only after a wait */
}

TEST_F(OutputWindow, AnExitButtonMakesExecWaitAndXClosesTheWindow) {
    struct Case {
        const char *format;
        char button;
        bool closes;
    } cases[] = {{"value %v %n %X", 'X', true}, {"value %v %n %R", 'R', false}};
    for (const Case &c : cases) {
        unitptr u = make("Wait 20 400 250 80", c.format);
        ASSERT_NE(u, nullptr);
        set_value(u, 0, 0, 42);
        gPasses = 0;
        // Looked up before the thread starts, so the thread does not walk the widget list while
        // exec is working on the dialog.
        const widget_t *button = of_type(u, c.button)[0];
        auto presser = start([&] {
            // Two passes are the proof that exec stays in its loop. After about 4 seconds the
            // thread clicks all the same, so that a loop that was not counted fails the test and
            // does not hang it; the result tells which case it was.
            for (int i = 0; i < 400 && gPasses.load() < 2; ++i) sleep_ms(10);
            sleep_ms(200);
            const bool waited = gPasses.load() >= 2;
            click_widget(u, button);
            return waited;
        });
        EXPECT_EQ(exec_output_window(u), 0);
        EXPECT_TRUE(await(presser, "presser"));
        EXPECT_EQ(of_type(u, 'V')[0]->value, 42.0f);
        // Both buttons end the wait, but "X" also closes the window while "R" leaves it open.
        EXPECT_EQ(mapped(u), !c.closes) << c.format;
        EXPECT_EQ(rec(u)->open, c.closes ? 0 : 1);
        release_all();
    }
}

TEST_F(OutputWindow, ReturnPressesTheDefaultExitButtonAndEndsTheRun) {
    unitptr u = make("Return 20 400 250 80", "value %v %n %R");
    ASSERT_NE(u, nullptr);
    const widget_t *exit = of_type(u, 'R')[0];
    ASSERT_STREQ(exit->label, "OK|Done");
    gPasses = 0;
    auto typist = start([&] {
        for (int i = 0; i < 400 && gPasses.load() < 2; ++i) sleep_ms(10);
        sleep_ms(200);
        int sx = 0, sy = 0;
        Window child = 0;
        // The point (5, 5) is counted from the window's top-left corner. The pointer is brought
        // inside the window before the keys are pressed.
        XTranslateCoordinates(probe(), rux_XWindow_of(rec(u)->window), DefaultRootWindow(probe()),
                              5, 5, &sx, &sy, &child);
        move_pointer(sx, sy);
        sleep_ms(100);
        hold(XK_Alt_L); /* the editor's Return command */
        hold(XK_Return);
        sleep_ms(300);
        release_all();
        return 0;
    });
    EXPECT_EQ(exec_output_window(u), 0);
    await(typist, "typist");
    EXPECT_EQ(exit->state, 1); /* pressed by the key */
    release_all();
}

TEST_F(OutputWindow, ModeTwoReturnsAtOnceWithThePointerOutside) {
    unitptr u = make("Away 20 400 250 80", "value %v %n %X");
    ASSERT_NE(u, nullptr);
    move_pointer(1000, 10); /* far from the window */
    set_value(u, 0, 0, 5);
    set_mode(u, 2);
    EXPECT_EQ(exec_output_window(u), 0);
    EXPECT_EQ(of_type(u, 'V')[0]->value, 5.0f); /* refreshed first */
    EXPECT_TRUE(mapped(u));                     /* not closed by the "X" */
    // The position of the pointer is looked at within the loop, so one pass is made even though
    // there is nothing to wait for.
    EXPECT_EQ(gPasses.load(), 1);
}

TEST_F(OutputWindow, SourcePositionIsRecordedBeforeMaking) {
    unitptr u = E_output_window(77, "panel.c", 0, "Cited", "%v", ROOT);
    ASSERT_NE(u, nullptr);
    // Added by hand, because this unit does not come from make() and TearDown would not know about
    // it.
    made_.push_back(u);
    EXPECT_EQ(ERROR_LINE, 77);
    EXPECT_STREQ(ERROR_FILE, "panel.c");
    EXPECT_STREQ(rec(u)->name, "Cited");
}

TEST_F(OutputWindow, ADialogWithoutButtonsIsDrawnIntoANamedArea) {
    const int top = open_window(10, 300, 300, 200, "host");
    ASSERT_GE(top, 0);
    const int sub = rux_create_subwindow(RUX_CMAP_WINDOW, "test", 10, 10, 200, 120, top, -1);
    ASSERT_GE(sub, 0);
    // The name given here is the link: a dialog made later under "Panel" is drawn into this area
    // if it has no buttons.
    rux_register_subwindow(sub, 1, RUX_CMAP_WINDOW, 10, 10, 200, 120, "Panel", ROOT);
    unitptr inside = make("Panel", "level %v");
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(rec(inside)->is_subwindow, 1);
    EXPECT_EQ(rec(inside)->window, sub);
    EXPECT_EQ(rux_find_main_window_client(sub), inside);
    set_value(inside, 0, 0, 0.5f);
    EXPECT_EQ(exec_output_window(inside), 0);
    EXPECT_EQ(of_type(inside, 'V')[0]->value, 0.5f);

    // Same name, but the exit button rules out the shared area, so the name alone does not decide.
    unitptr own = make("Panel", "level %v %R"); /* a button: a window of its own */
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(rec(own)->is_subwindow, 0);
    EXPECT_NE(rec(own)->window, sub);
    // The units go first, because one of them is drawn into a subwindow of the window closed last.
    remove_unit(inside);
    remove_unit(own);
    close_window(top);
}

TEST_F(OutputWindow, SavedStateBringsBackValuesAndPosition) {
    unitptr u = make("Kept 30 420 220 70", "%v %v");
    ASSERT_NE(u, nullptr);
    set_value(u, 0, 0, 1.25f);
    set_value(u, 0, 1, -4);
    const std::string saved = ruxtest::written_by([&](FILE *fp) { save_output_window(fp, u); });
    EXPECT_EQ(rec(u)->width, 220); /* set back after writing */
    // Values and position are changed on purpose, so that finding 1.25, -4 and x 30 again can come
    // from nothing but the saved text.
    set_value(u, 0, 0, 0);
    set_value(u, 0, 1, 0);
    rec(u)->x = 0;
    // The stream reads directly from the string's memory, so the string has to live until
    // fclose(). The cast only satisfies the signature; the mode is "r".
    FILE *fp = fmemopen(const_cast<char *>(saved.data()), saved.size(), "r");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(load_output_window(fp, u), 0);
    std::fclose(fp);
    EXPECT_EQ(*static_cast<float *>(get_adr(u->inp[0]->p[0])), 1.25f);
    EXPECT_EQ(*static_cast<float *>(get_adr(u->inp[0]->p[1])), -4.0f);
    // The display has the value as well, without another exec: loading refreshes the widgets too.
    EXPECT_EQ(of_type(u, 'V')[1]->value, -4.0f);
    EXPECT_EQ(rec(u)->x, 30);
    EXPECT_EQ(diag(), "");
}

} // namespace
