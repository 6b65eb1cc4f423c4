/* Printf format analysis and formatted growable texts.
 *
 * The analysis walks a printf format once: it finds malformed formats,
 * counts and types the arguments a format consumes, and estimates the
 * length of the formatted text. The formatted-text routines only use it to
 * refuse malformed formats; they size their buffers by measuring the
 * formatted text, so a buffer always holds the whole result. */
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "growable_text.h"
#include "rux_kernel.h"

namespace {

/* One conversion of a format: what the walk read between "%" and the letter. */
struct Conversion {
    long long width = -1;     /* -1: none given                              */
    long long precision = -1; /* -1: none given                              */
    // Kept apart from width because the type codes for s and c use only a width written in the
    // format itself. A width taken from an argument leaves them at text_width or 1, so the codes
    // come out the same with and without arguments.
    bool star_width = false;  /* width taken from an argument               */
    bool star_precision = false;
    char size = 0; /* length modifier: h H(hh) l q(ll) L j z t    */
    char letter = 0;
};

// strchr also finds the terminating NUL of this string, so the loop that skips flags has to test
// for the end of the format first.
const char *const kFlags = " -+#0";

/* Digits of a width or precision, saturated far beyond any real output. */
long long read_number(const char *&p) {
    // Without any digit the result is 0, which is what printf takes a lone "." to mean. Digits are
    // consumed even after the value has stopped growing, so p always ends behind the number. The
    // largest result is 999999999, reached from 99999999 and a further 9.
    long long v = 0;
    while (*p >= '0' && *p <= '9') {
        if (v < 100000000) v = v * 10 + (*p - '0');
        ++p;
    }
    return v;
}

char read_size(const char *&p) {
    // Steps p past the modifier and leaves it in place when there is none. The doubled forms get a
    // letter of their own, so one char is enough for the later switches.
    switch (*p) {
        case 'h':
            ++p;
            if (*p == 'h') {
                ++p;
                return 'H';
            }
            return 'h';
        case 'l':
            ++p;
            if (*p == 'l') {
                ++p;
                return 'q';
            }
            return 'l';
        case 'L':
        case 'j':
        case 'z':
        case 't':
            return *p++;
        default:
            return 0;
    }
}

/* The magnitude of an integer argument of the given size. */
double integer_argument(va_list *ap, char size, bool is_signed) {
    // The list comes by pointer so that every va_arg advances the caller's list. The exact type
    // matters even though only an estimate is wanted: a read of the wrong type would spoil all
    // arguments after it.
    switch (size) {
        case 'l':
            return is_signed ? std::fabs(static_cast<double>(va_arg(*ap, long)))
                             : static_cast<double>(va_arg(*ap, unsigned long));
        case 'q':
            return is_signed ? std::fabs(static_cast<double>(va_arg(*ap, long long)))
                             : static_cast<double>(va_arg(*ap, unsigned long long));
        case 'j':
            return is_signed ? std::fabs(static_cast<double>(va_arg(*ap, intmax_t)))
                             : static_cast<double>(va_arg(*ap, uintmax_t));
        case 'z':
            return static_cast<double>(va_arg(*ap, size_t));
        case 't':
            return std::fabs(static_cast<double>(va_arg(*ap, ptrdiff_t)));
        // h and hh end up here too, since short and char arguments are promoted to int when passed
        // through an ellipsis.
        default:
            return is_signed ? std::fabs(static_cast<double>(va_arg(*ap, int)))
                             : static_cast<double>(va_arg(*ap, unsigned int));
    }
}

/* Decimal digits before the point of a floating argument (0 for inf and nan,
 * whose texts are shorter than any bound below). */
double float_argument(va_list *ap, char size) {
    long double v = size == 'L' ? va_arg(*ap, long double) : va_arg(*ap, double);
    if (!std::isfinite(v)) return 0.0;
    // Adding 1 keeps the logarithm defined for zero: 0 gives 0 and 999 gives 3.
    return static_cast<double>(std::log10(std::fabs(v) + 1.0L));
}

/* Digits of a magnitude in the given base. */
double digits(double magnitude, double base) { return std::log(magnitude + 1.0) / std::log(base); }

/* The walk proper; the arguments are read when ap is not null. */
int analyze(int text_width, const char *format, std::string &types, std::string &letters,
            double &estimate, va_list *ap) {
    // Returns the number of arguments the format consumes, or -1 when it is malformed. types and
    // letters are appended to, so they must come in empty. For "%-*.3f|%5s" the count is 3, types
    // is "s1s1t5" and letters is "fs": a star counts as an argument and gets a type, but no
    // letter.
    const bool have_arguments = ap != nullptr;
    int count = 0;
    // The whole format is counted, conversions included, and each conversion adds its bound on
    // top. "%5d" with 42 gives 3 + (5 + 2) = 10. Without arguments every bound stays 0 and the
    // estimate is the length of the format.
    estimate = static_cast<double>(strlen(format));
    for (const char *p = format; *p;) {
        if (*p++ != '%') continue;
        if (*p == '%') {
            ++p;
            continue;
        }
        Conversion c;
        while (*p && strchr(kFlags, *p)) ++p;
        if (*p == '*') {
            ++p;
            // Stars are counted and read before the value, width first and then precision, because
            // printf takes its arguments in that order.
            ++count;
            c.star_width = true;
            types += "s1";
            // A negative width argument means left-justified in its absolute value. Widening
            // before llabs keeps INT_MIN representable.
            if (have_arguments) c.width = std::llabs(static_cast<long long>(va_arg(*ap, int)));
        } else if (*p >= '0' && *p <= '9') {
            c.width = read_number(p);
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                ++p;
                ++count;
                c.star_precision = true;
                types += "s1";
                if (have_arguments) {
                    int v = va_arg(*ap, int);
                    // printf treats a negative precision argument as if no precision had been
                    // given.
                    c.precision = v < 0 ? -1 : v;
                }
            } else {
                c.precision = read_number(p);
            }
        }
        c.size = read_size(p);
        // The format ended inside a conversion, as in "%5" or "%l".
        if (!*p) return -1;
        c.letter = *p++;

        double w = static_cast<double>(c.width < 0 ? 0 : c.width);
        double bound = 0.0;
        switch (c.letter) {
            case 'd':
            case 'i':
            case 'u':
            case 'x':
            case 'X':
            case 'o': {
                ++count;
                types += "s1";
                if (have_arguments) {
                    bool is_signed = c.letter == 'd' || c.letter == 'i';
                    double base = c.letter == 'o'                      ? 8.0
                                  : c.letter == 'x' || c.letter == 'X' ? 16.0
                                                                       : 10.0;
                    double v = integer_argument(ap, c.size, is_signed);
                    // For 255 under %x, digits gives log(256)/log(16) = 2, and the added 2 covers
                    // a prefix such as 0x. A missing precision is -1 here and loses against w,
                    // which is at least 0.
                    bound = std::max({w, static_cast<double>(c.precision), digits(v, base)}) + 2.0;
                }
                break;
            }
            case 'e':
            case 'E':
            case 'a':
            case 'A': {
                ++count;
                types += "s1";
                if (have_arguments) {
                    // The value is read only to move the list on; the length of an exponent form
                    // hardly depends on the magnitude.
                    float_argument(ap, c.size);
                    double prec = c.precision < 0
                                      ? (c.letter == 'a' || c.letter == 'A' ? 13.0 : 6.0)
                                      : std::max(1.0, static_cast<double>(c.precision));
                    // With %e and no precision this is 6 + 8 = 14, the length of -1.500000e+100.
                    bound = std::max(w, prec + (c.letter == 'a' || c.letter == 'A' ? 12.0 : 8.0) +
                                            (c.size == 'L' ? 1.0 : 0.0));
                }
                break;
            }
            case 'f':
            case 'F':
            case 'g':
            case 'G': {
                ++count;
                types += "s1";
                if (have_arguments) {
                    double before_point = float_argument(ap, c.size);
                    double prec =
                        c.precision < 0 ? 6.0 : std::max(1.0, static_cast<double>(c.precision));
                    // 1234.5 under %f has about 3.09 digits before the point, so the bound is
                    // 11.09; the text 1234.500000 has 11 characters.
                    bound = std::max(w, before_point + prec + 2.0);
                }
                break;
            }
            case 's': {
                ++count;
                types += 't';
                // With a text_width of 99, "%12s" yields t12, while "%s" and "%*s" both yield t99.
                types += std::to_string(c.width > 0 && !c.star_width ? c.width : text_width);
                if (have_arguments) {
                    if (c.size == 'l') {
                        const wchar_t *ws = va_arg(*ap, const wchar_t *);
                        // A wide character converts to at most MB_LEN_MAX bytes; 6 is the length
                        // of "(null)".
                        double len = ws ? static_cast<double>(wcslen(ws)) * MB_LEN_MAX : 6.0;
                        bound = c.precision < 0 ? std::max(w, len)
                                                : std::max(w, static_cast<double>(c.precision));
                    } else {
                        const char *s = va_arg(*ap, const char *);
                        /* With a precision the text need not be terminated. */
                        if (c.precision >= 0) {
                            bound = std::max(w, static_cast<double>(c.precision));
                        } else {
                            bound = std::max(w, static_cast<double>(s ? strlen(s) : 6)); // "(null)"
                        }
                    }
                }
                break;
            }
            case 'c': {
                ++count;
                types += 'c';
                types += std::to_string(c.width > 0 && !c.star_width ? c.width : 1);
                if (have_arguments) {
                    // %lc is passed a wint_t and plain %c a char promoted to int; the value is
                    // dropped, but the list must move past it.
                    if (c.size == 'l') {
                        va_arg(*ap, wint_t);
                    } else {
                        va_arg(*ap, int);
                    }
                    if (c.precision < 0)
                        bound = 2.0 * std::max(w, 1.0) * (c.size == 'l' ? MB_LEN_MAX : 1);
                }
                break;
            }
            case 'p': {
                ++count;
                types += "v1";
                if (have_arguments) {
                    va_arg(*ap, void *);
                    // Two characters for 0x and two hex digits per byte, which makes 18 for 8-byte
                    // pointers.
                    bound = std::max(w, 2.0 + 2.0 * sizeof(void *));
                }
                break;
            }
            // The -1 makes RuxVSprintf return null before vsnprintf ever sees such a format.
            case 'n':
                /* Writing through an argument is never taken from a format. */
                return -1;
            default:
                /* Any other letter consumes no argument. */
                break;
        }
        letters += c.letter;
        // bound is 0 here for letters that consume nothing.
        estimate = std::floor(estimate + bound);
    }
    return count;
}

} // namespace

