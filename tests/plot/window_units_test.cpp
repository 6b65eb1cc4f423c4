/* The window utility units: draw_area's polygons and rectangles, clearing and buffer units by window name, and window_to_eps's picture files. */
#include "draw_units_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plot/window_units_internal.h"

namespace {

using ruxtest::DrawUnitsTest;

// Runs the window units on a live X display and judges them by pixels, step counts, diagnostics
// and written files. A test creates a unit, sets its pins, executes it and then looks at the
// window, so the order is always pins, exec_unit, check. Most tests share the fixture's target_
// window, which they reach by the name "target"; what one execution drew stays there until
// W_CLEAR, so a second picture needs a clear first. The picture file tests plot windows of their
// own, because their numbers depend on a size of 400 by 300 pixels.
class WindowUnits : public DrawUnitsTest {
protected:
    /* Whether the target window is red at a data point. */
    bool red_at(float x, float y) {
        int px = 0, py = 0;
        dat_to_pix(x, y, &px, &py, data(target_)->scaling);
        // Drawing requests are buffered, so the server has to catch up before a pixel is read
        // back.
        rux_XSync0();
        // py counts upwards from the bottom row while X counts rows from the top: py 0 is row kH -
        // 1.
        return rgb_at(xwindow(target_), px, kH - 1 - py) == 0xff0000;
    }
    /* A red area of n corners at the origin (ox, oy), scaled by s. */
    unitptr area(int n, const char *options, std::vector<float> corners, float ox = 0, float oy = 0,
                 float s = 1, float angle = 0) {
        unitptr u = made(draw_area(n, "target", (std::string("%a ") + options).c_str(), ROOT));
        if (!u) return nullptr;
        // The corners are x, y pairs laid flat, one value per pin: 4 corners fill pins 0 to 7 of
        // field 1.
        for (size_t i = 0; i < corners.size(); ++i) pin_of(u, 1, static_cast<int>(i)) = corners[i];
        set(u, ox, oy, s, angle);
        return u;
    }
    // Sets every field but the corners: 0 is the origin, 2 the colour, 3 the angle, 4 the scaling.
    // Field 1 is left alone, so a preset shape keeps the values draw_area gave it.
    static void set(unitptr u, float ox, float oy, float s, float angle) {
        pin_of(u, 0, 0) = ox;
        pin_of(u, 0, 1) = oy;
        pin_of(u, 2, 0) = 2; /* red */
        pin_of(u, 3, 0) = angle;
        pin_of(u, 4, 0) = s;
    }
    // A file that cannot be opened gives an empty string, which the callers' searches then fail to
    // match.
    static std::string slurp(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // HOME must be set, since a null from getenv cannot become a string.
    std::string temp_path(const char *name) {
        return std::string(std::getenv("HOME")) + "/" + name;
    }
};

TEST_F(WindowUnits, AreaScalingZeroDrawsNothingAndTwoDoubles) {
    // Half the side is 1, so scaling 1 covers -1 to 1 and holds 0.5 but not 1.5, and scaling 2
    // covers -2 to 2 and holds 1.5 but not 2.5.
    const std::vector<float> square = {-1, -1, 1, -1, 1, 1, -1, 1};
    unitptr u = area(4, "", square, 0, 0, 0);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(std::string(u->name).rfind("draw_area", 0), 0u) << u->name;
    EXPECT_TRUE(u->flags & UNIT_THREAD_SAFE);
    exec_unit(u);
    EXPECT_FALSE(red_at(0.5f, 0.5f));
    pin_of(u, 4, 0) = 1;
    exec_unit(u);
    EXPECT_TRUE(red_at(0.5f, 0.5f));
    EXPECT_FALSE(red_at(1.5f, 1.5f));
    pin_of(u, 4, 0) = 2;
    exec_unit(u);
    EXPECT_TRUE(red_at(1.5f, 1.5f));
    EXPECT_TRUE(red_at(-1.5f, -1.5f));
    EXPECT_FALSE(red_at(2.5f, 2.5f));
    /* "C": the outline only */
    unitptr outline = area(4, "%C", square, 0, 0, 2);
    ASSERT_NE(outline, nullptr);
    // The filled square of scaling 2 is still in the window and would make (1.5, 1.5) red whatever
    // the outline does.
    ctrl_unit(W_CLEAR, target_);
    exec_unit(outline);
    EXPECT_FALSE(red_at(1.5f, 1.5f));
    // The right edge runs along x = 2 from y = -2 to 2, so this point is on the line itself.
    EXPECT_TRUE(red_at(2, 1.5f));
}

TEST_F(WindowUnits, RegularPolygonAndRectanglePresets) {
    unitptr diamond = made(draw_area(4, "target", "%R", ROOT));
    ASSERT_NE(diamond, nullptr);
    // Corners lie on the unit circle, starting at the top and going counterclockwise: 90, 180, 270
    // and 360 degrees.
    const float want[8] = {0, 1, -1, 0, 0, -1, 1, 0};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(pin_of(diamond, 1, i), want[i], 1e-6) << i;
    // A negative count keeps all corners packed behind one pin, so they are read through its
    // address and not pin by pin.
    unitptr packed = made(draw_area(-3, "target", "%R", ROOT));
    ASSERT_NE(packed, nullptr);
    const float *v = static_cast<const float *>(get_adr(packed->inp[1]->p[0]));
    // The second corner of a triangle is at 90 + 120 = 210 degrees, which is (-0.866, -0.5).
    EXPECT_NEAR(v[2], -std::sqrt(3.0f) / 2, 1e-6);
    EXPECT_NEAR(v[3], -0.5f, 1e-6);
    // The rectangle preset overrides the corner count: 5 is asked for, yet the field has two pins.
    unitptr rect = made(draw_area(5, "target", "%2:1R", ROOT));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->inp[1]->np, 2); /* one corner pair: width and height */
    EXPECT_EQ(pin_of(rect, 1, 0), 2);
    EXPECT_EQ(pin_of(rect, 1, 1), 1);
    // A count of 0 leaves the number of corners open, so the pin holds a dynamic float array.
    unitptr dynamic = made(draw_area(0, "target", "", ROOT));
    ASSERT_NE(dynamic, nullptr);
    EXPECT_TRUE(rux_is_dynarray_p(dynamic->inp[1]->p[0], 'f'));
    EXPECT_EQ(pin_of(dynamic, 4, 0), 1); /* control value */
}

TEST_F(WindowUnits, DegreesTurnARectangleAQuarter) {
    // %D makes the angle pin count in degrees. Taken as radians, 90 would end up at about 117
    // degrees and not at a quarter turn.
    unitptr u = made(draw_area(1, "target", "%a %2:0.6R %D", ROOT));
    ASSERT_NE(u, nullptr);
    set(u, 2, 2, 1, 0);
    exec_unit(u);
    // The long side lies along x at first, so the shape around (2, 2) reaches (2.8, 2) but not (2,
    // 2.8); after the turn the two swap.
    EXPECT_TRUE(red_at(2.8f, 2));
    EXPECT_FALSE(red_at(2, 2.8f));
    ctrl_unit(W_CLEAR, target_);
    pin_of(u, 3, 0) = 90;
    exec_unit(u);
    EXPECT_FALSE(red_at(2.8f, 2));
    EXPECT_TRUE(red_at(2, 2.8f));
}

// Inverting the same pixels twice restores them, so the unit has to remove its last copy before it
// draws the next and must know when that copy is already gone.
TEST_F(WindowUnits, InvertingKeepsOneCopy) {
    // With the origin at (1, 1), the tested point (1.25, 1.25) is (0.25, 0.25) in the triangle's
    // own coordinates, which is inside because 0.25 + 0.25 is below 1.
    unitptr u = area(3, "%I", {0, 0, 1, 0, 0, 1}, 1, 1, 1);
    ASSERT_NE(u, nullptr);
    // Plain inverting would leave the area dark after the second and fourth run, so both odd and
    // even counts are checked.
    for (int i = 1; i <= 4; ++i) {
        exec_unit(u);
        EXPECT_TRUE(red_at(1.25f, 1.25f)) << i;
    }
    // Moving the origin to (-3, 1) must take the old copy away; (-2.75, 1.25) is the same inner
    // point as before.
    pin_of(u, 0, 0) = -3;
    exec_unit(u);
    EXPECT_FALSE(red_at(1.25f, 1.25f));
    EXPECT_TRUE(red_at(-2.75f, 1.25f));
    /* a redraw draws the area again without erasing */
    ctrl_unit(W_CLEAR, target_);
    EXPECT_FALSE(red_at(-2.75f, 1.25f));
    ctrl_unit(RUX_CTRL_REDRAW_OWN, u);
    EXPECT_TRUE(red_at(-2.75f, 1.25f));
    EXPECT_EQ(u->ctrl, ctrl_draw_area);
    exec_unit(u); /* still one copy, none left behind */
    EXPECT_TRUE(red_at(-2.75f, 1.25f));
    // Here the copy vanishes without the unit drawing. If the next execution still inverted the
    // old place first, that would bring the area back and the new drawing would cancel it.
    ctrl_unit(W_CLEAR, target_);
    exec_unit(u);
    EXPECT_TRUE(red_at(-2.75f, 1.25f));
}

TEST_F(WindowUnits, ClearWindowWhenTriggerEqualsReference) {
    unitptr c = made(clear_window("target", 1, ROOT));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::string(c->name).rfind("clear_window", 0), 0u) << c->name;
    // The value given at creation goes to both pins, so a new unit clears at its first execution
    // unless a pin is changed.
    EXPECT_EQ(pin_of(c, 0, 0), 1);
    EXPECT_EQ(pin_of(c, 1, 0), 1);
    step(target_, {2, 2});
    ASSERT_EQ(steps(target_), 1);
    // The pins now hold 1 and 0, so the execution must leave the recorded step alone.
    pin_of(c, 1, 0) = 0;
    exec_unit(c);
    EXPECT_EQ(steps(target_), 1);
    pin_of(c, 1, 0) = 1;
    exec_unit(c);
    EXPECT_EQ(steps(target_), 0);
    // Clearing has to reach both the stored steps and the pixels; either could be left behind
    // without the other.
    EXPECT_EQ(lit_near(target_, 2, 2), 0);
    /* window_ctrl clears on every execution, whatever its pins */
    unitptr w = made(window_ctrl("target", 5, ROOT));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(pin_of(w, 1, 0), 5);
    step(target_, {2, 2});
    exec_unit(w);
    EXPECT_EQ(steps(target_), 0);
}

