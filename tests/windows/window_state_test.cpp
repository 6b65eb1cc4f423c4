/* Window state under Xvfb: colours by index, the world window, drawing modes, line attributes, geometry calls and queries. */
#include <gtest/gtest.h>

#include <string>

#include "drawing_fixture.h"

namespace {

using namespace rux::win;

// Changes the state of a window through library calls and checks the result from outside, by
// reading pixels or by asking the X server through probe(). Most calls act on the current window,
// so tests with several windows switch with rux_winset first. rux_XSync0 comes before many of the
// outside checks, so that the server has carried out the requests. Library y counts upwards from
// the bottom and X rows count downwards from the top, which explains the subtractions in the
// expected positions.
class WindowState : public ruxtest::DrawingTest {};

constexpr unsigned long kBlack = 0x000000, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// Indices 8 and 9 stand for the background and foreground of the window being drawn in. With the
// ground set to 1 on 4 they show red and blue respectively the other way round: 8 is colour 4,
// blue, and 9 is colour 1, red.
TEST_F(WindowState, ColoursByIndexFollowTheWindowsBackgroundAndForeground) {
    struct Case {
        int index;
        unsigned long shown;
    } cases[] = {{1, kRed}, {2, kGreen}, {8, kBlue}, {9, kRed}, {-5, 0xFFA500} /* orange */};
    rux_set_window_ground(id_, 1, 4);
    for (const Case &c : cases) {
        rux_color(c.index);
        rux_clear();
        EXPECT_EQ(at(50, 40), c.shown) << "colour " << c.index;
        EXPECT_EQ(rux_getcolor(), c.index);
    }
    /* 8 stays unresolved: another window's background shows without a new call */
    rux_color(8);
    const int other = open_window(200, 20, 40, 40, "other");
    // Colour 2 is the background here, so the same index 8 must now clear to green.
    rux_set_window_ground(other, 7, 2);
    rux_winset(other);
    rux_clear();
    rux_XSync0();
    EXPECT_EQ(rgb_at(rux_XWindow_of(other), 20, 20), kGreen);
    // Going back must resolve 8 once more, this time to the blue of the first window.
    rux_winset(id_);
    rux_clear();
    EXPECT_EQ(at(50, 40), kBlue);
    close_window(other);
    EXPECT_EQ(diag(), "");
}

TEST_F(WindowState, ColourIndicesOutsideTheTableWarnAndChangeNothing) {
    rux_color(2);
    // The values lie above and below the table, with one far beyond it.
    for (int index : {20, -47, 1000000}) {
        clear_diag();
        rux_color(index);
        EXPECT_NE(diag().find("(in \"rux_color\"): color index (value = " + std::to_string(index) +
                              ") out of range!\n"),
                  std::string::npos)
            << diag();
        EXPECT_EQ(rux_getcolor(), 2);
    }
    // The query alone could hide a changed drawing colour, so the pixels have to be green as well.
    rux_clear();
    EXPECT_EQ(at(10, 10), kGreen);
}

TEST_F(WindowState, WorldWindowMapsPointsToPixels) {
    const int id = open_window(300, 20, 200, 50, "world");
    const unsigned long xw = rux_XWindow_of(id);
    rux_ortho2(0, 100, 0, 100);
    // 200 pixels over 100 units gives 2, and 50 pixels over 100 units gives 0.5.
    EXPECT_EQ(find_window(id)->xscale, 2.0f);
    EXPECT_EQ(find_window(id)->yscale, 0.5f);
    rux_color(1);
    // The point lands at x = 50 * 2 = 100 and 50 * 0.5 = 25 up from the bottom, which is row 49 -
    // 25 = 24. The two neighbours must stay black, so a point covers one pixel.
    rux_pnt2(50, 50);
    rux_XSync0();
    EXPECT_EQ(rgb_at(xw, 100, 24), kRed);
    EXPECT_EQ(rgb_at(xw, 100, 25), kBlack);
    EXPECT_EQ(rgb_at(xw, 101, 24), kBlack);
    /* reversed ranges give negative scales: x runs leftwards, y downwards */
    rux_ortho2(100, 0, 100, 0);
    EXPECT_EQ(find_window(id)->xscale, -2.0f);
    // x is (75 - 100) * -2 = 50. y is (75 - 100) * -0.5 = 12.5 up from the bottom, which shows in
    // row 36.
    rux_pnt2(75, 75);
    rux_XSync0();
    EXPECT_EQ(rgb_at(xw, 50, 36), kRed);
    close_window(id);
    EXPECT_EQ(diag(), "");
}

TEST_F(WindowState, EmptyWorldRangesAreRefused) {
    // A valid mapping comes first, so that each refusal can be seen to leave it in force.
    rux_ortho2(0, 50, 0, 40);
    // The last row is not empty as written: 3e38 - (-3e38) overflows a float to infinity, and that
    // is refused with the same message.
    const float ranges[][4] = {{1, 1, 0, 10}, {0, 10, 3, 3}, {0, 1e38f, -3e38f, 3e38f}};
    for (const auto &r : ranges) {
        ::testing::internal::CaptureStderr();
        rux_ortho2(r[0], r[1], r[2], r[3]);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "rux_X11: rux_ortho2: X-range or Y-range is empty.\n");
        EXPECT_EQ(find_window(id_)->xscale, 2.0f);
        EXPECT_EQ(find_window(id_)->xrange, 50.0f);
    }
}

