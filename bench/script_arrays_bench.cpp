/* Whole-array script statements, C := A + 2*B and the matrix product C := A*B, against the same work in C.
 *
 * Each script is compiled once per size and run by the executor; the C
 * loops are built at -O2 and read their arrays through pointers the
 * compiler cannot see through. The sum sweeps the vector length, the
 * product the matrix order (a naive triple loop on the C side). Results
 * are compared before anything is timed. */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench_support.h"
#include "rux_all.h"

namespace {

/* A compiled script whose arrays A, B and C have the given lengths. */
struct Script {
    prog_data *prog = nullptr;
    float *a = nullptr, *b = nullptr, *c = nullptr;

    Script(const char *statement, int na, int nb, int nc) {
        // With all three lengths 1000 and the sum statement, the text becomes "float A[1000],
        // B[1000], C[1000]; C := A + 2*B;". The lengths are part of the source, so each size needs
        // its own Script.
        std::string source = "float A[" + std::to_string(na) + "], B[" + std::to_string(nb) +
                             "], C[" + std::to_string(nc) + "]; " + statement;
        prog = CompileProgram(&source[0], "....", 0, 0, 0, 0, nullptr);
        // Returning here leaves a, b and c null, which is what ok() tests. A record that came back
        // without instructions stays in prog and is released by the destructor.
        if (prog == nullptr || prog->instructions == nullptr) return;
        a = var("A"), b = var("B"), c = var("C");
        // The fills are small multiples of 0.5 and 0.25, which float holds exactly, so A + 2*B
        // involves no rounding. At i = 9, A is 1.0, B is 1.0 and the sum is 3.0.
        for (int i = 0; i < na; ++i) a[i] = static_cast<float>(i % 7) * 0.5f;
        for (int i = 0; i < nb; ++i) b[i] = static_cast<float>(i % 5) * 0.25f;
    }
    ~Script() { free_prog_data(prog); }
    // Searches the symbol table linearly. The value stored with a name is an index into adr_loc,
    // and two dereferences lead from there to the variable's storage. prog is read unchecked, so
    // call this only after a successful compile.
    float *var(const char *name) const {
        const symbol_t *names = prog->statics->names;
        for (int i = 0; i < names->n; ++i)
            if (strcmp(names->names[i], name) == 0)
                return *prog->statics->adr_loc[names->values[i]];
        return nullptr;
    }
    bool ok() const { return a != nullptr && b != nullptr && c != nullptr; }
    void run() { ExecuteInstructions(PROG_LABEL_EXEC, prog); }
};

// noinline keeps this a real call, so the loop is compiled without knowledge of n or of where the
// arrays came from.
__attribute__((optimize("O2"), noinline)) void c_sum(const float *a, const float *b, float *c,
                                                     int n) {
    for (int i = 0; i < n; ++i) c[i] = a[i] + 2 * b[i];
}

__attribute__((optimize("O2"), noinline)) void c_product(const float *a, const float *b, float *c,
                                                         int m) {
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) {
            // Summing in a local writes c once per element rather than once per inner turn.
            // Storage is row-major: for m = 16, element (1, 2) adds up a[16 + l] * b[16 * l + 2]
            // and lands in c[18].
            float s = 0;
            for (int l = 0; l < m; ++l) s += a[i * m + l] * b[l * m + j];
            c[i * m + j] = s;
        }
}

void BM_ScriptSum(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    // Compiling and filling happen before the timed loop, so only the executor run is measured.
    Script s("C := A + 2*B;", n, n, n);
    if (!s.ok()) {
        state.SkipWithError("the script did not compile");
        return;
    }
    for (auto _ : state) {
        s.run();
        benchmark::DoNotOptimize(s.c);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ScriptSum)->RangeMultiplier(10)->Range(1000, 1000000);

void BM_CSum(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    // This script is compiled only to get arrays of the same lengths and contents as in
    // BM_ScriptSum. It is not executed; c_sum does the work.
    Script s("x = 0;", n, n, n);
    for (auto _ : state) {
        c_sum(s.a, s.b, s.c, n);
        benchmark::DoNotOptimize(s.c);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CSum)->RangeMultiplier(10)->Range(1000, 1000000);

void BM_ScriptProduct(benchmark::State &state) {
    const int m = static_cast<int>(state.range(0));
    // m is the matrix order, so each array has m * m elements, 16384 at order 128.
    Script s("C := A*B;", m * m, m * m, m * m);
    if (!s.ok()) {
        state.SkipWithError("the script did not compile");
        return;
    }
    for (auto _ : state) {
        s.run();
        benchmark::DoNotOptimize(s.c);
    }
}
// Registers 16, 32, 64 and 128. main looks results up by these suffixes, so a change of range must
// be repeated there.
BENCHMARK(BM_ScriptProduct)->RangeMultiplier(2)->Range(16, 128);

void BM_CProduct(benchmark::State &state) {
    const int m = static_cast<int>(state.range(0));
    Script s("x = 0;", m * m, m * m, m * m);
    for (auto _ : state) {
        c_product(s.a, s.b, s.c, m);
        benchmark::DoNotOptimize(s.c);
    }
}
BENCHMARK(BM_CProduct)->RangeMultiplier(2)->Range(16, 128);

/* Both sides give the same C at a small size. */
bool results_agree() {
    constexpr int n = 1000, m = 16;
    Script sum("C := A + 2*B;", n, n, n), product("C := A*B;", m * m, m * m, m * m);
    if (!sum.ok() || !product.ok()) {
        std::fprintf(stderr, "the scripts did not compile\n");
        return false;
    }
    // The C result needs a buffer of its own, because sum.c must keep the script's result for the
    // comparison.
    std::string want(n * sizeof(float), '\0');
    sum.run();
    c_sum(sum.a, sum.b, reinterpret_cast<float *>(&want[0]), n);
    // Exact equality is usable here because the fill values make every sum exact in float.
    for (int i = 0; i < n; ++i)
        if (sum.c[i] != reinterpret_cast<float *>(&want[0])[i]) return false;
    std::string want2(m * m * sizeof(float), '\0');
    product.run();
    c_product(product.a, product.b, reinterpret_cast<float *>(&want2[0]), m);
    // The product is allowed an absolute difference of 1e-3 per element, unlike the sum.
    for (int i = 0; i < m * m; ++i)
        if (std::fabs(product.c[i] - reinterpret_cast<float *>(&want2[0])[i]) > 1e-3f) return false;
    std::printf("sums and products agree\n");
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (!results_agree()) {
        std::fprintf(stderr, "script and C disagree: nothing is timed\n");
        return 1;
    }
    return bench::run_with_ratios(argc, argv, [](const bench::RatioReporter &reporter) {
        std::printf(
            "\ntime per run: script / C (targets: sum <= 2.5 at 100000, product <= 1.5 "
            "at 64)\n");
        for (const char *n : {"1000", "10000", "100000", "1000000"}) {
            const std::string ours = std::string("BM_ScriptSum/") + n;
            // The name must match the registered benchmark plus its argument, as in
            // "BM_ScriptSum/1000". A pair without a ratio prints no row.
            if (auto r = reporter.ratio(ours, std::string("BM_CSum/") + n))
                std::printf("  %-26s %8.2f\n", ours.c_str(), *r);
        }
        for (const char *m : {"16", "32", "64", "128"}) {
            const std::string ours = std::string("BM_ScriptProduct/") + m;
            if (auto r = reporter.ratio(ours, std::string("BM_CProduct/") + m))
                std::printf("  %-26s %8.2f\n", ours.c_str(), *r);
        }
    });
}
