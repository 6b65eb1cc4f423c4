/* The plug-in folder "vtk" as the editor meets it: its exports and dialog formats, its creation forms with the method icon forms they register, the parameter functions, and a circuit of its units run by the editor. */
#include "icon_forms_fixture.h"

#include <dlfcn.h>

#include <cstring>

#include <string>
#include <vector>

#include "file_fixtures.h"
#include "folder_fixture.h"
#include "icon_info.h"
#include "plugin_folder.h"
#include "vyr_icondefs.h"
#include "vyr_process.h"

namespace {

using vyrtest::FolderTest;
using vyrtest::plugin_symbol;

#ifdef VYR_VTK_FOLDER
// The flag turns the build setting into an ordinary constant, so the tests compile either way and
// skip themselves at run time when the folder was not built.
constexpr bool kBuilt = true;
#else
constexpr bool kBuilt = false;
#endif

const char kConfig[] = " %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H ";

// Looks up the exported definition of one icon kind, so "glyphs" becomes the symbol
// ICONDEF_glyphs. The result may be null, and callers check it before use.
RuxIconDef_ *def_of(const std::string &kind) {
    return plugin_symbol<RuxIconDef_ *>("vtk", ("ICONDEF_" + kind).c_str());
}

// The caller supplies the function pointer type as F. Nothing checks it against the real signature
// of the exported function, so the two must be kept in step by hand.
template <class F>
F folder_function(const char *name) {
    return plugin_symbol<F>("vtk", name);
}

/* The paths registered since the last clearing, in order. */
std::vector<std::string> registered() {
    // The paths are copied into strings, so the result stays valid after the editor's table is
    // cleared or refilled by the next creation.
    std::vector<std::string> paths;
    for (int i = 0; i < __giVyrIconForm; ++i) paths.push_back(gapcVyrClassMethod[i]);
    return paths;
}

// Fixture for tests that run creation forms without the dialog being shown to a user. It remembers
// the units it made, and starts and ends each test with an empty table of registered method forms.
class VtkFolderForms : public vyrtest::IconForms {
protected:
    void SetUp() override {
        // Skipping returns from here before the base fixture is set up. GoogleTest still calls
        // TearDown after a skip, which is why TearDown tests kBuilt before it calls the base
        // version.
        if (!kBuilt) GTEST_SKIP() << "VTK is not installed: no folder \"vtk\"";
        IconForms::SetUp();
        ClearDefsOfIconFormsForClassMethods();
    }
    void TearDown() override {
        // Units go in reverse order of creation, so a unit that was given the names of earlier
        // ones is removed before them. This must happen while the base fixture is still up.
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) remove_unit(*it);
        ClearDefsOfIconFormsForClassMethods();
        if (kBuilt) IconForms::TearDown();
    }
    /* Runs the creation form of kind on a dialog of its format with values. */
    unitptr create(const std::string &kind, const std::string &values) {
        // ASSERT macros cannot be used in a function that returns a value, so a missing definition
        // is reported with EXPECT and then handed back as null for the caller to assert on.
        RuxIconDef_ *def = def_of(kind);
        EXPECT_NE(def, nullptr) << kind;
        if (!def) return nullptr;
        dialog(def->creation_format, values);
        // Both the recorded code line and the table of method forms are emptied just before the
        // form runs, so what a test reads afterwards comes from this one creation.
        template_[0] = '\0';
        ClearDefsOfIconFormsForClassMethods();
        unitptr u = def->create(0, 0, def, ROOT);
        // A failed creation returns null and is not remembered, so TearDown has no null unit to
        // remove.
        if (u) made_.push_back(u);
        return u;
    }
    // In order of creation. GoogleTest builds a new fixture object for each test, so the list
    // begins empty, and tests may index it by the order of their create calls.
    std::vector<unitptr> made_;
};

