/* Tolerant scanf for streams and texts: NaN tokens, comment skipping, float-vector and image conversions, and the analysis of such formats.
 *
 * The format is taken apart here, one conversion at a time. Each ordinary
 * conversion is rebuilt from what was parsed and handed to the platform
 * scanf together with the literal text before it and exactly one pointer,
 * taken from the arguments as the type that its letter and length modifier
 * name; so no format can make the platform read an argument of another type
 * or one that was never passed. "%n" markers around each piece tell how much
 * input the piece consumed. */
#include "rux_kernel.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel_hooks.h"
#include "kernel_internal.h"

namespace rux {
int (*read_pnm_file_hook)(FILE *, int, int, int, int, float *, float *, float *) = nullptr;
int (*read_pnm_file8_hook)(FILE *, int, int, int, int, unsigned char *, unsigned char *,
                           unsigned char *) = nullptr;
} // namespace rux

extern "C" {
int gaiRuxScanfXll[RUX_SCANF_XLL_LEN];
int gaiRuxScanfYll[RUX_SCANF_XLL_LEN];
}

namespace {

constexpr int kMaxWidth = 1 << 24;    /* widths beyond this are refused    */
constexpr size_t kMaxNameWord = 4096; /* longest file-name word of images */

/* One conversion of a format, as parsed. */
struct Conversion {
    const char *begin = nullptr; /* its "%"                                  */
    const char *end = nullptr;   /* one past its last character              */
    char length = 0;             /* 'h', 'l', 'L' or 0                       */
    bool suppress = false;       /* "*": read, do not assign                 */
    int width = -1;              /* -1: none given                           */
    bool geometry = false;       /* ":" a [":" x [":" y]] given              */
    int geo_count = 0, a = 0, x = 0, y = 0;
    char letter = 0;
    bool name_too = false; /* "!" after an image letter                */
    std::string set;       /* the "[...]" of a set conversion          */

    bool is_image() const { return geometry && std::strchr("MCmc", letter); }
    int planes() const { return letter == 'C' || letter == 'c' ? 3 : 1; }
    bool float_image() const { return letter == 'M' || letter == 'C'; }
};

enum class Parse { Ok, Unknown, Unterminated };

int read_digits(const char *&p) {
    long v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        if (v <= kMaxWidth) v = v * 10 + (*p - '0');
        ++p;
    }
    return static_cast<int>(v > kMaxWidth ? kMaxWidth + 1 : v);
}

bool is_length(char c) { return c == 'h' || c == 'l' || c == 'L'; }

/* Parses the conversion whose "%" is at p. */
Parse parse_conversion(const char *p, Conversion &cv) {
    cv = Conversion{};
    cv.begin = p++;
    if (*p == '%') {
        cv.letter = '%';
        cv.end = p + 1;
        return Parse::Ok;
    }
    if (is_length(*p)) cv.length = *p++;
    if (*p == '*') {
        cv.suppress = true;
        ++p;
    }
    if (std::isdigit(static_cast<unsigned char>(*p))) cv.width = read_digits(p);
    if (cv.width > kMaxWidth) return Parse::Unknown;
    if (*p == '.') {
        ++p;
        read_digits(p);
    } else if (*p == ':') {
        cv.geometry = true;
        p = parse3args(p, &cv.geo_count, &cv.a, &cv.x, &cv.y);
    }
    if (!cv.length && is_length(*p)) cv.length = *p++;
    cv.letter = *p;
    if (cv.letter == '\0') return Parse::Unknown;
    ++p;
    if (cv.letter == '[') {
        const char *q = p;
        if (*q == '^') ++q;
        if (*q == ']') ++q;
        while (*q && *q != ']') ++q;
        if (*q != ']') return Parse::Unterminated;
        cv.set.assign(p - 1, q + 1);
        p = q + 1;
    }
    if (cv.geometry) {
        if (!std::strchr("MCmc", cv.letter)) return Parse::Unknown;
        if (*p == '!') {
            cv.name_too = true;
            ++p;
        }
    } else if (!std::strchr("diuoxXeEfFgGaAscpn[vV#r", cv.letter)) {
        return Parse::Unknown;
    }
    cv.end = p;
    return Parse::Ok;
}

