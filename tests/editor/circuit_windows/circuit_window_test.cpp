/* The icon windows' basics: icon positions on the pixel grid, a saved
 * query position used once, the cursor pair, opening and closing a window
 * where it was, and a look at three icons drawn together. */
#include "windows/drawing_fixture.h" /* GoogleTest before Xlib */

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdio>

#include "editor.h"
#include "icons/icons.h"
#include "vyr_user.h"

namespace {

class CircuitWindow : public ruxtest::DrawingWindowTest<300, 200> {
protected:
    void SetUp() override {
        DrawingWindowTest::SetUp();
        for (int r = 0; r < VYR_NROWS; ++r) {
            saved_[r] = gasIconWdw[r];
            gasIconWdw[r].visible = 0;
            gasIconWdw[r].window = -1;
        }
        sx_ = gfVyrXScale, sy_ = gfVyrYScale;
        gfVyrXScale = gfVyrYScale = 1.0f;
        guIconRoot = void_unit(0, 0, ROOT);
    }
    void TearDown() override {
        VyrSetDataForNextQuery(0, 0, nullptr, nullptr);
        VyrSetNormalCursor();
        for (int r = 0; r < VYR_NROWS; ++r) gasIconWdw[r] = saved_[r];
        gpsCurrentIconWdw = nullptr;
        gfVyrXScale = sx_, gfVyrYScale = sy_;
        remove_unit(guIconRoot);
        guIconRoot = nullptr;
        DrawingWindowTest::TearDown();
    }
    /* Moves the pointer to (x, y) of a window, counted from its top left. */
    void pointer_to(unsigned long window, int x, int y) {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(probe(), window, DefaultRootWindow(probe()), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(probe(), 0, rx, ry, 0);
        XSync(probe(), False);
    }
    /* Events the library has not read yet are dropped: a non-waiting read
     * takes one queued event, which would speak of an earlier state. */
    static void drain() {
        XSync(rux_XDisplay(), False);
        XEvent ev;
        while (XEventsQueued(rux_XDisplay(), QueuedAlready) > 0) XNextEvent(rux_XDisplay(), &ev);
    }
    void pointer_away() {
        XTestFakeMotionEvent(probe(), 0, 1270, 1010, 0);
        XSync(probe(), False);
    }
    VyrIconWdw_ saved_[VYR_NROWS];
    float sx_ = 1, sy_ = 1;
};

TEST_F(CircuitWindow, IconPositionSnapsToThePixelGrid) {
    unitptr icon = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), guIconRoot);
    VyrSetIconXY(icon, 10.3f, 20.2f);
    gfVyrXScale = gfVyrYScale = 2.0f;
    float x = 0, y = 0;
    VyrGetIconPos(&x, &y, icon);
    EXPECT_FLOAT_EQ(x, 10.5f);
    EXPECT_FLOAT_EQ(y, 20.0f);
    gfVyrXScale = gfVyrYScale = 1.0f;
    VyrGetIconPos(&x, &y, icon);
    EXPECT_FLOAT_EQ(x, 10.0f);
    EXPECT_FLOAT_EQ(y, 20.0f);
}

TEST_F(CircuitWindow, SavedQueryPositionIsUsedOnce) {
    VyrIconWdw_ &row = gasIconWdw[VYR_CLIPBOARD_ROW];
    row.window = id_;
    int buttons[3] = {1, 0, 1};
    VyrSetDataForNextQuery(10, 20, buttons, &row);
    int x = -7, y = -7, got[3] = {0, 0, 0};
    EXPECT_EQ(getIconWdw(&x, &y, got), &row);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[2], 1);
    EXPECT_EQ(rux_winget(), id_);
    /* no row is visible: the pointer is not read and the values stay */
    x = y = -7;
    EXPECT_EQ(getIconWdw(&x, &y, got), &row);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -7);
}

TEST_F(CircuitWindow, BusyCursorIsSetOnceAndRestored) {
    gasIconWdw[VYR_CIRCUIT_ROW].window = id_;
    Rux_Wdw_t *w = rux::win::find_window(id_);
    ASSERT_NE(w, nullptr);
    VyrSetBusyCursor();
    EXPECT_EQ(w->cursor, 2);
    EXPECT_EQ(iNormalCursor, 0);
    w->cursor = 99; /* a second busy call must leave the window alone */
    VyrSetBusyCursor();
    EXPECT_EQ(w->cursor, 99);
    VyrSetNormalCursor();
    EXPECT_EQ(w->cursor, 1);
    EXPECT_EQ(iNormalCursor, 1);
    w->cursor = 99;
    VyrSetNormalCursor();
    EXPECT_EQ(w->cursor, 99);
}

TEST_F(CircuitWindow, ClosingAndReopeningKeepsThePlace) {
    VyrIconWdw_ &row = gasIconWdw[VYR_MODULE_ROW];
    row.x = 200, row.y = 150, row.width = 120, row.height = 90;
    row.icon = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), guIconRoot);
    UpdateWdw(&row, 1);
    ASSERT_GE(row.window, 0);
    const int first = row.window;
    UpdateWdw(&row, 1); /* already visible: nothing happens */
    EXPECT_EQ(row.window, first);
    rux_winset(row.window);
    int x0 = 0, y0 = 0;
    rux_getorigin(&x0, &y0);
    UpdateWdw(&row, 0);
    EXPECT_EQ(row.visible, 0);
    EXPECT_EQ(row.x, x0);
    EXPECT_EQ(row.y, y0);
    UpdateWdw(&row, 1);
    ASSERT_GE(row.window, 0);
    rux_winset(row.window);
    int x1 = 0, y1 = 0;
    rux_getorigin(&x1, &y1);
    EXPECT_EQ(x1, x0);
    EXPECT_EQ(y1, y0);
    UpdateWdw(&row, 0);
}

TEST_F(CircuitWindow, MouseStateIsReadInWorldUnits) {
    rux_winset(id_);
    gfVyrXScale = gfVyrYScale = 2.0f;
    pointer_to(xw_, 41, 50); /* y from the bottom: 200 - 1 - 50 = 149 */
    XTestFakeButtonEvent(probe(), 3, True, 0);
    XSync(probe(), False);
    int x = -1, y = -1, b[3] = {-1, -1, -1};
    EXPECT_EQ(getMouseState(&x, &y, b), 1);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 74);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], 1);
    XTestFakeButtonEvent(probe(), 3, False, 0);
    XSync(probe(), False);
    drain();
    /* left of the window and below it: outside */
    struct Case {
        int x, y;
    };
    for (const Case c : {Case{-3, 20}, Case{20, 200}, Case{300, 5}}) {
        pointer_to(xw_, c.x, c.y);
        EXPECT_EQ(getMouseState(&x, &y, b), 0) << c.x << "," << c.y;
        EXPECT_EQ(b[2], 0);
    }
    pointer_to(xw_, 299, 0); /* the last pixel inside */
    EXPECT_EQ(getMouseState(&x, &y, b), 1);
    EXPECT_EQ(x, 149);
    EXPECT_EQ(y, 99);
}

TEST_F(CircuitWindow, WindowUnderThePointerBecomesCurrent) {
    const int other = open_window(700, 600, 100, 80, "other");
    ASSERT_GE(other, 0);
    VyrIconWdw_ &clipboard = gasIconWdw[VYR_CLIPBOARD_ROW];
    VyrIconWdw_ &circuit = gasIconWdw[VYR_CIRCUIT_ROW];
    clipboard.window = id_, clipboard.visible = 1;
    circuit.window = other, circuit.visible = 1;
    gfVyrXScale = gfVyrYScale = 2.0f;
    int x = 0, y = 0, b[3] = {0, 0, 0};

    pointer_to(rux_XWindow_of(other), 10, 9); /* from the bottom: 80 - 1 - 9 = 70 */
    rux_winset(id_);
    EXPECT_EQ(getIconWdw(&x, &y, b), &circuit);
    EXPECT_EQ(gpsCurrentIconWdw, &circuit);
    EXPECT_EQ(rux_winget(), other);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 35);

    pointer_to(xw_, 100, 199);
    EXPECT_EQ(getIconWdw(&x, &y, b), &clipboard);
    EXPECT_EQ(rux_winget(), id_);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 0);

    /* a hidden row is passed over: no row is found, the previous one stays */
    clipboard.visible = 0;
    gpsCurrentIconWdw = &circuit;
    x = y = -7;
    EXPECT_EQ(getIconWdw(&x, &y, b), &circuit);
    EXPECT_EQ(x, -7);
    clipboard.visible = 1;

    /* over no window: the previous row, the values left alone */
    pointer_away();
    gpsCurrentIconWdw = &circuit;
    x = y = -7;
    EXPECT_EQ(getIconWdw(&x, &y, b), &circuit);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -7);
    close_window(other);
}

