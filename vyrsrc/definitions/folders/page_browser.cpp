/* HTML manual pages and info files handed to a running web browser through its remote-control request.
 *
 * The browser program is a setting (VYR_BROWSER): a program name looked
 * up on PATH or a path. It is started without a shell, with the two
 * arguments "-remote" and "openFile(<path>)", and the editor waits for
 * it; a path holding ")" or "," would end or split that request, so such
 * a path is not handed over at all. */
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor.h"
#include "folders/manual_pages.h"

extern char **environ;

namespace {

constexpr const char *kBrowserSetting = "VYR_BROWSER";

} // namespace

extern "C" {

int VyrDisplayHTMLManPage(const char *path) {
    if (!path || !*path) return 0;
    const char *browser = std::getenv(kBrowserSetting);
    if (!browser || !*browser) {
        rux_warning(" no browser set (%s) to show %s \n", kBrowserSetting, path);
        return 0;
    }
    if (std::strpbrk(path, "),")) {
        rux_warning(" cannot hand \"%s\" to the browser: its name holds \")\" or \",\" \n", path);
        return 0;
    }
    std::string program = browser, option = "-remote", request = std::string("openFile(") + path + ")";
    char *argv[] = {program.data(), option.data(), request.data(), nullptr};
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (started != 0) {
        rux_warning(" cannot start the browser \"%s\": %s \n", browser, std::strerror(started));
        return 0;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return 0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
}

} // extern "C"
