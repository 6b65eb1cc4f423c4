/* File access for the editor: plain and compressed files along RUXPATH, and writes that replace their target only when complete.
 *
 * A write stream of OpenFile goes to a temporary file beside its target;
 * VyrCloseFile checks every write, the close and the compressor's status,
 * syncs the file and renames it over the target, so a failed write leaves
 * the old file as it was. Compression runs gzip and gunzip as child
 * processes started without a shell, so file names reach them as plain
 * arguments; every child is waited for when its stream is closed. */
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "editor.h"
#include "text_format.h"

namespace {

/* A stream of OpenFile that needs more than fclose. */
struct OpenStream {
    FILE *stream = nullptr;
    pid_t child = -1;   /* gzip or gunzip, -1 for a plain write          */
    int temp_fd = -1;   /* descriptor of the temporary file (writes)     */
    std::string temp;   /* temporary file, empty for reads               */
    std::string target; /* the file it replaces when closed              */
};

std::vector<OpenStream> g_streams;

/* The pipe table: the compressed streams in opening order; at most 255
 * are recorded, later ones are reported and still work. */
FILE *apsPopenedFile[VYR_PIPE_SLOTS];
int iFpCount = 0;

void record_pipe(FILE *stream) {
    if (iFpCount < VYR_PIPE_SLOTS - 1)
        apsPopenedFile[iFpCount++] = stream;
    else
        rux_warning("too many popen'ed files (max %d)\n", VYR_PIPE_SLOTS);
}

void unrecord_pipe(FILE *stream) {
    FILE **end = apsPopenedFile + iFpCount;
    FILE **at = std::find(apsPopenedFile, end, stream);
    if (at == end) return;
    std::copy(at + 1, end, at);
    --iFpCount;
}

std::string formatted(const char *fmt, const std::string &name) {
    char *escaped = VyrEscapePercent(name.c_str());
    std::string out = vyr::printf_text(fmt, escaped);
    std::free(escaped);
    return out;
}

void alert(const char *fmt, const std::string &name) { AlertBox(formatted(fmt, name).c_str()); }

/* The overwrite question of "w" and "wgz": true to go on. */
bool may_overwrite(const std::string &name) {
    const std::string text =
        formatted("  Warning - overwrite existing file  %%n  %s? %%n       ", name);
    /* A batch run never waits: it was asked to write this file. */
    return VyrAskChoice(text.c_str()) != 0;
}

bool readable(const std::string &name) {
    FILE *fp = std::fopen(name.c_str(), "r");
    if (!fp) return false;
    std::fclose(fp);
    return true;
}

/* When this process started: temporary files older than that were left by
 * an interrupted write. */
const timespec g_process_start = [] {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

bool before_start(const timespec &t) {
    return t.tv_sec < g_process_start.tv_sec ||
           (t.tv_sec == g_process_start.tv_sec && t.tv_nsec < g_process_start.tv_nsec);
}

/* Removes the temporary files of target (".<name>.XXXXXX" beside it) that
 * an earlier, interrupted write left behind. */
void remove_leftover_temps(const std::string &dir, const std::string &base) {
    DIR *d = ::opendir(dir.c_str());
    if (!d) return;
    const std::string prefix = "." + base + ".";
    while (const dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string path = dir + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && before_start(st.st_mtim))
            ::unlink(path.c_str());
    }
    ::closedir(d);
}

/* A temporary file in the directory of target, with the target's mode
 * when it exists. A write-protected target is not replaced. */
bool make_temp(const std::string &target, OpenStream &out) {
    const size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
    if (slash == 0) dir = "/";
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && (st.st_mode & 0222) == 0) {
        errno = EACCES;
        return false;
    }
    remove_leftover_temps(dir, base);
    std::string pattern = dir + "/." + base + ".XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) { /* the file stays private: still correct */
    }
    out.temp_fd = fd;
    out.temp = pattern;
    out.target = target;
    return true;
}

void drop_temp(OpenStream &s) {
    if (s.temp_fd >= 0) ::close(s.temp_fd);
    s.temp_fd = -1;
    if (!s.temp.empty()) ::unlink(s.temp.c_str());
}

int finish_stream(FILE *stream, OpenStream &s);

/* Syncs the temporary file and renames it over the target. */
bool commit(OpenStream &s, bool synced = false) {
    bool ok = synced || ::fsync(s.temp_fd) == 0;
    ok = (::close(s.temp_fd) == 0) && ok;
    s.temp_fd = -1;
    if (ok) ok = ::rename(s.temp.c_str(), s.target.c_str()) == 0;
    if (!ok) ::unlink(s.temp.c_str());
    return ok;
}

/* A second name for the file target, in the form of the temporary files
 * beside it (so that one left by a killed process is removed later); empty
 * when target is no regular file or the link cannot be made. */
std::string keep_old(const std::string &target) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string name = (slash == std::string::npos ? std::string() : dir) + "." + base + ".XXXXXX";
        const int fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return {};
        ::close(fd);
        ::unlink(name.c_str());
        if (::link(target.c_str(), name.c_str()) == 0) return name;
        if (errno != EEXIST) return {};
    }
    return {};
}

/* Starts program with the arguments; its standard input or output (the
 * end not given as a descriptor) becomes the returned pipe end. */
pid_t spawn(const char *program, std::vector<std::string> args, int in_fd, int out_fd) {
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program));
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (in_fd >= 0 && in_fd != 0) ::dup2(in_fd, 0);
    if (out_fd >= 0 && out_fd != 1) ::dup2(out_fd, 1);
    ::signal(SIGPIPE, SIG_DFL);
    ::execvp(program, argv.data());
    ::_exit(127);
}

int wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

FILE *open_write(const std::string &target) {
    OpenStream s;
    if (!make_temp(target, s)) return nullptr;
    s.stream = ::fdopen(::fcntl(s.temp_fd, F_DUPFD_CLOEXEC, 0), "w");
    if (!s.stream) {
        drop_temp(s);
        return nullptr;
    }
    g_streams.push_back(s);
    return s.stream;
}

FILE *open_gzip_write(const std::string &target) {
    OpenStream s;
    if (!make_temp(target, s)) return nullptr;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        drop_temp(s);
        return nullptr;
    }
    s.child = spawn("gzip", {"-5", "-c"}, fds[0], s.temp_fd);
    ::close(fds[0]);
    if (s.child < 0) {
        ::close(fds[1]);
        drop_temp(s);
        return nullptr;
    }
    s.stream = ::fdopen(fds[1], "w");
    if (!s.stream) {
        ::close(fds[1]);
        wait_for(s.child);
        drop_temp(s);
        return nullptr;
    }
    g_streams.push_back(s);
    record_pipe(s.stream);
    return s.stream;
}

FILE *open_gunzip_read(const char *file) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return nullptr;
    OpenStream s;
    s.child = spawn("gunzip", {"-cf", file}, -1, fds[1]);
    ::close(fds[1]);
    if (s.child < 0) {
        ::close(fds[0]);
        return nullptr;
    }
    s.stream = ::fdopen(fds[0], "r");
    if (!s.stream) {
        ::close(fds[0]);
        wait_for(s.child);
        return nullptr;
    }
    g_streams.push_back(s);
    record_pipe(s.stream);
    return s.stream;
}

void set_found(char **found, const std::string &name) {
    if (found) *found = rux_strdup(name.c_str());
}

/* Streams opened for writing and never closed through VyrCloseFile: their
 * targets were never replaced. Debug builds name them at exit. */
#ifndef NDEBUG
struct UnclosedCheck {
    ~UnclosedCheck() {
        for (OpenStream &s : g_streams)
            if (!s.temp.empty()) {
                std::fprintf(stderr,
                             "VyrCloseFile: \"%s\" was opened for writing and never "
                             "closed through VyrCloseFile; it was not written\n",
                             s.target.c_str());
                ::unlink(s.temp.c_str());
            }
    }
} g_unclosed_check;
#endif

} // namespace