/* The conversion rebuilt in the platform's own order. */
std::string platform_conversion(const Conversion &cv, bool keep_length) {
    std::string s = "%";
    if (cv.suppress) s += '*';
    if (cv.width >= 0) s += std::to_string(cv.width);
    if (keep_length && cv.length) {
        if (std::strchr("eEfFgGaA", cv.letter)) {
            if (cv.length != 'h') s += cv.length; /* "h" reads a float */
        } else if (std::strchr("diuoxXn", cv.letter)) {
            s += cv.length == 'L' ? "ll" : std::string(1, cv.length);
        }
    }
    if (cv.letter == '[')
        s += cv.set;
    else
        s += cv.letter;
    return s;
}

/* The input: a stream, or a text read from a moving position. */
struct Source {
    FILE *stream = nullptr;
    const char *text = nullptr;
    long consumed = 0;
    bool complete = false; /* the last piece was matched to its end */

    /* Runs literal "%n" conversion "%n" with the given pointers; the input
     * advances past what was consumed. */
    template <typename... Ptr>
    int run(const std::string &literal, const std::string &conversion, Ptr... ptr) {
        const std::string fmt = literal + "%n" + conversion + "%n";
        int n1 = -1, n2 = -1;
        int r;
        if (stream)
            r = std::fscanf(stream, fmt.c_str(), &n1, ptr..., &n2);
        else
            r = std::sscanf(text, fmt.c_str(), &n1, ptr..., &n2);
        complete = n2 >= 0;
        const int advance = n2 >= 0 ? n2 : (n1 >= 0 ? n1 : 0);
        if (text) text += advance;
        consumed += advance;
        return r;
    }

    int peek() {
        if (text) return *text ? static_cast<unsigned char>(*text) : EOF;
        const int c = std::getc(stream);
        if (c != EOF) std::ungetc(c, stream);
        return c;
    }
    int get() {
        if (text) return *text ? static_cast<unsigned char>(*text++) : EOF;
        return std::getc(stream);
    }

    void skip_comments() {
        if (stream) {
            ::skip_comments(stream, '#');
        } else {
            const char *after = str_skip_comments(text, '#');
            consumed += after - text;
            text = after;
        }
    }

    /* The next white-space delimited word; false at end of input or when
     * the word is too long to be a file name. */
    bool word(std::string &out) {
        int c;
        while ((c = peek()) != EOF && std::isspace(c)) {
            get();
            ++consumed;
        }
        out.clear();
        while ((c = peek()) != EOF && !std::isspace(c)) {
            get();
            ++consumed;
            if (out.size() < kMaxNameWord) out += static_cast<char>(c);
        }
        return !out.empty() && out.size() < kMaxNameWord;
    }
};

/* How one conversion ended. */
enum class Step { Next, Stop, End };

Step step_of(const Source &src, int r) {
    if (r == EOF) return Step::End;
    return src.complete ? Step::Next : Step::Stop;
}

template <typename T>
Step scan_one(Source &src, const std::string &literal, const Conversion &cv, va_list *ap,
              int &count) {
    if (cv.suppress) return step_of(src, src.run(literal, platform_conversion(cv, true)));
    T *target = va_arg(*ap, T *);
    const int r = src.run(literal, platform_conversion(cv, true), target);
    if (r == 1) ++count;
    return step_of(src, r);
}

/* Integer conversions: the pointer type follows the length modifier. */
template <typename Plain, typename Short, typename Long, typename LongLong>
Step scan_integer(Source &src, const std::string &literal, const Conversion &cv, va_list *ap,
                  int &count) {
    switch (cv.length) {
        case 'h':
            return scan_one<Short>(src, literal, cv, ap, count);
        case 'l':
            return scan_one<Long>(src, literal, cv, ap, count);
        case 'L':
            return scan_one<LongLong>(src, literal, cv, ap, count);
        default:
            return scan_one<Plain>(src, literal, cv, ap, count);
    }
}

