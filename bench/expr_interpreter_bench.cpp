/* The expression interpreter on a typical condition, against the same
 * condition compiled by C++ and run by Lua 5.4. The last benchmark runs the
 * interpreter and Lua in turn and prints the ns per evaluation of both and
 * their ratio (target: at most 0.3). */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "rux_all.h"

namespace {

constexpr const char *kCondition = "x0 > 1 && x1 < 2 || !x2";

/* Inputs that walk through all truth combinations of the condition. */
constexpr float kInputs[8][3] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {2, 3, 0},
                                 {0, 0, 1}, {2, 0, 1}, {0, 3, 1}, {2, 3, 1}};

/* Loads the next input combination into x. */
void next_inputs(float *x, unsigned &i) {
    const float *in = kInputs[i++ & 7];
    x[0] = in[0];
    x[1] = in[1];
    x[2] = in[2];
    benchmark::DoNotOptimize(x);
}

void BM_Interpreter(benchmark::State &state) {
    rux_instruc *code = rux_compile_bool(kCondition);
    float *stack = rux_create_stack_for(code);
    float x[3];
    float *vars[] = {&x[0], &x[1], &x[2]};
    unsigned i = 0;
    for (auto _ : state) {
        next_inputs(x, i);
        benchmark::DoNotOptimize(rux_interprete(code, vars, stack));
    }
    std::free(stack);
    std::free(code);
}
BENCHMARK(BM_Interpreter);

void BM_CompiledCpp(benchmark::State &state) {
    float x[3];
    unsigned i = 0;
    for (auto _ : state) {
        next_inputs(x, i);
        const float r = ((x[0] > 1 && x[1] < 2) || x[2] == 0.0f) ? 1.0f : 0.0f;
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CompiledCpp);

/* The condition as a Lua chunk, loaded and left on the stack of its own
 * state; null when it does not compile. A number is true in Lua even when
 * 0, so "!x2" is written as x2 == 0. */
lua_State *lua_condition() {
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadstring(L, "local x0, x1, x2 = ...\nreturn (x0 > 1 and x1 < 2) or x2 == 0") !=
        LUA_OK) {
        lua_close(L);
        return nullptr;
    }
    return L;
}

/* One evaluation of the chunk at the top of L's stack. */
float run_lua(lua_State *L, const float *x) {
    lua_pushvalue(L, -1);
    lua_pushnumber(L, x[0]);
    lua_pushnumber(L, x[1]);
    lua_pushnumber(L, x[2]);
    lua_call(L, 3, 1);
    const float r = lua_toboolean(L, -1) ? 1.0f : 0.0f;
    lua_pop(L, 1);
    return r;
}

void BM_Lua(benchmark::State &state) {
    lua_State *L = lua_condition();
    if (L == nullptr) {
        state.SkipWithError("Lua chunk did not compile");
        return;
    }
    unsigned i = 0;
    for (auto _ : state) {
        float x[3];
        next_inputs(x, i);
        benchmark::DoNotOptimize(run_lua(L, x));
    }
    lua_close(L);
}
BENCHMARK(BM_Lua);

/* Both sides in batches of evaluations, taking turns, so that the ratio
 * sees the same machine state. */
void BM_InterpreterOverLua(benchmark::State &state) {
    using Clock = std::chrono::steady_clock;
    constexpr int kBatch = 256;
    rux_instruc *code = rux_compile_bool(kCondition);
    lua_State *L = lua_condition();
    if (code == nullptr || L == nullptr) {
        state.SkipWithError("condition did not compile");
        if (L != nullptr) lua_close(L);
        std::free(code);
        return;
    }
    float *stack = rux_create_stack_for(code);
    float x[3];
    float *vars[] = {&x[0], &x[1], &x[2]};
    unsigned i = 0;
    double interpreter_ns = 0.0, lua_ns = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int k = 0; k < kBatch; ++k) {
            next_inputs(x, i);
            benchmark::DoNotOptimize(rux_interprete(code, vars, stack));
        }
        const auto t1 = Clock::now();
        for (int k = 0; k < kBatch; ++k) {
            next_inputs(x, i);
            benchmark::DoNotOptimize(run_lua(L, x));
        }
        const auto t2 = Clock::now();
        interpreter_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
        lua_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double evaluations = static_cast<double>(state.iterations()) * kBatch;
    state.counters["interpreter_ns"] = interpreter_ns / evaluations;
    state.counters["lua_ns"] = lua_ns / evaluations;
    state.counters["ratio"] = lua_ns > 0.0 ? interpreter_ns / lua_ns : 0.0;
    lua_close(L);
    std::free(stack);
    std::free(code);
}
BENCHMARK(BM_InterpreterOverLua);

} // namespace
