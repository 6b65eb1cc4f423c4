/* The examples of the drawing units opened in the running vyr as a user opens them: after Step their window shows the drawing in its colour, and window_to_eps leaves its picture file, in a batch run too. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "file_fixtures.h"
#include "vyr_child.h"

namespace {

using vyrtest::sleep_ms;

class DisplayExamples : public ruxtest::XServerTest {
protected:
    static std::string display() { return ruxtest::XvfbServer::of_process(24).display(); }
    static std::string xdotool(const std::string &args) {
        return ruxtest::run_command("DISPLAY=" + display() + " xdotool " + args + " 2>/dev/null");
    }
    /* The first shown window whose name matches, 0 when none shows up in time. */
    static Window wait_window(const std::string &name, int seconds = 30) {
        for (int i = 0; i < seconds * 10; ++i) {
            const std::string out = xdotool("search --onlyvisible --name '" + name + "'");
            if (!out.empty()) return std::strtoul(out.c_str(), nullptr, 10);
            sleep_ms(100);
        }
        return 0;
    }
    /* How many pixels of the window pass the test (the server's pixels are 0xRRGGBB). */
    int count(Window w, const std::function<bool(unsigned long)> &wanted) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(probe(), w, &a)) return -1;
        XImage *image = XGetImage(probe(), w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!image) return -1;
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (wanted(XGetPixel(image, x, y) & 0xffffff)) ++n;
        XDestroyImage(image);
        return n;
    }
};

bool exactly(unsigned long p, unsigned long colour) { return p == colour; }
/* a grey of the colour map's ramp, neither black nor white */
bool grey(unsigned long p) {
    const unsigned long r = p >> 16, g = (p >> 8) & 0xff, b = p & 0xff;
    return r == g && g == b && r > 0x10 && r < 0xf0;
}

