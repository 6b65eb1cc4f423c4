/* Values between a dialog's widgets and its unit's pins: entry checks with the input filter, buttons set by value and from "field:pin:value" texts, completeness, the reset after a run, the Escape confirmation, and texts, cursors and values taken from and written to the pins. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "unit_fixture.h"
#include "windows/dialogs/dialog_control.h"

namespace {

using namespace rux::dialogs;

// Reads the text held in the widget's own text state, not the one at the pin. The buffer takes
// 16384 bytes, far more than these tests write.
std::string text_of(const widget_t *w) {
    std::vector<char> buffer(1 << 14);
    mktext(buffer.data(), static_cast<int>(buffer.size()), w->textstate);
    return buffer.data();
}

// Works on a copy because mktextwinstate takes a writable buffer. The pin keeps its old text until
// write_widget_values runs.
void set_text(widget_t *w, const char *text) {
    std::string copy = text;
    mktextwinstate(copy.data(), w->textstate);
}

/* Widget lists read from formats, with a unit whose output fields are the
 * ones the dialog constructor makes for them: s<n> per connector, then
 * t<size>s2 per text-bearing widget (one field of them all with "%k"). */
class DialogValues : public ruxtest::UnitTest {
protected:
    // The filter and the initial token are set outside the fixture and would otherwise carry over
    // into the next test.
    void TearDown() override {
        free_widgets(list_);
        set_rux_inputfilter(nullptr);
        rux_set_initial_token(nullptr, -1);
        UnitTest::TearDown();
    }
    // Replaces the current widgets and unit, so a test can call it once per case. Widget pointers
    // from an earlier call are dead afterwards.
    widget_t *read(const char *format) {
        free_widgets(list_);
        Reading r = read_format(format, true, Metrics{});
        list_ = r.newest;
        one_ = r.one_text_field != 0;
        std::vector<std::string> outs;
        // A connector without value pins still gets one, as the field needs a size of at least 1.
        for (int n : r.pins) outs.push_back("s" + std::to_string(n > 0 ? n : 1));
        std::string texts;
        for (widget_t *w = find_end(list_); w; w = w->newer) {
            if (!is_text_bearing(w->type)) continue;
            // Each text takes three pins: the text, sized columns times rows, and two cursor
            // values. With %k the pieces are joined, so "%10t%5t" gives the single field
            // "t10s2t5s2".
            const std::string f =
                "t" + std::to_string(w->textstate->cols * w->textstate->rows) + "s2";
            if (one_)
                texts += f;
            else
                outs.push_back(f);
        }
        if (one_ && !texts.empty()) outs.push_back(texts);
        std::vector<const char *> specs;
        // Collected only once outs is complete: a string added later could move the others and
        // leave these pointers dangling.
        for (const std::string &s : outs) specs.push_back(s.c_str());
        unit_ = primitive_unit3(0, nullptr, static_cast<int>(specs.size()), specs.data(), ROOT);
        return list_;
    }
    /* The k-th widget of the format (0 the first created). */
    widget_t *nth(int k) const {
        // Counts from the oldest widget, so k must stay below the number of widgets in the format.
        widget_t *w = find_end(list_);
        while (k-- > 0) w = w->newer;
        return w;
    }
    float &pin_value(int f, int p) { return floats(out(unit_, f, p))[0]; }
    const char *pin_text(int f, int p) { return static_cast<const char *>(out(unit_, f, p)->adr); }

    widget_t *list_ = nullptr;
    unitptr unit_ = nullptr;
    bool one_ = false;
};

