/* Tests of the package "vtk": imported by scripted units through the link beside the folder library, engines made as render units in the script's container, the classes' methods, their exceptions and quiet forms, returned blocks and a scene seen in the engine's window. */
#include "render_fixture.h" /* GoogleTest before Xlib */

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkCamera.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../progexec/package_call_support.h"
#include "actors.h"
#include "interactor_style_rux.h"
#include "render_units.h"
#include "rux_prog.h"
#include "rux_units.h"
#include "stream_capture.h"
#include "text_set.h"
#include "unit_objects.h"

extern "C" {
// The number the next scripted engine will take. Tests read it before a script to predict unit
// names, or subtract one afterwards to find the engine just made.
extern int giVTKProgUnit;
// Entry points of the package, called directly with an array of dimensions and an array of
// argument pointers. A method takes the object as a third parameter.
void *render_CRender(int *, void **);
int surf_GetPickedPoints(int *, void **, void *);
}

namespace {

std::string gOut; /* what the library printed on standard output and error */

// Text beyond the buffer is cut off, still with its terminating null. Standard output and error
// both end here, so gOut holds them in the order they were printed.
int capture_out(const char *format, va_list ap) {
    char buffer[8192];
    std::vsnprintf(buffer, sizeof buffer, format, ap);
    gOut += buffer;
    return 0;
}
int capture_err(FILE *, const char *format, va_list ap) { return capture_out(format, ap); }

/* The lines every case of a table declares: an engine, its camera, five
 * points of three components and glyphs on them. */
constexpr const char *kScene =
    "class CRender r(64, 48, \"\");\n"
    "class CCamera c(r);\n"
    "class CPolyData pd();\n"
    "class CGlyphs g(r, pd);\n"
    "float d[15] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};\n"
    "float a2[2]; float a3[3] = {9, 9, 9}; float a4[4] = {9, 9, 9, 9};\n"
    "float a5[5]; float a15[15]; float a16[16];\n"
    "float *q; class CAxes x(r, pd); class CText t(r);\n"
    "EXEC: pd.SetData(d, 3);\n";

/* Prints the exception the statement before it raised. */
constexpr const char *kCatch = " catch { printf(\"%s|%s\", errtype, errtext); }\n";

// The fixture changes state of the whole process, namely the two print hooks and the library
// search path, and puts it back in TearDown. Tests get their scripts through script(), which also
// books them for removal.
class VtkPackage : public ruxtest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        gOut.clear();
        old_out_ = rux_set_vprintf(capture_out);
        old_err_ = rux_set_vfprintf_for_stderr(capture_err);
        const char *old = std::getenv("RUX_LD_LIBRARY_PATH");
        had_path_ = old != nullptr;
        // The value is copied because a later setenv may invalidate the pointer from getenv.
        // had_path_ tells an unset variable from an empty one, so that TearDown can unset it
        // again.
        saved_path_ = old ? old : "";
        setenv("RUX_LD_LIBRARY_PATH", VYR_VTK_DIR, 1);
    }
    void TearDown() override {
        // Units are removed while the capture hooks are still in place, so anything printed on the
        // way goes to gOut. Entries no longer recognised as units are passed over.
        for (unitptr u : units_)
            if (!is_not_unit(u)) remove_unit(u);
        if (had_path_)
            setenv("RUX_LD_LIBRARY_PATH", saved_path_.c_str(), 1);
        else
            unsetenv("RUX_LD_LIBRARY_PATH");
        rux_set_vfprintf_for_stderr(old_err_);
        rux_set_vprintf(old_out_);
        RenderTest::TearDown();
    }

    /* A scripted unit importing the package, removed after the test. */
    unitptr script(const std::string &body) {
        std::string source = "#import vtk\n" + body;
        // The call takes a writable buffer, hence data() of a local string. Parse errors are
        // recorded as a test failure but do not stop the test; a caller that goes on to use the
        // unit asserts that it is not null.
        unitptr u = prog_unit(0, 0, 0, 0, "....", source.data(), ROOT);
        EXPECT_TRUE(u && !rux_prog_errors()) << diag() << gOut << "\nin\n" << body;
        // A unit that came back with errors is booked as well, so it is still removed.
        if (u) units_.push_back(u);
        return u;
    }
    /* Runs the script; what it printed. */
    static std::string run(unitptr u) {
        // Clearing first drops what the import printed, so the result is the output of this run
        // alone. A null unit gives an empty string. The text is returned as a copy, which the next
        // run does not disturb.
        gOut.clear();
        if (u) exec_unit(u);
        return gOut;
    }
    /* The script's engine unit of that number, in its container. */
    static unitptr engine_unit(unitptr s, int number) {
        // The search starts in s->first, the script's container, so number 7 finds "vtkRender7"
        // there. A null script gives null.
        const std::string name = "vtkRender" + std::to_string(number);
        return s ? find_unit_by_name(name.c_str(), s->first, 0) : nullptr;
    }
    static CRuxRender *engine(unitptr r) {
        // Neither cast is checked at run time, so r must be the unit of a render engine. Callers
        // rule out null first.
        return static_cast<CRuxRender *>(static_cast<CRender *>(vtk_unit_object(r)));
    }
    void keep(unitptr u) { units_.push_back(u); }

