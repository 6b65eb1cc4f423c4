/* Script system commands: the user's permission file, the decision whether a command may run, and the system instruction.
 *
 * The permission file lists command patterns; it is read once per process
 * and must be protected against writing so that a script cannot widen its
 * own permissions. The file is opened without blocking (a FIFO at its path
 * cannot stall the unit) and judged from its mode bits, because an access
 * test always succeeds for root. In a pattern "*" stands for a run of
 * ordinary characters only: the shell's command separators, redirections and
 * substitutions match only where the pattern writes them, so that
 * "echo *" cannot be stretched into "echo hi; rm ...". A pattern that is "*"
 * alone permits every command, as the user asked for. */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "progexec/exec_internal.h"
#include "progexec/system_calls.h"

using namespace progexec;

namespace {

constexpr int kMaxPatterns = 200;
constexpr size_t kMaxLine = 998; /* characters of one line */

const char kPermissionFile[] = "~/.rux_permit_system_calls";
const char kNoPermissionSet[] = "no permission set!";
const char kNoFile[] = "no permission file .rux_permit_system_calls! (or read-protected)";
const char kWritable[] = "permission file not write protected!";
const char kNoneAccepted[] = "no permission accepted";
const char kNoMatch[] = "no permission match for this command!";
const char kPlugin[] = "no system calls when running as a plug-in!";

std::vector<std::string> gapcCommandPattern;
int giNumPatterns = 0;
const char *gpcRefusal = kNoPermissionSet;

bool is_shell_char(char c) { return strchr(";&|$()<>`\\\n\r", c) != nullptr && c != '\0'; }

/* Whether text from t matches pattern from p: "*" a run of ordinary
 * characters, "?" one ordinary character, "\x" the character x, every other
 * character itself. */
bool matches(const char *t, const char *p) {
    while (*p != '\0') {
        if (*p == '*') {
            while (*p == '*') ++p;
            for (const char *s = t;; ++s) {
                if (matches(s, p)) return true;
                if (*s == '\0' || is_shell_char(*s)) return false;
            }
        }
        if (*t == '\0') return false;
        if (*p == '?') {
            if (is_shell_char(*t)) return false;
        } else {
            if (*p == '\\' && p[1] != '\0') ++p;
            if (*p != *t) return false;
        }
        ++p, ++t;
    }
    return *t == '\0';
}

/* Whether the open file may grant permissions: a regular file of the user
 * or root that nobody but root can write. */
bool write_protected(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const uid_t uid = geteuid();
    if (st.st_uid != uid && st.st_uid != 0) return false;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
    if (st.st_uid == uid && (st.st_mode & S_IWUSR) != 0) return false;
    return true;
}

void refuse(const char *reason) {
    giNumPatterns = -1;
    gpcRefusal = reason;
    gapcCommandPattern.clear();
}

void trim(std::string &s) {
    const char *blanks = " \t\r\n\f\v";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) {
        s.clear();
        return;
    }
    s = s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

void read_permission_file() {
    char *path = rux_expand_file_name(nullptr, kPermissionFile);
    const int fd = path != nullptr ? open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
    free(path);
    if (fd < 0) {
        refuse(kNoFile);
        return;
    }
    if (!write_protected(fd)) {
        close(fd);
        refuse(kWritable);
        return;
    }
    FILE *file = fdopen(fd, "r");
    if (file == nullptr) {
        close(fd);
        refuse(kNoFile);
        return;
    }
    std::vector<std::string> patterns;
    char *line = nullptr;
    size_t capacity = 0;
    ssize_t got = 0;
    bool refused = false;
    while ((got = getline(&line, &capacity, file)) >= 0) {
        std::string text(line, static_cast<size_t>(got));
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (text.size() > kMaxLine) {
            refused = true;
            break;
        }
        if (!text.empty() && text[0] == '#') continue;
        if (static_cast<int>(patterns.size()) >= kMaxPatterns) {
            fprintf(stderr, "max nr (%d) of command patterns exceeded\n[no pattern accepted]\n",
                    kMaxPatterns);
            refused = true;
            break;
        }
        trim(text);
        patterns.push_back(text);
    }
    free(line);
    fclose(file);
    if (refused) {
        refuse(kNoneAccepted);
        return;
    }
    gapcCommandPattern = std::move(patterns);
    giNumPatterns = static_cast<int>(gapcCommandPattern.size());
}

} // namespace

extern "C" const char *IllegalSystemCall(const char *command) {
    if (rux_plugin_mode()) return kPlugin;
    if (command == nullptr) return kNoMatch;
    if (giNumPatterns == 0) read_permission_file();
    if (giNumPatterns < 1) return gpcRefusal;
    for (const std::string &pattern : gapcCommandPattern)
        if (pattern == "*" || matches(command, pattern.c_str())) return nullptr;
    return kNoMatch;
}

extern "C" double ExecuteSystemCall(const char *command, prog_instruction *at) {
    const char *reason = IllegalSystemCall(command);
    if (reason != nullptr) {
        RuntimeException(at, "badop:denied",
                         "ignored attempted call\n>>>  system( \"%s\" ) :\n%s\n",
                         command != nullptr ? command : "", reason);
        return 0;
    }
    fflush(stdout);
    fflush(stderr);
    return static_cast<double>(std::system(command));
}

/* system() inside a compiled function: the same check, the refusal raised
 * at the instruction that called the function. */
extern "C" double rux_prog_checked_system(const char *command) {
    return ExecuteSystemCall(command, rux_prog_errinstruc());
}

void reset_system_call_permissions() {
    gapcCommandPattern.clear();
    giNumPatterns = 0;
    gpcRefusal = kNoPermissionSet;
}

namespace {

/* [k, v] -> [status]: the command text from element k of v. */
ProgKindResult system_kind(prog_instruction **ip, float **sp, int) {
    const int v = trunc_int(*(*sp)--);
    float *slot = *sp;
    const int k = trunc_int(*slot) + prog_current_index_shift(v);
    *slot = static_cast<float>(k);
    const int dim = var_dim((*ip)->b.i);
    if (k < 0 || (k > (*ip)->a.i && k >= dim)) {
        RuntimeException(*ip, "badop:index", "index (value=%d) out of range [0..%d[!\n", k, dim);
        return ProgKindResult::Exception;
    }
    char *text = StrFromArrayVar(v, k);
    if (text == nullptr) {
        *slot = 0;
    } else {
        *slot = static_cast<float>(ExecuteSystemCall(text, *ip));
        free(text);
    }
    ++*ip;
    return giException != 0 ? ProgKindResult::Exception : ProgKindResult::Next;
}

const bool gbRegistered = [] {
    gaKindHandler[OP_SYSTEM] = system_kind;
    return true;
}();

} // namespace
