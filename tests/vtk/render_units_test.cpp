/* Tests of the render units: the method tree, window specification and options, camera, styles, image grab, key and mouse slots, window control, saved view, PostScript pages, the off-screen unit and removal. */
#include "render_fixture.h" /* GoogleTest before Xlib */

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyDataMapper.h>
#include <vtkPropCollection.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>

#include <X11/keysym.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "interactor_style_rux.h"
#include "render_units.h"
#include "rux_interactor.h"
#include "rux_prog.h"
#include "rux_units.h"
#include "stream_capture.h"
#include "unit_objects.h"

namespace {

using ruxtest::fields_of;
using ruxtest::RenderTest;

// 0.5 * 255 = 127.5 shows as 0x80, and 0.7 * 255, about 178.5, as 0xB2.
constexpr unsigned long kBackground = 0x8080B2; /* (0.5, 0.5, 0.7) */

std::string gOut; /* what the library printed on standard output */

// Output is appended, so several prints make one text. A single print longer than the buffer is
// cut to 4095 characters.
int capture_out(const char *format, va_list ap) {
    char buffer[4096];
    std::vsnprintf(buffer, sizeof buffer, format, ap);
    gOut += buffer;
    return 0;
}

/* What a unit bound to a key or mouse slot saw, per run. */
std::vector<std::vector<float>> gSeen;

// Reads each input pin as a float, field by field, so it suits units with scalar fields: "s2" and
// "s3" give five values in a row.
int record_inputs(unitptr u) {
    std::vector<float> v;
    for (int i = 0; i < u->ninp; ++i)
        for (int k = 0; k < u->inp[i]->np; ++k)
            v.push_back(*static_cast<float *>(u->inp[i]->p[k]->adr));
    gSeen.push_back(v);
    return 0;
}

class RenderUnits : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        gOut.clear();
        gSeen.clear();
        // The earlier print function is kept, since TearDown has to put it back for the tests that
        // follow.
        old_out_ = rux_set_vprintf(capture_out);
    }
    void TearDown() override {
        // A test may have removed its unit already, so the pointer is checked first. The units go
        // before the base TearDown, which ends the use of the display.
        for (unitptr u : units_)
            if (!is_not_unit(u)) remove_unit(u);
        rux_disconnect_psfile();
        rux_set_vprintf(old_out_);
        RenderTest::TearDown();
    }

    /* A render unit in ROOT, removed after the test. */
    unitptr make(const char *window = "W 20 30 64 48", const char *options = "") {
        unitptr u = render(window, options, ROOT);
        EXPECT_NE(u, nullptr) << diag();
        // A unit that could not be made is reported and not listed, so TearDown finds no null
        // pointer.
        if (u) units_.push_back(u);
        return u;
    }
    unitptr make_os(int w = 40, int h = 30) {
        unitptr u = renderOS(w, h, ROOT);
        EXPECT_NE(u, nullptr) << diag();
        if (u) units_.push_back(u);
        return u;
    }
    static CRuxRender *engine(unitptr u) {
        // The stored pointer is untyped, so it is first taken as the base class CRender; the
        // dynamic cast then gives null when the engine is not a toolkit one.
        return dynamic_cast<CRuxRender *>(static_cast<CRender *>(vtk_unit_object(u)));
    }
    /* A unit named name in ROOT whose runs record what it sees. */
    unitptr probe_unit(const char *name, std::initializer_list<const char *> fields) {
        std::vector<const char *> in(fields);
        // The fields argument lets a probe match the inputs of the slot it will be bound to, "s1"
        // for a key or "s2", "s3" for the mouse.
        unitptr p = primitive_unit3(static_cast<int>(in.size()), in.data(), 0, nullptr, ROOT);
        name_unit(p, name);
        p->exec = record_inputs;
        return p;
    }
    /* The window's colour at (x, y) from the top-left. */
    unsigned long pixel(unitptr u, int x, int y) { return at(engine(u), x, y); }

    static std::string saved(unitptr u) {
        // Calls the unit's own save, so the text is what the unit itself writes, without anything
        // a surrounding file would add.
        return ruxtest::written_by([u](FILE *f) { u->save(f, u); });
    }
    static void load(unitptr u, const std::string &text) {
        // The stream is opened for reading, so the text is not changed through the cast pointer.
        // It ends after the last character, and a load that reads to the end meets end of file
        // there.
        FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
        EXPECT_EQ(u->load(f, u), 0);
        std::fclose(f);
    }
    static vtkCamera *camera(unitptr u) {
        return static_cast<CRender *>(vtk_unit_object(u))->GetCamera();
    }

private:
    std::vector<unitptr> units_;
    RuxVPrintfFn old_out_ = nullptr;
};

