/* Fuzz target: arbitrary bytes loaded as unit data sections into a small
 * tree of units with scalar, text and vector inputs, a named vector and a
 * window-position record. */
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_quiet.h"
#include "rux_all.h"

namespace {

int load_som(FILE *fp, unitptr u) {
    if (ivread(fp, FFMT, u) < 0 || fvget(fp, FFMT, u) < 0) return -1;
    long x = 0, y = 0, w = 0, h = 0;
    int open = 0;
    free(rux_read_posinfo(fp, &x, &y, &w, &h, &open));
    return 0;
}

unitptr named(unitptr u, const char *name) {
    name_unit(u, name);
    return u;
}

unitptr tree() {
    static unitptr net = nullptr;
    if (net != nullptr) return net;
    ruxfuzz::silence_diagnostics();
    init_rux();
    net = named(void_unit3(0, nullptr, 0, nullptr, ROOT), "net");
    const char *a_in[] = {"s2t20", "f3"};
    const char *a_out[] = {"f3"};
    named(primitive_unit3(2, a_in, 1, a_out, net), "layer_a");
    const char *som_in[] = {"s1"};
    unitptr som = named(primitive_unit3(1, som_in, 0, nullptr, net), "som");
    float *weights = static_cast<float *>(calloc(8, sizeof(float)));
    v_put(som, sizeof weights, &weights);
    som->vq->own = -8;
    som->load = load_som;
    const char *b_in[] = {"s1"};
    const char *b_out[] = {"s3"};
    named(primitive_unit3(1, b_in, 1, b_out, net), "layer_b");
    return net;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    unitptr net = tree();
    /* Start each input without a pending section from the last one. */
    char blank[] = " ";
    FILE *empty = fmemopen(blank, 1, "r");
    rux_skip_data_section(empty, ROOT);
    FILE *fp = size > 0 ? fmemopen(const_cast<uint8_t *>(data), size, "r") : nullptr;
    if (fp != nullptr) {
        load_unit(fp, net);
        fclose(fp);
    }
    fclose(empty);
    return 0;
}
