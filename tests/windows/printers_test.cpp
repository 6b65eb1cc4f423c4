/* The matrix display and string printer units and strings put into dialog text fields: size limits, the matrix shown row by row, the printer's modes, line and character limits and INIT, and fields that grow. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <cstring>
#include <string>
#include <vector>

namespace {

class Printers : public ruxtest::XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        ASSERT_EQ(rux_init_X11(), 1);
        // Keeps the dialogs off the screen. The switch is global, so TearDown sets it back to 0,
        // and a test that needs a visible window clears it itself.
        giRuxHideWindows = 1;
        host_ = void_unit(RUX_HOST, ROOT);
    }
    void TearDown() override {
        // host_ is still null if SetUp stopped at its assertion. The self pointer is compared so
        // that the unit is removed only while it still refers to itself.
        if (host_ && host_->self == host_) remove_unit(host_);
        giRuxHideWindows = 0;
        XServerTest::TearDown();
    }
    static window_t *rec(unitptr u) { return rux_window_record(u); }
    // Starts at the end of the list that find_end returns and follows the newer links, so the
    // widgets come in the order they were made. The matrix test relies on this when it numbers its
    // cells.
    static std::vector<widget_t *> of_type(unitptr u, char type) {
        std::vector<widget_t *> out;
        for (widget_t *w = find_end(rec(u)->widgets); w; w = w->newer)
            if (w->type == type) out.push_back(w);
        return out;
    }
    /* What a printer shows: its dialog's text pin and its text widget. */
    static std::string pin_text(unitptr printer) {
        return static_cast<const char *>(get_adr(printer->first->out[1]->p[0]));
    }
    static std::string widget_text(unitptr printer) {
        char buffer[1024] = "";
        mktext(buffer, sizeof buffer, of_type(printer->first, 't')[0]->textstate);
        return buffer;
    }
    static void print(unitptr printer, const char *text) {
        // Setting the input pin alone shows nothing. The printer takes the text over when it is
        // executed.
        RuxInpStrCpy(printer, 0, 0, text);
        exec_unit(printer);
    }
    unitptr host_ = nullptr;
};

TEST_F(Printers, MatrixSizeLimits) {
    struct Case {
        int columns, rows;
        bool made;
    } cases[] = {{30, 40, true}, {31, 40, false}, {30, 41, false}, {1, 1, true}};
    // Both limits are inclusive: 30 columns by 40 rows is made, and one more in either direction
    // gives null and a message.
    for (const Case &c : cases) {
        clear_diag();
        unitptr m = print_mat(c.columns, c.rows, "Matrix", "%v", host_);
        EXPECT_EQ(m != nullptr, c.made) << c.columns << "x" << c.rows;
        if (c.made) {
            EXPECT_EQ(diag(), "");
            remove_unit(m);
        } else {
            EXPECT_NE(diag().find("print_matrix"), std::string::npos);
            EXPECT_NE(diag().find("matrix too big for display!"), std::string::npos);
        }
    }
}

