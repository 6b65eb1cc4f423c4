/* The colour of container labels in the running vyr: -ContainerLabelColor names it, red4 without the option, black for a name the colour table does not know. */
#include "vyr_user.h" /* GoogleTest before Xlib */

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace vyrtest;

/* How many pixels of each colour (0xRRGGBB) the window shows inside the
 * rectangle x0 <= x < x1, y0 <= y < y1 (from its top-left corner). */
std::map<unsigned long, int> colours_in(unsigned long window, int x0, int y0, int x1, int y1) {
    std::map<unsigned long, int> count;
    Display *d = XOpenDisplay(user_display().c_str());
    if (!d) return count;
    if (XImage *image = XGetImage(d, window, x0, y0, x1 - x0, y1 - y0, AllPlanes, ZPixmap)) {
        for (int y = 0; y < y1 - y0; ++y)
            for (int x = 0; x < x1 - x0; ++x) ++count[XGetPixel(image, x, y) & 0xffffff];
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return count;
}

struct LabelCase {
    std::vector<std::string> option;
    unsigned long colour; /* what the label's text is drawn in */
};

/* The container "box" of the fixture, its icon at (300, 250): its label
 * and id stand in the middle of the icon, between the field marks at its
 * sides. The label's text is drawn in the colour the option names, and in
 * no other colour of the cases; an unknown name draws it black without a
 * warning at each redraw. */
TEST(ContainerLabelColour, TheLabelTakesTheColourTheOptionNames) {
    const LabelCase cases[] = {
        {{"-ContainerLabelColor", "red"}, 0xff0000},
        {{"-ContainerLabelColor", "blue"}, 0x0000ff},
        {{}, 0x8b0000},                                    /* red4 */
        {{"-ContainerLabelColor", "nosuchcolour"}, 0x000000}, /* index 11 */
    };
    for (const LabelCase &c : cases) {
        const std::string name = c.option.empty() ? "(default)" : c.option[1];
        ruxtest::TempDir dir;
        dir.write("c.RUX", ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/container_fields.RUX"));
        std::vector<std::string> args = {"-i", "c.RUX"};
        args.insert(args.end(), c.option.begin(), c.option.end());
        VyrChild vyr(dir.path(), args, user_display());
        ASSERT_TRUE(wait_windows(4, kEditorWindows)) << name << ": " << vyr.err();
        const Shown circuit = window_of("^VYR #0");
        ASSERT_GT(circuit.h, 0) << name;
        /* the icon's inner area, world x 312..368 and y 272..318 */
        std::map<unsigned long, int> seen;
        for (int i = 0; i < 50; ++i, sleep_ms(100)) {
            seen = colours_in(circuit.id, 312, circuit.h - 1 - 318, 368, circuit.h - 1 - 272);
            if (seen[c.colour] > 10) break;
        }
        EXPECT_GT(seen[c.colour], 10) << name << ": the label is not drawn in #" << std::hex << c.colour;
        for (const LabelCase &other : cases) {
            if (other.colour != c.colour) {
                EXPECT_EQ(seen[other.colour], 0) << name << ": label pixels in #" << std::hex << other.colour;
            }
        }
        vyr.signal(SIGTERM);
        EXPECT_GE(vyr.wait_end(30), 0) << name;
        /* an unknown name is no colour index handed to the drawing */
        EXPECT_EQ(vyr.err().find("out of range"), std::string::npos) << name << ": " << vyr.err();
    }
}

} // namespace
