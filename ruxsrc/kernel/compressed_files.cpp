/* Compressed files read and written through a gzip child process.
 *
 * The child is started without a shell, with "--" before the file name, so
 * that no character of a name can become a command or an option. Our pipe
 * ends are close-on-exec, so a child never holds another pipe open. Every
 * stream with a child is recorded with its process id; closing the stream
 * waits for exactly that child once and reports a gzip that failed. */
#include "rux_kernel.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "file_paths.h"

extern char **environ;

namespace {

std::mutex g_children_mutex;

/* A gzip child and the file it reads or writes. */
struct Child {
    pid_t pid;
    std::string path;
};

std::map<FILE *, Child> &children() {
    static std::map<FILE *, Child> table;
    return table;
}

/* Closes a descriptor that we own, once. */
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    int release() {
        const int f = fd;
        fd = -1;
        return f;
    }
};

/* Waits for the child and returns its status, -1 when it cannot be had. */
int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

/* Starts gzip with the given arguments, its standard input and output
 * replaced by in_fd and out_fd where those are not negative. The child's
 * id, or -1 when it could not be started (reported as the command of the
 * arguments). */
pid_t spawn_gzip(const std::vector<std::string> &args, int in_fd, int out_fd) {
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>("gzip"));
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in_fd >= 0) posix_spawn_file_actions_adddup2(&actions, in_fd, STDIN_FILENO);
    if (out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
    /* A reader that stops early must end a reading child by SIGPIPE even
     * when this process ignores that signal. */
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &pipe_signal);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "gzip", &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::string command = "gzip";
        for (const std::string &a : args) command += " " + a;
        rux_error("Command %s invalid.", command.c_str());
        return -1;
    }
    return pid;
}

/* Starts gzip on one end of a new pipe and returns a stream on the other
 * end: for reading, gzip writes into the pipe; for writing, it reads from
 * the pipe and writes into out_fd. path names the file in reports. */
FILE *gzip_pipe(const std::vector<std::string> &args, bool reading, int out_fd,
                const std::string &path) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        rux_error("%S: cannot make a pipe for \"%s\"!\n", "rux_fopen", path.c_str());
        return nullptr;
    }
    Fd read_end(ends[0]), write_end(ends[1]);
    Fd &ours = reading ? read_end : write_end;
    Fd &theirs = reading ? write_end : read_end;
    const pid_t pid =
        reading ? spawn_gzip(args, -1, theirs.fd) : spawn_gzip(args, theirs.fd, out_fd);
    if (pid < 0) return nullptr;
    theirs.reset();
    FILE *stream = fdopen(ours.fd, reading ? "r" : "w");
    if (!stream) {
        ours.reset();
        wait_for(pid);
        rux_error("%S: cannot open a stream on the pipe for \"%s\"!\n", "rux_fopen", path.c_str());
        return nullptr;
    }
    ours.release();
    std::lock_guard<std::mutex> lock(g_children_mutex);
    children()[stream] = Child{pid, path};
    return stream;
}

} // namespace

namespace rux {

FILE *gzip_read_pipe(const std::string &path) {
    return gzip_pipe({"-cd", "--", path}, true, -1, path);
}

FILE *gzip_write_pipe(const std::string &path, bool append) {
    Fd file(
        open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0666));
    if (file.fd < 0) {
        rux_warning("%S: Cannot open file \"%s\".\n", "rux_fopen", path.c_str());
        return nullptr;
    }
    return gzip_pipe({}, false, file.fd, path);
}

int close_stream(FILE *stream) {
    if (!stream) return 0;
    std::optional<Child> child;
    {
        std::lock_guard<std::mutex> lock(g_children_mutex);
        auto it = children().find(stream);
        if (it != children().end()) {
            child = std::move(it->second);
            children().erase(it);
        }
    }
    const int rc = fclose(stream);
    if (!child) return rc;
    /* gzip failing means a compressed file was not fully read or written;
     * being ended by SIGPIPE only means its reader stopped early. */
    const int status = wait_for(child->pid);
    if (status != -1 && ((WIFEXITED(status) && WEXITSTATUS(status) != 0) ||
                         (WIFSIGNALED(status) && WTERMSIG(status) != SIGPIPE)))
        rux_warning("%S: gzip failed on \"%s\" (status %d)!\n", "rux_fclose1", child->path.c_str(),
                    status);
    return rc;
}

} // namespace rux
