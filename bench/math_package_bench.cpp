/* The packages "math" and "matrix" as scripts call them, each against a reference run in turn: block sorting against std::sort, Gaussian smoothing against plain separable loops, eigenvalues and the correlation matrix against Eigen; sizes swept, both sides per item and their ratio printed. */
#include <benchmark/benchmark.h>
#include <eigen3/Eigen/Dense>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench_support.h"
#include "rux_all.h"

namespace {

using MatrixRf = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// The seed alone decides the values, so a benchmark gets the same input for a given size on each
// run.
std::vector<float> random_floats(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float &x : v) x = dist(gen);
    return v;
}

/* qsort(vec, 3) against std::sort of three-float records by their first. */
void qsort_blocks_bench(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> input = random_floats(3 * static_cast<size_t>(n), 1);
    std::vector<float> ours(input.size());
    std::vector<std::array<float, 3>> theirs(n);
    int block = 3, offset = 0;
    // The call gets dims_room + 1, so its dims[0] is the length of the vector and one more element
    // lies in front of it. The entries follow the order of args, with 0 for the scalars; the other
    // benchmarks here lay out theirs the same way.
    int dims_room[4] = {0, static_cast<int>(ours.size()), 0, 0};
    void *args[3] = {ours.data(), &block, &offset};
    const bench::Turns t = bench::in_turn(
        state,
        [&] {
            // Sorting works in place, so the input is restored before each run; otherwise later
            // runs would sort data already in order. The copy is timed, and the other side pays
            // for an equal one.
            std::copy(input.begin(), input.end(), ours.begin());
            ___qsort(dims_room + 1, args);
        },
        [&] {
            // A std::array of three floats has no padding here, so the 3n input floats fill the n
            // records exactly.
            std::memcpy(theirs.data(), input.data(), input.size() * sizeof(float));
            std::sort(theirs.begin(), theirs.end(),
                      [](const auto &a, const auto &b) { return a[0] < b[0]; });
        });
    benchmark::DoNotOptimize(ours.data());
    benchmark::DoNotOptimize(theirs.data());
    // Counted per record, not per float: n = 1000 means 3000 floats.
    bench::count_per_item(state, t, "qsort_ns", "std_sort_ns", n);
}

/* convolve(dx, inp, out, sig) against the same separable Gaussian in loops. */
void gaussian_bench(benchmark::State &state) {
    const int side = static_cast<int>(state.range(0));
    const float sigma = 2.0f;
    const std::vector<float> input = random_floats(static_cast<size_t>(side) * side, 2);
    std::vector<float> ours(input.size()), theirs(input.size()), row(input.size());
    int dx = side;
    float sig = sigma, scale = 1;
    int dims_room[6] = {0, 0, static_cast<int>(input.size()), static_cast<int>(ours.size()), 0, 0};
    void *args[5] = {&dx, const_cast<float *>(input.data()), ours.data(), &sig, &scale};
    // For sigma 2 this is 4.8 + 0.49 = 5.29, cut to 5, so the kernel has 11 weights at offsets -5
    // to 5, stored from index 0 by adding r.
    const int r = static_cast<int>(2.4f * sigma + 0.49f);
    std::vector<float> k(2 * r + 1);
    float sum = 0;
    for (int i = -r; i <= r; ++i) sum += k[i + r] = std::exp(-0.5f * i * i / (sigma * sigma));
    // Scales the weights to a sum of 1, so a constant image keeps its value away from the borders.
    for (float &w : k) w /= sum;
    const bench::Turns t = bench::in_turn(
        state, [&] { _m4_convolve(dims_room + 1, args); },
        [&] {
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    float acc = 0;
                    // The offsets are clipped to the image and the weights not rescaled, so pixels
                    // outside count as zero. At x = 0 only offsets 0 to 5 remain, with about 0.60
                    // of the total weight.
                    for (int i = std::max(-r, -x); i <= std::min(r, side - 1 - x); ++i)
                        acc += k[i + r] * input[y * side + x + i];
                    row[y * side + x] = acc;
                }
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    float acc = 0;
                    // The second pass runs down the columns of row, so the first pass must have
                    // finished the whole image.
                    for (int i = std::max(-r, -y); i <= std::min(r, side - 1 - y); ++i)
                        acc += k[i + r] * row[(y + i) * side + x];
                    theirs[y * side + x] = acc;
                }
        });
    benchmark::DoNotOptimize(ours.data());
    benchmark::DoNotOptimize(theirs.data());
    bench::count_per_item(state, t, "convolve_ns", "loops_ns", static_cast<double>(side) * side);
}

/* eigval(m) against Eigen's symmetric solver without vectors. */
void eigval_bench(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<float> a = random_floats(static_cast<size_t>(n) * n, 3);
    // Copies the upper triangle onto the lower, because Eigen's self-adjoint solver reads just the
    // lower one and both sides must see the same symmetric matrix.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j) a[i * n + j] = a[j * n + i];
    const MatrixRf m = Eigen::Map<const MatrixRf>(a.data(), n, n);
    // Sized once outside the timed part, so its storage is reused from run to run.
    Eigen::SelfAdjointEigenSolver<MatrixRf> solver(n);
    int dims_room[2] = {0, n * n};
    void *args[1] = {a.data()};
    // The returned block belongs to the caller and is freed within the timed call, so its release
    // counts towards the cost.
    const bench::Turns t = bench::in_turn(
        state, [&] { std::free(__eigval(dims_room + 1, args)); },
        [&] {
            solver.compute(m, Eigen::EigenvaluesOnly);
            benchmark::DoNotOptimize(solver.eigenvalues().data());
        });
    // One item per run, so the figures are nanoseconds for a whole call.
    bench::count_per_item(state, t, "eigval_ns", "eigen_ns", 1);
}

/* autocorr(data, stride, center) against Eigen's centred X^T X / N. */
void autocorr_bench(benchmark::State &state) {
    const int stride = static_cast<int>(state.range(0)), N = 10000;
    const std::vector<float> data = random_floats(static_cast<size_t>(stride) * N, 4);
    std::vector<float> centre(stride);
    // A view of the data without a copy: N samples as rows, stride variables as columns.
    const Eigen::Map<const MatrixRf> x(data.data(), N, stride);
    MatrixRf cov(stride, stride);
    int dims_room[4] = {0, static_cast<int>(data.size()), 0, stride};
    int s = stride;
    void *args[3] = {const_cast<float *>(data.data()), &s, centre.data()};
    const bench::Turns t = bench::in_turn(
        state, [&] { std::free(__autocorr(dims_room + 1, args)); },
        [&] {
            // The named types force evaluation here; with auto these would stay lazy expressions,
            // worked out again where they are used.
            const Eigen::RowVectorXf mean = x.colwise().mean();
            const MatrixRf centred = x.rowwise() - mean;
            // Divides by N, not N - 1. noalias skips the temporary for the product, which is
            // correct because cov does not occur on the right.
            cov.noalias() = centred.transpose() * centred / static_cast<float>(N);
            benchmark::DoNotOptimize(cov.data());
        });
    bench::count_per_item(state, t, "autocorr_ns", "eigen_ns", 1);
}

} // namespace

BENCHMARK(qsort_blocks_bench)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(gaussian_bench)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(eigval_bench)->Arg(20)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);
// The argument is the number of variables; the sample count stays at 10000, so stride 64 means
// 640000 floats and a 64 x 64 result.
BENCHMARK(autocorr_bench)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
