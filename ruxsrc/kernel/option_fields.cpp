/* Option fields %a:b:c:dX of format strings: up to four expressions separated by ":" and an option letter. */
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "growable_text.h"
#include "rux_kernel.h"

namespace {

/* Characters of an option field's expressions; "^" joins them only when a
 * digit or "(" follows it. */
constexpr const char *kFieldChars = "0123456789eE.:+-*/()";

const char *field_run_end(const char *p) {
    for (;;) {
        if (*p && std::strchr(kFieldChars, *p)) {
            ++p;
        } else if (*p == '^' && (std::isdigit(static_cast<unsigned char>(p[1])) || p[1] == '(')) {
            ++p;
        } else {
            return p;
        }
    }
}

} // namespace

extern "C" int rux_sscanf4(const char *text, float *a, float *b, float *c, float *d,
                           const char *separators) {
    if (!text) return 0;
    if (!separators) separators = ":";
    float *const out[4] = {a, b, c, d};
    int n = 0;
    const char *p = text;
    while (n < 4) {
        char *end = nullptr;
        const float v = rux_expr_to_double(p, &end, separators);
        if (end == p) break;
        if (out[n]) *out[n] = v;
        ++n;
        if (*end != ':') break;
        p = end + 1;
    }
    return n;
}

extern "C" char *parsefield(const char *text, const char *letters, int *count, float *a, float *b,
                            float *c, float *d) {
    if (count) *count = 0;
    if (!text) return nullptr;
    const char *percent = std::strchr(text, '%');
    if (!percent) return nullptr;

    const char *run = percent + 1;
    const char *letter = field_run_end(run);
    const bool allowed = *letter == '\0' || (letters && std::strchr(letters, *letter));
    if (!allowed || (*letter == '%' && letter > run)) return const_cast<char *>(percent);

    // The expressions are read from the run alone, so that no number reads
    // into the letter or beyond it.
    const std::string field(run, letter);
    const char separators[3] = {*letter, ':', '\0'};
    const int n = rux_sscanf4(field.c_str(), a, b, c, d, *letter ? separators : ":");
    if (count) *count = n;
    return const_cast<char *>(letter);
}

extern "C" char *rux_options(const char *text, const char *letters, int *count, float *a, float *b,
                             float *c, float *d) {
    return parsefield(text, letters, count, a, b, c, d);
}

extern "C" char *rux_extract_name(const char *text) {
    if (!text) return nullptr;
    size_t n = 0;
    while (text[n] && text[n] != '%' && !std::isspace(static_cast<unsigned char>(text[n]))) ++n;
    return rux::new_plain_text(std::string_view(text, n));
}
