/* Tests of the toolkit interactor and style: X events made here reach VTK's camera and actor styles, the key, mouse and picked user events, merged exposures and resizes, and the timed motion of joystick styles. */
#include "render_fixture.h" /* GoogleTest before Xlib */

#include <X11/keysym.h>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCubeSource.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "interactor_style_rux.h"
#include "rux_interactor.h"

namespace {

using ruxtest::Counted;
using ruxtest::RenderTest;

// Fixture shared by the tests below: a 64x48 engine showing one cube, with helpers that build X
// events. Most tests hand an event straight to the interactor with handle(), so the result can be
// checked as soon as the call returns; a few send it through the X server to exercise queueing and
// dispatch.
class InteractorTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The tests rely on this size: 32, 24, the default position of key() and button(), is the
        // centre of the window, where the cube is, and 2, 2 is background.
        e_ = engine(64, 48);
        ASSERT_TRUE(e_->IsInited());
        auto source = vtkSmartPointer<vtkCubeSource>::New();
        auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
        mapper->SetInputConnection(source->GetOutputPort());
        cube_ = vtkSmartPointer<vtkActor>::New();
        cube_->SetMapper(mapper);
        e_->AddProp(cube_);
        // Resetting the view after adding the cube centres it, so that picks at the default
        // position hit it.
        e_->Update(RUX_UPDATE_ADD_PROPS | RUX_UPDATE_RESET_VIEW);
        // Creating and showing the window can leave exposures and size changes in the queue. They
        // are dropped here so that tests counting queued events start from zero.
        drain();
    }

    vtkRuxRenderWindowInteractor *rwi() {
        // The casts here and in style() are unchecked: they hold only while the engine uses the
        // toolkit's own interactor and style classes.
        return static_cast<vtkRuxRenderWindowInteractor *>(e_->GetInteractor());
    }
    vtkInteractorStyleRux *style() {
        return static_cast<vtkInteractorStyleRux *>(e_->GetCurrentInteractorStyle());
    }
    Window xw() const { return e_->xwindow; }
    static Display *lib() { return rux_XDisplay(); }

    // Builds a key press without sending it. Upper and lower case share a keycode, so XK_r with a
    // state of 0 means r, and with ShiftMask it means R.
    XEvent key(KeySym sym, unsigned state = 0, int x = 32, int y = 24) {
        XEvent ev{};
        ev.xkey.type = KeyPress;
        ev.xkey.display = lib();
        ev.xkey.window = xw();
        ev.xkey.keycode = XKeysymToKeycode(lib(), sym);
        ev.xkey.state = state;
        ev.xkey.x = x;
        ev.xkey.y = y;
        ev.xkey.same_screen = True;
        return ev;
    }
    XEvent button(int type, unsigned which, int x = 32, int y = 24) {
        XEvent ev{};
        ev.xbutton.type = type;
        ev.xbutton.display = lib();
        ev.xbutton.window = xw();
        ev.xbutton.button = which;
        ev.xbutton.x = x;
        ev.xbutton.y = y;
        ev.xbutton.same_screen = True;
        return ev;
    }
    // Sets only the type, display and window; a test that needs more, such as a size, fills it in
    // afterwards.
    XEvent of_type(int type) {
        XEvent ev{};
        ev.xany.type = type;
        ev.xany.display = lib();
        ev.xany.window = xw();
        return ev;
    }
    // Takes the event by value so that a temporary can be passed in and the interactor still gets
    // an address.
    void handle(XEvent ev) { rwi()->HandleEvent(&ev); }
    /* Moves the server's pointer into the window, then a motion event. */
    void move_to(int x, int y) {
        XWarpPointer(probe(), None, xw(), 0, 0, 0, 0, x, y);
        // The motion event carries no position of its own, so the server must have carried out the
        // warp before the event is handled.
        XSync(probe(), False);
        handle(of_type(MotionNotify));
    }
    /* Everything queued for the window on the library's connection, by type. */
    int queued(int type) {
        // Brings events the server has already sent into the local queue, without discarding them.
        // The loop then removes what it counts, so a second call right away starts from an empty
        // queue.
        XSync(lib(), False);
        int n = 0;
        XEvent ev;
        while (XCheckTypedWindowEvent(lib(), xw(), type, &ev)) ++n;
        return n;
    }
    void drain() {
        XSync(lib(), False);
        XEvent ev;
        // The full mask matches events that are selected by a mask; kinds without one, such as
        // client messages, stay queued.
        while (XCheckWindowEvent(lib(), xw(), ~0L, &ev)) {
        }
    }
    void camera_position(double *p) { e_->GetCamera()->GetPosition(p); }

    // Obtained from the fixture's engine() and not deleted here.
    CRuxRender *e_ = nullptr;
    vtkSmartPointer<vtkActor> cube_;
};

