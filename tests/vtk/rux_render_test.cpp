/* Tests of the toolkit engine and the engines' shared behaviour: the picture in the RGB-3D window, queued props, view and window coordinates, pixel regions, styles, reopening and the key and mouse callbacks. */
#include "render_fixture.h" /* GoogleTest before Xlib */

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCubeSource.h>
#include <vtkMatrix4x4.h>
#include <vtkPolyDataMapper.h>
#include <vtkPropCollection.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <cmath>
#include <cstdlib>

#include "interactor_style_rux.h"
#include "rux_render_window.h"

namespace {

using ruxtest::Counted;
using ruxtest::RenderTest;

// As bytes this is 128, 128 and 178, the values the GetImage tests below expect for red, green and
// blue.
constexpr unsigned long kBackground = 0x8080B2; /* (0.5, 0.5, 0.7) */

/* A unit cube of one colour. */
vtkSmartPointer<vtkActor> cube(double r, double g, double b) {
    auto source = vtkSmartPointer<vtkCubeSource>::New();
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputConnection(source->GetOutputPort());
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(r, g, b);
    // Full ambient and no diffuse light make every face show the plain colour whatever its angle
    // to the light, so the tests can compare a pixel with an exact value such as 0xFFFF00.
    actor->GetProperty()->SetAmbient(1.0);
    actor->GetProperty()->SetDiffuse(0.0);
    return actor;
}

// Counts what the renderer holds, not what the engine has queued: a prop passed to AddProp adds
// nothing here until an Update with RUX_UPDATE_ADD_PROPS.
int props_of(CRender *e) { return e->GetRenderer()->GetViewProps()->GetNumberOfItems(); }

TEST_F(RenderTest, PaintsTheBackgroundAndKeepsTheCurrentWindow) {
    const int other = open_RGB_3D_window(200, 10, 30, 20, "other");
    ASSERT_GE(other, 0);
    CRuxRender *e = engine();
    ASSERT_TRUE(e->IsInited());
    ASSERT_NE(e->xwindow, 0ul);
    EXPECT_EQ(e->xwindow, rux_XWindow_of(e->winfo->window));
    // The other window is made current first, so that an Update which left the engine's own window
    // current would show in the next check.
    rux_winset(other);
    e->Update();
    EXPECT_EQ(rux_winget(), other);
    EXPECT_EQ(at(e, 0, 0), kBackground);
    EXPECT_EQ(at(e, 63, 47), kBackground);
    e->SetBackground(1.0f, 0.0f, 0.0f);
    e->Update();
    EXPECT_EQ(at(e, 32, 24), 0xFF0000ul);
    close_window(other);
}

TEST_F(RenderTest, ShowsACubeInTheMiddle) {
    CRuxRender *e = engine(160, 120);
    auto actor = cube(1.0, 1.0, 0.0);
    e->AddProp(actor);
    // The first flag moves the queued cube into the renderer, the second fits the camera to it.
    // The middle of 160 x 120 is then yellow, while the corner still shows the background.
    e->Update(RUX_UPDATE_ADD_PROPS | RUX_UPDATE_RESET_VIEW);
    screenshot(e, "cube");
    EXPECT_EQ(at(e, 80, 60), 0xFFFF00ul);
    EXPECT_EQ(at(e, 2, 2), kBackground);
}

TEST_F(RenderTest, PlainEngineRendersInVTKsOwnWindow) {
    CRender e(32, 24);
    e.OpenWindow();
    ASSERT_TRUE(e.IsInited());
    ASSERT_NE(e.GetInteractor(), nullptr);
    // The base engine gets VTK's switch style, where CRuxRender installs vtkInteractorStyleRux
    // (see StylesComeAndGo).
    EXPECT_TRUE(e.GetInteractor()->GetInteractorStyle()->IsA("vtkInteractorStyleSwitch"));
    e.Update();
    // Four zeros ask for the whole window. GetImage writes the corners it really read back into
    // the arguments, so x1 becomes 31 for a width of 32. The caller frees the block.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    unsigned char *block = e.GetImage(x0, y0, x1, y1, -1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(x1, 31);
    EXPECT_EQ(block[0], 128);
    EXPECT_EQ(block[2], 178);
    std::free(block);
}

TEST_F(RenderTest, PropsWaitForTheirUpdate) {
    // Built by hand rather than by engine(), because the prop has to be queued before the window
    // opens. The test therefore also closes the window itself.
    auto engine_owned = std::make_unique<CRuxRender>(64, 48);
    CRuxRender *e = engine_owned.get();
    auto actor = cube(1, 0, 0);
    e->AddProp(actor);
    e->Update(RUX_UPDATE_ADD_PROPS); /* closed: nothing happens */
    e->title = strdup("props");
    e->OpenWindow();
    // An Update without flags leaves the queue alone. The actor queued before opening is still
    // waiting there and enters with the flagged Update that follows.
    e->Update();
    EXPECT_EQ(props_of(e), 0);
    e->Update(RUX_UPDATE_ADD_PROPS);
    EXPECT_EQ(props_of(e), 1);
    // This actor was never added, so asking for its removal must not disturb the one that is
    // shown.
    auto stranger = cube(0, 1, 0);
    e->RemoveProp(stranger);
    e->Update(RUX_UPDATE_REMOVE_PROPS);
    EXPECT_EQ(props_of(e), 1);
    e->RemoveProp(actor);
    // Removal is queued like adding: the prop stays in the renderer until an Update carries
    // RUX_UPDATE_REMOVE_PROPS.
    e->Update();
    EXPECT_EQ(props_of(e), 1);
    e->Update(RUX_UPDATE_REMOVE_PROPS);
    EXPECT_EQ(props_of(e), 0);
    // The id is copied now because winfo is reached through the engine, which is gone after
    // reset().
    const int id = e->winfo->window;
    engine_owned.reset();
    close_window(id);
}

TEST_F(RenderTest, GetImageClampsTheRegion) {
    CRuxRender *e = engine(64, 48);
    e->Update();
    struct Case {
        int x0, y0, x1, y1;     /* asked                */
        int ex0, ey0, ex1, ey1; /* read                 */
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 63, 47},      /* all zero: the whole window          */
        {10, 5, 20, 9, 10, 5, 20, 9},    /* inside: as asked                    */
        {30, 40, 20, 10, 0, 0, 20, 10},  /* x0 >= x1, y0 >= y1: from column 0   */
        {-3, -1, 100, 60, 0, 0, 63, 47}, /* beyond the edges: the last column   */
        {5, 5, 64, 48, 5, 5, 63, 47},    /* x1 = width: the last column         */
    };
    for (const Case &c : cases) {
        // GetImage changes its coordinates in place, so each case passes copies and keeps the
        // asked values intact.
        int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        unsigned char *block = e->GetImage(x0, y0, x1, y1, -1);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(x0, c.ex0);
        EXPECT_EQ(y0, c.ey0);
        EXPECT_EQ(x1, c.ex1);
        EXPECT_EQ(y1, c.ey1);
        // Byte offset of the last pixel, both corners included. For 10,5 to 20,9 that is 11 * 5 =
        // 55 pixels, so 3 * 54 = 162, with blue at 164.
        const size_t last = 3 * (static_cast<size_t>(x1 - x0 + 1) * (y1 - y0 + 1) - 1);
        EXPECT_EQ(block[last + 2], 178); /* blue of the block's last pixel */
        std::free(block);
    }
    unsigned char *r = nullptr, *g = nullptr, *b = nullptr;
    // Columns 2 to 5 and rows 3 to 4 give 4 * 2 = 8 pixels, hence the loop bound. This overload
    // fills one separately allocated plane per colour, each freed by the caller.
    int x0 = 2, y0 = 3, x1 = 5, y1 = 4;
    ASSERT_EQ(e->GetImage(r, g, b, x0, y0, x1, y1, -1), 1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(r[i], 128);
        EXPECT_EQ(g[i], 128);
        EXPECT_EQ(b[i], 178);
    }
    std::free(r);
    std::free(g);
    std::free(b);
    e->CloseWindow();
    x0 = y0 = x1 = y1 = 0;
    EXPECT_EQ(e->GetImage(x0, y0, x1, y1, -1), nullptr);
    // The planes were freed above, so the pointers are cleared; r must still be null after the
    // call on the closed engine fails.
    r = g = b = nullptr;
    EXPECT_EQ(e->GetImage(r, g, b, x0, y0, x1, y1, -1), 0);
    EXPECT_EQ(r, nullptr);
}

