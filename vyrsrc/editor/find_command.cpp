/* The Find command: the search window that finds icons by name or label in
 * the folders or the circuit, and finds and replaces text in the entries of
 * the icons' dialogs, forwards and backwards.
 *
 * Matching and the tree walks come first; the search state and the window
 * loop follow. */
#include "find_command.h"

#include <cctype>
#include <cstring>

#include "icons.h"

namespace {

bool has_sub_icons(unitptr icon) { return icon && icon->first && isIconUnit(icon->first); }

/* The last icon among the subunits, passing over the wires and notes that
 * follow the icons. */
unitptr last_sub_icon(unitptr icon) {
    unitptr last = nullptr;
    for (unitptr s = icon ? icon->first : nullptr; s; s = s->succ)
        if (isIconUnit(s)) last = s;
    return last;
}

/* The length of the match of pattern at p, or 0. */
int match_at(const char *p, const char *pattern, size_t n, int mode) {
    switch (mode) {
    case 0: return std::strncmp(p, pattern, n) == 0 ? static_cast<int>(n) : 0;
    case 1: return strnequal1(p, pattern, static_cast<int>(n)) ? static_cast<int>(n) : 0;
    default: return rux_strmatch1(p, pattern);
    }
}

} // namespace

std::string VyrModifySearchPattern(const char *pattern) {
    std::string out;
    bool in_brackets = false;
    for (const char *p = pattern ? pattern : ""; *p; ++p) {
        if (in_brackets) {
            in_brackets = *p != ']';
            out += *p;
        } else if (*p == '_' || *p == '|') {
            out += "[_|]";
        } else {
            in_brackets = *p == '[';
            out += *p;
        }
    }
    return out;
}

extern "C" {

int strnequal1(const char *a, const char *b, int n) {
    if (!b || !*b) return 1;
    if (n < 1 || !a || !*a) return 0;
    const size_t len = std::strlen(b);
    if (len > static_cast<size_t>(n)) return 0;
    for (size_t k = 0; k < len; ++k) {
        if (!a[k]) return 0;
        if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
            return 0;
    }
    return 1;
}

const char *vyr_strstr(const char *text, const char *lower, const char *pattern, int mode,
                       int *length) {
    if (length) *length = 0;
    if (!text || !pattern || !*pattern) return nullptr;
    const size_t n = std::strlen(pattern);
    if (!lower) {
        for (const char *p = text; *p; ++p)
            if (const int m = match_at(p, pattern, n, mode)) {
                if (length) *length = m;
                return p;
            }
        return nullptr;
    }
    if (text < lower) return nullptr;
    for (size_t back = 0;; ++back) {
        const char *p = text - back;
        if (*p)
            if (const int m = match_at(p, pattern, n, mode)) {
                if (length) *length = m;
                return p;
            }
        if (p == lower) return nullptr;
    }
}

unitptr NextIconUnit(unitptr icon, unitptr root) {
    if (!icon) return nullptr;
    if (has_sub_icons(icon)) return icon->first;
    for (unitptr u = icon; u && u != root; u = u->host) {
        if (u->succ && isIconUnit(u->succ)) return u->succ;
    }
    return nullptr;
}

unitptr PrevIconUnit(unitptr icon, unitptr root) {
    if (!icon) return nullptr;
    if (icon->pred && isIconUnit(icon->pred)) {
        unitptr u = icon->pred;
        while (unitptr last = last_sub_icon(u)) u = last;
        return u;
    }
    return icon->host == root || !isIconUnit(icon->host) ? nullptr : icon->host;
}

unitptr GetDialogOf(unitptr icon, int which) {
    const VyrIcon_ *r = VyrIconRecord(icon);
    if (!r) return nullptr;
    switch (which) {
    case 0: return r->config_dialog;
    case 1: return r->creation_dialog;
    case 2: return r->define_window;
    default: return nullptr;
    }
}

} // extern "C"
