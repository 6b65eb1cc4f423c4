/* Notes drawn into the circuit window on the test's own Xvfb, read back by
 * pixel, and written into the diagram PostScript stream: signs, frames,
 * highlight and selection colours, the command arrow and the text lines. */
#include "windows/drawing_fixture.h" /* GoogleTest before Xlib */

#include <cstdio>
#include <cstring>
#include <string>

#include "notes/annotation_drawing.h"
#include "circuit_windows/diagram_postscript.h"
#include "editor.h"
#include "icons/icons.h"

namespace {

constexpr int kW = 400, kH = 300;

// Each test appends notes to r_, runs unit_ and then reads back window pixels or the PostScript
// stream. The circuit row is filled in by hand, with root_ as its icon and the test window as its
// window.
class AnnotationDrawing : public ruxtest::DrawingWindowTest<kW, kH> {
protected:
    void SetUp() override {
        DrawingWindowTest::SetUp();
        saved_ = gasIconWdw[VYR_CIRCUIT_ROW];
        // At scale 1 one world unit is one pixel, which world() and count() rely on.
        gfVyrXScale = gfVyrYScale = 1.0f;
        guIconRoot = void_unit(0, 0, ROOT);
        root_ = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), guIconRoot);
        VyrIconWdw_ &row = gasIconWdw[VYR_CIRCUIT_ROW];
        row.index = VYR_CIRCUIT_ROW;
        row.window = id_;
        row.visible = 1;
        row.width = kW;
        row.height = kH;
        row.icon = root_;
        unit_ = annotation_unit(root_);
        r_ = VyrNoteRecordOf(unit_);
    }
    void TearDown() override {
        // The row is put back before the tree goes, so that it does not keep pointing at the
        // removed root_.
        gasIconWdw[VYR_CIRCUIT_ROW] = saved_;
        remove_unit(guIconRoot);
        guIconRoot = nullptr;
        DrawingWindowTest::TearDown();
    }
    // Finds the pixel value of a colour index by painting a patch in the top right corner and
    // reading it back: y 297 from the bottom is row 2 from the top. It overwrites that corner and
    // changes the current colour, so call it after drawing and keep notes away from there.
    unsigned long colour_of(int index) {
        rux_color(index);
        rux_rectfi(kW - 6, kH - 6, kW - 1, kH - 1);
        return at(kW - 3, 2);
    }
    // World y counts up from the bottom edge and pixel rows count down from the top: y 200 is row
    // 99.
    unsigned long world(float x, float y) {
        return at(static_cast<int>(x), kH - 1 - static_cast<int>(y));
    }
    /* Pixels of a colour in the world box [x0, x1) by [y0, y1). */
    int count(unsigned long colour, float x0, float y0, float x1, float y1) {
        // One snapshot serves the whole count. The box leaves out its right and top edges, which
        // is why callers pass b[3] + 1 to take in the top row; parts outside the window are
        // skipped.
        const std::vector<unsigned long> all = pixels();
        int n = 0;
        for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
            for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x)
                if (x >= 0 && x < kW && y >= 0 && y < kH &&
                    all[static_cast<size_t>((kH - 1 - y) * kW + x)] == colour)
                    ++n;
        return n;
    }
    void clear_and_draw() {
        rux_color(13);
        rux_clear();
        exec_unit(unit_);
    }
    /* Everything exec writes into a tmpfile() stream. */
    std::string mirrored() {
        // While fpPostScript is set, running the unit writes its drawing there as PostScript. It
        // is set back to null below, so that later runs do not write to the closed stream.
        fpPostScript = std::tmpfile();
        exec_unit(unit_);
        std::string out;
        std::rewind(fpPostScript);
        // An int holds EOF apart from every byte value, which a char could not.
        for (int c; (c = std::fgetc(fpPostScript)) != EOF;) out += static_cast<char>(c);
        std::fclose(fpPostScript);
        fpPostScript = nullptr;
        return out;
    }
    // Fills b with left, bottom, right and top. With frame 0 this is the box of the text; frame 1
    // asks for the larger extent that the dimension test compares with the PostScript bounds.
    void box(int i, float b[4], int frame = 0) {
        getAnnoteFrameOrBoundingBox(frame, &b[0], &b[1], &b[2], &b[3], nullptr, i, r_, nullptr);
    }

    VyrIconWdw_ saved_{};
    unitptr root_ = nullptr, unit_ = nullptr;
    VyrNoteRecord_ *r_ = nullptr;
};

