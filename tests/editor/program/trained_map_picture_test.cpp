/* The editor with the self-organising map demonstration, as a user opens it and presses Step: the plot window shows the trained map, and the picture of the screen is kept for the README (docs/editor_trained_map.png is a copy of the one this test writes into the build directory). */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <X11/Xutil.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "vyr_child.h"
#include "file_fixtures.h"

namespace {

using ruxtest::TempDir;
using vyrtest::sleep_ms;

class TrainedMapPicture : public ruxtest::XServerTest {
protected:
    std::string xdotool(const std::string &args) {
        const std::string command = "DISPLAY=" + ruxtest::XvfbServer::of_process(24).display() +
                                    " xdotool " + args + " 2>/dev/null";
        return ruxtest::run_command(command);
    }
    /* The first shown window whose name matches, 0 when none shows up in time. */
    Window wait_window(const std::string &name, int seconds = 30) {
        for (int i = 0; i < seconds * 10; ++i) {
            const std::string out = xdotool("search --onlyvisible --name '" + name + "'");
            if (!out.empty()) return std::strtoul(out.c_str(), nullptr, 10);
            sleep_ms(100);
        }
        return 0;
    }
    /* Where the window shows pure red, the colour of the map's nodes and links. */
    std::vector<std::pair<int, int>> red_pixels(Window w) {
        std::vector<std::pair<int, int>> red;
        XWindowAttributes a;
        if (!XGetWindowAttributes(probe(), w, &a)) return red;
        XImage *image = XGetImage(probe(), w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!image) return red;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if ((XGetPixel(image, x, y) & 0xffffff) == 0xff0000) red.emplace_back(x, y);
        XDestroyImage(image);
        return red;
    }
};

TEST_F(TrainedMapPicture, AStepTrainsTheMapThatThePlotWindowShows) {
    TempDir dir;
    vyrtest::VyrChild vyr(dir.path(), {"-i", RUX_DEMO_DIR "/som.RUX"},
                          ruxtest::XvfbServer::of_process(24).display());
    const Window plot = wait_window("^RUX:self-organising map$");
    ASSERT_NE(plot, 0u) << vyr.err();
    ASSERT_NE(wait_window("^VYR$"), 0u) << "the command menu";
    sleep_ms(500);
    EXPECT_TRUE(red_pixels(plot).empty()) << "no map before the training";

    /* Step over the menu, pressed again when the editor was still busy
     * with its start */
    std::vector<std::pair<int, int>> red;
    for (int attempt = 0; attempt < 5 && red.size() < 200; ++attempt) {
        xdotool("mousemove 30 100 sleep 0.3 keydown alt+t sleep 0.4 keyup alt+t");
        for (int i = 0; i < 30 && red.size() < 200; ++i) {
            sleep_ms(200);
            red = red_pixels(plot);
        }
    }
    ASSERT_GE(red.size(), 200u) << "the trained map is drawn\n" << vyr.err();
    sleep_ms(500); /* the whole map drawn */
    red = red_pixels(plot);

    /* the trained chain lies on the ring of the points: around its centre,
     * in every quarter, none of it near the middle */
    double cx = 0, cy = 0;
    for (const auto &[x, y] : red) cx += x, cy += y;
    cx /= static_cast<double>(red.size());
    cy /= static_cast<double>(red.size());
    double nearest = 1e9, farthest = 0;
    int quarters[4] = {};
    for (const auto &[x, y] : red) {
        const double d = std::hypot(x - cx, y - cy);
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
        ++quarters[(x >= cx ? 1 : 0) + (y >= cy ? 2 : 0)];
    }
    EXPECT_GT(nearest, 0.5 * farthest) << "a ring, not a heap or a line";
    for (int q : quarters) EXPECT_GT(q, static_cast<int>(red.size() / 10)) << "the ring all round";

    /* the screen as the user sees it */
    const std::filesystem::path picture =
        std::filesystem::path(RUX_BUILD_DIR) / "docs/editor_trained_map.png";
    std::filesystem::create_directories(picture.parent_path());
    std::filesystem::remove(picture);
    const std::string command = "DISPLAY=" + ruxtest::XvfbServer::of_process(24).display() +
                                " import -window root '" + picture.string() + "' 2>&1";
    const std::string said = ruxtest::run_command(command);
    EXPECT_EQ(ruxtest::run_command("identify -format %wx%h '" + picture.string() + "' 2>&1"), "1280x1024")
        << said;
}

} // namespace
