/* The input_window constructor and the dialog layout on a real server: output fields and pins, windows opened, hidden and reserved, slider alignment, text flowing beside areas, folds, large formats and resizing. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "windows/dialogs/dialog_layout_internal.h"

namespace {

using ruxtest::run_command;

// Each test gets a fresh library connection to the test server and opens its dialogs through
// make(), which records them so that TearDown can remove them while that connection still exists.
// The checks read the library's own records directly and ask the server over a second connection,
// probe().
class InputWindow : public ruxtest::XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        ASSERT_EQ(rux_init_X11(), 1);
        // A test can switch this global on and leave it on, as the one for hidden windows does in
        // its last case, so it is cleared both before and after each test.
        giRuxHideWindows = 0;
    }
    void TearDown() override {
        // made_ still lists a dialog that a test removed itself, like the one in the subwindow.
        // Only a unit whose self pointer leads back to it is removed here, and this must come
        // before the server goes away.
        for (unitptr u : made_)
            if (u && u->self == u) remove_unit(u);
        giRuxHideWindows = 0;
        XServerTest::TearDown();
    }
    // A null result is passed on without being recorded, so a test that expects no unit can use
    // make() as well.
    unitptr make(const char *spec, const char *format) {
        unitptr u = input_window(0, spec, format, ROOT);
        if (u) made_.push_back(u);
        return u;
    }
    static window_t *rec(unitptr u) { return rux_window_record(u); }
    /* Widgets oldest first. */
    static std::vector<widget_t *> widgets(unitptr u) {
        std::vector<widget_t *> out;
        // The record's list begins at the newest widget, so the walk starts from its far end and
        // follows the newer links. The result then has the order of the directives in the format,
        // which the tests rely on when they index it.
        for (widget_t *w = find_end(rec(u)->widgets); w; w = w->newer) out.push_back(w);
        return out;
    }
    // The order is kept, so of_type(u, 'b')[1] is the second button of the format. A type that
    // does not occur gives an empty vector, which is why many tests check the size before
    // indexing.
    static std::vector<widget_t *> of_type(unitptr u, char type) {
        std::vector<widget_t *> out;
        for (widget_t *w : widgets(u))
            if (w->type == type) out.push_back(w);
        return out;
    }
    // Here field counts the unit's outputs and p the pins within one output, both from 0. Neither
    // is checked, so the caller must know that the pin exists and holds a float.
    static float pin_value(unitptr u, int field, int p) {
        return *static_cast<float *>(get_adr(u->out[field]->p[p]));
    }
    /* Whether the X window of a dialog is mapped, and its name. */
    bool mapped(unitptr u) {
        // The library and the probe are separate connections. Without this sync the probe's
        // question could reach the server before the library's map or unmap request and get the
        // old state.
        rux_XSync0();
        XWindowAttributes a;
        const Window xw = rux_XWindow_of(rec(u)->window);
        // A record without an X window counts as not mapped. IsViewable also demands that every
        // ancestor is mapped, which is more than the window's own map request.
        return xw && XGetWindowAttributes(probe(), xw, &a) && a.map_state == IsViewable;
    }
    std::string title(unitptr u) {
        char *name = nullptr;
        std::string out;
        // XFetchName allocates the string, so it is copied and then released with XFree. A window
        // without a name gives an empty title.
        if (XFetchName(probe(), rux_XWindow_of(rec(u)->window), &name) && name) out = name;
        if (name) XFree(name);
        return out;
    }
    void screenshot(unitptr u, const std::string &file) {
        const char *dir = std::getenv("RUX_SCREENSHOT_DIR");
        // Pictures are taken only when the variable names a directory, so an ordinary run does not
        // need the import program. No test depends on the outcome.
        if (dir == nullptr) return;
        rux_XSync0();
        run_command("import -display " + std::string(std::getenv("DISPLAY")) + " -window " +
                    std::to_string(rux_XWindow_of(rec(u)->window)) + " " + dir + "/" + file);
    }
    std::vector<unitptr> made_;
};

