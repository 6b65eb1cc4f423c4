/* Cost of the exec walk per unit against a hand-written loop of function
 * pointers doing the same work: a chain of 10 000 units, each y = 2x of the
 * previous unit's output. The comparison benchmark reports both costs in ns
 * per unit and their ratio (target: at most 2). */
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "rux_all.h"

namespace {

constexpr int kUnits = 10000;

/* y = 2x from the previous unit's output. Until joins land the output data
 * is reached by a plain pointer chain: each unit's control pointer holds
 * the address of its output pin's data, and the unit reads its
 * predecessor's. */
float gX0 = 1.0f;

int double_previous(unitptr u) {
    *u->ctl = 2.0f * *u->pred->ctl;
    return 0;
}

int double_first(unitptr u) {
    *u->ctl = 2.0f * gX0;
    return 0;
}

/* A container of primitive units made by the library, built once. */
class Chain {
public:
    Chain() {
        init_rux();
        host_ = void_unit(RUX_HOST, ROOT);
        for (int i = 0; i < kUnits; ++i) {
            unitptr u = primitive_unit(1, 1, 1, 1, host_); /* one scalar in and out */
            u->exec = i == 0 ? double_first : double_previous;
            u->flags |= UNIT_THREAD_SAFE;
            u->ctl = static_cast<float *>(u->out[0]->p[0]->adr);
        }
        exec_unit(host_); /* the entry check's first, full pass */
    }
    void run() {
        gX0 = 1.0f;
        benchmark::DoNotOptimize(exec_unit(host_));
    }

private:
    unitptr host_ = nullptr;
};

/* The hand-written reference: one function pointer per element. */
using Step = void (*)(float *x);
void double_next(float *x) { x[1] = 2.0f * x[0]; }

struct HandLoop {
    std::vector<Step> steps = std::vector<Step>(kUnits, double_next);
    std::vector<float> data = std::vector<float>(kUnits + 1, 0.0f);
    void run() {
        data[0] = 1.0f;
        float *x = data.data();
        for (int i = 0; i < kUnits; ++i) steps[i](x + i);
    }
};

/* Runs one pass of the work per iteration and reports the cost per unit. */
template <class Work>
void per_unit(benchmark::State &state) {
    Work work;
    for (auto _ : state) {
        work.run();
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_unit"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kUnits,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_ExecWalk(benchmark::State &state) { per_unit<Chain>(state); }
BENCHMARK(BM_ExecWalk);

void BM_HandWritten(benchmark::State &state) { per_unit<HandLoop>(state); }
BENCHMARK(BM_HandWritten);

/* Both in one loop, interleaved, so that the ratio sees the same machine
 * state: the walk's and the loop's ns per unit and walk / loop. */
void BM_WalkOverHandWritten(benchmark::State &state) {
    using Clock = std::chrono::steady_clock;
    Chain chain;
    HandLoop loop;
    double walk_ns = 0.0, hand_ns = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        chain.run();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        loop.run();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        walk_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
        hand_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double units = static_cast<double>(state.iterations()) * kUnits;
    state.counters["walk_ns_per_unit"] = walk_ns / units;
    state.counters["hand_ns_per_unit"] = hand_ns / units;
    state.counters["ratio"] = hand_ns > 0.0 ? walk_ns / hand_ns : 0.0;
}
BENCHMARK(BM_WalkOverHandWritten);

} // namespace