TEST_F(RenderTest, WorldAndWindowCoordinatesRoundTrip) {
    CRuxRender *e = engine(64, 48);
    auto actor = cube(1, 1, 1);
    e->AddProp(actor);
    e->Update(RUX_UPDATE_ADD_PROPS | RUX_UPDATE_RESET_VIEW);
    float wx = 0, wy = 0, wz = 0;
    e->World2Win(0, 0, 0, wx, wy, wz);
    EXPECT_NEAR(wx, 32.0f, 0.6f); /* the cube's centre is the window's */
    EXPECT_NEAR(wy, 24.0f, 0.6f);
    // The third window value is the depth. It has to go back into Win2World with x and y, or the
    // point could not be recovered along the line of sight.
    float in[3] = {0.25f, -0.4f, 0.1f}, win[3], back[3];
    e->World2Win(in, win);
    e->Win2World(win, back);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], in[i], 1e-3f);

    /* A projection whose inverse gives w = 0 at the view depth 0 (it swaps
     * depth and w): a display point there has no world point. */
    vtkMatrix4x4 *swap = vtkMatrix4x4::New();
    // A new vtkMatrix4x4 is the identity, so the ones on its diagonal must go first. The result
    // turns (x, y, z, w) into (x, y, w, z) and is its own inverse.
    swap->Zero();
    swap->SetElement(0, 0, 1);
    swap->SetElement(1, 1, 1);
    swap->SetElement(2, 3, 1);
    swap->SetElement(3, 2, 1);
    e->GetCamera()->SetExplicitProjectionTransformMatrix(swap);
    e->GetCamera()->UseExplicitProjectionTransformMatrixOn();
    // The camera holds its own reference to the matrix; this drops only the test's.
    swap->Delete();
    // Marker values: when w is 0 the outputs must stay as they were. At depth 0.5 w is no longer
    // 0, and oz gets overwritten.
    float ox = 7, oy = 8, oz = 9;
    e->Win2World(32, 24, 0.0f, ox, oy, oz);
    EXPECT_EQ(ox, 7);
    EXPECT_EQ(oy, 8);
    EXPECT_EQ(oz, 9);
    e->Win2World(32, 24, 0.5f, ox, oy, oz);
    EXPECT_NE(oz, 9);
}