TEST_F(InputWindow, NameSliderAndButtonGiveTheFieldsPinsAndAMappedWindow) {
    unitptr u = make("Ask 40 500 300 120",
                     " Name: %20t %n Level: %0:10:3s %n Size: %1:100:10:6i %n %b%lNo|Yes %R");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(diag(), "");
    EXPECT_TRUE(rux_is_input_window_unit(u));
    EXPECT_EQ(std::string(u->name).rfind("input_window", 0), 0u) << u->name;
    ASSERT_EQ(u->ninp, 2);
    // The slider, the integer field and the button share the first output as its three pins, in
    // format order. Each typed field, %20t and the 6 characters of the integer field, then has an
    // output of its own with one text pin and two more.
    ASSERT_EQ(u->nout, 3); /* s3, t20s2, t6s2 */
    EXPECT_EQ(u->out[0]->np, 3);
    EXPECT_EQ(u->out[1]->np, 3);
    EXPECT_EQ(u->out[2]->np, 3);
    EXPECT_EQ(pin_value(u, 0, 0), 3);  /* the slider's value */
    EXPECT_EQ(pin_value(u, 0, 1), 10); /* the integer field's value */
    EXPECT_EQ(pin_value(u, 0, 2), 0);  /* the button's value */
    EXPECT_TRUE(mapped(u));
    EXPECT_NE(title(u).find("Ask"), std::string::npos);
    window_t *r = rec(u);
    EXPECT_EQ(r->open, 1);
    EXPECT_EQ(r->width, 300);
    EXPECT_GE(r->height, r->layout_height);
    /* text indices follow the connector fields */
    EXPECT_EQ(of_type(u, 't')[0]->text_index, 1);
    EXPECT_EQ(of_type(u, 'i')[0]->text_index, 2);
    /* every visible widget lies inside the window */
    for (widget_t *w : widgets(u)) {
        EXPECT_GE(w->x1, 0) << w->type;
        EXPECT_LE(w->x2, r->width) << w->type;
        EXPECT_GE(w->y1, 0) << w->type;
        EXPECT_LE(w->y2, r->height) << w->type;
    }
    /* the literal text is printed: " Name:" darkens pixels of the first line */
    const Window xw = rux_XWindow_of(r->window);
    // The reference colour comes from a corner that no widget or text reaches: rgb_at counts rows
    // from the top, so this is the bottom right, while the last line holds only a short button at
    // the left.
    const unsigned long ground = rgb_at(xw, r->width - 2, r->height - 2);
    const widget_t *field = of_type(u, 't')[0];
    int inked = 0;
    // Widget coordinates grow upwards from the bottom of the window and X rows grow downwards, so
    // a field from y1 to y2 covers rows height - y2 to height - y1. The columns left of the field
    // are where its label stands.
    for (int x = 0; x < field->x1; ++x)
        for (int y = r->height - field->y2; y < r->height - field->y1; ++y)
            inked += rgb_at(xw, x, y) != ground ? 1 : 0;
    EXPECT_GT(inked, 10);
    screenshot(u, "input_window_ask.png");
}

TEST_F(InputWindow, SharedTextFieldUnusedConnectorsAndTheUnterminatedInitializer) {
    // With %k both text fields share one output. %20:2t is 20 characters by 2 lines and so
    // contributes t40, and each text brings two more pins: 1 + 2 + 1 + 2 = 6. The format has
    // nothing for out_0, which is what the message reports.
    unitptr k = make("K", "%k %10t %n %20:2t");
    ASSERT_NE(k, nullptr);
    ASSERT_EQ(k->nout, 2); /* s1 and one field t10s2t40s2 */
    EXPECT_EQ(k->out[1]->np, 6);
    EXPECT_NE(diag().find(std::string(k->name) +
                          ": there are unused connectors!\nno widgets for: out_0,"),
              std::string::npos)
        << diag();
    clear_diag();

    // %2< sends the second button to output 2. The first button uses output 0, so output 1 exists
    // with a single pin, has no widget and must be the only one named in the message.
    unitptr c = make("C", "%b %2<%b");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->nout, 3);
    EXPECT_EQ(c->out[1]->np, 1);
    EXPECT_NE(diag().find("no widgets for: out_1,"), std::string::npos) << diag();
    EXPECT_EQ(diag().find("out_0,"), std::string::npos);
    clear_diag();

    // The initializer opened by %{ has no closing delimiter, so it takes the rest of its line with
    // it, including %30t. Reading goes on after %n, which leaves the final %t as the only text
    // field.
    unitptr i = make("I", " %{abc %30t %n next %t");
    ASSERT_NE(i, nullptr);
    const std::string text = "text field initializer without right delimiter!";
    const size_t at = diag().find(text);
    EXPECT_NE(at, std::string::npos) << diag();
    EXPECT_EQ(diag().find(text, at + 1), std::string::npos) << "reported once";
    EXPECT_EQ(of_type(i, 't').size(), 1u); /* the rest of that line is dropped */
}

