/* The unit data section of dialog units: written by the save slot, read back into a fresh dialog of the same format, patch levels, folds and a bad header. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "windows/dialogs/dialog_control.h"

namespace {

using namespace rux::dialogs;

// Runs dialogs as units under a host that each test gets anew. Widgets are addressed by their
// place in the format, and values and texts are read and written at the pins, which are what the
// save and load functions are tested against.
class SavedState : public ruxtest::XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        // If this fails, the test body is skipped but TearDown still runs; host_ is then null,
        // which TearDown checks for.
        ASSERT_EQ(rux_init_X11(), 1);
        host_ = void_unit3(0, nullptr, 0, nullptr, ROOT);
    }
    void TearDown() override {
        if (host_ && host_->self == host_) remove_unit(host_);
        XServerTest::TearDown();
    }
    unitptr make(const char *format) {
        unitptr u = input_window(0, "Saved 10 10 300 120", format, host_);
        EXPECT_NE(u, nullptr);
        return u;
    }
    static window_t *rec(unitptr u) { return rux_window_record(u); }
    // The record links its widgets from the newest, so the walk starts at the oldest and follows
    // newer. Index 0 is the first widget in the format.
    static std::vector<widget_t *> in_order(unitptr u) {
        std::vector<widget_t *> out;
        for (widget_t *w = find_end(rec(u)->widgets); w; w = w->newer) out.push_back(w);
        return out;
    }
    // Returns a reference into the pin, so that tests can assign through it. This does not touch
    // the widget's own value field.
    static float &value_of(widget_t *w, unitptr u) {
        return *static_cast<float *>(get_adr(value_pin(w, u)));
    }
    static std::string text_of(widget_t *w, unitptr u) {
        // Where the text pins lie depends on whether the dialog keeps its texts in one shared
        // field, so that flag has to come from the record.
        const TextPins p = text_pins(w, u, rec(u)->one_text_field != 0);
        return static_cast<const char *>(get_adr(p.text));
    }
    static std::string saved(unitptr u) {
        char *buffer = nullptr;
        size_t size = 0;
        FILE *fp = open_memstream(&buffer, &size);
        save_input_window(fp, u);
        // The stream must be closed before the buffer is used: open_memstream sets pointer and
        // size only on a flush or close. The buffer then belongs to the caller and is freed below.
        std::fclose(fp);
        std::string out(buffer, size);
        std::free(buffer);
        return out;
    }
    static int load(const std::string &text, unitptr u) {
        // The cast is harmless because the stream is opened for reading only. The length is passed
        // along, so no terminator is relied on.
        FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
        const int rc = load_input_window(fp, u);
        std::fclose(fp);
        return rc;
    }
    unitptr host_ = nullptr;
};

// Five widgets in this order: the fold, a text of 30 by 3, a number from 1 to 100, a toggle and a
// slider. The tests use these indexes 0 to 4; %n and %h add none.
constexpr const char *kFormat =
    " %z%lMore %n Name: %30:3t %n Size: %1:100:10:6i %n %b%lOff|On %n %0:1:0.5s %h";

TEST_F(SavedState, AFreshDialogReadsBackPinsTextsFoldsAndGeometry) {
    unitptr u = make(kFormat);
    std::vector<widget_t *> w = in_order(u);
    ASSERT_EQ(w.size(), 5u);
    RuxPinStrCpy(text_pins(w[1], u, false).text, "two\nlines \"q\"");
    // A number field is kept twice, as text and as value, so both pins are set to agree.
    RuxPinStrCpy(text_pins(w[2], u, false).text, "42");
    value_of(w[2], u) = 42;
    value_of(w[3], u) = 1;
    value_of(w[4], u) = 0.25f;
    w[0]->state = 0; /* the fold closed */
    rec(u)->x = 77;
    rec(u)->y = 88;
    const std::string section = saved(u);
    // rfind with start 0 matches at the very beginning only: the fold states come before
    // everything else in the section.
    EXPECT_EQ(section.rfind("@ZOOM = 0\n", 0), 0u) << section;
    EXPECT_EQ(section.find("PatchLevel:"), std::string::npos);
    // The text line holds two cursor numbers, the length and the text. The length counts the
    // newline, 3 + 1 + 9 = 13, so a text of several lines can be read back without an end mark.
    EXPECT_NE(section.find("\nout_1:\n   0 0 13 two\nlines \"q\"\n"), std::string::npos) << section;

    // A second dialog of the same format still holds its defaults, so whatever matches below must
    // have come from the section.
    unitptr fresh = make(kFormat);
    std::vector<widget_t *> f = in_order(fresh);
    ASSERT_EQ(load(section, fresh), 0);
    EXPECT_EQ(text_of(f[1], fresh), "two\nlines \"q\"");
    EXPECT_EQ(text_of(f[2], fresh), "42");
    // Loading fills the widget's own value besides the pins, as the state of the toggle shows
    // further down.
    EXPECT_EQ(f[2]->value, 42.0f);
    EXPECT_EQ(value_of(f[3], fresh), 1.0f);
    EXPECT_EQ(f[3]->state, 1);
    EXPECT_EQ(value_of(f[4], fresh), 0.25f);
    EXPECT_EQ(f[0]->state, 0);
    EXPECT_EQ(rec(fresh)->x, 77);
    EXPECT_EQ(rec(fresh)->y, 88);
    EXPECT_EQ(rec(fresh)->width, rec(u)->width);
    /* a number field's cursors are put behind its text on reading */
    std::string expected = section;
    // Finds the number field's line by its length and text, "2 42", then replaces the two cursor
    // numbers in front by 2 and 2, the place behind both digits. With that one change, the second
    // save must match the first character for character.
    const size_t at = expected.find(" 2 42\n");
    ASSERT_NE(at, std::string::npos) << expected;
    const size_t line = expected.rfind('\n', at) + 1;
    expected.replace(line, at - line, "   2 2");
    EXPECT_EQ(saved(fresh), expected);
}

