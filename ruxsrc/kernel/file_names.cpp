/* File-name expansion: defined substitutions, $ARCH and $HOME, the home
 * directory for a leading "~", and joining and comparing paths.
 *
 * An expansion is either complete or refused: a name that would grow beyond
 * the file-name limit is reported and never cut, so that a cut name cannot
 * open some other file. */
#include "rux_kernel.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "file_paths.h"

extern "C" {
char *gpcRuxAlternateHomePath = nullptr;
}

namespace {

/* One pair of the substitution table; an empty old text marks a free slot.
 * The table is a deque so that the stored texts, whose addresses
 * rux_define_filename_substitution hands out, stay where they are. */
struct Substitution {
    std::string old_text;
    std::string new_text;
};

std::deque<Substitution> &substitution_table() {
    static std::deque<Substitution> table;
    return table;
}

/* The copy of the alternate home directory that rux_set_homepath made last;
 * a pointer stored in gpcRuxAlternateHomePath by others is not ours to free. */
char *g_owned_home = nullptr;

std::string apply_substitutions(const char *name) {
    std::string text = name;
    for (const Substitution &s : substitution_table()) {
        if (s.old_text.empty()) continue;
        const int length = static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
        char *replaced =
            rux_str_subst(0, length, text.c_str(), s.old_text.c_str(), s.new_text.c_str());
        if (!replaced) continue;
        text = replaced;
        std::free(replaced);
    }
    return text;
}

/* in with each "$" that is followed by var replaced by the variable's value
 * (empty when unset); the comparison is on the prefix only. */
std::string substitute_variable(const char *var, const char *in) {
    const size_t var_len = std::strlen(var);
    const char *value = std::getenv(var);
    std::string out;
    for (const char *p = in; *p; ++p) {
        if (*p == '$' && var_len > 0 && std::strncmp(p + 1, var, var_len) == 0) {
            if (value) out += value;
            p += var_len;
        } else {
            out += *p;
        }
    }
    return out;
}

std::string home_directory() {
    if (gpcRuxAlternateHomePath) return gpcRuxAlternateHomePath;
    const char *home = std::getenv("HOME");
    return home ? home : "";
}

} // namespace

namespace rux {

std::vector<std::string> split_list(const std::string &list, char separator) {
    std::vector<std::string> entries;
    if (list.empty()) return entries;
    size_t from = 0;
    for (;;) {
        const size_t at = list.find(separator, from);
        entries.push_back(
            list.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return entries;
}

std::optional<std::string> expand_file_name(const char *name) {
    if (!name) return std::nullopt;
    std::string text = apply_substitutions(name);
    text = substitute_variable("ARCH", text.c_str());
    text = substitute_variable("HOME", text.c_str());
    text.erase(0, text.find_first_not_of(" \t"));
    if (!text.empty() && text[0] == '~') {
        std::string home = home_directory();
        if (text.size() == 1 || text[1] == '/') {
            text.replace(0, 1, home);
        } else {
            /* "~user": the user's directory is taken to sit beside ours. */
            const size_t slash = home.rfind('/');
            home.erase(slash == std::string::npos ? 0 : slash + 1);
            text.replace(0, 1, home);
        }
    }
    if (text.size() >= RUX_FILENAME_MAX) {
        rux_error("%S: file name \"%s\" is longer than %d characters when expanded!\n",
                  "rux_expand_file_name", name, RUX_FILENAME_MAX - 1);
        return std::nullopt;
    }
    return text;
}

} // namespace rux

extern "C" {

char *rux_define_filename_substitution(const char *old_text, const char *new_text) {
    if (!old_text || !*old_text) return nullptr;
    std::deque<Substitution> &table = substitution_table();
    Substitution *slot = nullptr;
    for (Substitution &s : table)
        if (s.old_text == old_text) slot = &s;
    if (!new_text) {
        if (slot) *slot = Substitution{};
        return nullptr;
    }
    if (!slot) {
        for (Substitution &s : table)
            if (s.old_text.empty()) slot = &s;
        if (!slot) slot = &table.emplace_back();
        slot->old_text = old_text;
    }
    slot->new_text = new_text;
    return slot->new_text.data();
}

char *rux_exists_filename_substitution(const char *old_text) {
    if (!old_text || !*old_text) return nullptr;
    for (Substitution &s : substitution_table())
        if (s.old_text == old_text) return s.new_text.data();
    return nullptr;
}

char *rux_filename_substitutions(const char *name) {
    if (!name) return nullptr;
    return rux_strdup(apply_substitutions(name).c_str());
}

char *substEnv(char *out, size_t size, const char *var, const char *in) {
    if (!out || !in) return nullptr;
    const std::string text = substitute_variable(var ? var : "", in);
    if (text.size() >= size) {
        rux_error("%S: text \"%s\" is longer than %d characters with $%s substituted!\n",
                  "substEnv", in, static_cast<int>(size > 0 ? size - 1 : 0), var ? var : "");
        return nullptr;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

char *rux_expand_file_name(char *buffer, const char *name) {
    const std::optional<std::string> text = rux::expand_file_name(name);
    if (!text) return nullptr;
    if (!buffer) return rux_strdup(text->c_str());
    std::memcpy(buffer, text->c_str(), text->size() + 1);
    return buffer;
}

char *rux_dircat(char *out, size_t size, ...) {
    if (!out) return nullptr;
    std::string path;
    bool first = true;
    va_list ap;
    va_start(ap, size);
    while (const char *component = va_arg(ap, const char *)) {
        std::string part = component;
        part.erase(0, part.find_first_not_of(" \t\n\r\f\v"));
        if (part.empty() || part == ".") continue;
        if (!first) {
            part.erase(0, part.find_first_not_of('/'));
            if (path.empty() || path.back() != '/') path += '/';
        }
        path += part;
        first = false;
    }
    va_end(ap);
    if (path.size() >= size) {
        rux_error("%S: path \"%s\" is longer than %d characters!\n", "rux_dircat", path.c_str(),
                  static_cast<int>(size > 0 ? size - 1 : 0));
        return nullptr;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return out;
}

int rux_paths_are_equal(const char *a, const char *b) {
    if (!a || !b) return 0;
    if (std::strcmp(a, b) == 0) return 1;
    struct stat sa, sb;
    if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return 0;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

char *rux_set_homepath(const char *path) {
    char *previous = gpcRuxAlternateHomePath ? rux_strdup(gpcRuxAlternateHomePath) : nullptr;
    std::free(g_owned_home);
    g_owned_home = path ? rux_strdup(path) : nullptr;
    gpcRuxAlternateHomePath = g_owned_home;
    return previous;
}

} // extern "C"
