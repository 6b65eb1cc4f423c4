/* Script loops, recursion, calls and array loops against the same programs in Lua 5.4, timed in turns.
 *
 * Each case is compiled (and its Lua chunk loaded) once; every benchmark
 * iteration runs the script and then Lua, so both sides see the same
 * machine state, and the counters give ns per turn of each and their
 * ratio. Results are compared before anything is timed. With
 * "--one CASE script|lua N" the program runs one side once and exits:
 * the form for counting instructions (only run_once is of interest). */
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

/* One program in both languages; N, x and y are its inputs, s its result. */
struct Case {
    const char *name;
    const char *script;
    const char *lua;
};

const Case kCases[] = {
    {"int_loop", "int n; s = 0; for (n = 0; n < N; n++) s += x*n + y;",
     "local N, x, y = ...\nlocal s = 0.0\nfor n = 0, N - 1 do s = s + (x * n + y) end\nreturn s\n"},
    {"float_loop", "s = 0; for (n = 0; n < N; n++) s += x*n + y;",
     "local N, x, y = ...\nlocal s = 0.0\nfor n = 0.0, N - 1 do s = s + (x * n + y) end\nreturn s\n"},
    {"fib", "int fib(int k) { if (k < 2) return k; return fib(k-1) + fib(k-2); } s = fib(N);",
     "local N = ...\nlocal function fib(k) if k < 2 then return k end "
     "return fib(k-1) + fib(k-2) end\nreturn fib(N)\n"},
    {"call_loop",
     "float f(float a, float b) { return a*b + 1; } int n; s = 0; "
     "for (n = 0; n < N; n++) s += f(n, x);",
     "local N, x = ...\nlocal function f(a, b) return a*b + 1 end\nlocal s = 0.0\n"
     "for n = 0, N - 1 do s = s + f(n, x) end\nreturn s\n"},
    {"array_loop",
     "float A[1000]; int i, k; for (k = 0; k < N; k++) for (i = 0; i < 1000; i++) "
     "A[i] = A[i]*x + y; s = A[999];",
     "local N, x, y = ...\nlocal A = {}\nfor i = 1, 1000 do A[i] = 0.0 end\n"
     "for k = 1, N do for i = 1, 1000 do A[i] = A[i]*x + y end end\nreturn A[1000]\n"},
};

constexpr float kX = 0.75f, kY = 0.125f;

const Case *find_case(const char *name) {
    for (const Case &c : kCases)
        if (strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

/* The compiled script of a case. */
struct Script {
    prog_data *prog = nullptr;
    explicit Script(const Case &c) {
        std::string source = c.script;
        prog = CompileProgram(&source[0], "....", 0, 0, 0, 0, nullptr);
        if (prog != nullptr && prog->instructions == nullptr) {
            free_prog_data(prog);
            prog = nullptr;
        }
    }
    ~Script() { free_prog_data(prog); }
    float *var(const char *name) const {
        const symbol_t *names = prog->statics->names;
        for (int i = 0; i < names->n; ++i)
            if (strcmp(names->names[i], name) == 0)
                return *prog->statics->adr_loc[names->values[i]];
        return nullptr;
    }
    void set(const char *name, float v) const {
        if (float *p = var(name)) *p = v;
    }
    double run(int n) const {
        set("N", static_cast<float>(n));
        set("x", kX);
        set("y", kY);
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        return *var("s");
    }
};

/* The Lua chunk of a case, loaded once at index 1 of its state. */
struct Lua {
    lua_State *L = luaL_newstate();
    bool loaded = false;
    explicit Lua(const Case &c) {
        luaL_openlibs(L);
        loaded = luaL_loadstring(L, c.lua) == LUA_OK;
    }
    ~Lua() { lua_close(L); }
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

/* The turns one run of a case makes: loop passes, calls or element stores. */
double turns(const Case &c, int n) {
    if (strcmp(c.name, "fib") == 0) {
        double a = 1, b = 1; /* calls of fib(0) and fib(1) */
        for (int k = 2; k <= n; ++k) {
            const double next = a + b + 1;
            a = b;
            b = next;
        }
        return n == 0 ? 1 : b;
    }
    return strcmp(c.name, "array_loop") == 0 ? 1000.0 * n : n;
}

/* Script and Lua agree within float rounding at a small size. */
bool results_agree(const Case &c, int n) {
    Script script(c);
    Lua lua(c);
    if (script.prog == nullptr || !lua.loaded) {
        std::fprintf(stderr, "%s: the script or the Lua chunk did not compile\n", c.name);
        return false;
    }
    const double ours = script.run(n), theirs = lua.run(n);
    std::printf("%-10s N = %d: script %.6f, Lua %.6f\n", c.name, n, ours, theirs);
    return std::fabs(ours - theirs) <= 1e-3 * std::fabs(theirs) + 1e-6;
}

void BM_Turns(benchmark::State &state, const Case *c) {
    const int n = static_cast<int>(state.range(0));
    Script script(*c);
    Lua lua(*c);
    if (script.prog == nullptr || !lua.loaded) {
        state.SkipWithError("the script or the Lua chunk did not compile");
        return;
    }
    const bench::Turns t = bench::in_turn(
        state, [&] { benchmark::DoNotOptimize(script.run(n)); },
        [&] { benchmark::DoNotOptimize(lua.run(n)); });
    bench::count_per_item(state, t, "script_ns", "lua_ns", turns(*c, n));
}

BENCHMARK_CAPTURE(BM_Turns, int_loop, &kCases[0])->Arg(10000)->Arg(1000000)->Arg(10000000);
BENCHMARK_CAPTURE(BM_Turns, float_loop, &kCases[1])->Arg(10000)->Arg(1000000)->Arg(10000000);
BENCHMARK_CAPTURE(BM_Turns, fib, &kCases[2])->Arg(15)->Arg(20)->Arg(25);
BENCHMARK_CAPTURE(BM_Turns, call_loop, &kCases[3])->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK_CAPTURE(BM_Turns, array_loop, &kCases[4])->Arg(10)->Arg(100)->Arg(1000);

} // namespace

/* One side of one case, run once: what an instruction counter measures. */
extern "C" [[gnu::noinline]] double run_once(Script *script, Lua *lua, int n) {
    return script != nullptr ? script->run(n) : lua->run(n);
}

int main(int argc, char **argv) {
    if (argc == 5 && strcmp(argv[1], "--one") == 0) {
        const Case *c = find_case(argv[2]);
        if (c == nullptr) {
            std::fprintf(stderr, "no case %s\n", argv[2]);
            return 2;
        }
        const int n = std::atoi(argv[4]);
        if (strcmp(argv[3], "lua") == 0) {
            Lua lua(*c);
            if (!lua.loaded) return 1;
            lua.run(1);
            std::printf("%s lua %d: %.9g\n", c->name, n, run_once(nullptr, &lua, n));
        } else {
            Script script(*c);
            if (script.prog == nullptr) return 1;
            script.run(1);
            std::printf("%s script %d: %.9g\n", c->name, n, run_once(&script, nullptr, n));
        }
        return 0;
    }
    bool agree = true;
    for (const Case &c : kCases) agree = results_agree(c, strcmp(c.name, "fib") == 0 ? 15 : 10) && agree;
    if (!agree) {
        std::fprintf(stderr, "script and Lua disagree: nothing is timed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
