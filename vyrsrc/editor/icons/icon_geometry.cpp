/* Pure geometry of icons and wires; see icon_geometry.h. */
#include "icons/icon_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "rux_all.h"

namespace vyr {

// Works out where wires, frame sides, title lines and field marks go, using only the arguments and
// one constant table. Nothing here keeps state between calls, so the functions can be called in
// any order. wire_corner_cut yields the r that wire_points takes: it rounds 4.5 pixels to a whole
// number at the given scale and converts back, so xscale must not be zero. field_color compares
// the pins first and leaves the colour itself to pin_color, while field_mark reads the icon table
// by fixed positions.
float wire_corner_cut(float xscale) {
    return static_cast<float>((std::rint(4.5 * xscale) + 0.00001) / xscale);
}

void wire_points(float x0, float y0, float x1, float y1, const float shape[3], float r,
                 Point out[12]) {
    const float mx = shape[0], my = shape[1], d = shape[2];
    const float xa = mx - d, xb = mx + d;
    const float stub = 15.0f;

    // The wire runs along y0 to xa, vertically to my, across to xb, vertically to y1 and on to x1.
    // This leg is cut at one end only, so being longer than r is enough: with x0 = 0, xa = 40 and
    // r = 5 it stops at 35. A shorter leg keeps its square corner.
    float p = xa;
    if (xa - x0 > r) p = xa - r;
    else if (x0 - xa > r) p = xa + r;

    // A vertical leg loses r at both ends, hence the test against 2 * r; without it the two cut
    // points could pass each other.
    float q1 = y0, q2 = my;
    if (my - y0 > 2 * r) q1 = y0 + r, q2 = my - r;
    else if (y0 - my > 2 * r) q1 = y0 - r, q2 = my + r;

    // The middle leg is 2 * d long, so comparing d with r is the same two-ended test. A negative d
    // makes it run from right to left.
    float s1 = xa, s2 = xb;
    if (d > r) s1 = xa + r, s2 = xb - r;
    else if (d < -r) s1 = xa - r, s2 = xb + r;

    float t1 = my, t2 = y1;
    if (y1 - my > 2 * r) t1 = my + r, t2 = y1 - r;
    else if (my - y1 > 2 * r) t1 = my - r, t2 = y1 + r;

    float u = x1 - stub;
    if (x1 - xb > r) u = xb + r;
    else if (xb - x1 > r) u = xb - r;

    out[0] = {x0, y0};
    out[1] = {std::min(x0 + stub, p), y0};
    out[2] = {p, y0};
    out[3] = {xa, q1};
    out[4] = {xa, q2};
    out[5] = {s1, my};
    out[6] = {s2, my};
    out[7] = {xb, t1};
    out[8] = {xb, t2};
    out[9] = {u, y1};
    out[10] = {std::max(u, x1 - stub), y1};
    out[11] = {x1, y1};
}

void cut_side(Side &side, float ix, float iy) {
    const float size = 80.0f;
    /* the icon's extent across the side and along it */
    const float across = side.vertical ? ix : iy;
    const float along = side.vertical ? iy : ix;
    if (!(across < side.at && side.at < across + size)) return;
    // An icon whose near edge lies inside the side ends it there, and whatever lies beyond the
    // icon is dropped too: (0, 300) with along = 100 becomes (0, 100). An icon over the start
    // moves a to its far edge instead.
    if (side.a < along && along < side.b)
        side.b = along;
    else if (side.a < along + size && along + size < side.b)
        side.a = along + size;
}

int pin_color(char type, const char *type_name, bool dynamic) {
    switch (type) {
    case 's': return 3;
    case 'f': return 1;
    case 'i': return 2;
    case 'c': return 4;
    case 't': return 5;
    case 'v': return -5;
    case '<':
        if (!dynamic) return -5;
        switch (type_name ? type_name[0] : '\0') {
        case 'F': return 10001;
        case 'I': return 10002;
        case 'C': return 10004;
        default: rux_error("VyrPinColor: illegal type name!\n"); return 0;
        }
    default: return 0;
    }
}

int field_color(int n, const char *types, const char *const *type_names, const bool *dynamic) {
    if (n <= 0) return 0;
    for (int i = 1; i < n; ++i) {
        if (types[i] != types[0]) return 7;
        if (types[0] == '<') {
            // Only first letters are compared, as pin_color looks no further either; missing names
            // count as equal to each other.
            const char a = type_names && type_names[0] ? type_names[0][0] : '\0';
            const char b = type_names && type_names[i] ? type_names[i][0] : '\0';
            if (a != b) return 7;
        }
    }
    return pin_color(types[0], type_names ? type_names[0] : nullptr, dynamic && dynamic[0]);
}

namespace {

bool is_break(char c) { return c == '|' || c == '-' || c == ':' || c == '_'; }

int next_break(const char *text, int from) {
    for (int i = from; text[i]; ++i)
        if (is_break(text[i])) return i;
    return -1;
}

} // namespace

int split_title(const char *text, TitleLine *lines, int max) {
    if (!text || max <= 0) return 0;
    const int total = static_cast<int>(std::strlen(text));
    int n = 0, start = 0, search = 0;
    while (text[search] == '_') ++search; /* leading underscores are no break points */
    while (n < max && start <= total) {
        int b = next_break(text, search);
        const int rest = total - start;
        // A ":" or "_" is a weak break, passed over when the line up to the next break stays under
        // 8 characters: "a:b|c" gives "a:b" and "c". After the first line, a rest of up to 7
        // characters also stays whole.
        if (b >= 0 && (text[b] == ':' || text[b] == '_')) {
            const int b2 = next_break(text, b + 1);
            if (b2 >= 0 && b2 - start < 8)
                b = b2;
            else if (rest <= 7 && n > 0)
                b = -1;
        }
        if (b < 0) {
            // An empty title still yields one line of length 0.
            if (rest > 0 || n == 0) lines[n++] = {start, rest};
            break;
        }
        // A ":" stays at the end of its line; the other break characters belong to no line.
        lines[n++] = {start, b - start + (text[b] == ':' ? 1 : 0)};
        start = search = b + 1;
        if (start >= total) break;
    }
    return n;
}

int first_word_label(const char *text, char *label) {
    const char *p = text ? text : "";
    while (*p == ' ') ++p;
    const char *end = p;
    while (*end && *end != ' ') ++end;
    const size_t len = static_cast<size_t>(end - p);
    if (len <= 19) {
        std::memcpy(label, p, len);
        label[len] = '\0';
    } else {
        // 17 characters, two dots and the terminating zero fill the 20 bytes exactly.
        std::memcpy(label, p, 17);
        std::memcpy(label + 17, "..", 3);
    }
    while (*end == ' ') ++end;
    return *end ? 1 : 0;
}

} // namespace vyr

