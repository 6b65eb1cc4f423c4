/* Buttons found and pressed from outside a dialog: by label, by accelerator letter, the press as a click inside the right edge, and masking by label. */
#include <gtest/gtest.h>

#include "diag_capture.h"
#include "windows/dialogs/dialog_control.h"

namespace {

using namespace rux::dialogs;

/* A widget list read from a format, each widget given a 40 by 10 pixel
 * rectangle side by side. */
class ButtonPresses : public ruxtest::RuxTest {
protected:
    void TearDown() override {
        free_widgets(list_);
        RuxTest::TearDown();
    }
    widget_t *read(const char *format) {
        free_widgets(list_);
        list_ = read_format(format, true, Metrics{}).newest;
        int x = 0;
        for (widget_t *w = find_end(list_); w; w = w->newer, x += 50)
            if (w->type != '!') reposition_widget(w, 0, x, 0, x + 40, 10);
        return list_;
    }
    widget_t *nth(int k) const {
        widget_t *w = find_end(list_);
        while (k-- > 0) w = w->newer;
        return w;
    }
    widget_t *list_ = nullptr;
};

TEST_F(ButtonPresses, LabelsMatchAtTheirStartUpToABlankBarOrTilde) {
    read("%b%l`Ok %b%lCancel|Undo %b%lOkay %b%lSave~as %?help %z%lMore %R %i");
    struct Case {
        const char *text;
        int widget; /* -1 none */
    } cases[] = {
        {"Ok", 0},                   /* the backquote is ignored */
        {"Cancel", 1}, {"Undo", -1}, /* only the start of the label counts */
        {"Okay", 2},   {"Oka", -1},  {"Save", 3},
        {"help", 4},   {"More", 5},  {"OK", 6}, /* the exit button's "OK|Done" */
        {"", -1},                               /* an empty text names no label */
    };
    for (const Case &c : cases) {
        widget_t *w = labelled_button(c.text, list_);
        EXPECT_EQ(w, c.widget < 0 ? nullptr : nth(c.widget)) << c.text;
    }
    EXPECT_EQ(labelled_button(nullptr, list_), nullptr);
}

TEST_F(ButtonPresses, AcceleratorsMatchWhateverTheCase) {
    read("%b%l`Ok %b%lNo|`Yes %d%l`Apply %b%lplain");
    EXPECT_EQ(marked_button('o', list_), nth(0));
    EXPECT_EQ(marked_button('O', list_), nth(0));
    EXPECT_EQ(marked_button('a', list_), nth(2));
    EXPECT_EQ(marked_button('y', list_), nullptr); /* "Yes" is not showing */
    nth(1)->state = 1;
    EXPECT_EQ(marked_button('y', list_), nth(1));
    EXPECT_EQ(marked_button(0, list_), nullptr);
    nth(3)->accelerator = 'p'; /* as the label was last drawn */
    EXPECT_EQ(marked_button('P', list_), nth(3));
}

TEST_F(ButtonPresses, APressStepsForwardAndMaskedButtonsStayPut) {
    read("%0:2:0:10b%lA|B|C %[%b%lX %b%lY%] %0:1:1d%lGo");
    widget_t *three = nth(0), *x = nth(1), *y = nth(2);
    EXPECT_EQ(press_widget(three, list_), three);
    EXPECT_EQ(three->state, 1);
    EXPECT_EQ(three->value, 1);
    press_widget(three, list_);
    press_widget(three, list_);
    EXPECT_EQ(three->state, 0);
    /* a press in a group switches the others off */
    press_widget(x, list_);
    press_widget(y, list_);
    EXPECT_EQ(x->state, 0);
    EXPECT_EQ(y->state, 1);

    mask_buttons("Y", list_);
    mask_buttons("Go", list_);
    EXPECT_EQ(y->redraw, -1);
    EXPECT_EQ(nth(3)->redraw, -1);
    EXPECT_EQ(press_widget(y, list_), nullptr);
    EXPECT_EQ(y->state, 1);
    mask_buttons("A", list_); /* labels must match exactly */
    EXPECT_NE(three->redraw, -1);
    unmask_buttons("Y", list_);
    EXPECT_EQ(y->redraw, 1);
    EXPECT_EQ(press_widget(nullptr, list_), nullptr);
}

} // namespace
