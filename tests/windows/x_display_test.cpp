/* The X display under Xvfb: opening, visuals, the colour table and grey ramp, on 24-bit and 8-bit screens. */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

/* Xlib before the library header, so that it declares the Visual accessors. */
#include "windows/syntax/syntax_internal.h"
#include "windows/windows_internal.h"
#include "xvfb_server.h"

namespace {

using namespace rux::win;
using ruxtest::XServer8Test;
using ruxtest::XServerTest;

using Display24 = XServerTest;
using Display8 = XServer8Test;

// The first opening prints its messages, fills the colour tables and makes the OpenGL context.
// These are effects of the first call, which is why no other test may have opened the display
// before in this process.
TEST_F(Display24, OpensOnceWithTheScreenSizeKnown) {
    RUX_ALONE_IN_PROCESS(); /* the process's first opening of the display */
    rux_set_widget_color(10, "red"); /* before the display opens: it is used */
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(rux_init_X11(), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // A second call reports success again. It comes after the capture has ended, so the text
    // checked below is that of the first call.
    EXPECT_EQ(rux_init_X11(), 1);
    EXPECT_EQ(giRuxScreenDx, 1280);
    EXPECT_EQ(giRuxScreenDy, 1024);
    EXPECT_EQ(giRuxScreenDepth, 24);
    EXPECT_NE(rux_XDisplay(), nullptr);
    EXPECT_NE(rux_Rootwindow(), 0ul);
    EXPECT_NE(err.find("Screen is 1280 x 1024, 24 bit deep\n"), std::string::npos) << err;
    EXPECT_NE(err.find("using visual 0x"), std::string::npos) << err;
    EXPECT_EQ(err.find("could not allocate"), std::string::npos) << err;
    // rux_XFlush is compared as a function pointer, which shows which flush routine is in place
    // once the display is open.
    EXPECT_EQ(rux_XFlush, &rux_XFlush0);
    EXPECT_NE(gsOGLContext, nullptr);

    /* a true-colour screen: colour-map windows use the RGB visual */
    EXPECT_EQ(rux_XCMapVisual(), rux_XRGBVisual());
    EXPECT_EQ(rux_XRGB_depth(), 24);
    EXPECT_EQ(rux_XCMap_depth(), 24);

    // Index 10 reads as pure red instead of its default colour, thanks to the call made before
    // opening. The pixel is put together from the components: -42 has 255, 140, 0 and gives
    // 0xFF8C00.
    struct Case {
        int index, red, green, blue;
    } colours[] = {
        {0, 0, 0, 0},           {1, 255, 0, 0},         {6, 0, 255, 255},
        {7, 255, 255, 255},     {-43, 211, 211, 211},   {-30, 0, 0, 139},
        {-42, 255, 140, 0},     {10, 255, 0, 0}, /* set above */
        {12, 0xdb, 0xd3, 0xb6}, {19, 0xec, 0xba, 0x60},
    };
    for (const Case &c : colours) {
        EXPECT_EQ(rux_cmap_to_red(c.index), c.red) << c.index;
        EXPECT_EQ(rux_cmap_to_green(c.index), c.green) << c.index;
        EXPECT_EQ(rux_cmap_to_blue(c.index), c.blue) << c.index;
        /* on true colour the pixel carries the components */
        EXPECT_EQ(gaiRux_XColor[c.index + kColorOffset],
                  (static_cast<unsigned long>(c.red) << 16) | (c.green << 8) | c.blue)
            << c.index;
    }
    /* the grey ramp: black to white, the named part copied */
    EXPECT_EQ(gpiColorTable[0], rux_XBlackpixel());
    EXPECT_EQ(gpiColorTable[255], rux_XWhitepixel());
    // Neighbouring levels may share a pixel, so the ramp is required not to fall rather than to
    // rise strictly. The low byte is enough for grey, where the three components are equal.
    for (int i = 1; i < 255; ++i)
        EXPECT_GE(gpiColorTable[i] & 0xFF, gpiColorTable[i - 1] & 0xFF) << i;
    // Negative subscripts of gpiColorTable are valid and reach the named colours that lie in front
    // of the grey levels.
    EXPECT_EQ(gpiColorTable[-4], gaiRux_XColor[-4 + kColorOffset]);
    /* the inverse leads every grey pixel back to a level of that pixel */
    for (int i = 0; i < 256; ++i) {
        // The inverse table is indexed by the low byte of a pixel. When several levels share one
        // pixel it can return just one of them, so the check compares pixels, not level numbers.
        const unsigned long level = gpiColorInverseTable[gpiColorTable[i] & 0xFF];
        // The level is used as a subscript on the next line, so a bad one has to stop the test
        // here.
        ASSERT_LE(level, 255ul);
        EXPECT_EQ(gpiColorTable[level], gpiColorTable[i]) << i;
    }
}

TEST_F(Display24, VerboseMessagesFollowTheVerboseFlag) {
    // The flag belongs to the process. Its former value is kept and put back at the end so that
    // later tests print as before.
    const int previous = rux_set_verbose(0);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(rux_init_X11(), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    rux_set_verbose(previous);
}

// With eight bits per component the width is 0 and nothing is cut off. The pixel is 0x12 shifted
// by 16, 0x34 by 8 and 0x56 by 0, joined to 0x123456.
TEST_F(Display24, RgbShiftsFollowTheVisualMasks) {
    ASSERT_EQ(rux_init_X11(), 1);
    EXPECT_EQ(giRShift, 16);
    EXPECT_EQ(giGShift, 8);
    EXPECT_EQ(giBShift, 0);
    EXPECT_EQ(giRWidth, 0);
    EXPECT_EQ(rgb_pixel(0x12, 0x34, 0x56), 0x123456ul);
}

// Each call returns the shape set by the call before it, so an expectation checks the previous
// line. After -4 the stored shape is 4, and after the unknown 77 it is 1.
TEST_F(Display24, CursorShapesAndPreviousShape) {
    ASSERT_EQ(rux_init_X11(), 1);
    const int id = open_window(10, 10, 50, 50, "cursor");
    ASSERT_GE(id, 0);
    EXPECT_EQ(rux_set_cursor(id, 2), 0);
    EXPECT_EQ(rux_set_cursor(id, -4), 2); /* negative: its absolute value */
    EXPECT_EQ(rux_set_cursor(id, 77), 4); /* unknown shapes: the arrow */
    EXPECT_EQ(rux_set_cursor(id, 5), 1);
    EXPECT_EQ(diag(), "");
}

TEST_F(Display8, PseudoColourScreenKeepsColoursInItsOwnColormap) {
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(rux_init_X11(), 1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(giRuxScreenDepth, 8);
    // The visual is dereferenced next, so a null one must end the test at this point.
    ASSERT_NE(rux_XCMapVisual(), nullptr);
    EXPECT_EQ(rux_XCMapVisual()->c_class, PseudoColor);
    EXPECT_NE(rux_XCMapVisual(), rux_XRGBVisual());
    EXPECT_NE(err.find("Colormap mode: using pseudo color"), std::string::npos) << err;
    EXPECT_EQ(err.find("could not allocate"), std::string::npos) << err;
    EXPECT_NE(err.find("No RGB visual with depth buffer\n"), std::string::npos) << err;
    // Without a suitable RGB visual there is no OpenGL context, and this is also why opening an
    // RGB-3D window fails further down.
    EXPECT_EQ(gsOGLContext, nullptr);
    EXPECT_EQ(rux_cmap_to_red(1), 255);
    EXPECT_EQ(rux_cmap_to_blue(4), 255);
    EXPECT_EQ(rux_cmap_to_green(-43), 211);
    /* the grey ramp lives in the colour-map colormap */
    XColor mid{};
    mid.pixel = gpiColorTable[128];
    XQueryColor(probe(), rux_XCMap_colormap(), &mid);
    // XQueryColor returns 16-bit components, and the shift by 8 brings them to 0..255. The
    // tolerance is needed because 256 colormap cells cannot hold 256 grey levels and the named
    // colours as well.
    EXPECT_NEAR(mid.red >> 8, 128, 8);
    EXPECT_EQ(mid.red, mid.blue);
    EXPECT_EQ(gpiColorInverseTable[gpiColorTable[255] & 0xFF], 255ul);

    /* RGB-3D windows fail; colour-map windows still work and show their background */
    clear_diag();
    EXPECT_EQ(open_RGB_3D_window(10, 10, 60, 40, "gl"), -1);
    EXPECT_NE(diag().find("RGB not supported by display!"), std::string::npos) << diag();
    rux_set_window_ground(-1, 0, 0); /* unknown id: reported, nothing else */
    clear_diag();
    // The background is read when the window is created, so it has to be set first.
    giRuxBackground = 4; /* blue */
    const int id = open_window(10, 10, 60, 40, "cmap");
    // Reset before the assertion, which may leave the test early; otherwise later windows would be
    // blue as well.
    giRuxBackground = 0;
    ASSERT_GE(id, 0);
    EXPECT_EQ(rux_window_type(id), RUX_CMAP_WINDOW);
    EXPECT_EQ(rux_true_rgb_mode_of(id), 0);
    // The point (30, 20) is the middle of the 60 x 40 window, and its pixel must lead to pure blue
    // through the window's colormap.
    EXPECT_EQ(rgb_at(rux_XWindow_of(id), 30, 20), 0x0000FFul);
    EXPECT_EQ(diag(), "");
    /* the colour-map creator reports under its own name */
    EXPECT_EQ(open_window(10, 10, 0, 40, "zero width"), -1);
    EXPECT_NE(diag().find("(routine rux_open_window):\nfailed to create X-window!"),
              std::string::npos)
        << diag();
}

TEST_F(Display24, SyntaxColourFileIsReadWhenTheDisplayOpens) {
    RUX_ALONE_IN_PROCESS(); /* the process's first opening of the display */
    const std::string path = std::string(getenv("HOME")) + "/.ruxsyntaxcolors";
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(
        "# my colours\n\nsyntax 3 nocolor\nkeyword red\njustone\nsyntax x\nsyntax 12\ncomment "
        "#no\n",
        f);
    // Closing writes the buffered text to disk. This must come before the display opens, since the
    // file is read at that moment.
    fclose(f);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(rux_init_X11(), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string expected = "\aWhen reading syntax color file \"" + path +
                                 "\":\n"
                                 "line #4: illegal attempt to assign color:\n"
                                 "   syntax #3 has been previously disabled!\n"
                                 "line #5: too few tokens (line ignored)\n"
                                 "line #6: syntax must be integer in range 0..9 !\n"
                                 "line #7: syntax must be integer in range 0..9 !\n"
                                 "line #8: too few tokens (line ignored)\n";
    EXPECT_NE(err.find(expected), std::string::npos) << err;
    EXPECT_EQ(gapsSyntaxDef[3]->disabled, 1);
    // The syntax definitions are global, and syntax 3 would otherwise stay disabled.
    rux::syn::reset_syntax_definitions();
}

// rux_setfont answers 1 for a usable index and 0 for one out of range. A refused index leaves the
// current font as it was and writes no report.
TEST_F(Display24, WidgetFontLoadsAndFontIndicesAreChecked) {
    ASSERT_EQ(rux_init_X11(), 1);
    ASSERT_GE(open_window(10, 10, 40, 40, "font"), 0);
    EXPECT_EQ(giRuxCurrentFont, giRuxWidgetFont);
    EXPECT_EQ(rux_setfont(giRuxWidgetFont), 1);
    EXPECT_EQ(rux_setfont(40), 0);
    EXPECT_EQ(rux_setfont(-1), 0);
    EXPECT_EQ(giRuxCurrentFont, giRuxWidgetFont);
    EXPECT_EQ(diag(), "");
}

TEST_F(Display24, FrameOfAWindowManagerIsMeasuredFromTheParentChain) {
    RUX_ALONE_IN_PROCESS(); /* the process's first opening of the display */
    ASSERT_EQ(rux_init_X11(), 1);
    // Set after the display was opened and before the measurement, which shows that the variable
    // is evaluated during the measurement.
    setenv("WINDOWMANAGER", "/usr/local/bin/mwm", 1);
    /* a frame of our own making: the client sits at (4, 20) inside it */
    Display *d = rux_XDisplay();
    const Window frame = XCreateSimpleWindow(d, rux_Rootwindow(), 100, 100, 300, 300, 0, 0, 0);
    // The expected widths follow from this position: the border is the x offset, 4, and the title
    // bar is the y offset less the border, 20 - 4 = 16.
    const Window client = XCreateSimpleWindow(d, frame, 4, 20, 200, 200, 0, 0, 0);
    // Xlib buffers requests; XSync sends them and waits, so both windows exist on the server when
    // the parent chain is walked.
    XSync(d, False);
    find_border_and_titlebar_width(client);
    EXPECT_EQ(giRuxWdwBorderwidth, 4);
    EXPECT_EQ(giRuxWdwTitlebarwidth, 16);
    EXPECT_EQ(giXOffsetForOuterCorner, 0);
    EXPECT_EQ(giWindowManager, 9);
    /* measured once: a later window changes nothing */
    rux_XWindow_border_width(5);
    ASSERT_GE(open_window(10, 10, 40, 40, "later"), 0);
    EXPECT_EQ(giRuxWdwBorderwidth, 5);
    unsetenv("WINDOWMANAGER");
}

TEST_F(Display8, RgbToPixelTableFindsTheNearestColourMapEntry) {
    ASSERT_EQ(rux_init_X11(), 1);
    init_rgb2pixel_table(rux_XCMap_colormap(), 256);
    auto colour_of = [&](int r, int g, int b) {
        XColor c{};
        // The index holds three bits of blue, four of green and four of red, which makes 2048
        // entries. Pure red gives 15, and white gives 7 * 256 + 15 * 16 + 15 = 2047, the last
        // entry.
        c.pixel = gaiRGB2Pixel[(b >> 5) * 256 + (g >> 4) * 16 + (r >> 4)];
        XQueryColor(probe(), rux_XCMap_colormap(), &c);
        return c;
    };
    const XColor red = colour_of(255, 0, 0);
    // The limits are wide because the table gives the nearest colour the colormap has, not the
    // exact one.
    EXPECT_GE(red.red >> 8, 200);
    EXPECT_LE(red.green >> 8, 60);
    EXPECT_LE(red.blue >> 8, 60);
    const XColor white = colour_of(255, 255, 255);
    EXPECT_GE(white.red >> 8, 200);
    EXPECT_GE(white.blue >> 8, 200);
}

} // namespace
