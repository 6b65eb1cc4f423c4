/* Splitting a text into tokens at separator characters, with characters that are tokens of their own. */
#include <cstring>
#include <string_view>
#include <vector>

#include "growable_text.h"
#include "rux_kernel.h"

namespace {

bool in_set(const char *set, char c) { return set && c != '\0' && std::strchr(set, c); }

} // namespace

extern "C" int rux_tokenize_str(const char *text, const char *separators, const char *kept,
                                char ***tokens) {
    std::vector<std::string_view> found;
    if (text) {
        const char *piece = text;
        for (const char *p = text;; ++p) {
            const bool end = *p == '\0';
            const bool keep = in_set(kept, *p);
            if (!end && !keep && !in_set(separators, *p)) continue;
            if (p > piece) found.emplace_back(piece, static_cast<size_t>(p - piece));
            if (keep) found.emplace_back(p, 1);
            if (end) break;
            piece = p + 1;
        }
    }
    if (tokens) *tokens = rux::new_text_array(found);
    return static_cast<int>(found.size());
}
