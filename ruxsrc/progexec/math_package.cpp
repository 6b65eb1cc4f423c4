/* The built-in package "math": its descriptor tables, the special functions, block sorting, the discrete Laplacian and the extremes of functions and vectors.
 *
 * Every entry checks all its arguments before it reads or writes an array,
 * and raises through prog_throw from a frame that holds no object with a
 * destructor yet, so the jump back to the interpreter skips nothing. The
 * state of a sort belongs to its call: a script comparison that sorts again
 * leaves the outer sort intact. */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "progexec/math_package_internal.h"

extern "C" {

// Exports the tables that describe the package and the C entry points that carry it out. The array
// entries take untyped args beside dims, the element count of each argument, check both and hand
// typed values to a helper in the unnamed namespace. The three sorts differ only in how they rank
// blocks: each first works out an order of block indices while vec stays unmoved, then permutes
// the blocks once. The minimum and maximum entries share one routine per kind, told apart by a
// sign or a flag.
const char *NAMESPACE_math = "std";
// A row ending in a colon gives the prefix of the C symbols for the rows after it, so argmin(float
// *vec, ...) below "_m2_:" is _m2_argmin and the first qsort is ___qsort. A prototype placed under
// another prefix row therefore names another function. The nullptr ends the table.
const char *FUNCTIONS_math[] = {
    "___:",
    "lgamma<1>",
    "atan2<2>",
    "dfermi<1>",
    "dtanh<1>",
    "void  qsort(float *vec, int blockdim, int offset=0)",
    "void  laplacian(int dx, int dy, float *vec, float *result, int nonperiodic=0)",
    "void  colorize(float *vec, byte *rgb, char *options=NULL)",
    "_m1_:",
    "float argmin(float xa, float xb, float (*f)(float), int steps=10)",
    "float argmax(float xa, float xb, float (*f)(float), int steps=10)",
    "void  qsort(float *vec, int blockdim, float (*val)(float*), int gap=0)",
    "_m2_:",
    "float argmin(float *vec, int stride=1)",
    "float argmax(float *vec, int stride=1)",
    "void  qsort(float *vec, int blockdim, float (*cmp)(float*,float*), int gap=0)",
    "_m1_:",
    "void convolve(int dx, float *inp, float *out, float *msk)",
    "void rgb_split(byte *rgb, byte *r, byte *g, byte *b)",
    "void rgb_merge(byte *rgb, byte *r, byte *g, byte *b)",
    "_m2_:",
    "void convolve(int dx, float *inp, float *out, int mx, float *msk)",
    "void rgb_split(int *rgb, int *r, int *g, int *b)",
    "void rgb_merge(int *rgb, int *r, int *g, int *b)",
    "_m3_:",
    "void convolve(int dx, float *inp, float *out, float *msk1, float *msk2)",
    "void rgb_split(float *rgb, float *r, float *g, float *b)",
    "void rgb_merge(float *rgb, float *r, float *g, float *b)",
    "_m4_:",
    "void convolve(int dx, float *inp, float *out, float sig, float scale=1)",
    nullptr,
};

const char **CLASSES_math[] = {mathpkg::Grid_c, mathpkg::DiffEqn_c, nullptr};

} // extern "C"

namespace mathpkg {

// Copies at most dims[i] characters, so a text that fills its array without a terminating zero is
// not read past its end. A null or empty argument gives an empty string.
std::string text_arg(void *const *args, const int *dims, int i) {
    if (args[i] == nullptr || dims[i] <= 0) return "";
    const char *text = static_cast<const char *>(args[i]);
    return std::string(text, strnlen(text, static_cast<size_t>(dims[i])));
}

// Drops the fraction and keeps the value modulo 256 instead of clamping it: 300.7 gives 44 and -1
// gives 255. Infinities and NaN give 0.
unsigned char low_byte(double v) {
    if (!std::isfinite(v)) return 0;
    const double t = std::trunc(v);
    // The bound lies just below 2^63, since converting a double outside the range of long long is
    // undefined. Larger values take the fmod path, which wraps negative remainders the same way.
    if (std::fabs(t) < 9.0e18) return static_cast<unsigned char>(static_cast<long long>(t) & 0xff);
    const double m = std::fmod(t, 256.0); /* exact for doubles this large */
    return static_cast<unsigned char>(static_cast<int>(m < 0 ? m + 256.0 : m) & 0xff);
}

} // namespace mathpkg

namespace {

using mathpkg::float_arg;
using mathpkg::int_arg;

/* 1, 0 or -1 by the sign of a - b; unordered values compare as equal. */
int sign_of_difference(float a, float b) {
    if (a > b) return 1;
    if (a < b) return -1;
    return 0;
}

/* The order of n blocks: a stable bottom-up merge sort of their indices.
 * It stays inside its arrays whatever compare answers, so a script
 * comparison that contradicts itself only gives some order. */
template <class Compare>
std::vector<int> sorted_order(int n, Compare compare) {
    const size_t count = static_cast<size_t>(n);
    std::vector<int> order(count), spare(count);
    for (int i = 0; i < n; ++i) order[i] = i;
    // Each pass merges neighbouring sorted runs of width indices into spare, then swaps the
    // arrays. Five blocks need the widths 1, 2 and 4, giving runs of at most 2, 4 and then 5.
    for (size_t width = 1; width < count; width *= 2) {
        for (size_t lo = 0; lo < count; lo += 2 * width) {
            // Both bounds are cut to count, so a last run without a partner has mid == hi and is
            // simply copied across.
            const size_t mid = std::min(lo + width, count), hi = std::min(lo + 2 * width, count);
            size_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi)
                spare[out++] = compare(order[a], order[b]) > 0 ? order[b++] : order[a++];
            while (a < mid) spare[out++] = order[a++];
            while (b < hi) spare[out++] = order[b++];
        }
        order.swap(spare);
    }
    return order;
}

/* Block i of vec becomes block order[i] of its copy. */
void permute_blocks(float *vec, int block, const std::vector<int> &order) {
    const size_t b = static_cast<size_t>(block);
    // The blocks are read from a copy because writing in place would overwrite blocks still to be
    // moved. Floats after the last whole block are neither copied nor changed.
    std::vector<float> copy(vec, vec + order.size() * b);
    for (size_t i = 0; i < order.size(); ++i)
        std::memcpy(vec + i * b, copy.data() + static_cast<size_t>(order[i]) * b,
                    b * sizeof(float));
}

/* Refuses a block dimension of 0: the block count would divide by it. */
bool block_dim_ok(int blockdim) {
    if (blockdim != 0) return true;
    prog_throw("badarg:value", "qsort(): arg #2 (%d) illegal block dimension!\n", blockdim);
    return false;
}

// The sign of blockdim only selects descending order, so the size is its absolute value. INT32_MIN
// has no positive counterpart in int and maps to INT32_MAX.
int abs_block(int blockdim) { return blockdim == INT32_MIN ? INT32_MAX : std::abs(blockdim); }

void sort_by_keys(float *vec, int n, int block, bool ascending, const std::vector<float> &keys) {
    const std::vector<int> order = sorted_order(n, [&](int a, int b) {
        // Descending order swaps the operands and does not reverse the finished order, so blocks
        // with equal keys keep their original sequence in both directions.
        return ascending ? sign_of_difference(keys[a], keys[b])
                         : sign_of_difference(keys[b], keys[a]);
    });
    permute_blocks(vec, block, order);
}

void sort_by_key_element(float *vec, int n, int block, bool ascending, int offset) {
    std::vector<float> keys(static_cast<size_t>(n));
    // With block 3 and offset 1 the keys are vec[1], vec[4] and vec[7]. The caller guarantees 0 <=
    // offset < block, which keeps each read inside its own block.
    for (int i = 0; i < n; ++i) keys[i] = vec[static_cast<size_t>(i) * block + offset];
    sort_by_keys(vec, n, block, ascending, keys);
}

void sort_by_values(float *vec, int n, int block, bool ascending, prog_callback_i value) {
    std::vector<float> keys(static_cast<size_t>(n));
    // The callback runs once per block, before the sort starts, and not once per comparison. The
    // sort then sees fixed keys even if the script function would answer differently the next
    // time.
    for (int i = 0; i < n; ++i) keys[i] = value(block, vec + static_cast<size_t>(i) * block);
    sort_by_keys(vec, n, block, ascending, keys);
}

void sort_by_comparison(float *vec, int n, int block, bool ascending, prog_callback_i cmp) {
    // Here the callback runs during the merge and gets pointers straight into vec. That works
    // because only indices move until permute_blocks, so a and b keep naming the same blocks.
    const std::vector<int> order = sorted_order(n, [&](int a, int b) {
        const float r = cmp(block, vec + static_cast<size_t>(a) * block, block,
                            vec + static_cast<size_t>(b) * block);
        // Only the sign of the result counts, and a NaN result ranks the two blocks as equal.
        return sign_of_difference(ascending ? r : -r, 0.0f);
    });
    permute_blocks(vec, block, order);
}

/* ---- Laplacian ---- */

/* The five-point Laplacian of component c; p = 1 wraps the borders, p = 0
 * leaves them without flux. */
void laplacian_component(int dx, int dy, int nc, int c, const float *v, float *r, int p) {
    // Components of a pixel lie side by side and rows follow each other: with dx = 4 and nc = 3,
    // component 1 of pixel (2, 1) is at (1 * 4 + 2) * 3 + 1 = 19.
    const auto at = [&](int x, int y) { return (static_cast<size_t>(y) * dx + x) * nc + c; };
    for (int y = 0; y < dy; ++y) {
        const bool top = y == 0, bottom = y == dy - 1;
        for (int x = 0; x < dx; ++x) {
            const bool left = x == 0, right = x == dx - 1;
            const float centre = v[at(x, y)];
            float sum = 0;
            int inside = 0;
            if (!left) sum += v[at(x - 1, y)], ++inside;
            if (!right) sum += v[at(x + 1, y)], ++inside;
            if (!top) sum += v[at(x, y - 1)], ++inside;
            if (!bottom) sum += v[at(x, y + 1)], ++inside;
            if (p != 0) {
                if (left) sum += v[at(dx - 1, y)];
                if (right) sum += v[at(0, y)];
                if (top) sum += v[at(x, dy - 1)];
                if (bottom) sum += v[at(x, 0)];
            }
            const int wrapped = 4 - inside;
            // The centre is subtracted once for each neighbour that was added. For a corner of
            // value 1 among zeros, inside is 2, so the result is -4 with wrapping and -2 without.
            // A constant image gives 0 either way.
            r[at(x, y)] = sum - static_cast<float>(inside + p * wrapped) * centre;
        }
    }
}

/* ---- extremes ---- */

constexpr double kGoldenTolerance = 0.0001;
// Also replaces a zero or negative step count from the script, by which the scan width would
// otherwise be divided.
constexpr int kMinScanSteps = 5;
constexpr int kMostGoldenSteps = 2000; /* far beyond what a double interval needs */

/* Golden-section search of sign × f over [xa, xb] after a coarse scan. */
float golden_extreme(float xa, float xb, prog_callback_f f, int steps, double sign) {
    // Equal bounds return at once, without calling f. Bounds in reverse order are accepted and
    // sorted below.
    if (xa == xb) return xa;
    double a = std::min(xa, xb), b = std::max(xa, xb);
    steps = std::max(steps, kMinScanSteps);
    // The search always minimises; a sign of -1 turns a maximum of f into a minimum.
    const auto value = [&](double x) { return sign * static_cast<double>(f(x)); };
    const double h = (b - a) / steps;
    // A scan value that is not below this start, such as NaN, is never chosen. If none is, j stays
    // 0 and the search goes on at the low end.
    double best = 1e30;
    int j = 0;
    for (int i = 0; i <= steps; ++i) {
        const double v = value(a + i * h);
        if (v < best) best = v, j = i;
    }
    double m;
    // The bracket is two scan steps wide around the best scan point. At either end of the interval
    // it is shifted inwards, so f is not asked for points beyond xa and xb.
    if (j == 0) {
        b = a + 2 * h;
        m = a + h;
    } else if (j == steps) {
        a = b - 2 * h;
        m = b - h;
    } else {
        m = a + j * h;
        a = m - h;
        b = m + h;
    }
    double x1, x2;
    if (std::fabs(m - a) < std::fabs(b - m)) {
        x1 = m;
        x2 = m + 0.382 * (b - m);
    } else {
        x1 = m - 0.382 * (m - a);
        x2 = m;
    }
    double f1 = value(x1), f2 = value(x2);
    // Keeps a < x1 < x2 < b and drops the outer part beside the worse point, so each round needs
    // one new call of f. For (x - 3.2)^2 on 0..10 with 10 steps, the bracket is 2..4 with x1 =
    // 2.618 and x2 = 3. Since f2 is smaller, a becomes 2.618 and the new x2 is 3.382.
    for (int k = 0; k < kMostGoldenSteps; ++k) {
        const double tolerance = kGoldenTolerance * (std::fabs(x1) + std::fabs(x2));
        // Written as a negated test so that a NaN in the bounds ends the loop too.
        if (!(std::fabs(b - a) > tolerance)) break;
        if (f2 < f1) {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = 0.618 * x2 + 0.382 * b;
            f2 = value(x2);
        } else {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = 0.618 * x1 + 0.382 * a;
            f1 = value(x1);
        }
        if (tolerance == 0) break;
    }
    // The result is the position of the extreme, not the value of f there.
    return static_cast<float>(f1 < f2 ? x1 : x2);
}

