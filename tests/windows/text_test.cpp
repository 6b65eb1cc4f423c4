/* Fonts and text under Xvfb: metrics of the widget font, fonts by number and by name, the table limit, a server without fonts, and text drawn in a row. */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <GL/gl.h>

#include "drawing_fixture.h"

namespace {

using namespace rux::win;

class Text : public ruxtest::DrawingTest {};

TEST_F(Text, WidgetFontMetricsForTheDialogLayout) {
    ASSERT_EQ(rux_setfont(giRuxWidgetFont), 1);
    EXPECT_EQ(giRuxCurrentFont, 3);
    EXPECT_STREQ(rux_name_of_current_font(), "-misc-fixed-*-*-*-*-13-*-*-*-c-70-*-*");
    EXPECT_EQ(gfRuxCurrentFontDx, 7.0f);
    EXPECT_EQ(gfRuxCurrentFontDy, 15.0f); /* ascent 11 + descent 2 + 2 */
    EXPECT_EQ(gfRuxCurrentLineDy, 17.0f);
    EXPECT_EQ(gfRuxCurrentOffset, 3.0f);
    EXPECT_EQ(gaiRuxFontSize[3], 13);
    int w = 0, h = 0;
    EXPECT_EQ(get_font_size(&w, &h, 3), 1);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 15);
    EXPECT_EQ(get_font_size(&w, &h, 40), 0);
    EXPECT_EQ(rux_strwidth("abcd"), 28);
    EXPECT_EQ(rux_setfont(40), 0);
    EXPECT_EQ(diag(), "");
}

TEST_F(Text, FontSelectionDefersTheContextUntilTextIsDrawn) {
    ASSERT_EQ(rux_setfont(3), 1);
    rux_font(2);
    EXPECT_EQ(giRuxCurrentFont, 2);
    EXPECT_EQ(giRuxCurrentFontToBeSet, 1);
    EXPECT_EQ(gfRuxCurrentFontDx, 6.0f); /* metrics at once */
    EXPECT_EQ(rux_strwidth("ab"), 12);
    EXPECT_EQ(giRuxCurrentFontToBeSet, 0);
    rux_font(45); /* out of the table: nothing changes */
    rux_font(-1);
    EXPECT_EQ(giRuxCurrentFont, 2);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(rux_loadfont(3), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "rux_loadfont(): obsolete - replace by equivalent rux_setfont()!\n");
    rux_widget_font(5);
    EXPECT_EQ(giRuxWidgetFont, 5);
    rux_widget_font(3);
}

