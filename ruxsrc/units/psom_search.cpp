/* Best-match search of the map: the nearest node, the damped Newton
 * iteration on the map coordinates with its acceptance and rejection
 * rules, the completion at given coordinates and the multi-start search.
 *
 * Each step solves (H + lambda I) ds = g by singular value decomposition,
 * with H and g of the last accepted point; a rejected step only raises
 * lambda, so the iteration ends by the step limit, the iteration limit or
 * the lambda limit, whatever the numbers (also NaN) do. */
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

/* The output vector at the current coordinates, its distance to the
 * input and the normal equations: gradient g and Hessian H (all over the
 * components with non-zero weight). The first derivatives of the output
 * are formed per component; the second-derivative term of H is summed per
 * node, as the node's second basis derivatives times its weights' dot
 * product with the weighted errors, which is the same sum in fewer passes
 * over the weights. Returns the distance. */
float output_and_normal_equations(double *grad, double *H) {
    const int X = g.iXdim, M = g.iMdim, MM = M * M;
    const int k0 = giFirstXdim, k1 = giEndXdim;
    PsomV_t *V = g.V;
    std::vector<float> y0(X, 0.0f), x(X), ze(X, 0.0f), d2(MM);
    std::fill(g.afDy, g.afDy + static_cast<size_t>(M) * X, 0.0f);
    for (int i = 0; i < M; ++i)
        iPsomAxisComp(&gAxes[i], V->aulOnSet != nullptr ? V->aulOnSet[i] : gAxes[i].onSet, 0);
    int a[PSOM_MAX_MDIM] = {0};
    for (int n = 0; n < g.nodes; ++n) {
        float ba;
        if (node_basis(a, &ba, g.afDBa, nullptr)) {
            g.afBa[n] = ba;
            const float *w = weights_of(n);
            for (int k = k0; k < k1; ++k) y0[k] += ba * w[k];
            for (int j = 0; j < M; ++j) {
                float *row = g.afDy + j * X;
                const float c = g.afDBa[j];
                for (int k = k0; k < k1; ++k) row[k] += c * w[k];
            }
        }
        for (int i = 0; i < M && ++a[i] == V->aiKnotMax[i]; ++i) a[i] = 0;
    }
    pins_to(g.unit->inp[kInX], x.data());
    std::fill(grad, grad + M, 0.0);
    std::fill(H, H + MM, 0.0);
    double dist2 = 0;
    for (int k = k0; k < k1; ++k) {
        const double z = g.afZ[k];
        if (z == 0) {
            /* Components of weight 0 are left out of the iteration. */
            y0[k] = 0;
            for (int j = 0; j < M; ++j) g.afDy[j * X + k] = 0;
            continue;
        }
        const double e = x[k] - y0[k];
        g.afDelta[k] = static_cast<float>(e);
        ze[k] = static_cast<float>(z * e);
        dist2 += z * e * e;
        for (int j = 0; j < M; ++j) {
            const double dj = g.afDy[j * X + k];
            grad[j] += z * e * dj;
            for (int l = 0; l <= j; ++l) H[j * M + l] += z * dj * g.afDy[l * X + k];
        }
    }
    std::fill(a, a + M, 0);
    for (int n = 0; n < g.nodes; ++n) {
        float ba;
        if (node_basis(a, &ba, nullptr, d2.data())) {
            const float *w = weights_of(n);
            const float q = k1 > k0 ? rux::la::dot(ze.data() + k0, w + k0, k1 - k0) : 0.0f;
            for (int j = 0; j < M; ++j)
                for (int l = 0; l <= j; ++l) H[j * M + l] -= static_cast<double>(d2[j * M + l]) * q;
        }
        for (int i = 0; i < M && ++a[i] == V->aiKnotMax[i]; ++i) a[i] = 0;
    }
    for (int j = 0; j < M; ++j)
        for (int l = 0; l < j; ++l) H[l * M + j] = H[j * M + l];
    to_pins(y0.data(), g.unit->out[kOutX]);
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
    std::vector<float> listd(N > 0 ? N : 0, 1e8f), x(g.iXdim);
    pins_to(g.unit->inp[kInX], x.data());
    for (int i = 0; i < N; ++i) list[i] = g.nodes - 1;
    int best = 0;
    float bestd = 0;
    for (int n = 0; n < g.nodes; ++n) {
        const float *w = weights_of(n);
        float d = 0;
        for (int k = giFirstXdim; k < giEndXdim; ++k) {
            float e = w[k] - x[k];
            d += g.afZ[k] * e * e;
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
    std::vector<double> H(static_cast<size_t>(M) * M);
    const char *reason = "iterLim";
    bool full_done = false, basis_done = false;
    for (;;) {
        const char *mark = ".0";
        if (counter >= 0) {
            float dist = output_and_normal_equations(grad, H.data());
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
                std::copy(H.begin(), H.end(), saved_H);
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
