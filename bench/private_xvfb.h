/* A private Xvfb for the benchmarks that draw: started once, DISPLAY set to
 * it, stopped when the program ends. */
#ifndef RUX_BENCH_PRIVATE_XVFB_H
#define RUX_BENCH_PRIVATE_XVFB_H

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace bench {

inline pid_t gXvfb = -1;

/* A terminate signal that meets the server just as it goes to sleep is
 * seen only at its next wake-up: ask again now and then, and end it the
 * hard way when it stays. */
inline void stop_private_xvfb() {
    if (gXvfb <= 0) return;
    bool ended = false;
    for (int tick = 0; tick < 500 && !ended; ++tick) {
        if (tick % 50 == 0) kill(gXvfb, SIGTERM);
        ended = waitpid(gXvfb, nullptr, WNOHANG) == gXvfb;
        if (!ended) usleep(10000);
    }
    if (!ended) {
        kill(gXvfb, SIGKILL);
        waitpid(gXvfb, nullptr, 0);
    }
    gXvfb = -1;
}

/* Starts the server on a free display (it names the display it took). */
inline bool start_private_xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    gXvfb = fork();
    if (gXvfb == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    /* The server writes the number and the line end apart: the pipe stays
     * open until the line is whole, or the server dies of a broken pipe. */
    char number[32] = {0};
    ssize_t n = 0;
    while (n < static_cast<ssize_t>(sizeof number) - 1 && !std::strchr(number, '\n')) {
        const ssize_t got = read(fds[0], number + n, sizeof number - 1 - n);
        if (got <= 0) break;
        n += got;
    }
    close(fds[0]);
    if (n <= 0) return false;
    setenv("DISPLAY", (":" + std::string(number, std::strcspn(number, "\n"))).c_str(), 1);
    atexit(stop_private_xvfb);
    return true;
}

} // namespace bench

#endif
