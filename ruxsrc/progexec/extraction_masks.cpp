/* Extraction masks: a small mask language that selects vector elements and expands values into one-hot groups.
 *
 * A mask is read left to right with a repetition count and a source
 * position: "X" takes elements, "#" and "-" skip them, "[a:b]" expands each
 * taken element into a group of b - a + 1 destination elements, "*" makes
 * the rest of the mask apply to the end of the source, "%d" sets the
 * directive. Anything unreadable sets the warnings flag; the reader never
 * looks past the mask's terminating zero. */
#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rux_prog.h"

namespace {

/* A group is refused beyond this many elements: no mask needs more, and a
 * bigger one would only exhaust memory. */
constexpr int64_t kMaxGroup = 1 << 20;
constexpr int64_t kMaxDest = 1 << 24; /* destination elements of one record */

struct Parsed {
    int64_t n_dest = 0;
    int n_source = 0;
    int warnings = 0;
    char directive = 0;
    std::vector<int> source;
    std::vector<float> code;
};

bool read_int(const char *&p, int64_t &out) {
    const char *q = p;
    bool negative = false;
    if (*q == '-' || *q == '+') negative = *q++ == '-';
    if (*q < '0' || *q > '9') return false;
    int64_t v = 0;
    while (*q >= '0' && *q <= '9') {
        if (v < INT32_MAX) v = v * 10 + (*q - '0');
        ++q;
    }
    out = negative ? -v : v;
    p = q;
    return true;
}

/* "[a:b]" or "[b]" after the "["; false for an incomplete form (p then
 * stands after what was read). */
bool read_group(const char *&p, int64_t &a, int64_t &b) {
    int64_t first;
    if (!read_int(p, first)) return false;
    if (*p == ':') {
        ++p;
        if (!read_int(p, b)) return false;
        a = first;
    } else {
        if (first == 0 || first == 1 || first == -1) {
            a = first == -1 ? -1 : 0;
            b = 1;
        } else {
            a = 1;
            b = first;
        }
    }
    if (*p != ']') return false;
    ++p;
    if (b < a) {
        const int64_t t = a;
        a = b;
        b = t;
    }
    return b - a + 1 <= kMaxGroup;
}

/* limited: the source has n elements (building the record); otherwise only
 * the destination elements are counted. */
Parsed parse(int64_t n, const char *mask, bool limited) {
    Parsed out;
    if (mask == nullptr) return out;
    int64_t r = 1, s = 0;
    int64_t mark = -1;
    const char *p = mask;
    while (*p != '\0' && (!limited || s < n)) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            read_int(p, r);
            if (limited && s + r > n) r = n - s;
            continue;
        }
        if (c == ' ' || c == '\t') {
            ++p;
            continue;
        }
        ++p;
        if (c == 'X') {
            if (limited) {
                for (int64_t k = 0; k < r; ++k) {
                    out.source.push_back(static_cast<int>(s + k));
                    out.code.push_back(0.0f);
                }
            }
            out.n_dest += r;
            out.n_source += static_cast<int>(r);
            s += r;
        } else if (c == '#' || c == '-') {
            s += r;
        } else if (c == '[') {
            int64_t a = 0, b = 0;
            if (!read_group(p, a, b) ||
                (limited && static_cast<int64_t>(out.source.size()) + r * (b - a + 1) > kMaxDest)) {
                out.warnings = 1;
                s += r;
            } else {
                const int64_t size = b - a + 1;
                if (limited) {
                    for (int64_t k = 0; k < r; ++k) {
                        for (int64_t j = 0; j < size; ++j) {
                            out.source.push_back(static_cast<int>(s + k));
                            out.code.push_back(j == size - 1 ? FLT_MAX
                                                             : static_cast<float>(a + j) + 0.5f);
                        }
                    }
                }
                out.n_dest += r * size;
                out.n_source += static_cast<int>(r);
                s += r;
            }
        } else if (c == '*') {
            mark = static_cast<int64_t>(out.source.size());
        } else if (c == '%') {
            if (*p == 'd') {
                out.directive = 'd';
                ++p;
            } else {
                out.warnings = 1;
                if (*p != '\0') ++p;
            }
        } else {
            out.warnings = 1;
            s += r;
        }
        r = 1;
        if (!limited && out.n_dest > INT_MAX) {
            out.n_dest = INT_MAX;
            break;
        }
    }
    if (limited && mark >= 0 && s < n)
        for (size_t k = static_cast<size_t>(mark); k < out.source.size(); ++k)
            out.source[k] += static_cast<int>(n - s);
    return out;
}

template <class T>
void extract(T *dest, const T *src, const rux_extract_t *x) {
    if (dest == nullptr || src == nullptr || x == nullptr) return;
    for (int k = 0; k < x->n_dest; ++k) {
        const int i = x->source[k];
        const double v = static_cast<double>(src[i]);
        const bool joined_before = k > 0 && x->source[k - 1] == i;
        const bool joined_after = k + 1 < x->n_dest && x->source[k + 1] == i;
        if (!joined_before && !joined_after) {
            dest[k] = src[i];
            continue;
        }
        const bool below = v < static_cast<double>(x->code[k]);
        const bool above = !joined_before || v > static_cast<double>(x->code[k - 1]);
        dest[k] = below && above ? T(1) : T(0);
    }
}

} // namespace

rux_extract_t *rux_define_extract(int n, const char *mask) {
    Parsed parsed = parse(n < 0 ? 0 : n, mask, true);
    auto *x = static_cast<rux_extract_t *>(calloc(1, sizeof(rux_extract_t)));
    if (x == nullptr) return nullptr;
    const size_t m = parsed.source.size();
    x->source = static_cast<int *>(malloc((m + 1) * sizeof(int)));
    x->code = static_cast<float *>(malloc((m + 1) * sizeof(float)));
    if (x->source == nullptr || x->code == nullptr) {
        free(x->source);
        free(x->code);
        x->source = static_cast<int *>(calloc(1, sizeof(int)));
        x->code = nullptr;
        if (x->source != nullptr) x->source[0] = -1;
        rux_error("rux_define_extract: out of memory for a mask of %d elements\n",
                  static_cast<int>(m));
        x->warnings = 1;
        return x;
    }
    for (size_t k = 0; k < m; ++k) {
        x->source[k] = parsed.source[k];
        x->code[k] = parsed.code[k];
    }
    x->source[m] = -1;
    x->code[m] = 0;
    x->n_dest = static_cast<int>(m);
    x->n_source = parsed.n_source;
    x->warnings = parsed.warnings;
    x->directive = parsed.directive;
    return x;
}

int rux_dim_from_mask(const char *mask) {
    if (mask == nullptr) return 0;
    return static_cast<int>(parse(0, mask, false).n_dest);
}

void rux_extract_f(float *dest, const float *src, const rux_extract_t *x) { extract(dest, src, x); }
void rux_extract_i(int *dest, const int *src, const rux_extract_t *x) { extract(dest, src, x); }
void rux_extract_b(unsigned char *dest, const unsigned char *src, const rux_extract_t *x) {
    extract(dest, src, x);
}

int rux_extract_dest_dim(const rux_extract_t *x) { return x != nullptr ? x->n_dest : 0; }
int rux_extract_warnings(const rux_extract_t *x) { return x != nullptr ? x->warnings : 0; }
char rux_extract_directive(const rux_extract_t *x) { return x != nullptr ? x->directive : 0; }

void rux_free_extract(rux_extract_t *x) {
    if (x == nullptr) return;
    free(x->source);
    free(x->code);
    free(x);
}
