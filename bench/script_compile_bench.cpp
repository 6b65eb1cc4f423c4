/* Compiling scripts: a generated corpus of functions, declarations, loops, conditionals and calls compiled by CompileProgram, against luaL_loadbuffer of the same program in Lua 5.4.
 *
 * The corpus is cut into programs of a few hundred lines, each small enough
 * for the compiler's instruction buffer; both sides translate every program
 * of the corpus once per turn and are timed in turn. Lines are those of the
 * script text. Every program is checked to compile on both sides before
 * anything is timed. */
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

constexpr int kFunctionsPerProgram = 60; /* about 3,000 records; Lua allows 200 locals */

/* One program of the corpus in both languages. */
struct Program {
    std::string script, lua;
    int lines = 0;
};

/* A program of n functions with their statics and a main part that calls them. */
Program make_program(int n) {
    Program p;
    std::string &s = p.script, &l = p.lua;
    for (int k = 0; k < n; ++k) {
        const std::string K = std::to_string(k);
        s += "int count" + K + ";\n";
        s += "float tab" + K + "[4] = {1, 2, 3, " + K + "};\n";
        s += "float f" + K + "(float a, int b) {\n";
        s += "    float s;\n";
        s += "    int i;\n";
        s += "    count" + K + "++;\n";
        s += "    s = tab" + K + "[1];\n";
        s += "    for (i = 0; i < b; i++) {\n";
        s += "        if (a > i) s += a * i - 2;\n";
        s += "        else s = s / 2 + 1;\n";
        s += "    }\n";
        s += "    while (s > 100) s = s - 100;\n";
        s += "    return s;\n";
        s += "}\n";
        l += "local count" + K + " = 0\n";
        l += "local tab" + K + " = {1, 2, 3, " + K + "}\n";
        l += "local function f" + K + "(a, b)\n";
        l += "    local s\n";
        l += "    local i\n";
        l += "    count" + K + " = count" + K + " + 1\n";
        l += "    s = tab" + K + "[2]\n";
        l += "    for i = 0, b - 1 do\n";
        l += "        if a > i then s = s + a * i - 2\n";
        l += "        else s = s / 2 + 1 end\n";
        l += "    end\n";
        l += "    while s > 100 do s = s - 100 end\n";
        l += "    return s\n";
        l += "end\n";
    }
    s += "x = 0;\n";
    l += "local x = 0\n";
    for (int k = 0; k < n; ++k) {
        const std::string K = std::to_string(k);
        s += "if (x < " + K + ") x = x + f" + K + "(2.5, " + K + ");\n";
        l += "if x < " + K + " then x = x + f" + K + "(2.5, " + K + ") end\n";
    }
    for (char c : s) p.lines += c == '\n' ? 1 : 0;
    return p;
}

/* Programs with at least the given number of script lines in all. */
std::vector<Program> corpus(int lines) {
    std::vector<Program> out;
    int total = 0;
    while (total < lines) {
        out.push_back(make_program(kFunctionsPerProgram));
        total += out.back().lines;
    }
    return out;
}

bool compile_ours(const Program &p) {
    std::string text = p.script;
    prog_data *prog = CompileProgram(&text[0], "....", 0, 0, 0, 0, nullptr);
    const bool ok = prog != nullptr && prog->instructions != nullptr;
    if (!ok && prog != nullptr && prog->error_text != nullptr)
        std::fprintf(stderr, "%s\n", prog->error_text);
    free_prog_data(prog);
    return ok;
}

bool compile_lua(lua_State *L, const Program &p) {
    const bool ok = luaL_loadbuffer(L, p.lua.data(), p.lua.size(), "corpus") == LUA_OK;
    if (!ok) std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
    lua_pop(L, 1);
    return ok;
}

void BM_ScriptCompile(benchmark::State &state) {
    const std::vector<Program> programs = corpus(static_cast<int>(state.range(0)));
    int lines = 0;
    for (const Program &p : programs) lines += p.lines;
    lua_State *L = luaL_newstate();
    bench::Turns t = bench::in_turn(
        state,
        [&] {
            for (const Program &p : programs) compile_ours(p);
        },
        [&] {
            for (const Program &p : programs) compile_lua(L, p);
        });
    lua_close(L);
    bench::count_per_item(state, t, "ns_per_line_script", "ns_per_line_lua", lines);
    state.counters["lines_per_s_script"] = 1e9 / state.counters["ns_per_line_script"];
    state.counters["lines_per_s_lua"] = 1e9 / state.counters["ns_per_line_lua"];
}
BENCHMARK(BM_ScriptCompile)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

/* Every program of the corpus compiles on both sides. */
bool corpus_compiles() {
    lua_State *L = luaL_newstate();
    bool ok = true;
    const std::vector<Program> programs = corpus(5000);
    for (const Program &p : programs) ok = ok && compile_ours(p) && compile_lua(L, p);
    lua_close(L);
    std::printf("corpus: %zu programs of %d lines\n", programs.size(), programs.front().lines);
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    if (!corpus_compiles()) {
        std::fprintf(stderr, "the corpus does not compile: nothing is timed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nratio = script time / Lua time for the same lines (target: <= 2.5)\n");
    benchmark::Shutdown();
    return 0;
}
