/* Query dialogs run modally on a real server while a helper thread clicks and types through XTest: Ok and Cancel results, restored values, the discard question, change detection, the command menu's layouts and the file dialog walking into a directory. */
#include "windows/events_fixture.h" /* GoogleTest before Xlib */

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>

#include "editor.h"
#include "file_fixtures.h"
#include "windows/dialogs/dialog_control.h"

namespace {

/* Passes of the dialog loops, to act only once a loop waits for input. */
std::atomic<int> gPasses{0};
// Runs on the thread that is inside a dialog loop while settle() reads the count from the driver
// thread, hence the atomic.
void count_pass(unitptr) { ++gPasses; }

// The tests depend on the order of these fields: the toggle is value 0 of out[0] and the Name text
// is read from out[2]. The backquote in a label is left out when a button is looked up, so `Ok is
// found as "Ok".
constexpr const char *kQuery =
    " Flag: %b%lOff|On %n Count: %5i %n Name: %20t %n %[%0:1:0:10d%l`Cancel%d%l`Ok%]%H ";

// Each dialog test uses two threads. The test thread blocks in the modal call, so the driver that
// clicks and types has to be started before that call, and it is awaited before the unit is
// removed because its lambda still refers to the unit.
class QueryDialogs : public ruxtest::EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        // Cleared before the probe is installed, so that settle() waits for a pass of this test's
        // loop and not for a count left by the test before.
        gPasses = 0;
        rux::dialogs::gLoopPassProbe = count_pass;
        /* Dialogs stay where they open: no window follows the pointer. */
        warping_ = rux_del_warping(1 | 2 | 4 | 8);
        alarm(90); /* a dialog that never ends fails the test instead of hanging it */
    }
    void TearDown() override {
        // The pending alarm has to go, or its signal would end the process during a later test.
        alarm(0);
        rux::dialogs::gLoopPassProbe = nullptr;
        rux_add_warping(warping_);
        // Reset here and not in the test that turns it on, so that the setting does not outlive a
        // test that stops early.
        VyrConfirmCancel(0);
        EventsTest::TearDown();
    }
    int warping_ = 0;
    // Returns a reference, so tests can also write the value. Numbers of all fields lie together
    // in out[0], with v counting them in format order: in kQuery the toggle is 0.
    static float &value(unitptr u, int v) {
        return *static_cast<float *>(get_adr(u->out[0]->p[v]));
    }
    // Here the index picks the output node and not a pin: each text has a node of its own, whose
    // first pin holds the characters.
    static std::string text(unitptr u, int t) {
        return static_cast<const char *>(get_adr(u->out[t]->p[0]));
    }
    // The open flag in the record is only the editor's view. The X server is asked as well,
    // because a click can land only once the window and its ancestors are mapped.
    bool viewable(unitptr u) {
        window_t *r = rux_window_record(u);
        if (!r || !r->open) return false;
        XWindowAttributes a;
        const Window xw = rux_XWindow_of(r->window);
        return xw && XGetWindowAttributes(probe(), xw, &a) && a.map_state == IsViewable;
    }
    // Polls for about 5 s (500 times 10 ms) and then goes on either way, without reporting a
    // window that did not come.
    void until_viewable(unitptr u) {
        for (int i = 0; i < 500 && !viewable(u); ++i) sleep_ms(10);
        settle();
    }
    /* Waits until a loop has run and made no pass for a while: it waits. */
    static void settle() {
        // Waits up to 5 s for the first pass. The count is not cleared between two dialogs of one
        // test, so for the second one this ends at once and the quiet check below does the
        // waiting.
        for (int i = 0; i < 500 && gPasses.load() == 0; ++i) sleep_ms(10);
        // No count equals -1, so at least one pause of 150 ms is made. With counts 7, 9, 9 the
        // loop stores 7, sees 9, stores it, sees 9 again and stops. A loop that never rests is
        // left after 30 rounds, about 4.5 s.
        int last = -1;
        for (int i = 0; i < 30 && gPasses.load() != last; ++i) {
            last = gPasses.load();
            sleep_ms(150);
        }
    }
    /* Clicks the middle of a widget of the dialog. */
    void click(unitptr u, const widget_t *w) {
        // The assertion returns from this helper only; the driver that called it carries on with
        // its next step.
        ASSERT_NE(w, nullptr);
        settle();
        const Window xw = rux_XWindow_of(rux_window_record(u)->window);
        XWindowAttributes a;
        XGetWindowAttributes(probe(), xw, &a);
        int sx = 0, sy = 0;
        Window child = 0;
        // Widget coordinates count y upwards from the bottom of the window, X counts downwards
        // from the top. In a window 200 high, a widget from y 20 to 40 has its middle at 30, which
        // becomes 200 - 1 - 30 = 169.
        XTranslateCoordinates(probe(), xw, DefaultRootWindow(probe()), (w->x1 + w->x2) / 2,
                              a.height - 1 - (w->y1 + w->y2) / 2, &sx, &sy, &child);
        XTestFakeMotionEvent(probe(), -1, sx, sy, 0);
        XSync(probe(), False);
        // The pauses here and below let the dialog take in the motion before the press, and the
        // press before the release.
        sleep_ms(100);
        XTestFakeButtonEvent(probe(), 1, True, 0);
        XSync(probe(), False);
        sleep_ms(120);
        XTestFakeButtonEvent(probe(), 1, False, 0);
        XSync(probe(), False);
        sleep_ms(200);
    }
    void click(unitptr u, const char *label) { click(u, get_labelled_button(label, u)); }
    /* Clicks the dialog's toggle until it shows the change: a click that
     * meets the window while it still settles is tried again. */
    void flip(unitptr u) {
        const widget_t *w = widget(u, 'b');
        ASSERT_NE(w, nullptr);
        const float before = w->value;
        // Comparing with the value from before the first click keeps a retry from undoing a click
        // that did arrive: the loop ends as soon as the value differs.
        for (int attempt = 0; attempt < 5 && w->value == before; ++attempt) {
            click(u, w);
            /* a loaded machine may take seconds to deliver the click: a
             * retry too soon would toggle twice */
            for (int i = 0; i < 600 && w->value == before; ++i) sleep_ms(10);
            settle();
        }
    }
    /* The n-th widget of a letter, in format order. */
    static const widget_t *widget(unitptr u, char letter, int n = 0) {
        // Walks from the oldest widget to the newest. n is lowered only when the letter matches,
        // so it counts matches and not widgets: widget(u, 't', 1) passes the first text field and
        // returns the second. Without a match the result is null, which click() and flip() assert
        // against.
        for (const widget_t *w = find_end(rux_window_record(u)->widgets); w; w = w->newer)
            if (w->type == letter && n-- == 0) return w;
        return nullptr;
    }
    // The keys go to whatever field has the input, so callers click the field first. No modifier
    // is pressed, so the text may hold only characters that their keys give unshifted, as "abc"
    // and "sub/" do.
    void type(const std::string &s) {
        for (char c : s) {
            const KeySym sym = c == '/' ? XK_slash : static_cast<KeySym>(c);
            XTestFakeKeyEvent(probe(), code(sym), True, 0);
            XTestFakeKeyEvent(probe(), code(sym), False, 0);
        }
        XSync(probe(), False);
        sleep_ms(150);
    }
    static std::string mktext_of(const widget_t *w) {
        char buffer[4096];
        mktext(buffer, sizeof buffer, w->textstate);
        return buffer;
    }
    unitptr query() {
        unitptr u = makeQueryWdw("Query", kQuery);
        EXPECT_NE(u, nullptr);
        return u;
    }
    /* The dialog whose format holds a text, once it is made. */
    static unitptr dialog_with(const char *text, int tries = 500) {
        for (int i = 0; i < tries; ++i) {
            // Looks at the direct children of ROOT only, and asks only input windows for a format.
            // With tries = 1 this is a single look, which tests use to check that a dialog is
            // gone.
            for (unitptr u = ROOT->first; u; u = u->succ) {
                const char *f = rux_is_input_window_unit(u) ? input_wdw_fmt(u) : nullptr;
                if (f && std::strstr(f, text)) return u;
            }
            sleep_ms(10);
        }
        return nullptr;
    }
    static unitptr discard_question() { return dialog_with("Really discard changes?"); }
};

