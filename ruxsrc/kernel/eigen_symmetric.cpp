/* Eigenvalues and eigenvectors of symmetric matrices: Householder reduction
 * to tridiagonal form, then QL iteration with implicit shifts.
 *
 * Eigenvectors are kept as rows throughout (eigenvector k is row k of the
 * transformation), so every rotation and every reflection updates whole
 * rows. The reduction keeps only the lower triangle of its working matrix
 * current, and stores each Householder vector in the row it annihilated. */
#include "rux_kernel.h"

#include <cmath>
#include <utility>
#include <vector>

#include "linear_algebra.h"

namespace {

using rux::la::axpy;
using rux::la::dot;
using rux::la::hyp;

constexpr int kMaxQlIterations = 30; /* per eigenvalue */

/* Reduces the m x m symmetric matrix held in the lower triangle of z to
 * tridiagonal form (diagonal d, e[i] coupling i and i + 1) and, when
 * accumulate is set, replaces z by the transposed transformation Q^T, so
 * that T = Q^T A Q and the rows of z are the columns of Q. */
void tridiagonalize(int m, float **z, float *d, float *e, bool accumulate) {
    std::vector<float> p(m), q(m);
    e[m - 1] = 0;
    /* From the last row upwards: the reflector of row i annihilates
     * z[i][0..i-2] and acts on the leading i x i block. */
    for (int i = m - 1; i >= 1; --i) {
        float *u = z[i];
        int len = i; /* u[0..i-1] */
        float h = 0;
        float scale = 0;
        if (len > 1)
            for (int k = 0; k < len; ++k) scale += std::fabs(u[k]);
        if (scale == 0) {
            e[i - 1] = u[i - 1];
        } else {
            /* Scaled to keep the squares inside the float range. */
            for (int k = 0; k < len; ++k) {
                u[k] /= scale;
                h += u[k] * u[k];
            }
            float f = u[len - 1];
            float g = f >= 0 ? -std::sqrt(h) : std::sqrt(h);
            e[i - 1] = scale * g;
            h -= f * g;
            u[len - 1] = f - g;
            /* p = A u / h from the lower triangle of the leading block. */
            for (int k = 0; k < len; ++k) p[k] = 0;
            for (int r = 0; r < len; ++r) {
                const float *zr = z[r];
                p[r] += dot(zr, u, r) + zr[r] * u[r];
                axpy(r, u[r], zr, p.data());
            }
            float inv_h = 1 / h;
            for (int k = 0; k < len; ++k) p[k] *= inv_h;
            float K = dot(u, p.data(), len) * (inv_h / 2);
            for (int k = 0; k < len; ++k) q[k] = p[k] - K * u[k];
            /* A <- A - u q^T - q u^T on the lower triangle. */
            for (int r = 0; r < len; ++r) {
                float *zr = z[r];
                axpy(r + 1, -u[r], q.data(), zr);
                axpy(r + 1, -q[r], u, zr);
            }
        }
        d[i] = h; /* kept for the accumulation below */
    }
    d[0] = 0;

    if (!accumulate) {
        for (int i = 0; i < m; ++i) d[i] = z[i][i];
        return;
    }
    /* Q^T = P_1 P_2 ... P_{m-1}, built by multiplying from the right; the
     * product of the first i reflectors occupies the leading i x i block,
     * where the Householder vectors already used were kept. */
    for (int i = 0; i < m; ++i) {
        float h = d[i];
        if (i > 0 && h != 0) {
            const float *u = z[i];
            for (int r = 0; r < i; ++r) {
                float t = dot(z[r], u, i) / h;
                axpy(i, -t, u, z[r]);
            }
        }
        d[i] = z[i][i];
        z[i][i] = 1;
        for (int k = 0; k < i; ++k) {
            z[i][k] = 0;
            z[k][i] = 0;
        }
    }
}

/* Implicit QL iteration on the tridiagonal matrix (d, e) of order m; the
 * rotations are applied to the rows of z (length zlen) when z is given.
 * Returns -1 on success or the index of the eigenvalue that failed. */
int ql_implicit(int m, float *d, float *e, float **z, int zlen) {
    e[m - 1] = 0;
    for (int l = 0; l < m; ++l) {
        for (int iter = 0;; ++iter) {
            int k = l; /* end of the unreduced block starting at l */
            for (; k < m - 1; ++k) {
                float dd = std::fabs(d[k]) + std::fabs(d[k + 1]);
                if (std::fabs(e[k]) + dd == dd) break;
            }
            if (k == l) break;
            if (iter == kMaxQlIterations) return l;

            /* Shift: the eigenvalue of the leading 2 x 2 block nearer d[l]. */
            float g = (d[l + 1] - d[l]) / (2 * e[l]);
            float r = rux::la::to_float(hyp(g, 1.0));
            float mu = d[l] - e[l] / (g + std::copysign(r, g));

            /* The first rotation, in plane (k-1, k), is set by the last
             * column of T - mu I; the following ones chase the bulge it
             * leaves at (i, i + 2) up to the top of the block. */
            float x = d[k] - mu, y = e[k - 1];
            for (int i = k - 1; i >= l; --i) {
                r = rux::la::to_float(hyp(x, y));
                float c = 1, s = 0;
                if (r != 0) {
                    c = x / r;
                    s = y / r;
                }
                if (i < k - 1) e[i + 1] = r;
                float a = d[i], b = d[i + 1], f = e[i];
                float cs2f = 2 * c * s * f;
                d[i] = c * c * a - cs2f + s * s * b;
                d[i + 1] = s * s * a + cs2f + c * c * b;
                e[i] = c * s * (a - b) + (c * c - s * s) * f;
                if (i > l) {
                    y = s * e[i - 1]; /* the new bulge at (i-1, i+1) */
                    e[i - 1] *= c;
                    x = e[i];
                }
                if (z) rux::la::rotate(zlen, c, -s, z[i], z[i + 1]);
            }
        }
    }
    return -1;
}

/* Selection sort of the eigenvalues with their rows; the first of equal
 * values stays first. */
void sort_eigen(int m, float *d, float **z, int zlen, bool ascending) {
    for (int i = 0; i < m - 1; ++i) {
        int best = i;
        for (int k = i + 1; k < m; ++k)
            if (ascending ? d[k] < d[best] : d[k] > d[best]) best = k;
        if (best == i) continue;
        std::swap(d[i], d[best]);
        if (z)
            for (int c = 0; c < zlen; ++c) std::swap(z[i][c], z[best][c]);
    }
}

/* Row pointers of the block low..n-1 of a row-pointer matrix. */
std::vector<float *> block(float **a, int low, int n) {
    std::vector<float *> r(n - low);
    for (int i = low; i < n; ++i) r[i - low] = a[i] + low;
    return r;
}

} // namespace

