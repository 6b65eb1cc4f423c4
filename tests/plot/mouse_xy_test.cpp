/* The mouse_xy unit in a plot window with the pointer driven through XTest: positions in pixels and data, marks kept and forgotten, joined clicks, units run by name on button events, tracking until a button or leaving the window, set mode, the rubber frame, options and redraws. */
#include "pointer_fixture.h"

#include <X11/keysym.h>

#include <map>
#include <string>
#include <vector>

#include "plot/mouse_xy_internal.h"

namespace {

using ruxtest::PointerPlotTest;

/* Units run by name: how often each ran, and what it returns. */
struct Counter {
    // Total since counter() made the unit. Tests compare running totals, not the runs of a single
    // step.
    int runs = 0;
    // Handed back by counted as the unit's own return code, which lets a test make a callback ask
    // for a break.
    int result = 0;
};
// Keyed by address and kept from one test to the next. counter() writes a fresh entry, so a unit
// that gets an address used before starts again at 0.
std::map<unitptr, Counter> gCounters;
int counted(unitptr u) {
    Counter &c = gCounters[u];
    ++c.runs;
    return c.result;
}

// Tests build a unit with mouse(), run one step through step_of or clicked_step, then read its
// outputs with out() and its stored state with rec().
class MouseXY : public PointerPlotTest {
protected:
    void TearDown() override {
        // The hook is global, so it is cleared here even when a test ends early, and before the
        // base class takes its own things down.
        rux_usrbreak = nullptr;
        PointerPlotTest::TearDown();
    }
    // The mode goes to the first pin of input block 2: 0 waits for a click, 1 reads the pointer
    // without waiting or tracks it, and -1 places the point from the inputs. A failed creation is
    // returned as null without touching the pin.
    unitptr mouse(const std::string &options, float mode = 0) {
        unitptr u = made(mouse_xy("target", options.c_str(), ROOT));
        if (u) pin_of(u, 2, 0) = mode;
        return u;
    }
    /* A unit of that name in ROOT that counts its runs. */
    unitptr counter(const char *name, int result = 0) {
        unitptr u = made(primitive_unit3(0, nullptr, 0, nullptr, ROOT));
        gCounters[u] = {0, result};
        // The unit's own step is replaced by the counting one. The name given next is what the
        // option strings use to find it.
        u->exec = counted;
        name_unit(u, name);
        return u;
    }
    static int runs(unitptr counter) { return gCounters[counter].runs; }
    static float out(unitptr u, int f, int i) {
        return *static_cast<float *>(get_adr(u->out[f]->p[i]));
    }
    static mouse_info *rec(unitptr u) { return rux::plot::mouse_xy_record(u); }
    /* One step that waits for the pointer, clicked at (x, y) by the helper. */
    int clicked_step(unitptr u, int x, int y) {
        move(x, y);
        // The click has to be arranged before the step starts, because step_of does not return
        // until the pointer has been clicked.
        later([this] { click(); });
        return step_of(u);
    }
    int step_of(unitptr u) {
        return guarded([u] { return exec_mouse_xy(u); }, "the mouse_xy step");
    }
    // Converts with the target window's own scaling. The result is in whole pixels, so tests that
    // go back to data units need a tolerance.
    void pixel_of(float x, float y, int *px, int *py) {
        dat_to_pix(x, y, px, py, data(target_)->scaling);
    }
};

TEST_F(MouseXY, DefaultOptionsGiveThePixelPositionAndButtonsAfterAClick) {
    unitptr m = mouse("");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(pin_of(m, 1, 0), 6) << "the marks' symbol";
    EXPECT_EQ(*m->ctl, 1);
    EXPECT_EQ(clicked_step(m, 40, 30), 1);
    EXPECT_EQ(out(m, 0, 0), 40);
    EXPECT_EQ(out(m, 0, 1), 30);
    // The origin is asked of the current window, so the target must be selected first.
    rux_winset(window_);
    int ox = 0, oy = 0;
    rux_getorigin(&ox, &oy);
    // Output block 1 is the position on the screen: the window's origin plus the position within
    // the window.
    EXPECT_EQ(out(m, 1, 0), ox + 40);
    EXPECT_EQ(out(m, 1, 1), oy + 30);
    EXPECT_EQ(out(m, 2, 0), 1);
    EXPECT_EQ(out(m, 2, 1), 0);
    EXPECT_TRUE(rec(m)->points.empty()) << "no marker, no frame: nothing stored";
    EXPECT_EQ(m->ctrl, ctrl_mouse_xy);
    EXPECT_EQ(diag(), "");

    /* no such window: the step does nothing */
    unitptr lost = made(mouse_xy("nowhere", "", ROOT));
    EXPECT_EQ(guarded([lost] { return exec_mouse_xy(lost); }, "a step without window"), 0);

    /* switched off: no step */
    *m->ctl = 0;
    EXPECT_EQ(exec_mouse_xy(m), 0);
    // Without a parent no unit is made, and the message names the function.
    EXPECT_EQ(mouse_xy("target", "", nullptr), nullptr);
    EXPECT_NE(diag().find("mouse_xy"), std::string::npos);
}

TEST_F(MouseXY, DataCoordinatesLessTheOffset) {
    unitptr m = mouse("%a %1:2o");
    int px = 0, py = 0;
    pixel_of(2, 1, &px, &py);
    EXPECT_EQ(clicked_step(m, px, py), 1);
    // The offset is subtracted after the conversion to data units, so (2, 1) less (1, 2) gives (1,
    // -1).
    EXPECT_NEAR(out(m, 0, 0), 2 - 1, 0.1);
    EXPECT_NEAR(out(m, 0, 1), 1 - 2, 0.1);
}

TEST_F(MouseXY, AMarkedClickIsForgottenAtTheNextStep) {
    unitptr m = mouse("%m");
    EXPECT_EQ(clicked_step(m, 40, 30), 1);
    ASSERT_EQ(rec(m)->points.size(), 1u);
    EXPECT_EQ(rec(m)->points[0].x, 40);
    EXPECT_EQ(rec(m)->points[0].symbol, 6);
    EXPECT_EQ(rec(m)->points[0].size, 10);
    // The box reaches 4 pixels to each side of the click at (40, 30).
    EXPECT_GT(lit_in(target_, 36, 26, 44, 34), 0) << "marked";
    EXPECT_EQ(clicked_step(m, 150, 100), 1);
    ASSERT_EQ(rec(m)->points.size(), 1u) << "the first point was forgotten";
    EXPECT_EQ(rec(m)->points[0].x, 150);
}

TEST_F(MouseXY, MarkedClicksAreJoinedUntilPenUpAndRedrawn) {
    unitptr m = mouse("%m %c %0B");
    clicked_step(m, 30, 30);
    clicked_step(m, 90, 30);
    // Pen up comes between the second and third clicks, so it must break the line from 90 to 150
    // and leave the one from 30 to 90.
    ctrl_unit(W_PENUP, m);
    clicked_step(m, 150, 30);
    const auto &p = rec(m)->points;
    ASSERT_EQ(p.size(), 3u) << "keep 0 keeps them all";
    // The sign of the stored colour carries the pen state: negative for the two points clicked
    // with the pen down, positive for the one after pen up.
    EXPECT_LT(p[0].colour, 0);
    EXPECT_LT(p[1].colour, 0);
    EXPECT_GT(p[2].colour, 0);
    EXPECT_GT(lit_in(target_, 58, 29, 62, 31), 0) << "joined while the pen was down";
    EXPECT_EQ(lit_in(target_, 118, 29, 122, 31), 0) << "not after pen up";

    /* the window cleared, the unit's redraw brings the stored points back */
    rux_winset(window_);
    rux_color(0);
    rux_clear();
    rux_XSync();
    // Proves that the window is dark, so the pixels found afterwards must come from the redraw.
    EXPECT_EQ(lit_in(target_, 26, 26, 34, 34), 0);
    ctrl_unit(W_REDRAW, m);
    EXPECT_GT(lit_in(target_, 26, 26, 34, 34), 0);
    EXPECT_GT(lit_in(target_, 58, 29, 62, 31), 0);
    EXPECT_EQ(lit_in(target_, 118, 29, 122, 31), 0);
}

TEST_F(MouseXY, UnitsRunByNameOnPressHoldAndRelease) {
    unitptr down = counter("down"), up = counter("up"), every = counter("every"),
            gated = counter("gated");
    // One mark after the button number runs the unit on a press, three on a release. Two without a
    // number run it at every step. In "%0:2!gated" the 2 is the value the control pin must have,
    // so the first press, with the pin at 1, does not run it.
    unitptr m = mouse("%0!down %0!!!up %!!every %0:2!gated", 1); /* steps read without waiting */
    move(50, 50);
    struct Phase {
        bool press, release;
        float control;
        int down, up, every, gated;
    } phases[] = {
        {false, false, 1, 0, 0, 1, 0}, /* nothing pressed yet                    */
        {true, false, 1, 1, 0, 2, 0},  /* button 1 went down                     */
        {false, false, 1, 1, 0, 3, 0}, /* held                                   */
        {false, true, 1, 1, 1, 4, 0},  /* came up                                */
        {true, false, 2, 2, 1, 5, 1},  /* down again with the control pin at 2   */
    };
    for (const Phase &ph : phases) {
        if (ph.press) button(1, true);
        if (ph.release) button(1, false);
        *m->ctl = ph.control;
        // The button events must have reached the server and come back before the step reads the
        // state.
        rux_XSync();
        step_of(m);
        EXPECT_EQ(runs(down), ph.down);
        EXPECT_EQ(runs(up), ph.up);
        EXPECT_EQ(runs(every), ph.every);
        EXPECT_EQ(runs(gated), ph.gated);
    }
    // The last phase leaves the button down, and it would stay down for whatever uses the pointer
    // next.
    button(1, false);
    EXPECT_EQ(diag(), "");
}

TEST_F(MouseXY, MissingAndBreakingCallbackUnits) {
    unitptr m = mouse("%!!missing", 1);
    move(50, 50);
    step_of(m);
    step_of(m);
    const std::string said = diag();
    const std::string text = "unable to find callback unit \"missing\"";
    const size_t first = said.find(text);
    ASSERT_NE(first, std::string::npos) << said;
    // Two steps ran, so the search goes on behind the first message to find a second one.
    EXPECT_NE(said.find(text, first + 1), std::string::npos) << "reported whenever due";

    counter("brk", RUX_RC_BREAK);
    unitptr b = mouse("%!!brk", 1);
    // The callback's break code becomes the result of the step itself.
    EXPECT_EQ(step_of(b), RUX_RC_BREAK);
}

TEST_F(MouseXY, TrackingEndsOnAButtonOrOnLeavingTheWindow) {
    // The number before L picks the button that ends tracking, counted from 0. Without a number,
    // as further down, tracking ends on leaving the window.
    unitptr m = mouse("%0L", 1);
    EXPECT_EQ(rec(m)->end_mode, rux::plot::kEndButton1);
    move(50, 50);
    later([this] {
        move(60, 55);
        pause_ms(100);
        move(70, 60);
        pause_ms(100);
        button(1, true);
    });
    // A step that tracked returns 0 at its end, unlike the 1 of a plain click.
    EXPECT_EQ(step_of(m), 0) << "ended by button 1";
    EXPECT_EQ(out(m, 2, 0), 1);
    button(1, false);

    unitptr leaving = mouse("%2:2f %L", 1);
    EXPECT_EQ(rec(leaving)->end_mode, rux::plot::kEndOnLeaving);
    move(100, 75);
    rux_XSync();
    // Counted before the frame appears, so that the same count afterwards shows that erasing
    // restored the window.
    const int before = lit_in(target_, 0, 0, kW - 1, kH - 1);
    later([this] {
        move(110, 80);
        pause_ms(150);
        // This x lies 40 pixels beyond the width, outside the window.
        move(kW + 40, 80);
    });
    EXPECT_EQ(step_of(leaving), 0) << "ended by leaving the window";
    EXPECT_EQ(rec(leaving)->frame_shown, 0) << "the frame was erased when tracking ended";
    EXPECT_EQ(lit_in(target_, 0, 0, kW - 1, kH - 1), before);
}

TEST_F(MouseXY, SetModePlacesThePointFromTheInputs) {
    unitptr pixels = mouse("%m %2:2s", -1);
    pin_of(pixels, 0, 0) = 30;
    pin_of(pixels, 0, 1) = 20;
    // The click at (100, 100) just lets the step go on. The stored point comes from the inputs: 30
    // and 20 divided by 1/2 give 60 and 40.
    clicked_step(pixels, 100, 100);
    ASSERT_EQ(rec(pixels)->points.size(), 1u);
    EXPECT_EQ(rec(pixels)->points[0].x, 60) << "the input divided by the scale 1/2";
    EXPECT_EQ(rec(pixels)->points[0].y, 40);
    EXPECT_EQ(out(pixels, 0, 0), 0) << "output 0 is not written in set mode";

    unitptr data_units = mouse("%a %m %1:1o", -1);
    pin_of(data_units, 0, 0) = 3;
    pin_of(data_units, 0, 1) = -1;
    clicked_step(data_units, 100, 100);
    int px = 0, py = 0;
    // The offset is taken from the inputs here: (3, -1) less (1, 1) is (2, -2), which is then
    // converted to pixels.
    pixel_of(2, -2, &px, &py);
    ASSERT_EQ(rec(data_units)->points.size(), 1u);
    EXPECT_NEAR(rec(data_units)->points[0].x, px, 1);
    EXPECT_NEAR(rec(data_units)->points[0].y, py, 1);
}

TEST_F(MouseXY, OnlyAFrameOfAreaAboveOneIsDrawn) {
    // 0.5 by 2 has an area of exactly 1, which is not above one. The 2 by 2 frame below has 4 and
    // is drawn.
    unitptr flat = mouse("%0.5:2f");
    const int before = lit_in(target_, 0, 0, kW - 1, kH - 1);
    clicked_step(flat, 60, 60);
    EXPECT_EQ(rec(flat)->frame_shown, 0);
    EXPECT_EQ(lit_in(target_, 0, 0, kW - 1, kH - 1), before);

    unitptr square = mouse("%2:2f");
    clicked_step(square, 60, 60);
    EXPECT_EQ(rec(square)->frame_shown, 1);
    EXPECT_GT(lit_in(target_, 0, 0, kW - 1, kH - 1), before);
}

TEST_F(MouseXY, OptionLettersAndTheirWarnings) {
    unitptr m = mouse("%3:4b %5B %20w %n %N %u %F %2:3m %3q");
    ASSERT_NE(m, nullptr);
    const mouse_info *r = rec(m);
    EXPECT_EQ(r->border[0], 3);
    EXPECT_EQ(r->border[1], 4);
    EXPECT_EQ(r->keep, 5);
    // The option is given in milliseconds and stored in seconds.
    EXPECT_FLOAT_EQ(r->sleep, 0.02f);
    EXPECT_EQ(*m->ctl, -1);
    EXPECT_EQ(r->end_mode, rux::plot::kEndNoWait);
    // Compared for equality, so none of the other letters may set a further flag.
    EXPECT_EQ(r->flags, rux::plot::kMouseUnclamped);
    EXPECT_EQ(r->button_mask, 2);
    // In "%2:3m" the first number is the colour, stored after conversion, and the second the size
    // of the mark.
    EXPECT_EQ(r->colour, rux_to_gl_color(2));
    EXPECT_EQ(r->mark_size, 3);
    // An unknown letter is reported, but the unit is still made and the other options hold.
    EXPECT_NE(diag().find("error in fmt: >>>%3q"), std::string::npos) << diag();

    /* "*" repeats the previous token's names; a token is cut at 99 characters */
    clear_diag();
    const std::string long_name(120, 'x');
    unitptr t = mouse("%0!one,two %1!!!* %!!" + long_name);
    std::vector<std::string> names;
    std::vector<int> kinds, buttons;
    for (const mouse_cb *e = rec(t)->first; e; e = e->next) {
        names.push_back(e->name);
        kinds.push_back(e->kind);
        buttons.push_back(e->button);
    }
    // A comma separates names, and each name gets an entry of its own. The "*" takes over the
    // names one and two, but not the button or kind of their token.
    EXPECT_EQ(names, (std::vector<std::string>{"one", "two", "one", "two", long_name.substr(0, 99)}));
    // The kind is the number of exclamation marks in the token.
    EXPECT_EQ(kinds, (std::vector<int>{1, 1, 3, 3, 2}));
    EXPECT_EQ(buttons, (std::vector<int>{0, 0, 1, 1, 0}));
    // No token comes before this "*", so there are no names to repeat and no entry is made.
    unitptr empty = mouse("%!* ");
    EXPECT_EQ(rec(empty)->first, nullptr);
    EXPECT_NE(diag().find("empty name for %!-callback-option"), std::string::npos) << diag();

    // The suffix must match in full, so "pn" does not fit "png", and a name without a dot has the
    // empty suffix.
    EXPECT_TRUE(test_suffix("a.b.png", "png"));
    EXPECT_FALSE(test_suffix("a.png", "pn"));
    EXPECT_TRUE(test_suffix("plain", ""));
    EXPECT_FALSE(test_suffix("plain", "png"));
    char text[] = "a+b+c";
    // The text is cut at its last plus, and the result points to where that plus stood.
    EXPECT_EQ(remove_last_plus(text), text + 3);
    EXPECT_STREQ(text, "a+b");
}

int always_break() { return 1; }

TEST_F(MouseXY, EscapeStopsTheUnitWhenTheUserBreakSaysSo) {
    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed);
        rux_usrbreak = installed ? always_break : nullptr;
        unitptr m = mouse("");
        move(40, 30);
        *static_cast<float *>(get_adr(m->out[0]->p[0])) = -7;
        const KeyCode escape = XKeysymToKeycode(input_, XK_Escape);
        // No click is sent, so the Escape key alone has to end the wait, with and without the
        // hook.
        later([this, escape] {
            XTestFakeKeyEvent(input_, escape, True, 0);
            XTestFakeKeyEvent(input_, escape, False, 0);
            XSync(input_, False);
        });
        // Both runs return 0, so the result cannot tell them apart. The output can: it was set to
        // -7, which no position inside the window gives, and keeps that value if the step stops
        // early.
        EXPECT_EQ(step_of(m), 0);
        if (installed)
            EXPECT_EQ(out(m, 0, 0), -7) << "stopped before the outputs";
        else
            EXPECT_EQ(out(m, 0, 0), 40) << "Escape ignored: the position inside is taken";
    }
}

} // namespace