// The units are created although no such window exists: the name matters only at execution, which
// warns and still returns 0.
TEST_F(WindowUnits, MissingWindowsWarnAndDoNothing) {
    struct Case {
        unitptr u;
        const char *routine;
    } cases[] = {{made(clear_window("nowhere", 0, ROOT)), "clear_window"},
                 {made(window_ctrl("nowhere", 0, ROOT)), "window_ctrl"},
                 {made(use_backbuffer("nowhere", 0, ROOT)), "use_backbuffer"},
                 {made(use_frontbuffer("nowhere", 1, ROOT)), "use_frontbuffer"}};
    for (const Case &c : cases) {
        ASSERT_NE(c.u, nullptr) << c.routine;
        // Emptied for each case, so that a warning from creation or from the case before cannot
        // satisfy the checks.
        clear_diag();
        EXPECT_EQ(exec_unit(c.u), 0);
        EXPECT_NE(diag().find("warning: no appropriate window found!"), std::string::npos)
            << c.routine << ": " << diag();
        EXPECT_NE(diag().find(c.routine), std::string::npos) << diag();
    }
    clear_diag();
    EXPECT_EQ(clear_window("x", 0, nullptr), nullptr);
    EXPECT_EQ(trf3d_to_2d(" ", ROOT), nullptr);
    EXPECT_EQ(trf3d_to_2d("x", nullptr), nullptr);
    // The host is the second argument of trf3d_to_2d but the third of clear_window, so this text
    // belongs to the last call.
    EXPECT_NE(diag().find("argument 2"), std::string::npos) << diag();
}

