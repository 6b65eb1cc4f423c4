/* Fuzz target: arbitrary bytes loaded as the saved contents of two variables, one with fixed and a
 * growing dimension read as text, one with five growing dimensions read as binary. */
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "fuzz_quiet.h"
#include "rux_all.h"

namespace {

struct Variables {
    unitptr text = nullptr;
    unitptr binary = nullptr;
};

Variables &variables() {
    static Variables v;
    if (v.text != nullptr) return v;
    ruxfuzz::silence_diagnostics();
    init_rux();
    const char *types[] = {"s1", "i2c1t8"};
    const int dims_text[] = {2, 0};
    const int dims_binary[] = {0, 0, 0, 0, 0};
    v.text = var_def("v %S", 2, dims_text, 2, types, ROOT);
    v.binary = var_def("w %B", 5, dims_binary, 2, types, ROOT);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Variables &v = variables();
    for (unitptr u : {v.text, v.binary}) {
        FILE *fp = size > 0 ? fmemopen(const_cast<uint8_t *>(data), size, "r") : nullptr;
        if (fp == nullptr) continue;
        load_var_def(fp, u);
        fclose(fp);
    }
    return 0;
}
