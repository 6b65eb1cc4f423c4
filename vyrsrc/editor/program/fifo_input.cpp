/* The input FIFO: another program drives the editor through a named pipe with circuit texts, data sections and one-line commands, one input per main-loop turn.
 *
 * The FIFO is read through a stream of its own: the descriptor is
 * non-blocking, and a read that finds the pipe empty waits a short
 * wall-clock time for the writer's next part before it reports the end of
 * the input, so that a circuit written in several writes is read whole. The
 * editor also holds a write descriptor of the FIFO that it never writes:
 * with it, a writer that closes does not leave the pipe reporting end of
 * input to every wait. Only a FIFO owned by the user and closed to the
 * writes of others is used. */
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "circuit_files/circuit_files.h"
#include "dialog_variables/define_windows.h"
#include "dialog_variables/dialog_fields.h"
#include "editor.h"
#include "icons/icon_operations.h"
#include "program/main_loop.h"
#include "wires/wire_editor.h"
#include "wires/wires.h"

namespace {

constexpr int kPartWaitMs = 300;    /* how long a read waits for the writer's next part */
constexpr int kCommandLine = 100;   /* a command line: at most 99 characters  */
constexpr int kDrainLine = 1000;    /* a drained line: at most 999 characters */
constexpr int kUnrecognizedLine = 3467;

const char kReplaceQuestion[] =
    " Loading the specified open circuit %n requires first to clear the current %n circuit! Is "
    "that ok? %n";
const char kCreateQuestion[] = " Required Vyr input FIFO \"%s\" %%n does not yet exist! Create one ?%%n";

struct FifoCookie {
    int fd = -1;     /* the read end, non-blocking       */
    int writer = -1; /* held open, never written         */
    int wait_ms = kPartWaitMs;
};

ssize_t fifo_read(void *cookie, char *buffer, size_t size) {
    FifoCookie *c = static_cast<FifoCookie *>(cookie);
    for (;;) {
        const ssize_t n = ::read(c->fd, buffer, size);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        pollfd p{c->fd, POLLIN, 0};
        if (c->wait_ms <= 0 || ::poll(&p, 1, c->wait_ms) <= 0) return 0;
    }
}

int fifo_close(void *cookie) {
    FifoCookie *c = static_cast<FifoCookie *>(cookie);
    if (c->writer >= 0) ::close(c->writer);
    const int r = ::close(c->fd);
    delete c;
    return r;
}

/* The cookie of a FIFO stream made here; null for any other stream. */
FifoCookie *g_cookie = nullptr;
FILE *g_cookie_stream = nullptr;

void set_wait(FILE *stream, int ms) {
    if (stream == g_cookie_stream && g_cookie) g_cookie->wait_ms = ms;
}

/* The stream's next kind, with an end of input of the last read forgotten. */
int next_kind(FILE *stream) {
    std::clearerr(stream);
    const int kind = rux_file_type(stream);
    std::clearerr(stream);
    return kind;
}

/* Everything pending is read and dropped. */
void discard_pending(FILE *stream) {
    char line[kDrainLine];
    set_wait(stream, 0);
    std::clearerr(stream);
    while (std::fgets(line, sizeof line, stream)) {
    }
    std::clearerr(stream);
    set_wait(stream, kPartWaitMs);
}

std::string without_blanks_before(const char *name) {
    while (name && (*name == ' ' || *name == '\t' || *name == '\n')) ++name;
    return name ? name : "";
}

/* A FIFO the editor may read: a FIFO, the user's own, and not open to
 * the writes of group or others. */
bool trusted_fifo(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

[[noreturn]] void refuse(const std::string &name, bool untrusted) {
    if (untrusted)
        std::fprintf(stderr,
                     "input FIFO \"%s\" is no FIFO of yours closed to the writes of others!\n",
                     name.c_str());
    std::fprintf(stderr, "failed to make fileptr for Fifo \"%s\"!\n", name.c_str());
    std::fflush(stderr);
    std::exit(1);
}

bool yes_to(const char *text) {
    unitptr box = ChooseBox(text);
    if (!box) return false;
    const int answer = QueryLoop(box);
    remove_unit(box);
    return answer > 0;
}

/* The circuit and its data after a circuit input (kind 1 or 2); false
 * when it was refused or failed. */
bool take_circuit(FILE *stream, int kind) {
    unitptr shown = gasIconWdw[VYR_CIRCUIT_ROW].icon;
    if (kind == 1 && HasSubunits(shown)) {
        if (!yes_to(kReplaceQuestion)) {
            /* the rest of the refused circuit must not come back as input */
            VyrClearFifo(stream, 10);
            return false;
        }
        VyrClearIconBox(shown, 1);
        VyrUndefineUnit(shown);
    }
    set_wait(stream, kPartWaitMs);
    unitptr loaded = VyrLoadCircuitFileIntoBuffer(1, 0, stream);
    if (!loaded || VyrLastCircuitReadResult() < 0) {
        if (loaded) remove_unit(loaded);
        discard_pending(stream);
        return false;
    }
    const int next = next_kind(stream);
    if (next == 0) {
        discard_pending(stream);
    } else if (next == 3) {
        if (!VyrLoadDataIntoCircuit(stream, loaded)) discard_pending(stream);
    }
    shown = gasIconWdw[VYR_CIRCUIT_ROW].icon;
    VyrReplaceCurrentCircuitWithBuffer(loaded, shown, kind == 1);
    VyrUndefineUnit(loaded);
    remove_unit(loaded);
    return true;
}

} // namespace

extern "C" {

int IndicatesFifoInput(const char *name) {
    const std::string n = without_blanks_before(name);
    const size_t colon = n.rfind(':');
    if (colon == std::string::npos || n.size() < 2) return 0;
    return colon == 0 || n[colon - 1] == '/' ? 1 : 0;
}

int VyrPrepareHomeFifo(const char *path) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) return 0;
        char *escaped = VyrEscapePercent(path);
        char text[2 * RUX_FILENAME_MAX];
        std::snprintf(text, sizeof text, kCreateQuestion, escaped ? escaped : "");
        std::free(escaped);
        if (!yes_to(text)) return 0;
        const std::string p = path;
        const size_t slash = p.rfind('/');
        if (slash != std::string::npos && slash > 0) ::mkdir(p.substr(0, slash).c_str(), 0700);
        if (::mkfifo(path, 0600) != 0) {
            rux_error("cannot make the input FIFO \"%s\": %s\n", path, std::strerror(errno));
            return 0;
        }
        return 1;
    }
    if (trusted_fifo(fd)) {
        FifoCookie drain;
        drain.fd = fd;
        drain.wait_ms = 0;
        char line[kDrainLine];
        while (fifo_read(&drain, line, sizeof line) > 0) {
        }
    }
    ::close(fd);
    return 1;
}

