/* Best-match search of the map: the nearest node, the damped Newton
 * iteration on the map coordinates with its acceptance and rejection
 * rules, the completion at given coordinates and the multi-start search.
 *
 * Each step solves (H + lambda I) ds = g by singular value decomposition,
 * with H and g of the last accepted point; a rejected step only raises
 * lambda, so the iteration ends by the step limit, the iteration limit or
 * the lambda limit, whatever the numbers (also NaN) do. */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/linear_algebra.h"
#include "psom_internal.h"

using namespace rux::psom;

namespace {

constexpr float kLambdaLimit = 100000; /* damping that ends the search */
constexpr float kRejectBoost = 0.123456789f;

/* Runs the operands of the map: the units that follow it, up to its
 * operand count. */
void run_operands(unitptr u, int count, int pen_mode) {
    unitptr s = u->succ;
    for (int k = 0; k < count && s != nullptr; ++k, s = s->succ) {
        s->flags &= ~UNIT_SKIP_EXEC;
        exec_unit(s);
        if (pen_mode != 0 && !(g.V->operMode & 4)) ctrl_unit(pen_mode, s);
    }
    setCurrPsom(u);
}

/* Scratch floats of the search, kept from exec to exec so that a step
 * allocates nothing: map operations run on one thread at a time. */
float *scratch(size_t n) {
    static std::vector<float> buffer;
    if (buffer.size() < n) buffer.resize(n);
    return buffer.data();
}

/* The basis factor that the axes after the first give a row of nodes (the
 * nodes sharing knot indices a_1 .. a_M-1), with its first and second
 * derivatives along those axes (D2P[j * M + l], l <= j). False when a
 * knot of the row is not active. */
bool row_basis(const int *a, double &P, double *DP, double *D2P) {
    const int M = g.iMdim;
    double L[PSOM_MAX_MDIM], D[PSOM_MAX_MDIM], D2[PSOM_MAX_MDIM];
    P = 1;
    for (int i = 1; i < M; ++i) {
        const PsomAxis_t &ax = gAxes[i];
        if (!((ax.onSet >> a[i]) & 1u)) return false;
        L[i] = ax.pdL[a[i]];
        D[i] = ax.pdDL[a[i]];
        D2[i] = ax.pdD2L[a[i]];
        P *= L[i];
    }
    /* Products of the values of all axes but one or two, without dividing
     * by values that may be 0. */
    for (int j = 1; j < M; ++j) {
        double others = 1;
        for (int l = 1; l < M; ++l)
            if (l != j) others *= L[l];
        DP[j] = D[j] * others;
        D2P[j * M + j] = D2[j] * others;
        for (int l = 1; l < j; ++l) {
            double p = D[j] * D[l];
            for (int i = 1; i < M; ++i)
                if (i != j && i != l) p *= L[i];
            D2P[j * M + l] = p;
        }
    }
    return true;
}

/* The first axis's active knots with its basis values and derivatives
 * as floats, the same for every row of nodes. */
struct FirstAxis {
    int count = 0;
    int knot[PSOM_MAX_KNOTS];
    size_t at[PSOM_MAX_KNOTS]; /* offset of the knot's node in its row */
    float l[PSOM_MAX_KNOTS], d[PSOM_MAX_KNOTS], dd[PSOM_MAX_KNOTS];
};

/* A row's sums over its active nodes of the weights times the first
 * axis's values (r0), first (r1) and second derivatives (r2), for V groups
 * of four components and T more from component k on. All sums of the
 * block stay in registers over the whole row, so that the nodes' products
 * overlap instead of waiting on each other. */
template <int V, int T>
void block_sums(const float *w, const FirstAxis &f, int k, float *r0, float *r1, float *r2) {
    typedef float vec __attribute__((vector_size(16)));
    vec s0[V + 1] = {}, s1[V + 1] = {}, s2[V + 1] = {};
    float t0[T + 1] = {}, t1[T + 1] = {}, t2[T + 1] = {};
    for (int i = 0; i < f.count; ++i) {
        const float *wn = w + f.at[i] + k;
        const float l = f.l[i], d = f.d[i], dd = f.dd[i];
        for (int c = 0; c < V; ++c) {
            vec v;
            std::memcpy(&v, wn + 4 * c, sizeof v);
            s0[c] += l * v;
            s1[c] += d * v;
            s2[c] += dd * v;
        }
        for (int c = 0; c < T; ++c) {
            const float v = wn[4 * V + c];
            t0[c] += l * v;
            t1[c] += d * v;
            t2[c] += dd * v;
        }
    }
    for (int c = 0; c < V; ++c) {
        std::memcpy(r0 + k + 4 * c, &s0[c], sizeof(vec));
        std::memcpy(r1 + k + 4 * c, &s1[c], sizeof(vec));
        std::memcpy(r2 + k + 4 * c, &s2[c], sizeof(vec));
    }
    for (int c = 0; c < T; ++c) {
        r0[k + 4 * V + c] = t0[c];
        r1[k + 4 * V + c] = t1[c];
        r2[k + 4 * V + c] = t2[c];
    }
}

/* The row's sums of components from..to - 1: blocks of twelve, then the
 * rest in one block. */
void row_sums(const float *w, const FirstAxis &f, int from, int to, float *r0, float *r1,
              float *r2) {
    typedef void (*Block)(const float *, const FirstAxis &, int, float *, float *, float *);
    static constexpr Block kRest[12] = {block_sums<0, 0>, block_sums<0, 1>, block_sums<0, 2>,
                                        block_sums<0, 3>, block_sums<1, 0>, block_sums<1, 1>,
                                        block_sums<1, 2>, block_sums<1, 3>, block_sums<2, 0>,
                                        block_sums<2, 1>, block_sums<2, 2>, block_sums<2, 3>};
    int k = from;
    for (; k + 12 <= to; k += 12) block_sums<3, 0>(w, f, k, r0, r1, r2);
    if (k < to) kRest[to - k](w, f, k, r0, r1, r2);
}

/* The output vector at the current coordinates, its distance to the
 * input and the normal equations: gradient g and Hessian H (all over the
 * components with non-zero weight).
 *
 * The basis is a product over the axes, so the sums over the nodes are
 * taken row by row: each row of nodes along the first axis is summed once
 * with that axis's values and derivatives, and the row's sums are then
 * scaled by the factor of the other axes and its derivatives. That passes
 * once over the weights with three products per weight, whatever the map
 * dimension, and gives out 0, its first derivatives (afDy) and its second
 * derivatives (afD2y, lower triangle) together. Returns the distance. */
float output_and_normal_equations(double *grad, double *H) {
    const int X = g.iXdim, M = g.iMdim, MM = M * M;
    const int k0 = giFirstXdim, k1 = std::max(giFirstXdim, giEndXdim);
    PsomV_t *V = g.V;
    for (int i = 0; i < M; ++i)
        iPsomAxisComp(&gAxes[i], V->aulOnSet != nullptr ? V->aulOnSet[i] : gAxes[i].onSet, 0);
    float *y0 = scratch(5 * static_cast<size_t>(X));
    float *x = y0 + X, *r0 = x + X, *r1 = r0 + X, *r2 = r1 + X;
    float *dy = g.afDy, *d2y = g.afD2y;
    std::fill(y0, y0 + X, 0.0f);
    std::fill(dy, dy + static_cast<size_t>(M) * X, 0.0f);
    std::fill(d2y, d2y + static_cast<size_t>(MM) * X, 0.0f);
    const PsomAxis_t &ax0 = gAxes[0];
    const int n0 = V->aiKnotMax[0];
    FirstAxis first;
    for (int j = 0; j < n0; ++j)
        if ((ax0.onSet >> j) & 1u) {
            first.knot[first.count] = j;
            first.at[first.count] = static_cast<size_t>(j) * X;
            first.l[first.count] = static_cast<float>(ax0.pdL[j]);
            first.d[first.count] = static_cast<float>(ax0.pdDL[j]);
            first.dd[first.count++] = static_cast<float>(ax0.pdD2L[j]);
        }
    int a[PSOM_MAX_MDIM] = {0};
    double P, DP[PSOM_MAX_MDIM], D2P[PSOM_MAX_MDIM * PSOM_MAX_MDIM];
    for (int row = 0; row < g.nodes; row += n0) {
        if (row_basis(a, P, DP, D2P)) {
            for (int i = 0; i < first.count; ++i) {
                const int j = first.knot[i];
                g.afBa[row + j] = static_cast<float>(ax0.pdL[j] * P);
            }
            row_sums(weights_of(row), first, k0, k1, r0, r1, r2);
            const float p = static_cast<float>(P);
            rux::la::axpy(k1 - k0, p, r0 + k0, y0 + k0);
            rux::la::axpy(k1 - k0, p, r1 + k0, dy + k0);
            rux::la::axpy(k1 - k0, p, r2 + k0, d2y + k0);
            for (int j = 1; j < M; ++j) {
                const float dp = static_cast<float>(DP[j]);
                rux::la::axpy(k1 - k0, dp, r0 + k0, dy + j * X + k0);
                rux::la::axpy(k1 - k0, dp, r1 + k0, d2y + j * M * X + k0);
                for (int l = 1; l <= j; ++l)
                    rux::la::axpy(k1 - k0, static_cast<float>(D2P[j * M + l]), r0 + k0,
                                  d2y + (j * M + l) * X + k0);
            }
        }
        for (int i = 1; i < M && ++a[i] == V->aiKnotMax[i]; ++i) a[i] = 0;
    }
    pins_to(g.unit->inp[kInX], x);
    std::fill(grad, grad + M, 0.0);
    std::fill(H, H + MM, 0.0);
    double dist2 = 0;
    for (int k = k0; k < k1; ++k) {
        const double z = g.afZ[k];
        if (z == 0) {
            /* Components of weight 0 are left out of the iteration. */
            y0[k] = 0;
            for (int j = 0; j < M; ++j) dy[j * X + k] = 0;
            for (int j = 0; j < MM; ++j) d2y[j * X + k] = 0;
            continue;
        }
        const double e = x[k] - y0[k];
        g.afDelta[k] = static_cast<float>(e);
        dist2 += z * e * e;
        for (int j = 0; j < M; ++j) {
            const double dj = dy[j * X + k];
            grad[j] += z * e * dj;
            for (int l = 0; l <= j; ++l)
                H[j * M + l] += z * (dj * dy[l * X + k] - e * d2y[(j * M + l) * X + k]);
        }
    }
    for (int j = 0; j < M; ++j)
        for (int l = 0; l < j; ++l) H[l * M + j] = H[j * M + l];
    to_pins(y0, g.unit->out[kOutX]);
    return static_cast<float>(std::sqrt(dist2));
}

/* One line of the iteration trace. */
void trace_line(FILE *tr, int counter, float prev, const char *mark) {
    fprintf(tr, "%3d", counter);
    for (int k = 0; k < g.iXdim; ++k)
        if (g.afZ[k] == 0)
            fprintf(tr, " 0");
        else
            fprintf(tr, " %8.2e", out(kOutX, k));
    fprintf(tr, "  %+7.2e \t", prev);
    for (int j = 0; j < g.iMdim; ++j) fprintf(tr, " %9.6f", out(kOutS, j));
    DsvdVars_t *ws = g.V->svd;
    fprintf(tr, " %s  %7.2e %6.1e %+6.1e %g\n", mark, out(kOutStat, 3), out(kOutStat, 1),
            ws->detKept, ws->wMax);
}

/* The closing lines of an exec in the trace file. */
void trace_stop(FILE *tr, const char *reason, int counter) {
    fprintf(tr, "##(+dist=%g)FULL_Y0[%d] ", out(kOutStat, 2), g.iXdim);
    for (int k = 0; k < g.iXdim; ++k) fprintf(tr, " %g", out(kOutX, k));
    fprintf(tr, "\n# %s Exit(%s)after %d  [2..%d]goalWas: (", g.unit->name, reason, counter,
            g.iXdim + 1);
    for (int k = 0; k < g.iXdim; ++k)
        if (in(kInZ, k) == 0)
            fprintf(tr, " *");
        else
            fprintf(tr, " %g ", in(kInX, k));
    fprintf(tr, ") +dxyLen \\t [%d..%d]s[%d] +BRANCH dsLen0 [%d]Lambda/e +detRange/e Wmax\n\n",
            g.iXdim + 3, g.iXdim + 2 + g.iMdim, g.iMdim, g.iXdim + g.iMdim + 5);
    fflush(tr);
}

/* Whether every component takes two different values (numbers, not NaN)
 * at two nodes, which makes its range non-empty. A component mostly
 * differs between the first nodes already, so this is a short look where
 * the full range needs every weight. */
bool all_components_vary() {
    const float *w0 = weights_of(0);
    for (int k = 0; k < g.iXdim; ++k) {
        const float v0 = w0[k];
        if (std::isnan(v0)) return false;
        int n = 1;
        while (n < g.nodes) {
            const float v = weights_of(n)[k];
            if (v != v0 && !std::isnan(v)) break;
            ++n;
        }
        if (n == g.nodes) return false;
    }
    return true;
}

} // namespace

