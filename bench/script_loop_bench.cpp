/* A compiled script loop, s += x*n + y over n, against the same loop in C and in Lua 5.4.
 *
 * The script is compiled from source once per size and run by the
 * executor; the C loop reads its inputs through volatiles and is built at
 * -O2; the Lua chunk is loaded once and each call is timed, with x, y and s
 * as locals. The results are compared before anything is timed. */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "bench_support.h"
#include "rux_all.h"

namespace {

constexpr float kX = 0.75f, kY = 0.125f;

const char *kScript = "s = 0; for (n = 0; n < N; n++) s += x*n + y;";
const char *kLua =
    "local N, x, y = ...\n"
    "local s = 0.0\n"
    "for n = 0, N - 1 do s = s + (x * n + y) end\n"
    "return s\n";

/* The compiled script with its variables. */
struct Script {
    prog_data *prog = nullptr;
    float *s = nullptr, *x = nullptr, *y = nullptr, *big_n = nullptr;

    Script() {
        std::string source = kScript;
        prog = CompileProgram(&source[0], "....", 0, 0, 0, 0, nullptr);
        if (prog == nullptr || prog->instructions == nullptr) return;
        s = var("s"), x = var("x"), y = var("y"), big_n = var("N");
    }
    ~Script() { free_prog_data(prog); }
    float *var(const char *name) const {
        const symbol_t *names = prog->statics->names;
        for (int i = 0; i < names->n; ++i)
            if (strcmp(names->names[i], name) == 0)
                return *prog->statics->adr_loc[names->values[i]];
        return nullptr;
    }
    bool ok() const { return s != nullptr && x != nullptr && y != nullptr && big_n != nullptr; }
    float run(int n) {
        *x = kX;
        *y = kY;
        *big_n = static_cast<float>(n);
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        return *s;
    }
};

volatile float gvX = kX, gvY = kY;

__attribute__((optimize("O2"), noinline)) float c_loop(int count) {
    const float x = gvX, y = gvY, limit = static_cast<float>(count);
    float s = 0;
    for (float n = 0; n < limit; n += 1) s += x * n + y;
    return s;
}

/* The Lua chunk loaded once, at index 1 of its state. */
struct LuaLoop {
    lua_State *L = luaL_newstate();
    bool loaded = false;
    LuaLoop() {
        luaL_openlibs(L);
        loaded = luaL_loadstring(L, kLua) == LUA_OK;
    }
    ~LuaLoop() { lua_close(L); }
    double run(int n) {
        lua_pushvalue(L, 1);
        lua_pushinteger(L, n);
        lua_pushnumber(L, kX);
        lua_pushnumber(L, kY);
        if (lua_pcall(L, 3, 1, 0) != LUA_OK) {
            lua_pop(L, 1);
            return NAN;
        }
        const double s = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return s;
    }
};

void BM_ScriptLoop(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    Script script;
    if (!script.ok()) {
        state.SkipWithError("the script did not compile");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(script.run(n));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ScriptLoop)
    ->RangeMultiplier(100)
    ->Range(1000, 10000000)
    ->Unit(benchmark::kMillisecond);

void BM_CLoop(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(c_loop(n));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CLoop)->RangeMultiplier(100)->Range(1000, 10000000)->Unit(benchmark::kMillisecond);

void BM_LuaLoop(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    LuaLoop lua;
    if (!lua.loaded) {
        state.SkipWithError("the Lua chunk did not load");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(lua.run(n));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LuaLoop)->RangeMultiplier(100)->Range(1000, 10000000)->Unit(benchmark::kMillisecond);

/* The three loops agree at N = 1000: C exactly, Lua within 1e-3. */
bool results_agree() {
    constexpr int n = 1000;
    Script script;
    LuaLoop lua;
    if (!script.ok() || !lua.loaded) {
        std::fprintf(stderr, "script or Lua chunk did not compile\n");
        return false;
    }
    const float ours = script.run(n), c = c_loop(n);
    const double theirs = lua.run(n);
    std::printf("N = %d: script %.6f, C %.6f, Lua %.6f\n", n, static_cast<double>(ours),
                static_cast<double>(c), theirs);
    if (ours != c) return false;
    return std::fabs(ours - theirs) <= 1e-3 * std::fabs(theirs);
}

} // namespace

int main(int argc, char **argv) {
    if (!results_agree()) {
        std::fprintf(stderr, "the loops disagree: nothing is timed\n");
        return 1;
    }
    return bench::run_with_ratios(argc, argv, [](const bench::RatioReporter &reporter) {
        std::printf("\nns per turn: script / C and script / Lua (targets: <= 10, < 1)\n");
        for (const char *n : {"1000", "10000", "1000000", "10000000"}) {
            const std::string ours = std::string("BM_ScriptLoop/") + n;
            auto c = reporter.ratio(ours, std::string("BM_CLoop/") + n);
            auto lua = reporter.ratio(ours, std::string("BM_LuaLoop/") + n);
            if (c && lua) std::printf("  %-26s %8.2f %8.2f\n", ours.c_str(), *c, *lua);
        }
    });
}