extern "C" {

// Each output pointer may be null if its result is not wanted. The three texts are cleared first,
// so they are null after a failure, while length and estimate are then left untouched. arguments
// is read only when have_arguments is nonzero.
int analyze_printf_fmt(int text_width, const char *format, char **copy, char **types,
                       char **letters, int *length, int *estimate, int have_arguments,
                       va_list arguments) {
    if (copy) *copy = nullptr;
    if (types) *types = nullptr;
    if (letters) *letters = nullptr;
    if (!format) return -1;

    std::string type_text, letter_text;
    // Summed as a double so that several huge widths cannot overflow; it is clamped to int at the
    // end.
    double guess = 0.0;
    int count;
    if (have_arguments) {
        va_list ap;
        // The walk consumes a copy, so the caller's list stays usable. The copy is also a true
        // local va_list, whose address can be passed on; where va_list is an array type, the
        // parameter has decayed to a pointer.
        va_copy(ap, arguments);
        count = analyze(text_width, format, type_text, letter_text, guess, &ap);
        va_end(ap);
    } else {
        count = analyze(text_width, format, type_text, letter_text, guess, nullptr);
    }
    if (count < 0) return -1;

    if (copy) {
        *copy = rux::new_plain_text(format);
        if (*copy) rux_process_quoted_chars_of(*copy);
    }
    if (types) *types = rux::new_plain_text(type_text);
    if (letters) *letters = rux::new_plain_text(letter_text);
    // Measures the format as passed in, not the copy, which has gone through
    // rux_process_quoted_chars_of.
    if (length)
        *length =
            static_cast<int>(std::min<size_t>(strlen(format), std::numeric_limits<int>::max()));
    // The comparison must come before the cast, since converting a double beyond the int range is
    // undefined.
    if (estimate) {
        *estimate = guess >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                             : static_cast<int>(guess);
    }
    return count;
}

// Returns null for a null or malformed format and when vsnprintf fails; text has not been touched
// in these cases. The check passes 0 for have_arguments, so it reads nothing from ap.
char *RuxVSprintf(char *text, const char *format, va_list ap) {
    if (analyze_printf_fmt(99, format, nullptr, nullptr, nullptr, nullptr, nullptr, 0, ap) < 0) {
        return nullptr;
    }
    va_list measure;
    // A va_list is spent once vsnprintf has read it, so the measuring and the filling pass each
    // take their own copy.
    va_copy(measure, ap);
    // The length returned leaves out the terminator, hence the extra byte in the buffer.
    int n = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n < 0) return nullptr;

    /* Formatted apart from text, so that an argument may be text itself. */
    std::vector<char> out(static_cast<size_t>(n) + 1);
    va_list fill;
    va_copy(fill, ap);
    vsnprintf(out.data(), out.size(), format, fill);
    va_end(fill);
    return rux::store_text(text, text ? strlen(text) : 0, out.data(), static_cast<size_t>(n));
}

char *RuxSprintf(char *text, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    char *result = RuxVSprintf(text, format, ap);
    va_end(ap);
    return result;
}

} // extern "C"
