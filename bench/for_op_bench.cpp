/* Cost of a for_op loop per operand exec against direct calls of the operands' exec functions:
 * three trivial operands, counts swept from 1e3 to 1e6, the operands made
 * as a user makes them (default flags, second argument 0) and flagged
 * thread-safe (1). The comparison reports both costs in ns per operand exec
 * and their ratio (target: at most 2).
 *
 * A third side in the same turns calls exec_unit on three units made as the
 * operands are: what one exec of a unit costs outside any loop (entry check,
 * current unit, thread-box and queue tests, conversions, trace level), so
 * that the part of the loop's cost that is its own shows apart from the
 * part every exec pays (exec_unit_ns_per_exec, for_op_over_exec_unit). */
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "rux_all.h"

namespace {

constexpr int kOperands = 3;

long gRuns = 0;

int trivial(unitptr) {
    ++gRuns;
    return 0;
}

/* A container holding for_op(3, count) and its three operands, and a
 * second container holding three units made and flagged as the operands
 * are, which no loop drives (a loop leaves its operands marked as done,
 * which sends a unit exec'd on its own through the gate). */
class Loop {
public:
    Loop(float count, bool thread_safe) {
        init_rux();
        host_ = void_unit(RUX_HOST, ROOT);
        loop_ = for_op(kOperands, count, "", host_);
        plain_host_ = void_unit(RUX_HOST, ROOT);
        for (int i = 0; i < kOperands; ++i) {
            ops_[i] = primitive_unit(0, 0, host_);
            plain_[i] = primitive_unit(0, 0, plain_host_);
            for (unitptr u : {ops_[i], plain_[i]}) {
                u->exec = trivial;
                if (thread_safe) u->flags |= UNIT_THREAD_SAFE;
            }
        }
        exec_unit(loop_);       /* the entry check's first, full pass */
        exec_unit(plain_host_); /* likewise */
    }
    ~Loop() {
        remove_unit(host_);
        remove_unit(plain_host_);
    }
    void run() { benchmark::DoNotOptimize(exec_unit(loop_)); }
    unitptr op(int i) const { return ops_[i]; }
    unitptr plain(int i) const { return plain_[i]; }

private:
    unitptr host_ = nullptr, loop_ = nullptr, plain_host_ = nullptr;
    unitptr ops_[kOperands] = {}, plain_[kOperands] = {};
};

/* The reference: the same operands' exec slots called directly. */
void direct(const Loop &l, long count) {
    for (long k = 0; k < count; ++k)
        for (int i = 0; i < kOperands; ++i) {
            unitptr u = l.op(i);
            benchmark::DoNotOptimize(u->exec(u));
        }
}

/* Units like the operands run one by one through the public exec entry. */
void through_exec_unit(const Loop &l, long count) {
    for (long k = 0; k < count; ++k)
        for (int i = 0; i < kOperands; ++i) benchmark::DoNotOptimize(exec_unit(l.plain(i)));
}

/* All three interleaved in one benchmark, so that the ratios see the same
 * machine state. */
void BM_ForOpOverDirectCalls(benchmark::State &state) {
    const long count = state.range(0);
    Loop loop(static_cast<float>(count), state.range(1) != 0);
    double loop_ns = 0.0, direct_ns = 0.0, entry_ns = 0.0;
    for (auto _ : state) {
        const auto t0 = bench::Clock::now();
        loop.run();
        benchmark::ClobberMemory();
        const auto t1 = bench::Clock::now();
        direct(loop, count);
        benchmark::ClobberMemory();
        const auto t2 = bench::Clock::now();
        through_exec_unit(loop, count);
        benchmark::ClobberMemory();
        const auto t3 = bench::Clock::now();
        loop_ns += bench::ns_between(t0, t1);
        direct_ns += bench::ns_between(t1, t2);
        entry_ns += bench::ns_between(t2, t3);
    }
    const double execs =
        static_cast<double>(state.iterations()) * static_cast<double>(count) * kOperands;
    state.counters["for_op_ns_per_exec"] = loop_ns / execs;
    state.counters["direct_ns_per_exec"] = direct_ns / execs;
    state.counters["exec_unit_ns_per_exec"] = entry_ns / execs;
    state.counters["ratio"] = bench::ratio(loop_ns, direct_ns);
    state.counters["for_op_over_exec_unit"] = bench::ratio(loop_ns, entry_ns);
}
BENCHMARK(BM_ForOpOverDirectCalls)
    ->ArgsProduct({{1000, 10000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace
