/* The bottom menu of the circuit window on the test's Xvfb, the modules
 * window off: a folder of 30 icons laid out inside it, its opening,
 * closing and arrows, the clip that keeps the circuit above it, and icons
 * dragged out of it with the pointer moved by xdotool. */
#include "icon_window_fixture.h" /* GoogleTest before Xlib */

#include <string>
#include <thread>

#include "pointer/icon_moves.h"

namespace {

using ruxtest::run_command;

// Tests the menu that lies along the bottom of the circuit window when the modules window is off.
// The folder's icons are laid out in it, and gfMenuHeight, a fraction of the window height, tells
// whether it is the thin closed strip or open. Looks are checked by reading pixels back, and
// clicks by calling VyrIconOp with made-up buttons. Drags need the real pointer, so a second
// thread runs xdotool while VyrIconOp follows the movement. The menu's state is global and is
// reset both before and after each test.
class BottomMenu : public vyrtest::IconWindowTest<600, 400> {
protected:
    void SetUp() override {
        saved_module_on_ = giModuleWdwOn, saved_font_dy_ = gfRuxCurrentFontDy;
        saved_popup_ = gasIconWdw[VYR_MODULE_ROW].popup;
        SetUpRow(VYR_CIRCUIT_ROW);
        giModuleWdwOn = 0;
        gfRuxCurrentFontDy = 12;
        giBottomMenuActive = giStableMenu = giPrepareDisable = 0;
        // Closed, the strip is 0.02 of 400, or 8 pixels high; the short delay keeps the closing
        // test quick.
        gfMenuHeight = 0.02f, gfDelayTime = 0.1f;
        guHighlightedIcon = nullptr;
        gpsCurrentIconWdw = &gasIconWdw[VYR_CIRCUIT_ROW];
        folder_ = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), guIconRoot);
        for (int k = 0; k < 30; ++k)
            icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), folder_);
        gasIconWdw[VYR_MODULE_ROW].icon = folder_;
        VyrArrangeIcons(folder_);
    }
    void TearDown() override {
        // A drag that failed halfway could leave the button held and the pointer over the window,
        // which would disturb the next test.
        run_command("xdotool mouseup 1 mousemove 1200 1000 >/dev/null 2>&1");
        // The open menu clips drawing to the area above it, and a test may end with the menu open.
        rux_no_clipping();
        guHighlightedIcon = nullptr;
        giBottomMenuActive = giStableMenu = giPrepareDisable = 0;
        gfMenuHeight = 0.02f, gfDelayTime = 0.1f;
        RemoveUnit(folder_);
        giModuleWdwOn = saved_module_on_, gfRuxCurrentFontDy = saved_font_dy_;
        IconWindowTest::TearDown();
        gasIconWdw[VYR_MODULE_ROW].popup = saved_popup_;
    }
    /* The colour at a world point of the window. */
    unsigned long world(int x, int y) { return at(x, kH - 1 - y); }
    /* Keeps the first n icons of the folder, laid out anew. */
    void keep_icons(int n) {
        while (nth(n)) RemoveUnit(nth(n));
        VyrArrangeIcons(folder_);
    }
    // Past the end the result is null, which ends the loop in keep_icons: each removal moves the
    // next icon to index n until none is left there.
    unitptr nth(int k) {
        unitptr u = folder_->first;
        while (k-- > 0 && u) u = u->succ;
        return u;
    }
    /* Presses at (x, y), moves to (to_x, to_y) and releases while the menu follows. */
    int drag(int x, int y, int to_x, int to_y, unitptr *picked) {
        // The press is repeated until the server reports the button down, since VyrIconOp follows
        // a button that is really held.
        for (int attempt = 0; attempt < 5 && !button_down(); ++attempt)
            run_command("xdotool " + at_world(x, y) + " mousedown 1");
        EXPECT_TRUE(button_down());
        const std::string display = std::getenv("DISPLAY");
        // The first pause gives VyrIconOp time to start following. The pointer then goes by way of
        // the midpoint, so that there is movement before the release.
        const std::string script = "sleep 0.5; xdotool " + at_world((x + to_x) / 2, (y + to_y) / 2) +
                                   " sleep 0.3 " + at_world(to_x, to_y) + " sleep 0.5 mouseup 1";
        // VyrIconOp returns only after the release, so the release has to come from another
        // thread.
        std::thread user([&] { run_command("DISPLAY=" + display + " sh -c '" + script + "' >/dev/null 2>&1"); });
        int buttons[3] = {1, 0, 0};
        int px = x, py = y;
        const int result = VyrIconOp(&px, &py, buttons, picked);
        // The thread uses the local strings by reference, so it must end before they do.
        user.join();
        // VyrIconOp has overwritten px and py with the place of the dropped icon, not of the
        // pointer.
        last_drop_ = {px, py};
        return result;
    }

    unitptr folder_ = nullptr;
    struct {
        int x, y;
    } last_drop_{0, 0};