TEST_F(VtkFolderForms, TheFolderExportsItsEightIconsInOrderWithExactFormats) {
    // clang-format off
    struct Kind {
        const char *icon, *label, *creation;
    } kinds[] = {
        {"render", "Render", " Unit render - creates VTK rendering engine%n Window title: %32t %n Window width: %400i  height: %400i %n Position   x: %0i       y: %0i%n Options     : %32t %n               %%H for hide mode%n%n               %0:1:0b%l~render~into~window~|render~offscreen %n%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H "},
        {"polydata", "PolyData", " Unit PolyData - creates VTK PolyData set%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H "},
        {"glyphs", "Glyphs", " Unit glyphs - creates set of 3D glyphs using vtkProgrammableGlyphFilter%n Use VTK render engine named: %{Render%}%42t%n Use PolyData named         : %{PolyData%}%42t%n%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H "},
        {"surf", "Surf", " Unit surf - creates unit to create surfaces%n Use VTK render engine named:  %{Render%}%42t%n Use PolyData named:           %{PolyData%}%42t%n%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H "},
        {"hull", "Hull", " Unit hull - creates unit to create hullaces%n Use VTK render engine named:  %{Render%}%42t%n Use PolyData named:           %{PolyData%}%42t%n Initial number of recursions: %3i%n%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H "},
        {"axes", "Axes", " Unit axes - creates unit to draw cube axes%n Use VTK render engine named: %{Render%}%42t%n Use PolyData named:          %{PolyData%}%42t%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H "},
        {"text", "Text", " Unit text - creates unit to draw 3D texts%n Use VTK render engine named: %{Render%}%42t%n%n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H "},
        {"vtk_prop_op", "OGL_op", " unit OpenGL op - executes OpenGL operands with vtk render loop %n use renderers: %{Render%}%32t %n %[%0:1:0:10d %l`Cancel%d%l`Ok%]%H "},
    };
    // clang-format on
    auto *folder = plugin_symbol<VyrFolderExport_ *>("vtk", "gsFolder_vtk");
    // The table is fetched as a symbol of its own and then compared with the pointer in the folder
    // record, which shows that both lead to the same array.
    auto *icons = plugin_symbol<VyrIconEntry_ *>("vtk", "gasIconsOfFolder_vtk");
    ASSERT_TRUE(folder && icons);
    EXPECT_EQ(folder->reserved, 0);
    EXPECT_STREQ(folder->name, "vtk");
    EXPECT_EQ(folder->entries, icons);
    int i = 0;
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.icon);
        EXPECT_STREQ(icons[i].folder, "vtk");
        EXPECT_STREQ(icons[i].icon, k.icon);
        RuxIconDef_ *def = def_of(k.icon);
        ASSERT_NE(def, nullptr);
        // The index moves on here, inside the check. The macro evaluates its argument once, so
        // each kind advances i by one, and the checks above this line must use i before it
        // changes.
        EXPECT_EQ(icons[i++].def, def);
        // The definition is read straight from the library here. The folder file test at the end
        // of these fixtures' tests reads rt after the editor has loaded the folder.
        EXPECT_EQ(def->rt, nullptr);
        EXPECT_STREQ(def->creation_format, k.creation);
        EXPECT_STREQ(def->config_format, kConfig);
        EXPECT_STREQ(def->label, k.label);
        EXPECT_STREQ(def->class_name, k.label);
        EXPECT_EQ(def->pre_dialog, nullptr);
        EXPECT_EQ(def->configure(0, 0, def, ROOT), 1);
    }
    EXPECT_STREQ(icons[i].folder, "");
    EXPECT_STREQ(icons[i].icon, "");
    // After eight kinds i is 8, the entry that closes the table. A new icon needs a row in kinds
    // at its place in the table, or this check meets a real definition.
    EXPECT_EQ(icons[i].def, nullptr);
    auto **versions = plugin_symbol<const char **>("vtk", "Vyr_V_of_vtk");
    ASSERT_NE(versions, nullptr);
    EXPECT_STREQ(versions[0], versions[1]);
    EXPECT_EQ(std::string(versions[0]).rfind("7.9 ", 0), 0u) << versions[0];
    // The sample string serves for its length alone: the version text must have at least 17
    // characters, and just its first four are compared above.
    EXPECT_GE(std::string(versions[0]).size(), std::string("7.9 2026-01-01 VR").size());
}

