/* Vector kernels shared by the dense linear algebra modules: dot products,
 * scaled additions, plane rotations of rows and Householder reflectors.
 *
 * All matrices here are row-major, and every routine that transforms a
 * matrix does so on whole rows, so the inner loops run over contiguous
 * memory and the compiler vectorises them. */
#ifndef RUX_LINEAR_ALGEBRA_H
#define RUX_LINEAR_ALGEBRA_H

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

/* Marks a routine whose loops gain much from wider vectors and fused
 * multiply-add: it is built twice, for the baseline and for x86-64-v3 (AVX2,
 * FMA), and the loader picks the one the processor runs. Not under
 * ThreadSanitizer: the loader runs the picking routine before the sanitizer's
 * runtime is up, and its instrumented code then crashes the program. */
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define RUX_WIDE_VECTORS [[gnu::target_clones("arch=x86-64-v3", "default")]]
#else
#define RUX_WIDE_VECTORS
#endif

namespace rux::la {

/* Dot products with several independent vector accumulators: without them
 * a floating-point reduction stays scalar. The vectors are 16 bytes wide,
 * the width of the baseline instruction set. */
template <typename T>
inline T dot(const T *a, const T *b, int n) {
    typedef T vec __attribute__((vector_size(16)));
    constexpr int W = 16 / sizeof(T);
    vec s0 = {}, s1 = {}, s2 = {}, s3 = {};
    int i = 0;
    auto load = [](const T *p) {
        vec v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    for (; i + 4 * W <= n; i += 4 * W) {
        s0 += load(a + i) * load(b + i);
        s1 += load(a + i + W) * load(b + i + W);
        s2 += load(a + i + 2 * W) * load(b + i + 2 * W);
        s3 += load(a + i + 3 * W) * load(b + i + 3 * W);
    }
    for (; i + W <= n; i += W) s0 += load(a + i) * load(b + i);
    s0 += s1 + s2 + s3;
    T sum = 0;
    for (int k = 0; k < W; ++k) sum += s0[k];
    for (; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

/* y += alpha * x */
template <typename T>
inline void axpy(int n, T alpha, const T *__restrict x, T *__restrict y) {
    for (int i = 0; i < n; ++i) y[i] += alpha * x[i];
}

/* The plane rotation of two rows: x' = c x + s y, y' = c y - s x. */
template <typename T>
inline void rotate(int n, T c, T s, T *__restrict x, T *__restrict y) {
    for (int i = 0; i < n; ++i) {
        T xi = x[i], yi = y[i];
        x[i] = c * xi + s * yi;
        y[i] = c * yi - s * xi;
    }
}

/* A chain of plane rotations of consecutive rows: rotation k (from first to
 * last - 1, in that order) combines rows k and k + 1 as rotate does with
 * c[k] and s[k]. Four rotations at a time pass once over five rows, the row
 * between two of them staying in a register, so that a row is read and
 * written about once per four rotations instead of twice per rotation; the
 * arithmetic is rotate's, value for value. */
template <typename T>
inline void rotate_chain(int n, T *rows, size_t stride, int first, int last, const T *c,
                         const T *s) {
    auto row = [rows, stride](int k) { return rows + static_cast<size_t>(k) * stride; };
    int k = first;
    for (; k + 4 <= last; k += 4) {
        T *__restrict r0 = row(k);
        T *__restrict r1 = row(k + 1);
        T *__restrict r2 = row(k + 2);
        T *__restrict r3 = row(k + 3);
        T *__restrict r4 = row(k + 4);
        const T c0 = c[k], s0 = s[k], c1 = c[k + 1], s1 = s[k + 1];
        const T c2 = c[k + 2], s2 = s[k + 2], c3 = c[k + 3], s3 = s[k + 3];
        for (int j = 0; j < n; ++j) {
            T x = r0[j], y = r1[j];
            r0[j] = c0 * x + s0 * y;
            x = c0 * y - s0 * x;
            y = r2[j];
            r1[j] = c1 * x + s1 * y;
            x = c1 * y - s1 * x;
            y = r3[j];
            r2[j] = c2 * x + s2 * y;
            x = c2 * y - s2 * x;
            y = r4[j];
            r3[j] = c3 * x + s3 * y;
            r4[j] = c3 * y - s3 * x;
        }
    }
    for (; k < last; ++k) rotate(n, c[k], s[k], row(k), row(k + 1));
}

/* sqrt(a^2 + b^2) in double: the operands of the float routines cannot
 * overflow there, and those of the double routines are bounded by float
 * data as well. */
inline double hyp(double a, double b) { return std::sqrt(a * a + b * b); }

/* Householder reflector H = I - tau v v^T with v[0] = 1 that maps x (n
 * values) onto alpha e_1. Writes v[1..n-1] over x[1..n-1]; returns tau (0
 * when x is already a multiple of e_1) and sets alpha. */
template <typename T>
inline T reflector(int n, T *x, T &alpha) {
    T tail = n > 1 ? dot(x + 1, x + 1, n - 1) : T(0);
    T x0 = x[0];
    if (tail == 0) {
        alpha = x0;
        return 0;
    }
    T norm = std::sqrt(x0 * x0 + tail);
    alpha = x0 >= 0 ? -norm : norm;
    T scale = 1 / (x0 - alpha);
    for (int i = 1; i < n; ++i) x[i] *= scale;
    x[0] = 1;
    return (alpha - x0) / alpha;
}

/* Double to float with out-of-range values saturating to infinity rather
 * than leaving the conversion undefined. */
inline float to_float(double v) {
    if (v > FLT_MAX) return INFINITY;
    if (v < -FLT_MAX) return -INFINITY;
    return static_cast<float>(v);
}

/* Row pointers of a flat row-major matrix. */
template <typename T>
inline std::vector<T *> rows_of(T *flat, int rows, int cols) {
    std::vector<T *> r(rows);
    for (int i = 0; i < rows; ++i) r[i] = flat + static_cast<size_t>(i) * cols;
    return r;
}

} // namespace rux::la

#endif
