/* Window placement of window units (rows right of the menu, wrapping at the screen edge), placement texts, the circuit window title and the field descriptions shown in it. */
#include "icon_forms_fixture.h" /* GoogleTest before Xlib */

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "editor.h"
#include "icon_forms/icon_forms.h"
#include "icons/icons.h"
#include "icon_forms/screen_formats.h"
#include "icon_forms/stdr_formats.h"
#include "circuit_windows/window_placement.h"

namespace {

// Units made by plot() are kept in units_ and removed in TearDown. The border widths and run
// preferences are globals that the tests change, so their values are saved in SetUp and put back
// afterwards.
class WindowPlacement : public vyrtest::IconForms {
protected:
    void SetUp() override {
        IconForms::SetUp();
        bw_ = giRuxWdwBorderwidth, tb_ = giRuxWdwTitlebarwidth;
        giRuxWdwBorderwidth = giRuxWdwTitlebarwidth = 0; /* no window manager */
        steps_ = giPrefSteps, adapt_ = giPrefAdapt;
    }
    void TearDown() override {
        for (unitptr u : units_) remove_unit(u);
        if (guMenue) remove_unit(guMenue);
        guMenue = nullptr;
        giRuxWdwBorderwidth = bw_, giRuxWdwTitlebarwidth = tb_;
        giPrefSteps = steps_, giPrefAdapt = adapt_;
        // Placement is set up anew only after the windows are gone, guMenue is null and the border
        // widths are back, so no layout state of this test reaches the next one.
        VyrInitializeWindowPlacement();
        IconForms::TearDown();
    }
    /* A plot made by its form at the position the dialog gives (0, 0:
     * the editor chooses), its window recorded as the installation does. */
    unitptr plot(const char *title, int width, int height, int x = 0, int y = 0) {
        // The answers go in by item number: title, width, height, x, y. They must be set before
        // the creation function runs, as it takes its values from this dialog.
        dialog(kPlotXyCreate, "@PLEV = 9\n@0 = \"" + std::string(title) + "\"\n@1 = " +
                                  std::to_string(width) + "\n@2 = " + std::to_string(height) +
                                  "\n@3 = " + std::to_string(x) + "\n@4 = " + std::to_string(y) +
                                  "\n");
        // Finishing with the new unit is what enters its window in the layout; without it the next
        // window would not be placed beside this one.
        unitptr u = vyr_finish_window_placement(_fun1_plot_xy(0, 0, &ICONDEF_plot_xy, ROOT));
        // A failed creation is not stored, so TearDown never removes a null unit; the caller
        // checks the result.
        if (u) units_.push_back(u);
        XSync(rux_XDisplay(), False);
        return u;
    }
    struct Geometry {
        int x = 0, y = 0, w = 0, h = 0;
    };
    static Geometry geometry(unitptr u) {
        Geometry g;
        // Requests still queued are carried out first, so the numbers read are those of the window
        // as it now stands.
        XSync(rux_XDisplay(), False);
        rux_get_geometry(rux_find_window_from_u_or_subunit(u), &g.x, &g.y, &g.w, &g.h);
        return g;
    }
    /* The numbers of the placement text the editor would give now. */
    static std::string text(const char *title, int x, int y, int w, int h) {
        // Asking for a text leaves a placement open, with giWindowPlacementNeedsFinish at 1. Tests
        // that make no window from it close it with vyr_finish_window_placement(nullptr).
        return vyr::placement_text(title, x, y, w, h);
    }
    std::vector<unitptr> units_;
    int bw_ = 0, tb_ = 0, steps_ = 0, adapt_ = 0;
};

// Expected positions are derived from measured geometry, not from the requested numbers. y grows
// upwards, so y + h is a window's top. With the menu exactly at 20 600 150 300, the margin is 170
// and the top 900, and a window 200 high starts at y 700.
TEST_F(WindowPlacement, RowsRightOfTheMenuWrappingAtTheScreenEdge) {
    guMenue = E_output_window(__LINE__, __FILE__, 0, "RUX:menu 20 600 150 300", " menu %n ", ROOT);
    ASSERT_NE(guMenue, nullptr) << diag();
    XSync(rux_XDisplay(), False);
    // Must follow the creation of the menu window, whose right edge becomes the left margin.
    VyrInitializeWindowPlacement();
    Geometry menu = geometry(guMenue);
    EXPECT_EQ(giVyrLeftMargin, menu.x + menu.w);

    /* the first window at the left margin, its top level with the menu's */
    EXPECT_EQ(text("a", 0, 0, 300, 200), "RUX:a " + std::to_string(giVyrLeftMargin) + " " +
                                             std::to_string(menu.y + menu.h - 200) + " 300 200");
    unitptr a = plot("a", 300, 200);
    ASSERT_NE(a, nullptr) << diag();
    const Geometry ga = geometry(a);
    EXPECT_EQ(ga.x, giVyrLeftMargin);
    EXPECT_EQ(ga.y + ga.h, menu.y + menu.h);

    /* the next to its right, tops aligned */
    unitptr b = plot("b", 400, 150);
    ASSERT_NE(b, nullptr) << diag();
    const Geometry gb = geometry(b);
    EXPECT_EQ(gb.x, ga.x + ga.w);
    EXPECT_EQ(gb.y + gb.h, ga.y + ga.h);

    /* one crossing the right edge starts a lower row at the margin */
    const int wide = giRuxScreenDx - (gb.x + gb.w) + 10;
    EXPECT_EQ(text("c", 0, 0, wide, 100), "RUX:c " + std::to_string(giVyrLeftMargin) + " " +
                                              std::to_string(gb.y + gb.h - 100 - 100) + " " +
                                              std::to_string(wide) + " 100");

    /* a closed window frees its entry for the next one */
    remove_unit(b);
    // b is already removed, so it must leave units_ or TearDown would remove it a second time.
    units_.pop_back();
    EXPECT_EQ(text("d", 0, 0, 100, 100),
              "RUX:d " + std::to_string(ga.x + ga.w) + " " + std::to_string(ga.y + ga.h - 100) +
                  " 100 100");
    vyr_finish_window_placement(nullptr);
}

TEST_F(WindowPlacement, TextsKeepPositionsAndNameBlankTitles) {
    VyrIcon_ *r = VyrIconRecord(label_icon_);
    VyrSetIconLabel("plot|x y", label_icon_);
    r->serial = 7;
    // Outer blanks are dropped and each inner one becomes "~", since blanks separate the parts of
    // the text. An empty title is replaced by the icon's label and serial, with "|" turned into
    // "_", and a height of 0 is left out.
    EXPECT_EQ(text("  my  plot ", 30, 40, 200, 100), "RUX:my~~plot 30 40 200 100");
    EXPECT_EQ(text("", 30, 40, 200, 0), "RUX:plot_x~y-7 30 40 200");
    EXPECT_EQ(giWindowPlacementNeedsFinish, 1);
    EXPECT_EQ(vyr_finish_window_placement(nullptr), nullptr);
    EXPECT_EQ(giWindowPlacementNeedsFinish, 0);
    /* the hook cuts at its buffer */
    char buffer[RUX_PLACEMENT_MAX];
    const std::string long_title(400, 'w');
    // The 400 letters alone overfill the buffer; the result fills it up to the last byte, which
    // holds the end mark.
    EXPECT_EQ(std::strlen(window_placement(buffer, long_title.c_str(), 1, 2, 3, 4)),
              static_cast<size_t>(RUX_PLACEMENT_MAX - 1));
    vyr_finish_window_placement(nullptr);
}

TEST_F(WindowPlacement, ZeroPositionTakesTheIconUnitsWindow) {
    unitptr u = plot("own", 250, 120, 333, 222);
    ASSERT_NE(u, nullptr) << diag();
    const Geometry g = geometry(u);
    VyrIconRecord(label_icon_)->unit = u;
    // Only 0, 0 together asks for the window's present position; 5, 0 below is kept as given,
    // although its y is zero.
    EXPECT_EQ(text("own", 0, 0, 250, 120), "RUX:own " + std::to_string(g.x) + " " +
                                               std::to_string(g.y) + " 250 120");
    EXPECT_EQ(text("own", 5, 0, 250, 120), "RUX:own 5 0 250 120");
    // The unit is removed in TearDown through units_, so the icon must not go on referring to it.
    VyrIconRecord(label_icon_)->unit = nullptr;
    vyr_finish_window_placement(nullptr);
}

TEST_F(WindowPlacement, CircuitTitleNamesContainersAndRunPreferences) {
    unitptr host = root_icon_;
    const char *labels[] = {"a", "b|x", "c"};
    for (int k = 0; k < 3; ++k) {
        // Each icon lies in the unit of the one before, so the title lists the path from the
        // outside in: a, b, c. Here the "|" of a label is dropped, "b|x" giving "bx", while a
        // placement text writes "_".
        host = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, VyrUnitOfIcon(host)), host);
        VyrSetIconLabel(labels[k], host);
        VyrIconRecord(host)->serial = k + 1;
    }
    giPrefSteps = 10, giPrefAdapt = 1;
    const std::string title = vyr::circuit_window_title(host);
    // The part before the colon is not compared. The brackets at the end hold the steps, with "+a"
    // while adaptation is on.
    EXPECT_EQ(title.substr(title.find(':')), ": a[1].bx[2].c[3] [10+a]") << title;
    giPrefAdapt = 0;
    // Three %i items give three variables, numbered @0 to @2.
    VyrIconRecord(host)->use_window = dialog(" %i %i %i %n " VYR_OK_CANCEL, "");
    EXPECT_NE(vyr::circuit_window_title(host).find(" - 3 vars @0..2 defined [10]"),
              std::string::npos);
    VyrIconRecord(host)->use_window = nullptr;
    char buffer[VYR_TITLE_MAX];
    EXPECT_STREQ(MakeCircuitWdwTitle(buffer, host), vyr::circuit_window_title(host).c_str());
}

