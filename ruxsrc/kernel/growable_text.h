/* Kernel-internal helpers of growable texts, shared with the readers that return them. */
#ifndef RUX_GROWABLE_TEXT_H
#define RUX_GROWABLE_TEXT_H

#include <cstddef>
#include <string>

#include "rux_all.h"

namespace rux {

/* Buffer size of a growable text of the given length: the length rounded
 * down to a multiple of the growth step, plus one step. */
inline size_t text_capacity(size_t length) {
    return RUX_TEXT_STEP * (length / RUX_TEXT_STEP + 1);
}

/* Makes text (of length old_length, NULL for none) hold the len bytes at
 * data followed by a terminator and returns the possibly moved buffer; NULL
 * when the allocation failed (text is then left as it was). data must not
 * lie inside text's buffer unless len <= old_length. */
char *store_text(char *text, size_t old_length, const char *data, size_t len);

/* A plain heap copy of s (exact size, freed with free()); NULL when the
 * allocation failed. */
char *new_plain_text(const std::string &s);

}  // namespace rux

#endif
