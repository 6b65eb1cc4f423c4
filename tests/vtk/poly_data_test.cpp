/* Tests of poly data: points from chosen components, the refusals that leave points and glyphs alone, colour bytes, lookup values and cells. */
#include <gtest/gtest.h>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkUnsignedCharArray.h>

#include <cmath>
#include <vector>

#include "actors.h"
#include "poly_data.h"

namespace {

TEST(PolyData, ThreeComponentsPlaceThePoints) {
    std::vector<float> table = {1, 2, 3, -4, 5.5f, 6, 0, 0, -9};
    CPolyData pd;
    pd.SetData(table.data(), 3, 3, false);
    // No axis has been set, so this also checks that x, y and z default to columns 0, 1 and 2.
    ASSERT_EQ(pd.UpdatePoints(), 1);
    ASSERT_EQ(pd.polyData->GetNumberOfPoints(), 3);
    for (int i = 0; i < 3; ++i) {
        double p[3];
        pd.polyData->GetPoint(i, p);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k], table[static_cast<size_t>(3 * i + k)]);
    }
}

/* An unset position component, one past the row (read nothing outside the
 * table) and an empty table all refuse, and the glyphs are not told. */
TEST(PolyData, RefusedPointUpdatesLeavePointsAndGlyphsAlone) {
    struct Case {
        int x, z, npoints;
    } cases[] = {{-1, 2, 2}, {0, 7, 2}, {0, 2, 0}};
    // In order: x unset, z at column 7 of 3, and a table of no rows. The glyphs are attached
    // before the data, so an update passed on to them would show in glyphCount or cellTable.
    for (const Case &c : cases) {
        std::vector<float> table = {1, 2, 3, 4, 5, 6};
        CPolyData pd;
        CGlyphs glyphs;
        glyphs.SetPolyData(&pd);
        pd.SetData(table.data(), 3, c.npoints, false);
        pd.xcomp = c.x;
        pd.zcomp = c.z;
        EXPECT_EQ(pd.UpdatePoints(), 0) << c.x << " " << c.z;
        EXPECT_EQ(pd.polyData->GetPoints(), nullptr);
        EXPECT_EQ(glyphs.glyphCount, 0);
        EXPECT_EQ(glyphs.cellTable, nullptr);
    }
}

TEST(PolyData, ColourBytesSpanEachComponentsOwnRange) {
    /* rows: constant, all negative, plain */
    std::vector<float> table = {5, -10, 0, 5, -6, 1, 5, -2, 2};
    CPolyData pd;
    pd.SetData(table.data(), 3, 3, false);
    // A negative lookup component makes the colours come from rcomp, gcomp and bcomp.
    pd.lookupComp = -1;
    pd.rcomp = 0;
    pd.gcomp = 1;
    pd.bcomp = 9; /* not in the table: as unset */
    ASSERT_EQ(pd.UpdateColors(), 1);
    ASSERT_EQ(pd.colors->GetNumberOfTuples(), 3);
    // Column 1 runs from -10 to -2, so -6 gives 4 / 8 * 255 = 127.5, cut to 127. The constant
    // column has no span and gives 0, as does the component outside the table.
    const int want[3][3] = {{0, 0, 0}, {0, 127, 0}, {0, 255, 0}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(pd.colors->GetComponent(i, c), want[i][c]) << i << " " << c;

    float range[2], scale = -1, offset = -1;
    pd.GetDataRange(0, range, scale, offset); /* no span: no division by it */
    EXPECT_EQ(range[0], 5.0f);
    EXPECT_EQ(range[1], 5.0f);
    EXPECT_EQ(scale, 0.0f);
    pd.GetDataRange(1, range, scale, offset);
    // A byte is value * scale - offset: for -10 to -2 the scale is 255 / 8 = 31.875 and the offset
    // -318.75, so -2 gives -63.75 + 318.75 = 255.
    EXPECT_FLOAT_EQ(-2 * scale - offset, 255.0f);
    EXPECT_FLOAT_EQ(-10 * scale - offset, 0.0f);
}

TEST(PolyData, LookupValuesComeFromTheLookupComponent) {
    std::vector<float> table = {1, 2, 3, 4, 5, 6};
    CPolyData pd;
    pd.SetData(table.data(), 3, 2, false);
    pd.lookupComp = 1;
    pd.UpdateColors();
    EXPECT_EQ(pd.lookupScalars->GetValue(0), 2.0f);
    EXPECT_EQ(pd.lookupScalars->GetValue(1), 5.0f);
    pd.lookupComp = 3; /* past the row */
    pd.UpdateColors();
    // Reading on past row 0 would give 4, the start of row 1; zero shows that this did not happen.
    EXPECT_EQ(pd.lookupScalars->GetValue(0), 0.0f);
    EXPECT_EQ(pd.lookupScalars->GetValue(1), 0.0f);
}

TEST(PolyData, CellsOverBadPointsAreDroppedAndSurviveTheSamePointCount) {
    std::vector<float> table = {0, 0, 0, 1, NAN, 0, 1, 1, 0, 0, 1, 0};
    CPolyData pd;
    pd.SetData(table.data(), 3, 4, false);
    pd.UpdatePoints();
    // Point 1 has the NaN, and four points allow ids 0 to 3, so each of the last three triangles
    // has one bad corner.
    int good[3] = {0, 2, 3}, nan_y[3] = {0, 1, 2}, outside[3] = {0, 2, 4}, negative[3] = {-1, 2, 3};
    pd.AddCell(5, 3, good);
    pd.AddCell(5, 3, nan_y);
    pd.AddCell(5, 3, outside);
    pd.AddCell(5, 3, negative);
    ASSERT_EQ(pd.polyData->GetNumberOfCells(), 1);
    int n = 0;
    int *ids = pd.GetCellPointIds(0, n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[2], 3);
    // The id array belongs to the caller, who must release it with delete[].
    delete[] ids;
    EXPECT_EQ(pd.GetCellPointIds(5, n), nullptr);
    EXPECT_EQ(n, 0);

    // With four points again, the ids 0, 2 and 3 still hold and the cell stays. With three points,
    // id 3 would name no point, so the cells go.
    pd.SetData(table.data(), 3, 4, false);
    EXPECT_EQ(pd.polyData->GetNumberOfCells(), 1);
    pd.SetData(table.data(), 3, 3, false);
    EXPECT_EQ(pd.polyData->GetNumberOfCells(), 0);
    EXPECT_EQ(pd.points->GetNumberOfPoints(), 3);
}

} // namespace