TEST_F(InputWindow, SpecsDotNoneAndOverlongNames) {
    // Without a spec the dialog gets the name Input and the default place and size checked here.
    unitptr none = make(nullptr, "%b");
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(rec(none)->name, "Input");
    EXPECT_EQ(rec(none)->x, 50);
    EXPECT_EQ(rec(none)->y, 750);
    EXPECT_EQ(rec(none)->width, 200);
    EXPECT_EQ(rec(none)->height, 200);

    unitptr dot = make(". 10 10 100 50", "%b");
    ASSERT_NE(dot, nullptr);
    EXPECT_STREQ(rec(dot)->name, "");
    EXPECT_TRUE(mapped(dot));

    const std::string longname(300, 'n');
    // The name is cut to 79 characters, but the numbers are read from behind the full 300, so the
    // width is still the 100 asked for.
    unitptr cut = make((longname + " 10 10 100 50").c_str(), "%b");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(std::strlen(rec(cut)->name), 79u);
    EXPECT_EQ(rec(cut)->width, 100);
}

TEST_F(InputWindow, AnUnknownWidgetFontMakesNoUnit) {
    RUX_ALONE_IN_PROCESS(); /* the font table of a process that loaded no font */
    const int font = giRuxWidgetFont;
    giRuxWidgetFont = RUX_NFONTS - 1; /* a slot no name was ever asked for */
    testing::internal::CaptureStderr();
    // The checks up to the end of the capture do not leave the test on failure, so stderr and the
    // widget font are put back in either case.
    EXPECT_EQ(make("X", "%b"), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    giRuxWidgetFont = font;
    EXPECT_NE(err.find("input_window(): nothing known about widget font #39!"), std::string::npos)
        << err;
}

TEST_F(InputWindow, SlidersOfConsecutiveLinesAlign) {
    unitptr u = make("S 10 10 300 80", " A: %s %n A longer label: %s %n Mid: %s wide text");
    ASSERT_NE(u, nullptr);
    const std::vector<widget_t *> s = of_type(u, 's');
    ASSERT_EQ(s.size(), 3u);
    for (widget_t *w : s) {
        EXPECT_EQ(w->x1, s[0]->x1);
        EXPECT_EQ(w->x2, s[0]->x2);
        EXPECT_GT(w->x2, w->x1);
    }
    const int cw = rec(u)->char_width;
    // The longest label decides for all three lines: the blank, the words and the blank before the
    // slider make 17 characters, and the shorter labels leave a gap.
    EXPECT_EQ(s[0]->x1, 17 * cw); /* after " A longer label: " */
    // With y growing upwards, an earlier line has the larger y1.
    EXPECT_GT(s[0]->y1, s[1]->y1);
    EXPECT_GT(s[1]->y1, s[2]->y1);
    screenshot(u, "input_window_sliders.png");
}

// The button has 30 - 10 = 20 characters to move in. A bare %> uses all 20, %0.5> takes half of
// them and gives 10, %4> goes to column 4 and %-1> leaves the button at the start. The expected x1
// lies one character further, so %0.5> gives 11 character widths.
TEST_F(InputWindow, FillsPushTheRestOfALineToTheRightMarginOrCentreIt) {
    struct Case {
        const char *fill;
        int column; /* where the button starts, in characters */
    };
    /* the first line is 30 characters wide; the button takes 10 */
    const Case cases[] = {{"%>", 20}, {"%0.5>", 10}, {"%4>", 4}, {"%-1>", 0}};
    for (const Case &c : cases) {
        const std::string format = std::string("%30l %n ") + c.fill + "%b%lGo";
        unitptr u = make("Fill 10 300 50 40", format.c_str());
        ASSERT_NE(u, nullptr) << c.fill;
        EXPECT_EQ(of_type(u, 'b')[0]->x1, (c.column + 1) * rec(u)->char_width) << c.fill;
    }
}

TEST_F(InputWindow, TextFlowsRightOfAnAreaAndAParagraphSkipsBelowIt) {
    // The area is 20 characters wide and 4 lines high. The lines ended by %n continue beside it,
    // whereas %p moves down until the area is passed.
    unitptr u = make("A 10 10 300 150", "%20:4P=Plot %b%lOne %n %b%lTwo %n %b%lThree %p %b%lBelow");
    ASSERT_NE(u, nullptr);
    const std::vector<widget_t *> areas = of_type(u, 'P');
    const std::vector<widget_t *> b = of_type(u, 'b');
    ASSERT_EQ(areas.size(), 1u);
    ASSERT_EQ(b.size(), 4u);
    const widget_t *a = areas[0];
    const int cw = rec(u)->char_width;
    for (int k = 0; k < 3; ++k) EXPECT_GE(b[k]->x1, a->x2 - 1) << k;
    EXPECT_EQ(b[1]->x1, b[2]->x1);
    EXPECT_LT(b[3]->x1, 3 * cw); /* back at the left margin */
    EXPECT_LT(b[3]->y2, a->y1);  /* and below the area */
    EXPECT_STREQ(a->label, "Plot");
    EXPECT_GE(a->subwindow, 0);
    EXPECT_TRUE(u->flags & UNIT_OWNS_WINDOW);
    // The area's subwindow is registered in the library's window queue under the area's label,
    // already open. The tests of folds look up the same entry to see whether a fold closed it.
    wdw_qentry *e = find_wdw_qentry(a->subwindow);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->open, 1);
    EXPECT_STREQ(e->title, "Plot");
    screenshot(u, "input_window_area.png");
}