TEST_F(RenderTest, StylesComeAndGo) {
    CRuxRender *e = engine();
    vtkInteractorStyle *rux = e->GetDefaultInteractorStyle();
    EXPECT_TRUE(rux->IsA("vtkInteractorStyleRux"));
    EXPECT_EQ(e->GetCurrentInteractorStyle(), rux);
    EXPECT_EQ(e->GetInteractor()->GetInteractorStyle(), rux);
    vtkInteractorStyle *other = vtkInteractorStyleRux::New();
    e->SetCurrentInteractorStyle(other);
    EXPECT_EQ(e->GetInteractor()->GetInteractorStyle(), other);
    // Null does not leave the interactor without a style; it brings the default one back. Only
    // then does the test drop its reference to the other style.
    e->SetCurrentInteractorStyle(nullptr);
    EXPECT_EQ(e->GetCurrentInteractorStyle(), rux);
    EXPECT_EQ(e->GetInteractor()->GetInteractorStyle(), rux);
    other->Delete();
}

TEST_F(RenderTest, ReopeningKeepsPropsAndCameraAndClosesTheFirstWindow) {
    CRuxRender *e = engine();
    auto actor = cube(0, 1, 0);
    e->AddProp(actor);
    e->Update(RUX_UPDATE_ADD_PROPS | RUX_UPDATE_RESET_VIEW);
    // Turns the camera away from where the view reset put it, so that an equal position after
    // reopening means it was kept and not reset again.
    e->GetCamera()->Azimuth(30);
    double before[3];
    e->GetCamera()->GetPosition(before);
    const int first = e->winfo->window;
    // A weak pointer does not keep the render window alive and turns null when it is destroyed, so
    // it shows whether the engine let go of the old one.
    vtkWeakPointer<vtkRenderWindow> first_window = e->GetRenderWindow();
    e->OpenWindow();
    EXPECT_EQ(first_window, nullptr);
    EXPECT_EQ(rux_XWindow_of(first), 0ul); /* the first window is gone */
    ASSERT_TRUE(e->IsInited());
    // No ADD_PROPS flag here: the cube must already be in the renderer of the reopened engine.
    e->Update();
    EXPECT_EQ(props_of(e), 1);
    double after[3];
    e->GetCamera()->GetPosition(after);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(after[i], before[i]);
    EXPECT_EQ(at(e, 32, 24), 0x00FF00ul);
}

