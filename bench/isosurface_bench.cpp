/* Marching cubes on int grids (a bumpy, slightly noisy sphere and a
 * gyroid, level 1000) against VTK's vtkFlyingEdges3D and vtkMarchingCubes
 * on a vtkImageData of the same ints: triangles per second of each and the
 * ratios, VTK's SMP backend sequential, normals, gradients and scalars off.
 * On ints the contour value level + 0.5 splits the points exactly as our
 * strict "> level" does. BM_SurfacesAgree runs first and fails when the
 * triangle counts differ by more than 2% or the areas by more than 1%.
 * Sides 128 and 256. Target: at least 1.0x vtkFlyingEdges3D on the bumpy
 * sphere of side 256. */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <vtkCellArray.h>
#include <vtkFlyingEdges3D.h>
#include <vtkImageData.h>
#include <vtkIntArray.h>
#include <vtkMarchingCubes.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSMPTools.h>
#include <vtkSmartPointer.h>

#include "bench_support.h"
#include "rux_all.h"

namespace {

// Both generators scale their field by 1000, so the surface lies where the unscaled field equals
// 1.
constexpr int kLevel = 1000;

// The same ints are held twice: ours() reads values, the VTK filters read the copy in image. side
// counts points along an axis, so there are side - 1 cells between them.
struct Grid {
    int side;
    std::vector<int> values;
    vtkSmartPointer<vtkImageData> image;
};

std::vector<int> bumpy_sphere(int side) {
    std::vector<int> g(static_cast<size_t>(side) * side * side);
    // The fixed seed gives the same noise on each run, which keeps triangle counts comparable
    // between runs.
    std::mt19937 gen(20261218u);
    std::uniform_real_distribution<double> noise(-0.002, 0.002);
    const double pi = 3.14159265358979, r = 0.33;
    for (int k = 0; k < side; ++k)
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) {
                // Maps 0..side - 1 onto -0.5..0.5 with both ends included; side must be at least
                // 2, or the divisor is zero.
                const double x = double(i) / (side - 1) - 0.5, y = double(j) / (side - 1) - 0.5,
                             z = double(k) / (side - 1) - 0.5;
                const double bumps = 0.06 * std::sin(7 * pi * x) * std::sin(6 * pi * y) *
                                     std::sin(5 * pi * z);
                const double f = 2.0 - std::sqrt(x * x + y * y + z * z) / r + bumps + noise(gen);
                // x runs fastest, then y, then z, which is the point order of vtkImageData and
                // lets grid() copy the values unchanged. With side 128 the point (1, 2, 3) lands
                // at 1 + 128 * (2 + 128 * 3) = 49409.
                g[i + static_cast<size_t>(side) * (j + static_cast<size_t>(side) * k)] =
                    static_cast<int>(std::lround(1000.0 * f));
            }
    return g;
}

std::vector<int> gyroid(int side) {
    std::vector<int> g(static_cast<size_t>(side) * side * side);
    // w * (side - 1) is 8 pi, four full periods along an axis, so a larger side samples the same
    // shape more finely.
    const double w = 2.0 * 3.14159265358979 * 4.0 / (side - 1);
    for (int k = 0; k < side; ++k)
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) {
                const double v = std::sin(w * i) * std::cos(w * j) +
                                 std::sin(w * j) * std::cos(w * k) +
                                 std::sin(w * k) * std::cos(w * i);
                // Adding 1 moves the zero set of v to the level. At the point (0, 0, 0) v is 0 and
                // the value exactly 1000, which is not above the level for ours and is below
                // 1000.5 for VTK.
                g[i + static_cast<size_t>(side) * (j + static_cast<size_t>(side) * k)] =
                    static_cast<int>(std::lround(1000.0 * (1.0 + v)));
            }
    return g;
}

