/* The unit gzip_file of the folder "woxutil": compresses or uncompresses a file with gzip, in place or into a destination file. */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "woxutil.h"

extern char **environ;

namespace {

const char kRoutine[] = "gzip_file";

/* Runs the program with its arguments, no shell between; with a
 * destination its standard output goes there (created or truncated).
 * True when it ran and exited with status 0. */
bool run(const std::vector<std::string> &args, const char *destination) {
    std::vector<char *> argv;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    if (destination &&
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, destination,
                                         O_WRONLY | O_CREAT | O_TRUNC, 0666) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int exec_gzip_file(unitptr u) {
    const char *source = static_cast<const char *>(u->inp[0]->p[0]->adr);
    const char *destination = static_cast<const char *>(u->inp[1]->p[0]->adr);
    if (!source) source = "";
    const bool in_place = !destination || !*destination;
    /* writing into the source would truncate it before it is read */
    if (!in_place && (std::string(source) == destination || rux_paths_are_equal(source, destination))) {
        error_msg(1, kRoutine, 0, ("Destination is the source file \"" + std::string(source) + "\"").c_str());
        return 0;
    }
    const int mode = static_cast<int>(woxutil::scalar(u->inp[2], 0));
    const int level = std::clamp(static_cast<int>(woxutil::scalar(u->inp[2], 1)), 1, 9);
    std::vector<std::string> args{mode == 0 ? "gzip" : "gunzip", "-" + std::to_string(level)};
    if (!in_place) args.emplace_back("-c");
    /* a file name that begins with "-" stays a file name */
    args.emplace_back("--");
    args.emplace_back(source);
    if (!run(args, in_place ? nullptr : destination)) {
        std::string line;
        for (const std::string &a : args) line += (line.empty() ? "" : " ") + a;
        error_msg(1, kRoutine, 0, ("Cannot execute \"" + line + "\"").c_str());
    }
    return 0;
}

} // namespace

extern "C" {

unitptr gzip_file(unitptr host) {
    unitptr u = primitive_unit(RUX_INP, RUX_STRING, 10, RUX_INP, RUX_STRING, 10, RUX_INP, RUX_SCALAR, 2,
                               RUX_HOST, host);
    return woxutil::finish(u, kRoutine, exec_gzip_file);
}

} // extern "C"
