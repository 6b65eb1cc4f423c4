/* Widget records and hand-built widget lists: creation defaults, copies, and what clicks, drags, Tab and keys do to buttons, sliders, folds, scrollbars and text fields. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "windows/dialogs/dialogs_internal.h"
#include "windows/text/text_internal.h"

namespace {

using ruxtest::RuxTest;

// Returns the text held in a widget's textstate as a string. mktext writes into a local buffer of
// 4096 characters, and the return copies that up to the first NUL before the buffer goes away.
std::string text_of(const widget_t *w) {
    std::vector<char> buffer(4096);
    mktext(buffer.data(), static_cast<int>(buffer.size()), w->textstate);
    return buffer.data();
}

/* A widget list built by hand, freed at the end; fonts 8 by 15 pixels. */
class DialogWidgets : public RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        gfRuxCurrentFontDx = 8;
        gfRuxCurrentLineDy = 15;
        // The text input switch is global and one test turns it off, so it is turned on both here
        // and in TearDown.
        rux_enable_text_input();
        // The bell counter is global and runs on from test to test, so its value here is the base
        // that bells() subtracts.
        bells_ = rux::text::giBellCount;
    }
    void TearDown() override {
        free_widgets(list_);
        rux_enable_text_input();
        RuxTest::TearDown();
    }
    // Puts a new widget at the head of list_, so list_ is the newest widget and find_end(list_)
    // the oldest. n says how many of a1 to a4 count as given; their sense depends on the type:
    // minimum and maximum for buttons and sliders, columns and rows for text fields.
    widget_t *add(char type, int x1, int y1, int x2, int y2, int n = 0, float a1 = 0, float a2 = 0,
                  float a3 = 0, float a4 = 0, int group = 0, const char *label = nullptr) {
        list_ = add_widget(list_, x1, y1, x2, y2, type, group, n, a1, a2, a3, a4, 0, 0, 0, 0);
        if (label) {
            // The label belongs to the widget and is heap memory, so the default one is freed and
            // the new one must come from strdup, not point at the caller's literal.
            std::free(list_->label);
            list_->label = strdup(label);
        }
        return list_;
    }
    // A press with no widget being dragged; the zero is 1 for a drag step.
    widget_t *click(int x, int y) { return selected(x, y, 0, nullptr, nullptr, list_); }
    int bells() const { return rux::text::giBellCount - bells_; }
    widget_t *list_ = nullptr;

private:
    int bells_ = 0;
};

// The state counts settings from 0 and wraps at both ends, and the value spreads the range 0 to 2
// over them. With three settings state 1 gives 1 and state 2 gives 2; with the two settings of
// "only" state 1 already gives 2.
TEST_F(DialogWidgets, ButtonsStepBackOnTheirLeftHalfAndForwardOnTheRight) {
    struct Case {
        const char *label;
        int start, x, state;
        float value;
    } cases[] = {
        {"a|b|c", 0, 10, 2, 2}, /* left half of state 0 wraps to the last setting */
        {"a|b|c", 0, 90, 1, 1}, {"a|b|c", 2, 90, 0, 0},
        {"a|b|c", 1, 10, 0, 0}, {"only", 0, 10, 1, 2}, /* one setting toggles between 0 and 1 */
        {"only", 1, 90, 0, 0},
    };
    for (const Case &c : cases) {
        widget_t *b = add('b', 0, 0, 100, 20, 2, 0, 2, 0, 0, 0, c.label);
        b->state = c.start;
        EXPECT_EQ(click(c.x, 10), b) << c.label << " " << c.start << " " << c.x;
        EXPECT_EQ(b->state, c.state) << c.label << " " << c.start << " " << c.x;
        EXPECT_EQ(b->value, c.value) << c.label << " " << c.start << " " << c.x;
        EXPECT_EQ(b->edited, 1);
        EXPECT_TRUE(b->flags & RUX_WF_TOGGLED);
        EXPECT_TRUE(b->flags & RUX_WF_HIGHLIGHTED);
        free_widgets(list_);
        // TearDown frees list_ again, and the next add would link to it, so it must not keep
        // pointing at the freed widgets.
        list_ = nullptr;
    }
}