TEST_F(InteractorTest, LowerCaseRFiresOnlyTheKeyEvent) {
    Counted keys(style(), RUX_KEY_EVENT);
    // Moves the camera off its reset position, so that an unwanted reset by the key would show up
    // as a changed position.
    e_->GetCamera()->Azimuth(40);
    double before[3], after[3];
    camera_position(before);
    handle(key(XK_r));
    camera_position(after);
    EXPECT_EQ(keys.count(), 1);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(after[i], before[i]);
    EXPECT_STREQ(rwi()->GetKeySym(), "r");
}

TEST_F(InteractorTest, UpperCaseRResetsTheView) {
    Counted keys(style(), RUX_KEY_EVENT);
    e_->GetCamera()->Azimuth(40);
    e_->GetCamera()->Elevation(20);
    handle(key(XK_r, ShiftMask));
    EXPECT_EQ(keys.count(), 1);
    double p[3], up[3];
    camera_position(p);
    e_->GetCamera()->GetViewUp(up);
    // The cube is centred on the origin, so a reset view looks along the z axis: x and y return to
    // 0, the view-up vector to y, and z lies beyond the cube's face at 0.5.
    EXPECT_NEAR(p[0], 0.0, 1e-9);
    EXPECT_NEAR(p[1], 0.0, 1e-9);
    EXPECT_GT(p[2], 0.5);
    EXPECT_NEAR(up[1], 1.0, 1e-9);
}

TEST_F(InteractorTest, OTogglesParallelProjection) {
    vtkCamera *camera = e_->GetCamera();
    EXPECT_FALSE(camera->GetParallelProjection());
    handle(key(XK_o));
    EXPECT_TRUE(camera->GetParallelProjection());
    handle(key(XK_o));
    EXPECT_FALSE(camera->GetParallelProjection());
}

TEST_F(InteractorTest, KeysSwitchTheSubStyle) {
    struct Case {
        KeySym key;
        int joystick, camera;
    } cases[] = {{XK_j, 1, 1}, {XK_a, 1, 0}, {XK_t, 0, 0}, {XK_c, 0, 1}};
    for (const Case &c : cases) {
        handle(key(c.key));
        EXPECT_EQ(style()->IsAJoystickStyle(), c.joystick) << XKeysymToString(c.key);
        EXPECT_EQ(style()->IsACameraStyle(), c.camera) << XKeysymToString(c.key);
    }
}

TEST_F(InteractorTest, GOverTheCubePicksItsActor) {
    Counted picked(cube_, RUX_PICKED_EVENT);
    Counted keys(style(), RUX_KEY_EVENT);
    handle(key(XK_g, 0, 2, 2)); /* the background */
    EXPECT_EQ(picked.count(), 0);
    handle(key(XK_g));
    EXPECT_EQ(picked.count(), 1);
    // The key event fires on a miss as well as on a hit, so two presses give two key events but
    // only one pick.
    EXPECT_EQ(keys.count(), 2);
}

/* The pick callbacks the engine handed on. */
std::vector<std::pair<unitptr, std::string>> &callbacks_run() {
    static std::vector<std::pair<unitptr, std::string>> runs;
    return runs;
}
void record_callbacks(unitptr unit, char *text) { callbacks_run().emplace_back(unit, text); }

TEST_F(InteractorTest, PicksRunTheCallbackTextOnlyOnAHit) {
    callbacks_run().clear();
    gpfRenderPickCallbacks = record_callbacks;
    // Any distinct address will do as the unit: it is only compared with what the callback
    // receives, never dereferenced here.
    auto *unit = reinterpret_cast<unitptr>(&callbacks_run());
    e_->renderUnit = unit;
    e_->pickCallbacks = strdup("7:speed,^tick()");
    handle(key(XK_g, 0, 2, 2)); /* nothing hit */
    EXPECT_TRUE(callbacks_run().empty());
    handle(key(XK_g));
    ASSERT_EQ(callbacks_run().size(), 1u);
    EXPECT_EQ(callbacks_run()[0].first, unit);
    EXPECT_EQ(callbacks_run()[0].second, "7:speed,^tick()");
    // With the text empty, the next press still hits the cube, but the list stays at one entry.
    e_->pickCallbacks[0] = '\0'; /* empty: none */
    handle(key(XK_g));
    EXPECT_EQ(callbacks_run().size(), 1u);
    // The hook is global, so it is removed to keep later tests from recording into the list.
    gpfRenderPickCallbacks = nullptr;
}

