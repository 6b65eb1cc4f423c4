/* Plain numeric and text values of data sections: writing and reading vectors, scalars and length-prefixed texts.
 *
 * Numbers are read with small scanners of their own rather than scanf, so
 * that out-of-range values saturate instead of being undefined. A text's
 * length is taken from the file and therefore checked before use: it must
 * be sane and the stream must hold that many bytes; memory grows only with
 * bytes actually read. */
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "growable_text.h"
#include "kernel_internal.h"
#include "rux_kernel.h"

namespace {

constexpr int kFloatsPerLine = 5;
constexpr int kIntsPerLine = 10;
constexpr int kBytesPerLine = 40;
constexpr size_t kFloatWordLen = 255;  /* longest word of a float vector    */
constexpr size_t kScalarWordLen = 79;  /* longest word of a single value    */
constexpr size_t kReadChunk = 1 << 16; /* text bytes read per step          */

enum class Scan { ok, no_match, eof };

/* The first character that is not white space, or EOF. */
int skip_space(FILE *fp) {
    int c;
    do c = getc(fp);
    while (c != EOF && isspace(c));
    return c;
}

/* Reads a white-space delimited word of at most max characters, as the
 * scanf conversion "%<max>s" does; false at the end of the stream. */
bool read_word(FILE *fp, std::string &word, size_t max) {
    word.clear();
    int c = skip_space(fp);
    if (c == EOF) return false;
    while (c != EOF && !isspace(c)) {
        word += static_cast<char>(c);
        if (word.size() == max) return true;
        c = getc(fp);
    }
    if (c != EOF) ungetc(c, fp);
    return true;
}

/* A decimal integer with optional sign, as "%d" reads it, saturated to
 * [lo, hi]. The first character after the number stays in the stream. */
Scan read_integer(FILE *fp, long long lo, long long hi, long long &out) {
    int c = skip_space(fp);
    if (c == EOF) return Scan::eof;
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = getc(fp);
    }
    if (c == EOF || !isdigit(c)) {
        if (c != EOF) ungetc(c, fp);
        return Scan::no_match;
    }
    long long v = 0;
    for (; c != EOF && isdigit(c); c = getc(fp)) {
        if (v < (1LL << 40)) v = v * 10 + (c - '0');
    }
    if (c != EOF) ungetc(c, fp);
    if (negative) v = -v;
    out = v < lo ? lo : v > hi ? hi : v;
    return Scan::ok;
}

/* One or two hexadecimal digits, as "%2hx" reads them. */
Scan read_hex_pair(FILE *fp, unsigned &out) {
    int c = skip_space(fp);
    if (c == EOF) return Scan::eof;
    unsigned v = 0;
    int ndigits = 0;
    while (ndigits < 2 && c != EOF && isxdigit(c)) {
        v = v * 16 + static_cast<unsigned>(isdigit(c) ? c - '0' : tolower(c) - 'a' + 10);
        ++ndigits;
        if (ndigits < 2) c = getc(fp);
    }
    if (ndigits < 2 && c != EOF) ungetc(c, fp);
    if (ndigits == 0) return Scan::no_match;
    out = v;
    return Scan::ok;
}

long double_to_long(double v) {
    const double limit = std::ldexp(1.0, std::numeric_limits<long>::digits);
    if (std::isnan(v)) return 0;
    if (v >= limit) return std::numeric_limits<long>::max();
    if (v <= -limit) return std::numeric_limits<long>::min();
    return static_cast<long>(v);
}

bool is_one_of(const std::string &w, std::initializer_list<const char *> words) {
    for (const char *x : words) {
        if (w == x) return true;
    }
    return false;
}

/* The value of a word of a float vector; false when the word ends the
 * reading. Words that strtod takes whole are numbers; the NaN and infinity
 * spellings and words beginning like them give a value too. */
bool float_word(const std::string &w, float &out) {
    const char *s = w.c_str();
    char *end = nullptr;
    double v = strtod(s, &end);
    if (end != s && *end == '\0') {
        out = rux::double_to_float(v);
        return true;
    }
    const double beginning = end != s ? v : 0.0;
    const std::initializer_list<const char *> infinities = {"inf", "Inf", "INF", "infinity",
                                                            "INFINITY"};
    switch (s[0]) {
        case 'N':
        case 'n':
            if (w == "NaN" || w.compare(0, 3, "NAN") == 0 || w.compare(0, 3, "nan") == 0) {
                out = gfRuxNaN;
            } else {
                out = rux::double_to_float(beginning);
            }
            return true;
        case 'i':
        case 'I':
            out = is_one_of(w, infinities) ? std::numeric_limits<float>::infinity()
                                           : rux::double_to_float(beginning);
            return true;
        case '-':
            out = is_one_of(w.substr(1), infinities) ? -std::numeric_limits<float>::infinity()
                                                     : rux::double_to_float(beginning);
            return true;
        default:
            return false;
    }
}