TEST_F(InputWindow, FoldsChangeTheHeightAndCloseAreaSubwindows) {
    unitptr u = make("F 10 300 200 40",
                     " Top %n %z%lMore %n a %b%lX %n %10:2P=Sub %n c %n %z%lEnd %n last %b%lY");
    ASSERT_NE(u, nullptr);
    window_t *r = rec(u);
    const std::vector<widget_t *> folds = of_type(u, 'z');
    ASSERT_EQ(folds.size(), 2u);
    widget_t *area = of_type(u, 'P')[0];
    widget_t *x = of_type(u, 'b')[0];
    // The open height is kept so that closing and reopening the fold can be shown to return to
    // exactly the same layout.
    const int open_height = r->height;
    EXPECT_EQ(folds[0]->state, 1);
    EXPECT_EQ(x->flags & RUX_WF_HIDDEN, 0);

    folds[0]->state = 0; /* closed: hides up to the next fold */
    // The state alone is what a click would change. This call carries it through to the hidden
    // flags, the window's height and the subwindow of the area in the folded lines.
    update_zoom_status(0, r, u);
    EXPECT_LT(r->height, open_height);
    EXPECT_NE(x->flags & RUX_WF_HIDDEN, 0);
    EXPECT_NE(area->flags & RUX_WF_HIDDEN, 0);
    EXPECT_EQ(find_wdw_qentry(area->subwindow)->open, 0);
    EXPECT_EQ(of_type(u, 'b')[1]->flags & RUX_WF_HIDDEN, 0); /* after the next fold */
    int w = 0, h = 0;
    // The height is also read from the window itself, because the record could be right while the
    // window had kept its old size.
    rux_window_size(&w, &h, r->window);
    EXPECT_EQ(h, r->height);
    screenshot(u, "input_window_fold_closed.png");

    folds[0]->state = 1;
    update_zoom_status(0, r, u);
    EXPECT_EQ(r->height, open_height);
    EXPECT_EQ(x->flags & RUX_WF_HIDDEN, 0);
    EXPECT_EQ(find_wdw_qentry(area->subwindow)->open, 1);
    screenshot(u, "input_window_fold_open.png");
}

TEST_F(InputWindow, FoldsClosedAtTheStartAreAppliedAtCreation) {
    // The two formats differ only in the sign of the fold's number. The minus makes it start
    // closed, so the first window must be lower at once, without a call of update_zoom_status.
    unitptr u = make("G 10 10 200 40", " Top %n %-2z%lMore %n a %n b %n c");
    ASSERT_NE(u, nullptr);
    unitptr open = make("H 10 10 200 40", " Top %n %2z%lMore %n a %n b %n c");
    ASSERT_NE(open, nullptr);
    EXPECT_LT(rec(u)->height, rec(open)->height);
}

TEST_F(InputWindow, FoldsHiddenByAClosedFoldStandInARowRightOfIt) {
    struct Case {
        const char *what;
        const char *third; /* the third fold */
        bool c_shown;      /* the blank rest of its line and c are its two lines */
    };
    const Case cases[] = {
        {"open third fold", "%2z%lC", true},
        {"closed third fold hiding two lines", "%-2z%lC", false},
    };
    for (const Case &c : cases) {
        // A and B are closed by %0z and each hides the lines up to the next fold, which takes away
        // a and b. Only the third fold counts its lines, so d and e stay visible in both cases.
        const std::string format = std::string(" Top %n %0z%lA %n %b%la %n %0z%lB %n %b%lb %n ") +
                                   c.third + " %n %b%lc %n %b%ld %n %b%le";
        unitptr u = make("Row 10 300 200 40", format.c_str());
        ASSERT_NE(u, nullptr) << c.what;
        const std::vector<widget_t *> f = of_type(u, 'z');
        const std::vector<widget_t *> b = of_type(u, 'b');
        ASSERT_EQ(f.size(), 3u);
        ASSERT_EQ(b.size(), 5u);
        EXPECT_EQ(f[0]->flags & RUX_WF_HIDDEN, 0) << c.what;
        for (int k = 1; k < 3; ++k) {
            // A fold bar behind a closed fold carries the hidden flag and still has a place: it
            // moves up into the row of the first fold, each bar to the right of the one before.
            EXPECT_NE(f[k]->flags & RUX_WF_HIDDEN, 0) << c.what << k;
            EXPECT_EQ(f[k]->y1, f[0]->y1) << c.what << k;
            EXPECT_GT(f[k]->x1, f[k - 1]->x2) << c.what << k;
        }
        // In the order a, b, c, d, e. Only c depends on the third fold.
        const bool shown[5] = {false, false, c.c_shown, true, true};
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ((b[k]->flags & RUX_WF_HIDDEN) == 0, shown[k]) << c.what << " " << b[k]->label;
        EXPECT_LT(b[4]->y2, f[0]->y1) << c.what;
        screenshot(u, std::string("input_window_fold_row_") +
                          (c.c_shown ? "open" : "closed") + ".png");
    }
}

