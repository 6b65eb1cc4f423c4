/* A natively compiled script function summing the squares of a float array, against the same C function and the interpreted script function.
 *
 * The script is compiled once (gcc's time is printed apart and not timed);
 * each turn sets the array and runs the script, which makes one call of the
 * compiled function. The C side is the same loop built at -O2 in this
 * binary and called directly. The results are compared before anything is
 * timed. */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "rux_all.h"

namespace {

const char *kCompiled =
    "float *a;\n"
    "compiled float sumsq(float *v) { float s = 0; int i;\n"
    "   for (i = 0; i < dimof(v); i++) s += v[i]*v[i];\n"
    "   return s; }\n"
    "s = sumsq(a);";
const char *kInterpreted =
    "float *a;\n"
    "float sumsq(float *v) { float s = 0; int i;\n"
    "   for (i = 0; i < dimof(v); i++) s += v[i]*v[i];\n"
    "   return s; }\n"
    "s = sumsq(a);";

/* A compiled script whose pointer a is set to the data before each run. */
struct Script {
    prog_data *prog = nullptr;
    int a = 0;
    float *s = nullptr;
    double compile_ms = 0;

    explicit Script(const char *text) {
        std::string source = text;
        const auto t0 = std::chrono::steady_clock::now();
        prog = CompileProgram(&source[0], "....", 0, 0, 0, 0, nullptr);
        compile_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        if (prog == nullptr || prog->instructions == nullptr) {
            if (prog != nullptr && prog->error_text != nullptr)
                std::fprintf(stderr, "%s\n", prog->error_text);
            return;
        }
        const symbol_t *names = prog->statics->names;
        for (int i = 0; i < names->n; ++i) {
            if (strcmp(names->names[i], "s") == 0) s = *prog->statics->adr_loc[names->values[i]];
            if (strcmp(names->names[i], "a") == 0) a = names->values[i];
        }
    }
    ~Script() { free_prog_data(prog); }
    bool ok() const { return s != nullptr && a < 0; }
    float run(float *data, int n) {
        *prog->statics->adr_loc[a] = data;
        *prog->statics->dim_loc[a] = n;
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        *prog->statics->adr_loc[a] = nullptr;
        *prog->statics->dim_loc[a] = 0;
        return *s;
    }
};

__attribute__((optimize("O2"), noinline)) float c_sumsq(const float *v, int n) {
    float s = 0;
    for (int i = 0; i < n; ++i) s += v[i] * v[i];
    return s;
}

std::vector<float> data_of(int n) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<float>(i % 7) * 0.25f;
    return v;
}

Script *gCompiled = nullptr;
Script *gInterpreted = nullptr;

void BM_Native(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<float> v = data_of(n);
    for (auto _ : state) benchmark::DoNotOptimize(gCompiled->run(v.data(), n));
    state.SetItemsProcessed(state.iterations() * n);
}
void BM_Interpreted(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<float> v = data_of(n);
    for (auto _ : state) benchmark::DoNotOptimize(gInterpreted->run(v.data(), n));
    state.SetItemsProcessed(state.iterations() * n);
}
void BM_C(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<float> v = data_of(n);
    for (auto _ : state) benchmark::DoNotOptimize(c_sumsq(v.data(), n));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Native)->RangeMultiplier(100)->Range(100, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_C)->RangeMultiplier(100)->Range(100, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Interpreted)->RangeMultiplier(100)->Range(100, 1000000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    /* the compilation directory: a private one inside the system's temporary directory */
    if (getenv("RUX_TMP_DIR") == nullptr) setenv("RUX_TMP_DIR", "/tmp", 1);
    Script compiled(kCompiled), interpreted(kInterpreted);
    if (!compiled.ok() || !interpreted.ok()) {
        std::fprintf(stderr, "the scripts did not compile: nothing is timed\n");
        return 1;
    }
    std::printf("compiling the script with its native function (gcc): %.1f ms, not timed below\n",
                compiled.compile_ms);
    std::vector<float> v = data_of(1000);
    const float ours = compiled.run(v.data(), 1000), c = c_sumsq(v.data(), 1000),
                theirs = interpreted.run(v.data(), 1000);
    std::printf("N = 1000: native %.6f, C %.6f, interpreted %.6f\n", static_cast<double>(ours),
                static_cast<double>(c), static_cast<double>(theirs));
    if (std::fabs(ours - c) > 1e-4f * std::fabs(c) ||
        std::fabs(theirs - c) > 1e-3f * std::fabs(c)) {
        std::fprintf(stderr, "the sums disagree: nothing is timed\n");
        return 1;
    }
    gCompiled = &compiled;
    gInterpreted = &interpreted;
    return bench::run_with_ratios(argc, argv, [](const bench::RatioReporter &reporter) {
        std::printf("\ntime per call: native / C (target <= 1.5) and interpreted / C\n");
        for (const char *n : {"100", "10000", "1000000"}) {
            auto native = reporter.ratio(std::string("BM_Native/") + n, std::string("BM_C/") + n);
            auto interp =
                reporter.ratio(std::string("BM_Interpreted/") + n, std::string("BM_C/") + n);
            if (native && interp) std::printf("  N = %-8s %8.2f %8.2f\n", n, *native, *interp);
        }
    });
}
