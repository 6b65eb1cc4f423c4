/* Frame time of a render unit showing a large iso-surface through a surface actor over poly data, beside plain VTK (render window, mapper, actor) rendering the same poly data at the same size in the same private Xvfb.
 *
 * The surface is the zero set of a gyroid field sampled on a grid and
 * triangulated by VTK's flying-edges filter; the grid is sized so that the
 * surface has about the number of triangles asked for (printed as the
 * counter "triangles"). Each frame turns the camera of its side by 1
 * degree and ends with WaitForCompletion; the unit side runs the unit's
 * Update method, the plain side calls Render. The sides take turns within
 * each iteration. */
#include <benchmark/benchmark.h>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkFlyingEdges3D.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "actors.h"
#include "bench_support.h"
#include "poly_data.h"
#include "private_xvfb.h"
#include "render_engines.h"
#include "render_units.h"
#include "rux_all.h"
#include "unit_objects.h"

namespace {

constexpr int kSize = 600;       /* both windows, in pixels */
constexpr double kPeriod = 16.0; /* of the gyroid, in grid steps */

/* The zero set of a gyroid sampled on an n^3 grid. */
vtkSmartPointer<vtkPolyData> gyroid_surface(int n) {
    auto grid = vtkSmartPointer<vtkImageData>::New();
    grid->SetDimensions(n, n, n);
    auto values = vtkSmartPointer<vtkFloatArray>::New();
    values->SetNumberOfTuples(static_cast<vtkIdType>(n) * n * n);
    const double k = 2.0 * M_PI / kPeriod;
    vtkIdType i = 0;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                values->SetValue(i++, static_cast<float>(std::sin(k * x) * std::cos(k * y) +
                                                         std::sin(k * y) * std::cos(k * z) +
                                                         std::sin(k * z) * std::cos(k * x)));
    grid->GetPointData()->SetScalars(values);
    auto edges = vtkSmartPointer<vtkFlyingEdges3D>::New();
    edges->SetInputData(grid);
    edges->SetValue(0, 0.0);
    edges->ComputeNormalsOff();
    edges->ComputeGradientsOff();
    edges->Update();
    return edges->GetOutput();
}

/* The grid size whose surface has about this many triangles, from the
 * density of a small grid (the count grows with the volume). */
int grid_for(long triangles) {
    constexpr int probe = 64;
    const double per_cell =
        static_cast<double>(gyroid_surface(probe)->GetNumberOfPolys()) / std::pow(probe - 1, 3);
    return static_cast<int>(std::lround(std::cbrt(triangles / per_cell))) + 1;
}

/* One surface shown by both sides. */
struct Scene {
    unitptr unit = nullptr;
    unitptr update = nullptr;
    CRender *engine = nullptr;
    std::unique_ptr<CPolyData> poly;
    std::unique_ptr<CSurf> surf;
    vtkSmartPointer<vtkRenderWindow> window;
    vtkSmartPointer<vtkRenderer> renderer;
    long triangles = 0;

