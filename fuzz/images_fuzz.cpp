/* Fuzz target of the image and scan readers: PNM headers and samples, scan texts and formats, PostScript options.
 *
 * The first four bytes choose the target size and offset of the PNM
 * readers; the whole input is the PNM file, the text that fixed scan
 * formats read, a scan format to analyse and expand, and the option text of
 * a PostScript prologue. */
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_quiet.h"
#include "rux_all.h"

namespace {

int scan(const char *text, int *position, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    const int r =
        position ? rux_vsscanf1(text, position, format, ap) : rux_vsscanf(text, format, ap);
    va_end(ap);
    return r;
}

void read_pnm(const std::string &input) {
    if (input.size() < 4) return;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(input[i]); };
    const int w = byte(0) % 9, h = byte(1) % 9;
    const int ox = static_cast<signed char>(byte(2)) % 12,
              oy = static_cast<signed char>(byte(3)) % 12;
    float f[3][64];
    unsigned char b[3][64];
    FILE *s = fmemopen(const_cast<char *>(input.data()), input.size(), "r");
    if (!s) return;
    rux_read_pnm_file(s, w, h, ox, oy, f[0], nullptr, nullptr);
    std::rewind(s);
    rux_read_pnm_file8(s, w, h, ox, oy, b[0], b[1], b[2]);
    std::fclose(s);
}

void scan_text(const char *text) {
    int i = 0, n = 0, position = 0;
    short sh = 0;
    double d = 0;
    float v[5], a = 0, c = 0;
    char word[32], set[32];
    scan(text, nullptr, "%d%5V%#%hd%lf%31s%31[a-z]%n%2v", &i, v, &sh, &d, word, set, &n, &a, &c);
    while (scan(text, &position, "%*31s %3v", &a, &c, v) > 0) {
    }
}

void formats(const char *text) {
    char *rewritten = nullptr, *pins = nullptr;
    if (analyze_scanf_fmt(80, text, &rewritten, &pins) >= 0) {
        std::free(rewritten);
        std::free(pins);
    }
    std::free(expand_scan_fmt_str(text));
    int count = 0, a = 0, x = 0, y = 0;
    const std::string geometry = std::string(":") + text;
    parse3args(geometry.c_str(), &count, &a, &x, &y);
    std::free(rux_escape_charset(text, "()\\", '\\'));
}

void postscript(const char *text) {
    static FILE *sink = std::fopen("/dev/null", "w");
    if (!sink) return;
    rux_ps_init(sink, 0, 0, 10, 10, 1, 1, text);
    rux_ps_linewidth(sink, 2);
    rux_ps_cmov2(sink, 1, 1);
    rux_ps_charstr(sink, text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = ruxfuzz::silence_diagnostics();
    (void)ready;
    const std::string input(reinterpret_cast<const char *>(data), size);
    const char *text = input.c_str(); // up to the first NUL
    read_pnm(input);
    scan_text(text);
    formats(text);
    postscript(text);
    return 0;
}