private:
    std::vector<unitptr> units_;
    RuxVPrintfFn old_out_ = nullptr;
    RuxVFPrintfFn old_err_ = nullptr;
    std::string saved_path_;
    bool had_path_ = false;
};

/* The tables as the link exports them, one line each, a blank line between tables. */
std::string exported_tables(void *handle) {
    // Two levels of null pointers end the data: one after the last table and one after the last
    // line of each table. A missing symbol gives an empty text.
    auto *classes = static_cast<const char ***>(dlsym(handle, "CLASSES_vtk"));
    std::string text;
    for (int t = 0; classes && classes[t]; ++t) {
        if (t > 0) text += "\n";
        for (const char **line = classes[t]; *line; ++line) text += std::string(*line) + "\n";
    }
    return text;
}

TEST_F(VtkPackage, TheLinkExportsTheEightTablesWholeAndAVerboseImportIgnoresNoLine) {
    void *handle = dlopen(VYR_VTK_DIR "/vtk.so", RTLD_LAZY | RTLD_GLOBAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto *classes = static_cast<const char ***>(dlsym(handle, "CLASSES_vtk"));
    ASSERT_NE(classes, nullptr);
    int n = 0;
    while (classes[n]) ++n;
    EXPECT_EQ(n, 8) << "ended by a null pointer after the eighth";
    auto *ns = static_cast<const char **>(dlsym(handle, "NAMESPACE"));
    ASSERT_NE(ns, nullptr);
    EXPECT_STREQ(*ns, "vtk");
    // The package offers classes only, so there is no table of plain functions.
    EXPECT_EQ(dlsym(handle, "FUNCTIONS_vtk"), nullptr);
    std::ifstream expected_file(RUX_TEST_DATA "/vtk_package_tables.txt");
    std::stringstream expected;
    expected << expected_file.rdbuf();
    // The comparison covers the whole text, so a changed, added or reordered line in the tables
    // needs the same change in the data file.
    EXPECT_EQ(exported_tables(handle), expected.str());
    dlclose(handle);

    // The import happens while script() builds the unit, so the flag is raised just around that
    // call. The script is not run afterwards, because run() would clear the messages the checks
    // below look for.
    giProgLoaderVerbose = 1;
    unitptr s = script("class CRender r(40, 30, \"\");\nclass CText t(r);\nEXEC: r.Update();");
    giProgLoaderVerbose = 0;
    EXPECT_NE(gOut.find("opening loadlib"), std::string::npos) << gOut;
    EXPECT_NE(gOut.find("vtk.so"), std::string::npos) << gOut;
    EXPECT_EQ(gOut.find("ignored"), std::string::npos) << gOut;
    EXPECT_EQ(gOut.find("illegal"), std::string::npos) << gOut;
    ASSERT_NE(s, nullptr);
}

TEST_F(VtkPackage, EnginesAreNumberedRenderUnitsInTheScriptsContainerWithoutMethods) {
    // The numbers depend on how many engines were made earlier in the process, so every name is
    // computed from this start value.
    const int base = giVTKProgUnit;
    // An engine opened outside the script with a position of its own. The script's fourth engine
    // has the same title and should land on it.
    unitptr placed = render("RUX:placed 140 160 64 48", "", ROOT);
    ASSERT_NE(placed, nullptr) << diag();
    keep(placed);
    unitptr s = script(
        "class CRender a(64, 48, \"\");\nclass CRender b(64, 48, \"\");\n"
        "class CRender v(64, 48, \"my view\");\nclass CRender p(64, 48, \"placed\");\n"
        "EXEC: a.Update();");
    ASSERT_NE(s, nullptr);
    for (int k = 0; k < 2; ++k) {
        unitptr r = engine_unit(s, base + k);
        ASSERT_NE(r, nullptr) << k;
        EXPECT_TRUE(rux_is_render_unit(r));
        EXPECT_EQ(r->host, s->first) << "in the script's container";
        EXPECT_EQ(r->first, nullptr) << "no method subunits";
        // An empty title is replaced by one built from the number: with base 3 the two engines are
        // "prog-Render-3" and "prog-Render-4". The engine's own title carries the prefix "RUX:",
        // while the window is looked up without it.
        const std::string title = "prog-Render-" + std::to_string(base + k);
        EXPECT_EQ(std::string(engine(r)->title), "RUX:" + title);
        EXPECT_EQ(rux_find_window_from_title(title.c_str(), nullptr), engine(r)->winfo->window);
    }
    unitptr v = engine_unit(s, base + 2);
    ASSERT_NE(v, nullptr);
    // The space in the given title is stored as a tilde.
    EXPECT_STREQ(engine(v)->title, "RUX:my~view");
    unitptr p = engine_unit(s, base + 3);
    ASSERT_NE(p, nullptr);
    // The two pairs start with different values, so the positions cannot compare equal if neither
    // call fills them in.
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    rux_get_geometry(engine(placed)->winfo->window, &x0, &y0, nullptr, nullptr);
    rux_get_geometry(engine(p)->winfo->window, &x1, &y1, nullptr, nullptr);
    EXPECT_EQ(x1, x0) << "an engine titled like an open window takes its position";
    EXPECT_EQ(y1, y0);
    EXPECT_EQ(giVTKProgUnit, base + 4);

    /* Outside a script there is no container: no unit, no name, no number. */
    pkgcall::Args args;
    args.i(40).i(30).s("").s(nullptr);
    // The call is made directly, with no script running. It must return null and leave the counter
    // where the four engines put it.
    EXPECT_EQ(render_CRender(args.dims(), args.args()), nullptr);
    EXPECT_NE(diag().find("illegal host unit"), std::string::npos) << diag();
    EXPECT_EQ(giVTKProgUnit, base + 4);
}

TEST_F(VtkPackage, SavingAndLoadingTheScriptedUnitRestoresTheEnginesCamera) {
    unitptr s = script(
        "static class CRender r(64, 48, \"\");\nclass CCamera c(r);\n"
        "EXEC: c.SetPosition(1, 2, 30); c.SetFocalPoint(0, 1, 0);");
    ASSERT_NE(s, nullptr);
    run(s);
    // The run has put the camera at 1, 2, 30, so the saved text holds that position.
    const std::string saved = ruxtest::written_by([s](FILE *f) { s->save(f, s); });
    // The engine need not be the first unit in the container, so the siblings are walked until a
    // render unit turns up.
    unitptr r = s->first->first;
    while (r && !rux_is_render_unit(r)) r = r->succ;
    ASSERT_NE(r, nullptr);
    vtkCamera *camera = engine(r)->GetRenderer()->GetActiveCamera();
    // Moving the same camera away first means that 1, 2, 30 can come back only from the saved
    // text.
    camera->SetPosition(5, 6, 7);
    // The stream is opened for reading only, so the const_cast leads to no write into the string.
    FILE *f = fmemopen(const_cast<char *>(saved.data()), saved.size(), "r");
    ASSERT_NE(f, nullptr);
    s->load(f, s);
    std::fclose(f);
    const double *pos = camera->GetPosition();
    EXPECT_NEAR(pos[0], 1, 1e-4) << saved;
    EXPECT_NEAR(pos[1], 2, 1e-4);
    EXPECT_NEAR(pos[2], 30, 1e-4);
}

struct ThrowCase {
    const char *statement; /* run after the scene's lines */
    const char *printed;   /* what the catch printed      */
};

TEST_F(VtkPackage, WrongArraySizesAndIndicesRaiseExceptionsTheScriptCatches) {
    // The scene has 15 numbers in threes, which makes five points: index 4 is the last valid one
    // and 5 the first refused. GetPointPtr reports its error under the name GetPoint.
    const ThrowCase cases[] = {
        {"c.SetView(a4, a3, a3);", "badarg:array:dim|array dim != 3\n"},
        {"c.SetView(a3, a3, a2);", "badarg:array:dim|array dim != 3\n"},
        {"c.GetTM(a15);", "badarg:array:dim|array dim != 16\n"},
        {"g.GetMatrix(a15);", "badarg:array:dim|array dim != 16\n"},
        {"g.SetPosition(a2);", "badarg:array:dim|array dim != 3\n"},
        {"r.World2Win(a3, a4);", "badarg:array:dim|array dim != 3\n"},
        {"pd.GetData(5, a3);", "badarg:index|PolyData::GetData: index (5) out of range [0..5[\n"},
        {"pd.GetData(-1, a3);", "badarg:index|PolyData::GetData: index (-1) out of range [0..5[\n"},
        {"pd.GetData(0, a4);",
         "badarg:array:dim|PolyData::GetData: array dim of arg 1 (4) differs from data dim "
         "(3)\n"},
        {"pd.GetPoint(0, a2);",
         "badarg:array:dim|PolyData::GetPoint: array dim of arg 1 (2) must be 3\n"},
        {"pd.GetPoint(5, a3);", "badarg:index|PolyData::GetPoint: index (5) out of range [0..5[\n"},
        {"q = pd.GetPointPtr(7);",
         "badarg:index|PolyData::GetPoint: index (7) out of range [0..5[\n"},
        {"x.SetBounds(a5);", "badarg:array:dim|array dim != 6\n"},
    };
    for (const ThrowCase &c : cases) {
        // Each case gets a fresh unit, so no error or changed array carries over. The catch
        // follows directly after the statement, and the output must be the exception and nothing
        // else.
        unitptr s = script(std::string(kScene) + c.statement + kCatch);
        EXPECT_EQ(run(s), c.printed) << c.statement << diag();
    }
}

TEST_F(VtkPackage, ARefusedCallDoesNothingOfItsOperation) {
    // Only the last argument of SetView has the wrong size. Had the first been applied before the
    // check, the camera would stand at 9, 9, 9. The printed ones are two diagonal elements of the
    // glyph matrix and the coordinates of point 4.
    unitptr s = script(std::string(kScene) +
                       "c.SetPosition(1, 2, 3); c.SetView(a3, a3, a4); catch { }\n"
                       "g.GetMatrix(a16); printf(\"%g %g \", a16[0], a16[15]);\n"
                       "pd.GetPoint(4, a3); printf(\"%g %g %g\", a3[0], a3[1], a3[2]);\n");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(run(s), "1 1 1 1 1") << "16 elements take the matrix, the point its coordinates";
    unitptr r = engine_unit(s, giVTKProgUnit - 1);
    ASSERT_NE(r, nullptr);
    const double *pos = engine(r)->GetRenderer()->GetActiveCamera()->GetPosition();
    EXPECT_EQ(pos[0], 1) << "the refused SetView left the camera";
    EXPECT_EQ(pos[2], 3);
}

TEST_F(VtkPackage, QuietFormsLeaveTheirArraysAndAnswerWhatTheyDid) {
    // The extra declarations go in front of kScene, because that text already ends inside the EXEC
    // part. The 9 in the output is the old content of a4, left alone because the array has four
    // elements instead of three; the two zeros are bounds of a poly data without points.
    unitptr s = script(std::string("float *amb; class CPolyData e(); float *b;\n") + kScene +
                       "printf(\"%d \", t.Add(a2, \"no\")); printf(\"%d \", t.Add(a3, \"yes\"));\n"
                       "r.GetAmbient(a4); printf(\"%g \", a4[0]);\n"
                       "r.SetAmbient(0.25, 0.5, 0.75); r.GetAmbient(a3); printf(\"%g \", a3[1]);\n"
                       "amb = r.GetAmbientPtr(); printf(\"%g \", amb[2]);\n"
                       "b = e.GetBoundsPtr(); printf(\"%g %g\", b[0], b[5]);\n");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(run(s), "-1 1 9 0.5 0.75 0 0")
        << "the short position added nothing: the next text is the first";

    CSurf surf;
    surf.pickedCount = 5;
    surf.pickedPoints = new int[5]{10, 11, 12, 13, 14};
    std::vector<int> two = {0, 0}, eight(8, -1);
    pkgcall::Args small, large;
    small.ia(two);
    large.ia(eight);
    // The number copied is the smaller of the array's size and the count of picked points: 2 of 5
    // here. The larger array below takes all 5 and keeps -1 in its last three places.
    EXPECT_EQ(surf_GetPickedPoints(small.dims(), small.args(), &surf), 2);
    EXPECT_EQ(two, (std::vector<int>{10, 11}));
    EXPECT_EQ(surf_GetPickedPoints(large.dims(), large.args(), &surf), 5);
    EXPECT_EQ(eight, (std::vector<int>{10, 11, 12, 13, 14, -1, -1, -1}));
}

TEST_F(VtkPackage, GetImageAnswersTheWindowsPixelsAsABlockTheScriptOwns) {
    unitptr s = script(
        "class CRender r(40, 30, \"\");\nbyte *img; float n;\n"
        "EXEC: r.SetBackgnd(1, 0, 0); r.Update(); img = r.GetImage(); n = img[0];"
        " printf(\"first %g of %g\\n\", n, dimof(img)); img = r.GetImage();\n");
    ASSERT_NE(s, nullptr);
    const std::string printed = run(s);
    // The picture has 40 * 30 * 3 = 3600 bytes, and the first is the red channel of a red
    // background. The printed address changes from run to run, hence a pattern. It is not tied to
    // the end, because the second GetImage prints a line of its own.
    EXPECT_TRUE(std::regex_search(printed, std::regex("^getpixeldata: 3600=40 x 30, 0x[0-9a-f]+\n"
                                                      "first 255 of 3600\n")))
        << printed;
}

TEST_F(VtkPackage, AMovedCameraStillSeesTheScene) {
    /* whether any byte of the picture is other than the black background */
    const std::string seen = " r.Update(); img = r.GetImage(); lit = 0;"
                             " for (i = 0; i < dimof(img); i++) { if (img[i] > 0) lit++; }"
                             " printf(\"%d \", lit > 0);\n";
    // The picture is tested after the reset, after a rotation, from far away and from close by.
    // The background is black, so one byte above zero is enough to show that something was drawn.
    unitptr s = script("class CRender r(64, 48, \"\");\nclass CCamera c(r);\n"
                       "class CPolyData pd();\nclass CGlyphs g(r, pd);\n"
                       "float d[15] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};\n"
                       "float o[3] = {30, 20, 12}; byte *img; int i, lit;\n"
                       "EXEC: pd.SetData(d, 3); r.SetBackgnd(0, 0, 0); r.Update(); r.ResetCamera();" +
                       seen + "c.SetOrientation(o);" + seen + "c.SetPosition(0.5, 0.5, 40);" + seen +
                       "c.SetPosition(0.5, 0.5, 3);" + seen);
    ASSERT_NE(s, nullptr);
    // GetImage prints a line each time, and these are cut out so that only the four flags remain.
    const std::string printed = std::regex_replace(run(s), std::regex("getpixeldata: [^\n]*\n"), "");
    EXPECT_EQ(printed, "1 1 1 1 ") << "the scene after each move of the camera";
}

/* Outside the editor the package loads and draws: a plain program's
 * scripted unit writes the picture of its scene as a PPM file. */
TEST_F(VtkPackage, APlainProgramsScriptDrawsItsSceneIntoAPpmFile) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/rux-plain-vtk-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string ppm = std::string(dir) + "/scene.ppm";
    // The exit status is echoed into the text because the output is what gets examined.
    // LD_LIBRARY_PATH is removed for the child, and the package's folder is passed in
    // RUX_LD_LIBRARY_PATH.
    const std::string said = ruxtest::run_command(
        /* the software GL driver's own allocations are not this program's */
        "env -u LD_LIBRARY_PATH ASAN_OPTIONS=detect_leaks=0 RUX_LD_LIBRARY_PATH=" +
        std::string(VYR_VTK_DIR) + " " +
        VTK_PLAIN_IMPORT + " " + ppm + " 2>&1; echo status $?");
    // 64 * 48 = 3072 pixels.
    EXPECT_NE(said.find("pixels 3072\n"), std::string::npos) << said;
    EXPECT_NE(said.find("status 0"), std::string::npos) << said;
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, top = 0;
    in >> magic >> w >> h >> top;
    // Exactly one whitespace byte separates the header from the pixels. Reading it with >> would
    // also swallow pixel bytes that happen to look like whitespace.
    in.get();
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 3);
    in.read(reinterpret_cast<char *>(px.data()), static_cast<std::streamsize>(px.size()));
    ASSERT_TRUE(in) << "the whole picture";
    int red = 0;
    // The limits are loose because shading makes the red lighter or darker over a glyph.
    for (size_t i = 0; i + 2 < px.size(); i += 3) red += px[i] > 128 && px[i + 1] < 64 && px[i + 2] < 64;
    EXPECT_GT(red, 10) << "the red glyphs on black";
    ruxtest::run_command("rm -rf " + std::string(dir));
}