    explicit Scene(long wanted) {
        vtkSmartPointer<vtkPolyData> iso = gyroid_surface(grid_for(wanted));
        triangles = iso->GetNumberOfPolys();

        /* The unit side: the points as a table of poly data, the
         * triangles added as its cells, a surface in the unit's engine. */
        const std::string spec = "frame 0 0 " + std::to_string(kSize) + " " + std::to_string(kSize);
        unit = render(spec.c_str(), "", ROOT);
        engine = static_cast<CRender *>(vtk_unit_object(unit));
        update = find_unit_by_name("Update", unit, 0);
        const vtkIdType np = iso->GetNumberOfPoints();
        auto *table = static_cast<float *>(std::malloc(sizeof(float) * 3 * np));
        for (vtkIdType p = 0; p < np; ++p) {
            const double *x = iso->GetPoint(p);
            for (int c = 0; c < 3; ++c) table[3 * p + c] = static_cast<float>(x[c]);
        }
        poly = std::make_unique<CPolyData>();
        poly->SetData(table, 3, static_cast<int>(np), true);
        poly->xcomp = 0, poly->ycomp = 1, poly->zcomp = 2;
        poly->UpdatePoints();
        surf = std::make_unique<CSurf>();
        surf->SetPolyData(poly.get());
        vtkCellArray *polys = iso->GetPolys();
        vtkIdType count = 0;
        const vtkIdType *ids = nullptr;
        int tri[3];
        for (polys->InitTraversal(); polys->GetNextCell(count, ids);) {
            for (int c = 0; c < 3; ++c) tri[c] = static_cast<int>(ids[c]);
            surf->AddTriangle(tri);
        }
        surf->SetRender(engine);
        surf->ColorConst(0.9f, 0.7f, 0.3f);
        exec_unit(update);
        engine->Update(RUX_UPDATE_RESET_VIEW);

        /* The plain side: the same VTK poly data, mapper, actor. */
        auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
        mapper->SetInputData(poly->polyData);
        mapper->ScalarVisibilityOff();
        auto actor = vtkSmartPointer<vtkActor>::New();
        actor->SetMapper(mapper);
        actor->GetProperty()->SetColor(0.9, 0.7, 0.3);
        renderer = vtkSmartPointer<vtkRenderer>::New();
        renderer->AddActor(actor);
        renderer->SetBackground(0.5, 0.5, 0.7);
        window = vtkSmartPointer<vtkRenderWindow>::New();
        window->SetSize(kSize, kSize);
        window->AddRenderer(renderer);
        renderer->GetActiveCamera()->DeepCopy(engine->GetCamera());
        window->Render();
    }
    /* The share of pixels of each side that show the surface, not the
     * background: both sides must draw the same picture. */
    double unit_shown() {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        unsigned char *px = engine->GetImage(x0, y0, x1, y1, -1);
        const double share = shown(px, (x1 - x0 + 1) * (y1 - y0 + 1));
        std::free(px);
        return share;
    }
    double vtk_shown() {
        unsigned char *px = window->GetPixelData(0, 0, kSize - 1, kSize - 1, 0);
        const double share = shown(px, kSize * kSize);
        delete[] px;
        return share;
    }
    static double shown(const unsigned char *px, int n) {
        if (!px || n <= 0) return 0.0;
        int lit = 0;
        for (int i = 0; i < n; ++i) lit += !(px[3 * i] == 128 && px[3 * i + 1] == 128);
        return static_cast<double>(lit) / n;
    }
    ~Scene() {
        surf.reset();
        remove_unit(unit);
        poly.reset();
    }
};

Scene &scene(long triangles) {
    static std::map<long, std::unique_ptr<Scene>> scenes;
    auto &s = scenes[triangles];
    if (!s) s = std::make_unique<Scene>(triangles);
    return *s;
}

void BM_RenderFrame(benchmark::State &state) {
    Scene &s = scene(state.range(0));
    exec_unit(s.update);
    s.window->Render();
    const double unit_share = s.unit_shown(), vtk_share = s.vtk_shown();
    if (unit_share < 0.1 || std::fabs(unit_share - vtk_share) > 0.02) {
        state.SkipWithError("the two sides do not show the same surface");
        return;
    }
    const bench::Turns t = bench::in_turn(
        state,
        [&s] {
            s.engine->GetCamera()->Azimuth(1.0);
            exec_unit(s.update);
            s.engine->GetRenderWindow()->WaitForCompletion();
        },
        [&s] {
            s.renderer->GetActiveCamera()->Azimuth(1.0);
            s.window->Render();
            s.window->WaitForCompletion();
        });
    const double frames = static_cast<double>(state.iterations());
    state.counters["unit_ms"] = t.total_a() / frames / 1e6;
    state.counters["vtk_ms"] = t.total_b() / frames / 1e6;
    state.counters["ratio"] = bench::ratio(t.total_a(), t.total_b());
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["shown"] = unit_share;
}
BENCHMARK(BM_RenderFrame)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

/* Sums of both sides over all runs of one size, for the closing table. */
class FrameReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration) continue;
            Row &row = rows[r.run_name.args];
            row.unit_ms = r.counters.at("unit_ms");
            row.vtk_ms = r.counters.at("vtk_ms");
            row.triangles = r.counters.at("triangles");
        }
        ConsoleReporter::ReportRuns(runs);
    }
    struct Row {
        double unit_ms = 0, vtk_ms = 0, triangles = 0;
    };
    std::map<std::string, Row> rows;
};

} // namespace

int main(int argc, char **argv) {
    if (!bench::start_private_xvfb()) {
        std::fprintf(stderr, "no private Xvfb for the frames\n");
        return 1;
    }
    rux_init();
    if (rux_init_X11() != 1) {
        std::fprintf(stderr, "no private Xvfb for the frames\n");
        return 1;
    }
    vtkObject::GlobalWarningDisplayOff();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FrameReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%12s %14s %14s %8s\n", "triangles", "render unit ms", "plain VTK ms", "ratio");
    for (const auto &[args, row] : reporter.rows)
        std::printf("%12.0f %14.3f %14.3f %8.3f\n", row.triangles, row.unit_ms, row.vtk_ms,
                    bench::ratio(row.unit_ms, row.vtk_ms));
    benchmark::Shutdown();
    std::fflush(stdout);
    /* The scenes and the X connection go with the process. */
    bench::stop_private_xvfb();
    std::_Exit(0);
}
