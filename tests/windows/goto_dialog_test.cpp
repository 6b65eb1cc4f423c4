/* The goto dialog of text fields on a real server: asked directly and through Ctrl-G in a dialog's text, with a helper thread typing into it and pressing its buttons by accelerator. */
#include "dialog_loop_fixture.h" /* GoogleTest before Xlib */

#include <atomic>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "windows/dialogs/goto_dialog.h"
#include "windows/text/text_internal.h"

namespace {

using namespace rux::dialogs;

char *sentinel_hook(int *) { return nullptr; }

/* The requesting field's line and the search mode at every pass of the
 * goto dialog's loop. */
const textwinstate *gWatched = nullptr;
std::vector<std::pair<int, int>> gSeen;
void watch_pass(unitptr) {
    ruxtest::count_pass(nullptr);
    const std::pair<int, int> now{gWatched->cyt, giSearchMode};
    if (gSeen.empty() || gSeen.back() != now) gSeen.push_back(now);
}

class GotoDialog : public ruxtest::DialogLoop {
protected:
    void TearDown() override {
        remove_goto_dialog();
        rux_set_goto_function(nullptr);
        rux_enable_text_input();
        rux_search_mode(0);
        gWatched = nullptr;
        gSeen.clear();
        DialogLoop::TearDown();
    }
    /* Waits for the goto dialog's loop (passes beyond `after`) and puts
     * the pointer into its window, so keys reach it. */
    void into_goto(int after) {
        until_waiting(after + 1);
        ASSERT_NE(goto_dialog_unit(), nullptr);
        /* the dialog's loop holds the library's display: the test's own
         * connection finds the window */
        const Window xw = rux_XWindow_of(rec(goto_dialog_unit())->window);
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(probe(), xw, &a));
        int sx = 0, sy = 0;
        Window child = 0;
        XTranslateCoordinates(probe(), xw, DefaultRootWindow(probe()), 5, 5, &sx, &sy, &child);
        move_pointer(sx, sy);
    }
    /* mapped(), asked from a helper thread while a loop waits */
    bool shown_to_probe(unitptr u) {
        XWindowAttributes a;
        const Window xw = rux_XWindow_of(rec(u)->window);
        return xw && XGetWindowAttributes(probe(), xw, &a) && a.map_state == IsViewable;
    }
    void replace_text(KeySym digit) {
        ctrl(XK_l); /* marks and kills the whole text */
        tap(digit);
        sleep_ms(100);
    }
    /* One answer of the dialog, driven by `user` on a helper thread. */
    template <class F>
    std::pair<std::string, int> ask(int direction, F user) {
        const int before = ruxtest::gPasses.load();
        auto driver = start([&, before] {
            user(before);
            return 0;
        });
        char *text = gpGotoFunction(&direction);
        await(driver, "driver");
        std::pair<std::string, int> answer{text ? text : "(none)", direction};
        std::free(text);
        return answer;
    }
};

TEST_F(GotoDialog, AnswersSearchTextsLinesAndDone) {
    rux_disable_text_input(); /* the dialog takes typing all the same */
    const auto next = ask(5, [&](int before) {
        into_goto(before);
        tap(XK_a);
        tap(XK_b);
        sleep_ms(100);
        alt(XK_n);
    });
    EXPECT_EQ(next, (std::pair<std::string, int>{"ab", 1}));
    unitptr dialog = goto_dialog_unit();
    EXPECT_TRUE(mapped(dialog)); /* it stays open for the next step */
    EXPECT_EQ(rux_text_input_is_enabled(), 0);

    const auto previous = ask(5, [&](int before) {
        into_goto(before);
        alt(XK_p);
    });
    EXPECT_EQ(previous, (std::pair<std::string, int>{"ab", -1})); /* the text is kept */

    const auto line = ask(5, [&](int before) {
        into_goto(before);
        replace_text(XK_7);
        alt(XK_l);
    });
    EXPECT_EQ(line, (std::pair<std::string, int>{"(none)", 7}));

    const int bells = rux::text::giBellCount;
    const auto not_a_line = ask(5, [&](int before) {
        into_goto(before);
        replace_text(XK_x);
        alt(XK_l);
    });
    EXPECT_EQ(not_a_line, (std::pair<std::string, int>{"x", 5}));
    EXPECT_EQ(rux::text::giBellCount, bells + 1);

    const auto done = ask(5, [&](int before) {
        into_goto(before);
        alt(XK_d);
    });
    EXPECT_EQ(done, (std::pair<std::string, int>{"(none)", 0}));
    EXPECT_EQ(goto_dialog_unit(), dialog); /* made once */
    EXPECT_FALSE(mapped(dialog));
    EXPECT_EQ(rux_window_record(dialog)->name, std::string("Goto"));
}