TEST_F(RenderUnits, EveryMethodLiesOnItsPathWithItsPinsAndTheContainersRunNone) {
    unitptr u = make();
    ASSERT_NE(u, nullptr);
    // The exec pointer is compared as well as the fields, since two methods may have the same
    // pins, such as the four styles.
    struct Case {
        const char *path;
        int (*exec)(unitptr);
        const char *fields;
    } cases[] = {
        {"Update", exec_RenderUpdate, "->"},
        {"Reset_Camera", exec_RenderResetCamera, "->"},
        {"Set:Backgnd", exec_RenderSetBackground, "s3 ->"},
        {"Set:ParProj", exec_RenderSetParallelProjection, "s1 ->"},
        {"Set:Light_FllwCam", exec_RenderSetLightFollowCamera, "s1 ->"},
        {"Set:PickTol", exec_RenderSetPickTolerance, "s1 ->"},
        {"Set:Style:Track", exec_RenderSetTrackStyle, "->"},
        {"Set:Style:Joy", exec_RenderSetJoyStyle, "->"},
        {"Set:Style:Cam", exec_RenderSetCamStyle, "->"},
        {"Set:Style:Actor", exec_RenderSetActorStyle, "->"},
        {"Camera:Set:ViewAngle", Camera_exec_SetViewAngle, "s1 ->"},
        {"Camera:Set:View", Camera_exec_SetView, "s3 s3 s3 ->"},
        {"Camera:Set:Orientation", Camera_exec_SetOrientation, "s3 ->"},
        {"Camera:Set:TM", Camera_exec_SetTM, "f16 ->"},
        {"Camera:Get:ViewAngle", Camera_exec_GetViewAngle, "-> s1"},
        {"Camera:Get:View", Camera_exec_GetView, "-> s3 s3 s3"},
        {"Camera:Get:Orientation", Camera_exec_GetOrientation, "-> s3"},
        {"Camera:Get:TM", Camera_exec_GetTM, "-> f16"},
        {"Camera:Reset", exec_RenderResetCamera, "->"},
        {"World2Win", exec_RenderWorld2Win, "s3 -> s3"},
        {"Win2World", exec_RenderWin2World, "s3 -> s3"},
        {"GetImage", exec_RenderGetImage, "-> <C"},
        {"Event:Mask", exec_RenderEventMask, "s1 s6 ->"},
    };
    for (const Case &c : cases) {
        unitptr m = method(u, c.path);
        if (!m) continue;
        EXPECT_EQ(m->exec, c.exec) << c.path;
        EXPECT_EQ(fields_of(m), c.fields) << c.path;
        // A method works on the object of the render unit it lies in, however deep its container
        // is.
        EXPECT_EQ(vtk_unit_object(m), vtk_unit_object(u)) << c.path;
    }
    /* The key and mouse slots are virtual methods with their own inputs. */
    unitptr key = method(u, "Event:Char"), mouse = method(u, "Event:Mouse");
    ASSERT_TRUE(key && mouse);
    EXPECT_TRUE(rux_is_virtual_method(key));
    EXPECT_TRUE(rux_is_virtual_method(mouse));
    // The key slot has one input for the key; the mouse slot has two for the position and three
    // for the buttons.
    EXPECT_EQ(fields_of(key), "s1 ->");
    EXPECT_EQ(fields_of(mouse), "s2 s3 ->");
    // A unit with a window has no WritePPM; the off-screen unit has.
    EXPECT_EQ(find_unit_by_name("WritePPM", u, 0), nullptr);

    /* Every container begins with a return unit and exports methods, so
     * running one runs none of its methods. */
    for (const char *c : {"Set", "Set:Style", "Camera", "Camera:Set", "Camera:Get", "Event"}) {
        unitptr k = method(u, c);
        ASSERT_NE(k, nullptr);
        // The return unit must be the first subunit: it ends the container's run before a method
        // after it is reached.
        EXPECT_TRUE(rux_is_return_unit(k->first)) << c;
        EXPECT_TRUE(k->flags & UNIT_EXPORTS_METHODS) << c;
    }
    EXPECT_TRUE(rux_is_return_unit(u->first));
    EXPECT_TRUE(rux_is_render_unit(u));
    EXPECT_FALSE(rux_is_renderOS_unit(u));

    /* Inputs ready, but no method runs: the background stays. */
    in(method(u, "Set:Backgnd"), 0, 0) = 1;
    // Red is prepared as the background, so a method run by mistake would change the pixel tested
    // below.
    in(method(u, "Set:Backgnd"), 0, 1) = in(method(u, "Set:Backgnd"), 0, 2) = 0;
    EXPECT_EQ(exec_unit(u), 0);
    for (const char *c : {"Set", "Camera", "Event", "Camera:Set"}) exec_unit(method(u, c));
    // The engine is updated directly: running the Update method would not show that the containers
    // leave it alone.
    engine(u)->Update();
    EXPECT_EQ(pixel(u, 10, 10), kBackground);
}

TEST_F(RenderUnits, MissingItemsOfTheWindowSpecificationKeepTheirDefaults) {
    // The items are name, x, y, width and height, read from the left up to the first that cannot
    // be used. In "C 7 x 30 40" the x is no number, so y keeps 500 and the 30 and 40 are not taken
    // either. Sizes that are zero, negative or too large for an int give 450.
    struct Case {
        const char *spec;
        const char *name;
        int x, y, w, h;
    } cases[] = {
        {"W1 10", "W1", 10, 500, 450, 450},
        {nullptr, "Render", 300, 500, 450, 450},
        {"", "Render", 300, 500, 450, 450},
        {"A 1 2 30 40", "A", 1, 2, 30, 40},
        {"B 1 2 0 -5", "B", 1, 2, 450, 450},
        {"C 7 x 30 40", "C", 7, 500, 450, 450},
        {"D 1 2 99999999999 40", "D", 1, 2, 450, 450},
    };
    for (const Case &c : cases) {
        unitptr u = make(c.spec);
        ASSERT_NE(u, nullptr);
        CRuxRender *e = engine(u);
        // A null specification cannot be streamed as text, so the label falls back to a word.
        EXPECT_STREQ(e->title, c.name) << (c.spec ? c.spec : "null");
        EXPECT_EQ(e->winfo->x, c.x) << (c.spec ? c.spec : "null");
        EXPECT_EQ(e->winfo->y, c.y) << (c.spec ? c.spec : "null");
        EXPECT_EQ(e->GetWidth(), c.w) << (c.spec ? c.spec : "null");
        EXPECT_EQ(e->GetHeight(), c.h) << (c.spec ? c.spec : "null");
    }
}

TEST_F(RenderUnits, OptionsHideTheWindowAndGiveThePickCallbacks) {
    // "%!" starts the callback text, which ends at a blank or at the next "%"; of two such texts
    // the later one holds. "%H" hides the window and may follow the text directly, as in "%!a%H".
    struct Case {
        const char *options;
        const char *callbacks; /* null: none */
        bool open;
    } cases[] = {
        {"", nullptr, true},
        {nullptr, nullptr, true},
        {"%!cb more", "cb", true},
        {"%!a %!b", "b", true},
        {"%!a%H", "a", false},
        {"%H", nullptr, false},
        {"%!2.5:speed,^f()", "2.5:speed,^f()", true},
    };
    for (const Case &c : cases) {
        unitptr u = make("O 0 0 32 24", c.options);
        ASSERT_NE(u, nullptr);
        CRuxRender *e = engine(u);
        const char *label = c.options ? c.options : "null";
        if (c.callbacks)
            EXPECT_STREQ(e->pickCallbacks, c.callbacks) << label;
        else
            EXPECT_EQ(e->pickCallbacks, nullptr) << label;
        // Window and engine go together: a hidden window leaves the engine uninitialised.
        EXPECT_EQ(e->winfo->open != 0, c.open) << label;
        EXPECT_EQ(e->IsInited(), c.open) << label;
        // The engine points back to its unit, which a pick needs to find the units named in the
        // callback text.
        EXPECT_EQ(e->renderUnit, u);
    }
}

