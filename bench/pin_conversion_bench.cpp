/* Cost of data flow through pins: (a) a float vector of 1e6 elements read
 * by a byte reader and an int reader, refreshed by one exec of the
 * writer's unit, against a hand-written conversion loop (target: at most
 * 1.3x); (b) an exec walk over 10 000 units, each y = 2x of the previous
 * unit's output read through a joined input, against the same chain read
 * through the predecessor's output pin (target: 1.0x, sharing costs
 * nothing). The ratio benchmarks time both sides in one loop. */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "rux_all.h"

namespace {

using Clock = std::chrono::steady_clock;

double ns_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::nano>(b - a).count();
}

/* ---- (a) converting a large vector ------------------------------------ */

constexpr int kElements = 1000000;

/* A writer unit with one float output of kElements, joined to a byte and
 * an int reader. */
class ConvertingWriter {
public:
    ConvertingWriter() {
        init_rux();
        const char *none[] = {nullptr};
        const char *outs[] = {"f1000000"};
        const char *ins[] = {"c1000000", "i1000000"};
        writer_ = primitive_unit3(0, none, 1, outs, ROOT);
        reader_ = primitive_unit3(2, ins, 0, none, ROOT);
        join_pq(reader_->inp[0]->p[0], writer_->out[0]->p[0]);
        join_pq(reader_->inp[1]->p[0], writer_->out[0]->p[0]);
        float *x = static_cast<float *>(writer_->out[0]->p[0]->adr);
        for (int k = 0; k < kElements; ++k) x[k] = static_cast<float>(k % 1000) * 0.37f - 150.0f;
        exec_unit(writer_); /* the entry check's first pass */
    }
    ~ConvertingWriter() {
        remove_unit(reader_);
        remove_unit(writer_);
    }
    void run() { exec_unit(writer_); }
    const void *bytes() const { return reader_->inp[0]->p[0]->adr; }

private:
    unitptr writer_ = nullptr;
    unitptr reader_ = nullptr;
};

/* The hand-written reference: the two conversion loops over the same
 * values. */
struct HandConversion {
    std::vector<float> x = std::vector<float>(kElements);
    std::vector<unsigned char> c = std::vector<unsigned char>(kElements);
    std::vector<int32_t> i = std::vector<int32_t>(kElements);
    HandConversion() {
        for (int k = 0; k < kElements; ++k) x[k] = static_cast<float>(k % 1000) * 0.37f - 150.0f;
    }
    void run() {
        for (int k = 0; k < kElements; ++k)
            c[k] = static_cast<unsigned char>(static_cast<int32_t>(x[k]));
        for (int k = 0; k < kElements; ++k) i[k] = static_cast<int32_t>(x[k]);
    }
};

void BM_ConvertByExec(benchmark::State &state) {
    ConvertingWriter w;
    for (auto _ : state) {
        w.run();
        benchmark::DoNotOptimize(w.bytes());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertByExec);

void BM_ConvertByHand(benchmark::State &state) {
    HandConversion h;
    for (auto _ : state) {
        h.run();
        benchmark::DoNotOptimize(h.c.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertByHand);

void BM_ConvertExecOverHand(benchmark::State &state) {
    ConvertingWriter w;
    HandConversion h;
    double exec_ns = 0.0, hand_ns = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        w.run();
        benchmark::DoNotOptimize(w.bytes());
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        h.run();
        benchmark::DoNotOptimize(h.c.data());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        exec_ns += ns_between(t0, t1);
        hand_ns += ns_between(t1, t2);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["exec_ms"] = exec_ns / n / 1e6;
    state.counters["hand_ms"] = hand_ns / n / 1e6;
    state.counters["ratio"] = hand_ns > 0.0 ? exec_ns / hand_ns : 0.0;
}
BENCHMARK(BM_ConvertExecOverHand);

/* ---- (b) an exec walk with and without joins ------------------------- */

constexpr int kUnits = 10000;
float gX0 = 1.0f;

float *data_of(pin *p) { return static_cast<float *>(p->adr); }

/* Reads the previous unit's output through its own joined input. */
int double_joined_input(unitptr u) {
    *data_of(u->out[0]->p[0]) = 2.0f * *data_of(u->inp[0]->p[0]);
    return 0;
}

/* Reads the previous unit's output pin directly: the same work without a
 * join. */
int double_previous_output(unitptr u) {
    *data_of(u->out[0]->p[0]) = 2.0f * *data_of(u->pred->out[0]->p[0]);
    return 0;
}

int double_start(unitptr u) {
    *data_of(u->out[0]->p[0]) = 2.0f * gX0;
    return 0;
}

class Chain {
public:
    explicit Chain(bool joined) {
        init_rux();
        host_ = void_unit(RUX_HOST, ROOT);
        pin *previous = nullptr;
        for (int k = 0; k < kUnits; ++k) {
            unitptr u = primitive_unit(1, 1, 1, 1, host_); /* one scalar in and out */
            u->flags |= UNIT_THREAD_SAFE;
            if (k == 0)
                u->exec = double_start;
            else if (joined)
                u->exec = double_joined_input;
            else
                u->exec = double_previous_output;
            if (joined && previous != nullptr) join_pq(u->inp[0]->p[0], previous);
            previous = u->out[0]->p[0];
        }
        last_ = previous;
        exec_unit(host_); /* the entry check's first pass */
    }
    ~Chain() { remove_unit(host_); }
    float run() {
        exec_unit(host_);
        return *data_of(last_);
    }

private:
    unitptr host_ = nullptr;
    pin *last_ = nullptr;
};

void BM_WalkJoined(benchmark::State &state) {
    Chain chain(true);
    for (auto _ : state) benchmark::DoNotOptimize(chain.run());
}
BENCHMARK(BM_WalkJoined);

void BM_WalkUnjoined(benchmark::State &state) {
    Chain chain(false);
    for (auto _ : state) benchmark::DoNotOptimize(chain.run());
}
BENCHMARK(BM_WalkUnjoined);

void BM_WalkJoinedOverUnjoined(benchmark::State &state) {
    Chain joined(true);
    Chain plain(false);
    double joined_ns = 0.0, plain_ns = 0.0;
    bool joined_first = true;
    for (auto _ : state) {
        /* Each goes first every other time, so that neither always meets
         * the caches the other left. */
        Chain &first = joined_first ? joined : plain;
        Chain &second = joined_first ? plain : joined;
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(first.run());
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(second.run());
        const auto t2 = Clock::now();
        joined_ns += ns_between(joined_first ? t0 : t1, joined_first ? t1 : t2);
        plain_ns += ns_between(joined_first ? t1 : t0, joined_first ? t2 : t1);
        joined_first = !joined_first;
    }
    const double units = static_cast<double>(state.iterations()) * kUnits;
    state.counters["joined_ns_per_unit"] = joined_ns / units;
    state.counters["plain_ns_per_unit"] = plain_ns / units;
    state.counters["ratio"] = plain_ns > 0.0 ? joined_ns / plain_ns : 0.0;
}
BENCHMARK(BM_WalkJoinedOverUnjoined);

} // namespace