/* The shape of a search window: a fold closed to the next fold, whose row
 * holds a fold closed with two lines, the line of buttons after them. */
TEST_F(InputWindow, ButtonsAfterAFoldRowStayInsideTheWindowAndTheRowFoldReopensItsLines) {
    // The spec asks for a size of 0 by 0, so the room for the widgets has to come from the layout.
    // %H at the end leaves the window closed until W_OPEN.
    unitptr u = make("Find 115 -80 0 0", " Pattern: %10t %n%0z%lMode %b%la %n %b%lb %n%-2z%lMore"
                                         "  with: %10t %n %d%lX %d%lY %n %d%l`Next %d%l`Quit %H");
    ASSERT_NE(u, nullptr);
    window_t *r = rec(u);
    EXPECT_EQ(r->open, 0);
    // The checks below compare with the size of the real window, so it must be open first.
    ctrl_unit(W_OPEN, u);
    ASSERT_EQ(r->open, 1);
    const std::vector<widget_t *> f = of_type(u, 'z');
    const std::vector<widget_t *> d = of_type(u, 'd');
    const std::vector<widget_t *> t = of_type(u, 't');
    ASSERT_EQ(f.size(), 2u);
    ASSERT_EQ(d.size(), 4u);
    ASSERT_EQ(t.size(), 2u);
    const auto hidden = [](const widget_t *w) { return (w->flags & RUX_WF_HIDDEN) != 0; };
    /* every shown widget lies inside the window as the server has it */
    const auto inside = [&](const char *when) {
        int w = 0, h = 0;
        rux_window_size(&w, &h, r->window);
        EXPECT_EQ(h, r->height) << when;
        for (const widget_t *x : widgets(u)) {
            // Hidden widgets are left out except for fold bars, since a bar flagged as hidden can
            // still stand in the row of a closed fold and must not stick out of the window.
            if (hidden(x) && !rux::dialogs::is_fold(x->type)) continue;
            EXPECT_GE(x->x1, 0) << when << " " << x->type << " " << (x->label ? x->label : "");
            EXPECT_GE(x->y1, 0) << when << " " << x->type << " " << (x->label ? x->label : "");
            EXPECT_LE(x->x2, w) << when << " " << x->type << " " << (x->label ? x->label : "");
            EXPECT_LE(x->y2, h) << when << " " << x->type << " " << (x->label ? x->label : "");
        }
    };
    /* Mode hides a, b and the bar of More, which stands in its row */
    EXPECT_FALSE(hidden(f[0]));
    EXPECT_TRUE(hidden(f[1]));
    EXPECT_EQ(f[1]->y1, f[0]->y1);
    EXPECT_GT(f[1]->x1, f[0]->x2);
    /* More hides its two lines, not the line after them */
    const bool closed_shown[4] = {false, false, true, true};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(hidden(d[k]), !closed_shown[k]) << d[k]->label;
    EXPECT_TRUE(hidden(t[1]));
    EXPECT_LT(d[2]->y2, f[0]->y1);
    inside("closed");
    const int closed_height = r->height;
    screenshot(u, "input_window_fold_row_find_closed.png");

    // The fold can be pressed by its label although its bar carries the hidden flag. Pressing
    // toggles it, and the second press further down closes it again.
    ASSERT_EQ(rux_press_labelled_button("More", u), 1);
    EXPECT_EQ(f[1]->state, 1);
    EXPECT_EQ(f[1]->y1, f[0]->y1); /* still in the row of the closed Mode */
    for (const widget_t *x : d) EXPECT_FALSE(hidden(x)) << x->label;
    EXPECT_FALSE(hidden(t[1]));
    // From top to bottom the order must be the fold row, the line with the second text field, X
    // and Y, then Next and Quit. Each comparison says that one line ends below the start of the
    // line before it.
    EXPECT_LT(t[1]->y2, f[0]->y1);
    EXPECT_LE(d[0]->y2, t[1]->y1);
    EXPECT_LE(d[2]->y2, d[0]->y1);
    // Opening More must not open Mode, so the buttons a and b stay away.
    EXPECT_TRUE(hidden(of_type(u, 'b')[0]));
    EXPECT_GT(r->height, closed_height);
    inside("opened");
    screenshot(u, "input_window_fold_row_find_open.png");

    /* the accelerator of a button on the last line */
    ASSERT_EQ(rux_press_marked_button('n', u), 1);
    EXPECT_EQ(d[2]->state, 1);

    ASSERT_EQ(rux_press_labelled_button("More", u), 1);
    // The closed height must come back exactly; a difference would mean that opening and closing
    // leave something behind in the layout.
    EXPECT_EQ(r->height, closed_height);
    EXPECT_TRUE(hidden(d[0]));
    EXPECT_FALSE(hidden(d[3]));
    inside("closed again");
}

