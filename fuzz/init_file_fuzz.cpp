/* Fuzz target of the editor's init file: the input is the file named by
 * "-@", read up to END and scanned as the options are at start. */
#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_quiet.h"
#include "program/options.h"

namespace {
int discard(FILE *, const char *, va_list) { return 0; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = ruxfuzz::silence_diagnostics();
    static const RuxVFPrintfFn previous = rux_set_vfprintf_for_stderr(discard);
    /* an anonymous in-memory file, named by its descriptor */
    static const int fd = memfd_create("vyr_init_fuzz", 0);
    (void)ready, (void)previous;
    if (fd < 0 || ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) return 0;
    if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) return 0;
    std::string program = "vyr", init = "-@/proc/self/fd/" + std::to_string(fd);
    std::vector<char *> argv{program.data(), init.data(), nullptr};
    vyr::Options opts;
    vyr::WordList words;
    if (!vyr::read_init_file(2, argv.data(), opts, words)) return 0;
    vyr::scan_options(2, argv.data(), words, opts);
    return 0;
}
