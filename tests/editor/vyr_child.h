/* Test helper: the vyr program started in a directory of its own and left running, for tests that signal it or write to it while it runs. */
#ifndef VYR_TEST_CHILD_H
#define VYR_TEST_CHILD_H

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "vyr_process.h"

namespace vyrtest {

inline void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

/* The environment setting that leaves SIGSEGV and SIGBUS to the program
 * in a sanitizer build. */
inline std::string crash_signals_to_program() {
    const char *asan = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
           ":handle_segv=0:handle_sigbus=0:allow_user_segv_handler=1";
}

/* vyr running with standard output and error in files of its directory. */
class VyrChild {
public:
    VyrChild(const std::string &dir, const std::vector<std::string> &args, const std::string &display,
             const std::vector<std::string> &env = {})
        : dir_(dir) {
        pid_ = fork();
        if (pid_ == 0) {
            alarm(120);
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
            const int out = open((dir + "/.stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open((dir + "/.stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(err, 2);
            exec_vyr(args, dir, display, env);
        }
    }
    ~VyrChild() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    VyrChild(const VyrChild &) = delete;
    VyrChild &operator=(const VyrChild &) = delete;

    pid_t pid() const { return pid_; }
    void signal(int sig) const { kill(pid_, sig); }

    /* True once the program catches sig (its handler is installed). */
    bool wait_catching(int sig, int seconds = 60) const {
        for (int i = 0; i < seconds * 20; ++i) {
            std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
            std::string line;
            while (std::getline(status, line))
                if (line.rfind("SigCgt:", 0) == 0) {
                    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
                    if (mask & (1ull << (sig - 1))) return true;
                }
            sleep_ms(50);
        }
        return false;
    }
    /* True once standard error holds text. */
    bool wait_err(const std::string &text, int seconds = 60) const {
        for (int i = 0; i < seconds * 20; ++i) {
            if (err().find(text) != std::string::npos) return true;
            if (ended()) return err().find(text) != std::string::npos;
            sleep_ms(50);
        }
        return false;
    }
    bool ended() const {
        if (status_ >= 0) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }
    /* The exit status (128 + signal when killed), -1 when still running
     * after the time. */
    int wait_end(int seconds = 60) const {
        for (int i = 0; i < seconds * 20; ++i) {
            if (ended()) return status_;
            sleep_ms(50);
        }
        return -1;
    }
    std::string err() const { return read(dir_ + "/.stderr"); }
    std::string out() const { return read(dir_ + "/.stdout"); }

private:
    static std::string read(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir_;
    pid_t pid_ = -1;
    mutable int status_ = -1;
};

} // namespace vyrtest

#endif
