/* Packed vector units against std::transform over the same floats: sum_vec, dif_vec and mul_vec
 * run with exec_unit at d = 1e3, 1e4 and 1e5. The comparison reports both
 * costs in ns per element and their ratio (target: at most 1.1). */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "rux_all.h"

namespace {

/* A packed pairwise unit with inputs filled, and plain vectors holding the
 * same values for the reference. */
class Pairwise {
public:
    Pairwise(unitptr (*make)(int, unitptr), int n) : n_(n), a_(n), b_(n), out_(n) {
        init_rux();
        unit_ = make(-n, ROOT);
        for (int i = 0; i < n; ++i) {
            a_[i] = 0.5f * static_cast<float>(i % 97);
            b_[i] = 1.0f + static_cast<float>(i % 13);
        }
        std::copy(a_.begin(), a_.end(), static_cast<float *>(unit_->inp[0]->p[0]->adr));
        std::copy(b_.begin(), b_.end(), static_cast<float *>(unit_->inp[1]->p[0]->adr));
        exec_unit(unit_); /* the entry check's first, full pass */
    }
    ~Pairwise() { remove_unit(unit_); }
    void run() { benchmark::DoNotOptimize(exec_unit(unit_)); }
    template <typename Op>
    void reference(Op op) {
        std::transform(a_.begin(), a_.end(), b_.begin(), out_.begin(), op);
        benchmark::DoNotOptimize(out_.data());
    }

private:
    int n_;
    std::vector<float> a_, b_, out_;
    unitptr unit_ = nullptr;
};

/* Both interleaved in one benchmark, so that the ratio sees the same
 * machine state. */
template <typename Op>
void compare(benchmark::State &state, unitptr (*make)(int, unitptr), Op op) {
    using Clock = std::chrono::steady_clock;
    const int n = static_cast<int>(state.range(0));
    Pairwise p(make, n);
    double unit_ns = 0.0, transform_ns = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        p.run();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        p.reference(op);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        unit_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
        transform_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double elements = static_cast<double>(state.iterations()) * n;
    state.counters["unit_ns_per_element"] = unit_ns / elements;
    state.counters["transform_ns_per_element"] = transform_ns / elements;
    state.counters["ratio"] = transform_ns > 0.0 ? unit_ns / transform_ns : 0.0;
}

void BM_SumVecOverTransform(benchmark::State &state) {
    compare(state, sum_vec, std::plus<float>());
}
void BM_DifVecOverTransform(benchmark::State &state) {
    compare(state, dif_vec, std::minus<float>());
}
void BM_MulVecOverTransform(benchmark::State &state) {
    compare(state, mul_vec, std::multiplies<float>());
}
BENCHMARK(BM_SumVecOverTransform)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_DifVecOverTransform)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_MulVecOverTransform)->Arg(1000)->Arg(10000)->Arg(100000);

} // namespace
