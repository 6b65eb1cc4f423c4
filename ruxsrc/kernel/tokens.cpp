/* Splitting a text into tokens at separator characters, with characters that are tokens of their own. */
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "rux_all.h"

namespace {

char *new_string(std::string_view s) {
    char *p = static_cast<char *>(std::malloc(s.size() + 1));
    if (!p) return nullptr;
    std::memcpy(p, s.data(), s.size());
    p[s.size()] = '\0';
    return p;
}

bool in_set(const char *set, char c) { return set && c != '\0' && std::strchr(set, c); }

}  // namespace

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
    if (tokens) {
        char **list = static_cast<char **>(std::calloc(found.empty() ? 1 : found.size(), sizeof(char *)));
        for (size_t i = 0; list && i < found.size(); ++i) list[i] = new_string(found[i]);
        *tokens = list;
    }
    return static_cast<int>(found.size());
}