TEST_F(VtkFolderForms, TheDynamicExportsNameTheFolderAndItsForms) {
    // The third column of nm's output is the symbol name, so the result holds one name per line.
    const std::string names = ruxtest::run_command(
        "nm -D --defined-only " + vyrtest::plugin_folder_path("vtk") + " | awk '{print $3}'");
    std::vector<std::string> wanted = {"Vyr_V_of_vtk", "gsFolder_vtk", "gasIconsOfFolder_vtk",
                                       "add_actor_iconforms"};
    for (const char *kind :
         {"render", "polydata", "glyphs", "surf", "hull", "axes", "text", "vtk_prop_op"}) {
        // Each kind adds three names, so the list grows from 4 to 28 here and to 35 with the
        // parameter functions below.
        wanted.push_back(std::string("ICONDEF_") + kind);
        wanted.push_back(std::string("_fun1_") + kind);
        wanted.push_back(std::string("_fun2_") + kind);
    }
    for (const char *f : {"Set3Ints", "Set1Int", "Set3Floats", "Set3FloatVec", "Set2Floats",
                          "Set1Float", "Set1String"})
        wanted.push_back(std::string("_fun3_") + f);
    // The newlines around the name demand a whole line, so a longer symbol that merely contains
    // the name does not count.
    for (const std::string &name : wanted)
        EXPECT_NE(names.find("\n" + name + "\n"), std::string::npos) << name;
}

TEST_F(VtkFolderForms, CreationFormsMakeTheirUnitsAndRegisterTheirMethodForms) {
    const std::vector<std::string> actor = {
        "Set:Wires",      "Set:Surface",    "Set:Opacity",    "Set:Pickable",
        "Set:PickedCB",   "Set:Dragable",   "Set:DragCB",     "Set:Position",
        "Color:ConstRUX", "Color:ConstRGB", "Color:PolyData", "Set:LUT",
        "Set:LUT:hue",    "Set:LUT:sat",    "Set:LUT:val",    "Set:LUT:alpha"};
    // Returns the shared actor forms followed by the unit's own, leaving the shared list
    // unchanged. Glyphs thus expects 16 + 7 = 23 paths and surf 16 + 5 = 21, while hull uses the
    // 16 alone.
    auto with = [&actor](std::vector<std::string> own) {
        std::vector<std::string> all = actor;
        all.insert(all.end(), own.begin(), own.end());
        return all;
    };
    struct Case {
        // A null query means that the kind has no test function to call. The recorded text is
        // compared literally: hull's third value, 4, shows up there as $0 and not as the number.
        const char *kind, *values, *query, *recorded;
        std::vector<std::string> forms;
    } cases[] = {
        {"render",
         "@0 = \"scene\"\n@1 = 64\n@2 = 48\n@6 = 1\n",
         "rux_is_renderOS_unit",
         "$ = renderOS($0,$1,@);\n",
         {"Update", "Reset_Camera", "Set:Backgnd", "Camera:Set:View", "Camera:Set:Orientation"}},
        {"polydata",
         "",
         "rux_is_polydata_unit",
         "$ = polydata(@);\n",
         {"Update:Points", "Update:Colors", "Set:Data", "Set:Axes", "Set:CompLUT", "Set:CompsRGB",
          "Get:Bounds"}},
        {"glyphs", "@0 = \"R\"\n@1 = \"P\"\n", "rux_is_glyphs_unit", "$ = glyphs(@0,@1,@);\n",
         with({"Glyph:ByComp", "Glyph:ByConst", "Scale:ByComp", "Scale:ByConst", "Rot:ByComps",
               "Rot:ByConst", "Get:Picked"})},
        {"surf", "@0 = \"R\"\n@1 = \"P\"\n", "rux_is_surf_unit", "$ = surf(@0,@1,@);\n",
         with({"Add:Triangle", "Add:Polygon", "Add:Mesh", "Add:Meshes", "Get:Picked"})},
        {"hull", "@0 = \"R\"\n@1 = \"P\"\n@2 = 4\n", "rux_is_hull_unit", "$ = hull(@0,@1,$0,@);\n", actor},
        {"axes", "@0 = \"R\"\n@1 = \"P\"\n", "rux_is_axes_unit", "$ = axes(@0,@1,@);\n", {}},
        {"text", "@0 = \"R\"\n", "rux_is_text_unit", "$ = text(@0,@);\n", {}},
        {"vtk_prop_op", "@0 = \"R1,R2\"\n", nullptr, "$ = vtk_prop_op(@0,@);\n", {}},
    };
    // The order of the cases fixes the indices used after the loop: made_[2] is the glyphs unit
    // and made_[7] the vtk_prop_op unit.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        unitptr u = create(c.kind, c.values);
        // Stopping at the first failed creation keeps those indices valid, since create does not
        // store a null unit.
        ASSERT_NE(u, nullptr) << diag();
        EXPECT_STREQ(template_, c.recorded);
        if (c.query) {
            auto is = folder_function<int (*)(unitptr)>(c.query);
            ASSERT_NE(is, nullptr);
            EXPECT_EQ(is(u), 1);
        }
        // The comparison covers order as well as content. An empty list for axes, text and
        // vtk_prop_op means that their creation registered nothing, because create cleared the
        // table first.
        EXPECT_EQ(registered(), c.forms);
    }
    /* what the dialogs gave */
    EXPECT_STREQ(rux_get_name_of_virtual_method(find_unit_by_name("polydata", made_[2], 0)), "P");
    EXPECT_STREQ(rux_get_name_of_virtual_method(find_unit_by_name("render_engine", made_[2], 0)),
                 "R");
    // The names in "R1,R2" are split at the comma and numbered from zero, so the method ending in
    // |1 carries the second one.
    EXPECT_STREQ(rux_get_name_of_virtual_method(find_unit_by_name("_REN_|1", made_[7], 0)), "R2");
}

