/* A circuit run by the editor against the same circuit turned into C by
 * the code generator, built with its makefile and run.
 *
 * BM_GensrcRun: one run is `vyr -hide -x N` of the fixture and the
 * generated program for N steps (without adapt, as -x runs), each minus
 * its own 1-step run, so that start-up (the editor's windows and folders,
 * the program's creation of units) drops out and the steps remain. Both
 * run the same units; the generated program should take at most 1.1 times
 * the editor's time (ratio program over editor). */
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_support.h"
#include "private_xvfb.h"

namespace {

const std::string kBuild = RUX_BUILD_DIR;

std::string g_dir;

bool run(const std::string &command) {
    return std::system(("cd '" + g_dir + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
}

/* The fixture generated and built once. */
bool prepare() {
    if (!g_dir.empty()) return true;
    if (!bench::start_private_xvfb()) return false;
    char pattern[] = "/tmp/gensrc_bench.XXXXXX";
    if (!mkdtemp(pattern)) return false;
    g_dir = pattern;
    std::ifstream in(std::string(RUX_CODEGEN_DATA) + "/work.RUX");
    std::stringstream text;
    text << in.rdbuf();
    std::ofstream(g_dir + "/work.RUX") << text.str();
    setenv("VYRHOME", kBuild.c_str(), 1);
    setenv("HOME", g_dir.c_str(), 1);
    return run(std::string(VYR_PROGRAM) + " -gensrc work -i work.RUX") && run("make -f work.mak");
}

double ns_of(const std::string &command) {
    const auto t0 = bench::Clock::now();
    run(command);
    return bench::ns_between(t0, bench::Clock::now());
}

void BM_GensrcRun(benchmark::State &state) {
    if (!prepare()) {
        state.SkipWithError("the fixture was not generated and built");
        return;
    }
    const std::string steps = std::to_string(state.range(0));
    const std::string vyr = std::string(VYR_PROGRAM) + " -hide -i work.RUX -x ";
    bench::Turns t;
    for (auto _ : state) {
        const double editor = ns_of(vyr + steps) - ns_of(vyr + "1");
        const double program = ns_of("./work -noadapt -n " + steps) - ns_of("./work -noadapt -n 1");
        t.a_ns.push_back(program);
        t.b_ns.push_back(editor);
    }
    bench::count_per_item(state, t, "program_ns", "editor_ns", static_cast<double>(state.range(0)));
}
BENCHMARK(BM_GensrcRun)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