// Exclusive-or is its own inverse, so a second identical pass cancels the first, even where line
// and rectangle overlap.
TEST_F(WindowState, ExclusiveOrDrawingTwiceRestoresThePixels) {
    rux_color(4);
    rux_clear();
    const std::vector<unsigned long> before = pixels();
    rux_inverse(1);
    rux_color(3);
    for (int pass = 0; pass < 2; ++pass) {
        rux_move2i(5, 5);
        rux_draw2i(90, 70);
        rux_rectfi(20, 20, 40, 30);
        if (pass == 0) {
            // This guards against a false success: if nothing were drawn at all, the final
            // comparison would hold too.
            EXPECT_NE(pixels(), before);
        }
    }
    EXPECT_EQ(pixels(), before);
    rux_inverse(0);
}

/* A loop that draws inverted while the pointer takes it into another window
 * ends there: copying must come back in the window where it began too. */
TEST_F(WindowState, InvertedDrawingFollowsTheCurrentWindowAndEndsInEvery) {
    const int other = open_window(200, 20, 40, 40, "other");
    ASSERT_GE(other, 0);
    const unsigned long other_xw = rux_XWindow_of(other);
    // Opening a window makes it current, so this black ground goes to the second window, not to
    // id_.
    rux_color(0);
    rux_clear();
    rux_winset(id_);
    rux_inverse(1);
    rux_winset(other);
    rux_color(2);
    rux_rectfi(0, 0, 39, 39);
    // Only columns 0 to 19 are covered a second time, which leaves column 30 inverted once and
    // column 10 twice.
    rux_rectfi(0, 0, 19, 39);
    rux_XSync0();
    EXPECT_EQ(rgb_at(other_xw, 30, 20), kGreen) << "inverted once over black";
    EXPECT_EQ(rgb_at(other_xw, 10, 20), kBlack) << "inverted twice";
    // This is called while the second window is current, yet it has to end inversion in id_ too.
    rux_inverse(0);
    rux_winset(id_);
    rux_color(1);
    rux_clear();
    EXPECT_EQ(at(50, 40), kRed) << "the first window copies again";
    close_window(other);
}

TEST_F(WindowState, LineWidthDashesAndTheirPostScriptForm) {
    XGCValues v{};
    rux_linewidth(5);
    EXPECT_EQ(rux_getlwidth(), 5);
    XGetGCValues(pDisplay, gGC, GCLineWidth | GCLineStyle | GCCapStyle, &v);
    EXPECT_EQ(v.line_width, 5);
    int width = 2;
    // The swap works both ways: the 2 goes into the window and the former 5 comes back in the
    // variable.
    rux_swap_linewidth(&width);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(rux_getlwidth(), 2);
    // Dashing must keep the line width of 2. It also changes the cap style, which has to return
    // together with solid lines.
    rux_dashed(1);
    XGetGCValues(pDisplay, gGC, GCLineWidth | GCLineStyle | GCCapStyle, &v);
    EXPECT_EQ(v.line_width, 2);
    EXPECT_EQ(v.line_style, LineOnOffDash);
    EXPECT_EQ(v.cap_style, CapButt);
    rux_dashed(0);
    XGetGCValues(pDisplay, gGC, GCLineStyle | GCCapStyle, &v);
    EXPECT_EQ(v.line_style, LineSolid);
    EXPECT_EQ(v.cap_style, CapNotLast);
}