namespace rux::psom {

int basis_of_all_nodes(int flags) {
    PsomV_t *V = g.V;
    for (int i = 0; i < g.iMdim; ++i)
        iPsomAxisComp(&gAxes[i], V->aulOnSet != nullptr ? V->aulOnSet[i] : 0, flags);
    int invalid = 0;
    for (int n = 0; n < g.nodes; ++n) {
        const int *a = aiKnotCnt_by_a(n);
        double p = 1;
        if (iKnotIsOn(a))
            for (int i = 0; i < g.iMdim; ++i) p *= gAxes[i].pdL[a[i]];
        else
            p = 0;
        g.afBa[n] = static_cast<float>(p);
        if (std::isnan(g.afBa[n])) ++invalid;
    }
    return invalid;
}

} // namespace rux::psom

extern "C" {

float psomUniScale(void) {
    if (!have_map("psomUniScale")) return 0;
    const int X = g.iXdim;
    if (g.V->metricMode == 1 && trace() == nullptr && all_components_vary()) {
        for (int k = 0; k < X; ++k) out(kOutScale, k) = 1.0f;
        out(kOutStat, 4) = 1.0f;
        return 1.0f;
    }
    std::vector<float> lo(X, 1e8f), hi(X, -1e8f);
    for (int n = 0; n < g.nodes; ++n) {
        const float *w = weights_of(n);
        for (int k = 0; k < X; ++k) {
            lo[k] = w[k] < lo[k] ? w[k] : lo[k];
            hi[k] = w[k] > hi[k] ? w[k] : hi[k];
        }
    }
    float result = 1;
    double sum = 0;
    for (int k = 0; k < X; ++k) {
        float m;
        if (g.V->metricMode == 1) {
            m = lo[k] != hi[k] ? 1.0f : 0.0f;
        } else {
            double r2 = (double(hi[k]) - lo[k]) * (double(hi[k]) - lo[k]);
            m = r2 > 0 ? static_cast<float>(1 / r2) : 0.0f;
            sum += r2 * in(kInZ, k);
        }
        out(kOutScale, k) = m;
    }
    if (g.V->metricMode != 1) result = static_cast<float>(std::sqrt(sum));
    out(kOutStat, 4) = result;
    if (FILE *tr = trace()) {
        fprintf(tr, "# (%s) computed KnotsXvolDiag to %9.5f    -adustEps1= %g\n", g.unit->name,
                result, in(kInPar, 4));
        for (int k = 0; k < X; ++k)
            fprintf(tr, "#%d [%9.4f,%9.4f] =%10.5f *%d \tscalefactor= %g\n", k, lo[k], hi[k],
                    hi[k] - lo[k], to_int(in(kInZ, k)), out(kOutScale, k));
    }
    return result;
}

int psomFindBestVector(float *dist, int *list, int N) {
    if (!have_map("psomFindBestVector")) return -1;
    if (list == nullptr) N = 0;
    std::vector<float> listd(N > 0 ? N : 0, 1e8f);
    float *x = scratch(static_cast<size_t>(g.iXdim));
    pins_to(g.unit->inp[kInX], x);
    for (int i = 0; i < N; ++i) list[i] = g.nodes - 1;
    int best = 0;
    float bestd = 0;
    const int k0 = giFirstXdim, k1 = giEndXdim;
    const float *z = g.afZ;
    for (int n = 0; n < g.nodes; ++n) {
        const float *w = weights_of(n);
        float d = 0;
        for (int k = k0; k < k1; ++k) {
            float e = w[k] - x[k];
            d += z[k] * e * e;
        }
        g.afBa[n] = d;
        if (n == 0 || d <= bestd) {
            best = n;
            bestd = d;
        }
        if (N > 0 && d < listd[N - 1]) {
            int at = N - 1;
            while (at > 0 && listd[at - 1] > d) {
                listd[at] = listd[at - 1];
                list[at] = list[at - 1];
                --at;
            }
            listd[at] = d;
            list[at] = n;
        }
    }
    if (dist != nullptr) *dist = std::sqrt(bestd);
    return best;
}

int psomKnotNum2s_Retr(float *s, float factor, int node) {
    if (!valid_node(node, "psomKnotNum2s_Retr") || s == nullptr) return 0;
    const int *a = aiKnotCnt_by_a(node);
    int moved = 0;
    for (int i = 0; i < g.iMdim; ++i) {
        const PsomAxis_t *ax = &gAxes[i];
        s[i] = static_cast<float>(ax->pdVal[a[i]]);
        if (!(factor > 0) || ax->n < 2) continue;
        double by = 0;
        if (a[i] == 0)
            by = factor * (ax->pdVal[1] - ax->pdVal[0]);
        else if (a[i] == ax->n - 1)
            by = factor * (ax->pdVal[ax->n - 2] - ax->pdVal[ax->n - 1]);
        else
            continue;
        if (FILE *tr = trace())
            fprintf(tr, "#fBorderKnotRetractFactor axes[%d]cnt=%d val %g + %g\n", i, a[i], s[i],
                    by);
        s[i] += static_cast<float>(by);
        ++moved;
    }
    return moved;
}

void psomS2Y(const float *s) {
    if (!have_map("psomS2Y") || s == nullptr) return;
    for (int i = 0; i < g.iMdim; ++i) out(kOutS, i) = g.afSbest[i] = s[i];
}

int psomY0ByBa(int from, int to) {
    if (!have_map("psomY0ByBa")) return 0;
    const int X = g.iXdim;
    if (!(0 < from && from < to)) {
        from = 0;
        to = X;
    }
    if (to > X) to = X;
    std::vector<float> y(X, 0.0f);
    double sum = 0;
    for (int n = 0; n < g.nodes; ++n) {
        const float *w = weights_of(n);
        const float b = g.afBa[n];
        sum += b;
        if (b == 0) continue;
        for (int k = from; k < to; ++k) y[k] += b * w[k];
    }
    to_pins(y.data(), g.unit->out[kOutX]);
    int r = to_int((sum - 1) * 1000 + 0.5);
    if (r != 0 && g.V->fSigma2 == 0)
        rux_fprintf(stderr,
                    "WARNING! psomY0ByBa(fSumBa)=%g -1=%g (%+d promile): looks bad here...\n", sum,
                    sum - 1, r);
    return r;
}

void psomY0DiffByBa(void) {
    if (!have_map("psomY0DiffByBa")) return;
    psomY0ByBa(0, 0);
    for (int k = 0; k < g.iXdim; ++k) g.afDelta[k] = out(kOutX, k) - in(kInX, k);
}

int psomXoutByYout(void) {
    if (!have_map("psomXoutByYout")) return 0;
    int invalid = basis_of_all_nodes(6);
    std::vector<float> y(g.iXdim, 0.0f);
    for (int n = 0; n < g.nodes; ++n) {
        const float b = g.afBa[n];
        if (b == 0) continue;
        const float *w = weights_of(n);
        for (int k = 0; k < g.iXdim; ++k) y[k] += b * w[k];
    }
    to_pins(y.data(), g.unit->out[kOutX]);
    return invalid;
}

int psomXoutByYin(void) {
    if (!have_map("psomXoutByYin")) return 0;
    for (int i = 0; i < g.iMdim; ++i) out(kOutS, i) = in(kInS, i);
    return psomXoutByYout();
}

int psomExecComplete(void) {
    if (g.unit == nullptr) return -1;
    int r = psomXoutByYin();
    if (r != 0) {
        if (trace() != nullptr) psomPrintBa(3);
        r = psomXoutByYin();
        if (trace() != nullptr) psomPrintBa(3);
    }
    return r;
}

int psomExecIter1(void) {
    if (g.unit == nullptr) return -1;
    unitptr u = g.unit;
    float limit = in(kInPar, 2);
    in(kInPar, 2) = 1;
    int r = exec_unit(u);
    setCurrPsom(u);
    in(kInPar, 2) = std::trunc(limit);
    return r;
}

int exec_psom2(unitptr u) {
    setCurrPsom(u);
    boundXdim();
    if (g.iMode <= 0) return 0;
    PsomV_t *V = g.V;
    const int M = g.iMdim;
    const float f = std::fabs(in(kInPar, 4));
    const float boost = 1 / f + kRejectBoost;
    const float ds_limit = in(kInPar, 1);
    const int iter_limit = to_int(in(kInPar, 2));
    int counter = -1;
    float lambda = in(kInEps, 0);
    out(kOutStat, 3) = 0;
    V->clipCnt = 0;
    if (out(kOutStat, 4) <= 0) psomUniScale();
    for (int k = 0; k < g.iXdim; ++k) g.afZ[k] = in(kInZ, k) * out(kOutScale, k);
    FILE *tr = trace();

    float prev = 1e8f;
    float s[PSOM_MAX_MDIM];
    if (in(kInPar, 3) == 0) {
        float d;
        int a = psomFindBestVector(&d, nullptr, 0);
        psomKnotNum2s_Retr(s, V->fRetract, a);
        psomS2Y(s);
        if (tr != nullptr) {
            for (int k = 0; k < g.iXdim; ++k) out(kOutX, k) = weights_of(a)[k];
            V->svd->detKept = V->svd->wMax = 0;
        }
        if (V->aiHypo != nullptr) psomGetOnSetByBestMatch(a);
    } else {
        for (int i = 0; i < M; ++i) out(kOutS, i) = g.afSbest[i] = in(kInS, i);
        if (V->aiHypo != nullptr)
            rux_fprintf(stderr, "psomGetOnSetByInput() not implemented yet\n");
        if (tr != nullptr) V->svd->detKept = V->svd->wMax = -1;
    }

    int nops = u->nops;
    if (nops != 0 && u->succ == nullptr) {
        error_msg(1, "psom2", 0, " no successor to iterate (set 0)!\n");
        u->nops = nops = 0;
    } else if (nops > 0) {
        run_operands(u, nops, W_PENDOWN);
    }

    double *grad = V->pdWork, *step = V->pdWork + M, *work = V->pdWork + 2 * M;
    double *saved_grad = V->pdSaved, *saved_H = V->pdSaved + M;
    double H[PSOM_MAX_MDIM * PSOM_MAX_MDIM];
    const char *reason = "iterLim";
    bool full_done = false, basis_done = false;
    for (;;) {
        const char *mark = ".0";
        if (counter >= 0) {
            float dist = output_and_normal_equations(grad, H);
            basis_done = true;
            if (nops > 0) {
                if (V->operMode & 1) {
                    psomY0DiffByBa();
                    out(kOutStat, 2) = full_distance();
                    full_done = true;
                } else {
                    out(kOutStat, 2) = dist;
                }
                run_operands(u, nops, 0);
            }
            if (counter == 0) {
                lambda /= f;
                prev = dist + 1;
            }
            if (dist < prev) {
                mark = "+1";
                for (int i = 0; i < M; ++i) g.afSbest[i] = out(kOutS, i);
                std::copy(H, H + M * M, saved_H);
                std::copy(grad, grad + M, saved_grad);
                if (V->aulOnSet != nullptr) {
                    std::copy(V->aulOnSet, V->aulOnSet + M, V->aulOnSetSave);
                    std::copy(V->aiShiftCnt, V->aiShiftCnt + M, V->aiShiftCntSave);
                }
                prev = dist;
                lambda *= f;
            } else {
                mark = "-1";
                std::copy(saved_grad, saved_grad + M, grad);
                if (V->aulOnSet != nullptr) {
                    std::copy(V->aulOnSetSave, V->aulOnSetSave + M, V->aulOnSet);
                    std::copy(V->aiShiftCntSave, V->aiShiftCntSave + M, V->aiShiftCnt);
                }
                lambda *= boost;
                if (!(lambda <= kLambdaLimit)) {
                    reason = "LambdaLim";
                    out(kOutStat, 1) = lambda;
                    break;
                }
                if (nops > 0 && (V->operMode & 2)) {
                    for (int i = 0; i < M; ++i) out(kOutS, i) = g.afSbest[i];
                    if (V->operMode & 1) {
                        psomXoutByYout();
                        out(kOutStat, 2) = full_distance();
                    } else {
                        out(kOutStat, 2) = prev;
                    }
                    run_operands(u, nops, 0);
                }
            }
            out(kOutStat, 1) = lambda;

            /* The damped step from the last accepted point. */
            for (int j = 0; j < M; ++j)
                for (int l = 0; l < M; ++l)
                    work[j * M + l] = saved_H[j * M + l] + (j == l ? lambda : 0.0);
            dsvdcmpByStruct(V->svd, -1.0);
            dsvbksbByStruct(V->svd, step, grad);

            double step2 = 0;
            for (int j = 0; j < M; ++j) {
                float c = static_cast<float>(g.afSbest[j] + step[j]);
                if (V->afSlimLo != nullptr && (c < V->afSlimLo[j] || c > V->afSlimHi[j])) {
                    float limit = c < V->afSlimLo[j] ? V->afSlimLo[j] : V->afSlimHi[j];
                    double moved = limit - out(kOutS, j);
                    step2 += moved * moved;
                    ++V->clipCnt;
                    if (tr != nullptr)
                        fprintf(tr, "#** clipped(#%d) s[%d]=%g to %g\n", V->clipCnt, j, c, limit);
                    out(kOutS, j) = limit;
                } else {
                    out(kOutS, j) = c;
                    step2 += step[j] * step[j];
                }
            }
            out(kOutStat, 3) = static_cast<float>(std::sqrt(step2));
            if (counter > 0 && out(kOutStat, 3) <= ds_limit) {
                reason = "dsLimit";
                break;
            }
            int too_large = 0;
            if (counter == 0)
                for (int i = 0; i < M; ++i) {
                    int e = axisPercentSetExceed(&gAxes[i]);
                    if (std::abs(e) > 10) {
                        lambda *= boost;
                        if (tr != nullptr)
                            fprintf(tr,
                                    "# exec-loop 0 axisPercentSetExceed [%d] = %d %%, enlarge "
                                    "lambda to %g\n",
                                    i, e, lambda);
                        too_large = 1;
                        break;
                    }
                }
            for (int j = 0; j < M; ++j)
                if (std::fabs(step[j]) > 0.5 * gAxes[j].dSpacing) ++too_large;
            if (too_large > 0) {
                lambda *= boost;
                if (tr != nullptr) fprintf(tr, "# exec-loop too large in %d axes\n", too_large);
            }
            out(kOutStat, 1) = lambda;
            if (V->aulOnSet != nullptr || tr != nullptr) axisShiftAllSetsCentered();
        }
        ++counter;
        out(kOutStat, 0) = static_cast<float>(counter);
        if (counter >= iter_limit) {
            reason = "iterLim";
            break;
        }
        if (tr != nullptr) trace_line(tr, counter, prev, mark);
    }

    if (!full_done) {
        /* The last pass already summed every node into every component
         * when no window or zero weight left any out: only the differences
         * are missing then (the Gaussian basis has no partition check). */
        bool whole = basis_done && V->aulOnSet == nullptr && V->fSigma2 != 0 && giFirstXdim == 0 &&
                     giEndXdim == g.iXdim;
        for (int k = 0; whole && k < g.iXdim; ++k) whole = g.afZ[k] != 0;
        if (whole) {
            for (int k = 0; k < g.iXdim; ++k) g.afDelta[k] = out(kOutX, k) - in(kInX, k);
        } else {
            /* Without a basis of this exec, afBa still holds node distances. */
            if (!basis_done) basis_of_all_nodes(6);
            psomY0DiffByBa();
        }
        out(kOutStat, 2) = full_distance();
    }
    if (TRACE_ON)
        rux_printf(
            "#Stop %d stps (%s). dxl0= %8.4f s: %7.4f %7.4f dx: %7.4f XvolDiag: %7.4f "
            "eps1=%8.6f (use tracepsom for more)\n",
            counter, reason, prev, out(kOutS, 0), M > 1 ? out(kOutS, 1) : 0.0f, out(kOutStat, 2),
            out(kOutStat, 4), lambda);
    if (tr != nullptr) trace_stop(tr, reason, counter);
    unitptr s2 = u->succ;
    for (int k = 0; k < nops && s2 != nullptr; ++k, s2 = s2->succ) {
        if (!(V->operMode & 4)) ctrl_unit(W_PENUP, s2);
        s2->flags |= UNIT_SKIP_EXEC;
    }
    setCurrPsom(u);
    return 0;
}

PsomRank_t *psomNewRank(int n) {
    if (n < 1) return nullptr;
    auto *r = static_cast<PsomRank_t *>(calloc(1, sizeof(PsomRank_t)));
    r->n = n;
    r->aiList = static_cast<int *>(calloc(static_cast<size_t>(n), sizeof(int)));
    r->afSbest =
        static_cast<float *>(calloc(static_cast<size_t>(g.iMdim > 0 ? g.iMdim : 1), sizeof(float)));
    return r;
}

void psomFreeRank(PsomRank_t *rank) {
    if (rank == nullptr) return;
    free(rank->aiList);
    free(rank->afSbest);
    free(rank);
}

void psomMultiSetup(int n, float w, float c) {
    if (g.unit == nullptr) return;
    psomFreeRank(g.V->rank);
    g.V->rank = nullptr;
    if (n > g.nodes) n = g.nodes; /* more tries than nodes find nothing new */
    if (n > 0) {
        g.unit->exec = exec_psom2_rank;
        g.V->rank = psomNewRank(n);
        g.V->rank->fW = w;
        g.V->rank->fC = c;
    } else {
        g.unit->exec = exec_psom2;
    }
}

float psomRankWeightExcursion(void) {
    if (g.V == nullptr || g.V->rank == nullptr || g.V->rank->fW == 0) return 0;
    double sum = 0;
    for (int i = 0; i < g.iMdim; ++i) {
        double e = axisPercentSetExceed(&gAxes[i]);
        sum += e * e;
    }
    return static_cast<float>(g.V->rank->fW * sum);
}

int exec_psom2_rank(unitptr u) {
    setCurrPsom(u);
    PsomRank_t *R = g.V->rank;
    if (R == nullptr) return exec_psom2(u);
    const float start_mode = in(kInPar, 3);
    in(kInPar, 3) = 1;
    boundXdim();
    FILE *tr = trace();
    if (g.iMode > 0) {
        if (out(kOutStat, 4) <= 0) psomUniScale();
        for (int k = 0; k < g.iXdim; ++k) g.afZ[k] = in(kInZ, k) * out(kOutScale, k);
        psomFindBestVector(nullptr, R->aiList, R->n);
        if (tr != nullptr) {
            fprintf(tr, "#MULTI-START_found ");
            for (int i = 0; i < R->n; ++i)
                fprintf(tr, "[%dth a=%d n-dist2= %g ]", i + 1, R->aiList[i], g.afBa[R->aiList[i]]);
            fprintf(tr, "\n");
        }
    }
    int tries = 0, last = -1;
    for (int i = 0; i < R->n && g.iMode > 0; ++i) {
        float s[PSOM_MAX_MDIM];
        psomKnotNum2s_Retr(s, g.V->fRetract, R->aiList[i]);
        for (int j = 0; j < g.iMdim; ++j) in(kInS, j) = s[j];
        exec_psom2(u);
        ++tries;
        last = i;
        /* The distance term is the distance the try reached. */
        float dist = out(kOutStat, 2);
        float exc = psomRankWeightExcursion();
        float cost = exc + dist;
        if (i == 0 || cost < R->fBestDist + R->fBestExc) {
            for (int j = 0; j < g.iMdim; ++j) R->afSbest[j] = g.afSbest[j];
            R->fBestDist = dist;
            R->fBestExc = exc;
            R->best = i;
            if (cost < R->fC) break;
        }
    }
    if (tr != nullptr && tries > 0)
        fprintf(tr,
                "#MULTI-START_END(accepted try %d-of-%d%s)at knot a=%d with cost norm-dist= %g "
                "exc=%g cost= %g\n",
                tries, R->n, last != R->best ? ", redo" : "", R->best, R->fBestDist, R->fBestExc,
                R->fBestDist + R->fBestExc);
    if (tries > 0 && last != R->best) {
        for (int j = 0; j < g.iMdim; ++j) in(kInS, j) = R->afSbest[j];
        float limit = in(kInPar, 2);
        in(kInPar, 2) = 1;
        exec_psom2(u);
        in(kInPar, 2) = limit;
    }
    in(kInPar, 3) = start_mode;
    return 0;
}

} // extern "C"
