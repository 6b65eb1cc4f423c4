/* The plot symbols of rux_mark under Xvfb and through the PostScript route. */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "plot_fixture.h"

namespace {

class Symbols : public ruxtest::PlotTest {};

TEST_F(Symbols, EachNumberDrawsOrNot) {
    const std::set<int> drawn = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 22, 23, 24, 28};
    for (int symbol = -1; symbol <= 30; ++symbol) {
        clear();
        rux_move2(3, 3);
        rux_mark(150, 100, 10, symbol, -1, nullptr);
        const bool lit = lit_count() > 0;
        EXPECT_EQ(lit, drawn.count(symbol) == 1) << "symbol " << symbol;
        if (drawn.count(symbol)) {
            EXPECT_EQ(rux::win::find_window(id_)->xcur, 150) << "symbol " << symbol;
        }
    }
    clear();
    rux_mark(NAN, 100, 10, 2, -1, nullptr);
    rux_mark(150, NAN, 10, 2, -1, nullptr);
    rux_mark(150, 100, NAN, 2, -1, nullptr);
    rux_mark(INFINITY, 100, 10, 28, -1, nullptr);
    rux_mark(5, 5, 10, 2, 0, nullptr); /* data coordinates without a scaling */
    EXPECT_EQ(lit_count(), 0);
}

TEST_F(Symbols, HistogramBarsStandOnTheBase) {
    scaling_info s{};
    set_scaling(0, 10, -5, 5, 0, kW, 0, kH, 0, 0, 0, 0, 2, 2, &s);
    set_scaling_yanchor(100, &s); /* the x axis row: data 0 */
    struct Case {
        float y;
        int lit_row, dark_rows[2]; /* rows in the bar's middle column */
    } cases[] = {
        {2.5f, 120, {90, 170}}, /* up from the base row 100 to 150.5 */
        {-2.5f, 80, {30, 110}}, /* down from 99 to 50.5              */
    };
    for (const Case &c : cases) {
        clear();
        rux_mark(5, c.y, 20, 10, 0, &s); /* x pixel 150.5, 20 wide */
        EXPECT_NE(at(150, c.lit_row), 0ul) << c.y;
        for (int row : c.dark_rows) EXPECT_EQ(at(150, row), 0ul) << c.y << " row " << row;
    }
    EXPECT_EQ(postscript([&] { rux_mark(5, 2.5f, 20, 9, 0, &s); }),
              "140.5 100 M\n140.5 150.5 L\n160.5 150.5 L\n160.5 100 L\n");
    clear();
    rux_mark(5, 0, 20, 10, 0, &s); /* at the base: nothing */
    EXPECT_EQ(lit_count(), 0);
}

TEST_F(Symbols, ErrorBarsAndTheHorizontalBarExactly) {
    struct Case {
        int symbol;
        const char *ps;
    } cases[] = {
        {11, "95 50 M\n105 50 L\n95 49 M\n95 51 L\n105 49 M\n105 51 L\n"},
        {12, "100 45 M\n100 55 L\n99 45 M\n101 45 L\n99 55 M\n101 55 L\n"},
        {1, "100 50 P\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(postscript([&] { rux_mark(100, 50, 5, c.symbol, -1, nullptr); }), c.ps)
            << c.symbol;
    /* 13: from the pixel of data 0 to the point, half a size high each way */
    scaling_info s{};
    set_scaling(0, 10, 0, 10, 0, 110, 0, 110, 5, 5, 5, 5, 2, 2, &s);
    clear();
    rux_mark(5, 5, 10, 13, 0, &s); /* data 0 at pixel 5.5, the point at 55.5 */
    EXPECT_NE(at(10, 55), 0ul);
    EXPECT_NE(at(50, 59), 0ul);
    EXPECT_EQ(at(60, 55), 0ul);
    EXPECT_EQ(at(30, 62), 0ul);
}

} // namespace