TEST_F(VtkPackage, CopyDataKeepsItsCopyAndSetDataFollowsTheScriptsArray) {
    // d has seven elements, so with three components it gives two points and the 99 is left over.
    // After d[3] = 7 the copy in p still answers 1 and q answers 7; p answers 7 once it copies
    // again. The last two numbers are the largest x, 7, and the largest z, 3.
    unitptr s = script(
        "class CPolyData p(); class CPolyData q();\n"
        "float d[7] = {0, 0, 0, 1, 2, 3, 99}; float pt[3]; float *b;\n"
        "EXEC: p.CopyData(d, 3); q.SetData(d, 3); d[3] = 7;\n"
        "p.UpdatePoints(); q.UpdatePoints();\n"
        "p.GetPoint(1, pt); printf(\"%g \", pt[0]); q.GetPoint(1, pt); printf(\"%g \", pt[0]);\n"
        "p.CopyData(d, 3); p.GetPoint(1, pt); printf(\"%g \", pt[0]);\n"
        "p.CopyData(d, 0); q.SetData(d, -1); q.GetPoint(1, pt); printf(\"%g \", pt[0]);\n"
        "b = q.GetBoundsPtr(); printf(\"%g %g\", b[1], b[5]);\n");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(run(s), "1 7 7 7 7 3") << "two points from seven elements; dims 0 and -1 do nothing";
}

