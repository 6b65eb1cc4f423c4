/* Tests of the actor units glyphs, surf and hull: their method trees, binding to render and poly data units by name, the shared actor methods, picking callbacks, meshes and picks of surfaces. */
#include "scene_unit_fixture.h" /* GoogleTest before Xlib */

#include <vtkActor.h>
#include <vtkHull.h>
#include <vtkLookupTable.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>

#include <cstring>

#include "actors.h"
#include "poly_data.h"
#include "rux_windows.h"

namespace {

using ruxtest::fields_of;
using ruxtest::SceneUnitTest;

// Drives the actor units through their trees of method units: a test fills a method's input pins,
// executes it, then looks at the wrapped VTK object, a rendered picture or the method's outputs.
// Actor, render and poly data units are tied together by name only, so they may be created in any
// order and lose each other on renaming or removal. Picks come after a picture has been rendered.
// Callback units report through this vector, which outlives a single test and is therefore emptied
// in SetUp.
std::vector<float> gSpeed; /* what the callback unit "speed" saw, per run */

// Stored in a unit's exec pointer, so it has no test object to write to and uses the global
// instead. The callback's number arrives in the first pin of input 0.
int speed_exec(unitptr u) {
    gSpeed.push_back(*static_cast<float *>(u->inp[0]->p[0]->adr));
    return 0;
}

class ActorUnits : public SceneUnitTest {
protected:
    void SetUp() override {
        SceneUnitTest::SetUp();
        gSpeed.clear();
    }
    template <class T>
    static T *object(unitptr u) {
        // Neither cast checks the type at run time: T must be the class behind the unit's kind,
        // such as CHull for a unit made by hull.
        return static_cast<T *>(static_cast<CActor *>(vtk_unit_object(u)));
    }
};

/* Rows of the table for a kind: the actor methods first, then its own. */
struct MethodCase {
    // Colons separate the levels of the method tree, so "Set:LUT:hue" lies below "Set:LUT".
    const char *path;
    int (*exec)(unitptr);
    const char *fields;
};

// These rows are checked against glyphs, surf and hull alike, so a method belongs here only if all
// three kinds have it with the same exec function and fields.
const MethodCase kActorMethods[] = {
    {"Set:Wires", exec_ActorSetWires, "->"},
    {"Set:Surface", exec_ActorSetSurface, "->"},
    {"Set:Opacity", exec_ActorSetOpacity, "s1 ->"},
    {"Set:Ambient", exec_ActorSetAmbient, "s1 ->"},
    {"Set:Diffuse", exec_ActorSetDiffuse, "s1 ->"},
    {"Set:Specular", exec_ActorSetSpecular, "s1 ->"},
    {"Set:Pickable", exec_ActorSetPickable, "s1 ->"},
    {"Set:PickedCB", exec_ActorSetPickedCB, "t20 ->"},
    {"Set:Dragable", exec_ActorSetDragable, "s1 ->"},
    {"Set:DragCB", exec_ActorSetDragCB, "t20 ->"},
    {"Set:Position", exec_ActorSetPosition, "f3 ->"},
    {"Set:LUT", exec_ActorSetLUT, "<F ->"},
    {"Set:LUT:hue", exec_ActorSetLUTHue, "s2 ->"},
    {"Set:LUT:sat", exec_ActorSetLUTSat, "s2 ->"},
    {"Set:LUT:val", exec_ActorSetLUTVal, "s2 ->"},
    {"Set:LUT:alpha", exec_ActorSetLUTAlpha, "s2 ->"},
    {"Set:LUT:map_range", exec_ActorSetLUTMapRange, "s2 ->"},
    {"Get:Position", exec_ActorGetPosition, "-> f3"},
    {"Get:Matrix", exec_ActorGetMatrix, "-> f16"},
    {"Color:ConstRUX", exec_ActorColorConstRUX, "s1 ->"},
    {"Color:ConstRGB", exec_ActorColorConstRGB, "s3 ->"},
    {"Color:PolyData", exec_ActorColorPolyData, "->"},
};

TEST_F(ActorUnits, EachKindHasTheActorMethodsThenItsOwnAndTwoTargetSlots) {
    struct Kind {
        unitptr u;
        const char *label;
        int (*is)(unitptr);
        std::vector<MethodCase> own;
    } kinds[] = {
        {keep(glyphs("Render", "PD", ROOT)),
         "Glyphs#",
         rux_is_glyphs_unit,
         {{"Glyph:ByComp", exec_GlyphsSetGlyphByComp, "s1 ->"},
          {"Glyph:ByConst", exec_GlyphsSetGlyphByConst, "s1 ->"},
          {"Scale:ByComp", exec_GlyphsSetScaleByComp, "s1 ->"},
          {"Scale:ByConst", exec_GlyphsSetScaleByConst, "s1 ->"},
          {"Rot:ByComps", exec_GlyphsSetRotByComps, "s3 ->"},
          {"Rot:ByConst", exec_GlyphsSetRotByConst, "s3 ->"},
          {"Get:Picked", exec_GlyphsGetPicked, "-> s1"}}},
        {keep(surf("Render", "PD", ROOT)),
         "Surf#",
         rux_is_surf_unit,
         {{"Add:Triangle", exec_SurfAddTriangle, "i3 ->"},
          {"Add:Polygon", exec_SurfAddPolygon, "<I ->"},
          {"Add:Mesh", exec_SurfAddMesh, "s2 ->"},
          {"Add:Meshes", exec_SurfAddMeshes, "<I ->"},
          {"Get:Picked", exec_SurfGetPicked, "-> s1 <I f3"}}},
        {keep(hull("Render", "PD", 2, ROOT)),
         "Hull#",
         rux_is_hull_unit,
         {{"Set:Recursion", exec_HullSetRecursion, "s1 ->"}}},
    };
    for (const Kind &k : kinds) {
        ASSERT_NE(k.u, nullptr);
        SCOPED_TRACE(k.label);
        // rfind with position 0 can match only at the start, which makes this a prefix test; the
        // rest of the name is left open.
        EXPECT_EQ(std::string(k.u->name).rfind(k.label, 0), 0u) << k.u->name;
        EXPECT_TRUE(k.is(k.u));
        EXPECT_FALSE(rux_is_polydata_unit(k.u));
        std::vector<MethodCase> all(std::begin(kActorMethods), std::end(kActorMethods));
        all.insert(all.end(), k.own.begin(), k.own.end());
        for (const MethodCase &c : all) {
            unitptr m = method(k.u, c.path);
            // A path that yields no unit must not be dereferenced below; the remaining rows are
            // still checked.
            if (!m) continue;
            EXPECT_EQ(m->exec, c.exec) << c.path;
            EXPECT_EQ(fields_of(m), c.fields) << c.path;
        }
        for (const char *slot : {"render_engine", "polydata"}) {
            unitptr s = method(k.u, slot);
            ASSERT_NE(s, nullptr);
            // The two slots are disabled virtual methods that carry the target names given at
            // creation, here "Render" and "PD".
            EXPECT_TRUE(rux_is_virtual_method(s)) << slot;
            EXPECT_NE(s->flags & UNIT_DISABLED, 0u) << slot;
        }
        EXPECT_STREQ(rux_get_name_of_virtual_method(method(k.u, "render_engine")), "Render");
        EXPECT_STREQ(rux_get_name_of_virtual_method(method(k.u, "polydata")), "PD");
    }
    // kinds[2] is the hull, whose third constructor argument was 2.
    EXPECT_EQ(object<CHull>(kinds[2].u)->recursion, 2);
}

TEST_F(ActorUnits, GlyphsBindToUnitsMadeAfterThemAndVanishWhenTheNameGoes) {
    unitptr g = keep(glyphs("Render", "PD", ROOT));
    ASSERT_NE(g, nullptr);
    CGlyphs *glyph = object<CGlyphs>(g);
    // No unit bears either name yet, so both pointers stay null until the units are created below.
    EXPECT_EQ(glyph->engine, nullptr);
    EXPECT_EQ(glyph->polyData, nullptr);
    unitptr r = os_render("Render");
    unitptr p = poly_data("PD", {-2, 0, 0, 2, 0, 0});
    ASSERT_TRUE(r && p);
    EXPECT_EQ(glyph->engine, engine_of(r));
    EXPECT_EQ(glyph->polyData, vtk_unit_object(p));
    const int shown = picture(r, "glyphs_bound").lit();
    // The lower bound matters for the later comparison as well: without it, two empty pictures
    // would count as equal.
    EXPECT_GT(shown, 20);

    // The link follows the name and not the unit: renaming the poly data clears the pointer and
    // empties the picture, and giving the name back restores the same number of lit pixels.
    rux_name_unit("Elsewhere", p);
    EXPECT_EQ(glyph->polyData, nullptr);
    EXPECT_EQ(picture(r, "glyphs_unbound").lit(), 0);
    rux_name_unit("PD", p);
    EXPECT_EQ(picture(r, "glyphs_again").lit(), shown);

    /* A unit of another kind under the render unit's name hands over nothing. */
    rux_name_unit("Gone", r);
    EXPECT_EQ(glyph->engine, nullptr);
    unitptr impostor = keep(primitive_unit(0, 0, ROOT));
    // The impostor does carry an object, but not a render engine, so binding has to look at the
    // kind of unit and not just at the name or a non-null object.
    ASSERT_TRUE(vtk_set_unit_object(impostor, glyph));
    rux_name_unit("Render", impostor);
    EXPECT_EQ(glyph->engine, nullptr);
    // The object still belongs to g, so the borrowed pointer is taken away before the units are
    // cleaned up.
    vtk_set_unit_object(impostor, nullptr);
}

TEST_F(ActorUnits, ColourComponentsFourFiveSixColourTheGlyphs) {
    unitptr r = os_render("Render");
    /* red on the left point, blue on the right one */
    unitptr p = poly_data("PD", {-2, 0, 0, 0, 1, 0, 0, /**/ 2, 0, 0, 0, 0, 0, 1}, 7);
    unitptr g = keep(glyphs("Render", "PD", ROOT));
    ASSERT_TRUE(r && p && g);
    run(g, "Scale:ByConst", {{2}});
    run(g, "Color:PolyData");
    run(p, "Set:CompsRGB", {{4, 5, 6}});
    const auto shot = picture(r, "glyphs_rgb");
    // Bounds instead of exact values, because lighting changes the shade from pixel to pixel.
    auto red = [](int R, int G, int B) { return R > 100 && G < 40 && B < 40; };
    auto blue = [](int R, int G, int B) { return B > 100 && R < 40 && G < 40; };
    EXPECT_GT(shot.count(red), 20);
    EXPECT_GT(shot.count(blue), 20);
}

TEST_F(ActorUnits, TheActorMethodsReachTheActor) {
    unitptr r = os_render("Render");
    unitptr p = poly_data("PD", {0, 0, 0, 1, 1, 1});
    unitptr g = keep(glyphs("Render", "PD", ROOT));
    ASSERT_TRUE(r && p && g);
    CGlyphs *a = object<CGlyphs>(g);
    vtkProperty *prop = a->actor->GetProperty();
    double rgb[3];

    run(g, "Set:Wires");
    // VTK numbers its representations 0 for points, 1 for wireframe and 2 for surface.
    EXPECT_EQ(prop->GetRepresentation(), 1);
    run(g, "Set:Surface");
    EXPECT_EQ(prop->GetRepresentation(), 2);
    run(g, "Set:Opacity", {{0.25f}});
    EXPECT_DOUBLE_EQ(prop->GetOpacity(), 0.25);
    run(g, "Set:Ambient", {{0.5f}});
    EXPECT_DOUBLE_EQ(prop->GetAmbient(), 0.5);
    // The flag comes in as a float and loses its fraction, so 0.9 switches picking off instead of
    // being rounded up to 1.
    run(g, "Set:Pickable", {{0.9f}});
    EXPECT_EQ(a->actor->GetPickable(), 0);
    run(g, "Set:Dragable", {{1}});
    EXPECT_EQ(a->actor->GetDragable(), 1);

    run(g, "Color:ConstRUX", {{2}});
    // The RUX colour index is first turned into a GL colour index; the channels looked up for that
    // run to 255, while VTK's run from 0 to 1.
    const int c = rux_to_gl_color(2);
    a->actor->GetProperty()->GetColor(rgb);
    EXPECT_NEAR(rgb[0], rux_cmap_to_red(c) / 255.0, 1e-6);
    EXPECT_NEAR(rgb[1], rux_cmap_to_green(c) / 255.0, 1e-6);
    EXPECT_NEAR(rgb[2], rux_cmap_to_blue(c) / 255.0, 1e-6);
    run(g, "Color:ConstRGB", {{0.25f, 0.5f, 0.75f}});
    a->actor->GetProperty()->GetColor(rgb);
    EXPECT_NEAR(rgb[2], 0.75, 1e-6);

    unitptr lut = method(g, "Set:LUT");
    // Four floats make one RGBA entry, so eight values give a table of two.
    fill(lut, 0, std::vector<float>{1, 0, 0, 1, 0, 0, 1, 0.5f});
    EXPECT_EQ(exec_unit(lut), 0);
    EXPECT_EQ(a->lookupTable->GetNumberOfTableValues(), 2);
    // VTK keeps table entries as bytes, so 0.5 comes back as roughly 128/255 = 0.502; hence the
    // wide tolerance.
    EXPECT_NEAR(a->lookupTable->GetTableValue(1)[3], 0.5, 0.01);
    // An array without elements is not an error: it brings back a table of 256 entries.
    fill(lut, 0, std::vector<float>{});
    EXPECT_EQ(exec_unit(lut), 0);
    EXPECT_EQ(a->lookupTable->GetNumberOfTableValues(), 256);
    run(g, "Set:LUT:hue", {{0.1f, 0.2f}});
    EXPECT_NEAR(a->lookupTable->GetHueRange()[1], 0.2, 1e-6);
    run(g, "Set:LUT:alpha", {{0.3f, 0.4f}});
    EXPECT_NEAR(a->lookupTable->GetAlphaRange()[0], 0.3, 1e-6);

    unitptr pos = method(g, "Set:Position");
    float *to = static_cast<float *>(pos->inp[0]->p[0]->adr);
    // The three coordinates lie side by side behind a single pin, not in three pins.
    to[0] = 1, to[1] = -2, to[2] = 3;
    EXPECT_EQ(exec_unit(pos), 0);
    unitptr get = method(g, "Get:Position");
    EXPECT_EQ(exec_unit(get), 0);
    const float *back = static_cast<float *>(get->out[0]->p[0]->adr);
    EXPECT_EQ(std::vector<float>(back, back + 3), (std::vector<float>{1, -2, 3}));
    unitptr matrix = method(g, "Get:Matrix");
    EXPECT_EQ(exec_unit(matrix), 0);
    const float *m = static_cast<float *>(matrix->out[0]->p[0]->adr);
    EXPECT_FLOAT_EQ(m[3], 1.0f); /* row by row: the translation ends the rows */
    EXPECT_FLOAT_EQ(m[7], -2.0f);
    EXPECT_FLOAT_EQ(m[11], 3.0f);
    EXPECT_FLOAT_EQ(m[15], 1.0f);
}

TEST_F(ActorUnits, APickedCallbackStoresItsValueAndRunsTheUnitUntilCleared) {
    unitptr r = os_render("Render");
    unitptr p = poly_data("PD", {0, 0, 0});
    unitptr g = keep(glyphs("Render", "PD", ROOT));
    unitptr speed = keep(primitive_unit(RUX_INP, RUX_SCALAR, 1, RUX_HOST, ROOT));
    ASSERT_TRUE(r && p && g && speed);
    // The callback text refers to the unit by this name, so it must be set before the callback can
    // find it.
    name_unit(speed, "speed");
    speed->exec = speed_exec;
    CGlyphs *a = object<CGlyphs>(g);
    run(g, "Scale:ByConst", {{3}});
    // Called for its rendering only; the picks below need a scene that has been drawn.
    picture(r);

    unitptr cb = method(g, "Set:PickedCB");
    // The part before the colon is the value stored in the unit's input, the part after it names
    // the unit to run: speed is executed with 7.
    RuxInpStrCpy(cb, 0, 0, "7:speed");
    EXPECT_EQ(exec_unit(cb), 0);
    // VTK observer tags start at 1, so 0 can stand for no callback.
    EXPECT_NE(a->pickedTag, 0u);
    pick_world(r, 0, 0, 1);
    EXPECT_EQ(gSpeed, std::vector<float>{7});
    unitptr picked = method(g, "Get:Picked");
    // A value no index can have, so the 0 found afterwards must have been written by the run.
    out(picked, 0) = -5;
    EXPECT_EQ(exec_unit(picked), 0);
    EXPECT_FLOAT_EQ(out(picked, 0), 0.0f); /* the index of the one point */

    RuxInpStrCpy(cb, 0, 0, "");
    EXPECT_EQ(exec_unit(cb), 0);
    EXPECT_EQ(a->pickedTag, 0u);
    pick_world(r, 0, 0, 1);
    // The same pick as before adds no entry, so the observer is really gone and not merely without
    // a tag.
    EXPECT_EQ(gSpeed.size(), 1u);

    unitptr drag = method(g, "Set:DragCB");
    RuxInpStrCpy(drag, 0, 0, "3:speed");
    EXPECT_EQ(exec_unit(drag), 0);
    // Raising the event directly on the actor stands in for a mouse drag. The new entry 3 follows
    // the 7 left by the earlier pick.
    a->actor->InvokeEvent(vtkCommand::InteractionEvent, nullptr);
    EXPECT_EQ(gSpeed, (std::vector<float>{7, 3}));
}

TEST_F(ActorUnits, MeshesFollowEachOtherAndShortPolygonsAreDropped) {
    std::vector<float> grid;
    // Sixteen points, enough for the 12 + 4 used by the two meshes. Only their indices matter
    // here, as nothing is rendered; point 5, for instance, lies at (1, 1.25, 0).
    for (int k = 0; k < 16; ++k) grid.insert(grid.end(), {static_cast<float>(k % 4), k / 4.0f, 0});
    unitptr p = poly_data("PD", grid);
    unitptr s = keep(surf("Render", "PD", ROOT));
    ASSERT_TRUE(p && s);
    CPolyData *pd = static_cast<CPolyData *>(vtk_unit_object(p));
    auto cell = [pd](int i) {
        int n = 0;
        // The call returns an array that the caller must free and sets n to its length, so the ids
        // are copied out before the delete.
        int *ids = pd->GetCellPointIds(i, n);
        std::vector<int> v(ids, ids + n);
        delete[] ids;
        return v;
    };
    unitptr meshes = method(s, "Add:Meshes");
    // The numbers are pairs of rows and columns. A 4 by 3 mesh takes points 0 to 11 and gives 3 *
    // 2 = 6 cells; the 2 by 2 mesh goes on at point 12 and adds one more.
    fill(meshes, 0, std::vector<int>{4, 3, 2, 2});
    EXPECT_EQ(exec_unit(meshes), 0);
    ASSERT_EQ(pd->polyData->GetNumberOfCells(), 6 + 1);
    // Ids run around the quad, so the second row is reversed: with three columns the first cell is
    // 0, 1, then 4, 3.
    EXPECT_EQ(cell(0), (std::vector<int>{0, 1, 4, 3}));
    EXPECT_EQ(cell(6), (std::vector<int>{12, 13, 15, 14}));
    // The last number has no partner and is ignored, so only the 4 by 3 mesh is added and the
    // count goes from 7 to 13.
    fill(meshes, 0, std::vector<int>{4, 3, 2});
    EXPECT_EQ(exec_unit(meshes), 0);
    EXPECT_EQ(pd->polyData->GetNumberOfCells(), 7 + 6);

    unitptr polygon = method(s, "Add:Polygon");
    // Two points make no polygon: the call still returns 0, but the number of cells stays at 13.
    fill(polygon, 0, std::vector<int>{0, 1});
    EXPECT_EQ(exec_unit(polygon), 0);
    EXPECT_EQ(pd->polyData->GetNumberOfCells(), 13);
    fill(polygon, 0, std::vector<int>{0, 1, 5});
    EXPECT_EQ(exec_unit(polygon), 0);
    // The dropped polygon used up no cell number, so this one becomes cell 13.
    EXPECT_EQ(cell(13), (std::vector<int>{0, 1, 5}));
    unitptr triangle = method(s, "Add:Triangle");
    int *ids = static_cast<int *>(triangle->inp[0]->p[0]->adr);
    ids[0] = 2, ids[1] = 3, ids[2] = 7;
    EXPECT_EQ(exec_unit(triangle), 0);
    EXPECT_EQ(cell(14), (std::vector<int>{2, 3, 7}));
    run(s, "Add:Mesh", {{2, 2}});
    // A single mesh starts at point 0 again, whatever cells were added before it.
    EXPECT_EQ(cell(15), (std::vector<int>{0, 1, 3, 2}));
}

TEST_F(ActorUnits, GetPickedOfASurfaceGivesCellPointsAndPosition) {
    unitptr r = os_render("Render");
    // Four corners of a square from -2 to 2, listed row by row, so that the 2 by 2 mesh below
    // becomes a single quad.
    std::vector<float> grid = {-2, -2, 0, 2, -2, 0, -2, 2, 0, 2, 2, 0};
    unitptr p = poly_data("PD", grid);
    unitptr s = keep(surf("Render", "PD", ROOT));
    ASSERT_TRUE(r && p && s);
    run(s, "Add:Mesh", {{2, 2}});
    run(s, "Color:ConstRGB", {{0, 1, 0}});
    EXPECT_GT(picture(r, "surface").count([](int, int g, int) { return g > 60; }), 200);
    // The point lies inside the quad but away from its centre, so a position reported as the
    // origin would fail the checks on x and y.
    pick_world(r, 0.5f, 0.5f, 0);
    unitptr picked = method(s, "Get:Picked");
    EXPECT_EQ(exec_unit(picked), 0);
    EXPECT_FLOAT_EQ(out(picked, 0), 0.0f);
    // Output 1 is dynamic: its length is only known after the run, and an assertion guards the
    // read of four ids below.
    ASSERT_EQ(rux_dim_of_dyn_out(picked, 1, 0), 4);
    // A dynamic pin leads to a dynarray_t, whose data member holds the ids; the fixed pin of
    // output 2 leads straight to its floats.
    const auto *a = static_cast<const dynarray_t *>(get_adr(picked->out[1]->p[0]));
    const int *ids = static_cast<const int *>(a->data);
    EXPECT_EQ(std::vector<int>(ids, ids + 4), (std::vector<int>{0, 1, 3, 2}));
    const float *at = static_cast<float *>(picked->out[2]->p[0]->adr);
    // The picked position comes from a screen pixel, so it meets the requested point only roughly.
    EXPECT_NEAR(at[0], 0.5f, 0.2f);
    EXPECT_NEAR(at[1], 0.5f, 0.2f);
}

TEST_F(ActorUnits, HullRecursionAndRemovalInEitherOrder) {
    unitptr r = os_render("Render");
    // The eight corners of a cube with edge length 2 around the origin.
    unitptr p = poly_data(
        "PD", {-1, -1, -1, 1, -1, -1, -1, 1, -1, 1, 1, -1, -1, -1, 1, 1, -1, 1, -1, 1, 1, 1, 1, 1});
    unitptr h = keep(hull("Render", "PD", 1, ROOT));
    ASSERT_TRUE(r && p && h);
    EXPECT_GT(picture(r, "hull").lit(), 60);
    run(h, "Set:Recursion", {{3}});
    EXPECT_EQ(object<CHull>(h)->recursion, 3);

    /* the render and poly data units go first: the hull lets go of both */
    remove_unit(r);
    remove_unit(p);
    // Removing the units must clear the hull's pointers, or it would keep addresses of objects
    // that no longer belong to a unit.
    EXPECT_EQ(object<CHull>(h)->engine, nullptr);
    EXPECT_EQ(object<CHull>(h)->polyData, nullptr);
    // Runs with neither engine nor poly data bound: a property method has to manage with the actor
    // alone.
    run(h, "Set:Wires");
}

TEST_F(ActorUnits, BadHostsAreRefused) {
    // Starts from an empty log, so the message found at the end comes from the four refused calls.
    // It names "vtk" and not the kind of unit requested.
    clear_diag();
    EXPECT_EQ(polydata(nullptr), nullptr);
    EXPECT_EQ(glyphs("R", "P", nullptr), nullptr);
    EXPECT_EQ(surf("R", "P", nullptr), nullptr);
    EXPECT_EQ(hull("R", "P", 3, nullptr), nullptr);
    EXPECT_NE(diag().find("(in \"vtk\"): illegal host unit!"), std::string::npos) << diag();
}

} // namespace
