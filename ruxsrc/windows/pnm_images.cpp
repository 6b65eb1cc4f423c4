/* Binary PGM and PPM image files: writing float and byte planes, reading them back at an offset with clipping.
 *
 * Planes in memory keep row 0 at the bottom, files keep the top row first, so
 * every writer and reader turns the rows over. A file's header sizes are
 * checked against fixed caps and, for a plain file, against the bytes the
 * file still holds before anything is allocated; only one row of the file is
 * buffered while reading. */
#include "rux_windows.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "kernel/kernel_hooks.h"
#include "kernel/kernel_internal.h"
#include "kernel/pipe_signals.h"

namespace {

constexpr int64_t kMaxSide = 1 << 20;           /* widest or tallest image accepted  */
constexpr int64_t kMaxBytes = int64_t{1} << 30; /* largest sample block accepted */

/* A float sample as a byte: 0 up to 0, truncated below 255.5, else 255
 * (also for NaN). */
inline unsigned char float_sample(float v) {
    if (v <= 0.0f) return 0;
    if (v < 255.5f) return static_cast<unsigned char>(rux::float_to_int(v));
    return 255;
}
inline unsigned char byte_sample(unsigned char v) { return v; }

bool size_is_writable(const char *routine, int w, int h) {
    if (w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && int64_t{w} * h * 3 <= kMaxBytes)
        return true;
    rux_error("%S: invalid image size %d x %d (nothing written)\n", routine, w, h);
    return false;
}

/* The header, then all samples in one block, output row r taking plane row
 * h - 1 - r. */
template <typename T>
int write_pnm(FILE *stream, const char *routine, const char *comment, bool colour, const T *p0,
              const T *p1, const T *p2, int w, int h) {
    if (!stream || !p0 || (colour && !(p1 && p2))) {
        rux_error("%S: no stream or image data (nothing written)\n", routine);
        return -1;
    }
    if (!size_is_writable(routine, w, h)) return -1;
    if (printf_pnm_header(stream, colour ? "P6" : "P5", comment, w, h) < 0) return -1;

    const size_t channels = colour ? 3 : 1;
    std::vector<unsigned char> buffer(static_cast<size_t>(w) * h * channels);
    unsigned char *out = buffer.data();
    for (int r = 0; r < h; ++r) {
        const size_t row = static_cast<size_t>(h - 1 - r) * w;
        for (int c = 0; c < w; ++c) {
            if constexpr (std::is_same_v<T, float>) {
                *out++ = float_sample(p0[row + c]);
                if (colour) {
                    *out++ = float_sample(p1[row + c]);
                    *out++ = float_sample(p2[row + c]);
                }
            } else {
                *out++ = byte_sample(p0[row + c]);
                if (colour) {
                    *out++ = byte_sample(p1[row + c]);
                    *out++ = byte_sample(p2[row + c]);
                }
            }
        }
    }
    const size_t written = std::fwrite(buffer.data(), 1, buffer.size(), stream);
    std::fflush(stream);
    return written == buffer.size() ? 1 : -1;
}

/* Opens name for writing, plain or through gzip when it ends in ".gz". */
template <typename Body>
int write_named(const char *name, Body body) {
    if (!name) return -1;
    std::string plain = name;
    int pipe = 0;
    if (plain.size() > 3 && plain.compare(plain.size() - 3, 3, ".gz") == 0) {
        plain.resize(plain.size() - 3);
        pipe = 1;
    }
    /* A FIFO or compressor that lost its reader fails the write instead of
     * ending the process. */
    rux::PipeSignalGuard guard;
    FILE *stream = rux_fopen1(plain.c_str(), "w", &pipe);
    if (!stream) return -1;
    const int result = body(stream);
    rux_fclose1(stream, pipe);
    return result;
}

struct PnmHeader {
    bool colour = false; /* "P6": three bytes per sample                  */
    bool known = false;  /* "P5" or "P6"                                  */
    int width = 0;
    int height = 0;
};

/* Bytes left in a plain file, -1 when the stream cannot tell (a pipe). */
int64_t bytes_left(FILE *stream) {
    struct stat st;
    if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const long pos = std::ftell(stream);
    if (pos < 0) return -1;
    return static_cast<int64_t>(st.st_size) - pos;
}

bool read_header(FILE *stream, PnmHeader &hd) {
    if (!stream) return false;
    char magic[16] = {0};
    skip_comments(stream, '#');
    if (std::fscanf(stream, "%15s", magic) != 1) return false;
    skip_comments(stream, '#');
    int consumed = -1;
    if (std::fscanf(stream, "%d %d %*d%n", &hd.width, &hd.height, &consumed) != 2 || consumed < 0)
        return false;
    if (std::getc(stream) != '\n') return false;
    hd.colour = std::strcmp(magic, "P6") == 0;
    hd.known = hd.colour || std::strcmp(magic, "P5") == 0;
    if (hd.width <= 0 || hd.height <= 0 || hd.width > kMaxSide || hd.height > kMaxSide)
        return false;
    const int64_t need = int64_t{hd.width} * hd.height * (hd.colour ? 3 : 1);
    if (need > kMaxBytes) return false;
    const int64_t left = bytes_left(stream);
    return left < 0 || need <= left;
}

/* The first and the end index of the file's columns (or rows counted from
 * the bottom) that land in a target of n values at offset o: file index i
 * lands on target index i - o. */
struct Span {
    int64_t first = 0, end = 0;
    bool empty() const { return end <= first; }
};
Span clip_span(int64_t file_n, int64_t o, int64_t n) {
    Span s;
    s.first = std::max<int64_t>(0, std::min(file_n, o));
    s.end = o + n > 0 ? std::min(file_n, o + n) : 0;
    return s;
}

template <typename T>
T grey_of(unsigned r, unsigned g, unsigned b) {
    const double v = (r + g + b) * 0.333333333;
    if constexpr (std::is_same_v<T, float>)
        return static_cast<float>(v);
    else
        return static_cast<unsigned char>(rux::float_to_int(v));
}

template <typename T>
int read_pnm(FILE *stream, int w, int h, int ox, int oy, T *p0, T *p1, T *p2, const char *routine) {
    PnmHeader hd;
    if (!read_header(stream, hd)) {
        rux_error("%S:\nError in file header (no data read)!\n", routine);
        return -1;
    }
    if (!hd.known || !p0) return 0;

    const size_t plane_size = w > 0 && h > 0 ? static_cast<size_t>(w) * h : 0;
    const Span cols = clip_span(hd.width, ox, w);
    const Span rows = clip_span(hd.height, oy, h);
    if (cols.empty() || rows.empty()) {
        std::fill_n(p0, plane_size, T{});
        return 0;
    }
    const bool rgb = hd.colour && p1 && p2;
    std::fill_n(p0, plane_size, T{});
    if (rgb) {
        std::fill_n(p1, plane_size, T{});
        std::fill_n(p2, plane_size, T{});
    }

    const size_t bpp = hd.colour ? 3 : 1;
    std::vector<unsigned char> row(static_cast<size_t>(hd.width) * bpp);
    /* File rows are top first: skip those above the block, then read it
     * from its top target row downwards. */
    const int64_t first_top = hd.height - rows.end;
    const int64_t last_top = hd.height - 1 - rows.first;
    for (int64_t t = 0; t <= last_top; ++t) {
        if (std::fread(row.data(), 1, row.size(), stream) != row.size()) {
            rux_warning("%S: image data end early (rest set to 0)\n", routine);
            return 0;
        }
        if (t < first_top) continue;
        const int64_t target_row = (hd.height - 1 - t) - oy;
        for (int64_t c = cols.first; c < cols.end; ++c) {
            const unsigned char *s = row.data() + c * bpp;
            const size_t i = static_cast<size_t>(target_row * w + (c - ox));
            if (!hd.colour) {
                p0[i] = s[0];
            } else if (rgb) {
                p0[i] = s[0];
                p1[i] = s[1];
                p2[i] = s[2];
            } else {
                p0[i] = grey_of<T>(s[0], s[1], s[2]);
            }
        }
    }
    return 0;
}

} // namespace