/* Data the script can free or move under the poly data (a converted copy
 * made for the call, a function's local array, a pointer's block) is kept
 * as a copy; a fixed array of the program is followed as it changes. */
TEST_F(VtkPackage, SetDataKeepsWhatTheScriptCanFreeUnderIt) {
    struct Case {
        const char *lines;
        const char *expected;
    } cases[] = {
        {"byte bd[6] = {0, 0, 0, 4, 5, 6};\nEXEC: pd.SetData(bd, 3);", "4 5 6"},
        {"float put() { float l[6] = {0, 0, 0, 7, 8, 9}; pd.SetData(l, 3); return 0; }\n"
         "EXEC: put(); scrub();",
         "7 8 9"},
        {"float *q;\nEXEC: q = new(6); q[3] = 1; q[4] = 2; q[5] = 3; pd.SetData(q, 3);"
         " q = resize(100000); q = NULL;",
         "1 2 3"},
        {"float f[6] = {0, 0, 0, 1, 1, 1};\nEXEC: pd.SetData(f, 3); f[3] = 2; f[4] = 4; f[5] = 6;",
         "2 4 6"},
    };
    for (const Case &c : cases) {
        // The case's lines stand between the shared declarations and the shared ending, so each of
        // them has to open the EXEC part itself. scrub() fills a large local array with -1, so
        // that a poly data still pointing at the ended local array of put() would be likely to
        // show -1 instead of 7 8 9.
        unitptr s = script(std::string("class CPolyData pd(); float pt[3];\n"
                                       "float scrub() { float w[64]; int i; for (i = 0; i < 64; "
                                       "i++) w[i] = -1; return w[0]; }\n") +
                           c.lines +
                           "\npd.UpdatePoints(); pd.GetPoint(1, pt);"
                           " printf(\"%g %g %g\", pt[0], pt[1], pt[2]);");
        ASSERT_NE(s, nullptr) << c.lines;
        EXPECT_EQ(run(s), c.expected) << c.lines;
    }
}

