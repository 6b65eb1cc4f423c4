/* An opened container in the running editor: its interface marks stand along the circuit window's border, none where its icon stood. */
#include "vyr_user.h" /* GoogleTest before Xlib */

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vyrtest;

/* The window's pure red pixels (the float-vector marks). */
std::vector<std::pair<int, int>> red_pixels(unsigned long window) {
    std::vector<std::pair<int, int>> red;
    Display *d = XOpenDisplay(user_display().c_str());
    if (!d) return red;
    XWindowAttributes a;
    if (XGetWindowAttributes(d, window, &a)) {
        if (XImage *image = XGetImage(d, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap)) {
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x)
                    if ((XGetPixel(image, x, y) & 0xffffff) == 0xff0000) red.emplace_back(x, y);
            XDestroyImage(image);
        }
    }
    XCloseDisplay(d);
    return red;
}

/* A container with a scalar and a float-vector field on each side, its
 * icon at (300, 250): opened through its open box, the circuit window
 * shows the container's fields at its left and right borders, the red
 * float-vector marks among them, and nothing at the icon's old place. */
TEST(ContainerViewSession, TheOpenedContainersMarksStandAtTheBorder) {
    ruxtest::TempDir dir;
    dir.write("c.RUX", ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/container_fields.RUX"));
    VyrChild vyr(dir.path(), {"-i", "c.RUX"}, user_display());
    ASSERT_TRUE(wait_windows(4, kEditorWindows)) << vyr.err();
    const Shown circuit = window_of("^VYR #0");
    ASSERT_GT(circuit.w, 0);
    xdotool(at_world(circuit, 316, 319) + " sleep 0.3 click 1 sleep 0.5"); /* the open box */
    bool opened = false;
    for (int i = 0; i < 50 && !opened; ++i, sleep_ms(100))
        opened = window_of("^VYR #0").title.find("box[") != std::string::npos;
    ASSERT_TRUE(opened) << window_of("^VYR #0").title;
    sleep_ms(800);
    const std::vector<std::pair<int, int>> red = red_pixels(circuit.id);
    ASSERT_FALSE(red.empty()) << "no float-vector mark drawn";
    bool left = false, right = false;
    for (const auto &[x, y] : red) {
        EXPECT_TRUE(x < 40 || x >= circuit.w - 40) << "a red mark inside the window at " << x << "," << y;
        if (x < 40) left = true;
        if (x >= circuit.w - 40) right = true;
        if (x >= 40 && x < circuit.w - 40) break;
    }
    EXPECT_TRUE(left && right) << "the input and the output vector marks";
}

} // namespace
