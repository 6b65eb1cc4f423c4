/* File routines of the data-picture kit: streams under remembered names, opening files or making directories, path splitting, trailing digits and numbered picture series.
 *
 * A directory is made by running mkdir with the path as its one argument
 * after "--", never through a shell, so no character of the path can
 * change what runs. Path pieces go into caller buffers of PATH_MAX bytes;
 * a longer path is refused instead of written past them. */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "dap_internal.h"

extern char **environ;

namespace {

constexpr size_t kNameMax = 199; /* characters of a remembered name */

struct NamedStream {
    FILE *stream;
    char name[kNameMax + 1];
};

/* The name registry, newest first. */
std::list<NamedStream> gFileFpList;
std::mutex gFileFpMutex;

FILE *standard_stream(const char *name, const char *mode) {
    if (std::strcmp(name, "stdin") == 0 && std::strcmp(mode, "r") == 0) return stdin;
    if (std::strcmp(mode, "w") != 0) return nullptr;
    if (std::strcmp(name, "stdout") == 0) return stdout;
    if (std::strcmp(name, "stderr") == 0) return stderr;
    return nullptr;
}

bool run_mkdir(const char *path) {
    char *argv[] = {const_cast<char *>("mkdir"), const_cast<char *>("--"), const_cast<char *>(path),
                    nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "mkdir", nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void copy_piece(char *out, const std::string &piece) {
    if (out) std::memcpy(out, piece.c_str(), piece.size() + 1);
}

} // namespace

extern "C" {

FILE *FOPEN(const char *name, const char *mode) {
    if (!name || !mode) {
        rux_error("Error: cannot access file %s!\n", name ? name : "(null)");
        return nullptr;
    }
    FILE *stream = standard_stream(name, mode);
    if (!stream) stream = std::fopen(name, mode);
    if (!stream) {
        rux_error("Error: cannot access file %s!\n", name);
        return nullptr;
    }
    NamedStream entry{stream, {}};
    std::snprintf(entry.name, sizeof entry.name, "%s", name);
    std::lock_guard<std::mutex> lock(gFileFpMutex);
    gFileFpList.push_front(entry);
    return stream;
}

int FCLOSE(FILE *stream) {
    if (!stream) return EOF;
    {
        std::lock_guard<std::mutex> lock(gFileFpMutex);
        for (auto it = gFileFpList.begin(); it != gFileFpList.end(); ++it)
            if (it->stream == stream) {
                gFileFpList.erase(it);
                break;
            }
    }
    return std::fclose(stream);
}

const char *FileNameOf(FILE *stream) {
    std::lock_guard<std::mutex> lock(gFileFpMutex);
    for (const NamedStream &e : gFileFpList)
        if (e.stream == stream) return e.name;
    return nullptr;
}

FILE *FOPENDIR(const char *path, const char *mode) {
    if (!path || !mode) {
        rux_error("Error: unable to access file %s!\n", path ? path : "(null)");
        return nullptr;
    }
    if (std::strcmp(mode, "d") == 0) {
        if (FILE *existing = std::fopen(path, "r")) {
            std::fclose(existing);
            return DAP_PATH_EXISTS;
        }
        if (!run_mkdir(path)) rux_error("Error: failed to create directory %s!\n", path);
        return nullptr;
    }
    FILE *stream = std::fopen(path, mode);
    if (!stream) rux_error("Error: unable to access file %s!\n", path);
    return stream;
}

int ParseArg(const char *path, char *dir, char *base, char *ext) {
    if (!path || !*path || std::strlen(path) >= PATH_MAX) return 0;
    const std::string p = path;
    const size_t slash = p.rfind('/');
    size_t dot = p.rfind('.');
    /* A '.' inside a directory name is no suffix. */
    if (dot != std::string::npos && slash != std::string::npos && dot < slash)
        dot = std::string::npos;
    if (slash != std::string::npos)
        copy_piece(dir, p.substr(0, slash));
    else
        copy_piece(dir, dot != std::string::npos ? p.substr(0, dot) : p);
    if (dot != std::string::npos) {
        const size_t from = slash == std::string::npos ? 0 : slash + 1;
        copy_piece(base, p.substr(from, dot - from));
        copy_piece(ext, p.substr(dot + 1));
    } else {
        copy_piece(ext, "");
    }
    return 1;
}

char *RmEndDigits(char *s) {
    if (!s) return nullptr;
    const std::string text = s;
    s[text.size() - rux::dap::end_digits(text)] = '\0';
    return s;
}

char *GetEndDigits(char *s) {
    if (!s) return nullptr;
    const std::string text = s;
    return s + text.size() - rux::dap::end_digits(text);
}

int ReadDapByName(int n, const char *name, Dap_t *d) {
    if (!name) return 0;
    std::vector<char> dir(PATH_MAX), base(PATH_MAX), ext(PATH_MAX);
    /* Without a suffix the base name is the path's last part. */
    const char *slash = std::strrchr(name, '/');
    std::snprintf(base.data(), base.size(), "%s", slash ? slash + 1 : name);
    if (!ParseArg(name, dir.data(), base.data(), ext.data())) {
        rux_error("Error: cannot access file: %s\n", name);
        return 0;
    }
    std::string path = dir.data();
    if (!path.empty()) path += '/';
    path += std::string(base.data()) + std::to_string(n);
    if (ext[0]) path += std::string(".") + ext.data();
    FILE *fp = std::fopen(path.c_str(), "r");
    if (!fp) {
        rux_error("Error: cannot access file: %s\n", path.c_str());
        return 0;
    }
    const int code = iReadDap(fp, d);
    std::fclose(fp);
    return code;
}

} // extern "C"
