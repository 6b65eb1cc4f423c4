/* Test fixture for the scene units: units made in ROOT and removed after the test, methods run by path, and pictures of an off-screen render unit read back from the PPM files its WritePPM method writes. */
#ifndef RUX_TEST_VTK_SCENE_UNIT_FIXTURE_H
#define RUX_TEST_VTK_SCENE_UNIT_FIXTURE_H

#include "scene_fixture.h" /* GoogleTest before Xlib */

#include <vtkCamera.h>
#include <vtkCellPicker.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "file_fixtures.h"
#include "render_units.h"
#include "rux_units.h"
#include "scene_units.h"
#include "unit_objects.h"

namespace ruxtest {

class SceneUnitTest : public SceneTest {
protected:
    void TearDown() override {
        for (auto it = units_.rbegin(); it != units_.rend(); ++it)
            if (!is_not_unit(*it)) remove_unit(*it);
        units_.clear();
        SceneTest::TearDown();
    }
    /* Keeps u for removal after the test. */
    unitptr keep(unitptr u) {
        EXPECT_NE(u, nullptr) << diag();
        if (u) units_.push_back(u);
        return u;
    }
    /* An off-screen render unit named name, framed as scene() frames. */
    unitptr os_render(const char *name = "Render", int w = 64, int h = 48) {
        unitptr r = keep(renderOS(w, h, ROOT));
        if (!r) return nullptr;
        rux_name_unit(name, r);
        frame(engine_of(r));
        return r;
    }
    static CRender *engine_of(unitptr u) { return static_cast<CRender *>(vtk_unit_object(u)); }

    /* Puts values into the dynamic-array input pin of field i of a method. */
    template <class T>
    static void fill(unitptr m, int i, const std::vector<T> &values) {
        auto *d = static_cast<T *>(rux_resize_dynarray_p(m->inp[i]->p[0], values.size()));
        ASSERT_TRUE(values.empty() || d);
        std::copy(values.begin(), values.end(), d);
    }
    /* A poly data unit named name with the rows of table (c components). */
    unitptr poly_data(const char *name, const std::vector<float> &table, int c = 3) {
        unitptr p = keep(polydata(ROOT));
        if (!p) return nullptr;
        rux_name_unit(name, p);
        unitptr set = method(p, "Set:Data");
        fill(set, 0, table);
        in(set, 1) = static_cast<float>(c);
        EXPECT_EQ(exec_unit(set), 0);
        return p;
    }

    /* Picks with the engine's picker at the window point of a world point. */
    static void pick_world(unitptr render_unit, float x, float y, float z) {
        CRender *e = engine_of(render_unit);
        float wx, wy, wz;
        e->World2Win(x, y, z, wx, wy, wz);
        e->GetPicker()->Pick(wx, wy, 0, e->GetRenderer());
    }

    /* The render unit's picture, rendered and written by its WritePPM
     * method, as rows of RGB bytes from the top. */
    struct Picture {
        int width = 0, height = 0;
        std::string rgb;
        int count(const std::function<bool(int, int, int)> &keep) const {
            int n = 0;
            for (size_t i = 0; i + 2 < rgb.size(); i += 3)
                n +=
                    keep(static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
                         static_cast<unsigned char>(rgb[i + 2]));
            return n;
        }
        int lit() const {
            return count([](int r, int g, int b) { return r + g + b > 30; });
        }
    };
    Picture picture(unitptr render_unit, const char *name = "scene") {
        Picture p;
        run(render_unit, "Update");
        unitptr ppm = method(render_unit, "WritePPM");
        if (!ppm) return p;
        /* Under $RUX_SCREENSHOT_DIR the file stays there, with a PNG beside it. */
        const char *shots = std::getenv("RUX_SCREENSHOT_DIR");
        const std::string leaf = std::string(name) + ".ppm";
        const std::string path = shots ? std::string(shots) + "/" + leaf : dir_ / leaf;
        RuxInpStrCpy(ppm, 0, 0, path.c_str());
        EXPECT_EQ(exec_unit(ppm), 0);
        std::ifstream file(path, std::ios::binary);
        std::string magic, comment;
        int max = 0;
        std::getline(file, magic);
        std::getline(file, comment);
        file >> p.width >> p.height >> max;
        file.get();
        EXPECT_EQ(magic, "P6");
        p.rgb.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        EXPECT_EQ(p.rgb.size(), static_cast<size_t>(p.width * p.height * 3));
        if (shots) run_command("convert " + path + " " + shots + "/" + name + ".png");
        return p;
    }

    TempDir dir_;

private:
    std::vector<unitptr> units_;
};

} // namespace ruxtest

#endif