TEST_F(RenderUnits, AHiddenWindowOpensOnRequestAndItsFirstRedrawInitialisesTheEngine) {
    unitptr u = make("H 0 0 40 30", "%H");
    CRuxRender *e = engine(u);
    ASSERT_FALSE(e->IsInited());
    // The colour is given while the engine has no window. It has to be kept, since the first
    // picture after opening must show it.
    run(u, "Set:Backgnd", {{0, 1, 0}});
    run(u, "Update"); /* nothing to render into */
    // Opening also redraws, and that redraw is where the engine receives its X window, so no
    // separate Update follows here.
    EXPECT_EQ(ctrl_unit(W_OPEN, u), 0);
    EXPECT_TRUE(e->winfo->open);
    ASSERT_TRUE(e->IsInited());
    EXPECT_EQ(e->xwindow, rux_XWindow_of(e->winfo->window));
    EXPECT_EQ(pixel(u, 20, 15), 0x00FF00ul) << "the redraw after opening rendered";
}

TEST_F(RenderUnits, RedrawsPassTheUnboundEventSlotsQuietly) {
    unitptr u = make();
    diag();
    // The open in the middle meets a window that is open already, and must be as quiet as the
    // redraws.
    for (int mode : {W_REDRAW, W_OPEN, W_REDRAW})
        EXPECT_EQ(ctrl_unit(mode, u), 0);
    EXPECT_EQ(diag().find("omitted"), std::string::npos) << diag();
}

TEST_F(RenderUnits, CameraSettersKeepTheSceneInsideTheClippingRange) {
    unitptr u = make();
    CRuxRender *e = engine(u);
    auto sphere = vtkSmartPointer<vtkSphereSource>::New();
    sphere->SetRadius(1);
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputConnection(sphere->GetOutputPort());
    auto ball = vtkSmartPointer<vtkActor>::New();
    ball->SetMapper(mapper);
    e->AddProp(ball);
    // The order matters: the first Update takes the queued ball into the scene, the reset can then
    // fit the camera to it, and the second Update draws the result.
    run(u, "Update");
    run(u, "Reset_Camera");
    run(u, "Update");
    ASSERT_NE(pixel(u, 32, 24), kBackground) << "the ball in the middle";
    // The three views move the camera to distances 12, 40 and 2.5. The ball of radius 1 at 40
    // spans depths 39 to 41, so a clipping range kept from distance 12 would cut it away and leave
    // the background in the middle.
    struct Case {
        const char *method;
        std::vector<std::vector<float>> inputs;
    } cases[] = {
        {"Camera:Set:Orientation", {{30, 20, 12}}},
        {"Camera:Set:View", {{0, 0, 40}, {0, 0, 0}, {0, 1, 0}}},
        {"Camera:Set:Orientation", {{-10, 5, 2.5f}}},
    };
    for (const Case &c : cases) {
        run(u, c.method, c.inputs);
        run(u, "Update");
        EXPECT_NE(pixel(u, 32, 24), kBackground) << c.method << " to " << camera(u)->GetDistance();
    }
    // The prop is taken off the engine while the local pointer still keeps it alive.
    e->RemoveProp(ball);
}