TEST_F(AnnotationDrawing, SignsFollowBulletLocationAndState) {
    /* right of a bullet, stroke right; a selected point below, stroke down;
     * a highlighted bullet left of the anchor, stroke left */
    VyrAppendAnnotation(r_, 40, 200, VYR_NOTE_BULLET, "ab", "");
    VyrAppendAnnotation(r_, 160, 200, 0x04 | VYR_NOTE_SELECTED, "cd", "");
    VyrAppendAnnotation(r_, 330, 200, 0x02 | VYR_NOTE_BULLET | VYR_NOTE_HIGHLIGHTED, "ef", "");
    clear_and_draw();
    // Read only after the drawing, because clear_and_draw would wipe the patches and each call
    // paints over the last one.
    const unsigned long bg = colour_of(13), black = colour_of(0), sel = colour_of(7), lit = colour_of(3);
    EXPECT_EQ(world(40, 200), black);
    EXPECT_EQ(world(43, 200), black);     /* inside the radius-4 bullet */
    // 0.9 of 16 is 14.4, so 13 units out is still on the stroke but well outside the bullet.
    EXPECT_EQ(world(40 + 13, 200), black); /* the stroke: 0.9 of 16 */
    EXPECT_EQ(world(40, 200 - 8), bg);
    EXPECT_EQ(world(160, 200 - 13), sel);
    EXPECT_EQ(world(163, 200), bg);       /* a point, not a bullet */
    EXPECT_EQ(world(330 - 13, 200), lit);
    // The stroke runs left here, so a lit pixel to the right of the anchor can only come from the
    // bullet.
    EXPECT_EQ(world(330 + 3, 200), lit);
    float b[4];
    box(0, b);
    EXPECT_GT(count(black, b[0], b[1], b[2], b[3] + 1), 0);
    // The strip just right of the box holds no black, so the text does not run past the width the
    // box gives.
    EXPECT_EQ(count(black, b[2] + 2, b[1], b[2] + 40, b[3] + 1), 0);
    box(1, b);
    EXPECT_GT(count(sel, b[0], b[1], b[2], b[3] + 1), 0);
}

TEST_F(AnnotationDrawing, FramesTilesArrowsAndLines) {
    VyrAppendAnnotation(r_, 40, 250, VYR_NOTE_FRAMED, "framed", "");
    VyrAppendAnnotation(r_, 200, 250, VYR_NOTE_FRAMED | VYR_NOTE_HIGHLIGHTED, "lit", "");
    VyrAppendAnnotation(r_, 40, 150, VYR_NOTE_FRAMED | VYR_NOTE_COMMAND, "@COMMAND demo", "RUN 10\n");
    VyrAppendAnnotation(r_, 40, 60, 0, "one\ntwo", "");
    clear_and_draw();
    const unsigned long black = colour_of(0), tile = colour_of(15), tile_lit = colour_of(19);
    float b[4];
    box(0, b);
    // The tile reaches 16 units left of the text box, 4 right and 4 below, so both points lie on
    // the tile but outside the text.
    EXPECT_EQ(world(b[0] - 10, b[1]), tile);
    EXPECT_EQ(world(b[2] + 2, b[1]), tile);
    box(1, b);
    EXPECT_EQ(world(b[0] - 10, b[1]), tile_lit);
    /* the command note shows " demo" with an arrow right of its anchor */
    box(2, b);
    // The arrow is 0.6 of the text height and centred on the anchor's y: just below the centre is
    // black, and 3 units past its lower half the tile shows again.
    const float h = 0.6f * (b[3] - b[1]);
    EXPECT_EQ(world(40 + 2, 150 - 1), black);
    EXPECT_EQ(world(40 + 2, 150 - 1 - h / 2 - 3), tile);
    // "@COMMAND demo" has 13 characters; without the 8 of "@COMMAND" five remain, each one font
    // width wide.
    EXPECT_FLOAT_EQ(b[2] - b[0], 5 * gfRuxCurrentFontDx);
    EXPECT_GT(count(black, b[0], b[1], b[2], b[3]), 0);
    /* the second line lies one font height below the first */
    box(3, b);
    const float fh = gfRuxCurrentFontDy;
    EXPECT_GT(count(black, b[0], b[1], b[2], b[3]), 0);
    EXPECT_GT(count(black, b[0], b[1] - fh, b[2], b[1]), 0);
    // Starts below the second line and goes down two more font heights: two lines of text must not
    // leave ink where a third would be.
    EXPECT_EQ(count(black, b[0], b[1] - 3 * fh, b[2], b[1] - fh - 1), 0);
}

TEST_F(AnnotationDrawing, PostScriptWritesFigureThenTextThenStroke) {
    VyrAppendAnnotation(r_, 100, 100, VYR_NOTE_BULLET, "a)b\\", "");
    const std::string ps = mirrored();
    ASSERT_EQ(ps.rfind("newpath\n", 0), 0u) << ps;
    const size_t move = ps.find("100 100 M\n");
    const size_t stroke = ps.find("100 100 M\n114 100 L\n");
    // A closing parenthesis or a backslash inside a PostScript string needs a backslash before it,
    // or the string would end early or lose a character.
    const size_t text = ps.find("(a\\)b\\\\) show\n");
    EXPECT_NE(move, std::string::npos) << ps;
    EXPECT_NE(stroke, std::string::npos) << ps;
    ASSERT_NE(text, std::string::npos) << ps;
    EXPECT_LT(stroke, text);
    EXPECT_EQ(ps.substr(ps.size() - 2), "S\n");
    // The search starts at 1 to pass over the opening "newpath": the whole note is a single path
    // setup.
    EXPECT_EQ(ps.find("newpath", 1), std::string::npos);

    /* a framed note writes its tile before its text */
    VyrRemoveAnnotation(0, r_);
    // With the bullet note removed, this one takes index 0, which box(0) below asks for.
    VyrAppendAnnotation(r_, 100, 100, VYR_NOTE_FRAMED, "t", "");
    const std::string framed = mirrored();
    float b[4];
    box(0, b);
    char tile[96];
    // The start of the tile's outline, its bottom edge, worked out from the text box with the
    // margins 16, 4 and 4 and cut to whole numbers as in the stream.
    std::snprintf(tile, sizeof tile, "1 SLW S N %d %d M %d %d L", static_cast<int>(b[0] - 16),
                  static_cast<int>(b[1] - 4), static_cast<int>(b[2] + 4), static_cast<int>(b[1] - 4));
    const size_t at_tile = framed.find(tile);
    EXPECT_NE(at_tile, std::string::npos) << framed;
    EXPECT_LT(at_tile, framed.find("(t) show"));
}

TEST_F(AnnotationDrawing, DimensionPassWidensBoxAndWritesNothing) {
    VyrAppendAnnotation(r_, 100, 100, 0x04, "abc\nde", "");
    float f[4];
    box(0, f, 1);
    // An open stream is needed to show that it stays empty; its position is still 0 after the run.
    fpPostScript = std::tmpfile();
    // Between the begin and end calls, running the unit only widens the giPS bounds. With a single
    // note the result is exactly that note's frame.
    beginFindPSDimensions();
    exec_unit(unit_);
    endFindPSDimensions();
    EXPECT_EQ(std::ftell(fpPostScript), 0L);
    std::fclose(fpPostScript);
    fpPostScript = nullptr;
    EXPECT_EQ(giPSXmin, static_cast<int>(f[0]));
    EXPECT_EQ(giPSYmin, static_cast<int>(f[1]));
    EXPECT_EQ(giPSXmax, static_cast<int>(f[2]));
    EXPECT_EQ(giPSYmax, static_cast<int>(f[3]));
}

} // namespace