template <typename T>
void store_position(va_list *ap, long value) {
    *va_arg(*ap, T *) = static_cast<T>(value);
}

/* One float of a vector conversion: a number, or the token NaN. */
Step scan_vector_value(Source &src, float *target, int &count) {
    float v = 0;
    int r = src.run("", "%f", &v);
    if (r == 0) {
        char n[2];
        r = src.run("", " Na%1[N]", n);
        v = gfRuxNaN;
    }
    if (r != 1) return step_of(src, r);
    if (target) {
        *target = v;
        ++count;
    }
    return Step::Next;
}

Step scan_image(Source &src, const Conversion &cv, int image_index, va_list *ap, int &count,
                const char *routine) {
    std::string name;
    if (!src.word(name)) return src.peek() == EOF ? Step::End : Step::Stop;
    if (cv.suppress) return Step::Next;

    char **name_arg = cv.name_too ? va_arg(*ap, char **) : nullptr;
    void *plane[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < cv.planes(); ++i) plane[i] = va_arg(*ap, void *);

    int ox = cv.x, oy = cv.y;
    if (cv.geo_count < 3) {
        if (image_index >= RUX_SCANF_XLL_LEN) {
            rux_error("%S: more than %d image conversions take their offsets from the tables\n",
                      routine, RUX_SCANF_XLL_LEN);
            return Step::Stop;
        }
        ox = gaiRuxScanfXll[image_index];
        oy = gaiRuxScanfYll[image_index];
    }
    if (name_arg) {
        *name_arg = RuxStrCpy(*name_arg, name.c_str());
        ++count;
    }
    int pipe = 0;
    FILE *file = rux_fopen1(name.c_str(), "r", &pipe);
    if (!file) {
        rux_error("unable to open file \"%s\" (no data read)\n", name.c_str());
        return Step::Stop;
    }
    const int w = std::max(1, cv.width), h = std::max(1, cv.a);
    int r = -1;
    if (rux::read_pnm_file_hook == nullptr || rux::read_pnm_file8_hook == nullptr)
        rux_error("unable to read image file \"%s\": no image reader\n", name.c_str());
    else if (cv.float_image())
        r = rux::read_pnm_file_hook(file, w, h, ox, oy, static_cast<float *>(plane[0]),
                              static_cast<float *>(plane[1]), static_cast<float *>(plane[2]));
    else
        r = rux::read_pnm_file8_hook(file, w, h, ox, oy, static_cast<unsigned char *>(plane[0]),
                               static_cast<unsigned char *>(plane[1]),
                               static_cast<unsigned char *>(plane[2]));
    rux_fclose1(file, pipe);
    if (r < 0) return Step::Stop;
    count += cv.planes();
    return Step::Next;
}

