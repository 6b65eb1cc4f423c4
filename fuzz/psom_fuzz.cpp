/* Fuzz target: arbitrary text as a map's control string, definition
 * string, description block (both forms), training data and image-map
 * definition. The first byte chooses the reader. Inputs that name files
 * (trace, description and training files) or hold long numbers (huge maps)
 * are passed over: they would write files or take the memory of a real map. */
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_quiet.h"
#include "rux_all.h"

namespace {

bool usable(const std::string &text) {
    for (const char *file_option : {"-set", "-save", "-load"})
        if (text.find(file_option) != std::string::npos) return false;
    int digits = 0;
    for (char c : text) {
        digits = c >= '0' && c <= '9' ? digits + 1 : 0;
        if (digits > 3) return false;
    }
    return true;
}

unitptr fresh_map() {
    int knots[] = {3, 4};
    unitptr u = psom2(3, 2, knots, nullptr, nullptr, nullptr, ROOT);
    ctrl_unit(INIT, u);
    for (int n = 0; n < 12; ++n) {
        for (int k = 0; k < 3; ++k)
            *static_cast<float *>(u->inp[0]->p[k]->adr) = static_cast<float>((n * 7 + k) % 5);
        adapt_unit(u);
    }
    return u;
}

void remove_all() {
    for (unitptr u = ROOT->first; u != nullptr;) {
        unitptr next = u->succ;
        remove_unit(u);
        u = next;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = ruxfuzz::silence_diagnostics() && (init_rux(), true);
    (void)ready;
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    if (!usable(text)) return 0;
    rux_set_verbose(0);
    int status = 0;
    switch (data[0] % 5) {
        case 0: {
            unitptr u = fresh_map();
            tCtrlPsom2(u, text.c_str());
            exec_unit(u);
            break;
        }
        case 1:
            /* Large maps are valid; their searches only take long. */
            if (unitptr u = uPsomFromStr(0, text.c_str(), &status, ROOT))
                if (iKnotTotNumGetCurrPsom() <= 4096) exec_unit(u);
            break;
        case 2:
        case 3: {
            FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
            if (fp == nullptr) break;
            int n = 0;
            float *values = nullptr;
            char comments[100];
            uPsomFromBlock(fp, data[0] % 5 == 2 ? -1 : 0, &n, &values, comments, sizeof comments,
                           &status, ROOT);
            free(values);
            fclose(fp);
            break;
        }
        case 4: {
            unitptr u = fresh_map();
            if (unitptr image = image_psom(text.c_str(), u, ROOT)) exec_unit(image);
            FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
            if (fp != nullptr) {
                setCurrPsom(u);
                psomLoadData(fp);
                fclose(fp);
            }
            break;
        }
    }
    remove_all();
    return 0;
}
