/* Drawing primitives under Xvfb: lines, rectangles, circles, markers, arrows, the root frame and the PostScript route. */
#include <gtest/gtest.h>

#include <string>

#include "drawing_fixture.h"
#include "stream_capture.h"

namespace {

using namespace rux::win;

class Primitives : public ruxtest::DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        rux_color(1);
    }
    static constexpr unsigned long kRed = 0xFF0000;
};

TEST_F(Primitives, LineAlongTheBottomRowAndTheCurrentPoint) {
    rux_move2i(0, 0);
    rux_draw2i(10, 0);
    EXPECT_EQ(at(5, kH - 1), kRed);
    EXPECT_EQ(at(5, kH - 2), 0ul);
    rux_rdr2i(0, 10); /* from (10, 0) up to (10, 10) */
    EXPECT_EQ(at(10, kH - 6), kRed);
    rux_rmv2(5, 0);
    rux_rdr2(5, 0); /* from (15, 10) to (20, 10) */
    EXPECT_EQ(at(17, kH - 11), kRed);
    EXPECT_EQ(at(12, kH - 11), 0ul);
    EXPECT_EQ(find_window(id_)->xcur, 20.0f);
}

TEST_F(Primitives, RectanglesAreOrderedFirstAndDegenerateOnesFollowX) {
    rux_rectfi(10, 10, 0, 0);
    const std::vector<unsigned long> reversed = pixels();
    rux_color(0);
    rux_clear();
    rux_color(1);
    rux_rectfi(0, 0, 10, 10);
    EXPECT_EQ(pixels(), reversed);
    EXPECT_EQ(lit_count(), 100);
    EXPECT_EQ(at(0, kH - 11), kRed); /* from P(x1, y2) down */
    EXPECT_EQ(at(9, kH - 2), kRed);

    struct Case {
        void (*draw)(int, int, int, int);
        int x1, y1, x2, y2;
        int lit;
    } cases[] = {
        {rux_rectfi, 5, 5, 5, 20, 0},   /* no width: nothing filled    */
        {rux_recti, 5, 5, 5, 20, 16},   /* outline of no width: a line */
        {rux_recti, 30, 30, 30, 30, 0}, /* no size: nothing at width 1 */
        {rux_recti, 0, 0, 9, 9, 36},    /* the sides of a 10 by 10 box */
    };
    for (const Case &c : cases) {
        rux_color(0);
        rux_clear();
        rux_color(1);
        c.draw(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(lit_count(), c.lit) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST_F(Primitives, ClearFillsTheWindowAndCirclesStayInTheirBox) {
    rux_color(4);
    rux_clear();
    for (unsigned long p : pixels()) ASSERT_EQ(p, 0x0000FFul);
    rux_color(0);
    rux_clear();
    rux_color(1);
    rux_filled_circ(50, 40, 10);
    EXPECT_EQ(at(50, kH - 41), kRed);
    EXPECT_EQ(at(50 + 12, kH - 41), 0ul);
    const int filled = lit_count();
    EXPECT_GT(filled, 250); /* about pi * 100 */
    EXPECT_LT(filled, 400);
    rux_color(0);
    rux_clear();
    rux_color(1);
    rux_circ(50, 40, -10); /* the radius counts by its size */
    EXPECT_EQ(at(50, kH - 41), 0ul);
    EXPECT_GT(lit_count(), 40);
    rux_color(0);
    rux_clear();
    rux_color(1);
    const float triangle[] = {10, 10, 40, 10, 25, 30};
    rux_filled_polygon(3, triangle);
    EXPECT_EQ(at(25, kH - 16), kRed);
    rux_filled_polygon(0, triangle); /* nothing for no points */
}

/* Whether drawing sends a request: any request on a drawable that does not
 * exist comes back as an X error. */
template <class Draw>
bool sends_request(Draw draw) {
    const Drawable real = gCurrentDrawable;
    XErrorTrap trap;
    rux_set_XWindow(0x7ffffff0ul);
    draw();
    rux_set_XWindow(real);
    return trap.caught();
}

TEST_F(Primitives, MarkersOffTheWindowSendNoRequest) {
    struct Case {
        float x;
        bool drawn;
    } cases[] = {{-3, true}, {-4, true}, {-5, false}, {-10, false}};
    for (const Case &c : cases)
        EXPECT_EQ(sends_request([&] { rux_draw_plus(c.x, 40, 3); }), c.drawn)
            << "plus at x " << c.x;
    rux_draw_plus(-3, 40, 3); /* its horizontal bar reaches column 0 */
    EXPECT_EQ(at(0, kH - 41), kRed);
    EXPECT_TRUE(sends_request([] { rux_draw_triangle(kW + 3, 10, 3); }));
    EXPECT_FALSE(sends_request([] { rux_draw_triangle(kW + 4, 10, 3); })); /* margin s */
    EXPECT_FALSE(sends_request([] {
        for (auto marker :
             {rux_draw_square, rux_draw_filled_square, rux_draw_diamond, rux_draw_filled_diamond,
              rux_draw_triangle, rux_draw_filled_triangle, rux_draw_cross, rux_draw_plus})
            marker(kW + 20, kH + 20, 3);
    }));
}

TEST_F(Primitives, ClippingKeepsDrawingInsideTheRectangle) {
    rux_clip_rectangle(10, 10, 19, 29); /* 10 columns, 20 rows */
    rux_clear();
    EXPECT_EQ(lit_count(), 200);
    EXPECT_EQ(at(10, kH - 11), kRed);
    EXPECT_EQ(at(19, kH - 30), kRed);
    EXPECT_EQ(at(20, kH - 11), 0ul);
    rux_no_clipping();
    rux_clear();
    EXPECT_EQ(lit_count(), kW * kH);
}

TEST_F(Primitives, MarkersAroundTheirCentre) {
    rux_draw_filled_square(50, 40, 3);
    EXPECT_EQ(at(50, kH - 41), kRed);
    EXPECT_EQ(at(48, kH - 43), kRed);
    EXPECT_EQ(at(55, kH - 41), 0ul);
    rux_draw_cross(20, 20, 4); /* c = 2: the diagonal through the centre */
    EXPECT_EQ(at(20, kH - 21), kRed);
    EXPECT_EQ(at(18, kH - 23), kRed);
    EXPECT_EQ(at(20, kH - 23), 0ul);
    rux_draw_triangle(80, 20, 6);
    EXPECT_EQ(at(80, kH - 21), 0ul);      /* outline only */
    EXPECT_EQ(at(80, kH - 21 + 3), kRed); /* the base, t = 3 below the centre */
}

TEST_F(Primitives, ArrowsByPositionAndSize) {
    /* a shaft along the middle row; the head is 38 long and 12 wide */
    struct Case {
        float position, size;
        bool near_start, near_end; /* head pixels at x 30 and 70, 2 above the shaft */
    } cases[] = {
        {1, 2, false, true},  /* tip on the end point       */
        {0, 2, true, false},  /* tip one head length along  */
        {1, -2, true, false}, /* points back at the start   */
    };
    for (const Case &c : cases) {
        rux_color(0);
        rux_clear();
        rux_color(1);
        rux_move2(10, 40);
        rux_draw_arrow(90, 40, c.position, c.size, 20, 1);
        const int row = kH - 1 - 40;
        EXPECT_EQ(at(30, row - 2) == kRed, c.near_start) << c.position << " " << c.size;
        EXPECT_EQ(at(70, row - 2) == kRed, c.near_end) << c.position << " " << c.size;
        EXPECT_EQ(at(50, row), kRed);
        EXPECT_EQ(find_window(id_)->xcur, 90.0f);
    }
    rux_color(0);
    rux_clear();
    rux_color(1);
    rux_move2(20, 20);
    rux_draw_arrow(20, 20, 1, 5, 1, 1); /* no length: nothing */
    rux_arrowfi(7, 10, 10, 30, 30);     /* no such direction: nothing */
    EXPECT_EQ(lit_count(), 0);
    rux_arrowfi(0, 30, 30, 10, 10); /* pointing right in the ordered box */
    EXPECT_EQ(at(12, kH - 21), kRed);
    EXPECT_EQ(at(28, kH - 13), 0ul);
    rux_arrow(1, 40, 10, 60, 30, 2, 3, 4);
    EXPECT_EQ(at(50, kH - 16), 0x00FF00ul); /* filled in the fill colour */
    EXPECT_EQ(rux_getcolor(), 4);
}

TEST_F(Primitives, RootFrameDrawnTwiceIsGone) {
    rux_color(2);
    rux_clear();
    rux_XSync0();
    Window child = 0;
    int rx = 0, ry = 0;
    XTranslateCoordinates(probe(), xw_, DefaultRootWindow(probe()), 0, 0, &rx, &ry, &child);
    /* the screen as the root window shows it, where the frame's bottom side goes */
    auto screen_at = [&](int x, int y) {
        rux_XSync0();
        return rgb_at(DefaultRootWindow(probe()), rx + x, ry + y);
    };
    EXPECT_EQ(screen_at(30, kH - 10), 0x00FF00ul);
    rux_draw_root_rect_frame(10, 10, 60, 50);
    EXPECT_EQ(screen_at(30, kH - 10), 0xFF00FFul); /* green turned by white */
    EXPECT_EQ(screen_at(30, kH - 11), 0x00FF00ul);
    rux_draw_root_rect_frame(10, 10, 60, 50);
    EXPECT_EQ(screen_at(30, kH - 10), 0x00FF00ul);
}

TEST_F(Primitives, PostScriptRouteWritesTextAndLeavesTheScreen) {
    RUX_ALONE_IN_PROCESS(); /* the font table of a process that loaded no font */
    ruxtest::written_by([](FILE *s) { rux_ps_init(s, 0, 0, 100, 80, 10, 8, ""); });
    const std::vector<unsigned long> before = pixels();
    const std::string ps = ruxtest::written_by([&](FILE *s) {
        ASSERT_EQ(rux_connect_psfile_to_wdw(s, id_), 1);
        rux_color(2);
        rux_linewidth(3);
        rux_move2(1, 2);
        rux_draw2(30, 40);
        rux_draw_square(50, 40, 3);
        rux_draw_plus(10, 10, 2);
        rux_rectfi(20, 20, 10, 10);
        rux_pnt2(5, 6);
        rux_charstr("a(b)");
        rux_disconnect_psfile();
    });
    EXPECT_EQ(ps,
              "0 SLW S C2\n"
              "0 SLW S\n3 SLW\n"
              "1 2 M\n30 40 L\n"
              "47 37 M\n6 0 V\n0 6 V\n-6 0 V\nCP\n"
              "8 10 M\n12 10 L\n10 8 M\n10 12 L\n"
              "10 10 M 20 10 L 20 20 L 10 20 L closepath fill\n"
              "5 6 P\n"
              "/Courier findfont 12 scalefont setfont\n0 0 M\n(a\\(b\\)) show\n5 6 M\n");
    EXPECT_EQ(pixels(), before);
    EXPECT_EQ(find_window(id_)->xcur, 30.0f);
}

} // namespace
