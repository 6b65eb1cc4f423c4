/* Column masks of mesh tables: which table column carries which quantity (x, y, colour, ...). */
#include <cstring>

#include "rux_plot.h"

extern "C" {

/* Copies at most n + 1 letters (result holds n + 2 characters with the
 * terminator) and counts all of them, so a caller sees a format asking for
 * more columns than it has. */
int parse_fmt(int n, const char *format, char *result, const char *allowed) {
    if (format == nullptr || allowed == nullptr) {
        if (result != nullptr) result[0] = '\0';
        return 0;
    }
    int found = 0, copied = 0;
    for (const char *c = format; *c; ++c) {
        if (!std::strchr(allowed, *c)) continue;
        ++found;
        if (result != nullptr && copied <= n) result[copied++] = *c;
    }
    if (result != nullptr) result[copied] = '\0';
    return found;
}

/* result holds n + 1 characters with the terminator. */
void expand_fmt(int n, const char *format, char *result, char *allowed) {
    if (result == nullptr || n < 0) return;
    if (format == nullptr) format = "";
    const int length = static_cast<int>(std::strlen(format));
    bool star_seen = false;
    int k = 0;
    for (const char *c = format; *c && k < n; ++c) {
        if (*c == '*') {
            int fill = star_seen ? 1 : n - (n < length ? n : length) + 1;
            star_seen = true;
            while (fill-- > 0 && k < n) result[k++] = '#';
            continue;
        }
        char *slot = allowed != nullptr && *c != '#' ? std::strchr(allowed, *c) : nullptr;
        result[k++] = slot != nullptr ? *c : '#';
        if (slot != nullptr) *slot = '#'; /* each letter names one column */
    }
    while (k < n) result[k++] = '#';
    result[n] = '\0';
}

void eval_msk(int n, const char *mask, const char *letters, float **pointers, int *flags,
              float *base, float *defaults) {
    if (letters == nullptr || pointers == nullptr || flags == nullptr) return;
    const int nletters = static_cast<int>(std::strlen(letters));
    for (int i = 0; i < nletters; ++i) {
        pointers[i] = defaults != nullptr ? &defaults[i] : nullptr;
        flags[i] = 0;
    }
    if (mask == nullptr || base == nullptr) return;
    const int positions = static_cast<int>(strnlen(mask, n > 0 ? static_cast<size_t>(n) : 0));
    for (int p = positions - 1; p >= 0; --p) {
        const char *at = std::strchr(letters, mask[p]);
        if (at == nullptr || mask[p] == '\0') continue;
        const int j = static_cast<int>(at - letters);
        pointers[j] = &base[p];
        flags[j] = n;
    }
}

} // extern "C"