TEST_F(RenderUnits, CameraMethodsSetAndReadTheView) {
    unitptr u = make();
    vtkCamera *c = camera(u);

    // The inputs are the angle above the ground plane, the angle around the vertical axis and the
    // distance from the origin. For 30, 45 and 10 the height is 10 * sin 30 = 5, and x and z are
    // both 8.66 * 0.707 = 6.12.
    run(u, "Camera:Set:Orientation", {{30, 45, 10}});
    EXPECT_NEAR(c->GetDistance(), 10.0, 1e-4);
    const double *f = c->GetFocalPoint();
    EXPECT_NEAR(f[0], 0.0, 1e-6);
    EXPECT_NEAR(f[1], 0.0, 1e-6);
    EXPECT_NEAR(f[2], 0.0, 1e-6);
    const double *p = c->GetPosition();
    const double flat = 10.0 * std::cos(M_PI / 6); /* the distance above the ground plane */
    EXPECT_NEAR(p[0], flat * std::sin(M_PI / 4), 1e-4);
    EXPECT_NEAR(p[1], 5.0, 1e-4);
    EXPECT_NEAR(p[2], flat * std::cos(M_PI / 4), 1e-4);
    // The getters write to their output pins when they are run, so a pin read before exec_unit
    // would hold an older value.
    unitptr orient = method(u, "Camera:Get:Orientation");
    exec_unit(orient);
    EXPECT_NEAR(out(orient, 0, 2), 10.0f, 1e-4);

    // The three fields are position, focal point and view up, and Get:View returns them in the
    // same order.
    run(u, "Camera:Set:View", {{1, 2, 3}, {4, 5, 6}, {0, 0, 1}});
    unitptr view = method(u, "Camera:Get:View");
    exec_unit(view);
    const float want[3][3] = {{1, 2, 3}, {4, 5, 6}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(out(view, i, k), want[i][k], 1e-5) << i << k;

    run(u, "Camera:Set:ViewAngle", {{42}});
    unitptr angle = method(u, "Camera:Get:ViewAngle");
    exec_unit(angle);
    EXPECT_FLOAT_EQ(out(angle, 0), 42.0f);

    /* Set:TM: position from the last column, focal offset from the third,
     * view up from the second. */
    unitptr tm = method(u, "Camera:Set:TM");
    auto *m = static_cast<float *>(tm->inp[0]->p[0]->adr);
    // Written row by row, the last column is (7, 8, 9) and the third (0, 0, -2), so the focal
    // point has z = 9 - 2 = 7. The second column (0, 1, 0) is the view up.
    const float matrix[16] = {0, 0, 0, 7, 0, 1, 0, 8, 0, 0, -2, 9, 0, 0, 0, 1};
    std::copy(matrix, matrix + 16, m);
    exec_unit(tm);
    p = c->GetPosition();
    EXPECT_DOUBLE_EQ(p[0], 7);
    EXPECT_DOUBLE_EQ(p[1], 8);
    EXPECT_DOUBLE_EQ(p[2], 9);
    f = c->GetFocalPoint();
    EXPECT_DOUBLE_EQ(f[2], 7);
    EXPECT_NEAR(c->GetViewUp()[1], 1.0, 1e-9);

    unitptr get_tm = method(u, "Camera:Get:TM");
    exec_unit(get_tm);
    auto *g = static_cast<float *>(get_tm->out[0]->p[0]->adr);
    // Get:TM does not return the matrix given to Set:TM: it holds the camera's view transform,
    // copied row by row.
    vtkMatrix4x4 *v = c->GetViewTransformMatrix();
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(g[4 * r + k], v->GetElement(r, k));

    // The input is cut to a whole number before it is tested: 1.7 becomes 1 and switches on, 0.4
    // becomes 0 and switches off.
    run(u, "Set:ParProj", {{1.7f}});
    EXPECT_TRUE(c->GetParallelProjection());
    run(u, "Set:ParProj", {{0.4f}});
    EXPECT_FALSE(c->GetParallelProjection()) << "the value is truncated";
    run(u, "Set:Light_FllwCam", {{1}});
    EXPECT_TRUE(engine(u)->GetRenderer()->GetLightFollowCamera());
    // The option was switched on just before, so being off afterwards shows that NaN counts as
    // zero and is not ignored.
    run(u, "Set:Light_FllwCam", {{NAN}});
    EXPECT_FALSE(engine(u)->GetRenderer()->GetLightFollowCamera());
}

TEST_F(RenderUnits, WorldAndWindowCoordinatesGoThereAndBack) {
    unitptr u = make("V 0 0 64 48");
    // The camera stands on the z axis and looks at the origin, so the origin falls on the middle
    // of a 64 by 48 window, at (32, 24).
    run(u, "Camera:Set:View", {{0, 0, 10}, {0, 0, 0}, {0, 1, 0}});
    run(u, "Update");
    unitptr to_win = method(u, "World2Win");
    run(u, "World2Win", {{0, 0, 0}});
    EXPECT_NEAR(out(to_win, 0, 0), 32.0f, 0.01f) << "the focal point lies in the middle";
    EXPECT_NEAR(out(to_win, 0, 1), 24.0f, 0.01f);
    // The depth of the origin is kept for the way back: a window point with this depth lies on the
    // plane through the origin that faces the camera, here z = 0.
    const float depth = out(to_win, 0, 2);
    unitptr to_world = method(u, "Win2World");
    run(u, "Win2World", {{42, 30, depth}});
    // The world point just computed is fed in again, so both conversions have to agree to reach
    // (42, 30).
    run(u, "World2Win", {{out(to_world, 0, 0), out(to_world, 0, 1), out(to_world, 0, 2)}});
    EXPECT_NEAR(out(to_win, 0, 0), 42.0f, 0.01f);
    EXPECT_NEAR(out(to_win, 0, 1), 30.0f, 0.01f);
    EXPECT_NEAR(out(to_world, 0, 2), 0.0f, 1e-3f) << "on the focal plane";
}

TEST_F(RenderUnits, UpdateTakesInQueuedPropsAndTheCameraResetsDoNot) {
    unitptr u = make();
    CRuxRender *e = engine(u);
    auto prop = vtkSmartPointer<vtkActor>::New();
    e->AddProp(prop);
    // Both reset methods run while the actor waits in the queue; neither may bring it into the
    // renderer.
    run(u, "Reset_Camera");
    run(u, "Camera:Reset");
    EXPECT_EQ(e->GetRenderer()->GetViewProps()->GetNumberOfItems(), 0);
    run(u, "Update");
    EXPECT_EQ(e->GetRenderer()->GetViewProps()->GetNumberOfItems(), 1);
    e->RemoveProp(prop);
    // A removal is tested after an update as well, when the renderer's list must be empty again.
    run(u, "Update");
    EXPECT_EQ(e->GetRenderer()->GetViewProps()->GetNumberOfItems(), 0);
}

TEST_F(RenderUnits, TheBackgroundShowsAfterTheNextUpdate) {
    unitptr u = make();
    // This rendering puts the default colour into the window, so the check after Set:Backgnd has
    // an old picture to find.
    run(u, "Update");
    run(u, "Set:Backgnd", {{1, 0, 0}});
    EXPECT_EQ(pixel(u, 32, 24), kBackground) << "no new rendering";
    run(u, "Update");
    EXPECT_EQ(pixel(u, 32, 24), 0xFF0000ul);
}

TEST_F(RenderUnits, StyleMethodsSwitchTheSubStyle) {
    unitptr u = make();
    auto *style = vtkInteractorStyleRux::SafeDownCast(engine(u)->GetCurrentInteractorStyle());
    ASSERT_NE(style, nullptr);
    using Set = void (vtkInteractorStyleSwitch::*)();
    // Each case starts from a style set directly. Track and Joy change how the mouse is used and
    // keep camera or actor; Cam and Actor change what is moved and keep joystick or trackball.
    // Eight cases cover both starting points for each method.
    struct Case {
        Set from;
        const char *method;
        const char *to;
    } cases[] = {
        {&vtkInteractorStyleSwitch::SetCurrentStyleToJoystickCamera, "Set:Style:Track",
         "vtkInteractorStyleTrackballCamera"},
        {&vtkInteractorStyleSwitch::SetCurrentStyleToJoystickActor, "Set:Style:Track",
         "vtkInteractorStyleTrackballActor"},
        {&vtkInteractorStyleSwitch::SetCurrentStyleToTrackballCamera, "Set:Style:Joy",
         "vtkInteractorStyleJoystickCamera"},
        {&vtkInteractorStyleSwitch::SetCurrentStyleToTrackballActor, "Set:Style:Joy",
         "vtkInteractorStyleJoystickActor"},
        {&vtkInteractorStyleSwitch::SetCurrentStyleToJoystickActor, "Set:Style:Cam",
         "vtkInteractorStyleJoystickCamera"},
        {&vtkInteractorStyleSwitch::SetCurrentStyleToTrackballActor, "Set:Style:Cam",
         "vtkInteractorStyleTrackballCamera"},
        {&vtkInteractorStyleSwitch::SetCurrentStyleToJoystickCamera, "Set:Style:Actor",
         "vtkInteractorStyleJoystickActor"},
        {&vtkInteractorStyleSwitch::SetCurrentStyleToTrackballCamera, "Set:Style:Actor",
         "vtkInteractorStyleTrackballActor"},
    };
    for (const Case &c : cases) {
        (style->*c.from)();
        run(u, c.method);
        EXPECT_STREQ(style->GetCurrentStyle()->GetClassName(), c.to) << c.method;
    }
}

TEST_F(RenderUnits, GetImageDeliversTheWindowsPixelsAndAClosedWindowLeavesTheOutput) {
    unitptr u = make("G 0 0 40 30");
    run(u, "Update");
    unitptr grab = method(u, "GetImage");
    ASSERT_EQ(exec_unit(grab), 0);
    pin *p = grab->out[0]->p[0];
    // Three bytes for each pixel: 40 * 30 * 3 = 3600.
    ASSERT_EQ(rux_dim_of_dynarray_p(p), 40 * 30 * 3);
    auto *rgb = static_cast<unsigned char *>(static_cast<dynarray_t *>(p->adr)->data);
    // Wrong pixels are counted, so a bad image gives one failure instead of up to 1200.
    int off = 0;
    for (int i = 0; i < 40 * 30; ++i)
        off += !(rgb[3 * i] == 0x80 && rgb[3 * i + 1] == 0x80 && rgb[3 * i + 2] == 0xB2);
    EXPECT_EQ(off, 0);

    // Closing the window also ends the engine's rendering, so there is no picture left to fetch.
    ctrl_unit(W_CLOSE, u);
    ASSERT_FALSE(engine(u)->IsInited());
    EXPECT_EQ(exec_unit(grab), 0);
    EXPECT_EQ(rux_dim_of_dynarray_p(p), 40 * 30 * 3);
    // The same address as before shows that the array was neither released nor replaced by the
    // failed grab.
    EXPECT_EQ(static_cast<dynarray_t *>(p->adr)->data, rgb) << "the output is left as it was";
}

class RenderEvents : public RenderUnits {
protected:
    void SetUp() override {
        RenderUnits::SetUp();
        u_ = make("E 0 0 64 48");
        e_ = engine(u_);
    }
    // The event goes straight to the interactor without passing the X server, so its effect is
    // complete when the call returns.
    void handle(XEvent ev) {
        static_cast<vtkRuxRenderWindowInteractor *>(e_->GetInteractor())->HandleEvent(&ev);
    }
    XEvent key(KeySym sym) {
        // The braces zero the whole event, so modifiers and other fields not set here are 0.
        XEvent ev{};
        ev.xkey.type = KeyPress;
        ev.xkey.display = rux_XDisplay();
        ev.xkey.window = e_->xwindow;
        // Keycodes depend on the server's keyboard map, so the code is looked up from the symbol
        // instead of being written as a number.
        ev.xkey.keycode = XKeysymToKeycode(rux_XDisplay(), sym);
        ev.xkey.x = 32;
        ev.xkey.y = 24;
        ev.xkey.same_screen = True;
        return ev;
    }
    // Coordinates count from the top-left as in X; the unit receives y counted from the bottom.
    XEvent button(int type, unsigned which, int x = 10, int y = 8) {
        XEvent ev{};
        ev.xbutton.type = type;
        ev.xbutton.display = rux_XDisplay();
        ev.xbutton.window = e_->xwindow;
        ev.xbutton.button = which;
        ev.xbutton.x = x;
        ev.xbutton.y = y;
        ev.xbutton.same_screen = True;
        return ev;
    }
    unitptr u_ = nullptr;
    CRuxRender *e_ = nullptr;
};

TEST_F(RenderEvents, AUnitBoundToTheKeySlotGetsTheKeyAndUnbindingClearsTheCallback) {
    unitptr slot = method(u_, "Event:Char");
    unitptr target = probe_unit("keyprobe", {"s1"});
    // The slot is bound by the unit's name, so the probe has to bear it before this call.
    ASSERT_EQ(rux_set_name_of_virtual_method("keyprobe", slot), 1) << diag();
    ASSERT_TRUE(rux_virtual_method_is_bound(slot));
    handle(key(XK_r));
    ASSERT_EQ(gSeen.size(), 1u);
    // The key arrives as its character code in a single float.
    EXPECT_EQ(gSeen[0], std::vector<float>{'r'});

    remove_unit(target); /* the slot is told, the engine forgets the callback */
    EXPECT_FALSE(rux_virtual_method_is_bound(slot));
    EXPECT_FALSE(e_->GetCurrentInteractorStyle()->HasObserver(RUX_KEY_EVENT));
    // The same key once more: with the callback gone, the count of runs stays at one.
    handle(key(XK_r));
    EXPECT_EQ(gSeen.size(), 1u);
}

TEST_F(RenderEvents, AUnitBoundToTheMouseSlotGetsPositionAndButtonsAsTheMaskAllows) {
    unitptr slot = method(u_, "Event:Mouse");
    probe_unit("mouseprobe", {"s2", "s3"});
    ASSERT_EQ(rux_set_name_of_virtual_method("mouseprobe", slot), 1) << diag();
    handle(button(ButtonPress, Button3, 10, 8));
    // The five values are x, y and then the left, middle and right button, so a press of Button3
    // sets the last one.
    ASSERT_EQ(gSeen.size(), 1u);
    /* VTK counts y from the bottom: 48 - 1 - 8. */
    EXPECT_EQ(gSeen[0], (std::vector<float>{10, 39, 0, 0, 1}));
    // The button is released before the list is cleared, so the next part starts with no button
    // held and without this report.
    handle(button(ButtonRelease, Button3));

    gSeen.clear();
    // Of the six flags in the second field only the first, for the left press, is set. Middle
    // press, both releases and whatever else the flags cover are then silent.
    run(u_, "Event:Mask", {{0}, {1, 0, 0, 0, 0, 0}});
    handle(button(ButtonPress, Button2));
    handle(button(ButtonRelease, Button2));
    handle(button(ButtonPress, Button1, 20, 40));
    handle(button(ButtonRelease, Button1));
    ASSERT_EQ(gSeen.size(), 1u) << "only the left press is reported";
    // Counted from the bottom, y is 48 - 1 - 40 = 7.
    EXPECT_EQ(gSeen[0], (std::vector<float>{20, 7, 1, 0, 0}));

    // With all flags off even the left press is silent, so the one entry from before stays alone.
    run(u_, "Event:Mask", {{0}, {0, 0, 0, 0, 0, 0}});
    handle(button(ButtonPress, Button1));
    handle(button(ButtonRelease, Button1));
    EXPECT_EQ(gSeen.size(), 1u);
}

TEST_F(RenderEvents, MethodsOfAnOffScreenEngineNeedNoInteractor) {
    unitptr os = make_os();
    /* Mask and styles want the toolkit style: nothing happens. */
    run(os, "Event:Mask", {{1}, {1, 1, 1, 1, 1, 1}});
    run(os, "Set:Style:Joy");
    unitptr slot = method(os, "Event:Char");
    probe_unit("osprobe", {"s1"});
    ASSERT_EQ(rux_set_name_of_virtual_method("osprobe", slot), 1) << diag();
    // The slot is bound and its handler is called directly, so the missing interactor is the one
    // thing that can keep the probe from running.
    RuxOnCharMethod(slot); /* no interactor: no run */
    EXPECT_TRUE(gSeen.empty());
}

TEST_F(RenderUnits, CtrlAnswersTheWindowClosesOpensRedrawsAndMovesIntoTheHostsWindow) {
    unitptr u = make("C 0 0 40 30");
    CRuxRender *e = engine(u);
    // Here the result of ctrl is the window id and not a status, so it is compared with the
    // engine's window.
    EXPECT_EQ(u->ctrl(RUX_CTRL_WINDOW_ID, u), e->winfo->window);

    EXPECT_EQ(ctrl_unit(W_CLOSE, u), 0);
    EXPECT_FALSE(e->winfo->open);
    EXPECT_FALSE(e->IsInited());
    // The X window is gone while the engine still holds the id, and the next W_OPEN uses it to
    // open the window again.
    EXPECT_EQ(rux_XWindow_of(e->winfo->window), 0ul);
    EXPECT_EQ(ctrl_unit(W_OPEN, u), 0);
    EXPECT_TRUE(e->winfo->open);
    EXPECT_TRUE(e->IsInited());

    /* A redraw renders what the scene is now. */
    e->SetBackground(0, 0, 1);
    const int other = open_RGB_3D_window(200, 10, 30, 20, "other");
    // Another window is made current first: a redraw that did not end its drawing would leave the
    // unit's window current instead.
    rux_winset(other);
    EXPECT_EQ(ctrl_unit(W_REDRAW, u), 0);
    EXPECT_EQ(pixel(u, 20, 15), 0x0000FFul);
    EXPECT_EQ(rux_winget(), other) << "drawing ended";
    close_window(other);

    /* -38: the engine renders into the subwindow of that name. */
    const int host = open_window(100, 100, 200, 150, "host");
    ASSERT_GE(host, 0);
    const int sub = rux_open_subwindow(RUX_RGB3D_WINDOW, 10, 10, 40, 30, host);
    ASSERT_GE(sub, 0);
    // The name under which the subwindow is registered ends in "C", the name in the unit's window
    // specification; the attach request finds the subwindow by it.
    rux_register_subwindow(sub, 1, RUX_RGB3D_WINDOW, 10, 10, 40, 30, "RUX:C", nullptr);
    EXPECT_EQ(ctrl_unit(RUX_CTRL_ATTACH_WINDOW, u), 0);
    EXPECT_EQ(e->winfo->window, sub);
    EXPECT_EQ(u->ctrl(RUX_CTRL_WINDOW_ID, u), sub);
    EXPECT_TRUE(e->IsInited());
    // The engine has to take over the X window of the subwindow too, not just its id, or it would
    // go on drawing into the old one.
    EXPECT_EQ(e->xwindow, rux_XWindow_of(sub));
    XSync(rux_XDisplay(), False);
    // The scene goes along with the engine: the blue background appears in the subwindow without
    // being set again.
    EXPECT_EQ(rgb_at(e->xwindow, 20, 15), 0x0000FFul);
    close_window(host);
}

/* The golden text of a toolkit unit in a closed window at 20 30 and of an
 * off-screen unit, both with a known view. */
TEST_F(RenderUnits, SavedDataHoldThePositionAndExactlyFourCameraLines) {
    unitptr u = make("S 20 30 40 30");
    unitptr os = make_os();
    // Both units get the same view, so a single expected text serves for the two of them.
    for (unitptr x : {u, os}) {
        vtkCamera *c = camera(x);
        c->SetViewAngle(35);
        c->SetPosition(1, 2, 3.5);
        c->SetFocalPoint(0, 0.25, 0);
        c->SetViewUp(0, 1, 0);
    }
    const std::string view =
        "view angle: 35.000000\n"
        "camera pos: 1.000000  2.000000  3.500000\n"
        "focal point: 0.000000  0.250000  0.000000\n"
        "view up: 0.000000  1.000000  0.000000\n";
    // The part with the input values is produced by ivwrite at run time and not spelled out, so
    // the test fixes just what the render unit adds after it.
    const std::string data = ruxtest::written_by([u](FILE *f) { ivwrite(f, FFMT, u); });
    // The toolkit unit writes a status line with the window position before the camera lines. The
    // off-screen unit has no window and writes the camera lines alone.
    EXPECT_EQ(saved(u), data + "\nStatus: Open 1 v3 20 30\n" + view);
    EXPECT_EQ(saved(os), ruxtest::written_by([os](FILE *f) { ivwrite(f, FFMT, os); }) + view);

    /* Read back into other units: the view comes back. */
    unitptr back = make("T 0 0 40 30");
    load(back, saved(u));
    // The unit was made at 0 0, so equal texts show that the position 20 30 was taken over along
    // with the view.
    EXPECT_EQ(saved(back), saved(u));
    unitptr os_back = make_os();
    load(os_back, saved(os));
    EXPECT_EQ(saved(os_back), saved(os));
}

TEST_F(RenderUnits, ALoadStopsAtTheFirstCameraLineItCannotRead) {
    unitptr os = make_os();
    vtkCamera *c = camera(os);
    c->SetPosition(1, 2, 3);
    const std::string data = ruxtest::written_by([os](FILE *f) { ivwrite(f, FFMT, os); });
    // The cases build on each other, since a value that was not read keeps what the case before
    // left. Two numbers or a NaN refuse the whole position, so z stays 3. In the fourth case the
    // angle is unreadable: it stays 22, and the good position after it is not read. The last case
    // reads both, so z becomes 9.
    struct Case {
        const char *view;
        double angle, z;
    } cases[] = {
        {"view angle: 20.0\n", 20, 3},
        {"view angle: 21.0\ncamera pos: 1 2\n", 21, 3},
        {"view angle: 22.0\ncamera pos: 1 2 nan\n", 22, 3},
        {"view angle: x\ncamera pos: 1 2 9\n", 22, 3},
        {"view angle: 23.0\ncamera pos: 1 2 9\n", 23, 9},
    };
    for (const Case &k : cases) {
        // Stopping early is no error: load() expects the result 0 in all of these cases.
        load(os, data + k.view);
        EXPECT_DOUBLE_EQ(c->GetViewAngle(), k.angle) << k.view;
        EXPECT_DOUBLE_EQ(c->GetPosition()[2], k.z) << k.view;
    }
}

TEST_F(RenderUnits, AStoredOpenStateOpensOrClosesTheWindow) {
    unitptr u = make("L 0 0 40 30");
    CRuxRender *e = engine(u);
    const std::string data = ruxtest::written_by([u](FILE *f) { ivwrite(f, FFMT, u); });
    // The window is open already, so this load changes the stored position and not the state.
    load(u, data + "\nStatus: Open 1 v3 5 6\nview angle: 30.0\n");
    EXPECT_TRUE(e->winfo->open);
    EXPECT_EQ(e->winfo->x, 5);
    EXPECT_EQ(e->winfo->y, 6);
    // A stored closed state closes the window and with it the engine's rendering.
    load(u, data + "\nStatus: Closed 1 v3 5 6\nview angle: 30.0\n");
    EXPECT_FALSE(e->winfo->open);
    EXPECT_FALSE(e->IsInited());
    // There are no camera lines this time, and the window must open all the same.
    load(u, data + "\nStatus: Open 1 v3 5 6\n");
    EXPECT_TRUE(e->winfo->open);
    EXPECT_TRUE(e->IsInited());

    /* an open window moves to a loaded place, so that asking the window
     * where it stands (as a save does) keeps what was loaded */
    load(u, data + "\nStatus: Open 1 v3 70 80\n");
    // The requests sent to the X server have to be carried out before the window is asked for its
    // place, or the answer could be the old one.
    rux_XSync0();
    // This writes the place reported for the window into winfo, so the two values below are no
    // longer merely those the load stored.
    EXPECT_EQ(ctrl_unit(W_GETPOS, u), 0);
    EXPECT_EQ(e->winfo->x, 70);
    EXPECT_EQ(e->winfo->y, 80);
}

/* Files left in a directory. */
int entries_in(const std::string &dir) {
    DIR *d = opendir(dir.c_str());
    // A directory that cannot be opened gives -1, so it is not mistaken for an empty one.
    if (!d) return -1;
    int n = 0;
    while (dirent *e = readdir(d))
        n += std::string(e->d_name) != "." && e->d_name != std::string("..");
    closedir(d);
    return n;
}

class PostScriptPages : public RenderUnits {
protected:
    void SetUp() override {
        RenderUnits::SetUp();
        // mkdtemp replaces the X characters in place, so the template has to be a writable array.
        char dir[] = "/tmp/render_ps_testXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        tmp_ = dir;
        const char *old = std::getenv("TMPDIR");
        had_tmpdir_ = old != nullptr;
        // The value is copied, because the setenv below may make the pointer from getenv invalid.
        if (old) old_tmpdir_ = old;
        // Temporary files of the PostScript pass now go to an empty directory of this test, where
        // a leftover can be counted.
        setenv("TMPDIR", tmp_.c_str(), 1);
        stream_ = tmpfile();
        ASSERT_NE(stream_, nullptr);
        // fputs does no formatting, so both percent signs are written. This text stands for what a
        // caller has already put into the stream, and a page must come after it.
        std::fputs("%% text before the page\n", stream_);
    }
    void TearDown() override {
        if (had_tmpdir_)
            setenv("TMPDIR", old_tmpdir_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        // The library must let go of the stream before it is closed here.
        rux_disconnect_psfile();
        if (stream_) std::fclose(stream_);
        // rmdir removes empty directories only, so it works once the pass has cleaned up after
        // itself.
        rmdir(tmp_.c_str());
        RenderUnits::TearDown();
    }
    std::string contents() {
        // Written text may still sit in the buffer, so it is flushed before going back to the
        // start. Reading to the end leaves the position behind the last byte.
        std::fflush(stream_);
        std::rewind(stream_);
        std::string s;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, stream_)) > 0) s.append(buffer, n);
        return s;
    }
    std::string tmp_, old_tmpdir_;
    bool had_tmpdir_ = false;
    FILE *stream_ = nullptr;
};

