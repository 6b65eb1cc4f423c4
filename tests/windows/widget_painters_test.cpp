/* Widget painters: knob positions, button labels and accelerators, value overflow, corner and handle hit tests, and painted widgets probed under Xvfb. */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "diag_capture.h"
#include "drawing_fixture.h"
#include "text_fixture.h"
#include "windows/syntax/syntax_internal.h"
#include "windows/widgets/widgets_internal.h"

namespace {

using namespace rux::widgets;

// These tests call the layout and formatting helpers directly with plain numbers and draw nothing,
// so the expected values are exact pixels, characters and indices.
class PainterRules : public ruxtest::RuxTest {};

TEST_F(PainterRules, SliderKnobStaysOnItsTrack) {
    // The knob is 10 wide on a track from 10 to 110, which leaves its start 90 pixels to move
    // over: position 0.5 gives 10 + 45 = 55. Positions outside 0 to 1 are clamped, and NAN lands
    // at the start of the track.
    struct Case {
        float pos;
        int start;
    } cases[] = {{0.0f, 10}, {1.0f, 100}, {0.5f, 55}, {-1.0f, 10}, {2.0f, 100}, {NAN, 10}};
    for (const Case &c : cases) EXPECT_EQ(slider_knob_start(10, 110, 10, c.pos), c.start) << c.pos;
}

TEST_F(PainterRules, ScrollbarKnobRowsAndItsMinimumHeight) {
    // With y1 at 120 and 10 arrow rows at either end, the trough is rows 11 to 110. Fractions 0.2
    // and 0.8 give 11 + 20 = 31 and 11 + 80 - 1 = 90. Equal fractions would leave an empty knob,
    // so it grows to five rows, and at 1.0 it is pushed back inside to end at row 110.
    struct Case {
        int y1;
        float a, b;
        bool shown;
        int first, last;
    } cases[] = {
        {120, 0.0f, 1.0f, true, 11, 110},
        {120, 0.5f, 0.5f, true, 58, 62}, /* about half an arrow of 10 rows */
        {120, 1.0f, 1.0f, true, 106, 110},
        {120, 0.8f, 0.2f, true, 31, 90}, /* ends given the wrong way round */
        {20, 0.0f, 1.0f, false, 0, 0},   /* no room for a trough */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.a);
        int first = 0, last = 0;
        ASSERT_EQ(scrollbar_knob_rows(0, 0, 11, c.y1, c.a, c.b, &first, &last), c.shown);
        if (c.shown) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
        }
    }
}

TEST_F(PainterRules, ButtonLabelAlternativesAndAccelerators) {
    // The state picks an alternative between the bars and is clamped at both ends: -3 takes the
    // first, 5 takes the last of two. The first backquote is dropped and marks the character after
    // it, with the index counted in the shown text; a later backquote is ordinary text, and one at
    // the end marks nothing.
    struct Case {
        const char *label;
        int state;
        const char *text;
        int index;
        char accel;
    } cases[] = {
        {"Yes|No", 1, "No", -1, 0},
        {"Yes|No", 0, "Yes", -1, 0},
        {"Yes|No", -3, "Yes", -1, 0},
        {"`Quit", 0, "Quit", 0, 'Q'},
        {"Sa`ve`x", 0, "Save`x", 2, 'v'},
        {"Yes|`No", 1, "No", 0, 'N'},
        {"A|B", 5, "B", -1, 0},
        {"x`", 0, "x", -1, 0},
        {"", 0, "", -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const ButtonText shown = button_text(c.label, c.state);
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.accel_index, c.index);
        EXPECT_EQ(shown.accel, c.accel);
    }
    EXPECT_EQ(button_text(std::string(150, 'w').c_str(), 0).text.size(), 99u);
    // The longest alternative counts, without its accelerator mark: "Cancel" has 6 characters.
    EXPECT_EQ(rux_label_maxwidth("`Yes|Cancel"), 6);
    EXPECT_EQ(rux_label_maxwidth(""), 0);
    // This width ends at the first blank or conversion of an alternative, and a doubled percent
    // sign counts as one character: "100%" gives 4, "ab" before %i gives 2.
    EXPECT_EQ(rux_label_maxwidth2("100%% done"), 4);
    EXPECT_EQ(rux_label_maxwidth2("ab%i rest"), 2);
    EXPECT_EQ(rux_label_maxwidth2("`Ok|No more"), 2);
}

