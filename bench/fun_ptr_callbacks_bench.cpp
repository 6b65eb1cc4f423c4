/* Callbacks of packages through function pointers: a script function and a built-in one called back through the trampolines, against C calls through a plain function pointer. */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "rux_all.h"

/* The built-in package "test" of this program: a sweep that calls its
 * function argument n times. */
extern "C" {
RUX_API const char *FUNCTIONS_test[] = {"bt_:", "float sweep(float (*f)(float), int n)", nullptr};
RUX_API float gfLastSweep = 0;
RUX_API float bt_sweep(int *, void **args) {
    const auto f = reinterpret_cast<prog_callback_f>(args[0]);
    const int n = *static_cast<int *>(args[1]);
    float sum = 0;
    for (int k = 0; k < n; ++k) sum += f(static_cast<double>(k) / n);
    gfLastSweep = sum;
    return sum;
}
}

namespace {

float square(float y) { return y * y; }
float c_sin(float y) { return static_cast<float>(std::sin(static_cast<double>(y))); }

/* The same sweep in C through a function pointer the compiler cannot see through. */
[[gnu::noinline]] float c_sweep(float (*f)(float), int n) {
    benchmark::DoNotOptimize(f);
    float sum = 0;
    for (int k = 0; k < n; ++k) sum += f(static_cast<float>(static_cast<double>(k) / n));
    return sum;
}

/* A program that sweeps callee n times. */
struct Script {
    prog_data *prog = nullptr;
    Script(const char *callee, int n) {
        std::string text = "#import test\nfloat r; float h(float y) { return y * y; }\nr = sweep(" +
                           std::string(callee) + ", " + std::to_string(n) + ");";
        prog = CompileProgram(&text[0], "....", 0, 0, 0, 0, nullptr);
    }
    ~Script() { free_prog_data(prog); }
    Script(const Script &) = delete;
    Script &operator=(const Script &) = delete;
    bool ok() const { return prog != nullptr && prog->instructions != nullptr; }
    float run() {
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        return gfLastSweep;
    }
};

void compare(benchmark::State &state, const char *callee, float (*c_callee)(float)) {
    const int n = static_cast<int>(state.range(0));
    Script script(callee, n);
    if (!script.ok()) {
        state.SkipWithError("the script did not compile");
        return;
    }
    const bench::Turns t = bench::in_turn(
        state, [&] { benchmark::DoNotOptimize(script.run()); },
        [&] { benchmark::DoNotOptimize(c_sweep(c_callee, n)); });
    bench::count_per_item(state, t, "script_ns_per_call", "c_ns_per_call", n);
}

void BM_ScriptFunctionCallback(benchmark::State &state) { compare(state, "h", square); }
BENCHMARK(BM_ScriptFunctionCallback)->RangeMultiplier(100)->Range(100, 1000000);

void BM_BuiltinFunctionCallback(benchmark::State &state) { compare(state, "sin", c_sin); }
BENCHMARK(BM_BuiltinFunctionCallback)->RangeMultiplier(100)->Range(100, 1000000);

/* Both sides compute the same sums before anything is timed. */
bool results_agree() {
    constexpr int n = 1000;
    const struct {
        const char *callee;
        float (*c)(float);
    } cases[] = {{"h", square}, {"sin", c_sin}};
    for (const auto &c : cases) {
        Script script(c.callee, n);
        if (!script.ok()) return false;
        const float ours = script.run(), theirs = c_sweep(c.c, n);
        std::printf("N = %d, %s: script %.6f, C %.6f\n", n, c.callee, static_cast<double>(ours),
                    static_cast<double>(theirs));
        if (std::fabs(ours - theirs) > 1e-3f * std::fabs(theirs)) return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (!results_agree()) {
        std::fprintf(stderr, "the sweeps disagree: nothing is timed\n");
        return 1;
    }
    return bench::run_with_ratios(argc, argv, [](const bench::RatioReporter &) {
        std::printf(
            "\nthe ratio column: ns per call back through a trampoline over a C call "
            "through a function pointer\n");
    });
}
