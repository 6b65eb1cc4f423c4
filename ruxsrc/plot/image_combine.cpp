/* Raster kit: combining one image into another at an offset, cutting out zero-padded sub-regions, and splitting and merging interleaved RGB.
 *
 * Images are row-major plain arrays, pixel (x, y) at x + width * y. Every
 * routine touches only the overlap of the two rectangles it is given, so
 * offsets and sizes from scripts can be anything; the rectangle arithmetic
 * runs in 64 bits so that no offset overflows. */
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "kernel/kernel_internal.h"
#include "rux_plot.h"

namespace {

// Two kinds of rectangle work share one rule, that both ranges are clipped before any pixel is
// touched. The combine functions pass through place, which starts the result as a copy of a and
// then lets a small callback change the pixels under b; the callbacks differ in element type and
// formula. The get_subregion functions go the other way: fill_subregion reads a window out of a
// source and writes each float of the destination, with zeros where the window leaves the source.
// The RGB functions are fixed-type entries to the templates split and merge. No state is kept
// between calls.
int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return std::min(std::max(v, lo), hi); }

/* Where b, placed with its (0, 0) at (xoff, yoff), overlaps a. */
struct Overlap {
    // The ranges are half open: x1 and y1 are the first column and row past the overlap.
    int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0; /* columns and rows of a       */
    int64_t bx = 0, by = 0;                 /* first column and row of b   */
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// With width 10, bwidth 4 and xoff -1, x0 is 0, x1 is 3 and bx is 1, so columns 0 to 2 of a meet
// columns 1 to 3 of b. With xoff 12 both x0 and x1 clamp to 10 and the overlap is empty.
Overlap overlap_of(int width, int height, int bwidth, int bheight, int xoff, int yoff) {
    Overlap o;
    o.x0 = clamp64(xoff, 0, width);
    o.x1 = clamp64(int64_t{xoff} + bwidth, 0, width);
    o.y0 = clamp64(yoff, 0, height);
    o.y1 = clamp64(int64_t{yoff} + bheight, 0, height);
    o.bx = clamp64(-int64_t{xoff}, 0, bwidth);
    o.by = clamp64(-int64_t{yoff}, 0, bheight);
    return o;
}

bool sizes_ok(int width, int height, int bwidth, int bheight) {
    return width > 0 && height > 0 && bwidth > 0 && bheight > 0;
}

/* Copies a into out when they differ, then hands every overlap pixel to
 * put(out_index, b_value). */
template <typename T, typename Put>
void place(const T *a, int width, int height, const float *b, int bwidth, int bheight, T *out,
           int xoff, int yoff, Put put) {
    // A null pointer or a size that is not positive ends the call before the copy, so out is left
    // as it was, not filled from a.
    if (!a || !b || !out || !sizes_ok(width, height, bwidth, bheight)) return;
    // The copy must come before the loop, because put may read a's value back from out. When out
    // is a itself the work is done in place.
    if (out != a) std::memmove(out, a, sizeof(T) * static_cast<size_t>(width) * height);
    const Overlap o = overlap_of(width, height, bwidth, bheight, xoff, yoff);
    if (o.empty()) return;
    for (int64_t y = o.y0; y < o.y1; ++y) {
        const float *brow = b + (o.by + (y - o.y0)) * bwidth + o.bx;
        const int64_t row = y * width;
        for (int64_t x = o.x0; x < o.x1; ++x) put(row + x, brow[x - o.x0]);
    }
}

// The accepted values are exactly the cases of the switch in combine_images1; a new mode has to be
// added in both places.
bool mode_is_legal(int mode) { return mode >= -6 && mode <= 6 && mode != -3 && mode != -1; }

// The window's top left corner lies at (xoff, yoff) of src. For a source 10 wide, a window 4 wide
// and xoff -1, dx0 is 1 and cols is 3: one zero, then source columns 0 to 2. With xoff 8, cols is
// 2 and the last two columns are zero.
template <typename S>
void fill_subregion(const S *src, int swidth, int sheight, float *dst, int dwidth, int dheight,
                    int xoff, int yoff) {
    if (!dst || dwidth <= 0 || dheight <= 0) return;
    const size_t total = static_cast<size_t>(dwidth) * dheight;
    // An absent or empty source counts as all zeros, so the caller still gets a fully written dst.
    if (!src || swidth <= 0 || sheight <= 0) {
        std::fill_n(dst, total, 0.0f);
        return;
    }
    /* The source columns and rows of the window that lie inside src, and
     * where they start in dst. */
    const int64_t sx0 = clamp64(xoff, 0, swidth), sx1 = clamp64(int64_t{xoff} + dwidth, 0, swidth);
    const int64_t sy0 = clamp64(yoff, 0, sheight),
                  sy1 = clamp64(int64_t{yoff} + dheight, 0, sheight);
    // This exit also guarantees that cols and rows are positive in the code below.
    if (sx1 <= sx0 || sy1 <= sy0) {
        std::fill_n(dst, total, 0.0f);
        return;
    }
    const int64_t dx0 = clamp64(-int64_t{xoff}, 0, dwidth),
                  dy0 = clamp64(-int64_t{yoff}, 0, dheight);
    const int64_t cols = sx1 - sx0, rows = sy1 - sy0;
    // Rows of dst above the source are cleared here, those below it after the loop; inside the
    // loop each row clears its own left and right margins. Together the pieces cover dst once
    // without gaps.
    std::fill_n(dst, dy0 * dwidth, 0.0f);
    for (int64_t r = 0; r < rows; ++r) {
        float *d = dst + (dy0 + r) * dwidth;
        std::fill_n(d, dx0, 0.0f);
        const S *s = src + (sy0 + r) * swidth + sx0;
        // Ints beyond 2^24 in size may be rounded by the conversion to float: 16777217 becomes
        // 16777216.
        for (int64_t c = 0; c < cols; ++c) d[dx0 + c] = static_cast<float>(s[c]);
        std::fill(d + dx0 + cols, d + dwidth, 0.0f);
    }
    std::fill(dst + (dy0 + rows) * dwidth, dst + total, 0.0f);
}

template <typename T>
void split(int n, const T *rgb, T *r, T *g, T *b) {
    if (!rgb || !r || !g || !b) return;
    for (int i = 0; i < n; ++i) {
        // The index is widened before the multiplication, since 3 * i would overflow an int once i
        // passes about 715 million.
        r[i] = rgb[3 * static_cast<size_t>(i)];
        g[i] = rgb[3 * static_cast<size_t>(i) + 1];
        b[i] = rgb[3 * static_cast<size_t>(i) + 2];
    }
}

template <typename T>
void merge(int n, T *rgb, const T *r, const T *g, const T *b) {
    if (!rgb || !r || !g || !b) return;
    for (int i = 0; i < n; ++i) {
        rgb[3 * static_cast<size_t>(i)] = r[i];
        rgb[3 * static_cast<size_t>(i) + 1] = g[i];
        rgb[3 * static_cast<size_t>(i) + 2] = b[i];
    }
}

} // namespace

