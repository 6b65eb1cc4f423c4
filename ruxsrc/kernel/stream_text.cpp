/* Streams read as text: the rest of a stream into a string, and the search of a stream for a text.
 *
 * fstrstr keeps, for every prefix of the searched text, the longest proper
 * suffix that is again a prefix, so that a mismatch falls back without
 * rereading: occurrences that overlap a failed attempt are found and the
 * stream is read exactly once up to the end of the match. */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "growable_text.h"
#include "rux_kernel.h"

namespace {

/* Characters strfile asks for at a time. */
constexpr size_t kReadStep = 512;

/* fallback[k]: length of the longest proper suffix of the first k + 1
 * characters of pattern that is also a prefix of it. */
std::vector<size_t> fallback_table(const unsigned char *pattern, size_t n) {
    std::vector<size_t> fallback(n, 0);
    size_t k = 0;
    for (size_t i = 1; i < n; ++i) {
        while (k > 0 && pattern[i] != pattern[k]) k = fallback[k - 1];
        if (pattern[i] == pattern[k]) ++k;
        fallback[i] = k;
    }
    return fallback;
}

} // namespace

extern "C" {

char *strfile(FILE *stream, int n) {
    if (stream == nullptr) return nullptr;
    std::string text;
    if (n < 0) {
        /* whole lines: up to and including the -n-th newline */
        int lines = 0;
        int c;
        while (lines < -n && (c = std::fgetc(stream)) != EOF) {
            text += static_cast<char>(c);
            if (c == '\n') ++lines;
        }
    } else {
        const size_t limit = n > 0 ? static_cast<size_t>(n) : SIZE_MAX;
        char chunk[kReadStep];
        while (text.size() < limit) {
            const size_t want = std::min(kReadStep, limit - text.size());
            const size_t got = std::fread(chunk, 1, want, stream);
            text.append(chunk, got);
            if (got < want) break;
        }
    }
    return rux::new_plain_text(text);
}

long fstrstr(FILE *stream, const char *text) {
    if (stream == nullptr || text == nullptr || *text == '\0') return 0;
    const auto *pattern = reinterpret_cast<const unsigned char *>(text);
    const size_t n = std::strlen(text);
    const std::vector<size_t> fallback = fallback_table(pattern, n);
    const long start = std::ftell(stream); /* -1 for pipes: then nothing to restore */
    long read = 0;
    size_t matched = 0;
    int c;
    while ((c = std::fgetc(stream)) != EOF) {
        ++read;
        const auto byte = static_cast<unsigned char>(c);
        while (matched > 0 && byte != pattern[matched]) matched = fallback[matched - 1];
        if (byte == pattern[matched]) ++matched;
        if (matched == n) return read;
    }
    if (start >= 0) {
        std::clearerr(stream);
        std::fseek(stream, start, SEEK_SET);
    }
    return 0;
}

} // extern "C"
