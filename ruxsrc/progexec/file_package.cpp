/* The built-in package "file": C-style files of scripted units by integer id, named FIFOs read with time-outs, and the package's call entries for formatted input and output.
 *
 * One process-wide table holds the open files and FIFOs, newest entry first;
 * ids come from one counter that starts at 4 and only grows (1, 2, 3 are the
 * standard streams and never in the table). A freed entry is reused by the
 * next open. Each entry remembers the scripted unit that opened it, so that
 * the unit's release of the package closes exactly its own files. */
#include <fcntl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "kernel/pipe_signals.h"
#include "progexec/file_package_internal.h"
#include "rux_kernel.h"
#include "rux_prog.h"

extern "C" {

const char *NAMESPACE_file = "std";

const char *FUNCTIONS_file[] = {
    "__:",
    "_fini<>", /* closes the releasing unit's files and FIFOs */
    "stdin",
    "stdout",
    "stderr",
    "fopen<$$>",
    "fclose<1>",
    "feof<1>",
    "int fifo(char *name,char *mode)",
    "char *fwaitw(int fifo, float msec)",
    "char *fwaits(int fifo, float msec)",
    "rewind<1>",
    "ftell<1>",
    "fflush<1>",
    "EOF",
    "SEEK_SET",
    "SEEK_CUR",
    "SEEK_END",
    "fseek<3>",
    "fgetc<1>",
    "ungetc<2>",
    "fgets<*..>",
    "fputs<$.>",
    "fscanf<.$+>",
    "sscanf<$$+>",
    "fprintf<.$->",
    "fprintf_vec<.$*.>",
    "skip_comments<2>",
    "_1_:",
    "write_pnm_file(int fp,int dx,int dy,char *red,char *green=NULL,char *blue=NULL,char "
    "*comment=NULL)",
    "_2_:",
    "write_pnm_file(char *fileid,int dx,int dy,char *red,char *green=NULL,char *blue=NULL,char "
    "*comment=NULL)",
    "__:",
    "int I_MONO",
    "int I_RGB",
    "int I_YUV",
    "void peek_image(char *file, int *width, int *height)",
    "_1_:",
    "byte *read_image(char *file, byte *buffer, int colorspace=1)",
    "_2_:",
    "byte *read_image(char *file, int colorspace=1)",
    nullptr,
};

float __stdin = 1;
float __stdout = 2;
float __stderr = 3;
float __EOF = -1;
float __SEEK_SET = 0;
float __SEEK_CUR = 1;
float __SEEK_END = 2;

} // extern "C"

