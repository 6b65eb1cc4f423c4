/* Pixel rectangles under Xvfb: zoomed grey, colour-index and RGB images, limits of values, and reading rectangles back with their refusals. */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "drawing_fixture.h"
#include "stream_capture.h"

namespace {

using namespace rux::win;

class PixelRects : public ruxtest::DrawingTest {};

TEST_F(PixelRects, ZoomedBytesWithTheFirstRowAtTheBottom) {
    /* rows bottom-up: (white, red-ish grey), (black, mid grey) */
    const unsigned char data[] = {255, 100, 0, 200};
    // After the position come width and height, the first column and row in the data, the row
    // length, the number of rows, the zoom and the kind of value, where 0 means bytes.
    rux_Xrectwrite(10, 5, 2, 2, 0, 0, 2, 2, 3, 0, data);
    // at() counts rows from the top and the image is placed from the bottom, so image row 5 is kH
    // - 1 - 5. With zoom 3 the second data row starts three pixels higher, at bottom - 3.
    const int bottom = kH - 1 - 5;
    EXPECT_EQ(at(10, bottom), 0xFFFFFFul);
    EXPECT_EQ(at(12, bottom - 2), 0xFFFFFFul); /* 3 by 3 block */
    EXPECT_EQ(at(13, bottom), at(15, bottom - 2));
    EXPECT_NE(at(13, bottom), 0ul);
    EXPECT_EQ(at(10, bottom - 3), 0ul); /* second data row: black */
    EXPECT_EQ(at(15, bottom - 5), at(14, bottom - 4));
    EXPECT_EQ(lit_count(), 27); /* three of four 3 by 3 blocks */
    EXPECT_EQ(at(16, bottom), 0ul);
    EXPECT_EQ(at(10, bottom - 6), 0ul);
}

// A positive zoom takes values as grey levels and a negative one as colour indices, where numbers
// below 0 name colours. Both are limited at the ends: 300 becomes 255, and -900 becomes -46, the
// lowest index.
TEST_F(PixelRects, ValuesAreLimitedToTheTable) {
    struct Case {
        int zoom;
        float value;
        unsigned long shown;
    } cases[] = {
        {1, 300, 0xFFFFFF},   /* grey above 255: white  */
        {1, -7, 0x000000},    /* grey below 0: black     */
        {-1, -5, 0xFFA500},   /* colour index: orange    */
        {-1, -900, 0xBEBEBE}, /* below -46: "grey"      */
        {-1, 4000, 0xFFFFFF}, /* above 255: white       */
        {-1, 3, 0x030303},    /* 0 to 255 stay grey levels */
    };
    for (const Case &c : cases) {
        rux_Xrectwrite(0, 0, 1, 1, 0, 0, 1, 1, c.zoom, 2, &c.value);
        const unsigned long shown = at(0, kH - 1);
        // Level 3 need not be shown exactly, so it is enough that the lowest byte stays dark.
        if (c.shown == 0x030303)
            EXPECT_LT(shown & 0xFF, 8ul) << c.value;
        else
            EXPECT_EQ(shown, c.shown) << "zoom " << c.zoom << " value " << c.value;
    }
    /* ints: the low 16 bits as a signed value */
    const int32_t wrapped = 0x10000 + 300;
    // 0x10000 + 300 is 65836. Its low 16 bits are 300, which is then limited to 255 and shown
    // white. Limiting the full number would look the same here.
    rux_Xrectwrite(1, 0, 1, 1, 0, 0, 1, 1, 1, 1, &wrapped);
    EXPECT_EQ(at(1, kH - 1), 0xFFFFFFul);
    const short small[] = {-4, 255};
    // The four numbers are inclusive corners, so 5 to 6 by 5 to 5 takes two values. Negative
    // shorts are read as colour indices without a negative zoom.
    rux_rectwrite(5, 5, 6, 5, small); /* "red" and white */
    EXPECT_EQ(at(5, kH - 6), 0xFF0000ul);
    EXPECT_EQ(at(6, kH - 6), 0xFFFFFFul);
    EXPECT_EQ(diag(), "");
}

// A region has to fit completely: in the third case, rows 1 to 2 of a data set with rows 0 and 1
// are refused, and nothing is clipped. A row count of 0 means unknown and lifts the upper limit,
// but a negative row is still refused, as the fourth case shows.
TEST_F(PixelRects, RegionsOutsideTheDataAreRefused) {
    const unsigned char data[4] = {255, 255, 255, 255};
    struct Case {
        int w, h, x0, y0, row_length, rows, zoom, kind;
        const char *report; /* nullptr: refused without a word */
    } cases[] = {
        {3, 1, 0, 0, 2, 2, 1, 0,
         "(columns 0 to 2, rows 0 to 0) lies outside the data (2 values a row, 2 rows)!"},
        {1, 1, -1, 0, 2, 2, 1, 0, "(columns -1 to -1, rows 0 to 0)"},
        {1, 2, 0, 1, 2, 2, 1, 0, "(columns 0 to 0, rows 1 to 2)"},
        {1, 1, 0, -1, 2, 0, -1, 0, "(columns 0 to 0, rows -1 to -1)"},
        {1, 1, 0, 0, 2, 2, 0, 0, nullptr}, /* zoom 0 */
        {1, 1, 0, 0, 2, 2, 1, 7, nullptr}, /* unknown kind */
        {0, 1, 0, 0, 2, 2, 1, 0, nullptr}, /* nothing to write */
    };
    for (const Case &c : cases) {
        clear_diag();
        rux_Xrectwrite(0, 0, c.w, c.h, c.x0, c.y0, c.row_length, c.rows, c.zoom, c.kind, data);
        if (c.report)
            EXPECT_NE(diag().find(std::string("(in \"rux_Xrectwrite\"): image region ") + c.report),
                      std::string::npos)
                << diag();
        else
            EXPECT_EQ(diag(), "");
    }
    EXPECT_EQ(lit_count(), 0);
    rux_Xrectwrite(0, 0, 2, 1, 0, 1, 2, 0, 1, 0, data); /* no row count: the caller's word */
    EXPECT_EQ(lit_count(), 2);
    clear_diag();
    // Two values at zoom 20000 make 40000 pixels a side, 1.6 thousand million in all. That must
    // end in a report.
    rux_Xrectwrite(0, 0, 2, 2, 0, 0, 2, 2, 20000, 0, data);
    EXPECT_NE(diag().find("(routine rux_Xrectwrite):\ninsufficient memory for image!"),
              std::string::npos)
        << diag();
}

TEST_F(PixelRects, RgbPlanesTriplesAndMissingPlanes) {
    const unsigned char r[] = {255, 0}, g[] = {0, 255}, b[] = {0, 0};
    // Three separate planes, zoom 2: the first pixel is red in columns 0 and 1, the second green
    // in columns 2 and 3.
    rux_XRGBrectwrite(0, 0, 2, 1, 0, 0, 2, 1, 2, 0, r, g, b);
    EXPECT_EQ(at(0, kH - 1), 0xFF0000ul);
    EXPECT_EQ(at(3, kH - 2), 0x00FF00ul);
    const float triples[] = {0, 0, 255, 300, 300, -5};
    // Kind 5 takes all colours from the first pointer as red, green, blue in turn. The second
    // triple 300, 300, -5 becomes 255, 255, 0, which is yellow.
    rux_XRGBrectwrite(10, 0, 2, 1, 0, 0, 2, 1, 1, 5, triples, nullptr, nullptr);
    EXPECT_EQ(at(10, kH - 1), 0x0000FFul);
    EXPECT_EQ(at(11, kH - 1), 0xFFFF00ul); /* limited to 0..255 */
    const int16_t only_green[] = {500};
    rux_XRGBrectwrite(20, 0, 1, 1, 0, 0, 1, 1, 1, 1, nullptr, only_green, nullptr);
    EXPECT_EQ(at(20, kH - 1), 0xFF0000ul); /* the one plane given, as red */
}

TEST_F(PixelRects, ReadBackOfTypesAndTheirRefusals) {
    rux_color(1);
    rux_clear();
    rux_color(4);
    rux_rectfi(0, 2, 4, 5); /* world rows 3 to 5 */
    uint32_t wide[16] = {};
    EXPECT_EQ(rux_lrectread(0, 0, 3, 3, wide), 16);
    // The red byte is the lowest here, whereas at() has red as the highest, so the same red pixel
    // is 0x0000FF in one and 0xFF0000 in the other.
    EXPECT_EQ(wide[0], 0x0000FFu);  /* red + 256 green + 65536 blue, bottom row first */
    EXPECT_EQ(wide[15], 0xFF0000u); /* blue at the top */
    uint16_t narrow[4] = {};
    EXPECT_EQ(rux_rectread(1, 1, 0, 0, narrow), 4); /* corners in any order */
    // Sixteen bits hold red and green but have no room for blue.
    EXPECT_EQ(narrow[0], 0x00FFu);
    uint8_t bytes[2] = {};
    EXPECT_EQ(rux_rect_read(0, 0, 1, 0, 1, bytes), 2);
    EXPECT_EQ(bytes[1], 0xFFu);
    // The return value counts the pixels read, not those stored, so it is 2 here as well.
    EXPECT_EQ(rux_rect_read(0, 0, 1, 0, 3, bytes), 2); /* size 3 stores nothing */

    std::vector<unsigned char> rgb(3 * kW * kH);
    EXPECT_EQ(rux_read_rgb_rect(rgb.data()), kW * kH);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[2], 0);
    // Three bytes a pixel and kW pixels a row, so this is the first pixel of row 3.
    EXPECT_EQ(rgb[3 * (3 * kW)], 0); /* row 3 from the bottom: blue */
    EXPECT_EQ(rgb[3 * (3 * kW) + 2], 255);
    EXPECT_EQ(diag(), "");