// The types i and f need an entry, while j, J and g take a blank one, which then has the value
// RUX_BLANK_ENTRY. Blanks around a number are ignored. A refused entry leaves the value as it was,
// here 0.
TEST_F(DialogValues, EntriesAreCheckedByTheFilterAndTheRange) {
    struct Case {
        const char *format, *text;
        int legal;
        const char *message;
        float value;
    } cases[] = {
        {"%0:10i", "11", 0, "value out of range [0,10]", 0},
        {"%0:10i", "-1", 0, "value out of range [0,10]", 0},
        {"%0:10i", "abc", 0, "invalid entry", 0},
        {"%0:10i", "", 0, "invalid entry", 0},
        {"%0:10i", "2.5", 0, "invalid entry", 0},
        {"%0:10i", " 7  ", 1, "", 7},
        {"%0:10j", "", 1, "", RUX_BLANK_ENTRY},
        {"%0:10J", "   ", 1, "", RUX_BLANK_ENTRY},
        {"%0:10f", "2.5", 1, "", 2.5f},
        {"%0:10f", "2.5x", 0, "invalid entry", 0},
        {"%0:10g", "", 1, "", RUX_BLANK_ENTRY},
        {"%-5:5F", "1e9", 0, "value out of range [-5,5]", 0},
        {"%20t", "anything at all", 1, "", 0},
    };
    for (const Case &c : cases) {
        widget_t *w = read(c.format);
        set_text(w, c.text);
        w->value = 0;
        char message[RUX_FIELD_MESSAGE_LEN] = "";
        EXPECT_EQ(EnsureLegalFieldContent(w, message), c.legal) << c.format << " " << c.text;
        EXPECT_STREQ(message, c.message) << c.format << " " << c.text;
        EXPECT_EQ(w->value, c.value) << c.format << " " << c.text;
    }
    /* an installed filter decides, and NULL brings the default back */
    widget_t *w = read("%20t");
    // Setting a filter returns the one it replaces. This one refuses everything, so even a plain
    // text becomes an invalid entry.
    EXPECT_EQ(set_rux_inputfilter([](const char *, int, float *) { return 0; }),
              rux_default_filter);
    char message[RUX_FIELD_MESSAGE_LEN] = "";
    EXPECT_EQ(EnsureLegalFieldContent(w, message), 0);
    EXPECT_STREQ(message, "invalid entry");
    set_rux_inputfilter(nullptr);
    // The message buffer may be null when just the verdict is wanted.
    EXPECT_EQ(EnsureLegalFieldContent(w, nullptr), 1);
    float v = 3;
    EXPECT_EQ(rux_default_filter("1", 'x', &v), 0);
}

// Several settings are spread evenly over the range and the value is cut down to one: with four
// labels over 0 to 6 the step is 2, so 4.5 gives setting 2 and value 4. A plain button has two
// ends and takes the nearer: 8 in 5 to 9 is 1 from the top and 3 from the bottom, so it goes on.
TEST_F(DialogValues, ButtonsAreSetToTheNearestSetting) {
    struct Case {
        const char *format;
        float value;
        int state;
        float result;
    } cases[] = {
        {"%0:2:0:10b%lA|B|C", 1.7f, 1, 1}, /* truncated: setting 1 */
        {"%0:2:0:10b%lA|B|C", 2.0f, 2, 2},
        {"%0:2:0:10b%lA|B|C", 9.0f, 2, 2},   /* held within the settings */
        {"%0:6:0:10b%lA|B|C|D", 4.5f, 2, 4}, /* step 2 */
        {"%2:0:2:10b%lA|B|C", 1.0f, 1, 1},   /* a range given downwards */
        {"%0:1b", 0.5f, 0, 0},               /* not strictly nearer: off */
        {"%0:1b", 0.6f, 1, 1},
        {"%5:9b", 8.0f, 1, 9},
    };
    for (const Case &c : cases) {
        widget_t *w = read(c.format);
        // Cleared first, so that the 1 checked below can only come from the call.
        w->redraw = 0;
        set_button_widget(w, c.value);
        EXPECT_EQ(w->state, c.state) << c.format << " " << c.value;
        EXPECT_EQ(w->value, c.result) << c.format << " " << c.value;
        EXPECT_EQ(w->edited, 1);
        EXPECT_EQ(w->redraw, 1);
    }
}