extern "C" {

char *VyrEscapePercent(const char *text) {
    std::string out;
    for (const char *p = text ? text : ""; *p; ++p) {
        out += *p;
        if (*p == '%') out += '%';
    }
    return rux_strdup(out.c_str());
}

int VyrOpenPipeCount(void) { return iFpCount; }

FILE *VyrOpenReplacing(const char *path) { return path ? open_write(path) : nullptr; }

FILE *VyrFopen(const char *name, char **found, const char *mode) {
    FILE *fp = std::fopen(name, mode);
    if (fp) {
        set_found(found, name);
        return fp;
    }
    std::string path;
    const char *env = std::getenv("RUXPATH");
    bool have = env != nullptr;
    if (env) path = env;
    if (const char *extra = rux_additional_path(); extra && *extra) {
        path += have ? ":" : "";
        path += extra;
        have = true;
    }
    size_t at = 0;
    while (have && at < path.size()) {
        size_t colon = path.find(':', at);
        if (colon == std::string::npos) colon = path.size();
        const std::string candidate = path.substr(at, colon - at) + "/" + name;
        at = colon + 1;
        fp = std::fopen(candidate.c_str(), mode);
        if (fp) {
            set_found(found, candidate);
            return fp;
        }
    }
    return nullptr;
}

char *VyrFileExists(const char *base, const char *const *suffixes) {
    for (const char *const *s = suffixes; s && *s; ++s) {
        const std::string name = std::string(base) + *s;
        if (readable(name)) return rux_strdup(name.c_str());
    }
    return nullptr;
}

char *VyrFileExists1(const char *base, const char *const *suffixes) {
    if (char *found = VyrFileExists(base, suffixes)) return found;
    const char *env = std::getenv("RUXPATH");
    if (!env) return nullptr;
    const std::string path = env;
    size_t at = 0;
    while (at <= path.size()) {
        size_t colon = path.find(':', at);
        if (colon == std::string::npos) colon = path.size();
        const std::string dir = path.substr(at, colon - at);
        for (const char *const *s = suffixes; s && *s; ++s) {
            const std::string name = dir + "/" + base + *s;
            if (readable(name)) return rux_strdup(name.c_str());
        }
        at = colon + 1;
    }
    return nullptr;
}

const char *VyrHasSuffixFromList(const char *name, const char *const *suffixes) {
    const size_t n = std::strlen(name);
    for (const char *const *s = suffixes; s && *s; ++s) {
        const size_t k = std::strlen(*s);
        if (k <= n && std::strcmp(name + n - k, *s) == 0) return *s;
    }
    return nullptr;
}

FILE *OpenFile(const char *name, char **found, const char *mode) {
    if (found) *found = nullptr;
    const std::string m = mode ? mode : "";
    static const char *const kModes[] = {"r", "R", "w", "W", "rgz", "Rgz", "wgz", "Wgz"};
    if (std::none_of(std::begin(kModes), std::end(kModes), [&](const char *k) { return m == k; })) {
        std::fprintf(stderr, "Open File: illegal mode '%s'\n", m.c_str());
        return nullptr;
    }
    char buffer[VYR_NAME_MAX];
    if (!VyrExpandName(buffer, name)) return nullptr;
    const std::string e = buffer;
    if (m == "w" || m == "W") {
        if (m == "w" && readable(e) && !may_overwrite(e)) return nullptr;
        FILE *fp = open_write(e);
        if (!fp) {
            alert("  Error - unable to create (or write) %%n  file \"%s\" %%n       ", e);
            return nullptr;
        }
        set_found(found, e);
        return fp;
    }
    if (m == "r" || m == "R") {
        FILE *fp = VyrFopen(e.c_str(), found, "r");
        if (!fp && m == "r") alert("  Error - unable to read file  %%n  %s %%n       ", e);
        return fp;
    }
    if (m == "rgz" || m == "Rgz") {
        static const char *const kCompressed[] = {".gz", ".Z", nullptr};
        static const char *const kItself[] = {"", nullptr};
        const char *const *list = kCompressed;
        if (VyrHasSuffixFromList(e.c_str(), kCompressed)) {
            list = kItself;
        } else if (FILE *fp = VyrFopen(e.c_str(), found, "r")) {
            return fp;
        }
        char *file = VyrFileExists1(e.c_str(), list);
        if (!file) {
            if (m == "rgz")
                alert("  Error - unable to read file  %%n  %s or compressed version %%n       ", e);
            return nullptr;
        }
        FILE *fp = open_gunzip_read(file);
        if (fp && found)
            *found = file;
        else
            std::free(file);
        return fp;
    }
    /* "wgz" and "Wgz" */
    const std::string gz = e + ".gz";
    if (gz.size() >= VYR_NAME_MAX) {
        rux_error("file name \"%s\" is too long\n", gz.c_str());
        return nullptr;
    }
    if (m == "wgz" && readable(gz) && !may_overwrite(gz)) return nullptr;
    FILE *fp = open_gzip_write(gz);
    if (!fp) {
        alert("  Error - unable to create (or write) %%n  file \"%s\" %%n       ", gz);
        return nullptr;
    }
    set_found(found, gz);
    return fp;
}

} // extern "C"