TEST_F(SavedState, GoldenSectionOfASmallDialog) {
    unitptr u = make("%b%lA %10t %h");
    value_of(in_order(u)[0], u) = 1;
    RuxPinStrCpy(text_pins(in_order(u)[1], u, false).text, "hi");
    const std::string golden =
        "\n2 ifields of dim: 1 1\n1 ofields of dim: 1\nvalues:\nout_0:\n"
        "     1.00000000e+00 \ntext fields:\nout_1:\n   0 0 2 hi\n\n";
    const std::string section = saved(u);
    // Just the start is compared literally. What follows holds the window's own data, of which
    // only the status is looked for, searching from the end of the golden part.
    EXPECT_EQ(section.substr(0, golden.size()), golden);
    EXPECT_NE(section.find("Status: Closed", golden.size()), std::string::npos) << section;
}

TEST_F(SavedState, WidgetsNewerThanTheFileKeepTheirValues) {
    unitptr old_dialog = make("%b%lA %h");
    value_of(in_order(old_dialog)[0], old_dialog) = 1;
    const std::string section = saved(old_dialog);

    // The %1' puts the widgets behind it at patch level 1. The section was written by a dialog
    // without levels, so B is newer than the file: its value set here must survive, while A takes
    // its value from the file.
    unitptr newer = make("%b%lA %1' %b%lB %h");
    std::vector<widget_t *> w = in_order(newer);
    value_of(w[1], newer) = 1;
    ASSERT_EQ(load(section, newer), 0);
    EXPECT_EQ(value_of(w[0], newer), 1.0f);
    EXPECT_EQ(value_of(w[1], newer), 1.0f);
    EXPECT_NE(saved(newer).find("\nPatchLevel: 1\n"), std::string::npos);
}

TEST_F(SavedState, ABadHeaderTokenIsAnErrorAndKeepsThePosition) {
    unitptr u = make("%b%lA %h");
    rec(u)->x = 5;
    // A wrong word where the field counts belong gives -1. The position set before must stay, so
    // the geometry is not reset by a failed load.
    EXPECT_EQ(load("\nbogus ifields\n", u), -1);
    EXPECT_NE(diag().find("error in file header!"), std::string::npos) << diag();
    EXPECT_NE(diag().find("load_unit(input_window)"), std::string::npos);
    EXPECT_EQ(rec(u)->x, 5);
    // An empty section fails too, with a message of its own. diag still holds the earlier
    // messages, which does no harm as the texts differ.
    EXPECT_EQ(load("", u), -1);
    EXPECT_NE(diag().find("unexpected end of file!"), std::string::npos);
}

} // namespace

