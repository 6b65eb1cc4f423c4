/* Text helpers of the scripted unit: the tail of an error text, function comments, text and vector copies and a stream search. */
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rux_prog.h"

namespace {

void skip_blanks(const char *&p) {
    while (*p != '\0' && isspace(static_cast<unsigned char>(*p))) ++p;
}

/* Whether p starts with word, and then moves p behind it. */
bool take(const char *&p, const char *word) {
    const size_t n = strlen(word);
    if (strncmp(p, word, n) != 0) return false;
    p += n;
    return true;
}

} // namespace

extern "C" {

char *rux_tail_of_str(const char *text, const char *marker, int n) {
    if (text == nullptr) return nullptr;
    if (n < 1) n = 1;
    const char *p = text + strlen(text);
    int feeds = 0;
    const int wanted = n > 1 ? n - 1 : 1;
    while (p > text) {
        --p;
        if (*p == '\n' && ++feeds == wanted) {
            std::string tail = marker != nullptr ? marker : "";
            tail += p;
            return rux_strdup(tail.c_str());
        }
    }
    return rux_strdup(text);
}

char *rux_prog_comment_of(const char *name, char **cursor) {
    if (name == nullptr || cursor == nullptr || *cursor == nullptr || *name == '\0') return nullptr;
    for (;;) {
        const char *at = strstr(*cursor, name);
        if (at == nullptr) return nullptr;
        const char *p = at + strlen(name);
        skip_blanks(p);
        bool ok = take(p, "(");
        skip_blanks(p);
        const char *behind = p; /* where a failed candidate moves the cursor */
        ok = ok && take(p, "void");
        skip_blanks(p);
        ok = ok && take(p, ")");
        if (ok) {
            skip_blanks(p);
            take(p, "{");
            skip_blanks(p);
            ok = take(p, "/*");
        }
        const char *end = ok ? strstr(p, "*/") : nullptr;
        if (end != nullptr) {
            std::string comment;
            for (const char *c = p; c < end; ++c) {
                if (*c == '\n')
                    comment += "%n";
                else
                    comment += *c;
            }
            *cursor = const_cast<char *>(end + 2);
            return rux_strdup(comment.c_str());
        }
        *cursor = const_cast<char *>(behind);
    }
}

void rux_str_to_strvec(const char *text, char *dst, int n) {
    if (n <= 0 || dst == nullptr) return;
    int k = 0;
    for (; text != nullptr && k < n - 1 && text[k] != '\0'; ++k) dst[k] = text[k];
    for (; k < n - 1; ++k) dst[k] = '\0';
}

void rux_str_to_strvec2(const char *text, float *dst, int n) {
    if (n <= 0 || dst == nullptr) return;
    int k = 0;
    for (; text != nullptr && k < n - 1 && text[k] != '\0'; ++k)
        dst[k] = static_cast<float>(static_cast<signed char>(text[k]));
    for (; k < n - 1; ++k) dst[k] = 0;
}

void rux_strvec_to_str2(const float *src, char *dst, int n) {
    if (n <= 0 || dst == nullptr) return;
    int k = 0;
    for (; src != nullptr && k < n - 1; ++k) {
        const float x = src[k];
        const int c = x != x ? 0 : static_cast<int>(x); /* toward zero */
        if (c == 0) break;
        dst[k] = static_cast<char>(c);
    }
    for (; k < n - 1; ++k) dst[k] = '\0';
}

long fstrstr0(FILE *stream, const char *pattern) {
    if (stream == nullptr || pattern == nullptr || *pattern == '\0') return 0;
    const std::string pat = pattern;
    long read = 0;
    size_t matched = 0;
    for (int c; (c = fgetc(stream)) != EOF;) {
        ++read;
        if (static_cast<char>(c) == pat[matched]) {
            if (++matched == pat.size()) return read;
            continue;
        }
        /* the longest prefix of the pattern that ends with this character */
        std::string seen = pat.substr(0, matched) + static_cast<char>(c);
        matched = 0;
        for (size_t k = seen.size(); k > 0; --k)
            if (seen.compare(seen.size() - k, k, pat, 0, k) == 0) {
                matched = k;
                break;
            }
        if (matched == pat.size()) return read;
    }
    return read;
}

} // extern "C"
