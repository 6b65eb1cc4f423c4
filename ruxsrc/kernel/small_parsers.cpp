/* Small text parsers: container interface strings, blank and number tests, window geometries and ranges. */
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "growable_text.h"
#include "kernel_internal.h"
#include "rux_kernel.h"

namespace {

// The cast matters because isspace is undefined for negative values, which a plain char above 127
// can have.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

/* Characters that an interface item keeps; "<...>" type names are kept whole. */
constexpr const char *kItemChars = "xscitfv0123456789";

/* Reads one brace group at p into items; returns the position after its
 * "}", or nullptr when the group is malformed. */
const char *parse_group(const char *p, std::vector<std::string> &items) {
    while (is_space(*p)) ++p;
    if (*p != '{') return nullptr;
    ++p;
    std::string item;
    for (;;) {
        if (is_space(*p)) {
            ++p;
        } else if (*p && std::strchr(kItemChars, *p)) {
            item += *p++;
        } else if (*p == '<') {
            // A type name is copied with its brackets, so blanks and characters outside kItemChars
            // survive inside it.
            const char *close = std::strchr(p, '>');
            if (!close) return nullptr;
            item.append(p, close + 1);
            p = close + 1;
        } else if (*p == ':' || *p == '}') {
            // A colon or the closing brace ends an item: "{f:i}" gives "f" and "i", while "{}"
            // gives one empty item that ParseRuxIOStr later drops.
            items.push_back(item);
            item.clear();
            if (items.size() > RUX_MAX_FIELDS) return nullptr;
            if (*p++ == '}') break;
        } else {
            // An unclosed group ends here as well: the *p test keeps strchr from matching its own
            // terminator, so the loop cannot run past the text.
            return nullptr;
        }
    }
    return p;
}

/* An int read by strtol, saturated to the int range; false when no digits. */
bool read_int(const char *s, int *value) {
    char *e = nullptr;
    const long v = std::strtol(s, &e, 10);
    // Leaves *value untouched, so callers keep their defaults.
    if (e == s) return false;
    *value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    return true;
}

} // namespace

// Parses the input group, then the output group. The results are stored only after both succeed,
// so a malformed string leaves the caller's variables unchanged.
extern "C" char *ParseRuxIOStr(const char *text, int *input_count, char ***inputs,
                               int *output_count, char ***outputs) {
    if (!text) return nullptr;
    std::vector<std::string> in, out;
    const char *p = parse_group(text, in);
    if (p) p = parse_group(p, out);
    if (!p) return nullptr;
    // A group whose first item is blank has no items.
    if (!in.empty() && in[0].empty()) in.clear();
    if (!out.empty() && out[0].empty()) out.clear();
    if (input_count) *input_count = static_cast<int>(in.size());
    if (output_count) *output_count = static_cast<int>(out.size());
    if (inputs) *inputs = rux::new_text_array(in);
    if (outputs) *outputs = rux::new_text_array(out);
    // Points into the caller's text just after the second group; whatever follows is left
    // unchecked.
    return const_cast<char *>(p);
}

extern "C" int isBlankField(const char *text) {
    if (!text) return 1;
    while (is_space(*text)) ++text;
    return *text == '\0';
}

extern "C" int isIntNum(const char *text) {
    if (!text) return 0;
    const char *p = text;
    while (is_space(*p)) ++p;
    if (!(is_digit(*p) || *p == '+' || *p == '-')) return 0;
    ++p;
    while (is_digit(*p)) ++p;
    while (is_space(*p)) ++p;
    return *p == '\0';
}

extern "C" int isFloatNum(const char *text) {
    if (!text) return 0;
    char *end = nullptr;
    (void)std::strtod(text, &end);
    // A leading number is enough: "2.5cm" gives 1, because only strtod's progress is tested.
    return end != text;
}

extern "C" int getRectCoord(int *width, int *height, int *x, int *y, const char *text) {
    if (!text) return 0;
    // At most 29 characters are read; the rest of a longer text is ignored.
    const std::string geometry(text, strnlen(text, 29));
    const char *g = geometry.c_str();

    // For "640x480+10-20" the first sign is at 7 and the second at 8 + 2 = 10, giving x = 10 and y
    // = -20.
    const size_t first_sign = std::strcspn(g, "+-");
    if (g[first_sign]) {
        const size_t second_sign = first_sign + 1 + std::strcspn(g + first_sign + 1, "+-");
        int vx = 0, vy = 0;
        // The position is stored as a pair: "+10" alone changes neither x nor y.
        if (g[second_sign] && read_int(g + first_sign, &vx) && read_int(g + second_sign, &vy)) {
            if (x) *x = vx;
            if (y) *y = vy;
        }
    }
    // The size part, width "x" height, ends where the position begins.
    const std::string size(g, first_sign);
    // Without an "x", npos makes substr take the whole size part, so "640" sets only the width.
    const size_t xpos = size.find('x');
    int w = -1, h = -1;
    if (read_int(size.substr(0, xpos).c_str(), &w) && w >= 0 && width) *width = w;
    if (xpos != std::string::npos && read_int(size.c_str() + xpos + 1, &h) && h >= 0 && height)
        *height = h;
    return 1;
}

// Returns the position of the leading letter in letters, or 0 when letters is null; "y2:5" with
// "xyz" gives 1, low 2 and high 5.
extern "C" int getRange(float *low, float *high, const char *text, const char *letters) {
    if (!text || std::strlen(text) < 4) return -1;
    int index = 0;
    const char *p = text;
    if (letters) {
        const char *at = *text ? std::strchr(letters, *text) : nullptr;
        if (!at) return -1;
        index = static_cast<int>(at - letters);
        ++p;
    }
    char *end = nullptr;
    const double first = std::strtod(p, &end);
    // Without a number the index still counts, and low and high stay as they were.
    if (end == p) return index;
    if (low) *low = rux::double_to_float(first);
    if (*end == ':' || *end == '+' || *end == '-') {
        // The separator is skipped before the second strtod, so a minus must be reapplied: "y2-5"
        // gives high -5.
        const bool negate = *end == '-';
        const char *q = end + 1;
        const double second = std::strtod(q, &end);
        if (end != q && high) {
            const float v = rux::double_to_float(second);
            *high = negate ? -v : v;
        }
    }
    return index;
}
