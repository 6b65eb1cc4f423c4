/* Fuzz target of the text parsers: command-line scanning, option fields, expression strings and the expression compiler.
 *
 * The input is read as lines: the first line is an option pattern and
 * a wildcard pattern, the rest are command-line words; the whole input is
 * also an expression, an option-field text and a condition to compile. */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_quiet.h"
#include "rux_all.h"

namespace {

void scan_command_line(const std::string &input) {
    std::vector<std::string> lines{"prog"};
    size_t start = 0;
    for (size_t nl; (nl = input.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(input.substr(start, nl - start));
    lines.push_back(input.substr(start));
    std::vector<char *> argv;
    for (std::string &l : lines) argv.push_back(l.data());
    const std::string spec = lines[1];
    alignas(16) char result[RUX_ASCANF_WORDLEN];
    ascanf(static_cast<int>(argv.size()), argv.data(), spec.c_str(), result);
    rux_ascanf_n(static_cast<int>(argv.size()), argv.data(), spec.c_str(), result, 4);
    ascanf(static_cast<int>(argv.size()), nullptr, nullptr, nullptr); // clear without a report

    const std::string &text = lines.size() > 2 ? lines[2] : lines[0];
    rux_strmatch(text.c_str(), spec.c_str());
    rux_strmatch1(text.c_str(), spec.c_str());
}

void walk_option_fields(const char *text) {
    for (const char *p = text; p && *p;) {
        int n = 0;
        float a, b, c, d;
        const char *at = parsefield(p, "xyz%=", &n, &a, &b, &c, &d);
        if (!at || !*at) break;
        p = at + 1;
    }
}

void compile_and_run(const char *text) {
    for (rux_instruc *code : {rux_compile_bool(text), rux_compile_arith(text)}) {
        if (!code) continue;
        float x[RUX_EXPR_NVARS] = {0.0f, 1.0f, -1.0f, 2.5f, 0.0f, 3.0f, -7.0f, 1e30f, -0.0f, 9.0f};
        float *vars[RUX_EXPR_NVARS];
        for (int i = 0; i < RUX_EXPR_NVARS; ++i) vars[i] = &x[i];
        float *stack = rux_create_stack_for(code);
        rux_interprete(code, vars, stack);
        rux_interprete(code, vars, nullptr);
        (void)rux_numvar_of_code(code);
        std::free(stack);
        std::free(code);
    }
}

void small_parsers(const char *text) {
    int nin = 0, nout = 0;
    char **in = nullptr, **out = nullptr;
    if (ParseRuxIOStr(text, &nin, &in, &nout, &out)) {
        for (int i = 0; i < nin; ++i) std::free(in[i]);
        for (int i = 0; i < nout; ++i) std::free(out[i]);
        std::free(in);
        std::free(out);
    }
    char **tokens = nullptr;
    const int n = rux_tokenize_str(text, " ,", ";=", &tokens);
    for (int i = 0; i < n; ++i) std::free(tokens[i]);
    std::free(tokens);
    int w, h, x, y;
    getRectCoord(&w, &h, &x, &y, text);
    float low, high;
    getRange(&low, &high, text, "xyz");
    (void)isIntNum(text);
    (void)isFloatNum(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = ruxfuzz::silence_diagnostics();
    (void)ready;
    const std::string input(reinterpret_cast<const char *>(data), size);
    const char *text = input.c_str(); // up to the first NUL

    float v = 0.0f;
    rux_eval_expr(text, &v);
    char *end = nullptr;
    rux_expr_to_double(text, &end, ":x");
    walk_option_fields(text);
    compile_and_run(text);
    scan_command_line(input);
    small_parsers(text);
    return 0;
}