/* The actors over a poly data keep it when the script lets go of it:
 * their methods after "pd = NULL" work on the same data. */
TEST_F(VtkPackage, ActorsKeepThePolyDataTheScriptFreed) {
    // The script lets go of pd before the first method of its actors runs, so all of them, and the
    // render after them, depend on the actors' own hold on the data. Four points are just enough
    // for the 2 by 2 mesh.
    unitptr s = script(
        "class CRender r(64, 48, \"\");\n"
        "class CPolyData pd(); class CSurf sf(r, pd); class CHull h(r, pd, 1);\n"
        "float d[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1}; int tri[3] = {0, 1, 2};\n"
        "EXEC: pd.SetData(d, 3); pd = NULL;\n"
        "sf.AddMesh(2, 2); sf.AddTriangle(tri); sf.ColorPolyData(); h.SetRecursion(2);"
        " r.Update(); printf(\"done\");");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(run(s), "done");
}

TEST_F(VtkPackage, AfterItsEngineUnitIsRemovedTheScriptsObjectsTouchNoEngine) {
    unitptr s = script(std::string(kScene) +
                       "r.Update(); g.SetWires(); t.Add(0, 0, 0, \"x\");\n"
                       "printf(\"%g\", c.GetViewAngle()); c.SetPosition(1, 2, 3);\n");
    ASSERT_NE(s, nullptr);
    // 30 degrees is the view angle a VTK camera starts with.
    EXPECT_EQ(run(s), "30");
    unitptr r = engine_unit(s, giVTKProgUnit - 1);
    ASSERT_NE(r, nullptr);
    remove_unit(r);
    // The same statements run again without the engine: the drawing calls pass quietly and the
    // view angle is answered as 0.
    EXPECT_EQ(run(s), "0") << "the camera went with its engine";
}

