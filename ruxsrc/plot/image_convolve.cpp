/* Raster kit: 2D convolution, separable convolution by rows and columns, and its "max" variant.
 *
 * Every routine computes a rectangle clipped to the image and drops kernel
 * taps that fall outside it (no renormalisation). The tap range of each
 * pixel is worked out before its inner loop, so the interior runs over the
 * full kernel with no bounds tests and only border pixels get truncated
 * ranges. A routine refuses (0) an image smaller than its kernel before it
 * writes anything. */
#include <algorithm>
#include <cstdint>
#include <vector>

#include "rux_plot.h"

namespace {

/* Columns (or rows) [lo, hi) that a pass computes. */
struct Range {
    int64_t lo = 0, hi = 0;
};

Range widened(int from, int len, int half, int size) {
    return {std::max<int64_t>(int64_t{from} - half, 0),
            std::min<int64_t>(int64_t{from} + len + half, size)};
}

Range plain(int from, int len, int size) {
    return {std::max<int64_t>(from, 0), std::min<int64_t>(int64_t{from} + len, size)};
}

bool fits(int size, int half) { return half >= 0 && size >= 2 * int64_t{half} + 1; }

/* One filtered line: n values spaced by stride, the computed positions
 * [r.lo, r.hi) into out[0 ...]; tap t multiplies value i - h + t. */
template <bool Max>
void filter_line(const float *line, int64_t stride, int64_t n, const float *k, int h, Range r,
                 float *out) {
    for (int64_t i = r.lo; i < r.hi; ++i) {
        const int64_t t0 = std::max<int64_t>(0, h - i);
        const int64_t t1 = std::min<int64_t>(2 * int64_t{h}, n - 1 - i + h);
        const float *p = line + (i - h + t0) * stride;
        float acc = 0.0f;
        for (int64_t t = t0; t <= t1; ++t) {
            const float v = k[t] * p[(t - t0) * stride];
            if constexpr (Max)
                acc = v > acc ? v : acc;
            else
                acc += v;
        }
        out[i - r.lo] = acc;
    }
}

template <bool Max>
int pass_rows(const float *src, float *dst, const float *k, int width, int height, int x0, int y0,
              int rw, int rh, int h) {
    if (!src || !dst || !k || !fits(width, h) || height < 1) return 0;
    const Range rows = plain(y0, rh, height);
    const Range cols = widened(x0, rw, h, width);
    if (cols.hi <= cols.lo) return 1;
    std::vector<float> buffer(static_cast<size_t>(cols.hi - cols.lo));
    for (int64_t y = rows.lo; y < rows.hi; ++y) {
        filter_line<Max>(src + y * width, 1, width, k, h, cols, buffer.data());
        std::copy(buffer.begin(), buffer.end(), dst + y * width + cols.lo);
    }
    return 1;
}

template <bool Max>
int pass_cols(const float *src, float *dst, const float *k, int width, int height, int x0, int y0,
              int rw, int rh, int h) {
    if (!src || !dst || !k || !fits(height, h) || width < 1) return 0;
    const Range cols = plain(x0, rw, width);
    const Range rows = widened(y0, rh, h, height);
    if (rows.hi <= rows.lo) return 1;
    std::vector<float> buffer(static_cast<size_t>(rows.hi - rows.lo));
    for (int64_t x = cols.lo; x < cols.hi; ++x) {
        filter_line<Max>(src + x, width, height, k, h, rows, buffer.data());
        for (int64_t y = rows.lo; y < rows.hi; ++y) dst[y * width + x] = buffer[y - rows.lo];
    }
    return 1;
}

template <bool Max>
int separable(const float *src, float *dst, const float *kx, const float *ky, int width, int height,
              int x0, int y0, int rw, int rh, int hx, int hy) {
    /* Both passes are checked first, so that a refused column pass does not
     * leave the row pass's results behind. */
    if (!fits(width, hx) || !fits(height, hy)) return 0;
    if (!pass_rows<Max>(src, dst, kx, width, height, x0, y0, rw, rh, hx)) return 0;
    return pass_cols<Max>(dst, dst, ky, width, height, x0, y0, rw, rh, hy);
}

} // namespace

extern "C" {

int convolveR(const float *src, float *dst, const float *kernel, int width, int height, int x0,
              int y0, int rw, int rh, int hx, int hy) {
    if (!src || !dst || !kernel || !fits(width, hx) || !fits(height, hy)) return 0;
    const Range cols = widened(x0, rw, hx, width);
    const Range rows = widened(y0, rh, hy, height);
    const int64_t kw = 2 * int64_t{hx} + 1;
    for (int64_t y = rows.lo; y < rows.hi; ++y) {
        const int64_t dy0 = std::max<int64_t>(-hy, -y), dy1 = std::min<int64_t>(hy, height - 1 - y);
        for (int64_t x = cols.lo; x < cols.hi; ++x) {
            const int64_t dx0 = std::max<int64_t>(-hx, -x),
                          dx1 = std::min<int64_t>(hx, width - 1 - x);
            float acc = 0.0f;
            for (int64_t dy = dy0; dy <= dy1; ++dy) {
                const float *k = kernel + (dy + hy) * kw + hx;
                const float *s = src + (y + dy) * width + x;
                for (int64_t dx = dx0; dx <= dx1; ++dx) acc += k[dx] * s[dx];
            }
            dst[y * width + x] = acc;
        }
    }
    return 1;
}

int convolveSame(const float *src, float *dst, const float *kernel, int width, int height, int hx,
                 int hy) {
    return convolveR(src, dst, kernel, width, height, 0, 0, width, height, hx, hy);
}

int rux_convolve_rows(const float *src, float *dst, const float *kernel, int width, int height,
                      int x0, int y0, int rw, int rh, int h) {
    return pass_rows<false>(src, dst, kernel, width, height, x0, y0, rw, rh, h);
}

int rux_convolve_cols(const float *src, float *dst, const float *kernel, int width, int height,
                      int x0, int y0, int rw, int rh, int h) {
    return pass_cols<false>(src, dst, kernel, width, height, x0, y0, rw, rh, h);
}

int rux_max_convolve_rows(const float *src, float *dst, const float *kernel, int width, int height,
                          int x0, int y0, int rw, int rh, int h) {
    return pass_rows<true>(src, dst, kernel, width, height, x0, y0, rw, rh, h);
}

int rux_max_convolve_cols(const float *src, float *dst, const float *kernel, int width, int height,
                          int x0, int y0, int rw, int rh, int h) {
    return pass_cols<true>(src, dst, kernel, width, height, x0, y0, rw, rh, h);
}

int rux_convolve_separable(const float *src, float *dst, const float *kx, const float *ky,
                           int width, int height, int x0, int y0, int rw, int rh, int hx, int hy) {
    return separable<false>(src, dst, kx, ky, width, height, x0, y0, rw, rh, hx, hy);
}

int rux_max_convolve_separable(const float *src, float *dst, const float *kx, const float *ky,
                               int width, int height, int x0, int y0, int rw, int rh, int hx,
                               int hy) {
    return separable<true>(src, dst, kx, ky, width, height, x0, y0, rw, rh, hx, hy);
}

} // extern "C"