TEST_F(WindowPlacement, FieldDescriptions) {
    unitptr ten = primitive_unit(RUX_INP, 10, RUX_OUT, 6, RUX_HOST, ROOT);
    ASSERT_NE(ten, nullptr);
    // One float per pin here, whereas the packed field below keeps all its elements behind pin 0.
    for (int i = 0; i < 10; ++i) *static_cast<float *>(ten->inp[0]->p[i]->adr) = i + 0.5f;
    for (int i = 0; i < 6; ++i) *static_cast<float *>(ten->out[0]->p[i]->adr) = i;
    // The first four and last two values are shown, so ten are cut and six just fit.
    EXPECT_EQ(vyr::field_description(ten->inp[0]),
              " Input field 0, 10 pins. 0.5 1.5 2.5 3.5 ... 8.5 9.5");
    EXPECT_EQ(vyr::field_description(ten->out[0]), " Output field 0, 6 pins. 0 1 2 3 4 5");
    remove_unit(ten);

    unitptr text_unit = primitive_unit(RUX_INP, RUX_STRING, 60, RUX_HOST, ROOT);
    ASSERT_NE(text_unit, nullptr);
    const std::string forty = "0123456789abcdefghijABCDEFGHIJklmnopqrst";
    RuxInpStrCpy(text_unit, 0, 0, forty.c_str());
    // The head takes 30 characters and the tail 10; at 40 they meet, and the dots still stand
    // between them. The whole text sits in one pin.
    EXPECT_EQ(vyr::field_description(text_unit->inp[0]),
              " Input field 0, 1 pins. Value: \"0123456789abcdefghijABCDEFGHIJ..klmnopqrst\"");
    remove_unit(text_unit);

    unitptr packed = primitive_unit(RUX_INP, RUX_FLOAT, 8, RUX_INP, RUX_SCALAR, 1, RUX_STRING, 10,
                                    RUX_HOST, ROOT);
    ASSERT_NE(packed, nullptr);
    for (int i = 0; i < 8; ++i) static_cast<float *>(packed->inp[0]->p[0]->adr)[i] = i;
    EXPECT_EQ(vyr::field_description(packed->inp[0]),
              "packed Input field 0, 8 els:. 0 1 2 3 ... 6 7");
    // A field that mixes a scalar and a text lists its pin types instead of values.
    EXPECT_EQ(vyr::field_description(packed->inp[1]),
              " Input field 1, 2 pins.Types: " + format_of(packed->inp[1]));
    EXPECT_EQ(format_of(packed->inp[1]).substr(0, 3), "s1t");
    remove_unit(packed);
}

