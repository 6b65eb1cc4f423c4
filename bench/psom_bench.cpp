/* The self-organising map unit against a hand-written online SOM: one
 * learning step per sample (best match, Gaussian neighbourhood of the grid
 * distance, pull towards the sample) on square maps with D = 10, the map
 * configured as that SOM (explicit knots 0..n-1, one iteration from the
 * nearest node, Euclidean metric, adapt mode 5, the same codebook and
 * learning rates); and the map's recall (the Newton search) for M = 2,
 * D = 10, N = 100. Prints whether both sides learned the same weights and
 * the time ratios after the usual table. */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "rux_all.h"

namespace {

constexpr int kDim = 10;       /* sample dimension                      */
constexpr float kSigma = 2.0f; /* neighbourhood width in grid units     */
constexpr int kSamples = 256;  /* samples cycled through by the steps   */

/* Learning rate of step t. */
float rate(long t) { return 0.5f / (1.0f + 0.01f * static_cast<float>(t % 1000)); }

std::vector<float> random_values(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(0.0f, 1.0f);
    std::vector<float> v(n);
    for (float &x : v) x = dist(gen);
    return v;
}

/* The hand-written online SOM on a side x side grid. */
struct Som {
    int side;
    std::vector<float> w; /* node after node, first grid axis fastest */
    void step(const float *x, float eps) {
        const int n = side * side;
        int best = 0;
        float bestd = 0;
        for (int node = 0; node < n; ++node) {
            const float *wn = &w[static_cast<size_t>(node) * kDim];
            float d = 0;
            for (int k = 0; k < kDim; ++k) {
                float e = wn[k] - x[k];
                d += e * e;
            }
            if (node == 0 || d <= bestd) { /* ties to the later node */
                best = node;
                bestd = d;
            }
        }
        const int bx = best % side, by = best / side;
        for (int node = 0; node < n; ++node) {
            const int dx = node % side - bx, dy = node / side - by;
            const float h =
                static_cast<float>(std::exp(-(dx * dx + dy * dy) / (2.0 * kSigma * kSigma)));
            float *wn = &w[static_cast<size_t>(node) * kDim];
            const float he = h * eps;
            for (int k = 0; k < kDim; ++k) wn[k] += (x[k] - wn[k]) * he;
        }
    }
};

/* The map configured as the SOM above. */
unitptr som_map(int side, const std::vector<float> &codebook) {
    static bool initialised = false;
    if (!initialised) {
        rux_init();
        initialised = true;
    }
    char ctrl[400];
    int len = snprintf(ctrl, sizeof ctrl, "-iMode 5 -gauss %g -knotval -1", kSigma);
    for (int j = 0; j < side; ++j) len += snprintf(ctrl + len, sizeof ctrl - len, " %d", j);
    int knots[] = {side, side};
    unitptr u = psom2(kDim, 2, knots, nullptr, nullptr, ctrl, ROOT);
    float *w = static_cast<float *>(u->out[2]->p[0]->adr);
    std::copy(codebook.begin(), codebook.end(), w);
    *static_cast<float *>(u->inp[4]->p[2]->adr) = 1; /* one iteration */
    return u;
}

void map_step(unitptr u, const float *x, float eps) {
    for (int k = 0; k < kDim; ++k) *static_cast<float *>(u->inp[0]->p[k]->adr) = x[k];
    *static_cast<float *>(u->inp[3]->p[1]->adr) = eps;
    adapt_unit(u);
}

void som_step_bench(benchmark::State &state) {
    const int side = static_cast<int>(state.range(0));
    Som som{side, random_values(static_cast<size_t>(side) * side * kDim, 1)};
    const std::vector<float> samples = random_values(kSamples * kDim, 2);
    long t = 0;
    for (auto _ : state) {
        som.step(&samples[(t % kSamples) * kDim], rate(t));
        ++t;
        benchmark::DoNotOptimize(som.w.data());
    }
}

void map_step_bench(benchmark::State &state) {
    const int side = static_cast<int>(state.range(0));
    unitptr u = som_map(side, random_values(static_cast<size_t>(side) * side * kDim, 1));
    const std::vector<float> samples = random_values(kSamples * kDim, 2);
    long t = 0;
    for (auto _ : state) {
        map_step(u, &samples[(t % kSamples) * kDim], rate(t));
        ++t;
    }
    remove_unit(u);
}

/* Recall: a smooth surface stored in a 10 x 10 map, searched from random
 * points of it with the last component completed. */
void map_recall_bench(benchmark::State &state) {
    rux_init();
    int knots[] = {10, 10};
    unitptr u = psom2(kDim, 2, knots, nullptr, nullptr, nullptr, ROOT);
    ctrl_unit(INIT, u);
    auto surface = [](float a, float b, float *x) {
        for (int k = 0; k < kDim; ++k)
            x[k] = std::sin(a * (k + 1) * 0.3f) + b * b * (k % 3) - a * b;
    };
    float x[kDim];
    for (int n = 0; n < 100; ++n) {
        surface(-1 + 2 * (n % 10) / 9.0f, -1 + 2 * (n / 10) / 9.0f, x);
        for (int k = 0; k < kDim; ++k) *static_cast<float *>(u->inp[0]->p[k]->adr) = x[k];
        adapt_unit(u);
    }
    *static_cast<float *>(u->inp[2]->p[kDim - 1]->adr) = 0;
    const std::vector<float> points = random_values(2 * kSamples, 3);
    long t = 0;
    for (auto _ : state) {
        const float *p = &points[(t++ % kSamples) * 2];
        surface(2 * p[0] - 1, 2 * p[1] - 1, x);
        for (int k = 0; k < kDim; ++k) *static_cast<float *>(u->inp[0]->p[k]->adr) = x[k];
        exec_unit(u);
    }
    remove_unit(u);
}

BENCHMARK(som_step_bench)->Arg(10)->Arg(20)->Arg(40);
BENCHMARK(map_step_bench)->Arg(10)->Arg(20)->Arg(40);
BENCHMARK(map_recall_bench);

/* Both sides learn from the same samples; the largest weight difference. */
float largest_difference(int side, int steps) {
    const std::vector<float> codebook = random_values(static_cast<size_t>(side) * side * kDim, 1);
    Som som{side, codebook};
    unitptr u = som_map(side, codebook);
    const std::vector<float> samples = random_values(kSamples * kDim, 2);
    for (long t = 0; t < steps; ++t) {
        som.step(&samples[(t % kSamples) * kDim], rate(t));
        map_step(u, &samples[(t % kSamples) * kDim], rate(t));
    }
    const float *w = static_cast<float *>(u->out[2]->p[0]->adr);
    float worst = 0;
    for (size_t i = 0; i < som.w.size(); ++i) worst = std::fmax(worst, std::fabs(w[i] - som.w[i]));
    remove_unit(u);
    return worst;
}

} // namespace

int main(int argc, char **argv) {
    return bench::run_with_ratios(argc, argv, [](const bench::RatioReporter &reporter) {
        std::printf(
            "\nweights after 2000 steps, 20 x 20 map: largest difference %.3g (bound 1e-5)\n",
            largest_difference(20, 2000));
        std::printf("ratio map step / hand-written SOM step (target: at most 1.5)\n");
        for (const char *n : {"10", "20", "40"}) {
            auto r = reporter.ratio(std::string("map_step_bench/") + n,
                                    std::string("som_step_bench/") + n);
            if (r) std::printf("  %s x %-3s %6.2f\n", n, n, *r);
        }
        auto r = reporter.times.find("map_recall_bench/");
        if (r != reporter.times.end())
            std::printf("recall M = 2, D = 10, N = 100: %.0f ns per search\n", r->second);
    });
}
