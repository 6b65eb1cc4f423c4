/* Tests of the actors in an off-screen engine: glyphs shown, hidden, chosen per point and picked; surfaces meshed and picked; hulls; cube axes bounds; the user's picked and drag observers. */
#include "scene_fixture.h" /* GoogleTest before Xlib */

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkCellPicker.h>
#include <vtkConeSource.h>
#include <vtkCubeAxesActor2D.h>
#include <vtkHull.h>
#include <vtkLookupTable.h>
#include <vtkPolyData.h>
#include <vtkPolyDataNormals.h>
#include <vtkProgrammableGlyphFilter.h>
#include <vtkSphereSource.h>
#include <vtkCylinderSource.h>

#include <vector>

#include "actors.h"
#include "poly_data.h"

namespace {

using ruxtest::SceneTest;

/* What a user's picked observer saw when it ran. */
struct Seen {
    // Has to point at the picked actor before a pick observer runs, because saw_glyph_pick and
    // saw_surface_pick cast it to their own class unchecked. count_call never reads it, so a Seen
    // used only for counting may leave it null.
    CActor *actor = nullptr;
    int calls = 0;
    // Starts at a value that is no point index, so a test can tell an observer that stored a
    // result from one that never ran.
    int point = -2;
    std::vector<int> cell_points;
};

void saw_glyph_pick(void *data) {
    auto *s = static_cast<Seen *>(data);
    ++s->calls;
    // Valid only when the Seen was filled with a CGlyphs; the cast goes down from CActor with no
    // run-time check.
    s->point = static_cast<CGlyphs *>(s->actor)->GetPicked();
}

void saw_surface_pick(void *data) {
    auto *s = static_cast<Seen *>(data);
    ++s->calls;
    int n = 0;
    int *ids = static_cast<CSurf *>(s->actor)->GetPickedPoints(&n);
    // Copies the ids, so the test can compare them after the pick without relying on how long the
    // actor's array lives.
    s->cell_points.assign(ids, ids + n);
}

void count_call(void *data) { ++static_cast<Seen *>(data)->calls; }

/* Picks at the window position of a world point. */
void pick_at(CRender *e, float x, float y, float z) {
    float wx, wy, wz;
    // Only the window x and y are used. The depth in wz is dropped, since the picker looks along
    // the line of sight through that pixel; a point inside or behind a body therefore picks
    // whatever lies in front of it.
    e->World2Win(x, y, z, wx, wy, wz);
    e->GetPicker()->Pick(wx, wy, 0, e->GetRenderer());
}

TEST_F(SceneTest, GlyphsAppearWithPointsAndHideWithKindMinusOne) {
    COSRender *e = scene();
    std::vector<float> table = {-2, 0, 0, 2, 0, 0};
    CPolyData pd;
    CGlyphs glyphs;
    glyphs.SetPolyData(&pd);
    glyphs.SetRender(e);
    // The actor enters the scene while its poly data is still empty: this render must draw nothing
    // and leave the glyph filter without an input, and the points given afterwards must appear
    // without calling SetPolyData again.
    e->Update(RUX_UPDATE_RENDER);
    EXPECT_EQ(lit(e), 0);
    EXPECT_EQ(glyphs.glyphFilter->GetNumberOfInputConnections(0), 0);

    // Three values a row, two rows. The poly data goes on reading the caller's array, so the table
    // is declared first and lives longer than pd.
    pd.SetData(table.data(), 3, 2, false);
    ASSERT_EQ(pd.UpdatePoints(), 1);
    e->Update(RUX_UPDATE_RENDER);
    shot(e, "glyphs_cubes");
    /* two unit cubes of 9 by 9 pixels, seen face on */
    EXPECT_NEAR(lit(e), 2 * 81, 50);

    // Hiding must not lose the points: setting kind 1 below brings both glyphs back with no new
    // data.
    glyphs.SetGlyph(-1);
    e->Update(RUX_UPDATE_RENDER);
    EXPECT_EQ(lit(e), 0);
    glyphs.SetGlyph(1);
    glyphs.ColorConst(1, 0, 0);
    e->Update(RUX_UPDATE_RENDER);
    shot(e, "glyphs_spheres");
    // The low threshold for red keeps the shaded parts of the spheres, while green and blue near
    // zero show that the constant colour is in use.
    EXPECT_GT(count(e, [](int r, int g, int b) { return r > 60 && g < 10 && b < 10; }), 100);
}

/* The kind comes from the glyph component, truncated; unknown kinds are
 * cubes, and a component past the row leaves the stored kind. */
TEST_F(SceneTest, GlyphComponentChoosesEachPointsShape) {
    COSRender *e = scene();
    // Five rows of four values, the last being the kind: 3.7 is cut to 3, a cone; 4 and -2 are
    // unknown and give cubes; 1 is a sphere and 2 a cylinder. Note that -2 draws a cube, whereas
    // -1 given to SetGlyph hides the glyphs.
    std::vector<float> table = {-4, 0, 0, 3.7f, -2, 0, 0, 4, 0, 0, 0, -2, 2, 0, 0, 1, 4, 0, 0, 2};
    CPolyData pd;
    pd.SetData(table.data(), 4, 5, false);
    pd.UpdatePoints();
    CGlyphs glyphs;
    glyphs.SetPolyData(&pd);
    glyphs.SetRender(e);
    glyphs.SetGlyphComp(3);
    e->Update(RUX_UPDATE_RENDER);
    shot(e, "glyphs_kinds");
    // Asks each source for its own cell count, so the expected numbers follow the resolution of
    // the shapes instead of being written down here. The source must be updated first, or its
    // output could still be empty.
    auto cells = [](vtkPolyDataAlgorithm *a) {
        a->Update();
        return static_cast<int>(a->GetOutput()->GetNumberOfCells());
    };
    const int cone = cells(glyphs.cone), sphere = cells(glyphs.sphere),
              cylinder = cells(glyphs.cylinder);
    // cellTable holds running totals, so the cells of point i are its entry less the one before. A
    // cube has 6 faces, so entries 1 and 2 each add 6 to the cone's total.
    const int want[5] = {cone, 6, 6, sphere, cylinder};
    ASSERT_EQ(glyphs.glyphCount, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(glyphs.cellTable[i] - (i ? glyphs.cellTable[i - 1] : 0), want[i]) << i;

    // A row has only four values, so component 9 cannot be read and the kind from SetGlyph counts
    // for all five points: the last running total becomes five cones.
    glyphs.SetGlyphComp(9);
    glyphs.SetGlyph(3);
    e->Update(RUX_UPDATE_RENDER);
    EXPECT_EQ(glyphs.cellTable[4], 5 * cone);
}

TEST_F(SceneTest, PickedGlyphIsTheThirdPointAndTheUserSeesIt) {
    COSRender *e = scene();
    std::vector<float> table = {-3, 0, 0, 0, 0, 0, 3, 0, 0};
    CPolyData pd;
    pd.SetData(table.data(), 3, 3, false);
    pd.UpdatePoints();
    CGlyphs glyphs;
    glyphs.SetPolyData(&pd);
    glyphs.SetRender(e);
    Seen seen;
    seen.actor = &glyphs;
    glyphs.SetUserPickedMethod(saw_glyph_pick, &seen, nullptr);
    e->Update(RUX_UPDATE_RENDER);
    // Three cubes of 6 faces give the totals 6, 12 and 18. Cells 12 to 17 therefore belong to
    // point 2, which is the range checked after the pick.
    ASSERT_EQ(glyphs.cellTable[2], 18);

    // Aims at the front face of the third cube, whose centre is at x = 3 and which reaches to z =
    // 0.5.
    pick_at(e, 3, 0.2f, 0.5f);
    const vtkIdType cell = e->GetPicker()->GetCellId();
    EXPECT_GE(cell, 12);
    EXPECT_LE(cell, 17);
    EXPECT_EQ(glyphs.GetPicked(), 2);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.point, 2);

    pick_at(e, 0, 4, 0); /* nothing there */
    EXPECT_EQ(seen.calls, 1);
    // A null method takes the user's observer away, shown by the tag going back to 0. The actor
    // still tracks picks by itself: GetPicked moves to point 0 while the user's count stays at 1.
    glyphs.SetUserPickedMethod(nullptr, nullptr, nullptr);
    EXPECT_EQ(glyphs.pickedTag, 0u);
    pick_at(e, -3, 0, 0.5f);
    EXPECT_EQ(glyphs.GetPicked(), 0);
    EXPECT_EQ(seen.calls, 1);
}

TEST_F(SceneTest, SurfaceMeshPickAndDrag) {
    COSRender *e = scene();
    /* a 3 x 4 grid of points, one unit apart, rows along y */
    std::vector<float> table;
    // Point r, c gets the index 4 * r + c. x runs from -1.5 to 1.5 and y from -1 to 1, so the mesh
    // is centred on the origin.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) table.insert(table.end(), {c - 1.5f, r - 1.0f, 0.0f});
    CPolyData pd;
    pd.SetData(table.data(), 3, 12, false);
    pd.UpdatePoints();
    CSurf surf;
    surf.AddMesh(3, 4, 0); /* no poly data yet: nothing */
    surf.SetPolyData(&pd);
    surf.AddMesh(3, 4, 0);
    // Three rows of four points enclose 2 * 3 = 6 squares; more would mean that the call made
    // before SetPolyData had left cells behind.
    ASSERT_EQ(pd.polyData->GetNumberOfCells(), 6);
    int n = 0;
    // The ids come in a new array that the caller must delete[]. They go round the square: 0 and 1
    // along the first row, then back along the next as 5 and 4. In the order 0, 1, 4, 5 the
    // outline would cross itself.
    int *first = pd.GetCellPointIds(0, n);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(std::vector<int>(first, first + 4), (std::vector<int>{0, 1, 5, 4}));
    delete[] first;

    surf.SetRender(e);
    surf.ColorConst(0, 1, 0);
    shot(e, "surface");
    // At 9 pixels a unit, the 3 by 2 units of the mesh cover 27 by 18 pixels.
    EXPECT_NEAR(count(e, [](int, int g, int) { return g > 60; }), 27 * 18, 50);

    Seen seen;
    seen.actor = &surf;
    surf.SetUserPickedMethod(saw_surface_pick, &seen, nullptr);
    // x = 1.0 lies in the third column of squares and y = 0.5 in the second row, which gives cell
    // 1 * 3 + 2 = 5.
    pick_at(e, 1.0f, 0.5f, 0); /* the last square: points 6, 7, 11, 10 */
    EXPECT_EQ(surf.GetPickedCell(), 5);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.cell_points, (std::vector<int>{6, 7, 11, 10}));
    EXPECT_NEAR(surf.GetPickedPos()[0], 1.0f, 0.1f);