TEST_F(WindowState, ResizeMoveAndQueries) {
    RUX_ALONE_IN_PROCESS(); /* the window-manager frame and the windows of a fresh process */
    int x = 0, y = 0, w = 0, h = 0;
    rux_winresize(kW, kH); /* the same size: nothing to wait for */
    rux_winresize(150, 60);
    rux_getsize_fast(&w, &h);
    EXPECT_EQ(w, 150);
    EXPECT_EQ(h, 60);
    XWindowAttributes attrs{};
    XGetWindowAttributes(probe(), xw_, &attrs);
    EXPECT_EQ(attrs.width, 150);
    EXPECT_EQ(attrs.height, 60);
    EXPECT_EQ(attrs.win_gravity, SouthWestGravity);

    /* without a window manager the window's own border is where it is put */
    rux_winmove(300, 200);
    rux_XSync0();
    XGetWindowAttributes(probe(), xw_, &attrs);
    const int border = attrs.border_width;
    rux_getorigin(&x, &y);
    // The call placed the outer corner; the origin reported is that of the area inside the border.
    EXPECT_EQ(x, 300 + border);
    EXPECT_EQ(y, 200 - border);
    Window child = 0;
    int rx = 0, ry = 0;
    XTranslateCoordinates(probe(), xw_, DefaultRootWindow(probe()), 0, 0, &rx, &ry, &child);
    EXPECT_EQ(rx, 300 + border);
    // The top row is the screen height 1024 less the bottom offset 200 and the height 60, moved
    // down by the border.
    EXPECT_EQ(ry, 1024 - 200 - 60 + border);

    XResizeWindow(probe(), xw_, 90, 70); /* changed behind the library's back */
    XSync(probe(), False);
    // The library has to fetch the new size from the server and store it in its record, as the
    // height check below shows.
    rux_getsize(&w, &h);
    EXPECT_EQ(w, 90);
    EXPECT_EQ(h, 70);
    EXPECT_EQ(find_window(id_)->height, 70);
    EXPECT_EQ(rux_window_size(&w, &h, id_), 1);
    EXPECT_EQ(rux_window_size(&w, &h, 9999), 0);

    const int bottom = find_window(id_)->y;
    rux_winresize_with_wait(120, 50, 0); /* the top edge stays */
    // Shrinking from 70 to 50 rows with a fixed top raises the bottom edge by 20.
    EXPECT_EQ(find_window(id_)->y, bottom + 20);
    EXPECT_EQ(find_window(id_)->xrange, 120.0f);

    /* placed explicitly, the bottom edge stays (a window made after the
     * frame was measured has no border of its own) */
    const int placed = open_window(400, 300, 80, 60, "placed");
    const Window pw = rux_XWindow_of(placed);
    rux_winresize_with_wait(100, 40, 1);
    EXPECT_EQ(find_window(placed)->y, 300);
    XTranslateCoordinates(probe(), pw, DefaultRootWindow(probe()), 0, 0, &rx, &ry, &child);
    EXPECT_EQ(rx, 400);
    // ry is the top row, so adding the height of 40 gives the bottom edge, 300 above the foot of
    // the screen.
    EXPECT_EQ(ry + 40, 1024 - 300);
    close_window(placed);
    EXPECT_EQ(diag(), "");
}

TEST_F(WindowState, SubwindowResizeAndMoveCountFromTheParentsBottom) {
    const int sub = rux_open_subwindow(RUX_CMAP_WINDOW, 5, 5, 30, 30, id_);
    ASSERT_GE(sub, 0);
    // The arguments are inclusive edges: 10 to 19 gives a width of 10, and 20 to 34 a height of
    // 15.
    rux_subwinresize(10, 20, 19, 34, kH, sub);
    const Rux_Wdw_t *w = find_window(sub);
    EXPECT_EQ(w->window_width, 10);
    EXPECT_EQ(w->window_height, 15);
    EXPECT_EQ(w->xrange, 10.0f);
    XWindowAttributes attrs{};
    XGetWindowAttributes(probe(), rux_XWindow_of(sub), &attrs);
    EXPECT_EQ(attrs.width, 10);
    EXPECT_EQ(attrs.x, 10);
    EXPECT_EQ(attrs.y, kH - 34 - 1);
    rux_subwinmove(40, 10, kH, sub);
    rux_XSync0();
    XGetWindowAttributes(probe(), rux_XWindow_of(sub), &attrs);
    EXPECT_EQ(attrs.x, 40);
    // A move names the bottom edge, so the top row also takes off the current height of 15.
    EXPECT_EQ(attrs.y, kH - 10 - 15 - 1);
    rux_winset(sub);
    rux_winresize(50, 50); /* subwindows are not resized this way */
    EXPECT_EQ(find_window(sub)->window_width, 10);
    close_window(sub);
}

TEST_F(WindowState, PointerWarpsUpwardsAndPreferredSizeReachesTheHints) {
    // A known starting point is needed because the warp below is relative: 500 + 3 across and 500
    // - 10 up.
    XWarpPointer(probe(), None, DefaultRootWindow(probe()), 0, 0, 0, 0, 500, 500);
    XSync(probe(), False);
    rux_warp_pointer(3, 10);
    rux_XSync0();
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(probe(), DefaultRootWindow(probe()), &root, &child, &rx, &ry, &wx, &wy, &mask);
    EXPECT_EQ(rx, 503);
    EXPECT_EQ(ry, 490);

    rux_prefsize(120, 90);
    rux_winconstraints();
    rux_XSync0();
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(probe(), xw_, &hints, &supplied));
    EXPECT_EQ(hints.min_width, 120);
    EXPECT_EQ(hints.max_height, 90);
    // The pending hints are emptied once they have been handed to the window.
    EXPECT_EQ(gpSizeHints->flags, 0);
}

} // namespace
