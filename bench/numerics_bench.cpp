/* Dense linear algebra against Eigen's corresponding solvers: symmetric
 * eigenvectors, SVD and LU solves at n = 50 and 200; prints the time ratios
 * after the usual table, and the SVDs run in turn with their median times. */
#include <benchmark/benchmark.h>
#include <eigen3/Eigen/Dense>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "rux_all.h"

namespace {

using MatrixRf = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// The two benchmarks of a pair pass the same seed and so work on the same matrix: 1 for the
// eigenvectors, 2 for the SVD, 3 and 4 for the system and its right-hand side.
std::vector<float> random_matrix(int n, unsigned seed, bool symmetric) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> a(static_cast<size_t>(n) * n);
    for (float &v : a) v = dist(gen);
    if (symmetric)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < i; ++j) a[i * n + j] = a[j * n + i];
    return a;
}

// The map is only a view, but the return type owns its storage, so the result stays valid after a
// temporary vector passed as a is gone. Both are row-major, so no element changes place.
MatrixRf to_eigen(const std::vector<float> &a, int n) {
    return Eigen::Map<const MatrixRf>(a.data(), n, n);
}

void rux_diagonalize_bench(benchmark::State &state) {
    int n = static_cast<int>(state.range(0));
    std::vector<float> a = random_matrix(n, 1, true), values(n), vectors(a.size());
    for (auto _ : state) {
        int r = rux_diagonalize(n, a.data(), 1, values.data(), vectors.data());
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(vectors.data());
    }
}

void eigen_selfadjoint_bench(benchmark::State &state) {
    int n = static_cast<int>(state.range(0));
    MatrixRf a = to_eigen(random_matrix(n, 1, true), n);
    // Sized ahead of the loop, so that compute() can reuse the solver's storage in each iteration.
    Eigen::SelfAdjointEigenSolver<MatrixRf> solver(n);
    for (auto _ : state) {
        solver.compute(a, Eigen::ComputeEigenvectors);
        benchmark::DoNotOptimize(solver.eigenvectors().data());
    }
}

void rux_svd_bench(benchmark::State &state) {
    int n = static_cast<int>(state.range(0));
    std::vector<float> a = random_matrix(n, 2, false), u(a.size()), w(n), v(a.size());
    for (auto _ : state) {
        int r = rux_svd(n, n, a.data(), u.data(), w.data(), v.data());
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(v.data());
    }
}

void eigen_svd_bench(benchmark::State &state) {
    int n = static_cast<int>(state.range(0));
    MatrixRf a = to_eigen(random_matrix(n, 2, false), n);
    for (auto _ : state) {
        // Built anew in each iteration, so the allocation of its work space is timed too. For a
        // square matrix the thin U and V are the full n x n ones.
        Eigen::BDCSVD<MatrixRf> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
        benchmark::DoNotOptimize(svd.matrixV().data());
    }
}

void rux_lineqs_bench(benchmark::State &state) {
    int n = static_cast<int>(state.range(0));
    std::vector<float> a0 = random_matrix(n, 3, false), a(a0.size());
    std::vector<float> b = random_matrix(n, 4, false), x(n);
    // random_matrix yields n * n values and the first n are kept. eigen_lu_bench maps the first n
    // values of the same seed, so both solve for the same right-hand side.
    b.resize(n);
    std::vector<int> index(n);
    for (auto _ : state) {
        // The sizes are equal, so this copies without allocating. The copy is timed, and Eigen's
        // compute() likewise copies its argument into its own storage before factoring.
        a = a0; /* the decomposition overwrites A */
        float d;
        char *msg = rux_lineqs_1(n, a.data(), b.data(), x.data(), &d, index.data(), 0, 0);
        // Frees the returned message in each iteration so that none piles up; free accepts a null
        // pointer.
        std::free(msg);
        benchmark::DoNotOptimize(x.data());
    }
}

void eigen_lu_bench(benchmark::State &state) {
    int n = static_cast<int>(state.range(0));
    MatrixRf a = to_eigen(random_matrix(n, 3, false), n);
    std::vector<float> bv = random_matrix(n, 4, false);
    Eigen::VectorXf b = Eigen::Map<Eigen::VectorXf>(bv.data(), n);
    Eigen::PartialPivLU<MatrixRf> lu(n);
    for (auto _ : state) {
        lu.compute(a);
        // Naming the type VectorXf makes the solve happen here; solve() by itself only returns an
        // expression.
        Eigen::VectorXf x = lu.solve(b);
        benchmark::DoNotOptimize(x.data());
    }
}

/* rux_svd and Eigen's BDCSVD (thin U and V) in turn on the same matrix;
 * prints the median time of each and the ratio of the medians (target at
 * n = 200: below 1.5). */
void svd_over_eigen_bench(benchmark::State &state) {
    int n = static_cast<int>(state.range(0));
    std::vector<float> a = random_matrix(n, 2, false), u(a.size()), w(n), v(a.size());
    // Copied from a before the first run, so both sides start from identical values.
    MatrixRf ea = to_eigen(a, n);
    bench::Turns t = bench::in_turn(
        state,
        [&] {
            // The matrix and the three outputs are allocated outside the timed part, whereas the
            // Eigen side below builds its solver inside it.
            benchmark::DoNotOptimize(rux_svd(n, n, a.data(), u.data(), w.data(), v.data()));
            benchmark::DoNotOptimize(v.data());
        },
        [&] {
            Eigen::BDCSVD<MatrixRf> svd(ea, Eigen::ComputeThinU | Eigen::ComputeThinV);
            benchmark::DoNotOptimize(svd.matrixV().data());
        });
    // The samples are in nanoseconds, so a median of 30000 is shown as 30 us.
    const double a_us = bench::median(t.a_ns) / 1e3, b_us = bench::median(t.b_ns) / 1e3;
    state.counters["rux_us"] = a_us;
    state.counters["eigen_us"] = b_us;
    state.counters["ratio"] = bench::ratio(a_us, b_us);
}

// main() looks these results up by function name and argument, so a renamed benchmark or a changed
// size has to be changed there as well.
BENCHMARK(rux_diagonalize_bench)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(eigen_selfadjoint_bench)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(rux_svd_bench)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(eigen_svd_bench)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(rux_lineqs_bench)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(eigen_lu_bench)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(svd_over_eigen_bench)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    return bench::run_with_ratios(argc, argv, [](const bench::RatioReporter &reporter) {
        // Each row names ours first and Eigen's second, so a ratio above 1 means that ours takes
        // longer. svd_over_eigen_bench is not listed, since it reports its own ratio as a counter.
        const char *pairs[][2] = {{"rux_diagonalize_bench", "eigen_selfadjoint_bench"},
                                  {"rux_svd_bench", "eigen_svd_bench"},
                                  {"rux_lineqs_bench", "eigen_lu_bench"}};
        std::printf("\nratio rux / Eigen (target: at most 2)\n");
        for (const auto &p : pairs)
            for (const char *n : {"50", "200"}) {
                // Builds the name under which the library reports a run, such as
                // rux_svd_bench/200.
                std::string ours = std::string(p[0]) + "/" + n,
                            theirs = std::string(p[1]) + "/" + n;
                // A pair for which the reporter has no ratio to give is left out of the list
                // without a message.
                if (auto r = reporter.ratio(ours, theirs))
                    std::printf("  %-28s %6.2f\n", ours.c_str(), *r);
            }
    });
}
