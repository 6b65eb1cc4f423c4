/* Fuzz target of syntax colouring: the input is read as the user's colour file, then each of its lines is coloured in every syntax. */
#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_quiet.h"
#include "rux_all.h"

namespace {

const bool quiet = ruxfuzz::silence_diagnostics();

/* An anonymous in-memory file, rewritten for each input and opened by
 * its descriptor's path: nothing is left behind when the process ends. */
const std::string &scratch_path() {
    static const std::string path = [] {
        const int fd = memfd_create("rux_syntax_fuzz", 0);
        return fd < 0 ? std::string() : "/proc/self/fd/" + std::to_string(fd);
    }();
    return path;
}

int discard(FILE *, const char *, va_list) { return 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    (void)quiet;
    rux_set_vfprintf_for_stderr(discard);
    if (scratch_path().empty()) return 0;
    FILE *f = std::fopen(scratch_path().c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    rux_read_syntaxfile(scratch_path().c_str());

    /* coloured runs go to a stream that drops them, not to a window */
    static FILE *sink = std::fopen("/dev/null", "w");
    if (sink == nullptr) return 0;
    rux_set_html_hook(sink);
    const std::string text(reinterpret_cast<const char *>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        for (rux_syntaxdef *syntax : gapsSyntaxDef)
            rux_syntax_colored_charstr(line.c_str(), 0, syntax);
        rux_minimal_syntax_colored_charstr(line.c_str());
        start = end + 1;
    }
    rux_set_html_hook(nullptr);
    return 0;
}
