/* Window-layer functions that need no display: colour names, RGB masks, window-manager kind, geometry texts, placement. */
#include <gtest/gtest.h>

#include "alone_in_process.h"

#include <cstring>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "windows/windows_internal.h"
#include "windows/x_display.h"

namespace {

using namespace rux::win;

// The expected ids show an upward search from the lowest index that stops at the first equal name.
// "blue4" stands at -30 and again at -16, and the answer is -30. Upper and lower case count as
// equal for hex texts too, so "#ECBA60" is found at 19. An unknown, empty or null name gives
// RUX_UNKNOWN_COLOR.
TEST(ColorNames, FindTheFirstDefaultSlotWithoutRegardToCase) {
    struct Case {
        const char *name;
        int id;
    } cases[] = {
        {"LIGHTGRAY", -43},
        {"lightgray", -43},
        {"blue4", -30}, /* -16 repeats it */
        {"black", -20},
        {"red2", -23},
        {"white", 7},
        {"#dbd3b6", 10},
        {"#ECBA60", 19},
        {"grey", -46},
        {"VioletRed", -1},
        {"no-such-colour", RUX_UNKNOWN_COLOR},
        {"", RUX_UNKNOWN_COLOR},
    };
    for (const Case &c : cases) EXPECT_EQ(rux_colorname_to_id(c.name), c.id) << c.name;
    EXPECT_EQ(rux_colorname_to_id(nullptr), RUX_UNKNOWN_COLOR);
}

TEST(ColorNames, OnlyTheFirst49CharactersCount) {
    const std::string long_red = "red" + std::string(60, 'x');
    EXPECT_EQ(rux_colorname_to_id(long_red.c_str()), RUX_UNKNOWN_COLOR);
    // Cutting the text after 49 characters leaves "yellow" and its 43 blanks. The blanks stay part
    // of the name, so the cut text does not become a match for "yellow".
    std::string padded = "yellow" + std::string(43, ' '); /* 49 characters */
    EXPECT_EQ(rux_colorname_to_id((padded + "tail").c_str()), RUX_UNKNOWN_COLOR);
}

// Setting a widget colour writes the name into apcColor and raises the flag in aiColorSet, both at
// index plus kColorOffset. The name search keeps using the default names, so slot 10 is still
// found by its old name and the new name stays unknown.
TEST(ColorNames, WidgetColourNamesAreNotLookedUp) {
    rux_set_widget_color(10, "DeepPink");
    EXPECT_EQ(rux_colorname_to_id("#dbd3b6"), 10);
    EXPECT_EQ(rux_colorname_to_id("DeepPink"), RUX_UNKNOWN_COLOR);
    EXPECT_STREQ(apcColor[10 + kColorOffset], "DeepPink");
    EXPECT_EQ(aiColorSet[10 + kColorOffset], 1);
}

// A 40-character name is cut to 31. Slots 12 and 13 are used because the tables outlive a test and
// slot 10 is already changed by the test above.
TEST(ColorNames, WidgetColourKeepsAtMost31CharactersAndIgnoresEmptyOrOutOfRange) {
    const std::string long_name(40, 'a');
    rux_set_widget_color(12, long_name.c_str());
    EXPECT_EQ(std::string(apcColor[12 + kColorOffset]), std::string(31, 'a'));
    rux_set_widget_color(13, "");
    rux_set_widget_color(13, nullptr);
    // Index 20 is one past the last slot and -1 is just below the first widget slot. Both are
    // refused without touching a neighbour, which the two flag checks on 19 and -1 confirm.
    rux_set_widget_color(20, "red");
    rux_set_widget_color(-1, "red");
    EXPECT_EQ(aiColorSet[13 + kColorOffset], 0);
    EXPECT_EQ(aiColorSet[19 + kColorOffset], 0); /* index 20 has no slot; 19 untouched */
    EXPECT_EQ(aiColorSet[-1 + kColorOffset], 0);
}

// Valid colour indices run from -46 to 19, so -47 and 20 lie just past the two ends. They read as
// zero instead of reaching beyond the arrays.
TEST(ColorComponents, IndicesOutsideTheTableReadZero) {
    EXPECT_EQ(rux_cmap_to_red(-47), 0);
    EXPECT_EQ(rux_cmap_to_green(-1000), 0);
    EXPECT_EQ(rux_cmap_to_blue(20), 0);
}

// Traced for 0x07E0: the lowest set bit is 5, six ones follow from there, and 8 - 6 gives width 2.
// The width is the number of bits an 8-bit component has more than the mask. Ten ones therefore
// give -2, and an empty mask gives shift 0 and width 8.
TEST(RgbMasks, ShiftIsTheLowestSetBitAndWidthEightMinusTheRun) {
    struct Case {
        unsigned long mask;
        int shift, width;
    } cases[] = {
        {0xFF0000, 16, 0}, {0x00FF00, 8, 0},     {0x0000FF, 0, 0}, /* 24-bit true colour */
        {0xF800, 11, 3},   {0x07E0, 5, 2},       {0x001F, 0, 3},   /* 16-bit 5-6-5       */
        {0xE0, 5, 5},      {0x3FF00000, 20, -2},                   /* 3 bits; 10 bits    */
        {0, 0, 8},
    };
    for (const Case &c : cases) {
        // Starting from -1 exposes a result that was left unwritten, which matters for the zero
        // mask, where 0 is a real answer.
        int16_t shift = -1, width = -1;
        mask_shift_and_width(c.mask, &shift, &width);
        EXPECT_EQ(shift, c.shift) << std::hex << c.mask;
        EXPECT_EQ(width, c.width) << std::hex << c.mask;
    }
}

// The last path component must match as a whole. "/opt/kde/bin/kdeinit" merely begins with a known
// name and gets the default kind 1. A trailing slash leaves an empty component and gives 1 as
// well, like a null value.
TEST(WindowManager, KindFromTheLastPathComponent) {
    struct Case {
        const char *value;
        int kind;
    } cases[] = {
        {nullptr, 1},         {"mwm", 9}, {"/usr/bin/mwm", 9},
        {"/usr/bin/kde", 2},  {"kde", 2}, {"/opt/kde/bin/kdeinit", 1},
        {"/usr/bin/mwm/", 1}, {"twm", 1}, {"", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(window_manager_kind(c.value), c.kind) << (c.value ? c.value : "null");
}

// Runs its tests with a border of 5 and a title bar of 16. The two widths are state of the
// process, not of the fixture, so the former values must be put back for the tests that follow.
class CornerShift : public ::testing::Test {
protected:
    void SetUp() override {
        // The setter returns the value it replaces, so one call both saves the old width and sets
        // the new one.
        border_ = rux_XWindow_border_width(5);
        title_ = rux_XWindow_titlebar_width(16);
    }
    void TearDown() override {
        rux_XWindow_border_width(border_);
        rux_XWindow_titlebar_width(title_);
    }
    int border_ = 0, title_ = 0;
};

// x loses the border and y loses border plus title bar: 40 - 5 = 35 and 60 - (5 + 16) = 39. With
// +2+3 the results would be -3 and -18, and the text is left alone. The same holds for texts of
// another form, for trailing characters and for a number too large for a 32-bit int.
TEST_F(CornerShift, GeometryTextsMoveByTheFrame) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"300x200+40+60", "300x200+35+39"},
        {"300x200+100+1000", "300x200+95+979"},
        {"300x200+2+3", "300x200+2+3"}, /* the result would not fit: unchanged */
        {"300x200+25+21", "300x200+20+0"},
        {"300x200-40+60", "300x200-40+60"}, /* not the form: unchanged */
        {"300x200+40", "300x200+40"},
        {"300x200+40+60x", "300x200+40+60x"},
        {"big", "big"},
        {"", ""},
        {"1x1+99999999999+1", "1x1+99999999999+1"},
    };
    for (const Case &c : cases) {
        // The buffer has room for the text and its terminating zero and no more. The function
        // rewrites in place, so a result longer than the input would run past the end.
        std::vector<char> buf(c.in, c.in + strlen(c.in) + 1);
        rux_shift_by_corner_distance(buf.data());
        EXPECT_STREQ(buf.data(), c.out) << c.in;
    }
    rux_shift_by_corner_distance(nullptr);
}

