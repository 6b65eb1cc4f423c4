/* The script executor on a scalar loop and on recursive calls, against the same code run by Lua 5.4 and by C++. */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "bench_support.h"
#include "rux_all.h"

namespace {

/* A program record assembled by hand: instruction 0 ends, 1 jumps to the
 * main code; statics -1.. hold the variables; one source function. */
struct Program {
    static constexpr int kStatics = 4;
    std::vector<prog_instruction> code;
    // The object points into itself: adr refers to data, adr_loc to adr, and prog to statics,
    // functions and methods. A copy would still refer to the original, so the builders take a
    // Program by reference.
    float data[kStatics] = {};
    float *adr[kStatics];
    float **adr_loc[kStatics];
    int dim[kStatics];
    int *dim_loc[kStatics];
    int type[kStatics] = {};
    static_var_t statics{};
    int fdims[1] = {1}, ftypes[1] = {0};
    function_t fib{};
    function_t *functions[1] = {&fib};
    prog_method_t *methods[PROG_MAX_METHODS] = {};
    prog_data prog{};

    Program() {
        for (int k = 0; k < kStatics; ++k) {
            // Variables have negative indexes counted back from the end of these tables. Since
            // statics.adr is adr + 4, index -1 reads adr[3], which is data[0], and index -2 reads
            // adr[2], which is data[1].
            adr[k] = &data[kStatics - 1 - k];
            adr_loc[k] = &adr[k];
            dim[k] = 1;
            dim_loc[k] = &dim[k];
        }
        statics.n = statics.capacity = kStatics;
        statics.adr = adr + kStatics;
        statics.adr_loc = adr_loc + kStatics;
        statics.dim = dim + kStatics;
        statics.dim_loc = dim_loc + kStatics;
        statics.type = type + kStatics;
        fib = function_t{};
        fib.name = const_cast<char *>("fib");
        fib.signature = const_cast<char *>(".");
        fib.kind = PROG_FUN_FLOAT;
        fib.n_params = fib.n_auto_params = fib.n_vars = 1;
        fib.dims = fdims;
        fib.types = ftypes;
        prog.statics = &statics;
        prog.functions = functions;
        prog.n_functions = 1;
        prog.methods = methods;
        prog.n_methods = 1;
        // These two records must come first, at indexes 0 and 1. The operand b of record 1 is
        // still 0 here; each builder patches it once the start of its main code is known.
        emit(0);
        emit(2);
    }
    // Returns the index of the new record, not a pointer, because a later push_back may move the
    // vector's storage. Builders keep such indexes to patch jump operands.
    int emit(int kind, intptr_t a = 0, intptr_t b = 0) {
        prog_instruction ins{};
        ins.kind = kind;
        ins.a.i = a;
        ins.b.i = b;
        code.push_back(ins);
        return static_cast<int>(code.size()) - 1;
    }
    int konst(float x) {
        const int at = emit(39);
        code[at].b.f = x;
        return at;
    }
    // v is a negative index, from -1 down to -4.
    float &var(int v) { return *statics.adr[v]; }
    // Must be the last step of a builder: prog.instructions points into the vector, and a further
    // emit could reallocate it. The returned record belongs to this Program and lives only as long
    // as it does.
    prog_data *finish() {
        emit(0);
        prog.instructions = code.data();
        return &prog;
    }
};

/* s += i * 0.5 for i = 0 .. n - 1: seven instructions per turn. */
prog_data *scalar_loop(Program &p, int n) {
    const int i = -1, s = -2;
    // The right side of the assignment is evaluated first (C++17), so emit has finished any
    // reallocation before code[1] is looked up. Record 1 receives 2, the index of the record added
    // here.
    p.code[1].b.i = p.emit(1);
    const int body = p.emit(50, 0, i);
    p.konst(0.5f);
    p.emit(22);
    p.emit(25, 0, s);
    p.emit(7);
    p.konst(static_cast<float>(n));
    // body is 3 and this record lands at index 9, so records 3 to 9 are the seven of one turn. The
    // operand b is body - 1, which is 2.
    p.emit(140, i, body - 1);
    return p.finish();
}

void BM_ExecutorScalarLoop(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    Program p;
    prog_data *prog = scalar_loop(p, n);
    for (auto _ : state) {
        // The variables keep their values between runs, so both are cleared for every iteration;
        // otherwise i would start where the previous run left it. The two stores are inside the
        // timed region.
        p.var(-1) = 0;
        p.var(-2) = 0;
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        benchmark::DoNotOptimize(p.var(-2));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ExecutorScalarLoop)->RangeMultiplier(10)->Range(10, 100000);

void BM_CppScalarLoop(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        float s = 0;
        for (float i = 0; i < static_cast<float>(n); i += 1) {
            // Making i observable on every turn keeps the compiler from folding the loop or
            // turning it into vector code. The counter is a float, like the script's variable.
            benchmark::DoNotOptimize(i);
            s += i * 0.5f;
        }
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CppScalarLoop)->RangeMultiplier(10)->Range(10, 100000);

// Runs the chunk once, which defines its global functions. The caller owns the returned state and
// must close it; on failure the state is closed here and null is returned.
lua_State *lua_with(const char *chunk) {
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, chunk) != LUA_OK) {
        lua_close(L);
        return nullptr;
    }
    return L;
}

