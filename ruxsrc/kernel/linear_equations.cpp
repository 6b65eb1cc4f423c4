/* Linear equations and inverses: LU decomposition with implicitly scaled
 * partial pivoting, substitution, one step of iterative improvement, and the
 * single/double precision switch.
 *
 * Rows are never moved: the permutation lives in index[], and logical row i
 * of the decomposition is physical row index[i]. For the improvement the
 * routines keep, process-wide and per precision, a copy of the matrix of the
 * last decomposition made with improvement and of the last right-hand side;
 * a decomposition without improvement retires the kept matrix, so that a
 * later improvement cannot use a copy of some other matrix. */
#include "rux_kernel.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "linear_algebra.h"

extern "C" {
int giDouble = 0;
}

namespace {

using rux::la::axpy;
using rux::la::dot;

constexpr const char *kVanishingRow = "vanishing matrix row!";
constexpr const char *kZeroPivot = "singular matrix (pivot element zero)";
constexpr const char *kSingular = "singular matrix";

/* Scratch for n values: a fixed array for small systems, the heap beyond. */
template <typename T>
class Scratch {
public:
    explicit Scratch(int n) {
        if (n > kFixed) heap_.resize(n);
        data_ = n > kFixed ? heap_.data() : fixed_.data();
    }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    T *data() { return data_; }
    T &operator[](int i) { return data_[i]; }

private:
    static constexpr int kFixed = 50;
    std::array<T, kFixed> fixed_;
    std::vector<T> heap_;
    T *data_;
};

/* The copies kept for iterative improvement. */
template <typename T>
struct Kept {
    int n = 0;
    bool matrix_valid = false;
    bool rhs_valid = false;
    std::vector<T> a, b;
};

template <typename T>
Kept<T> &kept() {
    static Kept<T> k;
    return k;
}

/* Residuals are accumulated beyond the working precision. */
template <typename T>
struct Wider;
template <>
struct Wider<float> {
    using type = double;
};
template <>
struct Wider<double> {
    using type = long double;
};

template <typename T>
const char *decompose(int n, T *A, int *index, T *d) {
    Scratch<T> scale(n);
    for (int r = 0; r < n; ++r) {
        const T *row = A + static_cast<size_t>(r) * n;
        T big = 0;
        for (int c = 0; c < n; ++c) big = std::fmax(big, std::fabs(row[c]));
        if (big == 0) return kVanishingRow;
        scale[r] = 1 / big;
        index[r] = r;
    }
    T sign = 1;
    for (int k = 0; k < n; ++k) {
        int best = -1;
        T big = 0;
        for (int i = k; i < n; ++i) {
            int r = index[i];
            T t = scale[r] * std::fabs(A[static_cast<size_t>(r) * n + k]);
            if (t > big) {
                big = t;
                best = i;
            }
        }
        if (best < 0) return k == n - 1 ? kSingular : kZeroPivot;
        if (best != k) {
            std::swap(index[k], index[best]);
            sign = -sign;
        }
        const T *prow = A + static_cast<size_t>(index[k]) * n;
        T pivot = prow[k];
        for (int i = k + 1; i < n; ++i) {
            T *row = A + static_cast<size_t>(index[i]) * n;
            T f = row[k] / pivot;
            row[k] = f;
            if (f != 0) axpy(n - k - 1, -f, prow + k + 1, row + k + 1);
        }
    }
    if (d) *d = sign;
    return nullptr;
}

/* Solves L U x = P b with the decomposition; x may be b. */
template <typename T>
void substitute(int n, const T *A, const int *index, const T *b, T *x) {
    Scratch<T> y(n);
    for (int i = 0; i < n; ++i) {
        const T *row = A + static_cast<size_t>(index[i]) * n;
        y[i] = b[index[i]] - dot(row, y.data(), i);
    }
    for (int i = n - 1; i >= 0; --i) {
        const T *row = A + static_cast<size_t>(index[i]) * n;
        y[i] = (y[i] - dot(row + i + 1, y.data() + i + 1, n - i - 1)) / row[i];
    }
    std::memcpy(x, y.data(), sizeof(T) * n);
}

/* A wide residual back in the working precision; beyond its range it
 * saturates to infinity instead of leaving the conversion undefined. */
template <typename T, typename W>
T narrow(W v) {
    constexpr T top = std::numeric_limits<T>::max();
    if (v > top) return std::numeric_limits<T>::infinity();
    if (v < -top) return -std::numeric_limits<T>::infinity();
    return static_cast<T>(v);
}

template <typename T>
void improve(int n, const T *A, const int *index, T *x) {
    Kept<T> &k = kept<T>();
    if (!k.matrix_valid || !k.rhs_valid || k.n != n) return;
    using W = typename Wider<T>::type;
    Scratch<T> r(n);
    for (int i = 0; i < n; ++i) {
        const T *row = k.a.data() + static_cast<size_t>(i) * n;
        W s = -static_cast<W>(k.b[i]);
        for (int j = 0; j < n; ++j) s += static_cast<W>(row[j]) * x[j];
        r[i] = narrow<T>(s);
    }
    substitute(n, A, index, r.data(), r.data());
    for (int i = 0; i < n; ++i) x[i] -= r[i];
}

template <typename T>
char *solve(int n, T *A, T *b, T *x, T *d, int *index, int reuse, int improve_it) {
    if (n <= 0) {
        if (d && !reuse) *d = 1;
        return nullptr;
    }
    Kept<T> &k = kept<T>();
    size_t nn = static_cast<size_t>(n) * n;
    if (!reuse) {
        k.matrix_valid = false;
        if (improve_it) {
            k.a.assign(A, A + nn);
            k.n = n;
        }
        if (const char *msg = decompose(n, A, index, d)) return strdup(msg);
        k.matrix_valid = improve_it != 0;
    }
    if (!x || !b) return nullptr;
    if (improve_it) {
        k.b.assign(b, b + n);
        k.rhs_valid = k.n == n;
    }
    substitute(n, A, index, b, x);
    if (improve_it) improve(n, A, index, x);
    return nullptr;
}

/* Copies between precisions, into dst or a new array. */
template <typename To, typename From, typename Conv>
To *convert(int n, const From *src, To *dst, Conv conv) {
    if (n < 0) n = 0;
    if (!dst) dst = static_cast<To *>(std::malloc(sizeof(To) * (n > 0 ? n : 1)));
    if (!dst) return nullptr;
    for (int i = 0; i < n; ++i) dst[i] = conv(src[i]);
    return dst;
}

/* rux_lineqs and rux_lineqs1 in double: the arrays are converted, solved
 * and converted back. */
char *solve_in_double(int n, float *A, float *b, float *x, float *d, int *index, int reuse,
                      int improve_it) {
    if (n <= 0) return solve<float>(n, A, b, x, d, index, reuse, improve_it);
    size_t nn = static_cast<size_t>(n) * n;
    std::vector<double> Ad(A, A + nn);
    std::vector<double> bd, xd;
    if (b && x) {
        bd.assign(b, b + n);
        xd.resize(n);
    }
    double dd = 1;
    char *msg = rux_dlineqs_1(n, Ad.data(), b && x ? bd.data() : nullptr,
                              b && x ? xd.data() : nullptr, &dd, index, reuse, improve_it);
    rux_dtof(static_cast<int>(nn), Ad.data(), A);
    if (!msg && b && x) rux_dtof(n, xd.data(), x);
    if (!reuse && !msg && d) *d = static_cast<float>(dd);
    return msg;
}

} // namespace