/* Writes n values, per_line a line, each through print(i), with a newline
 * after every full line and after an incomplete last one. Returns the
 * characters written, or -1 when a write failed. */
template <typename Print>
int write_lines(FILE *fp, int n, int per_line, Print print) {
    if (!fp || n <= 0) return 0;
    long long total = 0;
    bool failed = false;
    auto add = [&](int r) {
        if (r < 0)
            failed = true;
        else
            total += r;
    };
    for (int i = 0; i < n; ++i) {
        add(print(i));
        if ((i + 1) % per_line == 0) add(fputc('\n', fp) == EOF ? -1 : 1);
    }
    if (n % per_line != 0) add(fputc('\n', fp) == EOF ? -1 : 1);
    if (failed) return -1;
    return total > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                   : static_cast<int>(total);
}

template <typename T>
int write_floats(FILE *fp, int n, const T *v) {
    return write_lines(fp, n, kFloatsPerLine,
                       [&](int i) { return fprintf(fp, " % 15.8e", static_cast<double>(v[i])); });
}

template <typename T>
int write_ints(FILE *fp, int n, const T *v) {
    return write_lines(fp, n, kIntsPerLine,
                       [&](int i) { return fprintf(fp, " %7d", static_cast<int>(v[i])); });
}

/* One word of a single value converted from its beginning by strtod: 1 with
 * the value, 0 when the word does not begin with a number, -1 at the end. */
int scan_scalar(FILE *fp, double &value) {
    std::string word;
    if (!read_word(fp, word, kScalarWordLen)) return -1;
    char *end = nullptr;
    value = strtod(word.c_str(), &end);
    return end == word.c_str() ? 0 : 1;
}

/* Reads up to n decimal integers into v (when not null), each saturated to
 * the range of T; stops at the first that does not convert. */
template <typename T>
int read_ints(FILE *fp, int n, T *v) {
    int count = 0;
    long long x;
    while (count < n && read_integer(fp, std::numeric_limits<T>::min(),
                                     std::numeric_limits<T>::max(), x) == Scan::ok) {
        if (v) v[count] = static_cast<T>(x);
        ++count;
    }
    return count;
}

/* Bytes still to come in a regular file, or -1 when that cannot be known
 * (pipes, terminals, memory streams). */
long long bytes_left(FILE *fp) {
    int fd = fileno(fp);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    off_t at = ftello(fp);
    if (at < 0) return -1;
    return st.st_size > at ? static_cast<long long>(st.st_size - at) : 0;
}

/* Reads up to want bytes; memory grows only with the bytes that arrive. */
std::string read_bytes(FILE *fp, size_t want) {
    std::string data;
    while (data.size() < want) {
        size_t chunk = std::min(want - data.size(), kReadChunk);
        size_t old = data.size();
        data.resize(old + chunk);
        size_t got = fread(&data[old], 1, chunk, fp);
        data.resize(old + got);
        if (got < chunk) break;
    }
    return data;
}

void report_short_text(long long len, long long available) {
    rux_error("rux_fscanf_str: specified strlen = %d, but only %d chars available!\n",
              static_cast<int>(len), static_cast<int>(available - 3));
}

} // namespace