TEST_F(InputWindow, ScrollbarsVerticalSlidersAndCallbacksTakeTheirPlaces) {
    unitptr u = make("V 10 300 200 40", " %20:3t%2^ %n %0:1:0:3s^ %b%lNext %! %n after");
    ASSERT_NE(u, nullptr);
    const widget_t *t = of_type(u, 't')[0];
    const widget_t *bar = of_type(u, '^')[0];
    const int cw = rec(u)->char_width, pitch = rec(u)->char_height + 2;
    // The scrollbar begins one pixel right of its text field and is two characters wide up to the
    // inclusive x2. It reaches 2 pixels above the field.
    EXPECT_EQ(bar->x1, t->x2 + 1);
    EXPECT_EQ(bar->x2, t->x2 + 2 * cw - 1);
    EXPECT_EQ(bar->y1, t->y1);
    EXPECT_EQ(bar->y2, t->y2 + 2);
    const widget_t *s = of_type(u, 's')[0];
    EXPECT_EQ(s->x2 - s->x1, 2 * cw - 1);
    // The slider is three lines high and both ends belong to it, hence the minus one: a pitch of
    // 15 pixels gives a difference of 44.
    EXPECT_EQ(s->y2 - s->y1, 3 * pitch - 1);
    const widget_t *next = of_type(u, 'b')[0];
    EXPECT_EQ(next->x1, s->x1 + 3 * cw); /* two characters and a blank on */
    const widget_t *cb = of_type(u, '!')[0];
    // The bitwise or is zero only if all four coordinates are zero: the callback takes no place in
    // the window.
    EXPECT_EQ(cb->x1 | cb->y1 | cb->x2 | cb->y2, 0);
}

TEST_F(InputWindow, ADialogNamedAfterASubwindowLivesInIt) {
    const int top = open_window(10, 300, 300, 200, "host");
    ASSERT_GE(top, 0);
    const int sub = rux_create_subwindow(RUX_CMAP_WINDOW, "test", 10, 10, 200, 120, top, -1);
    ASSERT_GE(sub, 0);
    // The dialog finds its subwindow by the title registered here, so this has to come before
    // make("Panel").
    rux_register_subwindow(sub, 1, RUX_CMAP_WINDOW, 10, 10, 200, 120, "Panel", ROOT);
    unitptr u = make("Panel", " Inside %b%lGo");
    ASSERT_NE(u, nullptr);
    window_t *r = rec(u);
    EXPECT_EQ(r->is_subwindow, 1);
    EXPECT_EQ(r->window, sub);
    // The dialog takes the size of the subwindow instead of choosing its own, and the two heights
    // together make up the full 120.
    EXPECT_EQ(r->open, 1);
    EXPECT_EQ(r->width, 200);
    EXPECT_EQ(r->height + r->extra_height, 120);
    EXPECT_EQ(rux_find_main_window_client(sub), u);
    const widget_t *go = of_type(u, 'b')[0];
    EXPECT_GT(go->y1, 120 - 2 * (r->char_height + 2)); /* at the top of the subwindow */
    // Removed by hand to see what is left behind. The host window was not opened through make(),
    // so the test closes it itself.
    remove_unit(u);
    EXPECT_NE(find_wdw_qentry(sub), nullptr); /* the subwindow stays with its maker */
    EXPECT_NE(rux_window_type(sub), RUX_NO_WINDOW);
    close_window(top);
}