    Seen dragged;
    // The drag observer must answer to vtk's InteractionEvent alone; the WarningEvent sent first
    // shows that it was not registered for every event.
    surf.SetUserDragMethod(count_call, &dragged, nullptr);
    surf.actor->InvokeEvent(vtkCommand::WarningEvent, nullptr);
    EXPECT_EQ(dragged.calls, 0);
    surf.actor->InvokeEvent(vtkCommand::InteractionEvent, nullptr);
    EXPECT_EQ(dragged.calls, 1);
}

/* The release function runs when the observer is replaced. */
void release_seen(void *data) { static_cast<Seen *>(data)->point = -7; }

TEST_F(SceneTest, LookupTablePositionAndObserverRelease) {
    CSurf surf;
    // Two opaque colours of four values each, red and then blue, so the blue part of entry 1 must
    // read 1.
    float rgba[8] = {1, 0, 0, 1, 0, 0, 1, 1};
    surf.SetLookupTable(2, rgba);
    EXPECT_EQ(surf.lookupTable->GetNumberOfTableValues(), 2);
    double c[4];
    surf.lookupTable->GetTableValue(1, c);
    EXPECT_EQ(c[2], 1.0);
    // A count of zero brings back a full table of 256 colours instead of leaving an empty one.
    surf.SetLookupTable(0, nullptr);
    EXPECT_EQ(surf.lookupTable->GetNumberOfTableValues(), 256);
    surf.lookupTable->GetTableValue(0, c);
    EXPECT_EQ(c[2], 1.0); /* blue for the lowest values */

    float at[3] = {1, 2, 3}, back[3], m[16];
    surf.SetPosition(at);
    surf.GetPosition(back);
    // The translation stands in m[3], m[7] and m[11], the last column of a matrix stored row by
    // row.
    surf.GetMatrix(m);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(back[k], at[k]);
        EXPECT_EQ(m[4 * k + 3], at[k]) << k; /* row by row: translation last */
    }

    Seen seen;
    surf.SetUserPickedMethod(count_call, &seen, release_seen);
    // The release has to happen here, while seen is alive: seen is declared after surf and so is
    // destroyed before it.
    surf.SetUserPickedMethod(nullptr, nullptr, nullptr);
    EXPECT_EQ(seen.point, -7);
}

