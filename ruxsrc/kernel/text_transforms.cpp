/* Small text transformations: escapes, newlines, separators and blanks. */
#include <cstdlib>
#include <cstring>
#include <string>

#include "growable_text.h"
#include "rux_kernel.h"

namespace {

/* The character that a backslash followed by c stands for. */
char unescaped(char c) {
    switch (c) {
        case '0':
            return '\0';
        case 'a':
            return '\a';
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'v':
            return '\v';
        default:
            return c; // also the double quote and the backslash
    }
}

} // namespace

extern "C" {

char *strdup_without_verts(const char *text) { return rux_filtered_str(text, "|"); }

/* The white space of the C locale. */
char *RemoveSpaces(const char *text) { return rux_filtered_str(text, " \t\n\v\f\r"); }

char *restore_newlines(char *text) {
    if (!text) return nullptr;
    char *to = text;
    for (const char *p = text; *p; ++p) {
        if (p[0] == '\\' && p[1] == 'n') {
            *to++ = '\n';
            ++p;
        } else {
            *to++ = *p;
        }
    }
    *to = '\0';
    return text;
}

char *rux_explicit_newlines(const char *text) {
    if (!text) return nullptr;
    std::string out;
    for (const char *p = text; *p; ++p) {
        if (*p == '\n') out += "\\n";
        out += *p;
    }
    return rux::new_plain_text(out);
}

int rux_str_has_unquoted_special_chars(const char *text) {
    if (!text) return 0;
    const char *quote = strchr(text, '"');
    return quote && quote != text && quote[-1] != '\\';
}

char *rux_process_quoted_chars_of(char *text) {
    if (!text) return nullptr;
    /* The whole original text is processed, also after an escaped zero. */
    size_t len = strlen(text);
    char *to = text;
    for (size_t i = 0; i < len; ++i) {
        if (text[i] == '\\' && i + 1 < len) {
            *to++ = unescaped(text[++i]);
        } else {
            *to++ = text[i]; // a backslash at the very end stays
        }
    }
    *to = '\0';
    return text;
}

} // extern "C"
