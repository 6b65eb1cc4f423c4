/* Field format words of data sections ("s3t20", "f10", "<F>", or an old
 * dimension number): their pins, and whether a unit's field can take them. */
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "field_formats.h"

namespace rux {

namespace {

/* Digits at c, saturated far below overflow; c moves past them. */
int64_t read_digits(const char *&c, bool *any = nullptr) {
    int64_t v = 0;
    const char *start = c;
    while (*c >= '0' && *c <= '9') {
        if (v < (INT64_C(1) << 40)) v = v * 10 + (*c - '0');
        ++c;
    }
    if (any != nullptr) *any = c != start;
    return v;
}

} // namespace

bool FormatPins::next(char *type, int64_t *count) {
    while (*c_) {
        const char letter = *c_++;
        switch (letter) {
            case 's': {
                bool any = false;
                const int64_t n = read_digits(c_, &any);
                *type = 's';
                *count = any ? n : 1;
                return true;
            }
            case 'c':
            case 'f':
            case 'i':
            case 't':
            case 'v':
            case 'x':
                read_digits(c_);
                *type = letter;
                *count = 1;
                return true;
            case '<': {
                const char *end = std::strchr(c_, '>');
                c_ = end != nullptr ? end + 1 : c_ + std::strlen(c_);
                *type = '<';
                *count = 1;
                return true;
            }
            default:
                break; /* anything else stands for no pin */
        }
    }
    return false;
}

PinCounts count_pins(const char *format) {
    PinCounts n;
    FormatPins walk(format);
    char type;
    int64_t count;
    while (walk.next(&type, &count)) {
        n.total += count;
        if (type == 's') n.scalars += count;
        if (type == 't') n.texts += count;
    }
    return n;
}

} // namespace rux

extern "C" {

int has_scalar_or_string_pin(const char *format) {
    if (format == nullptr) return 0;
    bool in_name = false;
    for (const char *c = format; *c; ++c) {
        if (*c == '<')
            in_name = true;
        else if (*c == '>')
            in_name = false;
        else if (!in_name && (*c == 's' || *c == 't'))
            return 1;
    }
    return 0;
}

int t_of_p_from_fmt(int j, const char *format) {
    if (format == nullptr || j < 0) return 0;
    rux::FormatPins walk(format);
    char type;
    int64_t count;
    int64_t at = 0;
    while (walk.next(&type, &count)) {
        if (j < at + count) return type;
        at += count;
    }
    return 0;
}

int is_compatible_fmt(field *f, const char *word) {
    if (f == nullptr || word == nullptr) return 0;
    if (std::strpbrk(word, "scifvt<x") == nullptr) {
        /* An old dimension number: n scalar pins, or one packed pin of -n. */
        const long n = std::strtol(word, nullptr, 10);
        if (n >= 1) {
            if (f->np != n) return 0;
            for (int k = 0; k < f->np; ++k)
                if (t_of_p(f->p[k]) != 's') return 0;
            return 1;
        }
        if (f->np != 1) return 0;
        const int t = t_of_p(f->p[0]);
        return (t == 'c' || t == 'i' || t == 'f') && dim_of_p(f->p[0]) == -n;
    }
    const char *c = word;
    int k = 0;
    while (k < f->np && *c) {
        const int t = t_of_p(f->p[k]);
        const char letter = *c++;
        switch (t) {
            case '<':
                if (letter != '<') return 0;
                break;
            case 'c':
            case 'f':
            case 'i':
                if (letter != 'c' && letter != 'f' && letter != 'i') return 0;
                break;
            case 's':
            case 't':
            case 'v':
                if (letter != t) return 0;
                break;
            default:
                error_msg(0, "ivread", 0, "illegal pin type of unit!\n");
                break;
        }
        if (letter == '<') {
            const char *end = std::strchr(c, '>');
            c = end != nullptr ? end + 1 : c + std::strlen(c);
            ++k;
            continue;
        }
        /* "v" takes no number; digits written after it are passed over. */
        const int64_t number = rux::read_digits(c);
        if (letter == 's') {
            for (int64_t m = 1; m < number; ++m)
                if (k + m >= f->np || t_of_p(f->p[k + m]) != 's') return 0;
            k = number >= f->np - k ? f->np : k + static_cast<int>(number);
            continue;
        }
        if ((letter == 'c' || letter == 'f' || letter == 'i') && number != dim_of_p(f->p[k]))
            return 0;
        ++k;
    }
    return 1;
}

} // extern "C"