TEST_F(InputWindow, HiddenWindowsAreNeverMappedButGetTheirPins) {
    struct Case {
        const char *what;
        const char *format;
        bool hide_all;
        int stay_closed;
    };
    const Case cases[] = {
        {"%h", "%h %b %10t", false, 1},
        {"%H", "%H %b %10t", false, 0},
        {"all windows hidden", "%H %b %10t", true, 1},
    };
    for (const Case &c : cases) {
        // The flag must be set before the dialog is made. In the last case it overrides %H, whose
        // window could otherwise be opened later, and the record is marked to stay closed as with
        // %h.
        giRuxHideWindows = c.hide_all ? 1 : 0;
        const int before = rux_winget();
        unitptr u = make("Hidden 10 10 100 50", c.format);
        ASSERT_NE(u, nullptr) << c.what;
        EXPECT_EQ(rec(u)->open, 0) << c.what;
        EXPECT_EQ(rec(u)->stay_closed, c.stay_closed) << c.what;
        // No X window exists at all, which is stronger than an unmapped one, and the library's
        // current window is the same as before.
        EXPECT_EQ(rux_window_type(rec(u)->window), RUX_NO_WINDOW) << c.what;
        EXPECT_EQ(rux_winget(), before) << c.what;
        EXPECT_EQ(u->nout, 2) << c.what;
        EXPECT_EQ(u->out[1]->np, 3) << c.what;
    }
}

TEST_F(InputWindow, AFormatOfThreeThousandDirectives) {
    std::string format;
    // Every twentieth button ends its line, so 3000 buttons make 150 lines. The last one is k =
    // 2999 with 2999 % 20 = 19, and its closing %n does not count as a further line.
    for (int k = 0; k < 3000; ++k) format += k % 20 == 19 ? "%1:2:1b%n" : "%0:2:1:2b";
    unitptr u = make("Big 0 0 100 100", format.c_str());
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->out[0]->np, 3000);
    EXPECT_EQ(widgets(u).size(), 3000u);
    EXPECT_EQ(pin_value(u, 0, 2999), 1); /* parsed past the cache as well */
    EXPECT_EQ(rec(u)->lines, 150);
}

TEST_F(InputWindow, DraggingATextFieldsHandleRewritesItsDirective) {
    unitptr u = make("T 10 300 200 40", " Notes: %n %20:-3t %n %b%lOk");
    ASSERT_NE(u, nullptr);
    window_t *r = rec(u);
    widget_t *t = of_type(u, 't')[0];
    // The negative line count in %20:-3t is what gives the field a handle.
    EXPECT_NE(t->extra, 0);
    const int height = r->height;
    screenshot(u, "input_window_text_before.png");
    // This is the step that ends a drag, called with the new line count directly so that no
    // pointer is needed.
    ASSERT_TRUE(rux::dialogs::apply_text_widget_lines(t, 5, r, u));
    EXPECT_NE(std::string(r->format).find("%20:-5:0:-2t"), std::string::npos) << r->format;
    EXPECT_EQ(t->textstate->vrows, 5);
    // Going from 3 to 5 lines adds two pitches of char_height + 2 to the window. The height
    // reported next keeps the sign of the directive, -5, while vrows holds the plain 5.
    EXPECT_EQ(r->height, height + 2 * (r->char_height + 2));
    EXPECT_EQ(rux_height_of_text_widget(0, u), -5);
    screenshot(u, "input_window_resized_text.png");
}

/* The rubber band follows the real pointer: a button held and moved down
 * by two line heights (by the XTEST extension, from another process)
 * grows the field by two lines; the band ends when the button goes up. */