namespace filepkg {

const char *const pcPackage = "RUX file.so: ";

namespace {

constexpr size_t kFirstLineBuffer = 256;
constexpr size_t kMaxLineBuffer = size_t{1} << 20; /* a FIFO token must fit 1 MiB */

struct FileEntry {
    FILE *stream = nullptr;    /* null: a free entry                         */
    int fd = -1;               /* FIFOs only                                 */
    char mode = 0;             /* lower case: file, upper case: FIFO         */
    std::vector<char> buffer;  /* a FIFO's line buffer (size is its size)    */
    size_t fill = 0;           /* bytes held in buffer                       */
    int id = 0;                /* the script's file id                       */
    int unit = 0;              /* the scripted unit that opened it           */
    FileEntry *next = nullptr; /* the next (older) entry                     */
};

FileEntry *gpsFileEntry = nullptr;
int giNextFileId = 4;

/* The first free entry, else a new one at the head; filled with the next id. */
FileEntry *new_entry(FILE *stream, int fd, char mode) {
    FileEntry *e = gpsFileEntry;
    while (e != nullptr && e->stream != nullptr) e = e->next;
    if (e == nullptr) {
        e = new FileEntry;
        e->next = gpsFileEntry;
        gpsFileEntry = e;
    }
    e->stream = stream;
    e->fd = fd;
    e->mode = mode;
    e->buffer.assign(kFirstLineBuffer, '\0');
    e->fill = 0;
    e->id = giNextFileId++;
    e->unit = rux_prog_unit_id();
    return e;
}

/* A FIFO whose reader went away (also one opened by fopen) makes the write
 * of the closing flush raise SIGPIPE, which would end the process: the
 * close holds the signal off, and the write then just fails. */
void free_entry(FileEntry *e) {
    {
        rux::PipeSignalGuard guard;
        std::fclose(e->stream);
    }
    e->stream = nullptr;
    e->fd = -1;
    e->mode = 0;
    std::vector<char>().swap(e->buffer);
    e->fill = 0;
}

int id_of(float value) { return trunc_int(value); }

} // namespace

FILE *fp_from_id(float value) {
    const int id = id_of(value);
    if (id == 1) return stdin;
    if (id == 2) return stdout;
    if (id == 3) return stderr;
    for (FileEntry *e = gpsFileEntry; e != nullptr; e = e->next)
        if (e->id == id && e->stream != nullptr) return e->stream;
    std::fprintf(stderr, "%s cannot find file #%d\n", pcPackage, id);
    return nullptr;
}

int guarded_write(FILE *stream, float id, const std::function<int()> &write) {
    int result, error;
    {
        rux::PipeSignalGuard guard;
        errno = 0;
        result = write();
        error = errno;
    }
    if (error != 0 && std::ferror(stream))
        rux_fprintf(stderr, "%swrite to file #%d failed: %s\n", pcPackage, id_of(id),
                    std::strerror(error));
    return result;
}

std::string text_of(const void *arg, int count) {
    if (arg == nullptr || count <= 0) return std::string();
    const char *p = static_cast<const char *>(arg);
    return std::string(p, strnlen(p, static_cast<size_t>(count)));
}

/* ---- FIFOs ---- */

namespace {

/* A failure to raise once every C++ object of the call is gone. */
struct Failure {
    const char *type = nullptr;
    char text[512] = {0};
};

FileEntry *fifo_entry(int id) {
    for (FileEntry *e = gpsFileEntry; e != nullptr; e = e->next)
        if (e->id == id && e->stream != nullptr && e->fd >= 0 && e->mode >= 'A' && e->mode <= 'Z')
            return e;
    return nullptr;
}

bool blank(char c) { return c == ' ' || c == '\n' || c == '\t'; }

/* The token at the start of the buffer: its start and length, or false. */
bool complete_token(const FileEntry &e, bool word, size_t *start, size_t *length) {
    const char *b = e.buffer.data();
    if (word) {
        size_t s = 0;
        while (s < e.fill && (blank(b[s]) || b[s] == '\r')) ++s;
        for (size_t i = s; i < e.fill; ++i)
            if (blank(b[i])) {
                if (i == s) return false;
                *start = s, *length = i - s;
                return true;
            }
        return false;
    }
    const void *nl = std::memchr(b, '\n', e.fill);
    if (nl == nullptr) return false;
    *start = 0, *length = static_cast<size_t>(static_cast<const char *>(nl) - b) + 1;
    return true;
}

/* Reads what the FIFO holds into the buffer, growing and shrinking it;
 * false when the buffer reached its cap without room left. */
bool read_fifo(FileEntry &e) {
    for (;;) {
        while (e.fill > e.buffer.size() / 2 && e.buffer.size() < kMaxLineBuffer)
            e.buffer.resize(e.buffer.size() * 2, '\0');
        while (e.fill < e.buffer.size() / 4 && e.buffer.size() > kFirstLineBuffer)
            e.buffer.resize(e.buffer.size() / 2);
        const size_t room = e.buffer.size() - e.fill - 1;
        if (room == 0) return false;
        ssize_t n = -1;
        for (int tries = 0; tries < 100; ++tries) {
            n = ::read(e.fd, e.buffer.data() + e.fill, room);
            if (n >= 0 || errno != EAGAIN) break;
        }
        if (n < 0) {
            if (errno != EAGAIN) {
                std::printf("iBytes=%d errno=%d\n", static_cast<int>(n), errno);
                std::perror("read");
            }
            break;
        }
        e.fill += static_cast<size_t>(n);
        if (static_cast<size_t>(n) < room) break;
    }
    e.buffer[e.fill] = '\0';
    return true;
}

/* The next word or line of FIFO id within msec milliseconds as a new
 * text (count in *count), or null; a failure fills f. */
char *wait_token(int id, float msec, bool word, int *count, Failure &f) {
    const char *name = word ? "fwaitw" : "fwaits";
    *count = 0;
    FileEntry *e = fifo_entry(id);
    if (e == nullptr) {
        f.type = "badarg:value";
        std::snprintf(f.text, sizeof f.text, "%s() arg1: is not fifo handle!\n", name);
        return nullptr;
    }
    /* a time-out beyond about 11 days waits as long as that */
    const double ms = msec != msec ? 0.0 : msec > 1.0e9 ? 1.0e9 : msec;
    size_t start = 0, length = 0;
    const auto begin = std::chrono::steady_clock::now();
    bool done = complete_token(*e, word, &start, &length);
    if (!done) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(e->fd, &set);
        struct timeval tv;
        tv.tv_sec = static_cast<time_t>(std::floor(ms / 1000.0));
        tv.tv_usec = static_cast<suseconds_t>((ms - std::floor(ms / 1000.0) * 1000.0) * 1000.0);
        if (ms < 0) tv.tv_sec = -1, tv.tv_usec = 0;
        const int ready = ms < 0 ? -1 : select(e->fd + 1, &set, nullptr, nullptr, &tv);
        if (ready == 0) return nullptr;
        for (;;) {
            if (!read_fifo(*e)) {
                f.type = "badop";
                std::snprintf(f.text, sizeof f.text, "%s(): line longer than the FIFO buffer!\n",
                              name);
                return nullptr;
            }
            done = complete_token(*e, word, &start, &length);
            if (done) break;
            const int pause = ms > 0 && ms < 50 ? static_cast<int>(ms) : 50;
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
            if (ms < 0) break;
            const double passed =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                    .count();
            if (ms > 0 && passed >= ms) break;
        }
    }
    if (!done) return nullptr;
    auto *text = static_cast<char *>(std::malloc(length + 1));
    if (text == nullptr) return nullptr;
    std::memcpy(text, e->buffer.data() + start, length);
    text[length] = '\0';
    const size_t used = start + length;
    std::memmove(e->buffer.data(), e->buffer.data() + used, e->fill - used);
    e->fill -= used;
    e->buffer[e->fill] = '\0';
    *count = static_cast<int>(length + 1);
    return text;
}

/* Opens or makes FIFO name; its id, or 0 with f filled. */
int open_fifo(const std::string &name, const std::string &mode, Failure &f) {
    f.type = "badarg:value";
    if (name.empty()) {
        std::snprintf(f.text, sizeof f.text, "fifo() arg1: name cannot be NULL!\n");
        return 0;
    }
    if (mode.empty()) {
        std::snprintf(f.text, sizeof f.text, "fifo() arg2: mode cannot be NULL!\n");
        return 0;
    }
    struct stat st;
    if (stat(name.c_str(), &st) != 0) {
        if (mkfifo(name.c_str(), 0700) != 0 && errno != EEXIST) {
            f.type = "badop";
            std::snprintf(f.text, sizeof f.text, "could not create fifo \"%s\"\n", name.c_str());
            return 0;
        }
    } else if (!S_ISFIFO(st.st_mode)) {
        std::snprintf(f.text, sizeof f.text,
                      "fifo() arg1: file \"%s\" already exists and is no fifo!\n", name.c_str());
        return 0;
    }
    int fd;
    if (mode == "r")
        fd = open(name.c_str(), O_RDONLY | O_NONBLOCK, 0700);
    else if (mode == "w")
        fd = open(name.c_str(), O_WRONLY, 0700);
    else {
        std::snprintf(f.text, sizeof f.text, "fifo() arg2: illegal mode \"%s\"\n", mode.c_str());
        return 0;
    }
    FILE *stream = fd >= 0 ? fdopen(fd, mode.c_str()) : nullptr;
    if (stream == nullptr) {
        if (fd >= 0) close(fd);
        f.type = "badop";
        std::snprintf(f.text, sizeof f.text, "could not create fifo \"%s\"\n", name.c_str());
        return 0;
    }
    f.type = nullptr;
    return new_entry(stream, fd, static_cast<char>(mode[0] - 'a' + 'A'))->id;
}

/* A failure raised as a script exception (all C++ objects of the call are
 * gone by then: raising leaves the call without unwinding). */
void raise(const Failure &f) {
    if (f.type != nullptr) prog_throw(f.type, "%s", f.text);
}

} // namespace

} // namespace filepkg