    /* areas X cannot deliver: beyond the window's edge, or not shown at all */
    std::vector<uint32_t> area((kW + 10) * 6, 7u);
    // The area is ten columns too wide. It was filled with 7 so that a refused read can be seen to
    // leave the buffer untouched.
    EXPECT_EQ(rux_lrectread(0, 0, kW + 9, 5, area.data()), 0);
    EXPECT_NE(diag().find("(routine rect_read):\nwindow " + std::to_string(id_) +
                          " not completely visible.\n"),
              std::string::npos)
        << diag();
    EXPECT_EQ(area[0], 7u);
    rux_unmap_window(id_);
    EXPECT_EQ(rux_read_rgb_rect(rgb.data()), 0);
    EXPECT_NE(diag().find("window not completely visible.\n"), std::string::npos);
    // Shown again before the next call, so that its refusal is due to the kind of window and not
    // to its being hidden.
    rux_map_window(id_);
    clear_diag();
    float red[4];
    EXPECT_EQ(rux_readpixels(0, 0, 1, 1, 'f', red, nullptr, nullptr), 0);
    EXPECT_NE(diag().find("unable to read from RGB-window that is not 3D"), std::string::npos);
    EXPECT_EQ(rux_getplanes(), 24);
}

TEST_F(PixelRects, OpenGLWindowsReadPixelsBeforeTheSwap) {
    const int gl = open_RGB_3D_window(300, 20, 40, 30, "gl pixels");
    ASSERT_GE(gl, 0);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    float r[4], g[4], b[4];
    // With three pointers each colour gets its own array, as values from 0 to 255.
    EXPECT_EQ(rux_readpixels(0, 0, 1, 1, 'f', r, g, b), 4);
    EXPECT_EQ(r[0], 255.0f);
    EXPECT_EQ(g[3], 0.0f);
    int ri[4];
    // With one pointer a single brightness is stored per pixel, so pure red gives more than 0 but
    // is not simply the red value.
    EXPECT_EQ(rux_readpixels(1, 1, 0, 0, 'i', ri, nullptr, nullptr), 4);
    EXPECT_GT(ri[0], 0); /* luminance of pure red */
    unsigned char rc[1];
    EXPECT_EQ(rux_readpixels(0, 0, 0, 0, 'c', rc, nullptr, nullptr), 1);
    EXPECT_EQ(rux_readpixels(0, 0, 0, 0, 'q', rc, nullptr, nullptr), 0);
    EXPECT_NE(diag().find("(in \"rux_readpixels\"):\nillegal type: 'q' (no data read)\n"),
              std::string::npos)
        << diag();
    unsigned short lum[4];
    EXPECT_EQ(rux_rectread(0, 0, 1, 1, lum), 4);
    // The factor 257 spreads 0 to 255 over the full 16 bits: 255 * 257 is 65535.
    EXPECT_EQ(lum[0], static_cast<unsigned short>(ri[0] * 257));
    EXPECT_EQ(rux_winget(), gl);
    /* a colour-map drawable of another visual cannot be read through OpenGL */
    const Pixmap shallow = XCreatePixmap(rux_XDisplay(), rux_XWindow_of(gl), 4, 4, 1);
    unsigned char four[4] = {};
    // The pixmap is one bit deep and does not match the window's visual, so the read gives 0; the
    // current window must be the same afterwards.
    EXPECT_EQ(rux_read_GL_rectangle(rux_XDisplay(), shallow, 4, 4, 0, 0, 1, 1, 1, four), 0);
    XFreePixmap(rux_XDisplay(), shallow);
    EXPECT_EQ(rux_winget(), gl);
    close_window(gl);
}