// The second call of each pair checks that the first one took effect, and also brings back the
// width that the fixture set.
TEST_F(CornerShift, SettersReturnThePreviousValue) {
    EXPECT_EQ(rux_XWindow_border_width(7), 5);
    EXPECT_EQ(rux_XWindow_border_width(5), 7);
    EXPECT_EQ(rux_XWindow_titlebar_width(20), 16);
    EXPECT_EQ(rux_XWindow_titlebar_width(16), 20);
}

// Expectations rest on a 1280 x 1024 screen. A negative x counts from the right edge: 1280 - 200 -
// 10 = 1070. X is rx less the border, and Y is measured from the bottom: 1024 - 100 - 50 - 21 =
// 853 for the first framed row. A window too far right ends one pixel inside, 1280 - 200 - 1 =
// 1079. Far down, the frame counts too: 1024 - 100 - 21 - 1 = 902.
TEST_F(CornerShift, TopLevelPlacement) {
    struct Case {
        int border, title, x, y, w, h;
        int rx, ry, X, Y;
    } cases[] = {
        /* no window manager frame */
        {0, 0, -10, 100, 200, 50, 1070, 100, 1070, 874},
        {0, 0, 40, -20, 100, 50, 40, 954, 40, 20},
        {0, 0, 1200, 10, 200, 50, 1079, 10, 1079, 964}, /* pulled back inside */
        {0, 0, 10, 10, -200, -50, 10, 10, 10, 964},     /* negative sizes */
        /* with the default frame */
        {5, 16, -10, 100, 200, 50, 1070, 100, 1065, 853},
        {5, 16, 0, 0, 100, 100, 5, 5, 0, 898}, /* raised to the border */
        {5, 16, 0, 2000, 100, 100, 5, 902, 0, 1},
    };
    for (const Case &c : cases) {
        // The rows overwrite the widths the fixture chose. TearDown still restores the right ones,
        // because it uses the values saved before the test.
        rux_XWindow_border_width(c.border);
        rux_XWindow_titlebar_width(c.title);
        int rx, ry, rw, rh, X, Y;
        place_top_level(c.x, c.y, c.w, c.h, &rx, &ry, &rw, &rh, &X, &Y);
        EXPECT_EQ(rx, c.rx) << c.x << "," << c.y;
        EXPECT_EQ(ry, c.ry) << c.x << "," << c.y;
        EXPECT_EQ(rw, std::abs(c.w));
        EXPECT_EQ(rh, std::abs(c.h));
        EXPECT_EQ(X, c.X) << c.x << "," << c.y;
        EXPECT_EQ(Y, c.Y) << c.x << "," << c.y;
    }
}