/* The scanner behind the three entry points. */
int vxscanf(Source &src, const char *format, va_list arguments, const char *routine) {
    if (!format) return 0;
    va_list ap;
    va_copy(ap, arguments);
    int count = 0;
    int images = 0;
    std::string literal;
    Step step = Step::Next;
    for (const char *p = format; *p && step == Step::Next;) {
        if (*p != '%') {
            literal += *p++;
            continue;
        }
        Conversion cv;
        if (parse_conversion(p, cv) != Parse::Ok) {
            rux_error("%S: invalid conversion at \"%.20s\" of the format\n", routine, p);
            step = Step::Stop;
            break;
        }
        p = cv.end;
        if (cv.letter == '%' || cv.letter == 'r') {
            literal.append(cv.begin, cv.end);
            continue;
        }
        /* The extended conversions read on their own after the literal. */
        const bool extended =
            cv.letter == '#' || cv.letter == 'v' || cv.letter == 'V' || cv.is_image();
        if (extended || cv.letter == 'n') {
            step = step_of(src, src.run(literal, ""));
            literal.clear();
            if (step != Step::Next) break;
        }
        switch (cv.letter) {
            case '#':
                src.skip_comments();
                break;
            case 'n':
                if (cv.suppress) break;
                switch (cv.length) {
                    case 'h':
                        store_position<short>(&ap, src.consumed);
                        break;
                    case 'l':
                        store_position<long>(&ap, src.consumed);
                        break;
                    case 'L':
                        store_position<long long>(&ap, src.consumed);
                        break;
                    default:
                        store_position<int>(&ap, src.consumed);
                        break;
                }
                break;
            case 'v':
            case 'V': {
                const int n = std::max(1, cv.width);
                float *array = cv.letter == 'V' && !cv.suppress ? va_arg(ap, float *) : nullptr;
                for (int i = 0; i < n && step == Step::Next; ++i) {
                    float *target =
                        cv.suppress ? nullptr : (array ? array + i : va_arg(ap, float *));
                    step = scan_vector_value(src, target, count);
                }
                break;
            }
            case 'd':
            case 'i':
                step = scan_integer<int, short, long, long long>(src, literal, cv, &ap, count);
                break;
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                step = scan_integer<unsigned, unsigned short, unsigned long, unsigned long long>(
                    src, literal, cv, &ap, count);
                break;
            case 'e':
            case 'E':
            case 'f':
            case 'F':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                if (cv.length == 'l')
                    step = scan_one<double>(src, literal, cv, &ap, count);
                else if (cv.length == 'L')
                    step = scan_one<long double>(src, literal, cv, &ap, count);
                else
                    step = scan_one<float>(src, literal, cv, &ap, count);
                break;
            case 'p':
                step = scan_one<void *>(src, literal, cv, &ap, count);
                break;
            default:
                if (cv.is_image()) {
                    step = scan_image(src, cv, images++, &ap, count, routine);
                } else {
                    /* "s", "c" and "[" take a char buffer whatever the length
                 * modifier said. */
                    Conversion plain = cv;
                    plain.length = 0;
                    step = scan_one<char>(src, literal, plain, &ap, count);
                }
                break;
        }
        if (!extended && cv.letter != 'n') literal.clear();
    }
    /* Trailing literal text is consumed where it matches; it assigns
     * nothing, so it cannot change the result. */
    if (step == Step::Next && !literal.empty()) src.run(literal, "");
    va_end(ap);
    /* Input that ends before a conversion ends the whole scan with -1, as
     * each piece's own scanf result of -1 does, whatever was assigned
     * before it. */
    if (step == Step::End) return -1;
    return count;
}

/* Appends a field format entry. */
void add_pin(std::string &pins, char type, long n) {
    pins += type;
    pins += std::to_string(n);
}

} // namespace

