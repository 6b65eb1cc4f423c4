/* The expression interpreter on a typical condition, against the same condition compiled by C++ and run by Lua 5.4. */
#include <benchmark/benchmark.h>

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

void BM_Lua(benchmark::State &state) {
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    // A number is true in Lua even when 0, so "!x2" is written as x2 == 0.
    if (luaL_loadstring(L, "local x0, x1, x2 = ...\nreturn (x0 > 1 and x1 < 2) or x2 == 0") !=
        LUA_OK) {
        state.SkipWithError("Lua chunk did not compile");
        lua_close(L);
        return;
    }
    const int chunk = lua_gettop(L);
    unsigned i = 0;
    for (auto _ : state) {
        float x[3];
        next_inputs(x, i);
        lua_pushvalue(L, chunk);
        lua_pushnumber(L, x[0]);
        lua_pushnumber(L, x[1]);
        lua_pushnumber(L, x[2]);
        lua_call(L, 3, 1);
        const float r = lua_toboolean(L, -1) ? 1.0f : 0.0f;
        lua_pop(L, 1);
        benchmark::DoNotOptimize(r);
    }
    lua_close(L);
}
BENCHMARK(BM_Lua);

} // namespace
