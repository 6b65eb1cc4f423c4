/* Compressed files read and written through a gzip child process.
 *
 * The child is started without a shell, with "--" before the file name, so
 * that no character of a name can become a command or an option. Our pipe
 * ends are close-on-exec, so a child never holds another pipe open. Every
 * stream with a child is recorded with its process id; closing the stream
 * waits for exactly that child once. */
#include "rux_all.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "file_paths.h"

extern char **environ;

namespace {

std::mutex g_children_mutex;

std::map<FILE *, pid_t> &children() {
    static std::map<FILE *, pid_t> table;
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

void wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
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
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "gzip", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::string command = "gzip";
        for (const std::string &a : args) command += " " + a;
        rux_error("Command %s invalid.", command.c_str());
        return -1;
    }
    return pid;
}

FILE *record(FILE *stream, pid_t pid) {
    std::lock_guard<std::mutex> lock(g_children_mutex);
    children()[stream] = pid;
    return stream;
}

}  // namespace

namespace rux {

FILE *gzip_read_pipe(const std::string &path) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        rux_error("%S: cannot make a pipe for \"%s\"!\n", "rux_fopen", path.c_str());
        return nullptr;
    }
    Fd read_end(ends[0]), write_end(ends[1]);
    const pid_t pid = spawn_gzip({"-cd", "--", path}, -1, write_end.fd);
    if (pid < 0) return nullptr;
    write_end.reset();
    FILE *stream = fdopen(read_end.fd, "r");
    if (!stream) {
        read_end.reset();
        wait_for(pid);
        rux_error("%S: cannot open a stream on the pipe for \"%s\"!\n", "rux_fopen", path.c_str());
        return nullptr;
    }
    read_end.release();
    return record(stream, pid);
}

FILE *gzip_write_pipe(const std::string &path, bool append) {
    Fd file(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0666));
    if (file.fd < 0) {
        rux_warning("%S: Cannot open file \"%s\".\n", "rux_fopen", path.c_str());
        return nullptr;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        rux_error("%S: cannot make a pipe for \"%s\"!\n", "rux_fopen", path.c_str());
        return nullptr;
    }
    Fd read_end(ends[0]), write_end(ends[1]);
    const pid_t pid = spawn_gzip({}, read_end.fd, file.fd);
    if (pid < 0) return nullptr;
    read_end.reset();
    file.reset();
    FILE *stream = fdopen(write_end.fd, "w");
    if (!stream) {
        write_end.reset();
        wait_for(pid);
        rux_error("%S: cannot open a stream on the pipe for \"%s\"!\n", "rux_fopen", path.c_str());
        return nullptr;
    }
    write_end.release();
    return record(stream, pid);
}

int close_stream(FILE *stream) {
    if (!stream) return 0;
    pid_t pid = -1;
    {
        std::lock_guard<std::mutex> lock(g_children_mutex);
        auto it = children().find(stream);
        if (it != children().end()) {
            pid = it->second;
            children().erase(it);
        }
    }
    const int rc = fclose(stream);
    if (pid > 0) wait_for(pid);
    return rc;
}

}  // namespace rux