namespace vyr {

// field_mark picks rows 10 to 13 by number, so the order of the rows must not change.
const IconRow kIconRows[15] = {
    {0, 0, 80, 80, 12, 0, nullptr},   {10, 15, 60, 50, -1, 0, nullptr},
    {10, 15, 60, 60, -1, 0, nullptr}, {10, 65, 15, 15, 0, 0, "="},
    {25, 65, 15, 15, 0, 0, "m"},      {55, 65, 15, 15, 0, 0, "c"},
    {40, 65, 15, 15, 0, 0, "x"},      {35, 0, 10, 10, 0, 0, nullptr},
    {-5, -5, 90, 90, 1, 0, nullptr},  {-2, -2, 84, 84, 1, 0, nullptr},
    {0, 0, 10, 80, 0, 0, nullptr},    {70, 0, 10, 80, 0, 0, nullptr},
    {1, 2, 8, 5, 1, 0, nullptr},      {1, 2, 8, 5, 2, 0, nullptr},
    {40, 46, 0, 0, 0, 0, nullptr},
};

void field_mark(float ix, float iy, int n, int i, bool output, float box[4], float *step) {
    const IconRow &bar = kIconRows[output ? 11 : 10];
    const IconRow &mark = kIconRows[output ? 13 : 12];
    const float p = n > 0 ? 80.0f / static_cast<float>(n) : 80.0f;
    box[0] = static_cast<float>(mark.x + bar.x) + ix + 0.5f;
    box[2] = box[0] + 8.0f;
    // Slots count down from the top edge, and the band reaches 2.5 to either side of the slot's
    // middle. With n = 4 and i = 0 the slot is 20 high and the band runs from iy + 67.5 to iy +
    // 72.5.
    box[1] = iy + 80.0f - (5.0f + p) / 2.0f - static_cast<float>(i) * p;
    box[3] = iy + 80.0f - (p - 5.0f) / 2.0f - static_cast<float>(i) * p;
    if (step) *step = p;
}

} // namespace vyr