TEST_F(QueryDialogs, OkWithoutChangesIsMinusOne) {
    unitptr u = query();
    auto driver = start([&] {
        until_viewable(u);
        click(u, "Ok");
        return 0;
    });
    EXPECT_EQ(QueryLoop(u), -1);
    await(driver, "driver");
    EXPECT_FALSE(rux_input_window_is_open(u));
    remove_unit(u);
}

TEST_F(QueryDialogs, OkAfterAChangeIsOneAndCancelBringsTheOldValuesBack) {
    unitptr u = query();
    auto driver = start([&] {
        until_viewable(u);
        flip(u);
        click(u, "Ok");
        return 0;
    });
    EXPECT_EQ(QueryLoop(u), 1);
    await(driver, "driver");
    EXPECT_EQ(value(u, 0), 1);

    // The flag is 1 when this round starts. The flip makes it 0, so reading 1 afterwards shows
    // that Cancel restored it to the state of the last Ok, not to the one at creation.
    auto canceller = start([&] {
        until_viewable(u);
        flip(u);
        click(u, widget(u, 't'));
        type("abc");
        click(u, "Cancel");
        return 0;
    });
    EXPECT_EQ(QueryLoop(u), 0);
    await(canceller, "canceller");
    EXPECT_EQ(value(u, 0), 1);
    EXPECT_EQ(text(u, 2), "");
    remove_unit(u);
}

