/* Helpers the benchmarks share: two sides timed in turn, their medians and
 * ratios, and the ratio table printed after the usual output. */
#ifndef RUX_BENCH_SUPPORT_H
#define RUX_BENCH_SUPPORT_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double ns_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::nano>(b - a).count();
}

/* a / b, or 0 where b took no time. */
inline double ratio(double a, double b) { return b > 0.0 ? a / b : 0.0; }

/* The median of the samples (reordered), 0 for none. */
inline double median(std::vector<double> &t) {
    if (t.empty()) return 0.0;
    std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
    return t[t.size() / 2];
}

/* The time of each run of both sides, in ns. */
struct Turns {
    std::vector<double> a_ns, b_ns;
    double total_a() const { return std::accumulate(a_ns.begin(), a_ns.end(), 0.0); }
    double total_b() const { return std::accumulate(b_ns.begin(), b_ns.end(), 0.0); }
};

/* Runs a and then b once per benchmark iteration, so that both sides see
 * the same machine state, and times each run. */
template <typename A, typename B>
Turns in_turn(benchmark::State &state, A a, B b) {
    Turns t;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        a();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        b();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        t.a_ns.push_back(ns_between(t0, t1));
        t.b_ns.push_back(ns_between(t1, t2));
    }
    return t;
}

/* Sets the counters a_name and b_name to the ns each side took per item
 * (items: those one run handles) and "ratio" to a over b. */
inline void count_per_item(benchmark::State &state, const Turns &t, const char *a_name,
                           const char *b_name, double items) {
    const double a_ns = t.total_a(), b_ns = t.total_b();
    const double total = static_cast<double>(state.iterations()) * items;
    state.counters[a_name] = a_ns / total;
    state.counters[b_name] = b_ns / total;
    state.counters["ratio"] = ratio(a_ns, b_ns);
}

/* Keeps the fastest time per iteration of each benchmark over its
 * repetitions (or the median, when only aggregates are reported) for the
 * ratio table; the fastest is the least disturbed by other load. Names are
 * "function/args". */
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type != Run::RT_Iteration && !median) continue;
            const std::string name = r.run_name.function_name + "/" + r.run_name.args;
            const double t = r.GetAdjustedRealTime();
            auto it = times.find(name);
            if (it == times.end() || t < it->second) times[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    /* ours over theirs, when both ran and theirs took time. */
    std::optional<double> ratio(const std::string &ours, const std::string &theirs) const {
        auto a = times.find(ours), b = times.find(theirs);
        if (a == times.end() || b == times.end() || b->second <= 0) return std::nullopt;
        return a->second / b->second;
    }
    std::map<std::string, double> times;
};

/* The main of a benchmark with a ratio table: runs the benchmarks the
 * command line chooses, then print(reporter) adds the table. */
template <typename Print>
int run_with_ratios(int argc, char **argv, Print print) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print(reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench

#endif
