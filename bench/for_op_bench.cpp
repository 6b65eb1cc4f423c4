/* Cost of a for_op loop per operand exec against direct calls of the operands' exec functions:
 * three trivial operands, counts swept from 1e3 to 1e6, the operands made
 * as a user makes them (default flags, second argument 0) and flagged
 * thread-safe (1). The comparison reports both costs in ns per operand exec
 * and their ratio (target: at most 2). */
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

/* A container holding for_op(3, count) and its three operands. */
class Loop {
public:
    Loop(float count, bool thread_safe) {
        init_rux();
        host_ = void_unit(RUX_HOST, ROOT);
        loop_ = for_op(kOperands, count, "", host_);
        for (int i = 0; i < kOperands; ++i) {
            ops_[i] = primitive_unit(0, 0, host_);
            ops_[i]->exec = trivial;
            if (thread_safe) ops_[i]->flags |= UNIT_THREAD_SAFE;
        }
        exec_unit(loop_); /* the entry check's first, full pass */
    }
    ~Loop() { remove_unit(host_); }
    void run() { benchmark::DoNotOptimize(exec_unit(loop_)); }
    unitptr op(int i) const { return ops_[i]; }

private:
    unitptr host_ = nullptr, loop_ = nullptr;
    unitptr ops_[kOperands] = {};
};

/* The reference: the same operands' exec slots called directly. */
void direct(const Loop &l, long count) {
    for (long k = 0; k < count; ++k)
        for (int i = 0; i < kOperands; ++i) {
            unitptr u = l.op(i);
            benchmark::DoNotOptimize(u->exec(u));
        }
}

/* Both interleaved in one benchmark, so that the ratio sees the same
 * machine state. */
void BM_ForOpOverDirectCalls(benchmark::State &state) {
    const long count = state.range(0);
    Loop loop(static_cast<float>(count), state.range(1) != 0);
    const bench::Turns t = bench::in_turn(
        state, [&] { loop.run(); }, [&] { direct(loop, count); });
    bench::count_per_item(state, t, "for_op_ns_per_exec", "direct_ns_per_exec",
                          static_cast<double>(count) * kOperands);
}
BENCHMARK(BM_ForOpOverDirectCalls)
    ->ArgsProduct({{1000, 10000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace
