/* Per-unit window information without a display: option strings, the registry, the accessors of the active record and the colour numbering of the RGB-3D side. */
#include "diag_capture.h"

#include <cmath>
#include <string>

#include "windows/context/context_internal.h"

namespace {

// Exercises the window record layer through its shared state: a list of records headed by
// gpFirstWinfo, and one active record. Tests build a record with rux_make_winfo, or place one on
// the stack, make it active, and then read its fields or call functions that work on whatever
// record is active. Messages are collected by diag(), which lets a test require silence as well as
// a certain text. Since list and active pointer outlive a test body, teardown empties both.
class WindowInfo : public ruxtest::RuxTest {
protected:
    // The loop ends because rux_free_winfo0 takes each record off the list, so the front changes
    // with every pass. This also covers records that a failed assertion left behind.
    void TearDown() override {
        while (!rux::win::gpFirstWinfo.empty()) rux_free_winfo0(rux::win::gpFirstWinfo.front());
        rux_set_winfo(nullptr);
        RuxTest::TearDown();
    }
};

// Every row gets a new record, so no setting leaks from one format to the next. The letters column
// is a filter: "%4l" sets the hotspot to 4 with "msoFGal" but leaves 8 with "msoFGaC". Offsets are
// stored negated and scaled: 10:20 with scales 2:3 gives -10 * 2 = -20 and -20 * 3 = -60.
TEST_F(WindowInfo, OptionStringsSetScalesOffsetsFlagsColoursSymbolsAndHotspots) {
    struct Case {
        const char *format, *letters;
        float xscale, yscale, xoffset, yoffset;
        // draw_flags is 1 for G alone, 2 for F alone and 3 for both; options becomes 1 when "a" is
        // accepted.
        int draw_flags, options, colour, symbol, size, hotspot;
    } cases[] = {
        /* defaults: F and G both when neither is given */
        {"", "msoFGaC", 1, 1, 0, 0, 3, 0, 1, 1, 10, 8},
        /* scales below 1 become 1; the offsets use the final scales, in any order */
        {"%0.5:2s", "msoFGaC", 1, 2, 0, 0, 3, 0, 1, 1, 10, 8},
        {"%10:20o %2:3s", "msoFGaC", 2, 3, -20, -60, 3, 0, 1, 1, 10, 8},
        {"%2:3s %10:20o", "msoFGaC", 2, 3, -20, -60, 3, 0, 1, 1, 10, 8},
        /* "s" and "o" need exactly two values */
        {"%5s %1:2:3o", "msoFGaC", 1, 1, 0, 0, 3, 0, 1, 1, 10, 8},
        {"%G", "msoFGaC", 1, 1, 0, 0, 1, 0, 1, 1, 10, 8},
        {"%F", "msoFGaC", 1, 1, 0, 0, 2, 0, 1, 1, 10, 8},
        {"%a", "a", 1, 1, 0, 0, 3, 1, 1, 1, 10, 8},
        {"%C", "msoFGaC", 1, 1, 0, 0, 3, 0, 1, 1, 10, 8},
        {"%4.9C", "msoFGaC", 1, 1, 0, 0, 3, 0, 4, 1, 10, 8},
        /* "m": colour, symbol, size as given; a fourth value is ignored */
        {"%3:5m", "msoFGaC", 1, 1, 0, 0, 3, 0, 3, 5, 10, 8},
        {"%3:5:7:9m", "msoFGaC", 1, 1, 0, 0, 3, 0, 3, 5, 7, 8},
        {"%6m", "msoFGaC", 1, 1, 0, 0, 3, 0, 6, 1, 10, 8},
        /* "l" limits the hotspot to 0..8, only when asked for */
        {"%4l", "msoFGal", 1, 1, 0, 0, 3, 0, 1, 1, 10, 4},
        {"%12l", "msoFGal", 1, 1, 0, 0, 3, 0, 1, 1, 10, 8},
        {"%-3l", "msoFGal", 1, 1, 0, 0, 3, 0, 1, 1, 10, 0},
        {"%4l", "msoFGaC", 1, 1, 0, 0, 3, 0, 1, 1, 10, 8},
        /* letters not asked for and other characters are skipped */
        {"%a %2:2s x %% %Q", "s", 2, 2, 0, 0, 3, 0, 1, 1, 10, 8},
    };
    for (const Case &c : cases) {
        winfo *w = rux_make_winfo("plot", nullptr);
        ASSERT_EQ(rux_init_winfo(c.format, c.letters, w), w);
        EXPECT_EQ(rux_get_winfo(), w);
        EXPECT_FLOAT_EQ(w->xscale, c.xscale) << c.format;
        EXPECT_FLOAT_EQ(w->yscale, c.yscale) << c.format;
        EXPECT_FLOAT_EQ(w->xoffset, c.xoffset) << c.format;
        EXPECT_FLOAT_EQ(w->yoffset, c.yoffset) << c.format;
        EXPECT_EQ(w->draw_flags, c.draw_flags) << c.format;
        EXPECT_EQ(w->options, c.options) << c.format;
        EXPECT_EQ(w->colour, c.colour) << c.format;
        EXPECT_EQ(w->symbol, c.symbol) << c.format;
        EXPECT_EQ(w->size, c.size) << c.format;
        EXPECT_EQ(w->hotspot, c.hotspot) << c.format;
        EXPECT_EQ(w->xmode, 1);
        EXPECT_EQ(w->window, RUX_NO_WINDOW);
        rux_free_winfo(w);
    }
    // Wrong value counts, unknown letters and out-of-range hotspots are all passed over without a
    // message.
    EXPECT_EQ(diag(), "");
}

// Two records share one unit here. The lookup gives the newer one, and freeing it brings the older
// one back into view.
TEST_F(WindowInfo, RegistryFindsTheNewestRecordOfAUnitAndFreeingWithdrawsIt) {
    unitptr u = primitive_unit3(0, nullptr, 0, nullptr, ROOT);
    winfo *first = rux_make_winfo("a", u);
    winfo *second = rux_make_winfo("RUX:b", u);
    EXPECT_STREQ(second->title, "RUX:b");
    EXPECT_EQ(find_winfo_of(u), second);
    EXPECT_EQ(rux_get_winfo(), second);
    /* no window unit: nothing to detach from, and the window unit is not valid */
    EXPECT_EQ(rux_free_winfo(second), 0);
    // Freeing the active record leaves none active; the older record of the unit does not take its
    // place.
    EXPECT_EQ(rux_get_winfo(), nullptr);
    EXPECT_EQ(find_winfo_of(u), first);
    EXPECT_EQ(rux_free_winfo0(first), 0);
    EXPECT_EQ(find_winfo_of(u), nullptr);
    EXPECT_EQ(rux_free_winfo(nullptr), 1);
    EXPECT_EQ(rux_free_winfo0(nullptr), 1);
    // The unit goes last, after both records that were made for it.
    remove_unit(u);
}

TEST_F(WindowInfo, AccessorsWithoutAnActiveRecordReportAndGiveMinusOne) {
    rux_set_winfo(nullptr);
    struct Case {
        int (*get)(void);
        const char *name;
    } cases[] = {{rux_get_color, "rux_get_color"},
                 {rux_get_symbol, "rux_get_symbol"},
                 {rux_get_size, "rux_get_size"},
                 {rux_get_hotspot, "rux_get_hotspot"}};
    for (const Case &c : cases) {
        // Without this, a message from an earlier accessor would still be in the text being
        // searched.
        clear_diag();
        EXPECT_EQ(c.get(), -1) << c.name;
        EXPECT_NE(diag().find("(in \"" + std::string(c.name) + "\"): no graphics context active!\n"),
                  std::string::npos)
            << diag();
    }
    winfo *w = rux_make_winfo("plot", nullptr);
    rux_init_winfo("%2:7:12m %5l", "ml", w);
    EXPECT_EQ(rux_get_color(), 2);
    EXPECT_EQ(rux_get_symbol(), 7);
    EXPECT_EQ(rux_get_size(), 12);
    EXPECT_EQ(rux_get_hotspot(), 5);
    // The record was never given a window, so the query answers 0 rather than failing.
    EXPECT_EQ(rux_window_is_open(), 0);
}

// A mode of -1 marks a logarithmic axis and 1 a linear one. Pixels come from value (or its log10)
// * scale + offset, and the way back undoes this.
TEST_F(WindowInfo, TransformsOnLinearAndLogAxesRoundAndTruncateBothWays) {
    winfo w{};
    w.xscale = 100.0f;
    w.yscale = 1.0f;
    w.xmode = -1;
    w.ymode = 1;
    // The active record is now a local variable, so it has to be deactivated before this function
    // returns.
    rux_set_winfo(&w);
    int px = 0, py = 0;
    // x is log10(1000) * 100 = 300, and y is 2.5 * 1, a tie between 2 and 3.
    rux_dat_to_pix2i(1000.0f, 2.5f, &px, &py);
    EXPECT_EQ(px, 300);
    EXPECT_EQ(py, 2) << "ties go to the even neighbour";
    rux_dat_to_pix2i(1.0f, 3.5f, &px, &py);
    EXPECT_EQ(px, 0);
    EXPECT_EQ(py, 4);
    int x = 0, y = 0;
    rux_pix_to_dat2i(250, -7, &x, &y);
    EXPECT_EQ(x, 100) << "2.5 truncated to 2 before the power";
    EXPECT_EQ(y, -7);
    float fx = 0, fy = 0;
    // The float version keeps the fraction: 10 to the power 250 / 100 = 2.5 is about 316.23, where
    // the integer version gave 100.
    rux_pix_to_dat2f(250, 3, &fx, &fy);
    EXPECT_NEAR(fx, 316.2278f, 0.01f);
    EXPECT_FLOAT_EQ(fy, 3.0f);
    rux_pix_to_dat2f(250, 3, nullptr, &fy); /* either output may be left out */

    /* offsets and float pixels */
    w.xmode = w.ymode = 1;
    w.xscale = 2.0f;
    w.yscale = 3.0f;
    w.xoffset = -20.0f;
    w.yoffset = 5.0f;
    float fpx = 0, fpy = 0;
    // 10.25 * 2 - 20 = 0.5 and 1.5 * 3 + 5 = 9.5, with no rounding on the way.
    rux_dat_to_pix2f(10.25f, 1.5f, &fpx, &fpy);
    EXPECT_FLOAT_EQ(fpx, 0.5f);
    EXPECT_FLOAT_EQ(fpy, 9.5f);
    rux_pix_to_dat2i(-1, 0, &x, &y);
    EXPECT_EQ(x, 9) << "(-1 + 20) / 2 = 9.5 truncated";
    EXPECT_EQ(y, -1) << "(0 - 5) / 3 truncated toward zero";

    /* a log axis meets zero: the pixel is limited, never undefined */
    w.xmode = -1;
    rux_dat_to_pix2i(0.0f, 0.0f, &px, &py);
    EXPECT_EQ(px, -2147483647);
    EXPECT_EQ(diag(), "");

    rux_set_winfo(nullptr);
    // 77 is a marker: with no active record the outputs must keep what the caller had in them.
    px = 77;
    rux_dat_to_pix2i(1.0f, 1.0f, &px, &py);
    EXPECT_EQ(px, 77);
    EXPECT_NE(diag().find("(in \"rux_dat_to_pix2i\"): no graphics context active!"), std::string::npos);
}

// Numbers 0 to 9 are permuted, for instance 0 to 8, 2 to 1 and 9 to 0, while negative numbers and
// those from 10 up pass unchanged.
TEST_F(WindowInfo, PlotColourNumbersAndColourIndicesMapBothWays) {
    const int plot[] = {-6, -5, -4, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 40};
    const int index[] = {-6, -5, -4, -1, 8, 9, 1, 2, 4, 3, 5, 6, 7, 0, 10, 40};
    // The length of plot bounds both arrays, so a new pair needs an entry at the same position in
    // each.
    for (size_t i = 0; i < std::size(plot); ++i) {
        EXPECT_EQ(rux_to_gl_color(plot[i]), index[i]) << plot[i];
        EXPECT_EQ(gl_to_rux_color(index[i]), plot[i]) << index[i];
    }
}

} // namespace
