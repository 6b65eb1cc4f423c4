/* Fast plot_xy steps of point markers on Xvfb: few drawing requests, and the same pixels as every point drawn at once, clashes of colours, lines in between, controls and closing included. */
#include "plot_xy_fixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "windows/windows_internal.h"

namespace {

using ruxtest::PlotXYTest;

class PlotXYHeldPointsTest : public PlotXYTest {
protected:
    void TearDown() override {
        rux::win::gHoldPoints = true;
        PlotXYTest::TearDown();
    }

    /* The whole window's pixels. */
    std::vector<unsigned long> picture(unitptr u) {
        rux_XSync0();
        std::vector<unsigned long> out;
        XImage *image = XGetImage(probe(), xwindow(u), 0, 0, kW, kH, AllPlanes, ZPixmap);
        if (!image) return out;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) out.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return out;
    }

    /* Steps of n curves on a coarse grid of data points, so that curves of
     * different colours keep landing on the same pixels. */
    static void run(unitptr u, int curves, int steps) {
        for (int i = 0; i < steps; ++i) {
            for (int c = 0; c < curves; ++c) {
                pin_of(u, c, 0) = static_cast<float>((i * 7 + c * 3) % 41) * 0.25f;
                pin_of(u, c, 1) = static_cast<float>((i * 11 + c * 5) % 37) * 0.25f;
            }
            exec_plot_xy(u);
        }
    }

    /* The picture after the steps with points held, and the same steps
     * with each point drawn at once; the drawing requests of the first. */
    struct Pair {
        std::vector<unsigned long> held, at_once;
        unsigned long requests;
    };
    Pair both_ways(unitptr u, int curves, int steps) {
        Pair p{};
        ctrl_plot_xy(W_CLEAR, u);
        rux_XSync0();
        const unsigned long first = NextRequest(rux_XDisplay());
        run(u, curves, steps);
        p.requests = NextRequest(rux_XDisplay()) - first;
        p.held = picture(u);
        rux::win::gHoldPoints = false;
        ctrl_plot_xy(W_CLEAR, u);
        run(u, curves, steps);
        p.at_once = picture(u);
        rux::win::gHoldPoints = true;
        return p;
    }
};

TEST_F(PlotXYHeldPointsTest, FastStepsOfColouredPointsSendFewRequestsAndLightTheSamePixels) {
    constexpr int kSteps = 3000;
    unitptr u = plot(4, "%7:1:1m %2:1:1m %3:1:1m %4:0:1m");
    ASSERT_NE(u, nullptr);
    const Pair p = both_ways(u, 4, kSteps);
    ASSERT_EQ(p.held.size(), static_cast<size_t>(kW * kH));
    EXPECT_EQ(p.held, p.at_once);
    /* at once, every step costs a colour change and a point per curve */
    EXPECT_LT(p.requests, static_cast<unsigned long>(kSteps)) << "requests for " << kSteps;
    /* the picture holds every colour: later points of other colours
     * cover earlier ones where they meet */
    const unsigned long bg = p.held.back();
    size_t lit = 0;
    for (unsigned long v : p.held) lit += v != bg;
    EXPECT_GT(lit, 500u);
}

TEST_F(PlotXYHeldPointsTest, LinesAndLargerMarksBetweenHeldPointsKeepTheirOrder) {
    /* a joined curve, squares and crosses among the single pixels */
    unitptr u = plot(4, "%7:1:1m %2:-1:1m %3:2:5m %4:5:5m");
    ASSERT_NE(u, nullptr);
    const Pair p = both_ways(u, 4, 400);
    ASSERT_EQ(p.held.size(), static_cast<size_t>(kW * kH));
    EXPECT_EQ(p.held, p.at_once);
}

TEST_F(PlotXYHeldPointsTest, HeldPointsShowAfterAPauseARedrawAndAClose) {
    unitptr u = plot(2, "%7:1:1m %2:1:1m");
    ASSERT_NE(u, nullptr);
    /* a slow step shows at once, without a flush from anyone else */
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    step(u, {2, 2, 8, 8});
    XSync(probe(), False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    int px = 0, py = 0;
    dat_to_pix(2, 2, &px, &py, data(u)->scaling);
    XImage *image = XGetImage(probe(), xwindow(u), 0, 0, kW, kH, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    const unsigned long bg = XGetPixel(image, kW - 1, 0);
    int seen = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) seen += XGetPixel(image, px + dx, kH - 1 - py + dy) != bg;
    XDestroyImage(image);
    EXPECT_GT(seen, 0);

    /* a burst, then a redraw: everything stored is on screen */
    run(u, 2, 200);
    ctrl_plot_xy(W_REDRAW, u);
    const std::vector<unsigned long> redrawn = picture(u);
    rux::win::gHoldPoints = false;
    ctrl_plot_xy(W_REDRAW, u);
    EXPECT_EQ(redrawn, picture(u));
    rux::win::gHoldPoints = true;

    /* a burst left held when the window closes and the unit goes: nothing
     * is sent to the window that is gone */
    run(u, 2, 20);
    ctrl_plot_xy(W_CLOSE, u);
    remove_unit(u);
    forget(u);
    rux_XSync0();
    EXPECT_FALSE(rux::win::points_held());
}

} // namespace