TEST_F(InputWindow, DraggingTheHandleWithThePointerGrowsTheFieldByWholeLines) {
    if (run_command("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    unitptr u = make("T 10 300 200 40", " Notes: %n %20:-3t %n %b%lOk");
    ASSERT_NE(u, nullptr);
    window_t *r = rec(u);
    widget_t *t = of_type(u, 't')[0];
    const int pitch = r->char_height + 2;
    const std::string display = std::getenv("DISPLAY");
    // The button must be down before the resize starts, because the band ends as soon as it is up.
    run_command("xdotool mousemove 400 400 mousedown 1");
    // Half a line more than two, to stay clear of the boundary between line counts: a pitch of 15
    // gives 30 + 7 = 37 pixels, which still counts as two whole lines.
    const int moved = 2 * pitch + pitch / 2;
    // resize_text_widget does not return until the button goes up, so the move and the release run
    // in a background shell. The first pause lets the loop start, the second lets it see the new
    // position before the release.
    ASSERT_EQ(std::system(("(sleep 0.4; DISPLAY=" + display + " xdotool mousemove_relative -- 0 " +
                           std::to_string(moved) + "; sleep 0.4; DISPLAY=" + display +
                           " xdotool mouseup 1) >/dev/null 2>&1 &")
                              .c_str()),
              0);
    ASSERT_TRUE(resize_text_widget(t, 0, r, u));
    EXPECT_NE(std::string(r->format).find("%20:-5:0:-2t"), std::string::npos) << r->format;
    EXPECT_EQ(t->textstate->vrows, 5);
}

TEST_F(InputWindow, ResizedAreasKeepTheirSignsAndLaterFields) {
    unitptr u = make("R 10 10 200 40", "%-60:40:1P %n %60:-40:0:2P %n %30P");
    ASSERT_NE(u, nullptr);
    const std::vector<widget_t *> a = of_type(u, 'P');
    ASSERT_EQ(a.size(), 3u);
    struct Case {
        int k;
        const char *want;
    };
    const Case cases[] = {{0, "%-80:50:1P"}, {1, "%80:-50:0:2P"}, {2, nullptr}};
    for (const Case &c : cases) {
        // The result is a new format string that the caller frees, or null for %30P, which gives
        // no height to replace. Signs and later numbers stay: %-60:40:1P becomes %-80:50:1P.
        char *f = edit_area_widget(a[static_cast<size_t>(c.k)], 80, 50, rec(u));
        if (c.want == nullptr) {
            EXPECT_EQ(f, nullptr);
        } else {
            ASSERT_NE(f, nullptr);
            EXPECT_NE(std::string(f).find(c.want), std::string::npos) << f;
        }
        std::free(f);
    }
}

TEST_F(InputWindow, HighlightsFocusAndTheFieldBeingEdited) {
    unitptr u = make("W 10 10 200 60", " %b%lA %b%lB %n %10t %n %10t");
    ASSERT_NE(u, nullptr);
    window_t *r = rec(u);
    const std::vector<widget_t *> b = of_type(u, 'b');
    const std::vector<widget_t *> t = of_type(u, 't');
    // The point is the centre of the button. The second call, at the other button, must also clear
    // the first highlight, so only one is lit at a time.
    highlight_widgets((b[0]->x1 + b[0]->x2) / 2, (b[0]->y1 + b[0]->y2) / 2, nullptr, r);
    EXPECT_NE(b[0]->flags & RUX_WF_HIGHLIGHTED, 0);
    EXPECT_EQ(b[1]->flags & RUX_WF_HIGHLIGHTED, 0);
    highlight_widgets((b[1]->x1 + b[1]->x2) / 2, (b[1]->y1 + b[1]->y2) / 2, nullptr, r);
    EXPECT_EQ(b[0]->flags & RUX_WF_HIGHLIGHTED, 0);
    EXPECT_NE(b[1]->flags & RUX_WF_HIGHLIGHTED, 0);
    no_highlights(r);
    EXPECT_EQ(b[1]->flags & RUX_WF_HIGHLIGHTED, 0);

    // The focus is chosen by the field's text index, not by its position in the vector. An index
    // that no field has gives 0.
    EXPECT_EQ(set_text_field_focus(u, t[1]->text_index), 1);
    EXPECT_EQ(t[1]->state, 1);
    EXPECT_EQ(set_text_field_focus(u, 99), 0);
    // Having the focus is not enough: 0 is returned until a field carries the edited mark, which
    // is set by hand on the next line.
    EXPECT_EQ(last_used_text_field(u), 0);
    t[0]->edited = -1;
    EXPECT_EQ(last_used_text_field(u), t[0]->text_index);
    draw_centered_message("EXTERNAL EDITING..", t[0]);
}

TEST_F(InputWindow, ColumnsPlaceTheirLinesSideBySideAndASpanBelowBoth) {
    // Left and L2 form column 0, %1~ starts column 1 on the first line again, and %0:1~ starts a
    // part that spans both columns.
    unitptr u =
        make("Cols 10 10 100 40", " %b%lLeft %n %b%lL2 %1~ %b%lRight %0:1~ %b%lAcross~the~bottom");
    ASSERT_NE(u, nullptr);
    const std::vector<widget_t *> b = of_type(u, 'b');
    ASSERT_EQ(b.size(), 4u);
    EXPECT_GT(b[2]->x1, b[0]->x2); /* column 1 right of column 0 */
    EXPECT_EQ(b[2]->y1, b[0]->y1); /* on the first line */
    EXPECT_LT(b[3]->y2, b[1]->y1); /* the span starts below both */
    EXPECT_LT(b[3]->x1, b[2]->x1);
    screenshot(u, "input_window_columns.png");
}

} // namespace
