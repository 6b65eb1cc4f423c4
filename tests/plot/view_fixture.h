/* Test fixture for units that draw into plot3d_unit windows: the 3D views made and removed, draw units removed before them, and the lit pixels of any window. */
#ifndef RUX_TEST_VIEW_FIXTURE_H
#define RUX_TEST_VIEW_FIXTURE_H

#include "plot_xy_fixture.h" /* GoogleTest before Xlib */

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plot/plot3d_internal.h"

namespace ruxtest {

class ViewTest : public PlotXYTest {
protected:
    void TearDown() override {
        rux_set_perspective(nullptr);
        if (const char *dir = std::getenv("RUX_SCREENSHOT_DIR"))
            for (unitptr u : views_) shot(u, dir);
        for (auto it = units_.rbegin(); it != units_.rend(); ++it) remove_unit(*it);
        units_.clear();
        for (unitptr u : views_) remove_unit(u);
        views_.clear();
        PlotXYTest::TearDown();
    }

    /* A 3D view in ROOT, removed after the draw units. */
    unitptr view(const char *spec = "View 10 10 300 300", const char *options = "") {
        unitptr u = plot3d_unit(spec, options, ROOT);
        if (u) views_.push_back(u);
        return u;
    }
    /* A unit removed after the test, before the views. */
    unitptr made(unitptr u) {
        if (u) units_.push_back(u);
        return u;
    }
    static rux::plot::plot3d_data *rec(unitptr u) { return rux::plot::plot3d_record(u); }

    /* Every pixel of a window, row by row from the top. */
    std::vector<unsigned long> image(int id, int *w = nullptr, int *h = nullptr) {
        rux_XSync0();
        const Window xw = rux_XWindow_of(id);
        XWindowAttributes a;
        std::vector<unsigned long> out;
        if (!xw || !XGetWindowAttributes(probe(), xw, &a)) return out;
        XImage *img = XGetImage(probe(), xw, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!img) return out;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) out.push_back(XGetPixel(img, x, y));
        XDestroyImage(img);
        if (w) *w = a.width;
        if (h) *h = a.height;
        return out;
    }
    /* Pixels unlike the window's top-left pixel in the box x0..x1, y0..y1
     * counted from the top-left corner (all of it by default). */
    int lit(int id, int x0 = 0, int y0 = 0, int x1 = 1 << 20, int y1 = 1 << 20) {
        int w = 0, h = 0;
        const std::vector<unsigned long> px = image(id, &w, &h);
        if (px.empty()) return -1;
        int n = 0;
        for (int y = std::max(y0, 0); y <= std::min(y1, h - 1); ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, w - 1); ++x)
                n += px[static_cast<size_t>(y) * w + x] != px[0];
        return n;
    }
    /* The lit pixels round a pixel place counted upwards from the bottom. */
    int lit_round(int id, float px, float py, int r = 2) {
        int w = 0, h = 0;
        image(id, &w, &h);
        const int x = static_cast<int>(px), y = h - 1 - static_cast<int>(py);
        return lit(id, x - r, y - r, x + r, y + r);
    }
    static int window_of(unitptr view) { return rec(view)->window; }

private:
    /* The window as a PPM file (the server's pixels are 0xRRGGBB). */
    void shot(unitptr u, const char *dir) {
        int w = 0, h = 0;
        const std::vector<unsigned long> px = image(window_of(u), &w, &h);
        if (px.empty()) return;
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string base = std::string(dir) + "/" + info->name() + "_" + u->name;
        FILE *f = std::fopen((base + ".ppm").c_str(), "wb");
        if (!f) return;
        std::fprintf(f, "P6\n%d %d\n255\n", w, h);
        for (unsigned long p : px) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                          static_cast<unsigned char>(p >> 8),
                                          static_cast<unsigned char>(p)};
            std::fwrite(rgb, 1, 3, f);
        }
        std::fclose(f);
    }
    std::vector<unitptr> units_, views_;
};

} // namespace ruxtest

#endif