TEST_F(InteractorTest, MaskedPressesLeaveNoTraceButTheDragTurnsTheCamera) {
    // Only moves are reported under this mask. The press and release raise no mouse event and the
    // press does not show in GetLeftButton(), yet the drag between them must still rotate the
    // camera.
    style()->SetMask(RUX_MASK_MOVE);
    Counted mouse(style(), RUX_MOUSE_EVENT);
    double before[3], after[3];
    camera_position(before);
    handle(button(ButtonPress, Button1));
    EXPECT_EQ(mouse.count(), 0);
    EXPECT_EQ(style()->GetLeftButton(), 0);
    move_to(50, 10);
    EXPECT_EQ(mouse.count(), 1);
    handle(button(ButtonRelease, Button1, 50, 10));
    EXPECT_EQ(mouse.count(), 1);
    camera_position(after);
    // Summing the changes in x and y accepts a turn about either axis, as the drag from 32, 24 to
    // 50, 10 moves both ways.
    EXPECT_GT(std::abs(after[0] - before[0]) + std::abs(after[1] - before[1]), 0.1);
}

TEST_F(InteractorTest, ButtonStateFollowsPressAndRelease) {
    Counted mouse(style(), RUX_MOUSE_EVENT);
    struct Case {
        unsigned button;
        int (vtkInteractorStyleRux::*held)() const;
    } cases[] = {{Button1, &vtkInteractorStyleRux::GetLeftButton},
                 {Button2, &vtkInteractorStyleRux::GetMiddleButton},
                 {Button3, &vtkInteractorStyleRux::GetRightButton}};
    for (const Case &c : cases) {
        handle(button(ButtonPress, c.button));
        EXPECT_EQ((style()->*c.held)(), 1);
        handle(button(ButtonRelease, c.button));
        EXPECT_EQ((style()->*c.held)(), 0);
    }
    // Three buttons, each with one press and one release, make six mouse events.
    EXPECT_EQ(mouse.count(), 6);
}

TEST_F(InteractorTest, TenQueuedExposuresRenderOnce) {
    // The render window raises StartEvent once for each Render(), which makes it a count of
    // renders.
    Counted renders(e_->GetRenderWindow(), vtkCommand::StartEvent);
    for (int i = 0; i < 10; ++i) {
        XEvent ev = of_type(Expose);
        // With an event mask of 0 the server delivers the event to the client that created the
        // window, which puts it in the library's queue although another connection sent it.
        XSendEvent(probe(), xw(), False, 0, &ev);
    }
    XSync(probe(), False);
    XSync(lib(), False);
    XEvent first;
    // Takes one exposure by hand, as an event loop would, leaving nine queued. Handling it must
    // render once and also remove those nine.
    ASSERT_TRUE(XCheckTypedWindowEvent(lib(), xw(), Expose, &first));
    rwi()->HandleEvent(&first);
    EXPECT_EQ(renders.count(), 1);
    EXPECT_EQ(queued(Expose), 0);
}

TEST_F(InteractorTest, OnlyANewSizeIsAConfigureEvent) {
    Counted configured(rwi(), vtkCommand::ConfigureEvent);
    XEvent ev = of_type(ConfigureNotify);
    // The same size as the window was made with, so this notification must not count as a resize.
    ev.xconfigure.width = 64;
    ev.xconfigure.height = 48;
    handle(ev);
    EXPECT_EQ(configured.count(), 0);
    ev.xconfigure.width = 80;
    ev.xconfigure.height = 60;
    handle(ev);
    EXPECT_EQ(configured.count(), 1);
    EXPECT_EQ(rwi()->GetSize()[0], 80);
    EXPECT_EQ(rwi()->GetSize()[1], 60);
}