TEST_F(DialogWidgets, OverlappingButtonsBothStepAndTheEarlierOneIsTheResult) {
    widget_t *first = add('b', 0, 0, 100, 20);
    widget_t *second = add('b', 50, 0, 150, 20);
    // x 75 is in the right half of the first button, which steps forward, and in the left half of
    // the second, which steps back. With two settings both ways lead from 0 to 1.
    EXPECT_EQ(click(75, 10), first);
    EXPECT_EQ(first->state, 1);
    EXPECT_EQ(second->state, 1);
    EXPECT_EQ(click(125, 10), second); /* only the second holds this point */
    EXPECT_EQ(first->state, 1);
    EXPECT_EQ(click(100, 10), second); /* borders are outside */
    EXPECT_EQ(click(300, 10), nullptr);
}

TEST_F(DialogWidgets, DisabledAndHiddenWidgetsAreNeverHitButClosedFoldsAre) {
    // Two arguments are given and minimum equals maximum, so there is nothing to choose and
    // creation marks the button disabled with redraw -1.
    widget_t *off = add('b', 0, 0, 100, 20, 2, 0, 0);
    EXPECT_EQ(off->redraw, -1);
    EXPECT_EQ(click(50, 10), nullptr);
    EXPECT_EQ(off->state, 0);
    EXPECT_FALSE(off->flags & RUX_WF_HIGHLIGHTED);
    widget_t *hidden = add('b', 0, 30, 100, 50);
    hidden->flags |= RUX_WF_HIDDEN;
    EXPECT_EQ(click(50, 40), nullptr);
    widget_t *fold = add('z', 0, 60, 100, 80, 1, -3);
    // A hidden fold must still take clicks, unlike the hidden button above, or a closed fold could
    // not be opened again.
    fold->flags |= RUX_WF_HIDDEN;
    EXPECT_EQ(fold->state, 0);
    EXPECT_EQ(click(50, 70), fold);
    EXPECT_EQ(fold->state, 1);
}

TEST_F(DialogWidgets, RadioGroupsSwitchTheOthersOffAndNegativeGroupsStayOn) {
    widget_t *a = add('b', 0, 0, 100, 20, 2, 5, 6, 0, 0, 1);
    widget_t *b = add('b', 0, 30, 100, 50, 2, 5, 6, 0, 0, 1);
    // Group 0 means no group: this button neither switches others off nor is switched off by them.
    widget_t *outside = add('b', 0, 60, 100, 80, 2, 5, 6);
    click(90, 10);
    click(90, 70);
    EXPECT_EQ(a->state, 1);
    click(90, 40);
    EXPECT_EQ(b->state, 1);
    EXPECT_EQ(a->state, 0);
    // Being switched off by a neighbour also resets the value, here from the maximum 6 back to the
    // minimum 5.
    EXPECT_EQ(a->value, 5);
    EXPECT_EQ(outside->state, 1);

    widget_t *n1 = add('d', 200, 0, 300, 20, 2, 0, 1, 0, 0, -2);
    widget_t *n2 = add('d', 200, 30, 300, 50, 2, 0, 1, 0, 0, -2);
    click(290, 10);
    EXPECT_EQ(n1->state, 1);
    // In group -2 one button stays on. x 210 is in the left half of 200 to 300, so without the
    // group rule the state would go from 1 to 0.
    click(210, 10); /* already on: a left click would step it back */
    EXPECT_EQ(n1->state, 1);
    click(290, 40);
    EXPECT_EQ(n2->state, 1);
    EXPECT_EQ(n1->state, 0);
}