// A -1 stands for whichever field or pin fits. "-1:0:1" fits both plain buttons and the later one
// is taken; "1:-1:2" passes over the plain button in field 1, which cannot take the value 2. Parts
// left out default to 0, 0 and 1.
TEST_F(DialogValues, ButtonsAreSetBySpec) {
    struct Case {
        const char *format, *spec;
        int widget; /* -1 none */
        int state;
        float value;
    } cases[] = {
        {"%b%b%R", "0:1:1", 2, 1, 1},   /* the exit button is pressed */
        {"%b%b%R", "0:1:1%R", 1, 1, 1}, /* unless %R asks for the button */
        {"%b%<%b%0:2b%lA|B|C", "1:-1:2", 2, 2, 2},
        {"%b%<%b%0:2b%lA|B|C", "-1:0:1", 1, 1, 1},
        {"%b%<%b%0:2b%lA|B|C", "", 0, 1, 1},       /* field 0, pin 0, value 1 */
        {"%b%<%b%0:2b%lA|B|C", "1:1:3", -1, 0, 0}, /* outside the range */
        {"%b%<%b%0:2b%lA|B|C", "0:0:abc", -1, 0, 0},
        {"%b%<%b%0:2b%lA|B|C", "5:0:1", -1, 0, 0},
        {"%b%<%b%0:2b%lA|B|C", "0:4:1", -1, 0, 0},
        {"%i%b", "0:0:1%R", -1, 0, 0}, /* not a button */
    };
    for (const Case &c : cases) {
        read(c.format);
        widget_t *w = set_widget_by_spec(list_, c.spec, unit_);
        if (c.widget < 0) {
            EXPECT_EQ(w, nullptr) << c.format << " " << c.spec;
            // No widget was expected, so the checks that read from w are skipped.
            continue;
        }
        ASSERT_EQ(w, nth(c.widget)) << c.format << " " << c.spec;
        EXPECT_EQ(w->state, c.state) << c.spec;
        EXPECT_EQ(w->value, c.value) << c.spec;
        // A button's value must reach its pin at once, without a separate write; an exit button is
        // left out of this check.
        if (w->type != 'R') {
            EXPECT_EQ(pin_value(w->connector, w->pin), c.value) << c.spec;
        }
    }
}

// Exit or closing buttons decide if there are any: "%b%R" is incomplete until %R itself changes.
// Otherwise each mandatory widget must have changed, and with none of those a single change is
// enough, as in "%i%b".
TEST_F(DialogValues, CompletenessFollowsExitButtonsOrMandatoryWidgets) {
    struct Case {
        const char *format;
        const char *edited; /* per widget: '1' changed, '0' not */
        int complete;
    } cases[] = {
        {"%I", "0", 0},       {"%I", "1", 1},    {"%I%b", "01", 0},
        {"%i%b", "01", 1},    {"%i%b", "00", 0}, {"%b%R", "10", 0},
        {"%b%R", "01", 1},    {"%I%C", "01", 1}, /* a closing push button decides */
        {"%0:0B%i", "01", 1},                    /* a disabled mandatory widget does not count */
        {"%10T%^", "10", 1},                     /* scrollbars are passed over */
    };
    for (const Case &c : cases) {
        read(c.format);
        for (int k = 0; c.edited[k]; ++k) nth(k)->edited = c.edited[k] - '0';
        EXPECT_EQ(okinput(list_), c.complete) << c.format << " " << c.edited;
    }
}

TEST_F(DialogValues, ResetPutsPushButtonsBackAndCountsExitButtons) {
    read("%2:5d%c%b%R%?topic");
    // Puts all five widgets in a pressed and edited state with redraw off, so each field checked
    // below shows whether the reset touched it.
    for (widget_t *w = list_; w; w = w->older) {
        w->state = 1;
        w->value = 4;
        w->edited = 1;
        w->redraw = 0;
    }
    // The result counts exit buttons that were pressed: %R alone here, although the push buttons
    // and the help button were pressed as well.
    EXPECT_EQ(reset_OK_and_DC_buttons(list_, unit_), 1);
    EXPECT_EQ(nth(0)->state, 0);
    // Off means the lower end of the button's range, 2 for "%2:5d" and 0 for a button without a
    // range. The pin gets the value too.
    EXPECT_EQ(nth(0)->value, 2);
    EXPECT_EQ(pin_value(0, 0), 2);
    EXPECT_EQ(nth(1)->value, 0);
    EXPECT_EQ(nth(2)->state, 1); /* a toggle keeps its setting */
    EXPECT_EQ(nth(2)->redraw, 0);
    for (int k : {0, 1, 3, 4}) {
        EXPECT_EQ(nth(k)->state, 0) << k;
        EXPECT_EQ(nth(k)->redraw, 1) << k;
    }
    for (widget_t *w = list_; w; w = w->older) EXPECT_EQ(w->edited, 0);
}