TEST_F(GotoDialog, ControlGInATextRepeatsSearchesInSearchModeUntilDone) {
    unitptr u = make("Notes 10 250 420 120", "%40:4t");
    window_t *r = rec(u);
    widget_t *field = find_end(r->widgets);
    ASSERT_EQ(field->type, 't');
    std::string text = "alpha\nbeta\nalpha\ngamma";
    mktextwinstate(text.data(), field->textstate);
    ASSERT_EQ(set_text_field_focus(u, field->text_index), 1);
    gWatched = field->textstate;
    rux::dialogs::gLoopPassProbe = watch_pass;
    rux_set_goto_function(sentinel_hook);
    rux_disable_text_input();

    std::atomic<int> open_before_done{-1};
    auto user = start([&] {
        into_goto(0);
        ctrl(XK_g); /* in the dialog's own field: no second dialog */
        sleep_ms(100);
        tap(XK_a);
        tap(XK_l);
        tap(XK_p);
        tap(XK_h);
        tap(XK_a);
        sleep_ms(100);
        alt(XK_n);
        sleep_ms(400);
        alt(XK_p);
        sleep_ms(400);
        replace_text(XK_4);
        alt(XK_l);
        sleep_ms(400);
        open_before_done = shown_to_probe(goto_dialog_unit()) ? 1 : 0;
        alt(XK_d);
        return 0;
    });
    EXPECT_EQ(accept_char_in_field(7, r->widgets, r, u), field);
    await(user, "user");
    /* the field's line at each pass: the start, "alpha" below, "alpha"
     * above, line 4; the steps after the first in search mode */
    const std::vector<std::pair<int, int>> expected{{0, 0}, {2, 1}, {0, 1}, {3, 1}};
    EXPECT_EQ(gSeen, expected);
    EXPECT_EQ(open_before_done.load(), 1);
    EXPECT_FALSE(mapped(goto_dialog_unit()));
    EXPECT_EQ(giSearchMode, 0);
    EXPECT_EQ(rux_text_input_is_enabled(), 0);
    EXPECT_EQ(rux::text::gGotoHook, &sentinel_hook); /* the editor's hook is back */
}

TEST_F(GotoDialog, ARequesterWhoseGotoDialogClosedInItsWaitEndsAndTheDialogIsRenewed) {
    unitptr u = make("Req 10 250 300 80", "%20t");
    unitptr other = make("Other 10 400 300 80", "%20t");
    window_t *r = rec(u);
    /* a key handled in the requester's field makes it the requester */
    ASSERT_EQ(set_text_field_focus(u, find_end(r->widgets)->text_index), 1);
    accept_char_in_field('q', r->widgets, r, u);
    ask(0, [&](int before) {
        into_goto(before);
        tap(XK_k);
        sleep_ms(100);
        alt(XK_n);
    });
    unitptr dialog = goto_dialog_unit();
    ASSERT_NE(dialog, nullptr);
    rux_set_goto_function(gpGotoFunction);

    EXPECT_FALSE(goto_dialog_left(dialog, u)); /* still open */
    ctrl_window_unit(W_CLOSE, dialog);
    EXPECT_FALSE(goto_dialog_left(other, u));      /* not the goto dialog */
    EXPECT_FALSE(goto_dialog_left(dialog, other)); /* not its requester */
    EXPECT_TRUE(goto_dialog_left(dialog, u));
    EXPECT_EQ(rux::text::gGotoHook, nullptr);
    EXPECT_FALSE(goto_dialog_left(dialog, u)); /* the requester was cleared */

    /* marked for removal: the next use removes it and makes a new one,
     * whose field is empty again */
    const auto answer = ask(0, [&](int before) {
        into_goto(before);
        alt(XK_n);
    });
    EXPECT_EQ(answer, (std::pair<std::string, int>{"", 1}));
    EXPECT_TRUE(mapped(goto_dialog_unit()));
}

} // namespace