// The run covers 100 to 201, since entry 201 already holds 201. Its middle, (100 + 201) / 2, is
// 150 in integer arithmetic. Entries below that take the pixel of 99, the others keep 201, and the
// entries on both sides of the run do not change.
TEST(GreyRamp, RunsOfEqualPixelsAreSplitBetweenNeighbours) {
    unsigned long ramp[256];
    for (int i = 0; i < 256; ++i) ramp[i] = static_cast<unsigned long>(i);
    for (int i = 100; i <= 200; ++i) ramp[i] = 201; /* a run that took its upper neighbour */
    split_gray_runs(ramp);
    /* run 100..201 (value 201) below 99: its lower part takes 99's value */
    for (int i = 100; i <= 149; ++i) EXPECT_EQ(ramp[i], 99ul) << i;
    for (int i = 150; i <= 201; ++i) EXPECT_EQ(ramp[i], 201ul) << i;
    EXPECT_EQ(ramp[99], 99ul);
    EXPECT_EQ(ramp[202], 202ul);
    EXPECT_EQ(ramp[255], 255ul);
}

// A ramp without repeats has nothing to split. A ramp that is one single run has no neighbour on
// either side to take a pixel from, so it must come back unchanged too.
TEST(GreyRamp, DistinctRampStaysAndAllEqualRampStays) {
    unsigned long ramp[256];
    for (int i = 0; i < 256; ++i) ramp[i] = 1000ul + static_cast<unsigned long>(i);
    split_gray_runs(ramp);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(ramp[i], 1000ul + static_cast<unsigned long>(i));
    for (unsigned long &p : ramp) p = 7;
    split_gray_runs(ramp);
    for (unsigned long p : ramp) EXPECT_EQ(p, 7ul);
}