TEST_F(WindowPlacement, LengthLimitedDescriptions) {
    const std::string text(40, 't'), addition = [] {
        std::string s;
        for (int i = 0; i < 300; ++i) s += static_cast<char>('a' + i % 26);
        return s;
    }();
    char buffer[200];
    std::strcpy(buffer, text.c_str());
    mkLengthLimitedDescription(buffer, addition.c_str(), 200);
    // The total comes to 160 for a size of 200: 40 of old text, 71 from the front of the addition,
    // two dots and its last 47. The 100 characters tried next make 140 and are added whole.
    EXPECT_EQ(std::string(buffer), text + addition.substr(0, 71) + ".." + addition.substr(253));
    EXPECT_EQ(std::strlen(buffer), 160u);
    std::strcpy(buffer, text.c_str());
    mkLengthLimitedDescription(buffer, addition.substr(0, 100).c_str(), 200);
    EXPECT_EQ(std::string(buffer), text + addition.substr(0, 100));
}

/* The description goes into the title of the editor window being handled;
 * only the editor's own windows are redrawn on expose. */
TEST_F(WindowPlacement, FieldTitleAndExposeOfEditorWindows) {
    const int window = open_window(50, 50, 200, 100, "circuit");
    ASSERT_GE(window, 0);
    VyrIconWdw_ saved = gasIconWdw[VYR_CIRCUIT_ROW];
    gasIconWdw[VYR_CIRCUIT_ROW].window = window;
    gasIconWdw[VYR_CIRCUIT_ROW].visible = 0;
    // The description goes to the window of the current row, so this must be set before the call.
    gpsCurrentIconWdw = &gasIconWdw[VYR_CIRCUIT_ROW];
    unitptr u = primitive_unit(RUX_INP, 2, RUX_HOST, ROOT);
    ASSERT_NE(u, nullptr);
    DescribeFieldInTitle(u->inp[0]);
    XSync(rux_XDisplay(), False);
    char *title = nullptr;
    std::string shown;
    // The title is read over a second connection and may arrive late: up to 50 tries, 20 ms apart,
    // wait about a second. "circuit" is the old title and does not count; if nothing else comes,
    // shown stays empty and the comparison fails.
    for (int attempt = 0; attempt < 50 && shown.empty(); ++attempt) {
        XSync(probe(), False);
        if (XFetchName(probe(), rux_XWindow_of(window), &title) && title) {
            if (std::string(title) != "circuit") shown = title;
            XFree(title);
        }
        if (shown.empty()) usleep(20000);
    }
    EXPECT_EQ(shown, " Input field 0, 2 pins. 0 0");
    EXPECT_EQ(VyrExposeEventHandler(window), 1);
    EXPECT_EQ(VyrExposeEventHandler(window + 1000), 0);
    EXPECT_EQ(VyrExposeEventHandler(-1), 0);
    // The row is restored before the window closes, so the table never names a closed window.
    gasIconWdw[VYR_CIRCUIT_ROW] = saved;
    gpsCurrentIconWdw = nullptr;
    remove_unit(u);
    close_window(window);
}

} // namespace