TEST_F(DialogWidgets, SlidersFollowThePointerWithinTheirRangeInEitherOrder) {
    /* 120 wide, 20 high: the knob centre runs from x1 + 10 to x2 - 10 */
    struct Case {
        float min, max;
        int x;
        float value;
    } cases[] = {
        {0, 1, 60, 0.5f}, {0, 100, 10, 0}, {0, 100, 110, 100}, {0, 1, 119, 1},
        {0, 1, 1, 0},     {10, 0, 119, 0}, {10, 0, 1, 10},     {10, 0, 60, 5},
    };
    // The value is min + (x - 10) / 100 * (max - min), with x first held between 10 and 110. For a
    // range from 10 to 0 and x 60 that is 10 + 0.5 * -10 = 5; x 119 counts as 110 and gives the
    // far end. A reversed range keeps its direction.
    for (const Case &c : cases) {
        widget_t *s = add('s', 0, 0, 120, 20, 2, c.min, c.max);
        EXPECT_EQ(click(c.x, 10), s);
        EXPECT_FLOAT_EQ(s->value, c.value) << c.min << ".." << c.max << " at " << c.x;
        EXPECT_TRUE(s->flags & RUX_WF_SLID);
        free_widgets(list_);
        list_ = nullptr;
    }
    /* a drag step acts on the dragged slider wherever the pointer is */
    widget_t *v = add('s', 0, 0, 20, 120, 2, 0, 10, 0, 0, 0, "^");
    add('b', 100, 0, 200, 20);
    EXPECT_EQ(selected(150, 200, 1, v, nullptr, list_), v);
    EXPECT_FLOAT_EQ(v->value, 10);
    EXPECT_EQ(list_->state, 0);
}

// The starting state is read from the widget instead of being assumed, so the test holds for types
// that start on as well as for those that start off.
TEST_F(DialogWidgets, FoldsExitAndHelpButtonsToggle) {
    for (char type : {'z', 'R', '?'}) {
        widget_t *w = add(type, 0, 0, 100, 20);
        const int before = w->state;
        click(50, 10);
        EXPECT_EQ(w->state, 1 - before) << type;
        click(50, 10);
        EXPECT_EQ(w->state, before) << type;
        free_widgets(list_);
        list_ = nullptr;
    }
}

// Among text fields, state 1 means the field has the focus. edited is -1 while the field is being
// edited and becomes 1 once the focus has left, which tells the owner that the content may have
// changed.
TEST_F(DialogWidgets, AClickMovesTheFocusAndLeavingAFieldMarksItChanged) {
    widget_t *first = add('t', 0, 0, 100, 20, 1, 12);
    widget_t *second = add('t', 0, 30, 100, 50, 1, 12);
    widget_t *button = add('b', 0, 60, 100, 80);
    mktextwinstate(const_cast<char *>("hello"), first->textstate);
    EXPECT_EQ(click(20, 10), first);
    EXPECT_EQ(first->state, 1);
    EXPECT_EQ(first->edited, -1);
    EXPECT_TRUE(first->flags & RUX_WF_FOCUSED);
    // With characters 8 pixels wide, x 20 falls into the cell from 16 to 24, which is column 2
    // counted from 0.
    EXPECT_EQ(first->textstate->cxt, 2); /* the clicked character */
    EXPECT_EQ(find_selected_text_widget(list_), first);

    EXPECT_EQ(click(20, 40), second);
    EXPECT_EQ(first->state, 0);
    EXPECT_EQ(first->edited, 1);
    EXPECT_TRUE(first->flags & RUX_WF_FOCUS_LEFT);
    EXPECT_EQ(second->state, 1);

    EXPECT_EQ(click(50, 70), button);
    EXPECT_EQ(second->state, 0);
    EXPECT_EQ(find_selected_text_widget(list_), nullptr);
    EXPECT_TRUE(second->flags & RUX_WF_FOCUS_LEFT); /* left for the button */
    // The mark for leaving describes the latest click only: the first field had it after the click
    // before, and this click took it away again.
    EXPECT_FALSE(first->flags & RUX_WF_FOCUS_LEFT);
}

