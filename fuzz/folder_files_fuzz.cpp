/* Fuzz target of folder lists: the input is read as a circuit's folder
 * section, whose shared objects outside the allowed directories are never
 * opened (none are allowed here: no installation directory, no search
 * path, no circuit file). */
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "circuit_files/circuit_files.h"
#include "folders/folders.h"
#include "fuzz_quiet.h"

namespace {
int discard(FILE *, const char *, va_list) { return 0; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = ruxfuzz::silence_diagnostics();
    (void)ready;
    if (!guIconRoot) {
        rux_set_vfprintf_for_stderr(discard);
        unsetenv("RUX_LD_LIBRARY_PATH");
        unsetenv("LD_LIBRARY_PATH");
        init_rux();
        VyrInitFunctions();
        guIconRoot = void_unit(0, 0, ROOT);
        VyrInitializeCompiledFolders();
    }
    std::string text(reinterpret_cast<const char *>(data), size);
    if (FILE *in = fmemopen(text.data(), text.size() + 1, "r")) {
        VyrAddFoldersFromFile(in, nullptr, "???", 1);
        std::fclose(in);
    }
    return 0;
}