namespace {

/* Closes a stream of OpenFile with every check; a complete write is
 * synced but left in its temporary file (in s) for the caller to commit.
 * Non-zero when the write failed, its temporary file removed. */
int finish_stream(FILE *stream, OpenStream &s) {
    if (!stream) return -1;
    auto it = std::find_if(g_streams.begin(), g_streams.end(),
                           [&](const OpenStream &o) { return o.stream == stream; });
    if (it == g_streams.end()) {
        std::fclose(stream);
        return 0;
    }
    s = *it;
    g_streams.erase(it);
    const bool writing = !s.temp.empty();
    bool ok = !writing || (std::fflush(stream) == 0 && !std::ferror(stream));
    if (s.child >= 0) unrecord_pipe(stream); /* the table holds its address */
    ok = (std::fclose(stream) == 0) && ok;
    int status = 0;
    if (s.child >= 0) status = wait_for(s.child);
    if (!writing) return status;
    if (ok && ::fsync(s.temp_fd) != 0) ok = false;
    if (!ok || status != 0) {
        drop_temp(s);
        s.temp.clear();
        return status != 0 ? status : -1;
    }
    return 0;
}

} // namespace

extern "C" {

void VyrDiscardFile(FILE *stream) {
    if (!stream) return;
    auto it = std::find_if(g_streams.begin(), g_streams.end(),
                           [&](const OpenStream &s) { return s.stream == stream; });
    if (it == g_streams.end()) {
        std::fclose(stream);
        return;
    }
    OpenStream s = *it;
    g_streams.erase(it);
    if (s.child >= 0) unrecord_pipe(stream);
    std::fclose(stream);
    if (s.child >= 0) wait_for(s.child);
    drop_temp(s);
}

int VyrCloseFile(FILE *stream, const char *mode) {
    (void)mode; /* the stream itself tells how it was opened */
    OpenStream s;
    const int status = finish_stream(stream, s);
    if (status != 0 || s.temp.empty()) return status;
    return commit(s, true) ? 0 : -1;
}

const char *VyrNewPairStamp(void) {
    static char stamp[96];
    static unsigned counter = 0;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::snprintf(stamp, sizeof stamp, "## pair %lld.%09ld %d %u", static_cast<long long>(now.tv_sec),
                  static_cast<long>(now.tv_nsec), static_cast<int>(::getpid()), ++counter);
    return stamp;
}

int VyrPairStampOf(const char *path, char *buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    FILE *fp = path ? std::fopen(path, "r") : nullptr;
    if (!fp) return 0;
    /* the stamp is the line after the last end-of-file marker, near the end */
    std::fseek(fp, 0, SEEK_END);
    const long end = std::ftell(fp);
    const long from = end > 512 ? end - 512 : 0;
    std::fseek(fp, from, SEEK_SET);
    std::string tail(static_cast<size_t>(end - from), '\0');
    tail.resize(std::fread(tail.data(), 1, tail.size(), fp));
    std::fclose(fp);
    const std::string marker = std::string(VYR_END_OF_FILE) + "\n";
    const size_t at = tail.rfind(marker);
    if (at == std::string::npos) return 1;
    std::string stamp = tail.substr(at + marker.size());
    while (!stamp.empty() && (stamp.back() == '\n' || stamp.back() == ' ')) stamp.pop_back();
    if (stamp.compare(0, 8, "## pair ") != 0) return 1;
    std::snprintf(buffer, size, "%s", stamp.c_str());
    return 1;
}

int VyrClosePair(FILE *data, FILE *circuit, int *circuit_failed) {
    int ignored = 0;
    if (!circuit_failed) circuit_failed = &ignored;
    *circuit_failed = 0;
    OpenStream d, c;
    const int data_status = finish_stream(data, d);
    const int circuit_status = finish_stream(circuit, c);
    if (data_status != 0 || circuit_status != 0) {
        if (data_status == 0) drop_temp(d);
        if (circuit_status == 0) drop_temp(c);
        *circuit_failed = data_status == 0;
        return data_status != 0 ? data_status : circuit_status;
    }
    /* both complete: the data first, then the circuit that names them; the
     * old data stay reachable under a second name until the circuit is in
     * place, so that a circuit that cannot replace its file gets them back */
    const std::string kept = d.temp.empty() || c.temp.empty() ? std::string() : keep_old(d.target);
    const bool had_data = ::access(d.target.c_str(), F_OK) == 0;
    if (!d.temp.empty() && !commit(d, true)) {
        if (!kept.empty()) ::unlink(kept.c_str());
        drop_temp(c);
        return -1;
    }
    if (c.temp.empty() || commit(c, true)) {
        if (!kept.empty()) ::unlink(kept.c_str());
        return 0;
    }
    if (!kept.empty())
        ::rename(kept.c_str(), d.target.c_str());
    else if (!had_data)
        ::unlink(d.target.c_str());
    *circuit_failed = 1;
    return -1;
}

} // extern "C"
