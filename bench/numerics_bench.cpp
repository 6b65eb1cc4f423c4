/* Dense linear algebra against Eigen's corresponding solvers: symmetric
 * eigenvectors, SVD and LU solves at n = 50 and 200; prints the time ratios
 * after the usual table, and the SVDs run in turn with their median times. */
#include <benchmark/benchmark.h>
#include <eigen3/Eigen/Dense>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "rux_all.h"

namespace {

using MatrixRf = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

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
        Eigen::BDCSVD<MatrixRf> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
        benchmark::DoNotOptimize(svd.matrixV().data());
    }
}

void rux_lineqs_bench(benchmark::State &state) {
    int n = static_cast<int>(state.range(0));
    std::vector<float> a0 = random_matrix(n, 3, false), a(a0.size());
    std::vector<float> b = random_matrix(n, 4, false), x(n);
    b.resize(n);
    std::vector<int> index(n);
    for (auto _ : state) {
        a = a0; /* the decomposition overwrites A */
        float d;
        char *msg = rux_lineqs_1(n, a.data(), b.data(), x.data(), &d, index.data(), 0, 0);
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
        Eigen::VectorXf x = lu.solve(b);
        benchmark::DoNotOptimize(x.data());
    }
}

/* rux_svd and Eigen's BDCSVD (thin U and V) in turn on the same matrix;
 * prints the median time of each and the ratio of the medians (target at
 * n = 200: below 1.5). */
void svd_over_eigen_bench(benchmark::State &state) {
    using Clock = std::chrono::steady_clock;
    int n = static_cast<int>(state.range(0));
    std::vector<float> a = random_matrix(n, 2, false), u(a.size()), w(n), v(a.size());
    MatrixRf ea = to_eigen(a, n);
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(rux_svd(n, n, a.data(), u.data(), w.data(), v.data()));
        benchmark::DoNotOptimize(v.data());
        const auto t1 = Clock::now();
        Eigen::BDCSVD<MatrixRf> svd(ea, Eigen::ComputeThinU | Eigen::ComputeThinV);
        benchmark::DoNotOptimize(svd.matrixV().data());
        const auto t2 = Clock::now();
        ours.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        theirs.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    auto median = [](std::vector<double> &t) {
        std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
        return t[t.size() / 2];
    };
    const double a_us = median(ours), b_us = median(theirs);
    state.counters["rux_us"] = a_us;
    state.counters["eigen_us"] = b_us;
    state.counters["ratio"] = b_us > 0.0 ? a_us / b_us : 0.0;
}

BENCHMARK(rux_diagonalize_bench)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(eigen_selfadjoint_bench)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(rux_svd_bench)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(eigen_svd_bench)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(rux_lineqs_bench)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(eigen_lu_bench)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(svd_over_eigen_bench)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

/* Keeps the fastest time per iteration of each benchmark over its
 * repetitions (or the median, when only aggregates are reported) for the
 * ratio table; the fastest is the least disturbed by other load. */
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type != Run::RT_Iteration && !median) continue;
            std::string name = r.run_name.function_name + "/" + r.run_name.args;
            double t = r.GetAdjustedRealTime();
            auto it = times.find(name);
            if (it == times.end() || t < it->second) times[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char *pairs[][2] = {{"rux_diagonalize_bench", "eigen_selfadjoint_bench"},
                              {"rux_svd_bench", "eigen_svd_bench"},
                              {"rux_lineqs_bench", "eigen_lu_bench"}};
    std::printf("\nratio rux / Eigen (target: at most 2)\n");
    for (const auto &p : pairs)
        for (const char *n : {"50", "200"}) {
            std::string ours = std::string(p[0]) + "/" + n, theirs = std::string(p[1]) + "/" + n;
            auto a = reporter.times.find(ours), b = reporter.times.find(theirs);
            if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) continue;
            std::printf("  %-28s %6.2f\n", ours.c_str(), a->second / b->second);
        }
    benchmark::Shutdown();
    return 0;
}
