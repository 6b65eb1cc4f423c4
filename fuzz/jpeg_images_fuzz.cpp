/* Fuzz target of the JPEG image reader: the input is the file that
 * read_image opens, read in each colour space, then peeked at. */
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_quiet.h"

extern "C" unsigned char *_2_read_image(int *dims, void **args);
extern "C" void __peek_image(int *dims, void **args);

namespace {

/* One file in a directory of its own, removed when the process ends. */
const std::string &scratch_file() {
    static const std::string path = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "rux_jpeg_fuzz.XXXXXX").string();
        if (!mkdtemp(dir.data())) return std::string();
        static std::string removed;
        removed = dir;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removed, ignored);
        });
        return dir + "/in.jpg";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = ruxfuzz::silence_diagnostics();
    (void)ready;
    const std::string &file = scratch_file();
    if (file.empty()) return 0;
    if (FILE *f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    char name[256];
    std::snprintf(name, sizeof name, "%s", file.c_str());
    for (int colorspace = 0; colorspace <= 2; ++colorspace) {
        int dims[3] = {0, static_cast<int>(sizeof name), 1};
        void *args[2] = {name, &colorspace};
        unsigned char *pixels = _2_read_image(dims + 1, args);
        std::free(pixels);
    }
    int w[1] = {0}, h[1] = {0};
    int dims[3] = {static_cast<int>(sizeof name), 1, 1};
    void *args[3] = {name, w, h};
    __peek_image(dims, args);
    return 0;
}
