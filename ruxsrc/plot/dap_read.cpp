/* Reading data-picture files: the header with its comment lines and tag, picture samples, vectors, texts and headers.
 *
 * A file comes from outside, so every size in it is checked before it is
 * used: picture sizes must be positive with a product that fits an int, the
 * maximum value at most 255 (one byte per sample), and a plain file must
 * still hold the samples the header announces. Samples are gathered in
 * chunks as they arrive and vector values one by one, so a header that lies
 * on a pipe costs no more memory than the data really sent. A failed read
 * returns 0 with the record filled as far as the data went. */
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dap_internal.h"

namespace {

/* Bytes left in a plain file, -1 when the stream cannot tell. */
int64_t bytes_left(FILE *fp) {
    struct stat st;
    const int fd = fileno(fp);
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const long pos = std::ftell(fp);
    if (pos < 0) return -1;
    return static_cast<int64_t>(st.st_size) - pos;
}

struct Header {
    std::string comment; /* may hold NUL bytes; the text ends at the first */
    std::string tag;
    int code = 0;
    int w = 0, h = 0, maxval = 0;
};

/* Appends to the comment within its room; the first cut is reported. */
struct CommentSink {
    std::string &text;
    bool cut = false;
    void put(char c) {
        if (text.size() + 1 < DAP_COMMENT_LEN) {
            text += c;
        } else if (!cut) {
            cut = true;
            rux_warning("iReadPxmHeader: comment longer than %d characters cut\n",
                        DAP_COMMENT_LEN - 1);
        }
    }
};

/* One comment line after its '#': stored with the '#' and a newline. The
 * first '!' of the header drops the rest of its line. */
void read_comment_line(FILE *fp, CommentSink &sink, bool &bang_seen) {
    sink.put('#');
    bool dropping = false;
    for (int c = std::getc(fp); c != EOF && c != '\n'; c = std::getc(fp)) {
        if (c == '!' && !bang_seen) {
            bang_seen = true;
            dropping = true;
        }
        if (!dropping) sink.put(static_cast<char>(c));
    }
    sink.put('\n');
}

bool read_header(FILE *fp, Header &hd) {
    if (!fp) return false;
    CommentSink sink{hd.comment};
    bool bang_seen = false;
    for (;;) {
        const int c = std::getc(fp);
        if (c == EOF) return false;
        if (c == '\n' || c == '\0') continue; /* a NUL ends a written comment */
        if (c == 'P' && hd.tag.empty()) {
            const int digit = std::getc(fp);
            const int space = digit == EOF ? EOF : std::getc(fp);
            if (!std::isdigit(digit) || space == EOF || !std::isspace(space)) return false;
            hd.tag = {'P', static_cast<char>(digit)};
            continue;
        }
        if (std::isspace(c)) {
            sink.put(static_cast<char>(c));
        } else if (c == '#') {
            read_comment_line(fp, sink, bang_seen);
        } else {
            std::ungetc(c, fp);
            break;
        }
    }
    if (hd.tag.empty()) {
        char word[3] = {0, 0, 0};
        if (std::fscanf(fp, "%2s", word) != 1) return false;
        hd.tag = word;
    }
    hd.code = iFormat(hd.tag.c_str());
    if (hd.code == 0) {
        rux_error("iReadPxmHeader: unknown format tag \"%s\"\n", hd.tag.c_str());
        return false;
    }
    if (!isPic(hd.code)) return true;
    if (std::fscanf(fp, "%d %d %d", &hd.w, &hd.h, &hd.maxval) != 3) {
        rux_error("iReadPxmHeader: no picture size in header\n");
        return false;
    }
    if (std::getc(fp) != '\n') {
        rux_error("Error in pnm-header: no newline after range parameter!\n");
        return false;
    }
    const int64_t channels = hd.code == DAP_RGB ? 3 : 1;
    if (hd.w <= 0 || hd.h <= 0 || int64_t{hd.w} * hd.h * channels > INT32_MAX) {
        rux_error("iReadPxmHeader: illegal picture size %d x %d\n", hd.w, hd.h);
        return false;
    }
    if (hd.maxval <= 0 || hd.maxval > 255) {
        rux_error("iReadPxmHeader: maximum value %d is not one byte per sample\n", hd.maxval);
        return false;
    }
    const int64_t left = bytes_left(fp);
    if (left >= 0 && int64_t{hd.w} * hd.h * channels > left) {
        rux_error("iReadPxmHeader: file holds fewer samples than %d x %d\n", hd.w, hd.h);
        return false;
    }
    return true;
}

/* The raw samples of a width x height picture, bpp bytes a pixel. */
bool read_samples(FILE *fp, int width, int height, int bpp, std::vector<unsigned char> &bytes) {
    const size_t total = static_cast<size_t>(width) * height * bpp;
    constexpr size_t kChunk = size_t{1} << 16;
    bytes.clear();
    while (bytes.size() < total) {
        const size_t at = bytes.size();
        const size_t want = std::min(kChunk, total - at);
        bytes.resize(at + want);
        const size_t got = std::fread(bytes.data() + at, 1, want, fp);
        if (got != want) {
            bytes.resize(at + got);
            return false;
        }
    }
    return true;
}

/* Places file samples on planes: file row t is memory row height - 1 - t,
 * and memory pixel (x, y) lands on (x - x0, y - y0) of the w x h planes. */
void scatter(const std::vector<unsigned char> &bytes, bool colour, int width, int height, int x0,
             int y0, int w, int h, float *r, float *g, float *b) {
    const int bpp = colour ? 3 : 1;
    const bool average = colour && r == g && g == b;
    for (int64_t t = 0; t < height; ++t) {
        const int64_t y = height - 1 - t - int64_t{y0};
        if (y < 0 || y >= h) continue;
        const unsigned char *row = bytes.data() + t * width * bpp;
        for (int64_t x = 0; x < width; ++x) {
            const int64_t dx = x - x0;
            if (dx < 0 || dx >= w) continue;
            const unsigned char *s = row + x * bpp;
            const size_t i = static_cast<size_t>(y * w + dx);
            if (!colour) {
                if (r) r[i] = s[0];
            } else if (average) {
                if (r) r[i] = (s[0] + s[1] + s[2]) * 0.3333f;
            } else {
                if (r) r[i] = s[0];
                if (g) g[i] = s[1];
                if (b) b[i] = s[2];
            }
        }
    }
}

/* Text up to a NUL byte (taken) or the end of the file. */
std::string read_text(FILE *fp, bool &ended_by_nul) {
    std::string text;
    ended_by_nul = false;
    for (int c = std::getc(fp); c != EOF; c = std::getc(fp)) {
        if (c == '\0') {
            ended_by_nul = true;
            break;
        }
        text += static_cast<char>(c);
    }
    return text;
}

Dap_t *append_text(Dap_t *prev, const std::string &text) {
    const char *s = text.c_str(); /* the text ends at its first NUL */
    const int n = static_cast<int>(std::strlen(s)) + 1;
    Dap_t *e = psAppendListEl(prev, 'c', 1, n);
    if (e) std::memcpy(e->pcBuf, s, static_cast<size_t>(n));
    return e;
}

/* Empties d down to its head and sets its code; false when d is not a
 * record head. */
bool reset(Dap_t *d, int code) {
    if (d->pData || d->pcBuf) return false;
    FreeDap(d->psNext);
    d->psNext = nullptr;
    return SetDapType(d, code) != nullptr;
}

int read_picture(FILE *fp, Dap_t *d, const Header &hd) {
    Dap_t *comment = append_text(d, hd.comment);
    if (!comment) return 0;
    const bool colour = hd.code == DAP_RGB;
    std::vector<unsigned char> bytes;
    if (!read_samples(fp, hd.w, hd.h, colour ? 3 : 1, bytes)) {
        rux_error("iReadDap: picture data end early (%d x %d announced)\n", hd.w, hd.h);
        return 0;
    }
    const int n = hd.w * hd.h;
    float *planes[3] = {nullptr, nullptr, nullptr};
    Dap_t *prev = comment;
    for (int c = 0; c < (colour ? 3 : 1); ++c) {
        prev = psAppendListEl(prev, 'f', 4, n, hd.w, hd.h, hd.maxval);
        if (!prev) return 0;
        planes[c] = static_cast<float *>(prev->pData);
    }
    scatter(bytes, colour, hd.w, hd.h, 0, 0, hd.w, hd.h, planes[0], colour ? planes[1] : nullptr,
            colour ? planes[2] : nullptr);
    return hd.code;
}

int read_vector(FILE *fp, Dap_t *d) {
    std::getc(fp);
    bool nul = false;
    Dap_t *text = append_text(d, read_text(fp, nul));
    if (!text || !nul) return 0;
    int n = -1;
    if (std::fscanf(fp, "%d", &n) != 1 || n < 0) {
        rux_error("iReadDap: no vector length\n");
        return 0;
    }
    std::vector<float> values;
    for (int i = 0; i < n; ++i) {
        float v = 0;
        if (std::fscanf(fp, "%f", &v) != 1) {
            rux_error("iReadDap: vector holds %d of %d values\n", i, n);
            return 0;
        }
        values.push_back(v);
    }
    Dap_t *e = psAppendListEl(text, 'f', 1, n);
    if (!e) return 0;
    if (n > 0) std::memcpy(e->pcBuf, values.data(), sizeof(float) * values.size());
    return DAP_VEC;
}

} // namespace