TEST_F(QueryDialogs, CancelWithCloseModeMinusOneKeepsTheChanges) {
    unitptr u = query();
    auto driver = start([&] {
        until_viewable(u);
        flip(u);
        click(u, "Cancel");
        return 0;
    });
    // With -1 the result of Cancel is still 0, but the dialog stays open and keeps the flipped
    // flag, so remove_unit() below takes an open window.
    EXPECT_EQ(QueryLoop1(u, -1), 0);
    await(driver, "driver");
    EXPECT_EQ(value(u, 0), 1);
    EXPECT_TRUE(rux_input_window_is_open(u));
    remove_unit(u);
}

TEST_F(QueryDialogs, ConfirmedCancelAsksBeforeDiscarding) {
    VyrConfirmCancel(1);
    unitptr u = query();
    auto driver = start([&] {
        until_viewable(u);
        flip(u);
        click(u, "Cancel");
        // The driver's result tells which step failed: 1 when the first question did not appear, 2
        // when the second did not.
        unitptr ask = discard_question();
        if (!ask) return 1;
        until_viewable(ask);
        click(ask, "No");
        until_viewable(u);
        // Answering No leaves the flipped flag in place, so there is still something to discard
        // and the second Cancel has to ask again.
        click(u, "Cancel");
        ask = discard_question();
        if (!ask) return 2;
        until_viewable(ask);
        click(ask, "Yes");
        return 0;
    });
    EXPECT_EQ(QueryLoop(u), 0);
    EXPECT_EQ(await(driver, "driver"), 0);
    EXPECT_EQ(value(u, 0), 0);
    EXPECT_EQ(dialog_with("Really discard changes?", 1), nullptr);
    remove_unit(u);
}

TEST_F(QueryDialogs, WritingOverAnExistingFileAsksFirst) {
    ruxtest::TempDir dir;
    const std::string target = dir.write("t", "old\n");
    // Cancel has to come first: it must leave "old" in the file, which the Ok round then replaces.
    for (const char *answer : {"Cancel", "Ok"}) {
        auto driver = start([&] {
            unitptr box = dialog_with("overwrite existing file");
            if (!box) return 1;
            until_viewable(box);
            click(box, answer);
            return 0;
        });
        // Blocks in the question box until the driver answers it; a null result means that the
        // file was not opened.
        FILE *fp = OpenFile(target.c_str(), nullptr, "w");
        EXPECT_EQ(await(driver, "driver"), 0);
        if (std::string(answer) == "Cancel") {
            EXPECT_EQ(fp, nullptr);
            EXPECT_EQ(ruxtest::read_file(target), "old\n");
        } else {
            ASSERT_NE(fp, nullptr);
            std::fputs("new\n", fp);
            // The content is read back only after the close, since the written text may still be
            // in the stream's buffer before.
            EXPECT_EQ(VyrCloseFile(fp, "w"), 0);
            EXPECT_EQ(ruxtest::read_file(target), "new\n");
        }
        EXPECT_EQ(dialog_with("overwrite existing file", 1), nullptr);
    }
    FILE *fp = OpenFile(target.c_str(), nullptr, "W"); /* no question */
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(VyrCloseFile(fp, "W"), 0);
}

TEST_F(QueryDialogs, ListTextsCountAsChangesAndEqualNumbersDoNot) {
    const char *format = " %5i %n %3:2m %n %[%0:1:0:10d%l`Cancel%d%l`Ok%]";
    unitptr a = makeQueryWdw("A", format);
    unitptr b = copy_of_input_window(a, 0, 0, ROOT);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(VyrQueryWdwValuesDiffer(a, b, 2), 0);
    // The texts "5" and "05" differ while both values are 5: a number field is compared by its
    // number, not by its spelling.
    RuxPinStrCpy(a->out[1]->p[0], "5");
    RuxPinStrCpy(b->out[1]->p[0], "05");
    value(a, 0) = value(b, 0) = 5;
    EXPECT_EQ(VyrQueryWdwValuesDiffer(a, b, 2), 0);
    RuxPinStrCpy(a->out[2]->p[0], "changed list");
    EXPECT_EQ(VyrQueryWdwValuesDiffer(a, b, 2), 1);
    // Makes the lists equal again, so that the next check depends on the button's value alone.
    RuxPinStrCpy(b->out[2]->p[0], "changed list");
    value(a, 1) = 1; /* the Cancel button is not compared */
    EXPECT_EQ(VyrQueryWdwValuesDiffer(a, b, 2), 0);
    value(a, 0) = 6;
    EXPECT_EQ(VyrQueryWdwValuesDiffer(a, b, 2), 1);
    remove_unit(a);
    remove_unit(b);
}

