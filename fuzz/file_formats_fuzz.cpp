/* Fuzz target of the file package's formatted input and output: script formats rebuilt directive by directive before the C library sees them.
 *
 * The input up to its first newline is the format; the rest is the text
 * that the scanners read, from a text cursor and from a stream. Values and
 * targets are small on purpose, so that a rebuilt width that overruns a
 * target shows under the address sanitizer. */
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_quiet.h"
#include "progexec/file_package_internal.h"

namespace {
int discard(FILE *, const char *, va_list) { return 0; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = ruxfuzz::silence_diagnostics();
    static FILE *sink = std::fopen("/dev/null", "w");
    /* the library's own printing is dropped; libFuzzer keeps stderr */
    static const RuxVFPrintfFn previous = rux_set_vfprintf_for_stderr(discard);
    (void)ready, (void)previous;
    const std::string input(reinterpret_cast<const char *>(data), size);
    const size_t cut = input.find('\n');
    const std::string format = input.substr(0, cut).c_str();
    const std::string text = cut == std::string::npos ? "" : input.substr(cut + 1).c_str();

    const float number = 3.5f, word[3] = {'a', 'b', 0};
    const filepkg::OutValue values[] = {{&number, 0}, {word, 3}, {&number, 0}};
    if (sink) filepkg::print_values(sink, format.c_str(), values, 3);
    if (sink && filepkg::one_float_directive(format.c_str()))
        filepkg::print_one_double(sink, format.c_str(), 1.25);

    float a[1], b[2], c[4];
    const filepkg::ScanTarget targets[] = {{a, 1}, {b, 2}, {c, 4}, {nullptr, 0}};
    filepkg::ScanSource cursor{nullptr, text.c_str()};
    filepkg::scan_values(&cursor, format.c_str(), targets, 4);
    std::string copy = text;
    if (FILE *s = fmemopen(copy.data(), copy.size() + 1, "r")) {
        filepkg::ScanSource stream{s, nullptr};
        filepkg::scan_values(&stream, format.c_str(), targets, 4);
        std::fclose(s);
    }
    return 0;
}