TEST_F(PainterRules, ValuesThatDoNotFitAreCutOrStarred) {
    // A number may lose digits after its decimal point but not before it: 123.4 in three
    // characters becomes 123, while 1234.5 would show a wrong magnitude and becomes stars. 1e10
    // prints as 1e+10, where a cut would damage the exponent. Integer conversions drop the
    // fraction, -7.9 to -7, and 1e300 stops at the largest 64-bit value.
    struct Case {
        double value;
        const char *format;
        int chars; /* field width in characters */
        const char *shown;
    } cases[] = {
        {123456, "%g", 4, "****"}, {3.14159, "%f", 4, "3.14"},
        {1e10, "%g", 4, "****"},   {12.5, "%f", 3, "12."},
        {123.4, "%.1f", 3, "123"}, {1234.5, "%.1f", 3, "***"},
        {42, "%d", 10, "42"},      {-7.9, "<%3i>", 10, "< -7>"},
        {255, "%X", 10, "FF"},     {2.5, "%5.2lf", 10, " 2.50"},
        {5, "%d", 0, ""},          {1e300, "%d", 30, "9223372036854775807"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(value_text(c.value, c.format, c.chars * 7, 7.0f), c.shown);
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(PainterRules, UnusableValueFormatsFallBackToG) {
    // The value is passed as one double, so a format is usable only with exactly one numeric
    // conversion: %s and %n would take a pointer, %*d and "%d %d" a further argument.
    for (const char *format : {"%s", "%n", "%d %d", "%*d", "no conversion", "%"}) {
        SCOPED_TRACE(format);
        clear_diag();
        EXPECT_EQ(value_text(2.5, format, 100, 7.0f), "2.5");
        EXPECT_NE(diag().find("is not one numeric conversion"), std::string::npos);
    }
}

TEST_F(PainterRules, CornerAndResizeHandleHitTests) {
    // For kind 3 the corner at (50, 50) has two arms, 10 long and 3 to either side, limits
    // included: (53, 60) still hits, (54, 50) and (39, 48) miss by one, and (45, 55) lies between
    // the arms. Kind 1 still hits 17 pixels to the left and misses at 18. Kind 9 misses even on
    // the corner itself.
    struct Case {
        int kind, px, py, hit;
    } cases[] = {
        {3, 45, 48, 1}, {3, 51, 58, 1}, {3, 53, 60, 1}, {3, 45, 55, 0},
        {3, 54, 50, 0}, {3, 39, 48, 0}, {1, 33, 47, 1}, {1, 32, 47, 0},
        {1, 50, 51, 0}, {2, 50, 67, 1}, {2, 54, 50, 0}, {9, 50, 50, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rux_selects_corner(c.px, c.py, 50, 50, c.kind, 10, 3), c.hit)
            << c.kind << " " << c.px << "," << c.py;

    // The hit test takes its cell size from these globals. Fixed values make the area 20 * 7 = 140
    // wide and 3 * 17 = 51 high; the old ones are put back at the end because other tests share
    // them. The checks in between are EXPECTs, which do not leave the test early.
    const float dx = gfRuxCurrentFontDx, dy = gfRuxCurrentLineDy;
    gfRuxCurrentFontDx = 7.0f;
    gfRuxCurrentLineDy = 17.0f;
    ruxtest::State s = ruxtest::make_state("x", 20, 3);
    /* area (10, 20)-(150, 71), border 4: handles 21 wide, 2 up and down */
    struct Handle {
        int px, py, which;
    } handles[] = {{40, 16, -1}, {31, 14, -1}, {40, 75, 1}, {120, 77, 1},
                   {80, 16, 0},  {40, 19, 0},  {130, 16, 0}};
    for (const Handle &h : handles)
        EXPECT_EQ(rux_within_resize_buttons(h.px, h.py, 10, 20, 4, s.get()), h.which)
            << h.px << "," << h.py;
    // Without a text state there are no handles, even at a point that hit above.
    EXPECT_EQ(rux_within_resize_buttons(40, 16, 10, 20, 4, nullptr), 0);
    gfRuxCurrentFontDx = dx;
    gfRuxCurrentLineDy = dy;
}

/* ---- painted widgets under Xvfb ---- */

class Painters : public ruxtest::DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // The probe points of the tests below are computed from this cell size, so another font
        // would move them off their targets.
        ASSERT_EQ(rux_setfont(3), 1); /* 7 by 17 pixel cells, baseline 3 up */
        rux::syn::reset_syntax_definitions();
    }
    // Tests switch off text input and disable a syntax definition, both global. Undoing that here
    // also covers a test that stops at a failed ASSERT.
    void TearDown() override {
        rux::syn::reset_syntax_definitions();
        rux_enable_text_input();
        DrawingTest::TearDown();
    }
    /* The colour of a colour index as 0xRRGGBB. */
    static unsigned long rgb(int index) {
        return static_cast<unsigned long>(rux_cmap_to_red(index)) << 16 |
               static_cast<unsigned long>(rux_cmap_to_green(index)) << 8 |
               static_cast<unsigned long>(rux_cmap_to_blue(index));
    }
    /* The colour at world point (x, y), y counted upwards. */
    unsigned long world(int x, int y) { return at(x, kH - 1 - y); }
    int count_of(unsigned long colour) {
        int n = 0;
        for (unsigned long p : pixels()) n += p == colour;
        return n;
    }
};

TEST_F(Painters, SliderKnobAtEitherEndOfTheTrack) {
    rux_draw_slider(10, 10, 90, 20, 0.0f);
    EXPECT_EQ(world(15, 15), rgb(10)); /* knob at x0 */
    EXPECT_EQ(world(50, 15), rgb(14)); /* sunken track */
    EXPECT_EQ(world(85, 15), rgb(14));
    rux_draw_slider(10, 10, 90, 20, 1.0f);
    EXPECT_EQ(world(15, 15), rgb(14));
    EXPECT_EQ(world(85, 15), rgb(10)); /* knob flush with x1 */
    EXPECT_EQ(world(90, 15), rgb(17)); /* the knob's right edge is the track's */
    // Highlighting shifts the faces: colour 10, the knob of a plain slider, is now the track, and
    // the knob takes 18. Position 1 is the upper end of a vertical slider.
    rux_highlight_vslider(30, 30, 40, 70, 1.0f);
    EXPECT_EQ(world(35, 65), rgb(18));
    EXPECT_EQ(world(35, 35), rgb(10));
}

TEST_F(Painters, ScrollbarShowsAMinimumKnobInItsTrough) {
    rux_draw_scrollbar_arrows(10, 5, 21, 75);
    rux_draw_scrollbar(10, 5, 21, 75, 0.5f, 0.5f);
    /* arrows 10 high, trough 50 rows: knob rows 38 to 42 */
    EXPECT_EQ(world(15, 40), rgb(10));
    EXPECT_EQ(world(15, 36), rgb(14));
    EXPECT_EQ(world(15, 45), rgb(14));
    EXPECT_EQ(world(15, 70), rgb(10)); /* the up arrow's face */
}

TEST_F(Painters, ButtonUnderlinesItsAcceleratorAndReturnsIt) {
    // Counts text-coloured pixels across the seven columns of the first letter's cell. An
    // underline fills all seven, whereas the letter alone leaves gaps in that row.
    auto underline_count = [&] {
        int n = 0;
        for (int x = 30; x <= 36; ++x) n += world(x, 32) == rgb(11);
        return n;
    };
    EXPECT_EQ(rux_draw_button(10, 30, 80, 50, 0, "Quit"), 0);
    const int plain = underline_count();
    // This probe lies in the upper left corner of the button, clear of the centred label, so it
    // sees the face.
    EXPECT_EQ(world(12, 48), rgb(12));
    EXPECT_EQ(rux_draw_button(10, 30, 80, 50, 0, "`Quit"), 'Q');
    EXPECT_EQ(underline_count(), 7);
    EXPECT_LT(plain, 7);
    rux_draw_button(10, 30, 80, 50, 1, "Go");
    EXPECT_EQ(world(12, 48), rgb(15)); /* pressed face */
    rux_draw_button(10, 30, 80, 50, 1, "Yes|No");
    EXPECT_EQ(world(12, 48), rgb(12)); /* alternatives keep the off face */
    EXPECT_EQ(rux_draw_button(10, 5, 30, 25, 1, ""), 0);
    EXPECT_EQ(world(19, 15), rgb(15)); /* a pressed choice box */
}

TEST_F(Painters, StringsStopAtLineBreaksAndLongCountsAreCut) {
    rux_draw_str(10, 40, 60, 55, "ab\ncd", 5);
    const std::vector<unsigned long> first_line = pixels();
    rux_draw_str(10, 40, 60, 55, "ab", 2);
    EXPECT_EQ(pixels(), first_line);
    EXPECT_EQ(world(12, 38), rgb(10));
    EXPECT_EQ(diag(), "");
    const std::string long_text(300, 'x');
    rux_draw_str(10, 10, 60, 25, long_text.c_str(), 300);
    EXPECT_NE(diag().find("string too long - truncated to 255 chars!\n"), std::string::npos);
    /* a value four characters wide: the same pixels as four stars */
    rux_draw_value(10, 60, 40, 75, 123456, "%g");
    // The field is 30 pixels wide and holds four cells of 7, too few for the six digits.
    const std::vector<unsigned long> value = pixels();
    rux_draw_str(10, 60, 33, 75, "****", 4);
    EXPECT_EQ(pixels(), value);
    // Other characters must change the picture, otherwise the equality above would prove nothing.
    rux_draw_str(10, 60, 33, 75, "1234", 4);
    EXPECT_NE(pixels(), value);
}

TEST_F(Painters, MarkedRunsCarryTheirColourAcrossCalls) {
    clr_window(id_, 2);
    const unsigned long marked = rgb(-31);
    rux_cmov2i(5, 40);
    // The literal is split because a hex escape takes in all hex digits that follow: "\x15cd"
    // would be read as one character. The result is the colour in force at the end, here 11 again
    // since \x14 closed the run.
    EXPECT_EQ(rux_charstr1("ab\x15"
                           "cd\x14"
                           "ef",
                           11),
              11);
    const int first = count_of(marked);
    EXPECT_GT(first, 0);
    EXPECT_GT(count_of(rgb(11)), 0);
    rux_cmov2i(5, 10);
    // This run is not closed, so the call returns the marked colour; passing it to the next call
    // continues the run. The texts stand at different heights, so earlier pixels remain and the
    // count can only grow.
    EXPECT_EQ(rux_charstr1("gh\x15"
                           "ij",
                           11),
              -31);
    const int second = count_of(marked);
    EXPECT_GT(second, first);
    rux_cmov2i(5, 60);
    EXPECT_EQ(rux_charstr1("kl", -31), -31); /* the run goes on */
    EXPECT_GT(count_of(marked), second);
}

TEST_F(Painters, TextAreaShowsRegionFacesAndCursor) {
    ruxtest::State s = ruxtest::make_state("hello world\nsecond\nthird", 10, 3);
    ruxtest::put_cursor(s.get(), 3, 1);
    ruxtest::put_mark(s.get(), 0, 1);
    s->cxw = 3; /* the view starts at the text's first column and line */
    s->cyw = 1;
    // -1 asks for all rows. Drawing resets the field to 0, so it has to be set again before each
    // full redraw.
    s->redraw = -1;
    rux_highlight_text(5, 10, -2, s.get(), 1, 0);
    EXPECT_EQ(s->redraw, 0);
    /* row 1 is filled from row 28 up: region columns 0..3, text to column 6 */
    EXPECT_EQ(world(10, 29), rgb(19));
    // Row 1 holds "second": x 45 is on its last letter, past the region, and x 60 is beyond the
    // end of the text.
    EXPECT_EQ(world(45, 29), rgb(14));
    EXPECT_EQ(world(60, 29), rgb(10));
    EXPECT_EQ(world(30, 30), rgb(7)); /* the cursor bar under column 3 */
    EXPECT_EQ(world(5, 30), rgb(17)); /* the sunken area's left edge */

    /* not highlighted: the region in the pressed face */
    s->redraw = -1;
    rux_draw_text(5, 10, -2, s.get(), 1, 0);
    EXPECT_EQ(world(10, 29), rgb(15));
    EXPECT_EQ(world(30, 30), rgb(7));
    /* with text input off the widget is passive: no region, no cursor */
    rux_disable_text_input();
    s->redraw = -1;
    rux_draw_text(5, 10, -2, s.get(), 1, 0);
    EXPECT_EQ(world(10, 29), rgb(14));
    EXPECT_NE(world(30, 30), rgb(7));
}

TEST_F(Painters, RedrawHintChoosesTheRowsRedrawn) {
    // The cursor is in the middle row. 0 leaves both neighbours alone, -2 also redraws below the
    // cursor, -3 above it, and -1 everything.
    struct Case {
        int request;
        bool top_kept, bottom_kept; /* rows above and below the cursor's */
    } cases[] = {{0, true, true}, {-2, true, false}, {-3, false, true}, {-1, false, false}};
    const unsigned long red = rgb(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request);
        ruxtest::State s = ruxtest::make_state("hello world\nsecond\nthird", 10, 3);
        ruxtest::put_cursor(s.get(), 0, 1);
        s->cxw = 0;
        s->cyw = 1;
        s->redraw = -1;
        rux_draw_text(5, 10, -2, s.get(), 0, 0);
        rux_color(1);
        // The red patches stand in for old contents: one that survives the next draw shows that
        // its row was not redrawn.
        rux_rectfi(48, 48, 52, 52); /* over the top row */
        rux_rectfi(48, 18, 52, 22); /* over the bottom row */
        s->redraw = c.request;
        rux_draw_text(5, 10, -2, s.get(), 0, 0);
        EXPECT_EQ(world(50, 50) == red, c.top_kept);
        EXPECT_EQ(world(50, 20) == red, c.bottom_kept);
    }
}

TEST_F(Painters, ScriptTextIsDrawnInSyntaxColoursUnlessDisabled) {
    ruxtest::State s = ruxtest::make_state("int a; /* c\n */ x", 12, 2);
    s->syntax = 3;
    s->redraw = -1;
    rux_draw_text(5, 10, -2, s.get(), 0, 0);
    EXPECT_GT(count_of(rgb(-22)), 0); /* the keyword */
    EXPECT_GT(count_of(rgb(-31)), 0); /* the comment over both lines */
    // The flag sits in the shared definition, not in the widget, whose syntax number stays 3.
    gapsSyntaxDef[3]->disabled = 1;
    s->redraw = -1;
    rux_draw_text(5, 10, -2, s.get(), 0, 0);
    EXPECT_EQ(count_of(rgb(-22)), 0);
    EXPECT_EQ(count_of(rgb(-31)), 0);
}

TEST_F(Painters, DialogTextIsBufferedAndRuled) {
    clr_window(id_, 2);
    int x = 10, y = 50;
    for (const char c : std::string("Hi")) gprintf(&x, &y, c, 1);
    EXPECT_EQ(x, 24);
    EXPECT_EQ(count_of(rgb(11)), 0); /* still in the buffer */
    // Drawing the rule first flushes the buffered "Hi", then moves x on by 4 * 7 = 28, from 24 to
    // 52.
    rux_draw_rule(&x, &y, 4, 1);
    EXPECT_GT(count_of(rgb(11)), 0);
    EXPECT_EQ(x, 52);
    const int rule_y = 50 + 3; /* a quarter of the 15-pixel font height up */
    EXPECT_EQ(world(30, rule_y), rgb(16));
    EXPECT_EQ(world(30, rule_y + 1), rgb(17));
    /* a zoom widget without entries draws nothing, else its rule and button */
    const std::vector<unsigned long> before = pixels();
    rux_draw_zoom_widget(60, 10, 90, 25, 40, 0, 0, 0, "Z");
    EXPECT_EQ(pixels(), before);
    rux_draw_zoom_widget(60, 10, 90, 25, 40, 1, 0, 0, "Z");
    EXPECT_EQ(world(45, 17), rgb(16)); /* the rule left of the button */
    EXPECT_EQ(world(62, 23), rgb(12));
    rux_set_textcolor_by_name("red");
    EXPECT_EQ(rux_get_textcolor(), rux_colorname_to_id("red"));
    // An unknown name leaves the colour as it was.
    rux_set_textcolor_by_name("no such colour");
    EXPECT_EQ(rux_get_textcolor(), rux_colorname_to_id("red"));
    rux_set_textcolor_by_name("normal");
    EXPECT_EQ(rux_get_textcolor(), 11);
}

} // namespace