TEST_F(SceneTest, HullOfCubeCornersIsASolid) {
    COSRender *e = scene();
    std::vector<float> table;
    // The three low bits of k choose the signs of x, y and z, so k = 5 gives the corner (2, -2, 2)
    // and the loop visits each corner once.
    for (int k = 0; k < 8; ++k)
        table.insert(table.end(),
                     {k & 1 ? 2.0f : -2.0f, k & 2 ? 2.0f : -2.0f, k & 4 ? 2.0f : -2.0f});
    CPolyData pd;
    pd.SetData(table.data(), 3, 8, false);
    pd.UpdatePoints();
    CHull hull(1);
    hull.SetPolyData(&pd);
    hull.SetRender(e);
    hull.ColorConst(1, 1, 0);
    // Turns the view so that several faces show. Face on, a cube of side 4 would cover only some
    // 36 by 36 pixels at 9 a unit, less than the area asked for below.
    e->GetCamera()->Azimuth(30);
    e->GetCamera()->Elevation(20);
    e->Update(RUX_UPDATE_RENDER);
    shot(e, "hull");
    EXPECT_GT(lit(e), 40 * 40);
    const int planes = hull.hull->GetNumberOfPlanes();
    hull.SetRecursion(2);
    const int deeper = hull.hull->GetNumberOfPlanes();
    EXPECT_GT(deeper, planes);
    EXPECT_EQ(hull.recursion, 2);
    diag();
    // -1 and 11 lie just outside either end of the allowed range. A refused value must change
    // neither the planes nor the stored recursion, so the hull stays in step with its setting.
    for (int refused : {-1, 11, 1000}) {
        hull.SetRecursion(refused);
        EXPECT_EQ(hull.hull->GetNumberOfPlanes(), deeper) << refused << ": the hull keeps its planes";
        EXPECT_EQ(hull.recursion, 2);
    }
    EXPECT_NE(diag().find("not within 0 to 10"), std::string::npos) << diag();
    e->Update(RUX_UPDATE_RENDER);
    EXPECT_GT(lit(e), 40 * 40) << "still shown";
}

