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
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
    explicit HandLoop(int n) {
        objects_.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            objects_.push_back(static_cast<Object *>(std::malloc(sizeof(Object))));
        /* Chained in address order, whatever order the allocator handed
         * them out in (it depends on what the sizes before left behind):
         * the loop then reads its memory forward at every size, as the
         * walk's units made one after another do. */
        std::sort(objects_.begin(), objects_.end());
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
    float x0_ = 1.0f;
    std::vector<Object *> objects_;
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
}
BENCHMARK(BM_WalkOverHandLoop)
    ->ArgNames({"units", "thread_safe"})
    ->ArgsProduct({{100, 1000, 10000, 100000, 1000000}, {0, 1}});

} // namespace