// Size alone decides for a plain text: 50 by 5 asks, 50 by 2 and 40 by 5 do not. A text of 41 by 3
// asks once it has a scrollbar. The kinds m and A do not ask even at 50 by 5.
TEST_F(DialogValues, EscapeIsConfirmedOnlyInLargeEditableTexts) {
    struct Case {
        const char *format;
        int confirm;
    } cases[] = {
        {"%50:5t", 1},   {"%50:2t", 0},     {"%40:5t", 0}, {"%41:3t", 0},
        {"%41:3t%^", 1}, {"%41:3:0:2T", 1}, {"%50:5m", 0}, {"%50:5A", 0},
    };
    for (const Case &c : cases) {
        read(c.format);
        // find_end gives the text itself; the head of the list would be the scrollbar in
        // "%41:3t%^".
        EXPECT_EQ(confirm_escape(find_end(list_)), c.confirm) << c.format;
    }
    struct Close {
        const char *format;
        int closes;
    } closes[] = {{"%h", 1}, {"ab %h", 1}, {"%%h", 0}, {"%3h", 0}, {"", 0}, {"%H", 0}};
    for (const Close &c : closes) EXPECT_EQ(wdw_close_option(c.format), c.closes) << c.format;
}

TEST_F(DialogValues, TextsAndCursorsComeFromThePinsAndGoBack) {
    // Field 0 holds the values, pin 0 for the number and pin 1 for the button. Field 1 is the
    // name's text with its cursors, field 2 the text of the number.
    read(" Name: %20t %n Size: %1:100:10:6i %n %b%lNo|Yes %R");
    widget_t *name = nth(0), *size = nth(1), *button = nth(2);
    RuxPinStrCpy(out(unit_, 1, 0), "hello world");
    pin_value(1, 1) = 6; /* the window cursor: column 6 of the view */
    pin_value(1, 2) = 6; /* the text cursor before "world" */
    RuxPinStrCpy(out(unit_, 2, 0), "10");
    widget_t *first = nullptr;
    // Loads the pins into the widgets and returns the one that gets the focus, here the first
    // text.
    EXPECT_EQ(initialize_widget_list(list_, unit_, false, &first), name);
    EXPECT_EQ(first, name);
    EXPECT_EQ(text_of(name), "hello world");
    EXPECT_EQ(name->textstate->cxt, 6);
    EXPECT_EQ(name->textstate->cxw, 6);
    EXPECT_EQ(pin_value(1, 1), 6); /* written back as window column + row */
    EXPECT_EQ(name->edited, 0);

    // These edits have to follow the loading above, which would overwrite them from the pins.
    set_text(name, "changed");
    set_text(size, "42");
    button->value = 1;
    write_widget_values(list_, false, unit_, false);
    EXPECT_STREQ(pin_text(1, 0), "changed");
    EXPECT_STREQ(pin_text(2, 0), "42");
    // The number was edited as text only; writing turns "42" into the value and stores both.
    EXPECT_EQ(size->value, 42);
    EXPECT_EQ(pin_value(0, 0), 42);
    EXPECT_EQ(pin_value(0, 1), 1);
    const textwinstate *ts = name->textstate;
    EXPECT_EQ(pin_value(1, 2), rux_cursor_2d_to_1d(ts->cxt, ts->cyt, 0, ts));
}

TEST_F(DialogValues, SharedTextFieldsUseThreePinsPerText) {
    read("%k%10t%5t"); /* field 0 for connector 0, field 1 shared by the texts */
    set_text(nth(0), "first");
    set_text(nth(1), "second");
    // Puts the cursor at the start of the text's first line, so the three steps that follow end at
    // a known column.
    nth(1)->textstate->cl = findfirstline(nth(1)->textstate);
    nth(1)->textstate->cxt = nth(1)->textstate->cxw = 0;
    mvcursor_x(3, nth(1)->textstate);
    write_widget_values(list_, false, unit_, true);
    EXPECT_STREQ(pin_text(1, 0), "first");
    // In the shared field the second text starts at pin 3 and its cursors are pins 4 and 5.
    // "second" has six characters for a buffer of five.
    EXPECT_STREQ(pin_text(1, 3), "secon"); /* cut at the buffer size */
    EXPECT_EQ(pin_value(1, 5), 3);
    RuxPinStrCpy(out(unit_, 1, 3), "back");
    initialize_widget_list(list_, unit_, true, nullptr);
    EXPECT_EQ(text_of(nth(1)), "back");
}