/* The placement routine's text, as the render form passed it on. */
std::string gPlacement;
// Holds the editor's own routine while the recorder stands in for it. It must be set before the
// recorder is installed, because the recorder calls through it.
char *(*gPlacementRoutine)(char *, const char *, int, int, int, int) = nullptr;
char *recording_placement(char *buffer, const char *title, int x, int y, int w, int h) {
    char *text = gPlacementRoutine(buffer, title, x, y, w, h);
    // A null result is recorded as empty text but passed on as null, so the form sees exactly what
    // the editor's routine returned.
    gPlacement = text ? text : "";
    return text;
}

TEST_F(VtkFolderForms, ARenderUnitInAWindowTakesItsPlacementFromTheEditor) {
    gPlacementRoutine = vyr_window_placement;
    ASSERT_NE(gPlacementRoutine, nullptr);
    vyr_window_placement = recording_placement;
    // Entry @6 is left out, and the form makes a unit for a window. The case above that gave @6 =
    // 1 got an off-screen unit.
    unitptr u = create("render", "@0 = \"my scene\"\n@5 = \"%H\"\n");
    // The editor's routine is put back before any assertion that could leave the test, so a
    // failure here cannot leave the recorder in place for later tests.
    vyr_window_placement = gPlacementRoutine;
    ASSERT_NE(u, nullptr) << diag();
    auto is_render = folder_function<int (*)(unitptr)>("rux_is_render_unit");
    ASSERT_NE(is_render, nullptr);
    EXPECT_EQ(is_render(u), 1);
    // The blank in "my scene" arrives as a tilde, which keeps the title a single word ahead of the
    // blank that separates it from the placement numbers.
    EXPECT_EQ(gPlacement.rfind("RUX:my~scene ", 0), 0u) << gPlacement;
    // No size was given in the dialog values, so the width and height are the 400 and 400 written
    // in the creation format.
    EXPECT_EQ(gPlacement.substr(gPlacement.size() - 8), " 400 400") << gPlacement;
    /* its line of generated code: the window's name as the editor placed
     * it, a literal that the template expansion does not read as its own */
    EXPECT_STREQ(template_, "$ = render(\"RUX:my~scene $x $y $w $h\",@5,@);\n");

    /* the pin descriptions of its methods, kept under the methods' paths */
    VyrInstallInfoForIcon(label_icon_);
    const VyrIconInfo *info = VyrIconRecord(label_icon_)->info;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(
        std::vector<std::string>(info->methods, info->methods + info->n_methods),
        (std::vector<std::string>{"Camera:Set:View", "Camera:Get:View", "Camera:Set:Orientation",
                                  "Camera:Get:Orientation", "Event:Mouse", "Event:Mask"}));
    // Finds a description by its packed key. For method 0, field 2, side 0 the key is (1 * 251 +
    // 2) * 2 + 0 = 506; for method 3, field 0, side 1 it is (4 * 251 + 0) * 2 + 1 = 2009. The
    // method index follows the order of the list checked above.
    auto text_of = [info](int method, int field, int side) -> std::string {
        for (int e = 0; e < info->n_entries; ++e)
            if (info->keys[e] == ((method + 1) * 251 + field) * 2 + side) return info->texts[e];
        // A key that is not stored gives empty text, so a missing description fails the comparison
        // and does not read past the table.
        return "";
    };
    EXPECT_EQ(text_of(0, 2, 0), "view up");
    EXPECT_EQ(text_of(1, 0, 1), "camera position");
    EXPECT_EQ(text_of(3, 0, 1), "elevation\nazimuth\ndistance");
    EXPECT_EQ(text_of(5, 1, 0), "set 1 to enable\n left down/up\n middle down/up\n right down/up");
    // The record is released last, since info points into it. The texts compared above were copied
    // into strings.
    VyrFreeInfoOfIcon(label_icon_);
}

