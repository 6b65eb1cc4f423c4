/* Cost of a scripted unit's exec (pins bound, program run, pins unbound, under the run mutex) against a bare run of the same program.
 *
 * BM_ProgExecOverBareRun: a program reads the first and last element of a
 * vector input of n floats and writes a scalar output. Vector pins are
 * shared with the program's variables, so the unit's extra cost must not
 * grow with n: the ratio stays flat across the sweep.
 * BM_ScalarRunOverBareRun: the same with a run of n scalar input pins,
 * which are copied in before every run and compared after it; here the
 * extra cost grows with n, and the ratio shows by how much. */
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "rux_all.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename A, typename B>
void compare(benchmark::State &state, const char *a_name, A a, const char *b_name, B b) {
    double a_ns = 0.0, b_ns = 0.0;
    constexpr int kCalls = 100;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int k = 0; k < kCalls; ++k) benchmark::DoNotOptimize(a());
        const auto t1 = Clock::now();
        for (int k = 0; k < kCalls; ++k) benchmark::DoNotOptimize(b());
        const auto t2 = Clock::now();
        a_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
        b_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double calls = static_cast<double>(state.iterations()) * kCalls;
    state.counters[a_name] = a_ns / calls;
    state.counters[b_name] = b_ns / calls;
    state.counters["ratio"] = b_ns > 0.0 ? a_ns / b_ns : 0.0;
}

void run(benchmark::State &state, const std::string &source) {
    init_rux();
    std::string text = source;
    unitptr u = prog_unit(0, 0, 0, 0, "....", &text[0], ROOT);
    prog_data *prog = rux_get_prog_data(u);
    if (u == nullptr || prog == nullptr) {
        state.SkipWithError("program did not translate");
        if (u != nullptr) remove_unit(u);
        return;
    }
    exec_unit(u); /* the entry checks' first, full pass */
    compare(
        state, "exec_unit_ns", [u] { return exec_unit(u); }, "bare_run_ns",
        [prog] {
            set_static_var_pointers(prog);
            return ExecuteInstructions(PROG_LABEL_EXEC, prog);
        });
    remove_unit(u);
}

void BM_ProgExecOverBareRun(benchmark::State &state) {
    const std::string n = std::to_string(state.range(0));
    run(state, "INP float v[" + n + "]; OUT float s; EXEC: s = v[0] + v[" + n + " - 1];");
}
BENCHMARK(BM_ProgExecOverBareRun)->Arg(16)->Arg(1024)->Arg(65536)->Unit(benchmark::kMicrosecond);

void BM_ScalarRunOverBareRun(benchmark::State &state) {
    std::string names;
    for (int k = 0; k < state.range(0); ++k) names += (k > 0 ? ", a" : "a") + std::to_string(k);
    run(state, "INP float " + names + "; OUT float s; EXEC: s = a0;");
}
BENCHMARK(BM_ScalarRunOverBareRun)->Arg(1)->Arg(16)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