namespace {

// Gives the name and value list as a string. With variables set, each value is replaced by a
// reference such as @0, the widget's index.
std::string listed(unitptr u, bool variables = false) {
    char *buffer = nullptr;
    size_t size = 0;
    FILE *fp = open_memstream(&buffer, &size);
    if (variables)
        rux_fprintf_input_window_var(fp, u);
    else
        rux_fprintf_input_window(fp, u);
    std::fclose(fp);
    std::string out(buffer, size);
    std::free(buffer);
    return out;
}

int read_list(const std::string &text, unitptr u) {
    FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    const int rc = rux_fscanf_input_window(fp, nullptr, u);
    std::fclose(fp);
    return rc;
}

// The last button has no %_ name, so it is listed by its index as @3.
constexpr const char *kListFormat =
    "%1' %b%lOn%_flag %n %30:3t%_note %n %0:100:0:6j%_count %n %0:5:0:6b%lA|B|C|D|E|F %h";

TEST_F(SavedState, VariableListGoldenTextAndReadBack) {
    unitptr u = make(kListFormat);
    std::vector<widget_t *> w = in_order(u);
    ASSERT_EQ(w.size(), 4u);
    value_of(w[0], u) = 1;
    RuxPinStrCpy(text_pins(w[1], u, false).text, "say \"hi\"\nback\\slash");
    // An empty number entry is left out of the list altogether: no line for count appears, yet the
    // button behind it keeps the index 3.
    RuxPinStrCpy(text_pins(w[2], u, false).text, "");
    value_of(w[3], u) = 3;
    // The assignments above went to the pins alone. This call stands between them and the listing,
    // so it has to stay behind the last pin change.
    rux_set_widgets(u);
    const std::string list = listed(u);
    // Each line of a text is quoted separately, with quotes and backslashes escaped; a second
    // quoted line without a name continues the entry above it.
    EXPECT_EQ(list,
              "@PLEV =  1\n"
              "flag  =  1\n"
              "note  =  \"say \\\"hi\\\"\"\n"
              "         \"back\\\\slash\"\n"
              "@3    =  3\n"
              "------\n")
        << list;
    EXPECT_EQ(listed(u, true), "@PLEV =  1\nflag  = @0\nnote  = @1\n@3    = @3\n------\n");

    unitptr fresh = make(kListFormat);
    std::vector<widget_t *> f = in_order(fresh);
    // The line of dashes ends the list, so the word behind it must not disturb the result.
    ASSERT_EQ(read_list(list + "after\n", fresh), 0);
    EXPECT_EQ(value_of(f[0], fresh), 1.0f);
    EXPECT_EQ(text_of(f[1], fresh), "say \"hi\"\nback\\slash");
    EXPECT_EQ(value_of(f[3], fresh), 3.0f);
    EXPECT_EQ(listed(fresh), list);
}

// Bad entries are reported one by one and do not end the reading, which still returns 0: 7 is
// clipped to the upper limit 5, "x" leaves the flag at 0, and a name or index without a widget is
// skipped.
TEST_F(SavedState, VariableListWarnsClipsAndTakesADashForEmpty) {
    unitptr u = make("%b%lOn%_flag %20t%_note %0:5:0:6b%lA|B|C|D|E|F%_pick %h");
    std::vector<widget_t *> w = in_order(u);
    RuxPinStrCpy(text_pins(w[1], u, false).text, "old");
    ASSERT_EQ(read_list("note = -\npick = 7\nflag = x\nnobody = 1\n@9 = 1\n-----\n", u), 0);
    EXPECT_EQ(text_of(w[1], u), "");
    EXPECT_EQ(value_of(w[2], u), 5.0f);
    EXPECT_EQ(value_of(w[0], u), 0.0f);
    for (const char *message :
         {"variable \"pick\": value (7) is not in legal range [0,5]!\n    (clipped to range)\n",
          "variable \"flag\": number expected (got \"x\")!\n",
          "variable \"nobody\": could find no matching widget!\n", "illegal variable: \"@9\" \n"})
        EXPECT_NE(diag().find(message), std::string::npos) << message << diag();
}

/* A number entry's text is written without quotes, blanks and all; the
 * reader takes the rest of its line, so that arithmetic, negative numbers
 * and long texts come back whole, and the entry after it is still read as
 * itself. */
TEST_F(SavedState, VariableListReadsAnEntrysWholeTextBack) {
    constexpr const char *format = "%20f%_rate %n %30t%_note %n %b%lOn%_flag %h";
    // This makes 151 characters, spaced comes to 1601 with blanks to break at, and packed to 401
    // without a single blank.
    std::string sum = "1"; /* longer than a word the reader once cut at 99 */
    for (int k = 0; k < 75; ++k) sum += "+1";
    /* longer than a text line record holds: the field's text is kept in
     * several records, broken at a blank or, without one, mid-word */
    std::string spaced = "1", packed = "1";
    for (int k = 0; k < 400; ++k) spaced += " + 1";
    for (int k = 0; k < 200; ++k) packed += "+1";
    const struct {
        std::string rate, note;
    } cases[] = {
        {"2 * 3", "two words"}, {"@1 * 2", "a \"quoted\" word"}, {"$# + 1", "x"},
        {"7", " lead and trail "}, {"-4.5", ""}, {sum, "after a long line"},
        {spaced, "after several records"}, {packed, "after a word cut"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate.substr(0, 20) + " (" + std::to_string(c.rate.size()) + " characters)");
        unitptr u = make(format);
        std::vector<widget_t *> w = in_order(u);
        ASSERT_EQ(w.size(), 3u);
        RuxPinStrCpy(text_pins(w[0], u, false).text, "");
        // The buffer is enlarged before the copy, because the field is laid out for 20 characters
        // and the longest text has 1601.
        RuxPinStrRealloc(text_pins(w[0], u, false).text, static_cast<int>(c.rate.size()));
        RuxPinStrCpy(text_pins(w[0], u, false).text, c.rate.c_str());
        RuxPinStrCpy(text_pins(w[1], u, false).text, c.note.c_str());
        value_of(w[2], u) = 1;
        rux_set_widgets(u);
        const std::string list = listed(u);

        unitptr fresh = make(format);
        std::vector<widget_t *> f = in_order(fresh);
        ASSERT_EQ(read_list(list, fresh), 0);
        EXPECT_EQ(text_of(f[0], fresh), c.rate) << list;
        EXPECT_EQ(text_of(f[1], fresh), c.note) << list;
        EXPECT_EQ(value_of(f[2], fresh), 1.0f) << list;
        EXPECT_EQ(listed(fresh), list);
        // A long line cut into pieces would show up here, since its rest would be looked up as the
        // name of a widget.
        EXPECT_EQ(diag().find("could find no matching widget"), std::string::npos) << diag();
    }
}

/* Lines written by hand: blanks and a carriage return around a number
 * entry's text are not part of it, an unquoted text entry takes its whole
 * line, a button still takes only its first word, and a line longer than
 * the read buffer is one entry: its tail is not read as another. */
TEST_F(SavedState, VariableListTrimsHandWrittenLines) {
    unitptr u = make("%20f%_rate %n %30t%_note %n %b%lOn%_flag %h");
    std::vector<widget_t *> w = in_order(u);
    ASSERT_EQ(read_list("rate =   2 * 3  \r\nnote = plain words here \nflag = 1 and more\n------\n", u), 0);
    EXPECT_EQ(text_of(w[0], u), "2 * 3");
    EXPECT_EQ(text_of(w[1], u), "plain words here");
    EXPECT_EQ(value_of(w[2], u), 1.0f);

    unitptr fresh = make("%20f%_rate %n %30t%_note %n %b%lOn%_flag %h");
    std::vector<widget_t *> f = in_order(fresh);
    // The 8 characters of the name part and 990 x fill the buffer exactly, so the rest of the line
    // begins with "flag = 1". If that rest were taken for a line of its own, the toggle would be
    // set to 1.
    const std::string head = "note = \"" + std::string(990, 'x'); /* the buffer's 998 characters */
    ASSERT_EQ(read_list(head + "flag = 1 \"\n------\n", fresh), 0);
    EXPECT_EQ(value_of(f[2], fresh), 0.0f) << "the line's tail was read as an entry";
    EXPECT_EQ(text_of(f[1], fresh).substr(0, 3), "xxx");
}

} // namespace

namespace {

TEST_F(SavedState, CopiesCarryValuesTextsFoldsAndShiftTheWindow) {
    unitptr u = make(kFormat);
    std::vector<widget_t *> w = in_order(u);
    RuxPinStrCpy(text_pins(w[1], u, false).text, "copied\ntext");
    value_of(w[3], u) = 1;
    value_of(w[4], u) = 0.75f;
    rux_set_widgets(u);
    w[0]->state = 0;
    // The numbers 5 and 7 are offsets from the original's position, not a position, as the checks
    // on x and y show. The copy starts closed.
    unitptr copy = copy_of_input_window(u, 5, 7, host_);
    ASSERT_NE(copy, nullptr);
    std::vector<widget_t *> c = in_order(copy);
    EXPECT_EQ(text_of(c[1], copy), "copied\ntext");
    EXPECT_EQ(value_of(c[3], copy), 1.0f);
    EXPECT_EQ(value_of(c[4], copy), 0.75f);
    EXPECT_EQ(c[0]->state, 0);
    EXPECT_EQ(rec(copy)->x, rec(u)->x + 5);
    EXPECT_EQ(rec(copy)->y, rec(u)->y + 7);
    EXPECT_STREQ(input_wdw_fmt(copy), input_wdw_fmt(u));
    EXPECT_EQ(rec(copy)->open, 0);
    EXPECT_EQ(copy_of_input_window(nullptr, 0, 0, host_), nullptr);
    // Returns the type the button had before. The -2 in place of a pin still reaches the widget,
    // and a letter that is no button type gives 0.
    EXPECT_EQ(rux_change_button_type('d', w[3]->connector, -2, u), 'b');
    EXPECT_EQ(w[3]->type, 'd');
    EXPECT_EQ(rux_change_button_type('x', w[3]->connector, w[3]->pin, u), 0);
}

} // namespace