extern "C" {

int iReadPxmHeader(FILE *fp, char *comment, int *w, int *h, char *tag, int *maxval) {
    Header hd;
    const bool ok = read_header(fp, hd);
    if (comment) std::snprintf(comment, DAP_COMMENT_LEN, "%s", hd.comment.c_str());
    if (tag) std::snprintf(tag, 3, "%s", hd.tag.c_str());
    if (!ok) return 0;
    if (w) *w = hd.w;
    if (h) *h = hd.h;
    if (maxval) *maxval = hd.maxval;
    return hd.code;
}

int iReadPxmData(FILE *fp, const char *kind, int width, int height, int x0, int y0, int w, int h,
                 float *r, float *g, float *b) {
    if (!fp || !kind || width <= 0 || height <= 0 || w < 0 || h < 0) return 0;
    const bool colour = std::strcmp(kind, "ppm") == 0;
    if (int64_t{width} * height * (colour ? 3 : 1) > INT32_MAX) return 0;
    std::vector<unsigned char> bytes;
    if (!read_samples(fp, width, height, colour ? 3 : 1, bytes)) return 0;
    scatter(bytes, colour, width, height, x0, y0, w, h, r, g, b);
    return 1;
}

int iReadDap(FILE *fp, Dap_t *d) {
    if (!d) {
        error_msg(1, "iReadDap", 0, "illegal Dap_t - argument: NULL pointer!\n");
        return 0;
    }
    if (!fp) return 0;
    Header hd;
    if (!read_header(fp, hd)) return 0;
    if (!reset(d, hd.code)) {
        error_msg(2, "iReadDap", 2, nullptr);
        return 0;
    }
    switch (hd.code) {
        case DAP_TXT:
        case DAP_HDR1: {
            std::getc(fp);
            bool nul = false;
            return append_text(d, read_text(fp, nul)) ? hd.code : 0;
        }
        case DAP_VEC:
            return read_vector(fp, d);
        case DAP_RGB:
        case DAP_MONO:
            return read_picture(fp, d, hd);
        default:
            return hd.code; /* H2, H3: the tag alone */
    }
}

} // extern "C"