TEST_F(QueryDialogs, FullAndCompactMenuLayouts) {
    const char *labels[20] = {"Circuit#0|Circuit#1|Circuit#2|Circuit#3|Circuit#4",
                              "Redra`w",
                              "`Hide",
                              "A`bcdefghijKL",
                              "Aaaa",
                              "Bbbb",
                              "Cccc",
                              "Dddd"};
    // The count of 8 includes the choice list in labels[0]; the remaining entries of the array are
    // null.
    unitptr full = VyrCreateMenuUnit(8, labels);
    ASSERT_NE(full, nullptr);
    const std::string f = input_wdw_fmt(full);
    EXPECT_NE(f.find("%0:4:0:10b%lCircuit#0|Circuit#1|Circuit#2|Circuit#3|Circuit#4%n"),
              std::string::npos)
        << f;
    // The full layout gives each button a line of its own. A long label is cut to nine characters
    // without counting the backquote: "A`bcdefghijKL" becomes "A`bcdefghi".
    EXPECT_NE(f.find("%n%0:1d%lA`bcdefghi%n%0:1d%lAaaa%n%0:1d%lBbbb%n"), std::string::npos) << f;
    EXPECT_EQ(f.find("jKL"), std::string::npos);
    EXPECT_EQ(*static_cast<float *>(get_adr(full->inp[0]->p[0])), 3);
    VyrRemoveMenuUnit(full);
    EXPECT_EQ(guMenue, nullptr);

    VyrEnableCompactMenu();
    unitptr compact = VyrCreateMenuUnit(8, labels);
    // Switched off before the assertion, so that a failed creation does not leave the compact
    // layout on for later tests.
    VyrDisableCompactMenu();
    ASSERT_NE(compact, nullptr);
    const std::string c = input_wdw_fmt(compact);
    EXPECT_NE(c.find("%0:4:0:5b%lCircuit#0"), std::string::npos) << c;
    // The compact layout puts two buttons on a line: Aaaa with Bbbb, then Cccc with Dddd.
    EXPECT_NE(c.find("%n%0:1d%lAaaa%0:1d%lBbbb%n%0:1d%lCccc%0:1d%lDddd"), std::string::npos) << c;
    // The backquote is not counted: nine characters are written, eight are shown.
    EXPECT_EQ(strlen1("Ma`keCode"), 8);
    VyrRemoveMenuUnit(compact);
}

TEST_F(QueryDialogs, FileDialogWalksIntoADirectoryNamedWithASlash) {
    ruxtest::TempDir dir;
    std::filesystem::create_directories(dir / "sub");
    /* The file list starts in the working directory. */
    const std::filesystem::path old_dir = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is put back at the end, before dir
    // goes out of scope.
    std::filesystem::current_path(dir.path());
    unitptr u = makeQueryWdw("Load", pcQueryLoadWdwFmt);
    ASSERT_NE(u, nullptr);
    const std::string sub = dir.path() + "/sub/";
    auto first_line = [&] {
        const std::string listing = mktext_of(widget(u, 'A'));
        return listing.substr(0, listing.find('\n'));
    };
    auto driver = start([&] {
        until_viewable(u);
        click(u, widget(u, 't', 1));
        type("sub/");
        click(u, "Ok");
        // Ok on a name ending in a slash does not end the dialog but lists that directory. The
        // driver has to see the new listing before it types the next name.
        for (int i = 0; i < 500 && first_line() != sub; ++i) sleep_ms(10);
        if (first_line() != sub) return 1; /* the list shows the directory walked into */
        sleep_ms(300);
        click(u, widget(u, 't', 1));
        type("f");
        click(u, "Ok");
        return 0;
    });
    EXPECT_EQ(VyrQueryFile(u), 1);
    EXPECT_EQ(await(driver, "driver"), 0);
    const std::string chosen = text(u, 3);
    // Only the tail is compared, the five characters of "sub/f"; the path in front of it is not
    // checked.
    EXPECT_EQ(chosen.substr(chosen.size() - 5), "sub/f") << chosen;
    EXPECT_FALSE(rux_input_window_is_open(u));
    remove_unit(u);
    std::filesystem::current_path(old_dir);
}

} // namespace
