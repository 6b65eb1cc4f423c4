/* Saving and loading a unit whose named vector holds a million floats,
 * against a plain fprintf loop and a strtod word loop on the same values. */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "rux_all.h"

namespace {

constexpr int kValues = 1000000;

int save_vector(FILE *fp, unitptr u) {
    if (ivwrite(fp, FFMT, u) < 0) return -1;
    return fvput(fp, FFMT, "weights:", u) < 0 ? -1 : 0;
}

int load_vector(FILE *fp, unitptr u) {
    if (ivread(fp, FFMT, u) < 0) return -1;
    return fvget(fp, FFMT, u) < 0 ? -1 : 0;
}

void quiet(const char *) {}
void forgive(int, int) {}

/* A unit with one scalar input and a vector of kValues floats. */
unitptr vector_unit() {
    static unitptr u = nullptr;
    if (u != nullptr) return u;
    set_rux_errorhandler(quiet, forgive);
    init_rux();
    const char *in[] = {"s1"};
    u = primitive_unit3(1, in, 0, nullptr, ROOT);
    name_unit(u, "som");
    auto *values = static_cast<float *>(malloc(kValues * sizeof(float)));
    for (int k = 0; k < kValues; ++k) values[k] = static_cast<float>(k) * 0.37f - 1234.5f;
    v_put(u, sizeof values, &values);
    u->vq->own = -kValues;
    u->save = save_vector;
    u->load = load_vector;
    return u;
}

const float *values_of(unitptr u) { return *static_cast<float **>(u->vq->data); }

void BM_SaveUnitWithVector(benchmark::State &state) {
    unitptr u = vector_unit();
    FILE *fp = tmpfile();
    for (auto _ : state) {
        rewind(fp);
        if (save_unit(fp, u) != 0) state.SkipWithError("save failed");
    }
    fclose(fp);
}
BENCHMARK(BM_SaveUnitWithVector)->Unit(benchmark::kMillisecond);

void BM_PlainFprintfLoop(benchmark::State &state) {
    const float *v = values_of(vector_unit());
    FILE *fp = tmpfile();
    for (auto _ : state) {
        rewind(fp);
        for (int k = 0; k < kValues; ++k) fprintf(fp, " % 15.8e", static_cast<double>(v[k]));
        fflush(fp);
    }
    fclose(fp);
}
BENCHMARK(BM_PlainFprintfLoop)->Unit(benchmark::kMillisecond);

void BM_LoadUnitWithVector(benchmark::State &state) {
    unitptr u = vector_unit();
    FILE *fp = tmpfile();
    save_unit(fp, u);
    for (auto _ : state) {
        rewind(fp);
        if (load_unit(fp, u) != 0) state.SkipWithError("load failed");
    }
    fclose(fp);
}
BENCHMARK(BM_LoadUnitWithVector)->Unit(benchmark::kMillisecond);

void BM_StrtodWordLoop(benchmark::State &state) {
    const float *v = values_of(vector_unit());
    FILE *fp = tmpfile();
    for (int k = 0; k < kValues; ++k) fprintf(fp, " % 15.8e", static_cast<double>(v[k]));
    auto *out = static_cast<float *>(malloc(kValues * sizeof(float)));
    char word[80];
    for (auto _ : state) {
        rewind(fp);
        for (int k = 0; k < kValues && fscanf(fp, "%79s", word) == 1; ++k)
            out[k] = static_cast<float>(strtod(word, nullptr));
        benchmark::DoNotOptimize(out);
    }
    free(out);
    fclose(fp);
}
BENCHMARK(BM_StrtodWordLoop)->Unit(benchmark::kMillisecond);

} // namespace
