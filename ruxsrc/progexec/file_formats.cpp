/* Formatted input and output of the package "file": script formats walked one directive at a time, each rebuilt before the C library sees it.
 *
 * A script format is outside input: it never reaches printf or scanf as it
 * was written. Literal text is written or matched on its own (a literal
 * piece holds no "%"), and each directive is rebuilt from the flags, width,
 * precision and conversion that were read, with exactly one argument of the
 * type it names. Length letters are dropped on output; on input they pick a
 * typed temporary (h short, l long or double, L long double). "%n" and "%p"
 * always get an int or a pointer-sized temporary. */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "progexec/file_package_internal.h"
#include "rux_kernel.h"

namespace filepkg {

namespace {

constexpr int kMaxNumber = 100000; /* widths and precisions beyond this are cut */

/* Reads a decimal number at p (saturating); p moves behind it. */
int read_number(const char *&p) {
    int n = 0;
    while (*p >= '0' && *p <= '9') {
        n = n < kMaxNumber ? n * 10 + (*p - '0') : kMaxNumber;
        ++p;
    }
    return n > kMaxNumber ? kMaxNumber : n;
}

/* Writes literal text, "%%" read as one "%"; the characters written. */
int write_literal(FILE *stream, const char *from, const char *to) {
    int n = 0;
    for (const char *p = from; p < to; ++p) {
        if (*p == '%' && p + 1 < to && p[1] == '%') ++p;
        if (std::fputc(*p, stream) == EOF) return -1;
        ++n;
    }
    return n;
}

/* One output directive as read: its rebuilt text and its conversion. */
struct OutDirective {
    std::string text; /* "%", flags, width, precision, conversion */
    char conversion = 0;
    const char *end = nullptr; /* behind the conversion            */
};

/* Reads the directive whose "%" is at p. */
OutDirective read_out_directive(const char *p) {
    OutDirective d;
    d.text = "%";
    ++p;
    while (*p != '\0' && std::strchr("#0+- ", *p) != nullptr) d.text += *p++;
    if (*p == '*') {
        std::fprintf(stderr, "%s fprintf(): variable field width not supported!\n", pcPackage);
        ++p;
    } else if (*p >= '0' && *p <= '9') {
        d.text += std::to_string(read_number(p));
    }
    if (*p == '.') {
        d.text += '.';
        ++p;
        if (*p == '*') {
            std::fprintf(stderr, "%s fprintf(): variable precision not supported!\n", pcPackage);
            ++p;
        } else {
            d.text += std::to_string(read_number(p));
        }
    }
    while (*p != '\0' && std::strchr("hlLqZ", *p) != nullptr) ++p;
    d.conversion = *p;
    if (*p != '\0') ++p;
    d.end = p;
    d.text += d.conversion;
    return d;
}

/* A text value as a C string: each element truncated to a byte, up to the
 * first 0 or the element count. */
std::string c_string_of(const OutValue &v) {
    std::string s;
    for (int i = 0; v.data != nullptr && i < v.count; ++i) {
        const char c = static_cast<char>(trunc_int(v.data[i]));
        if (c == '\0') break;
        s += c;
    }
    return s;
}

/* The number a value gives: a scalar itself, a text its first element. */
double number_of(const OutValue &v) { return v.data != nullptr ? v.data[0] : 0.0; }

/* Prints one directive and the literal before it at the cursor with one
 * value; the cursor moves on (null: ended). The directive's result. */
int print_one(FILE *stream, const char *&cursor, const OutValue &value) {
    int total = 0;
    for (;;) {
        const char *pct = std::strchr(cursor, '%');
        if (pct == nullptr) {
            const int r = write_literal(stream, cursor, cursor + std::strlen(cursor));
            cursor = nullptr;
            return r < 0 ? -1 : total + r;
        }
        const int lit = write_literal(stream, cursor, pct);
        if (lit < 0) return -1;
        total += lit;
        if (pct[1] == '%') {
            if (std::fputc('%', stream) == EOF) return -1;
            ++total;
            cursor = pct + 2;
            if (*cursor == '\0') {
                cursor = nullptr;
                return total;
            }
            continue;
        }
        const OutDirective d = read_out_directive(pct);
        int r;
        if (d.conversion != '\0' && std::strchr("diouxXc", d.conversion) != nullptr) {
            r = std::fprintf(stream, d.text.c_str(), trunc_int(number_of(value)));
        } else if (d.conversion == 'p') {
            const double n = number_of(value);
            const auto address =
                static_cast<uintptr_t>(n > 0 && n < 9.0e18 ? static_cast<int64_t>(n) : 0);
            r = std::fprintf(stream, d.text.c_str(), reinterpret_cast<void *>(address));
        } else if (d.conversion != '\0' && std::strchr("eEfgG", d.conversion) != nullptr) {
            r = std::fprintf(stream, d.text.c_str(), number_of(value));
        } else if (d.conversion == 's') {
            const std::string s = value.count > 0 ? c_string_of(value) : std::string();
            r = std::fprintf(stream, d.text.c_str(), s.c_str());
        } else {
            std::fprintf(stderr, "%s fprintf(): .. %s <<< error or unsupported fmt char!\n",
                         pcPackage, pct);
            cursor = *d.end != '\0' ? d.end : nullptr;
            return -1;
        }
        cursor = *d.end != '\0' ? d.end : nullptr;
        return r < 0 ? -1 : total + r;
    }
}

} // namespace

int print_values(FILE *stream, const char *format, const OutValue *values, int n_values) {
    if (stream == nullptr || format == nullptr) return -1;
    const char *cursor = format;
    int sum = 0;
    const OutValue zero_value{nullptr, 0};
    int i = 0;
    for (; i < n_values && cursor != nullptr; ++i) {
        const int r = print_one(stream, cursor, values[i]);
        if (r < 0) return -1;
        sum += r;
        if (r == 0) break;
    }
    while (cursor != nullptr) {
        const int r = print_one(stream, cursor, zero_value);
        if (r < 0) return -1;
        sum += r;
    }
    return sum;
}

bool one_float_directive(const char *format) {
    if (format == nullptr) return false;
    int found = 0;
    for (const char *p = std::strchr(format, '%'); p != nullptr; p = std::strchr(p, '%')) {
        if (p[1] == '%') {
            p += 2;
            continue;
        }
        const OutDirective d = read_out_directive(p);
        if (d.conversion == '\0' || std::strchr("eEfgG", d.conversion) == nullptr) return false;
        if (d.text.find('*') != std::string::npos) return false;
        ++found;
        p = d.end;
    }
    return found == 1;
}

int print_one_double(FILE *stream, const char *format, double value) {
    const float f = static_cast<float>(value);
    const OutValue one{&f, 0};
    const char *cursor = format;
    int sum = 0;
    while (cursor != nullptr) {
        const int r = print_one(stream, cursor, one);
        if (r < 0) return -1;
        sum += r;
    }
    return sum;
}

/* ---- formatted input ---- */

namespace {

/* The scanner on the source: the stream's fscanf, or sscanf on the text
 * with "%n" appended so that the cursor moves by what was consumed. */
template <typename... Args>
int scan_piece(ScanSource *source, const std::string &piece, Args... args) {
    int used = -1;
    const std::string counted = piece + "%n";
    if (source->stream != nullptr)
        return std::fscanf(source->stream, counted.c_str(), args..., &used);
    const int r = std::sscanf(source->text, counted.c_str(), args..., &used);
    if (used > 0) source->text += used;
    return r;
}

void store(const ScanTarget *t, double v) {
    if (t != nullptr && t->data != nullptr && t->count > 0) t->data[0] = static_cast<float>(v);
}

/* Copies read characters into a text target as floats. */
void store_text(const ScanTarget *t, const char *bytes, int n, bool terminate) {
    if (t == nullptr || t->data == nullptr) return;
    int i = 0;
    for (; i < n && i < t->count; ++i)
        t->data[i] = static_cast<float>(static_cast<signed char>(bytes[i]));
    if (terminate && i < t->count) t->data[i] = 0.0f;
}

/* Reads one directive (and the literal before it) into target (null: no
 * target); the cursor moves on (null: ended). The directive's result. */
int scan_one(ScanSource *source, const char *&cursor, const ScanTarget *target) {
    const bool has_target = target != nullptr && target->data != nullptr && target->count > 0;
    std::string literal;
    const char *pct = nullptr;
    for (;;) {
        pct = std::strchr(cursor, '%');
        if (pct == nullptr) {
            literal.append(cursor);
            cursor = nullptr;
            return literal.empty() ? 0 : scan_piece(source, literal);
        }
        literal.append(cursor, pct);
        const char *p = pct + 1;
        char length = 0;
        bool suppress = false;
        int width = -1;
        for (;;) {
            if (*p == '*')
                suppress = true;
            else if (*p == 'l' || *p == 'L' || *p == 'h')
                length = length == 0 ? *p : length;
            else if (*p >= '0' && *p <= '9') {
                width = read_number(p);
                continue;
            } else
                break;
            ++p;
        }
        const char conversion = *p;
        std::string set; /* the "[...]" of a set directive, rebuilt */
        if (conversion == '[') {
            const char *q = p + 1;
            if (*q == '^') ++q;
            if (*q == ']') ++q;
            while (*q != '\0' && *q != ']') ++q;
            if (*q != ']') {
                std::fprintf(stderr, "%s ...%s<<< error in fmt string!\n", pcPackage, pct);
                cursor = nullptr;
                return 0;
            }
            set.assign(p, q + 1);
            p = q;
        }
        const char *next = conversion != '\0' ? p + 1 : p;
        cursor = *next != '\0' ? next : nullptr;
        if (conversion == '%') {
            literal += "%%";
            if (cursor == nullptr) return scan_piece(source, literal);
            continue;
        }
        if (conversion == '#' && source->stream != nullptr) {
            if (!literal.empty()) {
                const int r = scan_piece(source, literal);
                if (r < 0) return -1;
                literal.clear();
            }
            skip_comments(source->stream, '#');
            if (cursor == nullptr) return 0;
            continue;
        }
        const std::string w = width >= 0 ? std::to_string(width) : std::string();
        if (suppress) {
            if (conversion == '\0' || std::strchr("eEfgXopuxdisc[", conversion) == nullptr) break;
            if (conversion == 'n') return 0;
            const int r = scan_piece(
                source, literal + "%*" + w + (set.empty() ? std::string(1, conversion) : set));
            return r < 0 ? -1 : 0;
        }
        if (conversion != '\0' && std::strchr("eEfg", conversion) != nullptr) {
            const std::string d = literal + "%" + w +
                                  (length == 'L'   ? "L"
                                   : length == 'l' ? "l"
                                                   : "") +
                                  conversion;
            int r;
            double v = 0;
            if (length == 'L') {
                long double x = 0;
                r = scan_piece(source, d, &x);
                v = static_cast<double>(x);
            } else if (length == 'l') {
                r = scan_piece(source, d, &v);
            } else {
                float x = 0;
                r = scan_piece(source, d, &x);
                v = x;
            }
            if (r >= 0) store(target, r > 0 ? v : 0.0);
            return r;
        }
        if (conversion == 'p') {
            void *x = nullptr;
            const int r = scan_piece(source, literal + "%" + w + "p", &x);
            if (r > 0) store(target, static_cast<double>(reinterpret_cast<uintptr_t>(x)));
            return r;
        }
        if (conversion != '\0' && std::strchr("Xoux", conversion) != nullptr) {
            int r;
            double v = 0;
            if (length == 'l' || length == 'L') {
                unsigned long x = 0;
                r = scan_piece(source, literal + "%" + w + "l" + conversion, &x);
                v = static_cast<double>(x);
            } else if (length == 'h') {
                unsigned short x = 0;
                r = scan_piece(source, literal + "%" + w + "h" + conversion, &x);
                v = x;
            } else {
                unsigned int x = 0;
                r = scan_piece(source, literal + "%" + w + conversion, &x);
                v = x;
            }
            if (r > 0) store(target, v);
            return r;
        }
        if (conversion == 'd' || conversion == 'i' || conversion == 'n') {
            int r;
            double v = 0;
            if (length == 'l' || length == 'L') {
                long x = 0;
                r = scan_piece(source, literal + "%" + w + "l" + conversion, &x);
                v = static_cast<double>(x);
            } else if (length == 'h') {
                short x = 0;
                r = scan_piece(source, literal + "%" + w + "h" + conversion, &x);
                v = x;
            } else {
                int x = 0;
                r = scan_piece(source, literal + "%" + w + conversion, &x);
                v = x;
            }
            if (r > 0 || (conversion == 'n' && r >= 0)) store(target, v);
            return r;
        }
        if (conversion == 's' || conversion == '[' || conversion == 'c') {
            const int room = has_target ? target->count : 0;
            int limit = conversion == 'c' ? room : room - 1;
            if (limit < 0) limit = 0;
            if (width < 0 || width > limit) width = limit;
            if (conversion == 'c' && width >= 0 && !has_target) width = width > 0 ? width : 1;
            const std::string spec = set.empty() ? std::string(1, conversion) : set;
            if (!has_target || width == 0) {
                /* nowhere to store: the token is read and discarded */
                const int r = scan_piece(source, literal + "%*" + spec);
                if (r >= 0 && has_target && conversion != 'c') store_text(target, "", 0, true);
                return r < 0 ? -1 : 0;
            }
            std::vector<char> buffer(static_cast<size_t>(width) + 1, '\0');
            const int r =
                scan_piece(source, literal + "%" + std::to_string(width) + spec, buffer.data());
            if (r > 0) {
                if (conversion == 'c')
                    store_text(target, buffer.data(), width, false);
                else
                    store_text(target, buffer.data(), static_cast<int>(std::strlen(buffer.data())),
                               true);
            }
            return r;
        }
        break;
    }
    std::fprintf(stderr, "%s ...%s<<< error in fmt string!\n", pcPackage, pct);
    return 0;
}

} // namespace

int scan_values(ScanSource *source, const char *format, const ScanTarget *targets, int n_targets) {
    if (source == nullptr || format == nullptr) return -1;
    const char *cursor = format;
    int sum = 0;
    for (int i = 0; i < n_targets && cursor != nullptr; ++i) {
        const int r = scan_one(source, cursor, &targets[i]);
        if (r < 0) return -1;
        if (r == 0) {
            if (source->stream == nullptr) return sum;
            break;
        }
        sum += r;
    }
    if (source->stream == nullptr) return sum;
    while (cursor != nullptr) {
        const int r = scan_one(source, cursor, nullptr);
        if (r < 0) return -1;
        sum += r;
    }
    return sum;
}

} // namespace filepkg
