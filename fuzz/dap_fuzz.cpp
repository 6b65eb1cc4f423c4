/* Fuzz target of the data-picture readers: headers with comment lines, pictures, vectors, texts and headers, and writing back what was read.
 *
 * The whole input is read as a data-picture stream, record after record,
 * and every record read is written again with all option letters, so the
 * writers see whatever shapes the readers can build. */
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_quiet.h"
#include "rux_all.h"

namespace {

void write_back(Dap_t *d) {
    static FILE *sink = std::fopen("/dev/null", "w");
    if (!sink) return;
    FWriteDap(sink, d, "MP/?!$<FT#xyzD");
    float *r = nullptr;
    int w = 0, h = 0;
    if (RefPic(d, &w, &h, &r, nullptr, nullptr, nullptr) && w * h <= 4096) FWriteDap(sink, d, "e");
    Dap_t *mono = MakeMono(d);
    FreeDap(mono);
    Dap_t *copy = NewDap(d);
    StripComments(copy);
    FreeDap(copy);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = ruxfuzz::silence_diagnostics();
    (void)ready;
    const std::string input(reinterpret_cast<const char *>(data), size);
    FILE *fp = fmemopen(const_cast<char *>(input.data()), input.size(), "r");
    if (!fp) return 0;
    for (int k = 0; k < 4; ++k) {
        Dap_t *d = psAppendListEl(nullptr, 0, 0);
        const int code = iReadDap(fp, d);
        if (code != 0) write_back(d);
        FreeDap(d);
        if (code == 0) break;
    }
    std::rewind(fp);
    char comment[DAP_COMMENT_LEN], tag[3];
    int w = 0, h = 0, max = 0;
    if (isPic(iReadPxmHeader(fp, comment, &w, &h, tag, &max)) && w <= 64 && h <= 64) {
        float r[64 * 64], g[64 * 64];
        iReadPxmData(fp, tag[1] == '6' ? "ppm" : "pgm", w, h, 1, -1, w, h, r, g, g);
    }
    std::fclose(fp);
    return 0;
}