float function_extreme(int *dims, void **args, double sign) {
    (void)dims;
    const auto f = reinterpret_cast<prog_callback_f>(args[2]);
    if (f == nullptr) return 0;
    return golden_extreme(float_arg(args, 0), float_arg(args, 1), f, int_arg(args, 3), sign);
}

// Returns the element index of the extreme, not its value or block number: with stride 3, a hit in
// the third block gives 6. The comparison is strict, so the first of equal elements wins.
float vector_extreme(int *dims, void **args, const char *name, bool smallest) {
    const float *vec = mathpkg::floats_arg(args, dims, 0);
    const int stride = int_arg(args, 1);
    if (vec == nullptr) {
        prog_throw("badarg:value", "%s(): illegal NULL argument!\n", name);
        return 0;
    }
    if (stride < 1) {
        prog_throw("badarg:value", "%s(): arg #2 (%d) illegal non-positive value!\n", name, stride);
        return 0;
    }
    int best = 0;
    // The index is a long long because adding a large stride near the end of a long vector could
    // overflow an int.
    for (long long i = stride; i < dims[0]; i += stride)
        if (smallest ? vec[i] < vec[best] : vec[i] > vec[best]) best = static_cast<int>(i);
    return static_cast<float>(best);
}

} // namespace

extern "C" {

/* ---- special functions ---- */

float ___lgamma(float x) { return static_cast<float>(std::lgamma(static_cast<double>(x))); }

float ___atan2(float y, float x) { return std::atan2(y, x); }

// The slope of the logistic function, computed from its value f as f * (1 - f); at x = 0 that is
// 0.5 * 0.5 = 0.25.
float ___dfermi(float x) {
    const float f = static_cast<float>(1.0 / (1.0 + std::exp(-static_cast<double>(x))));
    return f * (1 - f);
}

// The slope of tanh, taken from its value in the same way; it is 1 at x = 0.
float ___dtanh(float x) {
    const float t = std::tanh(x);
    return 1 - t * t;
}

/* ---- sorting ---- */

void ___qsort(int *dims, void **args) {
    const int blockdim = int_arg(args, 1), offset = int_arg(args, 2);
    if (!block_dim_ok(blockdim)) return;
    const int block = abs_block(blockdim);
    if (offset < 0 || offset >= block) {
        prog_throw("badarg:value", "qsort(): arg #3 (%d) not in legal range 0..%d!\n", offset,
                   block - 1);
        return;
    }
    // The division drops an incomplete last block: 10 floats with blockdim -3 give three blocks in
    // descending order, and vec[9] stays where it is.
    const int n = dims[0] / block;
    if (n > 0) sort_by_key_element(static_cast<float *>(args[0]), n, block, blockdim > 0, offset);
}

void _m1_qsort(int *dims, void **args) {
    const int blockdim = int_arg(args, 1);
    if (!block_dim_ok(blockdim)) return;
    const int block = abs_block(blockdim), n = dims[0] / block;
    const auto value = reinterpret_cast<prog_callback_i>(args[2]);
    // A null callback or a vector shorter than one block leaves vec unchanged without an error.
    if (n > 0 && value != nullptr)
        sort_by_values(static_cast<float *>(args[0]), n, block, blockdim > 0, value);
}

void _m2_qsort(int *dims, void **args) {
    const int blockdim = int_arg(args, 1);
    if (!block_dim_ok(blockdim)) return;
    const int block = abs_block(blockdim), n = dims[0] / block;
    const auto cmp = reinterpret_cast<prog_callback_i>(args[2]);
    if (n > 0 && cmp != nullptr)
        sort_by_comparison(static_cast<float *>(args[0]), n, block, blockdim > 0, cmp);
}

/* ---- Laplacian ---- */

void ___laplacian(int *dims, void **args) {
    const int dx = int_arg(args, 0), dy = int_arg(args, 1);
    if (dx < 1) {
        prog_throw("badarg:value", "laplacian(): illegal non-positive arg #1 (%d)\n", dx);
        return;
    }
    if (dy < 1) {
        prog_throw("badarg:value", "laplacian(): illegal non-positive arg #2 (%d)\n", dy);
        return;
    }
    // With a side of 1 the wrapped neighbours of a pixel would be the pixel itself.
    if (dx < 2 || dy < 2) {
        prog_throw("badarg:value", "laplacian(): image must be at least 2x2 (%d x %d)!\n", dx, dy);
        return;
    }
    // Multiplied as long long because two valid int sides can exceed int: 65536 x 65536 is 2^32.
    const long long pixels = static_cast<long long>(dx) * dy;
    if (dims[2] < pixels) {
        prog_throw("badop:array:dim", "laplacian(): arg #3 holds %d elements, %lld required!\n",
                   dims[2], pixels);
        return;
    }
    if (dims[3] < dims[2]) {
        prog_throw("badop:array:dim", "laplacian(): arg #4 holds %d elements, %d required!\n",
                   dims[3], dims[2]);
        return;
    }
    // At least 1, thanks to the size check on arg #3. Elements beyond nc whole images are not
    // computed: 9 floats for a 2 x 2 image give nc = 2, and result[8] is left alone.
    const int nc = static_cast<int>(dims[2] / pixels);
    // The script argument asks for non-periodic borders while p means wrapping, so the value is
    // inverted here.
    const int p = int_arg(args, 4) != 0 ? 0 : 1;
    const auto *vec = static_cast<const float *>(args[2]);
    auto *result = static_cast<float *>(args[3]);
    // Tests whether the two ranges overlap anywhere, not just whether they start together. Without
    // the copy, pixels already written would serve as neighbours of later ones.
    if (result < vec + dims[2] && vec < result + dims[3]) { /* shared storage: read a copy */
        std::vector<float> copy(vec, vec + dims[2]);
        for (int c = 0; c < nc; ++c) laplacian_component(dx, dy, nc, c, copy.data(), result, p);
        return;
    }
    for (int c = 0; c < nc; ++c) laplacian_component(dx, dy, nc, c, vec, result, p);
}

/* ---- colour mapping ---- */

void ___colorize(int *dims, void **args) {
    const int nrgb = dims[1];
    if (nrgb < 3 || args[1] == nullptr) {
        prog_throw("badarg:value", "colorize(): arg #2 (%d) holds no rgb triple!\n", nrgb);
        return;
    }
    // The check above makes npts at least 1, so the division is defined. With 30 rgb bytes and 20
    // floats there are 10 points of 2 components; one or two bytes after the last triple do not
    // count.
    const int npts = nrgb / 3, comps = dims[0] / npts;
    if (comps < 1 || static_cast<long long>(comps) * npts != dims[0]) {
        prog_throw("badarg:array:dim",
                   "colorize(): dim of arg #1 (%d) not integral multiple of nr of points (= "
                   "dimof(arg #2)/3 =%d))\n",
                   dims[0], npts);
        return;
    }
    // The string must outlive the make_view call, which gets a pointer into it. A null options
    // argument is passed on as null, which makes make_view use its default options.
    const std::string options = mathpkg::text_arg(args, dims, 2);
    mathpkg::make_view(comps, static_cast<const float *>(args[0]), nrgb,
                       static_cast<unsigned char *>(args[1]),
                       args[2] != nullptr && dims[2] > 0 ? options.c_str() : nullptr);
}

/* ---- extremes ---- */

float _m1_argmin(int *dims, void **args) { return function_extreme(dims, args, 1); }
float _m1_argmax(int *dims, void **args) { return function_extreme(dims, args, -1); }
float _m2_argmin(int *dims, void **args) { return vector_extreme(dims, args, "argmin", true); }
float _m2_argmax(int *dims, void **args) { return vector_extreme(dims, args, "argmax", false); }

} // extern "C"