TEST_F(DialogValues, WidgetsWithoutPinsWriteToTheSparePin) {
    read("%b%b%s");
    // Replaces the unit made by read with one that has a single value pin, so two of the three
    // widgets have none. Writing must cope with that, and with no unit at all the same spare pin
    // is given.
    unit_ = unit({}, {"s1"});
    for (widget_t *w = list_; w; w = w->older) w->value = 0.75f;
    write_widget_values(list_, false, unit_, false);
    EXPECT_EQ(pin_value(0, 0), 0.75f);
    EXPECT_EQ(value_pin(nth(1), unit_), RUX_DUMMY_PIN);
    EXPECT_EQ(value_pin(nth(2), nullptr), RUX_DUMMY_PIN);
}

TEST_F(DialogValues, ListsViewsAndGrowableTextsWriteAsTheirKindAsks) {
    read("%20:3A%10m%10:-2t");
    widget_t *list = nth(0), *view = nth(1), *grow = nth(2);
    set_text(list, "/tmp/d/\n../\nfile.c");
    // Moves the cursor to the third line. A list writes its choice: the first line, which is the
    // directory, a slash and the line under the cursor, giving "/tmp/d//file.c".
    mvcursor_y(2, list->textstate);
    set_text(view, "view");
    std::string lines;
    // Six lines of six characters and five newlines make 41 characters, more than the two rows of
    // ten in the format, so the pin's buffer has to grow. The view, in contrast, leaves its pin
    // untouched.
    for (int k = 0; k < 6; ++k) lines += "line " + std::to_string(k) + (k < 5 ? "\n" : "");
    set_text(grow, lines.c_str());
    RuxPinStrCpy(out(unit_, 2, 0), "untouched");
    write_widget_values(list_, false, unit_, false);
    EXPECT_STREQ(pin_text(1, 0), "/tmp/d//file.c");
    EXPECT_STREQ(pin_text(2, 0), "untouched");
    EXPECT_EQ(std::string(pin_text(3, 0)), lines);
    // With the second argument true, the list is written whole instead of as the chosen path.
    write_widget_values(list_, true, unit_, false);
    EXPECT_STREQ(pin_text(1, 0), "/tmp/d/\n../\nfile.c");
}

TEST_F(DialogValues, TheInitialTokenMarksItsTextOnce) {
    read("%30:5:0:20t%30:5:0:20t"); /* the texts are fields 1 and 2 */
    std::string text;
    for (int k = 0; k < 20; ++k)
        text += "row " + std::to_string(k) + (k == 12 ? " needle" : "") + "\n";
    // Both fields hold the token in row 12, so where the cursor lands shows which field was
    // searched.
    RuxPinStrCpy(out(unit_, 1, 0), text.c_str());
    RuxPinStrCpy(out(unit_, 2, 0), text.c_str());
    // The number is the output field, not the widget's index: field 2 belongs to nth(1), because
    // field 0 holds the values.
    rux_set_initial_token("needle", 2); /* the second field */
    EXPECT_EQ(initialize_widget_list(list_, unit_, false, nullptr), nth(1));
    const textwinstate *ts = nth(1)->textstate;
    EXPECT_EQ(ts->cyt, 12);
    // Row 12 is shown in window row 1, as 5 visible rows divided by 5 give 1; the text is scrolled
    // to fit.
    EXPECT_EQ(ts->cyw, 1); /* a fifth of the visible rows */
    EXPECT_TRUE(ts->marked);
    EXPECT_EQ(nth(1)->state, 1);
    EXPECT_EQ(pin_value(2, 2), rux_cursor_2d_to_1d(ts->cxt, ts->cyt, 0, ts));
    EXPECT_EQ(nth(0)->textstate->cyt, 0);
    /* used up: the next run gives the focus to the first widget */
    nth(1)->state = 0;
    EXPECT_EQ(initialize_widget_list(list_, unit_, false, nullptr), nth(0));
    /* -1: the first plain text field */
    rux_set_initial_token("needle", -1);
    initialize_widget_list(list_, unit_, false, nullptr);
    EXPECT_EQ(nth(0)->textstate->cyt, 12);
}

} // namespace
