/* Text scanning for the dialog layout: line ends and undoubled characters of a format, and the blank-free names callers keep in formats. */
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "dialogs_internal.h"

namespace {

// Copies exactly n bytes and adds the terminator, so a slice needs none of its own. The result
// comes from malloc and belongs to the caller; null means no memory.
char *copy_of(const char *from, size_t n) {
    char *out = static_cast<char *>(std::malloc(n + 1));
    if (!out) {
        return nullptr;
    }
    std::memcpy(out, from, n);
    out[n] = 0;
    return out;
}

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

} // namespace

extern "C" {

// Returns the percent sign of the first "%n" or "%p", or null when neither occurs. In "a%%n%n" the
// result is offset 4, because the doubled sign uses up both characters before the first n.
const char *find_next_eol(const char *text) {
    if (!text) {
        return nullptr;
    }
    for (const char *p = text; *p; p++) {
        if (*p != '%') {
            continue;
        }
        if (p[1] == '%') {
            p++; /* "%%": a literal percent sign, whatever follows */
            continue;
        }
        if (p[1] == 'n' || p[1] == 'p') {
            return p;
        }
    }
    return nullptr;
}

// Doubled characters are skipped in pairs, so in a run of three the third is found; "a::b:c" with
// ':' gives offset 4.
const char *str_single_chr(const char *text, int c) {
    if (!text || c == 0) {
        return nullptr;
    }
    for (const char *p = text; *p; p++) {
        if (*p != c) {
            continue;
        }
        if (p[1] == c) {
            p++;
            continue;
        }
        return p;
    }
    return nullptr;
}

// Trims both ends, then replaces inner blanks one for one: " a  b " with '_' becomes "a__b". Text
// of blanks alone gives an empty string. The caller frees the result.
char *rux_replace_spaces(const char *text, int c) {
    if (!text) {
        return nullptr;
    }
    size_t b = 0;
    size_t e = std::strlen(text);
    while (b < e && is_blank(text[b])) {
        b++;
    }
    while (e > b && is_blank(text[e - 1])) {
        e--;
    }
    char *out = copy_of(text + b, e - b);
    for (char *p = out; p && *p; p++) {
        if (is_blank(*p)) {
            *p = static_cast<char>(c);
        }
    }
    return out;
}

// Turns each c into a space, even one that was in the name from the start; a replaced tab also
// returns as a space.
char *rux_restore_spaces(const char *text, int c) {
    if (!text) {
        return nullptr;
    }
    char *out = copy_of(text, std::strlen(text));
    for (char *p = out; p && *p; p++) {
        if (*p == c) {
            *p = ' ';
        }
    }
    return out;
}

void remove_trailing_char(char *text, const char *set) {
    if (!text || !set) {
        return;
    }
    size_t n = std::strlen(text);
    // Stopping at one character keeps the first even when it is in set.
    while (n > 1 && std::strchr(set, text[n - 1])) {
        text[--n] = 0;
    }
}

} // extern "C"

extern "C" {

// Each source character yields at most one output character, so dst needs room for end - src + 1
// bytes. A null src gives an empty string.
char *copy_and_translate(char *dst, const char *src, const char *end, int lines, int width) {
    if (!dst) {
        return nullptr;
    }
    char *out = dst;
    int breaks = 0;
    int on_line = 0;
    for (const char *p = src; p && p < end && *p && breaks < lines; p++) {
        if (*p == '\\' || *p == '\n') {
            // A backslash right before a newline counts as one break with it, not two.
            if (*p == '\\' && p + 1 < end && p[1] == '\n') {
                p++;
            }
            *out++ = '\n';
            breaks++;
            on_line = 0;
            continue;
        }
        char c = *p;
        if (c == '%' && p + 1 < end && p[1]) {
            p++; /* "%x" reads as "%" */
        }
        // Characters beyond width are dropped, but scanning goes on to the next break.
        if (on_line < width) {
            *out++ = c;
            on_line++;
        }
    }
    *out = 0;
    return dst;
}

} // extern "C"
