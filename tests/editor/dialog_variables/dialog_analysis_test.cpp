/* Dialog format analysis on real dialog units: entries and their fields, copies between dialogs of equal and extended formats, and numeric expressions turned into values. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <string>

#include "editor.h"

namespace {

// Fixture for dialogs on a live X server. Output 0 of a dialog unit holds its numbers, one pin per
// value; each text field has its own output from 1 on, so value and text indices run separately.
class DialogAnalysis : public ruxtest::XServerTest {
protected:
    void SetUp() override {
        // The base class goes first, since the toolkit needs a display to connect to. A failed
        // assertion here keeps the test body from running.
        XServerTest::SetUp();
        ASSERT_EQ(rux_init_X11(), 1);
    }
    // The caller removes the unit. A null result only records a failure and is still returned.
    unitptr make(const char *format) {
        unitptr u = input_window(0, "Q 10 10 300 120", format, ROOT);
        EXPECT_NE(u, nullptr);
        return u;
    }
    // Returns a reference into the pin itself, so tests assign through it without going through
    // the dialog.
    static float &value(unitptr u, int v) {
        return *static_cast<float *>(get_adr(u->out[0]->p[v]));
    }
    static std::string text(unitptr u, int t) {
        return static_cast<const char *>(get_adr(u->out[t]->p[0]));
    }
    static void set_text(unitptr u, int t, const char *s) { RuxPinStrCpy(u->out[t]->p[0], s); }
};

constexpr const char *kToggleIntText =
    " %b%lOff|On %n %5i %n %20t %n %[%0:1:0:10d%l`Cancel%d%l`Ok%]";

TEST_F(DialogAnalysis, EntriesOfAToggleAnIntegerFieldAndATextField) {
    unitptr u = make(kToggleIntText);
    struct Item {
        int letter, text_field, value;
    };
    // Text field 0 marks a number without text, value -1 a text without a number. Index 5 lies
    // past the end and gives letter 0. The presets of 99 reveal an output left unwritten.
    const Item items[] = {{'b', 0, 0}, {'i', 1, 1}, {'t', 2, -1},
                          {'d', 0, 2}, {'d', 0, 3}, {0, -1, 0}};
    for (int i = 0; i < 6; ++i) {
        int t = 99, v = 99;
        EXPECT_EQ(find_input_win_item_at(i, u, &t, &v), items[i].letter) << i;
        EXPECT_EQ(t, items[i].text_field) << i;
        EXPECT_EQ(v, items[i].value) << i;
    }
    EXPECT_EQ(num_input_entries_of(u), 5);
    EXPECT_EQ(num_input_entries_of_fmt(nullptr), 0);
    EXPECT_EQ(input_win_itemtype_at(1, u), 'i');
    EXPECT_EQ(input_win_itemtype_at(5, u), 0);
    EXPECT_EQ(findTextFieldOfNumVal(1, kToggleIntText), 1);
    EXPECT_EQ(findTextFieldOfNumVal(0, kToggleIntText), 0);
    // Result 0 covers both a value without text and a value number out of range.
    EXPECT_EQ(findTextFieldOfNumVal(9, kToggleIntText), 0);
    EXPECT_EQ(findTextFieldOfNumVal(0, " %0:1:0.5s %5i "), 0); /* a slider carries no text */
    char letters[32];
    // Letters come in format order and repeat, hence two d for the buttons.
    EXPECT_STREQ(stripWdwFmt(letters, kToggleIntText, "bitd"), "bitdd");
    remove_unit(u);
}

TEST_F(DialogAnalysis, CopyBetweenEqualFormatsTakesEveryValueButListTexts) {
    const char *format =
        " %b%lOff|On %n %5i %n %20t %n %3:2m %n %0:1:0.5s %n %[%0:1:0:10d%l`Cancel%d%l`Ok%]";
    unitptr a = make(format), b = make(format);
    value(a, 0) = 1;
    set_text(a, 1, "42");
    value(a, 1) = 42;
    set_text(a, 2, "copied");
    set_text(a, 3, "list text");
    // Value 2 is the slider: toggle and integer take 0 and 1, while text and list take none.
    value(a, 2) = 0.25f;
    EXPECT_EQ(copy_input_window_items(0, -251, b, a), 6); /* counted, nothing changed */
    EXPECT_EQ(value(b, 0), 0);
    // The second argument's size caps the count and its sign chooses between counting and copying.
    EXPECT_EQ(copy_input_window_items(0, -2, b, a), 2);
    EXPECT_EQ(copy_input_window_items(0, 251, b, a), 6);
    EXPECT_EQ(value(b, 0), 1);
    EXPECT_EQ(text(b, 1), "42");
    EXPECT_EQ(text(b, 2), "copied");
    EXPECT_NE(text(b, 3), "list text");
    EXPECT_EQ(value(b, 2), 0.25f);
    EXPECT_EQ(copy_input_window_items(1, 251, b, a), 5); /* the first entry skipped */
    remove_unit(a);
    remove_unit(b);
}

TEST_F(DialogAnalysis, CopyStopsWhereAnExtendedFormatDiffers) {
    unitptr a = make(" %b%lX %n %20t %n %5i %n %[%0:1:0:10d%l`Cancel%d%l`Ok%]");
    unitptr b = make(" %b%lX %n %20t %n %5i %n %b%lExtra %n %[%0:1:0:10d%l`Cancel%d%l`Ok%]");
    unitptr c = make(" %b%lX %n %30t %n %5i %n %[%0:1:0:10d%l`Cancel%d%l`Ok%]");
    value(a, 0) = 1;
    set_text(a, 1, "common");
    set_text(a, 2, "7");
    // The fourth entries differ, a button against a toggle, so copying ends after three.
    EXPECT_EQ(copy_input_window_items(0, 251, b, a), 3);
    EXPECT_EQ(value(b, 0), 1);
    EXPECT_EQ(text(b, 1), "common");
    EXPECT_EQ(text(b, 2), "7");
    EXPECT_EQ(copy_input_window_items(0, 251, c, a), 1); /* the text widths differ */
    EXPECT_EQ(value(c, 0), 1);
    // Nothing behind the first mismatch is copied, although the later entries match again.
    EXPECT_EQ(text(c, 1), "");
    for (unitptr u : {a, b, c}) remove_unit(u);
}

TEST_F(DialogAnalysis, ExpressionsOfNumberFieldsBecomeTheirValues) {
    unitptr u = make(" %5i %n %8f %n %20t %n %5i %n %[%0:1:0:10d%l`Cancel%d%l`Ok%]");
    set_text(u, 1, "2*3+0.5");
    set_text(u, 2, "2*3+0.5");
    set_text(u, 3, "2*3");
    set_text(u, 4, "no number");
    simplifyNumVals(u);
    // The expression gives 6.5, which the integer field shows as 6 and the float field in full.
    EXPECT_EQ(text(u, 1), "6");
    EXPECT_EQ(text(u, 2), "6.5");
    EXPECT_EQ(text(u, 3), "2*3"); /* a text field is left alone */
    EXPECT_EQ(text(u, 4), "no number");
    set_text(u, 3, "  $x");
    // Indices count from 0 here, so text 2 is output 3; leading blanks before the "$" are skipped.
    EXPECT_EQ(VyrIsGlobalVar("t", 2, u), 1);
    EXPECT_EQ(VyrIsGlobalVar("v", 0, u), 0);
    remove_unit(u);
}

} // namespace
