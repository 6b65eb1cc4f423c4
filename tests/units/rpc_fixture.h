/* Test helpers of the remote-unit tests: the port mapper, fixture servers by process id, bounded waits.
 *
 * Everything runs on 127.0.0.1. The port mapper is started (as root) only
 * when it does not answer; a running one is left alone. Every wait ends
 * within a few seconds. */
#ifndef RUX_TEST_RPC_FIXTURE_H
#define RUX_TEST_RPC_FIXTURE_H

#include <fcntl.h>
#include <rpc/pmap_clnt.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace ruxtest {

using namespace std::chrono_literals;

/* Waits for a child at most limit; false when it still runs. */
inline bool wait_child(pid_t pid, int *status, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        if (waitpid(pid, status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

/* Runs a program directly (no shell); its exit status, or -1. */
inline int run_program(std::vector<std::string> args, std::chrono::milliseconds limit = 5000ms) {
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0) return -1;
    int status = 0;
    if (!wait_child(pid, &status, limit)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/* True when the port mapper answers on 127.0.0.1, starting it when it
 * does not and this process may. */
inline bool ensure_rpcbind() {
    if (run_program({"/usr/sbin/rpcinfo", "-p", "127.0.0.1"}) == 0) return true;
    if (geteuid() != 0) return false;
    run_program({"/usr/sbin/rpcbind"});
    for (int k = 0; k < 50; ++k) {
        if (run_program({"/usr/sbin/rpcinfo", "-p", "127.0.0.1"}) == 0) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

/* A program number of this test process: distinct per run and per call. */
inline unsigned long own_program_number() {
    static unsigned counter = 0;
    return 0x30000000ul + ((static_cast<unsigned long>(getpid()) & 0xfffful) << 8) + counter++;
}

inline std::string file_text(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/* A fixture server started directly, ended by its process id. */
class FixtureServer {
public:
    FixtureServer(const char *program_path, std::vector<std::string> extra, std::string log)
        : log_(std::move(log)) {
        std::vector<std::string> args{program_path};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char *> argv;
        for (auto &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
    }
    ~FixtureServer() { stop(); }
    FixtureServer(const FixtureServer &) = delete;
    FixtureServer &operator=(const FixtureServer &) = delete;

    /* Waits at most 5 s for the server's "ready" line. */
    bool ready() const {
        for (int k = 0; k < 500 && pid_ > 0; ++k) {
            if (file_text(log_).find("ready\n") != std::string::npos) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    pid_t pid() const { return pid_; }
    std::string log() const { return file_text(log_); }

    /* SIGTERM, then SIGKILL after 3 s; the child is reaped. */
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        if (!wait_child(pid_, &status, 3000ms)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
    std::string log_;
};

} // namespace ruxtest

#endif