using filepkg::fp_from_id;

extern "C" {

void ___fini(void) {
    const int unit = rux_prog_unit_id();
    for (filepkg::FileEntry *e = filepkg::gpsFileEntry; e != nullptr; e = e->next)
        if (e->unit == unit && e->stream != nullptr) filepkg::free_entry(e);
}

float __fopen(int *dims, void **args) {
    const std::string name = filepkg::text_of(args[0], dims[0]);
    const std::string mode = filepkg::text_of(args[1], dims[1]);
    FILE *stream = std::fopen(name.c_str(), mode.c_str());
    if (stream == nullptr) {
        std::fprintf(stderr, "%s unable to open file \"%s\", mode = \"%s\"\n", filepkg::pcPackage,
                     name.c_str(), mode.c_str());
        return 0;
    }
    return static_cast<float>(filepkg::new_entry(stream, -1, mode.empty() ? 0 : mode[0])->id);
}

float __fclose(float id_value) {
    const int id = filepkg::id_of(id_value);
    if (id < 4) return 0;
    for (filepkg::FileEntry *e = filepkg::gpsFileEntry; e != nullptr; e = e->next)
        if (e->id == id && e->stream != nullptr) filepkg::free_entry(e);
    return 0;
}

float __feof(float id) {
    FILE *fp = fp_from_id(id);
    return fp != nullptr ? static_cast<float>(std::feof(fp)) : -1;
}

float __fflush(float id) {
    FILE *fp = fp_from_id(id);
    if (fp == nullptr) return -1;
    return static_cast<float>(
        filepkg::guarded_write(fp, id, [fp] { return std::fflush(fp); }));
}

float __rewind(float id) {
    FILE *fp = fp_from_id(id);
    if (fp != nullptr) std::rewind(fp);
    return 0;
}

float __ftell(float id) {
    FILE *fp = fp_from_id(id);
    return fp != nullptr ? static_cast<float>(std::ftell(fp)) : 0;
}

float __fseek(float id, float offset, float whence) {
    FILE *fp = fp_from_id(id);
    if (fp == nullptr) return 0;
    return static_cast<float>(
        std::fseek(fp, static_cast<long>(filepkg::trunc_int(offset)), filepkg::trunc_int(whence)));
}

float __fgetc(float id) {
    FILE *fp = fp_from_id(id);
    return fp != nullptr ? static_cast<float>(std::fgetc(fp)) : -1;
}

float __ungetc(float c, float id) {
    FILE *fp = fp_from_id(id);
    if (fp == nullptr) return -1;
    const auto byte = static_cast<signed char>(filepkg::trunc_int(c));
    return static_cast<float>(std::ungetc(byte, fp));
}

float __fgets(int *dims, void **args) {
    FILE *fp = fp_from_id(*static_cast<float *>(args[2]));
    if (fp == nullptr) return 0;
    auto *buffer = static_cast<float *>(args[0]);
    int n = filepkg::trunc_int(*static_cast<float *>(args[1]));
    if (n > dims[0]) n = dims[0];
    if (buffer == nullptr || n <= 0) return 0;
    std::vector<char> line(static_cast<size_t>(n), '\0');
    if (std::fgets(line.data(), n, fp) == nullptr) return 0;
    int i = 0;
    for (; i < n - 1 && line[static_cast<size_t>(i)] != '\0'; ++i)
        buffer[i] = static_cast<float>(static_cast<signed char>(line[static_cast<size_t>(i)]));
    buffer[i] = 0;
    return 1;
}

float __fputs(int *dims, void **args) {
    FILE *fp = fp_from_id(*static_cast<float *>(args[1]));
    if (fp == nullptr) return -1;
    const std::string text = filepkg::text_of(args[0], dims[0]);
    return static_cast<float>(filepkg::guarded_write(fp, *static_cast<float *>(args[1]),
                                                     [&] { return std::fputs(text.c_str(), fp); }));
}

float __skip_comments(float id, float c) {
    FILE *fp = fp_from_id(id);
    if (fp == nullptr) return -1;
    return static_cast<float>(skip_comments(fp, filepkg::trunc_int(c)));
}

int __fifo(int *dims, void **args) {
    filepkg::Failure f;
    int id;
    {
        const std::string name = filepkg::text_of(args[0], dims[0]);
        const std::string mode = filepkg::text_of(args[1], dims[1]);
        id = filepkg::open_fifo(name, mode, f);
    }
    filepkg::raise(f);
    return id;
}

char *__fwaitw(int *dims, void **args) {
    filepkg::Failure f;
    char *text = filepkg::wait_token(*static_cast<int *>(args[0]), *static_cast<float *>(args[1]),
                                     true, &dims[-1], f);
    filepkg::raise(f);
    return text;
}

char *__fwaits(int *dims, void **args) {
    filepkg::Failure f;
    char *text = filepkg::wait_token(*static_cast<int *>(args[0]), *static_cast<float *>(args[1]),
                                     false, &dims[-1], f);
    filepkg::raise(f);
    return text;
}

/* ---- formatted input and output ---- */

float __fprintf(int n, int *dims, void **args) {
    FILE *fp = fp_from_id(*static_cast<float *>(args[0]));
    if (fp == nullptr) return -1;
    const std::string format = filepkg::text_of(args[1], dims[1]);
    std::vector<filepkg::OutValue> values;
    for (int i = 2; i < n; ++i) values.push_back({static_cast<const float *>(args[i]), dims[i]});
    return static_cast<float>(filepkg::guarded_write(fp, *static_cast<float *>(args[0]), [&] {
        return filepkg::print_values(fp, format.c_str(), values.data(),
                                     static_cast<int>(values.size()));
    }));
}

float __fprintf_vec(int *dims, void **args) {
    bool bad_format = false;
    int sum = 0;
    {
        FILE *fp = fp_from_id(*static_cast<float *>(args[0]));
        if (fp == nullptr) return -1;
        const std::string format = filepkg::text_of(args[1], dims[1]);
        if (!filepkg::one_float_directive(format.c_str())) {
            bad_format = true;
        } else {
            const auto *vec = static_cast<const float *>(args[2]);
            const int columns = filepkg::trunc_int(*static_cast<float *>(args[3]));
            const int count = vec != nullptr ? dims[2] : 0;
            filepkg::guarded_write(fp, *static_cast<float *>(args[0]), [&] {
                bool newline_last = false;
                for (int i = 0; i < count; ++i) {
                    const int r = filepkg::print_one_double(fp, format.c_str(), vec[i]);
                    if (r > 0) sum += r;
                    newline_last = false;
                    if (columns > 0) {
                        /* the last element is followed by the closing newline alone */
                        newline_last = i % columns == columns - 1 || i == count - 1;
                        std::fputc(newline_last ? '\n' : ' ', fp);
                    }
                }
                if (columns != 0 && !newline_last) std::fputc('\n', fp);
                return sum;
            });
        }
    }
    if (bad_format)
        prog_throw("badarg:value", "fprintf_vec(): format must hold one float directive!\n");
    return static_cast<float>(sum);
}

float __fscanf(int n, int *dims, void **args) {
    FILE *fp = fp_from_id(*static_cast<float *>(args[0]));
    if (fp == nullptr) return -1;
    const std::string format = filepkg::text_of(args[1], dims[1]);
    std::vector<filepkg::ScanTarget> targets;
    for (int i = 2; i < n; ++i) targets.push_back({static_cast<float *>(args[i]), dims[i]});
    filepkg::ScanSource source{fp, nullptr};
    return static_cast<float>(filepkg::scan_values(&source, format.c_str(), targets.data(),
                                                   static_cast<int>(targets.size())));
}

float __sscanf(int n, int *dims, void **args) {
    const std::string text = filepkg::text_of(args[0], dims[0]);
    if (text.empty()) return 0;
    const std::string format = filepkg::text_of(args[1], dims[1]);
    std::vector<filepkg::ScanTarget> targets;
    for (int i = 2; i < n; ++i) targets.push_back({static_cast<float *>(args[i]), dims[i]});
    filepkg::ScanSource source{nullptr, text.c_str()};
    return static_cast<float>(filepkg::scan_values(&source, format.c_str(), targets.data(),
                                                   static_cast<int>(targets.size())));
}

} // extern "C"
