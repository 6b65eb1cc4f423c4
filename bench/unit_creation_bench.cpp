/* Cost of creating units per unit as the container grows, against
 * malloc-ing the same records by hand and appending them to a list: n units
 * of one scalar input and one scalar output (primitive_unit(1, 1, 1, 1,
 * host)) in one fresh container, for n = 10^4, 10^5 and 10^6.
 *
 * Each size prints the creation's and the hand version's ns per unit and
 * their ratio (targets: creation flat across the sizes, the largest within
 * 1.5 of the smallest, and within 3 of the hand version). Removing the
 * units afterwards is not timed. */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "rux_all.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

/* One side of a unit by hand: field array, field, pin array, pin, float. */
field **hand_side(unitptr u) {
    auto **fields = static_cast<field **>(std::malloc(sizeof(field *)));
    auto *f = static_cast<field *>(std::calloc(1, sizeof(field)));
    f->p = static_cast<pin **>(std::malloc(sizeof(pin *)));
    f->p[0] = static_cast<pin *>(std::calloc(1, sizeof(pin)));
    f->p[0]->adr = std::calloc(1, sizeof(float));
    f->p[0]->owner = f;
    f->np = f->dim = 1;
    f->u = u;
    fields[0] = f;
    return fields;
}

void free_hand_side(field **fields) {
    std::free(fields[0]->p[0]->adr);
    std::free(fields[0]->p[0]);
    std::free(fields[0]->p);
    std::free(fields[0]);
    std::free(fields);
}

/* The same records malloc'd and appended to a list with a tail pointer. */
double hand_made(int n) {
    def_unittype head{};
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
        auto *u = static_cast<def_unittype *>(std::calloc(1, sizeof(def_unittype)));
        u->self = u;
        u->host = &head;
        u->inp = hand_side(u);
        u->out = hand_side(u);
        u->ninp = u->nout = 1;
        u->pred = head.last;
        if (head.last != nullptr)
            head.last->succ = u;
        else
            head.first = u;
        head.last = u;
    }
    const double t = seconds_since(t0);
    for (unitptr u = head.first; u != nullptr;) {
        unitptr next = u->succ;
        free_hand_side(u->inp);
        free_hand_side(u->out);
        std::free(u);
        u = next;
    }
    return t;
}

double library_made(int n) {
    init_rux();
    unitptr host = void_unit(RUX_HOST, ROOT);
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(primitive_unit(1, 1, 1, 1, host));
    const double t = seconds_since(t0);
    remove_unit(host);
    return t;
}

/* range(0): units per container. Both sides in turn in every iteration. */
void BM_CreationOverHandMalloc(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    double made = 0.0, hand = 0.0;
    for (auto _ : state) {
        const double a = library_made(n);
        const double b = hand_made(n);
        made += a;
        hand += b;
        state.SetIterationTime(a);
    }
    const double units = static_cast<double>(state.iterations()) * n;
    state.counters["create_ns_per_unit"] = made * 1e9 / units;
    state.counters["malloc_ns_per_unit"] = hand * 1e9 / units;
    state.counters["ratio"] = hand > 0.0 ? made / hand : 0.0;
}
BENCHMARK(BM_CreationOverHandMalloc)
    ->ArgName("units")
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