TEST_F(CircuitWindow, KeyIsDownSwallowsRepeatsOnStandardInput) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "aab", 3), 3);
    const int saved = dup(0);
    dup2(fds[0], 0);
    close(fds[0]);
    clearerr(stdin);
    rux_winset(id_);
    auto press = [&](KeySym sym) {
        XEvent e{};
        e.xkey.type = KeyPress;
        e.xkey.window = xw_;
        e.xkey.keycode = XKeysymToKeycode(probe(), sym);
        e.xkey.same_screen = True;
        XSendEvent(probe(), xw_, False, 0, &e);
        XSync(probe(), False);
        rux_XSync0();
    };
    EXPECT_EQ(VyrKeyIsDown('a'), 0); /* no key pressed */
    press(XK_a);
    EXPECT_EQ(VyrKeyIsDown('a'), 1);
    EXPECT_EQ(std::getchar(), 'b'); /* the repeats went, the next character stays */
    /* another key: no; the input still open but empty does not block */
    press(XK_a);
    EXPECT_EQ(VyrKeyIsDown('q'), 0);
    close(fds[1]);
    press(XK_q);
    EXPECT_EQ(VyrKeyIsDown('q'), 1);
    dup2(saved, 0);
    close(saved);
    clearerr(stdin);
}

TEST_F(CircuitWindow, RedrawReturnsZero) {
    VyrIconWdw_ &row = gasIconWdw[VYR_CLIPBOARD_ROW];
    row.window = id_;
    row.index = VYR_CLIPBOARD_ROW;
    EXPECT_EQ(VyrRedrawIconWdw(&row), 0); /* hidden */
    row.visible = 1;
    EXPECT_EQ(VyrRedrawIconWdw(&row), 0);
    row.visible = 0;
}

} // namespace

/* ------------------------------------------------------------------ */
/* Hide and show again in the running editor                            */
/* ------------------------------------------------------------------ */

namespace {

/* A signature of the pixels of a part of a window as the server shows it. */
std::string pixels_of(const vyrtest::Shown &w, const std::string &geometry) {
    return ruxtest::run_command("import -display " + vyrtest::user_display() + " -window " + std::to_string(w.id) +
                                " png:- | convert - -crop " + geometry + " +repage -format %# info:");
}

} // namespace

/* Hide, then Hide again: the menu and the icons come back drawn in the
 * same font as before, pixel for pixel. */
TEST(HideSession, HidingTwiceKeepsTheFontsOfMenuAndIcons) {
    using namespace vyrtest;
    ruxtest::TempDir dir;
    dir.write("c.RUX", "{header}\n{status VYR_V7.9 RUX_V7.9 area=710x500 noadapt steps=0 }\n------\n"
                       "\nBEGIN container { %100,250 #\nINTERFACE:   {}{}\n------\n#\n# CONFIGURE WITH:\n#\n"
                       "@0 = \"label\"\n------\nENDOF container }\n\n##_____END_OF_CIRCUIT_____\n");
    VyrChild vyr(dir.path(), {"-i", "c.RUX"}, user_display());
    ASSERT_TRUE(wait_windows(4, kEditorWindows)) << vyr.err();
    sleep_ms(800);
    const Shown menu = window_of("^VYR$"), circuit = window_of("^VYR #0");
    const std::string icon = "80x80+100+" + std::to_string(circuit.h - 1 - 250 - 80);
    const std::string menu_before = pixels_of(menu, "70x390+0+0"), icon_before = pixels_of(circuit, icon);
    ASSERT_FALSE(icon_before.empty());
    click_at(menu, 36, 47); /* Hide */
    EXPECT_TRUE(wait_windows(0, "^VYR #0", 10));
    click_at(menu, 36, 47); /* and again: the windows come back */
    ASSERT_TRUE(wait_windows(1, "^VYR #0", 10));
    sleep_ms(800);
    EXPECT_EQ(pixels_of(window_of("^VYR #0"), icon), icon_before) << "the icon's label is drawn as before";
    EXPECT_EQ(pixels_of(menu, "70x390+0+0"), menu_before) << "the menu is drawn as before";
}
