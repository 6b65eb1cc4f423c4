/* Opening files by name: the search along RUXPATH and the additional path
 * for reading, the compressed variants, and writing plain or through gzip.
 *
 * A candidate path longer than the search-path limit is skipped, never cut,
 * so that a cut name cannot open some other file. */
#include "rux_kernel.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data_reader.h"
#include "file_paths.h"

namespace {

std::optional<std::string> &additional_path() {
    static std::optional<std::string> list;
    return list;
}

/* The directories searched after the working directory: RUXPATH, then the
 * additional path. */
std::vector<std::string> search_directories() {
    std::string list;
    if (const char *env = std::getenv("RUXPATH")) list = env;
    if (additional_path()) {
        if (!list.empty()) list += ':';
        list += *additional_path();
    }
    return rux::split_list(list);
}

/* A directory opens for reading too, but is never the file asked for. */
bool is_directory(FILE *stream) {
    struct stat st;
    return fstat(fileno(stream), &st) == 0 && S_ISDIR(st.st_mode);
}

FILE *open_for_reading(const std::string &name, int *pipe_flag, bool compressed_too) {
    static const char *const plain_only[] = {""};
    static const char *const with_compressed[] = {"", ".gz", ".Z"};
    const auto &suffixes = compressed_too ? std::span<const char *const>(with_compressed)
                                          : std::span<const char *const>(plain_only);
    std::vector<std::string> prefixes{""};
    for (const std::string &dir : search_directories()) prefixes.push_back(dir + "/");

    for (const std::string &prefix : prefixes) {
        for (const char *suffix : suffixes) {
            const std::string path = prefix + name + suffix;
            if (path.size() >= RUX_SEARCHPATH_MAX) continue;
            FILE *stream = std::fopen(path.c_str(), "r");
            if (!stream) continue;
            if (is_directory(stream)) {
                std::fclose(stream);
                continue;
            }
            if (compressed_too && (strreq(path.c_str(), ".gz") || strreq(path.c_str(), ".Z"))) {
                std::fclose(stream);
                stream = rux::gzip_read_pipe(path);
                if (stream && pipe_flag) *pipe_flag = 1;
                return stream;
            }
            if (pipe_flag) *pipe_flag = 0;
            return stream;
        }
    }
    rux_warning("%S: Cannot open file \"%s\" (*.gz and *.Z also tried).\n", "rux_fopen",
                name.c_str());
    return nullptr;
}

FILE *open_for_writing(const std::string &name, char letter, int *pipe_flag) {
    if (pipe_flag && *pipe_flag == 1) {
        if (letter == 'w' || letter == 'a')
            return rux::gzip_write_pipe(name + ".gz", letter == 'a');
        rux_warning("%S: Cannot open file \"%s\".\n", "rux_fopen", (name + ".gz").c_str());
        return nullptr;
    }
    if (pipe_flag) *pipe_flag = 0;
    const char mode[2] = {letter, '\0'};
    FILE *stream = std::fopen(name.c_str(), mode);
    if (!stream) rux_warning("%S: Cannot open file \"%s\".\n", "rux_fopen", name.c_str());
    return stream;
}

FILE *open_file(const char *name, const char *mode, int *pipe_flag, bool compressed_too) {
    const std::optional<std::string> expanded = rux::expand_file_name(name);
    if (!expanded) return nullptr;
    const char letter =
        static_cast<char>(std::tolower(static_cast<unsigned char>(mode ? mode[0] : '\0')));
    if (letter == 'r') return open_for_reading(*expanded, pipe_flag, compressed_too);
    return open_for_writing(*expanded, letter, pipe_flag);
}

} // namespace

extern "C" {

void rux_set_additional_path(const char *list) {
    if (list)
        additional_path() = list;
    else
        additional_path().reset();
}

const char *rux_additional_path(void) {
    return additional_path() ? additional_path()->c_str() : nullptr;
}

FILE *rux_fopen(const char *name, const char *mode) {
    return open_file(name, mode, nullptr, false);
}

int rux_fclose(FILE *stream) {
    rux::forget_stream(stream);
    return rux::close_stream(stream);
}

FILE *rux_fopen1(const char *name, const char *mode, int *pipe_flag) {
    return open_file(name, mode, pipe_flag, true);
}

/* Whether the stream has a gzip child is known from the stream itself, so a
 * wrong flag can neither leave a child unwaited nor wait for a stranger. */
int rux_fclose1(FILE *stream, int pipe_flag) {
    (void)pipe_flag;
    rux::forget_stream(stream);
    rux::close_stream(stream);
    return 0;
}

} // extern "C"