TEST_F(DisplayExamples, StepDrawsEachExampleIntoTheWindowItOpens) {
    if (xdotool("version").empty()) GTEST_SKIP() << "xdotool is not installed";
    const struct Case {
        const char *example, *window;
        std::function<bool(unsigned long)> wanted;
        int before, after; /* at most before Step, at least after it */
        const char *printed;
    } cases[] = {
        {"draw_area", "area", [](unsigned long p) { return exactly(p, 0xff0000); }, 0, 3000,
         "a square of side 2 round (2,2)\n"},
        {"draw_ellipse", "ellipse", [](unsigned long p) { return exactly(p, 0x0000ff); }, 0, 150,
         "a circle through (1,2), (3,2) and (2,3)\n"},
        {"draw_mesh", "mesh", [](unsigned long p) { return exactly(p, 0x00ff00); }, 0, 300,
         "a 3 by 3 mesh of points, rows leaning right\n"},
        {"draw_pix", "pixels", grey, 0, 12 * 400, "a 4 by 4 ramp from 0 to 240 at (1,1)\n"},
        {"window_to_eps", "figure", [](unsigned long p) { return exactly(p, 0xff0000); }, 0, 3000,
         "a red square in the window figure, then its picture into figure.eps\n"},
        /* drawn into the back buffer, the text shows only once it is copied */
        {"use_buffer", "buffered", [](unsigned long p) { return exactly(p, 0xff0000); }, 0, 30,
         "text at (2,2) in the back buffer\nback buffer copied to the window\n"},
        {"draw_str", "text", [](unsigned long p) { return exactly(p, 0xff0000); }, 0, 20, "text at (2,2)\n"},
        {"draw_sym", "symbols", [](unsigned long p) { return exactly(p, 0xff0000); }, 0, 30,
         "symbols at (1,1) (2,3) (3,1)\n"},
        {"plot_xy", "parabola", [](unsigned long p) { return exactly(p, 0xff0000); }, 0, 30, "point 0 0\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.example);
        ruxtest::TempDir dir;
        const std::string source = std::string(RUX_SOURCE_DIR) + "/man/examples/screen/" + c.example + ".RUX";
        vyrtest::VyrChild vyr(dir.path(), {"-i", source}, display(), {"LSAN_OPTIONS=detect_leaks=0"});
        const Window shown = wait_window(std::string("^RUX:") + c.window + "$");
        ASSERT_NE(shown, 0u) << "the example opens its window\n" << vyr.err();
        ASSERT_NE(wait_window("^VYR$"), 0u) << "the command menu";
        sleep_ms(500);
        EXPECT_LE(count(shown, c.wanted), c.before) << "nothing drawn before Step";

        /* Step over the menu, pressed again when the editor was still busy */
        int drawn = 0;
        for (int attempt = 0; attempt < 5 && drawn < c.after; ++attempt) {
            xdotool("mousemove 30 100 sleep 0.3 keydown alt+t sleep 0.4 keyup alt+t");
            for (int i = 0; i < 20 && drawn < c.after; ++i) {
                sleep_ms(200);
                drawn = count(shown, c.wanted);
            }
        }
        EXPECT_GE(drawn, c.after) << "the drawing shows in the window";
        if (std::string(c.example) == "window_to_eps") {
            const std::string eps = ruxtest::read_file(dir / "figure.eps");
            EXPECT_EQ(eps.rfind("%!PS-Adobe-2.0 EPSF-1.2\n", 0), 0u) << eps.substr(0, 80);
            EXPECT_NE(eps.find("showpage"), std::string::npos);
        }
        vyr.signal(SIGTERM);
        EXPECT_GE(vyr.wait_end(30), 0);
        EXPECT_EQ(vyr.out().substr(0, std::string(c.printed).size()), c.printed) << vyr.err();
    }
}

/* Every display example shows its window when it is loaded, before Step. */
TEST_F(DisplayExamples, EachDisplayExampleShowsItsWindowWhenLoaded) {
    const struct Case {
        const char *example, *window;
    } cases[] = {
        {"clear_window", "cleared"}, {"draw_str", "text"},       {"draw_sym", "symbols"},
        {"input_window", "panel"},   {"iso_contour", "contour"}, {"output_window", "square"},
        {"plot3d_unit", "cube"},     {"plot_series", "series"},  {"plot_vec", "ramp"},
        {"plot_xy", "parabola"},     {"xyplot", "line"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.example);
        ruxtest::TempDir dir;
        const std::string source = std::string(RUX_SOURCE_DIR) + "/man/examples/screen/" + c.example + ".RUX";
        vyrtest::VyrChild vyr(dir.path(), {"-i", source}, display(), {"LSAN_OPTIONS=detect_leaks=0"});
        ASSERT_NE(wait_window("^VYR$"), 0u) << "the command menu\n" << vyr.err();
        EXPECT_NE(wait_window(std::string("^RUX:") + c.window + "$", 10), 0u) << "the example's window is shown";
        vyr.signal(SIGTERM);
        EXPECT_GE(vyr.wait_end(30), 0);
    }
}

/* A batch run shows no window: window_to_eps opens the plot's window for
 * its picture and writes the same file as the session does, and the run
 * says nothing about a missing window. */
TEST_F(DisplayExamples, ABatchRunOfWindowToEpsWritesThePictureOfTheWindowItDoesNotShow) {
    const std::string source = std::string(RUX_SOURCE_DIR) + "/man/examples/screen/window_to_eps.RUX";
    ruxtest::TempDir batch;
    vyrtest::VyrChild run(batch.path(), {"-hide", "-x", "1", "-i", source}, display(), {"LSAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(run.wait_end(60), 0) << run.err();
    EXPECT_EQ(run.out(), ruxtest::read_file(std::string(RUX_SOURCE_DIR) + "/man/examples/screen/window_to_eps.expected"));
    for (const char *said : {"nonexistent window", "failed to locate X-window", "ERROR"})
        EXPECT_EQ(run.err().find(said), std::string::npos) << run.err();
    const std::string eps = ruxtest::read_file(batch / "figure.eps");
    EXPECT_EQ(eps.rfind("%!PS-Adobe-2.0 EPSF-1.2\n", 0), 0u) << eps.substr(0, 80);
    ASSERT_NE(eps.find("showpage"), std::string::npos);
    ASSERT_NE(eps.find("/Helvetica findfont"), std::string::npos);
    EXPECT_NE(eps.find("\n(4) show\n"), std::string::npos) << "the plot's axes are in the picture";
    /* the red square that draw_area drew into the window is in the picture:
     * 2 by 2 of the 4 by 4 data units, a quarter of the frame */
    if (std::system("command -v gs >/dev/null 2>&1") == 0) {
        const std::string ppm = batch / "figure.ppm";
        ASSERT_EQ(std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -dEPSCrop -sOutputFile='" +
                               ppm + "' '" + std::string(batch / "figure.eps") + "' >/dev/null 2>&1")
                                  .c_str()),
                  0);
        std::string image = ruxtest::read_file(ppm);
        /* Ghostscript writes a comment line after the magic number */
        if (const size_t c = image.find("\n#"); c != std::string::npos)
            image.erase(c + 1, image.find('\n', c + 1) - c);
        int width = 0, height = 0, depth = 0, used = 0;
        ASSERT_EQ(std::sscanf(image.c_str(), "P6 %d %d %d%n", &width, &height, &depth, &used), 3);
        int red = 0;
        for (size_t i = static_cast<size_t>(used) + 1; i + 2 < image.size(); i += 3)
            if (static_cast<unsigned char>(image[i]) > 200 && static_cast<unsigned char>(image[i + 1]) < 60 &&
                static_cast<unsigned char>(image[i + 2]) < 60)
                ++red;
        EXPECT_GT(red, width * height / 10) << width << "x" << height;
        EXPECT_LT(red, width * height / 3) << width << "x" << height;
    }

    /* the picture is the one the session writes after Step */
    if (xdotool("version").empty()) GTEST_SKIP() << "xdotool is not installed";
    ruxtest::TempDir session;
    vyrtest::VyrChild vyr(session.path(), {"-i", source}, display(), {"LSAN_OPTIONS=detect_leaks=0"});
    ASSERT_NE(wait_window("^RUX:figure$"), 0u) << vyr.err();
    ASSERT_NE(wait_window("^VYR$"), 0u);
    sleep_ms(500);
    std::string shown;
    for (int attempt = 0; attempt < 5 && shown.find("showpage") == std::string::npos; ++attempt) {
        xdotool("mousemove 30 100 sleep 0.3 keydown alt+t sleep 0.4 keyup alt+t");
        for (int i = 0; i < 20 && shown.find("showpage") == std::string::npos; ++i) {
            sleep_ms(200);
            shown = ruxtest::read_file(session / "figure.eps");
        }
    }
    vyr.signal(SIGTERM);
    EXPECT_GE(vyr.wait_end(30), 0);
    const auto drawing = [](const std::string &text) { return text.substr(text.find("/Helvetica findfont")); };
    ASSERT_NE(shown.find("/Helvetica findfont"), std::string::npos) << shown.substr(0, 80);
    EXPECT_EQ(drawing(eps), drawing(shown));
}

/* The level surface is drawn in the window's foreground, as its axes are:
 * Step adds lit pixels inside the data cube. */
TEST_F(DisplayExamples, StepDrawsTheLevelSurfaceIntoThePlot3dWindow) {
    if (xdotool("version").empty()) GTEST_SKIP() << "xdotool is not installed";
    ruxtest::TempDir dir;
    vyrtest::VyrChild vyr(dir.path(), {"-i", std::string(RUX_SOURCE_DIR) + "/man/examples/screen/iso_surface.RUX"},
                          display(), {"LSAN_OPTIONS=detect_leaks=0"});
    const Window shown = wait_window("^RUX:volume$");
    ASSERT_NE(shown, 0u) << vyr.err();
    ASSERT_NE(wait_window("^VYR$"), 0u);
    sleep_ms(500);
    const auto lit = [](unsigned long p) { return p != 0; };
    const int axes = count(shown, lit);
    int drawn = axes;
    for (int attempt = 0; attempt < 5 && drawn < axes + 100; ++attempt) {
        xdotool("mousemove 30 100 sleep 0.3 keydown alt+t sleep 0.4 keyup alt+t");
        for (int i = 0; i < 20 && drawn < axes + 100; ++i) {
            sleep_ms(200);
            drawn = count(shown, lit);
        }
    }
    EXPECT_GE(drawn, axes + 100) << "the wire frame joins the axes";
    vyr.signal(SIGTERM);
    EXPECT_GE(vyr.wait_end(30), 0);
    EXPECT_NE(vyr.out().find("triangle 8\n"), std::string::npos) << vyr.out();
}

} // namespace
