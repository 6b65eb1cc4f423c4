/* Fuzz target of the user's syntax-colour file reader: the input is the file. */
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

/* One file in the temporary directory, rewritten for each input. */
const std::string &scratch_path() {
    static const std::string path = [] {
        std::string pattern = "/tmp/rux_syntax_fuzz.XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd >= 0) close(fd);
        return pattern;
    }();
    return path;
}

int discard(FILE *, const char *, va_list) { return 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    (void)quiet;
    rux_set_vfprintf_for_stderr(discard);
    FILE *f = std::fopen(scratch_path().c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    rux_read_syntaxfile(scratch_path().c_str());
    return 0;
}