TEST_F(InteractorTest, HeldJoystickTicksWithSyntheticMotion) {
    handle(key(XK_j));
    ASSERT_EQ(style()->IsAJoystickStyle(), 1);
    Counted ticks(rwi(), vtkCommand::TimerEvent);
    double before[3], after[3];
    camera_position(before);
    // The pointer is placed well off the centre before the press, because a joystick style turns
    // the camera according to the pointer's distance from the centre.
    XWarpPointer(probe(), None, xw(), 0, 0, 0, 0, 60, 10);
    XSync(probe(), False);
    const auto start = std::chrono::steady_clock::now();
    handle(button(ButtonPress, Button1, 60, 10));
    // The press itself waits for the timer interval before it returns. Only a lower bound is
    // checked, so a slow machine cannot fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    EXPECT_EQ(rwi()->GetTimerCount(), 1);
    EXPECT_EQ(ticks.count(), 1);
    EXPECT_NE(ticks.last_int(), 0); /* the timer's id */
    XSync(lib(), False);
    XEvent motion;
    ASSERT_TRUE(XCheckTypedWindowEvent(lib(), xw(), MotionNotify, &motion));
    // Set by the server on events made with XSendEvent, which tells this motion from one caused by
    // the real pointer.
    EXPECT_TRUE(motion.xany.send_event);
    EXPECT_EQ(queued(MotionNotify), 0); /* one per handled event */
    // Feeding the synthetic motion back in keeps the timer going: one more handled event gives one
    // more tick.
    rwi()->HandleEvent(&motion);
    EXPECT_EQ(ticks.count(), 2);
    camera_position(after);
    EXPECT_GT(std::abs(after[0] - before[0]), 1e-6); /* the joystick turned the camera */
    // Clears any motion queued by the second tick, so that the zero count after the release shows
    // that the release queued nothing itself.
    drain();
    handle(button(ButtonRelease, Button1, 60, 10));
    EXPECT_EQ(rwi()->GetTimerCount(), 0);
    EXPECT_EQ(ticks.count(), 2);
    EXPECT_EQ(queued(MotionNotify), 0);
    EXPECT_EQ(rwi()->DestroyTimer(), 1); /* without timers the count stays 0 */
    EXPECT_EQ(rwi()->GetTimerCount(), 0);
}

TEST_F(InteractorTest, DisabledInteractorIgnoresEvents) {
    Counted keys(style(), RUX_KEY_EVENT);
    e_->Close();
    handle(key(XK_r));
    EXPECT_EQ(keys.count(), 0);
}

TEST_F(InteractorTest, EventsThroughTheWindowLayerReachTheInteractor) {
    const int plain = open_window(200, 10, 30, 20, "plain");
    ASSERT_GE(plain, 0);
    Counted keys(style(), RUX_KEY_EVENT);
    /* The window layer's wait serves the engine's window through its
     * handler and returns at the next event of a window without one. */
    for (Window w : {xw(), static_cast<Window>(rux_XWindow_of(plain))}) {
        XEvent ev = key(XK_r);
        ev.xkey.display = probe();
        ev.xkey.window = w;
        XSendEvent(probe(), w, False, 0, &ev);
    }
    XSync(probe(), False);
    XEvent got;
    EXPECT_EQ(rux_wait_for_event(&got), plain);
    EXPECT_EQ(keys.count(), 1);
    close_window(plain);
    e_->CloseWindow(); /* the handler goes with the engine's window */
    XEvent ev = key(XK_r);
    ev.xkey.display = probe();
    XSendEvent(probe(), e_->winfo ? rux_XWindow_of(e_->winfo->window) : 0, False, 0, &ev);
    XSync(probe(), False);
    XSync(lib(), False);
    EXPECT_EQ(keys.count(), 1);
}

/* Keeps the text of VTK errors of one object. */
class ErrorText : public vtkCommand {
public:
    static ErrorText *New() { return new ErrorText; }
    void Execute(vtkObject *, unsigned long, void *data) override {
        text += static_cast<const char *>(data);
    }
    std::string text;
};

// Uses no fixture, since the point is an interactor that was never given a render window. The
// failed call must leave it neither initialized nor enabled.
TEST(InteractorAlone, InitializeWithoutRenderWindowIsAnError) {
    vtkRuxRenderWindowInteractor *rwi = vtkRuxRenderWindowInteractor::New();
    ErrorText *errors = ErrorText::New();
    rwi->AddObserver(vtkCommand::ErrorEvent, errors);
    rwi->Initialize();
    EXPECT_NE(errors->text.find("No renderer defined!"), std::string::npos);
    EXPECT_FALSE(rwi->GetInitialized());
    EXPECT_FALSE(rwi->GetEnabled());
    // The interactor holds its own reference to the observer, so releasing this one first is fine.
    errors->Delete();
    rwi->Delete();
}

} // namespace