// The third argument is the depth of the root window and the fourth the id of the default visual.
// Results are compared as pointers, because two visuals may have the same depth and class. Id 99
// belongs to none of the samples and so switches the preference for the default visual off, while
// id 1 is that of pseudo8.
TEST(Visuals, BetterVisualRules) {
    auto vi = [](VisualID id, int depth, int c_class) {
        // Fields that are not set below start at zero, so the samples differ just in id, depth and
        // class.
        XVisualInfo v{};
        v.visualid = id;
        v.depth = depth;
        v.c_class = c_class;
        return v;
    };
    const XVisualInfo pseudo8 = vi(1, 8, PseudoColor), static8 = vi(2, 8, StaticColor);
    const XVisualInfo true24 = vi(3, 24, TrueColor), direct24 = vi(4, 24, DirectColor);
    const XVisualInfo true32 = vi(5, 32, TrueColor), true24b = vi(6, 24, TrueColor);
    const XVisualInfo grey8 = vi(7, 8, GrayScale), sgrey8 = vi(8, 8, StaticGray);
    // A null first argument means that nothing has been chosen yet, and the candidate wins
    // whatever it is.
    EXPECT_EQ(better_visual(nullptr, &pseudo8, 24, 0), &pseudo8);
    EXPECT_EQ(better_visual(&pseudo8, &static8, 24, 99), &static8); /* static beats dynamic */
    EXPECT_EQ(better_visual(&pseudo8, &static8, 24, 1), &pseudo8);  /* unless dynamic is default */
    EXPECT_EQ(better_visual(&direct24, &true24, 24, 99), &true24);
    EXPECT_EQ(better_visual(&grey8, &sgrey8, 24, 99), &sgrey8);
    EXPECT_EQ(better_visual(&true24, &direct24, 24, 99), &true24);
    EXPECT_EQ(better_visual(&true24, &true24b, 24, 99), &true24); /* first of equals */
    EXPECT_EQ(better_visual(&true24, &true32, 24, 99), &true24);  /* deeper than the root */
    EXPECT_EQ(better_visual(&true24, &true32, 32, 99), &true32);
}

// The four-character prefix is dropped when at least one character follows it: "RUX:x" becomes
// "x", but "RUX:" alone stays. The prefix is matched with regard to case. An empty or null title
// still yields a name to show.
TEST(WindowIcon, IconNameFromTitle) {
    struct Case {
        const char *title, *icon;
    } cases[] = {
        {"RUX:Plot 1", "Plot 1"},
        {"VYR:editor", "editor"},
        {"RUX:", "RUX:"},
        {"RUX:x", "x"},
        {"abc", "abc"},
        {"", "Untitled"},
        {"rux:lower", "rux:lower"},
    };
    for (const Case &c : cases) EXPECT_EQ(icon_name_for_title(c.title), c.icon) << c.title;
    EXPECT_EQ(icon_name_for_title(nullptr), "Untitled");
}

class NoDisplay : public ruxtest::RuxTest {};