extern "C" {

int printf_pnm_header(FILE *stream, const char *magic, const char *comment, int w, int h) {
    if (!stream || !magic) return -1;
    int n = std::fprintf(stream, "%s\n", magic);
    if (n < 0) return -1;
    if (comment) {
        /* Every line of a comment becomes its own comment line, so that no
         * comment text can end the header early. */
        const char *line = comment;
        do {
            const char *nl = std::strchr(line, '\n');
            const int len = nl ? static_cast<int>(nl - line) : static_cast<int>(std::strlen(line));
            const int k = std::fprintf(stream, "#%.*s\n", len, line);
            if (k < 0) return -1;
            n += k;
            line = nl ? nl + 1 : nullptr;
        } while (line);
    }
    const int k = std::fprintf(stream, "%d %d\n255\n", w, h);
    return k < 0 ? -1 : n + k;
}

int rux_fprint_float_pgm(FILE *stream, const char *comment, const float *data, int w, int h) {
    return write_pnm<float>(stream, "rux_fprint_float_pgm", comment, false, data, nullptr, nullptr,
                            w, h);
}

int rux_fprint_byte_pgm(FILE *stream, const char *comment, const unsigned char *data, int w,
                        int h) {
    return write_pnm<unsigned char>(stream, "rux_fprint_byte_pgm", comment, false, data, nullptr,
                                    nullptr, w, h);
}

int rux_fprint_float_ppm(FILE *stream, const char *comment, const float *red, const float *green,
                         const float *blue, int w, int h) {
    return write_pnm<float>(stream, "rux_fprint_float_ppm", comment, true, red, green, blue, w, h);
}

int rux_fprint_byte_ppm(FILE *stream, const char *comment, const unsigned char *red,
                        const unsigned char *green, const unsigned char *blue, int w, int h) {
    return write_pnm<unsigned char>(stream, "rux_fprint_byte_ppm", comment, true, red, green, blue,
                                    w, h);
}

int write_pgm_file(const char *name, const char *comment, const float *data, int w, int h) {
    return write_named(name, [&](FILE *s) { return rux_fprint_float_pgm(s, comment, data, w, h); });
}

int write_pgm_file8(const char *name, const char *comment, const unsigned char *data, int w,
                    int h) {
    return write_named(name, [&](FILE *s) { return rux_fprint_byte_pgm(s, comment, data, w, h); });
}

int write_ppm_file(const char *name, const char *comment, const float *red, const float *green,
                   const float *blue, int w, int h) {
    return write_named(
        name, [&](FILE *s) { return rux_fprint_float_ppm(s, comment, red, green, blue, w, h); });
}

int write_ppm_file8(const char *name, const char *comment, const unsigned char *red,
                    const unsigned char *green, const unsigned char *blue, int w, int h) {
    return write_named(
        name, [&](FILE *s) { return rux_fprint_byte_ppm(s, comment, red, green, blue, w, h); });
}

int rux_read_pnm_file(FILE *stream, int w, int h, int ox, int oy, float *plane0, float *plane1,
                      float *plane2) {
    return read_pnm<float>(stream, w, h, ox, oy, plane0, plane1, plane2, "read_pnmfile");
}

int rux_read_pnm_file8(FILE *stream, int w, int h, int ox, int oy, unsigned char *plane0,
                       unsigned char *plane1, unsigned char *plane2) {
    return read_pnm<unsigned char>(stream, w, h, ox, oy, plane0, plane1, plane2, "read_pnmfile8");
}

} // extern "C"

namespace {
/* The kernel's tolerant scanf reads images through these readers. */
const bool g_pnm_hooks_installed = [] {
    rux::read_pnm_file_hook = rux_read_pnm_file;
    rux::read_pnm_file8_hook = rux_read_pnm_file8;
    return true;
}();
} // namespace
