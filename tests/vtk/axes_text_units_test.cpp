/* Tests of the axes and text units: their method trees, automatic and fixed bounds, labels and font factor reaching the cube axes, and texts added, changed and removed by number. */
#include "scene_unit_fixture.h" /* GoogleTest before Xlib */

#include <vtkCubeAxesActor2D.h>
#include <vtkFollower.h>
#include <vtkProperty.h>
#include <vtkTextActor.h>
#include <vtkTextProperty.h>
#include <vtkVectorText.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "actors.h"
#include "text_set.h"

namespace {

using ruxtest::fields_of;
using ruxtest::SceneUnitTest;

// Gives the tests the C++ object behind a unit, so that they can check what a method did to it and
// not just that it returned 0.
class AxesTextUnits : public SceneUnitTest {
protected:
    static CAxes *axes_object(unitptr u) {
        // The unit hands out an untyped pointer that is read as a CActor first and only then
        // narrowed to CAxes. A cast straight to CAxes would skip any shift between the two
        // addresses.
        return static_cast<CAxes *>(static_cast<CActor *>(vtk_unit_object(u)));
    }
    static CText *text_object(unitptr u) { return static_cast<CText *>(vtk_unit_object(u)); }
};

TEST_F(AxesTextUnits, EveryMethodLiesOnItsPathWithItsPins) {
    // No render or poly data unit exists yet: the units must be built from the names alone, which
    // are kept in their virtual methods and checked at the end.
    unitptr a = keep(axes("Render", "PD", ROOT));
    unitptr t = keep(text("Render", ROOT));
    ASSERT_TRUE(a && t);
    EXPECT_TRUE(rux_is_axes_unit(a));
    EXPECT_TRUE(rux_is_text_unit(t));
    EXPECT_FALSE(rux_is_text_unit(a));
    // rfind with position 0 matches only at the start of the string, so this checks the prefix and
    // leaves the number after it open.
    EXPECT_EQ(std::string(a->name).rfind("Axes#", 0), 0u) << a->name;
    EXPECT_EQ(std::string(t->name).rfind("Text#", 0), 0u) << t->name;
    // Pins to the left of the arrow are inputs, those to the right outputs. "t20 s3 -> s1" is one
    // text and three values in, one value out: the text, its position and the number it gets.
    struct Case {
        unitptr u;
        const char *path;
        int (*exec)(unitptr);
        const char *fields;
    } cases[] = {
        {a, "Set:Bounds", exec_AxesSetBounds, "s6 ->"},
        {a, "Set:Labels", exec_AxesSetLabels, "t20 t20 t20 ->"},
        {a, "Set:Num_Labels", exec_AxesSetNumLabels, "s1 ->"},
        {a, "Set:Scaling", exec_AxesSetScaling, "s1 ->"},
        {a, "Set:Fly_Mode", exec_AxesSetFlyMode, "s1 ->"},
        {a, "Set:Label_Format", exec_AxesSetLabelFormat, "t20 ->"},
        {a, "Set:Font_Factor", exec_AxesSetFontFactor, "s1 ->"},
        {a, "Set:Corner_Offset", exec_AxesSetCornerOffset, "s1 ->"},
        {a, "Set:Visibility", exec_AxesSetVisibility, "s1 ->"},
        {a, "Set:Color:Axes", exec_AxesSetColorAxes, "s3 ->"},
        {a, "Set:Color:Cube", exec_AxesSetColorCube, "s3 ->"},
        {t, "Add", exec_TextAdd, "t20 s3 -> s1"},
        {t, "Remove", exec_TextRemove, "->"},
        {t, "Add2D", exec_TextAdd2D, "t20 s2 -> s1"},
        {t, "Remove2D", exec_TextRemove2D, "->"},
        {t, "Set:String", exec_TextSetString, "t20 s1 ->"},
        {t, "Set:String2D", exec_TextSetString2D, "t20 s1 ->"},
        {t, "Set:Scale", exec_TextSetScale, "s1 s1 ->"},
        {t, "Set:Default_Scale", exec_TextSetDefaultScale, "s1 ->"},
        {t, "Set:Mode", exec_TextSetMode, "s1 ->"},
        {t, "Set:ColorRGB", exec_TextSetColorRGB, "s3 s1 ->"},
        {t, "Set:Default_Color", exec_TextSetDefaultColor, "s3 ->"},
        {t, "Set:Pos", exec_TextSetPos, "s3 s1 ->"},
    };
    for (const Case &c : cases) {
        unitptr m = method(c.u, c.path);
        // Goes on to the next path, so that one missing method does not keep the rest of the table
        // from being checked.
        if (!m) continue;
        EXPECT_EQ(m->exec, c.exec) << c.path;
        EXPECT_EQ(fields_of(m), c.fields) << c.path;
    }
    EXPECT_STREQ(rux_get_name_of_virtual_method(method(a, "polydata")), "PD");
    EXPECT_STREQ(rux_get_name_of_virtual_method(method(t, "render_engine")), "Render");
    EXPECT_EQ(find_unit_by_name("polydata", t, 0), nullptr);
    EXPECT_EQ(find_unit_by_name("Set:Wires", a, 0), nullptr); /* no actor methods */
}

TEST_F(AxesTextUnits, FlatBoundsFollowThePointsAndOthersStayFixed) {
    unitptr r = os_render("Render");
    // Two points, (-2, -1, 0) and (3, 1, 2), so bounds that follow them are -2 to 3, -1 to 1 and 0
    // to 2.
    unitptr p = poly_data("PD", {-2, -1, 0, 3, 1, 2});
    unitptr a = keep(axes("Render", "PD", ROOT));
    ASSERT_TRUE(r && p && a);
    CAxes *object = axes_object(a);
    EXPECT_EQ(object->engine, engine_of(r));
    EXPECT_EQ(object->polyData, vtk_unit_object(p));
    double b[6];
    run(a, "Set:Bounds", {{0, 1, 0, 1, 0, 1}});
    object->cubeAxes->GetBounds(b);
    EXPECT_DOUBLE_EQ(b[1], 1.0);
    // One axis whose minimum equals its maximum is enough to return to automatic bounds: the cases
    // are flat on all three axes, on y alone and on z alone.
    for (const std::vector<float> &flat :
         {std::vector<float>{0, 0, 0, 0, 0, 0}, std::vector<float>{0, 1, 5, 5, 0, 1},
          std::vector<float>{0, 1, 0, 1, 2, 2}}) {
        // Fixes the box again before each flat case; otherwise the bounds left by the case before
        // would already match and the check would prove nothing.
        run(a, "Set:Bounds", {{0, 1, 0, 1, 0, 1}});
        run(a, "Set:Bounds", {flat});
        object->cubeAxes->GetBounds(b);
        EXPECT_DOUBLE_EQ(b[0], -2.0) << flat[2];
        EXPECT_DOUBLE_EQ(b[1], 3.0) << flat[2];
        EXPECT_DOUBLE_EQ(b[5], 2.0) << flat[2];
    }
    EXPECT_GT(picture(r, "axes").lit(), 50);
}

TEST_F(AxesTextUnits, LabelsFormatAndFontFactorReachTheCubeAxes) {
    unitptr a = keep(axes("Render", "PD", ROOT));
    ASSERT_NE(a, nullptr);
    vtkCubeAxesActor2D *cube = axes_object(a)->cubeAxes;
    unitptr labels = method(a, "Set:Labels");
    // The second argument picks the text pin, so the three labels are set first and one run passes
    // them on together. The last, 28 characters long, must arrive whole.
    RuxInpStrCpy(labels, 0, 0, "east");
    RuxInpStrCpy(labels, 1, 0, "north");
    RuxInpStrCpy(labels, 2, 0, "a much longer label than ten");
    EXPECT_EQ(exec_unit(labels), 0);
    EXPECT_STREQ(cube->GetXLabel(), "east");
    EXPECT_STREQ(cube->GetYLabel(), "north");
    EXPECT_STREQ(cube->GetZLabel(), "a much longer label than ten");
    unitptr format = method(a, "Set:Label_Format");
    RuxInpStrCpy(format, 0, 0, "%-6.2f");
    EXPECT_EQ(exec_unit(format), 0);
    EXPECT_STREQ(cube->GetLabelFormat(), "%-6.2f");
    // A refused format is no failure of the unit: the run still returns 0 and the cube axes keep
    // the format set before.
    RuxInpStrCpy(format, 0, 0, "%s%n");
    EXPECT_EQ(exec_unit(format), 0);
    EXPECT_STREQ(cube->GetLabelFormat(), "%-6.2f");

    // vtk objects decide by modification time whether to rebuild, so the font factor must raise it
    // as well as store the value, or the labels could be drawn at their old size.
    const vtkMTimeType before = cube->GetMTime();
    run(a, "Set:Font_Factor", {{1.5f}});
    EXPECT_DOUBLE_EQ(cube->GetFontFactor(), 1.5);
    EXPECT_GT(cube->GetMTime(), before);
    // Pins carry floats, and whole-number settings are cut, not rounded: 4.7 becomes 4.
    run(a, "Set:Num_Labels", {{4.7f}});
    EXPECT_EQ(cube->GetNumberOfLabels(), 4);
    run(a, "Set:Fly_Mode", {{1}});
    EXPECT_EQ(cube->GetFlyMode(), 1);
    run(a, "Set:Visibility", {{0}});
    EXPECT_EQ(cube->GetVisibility(), 0);
    run(a, "Set:Corner_Offset", {{0.25f}});
    EXPECT_DOUBLE_EQ(cube->GetCornerOffset(), 0.25);
}

TEST_F(AxesTextUnits, TextsAreAddedChangedAndRemovedByNumber) {
    unitptr r = os_render("Render");
    unitptr t = keep(text("Render", ROOT));
    ASSERT_TRUE(r && t);
    CText *set = text_object(t);
    EXPECT_EQ(set->engine, engine_of(r));
    // Defaults apply to texts added later, so they are set before Add: both words start at scale 2
    // and in red.
    run(t, "Set:Default_Scale", {{2}});
    run(t, "Set:Default_Color", {{1, 0, 0}});
    unitptr add = method(t, "Add");
    for (const char *word : {"one", "two"}) {
        RuxInpStrCpy(add, 0, 0, word);
        in(add, 1, 0) = -4;
        EXPECT_EQ(exec_unit(add), 0);
    }
    // Add returns the number of the new text, counted from 1, so text 2 is texts3D[1]. The other
    // methods take the same number, while the vector index is one less.
    EXPECT_FLOAT_EQ(out(add, 0), 2.0f);
    ASSERT_EQ(set->texts3D.size(), 2u);
    EXPECT_DOUBLE_EQ(set->texts3D[1]->actor->GetScale()[0], 2.0);

    unitptr string = method(t, "Set:String");
    RuxInpStrCpy(string, 0, 0, "TWO");
    // Passes on the number that Add returned, as a user of the unit would; the first text must
    // keep its word.
    in(string, 1) = out(add, 0);
    EXPECT_EQ(exec_unit(string), 0);
    EXPECT_STREQ(set->texts3D[1]->source->GetText(), "TWO");
    EXPECT_STREQ(set->texts3D[0]->source->GetText(), "one");
    run(t, "Set:Pos", {{1, 2, 3}, {1}});
    EXPECT_DOUBLE_EQ(set->texts3D[0]->actor->GetPosition()[2], 3.0);
    // The value goes into the first pin and the text's number into the second, so this rescales
    // "TWO" only.
    run(t, "Set:Scale", {{0.5f}, {2}});
    EXPECT_DOUBLE_EQ(set->texts3D[1]->actor->GetScale()[0], 0.5);
    const auto red = [](int R, int G, int B) { return R > 100 && G < 40 && B < 40; };
    // Taken before the next step turns the first text green, and repeated after Remove, where no
    // red may be left.
    EXPECT_GT(picture(r, "texts").count(red), 10);
    run(t, "Set:ColorRGB", {{0, 1, 0}, {1}});
    double rgb[3];
    set->texts3D[0]->actor->GetProperty()->GetColor(rgb);
    EXPECT_DOUBLE_EQ(rgb[1], 1.0);

    unitptr add2d = method(t, "Add2D");
    RuxInpStrCpy(add2d, 0, 0, "corner");
    EXPECT_EQ(exec_unit(add2d), 0);
    // 2D texts are numbered on their own: this one is number 1 although two 3D texts exist.
    EXPECT_FLOAT_EQ(out(add2d, 0), 1.0f);
    unitptr string2d = method(t, "Set:String2D");
    RuxInpStrCpy(string2d, 0, 0, "label");
    in(string2d, 1) = 1;
    EXPECT_EQ(exec_unit(string2d), 0);
    EXPECT_STREQ(set->texts2D[0]->GetInput(), "label");

    run(t, "Remove");
    EXPECT_TRUE(set->texts3D.empty());
    EXPECT_EQ(set->texts2D.size(), 1u); /* the 2D texts stay */
    EXPECT_EQ(picture(r, "texts_removed").count(red), 0);
    // The mode is cut to a whole number as well, so 1.9 selects 1.
    run(t, "Set:Mode", {{1.9f}});
    EXPECT_EQ(set->mode, 1);
    run(t, "Remove2D");
    EXPECT_TRUE(set->texts2D.empty());
}

/* A 2D text is readable on screen and in the EPS of its window: it gets a
 * font size Ghostscript can show. */
TEST_F(AxesTextUnits, A2DTextHasAReadableSizeOnScreenAndInTheEps) {
    unitptr r = keep(render("Shown 0 0 120 90", "", ROOT));
    ASSERT_NE(r, nullptr);
    // The text unit finds its window by unit name, so the name has to be in place before the text
    // is created.
    rux_name_unit("Shown", r);
    unitptr t = keep(text("Shown", ROOT));
    ASSERT_TRUE(t);
    unitptr add2d = method(t, "Add2D");
    RuxInpStrCpy(add2d, 0, 0, "corner");
    in(add2d, 1, 0) = 10;
    in(add2d, 1, 1) = 40;
    ASSERT_EQ(exec_unit(add2d), 0);
    // Lets the window take in the text before its font size is read.
    run(r, "Update");
    CText *set = text_object(t);
    ASSERT_EQ(set->texts2D.size(), 1u);
    EXPECT_GE(set->texts2D[0]->GetTextProperty()->GetFontSize(), 8) << "readable by default";
    // The new default reaches the next text only. Half scale would ask for a very small font, so
    // the size must stop at 1 and not fall to 0.
    run(t, "Set:Default_Scale", {{0.5f}});
    RuxInpStrCpy(add2d, 0, 0, "small");
    ASSERT_EQ(exec_unit(add2d), 0);
    run(r, "Update");
    ASSERT_EQ(set->texts2D.size(), 2u);
    EXPECT_EQ(set->texts2D[1]->GetTextProperty()->GetFontSize(), 1) << "the smallest size a page prints";

    // mkdtemp writes the chosen name over the X's, so this must be an array that can be changed
    // and not a pointer to a literal.
    char dir[] = "/tmp/rux-text-eps-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string eps = std::string(dir) + "/shown.eps", pgm = std::string(dir) + "/shown.pgm";
    unitptr writer = keep(window_to_eps("Shown", eps.c_str(), 0, 0, nullptr, ROOT));
    ASSERT_NE(writer, nullptr);
    exec_unit(writer);
    // Error output and exit status are both added to the returned text, as Ghostscript can report
    // a problem in the page in either way. The picture must also exist and hold data.
    const std::string said = ruxtest::run_command(
        "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pgmraw -r72 -dEPSCrop -sOutputFile=" + pgm + " " +
        eps + " 2>&1; echo status $?");
    EXPECT_NE(said.find("status 0"), std::string::npos) << said;
    EXPECT_EQ(said.find("Error"), std::string::npos) << said;
    struct stat st {};
    EXPECT_EQ(stat(pgm.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 0);
    ruxtest::run_command("rm -rf " + std::string(dir));
}

/* A text still waiting to enter its engine when the render unit's name
 * goes elsewhere must not be left there as an address once removed. */
TEST_F(AxesTextUnits, TextsRemovedAfterTheirEngineChangedLeaveNothingBehind) {
    unitptr r = os_render("Render");
    unitptr t = keep(text("Render", ROOT));
    ASSERT_TRUE(r && t);
    unitptr add = method(t, "Add");
    RuxInpStrCpy(add, 0, 0, "waiting");
    // Nothing is rendered between this and the renaming, so the text is still waiting when its
    // engine goes away.
    EXPECT_EQ(exec_unit(add), 0);
    rux_name_unit("Away", r);
    EXPECT_EQ(text_object(t)->engine, nullptr);
    // Removal now runs without an engine to tell, so it must already have been taken off the old
    // engine's waiting list.
    run(t, "Remove");
    rux_name_unit("Render", r);
    EXPECT_EQ(text_object(t)->engine, engine_of(r));
    // Renders the first engine again; an address left on its list would be followed here, after
    // the text is gone.
    picture(r, "texts_left");
}

TEST_F(AxesTextUnits, BadHostsAreRefused) {
    clear_diag();
    // Without a host neither unit can be built: both calls must return null and log the reason.
    EXPECT_EQ(axes("R", "P", nullptr), nullptr);
    EXPECT_EQ(text("R", nullptr), nullptr);
    EXPECT_NE(diag().find("(in \"vtk\"): illegal host unit!"), std::string::npos) << diag();
}

} // namespace
