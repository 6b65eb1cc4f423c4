/* Singular value decomposition A = U diag(W) V^T by Householder
 * bidiagonalisation and implicitly shifted QR on the bidiagonal form, in
 * double precision; also the small scalar helpers pythag and fsign.
 *
 * The singular vectors are kept transposed (one vector per row) while the
 * rotations run, so that each rotation combines two contiguous rows. */
#include "rux_kernel.h"

#include <cmath>
#include <limits>
#include <vector>

#include "linear_algebra.h"
#include "svd_core.h"

namespace {

using rux::la::axpy;
using rux::la::dot;
using rux::la::hyp;

/* The iteration converges for finite input; the bound only guarantees an
 * end should rounding ever keep a value from settling. */
constexpr int kIterationGuard = 1000;

struct Bidiagonal {
    std::vector<double> d, f;   /* diagonal, superdiagonal (f[i]: i, i+1) */
    std::vector<double> ut, vt; /* n x m and n x n, singular vectors as rows */
};

/* Householder bidiagonalisation of the m x n matrix b (destroyed) with the
 * transformations accumulated into ut and vt. */
RUX_WIDE_VECTORS void bidiagonalize(int m, int n, double *b, Bidiagonal &bd) {
    std::vector<double *> B = rux::la::rows_of(b, m, n);
    std::vector<std::vector<double>> left(n);
    std::vector<double> tau_left(n, 0.0), tau_right(n, 0.0), w(n);
    bd.d.assign(n, 0.0);
    bd.f.assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
        /* The left reflector annihilates column i below the diagonal. */
        std::vector<double> &v = left[i];
        v.resize(m - i);
        for (int r = i; r < m; ++r) v[r - i] = B[r][i];
        double tau = rux::la::reflector(m - i, v.data(), bd.d[i]);
        tau_left[i] = tau;
        int cols = n - i - 1;
        if (tau != 0 && cols > 0) {
            std::fill(w.begin(), w.begin() + cols, 0.0);
            for (int r = i; r < m; ++r) axpy(cols, v[r - i], B[r] + i + 1, w.data());
            for (int r = i; r < m; ++r) axpy(cols, -tau * v[r - i], w.data(), B[r] + i + 1);
        }
        if (cols <= 0) continue;
        /* The right reflector annihilates row i beyond the superdiagonal;
         * its vector stays in that row. */
        double *u = B[i] + i + 1;
        tau = rux::la::reflector(cols, u, bd.f[i]);
        tau_right[i] = tau;
        if (tau != 0)
            for (int r = i + 1; r < m; ++r) {
                double t = dot(B[r] + i + 1, u, cols);
                axpy(cols, -tau * t, u, B[r] + i + 1);
            }
    }
    /* U^T = [I 0] H_{n-1} ... H_0 and V^T = G_{n-2} ... G_0, built by
     * multiplying from the right; rows not reached by a reflector are
     * still unit rows then. */
    bd.ut.assign(static_cast<size_t>(n) * m, 0.0);
    bd.vt.assign(static_cast<size_t>(n) * n, 0.0);
    for (int j = 0; j < n; ++j) {
        bd.ut[static_cast<size_t>(j) * m + j] = 1;
        bd.vt[static_cast<size_t>(j) * n + j] = 1;
    }
    for (int i = n - 1; i >= 0; --i) {
        if (tau_left[i] == 0) continue;
        const double *v = left[i].data();
        for (int j = i; j < n; ++j) {
            double *row = bd.ut.data() + static_cast<size_t>(j) * m + i;
            axpy(m - i, -tau_left[i] * dot(row, v, m - i), v, row);
        }
    }
    for (int i = n - 2; i >= 0; --i) {
        if (tau_right[i] == 0) continue;
        const double *v = B[i] + i + 1;
        int len = n - i - 1;
        for (int j = i + 1; j < n; ++j) {
            double *row = bd.vt.data() + static_cast<size_t>(j) * n + i + 1;
            axpy(len, -tau_right[i] * dot(row, v, len), v, row);
        }
    }
}

/* Givens rotation (c, s) with c y + s z = r and c z - s y = 0. */
inline void givens(double y, double z, double &c, double &s, double &r) {
    r = hyp(y, z);
    if (r == 0) {
        c = 1;
        s = 0;
    } else {
        c = y / r;
        s = z / r;
    }
}

/* Diagonalises the bidiagonal form; false when the guard ended it. With
 * a limit routine, a value that reaches the limit has it called, takes
 * that last iteration and is left as it stands. */
