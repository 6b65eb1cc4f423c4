/* The diagram PostScript writer: the exact texts of its primitives, grey
 * levels written only on a change, the dimension pass and a stream that is
 * not set. */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "circuit_windows/diagram_postscript.h"
#include "unit_fixture.h"

namespace {

class DiagramPostScript : public ruxtest::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        stream_ = open_memstream(&buffer_, &size_);
        ASSERT_NE(stream_, nullptr);
        fpPostScript = stream_;
        ps_color(0); /* the grey level starts known */
        take();
    }
    void TearDown() override {
        fpPostScript = nullptr;
        endFindPSDimensions();
        std::fclose(stream_);
        std::free(buffer_);
        UnitTest::TearDown();
    }
    /* What was written since the last call. */
    std::string take() {
        std::fflush(stream_);
        std::string out(buffer_ ? buffer_ + seen_ : "", size_ - seen_);
        seen_ = size_;
        return out;
    }
    FILE *stream_ = nullptr;
    char *buffer_ = nullptr;
    size_t size_ = 0, seen_ = 0;
};

TEST_F(DiagramPostScript, PrimitivesWriteTheirTexts) {
    struct Case {
        const char *name;
        void (*draw)();
        const char *text;
    };
    const std::vector<Case> cases = {
        {"move", [] { ps_move2i(3, -4); }, "3 -4 M\n"},
        {"text position", [] { ps_cmov2i(7, 8); }, "7 8 M\n"},
        {"line", [] { ps_draw2i(10, 20); }, "10 20 L\n"},
        {"filled rectangle", [] { ps_rectfi(1, 2, 30, 40); },
         "1 SLW S N 1 2 M 30 2 L 30 40 L 1 40 L F\n"},
        {"definitions", [] { ps_defs(); },
         "/M {moveto} bind def\n/L {lineto} bind def\n/F {closepath currentcolor fill} bind def\n"},
        {"text", [] { ps_charstr("plot_xy"); }, "(plot_xy) show\n"},
        /* a parenthesis in a title would end the string and break the file */
        {"text with parentheses", [] { ps_charstr("a(b)\\c"); }, "(a\\(b\\)\\\\c) show\n"},
    };
    for (const Case &c : cases) {
        c.draw();
        EXPECT_EQ(take(), c.text) << c.name;
    }
    /* the arrow's tip lies at the middle of the right edge, integer division */
    ps_arrowfi(0, 10, 3, 20, 8);
    const std::string arrow = take();
    EXPECT_NE(arrow.find("1 SLW S N\n10 3 M 20 5 L 10 8 L F\n"), std::string::npos) << arrow;
    /* relative moves and lines end in their own words, after the line width */
    ps_rmv2i(2, 3);
    ps_rdr2i(-4, 5);
    const std::string relative = take();
    EXPECT_NE(relative.find("2 3 move\n"), std::string::npos) << relative;
    EXPECT_EQ(relative.substr(relative.size() - 10), "-4 5 line\n");
    ps_circ2i(10, 20, 5); /* the window layer's circle, around (10, 20) */
    EXPECT_NE(take().find("10 20"), std::string::npos);
}

TEST_F(DiagramPostScript, GreyLevelIsWrittenOnlyWhenTheColourChanges) {
    ps_color(0);
    EXPECT_EQ(take(), ""); /* already black */
    ps_color(7);
    ps_color(7);
    EXPECT_EQ(take(), "0.250000 setgray\n");
    ps_color(0);
    ps_color(7);
    ps_color(0);
    EXPECT_EQ(take(), "0.000000 setgray\n0.250000 setgray\n0.000000 setgray\n");
    const std::vector<std::pair<int, std::string>> levels = {
        {16, "0.900000 setgray\n"}, {17, "0.200000 setgray\n"}, {12, "0.500000 setgray\n"},
        {15, "0.650000 setgray\n"}, {13, "1 setgray\n"},        {1, "0 setgray\n"},
        {3, "0 setgray\n"}, /* another colour of the same grey is written again */
    };
    for (const auto &[colour, text] : levels) {
        ps_color(colour);
        EXPECT_EQ(take(), text) << "colour " << colour;
    }
    /* a tile: fill, then the left and top rim, then the right and bottom rim */
    ps_color(0);
    take();
    ps_drawtile(0, 0, 80, 80, 12, 16, 17);
    EXPECT_NE(take().find("0.500000 setgray\n1 SLW S N 0 0 M 80 0 L 80 80 L 0 80 L F\n"
                          "0.900000 setgray\n0 0 M\n0 80 L\n80 80 L\n"
                          "0.200000 setgray\n80 80 M\n80 0 L\n0 0 L\n"),
              std::string::npos);
}

TEST_F(DiagramPostScript, DimensionPassCollectsTheBoxAndWritesNothing) {
    beginFindPSDimensions();
    EXPECT_EQ(giFindPSDimensions, 1);
    ps_rectfi(10, 20, 30, 40);
    ps_circ2i(0, 0, 5);
    ps_color(7);
    ps_charstr("text");
    vyr::ps_text("newpath\n");
    endFindPSDimensions();
    EXPECT_EQ(giFindPSDimensions, 0);
    EXPECT_EQ(take(), "");
    EXPECT_EQ(giPSXmin, -5);
    EXPECT_EQ(giPSYmin, -5);
    EXPECT_EQ(giPSXmax, 30);
    EXPECT_EQ(giPSYmax, 40);
    /* a new pass starts from the empty box */
    beginFindPSDimensions();
    ps_move2i(1, 2);
    ps_drawtile(3, 4, 5, 6, 12, 16, 17);
    endFindPSDimensions();
    EXPECT_EQ(giPSXmin, 1);
    EXPECT_EQ(giPSYmin, 2);
    EXPECT_EQ(giPSXmax, 5);
    EXPECT_EQ(giPSYmax, 6);
}

TEST_F(DiagramPostScript, WithoutAStreamNothingIsWrittenOrChanged) {
    fpPostScript = nullptr;
    ps_color(7); /* not remembered: the next black on a stream writes nothing */
    ps_rectfi(1, 2, 3, 4);
    ps_charstr("x");
    ps_defs();
    vyr::ps_text("S\n");
    fpPostScript = stream_;
    EXPECT_EQ(take(), "");
    ps_color(0);
    EXPECT_EQ(take(), "");
}

} // namespace