extern "C" {

void rux_link_aux1(void) {}

// The weight scales b before it is used, except in modes -4 and 4, which take the plain minimum
// and maximum, and in modes -6, 0 and 6, which ignore b's values and use b only for its rectangle.
// Results are not clamped: mode 2 with 200 and 100 at weight 1 gives 300.
void combine_images1(const float *a, int width, int height, const float *b, int bwidth, int bheight,
                     float *out, int xoff, int yoff, float weight, int mode) {
    if (!mode_is_legal(mode)) {
        /* The pixels keep a's values; one report for the whole call. */
        rux_error("error in when creating unit combine: illegal mode!\n");
        // b plays no part in this copy, so it happens even when b is null or empty, unlike in the
        // legal modes.
        if (a && out && out != a && width > 0 && height > 0)
            std::memmove(out, a, sizeof(float) * static_cast<size_t>(width) * height);
        return;
    }
    // With any other weight, mode 1 goes through the per-pixel path below, where each value has to
    // be multiplied.
    if (mode == 1 && weight == 1.0f) {
        /* A plain copy moves whole rows of b. */
        if (!a || !b || !out || !sizes_ok(width, height, bwidth, bheight)) return;
        if (out != a) std::memmove(out, a, sizeof(float) * static_cast<size_t>(width) * height);
        const Overlap o = overlap_of(width, height, bwidth, bheight, xoff, yoff);
        if (o.empty()) return;
        for (int64_t y = o.y0; y < o.y1; ++y)
            std::memmove(out + y * width + o.x0, b + (o.by + (y - o.y0)) * bwidth + o.bx,
                         sizeof(float) * static_cast<size_t>(o.x1 - o.x0));
        return;
    }
    place(a, width, height, b, bwidth, bheight, out, xoff, yoff, [&](int64_t i, float bv) {
        // place has already filled out with a's pixels, so this is a's value even when out is a
        // separate buffer.
        const float av = out[i];
        const float wb = weight * bv;
        float v = av;
        switch (mode) {
            case -6:
                v = 0.0f;
                break;
            case -5:
                // Keeps a only where it is below the weighted b. With weight 0.5 and b 30 the
                // limit is 15: a 10 stays and a 20 becomes 0. Mode 5 is the mirror case, and a
                // value equal to the limit becomes 0 in both.
                v = av < wb ? av : 0.0f;
                break;
            case -4:
                v = bv < av ? bv : av;
                break;
            case -2:
                v = av - wb;
                break;
            case 0:
                // The inversion reaches only the pixels under b; the rest of the image keeps a's
                // values.
                v = 255.0f - av;
                break;
            case 1:
                v = wb;
                break;
            case 2:
                v = av + wb;
                break;
            case 3:
                v = av * wb;
                break;
            case 4:
                v = av > bv ? av : bv;
                break;
            case 5:
                v = av > wb ? av : 0.0f;
                break;
            case 6:
                v = 255.0f;
                break;
            default:
                break;
        }
        out[i] = v;
    });
}

void combine_images(const float *a, int width, int height, const float *b, int bwidth, int bheight,
                    float *out, int xoff, int yoff, int mode) {
    combine_images1(a, width, height, b, bwidth, bheight, out, xoff, yoff, 1.0f, mode);
}

// b replaces the pixels it covers, with no mode or weight; the bytes outside it are a's.
void combine_byte_images(const unsigned char *a, int width, int height, const float *b, int bwidth,
                         int bheight, unsigned char *out, int xoff, int yoff) {
    place(a, width, height, b, bwidth, bheight, out, xoff, yoff,
          [&](int64_t i, float bv) { out[i] = rux::float_to_byte(bv); });
}

void combine_int_images(const int *a, int width, int height, const float *b, int bwidth,
                        int bheight, int *out, int xoff, int yoff) {
    place(a, width, height, b, bwidth, bheight, out, xoff, yoff,
          [&](int64_t i, float bv) { out[i] = rux::float_to_int(bv); });
}

// kind tells how the untyped src is read, so it must match the real element type; the compiler
// cannot check it. An unknown kind is reported and dst is left unwritten, not zeroed.
void get_subregion_1(const void *src, int kind, int swidth, int sheight, float *dst, int dwidth,
                     int dheight, int xoff, int yoff) {
    switch (kind) {
        case 2:
            fill_subregion(static_cast<const float *>(src), swidth, sheight, dst, dwidth, dheight,
                           xoff, yoff);
            break;
        case 1:
            fill_subregion(static_cast<const int *>(src), swidth, sheight, dst, dwidth, dheight,
                           xoff, yoff);
            break;
        case 0:
            fill_subregion(static_cast<const unsigned char *>(src), swidth, sheight, dst, dwidth,
                           dheight, xoff, yoff);
            break;
        default:
            rux_error("get_subregion_1: illegal source kind %d (0 byte, 1 int, 2 float)\n", kind);
            break;
    }
}

void get_subregion(const float *src, int swidth, int sheight, float *dst, int dwidth, int dheight,
                   int xoff, int yoff) {
    get_subregion_1(src, 2, swidth, sheight, dst, dwidth, dheight, xoff, yoff);
}

// The type in the name is that of the source; dst holds floats here and in the byte variant too.
void get_subregion_to_int(const int *src, int swidth, int sheight, float *dst, int dwidth,
                          int dheight, int xoff, int yoff) {
    get_subregion_1(src, 1, swidth, sheight, dst, dwidth, dheight, xoff, yoff);
}

void get_subregion_to_bytes(const unsigned char *src, int swidth, int sheight, float *dst,
                            int dwidth, int dheight, int xoff, int yoff) {
    get_subregion_1(src, 0, swidth, sheight, dst, dwidth, dheight, xoff, yoff);
}

void rux_rgb_split(int n, const unsigned char *rgb, unsigned char *r, unsigned char *g,
                   unsigned char *b) {
    split(n, rgb, r, g, b);
}
void rux_rgb_isplit(int n, const int *rgb, int *r, int *g, int *b) { split(n, rgb, r, g, b); }
void rux_rgb_fsplit(int n, const float *rgb, float *r, float *g, float *b) {
    split(n, rgb, r, g, b);
}
void rux_rgb_merge(int n, unsigned char *rgb, const unsigned char *r, const unsigned char *g,
                   const unsigned char *b) {
    merge(n, rgb, r, g, b);
}
void rux_rgb_imerge(int n, int *rgb, const int *r, const int *g, const int *b) {
    merge(n, rgb, r, g, b);
}
void rux_rgb_fmerge(int n, float *rgb, const float *r, const float *g, const float *b) {
    merge(n, rgb, r, g, b);
}

} // extern "C"