extern "C" {

int rux_fprintf_str(FILE *stream, const char *text) {
    if (!text) text = "";
    return fprintf(stream, "%zu {\"%s\"}\n", strlen(text), text);
}

char *rux_fscanf_str(FILE *stream, char *buffer) {
    long long len = 0;
    switch (read_integer(stream, -1, std::numeric_limits<long long>::max(), len)) {
        case Scan::eof:
            rux_error("rux_fscanf_str: unexpected end-of-file!\n");
            return nullptr;
        case Scan::no_match:
            rux_error("rux_fscanf_str: could not read strlen specification!\n");
            return nullptr;
        case Scan::ok:
            break;
    }
    if (len < 0) {
        rux_error("rux_fscanf_str: could not read strlen specification!\n");
        return nullptr;
    }
    if (len > RUX_MAX_TEXT_VALUE_LEN) {
        rux_error("rux_fscanf_str: string too long (%d bytes!)\n",
                  static_cast<int>(std::min<long long>(len, std::numeric_limits<int>::max())));
        return nullptr;
    }
    int c = skip_space(stream);
    if (c == EOF) {
        rux_error("rux_fscanf_str: unexpected end-of-file!\n");
        return nullptr;
    }
    if (c != '{') {
        rux_error("rux_fscanf_str: illegal string delimiter: '%c'\n", c);
        return nullptr;
    }
    /* The opening quote, the text, the closing quote and brace. */
    const size_t want = static_cast<size_t>(len) + 3;
    long long available = bytes_left(stream);
    if (available >= 0 && static_cast<size_t>(available) < want) {
        report_short_text(len, available);
        return nullptr;
    }
    try {
        std::string data = read_bytes(stream, want);
        if (data.size() < want) {
            report_short_text(len, static_cast<long long>(data.size()));
            return nullptr;
        }
        const char *text = data.data() + 1;
        if (buffer) {
            memcpy(buffer, text, static_cast<size_t>(len));
            buffer[len] = '\0';
            return buffer;
        }
        return rux::store_text(nullptr, 0, text, static_cast<size_t>(len));
    } catch (const std::bad_alloc &) {
        rux_error("rux_fscanf_str: string too long (%d bytes!)\n", static_cast<int>(len));
        return nullptr;
    }
}

int rux_fprintf_flt(FILE *stream, int n, ...) {
    std::vector<double> v(n > 0 ? static_cast<size_t>(n) : 0);
    va_list ap;
    va_start(ap, n);
    for (double &x : v) x = va_arg(ap, double);
    va_end(ap);
    return write_floats(stream, n, v.data());
}

int rux_fprintf_fltvec(FILE *stream, int n, const float *v) {
    return v ? write_floats(stream, n, v) : 0;
}

int rux_fprintf_int(FILE *stream, int n, ...) {
    std::vector<int> v(n > 0 ? static_cast<size_t>(n) : 0);
    va_list ap;
    va_start(ap, n);
    for (int &x : v) x = va_arg(ap, int);
    va_end(ap);
    return write_ints(stream, n, v.data());
}

int rux_fprintf_intvec(FILE *stream, int n, const int32_t *v) {
    return v ? write_ints(stream, n, v) : 0;
}

int rux_fprintf_shtvec(FILE *stream, int n, const int16_t *v) {
    return v ? write_ints(stream, n, v) : 0;
}

int rux_fprintf_bytevec(FILE *stream, int n, const unsigned char *v) {
    if (!v) return 0;
    return write_lines(stream, n, kBytesPerLine,
                       [&](int i) { return fprintf(stream, "%02x", v[i]); });
}

int rux_fscanf_fltvec(FILE *stream, int n, float *v) {
    std::string word;
    int count = 0;
    while (count < n && read_word(stream, word, kFloatWordLen)) {
        float x;
        if (!float_word(word, x)) break;
        if (v) v[count] = x;
        ++count;
    }
    return count;
}

int rux_fscanf_intvec(FILE *stream, int n, int32_t *v) { return read_ints(stream, n, v); }

int rux_fscanf_shtvec(FILE *stream, int n, int16_t *v) { return read_ints(stream, n, v); }

int rux_fscanf_bytevec(FILE *stream, int n, unsigned char *v) {
    int count = 0;
    unsigned x;
    while (count < n && read_hex_pair(stream, x) == Scan::ok) {
        if (v) v[count] = static_cast<unsigned char>(x);
        ++count;
    }
    return count;
}

int rux_fscanf_flt(FILE *stream, int n, ...) {
    va_list ap;
    va_start(ap, n);
    int count = 0;
    std::string word;
    for (; count < n; ++count) {
        float *dst = va_arg(ap, float *);
        float x;
        int r = fscanf(stream, "%f", &x);
        if (r == 1) {
            if (dst) *dst = x;
            continue;
        }
        if (r == EOF || !read_word(stream, word, kFloatWordLen)) break;
        if (word == "NaN") {
            if (dst) *dst = gfRuxNaN;
        } else if (word != "Inf" && word != "-Inf") {
            break;
        }
    }
    va_end(ap);
    return count;
}

int fscanf_f(FILE *stream, float *value) {
    double v = 0.0;
    int r = scan_scalar(stream, v);
    if (r == 1) *value = rux::double_to_float(v);
    return r;
}

int fscanf_i(FILE *stream, int *value) {
    double v = 0.0;
    int r = scan_scalar(stream, v);
    if (r == 1) *value = rux::float_to_int(v);
    return r;
}

int fscanf_l(FILE *stream, long *value) {
    double v = 0.0;
    int r = scan_scalar(stream, v);
    if (r == 1) *value = double_to_long(v);
    return r;
}

} // extern "C"
