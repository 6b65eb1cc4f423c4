/* Kernel-internal helpers for the heap texts the library hands out: growable texts, plain copies and arrays of copies. */
#ifndef RUX_GROWABLE_TEXT_H
#define RUX_GROWABLE_TEXT_H

#include <cstddef>
#include <cstdlib>
#include <string_view>

#include "rux_kernel.h"

namespace rux {

/* Buffer size of a growable text of the given length: the length rounded
 * down to a multiple of the growth step, plus one step. */
inline size_t text_capacity(size_t length) { return RUX_TEXT_STEP * (length / RUX_TEXT_STEP + 1); }

/* Makes text (of length old_length, NULL for none) hold the len bytes at
 * data followed by a terminator and returns the possibly moved buffer; NULL
 * when the allocation failed (text is then left as it was). data must not
 * lie inside text's buffer unless len <= old_length. */
char *store_text(char *text, size_t old_length, const char *data, size_t len);

/* A plain heap copy of s (exact size, freed with free()); NULL when the
 * allocation failed. */
char *new_plain_text(std::string_view s);

/* A new array of exactly texts.size() new plain copies (room for one
 * pointer when there are none), as returned to callers that free each text
 * and then the array; NULL when the array cannot be allocated. */
template <typename Texts>
char **new_text_array(const Texts &texts) {
    const size_t n = texts.size();
    char **list = static_cast<char **>(std::calloc(n == 0 ? 1 : n, sizeof(char *)));
    if (list == nullptr) return nullptr;
    size_t i = 0;
    for (const auto &t : texts) list[i++] = new_plain_text(t);
    return list;
}

} // namespace rux

#endif