/* Grid 0 the bumpy sphere, 1 the gyroid, of side^3 points; made once. */
Grid &grid(int which, int side) {
    // A std::map leaves its elements in place when others are inserted, so the references handed
    // out stay valid while more grids are made.
    static std::map<std::pair<int, int>, Grid> grids;
    auto it = grids.find({which, side});
    if (it != grids.end()) return it->second;
    Grid g;
    g.side = side;
    g.values = which == 0 ? bumpy_sphere(side) : gyroid(side);
    g.image = vtkSmartPointer<vtkImageData>::New();
    g.image->SetDimensions(side, side, side);
    // Must match the spacing that ours() passes, since the areas can only be compared when both
    // surfaces span the same unit cube.
    const double s = 1.0 / (side - 1);
    g.image->SetSpacing(s, s, s);
    vtkNew<vtkIntArray> scalars;
    // The array has to be sized first; only then does GetPointer(0) give room for the copy.
    scalars->SetNumberOfTuples(static_cast<vtkIdType>(g.values.size()));
    std::copy(g.values.begin(), g.values.end(), scalars->GetPointer(0));
    // The point data takes its own reference, so the array outlives the vtkNew that goes out of
    // scope here.
    g.image->GetPointData()->SetScalars(scalars);
    return grids.emplace(std::pair{which, side}, std::move(g)).first->second;
}

const char *grid_name(int which) { return which == 0 ? "bumpy sphere" : "gyroid"; }

struct Count {
    double triangles = 0, area = 0;
};

/* Ours: the surface and its triangles (and area, when asked). */
Count ours(Grid &g, bool with_area) {
    const float s = 1.0f / (g.side - 1);
    float *surface = make_isosurface(g.side, g.side, g.side, s, s, s, g.values.data(), nullptr, 'r',
                                     nullptr, kLevel);
    Count c;
    if (surface == nullptr) return c;
    // Each polygon is a count n, a normal and three vertices, then a normal and a vertex for each
    // further triangle; a count of 0 ends the list. For n = 5 that makes 1 + 3 + 9 + 2 * 6 = 25
    // floats and 3 triangles.
    for (const float *at = surface; *at != 0.0f;) {
        const int n = static_cast<int>(*at);
        c.triangles += n - 2;
        const float *normal = at + 1;
        at += 4 + 3 * 3; /* count, first normal, three vertices */
        // Half the length is the area only because the normals are taken as unnormalised cross
        // products of two edges; a unit normal would add 0.5 whatever the triangle's size.
        if (with_area) c.area += std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] +
                                           normal[2] * normal[2]) / 2;
        // Runs even without areas, because stepping over the further vertices is how the next
        // count is reached.
        for (int k = 3; k < n; ++k) {
            if (with_area) c.area += std::sqrt(at[0] * at[0] + at[1] * at[1] + at[2] * at[2]) / 2;
            at += 6;
        }
    }
    // The caller owns the surface. Freeing it is part of the timed call, as is the release of
    // VTK's filter and output when vtk() returns.
    std::free(surface);
    return c;
}

template <typename Filter> Count vtk(Grid &g, bool with_area) {
    // A new filter for each call: one kept between calls would find its output up to date, and
    // Update() would do no work.
    vtkNew<Filter> f;
    f->SetInputData(g.image);
    f->SetValue(0, kLevel + 0.5);
    f->ComputeNormalsOff();
    f->ComputeGradientsOff();
    f->ComputeScalarsOff();
    f->Update();
    vtkPolyData *out = f->GetOutput();
    Count c;
    c.triangles = static_cast<double>(out->GetNumberOfPolys());
    if (!with_area) return c;
    vtkCellArray *polys = out->GetPolys();
    vtkPoints *points = out->GetPoints();
    vtkIdType n = 0;
    const vtkIdType *ids = nullptr;
    for (polys->InitTraversal(); polys->GetNextCell(n, ids);) {
        if (n != 3) continue;
        double a[3], b[3], p[3];
        points->GetPoint(ids[0], p);
        points->GetPoint(ids[1], a);
        points->GetPoint(ids[2], b);
        // Turns a and b into the two edges from the first vertex; half the length of their cross
        // product is the triangle's area.
        for (int x = 0; x < 3; ++x) a[x] -= p[x], b[x] -= p[x];
        const double cx = a[1] * b[2] - a[2] * b[1], cy = a[2] * b[0] - a[0] * b[2],
                     cz = a[0] * b[1] - a[1] * b[0];
        c.area += std::sqrt(cx * cx + cy * cy + cz * cz) / 2;
    }
    return c;
}

/* VTK on one thread, as ours runs. */
void sequential() {
    // The static initialiser runs once however often this is called. The benchmarks that run VTK
    // call it first, so the setting also holds when a filter picks out just one of them.
    static const bool set = vtkSMPTools::SetBackend("Sequential");
    (void)set;
}

const char *vtk_backend() {
    sequential();
    return vtkSMPTools::GetBackend();
}

