/* The pixel selection of a closed spline contour (select_pixels, one level
 * crossing per row of pixel corners) against the same mask made corner by
 * corner with inside_contour, as a script without select_pixels would:
 * pixels per second of both and their ratio for square images of 32 to 256
 * pixels a side, the contour an 8-point ring filling most of the image. */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "markerkit_internal.h"

extern "C" {
void *po_polynomial(int *, void **);
void po_FREE_polynomial(void *);
int po_inside_contour(int *, void **, void *);
int po_select_pixels(int *, void **, void *);
}

namespace {

/* A closed parametric spline through 8 points of a ring in an n x n image. */
void *ring(int n) {
    std::string options = "%P%0S";
    for (int k = 0; k < 8; ++k) {
        const double a = 2 * M_PI * k / 8, r = 0.4 * n * (k % 2 ? 0.8 : 1.0);
        char p[64];
        std::snprintf(p, sizeof p, "%%%g:%gP", 0.5 * n + r * std::cos(a),
                      0.5 * n + r * std::sin(a));
        options += p;
    }
    int order = 8, dims[4] = {0, 0, 0, static_cast<int>(options.size()) + 1};
    void *args[3] = {nullptr, &order, options.data()};
    return po_polynomial(dims + 1, args);
}

int select(void *contour, int n, std::vector<unsigned char> &pix) {
    int nx = n, ny = n, mode = 2255, zoom = 1;
    int dims[6] = {0, 0, 0, static_cast<int>(pix.size()), 0, 0};
    void *args[5] = {&nx, &ny, pix.data(), &mode, &zoom};
    return po_select_pixels(dims + 1, args, contour);
}

/* The interior pixels found corner by corner. */
int select_by_corners(void *contour, int n, std::vector<unsigned char> &pix,
                      std::vector<unsigned char> &corner) {
    const auto inside = [contour](float x, float y) {
        int dims[3] = {0, 0, 0};
        void *args[2] = {&x, &y};
        return po_inside_contour(dims + 1, args, contour);
    };
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c)
            corner[static_cast<size_t>(r * (n + 1) + c)] =
                static_cast<unsigned char>(inside(static_cast<float>(c), static_cast<float>(r)));
    int count = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const size_t at = static_cast<size_t>(j * (n + 1) + i);
            const bool all =
                corner[at] && corner[at + 1] && corner[at + n + 1] && corner[at + n + 2];
            pix[static_cast<size_t>(j * n + i)] = all ? 255 : 0;
            count += all;
        }
    return count;
}

void BM_SelectPixelsVsCornerTests(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    void *contour = ring(n);
    std::vector<unsigned char> a(static_cast<size_t>(n) * n), b(a.size());
    std::vector<unsigned char> corner(static_cast<size_t>(n + 1) * (n + 1));
    int selected = 0, by_corners = 0;
    const bench::Turns t = bench::in_turn(
        state, [&] { selected = select(contour, n, a); },
        [&] { by_corners = select_by_corners(contour, n, b, corner); });
    bench::count_per_item(state, t, "select_ns/px", "corners_ns/px", static_cast<double>(n) * n);
    state.counters["selected"] = selected;
    state.counters["by_corners"] = by_corners;
    po_FREE_polynomial(contour);
}
BENCHMARK(BM_SelectPixelsVsCornerTests)
    ->Arg(32)
    ->Arg(64)
    ->Arg(128)
    ->Arg(256)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