RUX_WIDE_VECTORS bool diagonalize_bidiagonal(int m, int n, Bidiagonal &bd,
                                             int guard = kIterationGuard,
                                             void (*at_limit)() = nullptr) {
    double *d = bd.d.data(), *f = bd.f.data();
    auto urow = [&](int j) { return bd.ut.data() + static_cast<size_t>(j) * m; };
    auto vrow = [&](int j) { return bd.vt.data() + static_cast<size_t>(j) * n; };
    double anorm = 0;
    for (int i = 0; i < n; ++i) anorm = std::fmax(anorm, std::fabs(d[i]) + std::fabs(f[i]));
    /* The rotations of one sweep, applied to the singular vectors after it
     * as one chain each. */
    std::vector<double> vc(n), vs(n), uc(n), us(n);

    for (int k = n - 1; k >= 0; --k) {
        for (int iter = 0;; ++iter) {
            /* Find the unreduced block l..k: f[l-1] negligible, or d[l-1]
             * negligible, in which case f[l-1] is rotated away. */
            int l = k;
            bool cancel = false;
            for (; l > 0; --l) {
                if (std::fabs(f[l - 1]) + anorm == anorm) {
                    f[l - 1] = 0;
                    break;
                }
                if (std::fabs(d[l - 1]) + anorm == anorm) {
                    cancel = true;
                    break;
                }
            }
            if (cancel) {
                double g = f[l - 1];
                f[l - 1] = 0;
                for (int i = l; i <= k; ++i) {
                    if (std::fabs(g) + anorm == anorm) break;
                    double c, s, r;
                    givens(d[i], g, c, s, r);
                    d[i] = r;
                    rux::la::rotate(m, c, s, urow(i), urow(l - 1));
                    if (i < k) {
                        g = -s * f[i];
                        f[i] *= c;
                    }
                }
            }
            if (l == k) {
                if (d[k] < 0) {
                    d[k] = -d[k];
                    double *v = vrow(k);
                    for (int j = 0; j < n; ++j) v[j] = -v[j];
                }
                break;
            }
            if (iter == guard && at_limit == nullptr) return false;
            if (iter == guard - 1 && at_limit != nullptr) at_limit();
            if (iter == guard) break;

            /* Shift: the eigenvalue of the trailing 2 x 2 block of B^T B
             * nearer its last diagonal element. */
            double fprev = k - 1 > l ? f[k - 2] : 0;
            double t11 = d[k - 1] * d[k - 1] + fprev * fprev;
            double t12 = d[k - 1] * f[k - 1];
            double t22 = d[k] * d[k] + f[k - 1] * f[k - 1];
            double delta = 0.5 * (t11 - t22);
            double denom = delta + std::copysign(hyp(delta, t12), delta);
            double mu = denom != 0 ? t22 - t12 * t12 / denom : t22;

            /* Chase: a rotation of columns i, i+1 sets the bulge below the
             * diagonal, a rotation of rows i, i+1 moves it to (i, i+2). */
            double y = d[l] * d[l] - mu, z = d[l] * f[l];
            for (int i = l; i < k; ++i) {
                double c, s, r;
                givens(y, z, c, s, r);
                if (i > l) f[i - 1] = r;
                double di = d[i], fi = f[i], di1 = d[i + 1];
                d[i] = c * di + s * fi;
                f[i] = c * fi - s * di;
                double bulge = s * di1;
                d[i + 1] = c * di1;
                vc[i] = c;
                vs[i] = s;

                givens(d[i], bulge, c, s, r);
                d[i] = r;
                fi = f[i];
                di1 = d[i + 1];
                f[i] = c * fi + s * di1;
                d[i + 1] = c * di1 - s * fi;
                if (i + 1 < k) {
                    y = f[i];
                    z = s * f[i + 1];
                    f[i + 1] *= c;
                }
                uc[i] = c;
                us[i] = s;
            }
            rux::la::rotate_chain(n, bd.vt.data(), static_cast<size_t>(n), l, k, vc.data(),
                                  vs.data());
            rux::la::rotate_chain(m, bd.ut.data(), static_cast<size_t>(m), l, k, uc.data(),
                                  us.data());
        }
    }
    return true;
}

} // namespace

namespace rux::la {

bool svd_double(int m, int n, double *a, double *w, double *ut, double *vt, int limit,
                void (*at_limit)()) {
    Bidiagonal bd;
    bidiagonalize(m, n, a, bd);
    bool converged = diagonalize_bidiagonal(m, n, bd, limit, at_limit);
    std::copy(bd.d.begin(), bd.d.end(), w);
    std::copy(bd.ut.begin(), bd.ut.end(), ut);
    std::copy(bd.vt.begin(), bd.vt.end(), vt);
    return converged;
}

} // namespace rux::la

extern "C" {

int rux_svd(int m, int n, const float *A, float *U, float *W, float *V) {
    if (m < n || n < 0) return -1;
    if (n == 0) return 0;
    size_t mn = static_cast<size_t>(m) * n;
    bool finite = true;
    for (size_t i = 0; i < mn; ++i) finite = finite && std::isfinite(A[i]);
    if (!finite) {
        /* No decomposition exists to iterate towards; say so in the
         * outputs as well as in the result. */
        const float nan = std::numeric_limits<float>::quiet_NaN();
        if (U) std::fill(U, U + mn, nan);
        if (W) std::fill(W, W + n, nan);
        if (V) std::fill(V, V + static_cast<size_t>(n) * n, nan);
        return -1;
    }
    std::vector<double> b(A, A + mn);
    Bidiagonal bd;
    bidiagonalize(m, n, b.data(), bd);
    bool converged = diagonalize_bidiagonal(m, n, bd);
    if (W)
        for (int j = 0; j < n; ++j) W[j] = rux::la::to_float(bd.d[j]);
    if (U)
        for (int r = 0; r < m; ++r)
            for (int j = 0; j < n; ++j)
                U[static_cast<size_t>(r) * n + j] =
                    rux::la::to_float(bd.ut[static_cast<size_t>(j) * m + r]);
    if (V)
        for (int r = 0; r < n; ++r)
            for (int j = 0; j < n; ++j)
                V[static_cast<size_t>(r) * n + j] =
                    rux::la::to_float(bd.vt[static_cast<size_t>(j) * n + r]);
    return converged ? 0 : -1;
}

float pythag(float a, float b) {
    float p = std::fabs(a), q = std::fabs(b);
    if (std::isnan(p) || std::isnan(q)) return std::numeric_limits<float>::quiet_NaN();
    if (std::isinf(p) || std::isinf(q)) return std::numeric_limits<float>::infinity();
    if (q > p) std::swap(p, q);
    if (p == 0) return 0;
    float t = q / p;
    return p * std::sqrt(1 + t * t);
}

float fsign(float a, float b) { return b >= 0 ? std::fabs(a) : -std::fabs(a); }

} // extern "C"