TEST_F(Printers, MatrixShowsTheVectorRowByRow) {
    giRuxHideWindows = 0; /* a closed display is not refreshed */
    unitptr m = print_mat(3, 2, "Matrix", "%4.0v", host_);
    ASSERT_NE(m, nullptr);
    // rfind with position 0 can match only at the start, so this tests the beginning of the name
    // and ignores whatever follows it.
    EXPECT_EQ(std::string(m->name).rfind("print_mat", 0), 0u);
    ASSERT_EQ(m->ninp, 1);
    EXPECT_TRUE(is_packed(m->inp[0]));
    EXPECT_EQ(m->nout, 0);
    unitptr display = m->last;
    ASSERT_TRUE(rux_is_output_window_unit(display));
    // The cell format is repeated once per column, and the rows are joined by a blank and %n:
    // three cells, a line break, three cells.
    EXPECT_STREQ(rec(display)->format, "%4.0v%4.0v%4.0v %n%4.0v%4.0v%4.0v");
    float *v = static_cast<float *>(get_adr(m->inp[0]->p[0]));
    // Fills the matrix's input in place. With three columns, 0 10 20 form the first row and 30 40
    // 50 the second, so cell 3 starts the second row.
    for (int i = 0; i < 6; ++i) v[i] = static_cast<float>(10 * i);
    *static_cast<float *>(get_adr(display->inp[display->ninp - 2]->p[0])) = -1; /* refresh only */
    exec_unit(m);
    const auto cells = of_type(display, 'V');
    ASSERT_EQ(cells.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(cells[static_cast<size_t>(i)]->value, 10.0f * i);
    // y grows upwards here, so the lower row has the smaller value.
    EXPECT_LT(cells[3]->y1, cells[2]->y1); /* the second row below the first */
    EXPECT_EQ(cells[3]->x1, cells[0]->x1);
}

TEST_F(Printers, StringPrinterModes) {
    // Mode 0 shows the latest text in quotes, 1 joins texts directly, 2 sets them on lines of
    // their own, and 3 does so with quotes. The lines kept are rows plus extra: 1 + 2 = 3 in the
    // fifth case, so of a, b, c, d the first is dropped.
    struct Case {
        int mode, rows, extra;
        std::vector<const char *> inputs;
        const char *shown;
    } cases[] = {
        {0, 1, 0, {"abc"}, "\"abc\""},
        {0, 1, 0, {"abc", "xy"}, "\"xy\""},         /* replaced each time */
        {1, 3, 0, {"ab", "cd"}, "abcd"},            /* appended directly */
        {2, 3, 0, {"a", "b", "c", "d"}, "b\nc\nd"}, /* the last three lines */
        {2, 1, 2, {"a", "b", "c", "d"}, "b\nc\nd"}, /* extra rows count */
        {3, 2, 0, {"x", "y", "z"}, "\"y\"\n\"z\""},
    };
    for (const Case &c : cases) {
        unitptr p = printstr_unit("Print", 20, c.rows, c.extra, c.mode, host_);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::string(p->name).rfind("printstr_unit", 0), 0u);
        for (const char *in : c.inputs) print(p, in);
        // The text is held twice, on the dialog's output pin and in its widget, and both must
        // agree after each series.
        EXPECT_EQ(pin_text(p), c.shown) << "mode " << c.mode;
        EXPECT_EQ(widget_text(p), c.shown) << "mode " << c.mode;
        remove_unit(p);
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(Printers, StringPrinterKeepsWithinItsCapacity) {
    /* 5 columns by 2 lines: at most 10 characters */
    unitptr p = printstr_unit("Print", 5, 2, 0, 1, host_);
    ASSERT_NE(p, nullptr);
    print(p, "abcd");
    print(p, "\nefgh");
    EXPECT_EQ(pin_text(p), "abcd\nefgh");
    // The 9 characters held and 2 more make 11, over the limit of 10. Dropping the line abcd with
    // its line break leaves efgh, and ij is appended to that.
    print(p, "ij");
    EXPECT_EQ(pin_text(p), "efghij"); /* the oldest line dropped */
    print(p, "a much longer text than fits");
    EXPECT_LT(pin_text(p).size(), 10u);
    remove_unit(p);

    unitptr tiny = printstr_unit("Print", 1, 1, 0, 0, host_); /* capacity 1 */
    ASSERT_NE(tiny, nullptr);
    print(tiny, "abc");
    // A capacity of 1 leaves no room for a visible character, so the text stays empty instead of
    // overrunning.
    EXPECT_EQ(pin_text(tiny), "");
    remove_unit(tiny);
    unitptr negative = printstr_unit("Print", -6, -2, -1, 2, host_);
    ASSERT_NE(negative, nullptr); /* sizes taken as their magnitudes */
    print(negative, "ok");
    // Mode 2 puts a line break before each text, the first included, so the display begins with an
    // empty line as long as all lines fit.
    EXPECT_EQ(pin_text(negative), "\nok");
    remove_unit(negative);
}

TEST_F(Printers, InitEmptiesTheStringPrinter) {
    unitptr p = printstr_unit("Print", 20, 3, 0, 2, host_);
    ASSERT_NE(p, nullptr);
    print(p, "one");
    // Makes sure there is something to clear, otherwise the checks after INIT would pass on a
    // printer that was empty all along.
    ASSERT_NE(pin_text(p), "");
    EXPECT_EQ(ctrl_unit(INIT, p), 0);
    EXPECT_EQ(pin_text(p), "");
    EXPECT_EQ(widget_text(p), "");
    remove_unit(p);
}

TEST_F(Printers, StringPrinterNeedsAUnitAsHost) {
    // Plain zeroed memory passed off as a unit. The call must notice this, return null and name
    // itself in the message.
    int not_a_unit[64] = {};
    EXPECT_EQ(printstr_unit("Print", 20, 1, 0, 0, reinterpret_cast<unitptr>(not_a_unit)), nullptr);
    EXPECT_NE(diag().find("printstr_unit"), std::string::npos);
}

TEST_F(Printers, TextCopiedIntoADialogFieldGrowsTheFieldWhenNeeded) {
    unitptr u = input_window(0, "Fields", "%8t %n %6:2t %n %5i", host_);
    ASSERT_NE(u, nullptr);
    // The pins of the fields follow the window's own connectors, so the fields are addressed from
    // that count onwards in the order of the format string.
    const int one_row = rec(u)->connectors, two_rows = one_row + 1, number = one_row + 2;
    const std::string longer(20, 'x');
    // The text has 20 characters. The one-row field goes from 8 columns to 21, one more than the
    // text, while the field of 6 columns keeps its width and needs 4 rows, since 3 rows hold only
    // 18.
    struct Case {
        int index;
        std::string text;
        int cols, rows; /* of the widget afterwards, 0 unchanged */
    } cases[] = {
        {one_row, "fits", 8, 1},
        {one_row, longer, 21, 1}, /* a one-row field widens */
        {two_rows, longer, 6, 4}, /* a multi-row field gets more rows */
        {number, "12", 0, 0},
    };
    for (const Case &c : cases) {
        const widget_t *w = nullptr;
        for (widget_t *x = rec(u)->widgets; x; x = x->older)
            if (x->text_index == c.index && x->textstate) w = x;
        ASSERT_NE(w, nullptr);
        // Read before the copy, because the call changes these same fields and the number case
        // compares against the old size.
        const int cols = w->textstate->cols, rows = w->textstate->rows;
        char *out = rux_input_wdw_strcpy(u, c.index, c.text.c_str());
        ASSERT_NE(out, nullptr) << c.index;
        EXPECT_EQ(std::string(out), c.text);
        EXPECT_EQ(w->textstate->cols, c.cols ? c.cols : cols) << c.index;
        EXPECT_EQ(w->textstate->rows, c.rows ? c.rows : rows) << c.index;
        EXPECT_EQ(static_cast<const char *>(get_adr(u->out[c.index]->p[0])), c.text);
    }
    // An index without a field gives null.
    EXPECT_EQ(rux_input_wdw_strcpy(u, 99, "none"), nullptr);
}

} // namespace
