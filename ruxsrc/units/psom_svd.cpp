/* The double-precision singular value decomposition on 1-based arrays with
 * its workspace record, the pseudo-inverse solution, and two trace helpers
 * of the map units (bit masks as text, a unit's vqueue blocks).
 *
 * The decomposition itself is the kernel's: the matrix is copied into the
 * kernel's row-major form (padded with zero rows when it has fewer rows
 * than columns) and the factors are copied back. */
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/svd_core.h"
#include "psom_internal.h"

namespace {

constexpr int kSvdIterations = 30; /* QR iterations per singular value */

void report_no_convergence() { rux_error("no convergence in 30 dsvdcmp iterations"); }

char gBitText[65]; /* the shared buffer of tLong2Str */

/* Zeroed scratch arrays of the routines below, one set per thread, kept
 * from call to call: the map's search solves a small system every step
 * and should not allocate for it. */
enum { kCopyA, kCopyU, kCopyV, kBackT, kBackB, kBackX, kScratchCount };
double *scratch(int which, size_t n) {
    thread_local std::vector<double> buffers[kScratchCount];
    buffers[which].assign(n, 0.0);
    return buffers[which].data();
}

} // namespace

extern "C" {

double **convert_dmatrix(double *a, int nrl, int nrh, int ncl, int nch) {
    int rows = nrh - nrl + 1;
    if (rows < 1) rows = 1;
    auto **m = static_cast<double **>(malloc(sizeof(double *) * static_cast<size_t>(rows)));
    if (m == nullptr) {
        rux_error("allocation failure in convert_dmatrix()");
        return nullptr;
    }
    /* Index arithmetic on addresses, so that row nrl, column ncl is a[0]. */
    const intptr_t width = nch - ncl + 1;
    for (int i = 0; i < nrh - nrl + 1; ++i)
        m[i] =
            reinterpret_cast<double *>(reinterpret_cast<intptr_t>(a) +
                                       static_cast<intptr_t>(sizeof(double)) * (i * width - ncl));
    return reinterpret_cast<double **>(reinterpret_cast<intptr_t>(m) -
                                       static_cast<intptr_t>(sizeof(double *)) * nrl);
}

void free_convert_dmatrix(double **b, int nrl, int, int, int) {
    if (b == nullptr) return;
    free(reinterpret_cast<double **>(reinterpret_cast<intptr_t>(b) +
                                     static_cast<intptr_t>(sizeof(double *)) * nrl));
}

double dpythag(double a, double b) {
    double p = std::fmax(std::fabs(a), std::fabs(b)), q = std::fmin(std::fabs(a), std::fabs(b));
    if (p == 0) return 0;
    double r = q / p;
    return p * std::sqrt(1 + r * r);
}

void dsvdcmp(double **a, int m, int n, double *w, double **v) {
    if (m < 1 || n < 1) return;
    const int rows = m < n ? n : m; /* the kernel wants at least n rows */
    double *b = scratch(kCopyA, static_cast<size_t>(rows) * n);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) b[static_cast<size_t>(i) * n + j] = a[i + 1][j + 1];
    double *ut = scratch(kCopyU, static_cast<size_t>(n) * rows);
    double *vt = scratch(kCopyV, static_cast<size_t>(n) * n);
    rux::la::svd_double(rows, n, b, w + 1, ut, vt, kSvdIterations, report_no_convergence);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) a[i + 1][j + 1] = ut[static_cast<size_t>(j) * rows + i];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) v[i + 1][j + 1] = vt[static_cast<size_t>(j) * n + i];
}

void dsvbksb(double **u, const double *w, double **v, int m, int n, const double *b, double *x) {
    double *t = scratch(kBackT, static_cast<size_t>(n) + 1);
    for (int j = 1; j <= n; ++j) {
        if (w[j] == 0) continue;
        double s = 0;
        for (int i = 1; i <= m; ++i) s += u[i][j] * b[i];
        t[j] = s / w[j];
    }
    for (int i = 1; i <= n; ++i) {
        double s = 0;
        for (int j = 1; j <= n; ++j) s += v[i][j] * t[j];
        x[i] = s;
    }
}

int dsvdZeroW(double *w, double threshold, int n) {
    double largest = 0;
    for (int j = 1; j <= n; ++j) largest = std::fmax(largest, w[j]);
    double limit = largest * threshold;
    int zeroed = 0;
    for (int j = 1; j <= n; ++j)
        if (w[j] < limit) {
            w[j] = 0;
            ++zeroed;
        }
    return zeroed;
}

DsvdVars_t *newDsvdVarsStruct(double *matrix, int m, int n) {
    if (m < 1 || n < 1) return nullptr;
    auto *ws = static_cast<DsvdVars_t *>(calloc(1, sizeof(DsvdVars_t)));
    ws->m = m;
    ws->n = n;
    ws->matrix = matrix;
    ws->a = convert_dmatrix(matrix, 1, m, 1, n);
    ws->w = rux_dvector(1, n);
    ws->v = rux_dmatrix(1, n, 1, n);
    return ws;
}

void freeDsvdVarsStruct(DsvdVars_t *ws) {
    if (ws == nullptr) return;
    free_convert_dmatrix(ws->a, 1, ws->m, 1, ws->n);
    rux_free_dvector(ws->w, 1);
    rux_free_dmatrix(ws->v, 1, ws->n, 1);
    free(ws);
}

int dsvdZeroWbyStruct(DsvdVars_t *ws, double threshold) {
    ws->nZeroed = 0;
    ws->wMax = 0;
    ws->detAll = ws->detKept = 1.0;
    if (threshold >= 0) ws->threshold = threshold;
    for (int j = 1; j <= ws->n; ++j) {
        ws->detAll *= ws->w[j];
        if (ws->w[j] > ws->wMax) ws->wMax = ws->w[j];
    }
    double limit = ws->wMax * ws->threshold;
    for (int j = 1; j <= ws->n; ++j)
        if (ws->w[j] < limit) {
            ws->w[j] = 0;
            ++ws->nZeroed;
        } else {
            ws->detKept *= ws->w[j];
        }
    return ws->nZeroed;
}

int dsvdcmpByStruct(DsvdVars_t *ws, double threshold) {
    dsvdcmp(ws->a, ws->m, ws->n, ws->w, ws->v);
    if (threshold == -2.0) {
        ws->wMax = -1.0;
        return 0;
    }
    return dsvdZeroWbyStruct(ws, threshold);
}

void dsvbksbByStruct(DsvdVars_t *ws, double *x, const double *b) {
    double *b1 = scratch(kBackB, static_cast<size_t>(ws->m) + 1);
    double *x1 = scratch(kBackX, static_cast<size_t>(ws->n) + 1);
    std::copy(b, b + ws->m, b1 + 1);
    dsvbksb(ws->a, ws->w, ws->v, ws->m, ws->n, b1, x1);
    std::copy(x1 + 1, x1 + 1 + ws->n, x);
}

int checkDsvdVarsStruct(DsvdVars_t *ws, const double *matrix) {
    return ws != nullptr && ws->matrix == matrix;
}

int solve_linsys0_dsvd(double *x, int m, int n, double *a, const double *b, double threshold) {
    DsvdVars_t *ws = newDsvdVarsStruct(a, m, n);
    if (ws == nullptr) return 0;
    int zeroed = dsvdcmpByStruct(ws, threshold);
    dsvbksbByStruct(ws, x, b);
    freeDsvdVarsStruct(ws);
    return zeroed;
}

char *tLong2Str(char *buffer, uint32_t bits, int width) {
    if (buffer == nullptr) buffer = gBitText;
    if (width < 0) {
        buffer[0] = '\0';
        return buffer;
    }
    if (width == 0) {
        width = 1;
        while (width < 32 && static_cast<uint64_t>(bits) > (uint64_t(1) << width) - 1) ++width;
    }
    if (width > 64) width = 64;
    /* Positions beyond the 32 bits of the value are "0". */
    for (int i = 0; i < width; ++i)
        buffer[width - 1 - i] = i < 32 && ((bits >> i) & 1u) ? '1' : '0';
    buffer[width] = '\0';
    return buffer;
}

int fprintQueue(FILE *fp, unitptr u) {
    if (fp == nullptr || u == nullptr) return 0;
    u->vcur = u->vq;
    fprintf(fp, "#fprintQueue(%s) [%d] ", u->name, u->nvq);
    int count = 0;
    while (u->vcur != nullptr) {
        void *block = vp_get(u);
        /* A block may be shorter than an address: only its own bytes count. */
        void *word = nullptr;
        memcpy(&word, block, std::min(sizeof word, malloc_usable_size(block)));
        fprintf(fp, " %p(qp=%p)", word, static_cast<void *>(u->vcur));
        ++count;
    }
    fprintf(fp, "\n");
    return count;
}

} // extern "C"
