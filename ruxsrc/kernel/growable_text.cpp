/* Growable texts: copies, appends and positioned writes that grow a heap text in 20-character steps.
 *
 * A text's buffer size is never stored: it is derived from the text's
 * length, and a text is only reallocated when its new length needs a larger
 * buffer than its old length did. A shorter text keeps its larger buffer,
 * which the rule then understates, never overstates. */
#include "growable_text.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "rux_kernel.h"

namespace rux {

char *store_text(char *text, size_t old_length, const char *data, size_t len) {
    size_t need = text_capacity(len);
    if (!text) {
        text = static_cast<char *>(malloc(need));
    } else if (need > text_capacity(old_length)) {
        text = static_cast<char *>(realloc(text, need));
    }
    if (!text) return nullptr;
    memmove(text, data, len);
    text[len] = '\0';
    return text;
}

char *new_plain_text(std::string_view s) {
    char *t = static_cast<char *>(malloc(s.size() + 1));
    if (!t) return nullptr;
    memcpy(t, s.data(), s.size());
    t[s.size()] = '\0';
    return t;
}

} // namespace rux

namespace {

size_t length_of(const char *text) { return text ? strlen(text) : 0; }

/* Whether source points into the len + 1 bytes of text. */
bool inside(const char *source, const char *text, size_t len) {
    if (!source || !text) return false;
    std::less_equal<const char *> le;
    return le(text, source) && le(source, text + len);
}

/* The magnitude of a negative position, without overflow for INT_MIN. */
size_t magnitude(int n) { return static_cast<size_t>(-static_cast<long long>(n)); }

} // namespace

extern "C" {

char *RuxStrCpy(char *text, const char *source) {
    /* A source inside text is no longer than text, so text is not moved. */
    return rux::store_text(text, length_of(text), source ? source : "", length_of(source));
}

char *RuxStrCpy1(char *text, const char *source, int n) {
    /* A huge n asks for more memory than there is: report it and keep
     * the text, never let the allocation failure leave this function. */
    try {
        size_t old_length = length_of(text);
        std::string old(text ? text : "");
        std::string src(source ? source : "");
        std::string result;
        if (n >= 0) {
            size_t keep = static_cast<size_t>(n);
            result = old.substr(0, keep);
            result.resize(keep, ' ');
            result += src;
        } else {
            size_t tail = magnitude(n);
            if (old.size() < tail) old.insert(0, tail - old.size(), ' ');
            result = src + old.substr(old.size() - tail);
        }
        return rux::store_text(text, old_length, result.data(), result.size());
    } catch (const std::bad_alloc &) {
        rux_error("%S: text of %d characters too long!\n", "RuxStrCpy1", n);
        return text;
    }
}

char *RuxStrCat(char *text, const char *source) {
    size_t len = length_of(text);
    size_t add = length_of(source);
    if (inside(source, text, len)) {
        std::string whole = std::string(text) + source;
        return rux::store_text(text, len, whole.data(), whole.size());
    }
    size_t need = rux::text_capacity(len + add);
    if (!text) {
        text = static_cast<char *>(malloc(need));
        if (!text) return nullptr;
        text[0] = '\0';
    } else if (need > rux::text_capacity(len)) {
        text = static_cast<char *>(realloc(text, need));
        if (!text) return nullptr;
    }
    memcpy(text + len, source ? source : "", add);
    text[len + add] = '\0';
    return text;
}

char *RuxStrCat1(char *text, const char *source, int n) {
    /* A huge n asks for more memory than there is: report it and keep
     * the text, never let the allocation failure leave this function. */
    try {
        std::string old(text ? text : "");
        std::string src(source ? source : "");
        std::string result;
        if (n >= 0) {
            result = old + std::string(static_cast<size_t>(n), ' ') + src;
        } else {
            size_t back = magnitude(n);
            if (old.size() < back) {
                result = src + std::string(back - old.size(), ' ') + old;
            } else {
                size_t at = old.size() - back;
                result = old.substr(0, at) + src + old.substr(at);
            }
        }
        return rux::store_text(text, old.size(), result.data(), result.size());
    } catch (const std::bad_alloc &) {
        rux_error("%S: text of %d characters too long!\n", "RuxStrCat1", n);
        return text;
    }
}

} // extern "C"
