/* String helpers: duplicates, filtering, comparison with an optional character,
 * substring substitution, printf into a new string, and the watched free.
 *
 * Every text returned here is a malloc'd buffer that the caller frees with
 * free(), so that growable-text routines may reallocate it. */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "growable_text.h"
#include "rux_kernel.h"

extern "C" {
void *gpCheckAdr = nullptr;
}

namespace {

/* Extra room a formatted string may take beyond its format. */
constexpr size_t kFormatSlack = 5000;

} // namespace

extern "C" {

char *RuxStrDup(const char *text) {
    if (text == nullptr) return nullptr;
    return rux::store_text(nullptr, 0, text, std::strlen(text));
}

char *rux_strdup(const char *text) {
    if (text == nullptr) return nullptr;
    return rux::new_plain_text(text);
}

char *rux_filtered_str(const char *text, const char *set) {
    if (text == nullptr) return nullptr;
    std::string kept;
    for (const char *c = text; *c != '\0'; ++c)
        if (set == nullptr || std::strchr(set, *c) == nullptr) kept += *c;
    return rux::new_plain_text(kept);
}

int rux_strcmp(const char *a, const char *b, char optional) {
    if (a == nullptr || b == nullptr) return a == b ? 0 : 1;
    /* Matching an optional character of b against the same character of a
     * is never worse than skipping it, so one greedy pass decides. */
    while (*a != '\0' || *b != '\0') {
        if (*b != '\0' && *b == optional) {
            if (*a == optional) ++a;
            ++b;
        } else if (*a != '\0' && *a == *b) {
            ++a;
            ++b;
        } else {
            return 1;
        }
    }
    return 0;
}

char *rux_str_subst(int start, int length, const char *text, const char *old_text,
                    const char *new_text) {
    if (text == nullptr) return nullptr;
    std::string_view in(text);
    if (old_text == nullptr || *old_text == '\0') return rux::new_plain_text(in);
    std::string_view from(old_text);
    std::string_view to(new_text == nullptr ? "" : new_text);
    const long long first = start;
    const long long end = first + length; /* occurrences must begin before this */

    std::string out;
    size_t done = 0;
    size_t pos = first > 0 ? static_cast<size_t>(first) : 0;
    while (pos < in.size()) {
        pos = in.find(from, pos);
        if (pos == std::string_view::npos || static_cast<long long>(pos) >= end) break;
        out.append(in.substr(done, pos - done));
        out.append(to);
        pos += from.size();
        done = pos;
    }
    out.append(in.substr(done));
    return rux::new_plain_text(out);
}

char *rux_str_from_args(const char *format, ...) {
    if (format == nullptr) return nullptr;
    const size_t limit = std::strlen(format) + kFormatSlack;
    va_list ap;
    va_start(ap, format);
    va_list again;
    va_copy(again, ap);
    const int needed = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    char *result = nullptr;
    if (needed < 0) {
        /* the C library refused the format: nothing sensible to return */
    } else if (static_cast<size_t>(needed) > limit) {
        rux_error(
            "%S: fatal error in routine rux_str_from_args:\n"
            "arguments exceed buffer limit (%d bytes)!\n",
            "rux_str_from_args", static_cast<int>(limit));
    } else {
        result = static_cast<char *>(std::malloc(static_cast<size_t>(needed) + 1));
        if (result != nullptr)
            std::vsnprintf(result, static_cast<size_t>(needed) + 1, format, again);
    }
    va_end(again);
    return result;
}

void RuxFree(void *pointer, const char *file, int line) {
    if (pointer != nullptr && pointer == gpCheckAdr)
        std::printf("file %s line %d: freeing at %p\n", file ? file : "(null)", line, pointer);
    std::free(pointer);
}
}