private:
    int saved_module_on_ = 1;
    float saved_font_dy_ = 0;
    const char *saved_popup_ = nullptr;
};

TEST_F(BottomMenu, ThirtyIconsStayInsideTheOpenMenu) {
    // The open menu is 128 high. At most seven icons of 80 fit side by side in 600, so thirty need
    // at least five rows, and five rows of 68 would take 340. The layout has to push the rows over
    // one another.
    const float top = 0.32f * kH, h = 80 - 12;
    for (unitptr u = folder_->first; u; u = u->succ) {
        EXPECT_GE(VyrIconX(u), 0);
        EXPECT_LE(VyrIconX(u) + 80, static_cast<float>(kW));
        EXPECT_GE(VyrIconY(u), 0);
        EXPECT_LE(VyrIconY(u) + h, top);
    }
    EXPECT_LT(VyrIconY(nth(6)) - VyrIconY(nth(12)), h + 15) << "the rows overlap";
}

TEST_F(BottomMenu, OpensWithArrowsAndClosesAfterTheDelay) {
    // In pixels, strip is 128, the height of the open menu, and a is 8, the height of the closed
    // strip and the size of an arrow.
    const int strip = static_cast<int>(0.32f * kH), a = static_cast<int>(0.02f * kH);
    /* pixels unlike the base colour in an arrow's square at (cx, y0), inside the rims */
    auto arrow_pixels = [&](int cx, int y0, unsigned long base) {
        int n = 0;
        for (int x = cx - a / 2; x <= cx + a / 2; ++x)
            for (int y = y0; y < y0 + a; ++y) n += world(x, y) != base;
        return n;
    };
    VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
    // Sampled at height 300, well above the open menu, so it is the circuit's own background in
    // either state.
    const unsigned long circuit_colour = world(300, 300);
    EXPECT_GT(arrow_pixels(a, 0, circuit_colour), 10) << "the closed strip's arrows";
    EXPECT_GT(arrow_pixels(kW - a, 0, circuit_colour), 10);
    EXPECT_TRUE(VyrIsInBottomMenuArea(7));
    EXPECT_FALSE(VyrIsInBottomMenuArea(8)) << "0.02 of 400";

    VyrEnableBottomMenu();
    EXPECT_TRUE(VyrBottomMenuActive());
    EXPECT_FLOAT_EQ(gfMenuHeight, 0.32f);
    // The upper bound is exclusive: of 128 rows, 127 is the last inside.
    EXPECT_TRUE(VyrIsInBottomMenuArea(127));
    EXPECT_FALSE(VyrIsInBottomMenuArea(128));
    const unsigned long menu_colour = world(kW / 2, strip - 3);
    EXPECT_NE(menu_colour, circuit_colour);
    /* an arrow near each top corner */
    EXPECT_GT(arrow_pixels(a, strip - a, menu_colour), 10);
    EXPECT_GT(arrow_pixels(kW - a, strip - a, menu_colour), 10);
    if (const char *dir = std::getenv("RUX_SCREENSHOT_DIR")) save_ppm(std::string(dir) + "/BottomMenuOpen.ppm");

    /* drawing over the whole window leaves the menu alone */
    rux_color(7);
    rux_rectfi(0, 0, kW, kH);
    EXPECT_EQ(world(kW / 2, strip - 3), menu_colour);
    // Shows that the fill did reach the window just above the menu, so the unchanged colour below
    // is due to the clip.
    EXPECT_NE(world(kW / 2, strip + 10), circuit_colour);

    EraseArrows();
    EXPECT_EQ(arrow_pixels(a, strip - a, menu_colour), 0);
    EXPECT_EQ(arrow_pixels(kW - a, strip - a, menu_colour), 0);

    // This call only starts the delay. Disabling at once has no effect, and after 150 ms, more
    // than the 0.1 s set in SetUp, the same call closes the menu.
    PrepareDisableBottomMenu();
    VyrDisableBottomMenu();
    EXPECT_TRUE(VyrBottomMenuActive()) << "within the delay";
    const timespec wait = {0, 150000000};
    nanosleep(&wait, nullptr);
    VyrDisableBottomMenu();
    EXPECT_FALSE(VyrBottomMenuActive());
    EXPECT_FLOAT_EQ(gfMenuHeight, 0.02f);
    EXPECT_EQ(giPrepareDisable, 0);
    EXPECT_EQ(world(kW / 2, strip - 3), circuit_colour) << "the circuit is drawn where the menu was";
}

