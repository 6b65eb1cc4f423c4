/* Eigenvalues of general real matrices: reduction to upper Hessenberg form by
 * stabilised elementary similarity transformations, then the double-shift QR
 * algorithm.
 *
 * The QR iteration runs in double on a copy of the Hessenberg matrix and
 * works only on the active (not yet deflated) diagonal block, since the
 * eigenvectors are not wanted. */
#include "rux_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

#include "linear_algebra.h"

namespace {

using rux::la::axpy;
using rux::la::dot;

constexpr int kMaxQrIterations = 30; /* per eigenvalue          */
constexpr const char *kTooManyIterations = "too many QR-iterations!";

char *message(const char *text) { return strdup(text); }

/* Applies the reflector I - tau v v^T (v = 1, v1, v2; v2 unused when len is
 * 2) from the left to rows k.. of columns c0..c1, and from the right to
 * columns k.. of rows r0..r1. */
void reflect(double **h, int k, int len, double v1, double v2, double tau, int c0, int c1, int r0,
             int r1) {
    for (int j = c0; j <= c1; ++j) {
        double w = h[k][j] + v1 * h[k + 1][j];
        if (len == 3) w += v2 * h[k + 2][j];
        w *= tau;
        h[k][j] -= w;
        h[k + 1][j] -= w * v1;
        if (len == 3) h[k + 2][j] -= w * v2;
    }
    for (int i = r0; i <= r1; ++i) {
        double *row = h[i] + k;
        double w = row[0] + v1 * row[1];
        if (len == 3) w += v2 * row[2];
        w *= tau;
        row[0] -= w;
        row[1] -= w * v1;
        if (len == 3) row[2] -= w * v2;
    }
}

/* One double-shift QR step on the block lo..hi (at least 3 x 3) with the
 * shifts given by their sum and product: the first column of
 * (H - s1 I)(H - s2 I) sets a reflector whose bulge is chased down the
 * subdiagonal. */
void francis_step(double **h, int lo, int hi, double sum, double prod) {
    double h00 = h[lo][lo], h01 = h[lo][lo + 1];
    double h10 = h[lo + 1][lo], h11 = h[lo + 1][lo + 1], h21 = h[lo + 2][lo + 1];
    double x[3] = {h00 * h00 + h01 * h10 - sum * h00 + prod, h10 * (h00 + h11 - sum), h10 * h21};
    for (int k = lo; k <= hi - 1; ++k) {
        int len = k <= hi - 2 ? 3 : 2;
        if (k > lo) {
            x[0] = h[k][k - 1];
            x[1] = h[k + 1][k - 1];
            x[2] = len == 3 ? h[k + 2][k - 1] : 0;
        }
        double alpha;
        double tau = rux::la::reflector(len, x, alpha);
        if (k > lo) {
            h[k][k - 1] = alpha;
            h[k + 1][k - 1] = 0;
            if (len == 3) h[k + 2][k - 1] = 0;
        }
        if (tau == 0) continue;
        reflect(h, k, len, x[1], len == 3 ? x[2] : 0, tau, k, hi, lo, std::min(k + 3, hi));
    }
}

} // namespace