TEST_F(PostScriptPages, ARedrawAppendsAPageAfterTheStreamsTextAndLeavesNoFile) {
    unitptr u = make("P 0 0 40 30");
    run(u, "Set:Backgnd", {{1, 0, 0}});
    ASSERT_EQ(rux_connect_psfile_to_wdw(stream_, engine(u)->winfo->window), 1);
    // While a stream is connected, an ordinary redraw also makes the page; no method has to be
    // called for it.
    EXPECT_EQ(ctrl_unit(W_REDRAW, u), 0);
    const std::string ps = contents();
    // The page header follows directly on the earlier text, which shows that the stream was
    // neither rewound nor cut.
    EXPECT_EQ(ps.rfind("%% text before the page\n%!PS-Adobe", 0), 0u) << ps.substr(0, 200);
    EXPECT_NE(ps.find("%%EOF"), std::string::npos);
    // The picture is in the page as hexadecimal digits, and a row of pure red pixels gives ff0000
    // again and again.
    EXPECT_NE(ps.find("ff0000ff0000ff0000"), std::string::npos)
        << "the red background is on the page";
    const std::string line = "temporarily rendering to file: '" + tmp_ + "/gl2ps";
    // Only the beginning is compared, because the rest of the temporary name differs from run to
    // run.
    EXPECT_EQ(gOut.rfind(line, 0), 0u) << gOut;
    EXPECT_EQ(entries_in(tmp_), 0) << "file and directory removed";
    EXPECT_EQ(pixel(u, 20, 15), 0xFF0000ul) << "the window shows the scene too";
}

