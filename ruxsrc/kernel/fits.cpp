/* Fits to sample data: the weighted least-squares affine map through the
 * pseudo-inverse of the moment matrix, and one step of LBG vector
 * quantisation. */
#include "rux_kernel.h"

#include <cmath>
#include <vector>

#include "linear_algebra.h"

namespace {

/* Singular values below this are treated as zero by the pseudo-inverse. */
constexpr double kSingularThreshold = 1e-5;

} // namespace

extern "C" {

// Accumulates M = sum of w z z^T and R = sum of w y z^T over the samples, with z = [x; 1], then
// writes C = R M^+ as q rows of p + 1 floats, the offset last in each row. For samples (0, 1) and
// (1, 3) with p = q = 1, M is [1 1; 1 2], R is [3 4] and C becomes [2 1], that is y = 2x + 1. A
// null w counts each sample once. The result is 0.0 in every case, and bad sizes leave C
// untouched.
double rux_wlsq_fit(int N, int p, int q, const float *X, const float *Y, const float *w, float *C) {
    if (p < 0 || q <= 0) return 0.0;
    const int k = p + 1; /* [x; 1] */
    std::vector<double> M(static_cast<size_t>(k) * k, 0.0);
    std::vector<double> R(static_cast<size_t>(q) * k, 0.0);
    std::vector<double> z(k);
    for (int s = 0; s < N; ++s) {
        const float *x = X + static_cast<size_t>(s) * p;
        const float *y = Y + static_cast<size_t>(s) * q;
        double ws = w ? w[s] : 1.0;
        for (int i = 0; i < p; ++i) z[i] = x[i];
        z[p] = 1;
        for (int i = 0; i < k; ++i) {
            double wz = ws * z[i];
            for (int j = 0; j < k; ++j) M[static_cast<size_t>(i) * k + j] += wz * z[j];
        }
        for (int a = 0; a < q; ++a) {
            double wy = ws * y[a];
            for (int j = 0; j < k; ++j) R[static_cast<size_t>(a) * k + j] += wy * z[j];
        }
    }
    /* M = U W V^T, so M^+ = V W^+ U^T. */
    std::vector<float> Mf(M.size()), U(M.size()), V(M.size()), W(k);
    rux_dtof(static_cast<int>(M.size()), M.data(), Mf.data());
    rux_svd(k, k, Mf.data(), U.data(), W.data(), V.data());
    std::vector<double> pinv(M.size(), 0.0);
    for (int c = 0; c < k; ++c) {
        // The negated test also drops a NaN singular value. The threshold is absolute, so scaling
        // all weights can change which directions count.
        if (!(std::fabs(W[c]) >= kSingularThreshold)) continue;
        double inv = 1.0 / W[c];
        for (int i = 0; i < k; ++i) {
            double vi = V[static_cast<size_t>(i) * k + c] * inv;
            for (int j = 0; j < k; ++j)
                pinv[static_cast<size_t>(i) * k + j] += vi * U[static_cast<size_t>(j) * k + c];
        }
    }
    /* C = R M^+ */
    for (int a = 0; a < q; ++a)
        for (int j = 0; j < k; ++j) {
            double s = 0;
            for (int i = 0; i < k; ++i)
                s += R[static_cast<size_t>(a) * k + i] * pinv[static_cast<size_t>(i) * k + j];
            C[static_cast<size_t>(a) * k + j] = rux::la::to_float(s);
        }
    return 0.0;
}

// Assigns each sample to its nearest code vector, then moves the vectors to the means of their
// samples. The weights scale vector components, not samples. The old content of assignment is read
// for the change count, so the caller must fill it before the first step.
int rux_lbg_step(int dim, int K, float *codebook, void *reserved, int N, const float *data,
                 int *counts, int *assignment, const float *weights) {
    (void)reserved;
    if (K <= 0 || N <= 0 || dim < 0) {
        if (counts)
            for (int c = 0; c < K; ++c) counts[c] = 0;
        return 0;
    }
    std::vector<double> sums(static_cast<size_t>(K) * dim, 0.0);
    std::vector<int> members(K, 0);
    int changed = 0;
    for (int s = 0; s < N; ++s) {
        const float *x = data + static_cast<size_t>(s) * dim;
        int best = 0;
        double best_dist = 0;
        for (int c = 0; c < K; ++c) {
            const float *v = codebook + static_cast<size_t>(c) * dim;
            double dist = 0;
            for (int i = 0; i < dim; ++i) {
                double diff = static_cast<double>(x[i]) - v[i];
                dist += (weights ? weights[i] : 1.0) * diff * diff;
            }
            // The strict comparison gives a tie to the lowest index.
            if (c == 0 || dist < best_dist) {
                best = c;
                best_dist = dist;
            }
        }
        ++members[best];
        double *sum = sums.data() + static_cast<size_t>(best) * dim;
        for (int i = 0; i < dim; ++i) sum[i] += x[i];
        if (assignment) {
            if (assignment[s] != best) ++changed;
            assignment[s] = best;
        }
    }
    for (int c = 0; c < K; ++c) {
        if (counts) counts[c] = members[c];
        // An empty cell keeps its old vector, which also avoids dividing by zero.
        if (members[c] == 0) continue;
        float *v = codebook + static_cast<size_t>(c) * dim;
        const double *sum = sums.data() + static_cast<size_t>(c) * dim;
        for (int i = 0; i < dim; ++i) v[i] = rux::la::to_float(sum[i] / members[c]);
    }
    // Without an assignment array changes cannot be counted, so N is returned, as if every sample
    // had moved.
    return assignment ? changed : N;
}

} // extern "C"