TEST_F(RenderTest, InitializeWindowWithTheSameXWindowDoesNothing) {
    CRuxRender *e = engine();
    vtkRenderWindow *window = e->GetRenderWindow();
    vtkRenderWindowInteractor *interactor = e->GetInteractor();
    e->InitializeWindow();
    EXPECT_EQ(e->GetRenderWindow(), window);
    EXPECT_EQ(e->GetInteractor(), interactor);
    EXPECT_TRUE(e->IsInited());

    // Without an earlier OpenWindow there is no X window to bind to, so the call creates no render
    // window.
    CRuxRender never_opened(10, 10);
    never_opened.InitializeWindow();
    EXPECT_FALSE(never_opened.IsInited());
    EXPECT_EQ(never_opened.GetRenderWindow(), nullptr);

    /* Closed, the same window binds again. */
    e->CloseWindow();
    // CloseWindow forgets the binding but winfo still names the window, which lets
    // InitializeWindow find it again.
    EXPECT_EQ(e->xwindow, 0ul);
    e->InitializeWindow();
    EXPECT_TRUE(e->IsInited());
    EXPECT_EQ(e->xwindow, rux_XWindow_of(e->winfo->window));
}

/* What a callback saw, and whether its data was released. */
struct CallbackLog {
    int calls = 0;
    int released = 0;
};
void count_call(void *data) { ++static_cast<CallbackLog *>(data)->calls; }
void count_release(void *data) { ++static_cast<CallbackLog *>(data)->released; }

TEST_F(RenderTest, CharMethodRunsWithItsDataAndIsReleased) {
    CRuxRender *e = engine();
    vtkInteractorStyle *style = e->GetCurrentInteractorStyle();
    CallbackLog first, second, mouse;
    e->SetOnCharMethod(count_call, &first, count_release);
    // Invoking the event on the style runs the callback directly, with no real key press.
    style->InvokeEvent(RUX_KEY_EVENT, nullptr);
    EXPECT_EQ(first.calls, 1);
    // Setting a new callback releases the old data once and detaches it: the next event raises
    // second.calls while first.calls stays 1.
    e->SetOnCharMethod(count_call, &second, count_release);
    EXPECT_EQ(first.released, 1);
    style->InvokeEvent(RUX_KEY_EVENT, nullptr);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    e->SetOnCharMethod(nullptr, nullptr, nullptr);
    EXPECT_EQ(second.released, 1);
    style->InvokeEvent(RUX_KEY_EVENT, nullptr);
    EXPECT_EQ(second.calls, 1);

    /* Set on one style, removed from that style after another became current. */
    e->SetOnMouseMethod(count_call, &mouse, count_release);
    vtkInteractorStyle *other = vtkInteractorStyleRux::New();
    e->SetCurrentInteractorStyle(other);
    // The callback stays on the style it was set on, so the event goes to the former style, not to
    // the current one.
    style->InvokeEvent(RUX_MOUSE_EVENT, nullptr);
    EXPECT_EQ(mouse.calls, 1);
    e->SetOnMouseMethod(nullptr, nullptr, nullptr);
    EXPECT_EQ(mouse.released, 1);
    e->SetCurrentInteractorStyle(nullptr);
    other->Delete();
}

TEST_F(RenderTest, EngineReleasesItsCallbacksWhenItGoes) {
    CallbackLog log;
    {
        // This engine never opens a window, so the release must not depend on one. The log lives
        // outside the block because the destructor still writes to it.
        CRuxRender e(10, 10);
        e.SetOnCharMethod(count_call, &log, count_release);
    }
    EXPECT_EQ(log.released, 1);
}

TEST_F(RenderTest, CloseStopsTheInteractorAndKeepsTheWindow) {
    CRuxRender *e = engine();
    e->Close();
    // Close only disables the interactor and the engine stays initialised; it takes CloseWindow to
    // end that.
    EXPECT_FALSE(e->GetInteractor()->GetEnabled());
    EXPECT_TRUE(e->IsInited());
    e->CloseWindow();
    e->Close(); /* no interactor: nothing */
    EXPECT_FALSE(e->IsInited());
}

} // namespace
