/* Tests of the poly data unit: its method tree, Set:Data and the array it reads again on every update, axes and colour components, bounds and points. */
#include "scene_unit_fixture.h" /* GoogleTest before Xlib */

#include <vtkFloatArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkUnsignedCharArray.h>

#include "poly_data.h"

namespace {

using ruxtest::fields_of;
using ruxtest::SceneUnitTest;

class PolyDataUnit : public SceneUnitTest {
protected:
    // The cast is unchecked, so u must be a poly data unit or one of its methods, which share the
    // same object.
    static CPolyData *object(unitptr u) { return static_cast<CPolyData *>(vtk_unit_object(u)); }
};

TEST_F(PolyDataUnit, EveryMethodLiesOnItsPathWithItsPins) {
    unitptr p = keep(polydata(ROOT));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(rux_is_polydata_unit(p));
    EXPECT_FALSE(rux_is_glyphs_unit(p));
    // rfind with position 0 matches at the start alone, so this tests a prefix; what follows it is
    // left open.
    EXPECT_EQ(std::string(p->name).rfind("PolyData#", 0), 0u) << p->name;
    EXPECT_NE(p->flags & UNIT_EXPORTS_METHODS, 0u);
    // In the field texts, inputs stand before the arrow and outputs after it: "s3" is a scalar
    // field of three pins, "<F" a dynamic array of F.
    struct Case {
        const char *path;
        int (*exec)(unitptr);
        const char *fields;
    } cases[] = {
        {"Update:Points", exec_PolyDataUpdatePoints, "->"},
        {"Update:Colors", exec_PolyDataUpdateColors, "->"},
        {"Set:Data", exec_PolyDataSetData, "<F s1 ->"},
        {"Set:Axes", exec_PolyDataSetAxes, "s3 ->"},
        {"Set:CompLUT", exec_PolyDataSetCompLUT, "s1 ->"},
        {"Set:CompsRGB", exec_PolyDataSetCompsRGB, "s3 ->"},
        {"Get:Bounds", exec_PolyDataGetBounds, "-> s6"},
        {"Get:Point", exec_PolyDataGetPoint, "s1 -> s3"},
        {"Reset", exec_PolyDataReset, "->"},
    };
    for (const Case &c : cases) {
        unitptr m = method(p, c.path);
        // method() has already reported the missing path, so the loop goes on to check the other
        // ones.
        if (!m) continue;
        EXPECT_EQ(m->exec, c.exec) << c.path;
        EXPECT_EQ(fields_of(m), c.fields) << c.path;
        EXPECT_EQ(vtk_unit_object(m), vtk_unit_object(p)) << c.path;
    }
    // The second input of Set:Data is the number of components in a row, 3 unless it is set.
    EXPECT_FLOAT_EQ(in(method(p, "Set:Data"), 1), 3.0f);
    /* Running the container runs none of its methods. */
    EXPECT_EQ(exec_unit(p), 0);
    EXPECT_EQ(object(p)->npoints, 0);
}

TEST_F(PolyDataUnit, SetDataMakesWholeRowsAndACountOfZeroDoesNothing) {
    std::vector<float> ten(10);
    for (int k = 0; k < 10; ++k) ten[static_cast<size_t>(k)] = static_cast<float>(k);
    // Ten elements in rows of three make 10 / 3 = 3 whole rows.
    unitptr p = poly_data("PD", ten);
    ASSERT_NE(p, nullptr);
    CPolyData *pd = object(p);
    EXPECT_EQ(pd->npoints, 3);
    EXPECT_EQ(pd->ncomp, 3);
    EXPECT_TRUE(pd->ownsData); /* a copy of the rows, not the pin's array */
    EXPECT_NE(pd->data,
              static_cast<const dynarray_t *>(get_adr(method(p, "Set:Data")->inp[0]->p[0]))->data);
    ASSERT_EQ(pd->points->GetNumberOfPoints(), 3);
    double q[3];
    // The last point is row 2, elements 6, 7 and 8.
    pd->points->GetPoint(2, q);
    EXPECT_DOUBLE_EQ(q[0], 6.0); /* the tenth element is not used */
    EXPECT_DOUBLE_EQ(q[2], 8.0);

    unitptr set = method(p, "Set:Data");
    fill(set, 0, std::vector<float>{1, 2});
    // No row can be formed with zero components, so the call succeeds and the earlier three rows
    // stay.
    in(set, 1) = 0;
    EXPECT_EQ(exec_unit(set), 0);
    EXPECT_EQ(pd->npoints, 3);
    EXPECT_EQ(pd->ncomp, 3);
}

/* A method unit lends its own fields to Set:Data for the call: the points
 * it gave stay until the next Set:Data, through later updates. */
TEST_F(PolyDataUnit, PointsGivenThroughAMethodUnitStayAfterTheCall) {
    // The poly data's own array starts empty, so the points seen below can come from m alone.
    unitptr p = poly_data("PD", {});
    ASSERT_NE(p, nullptr);
    // No fields are passed here; m takes the array and count inputs from the method it is bound to
    // by path.
    unitptr m = keep(use_method("PD:Set:Data", 0, nullptr, 0, nullptr, "", ROOT));
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(rux_method_is_bound(m)) << diag();
    fill(m, 0, std::vector<float>{1, 2, 3, 4, 5, 6});
    in(m, 1) = 3;
    EXPECT_EQ(exec_unit(m), 0);
    CPolyData *pd = object(p);
    ASSERT_EQ(pd->npoints, 2);
    // An update normally reads the poly data's own array again. That array is empty, so doing it
    // here would drop the count from 2 to 0.
    for (const char *update : {"Update:Points", "Update:Colors", "Update:Points"}) {
        run(p, update);
        EXPECT_EQ(pd->npoints, 2) << update;
        ASSERT_EQ(pd->points->GetNumberOfPoints(), 2) << update;
    }
    double q[3];
    pd->points->GetPoint(1, q);
    EXPECT_DOUBLE_EQ(q[2], 6.0);
    /* the poly data's own Set:Data takes over again */
    unitptr set = method(p, "Set:Data");
    fill(set, 0, std::vector<float>{7, 8, 9});
    in(set, 1) = 3;
    EXPECT_EQ(exec_unit(set), 0);
    run(p, "Update:Points");
    EXPECT_EQ(pd->npoints, 1);
}

TEST_F(PolyDataUnit, GetPointAndBoundsLeaveTheirOutputsWithoutAPointOrData) {
    unitptr empty = keep(polydata(ROOT));
    ASSERT_NE(empty, nullptr);
    unitptr bounds = method(empty, "Get:Bounds");
    // The outputs are filled with a marker first, so that untouched pins can be told from written
    // ones.
    for (int k = 0; k < 6; ++k) out(bounds, 0, k) = 42;
    EXPECT_EQ(exec_unit(bounds), 0);
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(out(bounds, 0, k), 42.0f) << k;

    unitptr p = poly_data("PD", {0, 1, 2, -3, 4, 5});
    unitptr point = method(p, "Get:Point");
    // Two points allow index 0 and 1: -1 is below, 2 is one past, and 1e30 does not fit an int, so
    // the range has to be checked before the conversion.
    for (float index : {-1.0f, 2.0f, 1e30f}) {
        for (int k = 0; k < 3; ++k) out(point, 0, k) = 7;
        in(point, 0) = index;
        EXPECT_EQ(exec_unit(point), 0);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(out(point, 0, k), 7.0f) << index;
    }
    run(p, "Get:Point", {{1}});
    EXPECT_FLOAT_EQ(out(point, 0, 0), -3.0f);
    EXPECT_FLOAT_EQ(out(point, 0, 2), 5.0f);
    unitptr b = method(p, "Get:Bounds");
    EXPECT_EQ(exec_unit(b), 0);
    // The order is min and max of x, then of y, then of z, over the points (0, 1, 2) and (-3, 4,
    // 5).
    const float want[6] = {-3, 0, 1, 4, 2, 5};
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(out(b, 0, k), want[k]) << k;
}

/* The writer replaces its array (a reallocation frees the old block): the
 * next update reads the new one, which ASan would catch otherwise. */
TEST_F(PolyDataUnit, AnArrayItsWriterGrewIsReadAgainAtTheNextUpdate) {
    unitptr p = keep(polydata(ROOT));
    ASSERT_NE(p, nullptr);
    unitptr writer = keep(primitive_unit(RUX_OUT, RUX_SPECIAL, "F", RUX_HOST, ROOT));
    ASSERT_NE(writer, nullptr);
    unitptr set = method(p, "Set:Data");
    // After the join the input reads the writer's array, so a resize through the writer is what
    // Set:Data meets next.
    ASSERT_EQ(join_pq(set->inp[0]->p[0], writer->out[0]->p[0]), 1) << diag();
    auto put = [&](int n) {
        auto *d = static_cast<float *>(rux_resize(writer, 0, 0, n));
        // A size of zero may give a null pointer. A failed assertion leaves this lambda, not the
        // test.
        ASSERT_TRUE(d || n == 0);
        for (int k = 0; k < n; ++k) d[k] = static_cast<float>(k);
    };
    put(9);
    EXPECT_EQ(exec_unit(set), 0);
    CPolyData *pd = object(p);
    EXPECT_EQ(pd->npoints, 3);
    put(12);
    // Set:Data is not run again here: the update itself takes in the twelve elements as four rows.
    run(p, "Update:Points");
    EXPECT_EQ(pd->npoints, 4);
    ASSERT_EQ(pd->points->GetNumberOfPoints(), 4);
    double q[3];
    // Row 3 begins at element 9, which exists only in the grown array.
    pd->points->GetPoint(3, q);
    EXPECT_DOUBLE_EQ(q[0], 9.0);
    put(3);
    // Reading the bounds fetches the array again too: what is left is the single point (0, 1, 2),
    // so the largest x is 0.
    run(p, "Get:Bounds");
    EXPECT_EQ(pd->npoints, 1);
    EXPECT_FLOAT_EQ(out(method(p, "Get:Bounds"), 0, 1), 0.0f);
    put(0);
    // An emptied array leaves no rows and no pointer to old ones.
    run(p, "Update:Colors");
    EXPECT_EQ(pd->npoints, 0);
    EXPECT_EQ(pd->data, nullptr);
}

/* Glyphs read the rows while the render unit draws, after the writer has
 * released the array that Set:Data was given. */
TEST_F(PolyDataUnit, GlyphsDrawnAfterTheWriterReleasedItsArrayReadNoReleasedRows) {
    unitptr r = os_render("Render");
    unitptr p = keep(polydata(ROOT));
    unitptr g = keep(glyphs("Render", "PD", ROOT));
    unitptr writer = keep(primitive_unit(RUX_OUT, RUX_SPECIAL, "F", RUX_HOST, ROOT));
    ASSERT_TRUE(r && p && g && writer);
    // The glyphs unit was given the name PD before the poly data bears it, so the naming must come
    // before the glyphs are used.
    rux_name_unit("PD", p);
    unitptr set = method(p, "Set:Data");
    ASSERT_EQ(join_pq(set->inp[0]->p[0], writer->out[0]->p[0]), 1) << diag();
    auto *rows = static_cast<float *>(rux_resize(writer, 0, 0, 8));
    ASSERT_NE(rows, nullptr);
    // Two rows of four: a position, then a size of 1 or 2, which Scale:ByComp reads from column 3.
    const float table[8] = {-2, 0, 0, 1, 2, 0, 0, 2};
    std::copy(table, table + 8, rows);
    in(set, 1) = 4;
    EXPECT_EQ(exec_unit(set), 0);
    run(g, "Scale:ByComp", {{3}});
    const int before = picture(r, "scaled").lit();
    EXPECT_GT(before, 20);
    ASSERT_NE(rux_resize(writer, 0, 0, 4096), nullptr); /* the old block is gone */
    // The rotation makes the glyphs be worked out anew with no poly data method run since the
    // resize, so rows read through the old pointer would be released memory.
    run(g, "Rot:ByConst", {{0, 0, 45}});
    EXPECT_GT(picture(r, "scaled_again").lit(), 20);
}

TEST_F(PolyDataUnit, AxesAndColourComponentsComeFromTheInputs) {
    // Seven columns in two rows: 0 to 2 serve as position, 3 as lookup value, 4 to 6 as colour.
    unitptr p = poly_data("PD", {1, 2, 3, 4, 5, 6, 7, /**/ 8, 9, 10, 11, 12, 13, 14}, 7);
    ASSERT_NE(p, nullptr);
    CPolyData *pd = object(p);
    // Inputs are truncated, so 1.9 means column 1. With x and z exchanged, the second row (8, 9,
    // 10) becomes the point (10, 9, 8).
    run(p, "Set:Axes", {{2, 1.9f, 0}});
    EXPECT_EQ(pd->xcomp, 2);
    EXPECT_EQ(pd->ycomp, 1);
    EXPECT_EQ(pd->zcomp, 0);
    double q[3];
    pd->points->GetPoint(1, q);
    EXPECT_DOUBLE_EQ(q[0], 10.0);
    EXPECT_DOUBLE_EQ(q[2], 8.0);

    run(p, "Set:CompLUT", {{3}});
    EXPECT_EQ(pd->lookupComp, 3);
    // The active scalars of the points change with the mode: the lookup values here, the colour
    // bytes after Set:CompsRGB.
    EXPECT_EQ(pd->polyData->GetPointData()->GetScalars(),
              static_cast<vtkDataArray *>(pd->lookupScalars));
    run(p, "Set:CompsRGB", {{4, 5, 6}});
    EXPECT_EQ(pd->rcomp, 4);
    EXPECT_EQ(pd->gcomp, 5);
    EXPECT_EQ(pd->bcomp, 6);
    // Choosing colour components switches the lookup off; otherwise both modes would claim the
    // scalars.
    EXPECT_EQ(pd->lookupComp, -1);
    EXPECT_EQ(pd->polyData->GetPointData()->GetScalars(), static_cast<vtkDataArray *>(pd->colors));
    // Column 4 holds 5 and 12, so the second point has the largest value and gets the full byte.
    EXPECT_EQ(pd->colors->GetComponent(1, 0), 255.0);

    run(p, "Reset");
    EXPECT_EQ(pd->polyData->GetNumberOfPoints(), 0);
}

} // namespace
