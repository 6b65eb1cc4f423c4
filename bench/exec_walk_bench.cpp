/* Cost of the exec walk per unit against a hand-written loop of function
 * pointers doing the same work: a chain of 10 000 units, each y = 2x of the
 * previous unit's output. The comparison benchmark reports both costs in ns
 * per unit and their ratio (target: at most 2). */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <vector>

#include "rux_all.h"

namespace {

constexpr int kUnits = 10000;

/* One unit and its output value; its control pointer reads the previous
 * unit's output (a plain pointer chain standing in for a join). */
struct ChainUnit {
    def_unittype u; /* first member: the record's address is the unit's */
    float y;
};

int double_input(unitptr u) {
    reinterpret_cast<ChainUnit *>(u)->y = 2.0f * *u->ctl;
    return 0;
}

int do_nothing(unitptr) { return 0; }

/* The container and its queue of units, built once. */
class Chain {
public:
    Chain() {
        ERRORS_FOUND = 0; /* initialised library: the entry check's fast path */
        std::memset(&host_, 0, sizeof host_);
        host_.self = &host_;
        host_.exec = do_nothing;
        std::strcpy(host_.name, "chain");
        float *previous = &x0_;
        for (int i = 0; i < kUnits; ++i) {
            ChainUnit &c = units_.emplace_back();
            std::memset(&c, 0, sizeof c);
            c.u.self = &c.u;
            c.u.flags = UNIT_PRIMITIVE | UNIT_THREAD_SAFE | UNIT_CHECKED;
            c.u.exec = double_input;
            c.u.ctl = previous;
            c.u.host = &host_;
            c.u.pred = host_.last;
            if (host_.last != nullptr) host_.last->succ = &c.u;
            else host_.first = &c.u;
            host_.last = &c.u;
            previous = &c.y;
        }
    }
    unitptr host() { return &host_; }
    void start(float x) { x0_ = x; }

private:
    def_unittype host_;
    float x0_ = 1.0f;
    std::deque<ChainUnit> units_;
};

/* The hand-written reference: one function pointer per element. */
using Step = void (*)(float *x);
void double_next(float *x) { x[1] = 2.0f * x[0]; }

struct HandLoop {
    std::vector<Step> steps = std::vector<Step>(kUnits, double_next);
    std::vector<float> data = std::vector<float>(kUnits + 1, 0.0f);
    void run() {
        float *x = data.data();
        for (int i = 0; i < kUnits; ++i) steps[i](x + i);
    }
};

void BM_ExecWalk(benchmark::State &state) {
    Chain chain;
    for (auto _ : state) {
        chain.start(1.0f);
        benchmark::DoNotOptimize(exec_unit(chain.host()));
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_unit"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kUnits,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_ExecWalk);

void BM_HandWritten(benchmark::State &state) {
    HandLoop loop;
    for (auto _ : state) {
        loop.data[0] = 1.0f;
        loop.run();
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_unit"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kUnits,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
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
        chain.start(1.0f);
        benchmark::DoNotOptimize(exec_unit(chain.host()));
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        loop.data[0] = 1.0f;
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

}  // namespace
