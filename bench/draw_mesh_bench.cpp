/* A draw_mesh unit drawing an n x n grid (mode M: row and column lines) from a table of x, y columns among others, beside a hand-written loop over the same table making the same drawing calls, both into a plot window under a private Xvfb.
 *
 * The mesh reads its table in place through one pointer and stride per
 * column letter; the loop knows the layout and reads the two columns
 * directly. Both convert each point once per line end through the plot's
 * scaling, draw with the window layer's move and draw in line width 1 (the
 * mesh's control value), and end with a sync
 * of the X connection. The ratio is the cost of the unit's generality
 * (column masks, defaults, modes) over the bare drawing. */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "private_xvfb.h"
#include "rux_all.h"

namespace {

constexpr int kCols = 5; /* x, skipped, y, colour, skipped */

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
        made.plot = plot_xy(1, "grid 10 10 400 400", "%7:1:1m %a", 0, 1, 0, 1, ROOT);
        made.ok = made.plot != nullptr;
        return made;
    }();
    return w;
}

/* The table of an n x n grid: x, a skipped column, y, colour 1, another skip. */
std::vector<float> grid_table(int n) {
    std::vector<float> t(static_cast<size_t>(n) * n * kCols);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            float *row = &t[(static_cast<size_t>(j) * n + i) * kCols];
            row[0] = (i + 0.5f) / n;
            row[1] = -1;
            row[2] = (j + 0.5f) / n;
            row[3] = 1;
            row[4] = -1;
        }
    return t;
}

/* The same lines drawn straight from the table. */
void hand_loop(const std::vector<float> &t, int n, struct winfo *info, unitptr client) {
    if (!rux_begin_draw2(info, client)) return;
    rux_color(rux_to_gl_color(1));
    const int width = rux_getlwidth();
    rux_linewidth(1); /* the mesh's width: its control value 1 */
    const auto at = [&](int i, int j, float *px, float *py) {
        const float *row = &t[(static_cast<size_t>(j) * n + i) * kCols];
        rux_dat_to_pix2f(row[0], row[2], px, py);
    };
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 1; i < n; ++i) {
            at(i - 1, j, &x0, &y0);
            at(i, j, &x1, &y1);
            rux_move2(x0, y0);
            rux_draw2(x1, y1);
        }
    for (int i = 0; i < n; ++i)
        for (int j = 1; j < n; ++j) {
            at(i, j - 1, &x0, &y0);
            at(i, j, &x1, &y1);
            rux_move2(x0, y0);
            rux_draw2(x1, y1);
        }
    rux_linewidth(width);
    rux_end_draw(info);
}

void BM_MeshOverHandLoop(benchmark::State &state) {
    World &w = world();
    if (!w.ok) {
        state.SkipWithError("no Xvfb or no plot");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    unitptr mesh = draw_mesh("grid", n, n, kCols, "x#yc#M", ROOT);
    if (!mesh) {
        state.SkipWithError("no mesh unit");
        return;
    }
    const std::vector<float> t = grid_table(n);
    std::copy(t.begin(), t.end(), static_cast<float *>(get_adr(mesh->inp[0]->p[0])));
    *static_cast<float *>(get_adr(mesh->inp[1]->p[5])) = 0; /* no marks */
    /* a draw unit of the loop's own: the window information of a plot client */
    unitptr client = draw_mesh("grid", 1, 1, 1, "#S", ROOT);
    struct winfo *info = rux_make_winfo("grid", client);
    rux_init_winfo("%a", "a", info);
    const bench::Turns turns = bench::in_turn(
        state,
        [&] {
            exec_unit(mesh);
            rux_XSync0();
        },
        [&] {
            hand_loop(t, n, info, client);
            rux_XSync0();
        });
    bench::count_per_item(state, turns, "mesh_ns_per_line", "loop_ns_per_line", 2.0 * n * (n - 1));
    rux_free_winfo(info);
    remove_unit(client);
    remove_unit(mesh);
}
BENCHMARK(BM_MeshOverHandLoop)
    ->Arg(10)
    ->Arg(100)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