TEST_F(VtkPackage, SurfacesAddMeshesPolygonsAndTrianglesWhoseIdsComeBackAsBlocks) {
    // The 4 by 3 mesh uses points 0 to 11 and makes 3 * 2 = 6 cells, numbered 0 to 5. The 2 by 2
    // mesh is therefore cell 6, with its corners in order around the square. Cell 7 is empty until
    // the triangle takes that number, which shows that the two-point polygon added no cell.
    unitptr s = script(
        "class CRender r(64, 48, \"\");\n"
        "class CPolyData pd(); class CSurf s(r, pd); class CPolyData pf(); class CSurf sf(r, pf);\n"
        "float d[48]; int m[4] = {4, 3, 2, 2}; float mf[3] = {4.7, 3.2, 2};\n"
        "int two[2] = {0, 1}; int tri[3] = {0, 1, 4}; int *ids;\n"
        "EXEC: pd.SetData(d, 3); pf.SetData(d, 3); s.AddMeshes(m); sf.AddMeshes(mf);\n"
        "ids = pd.GetCellPointIds(6);\n"
        "printf(\"%g: %g %g %g %g|\", dimof(ids), ids[0], ids[1], ids[2], ids[3]);\n"
        "ids = pd.GetCellPointIds(7); printf(\"%g|\", dimof(ids));\n"
        "s.AddPolygon(two); s.AddTriangle(tri); ids = pd.GetCellPointIds(7);\n"
        "printf(\"%g: %g|\", dimof(ids), ids[2]);\n"
        "ids = pf.GetCellPointIds(5); printf(\"%g \", dimof(ids));\n"
        "ids = pf.GetCellPointIds(6); printf(\"%g\", dimof(ids));\n");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(run(s), "4: 12 13 15 14|0|3: 4|4 0")
        << "a 4 by 3 mesh and a 2 by 2 one at 12; the pair of ids adds no polygon; the float "
           "sizes truncated and the odd one ignored";
}

TEST_F(VtkPackage, InteractorStyleLettersChooseJoystickOrTrackballCameras) {
    // k keeps its value between runs, so the three runs pass 'j', 'x' and 't' in turn.
    unitptr s = script(
        "class CRender r(64, 48, \"\");\nfloat k;\n"
        "EXEC: if (k == 0) r.SetInteractorStyle('j'); if (k == 1) r.SetInteractorStyle('x');\n"
        "if (k == 2) r.SetInteractorStyle('t'); k = k + 1;\n");
    ASSERT_NE(s, nullptr);
    unitptr r = engine_unit(s, giVTKProgUnit - 1);
    ASSERT_NE(r, nullptr);
    // The pointer is fetched once, before the first run, so the test relies on the engine keeping
    // one style object and changing its mode.
    auto *style = static_cast<vtkInteractorStyleRux *>(engine(r)->GetCurrentInteractorStyle());
    for (bool joystick : {true, true, false}) {
        run(s);
        EXPECT_EQ(style->IsAJoystickStyle() != 0, joystick) << diag();
        EXPECT_TRUE(style->IsACameraStyle());
    }
}

TEST_F(VtkPackage, TheSharedActorLinesDriveAHullsActor) {
    unitptr s = script(
        "class CRender r(64, 48, \"\");\nclass CPolyData pd();\n"
        "class CHull h(r, pd, 2);\nfloat p[3] = {1, 2, 3}; float q[3];\n"
        "EXEC: h.SetOpacity(0.5); h.ColorConstRUX(2); h.SetPosition(p); h.GetPosition(q);\n"
        "printf(\"%g %g %g\", q[0], q[1], q[2]); h.SetPickable(0); h.SetDragable(1);\n"
        "h.SetRecursion(3);\n");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(run(s), "1 2 3");
    unitptr r = engine_unit(s, giVTKProgUnit - 1);
    ASSERT_NE(r, nullptr);
    vtkActorCollection *actors = engine(r)->GetRenderer()->GetActors();
    // A VTK collection hands out items from an internal position, which has to be reset before the
    // first GetNextActor.
    actors->InitTraversal();
    vtkActor *a = actors->GetNextActor();
    ASSERT_NE(a, nullptr);
    EXPECT_DOUBLE_EQ(a->GetProperty()->GetOpacity(), 0.5);
    EXPECT_EQ(a->GetPickable(), 0);
    EXPECT_EQ(a->GetDragable(), 1);
    // The expected colour goes the way of the index: RUX colour 2 becomes a GL colour, whose 0 to
    // 255 components are divided by 255 to reach VTK's range of 0 to 1.
    const int c = rux_to_gl_color(2);
    const double *rgb = a->GetProperty()->GetColor();
    EXPECT_NEAR(rgb[0], rux_cmap_to_red(c) / 255.0, 1e-6);
    EXPECT_NEAR(rgb[1], rux_cmap_to_green(c) / 255.0, 1e-6);
    EXPECT_NEAR(rgb[2], rux_cmap_to_blue(c) / 255.0, 1e-6);
    EXPECT_FALSE(rgb[0] == 1 && rgb[1] == 1 && rgb[2] == 1) << "not the actor's first white";
}