TEST_F(SceneTest, AxesFollowThePointsUntilBoundsAreFixed) {
    COSRender *e = scene(600, 450);
    CPolyData pd;
    CAxes axes;
    axes.SetRender(e);
    EXPECT_EQ(e->axes, &axes);
    axes.SetPolyData(&pd);
    EXPECT_EQ(pd.axes, &axes);
    // With no points yet the box is -1 to 1 on each axis. Bounds come as pairs of minimum and
    // maximum, hence the odd and even entries.
    double *b = axes.cubeAxes->GetBounds();
    for (int k = 0; k < 6; ++k) EXPECT_EQ(b[k], k % 2 ? 1.0 : -1.0) << k;

    std::vector<float> table = {-3, -2, -1, 3, 2, 1};
    pd.SetData(table.data(), 3, 2, false);
    pd.UpdatePoints();
    axes.SetLabels("east", "north", "up");
    e->Update(RUX_UPDATE_RENDER);
    shot(e, "axes");
    // The box fits the points themselves, so it starts at exactly -3. Axes without a poly data fit
    // the drawn scene instead, glyph size included.
    b = axes.cubeAxes->GetBounds();
    EXPECT_EQ(b[0], -3.0);
    EXPECT_EQ(b[5], 1.0);
    // Letting go must clear the link on the poly data's side too, or it would still point at these
    // axes.
    axes.SetPolyData(nullptr);
    EXPECT_EQ(pd.axes, nullptr);
}

/* Without a poly data the axes fit the visible scene at each update, until
 * fixed bounds are given. */
TEST_F(SceneTest, SceneAxesStopFollowingAtFixedBounds) {
    COSRender *e = scene();
    std::vector<float> table = {-2, 0, 0, 2, 0, 0};
    CPolyData pd;
    pd.SetData(table.data(), 3, 2, false);
    pd.UpdatePoints();
    CGlyphs glyphs;
    glyphs.SetPolyData(&pd);
    glyphs.SetRender(e);
    CAxes axes;
    axes.SetRender(e);
    e->Update(RUX_UPDATE_RENDER);
    // The cube round the point at x = -2 reaches half a unit further, to -2.5.
    EXPECT_EQ(axes.cubeAxes->GetBounds()[0], -2.5);
    // Written straight into the vector with no new SetData: UpdatePoints reads the caller's array
    // again.
    table[0] = -1; /* the scene shrinks, and so does the box */
    pd.UpdatePoints();
    e->Update(RUX_UPDATE_RENDER);
    EXPECT_EQ(axes.cubeAxes->GetBounds()[0], -1.5);
    EXPECT_EQ(axes.cubeAxes->GetBounds()[2], -0.5);

    float fixed[6] = {0, 1, 0, 1, 0, 1};
    // Fixed bounds take the axes out of the engine's own pointer, so the next update leaves the
    // box at 0 to 1 although the glyphs reach from -1.5 to 2.5.
    axes.SetBounds(fixed);
    EXPECT_EQ(e->axes, nullptr);
    e->Update(RUX_UPDATE_RENDER);
    EXPECT_EQ(axes.cubeAxes->GetBounds()[0], 0.0);
    EXPECT_EQ(axes.cubeAxes->GetBounds()[1], 1.0);
}