TEST_F(PostScriptPages, AnUnwritableTemporaryDirectorySkipsThePassAndEndsTheDrawing) {
    unitptr u = make("Q 0 0 40 30");
    ASSERT_EQ(rux_connect_psfile_to_wdw(stream_, engine(u)->winfo->window), 1);
    // The directory does not exist, so no temporary file can be made in it. The variable is
    // changed after SetUp, and TearDown restores the old value.
    setenv("TMPDIR", (tmp_ + "/missing").c_str(), 1);
    const int other = open_RGB_3D_window(200, 10, 30, 20, "other");
    rux_winset(other);
    // The redraw still answers 0: failing to make the page is reported as a message and not
    // through the result.
    EXPECT_EQ(ctrl_unit(W_REDRAW, u), 0);
    // The early way out must end the drawing as well, which is seen from the other window being
    // current again.
    EXPECT_EQ(rux_winget(), other);
    EXPECT_EQ(contents(), "%% text before the page\n");
    EXPECT_NE(diag().find("no temporary directory for the PostScript page"), std::string::npos)
        << diag();
    close_window(other);
}

TEST_F(RenderUnits, AnOffScreenUnitWritesItsSceneAsPPM) {
    unitptr os = make_os(40, 30);
    EXPECT_TRUE(rux_is_renderOS_unit(os));
    EXPECT_FALSE(rux_is_render_unit(os));
    unitptr ppm = method(os, "WritePPM");
    ASSERT_NE(ppm, nullptr);
    EXPECT_EQ(fields_of(ppm), "t20 ->");
    EXPECT_STREQ(static_cast<char *>(ppm->inp[0]->p[0]->adr), "render.ppm");

    char dir[] = "/tmp/render_ppm_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/scene.ppm";
    // The path has 36 characters, more than the 20 in the pin's type, and the file is looked for
    // below under the whole path.
    RuxInpStrCpy(ppm, 0, 0, path.c_str());
    run(os, "Set:Backgnd", {{0, 1, 0}});
    // The colour has to be rendered first, since the file shows the last picture made.
    run(os, "Update");
    EXPECT_EQ(exec_unit(ppm), 0);
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    std::string comment;
    std::getline(file, magic);
    // The comment line comes before the sizes and would stop the number reading if it were not
    // taken off first.
    std::getline(file, comment); /* "# ppm-file created by ..." */
    file >> w >> h >> max;
    // Reading max leaves the one line break after it in the stream; without this call the pixels
    // would be shifted by one byte.
    file.get();
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    std::string pixels((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(pixels.size(), 40u * 30u * 3u);
    // char may be signed, in which case 255 would compare as -1, so the bytes are converted first.
    EXPECT_EQ(static_cast<unsigned char>(pixels[0]), 0);
    EXPECT_EQ(static_cast<unsigned char>(pixels[1]), 255);
    EXPECT_EQ(static_cast<unsigned char>(pixels[2]), 0);
    unlink(path.c_str());
    rmdir(dir);
}

TEST_F(RenderUnits, BadHostsAreRefused) {
    clear_diag();
    // A null host gives no unit and a message, for both constructors.
    EXPECT_EQ(render("X 0 0 10 10", "", nullptr), nullptr);
    EXPECT_NE(diag().find("(in \"vtk\"): illegal host unit!"), std::string::npos) << diag();
    clear_diag();
    EXPECT_EQ(renderOS(10, 10, nullptr), nullptr);
    EXPECT_NE(diag().find("(in \"vtk\"): illegal host unit!"), std::string::npos) << diag();
}

TEST_F(RenderUnits, ARemovedUnitsWindowReachesNothingAndANewUnitOfItsNameWorks) {
    unitptr u = make("R 0 0 40 30");
    name_unit(u, "scene");
    probe_unit("rmprobe", {"s1"});
    ASSERT_EQ(rux_set_name_of_virtual_method("rmprobe", method(u, "Event:Char")), 1);
    // The id is read now, since the engine that holds it goes away with the unit.
    const int old = engine(u)->winfo->window;
    // The key slot is still bound to the probe at this point, so the removal has to undo the
    // binding without running it.
    remove_unit(u);
    /* The window, its registration and its event handler are gone. */
    EXPECT_EQ(rux_XWindow_of(old), 0ul);
    EXPECT_EQ(rux_find_u_from_window(old), nullptr);
    EXPECT_EQ(rux_set_event_handler(old, nullptr, nullptr), 0);
    EXPECT_TRUE(gSeen.empty());

    // The same specification and the same unit name are used again: anything left registered under
    // them would get in the way here.
    unitptr again = make("R 0 0 40 30");
    name_unit(again, "scene");
    EXPECT_EQ(find_unit_by_name("scene", ROOT, 0), again);
    run(again, "Set:Backgnd", {{1, 1, 0}});
    run(again, "Update");
    EXPECT_EQ(pixel(again, 20, 15), 0xFFFF00ul);
    /* Its key slot runs the unit bound to it. */
    ASSERT_EQ(rux_set_name_of_virtual_method("rmprobe", method(again, "Event:Char")), 1);
    CRuxRender *e = engine(again);
    XEvent ev{};
    ev.xkey.type = KeyPress;
    ev.xkey.display = rux_XDisplay();
    ev.xkey.window = e->xwindow;
    ev.xkey.keycode = XKeysymToKeycode(rux_XDisplay(), XK_r);
    ev.xkey.same_screen = True;
    static_cast<vtkRuxRenderWindowInteractor *>(e->GetInteractor())->HandleEvent(&ev);
    // Exactly one entry: the new slot ran the probe once, and the binding of the removed unit
    // added nothing.
    EXPECT_EQ(gSeen, std::vector<std::vector<float>>{{'r'}});
}

} // namespace

/* A built-in package of this program whose function makes render engines
 * while a script runs, as the scripted 3D classes do. */
namespace {
struct ScriptMade {
    unitptr in_host = nullptr, in_inner = nullptr, os_in_host = nullptr;
};
// The script function can return a float only, so the units it makes are left here for the test to
// look at.
ScriptMade gScriptMade;
} // namespace

extern "C" {
// The list ends with a null pointer. The first entry is the prefix that the C functions carry, so
// the declared make_engines is found as rt_make_engines.
RUX_API const char *FUNCTIONS_rendertest[] = {"rt_:", "float make_engines()", nullptr};
RUX_API float rt_make_engines(int *, void **) {
    unitptr host = rux_prog_host();
    // Without a running script there is no host; the 0 returned reaches the test through the
    // output r.
    if (host == nullptr) return 0;
    gScriptMade.in_host = render("S 0 0 40 30", "%H", host);
    // The second engine lies one container deeper, so the test also covers a unit that is not
    // directly inside the running host.
    unitptr inner = void_unit3(0, nullptr, 0, nullptr, host);
    gScriptMade.in_inner = render("T 0 0 40 30", "%H", inner);
    gScriptMade.os_in_host = renderOS(20, 10, host);
    return 1;
}
}

namespace {

TEST_F(RenderUnits, EnginesMadeInsideARunningScriptedUnitHaveNoMethodSubunits) {
    // Cleared first, so pointers found after the run were made by this run.
    gScriptMade = {};
    // The package has to be defined before the program text that imports it is compiled.
    rux_prog_def_builtin_lib("rendertest");
    // The text is held in a string because prog_unit takes a pointer to writable characters.
    std::string text = "#import rendertest\nOUT float r; EXEC: r = make_engines();";
    unitptr prog = prog_unit(0, 0, 0, 0, "....", &text[0], ROOT);
    ASSERT_NE(prog, nullptr) << diag();
    EXPECT_EQ(exec_unit(prog), 0) << diag();
    // 1 shows that the function ran and found a host, which the checks on the three units depend
    // on.
    EXPECT_EQ(*static_cast<float *>(prog->out[0]->p[0]->adr), 1.0f);
    ASSERT_NE(gScriptMade.in_host, nullptr) << diag();
    ASSERT_NE(gScriptMade.in_inner, nullptr);
    ASSERT_NE(gScriptMade.os_in_host, nullptr);
    for (unitptr r : {gScriptMade.in_host, gScriptMade.in_inner, gScriptMade.os_in_host}) {
        // No first subunit means no subunits at all, so neither methods nor containers were built.
        EXPECT_EQ(r->first, nullptr);
        EXPECT_EQ(find_unit_by_name("Update", r, 0), nullptr);
    }
    EXPECT_EQ(find_unit_by_name("WritePPM", gScriptMade.os_in_host, 0), nullptr);
    /* the same constructor outside a run builds the whole tree */
    unitptr outside = make("U 0 0 40 30", "%H");
    EXPECT_NE(find_unit_by_name("Update", outside, 0), nullptr);
    remove_unit(prog);
}

} // namespace