/* Writes packed RGB rows from the bottom as a PPM file under $RUX_SCREENSHOT_DIR, when that is set. */
void shot(const unsigned char *px, int w, int h, const std::string &name) {
    const char *dir = std::getenv("RUX_SCREENSHOT_DIR");
    if (!dir) return;
    const std::string ppm = std::string(dir) + "/" + name + ".ppm";
    if (FILE *f = std::fopen(ppm.c_str(), "wb")) {
        std::fprintf(f, "P6\n%d %d\n255\n", w, h);
        // PPM wants the top row first while px starts at the bottom, so the rows are written from
        // h - 1 down to 0. A row is 3 * w bytes without padding.
        for (int y = h - 1; y >= 0; --y) std::fwrite(px + 3 * w * y, 1, 3 * w, f);
        std::fclose(f);
    }
}

/* What the pick callback's unit saw. */
int gProbeRuns = 0;
// Counts the run, then returns 0 through the comma operator.
int probe_exec(unitptr) { return ++gProbeRuns, 0; }

TEST_F(VtkPackage, AScriptsSceneShowsRedGlyphsAndAPickRunsTheNamedUnit) {
    unitptr probe = primitive_unit(0, 0, ROOT);
    ASSERT_NE(probe, nullptr);
    keep(probe);
    // The script knows the callback only by this name, so the unit is named before the script
    // hands "probe" to SetPickedCB.
    rux_name_unit("probe", probe);
    probe->exec = probe_exec;
    // The counter is global and would otherwise keep the runs of an earlier repetition of the
    // test.
    gProbeRuns = 0;
    // The single point sits at the origin. ResetCamera fits the view to it, and the Update after
    // that draws the picture which is read below.
    unitptr s = script(
        "class CRender r(120, 90, \"scene\");\nclass CPolyData pd();\n"
        "class CGlyphs g(r, pd);\nfloat d[3] = {0, 0, 0};\n"
        "EXEC: pd.SetData(d, 3); g.GlyphByConst(1); g.ColorConstRGB(1, 0, 0);\n"
        "g.SetPickedCB(\"probe\"); r.SetBackgnd(0, 0, 0); r.Update(); r.ResetCamera();\n"
        "r.Update();\n");
    ASSERT_NE(s, nullptr);
    run(s);
    unitptr r = engine_unit(s, giVTKProgUnit - 1);
    ASSERT_NE(r, nullptr);
    CRuxRender *e = engine(r);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The four corners are filled in by the call and are inclusive, hence the + 1 in each size.
    // The block belongs to the caller and is released with free, after shot() has used it.
    unsigned char *px = e->GetImage(x0, y0, x1, y1, 1);
    ASSERT_NE(px, nullptr);
    int red = 0;
    for (int i = 0; i < (x1 - x0 + 1) * (y1 - y0 + 1); ++i)
        red += px[3 * i] > 100 && px[3 * i + 1] < 60 && px[3 * i + 2] < 60;
    shot(px, x1 - x0 + 1, y1 - y0 + 1, "vtk_package_scene");
    std::free(px);
    EXPECT_GT(red, 100) << "the sphere at the origin shows red";

    vtkActorCollection *actors = e->GetRenderer()->GetActors();
    actors->InitTraversal();
    vtkActor *glyph_actor = actors->GetNextActor();
    ASSERT_NE(glyph_actor, nullptr);
    // The engine's pick handler is called directly with the glyphs' actor, so no mouse event is
    // needed. The named unit must run exactly once.
    e->Picked(glyph_actor);
    EXPECT_EQ(gProbeRuns, 1) << diag();
}

} // namespace