int VyrOpenFifo(const char *name) {
    const std::string given = without_blanks_before(name);
    char *expanded = rux_expand_file_name(nullptr, given.c_str());
    const std::string path = expanded ? expanded : given;
    std::free(expanded);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) refuse(given, false);
    if (!trusted_fifo(fd)) {
        ::close(fd);
        refuse(given, true);
    }
    auto *cookie = new FifoCookie;
    cookie->fd = fd;
    cookie->writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    cookie_io_functions_t io{fifo_read, nullptr, nullptr, fifo_close};
    FILE *stream = ::fopencookie(cookie, "r", io);
    if (!stream) {
        fifo_close(cookie);
        refuse(given, false);
    }
    g_cookie = cookie;
    g_cookie_stream = stream;
    gfpFifo = stream;
    return 1;
}

int VyrFifoDescriptor(FILE *stream) {
    if (!stream) return -1;
    return stream == g_cookie_stream && g_cookie ? g_cookie->fd : ::fileno(stream);
}

int VyrFifoHasBufferedInput(FILE *stream) {
    /* input the stream read ahead: the descriptor no longer shows it */
    return stream && stream->_IO_read_ptr < stream->_IO_read_end ? 1 : 0;
}

int VyrClearFifo(FILE *stream, int seconds) {
    if (!stream) return 0;
    if (seconds <= 0) {
        discard_pending(stream);
        return 0;
    }
    using clock = std::chrono::steady_clock;
    const clock::time_point end = clock::now() + std::chrono::seconds(seconds);
    char line[kDrainLine];
    int result = 1;
    set_wait(stream, 100);
    while (clock::now() < end) {
        std::clearerr(stream);
        if (!std::fgets(line, sizeof line, stream)) continue;
        if (std::strncmp(line, VYR_END_OF_FILE, std::strlen(VYR_END_OF_FILE)) == 0) {
            result = 0;
            break;
        }
    }
    std::clearerr(stream);
    set_wait(stream, kPartWaitMs);
    return result;
}

int VyrCheckFifoInput(FILE *stream, unitptr menu) {
    if (!stream) return 0;
    set_wait(stream, kPartWaitMs);
    const int kind = next_kind(stream);
    if (kind == -1) return 0;
    if (kind == 4) {
        char line[kCommandLine];
        do {
            if (!std::fgets(line, sizeof line, stream)) break;
            if (std::strcmp(line, "@HIDE\n") == 0 || std::strcmp(line, "@HIDE") == 0) {
                VyrCmdHide(1, menu);
            } else if (std::strcmp(line, "@UNHIDE\n") == 0 || std::strcmp(line, "@UNHIDE") == 0) {
                VyrCmdHide(0, menu);
            } else {
                const size_t n = std::strlen(line);
                if (n > 0 && line[n - 1] == '\n') line[n - 1] = '\0';
                std::fprintf(stderr, "main %d: unrecognized command: \"%s\"\n", kUnrecognizedLine, line);
            }
        } while (next_kind(stream) == 4);
        return 1;
    }
    int taken = 1;
    if (kind == 1 || kind == 2) {
        if (!take_circuit(stream, kind)) taken = 0;
    } else {
        discard_pending(stream);
    }
    if (taken == 0) {
        EndLoadingMessage();
        return 0;
    }
    EndLoadingMessage();
    if (guCircuitRoot) ctrl_unit(W_REDRAW, guCircuitRoot);
    VyrEditWire(gasIconWdw[VYR_WIRE_ROW].icon, 1);
    UpdateCircuitWindowTitle("[from FIFO]");
    if (gasIconWdw[VYR_CIRCUIT_ROW].visible) VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
    return 1;
}

} // extern "C"