/* Lookup values colour the glyphs through the actor's table, low blue to
 * high red. */
TEST_F(SceneTest, GlyphsColouredByLookupValues) {
    COSRender *e = scene();
    std::vector<float> table = {-2, 0, 0, 0, 2, 0, 0, 10};
    CPolyData pd;
    pd.SetData(table.data(), 4, 2, false);
    pd.UpdatePoints();
    // The fourth value of each row is looked up: 0 is the lowest and 10 the highest, so the glyphs
    // take the two ends of the table. The component is set before UpdateColors, which works from
    // it.
    pd.lookupComp = 3;
    pd.UpdateColors();
    CGlyphs glyphs;
    glyphs.SetPolyData(&pd);
    glyphs.SetRender(e);
    glyphs.ColorPolyData();
    e->Update(RUX_UPDATE_RENDER);
    shot(e, "glyphs_lookup");
    // Each cube covers about 81 pixels, so more than 40 asks for about half of it in clear blue,
    // and below in clear red.
    EXPECT_GT(count(e, [](int r, int g, int b) { return b > 100 && r < 40 && g < 40; }), 40);
    EXPECT_GT(count(e, [](int r, int g, int b) { return r > 100 && b < 40 && g < 40; }), 40);
}

/* Glyphs and axes outliving their poly data let go of it; a surface keeps
 * the cells its poly data had before. */
TEST_F(SceneTest, ActorsOutliveTheirPolyDataAndSurfacesKeepCells) {
    std::vector<float> table = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    CGlyphs glyphs;
    CAxes axes;
    {
        // Destroyed at the end of this block, before the actors, so it has to clear their pointers
        // on its way out.
        CPolyData pd;
        pd.SetData(table.data(), 3, 3, false);
        pd.UpdatePoints();
        glyphs.SetPolyData(&pd);
        axes.SetPolyData(&pd);
    }
    EXPECT_EQ(glyphs.polyData, nullptr);
    EXPECT_EQ(axes.polyData, nullptr);

    CPolyData pd;
    pd.SetData(table.data(), 3, 3, false);
    pd.UpdatePoints();
    int ids[3] = {0, 1, 2};
    pd.AddCell(5, 3, ids);
    CSurf surf;
    surf.SetPolyData(&pd);
    // One cell was added directly and one through the surface. A surface that began with an empty
    // cell list when it was attached would leave 1.
    surf.AddTriangle(ids);
    EXPECT_EQ(pd.polyData->GetNumberOfCells(), 2);
}

TEST_F(SceneTest, AxesTakeOnlyLabelFormatsForOneNumber) {
    CAxes axes;
    // A format is taken if it uses at most one floating-point number. "%%%.2f m" is a literal
    // percent sign and one number, and "plain" uses none; "%s" or "%n" would make printf treat the
    // number as an address.
    struct Case {
        const char *format;
        bool taken;
    } cases[] = {
        {"%s", false}, {"%d", false},     {"%f %f", false},   {"%n", false},
        {"%", false},  {"%-#8.3g", true}, {"%%%.2f m", true}, {"plain", true},
    };
    for (const Case &c : cases) {
        // Each round starts from a known good format and an empty log, so a refused format shows
        // as "%6.3g" unchanged and the message found belongs to this case.
        axes.SetLabelFormat("%6.3g");
        clear_diag();
        axes.SetLabelFormat(c.format);
        EXPECT_EQ(std::string(axes.cubeAxes->GetLabelFormat()), c.taken ? c.format : "%6.3g")
            << c.format;
        EXPECT_EQ(diag().find("illegal axes label format") != std::string::npos, !c.taken)
            << c.format;
    }
}

} // namespace
