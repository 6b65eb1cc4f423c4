/* The built-in package "matrix": eigenvalues of symmetric and general square matrices, the eigenvectors of symmetric ones, and the correlation matrix of a set of vectors.
 *
 * Matrices are float arrays in row-major order whose element count is a
 * perfect square. Results are new arrays that the script owns; a failure
 * frees its result and hands back no array. */
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "progexec/math_package_internal.h"

extern "C" {

const char *FUNCTIONS_matrix[] = {
    "__:",
    "float *eigval(float *pfSymMatrix)",
    "float *eigval2(float *pfGenMatrix)",
    "float *diag(float *pfSymMatrix)",
    "float *autocorr(float *data, int stride, float *center=NULL)",
    nullptr,
};

} // extern "C"

namespace {

/* n of an n x n matrix of count elements, or -1 when count is no square. */
int side_of(int count) {
    if (count < 1) return -1;
    const int n = static_cast<int>(std::sqrt(static_cast<double>(count)));
    return static_cast<long long>(n) * n == count ? n : -1;
}

float *new_floats(long long count) {
    if (count < 0 || count > INT_MAX) return nullptr;
    return static_cast<float *>(
        std::calloc(count > 0 ? static_cast<size_t>(count) : 1, sizeof(float)));
}

/* The symmetric eigenvalues of m into d: in place with the eigenvectors as
 * rows of m when vectors is set, else from a work copy. 0, or the index of
 * the eigenvalue that did not converge. */
int symmetric_eigen(float *m, int n, float *d, bool vectors) {
    std::vector<float> e(static_cast<size_t>(n)), work;
    std::vector<float *> rows(static_cast<size_t>(n)), work_rows(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) rows[i] = m + static_cast<size_t>(i) * n;
    if (vectors) {
        rux_tred2(0, n, rows.data(), d, e.data(), rows.data());
        return rux_tql2(0, n, d, e.data(), rows.data());
    }
    work.assign(static_cast<size_t>(n) * n, 0.0f);
    for (int i = 0; i < n; ++i) work_rows[i] = work.data() + static_cast<size_t>(i) * n;
    rux_tred2(0, n, rows.data(), d, e.data(), work_rows.data());
    return rux_tql2(0, n, d, e.data(), nullptr);
}

float *symmetric(int *dims, void **args, bool vectors) {
    dims[-1] = 0;
    const int n = side_of(dims[0]);
    if (n < 0 || args[0] == nullptr) {
        prog_throw("badarg", "eigval(): arg1 (dim=%d) is not square matrix!", dims[0]);
        return nullptr;
    }
    float *d = new_floats(n);
    if (d == nullptr) return nullptr;
    const int failed = symmetric_eigen(static_cast<float *>(args[0]), n, d, vectors);
    if (failed != 0) {
        std::free(d);
        prog_throw("badop", "eigval(): did not converge for eigenvalue #%d!\n", failed);
        return nullptr;
    }
    dims[-1] = n;
    return d;
}

/* The correlation sums of N vectors of stride floats into r (stride^2). */
void correlate(const float *data, int N, int stride, const float *c, float *r) {
    const float inv = 1.0f / static_cast<float>(N);
    std::vector<double> centred(static_cast<size_t>(stride));
    std::vector<double> sums(static_cast<size_t>(stride) * stride, 0.0);
    /* the lower triangle row by row, so the inner loop runs along memory */
    for (int k = 0; k < N; ++k) {
        const float *x = data + static_cast<size_t>(k) * stride;
        for (int i = 0; i < stride; ++i) centred[i] = c != nullptr ? x[i] - c[i] : x[i];
        for (int i = 0; i < stride; ++i) {
            double *row = sums.data() + static_cast<size_t>(i) * stride;
            const double ci = centred[i];
            for (int j = 0; j <= i; ++j) row[j] += ci * centred[j];
        }
    }
    for (int i = 0; i < stride; ++i)
        for (int j = 0; j <= i; ++j) {
            const float v = static_cast<float>(inv * sums[static_cast<size_t>(i) * stride + j]);
            r[static_cast<size_t>(j) * stride + i] = v;
            r[static_cast<size_t>(i) * stride + j] = v;
        }
}

} // namespace

extern "C" {

void *__eigval(int *dims, void **args) { return symmetric(dims, args, false); }

void *__diag(int *dims, void **args) { return symmetric(dims, args, true); }

void *__eigval2(int *dims, void **args) {
    dims[-1] = 0;
    const int n = side_of(dims[0]);
    if (n < 0 || args[0] == nullptr) {
        prog_throw("badarg", "eigval2(): arg1 (dim=%d) is not square matrix!", dims[0]);
        return nullptr;
    }
    float *w = new_floats(2LL * n);
    if (w == nullptr) return nullptr;
    const char *error = rux_eigv(n, static_cast<float *>(args[0]), w, w + n, 1);
    if (error != nullptr) {
        std::free(w);
        prog_throw("badres", "eigval2(): %s", error);
        return nullptr;
    }
    dims[-1] = 2 * n;
    return w;
}

void *__autocorr(int *dims, void **args) {
    dims[-1] = 0;
    const int stride = mathpkg::int_arg(args, 1);
    if (stride < 1) {
        prog_throw("badarg:value", "autocorr() arg #2 (%d) not positive!\n", stride);
        return nullptr;
    }
    float *center = dims[2] > 0 ? static_cast<float *>(args[2]) : nullptr;
    if (center != nullptr && dims[2] < stride) {
        prog_throw("badarg:dim", "autocorr() dim of arg #3 (%d) too small!\n", dims[2]);
        return nullptr;
    }
    const long long cells = static_cast<long long>(stride) * stride;
    float *r = new_floats(cells);
    if (r == nullptr) {
        prog_throw("badarg:value", "autocorr() arg #2 (%d) too large!\n", stride);
        return nullptr;
    }
    const auto *data = static_cast<const float *>(args[0]);
    const int N = data != nullptr ? dims[0] / stride : 0;
    if (center != nullptr) {
        std::vector<double> sum(static_cast<size_t>(stride), 0.0);
        for (int k = 0; k < N; ++k)
            for (int i = 0; i < stride; ++i) sum[i] += data[static_cast<size_t>(k) * stride + i];
        const float inv = N >= 1 ? 1.0f / static_cast<float>(N) : 1.0f;
        for (int i = 0; i < stride; ++i) center[i] = static_cast<float>(sum[i] * inv);
    }
    if (N >= 1) correlate(data, N, stride, center, r);
    dims[-1] = static_cast<int>(cells);
    return r;
}

} // extern "C"
