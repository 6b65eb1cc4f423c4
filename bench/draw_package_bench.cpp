/* A curve of n points drawn by a draw_sym object of the package "draw" from two coordinate arrays in one call, beside the same curve drawn point by point through the single-point call, both into a plot window under a private Xvfb.
 *
 * The array call interleaves the coordinates once and executes the draw
 * unit once for the whole curve; the point-by-point side executes the unit
 * for every point, each execution beginning and ending its drawing in the
 * window. Both draw the same joined line and end with a sync of the X
 * connection. The ratio is what the one execution saves per point. */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_support.h"
#include "private_xvfb.h"
#include "rux_all.h"

namespace {

struct World {
    unitptr plot = nullptr;
    bool ok = false;
};

World &world() {
    static World w = [] {
        World made;
        if (!bench::start_private_xvfb()) return made;
        rux_init();
        if (!rux_init_X11()) return made;
        made.plot = plot_xy(1, "curve 10 10 400 400", "%7:1:1m %a", 0, 1, -1, 1, ROOT);
        made.ok = made.plot != nullptr;
        return made;
    }();
    return w;
}

void BM_CurveOverSinglePoints(benchmark::State &state) {
    World &w = world();
    if (!w.ok) {
        state.SkipWithError("no Xvfb or no plot");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    /* the object as the package makes it, keeping only its latest group */
    unitptr u = draw_sym("curve", 0, "%a", ROOT);
    if (!u) {
        state.SkipWithError("no draw unit");
        return;
    }
    draw_sym_connect_across_groups(1, u);
    *static_cast<float *>(get_adr(u->inp[1]->p[1])) = 1; /* plain line */
    std::vector<float> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        x[static_cast<size_t>(i)] = (i + 0.5f) / n;
        y[static_cast<size_t>(i)] = std::sin(6.2831853f * x[static_cast<size_t>(i)]);
    }
    int array_dims[2] = {n, n};
    void *array_args[2] = {x.data(), y.data()};
    float px = 0, py = 0, pz = 0;
    int point_dims[3] = {0, 0, 0};
    void *point_args[3] = {&px, &py, &pz};
    const bench::Turns turns = bench::in_turn(
        state,
        [&] {
            _2_draw(array_dims, array_args, u);
            rux_XSync0();
        },
        [&] {
            for (int i = 0; i < n; ++i) {
                px = x[static_cast<size_t>(i)];
                py = y[static_cast<size_t>(i)];
                _1_draw(point_dims, point_args, u);
            }
            rux_XSync0();
        });
    bench::count_per_item(state, turns, "array_ns_per_point", "single_ns_per_point", n);
    remove_unit(u);
}
BENCHMARK(BM_CurveOverSinglePoints)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace
