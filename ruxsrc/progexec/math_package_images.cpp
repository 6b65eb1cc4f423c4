/* Image routines of the package "math": the four convolution forms and the splitting and merging of interleaved RGB arrays, over the image kit of the plot layer.
 *
 * An image is the dx-wide float array inp of dimof(inp) / dx rows; out
 * receives the same layout. An image narrower or lower than its mask leaves
 * out unchanged. When out shares storage with inp the convolution reads
 * from a copy, so that no pixel is read after it was overwritten. */
#include <cmath>
#include <cstring>
#include <vector>

#include "progexec/math_package_internal.h"
#include "rux_plot.h"

namespace {

using mathpkg::float_arg;
using mathpkg::int_arg;

bool dx_ok(int dx) {
    if (dx >= 1) return true;
    prog_throw("badarg:value", "convolve(): illegal non-positive arg1 (%d)!\n", dx);
    return false;
}

bool out_ok(const int *dims) {
    if (dims[2] >= dims[1]) return true;
    prog_throw("badarg:dim", "convolve(): dim of arg3 (%d) smaller than of arg2 (%d)!\n", dims[2],
               dims[1]);
    return false;
}

/* The image to read: inp itself, or a copy in keep when out overlaps it. */
const float *source(const int *dims, void **args, std::vector<float> &keep) {
    const auto *inp = static_cast<const float *>(args[1]);
    const auto *out = static_cast<const float *>(args[2]);
    if (inp == nullptr || out == nullptr) return inp;
    const bool overlap = out < inp + dims[1] && inp < out + dims[2];
    if (!overlap) return inp;
    keep.assign(inp, inp + dims[1]);
    return keep.data();
}

/* The 2D mask forms: a (2hx+1) x (2hy+1) mask over the whole image. */
void convolve_2d(const int *dims, void **args, int dx, const float *mask, int hx, int hy) {
    const int dy = dims[1] / dx;
    std::vector<float> keep;
    const float *inp = source(dims, args, keep);
    convolveR(inp, static_cast<float *>(args[2]), mask, dx, dy, 0, 0, dx, dy, hx, hy);
}

void convolve_rows_cols(const int *dims, void **args, int dx, const float *kx, const float *ky,
                        int hx, int hy) {
    const int dy = dims[1] / dx;
    std::vector<float> keep;
    const float *inp = source(dims, args, keep);
    rux_convolve_separable(inp, static_cast<float *>(args[2]), kx, ky, dx, dy, 0, 0, dx, dy, hx,
                           hy);
}

/* Whether a mask of half sizes hx, hy fits a dx-wide image of n elements. */
bool mask_fits(int dx, int n, double hx, double hy) {
    return 2 * hx + 1 <= dx && 2 * hy + 1 <= n / dx;
}

/* The planes of rgb_split and rgb_merge: n = dimof(r); rgb holds 3n, g and
 * b hold n each. */
bool planes_ok(const int *dims, const char *name) {
    const long long n = dims[1];
    if (dims[0] < 3 * n) {
        prog_throw("badarg:dim", "%s(): dim of arg1 (%d) too small!\n", name, dims[0]);
        return false;
    }
    if (dims[2] < n) {
        prog_throw("badarg:dim", "%s(): dim of arg3 (%d) too small!\n", name, dims[2]);
        return false;
    }
    if (dims[3] < n) {
        prog_throw("badarg:dim", "%s(): dim of arg4 (%d) too small!\n", name, dims[3]);
        return false;
    }
    return true;
}

template <class T>
T *plane(void **args, int i) {
    return static_cast<T *>(args[i]);
}

} // namespace

extern "C" {

void _m1_convolve(int *dims, void **args) {
    const int dx = int_arg(args, 0);
    if (!dx_ok(dx)) return;
    const int n = dims[3];
    if (n < 1 || args[3] == nullptr) {
        prog_throw("badarg:value", "convolve(): illegal NULL arg4!\n");
        return;
    }
    const int r = static_cast<int>((std::sqrt(static_cast<double>(n)) - 1) / 2);
    if (static_cast<long long>(2 * r + 1) * (2 * r + 1) != n) {
        prog_throw("badarg:value", "convolve(): arg4 (mask) is not square!\n");
        return;
    }
    if (!out_ok(dims)) return;
    convolve_2d(dims, args, dx, static_cast<const float *>(args[3]), r, r);
}

void _m2_convolve(int *dims, void **args) {
    const int dx = int_arg(args, 0), mx = int_arg(args, 3);
    if (!dx_ok(dx) || !out_ok(dims)) return;
    if (mx < 1) {
        prog_throw("badarg:value", "convolve(): illegal non-positive arg4 (%d)!\n", mx);
        return;
    }
    const int n = dims[4];
    if (n < 1 || args[4] == nullptr) {
        prog_throw("badarg:value", "convolve(): illegal NULL arg5!\n");
        return;
    }
    const long long columns = 2LL * mx + 1, rows = n / columns, my = (rows - 1) / 2;
    if (columns * (2 * my + 1) != n) {
        prog_throw("badarg:dim", "convolve(): arg5 (mask) has wrong dim!\n");
        return;
    }
    convolve_2d(dims, args, dx, static_cast<const float *>(args[4]), mx, static_cast<int>(my));
}

void _m3_convolve(int *dims, void **args) {
    const int dx = int_arg(args, 0);
    if (!dx_ok(dx)) return;
    if (dims[3] < 1 || args[3] == nullptr) {
        prog_throw("badarg:value", "convolve(): illegal NULL arg4!\n");
        return;
    }
    if (dims[4] < 1 || args[4] == nullptr) {
        prog_throw("badarg:value", "convolve(): illegal NULL arg5!\n");
        return;
    }
    if (!out_ok(dims)) return;
    convolve_rows_cols(dims, args, dx, static_cast<const float *>(args[3]),
                       static_cast<const float *>(args[4]), (dims[3] - 1) / 2, (dims[4] - 1) / 2);
}

void _m4_convolve(int *dims, void **args) {
    const int dx = int_arg(args, 0);
    if (!dx_ok(dx)) return;
    const float sig = float_arg(args, 3);
    if (sig == 0) {
        prog_throw("badarg:value", "convolve(): illegal arg4=0\n");
        return;
    }
    if (!out_ok(dims)) return;
    const float sigma = std::fabs(sig);
    const double half = std::trunc(2.4 * sigma + 0.49);
    if (!mask_fits(dx, dims[1], half, half)) return; /* also a sigma that is not a number */
    const int r = static_cast<int>(half);
    const float c = static_cast<float>(0.5 / (static_cast<double>(sigma) * sigma));
    std::vector<float> kernel(2 * static_cast<size_t>(r) + 1);
    float sum = 0;
    for (int i = -r; i <= r; ++i) sum += kernel[i + r] = std::exp(-static_cast<float>(i * i) * c);
    const float weight = std::sqrt(std::fabs(float_arg(args, 4))) / sum;
    for (float &k : kernel) k *= weight;
    convolve_rows_cols(dims, args, dx, kernel.data(), kernel.data(), r, r);
}

void _m1_rgb_split(int *dims, void **args) {
    if (!planes_ok(dims, "split") || dims[1] < 1) return;
    using B = unsigned char;
    rux_rgb_split(dims[1], plane<B>(args, 0), plane<B>(args, 1), plane<B>(args, 2),
                  plane<B>(args, 3));
}

void _m1_rgb_merge(int *dims, void **args) {
    if (!planes_ok(dims, "merge") || dims[1] < 1) return;
    using B = unsigned char;
    rux_rgb_merge(dims[1], plane<B>(args, 0), plane<B>(args, 1), plane<B>(args, 2),
                  plane<B>(args, 3));
}

void _m2_rgb_split(int *dims, void **args) {
    if (!planes_ok(dims, "split") || dims[1] < 1) return;
    rux_rgb_isplit(dims[1], plane<int>(args, 0), plane<int>(args, 1), plane<int>(args, 2),
                   plane<int>(args, 3));
}

void _m2_rgb_merge(int *dims, void **args) {
    if (!planes_ok(dims, "merge") || dims[1] < 1) return;
    rux_rgb_imerge(dims[1], plane<int>(args, 0), plane<int>(args, 1), plane<int>(args, 2),
                   plane<int>(args, 3));
}

void _m3_rgb_split(int *dims, void **args) {
    if (!planes_ok(dims, "split") || dims[1] < 1) return;
    rux_rgb_fsplit(dims[1], plane<float>(args, 0), plane<float>(args, 1), plane<float>(args, 2),
                   plane<float>(args, 3));
}

void _m3_rgb_merge(int *dims, void **args) {
    if (!planes_ok(dims, "merge") || dims[1] < 1) return;
    rux_rgb_fmerge(dims[1], plane<float>(args, 0), plane<float>(args, 1), plane<float>(args, 2),
                   plane<float>(args, 3));
}

} // extern "C"
