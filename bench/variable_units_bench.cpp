/* Cost of variable units against plain containers: get/set pairs against a std::vector of records
 * under a mutex (two fixed and one growing dimension, 1e4 to 1e6 pairs), and saving and loading
 * the contents as text and binary against fprintf/fscanf and fwrite/fread of the same values.
 * Each benchmark reports both sides and their ratio. */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <mutex>
#include <vector>

#include "bench_support.h"
#include "rux_all.h"

namespace {

using bench::Clock;
using bench::ns_between;

// Drives a variable unit and a plain counterpart through the same work and times both sides within
// one benchmark. pairs() turns a running number m into three indices and calls pair() on either
// target, so both see one access sequence. The save and load benchmark first fills its variable
// through pairs(), untimed, then measures each direction on fresh temporary files.
constexpr int kD0 = 16, kD1 = 8, kValues = 4;

/* A container with var_def(v, {16, 8, 0}, "s4"), one var_set and one var_get. */
class Variable {
public:
    // The definition comes first, since the set and get units refer to it by the name v, with
    // which each spec passed in starts. Both units run once here, which keeps their first
    // execution out of the timed loops.
    explicit Variable(const char *spec) {
        init_rux();
        host_ = void_unit(RUX_HOST, ROOT);
        const int dims[] = {kD0, kD1, 0};
        const char *types[] = {"s4"};
        def_ = var_def(spec, 3, dims, 1, types, host_);
        set_ = var_set("v", 3, 1, types, host_);
        get_ = var_get("v", 3, 1, types, host_);
        exec_unit(set_);
        exec_unit(get_);
    }
    // Removing the host is enough: the other three units were created inside it.
    ~Variable() { remove_unit(host_); }
    void pair(int i, int j, int k, float x) {
        index(set_, i, j, k);
        for (int p = 0; p < kValues; ++p) *static_cast<float *>(set_->inp[0]->p[p]->adr) = x + p;
        exec_unit(set_);
        index(get_, i, j, k);
        exec_unit(get_);
        benchmark::DoNotOptimize(*static_cast<float *>(get_->out[0]->p[0]->adr));
    }
    unitptr def() const { return def_; }

private:
    static void index(unitptr u, int i, int j, int k) {
        // Counting from the end finds the index field in both units, although the set unit has its
        // values ahead of it in inp[0]. The pins hold floats, which represent k up to 999 exactly.
        field *f = u->inp[u->ninp - 2];
        *static_cast<float *>(f->p[0]->adr) = static_cast<float>(i);
        *static_cast<float *>(f->p[1]->adr) = static_cast<float>(j);
        *static_cast<float *>(f->p[2]->adr) = static_cast<float>(k);
    }
    unitptr host_ = nullptr, def_ = nullptr, set_ = nullptr, get_ = nullptr;
};

/* The reference: records in a vector that grows with the last index. */
struct Reference {
    struct Record {
        float v[kValues];
    };
    std::mutex lock;
    std::vector<Record> records;
    void pair(int i, int j, int k, float x) {
        // Flattens the indices with i running fastest: 8, 6, 7 give 8 + 16 * (6 + 8 * 7) = 1000,
        // the very m from which pairs() derives them.
        const size_t at = static_cast<size_t>(i + kD0 * (j + kD1 * k));
        {
            std::lock_guard<std::mutex> g(lock);
            // Growing by half beyond the slot keeps appending cheap on average; the + 1 makes the
            // slot exist even for at = 0.
            if (at >= records.size()) records.resize(at + at / 2 + 1);
            for (int p = 0; p < kValues; ++p) records[at].v[p] = x + p;
        }
        float out;
        {
            // The read takes the lock again, so set and get each pay for their own locking.
            std::lock_guard<std::mutex> g(lock);
            out = records[at].v[0];
        }
        benchmark::DoNotOptimize(out);
    }
};

template <typename Target>
void pairs(Target &t, long n) {
    for (long m = 0; m < n; ++m) {
        const int i = static_cast<int>(m % kD0), j = static_cast<int>((m / kD0) % kD1);
        // k wraps after 16 * 8 * 1000 = 128000 pairs, so a run of 1000000 overwrites earlier
        // records, while 100000 still gives each m its own.
        const int k = static_cast<int>((m / (kD0 * kD1)) % 1000);
        t.pair(i, j, k, static_cast<float>(m));
    }
}

void BM_GetSetPairsOverVectorUnderMutex(benchmark::State &state) {
    const long n = state.range(0);
    Variable var("v");
    Reference ref;
    const bench::Turns t = bench::in_turn(
        state, [&] { pairs(var, n); }, [&] { pairs(ref, n); });
    bench::count_per_item(state, t, "var_ns_per_pair", "vector_ns_per_pair",
                          static_cast<double>(n));
}
BENCHMARK(BM_GetSetPairsOverVectorUnderMutex)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

/* The same values written and read by the C library: per element its three
 * indices and four floats. */
void plain_save(FILE *fp, long n, bool binary) {
    for (long m = 0; m < n; ++m) {
        const int idx[3] = {static_cast<int>(m % kD0), static_cast<int>((m / kD0) % kD1),
                            static_cast<int>(m / (kD0 * kD1))};
        const float v[kValues] = {static_cast<float>(m), 1.0f, 2.0f, 3.0f};
        if (binary) {
            std::fwrite(idx, sizeof idx, 1, fp);
            std::fwrite(v, sizeof v, 1, fp);
        } else {
            std::fprintf(fp, "%d %d %d :\n", idx[0], idx[1], idx[2]);
            // Nine significant digits are enough for a float to survive the round trip through
            // text.
            for (float x : v) std::fprintf(fp, " % 15.8e", static_cast<double>(x));
            std::fputc('\n', fp);
        }
    }
}

void plain_load(FILE *fp, long n, bool binary) {
    int idx[3];
    float v[kValues];
    for (long m = 0; m < n; ++m) {
        if (binary) {
            // The order must follow plain_save: three ints, then four floats. A short read ends
            // the load early.
            if (std::fread(idx, sizeof idx, 1, fp) != 1 || std::fread(v, sizeof v, 1, fp) != 1)
                return;
        } else if (std::fscanf(fp, "%d %d %d :", &idx[0], &idx[1], &idx[2]) != 3 ||
                   std::fscanf(fp, "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]) != 4) {
            return;
        }
        benchmark::DoNotOptimize(v[0]);
    }
}

void BM_SaveLoadOverStdio(benchmark::State &state) {
    const long n = state.range(0);
    const bool binary = state.range(1) != 0;
    Variable var(binary ? "v %B" : "v %S");
    pairs(var, n);
    double save_ns = 0.0, load_ns = 0.0, ref_save_ns = 0.0, ref_load_ns = 0.0;
    long bytes = 0, ref_bytes = 0;
    for (auto _ : state) {
        FILE *fp = std::tmpfile();
        FILE *ref = std::tmpfile();
        const auto t0 = Clock::now();
        save_var_def(fp, var.def());
        // Flushing inside the timed span charges both sides for handing over their buffered bytes.
        std::fflush(fp);
        const auto t1 = Clock::now();
        plain_save(ref, n, binary);
        std::fflush(ref);
        const auto t2 = Clock::now();
        // The position equals the file size only while it is still at the end, so this precedes
        // the rewind, which C in turn needs between writing and reading one stream.
        bytes = std::ftell(fp);
        ref_bytes = std::ftell(ref);
        std::rewind(fp);
        std::rewind(ref);
        const auto t3 = Clock::now();
        load_var_def(fp, var.def());
        const auto t4 = Clock::now();
        plain_load(ref, n, binary);
        const auto t5 = Clock::now();
        save_ns += ns_between(t0, t1);
        ref_save_ns += ns_between(t1, t2);
        load_ns += ns_between(t3, t4);
        ref_load_ns += ns_between(t4, t5);
        std::fclose(fp);
        std::fclose(ref);
    }
    const double it = static_cast<double>(state.iterations());
    // Bytes per nanosecond times 1000 is MB/s: 5000000 bytes, 10 iterations and 50000000 ns in
    // total give 1000. b is the size from the last iteration.
    auto mbs = [it](long b, double ns) { return ns > 0.0 ? b * it / ns * 1e3 : 0.0; };
    state.counters["save_MBps"] = mbs(bytes, save_ns);
    state.counters["stdio_save_MBps"] = mbs(ref_bytes, ref_save_ns);
    state.counters["save_ratio"] = bench::ratio(save_ns, ref_save_ns);
    state.counters["load_MBps"] = mbs(bytes, load_ns);
    state.counters["stdio_load_MBps"] = mbs(ref_bytes, ref_load_ns);
    state.counters["load_ratio"] = bench::ratio(load_ns, ref_load_ns);
}
BENCHMARK(BM_SaveLoadOverStdio)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