extern "C" {

void rux_tred2(int low, int n, float **a, float *d, float *e, float **z) {
    int m = n - low;
    if (low < 0 || m <= 0) return;
    std::vector<float *> A = block(a, low, n), Z = block(z, low, n);
    /* The working matrix's lower triangle is the transpose of a's upper. */
    for (int r = 0; r < m; ++r) {
        for (int c = 0; c < r; ++c) Z[r][c] = A[c][r];
        Z[r][r] = A[r][r];
    }
    tridiagonalize(m, Z.data(), d + low, e + low, true);
}

int rux_tql2(int low, int s, float *d, float *e, float **z) {
    int n = std::abs(s);
    int m = n - low;
    if (low < 0 || m <= 0) return 0;
    if (m == 1) {
        e[low] = 0;
        return 0;
    }
    std::vector<float *> Z;
    if (z) Z = block(z, low, n);
    float **rows = z ? Z.data() : nullptr;
    int failed = ql_implicit(m, d + low, e + low, rows, m);
    if (failed >= 0) {
        /* Index 0 would read as success: a failure there is reported as n. */
        int index = failed + low;
        return index == 0 ? n : index;
    }
    sort_eigen(m, d + low, rows, m, s > 0);
    return 0;
}

int rux_diagonalize(int n, const float *A, int ascending, float *values, float *vectors) {
    if (n <= 0) return 0;
    std::vector<float> work(static_cast<size_t>(n) * n), e(n);
    std::vector<float *> z = rux::la::rows_of(work.data(), n, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c <= r; ++c) z[r][c] = A[static_cast<size_t>(c) * n + r];
    bool want_vectors = vectors != nullptr;
    tridiagonalize(n, z.data(), values, e.data(), want_vectors);
    int result =
        rux_tql2(0, ascending ? n : -n, values, e.data(), want_vectors ? z.data() : nullptr);
    if (want_vectors) std::copy(work.begin(), work.end(), vectors);
    return result;
}

} // extern "C"