void BM_SurfacesAgree(benchmark::State &state) {
    sequential();
    Grid &g = grid(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Count o, fe, mc;
    for (auto _ : state) {
        o = ours(g, true);
        fe = vtk<vtkFlyingEdges3D>(g, true);
        mc = vtk<vtkMarchingCubes>(g, true);
    }
    state.counters["our_triangles"] = o.triangles;
    state.counters["fe_triangles"] = fe.triangles;
    state.counters["mc_triangles"] = mc.triangles;
    state.counters["our_area"] = o.area;
    state.counters["fe_area"] = fe.area;
    state.counters["mc_area"] = mc.area;
    state.SetLabel(std::string(grid_name(static_cast<int>(state.range(0)))) + ", VTK backend " +
                   vtk_backend());
    // The tolerances are relative to each VTK result: against 100000 triangles, ours may have 2000
    // more or fewer. If VTK finds none, a single triangle of ours fails the check.
    for (const Count &v : {fe, mc}) {
        if (std::fabs(o.triangles - v.triangles) > 0.02 * v.triangles ||
            std::fabs(o.area - v.area) > 0.01 * v.area) {
            state.SkipWithError("the surfaces differ in triangle count or area");
            return;
        }
    }
}
BENCHMARK(BM_SurfacesAgree)->ArgsProduct({{0, 1}, {128, 256}})->Iterations(1)->Unit(benchmark::kMillisecond);

template <typename Run> void triangles_rate(benchmark::State &state, Run run) {
    sequential();
    // Fetched before the loop, so that building a grid on its first use is not timed.
    Grid &g = grid(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    double triangles = 0;
    for (auto _ : state) triangles = run(g).triangles;
    // The grid does not change, so the last count times the iterations is the total. 200000
    // triangles in 50 iterations over 2 s give 5 million per second.
    state.counters["triangles_per_s"] = benchmark::Counter(
        triangles * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(grid_name(static_cast<int>(state.range(0))));
}

void BM_Ours(benchmark::State &state) {
    triangles_rate(state, [](Grid &g) { return ours(g, false); });
}
void BM_FlyingEdges(benchmark::State &state) {
    triangles_rate(state, [](Grid &g) { return vtk<vtkFlyingEdges3D>(g, false); });
}
void BM_MarchingCubes(benchmark::State &state) {
    triangles_rate(state, [](Grid &g) { return vtk<vtkMarchingCubes>(g, false); });
}
BENCHMARK(BM_Ours)->ArgsProduct({{0, 1}, {128, 256}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlyingEdges)->ArgsProduct({{0, 1}, {128, 256}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MarchingCubes)->ArgsProduct({{0, 1}, {128, 256}})->Unit(benchmark::kMillisecond)->UseRealTime();

/* Ours and one VTK filter in turn, so that the ratio sees one machine state. */
template <typename Filter> void ours_over(benchmark::State &state) {
    sequential();
    Grid &g = grid(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    double ours_triangles = 0, their_triangles = 0;
    const bench::Turns t = bench::in_turn(
        state, [&] { ours_triangles = ours(g, false).triangles; },
        [&] { their_triangles = vtk<Filter>(g, false).triangles; });
    std::vector<double> a = t.a_ns, b = t.b_ns;
    const double a_ns = bench::median(a), b_ns = bench::median(b);
    // Triangles per nanosecond times 1e9: 200000 triangles in a median of 10 ms, or 1e7 ns, are
    // 2e7 per second. The ratio below divides rates instead of times, so a small difference in
    // triangle counts is allowed for.
    state.counters["ours_triangles_per_s"] = a_ns > 0 ? ours_triangles / a_ns * 1e9 : 0;
    state.counters["vtk_triangles_per_s"] = b_ns > 0 ? their_triangles / b_ns * 1e9 : 0;
    /* speed of ours over theirs, in triangles per second */
    state.counters["ratio"] =
        a_ns > 0 && their_triangles > 0 ? (ours_triangles / a_ns) / (their_triangles / b_ns) : 0;
    state.SetLabel(grid_name(static_cast<int>(state.range(0))));
}
void BM_OursOverFlyingEdges(benchmark::State &state) { ours_over<vtkFlyingEdges3D>(state); }
void BM_OursOverMarchingCubes(benchmark::State &state) { ours_over<vtkMarchingCubes>(state); }
BENCHMARK(BM_OursOverFlyingEdges)->ArgsProduct({{0, 1}, {128, 256}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OursOverMarchingCubes)->ArgsProduct({{0, 1}, {128, 256}})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
