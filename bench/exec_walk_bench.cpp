/* Cost of the exec walk per unit against a hand-written loop doing the same
 * work, as users build circuits: a container of n units made by
 * primitive_unit(1, 1, 1, 1, host), each y = 2x of the previous unit's
 * output read through a real join (join_pq), once with the units' default
 * flags and once flagged thread-safe. The hand loop calls one function
 * pointer per malloc'd object along the same dependency chain.
 *
 * Each size runs both sides interleaved in one loop, so that the ratio sees
 * the same machine state, and prints the walk's and the loop's ns per unit
 * and walk / loop (targets: at most 2 up to 10 000 units, at most 4 beyond).
 *
 * After both sides, four streams read as many bytes as the units' records
 * hold, forward, one word per cache line: the unit record and, per field,
 * its entry in the field array, the field, its pin array, its pin and its
 * float. The walk reads every one of those lines (the unit's own exec reads
 * the fields and pins), so once the circuit is larger than the caches a
 * walk cannot do much better than those streams: floor_ns_per_unit is the
 * machine's memory floor for the walk, and walk_over_floor how far the walk
 * stays above it.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rux_all.h"

namespace {

/* y = 2x: the input pin reads the previous unit's output data. */
int double_input(unitptr u) {
    *static_cast<float *>(u->out[0]->p[0]->adr) =
        2.0f * *static_cast<float *>(u->inp[0]->p[0]->adr);
    return 0;
}

/* A container of n joined units, built once and removed at the end. */
class Chain {
public:
    Chain(int n, bool thread_safe) {
        init_rux();
        host_ = void_unit(RUX_HOST, ROOT);
        pin *previous = nullptr;
        for (int i = 0; i < n; ++i) {
            unitptr u = primitive_unit(1, 1, 1, 1, host_); /* one scalar in and out */
            u->exec = double_input;
            if (thread_safe) u->flags |= UNIT_THREAD_SAFE;
            if (previous != nullptr) join_pq(u->inp[0]->p[0], previous);
            previous = u->out[0]->p[0];
        }
        first_input_ = static_cast<float *>(host_->first->inp[0]->p[0]->adr);
        exec_unit(host_); /* the entry check's first, full pass */
    }
    ~Chain() { remove_unit(host_); }
    Chain(const Chain &) = delete;
    Chain &operator=(const Chain &) = delete;
    void run() {
        *first_input_ = 1.0f;
        benchmark::DoNotOptimize(exec_unit(host_));
    }

private:
    unitptr host_ = nullptr;
    float *first_input_ = nullptr;
};

/* The hand-written reference: objects malloc'd one by one, each reading
 * its predecessor's output through a pointer, run through a function
 * pointer each. */
struct Object {
    void (*step)(Object *o);
    const float *x;
    float y;
};

void double_x(Object *o) { o->y = 2.0f * *o->x; }

class HandLoop {
public:
    /* Objects malloc'd one by one lie one after another in a fresh
     * program. After earlier sizes freed their objects and circuits, the
     * allocator first hands out chunks left scattered over the heap, which
     * would make the loop wait on memory that the walk's units, made one
     * after another, never do: such a batch is kept aside (so that its
     * chunks are not handed out again) until a batch lies densely, and
     * then freed. Each batch is chained in address order, whatever order
     * the allocator handed it out in. */
    explicit HandLoop(int n) {
        std::vector<std::vector<Object *>> set_aside;
        for (int batch = 0; batch < kMaxBatches; ++batch) {
            objects_ = make_batch(n);
            if (lies_densely(objects_)) break;
            if (batch + 1 < kMaxBatches) set_aside.push_back(std::move(objects_));
        }
        for (const auto &b : set_aside)
            for (Object *o : b) std::free(o);
        const float *x = &x0_;
        for (Object *o : objects_) {
            o->step = double_x;
            o->x = x;
            o->y = 0.0f;
            x = &o->y;
        }
    }
    /* Freed last first, so that the next loop's objects, taken back from
     * the allocator's free lists, lie in ascending order where they can. */
    ~HandLoop() {
        for (auto o = objects_.rbegin(); o != objects_.rend(); ++o) std::free(*o);
    }
    HandLoop(const HandLoop &) = delete;
    HandLoop &operator=(const HandLoop &) = delete;
    void run() {
        x0_ = 1.0f;
        for (Object *o : objects_) o->step(o);
        benchmark::DoNotOptimize(objects_.back()->y);
    }

private:
    static constexpr int kMaxBatches = 16;
    /* A malloc'd object takes one chunk: its size and the allocator's header. */
    static constexpr uintptr_t kChunkBytes =
        (sizeof(Object) + sizeof(size_t) + 15) & ~uintptr_t{15};