TEST_F(PixelRects, PostScriptTakesTheImages) {
    const unsigned char data[] = {255, 0};
    // While the PostScript file is connected the images go there alone, so the window must look
    // the same afterwards.
    const std::vector<unsigned long> before = pixels();
    const std::string ps = ruxtest::written_by([&](FILE *s) {
        ASSERT_EQ(rux_connect_psfile_to_wdw(s, id_), 1);
        rux_Xrectwrite(3, 4, 2, 1, 0, 0, 2, 1, 2, 0, data);
        rux_Xrectwrite(3, 4, 2, 1, 0, 0, 2, 1, -2, 0, data);
        rux_XRGBrectwrite(3, 4, 2, 1, 0, 0, 2, 1, 1, 0, data, data, data);
        rux_disconnect_psfile();
    });
    EXPECT_EQ(pixels(), before);
    // The stream must equal what the three PostScript routines write when called directly with the
    // same arguments. The sign of the zoom chooses between the first two.
    EXPECT_EQ(ps, ruxtest::written_by([&](FILE *s) {
                  rux_ps_rectwrite(s, 3, 4, 2, 1, 0, 0, 2, 1, 2, 0, data);
                  rux_ps_colormap_rectwrite(s, 3, 4, 2, 1, 0, 0, 2, 1, -2, 0, data);
                  rux_ps_rgb_rectwrite(s, 3, 4, 2, 1, 0, 0, 2, 1, 1, 0, data, data, data);
              }));
    EXPECT_NE(ps.find("ff0000"), std::string::npos) << ps; /* hex of white, then black */
}