TEST_F(VtkFolderForms, ParameterFunctionsFillOnlyPinsOfTheirKind) {
    unitptr p = create("polydata", "");
    unitptr g = create("glyphs", "@0 = \"R\"\n@1 = \"P\"\n");
    ASSERT_TRUE(p && g);
    using Fun3 = int (*)(int, int, RuxIconDef_ *, unitptr);
    auto fun3 = [](const char *name) { return folder_function<Fun3>(name); };
    // Reads pin k of the first input group as one float. It suits methods with a separate pin for
    // each number, not those that keep an array behind one pin.
    auto scalar = [](unitptr m, int k) { return *static_cast<float *>(m->inp[0]->p[k]->adr); };

    unitptr axes = find_unit_by_name("Set:Axes", p, 0);
    // The dialog is set after the units are created, because create installs a dialog of its own
    // and would replace this one.
    dialog(
        " Component for x-axis: %0i %n Component for y-axis: %1i %n Component for z-axis: %2i %n",
        "@0 = 4\n@1 = 5\n@2 = -6\n");
    EXPECT_EQ(fun3("_fun3_Set3Ints")(0, 0, nullptr, axes), 0);
    // The entries are integers but the pins hold floats, so the parameter function converts: 4 is
    // read back as 4.0 and the negative -6 as -6.0.
    EXPECT_EQ(scalar(axes, 0), 4.0f);
    EXPECT_EQ(scalar(axes, 2), -6.0f);

    unitptr opacity = find_unit_by_name("Set:Opacity", g, 0);
    dialog(" Opacity of actor: %1.0f %n", "@0 = 0.25\n");
    EXPECT_EQ(fun3("_fun3_Set1Float")(0, 0, nullptr, opacity), 0);
    EXPECT_FLOAT_EQ(scalar(opacity, 0), 0.25f);

    unitptr position = find_unit_by_name("Set:Position", g, 0);
    dialog(" position: %0f %0f %0f %n ", "@0 = 1.5\n@1 = -2\n@2 = 3\n");
    EXPECT_EQ(fun3("_fun3_Set3FloatVec")(0, 0, nullptr, position), 0);
    // Here the three entries land side by side in the array behind pin 0, whereas Set:Axes spreads
    // its three over separate pins.
    const float *v = static_cast<float *>(position->inp[0]->p[0]->adr);
    EXPECT_EQ(std::vector<float>(v, v + 3), (std::vector<float>{1.5f, -2, 3}));

    unitptr picked = find_unit_by_name("Set:PickedCB", g, 0);
    dialog(" callback: %n  %40t %n", "@0 = \"7:speed\"\n");
    EXPECT_EQ(fun3("_fun3_Set1String")(0, 0, nullptr, picked), 0);
    EXPECT_STREQ(static_cast<char *>(picked->inp[0]->p[0]->adr), "7:speed");

    /* Set:LUT holds one float array and Add:Triangle's dialog has no entry:
     * their parameter functions leave them alone */
    unitptr lut = find_unit_by_name("Set:LUT", g, 0);
    dialog(" %0.0f - %1.0f %n", "@0 = 0.5\n@1 = 0.75\n");
    // The address is noted before the call, so the checks after it can show that the array was
    // neither replaced nor given a size, although the dialog offered two floats.
    const void *array = lut->inp[0]->p[0]->adr;
    EXPECT_EQ(fun3("_fun3_Set2Floats")(0, 0, nullptr, lut), 0);
    EXPECT_EQ(lut->inp[0]->p[0]->adr, array);
    EXPECT_EQ(rux_dim_of_dyn_inp(lut, 0, 0), 0);
    unitptr s = create("surf", "@0 = \"R\"\n@1 = \"P\"\n");
    ASSERT_NE(s, nullptr);
    unitptr triangle = find_unit_by_name("Add:Triangle", s, 0);
    int *ids = static_cast<int *>(triangle->inp[0]->p[0]->adr);
    // Distinct nonzero values are planted first, so a parameter function that wrote zeros or
    // shifted the indices would be noticed.
    ids[0] = 5, ids[1] = 6, ids[2] = 7;
    dialog(" indices of three data points %n", "");
    EXPECT_EQ(fun3("_fun3_Set3Ints")(0, 0, nullptr, triangle), 0);
    EXPECT_EQ(std::vector<int>(ids, ids + 3), (std::vector<int>{5, 6, 7}));
}

