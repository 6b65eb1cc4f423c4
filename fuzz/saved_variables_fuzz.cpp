/* Fuzz target: arbitrary bytes read as the saved variables of a scripted unit with float, int, byte
 * and char arrays, a pointer, and a function static. */
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_quiet.h"
#include "rux_all.h"

namespace {

[[maybe_unused]] const bool kQuiet = [] {
    ruxfuzz::silence_diagnostics();
    init_rux();
    return true;
}();

} // namespace

/* Each input gets a unit of its own, removed afterwards, so that what one
 * input loaded cannot hide a fault of the next. */
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FILE *fp = size > 0 ? fmemopen(const_cast<uint8_t *>(data), size, "r") : nullptr;
    if (fp == nullptr) return 0;
    std::string source =
        "static float a[3]; static int b[4]; static byte c[5]; static char t[8]; static float *p;\n"
        "static char *q; static int *r;\n"
        "float f(float x) { static float s[2]; s[0] = x; return s[1]; }\nEXEC: a[0] = f(1);";
    unitptr u = prog_unit(0, 0, 0, 0, "....", &source[0], ROOT);
    if (prog_data *prog = rux_get_prog_data(u)) prog_load_variables(fp, prog);
    fclose(fp);
    if (u != nullptr) remove_unit(u);
    return 0;
}
