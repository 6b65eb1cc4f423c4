/* Test fixture for scenes in an off-screen engine: pixels counted by colour, a camera looking down z, and screenshots of the picture. */
#ifndef RUX_TEST_VTK_SCENE_FIXTURE_H
#define RUX_TEST_VTK_SCENE_FIXTURE_H

#include "render_fixture.h" /* GoogleTest before Xlib */

#include <vtkCamera.h>
#include <vtkRenderer.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace ruxtest {

class SceneTest : public RenderTest {
protected:
    /* An open off-screen engine on a black background, looking down -z at
     * the origin from 10 units away with a 20-unit-high view. */
    COSRender *scene(int w = 120, int h = 90) {
        scenes_.push_back(std::make_unique<COSRender>(w, h));
        COSRender *e = scenes_.back().get();
        e->OpenWindow();
        frame(e);
        return e;
    }
    /* A black background, the camera looking down -z at the origin from 10
     * units away with a 10-unit-high parallel view. */
    static void frame(CRender *e) {
        e->SetBackground(0, 0, 0);
        vtkCamera *c = e->GetCamera();
        c->SetPosition(0, 0, 10);
        c->SetFocalPoint(0, 0, 0);
        c->SetViewUp(0, 1, 0);
        c->ParallelProjectionOn();
        c->SetParallelScale(5);
        e->GetRenderer()->ResetCameraClippingRange(-10, 10, -10, 10, -10, 10);
    }
    /* Pixels of the last picture for which keep(r, g, b) holds. */
    static int count(COSRender *e, const std::function<bool(int, int, int)> &keep) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        unsigned char *px = e->GetImage(x0, y0, x1, y1, -1);
        if (!px) return -1;
        const int n = (x1 - x0 + 1) * (y1 - y0 + 1);
        int hits = 0;
        for (int i = 0; i < n; ++i) hits += keep(px[3 * i], px[3 * i + 1], px[3 * i + 2]);
        std::free(px);
        return hits;
    }
    /* Pixels that are not the black background. */
    static int lit(COSRender *e) {
        return count(e, [](int r, int g, int b) { return r + g + b > 30; });
    }
    /* Writes the picture as PNG under $RUX_SCREENSHOT_DIR, when that is set. */
    static void shot(COSRender *e, const std::string &name) {
        if (const char *dir = std::getenv("RUX_SCREENSHOT_DIR")) {
            const std::string ppm = std::string(dir) + "/" + name + ".ppm";
            e->WritePPM(ppm.c_str());
            run_command("convert " + ppm + " " + std::string(dir) + "/" + name + ".png");
        }
    }
    void TearDown() override {
        scenes_.clear();
        RenderTest::TearDown();
    }

private:
    std::vector<std::unique_ptr<COSRender>> scenes_;
};

} // namespace ruxtest

#endif