// The bar has to be created right after the field it serves. The field starts at 1 in a range of 0
// to 2: one step up reaches 2 and the next rings, then two steps down reach 0 and the third rings,
// which makes two bells.
TEST_F(DialogWidgets, ScrollbarArrowsStepIntegerFieldsAndRingAtTheRangeEnd) {
    widget_t *field = add('i', 0, 0, 80, 20, 3, 0, 2, 1);
    widget_t *bar = add('^', 81, 0, 89, 40, 1, 1);
    EXPECT_EQ(bar->value, 999999);
    click(85, 38); /* upper arrow zone */
    EXPECT_EQ(field->value, 2);
    // Number fields write their text with a leading space, so the comparison needs it.
    EXPECT_EQ(text_of(field), " 2");
    EXPECT_EQ(bells(), 0);
    click(85, 38);
    EXPECT_EQ(field->value, 2);
    EXPECT_EQ(bells(), 1);
    click(85, 2);
    click(85, 2);
    click(85, 2);
    EXPECT_EQ(field->value, 0);
    EXPECT_EQ(bells(), 2);
}

TEST_F(DialogWidgets, ScrollbarArrowsMoveTextsAndReportTheMoveWhenAsked) {
    widget_t *view = add('m', 0, 0, 80, 30, 2, 10, 2, 0, 8);
    add('^', 81, 0, 89, 60, 1, 1);
    mktextwinstate(const_cast<char *>("1\n2\n3\n4\n5\n6"), view->textstate);
    set_cursorpos(view->textstate, 0, 0);
    // The text is scrolled down first; at its top the arrow would have no line to move back to.
    rux_move_text_down(2, view->textstate);
    // The cursor's row in the text less its row in the window is the first visible row.
    const int top = view->textstate->cyt - view->textstate->cyw;
    int moved = 0;
    // A scroll step is reported through moved and not as a selected widget, so the result is null
    // although the click had an effect.
    EXPECT_EQ(selected(85, 58, 0, nullptr, &moved, list_), nullptr);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(view->textstate->cyt - view->textstate->cyw, top - 1);
}

TEST_F(DialogWidgets, TabAndReturnMoveTheFocusAmongEnabledTextFields) {
    widget_t *only = add('t', 0, 0, 100, 20, 1, 12);
    only->state = 1;
    // Key 9 is Tab. With a single field the search comes round to that field, which keeps the
    // focus and stays in the edited state -1.
    EXPECT_EQ(accept_char_in_field(9, list_, nullptr, nullptr), only);
    EXPECT_EQ(only->state, 1);
    EXPECT_EQ(only->edited, -1);

    widget_t *number = add('f', 0, 30, 100, 50);
    widget_t *off = add('t', 0, 60, 100, 80);
    // Set by hand, redraw -1 disables a field just as an empty range does at creation.
    off->redraw = -1;
    widget_t *lines = add('T', 0, 90, 100, 130, 2, 12, 3);
    EXPECT_EQ(accept_char_in_field(13, list_, nullptr, nullptr), number); /* one line: moves */
    EXPECT_EQ(only->state, 0);
    EXPECT_EQ(only->edited, 1);
    EXPECT_EQ(number->state, 1);
    EXPECT_EQ(accept_char_in_field(9, list_, nullptr, nullptr), lines);  /* skips the disabled */
    EXPECT_EQ(accept_char_in_field(13, list_, nullptr, nullptr), lines); /* room: a new line */
    // last is the index of the last line, so 1 means two lines: Return was typed into the field
    // because its three rows had room for it.
    EXPECT_EQ(lines->textstate->last, 1);
    // The order is that of creation, although list_ points at the newest widget.
    EXPECT_EQ(accept_char_in_field(9, list_, nullptr, nullptr), only); /* round to the first */
}

TEST_F(DialogWidgets, KeysTypeIntoEditableFieldsOnlyWhileInputIsEnabled) {
    widget_t *field = add('t', 0, 0, 100, 20, 1, 12);
    widget_t *view = add('m', 0, 30, 100, 50, 1, 12);
    EXPECT_EQ(accept_char_in_field('x', list_, nullptr, nullptr), nullptr); /* no focus */
    field->state = 1;
    accept_char_in_field('a', list_, nullptr, nullptr);
    EXPECT_EQ(text_of(field), "a");
    EXPECT_TRUE(field->flags & RUX_WF_TYPED);
    rux_disable_text_input();
    accept_char_in_field('b', list_, nullptr, nullptr);
    EXPECT_EQ(text_of(field), "a");
    rux_enable_text_input();
    // Only one field may hold the focus at a time, so it is taken from the first before the view
    // gets it.
    field->state = 0;
    view->state = 1;
    accept_char_in_field('c', list_, nullptr, nullptr);
    accept_char_in_field(10, list_, nullptr, nullptr); /* Ctrl-J does nothing in a view */
    EXPECT_EQ(text_of(view), "");
}