extern "C" {

void rux_elmhes(int n, float **a) {
    std::vector<float> y(std::max(n, 1));
    for (int m = 1; m < n - 1; ++m) {
        /* Pivot: the largest element of column m-1 below the diagonal. */
        int piv = m;
        float x = 0;
        for (int i = m; i < n; ++i)
            if (std::fabs(a[i][m - 1]) > std::fabs(x)) {
                x = a[i][m - 1];
                piv = i;
            }
        if (piv != m) {
            for (int j = m - 1; j < n; ++j) std::swap(a[piv][j], a[m][j]);
            for (int j = 0; j < n; ++j) std::swap(a[j][piv], a[j][m]);
        }
        if (x == 0) continue;
        /* Rows first (L^-1 A), then the columns (A L) in one pass. */
        bool any = false;
        for (int i = m + 1; i < n; ++i) {
            y[i] = a[i][m - 1] / x;
            a[i][m - 1] = 0;
            if (y[i] != 0) {
                any = true;
                axpy(n - m, -y[i], a[m] + m, a[i] + m);
            }
        }
        if (!any) continue;
        for (int j = 0; j < n; ++j) a[j][m] += dot(a[j] + m + 1, y.data() + m + 1, n - m - 1);
    }
}

char *rux_hqr(int n, float **a, float *wr, float *wi) {
    if (n <= 0) return nullptr;
    std::vector<double> store(static_cast<size_t>(n) * n, 0.0);
    std::vector<double *> rows = rux::la::rows_of(store.data(), n, n);
    double **h = rows.data();
    double norm = 0;
    for (int i = 0; i < n; ++i)
        for (int j = std::max(i - 1, 0); j < n; ++j) {
            h[i][j] = a[i][j];
            norm += std::fabs(h[i][j]);
        }
    /* Non-finite elements never deflate: report what the iteration would. */
    if (!std::isfinite(norm)) return message(kTooManyIterations);

    auto put = [&](int i, double re, double im) {
        if (wr) wr[i] = rux::la::to_float(re);
        if (wi) wi[i] = rux::la::to_float(im);
    };
    int hi = n - 1, its = 0;
    while (hi >= 0) {
        int l = hi;
        for (; l > 0; --l) {
            double s = std::fabs(h[l - 1][l - 1]) + std::fabs(h[l][l]);
            if (s == 0) s = norm;
            if (std::fabs(h[l][l - 1]) + s == s) {
                h[l][l - 1] = 0;
                break;
            }
        }
        if (l == hi) { /* a real eigenvalue */
            put(hi, h[hi][hi], 0);
            --hi;
            its = 0;
            continue;
        }
        if (l == hi - 1) { /* a 2 x 2 block: two real or a complex pair */
            double p = 0.5 * (h[hi - 1][hi - 1] - h[hi][hi]);
            double bc = h[hi - 1][hi] * h[hi][hi - 1];
            double q = p * p + bc, base = h[hi][hi];
            if (q >= 0) {
                double z = p + std::copysign(std::sqrt(q), p);
                put(hi - 1, base + z, 0);
                put(hi, z != 0 ? base - bc / z : base + z, 0);
            } else {
                double im = std::sqrt(-q);
                put(hi - 1, base + p, im);
                put(hi, base + p, -im);
            }
            hi -= 2;
            its = 0;
            continue;
        }
        if (its == kMaxQrIterations) return message(kTooManyIterations);
        double sum, prod;
        if (its == 10 || its == 20) {
            /* Exceptional shifts break cycles of the standard ones. */
            double s = std::fabs(h[hi][hi - 1]) + std::fabs(h[hi - 1][hi - 2]);
            double centre = h[hi][hi] + 0.75 * s;
            sum = 2 * centre;
            prod = centre * centre + 0.4375 * s * s;
        } else {
            sum = h[hi - 1][hi - 1] + h[hi][hi];
            prod = h[hi - 1][hi - 1] * h[hi][hi] - h[hi - 1][hi] * h[hi][hi - 1];
        }
        ++its;
        francis_step(h, l, hi, sum, prod);
    }
    return nullptr;
}

char *rux_eigv(int n, float *A, float *wr, float *wi, int order) {
    if (n <= 0) return nullptr;
    std::vector<float *> rows = rux::la::rows_of(A, n, n);
    rux_elmhes(n, rows.data());
    std::vector<float> re(n), im(n);
    char *msg = rux_hqr(n, rows.data(), re.data(), im.data());
    if (msg) return msg;
    std::vector<int> idx(n);
    std::iota(idx.begin(), idx.end(), 0);
    if (order > 0)
        std::stable_sort(idx.begin(), idx.end(), [&](int i, int j) { return re[i] > re[j]; });
    else if (order < 0)
        std::stable_sort(idx.begin(), idx.end(), [&](int i, int j) { return re[i] < re[j]; });
    for (int k = 0; k < n; ++k) {
        if (wr) wr[k] = re[idx[k]];
        if (wi) wi[k] = im[idx[k]];
    }
    return nullptr;
}

} // extern "C"