TEST_F(FolderTest, TheVtkFolderLoadsFromAFolderFile) {
    // This test uses another fixture, so the skip in VtkFolderForms does not cover it and has to
    // be repeated.
    if (!kBuilt) GTEST_SKIP() << "VTK is not installed: no folder \"vtk\"";
    ruxtest::TempDir dir;
    const std::string file =
        dir.write("folders", "vtk  " + vyrtest::plugin_folder_path("vtk") + "\n");
    EXPECT_EQ(VyrAddFoldersFromFile(nullptr, nullptr, file.c_str(), 0), 1);
    const std::string said = stderr_text();
    EXPECT_NE(said.find("adding folder \"vtk\" from shared lib"), std::string::npos) << said;
    EXPECT_EQ(said.find("version"), std::string::npos) << said;
    RuxIconDef_ *def = getIconDefByName("glyphs", "vtk", nullptr);
    ASSERT_NE(def, nullptr) << diag();
    // Masking first lets other flags be set as well; the check concerns the shared bit alone.
    EXPECT_EQ(def->rt->flags & VYR_DEF_SHARED, VYR_DEF_SHARED);
}

} // namespace

namespace {

/* The editor loads the folder from its folder file and a circuit of an
 * off-screen render unit, a poly data unit fed with a point table by a
 * scripted unit and a glyphs unit, then runs it once: its WritePPM method
 * leaves the picture of three cubes in the run's directory. */
TEST(VtkFolderRun, TheEditorRunsACircuitOfTheFoldersUnits) {
    if (!kBuilt) GTEST_SKIP() << "VTK is not installed: no folder \"vtk\"";
    ruxtest::TempDir dir;
    // The run gets this directory as both its home and its working directory, so the folder file
    // is found there and the circuit can be named without a path.
    dir.write(".vyrfolders", "vtk  " + vyrtest::plugin_folder_path("vtk") + "\n");
    dir.write("scene.RUX",
              ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/vtk_scene.RUX"));
    /* Mesa's software driver leaves a record whose frames the leak checker
     * can no longer name once the driver is unloaded at exit. */
    const vyrtest::VyrRun r = vyrtest::run_vyr({"-hide", "-x", "1", "-i", "scene.RUX"}, dir.path(),
                                               ruxtest::XvfbServer::of_process(24).display(),
                                               {"ASAN_OPTIONS=detect_leaks=0"});
    // A run ended by a signal reports 128 plus the signal number, so one stopped by the 60 second
    // alarm shows up as 142.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("adding folder \"vtk\" from shared lib"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("WARNING"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Unavailable icon type"), std::string::npos) << r.err;

    const std::string ppm = ruxtest::read_file(dir / "render.ppm");
    ASSERT_EQ(ppm.rfind("P6\n", 0), 0u) << r.err;
    // The size line is searched for and not expected at a fixed offset, because a PPM header may
    // carry comment lines after its first line.
    const size_t size = ppm.find("64 48\n255\n");
    ASSERT_NE(size, std::string::npos);
    const std::string pixels = ppm.substr(size + std::strlen("64 48\n255\n"));
    // One byte for each of three colours gives 64 * 48 * 3 = 9216 bytes. The exact size also keeps
    // the loop below, which reads i + 1 and i + 2, inside the string.
    ASSERT_EQ(pixels.size(), 64u * 48u * 3u);
    int white = 0;
    // Each step covers one pixel, counted as white when all three bytes exceed 200. The casts
    // matter where char is signed: a byte of 255 would otherwise be read as -1 and never count.
    for (size_t i = 0; i < pixels.size(); i += 3)
        white += static_cast<unsigned char>(pixels[i]) > 200 &&
                 static_cast<unsigned char>(pixels[i + 1]) > 200 &&
                 static_cast<unsigned char>(pixels[i + 2]) > 200;
    // More than 60 white pixels are needed, an average of 20 for each cube, so an empty dark
    // picture fails.
    EXPECT_GT(white, 3 * 20) << "three cubes";
    // Fewer than 1536 of the 3072 pixels may be white, so a picture filled with white fails too.
    EXPECT_LT(white, 64 * 48 / 2);
}

} // namespace