TEST_F(WindowUnits, BufferUnitsSwitchTheWindow) {
    const int id = ctrl_plot_xy(RUX_CTRL_WINDOW_ID, target_);
    unitptr back = made(use_backbuffer("target", 0, ROOT));
    unitptr front = made(use_frontbuffer("target", 1, ROOT));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(std::string(back->name).rfind("use_backbuffer", 0), 0u) << back->name;
    // Creating the units must not switch anything yet; only executing them does.
    EXPECT_EQ(rux_backbuffer_enabled(id), 0);
    exec_unit(back);
    EXPECT_NE(rux_backbuffer_enabled(id), 0);
    exec_unit(front);
    EXPECT_EQ(rux_backbuffer_enabled(id), 0);
}

/* The bounding box of an EPS file, in points. */
bool bounding_box(const std::string &eps, int box[4]) {
    // The search text has two literal percent signs, which the scanf format has to write as four.
    // The result is false if the line is absent or does not hold four integers.
    const size_t at = eps.find("%%BoundingBox:");
    return at != std::string::npos && std::sscanf(eps.c_str() + at, "%%%%BoundingBox: %d %d %d %d",
                                                  &box[0], &box[1], &box[2], &box[3]) == 4;
}

TEST_F(WindowUnits, EpsBoundingBoxFromTheWindowShape) {
    unitptr big = plot(1, "%7:5:5m %4:4A", 0, 10, 0, 10, "Eps 10 10 400 300");
    ASSERT_NE(big, nullptr);
    const std::string path = temp_path("w.eps");
    // The window is 4:3, and a size of 0 is derived from the other: 10 wide gives 10 * 300 / 400 =
    // 7.5 high, 6 high gives 8 wide. With both 0, 100 pixels make one cm, hence 4 by 3. With both
    // given, the shape is not kept.
    const struct {
        float w, h, want_w, want_h; /* cm */
    } cases[] = {{10, 0, 10, 7.5f}, {0, 6, 8, 6}, {0, 0, 4, 3}, {5, 5, 5, 5}};
    for (const auto &c : cases) {
        unitptr u = made(window_to_eps("Eps", path.c_str(), c.w, c.h, nullptr, ROOT));
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(std::string(u->name).rfind("window_to_eps", 0), 0u) << u->name;
        // Removed first so that the text read below can only come from this execution.
        std::remove(path.c_str());
        EXPECT_EQ(exec_unit(u), 0);
        const std::string eps = slurp(path);
        int box[4] = {0, 0, 0, 0};
        ASSERT_TRUE(bounding_box(eps, box)) << eps.substr(0, 200);
        // One inch is 72 points or 2.54 cm, so 10 cm is 283.5 points; the box holds whole points,
        // hence the tolerance of 1.
        EXPECT_NEAR(box[2] - box[0], c.want_w * 72 / 2.54, 1) << c.w << " " << c.h;
        EXPECT_NEAR(box[3] - box[1], c.want_h * 72 / 2.54, 1) << c.w << " " << c.h;
        EXPECT_NE(eps.find("/Helvetica findfont"), std::string::npos);
        EXPECT_NE(eps.find("showpage"), std::string::npos);
        EXPECT_EQ(rux_connected_psfile(), nullptr);
    }
    /* control 0: no file */
    unitptr off = made(window_to_eps("Eps", path.c_str(), 0, 0, nullptr, ROOT));
    pin_of(off, 2, 0) = 0;
    std::remove(path.c_str());
    exec_unit(off);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST_F(WindowUnits, AnEpsFifoWhoseReaderGoesAwayFailsTheWrite) {
    /* The reader takes the FIFO and leaves at once: the picture's writes
     * find no reader, which must be reported and not end the process. */
    unitptr w = plot(1, "%7:5:5m %4:4A", 0, 10, 0, 10, "Eps 10 10 400 300");
    ASSERT_NE(w, nullptr);
    const std::string path = temp_path("f.eps");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    unitptr u = made(window_to_eps("Eps", path.c_str(), 0, 0, nullptr, ROOT));
    ASSERT_NE(u, nullptr);
    // Opening a FIFO blocks until its other end is opened too, so the reader needs its own thread,
    // started before the unit executes.
    std::thread leaving([&path] {
        const int reader = open(path.c_str(), O_RDONLY); /* waits for the writer */
        if (reader >= 0) close(reader);
    });
    clear_diag();
    EXPECT_EQ(exec_unit(u), 0);
    leaving.join();
    EXPECT_NE(diag().find("unable to write file \"" + path + "\""), std::string::npos) << diag();
    EXPECT_EQ(rux_connected_psfile(), nullptr);
    // A write without a reader raises SIGPIPE, which by default ends the process. If it were
    // merely blocked and left pending, it would strike once unblocked, so it must be gone as well.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
    std::remove(path.c_str());
}

TEST_F(WindowUnits, EpsFailuresLeaveNothingConnected) {
    // Kept to show that a failed export puts the current window back.
    const int current = rux_winget();
    unitptr missing = made(window_to_eps("nowhere", temp_path("m.eps").c_str(), 0, 0, "", ROOT));
    unitptr unwritable = made(window_to_eps("target", "/nonexistent/dir/x.eps", 0, 0, "", ROOT));
    ASSERT_NE(missing, nullptr);
    ASSERT_NE(unwritable, nullptr);
    clear_diag();
    exec_unit(missing);
    EXPECT_NE(diag().find("window_to_eps: cannot find window nowhere"), std::string::npos)
        << diag();
    clear_diag();
    exec_unit(unwritable);
    EXPECT_NE(diag().find("unable to write file \"/nonexistent/dir/x.eps\""), std::string::npos)
        << diag();
    EXPECT_EQ(rux_connected_psfile(), nullptr);
    EXPECT_EQ(rux_winget(), current);
    clear_diag();
    EXPECT_EQ(window_to_eps("target", "x", 0, 0, "", nullptr), nullptr);
    // The creation error names window_to_epsfile, unlike the messages at execution.
    EXPECT_NE(diag().find("window_to_epsfile"), std::string::npos) << diag();
}

/* Rows (or columns) in which more than half the pixels are lines. */
std::vector<int> line_places(const std::vector<int> &lit, int w, int h, bool rows) {
    std::vector<int> out;
    const int n = rows ? h : w, len = rows ? w : h;
    for (int i = 0; i < n; ++i) {
        int k = 0;
        for (int j = 0; j < len; ++j) k += rows ? lit[i * w + j] : lit[j * w + i];
        // In a column of 300 pixels at least 151 must be lit, which leaves out text and tick
        // marks.
        if (2 * k > len) out.push_back(i);
    }
    return out;
}

/* A binary PGM read into lit flags (pixels unlike the most common value). */
bool read_pgm(const std::string &path, std::vector<int> &lit, int &w, int &h) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    /* the header's words, skipping "#" comment lines */
    int words[3] = {0, 0, 0}, got = 0;
    char magic[3] = "";
    bool ok = std::fscanf(f, "%2s", magic) == 1 && std::string(magic) == "P5";
    while (ok && got < 3) {
        int c = std::fgetc(f);
        while (c == ' ' || c == '\n' || c == '\r' || c == '\t') c = std::fgetc(f);
        if (c == '#') {
            while (c != '\n' && c != EOF) c = std::fgetc(f);
            continue;
        }
        // The character just tested may be the number's first digit, so it goes back before the
        // whole number is read.
        ok = c != EOF && std::ungetc(c, f) != EOF && std::fscanf(f, "%d", &words[got++]) == 1;
    }
    // Exactly one whitespace byte separates the header from the pixels. Skipping more could
    // swallow pixels that happen to have the value of a space or newline.
    ok = ok && std::fgetc(f) != EOF;
    w = words[0];
    h = words[1];
    std::vector<unsigned char> px(ok ? static_cast<size_t>(w) * h : 0);
    const bool read = ok && std::fread(px.data(), 1, px.size(), f) == px.size();
    std::fclose(f);
    if (!read) return false;
    // The most common value is taken as the background; on a tie the lower value wins.
    int count[256] = {0};
    for (unsigned char p : px) ++count[p];
    int common = 0;
    for (int i = 1; i < 256; ++i)
        if (count[i] > count[common]) common = i;
    lit.assign(px.size(), 0);
    // With a white background of 255, a pixel counts as lit from 190 downwards, so faint smoothing
    // at line edges is ignored.
    for (size_t i = 0; i < px.size(); ++i) lit[i] = std::abs(px[i] - common) > 64;
    return true;
}

