/* Cost of running a unit through use_method against exec_unit of the unit itself, and of
 * use_named_unit by path against by plain name.
 *
 * BM_UseMethodOverExec: a target with 10 scalar pins and 2 vector pins of
 * n floats in one input and one output field, its exec touching every
 * element; the method unit lends its inputs (whole field array) and reads
 * the target's outputs. Vector lengths are swept; the ratio is the method
 * call's cost over the plain exec's (target: at most 2).
 * BM_NamedByPathOverPlainName: 1,000 units in 10 containers of 100; a
 * plain name keeps the unit it found while the name still fits, a path is
 * resolved again on every exec (so that renames and moves are seen), which
 * the ratio reports. */
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "rux_all.h"

namespace {

using Clock = std::chrono::steady_clock;

int touch_all(unitptr u) {
    float sum = 0.0f;
    for (int i = 0; i < u->ninp; ++i) {
        field *f = u->inp[i];
        for (int k = 0; k < f->np; ++k) {
            pin *p = f->p[k];
            const int n = dim_of_p(p);
            const float *x = static_cast<const float *>(p->adr);
            for (int j = 0; j < n; ++j) sum += x[j];
        }
    }
    *static_cast<float *>(u->out[0]->p[0]->adr) = sum;
    return 0;
}

int trivial(unitptr) { return 0; }

/* Runs a and b interleaved and reports both in ns per call and a / b. */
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

void BM_UseMethodOverExec(benchmark::State &state) {
    init_rux();
    const std::string vec = "f" + std::to_string(state.range(0));
    const std::string spec = "s10" + vec + vec;
    const char *types[] = {spec.c_str()};
    unitptr host = void_unit(RUX_HOST, ROOT);
    unitptr lib = void_unit(RUX_HOST, host);
    name_unit(lib, "lib");
    unitptr target = primitive_unit3(1, types, 1, types, lib);
    name_unit(target, "target");
    target->exec = touch_all;
    target->flags |= UNIT_THREAD_SAFE;
    unitptr m = use_method("lib:target", 0, nullptr, 0, nullptr, "", host);
    if (m == nullptr || target->inp[0]->np != 12 || !rux_method_is_bound(m)) {
        state.SkipWithError("method unit not bound to a 12-pin target");
        remove_unit(host);
        return;
    }
    exec_unit(target); /* the entry checks' first, full passes */
    exec_unit(m);
    compare(
        state, "use_method_ns", [m] { return exec_unit(m); }, "exec_unit_ns",
        [target] { return exec_unit(target); });
    remove_unit(host);
}
BENCHMARK(BM_UseMethodOverExec)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_NamedByPathOverPlainName(benchmark::State &state) {
    init_rux();
    unitptr tree = void_unit(RUX_HOST, ROOT);
    unitptr last = nullptr;
    for (int c = 0; c < 10; ++c) {
        unitptr box = void_unit(RUX_HOST, tree);
        name_unit(box, ("c" + std::to_string(c)).c_str());
        for (int u = 0; u < 100; ++u) {
            unitptr leaf = primitive_unit(0, 0, box);
            name_unit(leaf, ("u" + std::to_string(u)).c_str());
            leaf->exec = trivial;
        }
        last = box;
    }
    int none[] = {0};
    unitptr by_path = use_named_unit("c9:u99", none, none, none, none, tree);
    unitptr by_name = use_named_unit("u99", none, none, none, none, last);
    if (by_path == nullptr || by_name == nullptr) {
        state.SkipWithError("use_named_unit not made");
        remove_unit(tree);
        return;
    }
    exec_unit(by_path);
    exec_unit(by_name);
    compare(
        state, "path_ns", [by_path] { return exec_unit(by_path); }, "plain_name_ns",
        [by_name] { return exec_unit(by_name); });
    remove_unit(tree);
}
BENCHMARK(BM_NamedByPathOverPlainName)->Unit(benchmark::kMicrosecond);

} // namespace
