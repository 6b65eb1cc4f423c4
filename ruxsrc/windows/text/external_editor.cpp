/* Editing a widget's text in an external editor through a temporary file.
 *
 * The file is made exclusively, mode 0600, and never through a symbolic
 * link, so a file or link already standing at the name is refused rather
 * than overwritten or followed. The editor runs without a shell, its
 * command split at blanks and the file name passed as one argument, so a
 * name cannot change what runs. Every failure leaves the text as it was. */
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "text_internal.h"

extern char **environ;

namespace {

using namespace rux::text;

/* Longest generated name of a temporary file, its ".c" included. */
constexpr size_t kNameMax = 99;

/* Temporary files made so far by this process, and its id as first taken. */
int g_calls = 0;
int process_id() {
    static const int pid = static_cast<int>(getpid());
    return pid;
}

/* The name pattern with its first "%d" replaced by the process id and the
 * second by the call counter; every other character stays as it is. */
std::string fill_numbers(const char *pattern, int pid, int counter) {
    std::string name;
    int used = 0;
    for (const char *p = pattern; *p; ++p) {
        if (p[0] == '%' && p[1] == 'd' && used < 2) {
            name += std::to_string(used == 0 ? pid : counter);
            ++used;
            ++p;
        } else {
            name += *p;
        }
    }
    return name;
}

/* A "TEMPFILE=" pattern with every "*" replaced by the generated name: the
 * whole path when the pattern begins with "*", else its last component. */
std::string name_from_pattern(const std::string &pattern, const std::string &generated) {
    const size_t slash = generated.rfind('/');
    const std::string replacement =
        pattern[0] == '*' || slash == std::string::npos ? generated : generated.substr(slash + 1);
    std::string name;
    for (char c : pattern) {
        if (c == '*')
            name += replacement;
        else
            name += c;
    }
    return name;
}

std::vector<std::string> split_at_blanks(const char *text) {
    std::vector<std::string> words;
    std::string word;
    for (const char *p = text;; ++p) {
        if (*p == '\0' || *p == ' ' || *p == '\t') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*p == '\0') break;
        } else {
            word += *p;
        }
    }
    return words;
}

/* The editor command: MYEDITOR, else EDITOR, else "emacs". */
std::vector<std::string> editor_command() {
    for (const char *variable : {"MYEDITOR", "EDITOR"}) {
        const char *value = std::getenv(variable);
        if (value == nullptr) continue;
        std::vector<std::string> words = split_at_blanks(value);
        if (!words.empty()) return words;
    }
    return {"emacs"};
}

bool write_lines(int fd, const textwinstate *s) {
    for (const textline *l = findfirstline(s); l; l = l->next) {
        const char *p = l->text;
        size_t left = std::strlen(p);
        while (left > 0) {
            const ssize_t n = write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    return true;
}

/* Runs the command and waits for it: true when it ran and exited with 0. */
bool run_and_wait(const std::vector<std::string> &words) {
    std::vector<char *> argv;
    for (const std::string &w : words) argv.push_back(const_cast<char *>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string joined(const std::vector<std::string> &words) {
    std::string line;
    for (const std::string &w : words) {
        if (!line.empty()) line += ' ';
        line += w;
    }
    return line;
}

} // namespace

extern "C" {

int rux_call_editor(textwinstate *state) {
    if (state == nullptr || state->cl == nullptr) return 0;
    state->redraw = -1;
    if (state->rows <= 2) {
        rux_bell();
        return 0;
    }
    const char *name_pattern = std::getenv("VYREDITBUFNAME");
    const bool named_by_user = name_pattern != nullptr;
    std::string generated =
        fill_numbers(named_by_user ? name_pattern : "/tmp/vyrBuf-%d.%d", process_id(), g_calls++);

    const textline *first = findfirstline(state);
    const std::string first_line(first->text, first->len);
    std::string pattern;
    const size_t at = first_line.find("TEMPFILE=");
    if (at != std::string::npos) {
        const size_t from = at + std::strlen("TEMPFILE=");
        pattern = first_line.substr(from, first_line.find_first_of(" \t", from) - from);
        pattern = pattern.substr(0, kNameMax);
        if (pattern.find('*') == std::string::npos) pattern.clear();
    }
    if (pattern.empty() && first_line.find("-*-mode: C;-*-") != std::string::npos)
        generated += ".c";
    const std::string file = pattern.empty() ? generated : name_from_pattern(pattern, generated);

    /* a name too long for the generated-name limit is refused, not cut */
    int fd = -1;
    if (generated.size() <= kNameMax)
        fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        rux_error("Cannot open temp file \n \"%s\" \n for editing!\n", file.c_str());
        return 0;
    }
    const bool written = write_lines(fd, state);
    if (close(fd) != 0 || !written) {
        unlink(file.c_str());
        rux_error("Error when writing temp file \n \"%s\" \n for editing!\n", file.c_str());
        return 0;
    }
    /* the editor's own removal rule: only the generated name, and only
     * when the user did not choose the names */
    const bool remove_after = !named_by_user && file == generated;

    std::vector<std::string> command = editor_command();
    /* Built in two steps: GCC 12 at -O3 takes "+" + std::string for an
     * overlapping copy and stops the optimised build. */
    std::string line_option = "+";
    line_option += std::to_string(state->cyt + 1);
    command.push_back(line_option);
    command.push_back(file);
    if (!run_and_wait(command)) {
        rux_error("Error return of editor call: \"%s\"\n", joined(command).c_str());
        if (remove_after) unlink(file.c_str());
        return 0;
    }
    const int rfd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    FILE *stream = rfd >= 0 ? fdopen(rfd, "r") : nullptr;
    if (stream == nullptr) {
        if (rfd >= 0) close(rfd);
        rux_error("Error when reading temp file \n \"%s\" \n for editing!\n", file.c_str());
        if (remove_after) unlink(file.c_str());
        return 0;
    }
    char *text = strfile(stream, 0);
    std::fclose(stream);
    if (text == nullptr) {
        rux_error("Error when reading temp file \n \"%s\" \n for editing!\n", file.c_str());
        if (remove_after) unlink(file.c_str());
        return 0;
    }
    move_cursor_to(state, 0, 0);
    mktextwinstate(text, state);
    std::free(text);
    state->marked = 0;
    if (remove_after) unlink(file.c_str());
    return 1;
}

} // extern "C"