TEST_F(WindowUnits, EpsFrameLinesLieWhereTheScreenShowsThem) {
    unitptr big = plot(1, "%7:5:5m %4:4A", 0, 10, 0, 10, "Frame 10 10 400 300");
    ASSERT_NE(big, nullptr);
    const std::string eps = temp_path("frame.eps"), pgm = temp_path("frame.pgm");
    /* the screen's lines before the export */
    rux_XSync0();
    const Window xw = xwindow(big);
    XImage *img = XGetImage(probe(), xw, 0, 0, 400, 300, AllPlanes, ZPixmap);
    ASSERT_NE(img, nullptr);
    // The top right corner pixel stands for the background, so the plot must draw nothing there.
    const unsigned long bg = XGetPixel(img, 399, 0);
    std::vector<int> screen(400 * 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) screen[y * 400 + x] = XGetPixel(img, x, y) != bg;
    XDestroyImage(img);
    unitptr u = made(window_to_eps("Frame", eps.c_str(), 0, 0, nullptr, ROOT));
    ASSERT_NE(u, nullptr);
    exec_unit(u);
    // 254 dots per inch are 100 per cm, the scale of an export without a given size, so paper and
    // screen pixels can be compared one to one. The output is kept to explain a failed read.
    const std::string said = ruxtest::run_command(
        "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pgmraw -r254 -dEPSCrop -sOutputFile=" + pgm +
        " " + eps + " 2>&1");
    std::vector<int> paper;
    int pw = 0, ph = 0;
    ASSERT_TRUE(read_pgm(pgm, paper, pw, ph)) << said;
    // The page is cropped to whole points of about 3.5 pixels each, so the size is not exact.
    EXPECT_NEAR(pw, 400, 2);
    EXPECT_NEAR(ph, 300, 2);
    for (bool rows : {true, false}) {
        const std::vector<int> want = line_places(screen, 400, 300, rows);
        const std::vector<int> got = line_places(paper, pw, ph, rows);
        // With no lines found on the screen the loop below would pass without checking anything.
        ASSERT_FALSE(want.empty());
        for (int place : want) {
            bool near = false;
            for (int g : got) near = near || std::abs(g - place) <= 1;
            EXPECT_TRUE(near) << (rows ? "row " : "column ") << place;
        }
    }
    /* the window keeps its picture */
    rux_XSync0();
    img = XGetImage(probe(), xw, 0, 0, 400, 300, AllPlanes, ZPixmap);
    ASSERT_NE(img, nullptr);
    int kept = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) kept += (XGetPixel(img, x, y) != bg) == screen[y * 400 + x];
    XDestroyImage(img);
    // Compares lit flags, not colours, over all 120000 pixels.
    EXPECT_EQ(kept, 400 * 300);
}

} // namespace
