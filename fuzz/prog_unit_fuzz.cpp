/* Fuzz target of the script compiler and executor: any text is compiled, then made into a scripted unit that runs its exec once and is removed.
 *
 * The compilation runs in the fuzzer's own process, so that its coverage
 * guides the search and a hang of the compiler is the fuzzer's time-out.
 * The unit is built, run and removed in a forked child that is killed
 * after a few seconds: a script may loop for ever, which is no fault,
 * while a child that ends in any other way than a normal exit (a
 * sanitizer report, a signal) is. The child runs in a scratch directory with standard input
 * and output on /dev/null; texts that import packages with files, plug-ins
 * or native compilation are passed over. */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_quiet.h"
#include "rux_all.h"

extern "C" void __sanitizer_set_report_fd(void *fd) __attribute__((weak));

namespace {

constexpr auto kRunTime = std::chrono::milliseconds(500); /* of the child's construction and exec */

int quiet_out(const char *, va_list) { return 0; }
int quiet_err(FILE *, const char *, va_list) { return 0; }

/* Directives and words that reach outside the process: imports other than
 * the pure numerical packages, library loads, native compilation. */
bool reaches_outside(const std::string &text) {
    if (text.find("#loadlib") != std::string::npos || text.find("compiled") != std::string::npos)
        return true;
    static const char *const kPure[] = {"math",   "matrix",         "random",
                                        "string", "error_handling", "std_extensions"};
    for (size_t at = text.find("#import"); at != std::string::npos;
         at = text.find("#import", at + 1)) {
        size_t from = text.find_first_not_of(" \t", at + 7);
        if (from == std::string::npos) return false;
        const size_t to = text.find_first_of(" \t\r\n;", from);
        const std::string name = text.substr(from, to == std::string::npos ? to : to - from);
        bool pure = false;
        for (const char *p : kPure) pure = pure || name == p;
        if (!pure) return true;
    }
    return false;
}

const char *scratch_directory() {
    static std::string dir = [] {
        char pattern[] = "/tmp/prog_unit_fuzz.XXXXXX";
        const char *made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return dir.c_str();
}

/* Builds, runs and removes the unit of text in a child; false when the
 * child ended abnormally. */
bool run_in_child(const std::string &text) {
    const char *dir = scratch_directory();
    const pid_t pid = fork();
    if (pid < 0) return true;
    if (pid == 0) {
        const int report = dup(2);
        if (report >= 0 && __sanitizer_set_report_fd != nullptr)
            __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<intptr_t>(report)));
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        if (chdir(dir) != 0) _exit(0);
        std::string source = text;
        unitptr u = prog_unit(0, 0, 0, 0, "....", &source[0], ROOT);
        if (u != nullptr && !is_not_unit(u)) {
            exec_unit(u);
            remove_unit(u);
        }
        _exit(0);
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (useconds_t pause = 20;; pause = pause < 2000 ? 2 * pause : pause) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return true;
        if (std::chrono::steady_clock::now() - start > kRunTime) { /* a script still running */
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return true;
        }
        usleep(pause);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = [] {
        ruxfuzz::silence_diagnostics();
        rux_set_vprintf(quiet_out);
        rux_set_vfprintf_for_stderr(quiet_err);
        init_rux();
        return true;
    }();
    (void)ready;
    std::string text(reinterpret_cast<const char *>(data), size);
    text = text.c_str(); /* a source ends at its first zero byte */
    if (reaches_outside(text)) return 0;

    std::string source = text;
    prog_data *prog = CompileProgram(&source[0], "....", 0, 0, 0, 0, nullptr);
    free_prog_data(prog);
    rux_get_prog_token(const_cast<char *>(""));

    if (!run_in_child(text)) {
        std::fprintf(stderr, "prog_unit_fuzz: the unit's child ended abnormally\n");
        std::abort();
    }
    return 0;
}
