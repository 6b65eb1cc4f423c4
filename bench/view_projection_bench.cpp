/* Projecting point sets through the 3D perspective: the array and sequence
 * calls against a loop of single-point calls, over 64 to 65536 points;
 * prints the time ratios after the usual table. */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "rux_all.h"

namespace {

// Times three ways of projecting the same random points and prints the whole-set calls relative to
// the point-by-point loop. Each benchmark builds its own Points, whose fixed seed gives equal sets
// for equal n and whose constructor sets the perspective, which the projection calls do not take
// as an argument. main() runs the benchmarks first, then looks up their times by name and size.
struct Points {
    std::vector<float> x, y, z, seq, px, py, pairs;
    perspective p{};
    explicit Points(int n)
        : x(n), y(n), z(n), seq(4 * static_cast<size_t>(n)), px(n), py(n), pairs(2 * n) {
        std::mt19937 gen(7);
        std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
        for (int i = 0; i < n; ++i) {
            // One draw goes to both layouts, so all three benchmarks project the same coordinates.
            // The fourth float of each seq group stays 0 and fills up the stride of 4 passed to
            // rux_datseq_to_pix3f.
            x[i] = seq[4 * i] = dist(gen);
            y[i] = seq[4 * i + 1] = dist(gen);
            z[i] = seq[4 * i + 2] = dist(gen);
        }
        rux_define_perspective(3, -5, 2, 0, 0, 0, 1, 1, 1, 640, 480, 1.5f, &p);
        rux_set_perspective(&p);
    }
};

void single_calls_bench(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    Points pts(n);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            rux_dat_to_pix3f(pts.x[i], pts.y[i], pts.z[i], &pts.px[i], &pts.py[i]);
        benchmark::DoNotOptimize(pts.px.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void array_call_bench(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    Points pts(n);
    for (auto _ : state) {
        rux_datvec_to_pix3f(pts.x.data(), pts.y.data(), pts.z.data(), pts.px.data(), pts.py.data(),
                            n);
        benchmark::DoNotOptimize(pts.px.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void sequence_call_bench(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    Points pts(n);
    for (auto _ : state) {
        rux_datseq_to_pix3f(pts.seq.data(), pts.pairs.data(), n, 4);
        benchmark::DoNotOptimize(pts.pairs.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Yields 64, 256, 4096 and 65536: both ends plus the powers of 16 between them. main() spells
// these sizes out as text, so the two must change together.
BENCHMARK(single_calls_bench)->RangeMultiplier(16)->Range(64, 65536);
BENCHMARK(array_call_bench)->RangeMultiplier(16)->Range(64, 65536);
BENCHMARK(sequence_call_bench)->RangeMultiplier(16)->Range(64, 65536);

} // namespace

int main(int argc, char **argv) {
    return bench::run_with_ratios(argc, argv, [](const bench::RatioReporter &reporter) {
        std::printf(
            "\nratio whole-set call / single-point calls (below 1: the set call is faster)\n");
        for (const char *ours : {"array_call_bench", "sequence_call_bench"})
            for (const char *n : {"64", "256", "4096", "65536"}) {
                auto r = reporter.ratio(std::string(ours) + "/" + n,
                                        std::string("single_calls_bench/") + n);
                // A pair of names for which the reporter has no ratio gets no row.
                if (r) std::printf("  %-26s %6s %6.2f\n", ours, n, *r);
            }
    });
}