using PixelRects8 = ruxtest::XServer8Test;

/* On a pseudo-colour screen a grey level reads back as COLMAP + 8 + level / 2. */
TEST_F(PixelRects8, GreyLevelsReadBackThroughTheInverseTable) {
    ASSERT_EQ(rux_init_X11(), 1);
    ASSERT_EQ(giRuxScreenDepth, 8);
    const int id = open_window(10, 10, 20, 20, "grey");
    ASSERT_GE(id, 0);
    std::vector<unsigned char> grey(16, 100);
    rux_Xrectwrite(0, 0, 4, 4, 0, 0, 4, 4, 1, 0, grey.data());
    uint16_t back[16] = {};
    EXPECT_EQ(rux_rectread(0, 0, 3, 3, back), 16);
    /* the highest level sharing the pixel of 100 */
    int level = 100;
    while (level < 255 && gpiColorTable[level + 1] == gpiColorTable[100]) ++level;
    // If levels 100 and 101 share a pixel, the search ends at 101, and 101 / 2 is 50, so the value
    // read back is COLMAP + 58. The limit of 255 keeps the search inside the grey levels.
    EXPECT_EQ(back[0], COLMAP + 8 + level / 2);
    EXPECT_EQ(back[15], back[0]);
    close_window(id);
}

} // namespace
