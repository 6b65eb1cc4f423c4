/* Test helper: runs the vyr program in a directory of its own with a chosen environment and collects its output and status. */
#ifndef VYR_TEST_PROCESS_H
#define VYR_TEST_PROCESS_H

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vyrtest {

struct VyrRun {
    int status = -1; /* exit status; 128 + signal when killed */
    std::string out, err;
};

/* In a child process: vyr with the arguments, in dir as its working and
 * home directory, on display (empty: DISPLAY unset), with the settings. */
[[noreturn]] inline void exec_vyr(const std::vector<std::string> &args, const std::string &dir,
                                  const std::string &display, const std::vector<std::string> &env) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (display.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", display.c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    for (const std::string &e : env) putenv(const_cast<char *>(e.c_str()));
    std::vector<char *> argv{const_cast<char *>(VYR_PROGRAM)};
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(VYR_PROGRAM, argv.data());
    _exit(127);
}

/* Runs vyr with the arguments in dir; display empty: DISPLAY unset.
 * Standard input is /dev/null; the run is killed after 60 seconds. */
inline VyrRun run_vyr(const std::vector<std::string> &args, const std::string &dir,
                      const std::string &display, const std::vector<std::string> &env = {}) {
    VyrRun r;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        dup2(out[1], 1);
        dup2(err[1], 2);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        close(out[0]);
        close(err[0]);
        exec_vyr(args, dir, display, env);
    }
    close(out[1]);
    close(err[1]);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open_count = 2;
    char buffer[4096];
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP))) continue;
            const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[k].fd);
                fds[k].fd = -1;
                --open_count;
            } else {
                (k == 0 ? r.out : r.err).append(buffer, static_cast<size_t>(n));
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

} // namespace vyrtest

#endif