    static std::vector<Object *> make_batch(int n) {
        std::vector<Object *> batch;
        batch.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            batch.push_back(static_cast<Object *>(std::malloc(sizeof(Object))));
        std::sort(batch.begin(), batch.end());
        return batch;
    }
    /* At most one object in a hundred lies more than two chunks after the
     * one before it. */
    static bool lies_densely(const std::vector<Object *> &batch) {
        size_t gaps = 0;
        for (size_t i = 1; i < batch.size(); ++i)
            if (reinterpret_cast<uintptr_t>(batch[i]) - reinterpret_cast<uintptr_t>(batch[i - 1]) >
                2 * kChunkBytes)
                ++gaps;
        return gaps * 100 <= batch.size();
    }

    float x0_ = 1.0f;
    std::vector<Object *> objects_;
};

/* The bytes a unit with one scalar input and one scalar output holds in its
 * records, each part rounded to 8 bytes as the creation functions place them. */
constexpr size_t record_bytes_per_unit() {
    auto r8 = [](size_t bytes) { return (bytes + 7) & ~size_t{7}; };
    return sizeof(def_unittype) + 2 * (r8(sizeof(field *)) + r8(sizeof(field)) + r8(sizeof(pin *)) +
                                       r8(sizeof(pin)) + r8(sizeof(float)));
}

/* The memory floor: n units' record bytes read forward, one word per line,
 * in four streams at once (a core pulls more from memory with several
 * streams in flight than with one; more than four add little). */
class RecordBytesStream {
public:
    explicit RecordBytesStream(int n)
        : words_(static_cast<size_t>(n) * record_bytes_per_unit() / sizeof(uint64_t), 1) {}
    void run() {
        const size_t quarter = words_.size() / kStreams;
        const uint64_t *w = words_.data();
        uint64_t sum = 0;
        for (size_t i = 0; i < quarter; i += kWordsPerLine)
            for (size_t k = 0; k < kStreams; ++k) sum += w[k * quarter + i];
        for (size_t i = kStreams * quarter; i < words_.size(); i += kWordsPerLine) sum += w[i];
        benchmark::DoNotOptimize(sum);
    }

private:
    static constexpr size_t kWordsPerLine = 64 / sizeof(uint64_t);
    static constexpr size_t kStreams = 4;
    std::vector<uint64_t> words_;
};

/* range(0): units; range(1): 1 when the units are flagged thread-safe. */
void BM_WalkOverHandLoop(benchmark::State &state) {
    using Clock = std::chrono::steady_clock;
    const int n = static_cast<int>(state.range(0));
    HandLoop loop(n);
    Chain chain(n, state.range(1) != 0);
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
    const double units = static_cast<double>(state.iterations()) * n;
    state.counters["walk_ns_per_unit"] = walk_ns / units;
    state.counters["hand_ns_per_unit"] = hand_ns / units;
    state.counters["ratio"] = hand_ns > 0.0 ? walk_ns / hand_ns : 0.0;

    /* The floor is timed after the two sides, not in their turns: its
     * buffer would push the circuit and the loop out of the caches. Its
     * runs are as many as theirs, up to 20 GB read in all; the median run
     * counts, as it is timed apart from them. */
    RecordBytesStream stream(n);
    const double bytes = static_cast<double>(n) * static_cast<double>(record_bytes_per_unit());
    const long runs = std::clamp<long>(static_cast<long>(state.iterations()), 1,
                                       std::max(1L, static_cast<long>(2e10 / bytes)));
    stream.run(); /* a first pass, as the circuit had its entry pass */
    std::vector<double> stream_ns;
    for (long k = 0; k < runs; ++k) {
        const auto s0 = Clock::now();
        stream.run();
        stream_ns.push_back(std::chrono::duration<double, std::nano>(Clock::now() - s0).count());
    }
    std::nth_element(stream_ns.begin(), stream_ns.begin() + stream_ns.size() / 2, stream_ns.end());
    const double floor_ns = stream_ns[stream_ns.size() / 2];
    state.counters["floor_ns_per_unit"] = floor_ns / n;
    state.counters["walk_over_floor"] =
        floor_ns > 0.0 ? walk_ns / static_cast<double>(state.iterations()) / floor_ns : 0.0;
}
BENCHMARK(BM_WalkOverHandLoop)
    ->ArgNames({"units", "thread_safe"})
    ->ArgsProduct({{100, 1000, 10000, 100000, 1000000}, {0, 1}});

} // namespace