extern "C" {

int rux_vfscanf(FILE *stream, const char *format, va_list arguments) {
    if (!stream) return -1;
    Source src;
    src.stream = stream;
    return vxscanf(src, format, arguments, "rux_vfscanf");
}

int rux_vsscanf(const char *text, const char *format, va_list arguments) {
    if (!text) return -1;
    Source src;
    src.text = text;
    return vxscanf(src, format, arguments, "rux_vsscanf");
}

int rux_vsscanf1(const char *text, int *position, const char *format, va_list arguments) {
    if (!text || !position || *position < 0 || static_cast<size_t>(*position) > std::strlen(text))
        return -1;
    Source src;
    src.text = text + *position;
    const int result = vxscanf(src, format, arguments, "rux_vsscanf1");
    *position += static_cast<int>(src.consumed);
    return result;
}

const char *parse3args(const char *text, int *count, int *a, int *x, int *y) {
    int n;
    if (!text || *text != ':') {
        if (count) *count = 0;
        return text;
    }
    const char *p = text + 1;
    n = 1;
    /* A number after ":"; x and y may carry a "-". */
    const auto number = [&p](bool sign, int *out) {
        const char *q = p;
        const bool negative = sign && *q == '-';
        if (negative) ++q;
        if (!std::isdigit(static_cast<unsigned char>(*q))) return false;
        const int v = read_digits(q);
        if (out) *out = negative ? -v : v;
        p = q;
        return true;
    };
    if (number(false, a)) n = 2;
    /* A ":" that no number follows is not part of the geometry. */
    if (*p == ':') {
        const char *colon = p++;
        if (number(true, x)) {
            n = 3;
            if (*p == ':') {
                const char *colon2 = p++;
                if (number(true, y))
                    n = 4;
                else
                    p = colon2;
            }
        } else {
            p = colon;
        }
    }
    if (count) *count = n;
    return p;
}

char *expand_scan_fmt_str(const char *format) {
    if (!format) return nullptr;
    std::string out;
    const char *p = format;
    while (*p) {
        const char *pct = std::strchr(p, '%');
        if (!pct) break;
        out.append(p, pct);
        if (pct[1] == '%' || pct[1] == '*') {
            /* "%%" and conversions that assign nothing stay as they are. */
            out.append(pct, 2);
            p = pct + 2;
            continue;
        }
        int count = 0;
        float v[4] = {0, 0, 0, 0};
        const char *at = parsefield(pct, "vVMmCc", &count, &v[0], &v[1], &v[2], &v[3]);
        if (!at || *at == '\0' || at == pct) {
            /* Not an option field of these letters: copied as it is. */
            out += '%';
            p = pct + 1;
            continue;
        }
        out += '%';
        for (int i = 0; i < count && i < 4; ++i) {
            if (i) out += ':';
            out += std::to_string(rux::float_to_int(v[i]));
        }
        out += *at;
        p = at + 1;
    }
    out += p;
    return rux_strdup(out.c_str());
}

int analyze_scanf_fmt(int text_width, const char *format, char **rewritten, char **pins) {
    if (!format) return -1;
    std::string out, fields;
    int64_t values = 0; /* wide: "v" widths alone may add up past an int */
    for (const char *p = format; *p;) {
        if (p[0] == '\\' && p[1] == 'n') {
            out += '\n';
            p += 2;
            continue;
        }
        if (*p != '%') {
            out += *p++;
            continue;
        }
        Conversion cv;
        if (parse_conversion(p, cv) != Parse::Ok) return -1;
        p = cv.end;
        const bool number = std::strchr("dieEfgG", cv.letter) && !cv.geometry;
        if (number) {
            Conversion f = cv;
            f.letter = 'f';
            out += platform_conversion(f, false);
        } else if (cv.letter == 's' && cv.width < 0) {
            Conversion s = cv;
            s.width = text_width;
            out += platform_conversion(s, false);
        } else {
            out.append(cv.begin, cv.end);
        }
        if (cv.suppress || cv.letter == '%' || cv.letter == '#' || cv.letter == 'r' ||
            cv.letter == 'n')
            continue;
        const int width = cv.width >= 0 ? cv.width : -1;
        if (number) {
            add_pin(fields, 's', 1);
            values += 1;
        } else if (cv.is_image()) {
            if (cv.name_too) {
                add_pin(fields, 't', std::max(80, text_width));
                values += 1;
            }
            const long elements = static_cast<long>(std::max(1, width)) * std::max(1, cv.a);
            for (int i = 0; i < cv.planes(); ++i)
                add_pin(fields, cv.float_image() ? 'f' : 'c', elements);
            values += cv.planes();
        } else if (cv.letter == 's' || cv.letter == '[') {
            add_pin(fields, 't', width >= 0 ? width : text_width);
            values += 1;
        } else if (cv.letter == 'c') {
            add_pin(fields, 'c', width >= 0 ? width : 1);
            values += 1;
        } else if (cv.letter == 'V') {
            add_pin(fields, 'f', std::max(1, width));
            values += 1;
        } else if (cv.letter == 'v') {
            add_pin(fields, 's', std::max(1, width));
            values += std::max(1, width);
        } else {
            return -1; /* a conversion no pin can receive */
        }
    }
    if (values > INT_MAX) return -1; /* more values than any count can say */
    if (rewritten) *rewritten = rux_strdup(out.c_str());
    if (pins) *pins = rux_strdup(fields.c_str());
    return static_cast<int>(values);
}

} // extern "C"
