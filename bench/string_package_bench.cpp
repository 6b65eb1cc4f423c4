/* A strided copy made by a scripted unit with one call of the package "string" (memcpy with a destination stride of 2) beside the same copy written as a script loop, for n elements.
 *
 * Both sides are runs of a compiled program on its own variables: the call
 * side pays one package call and copies in C, the loop side interprets an
 * indexed load and store per element. The ratio is the call's time over
 * the loop's: it falls with n while the call's fixed cost spreads over more
 * elements, and then stays flat. */
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "rux_all.h"

namespace {

prog_data *compiled(const std::string &body, unitptr *unit) {
    std::string text = "#import string\n" + body;
    *unit = prog_unit(0, 0, 0, 0, "....", &text[0], ROOT);
    return rux_get_prog_data(*unit);
}

float run(prog_data *prog) {
    set_static_var_pointers(prog);
    return ExecuteInstructions(PROG_LABEL_EXEC, prog);
}

void BM_StridedCopyCallOverScriptLoop(benchmark::State &state) {
    init_rux();
    const int n = static_cast<int>(state.range(0));
    const std::string arrays = "float src[" + std::to_string(n) + "], dst[" +
                               std::to_string(2 * n) + "]; int i;\nEXEC: ";
    unitptr call_unit = nullptr, loop_unit = nullptr;
    prog_data *call = compiled(arrays + "memcpy(2, dst, src, " + std::to_string(n) + ");", &call_unit);
    prog_data *loop = compiled(arrays + "for (i = 0; i < " + std::to_string(n) +
                                   "; i++) dst[2 * i] = src[i];",
                               &loop_unit);
    if (call == nullptr || loop == nullptr) {
        state.SkipWithError("a program did not translate");
    } else {
        const bench::Turns turns = bench::in_turn(
            state, [call] { benchmark::DoNotOptimize(run(call)); },
            [loop] { benchmark::DoNotOptimize(run(loop)); });
        bench::count_per_item(state, turns, "call_ns_per_element", "loop_ns_per_element", n);
    }
    if (call_unit) remove_unit(call_unit);
    if (loop_unit) remove_unit(loop_unit);
}
BENCHMARK(BM_StridedCopyCallOverScriptLoop)->Arg(16)->Arg(256)->Arg(4096)->Arg(65536);

} // namespace