/* Calls the Lua function fn of chunk once per iteration with the argument
 * that push puts on the stack; false when the chunk did not compile. */
template <typename Push>
bool lua_calls(benchmark::State &state, const char *chunk, const char *fn, Push push) {
    lua_State *L = lua_with(chunk);
    if (L == nullptr) {
        state.SkipWithError("Lua chunk did not compile");
        return false;
    }
    for (auto _ : state) {
        // The stack is level after each turn: the function and its one argument go on, lua_call
        // replaces both with one result, and the pop removes it. push must therefore add exactly
        // one value.
        lua_getglobal(L, fn);
        push(L);
        lua_call(L, 1, 1);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    lua_close(L);
    return true;
}

void BM_LuaScalarLoop(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    if (!lua_calls(
            state,
            "function loop(n) local s = 0.0 for i = 0, n - 1 do s = s + i * 0.5 end return s end",
            "loop", [n](lua_State *L) { lua_pushinteger(L, n); }))
        return;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LuaScalarLoop)->RangeMultiplier(10)->Range(10, 100000);

/* fib(n) = n < 2 ? n : fib(n - 1) + fib(n - 2), as a source function. */
prog_data *fibonacci(Program &p, int n) {
    p.emit(138, 0, 0);
    // Taken before the next emit, so entry is 3, the index of the first record of the function
    // body.
    p.fib.entry = static_cast<int>(p.code.size());
    p.emit(51, 0, 0);
    p.konst(2);
    p.emit(41);
    // The target of this jump is not known yet. It is patched below to 9, past the two records (7
    // and 8) that handle n < 2 by giving back n itself.
    const int test = p.emit(3);
    p.emit(51, 0, 0);
    p.emit(11);
    p.code[test].b.i = p.emit(51, 0, 0);
    p.konst(1);
    p.emit(21);
    p.emit(128, 0, 0);
    p.emit(51, 0, 0);
    p.konst(2);
    p.emit(21);
    p.emit(128, 0, 0);
    p.emit(20);
    p.emit(11);
    // The main code follows the function body, so record 1 is patched to 19, the index of this
    // constant, and the run starts beyond the body.
    p.code[1].b.i = p.konst(static_cast<float>(n));
    p.emit(128, 0, 0);
    // The result goes to variable -1, which the benchmark reads after each run.
    p.emit(52, 0, -1);
    return p.finish();
}

// Counts all calls including the outermost: fib(2) makes 3, fib(3) makes 5 and fib(10) makes 177.
// It recurses as often as fib does, so it is called after the timed loop.
double calls_of_fib(int n) { return n < 2 ? 1 : 1 + calls_of_fib(n - 1) + calls_of_fib(n - 2); }

void BM_ExecutorRecursiveCalls(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    Program p;
    prog_data *prog = fibonacci(p, n);
    for (auto _ : state) {
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        benchmark::DoNotOptimize(p.var(-1));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * calls_of_fib(n)));
}
BENCHMARK(BM_ExecutorRecursiveCalls)->DenseRange(10, 20, 5);

void BM_LuaRecursiveCalls(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    // The argument is pushed as a float, so Lua does the whole recursion in floating point.
    if (!lua_calls(state,
                   "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end",
                   "fib", [n](lua_State *L) { lua_pushnumber(L, n); }))
        return;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * calls_of_fib(n)));
}
BENCHMARK(BM_LuaRecursiveCalls)->DenseRange(10, 20, 5);

} // namespace

int main(int argc, char **argv) {
    return bench::run_with_ratios(argc, argv, [](const bench::RatioReporter &reporter) {
        const char *rows[][3] = {{"BM_ExecutorScalarLoop", "BM_LuaScalarLoop", "BM_CppScalarLoop"},
                                 {"BM_ExecutorRecursiveCalls", "BM_LuaRecursiveCalls", nullptr}};
        std::printf("\nratio executor / Lua and executor / C++\n");
        // One list of sizes serves both rows, although the loops run at powers of ten and the
        // recursion at 10, 15 and 20. A combination without a ratio to Lua, such as the scalar
        // loop at 15, is skipped.
        for (const auto &row : rows)
            for (const char *n : {"10", "15", "20", "100", "1000", "10000", "100000"}) {
                const std::string ours = std::string(row[0]) + "/" + n;
                auto lua = reporter.ratio(ours, std::string(row[1]) + "/" + n);
                if (!lua) continue;
                // The recursion has no C++ counterpart; its null name gives an empty optional,
                // printed as "-".
                auto cpp = row[2] != nullptr ? reporter.ratio(ours, std::string(row[2]) + "/" + n)
                                             : std::nullopt;
                if (cpp)
                    std::printf("  %-32s %8.2f %8.2f\n", ours.c_str(), *lua, *cpp);
                else
                    std::printf("  %-32s %8.2f %8s\n", ours.c_str(), *lua, "-");
            }
    });
}