// A step that would leave the range is dropped and rings the bell: 9 + 1 gives 10, and 10 + 1
// leaves 10.
TEST_F(DialogWidgets, AddToEntryKeepsTheValueInsideTheRange) {
    widget_t *w = add('i', 0, 0, 80, 20, 3, 0, 10, 9);
    add_to_entry(w, 1);
    EXPECT_EQ(w->value, 10);
    EXPECT_EQ(text_of(w), " 10");
    // Comparing the masked flags with the mask itself demands all three bits; a plain truth test
    // would pass with one of them.
    EXPECT_EQ(w->flags & 0x1c, 0x1c);
    add_to_entry(w, 1);
    EXPECT_EQ(w->value, 10);
    EXPECT_EQ(bells(), 1);
}

TEST_F(DialogWidgets, CreationDefaultsByType) {
    // Columns are 10 visible plus 5 extra, which makes 15; rows are 2 plus 3, which makes 5. The
    // minus sign on the rows does not count as a size but makes the field growable, which shows as
    // a nonzero growbase.
    widget_t *t = add('t', 0, 0, 0, 0, 4, 10, -2, 5, 3);
    EXPECT_EQ(t->textstate->vcols, 10);
    EXPECT_EQ(t->textstate->cols, 15);
    EXPECT_EQ(t->textstate->rows, 5);
    EXPECT_NE(t->textstate->growbase, 0);
    // Zero rows are raised to one, so a text field has at least one line.
    widget_t *flat = add('T', 0, 0, 0, 0, 2, 10, 0);
    EXPECT_EQ(flat->value, -1);
    EXPECT_EQ(flat->textstate->rows, 1);
    // For this type the third argument fills both min and max and the fourth is the value.
    widget_t *list = add('A', 0, 0, 0, 0, 4, 30, 4, -2, 3);
    EXPECT_EQ(list->min, -2);
    EXPECT_EQ(list->max, -2);
    EXPECT_EQ(list->value, 3);
    // Number fields sort a reversed range, 9 and 1 becoming 1 to 9, where sliders keep the order
    // given. With two arguments no value was passed, so the entry starts blank and its text is
    // empty.
    widget_t *number = add('g', 0, 0, 0, 0, 2, 9, 1);
    EXPECT_EQ(number->min, 1);
    EXPECT_EQ(number->max, 9);
    EXPECT_EQ(number->value, RUX_BLANK_ENTRY);
    EXPECT_EQ(text_of(number), "");
    // add_widget0 makes the bare record without a textstate, even for a text type. The record is
    // not in list_, so it is freed here.
    widget_t *copy = add_widget0(0, nullptr, 0, 0, 0, 0, 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(copy->textstate, nullptr);
    free_widgets(copy);
    EXPECT_EQ(getNumButtonSettings("a"), 2);
    EXPECT_EQ(getNumButtonSettings("a|b|c"), 3);
    // The count is the number of bars plus one, but at least two, so an empty label still gives an
    // on and an off state.
    EXPECT_EQ(getNumButtonSettings(""), 2);
}

TEST_F(DialogWidgets, CopiesHoldTheirOwnTextsAndKeepTheOrder) {
    add('b', 0, 0, 10, 10, 0, 0, 0, 0, 0, 0, "one");
    widget_t *t = add('t', 0, 0, 10, 10, 1, 12);
    mktextwinstate(const_cast<char *>("typed"), t->textstate);
    t->name = strdup("field");
    widget_t *copy = copy_of_g_objlist(list_);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->textstate, t->textstate);
    EXPECT_EQ(text_of(copy), "typed");
    EXPECT_STREQ(copy->name, "field");
    widget_t *first = find_end(copy);
    EXPECT_STREQ(first->label, "one");
    // The links inside the copy lead to copied widgets, not back into the source list, so either
    // list can be freed alone.
    EXPECT_EQ(first->newer, copy);
    free_widgets(copy);

    // For the oldest of two widgets the result is the newer one, so a caller can go on through the
    // list with it.
    EXPECT_EQ(reposition_widget(find_end(list_), 1, 1, 2, 3, 4), list_);
    EXPECT_TRUE(find_end(list_)->flags & RUX_WF_HIDDEN);
    EXPECT_EQ(reposition_widget(nullptr, 0, 0, 0, 0, 0), nullptr);
    EXPECT_NE(diag().find("reposition with list=NULL"), std::string::npos);
}

