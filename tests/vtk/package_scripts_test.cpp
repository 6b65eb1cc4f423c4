/* Tests of the package "vtk": imported by scripted units through the link beside the folder library, engines made as render units in the script's container, the classes' methods, their exceptions and quiet forms, returned blocks and a scene seen in the engine's window. */
#include "render_fixture.h" /* GoogleTest before Xlib */

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderer.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "actors.h"
#include "poly_data.h"
#include "render_units.h"
#include "rux_prog.h"
#include "rux_units.h"
#include "stream_capture.h"
#include "unit_objects.h"

namespace {

std::string gOut; /* what the library printed on standard output and error */

int capture_out(const char *format, va_list ap) {
    char buffer[8192];
    std::vsnprintf(buffer, sizeof buffer, format, ap);
    gOut += buffer;
    return 0;
}
int capture_err(FILE *, const char *format, va_list ap) { return capture_out(format, ap); }

class VtkPackage : public ruxtest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        gOut.clear();
        old_out_ = rux_set_vprintf(capture_out);
        old_err_ = rux_set_vfprintf_for_stderr(capture_err);
        const char *old = std::getenv("RUX_LD_LIBRARY_PATH");
        had_path_ = old != nullptr;
        saved_path_ = old ? old : "";
        setenv("RUX_LD_LIBRARY_PATH", VYR_VTK_DIR, 1);
    }
    void TearDown() override {
        for (unitptr u : scripts_)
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
        unitptr u = prog_unit(0, 0, 0, 0, "....", source.data(), ROOT);
        if (u) scripts_.push_back(u);
        return u;
    }
    /* Runs the script; what it printed. */
    std::string run(unitptr u) {
        gOut.clear();
        exec_unit(u);
        return gOut;
    }
    static float out(unitptr u, int field) {
        return *static_cast<float *>(get_adr(u->out[field]->p[0]));
    }

    std::vector<unitptr> scripts_;

private:
    RuxVPrintfFn old_out_ = nullptr;
    RuxVFPrintfFn old_err_ = nullptr;
    std::string saved_path_;
    bool had_path_ = false;
};

TEST_F(VtkPackage, Smoke) {
    unitptr s = script(
        "class CRender r(64, 48, \"\");\n"
        "class CPolyData pd;\n"
        "float a[4] = {1, 2, 3, 4};\n"
        "EXEC: r.Update(); r.SetBackgnd(a); printf(\"ok\\n\");\n");
    ASSERT_NE(s, nullptr) << diag() << gOut;
    EXPECT_EQ(run(s), "ok\n") << diag();
}

} // namespace
