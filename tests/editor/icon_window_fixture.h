/* An editor window on the test's Xvfb: one drawing window standing in for
 * one row of the editor's window table, a container icon over a container
 * unit, world units one pixel each. */
#ifndef VYR_TEST_ICON_WINDOW_FIXTURE_H
#define VYR_TEST_ICON_WINDOW_FIXTURE_H

#include "windows/drawing_fixture.h" /* GoogleTest before Xlib */

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "editor.h"
#include "icons/icons.h"
#include "wires/wires.h"

namespace vyrtest {

template <int W, int H>
class IconWindowTest : public ruxtest::DrawingWindowTest<W, H> {
protected:
    using Base = ruxtest::DrawingWindowTest<W, H>;

    /* The drawing window becomes the given row, showing shown (the
     * container icon when null). */
    void SetUpRow(int row_index, unitptr shown = nullptr) {
        Base::SetUp();
        for (int r = 0; r < VYR_NROWS; ++r) {
            saved_[r] = gasIconWdw[r];
            gasIconWdw[r].visible = 0;
            gasIconWdw[r].window = -1;
            gasIconWdw[r].icon = nullptr;
        }
        sx_ = gfVyrXScale, sy_ = gfVyrYScale;
        gfVyrXScale = gfVyrYScale = 1.0f;
        guIconRoot = void_unit(0, 0, ROOT);
        circuit_ = void_unit(0, 0, ROOT);
        box_ = icon_unit(0, 0, nullptr, nullptr, nullptr, circuit_, guIconRoot);
        VyrIconWdw_ &row = gasIconWdw[row_index];
        row.window = this->id_, row.visible = 1, row.icon = shown ? shown : box_;
        row.width = W, row.height = H;
        guSelectedWire = nullptr;
    }
    void TearDown() override {
        VyrSetDataForNextQuery(0, 0, nullptr, nullptr);
        guSelectedWire = nullptr;
        for (int r = 0; r < VYR_NROWS; ++r) gasIconWdw[r] = saved_[r];
        gpsCurrentIconWdw = nullptr;
        RemoveUnit(box_);
        remove_unit(guIconRoot);
        guIconRoot = nullptr;
        gfVyrXScale = sx_, gfVyrYScale = sy_;
        Base::TearDown();
    }
    /* An icon at (x, y) in the container over a new unit of those fields. */
    unitptr add_icon(int x, int y, std::vector<const char *> ins, std::vector<const char *> outs) {
        unitptr u = primitive_unit3(static_cast<int>(ins.size()), ins.data(),
                                    static_cast<int>(outs.size()), outs.data(), circuit_);
        return icon_unit(x, y, nullptr, nullptr, nullptr, u, box_);
    }

    /* The xdotool move to a world point of the window. */
    std::string at_world(int x, int y) {
        return "mousemove --window " + std::to_string(this->xw_) + " " + std::to_string(x) + " " +
               std::to_string(H - 1 - y);
    }
    bool button_down() {
        Window root, child;
        int rx, ry, wx, wy;
        unsigned mask = 0;
        XQueryPointer(this->probe(), DefaultRootWindow(this->probe()), &root, &child, &rx, &ry, &wx, &wy,
                      &mask);
        return (mask & Button1Mask) != 0;
    }
    /* Where two images of the window differ: "equal", or the count and the bounding box. */
    static std::string difference(const std::vector<unsigned long> &a, const std::vector<unsigned long> &b) {
        int n = 0, x0 = W, y0 = H, x1 = -1, y1 = -1;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            if (a[i] == b[i]) continue;
            const int x = static_cast<int>(i) % W, y = static_cast<int>(i) / W;
            ++n, x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
        if (n == 0 && a.size() == b.size()) return "equal";
        return std::to_string(n) + " pixels differ in x " + std::to_string(x0) + ".." + std::to_string(x1) +
               ", rows " + std::to_string(y0) + ".." + std::to_string(y1);
    }

    /* Writes the window as a PPM picture (for a look at it). */
    void save_ppm(const std::string &path) {
        const std::vector<unsigned long> p = this->pixels();
        if (FILE *f = std::fopen(path.c_str(), "wb")) {
            std::fprintf(f, "P6 %d %d 255\n", W, H);
            for (unsigned long c : p) {
                const unsigned char rgb[3] = {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                                              static_cast<unsigned char>(c)};
                std::fwrite(rgb, 1, 3, f);
            }
            std::fclose(f);
        }
    }

    unitptr circuit_ = nullptr, box_ = nullptr;

private:
    VyrIconWdw_ saved_[VYR_NROWS];
    float sx_ = 1, sy_ = 1;
};

} // namespace vyrtest

#endif