TEST_F(BottomMenu, ClicksOnFolderIconsHighlightAndUseTheirButtons) {
    // Six icons take 480 of the 600 across and need not overlap as thirty do, so a click hits just
    // the one meant.
    keep_icons(6);
    VyrEnableBottomMenu();
    unitptr icon = nth(3);
    const int ix = static_cast<int>(VyrIconX(icon)), iy = static_cast<int>(VyrIconY(icon));
    // The button sits at 60, 70 in a full icon; squeezing lowers it by s.
    const int s = static_cast<int>(vyr::icon_squeeze(icon));
    const struct {
        int x, y, button;
        const char *letters;
        int want;
        unitptr highlighted;
        const char *what;
    } clicks[] = {
        {ix + 60, iy + 70 - s, 1, "?", -1, icon, "\"c\" with help on: the manual page"},
        {ix + 60, iy + 70 - s, 1, "", 0, icon, "\"c\" without help letters"},
        {ix + 60, iy + 70 - s, 0, "?", 0, icon, "no button"},
        {kW / 2, 300, 1, "?", 0, nullptr, "above the menu: no icon"},
    };
    for (const auto &c : clicks) {
        gasIconWdw[VYR_MODULE_ROW].popup = c.letters;
        int x = c.x, y = c.y, buttons[3] = {c.button, 0, 0};
        // Starts as a non-null dummy, so the null found later must have been written by VyrIconOp.
        unitptr picked = reinterpret_cast<unitptr>(1);
        EXPECT_EQ(VyrIconOp(&x, &y, buttons, &picked), c.want) << c.what;
        EXPECT_EQ(picked, nullptr) << c.what;
        EXPECT_EQ(guHighlightedIcon, c.highlighted) << c.what;
    }
    // In the menu the highlight is held in guHighlightedIcon alone; the flag in the icon's record
    // stays clear.
    for (unitptr u = folder_->first; u; u = u->succ)
        EXPECT_FALSE(VyrIconRecord(u)->flags & VYR_ICON_HIGHLIGHTED);
}

TEST_F(BottomMenu, AnIconDraggedAboveTheMenuIsPickedAndOneDroppedInsideIsNot) {
    if (run_command("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    keep_icons(6);
    VyrEnableBottomMenu();
    VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
    unitptr icon = nth(2);
    const int ix = static_cast<int>(VyrIconX(icon)), iy = static_cast<int>(VyrIconY(icon));
    int hx = ix + 5, hy = iy + 20, none[3] = {0, 0, 0};
    unitptr hovered = nullptr;
    EXPECT_EQ(VyrIconOp(&hx, &hy, none, &hovered), 0) << "hovering highlights only";
    ASSERT_EQ(guHighlightedIcon, icon);
    // Taken after hovering, so that the highlight is already part of the picture the drag must
    // restore.
    const std::vector<unsigned long> before = pixels();
    unitptr picked = nullptr;
    // The icon is held 40, 40 from its corner and the pointer ends at ix + 140, iy + 240, so the
    // corner lands at ix + 100, iy + 200.
    EXPECT_EQ(drag(ix + 40, iy + 40, ix + 140, iy + 240, &picked), 1);
    EXPECT_EQ(picked, icon);
    EXPECT_EQ(last_drop_.x, ix + 100);
    EXPECT_EQ(last_drop_.y, iy + 200);
    EXPECT_EQ(difference(pixels(), before), "equal") << "no frame is left";

    EXPECT_EQ(drag(ix + 40, iy + 40, ix + 100, iy + 50, &picked), -1) << "dropped inside the menu";
    EXPECT_EQ(picked, nullptr);
}

} // namespace