TEST_F(Text, WindowFontsByNumberAndByNameAreLoadedOnce) {
    RUX_ALONE_IN_PROCESS(); /* the font table of a process that loaded no font */
    struct Case {
        const char *name;
        int entry;
    } by_number[] = {{"12", 9}, {"-3", 0}, {"", 0}, {"   ", 0}, {" 4 \n", 4}, {"2", 2}};
    for (const Case &c : by_number) {
        EXPECT_EQ(rux_set_window_font(id_, c.name), 1) << '"' << c.name << '"';
        EXPECT_EQ(find_window(id_)->font, c.entry) << '"' << c.name << '"';
    }
    EXPECT_EQ(rux_set_window_font(id_, nullptr), 0);
    EXPECT_EQ(rux_set_window_font(9999, "2"), 0);

    const char *name = "7x14";
    ASSERT_EQ(rux_set_window_font(id_, name), 1);
    const int entry = find_window(id_)->font;
    EXPECT_GE(entry, 10);
    XFontStruct *loaded = apsRuxXFonts[entry];
    EXPECT_EQ(rux_set_window_font(id_, name), 1);
    EXPECT_EQ(find_window(id_)->font, entry);
    EXPECT_EQ(apsRuxXFonts[entry], loaded);
    EXPECT_EQ(apsRuxXFonts[entry + 1], nullptr);
    EXPECT_STREQ(apcRuxFontNames[entry], name);
    EXPECT_EQ(giRuxCurrentFont, entry); /* the window is current: its font too */

    /* digits followed by letters make a name, which this server does not know */
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(rux_set_window_font(id_, "12abc"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "unable to load font #" + std::to_string(entry + 1) + ". Was trying:\n  12abc\n");
    EXPECT_EQ(apcRuxFont[entry + 1][0], nullptr); /* the entry stays free */
    EXPECT_EQ(find_window(id_)->font, entry);
}

/* Font names compare exactly while the server ignores case: spellings of
 * one font in other cases fill the run-time entries. */
std::string spelling(int n) {
    std::string name = "-misc-fixed-medium-r-normal--13-*-*-*-c-70-iso8859-1";
    int bit = 0;
    for (char &c : name)
        if (c >= 'a' && c <= 'z' && bit < 20 && ((n >> bit++) & 1)) c = static_cast<char>(c - 32);
    return name;
}

TEST_F(Text, TheTableHoldsFortyFonts) {
    RUX_ALONE_IN_PROCESS(); /* the font table of a process that loaded no font */
    int free_entries = 0;
    for (int e = 10; e < RUX_NFONTS; ++e) free_entries += apcRuxFontNames[e] == nullptr;
    for (int n = 1; n <= free_entries; ++n)
        ASSERT_EQ(rux_set_window_font(id_, spelling(n).c_str()), 1) << spelling(n);
    EXPECT_EQ(find_window(id_)->font, RUX_NFONTS - 1);
    EXPECT_EQ(diag(), "");
    EXPECT_EQ(rux_set_window_font(id_, spelling(1).c_str()), 1); /* known names still work */
    EXPECT_EQ(rux_set_window_font(id_, "6x13"), 0);
    EXPECT_NE(diag().find("max nr of fonts [40] exceeded:\nunable to load font \"6x13\"\n"),
              std::string::npos)
        << diag();
}

TEST_F(Text, ConsecutiveTextsContinueEachOther) {
    ASSERT_EQ(rux_setfont(3), 1);
    rux_color(7);
    rux_cmov2i(10, 30);
    rux_charstr("ab");
    EXPECT_EQ(find_window(id_)->xchar, 24.0f);
    rux_charstr("cd");
    EXPECT_EQ(find_window(id_)->xchar, 38.0f);
    const std::vector<unsigned long> both = pixels();
    rux_color(0);
    rux_clear();
    rux_color(7);
    rux_cmov2i(10, 30);
    rux_charstr("abcd");
    EXPECT_EQ(pixels(), both);
    EXPECT_GT(lit_count(), 20);
    /* the baseline is the row of the character position: nothing below
     * the descent, nothing above the ascent */
    const int baseline = kH - 1 - 30;
    for (int x = 0; x < kW; ++x) {
        EXPECT_EQ(at(x, baseline + 3), 0ul);
        EXPECT_EQ(at(x, baseline - 12), 0ul);
    }
    /* in world units of another scale the position moves by width / scale */
    rux_ortho2(0, 50, 0, 40);
    rux_cmov2(5, 5);
    rux_charstr("abcd");
    EXPECT_EQ(find_window(id_)->xchar, 19.0f);
}

/* A server whose font path holds no fonts: fonts not loaded yet cannot be
 * had, and the caller keeps its font. */
TEST_F(Text, FontThatCannotLoadIsReportedAndTheFontStays) {
    char dir[] = "/tmp/ruxtest-nofonts-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string fonts_dir = std::string(dir) + "/fonts.dir";
    FILE *f = std::fopen(fonts_dir.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("0\n", f);
    std::fclose(f);
    int count = 0;
    char **saved = XGetFontPath(probe(), &count);
    char *path[] = {dir};
    XSetFontPath(probe(), path, 1);
    XSync(probe(), False);

    ASSERT_EQ(rux_setfont(3), 1); /* loaded before: stays usable */
    ASSERT_EQ(apsRuxXFonts[6], nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(rux_setfont(6), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "unable to load font #6. Was trying:\n"
              "  -adobe-*-bold-r-*-*-10-*-*-*-*-60-*-*\n"
              "  -adobe-*-bold-*-*-*-10-*-*-*-*-60-*-*\n"
              "  -adobe-*-*-*-*-*-10-*-*-*-*-60-*-*\n");
    EXPECT_NE(diag().find("(routine rux_setfont):\ncan't find font #6 (\"\")!"), std::string::npos)
        << diag();
    EXPECT_EQ(giRuxCurrentFont, 3);

    XSetFontPath(probe(), saved, count);
    XFreeFontPath(saved);
    XSync(probe(), False);
    std::remove(fonts_dir.c_str());
    rmdir(dir);
}

TEST_F(Text, TextInPostScriptAndInOpenGLWindows) {
    FILE *ps = tmpfile();
    ASSERT_EQ(rux_connect_psfile_to_wdw(ps, id_), 1);
    rux_cmov2i(3, 4);
    rux_charstr("x");
    rux_disconnect_psfile();
    EXPECT_EQ(find_window(id_)->xchar, 0.0f); /* the window's position is left alone */
    EXPECT_EQ(lit_count(), 0);
    fclose(ps);

    const int gl = open_RGB_3D_window(300, 20, 60, 40, "gl text");
    ASSERT_GE(gl, 0);
    EXPECT_NE(giRuxOGLFontBase, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(initOGLRasterFont(12), 1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 60, 0, 40, -1, 1);
    glRasterPos2i(5, 10);
    rux_charstr("HH\xff");
    glFinish();
    unsigned char lum[60 * 40] = {};
    EXPECT_EQ(
        rux_read_GL_rectangle(rux_XDisplay(), rux_XWindow_of(gl), 60, 40, 0, 0, 59, 39, 1, lum),
        60 * 40);
    int lit = 0;
    for (unsigned char v : lum) lit += v > 128;
    EXPECT_GT(lit, 10);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    close_window(gl);
}

} // namespace