// An arrow zone as high as the inner width, 8, lies at each end, which leaves a track of 100 - 16
// = 84. Position 0.25 is stored as the pixel height 8 + 21 = 29 and converts back to 0.25.
TEST_F(DialogWidgets, ScrollbarThumbPositionsRoundTrip) {
    widget_t *bar = add('^', 0, 0, 9, 100, 1, 1); /* inner width 8 */
    set_sb_value(0.25f, bar);
    EXPECT_FLOAT_EQ(bar->value, 8 + 0.25f * 84);
    EXPECT_FLOAT_EQ(find_sb_position(bar), 0.25f);
    int lo = 0, hi = 0;
    // The fractions are the top and the bottom of the thumb, in that order: top 1 gives 92, bottom
    // 0.5 gives 50.
    rux_find_scrollbar_heights(1, 0.5f, &lo, &hi, bar);
    EXPECT_EQ(lo, 8 + 42);
    EXPECT_EQ(hi, 92);
    // Equal fractions would give a thumb of no height, so it is widened to 4 to stay visible and
    // clickable.
    rux_find_scrollbar_heights(0.5f, 0.5f, &lo, &hi, bar); /* at least half an arrow */
    EXPECT_EQ(hi - lo, 4);
    EXPECT_TRUE(inside_scrollbar_button(lo + 1, 0.5f, 0.5f, bar));
    EXPECT_FALSE(inside_scrollbar_button(20, 0.5f, 0.5f, bar));
}

TEST_F(DialogWidgets, DisabledWidgetsAreNeverHighlighted) {
    widget_t *on = add('b', 0, 0, 100, 20);
    widget_t *off = add('b', 0, 30, 100, 50, 2, 0, 0);
    highlight_widget(on);
    highlight_widget(off);
    EXPECT_TRUE(on->flags & RUX_WF_HIGHLIGHTED);
    EXPECT_FALSE(off->flags & RUX_WF_HIGHLIGHTED);
    unhighlight_widget(on);
    EXPECT_FALSE(on->flags & RUX_WF_HIGHLIGHTED);
}

TEST_F(DialogWidgets, ResizeCornersOfAreasAreFoundInWalkingOrder) {
    widget_t *fixed = add('P', 0, 0, 100, 100);
    widget_t *area = add('P', 200, 0, 300, 100);
    // An area can be resized only with a nonzero extra, and that number is what the search hands
    // back in which.
    area->extra = 3;
    widget_t *text = add('t', 400, 0, 500, 40, 2, 10, 2); /* not growable */
    int which = -1;
    // x 301 lies one pixel outside the area and still counts, since the corner's hit zone reaches
    // over the border.
    EXPECT_EQ(selects_resize_button(301, 5, &which, list_), area); /* the corner frames (x2, y1) */
    EXPECT_EQ(which, 3);
    EXPECT_EQ(is_selected_resize_button(99, 1, fixed), 0);
    EXPECT_EQ(is_selected_resize_button(250, 50, area), 0);
    EXPECT_EQ(is_selected_resize_button(499, 1, text), 0);
    EXPECT_EQ(selects_resize_button(50, 50, &which, list_), nullptr);
    // A miss overwrites which with 0, so the 3 from the earlier hit cannot be taken for a new one.
    EXPECT_EQ(which, 0);
}

} // namespace