extern "C" {

void rux_double(void) { giDouble = 1; }
void rux_single(void) { giDouble = 0; }

double *rux_ftod(int n, const float *src, double *dst) {
    return convert(n, src, dst, [](float v) { return static_cast<double>(v); });
}

float *rux_dtof(int n, const double *src, float *dst) {
    return convert(n, src, dst, [](double v) { return rux::la::to_float(v); });
}

char *rux_lineqs_1(int n, float *A, float *b, float *x, float *d, int *index, int reuse,
                   int improve) {
    return solve<float>(n, A, b, x, d, index, reuse, improve);
}

char *rux_dlineqs_1(int n, double *A, double *b, double *x, double *d, int *index, int reuse,
                    int improve) {
    return solve<double>(n, A, b, x, d, index, reuse, improve);
}

void rux_improve_lineqs(int n, float *A, int *index, float *x) { improve<float>(n, A, index, x); }

void rux_improve_dlineqs(int n, double *A, int *index, double *x) {
    improve<double>(n, A, index, x);
}

char *rux_lineqs(int n, float *A, float *b, float *x, float *d, int *index, int reuse) {
    if (giDouble) return solve_in_double(n, A, b, x, d, index, reuse, 0);
    return rux_lineqs_1(n, A, b, x, d, index, reuse, 0);
}

char *rux_lineqs1(int n, float *A, float *b, float *x, float *d, int *index, int reuse) {
    if (giDouble) return solve_in_double(n, A, b, x, d, index, reuse, 1);
    return rux_lineqs_1(n, A, b, x, d, index, reuse, 1);
}

char *invert_matrix1(int n, const float *A, float *Ainv, float *det) {
    if (det) *det = 0;
    if (n <= 0) {
        if (det) *det = 1;
        return nullptr;
    }
    /* The decomposition works on a copy, so A may also be Ainv. */
    size_t nn = static_cast<size_t>(n) * n;
    std::vector<float> lu(A, A + nn), e(n, 0.0f), x(n), inv(nn);
    std::vector<int> index(n);
    float sign = 1;
    for (int col = 0; col < n; ++col) {
        e[col] = 1;
        char *msg = rux_lineqs1(n, lu.data(), e.data(), x.data(), &sign, index.data(), col > 0);
        e[col] = 0;
        if (msg) return msg;
        for (int r = 0; r < n; ++r) inv[static_cast<size_t>(r) * n + col] = x[r];
    }
    std::copy(inv.begin(), inv.end(), Ainv);
    if (det) {
        double product = sign;
        for (int i = 0; i < n; ++i) product *= lu[static_cast<size_t>(index[i]) * n + i];
        *det = rux::la::to_float(product);
    }
    return nullptr;
}

float invert_matrix0(int n, const float *A, float *Ainv) {
    float det = 0;
    std::free(invert_matrix1(n, A, Ainv, &det));
    return det;
}

} // extern "C"
