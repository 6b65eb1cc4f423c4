/* The editor's execution of a circuit against the library's own: a
 * container of n trivial units run by vyr_exec_unit and by exec_unit.
 *
 * BM_VyrExecUnit: one run executes the container once. The editor's walk
 * also tests the break flag before every subunit and keeps the library's
 * flag gate; its cost per unit should stay within a tenth of the
 * library's (ratio vyr over library, 1.1 at most). */
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "program/main_loop.h"
#include "rux_all.h"

namespace {

int trivial_exec(unitptr) { return 0; }

void BM_VyrExecUnit(benchmark::State &state) {
    init_rux();
    const int n = static_cast<int>(state.range(0));
    unitptr c = void_unit(0, 0, ROOT);
    const char *in[] = {"f1"}, *out[] = {"f1"};
    for (int k = 0; k < n; ++k) {
        unitptr u = primitive_unit3(1, in, 1, out, c);
        u->exec = trivial_exec;
    }
    /* both walks see checked units from the first timed run on */
    exec_unit(c);
    vyr_exec_unit(c);
    const bench::Turns t = bench::in_turn(
        state, [&] { benchmark::DoNotOptimize(vyr_exec_unit(c)); },
        [&] { benchmark::DoNotOptimize(exec_unit(c)); });
    bench::count_per_item(state, t, "vyr_ns", "library_ns", static_cast<double>(n));
    remove_unit(c);
}
BENCHMARK(BM_VyrExecUnit)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
