/* The draw_mesh unit: format columns, mesh structures, the drawing modes through the PostScript route, symbols, arrows, inverting mode and redraws. */
#include "draw_units_fixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plot/draw_mesh_internal.h"

namespace {

using ruxtest::DrawUnitsTest;
using ruxtest::Segment;

// Gives the tests direct access to a unit's pins: input 0 holds the table and input 1 the grid and
// symbol settings. Input 2 is the control of a unit of fixed size, but the structure of a dynamic
// one, whose control moves to input 3.
class DrawMesh : public DrawUnitsTest {
protected:
    static rux::plot::MeshRecord *rec(unitptr u) { return rux::plot::draw_mesh_record(u); }
    /* A mesh unit with its grid defaults and symbol 0 (no marks). */
    unitptr mesh(int nx, int ny, int ncols, const char *format) {
        unitptr u = made(draw_mesh("target", nx, ny, ncols, format, ROOT));
        if (!u) return nullptr;
        // The grid runs from 0 to 2 in x and y, so a 3 x 3 mesh has a step of 1. Symbol 0 keeps
        // marks out of the counted strokes.
        const float defaults[7] = {0, 2, 0, 2, 1, 0, 6};
        for (int i = 0; i < 7; ++i) pin_of(u, 1, i) = defaults[i];
        return u;
    }
    // Fills the table row by row. A dynamic array is resized first and written through the pointer
    // that returns; a fixed one is not resized, so v must not hold more than nx * ny * ncols
    // values.
    static void table(unitptr u, const std::vector<float> &v) {
        if (rec(u)->dynamic) {
            auto *d = static_cast<float *>(rux_resize_dynarray_p(u->inp[0]->p[0], v.size()));
            std::copy(v.begin(), v.end(), d);
        } else {
            std::copy(v.begin(), v.end(), static_cast<float *>(get_adr(u->inp[0]->p[0])));
        }
    }
    // For dynamic units only, those made with nx = ny = 0, because only there is input 2 an array
    // that can be resized.
    static void structure(unitptr u, const std::vector<float> &v) {
        auto *d = static_cast<float *>(rux_resize_dynarray_p(u->inp[2]->p[0], v.size()));
        std::copy(v.begin(), v.end(), d);
    }
    /* The pixel place of a data point in the target. */
    static void pix(float x, float y, float *px, float *py) {
        // The result is a whole pixel, which is why the tests compare with a tolerance of 1.
        int ix = 0, iy = 0;
        dat_to_pix(x, y, &ix, &iy, data(target_now_)->scaling);
        *px = static_cast<float>(ix);
        *py = static_cast<float>(iy);
    }
    void SetUp() override {
        DrawUnitsTest::SetUp();
        // Has to follow the base class's SetUp, so that pix, being static, converts with the plot
        // of the current test.
        target_now_ = target_;
    }
    static inline unitptr target_now_ = nullptr;
};

TEST_F(DrawMesh, FormatColumnsAndTheDimensionCheck) {
    const struct {
        // The '*' takes the columns the others leave: of 6 columns x, y and c use 3, so three '#'
        // remain. Missing columns are filled with '#', a second x becomes '#', and without a mode
        // letter the mode is 'P'.
        int ncols;
        const char *format;
        const char *columns;
        char mode;
    } cases[] = {
        {4, "xy*c", "xy#c", 'P'}, {6, "xy*c", "xy###c", 'P'},  {2, "xyu", "xy", 'P'},
        {3, "xyxV", "xy#", 'V'},  {5, "x#m%aG", "x#m##", 'G'}, {3, "yL", "y##", 'L'},
        {2, "xyT", "xy", 'T'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        unitptr u = made(draw_mesh("target", 2, 2, c.ncols, c.format, ROOT));
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(rec(u)->columns, c.columns);
        EXPECT_EQ(rec(u)->draw_mode, c.mode);
        EXPECT_EQ(u->inp[0]->dim, -4 * c.ncols);
    }
    clear_diag();
    // A lone u that finds no column is dropped, as in "xyu" above, but u and v together are
    // refused when the table is too narrow.
    EXPECT_EQ(draw_mesh("target", 2, 2, 2, "xyuv", ROOT), nullptr);
    EXPECT_NE(diag().find("format would require dim=4"), std::string::npos) << diag();
    unitptr dynamic = made(draw_mesh("target", 0, 0, 3, "xy", ROOT));
    ASSERT_NE(dynamic, nullptr);
    ASSERT_EQ(dynamic->ninp, 4);
    EXPECT_TRUE(rux_is_dynarray_p(dynamic->inp[2]->p[0], 'f'));
    EXPECT_EQ(pin_of(dynamic, 1, 4), 1);
    EXPECT_EQ(pin_of(dynamic, 1, 5), 1);
    EXPECT_EQ(pin_of(dynamic, 1, 6), 10);
    EXPECT_EQ(pin_of(dynamic, 3, 0), 1);
    EXPECT_EQ(std::string(dynamic->name).rfind("draw_mesh", 0), 0u) << dynamic->name;
    // 0x10000 * 0x10000 is 2^32, which would be 0 in 32-bit arithmetic, so the size has to be
    // checked before it is used.
    EXPECT_EQ(draw_mesh("target", 0x10000, 0x10000, 8, "xy", ROOT), nullptr); /* too large */
}

TEST_F(DrawMesh, StructuresSplitTheTableIntoMeshes) {
    /* 'M': a mesh of nx x ny draws ny (nx - 1) + nx (ny - 1) lines */
    const struct {
        // Equal neighbours form one mesh: 3, 3, 2 is 3 x 2 and 2 x 1. The list is read as pairs
        // nx, ny if these use up the table exactly: 2 * 3 + 4 * 1 = 10 fits 10 points but not 11,
        // where the rows of 2, 3, 4 and 1 give 1 + 2 + 3 + 0 lines.
        std::vector<float> structure;
        int points;
        int lines;
        bool warns;
    } cases[] = {
        {{3, 3, 2}, 8, 7 + 1, false},     /* 3 x 2 and 2 x 1          */
        {{2, 3, 4, 1}, 10, 7 + 3, false}, /* compact: 2 x 3 and 4 x 1 */
        {{2, 3, 4, 1}, 11, 6, false},     /* not compact: rows of 2, 3, 4 and 1 */
        {{2, 2, 4, 4}, 8, 4, true},       /* 2 x 2, then 4 x 2 needs 8 of 4 left */
        {{0, -2, 2}, 2, 1, false},        /* runs of 0 or less are skipped */
        {{}, 6, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.points);
        unitptr u = mesh(0, 0, 2, "xyM");
        ASSERT_NE(u, nullptr);
        std::vector<float> t;
        for (int i = 0; i < c.points; ++i) {
            // The points lie on a grid four wide, so no two coincide and no line has zero length.
            t.push_back(static_cast<float>(i % 4) - 2);
            t.push_back(static_cast<float>(i / 4) - 2);
        }
        table(u, t);
        structure(u, c.structure);
        clear_diag();
        const std::vector<Segment> s = strokes([&] { exec_unit(u); });
        EXPECT_EQ(static_cast<int>(s.size()), c.lines);
        EXPECT_EQ(diag().find("provides not enough data") != std::string::npos, c.warns) << diag();
    }
}

TEST_F(DrawMesh, CompactMeshesStartAtTheirFirstRow) {
    unitptr u = mesh(0, 0, 2, "xyL");
    ASSERT_NE(u, nullptr);
    std::vector<float> t;
    for (int i = 0; i < 10; ++i) t.insert(t.end(), {static_cast<float>(i) * 0.4f - 2, 1.0f});
    table(u, t);
    structure(u, {2, 3, 4, 1});
    const std::vector<Segment> s = strokes([&] { exec_unit(u); });
    ASSERT_EQ(s.size(), 6u); /* 3 rows of one line, one row of three */
    float px = 0, py = 0;
    // The 2 x 3 mesh uses rows 0 to 5, so the second mesh starts at row 6, which is t[12] and
    // t[13] with two columns. The x values are 0.4 apart, so a wrong starting row would show.
    pix(t[12], t[13], &px, &py); /* row 6: the 4 x 1 mesh */
    EXPECT_NEAR(s[3].x0, px, 1);
    EXPECT_NEAR(s[3].y0, py, 1);
}

TEST_F(DrawMesh, EachModeOnAThreeByThreeMesh) {
    const struct {
        // Without x and y columns the points come from the grid. Rows and columns give 6 lines
        // each, M draws both, and G adds a diagonal in each of the 4 cells: 12 + 4 = 16. E draws
        // two bars per point.
        const char *format;
        int lines;
        int points;
    } cases[] = {
        {"uvP", 0, 9}, {"uvV", 9, 0},  {"uvD", 9, 0},  {"uvE", 18, 0}, {"uvL", 6, 0},
        {"uvT", 6, 0}, {"uvM", 12, 0}, {"uvG", 16, 0}, {"uvS", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        unitptr u = mesh(3, 3, 2, c.format);
        ASSERT_NE(u, nullptr);
        std::vector<float> t;
        for (int i = 0; i < 9; ++i) t.insert(t.end(), {0.5f, 0.25f});
        table(u, t);
        const std::string ps = postscript([&] { exec_unit(u); });
        EXPECT_EQ(static_cast<int>(ruxtest::postscript_segments(ps).size()), c.lines);
        size_t points = 0;
        for (size_t at = ps.find(" P\n"); at != std::string::npos; at = ps.find(" P\n", at + 1))
            ++points;
        EXPECT_EQ(static_cast<int>(points), c.points);
    }
}

TEST_F(DrawMesh, VectorsAndErrorBarsInPixels) {
    unitptr v = mesh(1, 1, 4, "xyuvV");
    unitptr d = mesh(1, 1, 4, "xyuvD");
    unitptr e = mesh(1, 1, 4, "xyuvE");
    for (unitptr u : {v, d, e}) {
        ASSERT_NE(u, nullptr);
        // The vector (2, 1) at the point (1, 1): V runs from there to (3, 2), D is centred on the
        // point with half on either side, and E reaches the full length both ways.
        table(u, {1, 1, 2, 1});
    }
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, ox = 0, oy = 0, ux = 0, uy = 0;
    pix(1, 1, &x0, &y0);
    pix(3, 2, &x1, &y1);
    pix(0, 0, &ox, &oy);
    pix(2, 1, &ux, &uy);
    // Lengths of the vector in pixels, taken from the origin, since u and v are differences and
    // not places.
    const float du = ux - ox, dv = uy - oy;
    std::vector<Segment> s = strokes([&] { exec_unit(v); });
    ASSERT_EQ(s.size(), 1u);
    EXPECT_NEAR(s[0].x0, x0, 1);
    EXPECT_NEAR(s[0].x1, x1, 1);
    EXPECT_NEAR(s[0].y1, y1, 1);
    s = strokes([&] { exec_unit(d); });
    ASSERT_EQ(s.size(), 1u);
    EXPECT_NEAR(s[0].x0, x0 - du / 2, 1);
    EXPECT_NEAR(s[0].y1, y0 + dv / 2, 1);
    s = strokes([&] { exec_unit(e); });
    // The horizontal bar comes first, then the vertical one.
    ASSERT_EQ(s.size(), 2u);
    EXPECT_NEAR(s[0].x0, x0 - du, 1);
    EXPECT_NEAR(s[0].x1, x0 + du, 1);
    EXPECT_NEAR(s[1].y0, y0 - dv, 1);
    EXPECT_NEAR(s[1].y1, y0 + dv, 1);
    /* arrows add their heads */
    unitptr a = mesh(1, 1, 4, "xyuv %12:1A V");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(rec(a)->arrow, 33);
    EXPECT_EQ(rec(a)->head_size, 12);
    table(a, {1, 1, 2, 1});
    EXPECT_GT(postscript([&] { exec_unit(a); }).size(), 0u);
}

TEST_F(DrawMesh, SymbolsModuloNine) {
    unitptr u = mesh(1, 1, 3, "xymL");
    ASSERT_NE(u, nullptr);
    pin_of(u, 1, 6) = 10;
    // 9 modulo 9 is symbol 0 and leaves no mark; 11 becomes symbol 2. A 1 x 1 mesh has no lines in
    // mode L, so lit pixels can come only from the symbol.
    table(u, {2, 2, 9});
    exec_unit(u);
    EXPECT_EQ(lit_data(1.5f, 1.5f, 2.5f, 2.5f), 0);
    table(u, {2, 2, 11}); /* a square of 10 pixels */
    exec_unit(u);
    int px = 0, py = 0;
    dat_to_pix(2, 2, &px, &py, data(target_)->scaling);
    // The right edge of the square lies 5 pixels from the centre; the dark middle checked next
    // shows that only the outline is drawn.
    EXPECT_GT(lit_in(target_, px + 4, py - 5, px + 6, py + 5), 0);
    EXPECT_EQ(lit_in(target_, px - 2, py - 2, px + 2, py + 2), 0);
}

TEST_F(DrawMesh, HexagonalGridShiftsAlternateRows) {
    unitptr u = mesh(3, 3, 1, "#G");
    ASSERT_NE(u, nullptr);
    const std::vector<Segment> s = strokes([&] { exec_unit(u); });
    // The lines along the rows come first, two to a row, so segments 0, 2 and 4 are where the
    // three rows start.
    ASSERT_EQ(s.size(), 16u);
    float a = 0, b = 0, c = 0, d = 0;
    pix(0.5f, 0, &a, &b); /* the first row starts half a step in */
    pix(0, 1, &c, &d);    /* the middle row does not */
    EXPECT_NEAR(s[0].x0, a, 1);
    EXPECT_NEAR(s[0].y0, b, 1);
    EXPECT_NEAR(s[2].x0, c, 1);
    EXPECT_NEAR(s[2].y0, d, 1);
    EXPECT_NEAR(s[4].x0, a, 1);
}

TEST_F(DrawMesh, RedrawAfterClearWaitsForTheNextExecution) {
    unitptr u = mesh(2, 2, 1, "#L");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(strokes([&] { exec_unit(u); }).size(), 2u);
    EXPECT_EQ(u->ctrl, ctrl_draw_mesh);
    EXPECT_EQ(strokes([&] { ctrl_unit(RUX_CTRL_REDRAW_OWN, u); }).size(), 2u);
    ctrl_unit(W_CLEAR, u);
    // The clear makes the unit forget that it has drawn, so a redraw stays empty until it is
    // executed again.
    EXPECT_EQ(strokes([&] { ctrl_unit(RUX_CTRL_REDRAW_OWN, u); }).size(), 0u);
    EXPECT_EQ(strokes([&] { exec_unit(u); }).size(), 2u);
    pin_of(u, 2, 0) = 0; /* control 0: nothing */
    EXPECT_EQ(strokes([&] { exec_unit(u); }).size(), 0u);
}

TEST_F(DrawMesh, InvertingErasesThePreviousTable) {
    unitptr u = mesh(1, 1, 3, "xym %I L");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(rec(u)->mode, 2);
    pin_of(u, 1, 6) = 10;
    table(u, {2, 2, 2});
    exec_unit(u);
    EXPECT_GT(lit_data(1.5f, 1.5f, 2.5f, 2.5f), 0);
    table(u, {-2, 2, 2});
    // The pins already hold the new table here, so erasing the mark at (2, 2) depends on what the
    // unit kept from its last run.
    exec_unit(u);
    EXPECT_EQ(lit_data(1.5f, 1.5f, 2.5f, 2.5f), 0);
    EXPECT_GT(lit_data(-2.5f, 1.5f, -1.5f, 2.5f), 0);
    /* the whole window drawn anew: our drawing comes back once */
    ctrl_unit(W_REDRAW, target_);
    EXPECT_GT(lit_data(-2.5f, 1.5f, -1.5f, 2.5f), 0);
    // With an unchanged table the old mark is erased and the same one drawn again, so it must
    // still be visible.
    exec_unit(u);
    EXPECT_GT(lit_data(-2.5f, 1.5f, -1.5f, 2.5f), 0);
}

} // namespace