TEST_F(NoDisplay, OpeningFailsWithTheMessageAndWindowsAreNotMade) {
    RUX_ALONE_IN_PROCESS(); /* a process that never opened a display */
    // The last argument makes setenv replace a DISPLAY that is already set. This has to happen
    // before the first attempt to open, or the test would reach a real server.
    setenv("DISPLAY", ":9987", 1); /* a display number no server has */
    ::testing::internal::CaptureStderr();
    // Opening reports failure as 0, while the window creators report it as -1, because 0 could be
    // taken for a window id.
    EXPECT_EQ(rux_init_X11(), 0);
    EXPECT_EQ(open_window(10, 10, 100, 100, "w"), -1);
    EXPECT_EQ(open_RGB_window(10, 10, 100, 100, "w"), -1);
    EXPECT_EQ(open_RGB_3D_window(10, 10, 100, 100, "w"), -1);
    EXPECT_EQ(rux_create_window(2, "here", "t", 0, 0, 10, 10, -1, -1), -1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("rux_init_X11: can't open display!\n"), std::string::npos) << err;
    EXPECT_NE(err.find("open_RGB_window(): unable to initialize display!\n"), std::string::npos)
        << err;
    EXPECT_EQ(rux_winget(), RUX_NO_WINDOW);
    EXPECT_EQ(rux_XDisplay(), nullptr);
    // The screen size has usable values even without a display. The placement test above depends
    // on these same numbers.
    EXPECT_EQ(giRuxScreenDx, 1280);
    EXPECT_EQ(giRuxScreenDy, 1024);
}

// Goes through the window calls with ids that no window has. Some report the id, others just
// return a neutral value, and none may crash without a display.
TEST_F(NoDisplay, WindowCallsOnUnknownIdsReportOnlyWhereNamed) {
    RUX_ALONE_IN_PROCESS(); /* a process that never opened a display */
    // Id 0 and RUX_NO_WINDOW are accepted quietly although no window exists; 5 is the first id to
    // be reported.
    rux_winset(0);
    rux_winset(RUX_NO_WINDOW);
    EXPECT_EQ(diag(), "");
    rux_winset(5);
    EXPECT_NE(diag().find("rux_winset: trying to set nonexistent window: 5\n"), std::string::npos)
        << diag();
    // Clearing between the steps makes the next check see the text of its own call alone.
    clear_diag();
    // A negative shape silences the report about the missing window. The return value is 0 in both
    // cases, so it does not tell them apart.
    EXPECT_EQ(rux_set_cursor(7, -3), 0);
    EXPECT_EQ(diag(), "");
    EXPECT_EQ(rux_set_cursor(7, 3), 0);
    EXPECT_NE(diag().find("non-existing window (7) specified (arg1)"), std::string::npos) << diag();
    clear_diag();
    rux_set_window_ground(9, 1, 2);
    EXPECT_NE(diag().find("window #9 does not exist!"), std::string::npos) << diag();
    clear_diag();
    EXPECT_EQ(rux_winclose(4), 0);
    EXPECT_NE(diag().find("attempt to close nonexistent window #4"), std::string::npos) << diag();
    EXPECT_EQ(rux_window_type(3), RUX_NO_WINDOW);
    EXPECT_EQ(rux_XWindow_of(3), 0ul);
    EXPECT_EQ(rux_set_redraw_method(3, nullptr), 0);
    EXPECT_EQ(rux_backbuffer_enabled(3), 0);
    // For an unknown window the back buffer call answers 1 and the front buffer call 0, so these
    // results say nothing about whether the window exists.
    EXPECT_EQ(rux_use_backbuffer(3, 1), 1);
    EXPECT_EQ(rux_use_frontbuffer(3, 1), 0);
    EXPECT_EQ(rux_connect_psfile_to_wdw(stdout, 3), 0);
    // The returned pointer can be read even when there is no window; the value behind it is then
    // 0.
    EXPECT_EQ(*rux_get_X_wdw(), 0ul);
}

} // namespace
