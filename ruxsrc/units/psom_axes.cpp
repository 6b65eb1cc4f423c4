/* Map axes: knot values and spacings, the one-dimensional Lagrange and
 * Gaussian bases with their derivatives, the product basis of a node, the
 * weights for the Gaussian basis, local windows and coordinate limits.
 *
 * An axis caches its basis at the coordinate it was computed at and
 * recomputes it only when the coordinate or the active-knot mask changes.
 * The Lagrange values are formed from products of differences, never by
 * dividing by a difference that may be 0, so they are exact at the knots. */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "psom_internal.h"

extern "C" {
// Chooses which half of an odd window's middle three knots the coordinate should lie in: 1 asks
// for a shift while it is below the middle knot, 2 while it is above, and 3 accepts both halves.
// With 0, axisShiftAllSetsCentered moves no window. It is one global, so a change applies to
// whichever map is current.
int giPsomHypoAxisCenteredBehave = 1;
}

namespace rux::psom {

// The current axis array, indexed by map axis. psomAxisFreeArray resets it to null when it frees
// this very array.
PsomAxis_t *gAxes = nullptr;

// The map's window wins over the mask in the axis, because the two differ after a shift until the
// next computation takes the new window over.
uint64_t window_mask(int axis) {
    if (g.V != nullptr && g.V->aulOnSet != nullptr) return g.V->aulOnSet[axis];
    return gAxes[axis].onSet;
}

} // namespace rux::psom

using namespace rux::psom;

namespace {

int gAxisCounter = 0;

// A shift by 64 is undefined for a 64-bit value, so a full word is handled apart. For n = 3 the
// result is binary 111.
uint64_t all_knots(int n) { return n >= 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1; }

/* The coordinate for a computation, cached; false when nothing changed. */
bool take_coordinate(PsomAxis_t *ax, bool mask_changed, int flags, bool honour_force) {
    // Flag 1 means that the caller has put the coordinate in dS itself. Without a pin in pfS, dS
    // is the only source as well.
    double s;
    if (flags & 1 || ax->pfS == nullptr)
        s = ax->dS;
    else
        s = *ax->pfS;
    // The cache counts only for a coordinate read from the pin. When dS is the source, comparing
    // it with itself would tell nothing, so the basis is computed again. Flag 2 forces a
    // computation, but only for callers that pass honour_force.
    if (!mask_changed && !(flags & 1) && ax->pfS != nullptr && s == ax->dS &&
        !(honour_force && (flags & 2)))
        return false;
    ax->dS = s;
    return true;
}

/* Clears the differences and the basis arrays. */
void clear_arrays(PsomAxis_t *ax) {
    // Runs over all n knots, not just the window, so that values left from an earlier window go
    // too.
    for (int j = 0; j < ax->n; ++j) ax->pdDiff[j] = ax->pdL[j] = ax->pdDL[j] = ax->pdD2L[j] = 0;
}

/* Differences to the active knots and the nearest one. */
void differences(PsomAxis_t *ax, int from) {
    double best = 99999999.0;
    for (int j = from; j < ax->end; ++j) {
        // The difference is stored for inactive knots as well, since the Gaussian basis uses them;
        // only the search for the nearest knot is limited to active ones.
        ax->pdDiff[j] = ax->dS - ax->pdVal[j];
        if (!((ax->onSet >> j) & 1u)) continue;
        // The strict comparison gives a tie to the lower knot: halfway between knots 1 and 2,
        // nearest is 1.
        if (std::fabs(ax->pdDiff[j]) < best) {
            best = std::fabs(ax->pdDiff[j]);
            ax->nearest = j;
        }
    }
}

/* The trace line of one axis shift. */
void trace_shift(FILE *tr, int i, const char *what, int dir, int r, int sum, int exceed) {
    PsomAxis_t *ax = &gAxes[i];
    // Read after the shift has been made, so the line shows the new window beside the coordinate's
    // excess over the old one.
    uint64_t mask = window_mask(i);
    fprintf(tr,
            "# axisShiftAllSetsCentered [%d] %s %+d (iR=%d, shiftCnt=%d use='%s'=0x%lx) iRet=0x%x, "
            "exceed= %+d %%%s\n",
            i, what, dir, r, g.V->aiShiftCnt[i], mask_text(mask, ax->n).c_str(),
            static_cast<unsigned long>(mask), sum, exceed,
            std::abs(exceed) > 50 ? "  Extra-warning (>50%)!" : "");
}

} // namespace

extern "C" {

// Allocates one element more than there are axes. That last element stays zeroed, and its null
// name is the end mark psomAxisFreeArray looks for. The new array becomes the current one, and an
// array that was current before is not freed here.
PsomAxis_t *asPsomAxisArrayNew(int iMdim, const int *knots, float **values) {
    if (iMdim >= 12 || iMdim < 0 || knots == nullptr) {
        report("ERROR asPsomAxisArrayNew(): recompile with larger LAGRANGEMAX\n");
        return nullptr;
    }
    auto *a = static_cast<PsomAxis_t *>(calloc(static_cast<size_t>(iMdim) + 1, sizeof(PsomAxis_t)));
    for (int i = 0; i < iMdim; ++i)
        if (psPsomAxisFill(&a[i], knots[i], values != nullptr ? values[i] : nullptr) == nullptr) {
            // The failed element and those after it still have a null name from calloc, so the
            // release stops at the right place.
            psomAxisFreeArray(a);
            return nullptr;
        }
    gAxes = a;
    return a;
}

// Builds the axes from the current map and ties each one to its S output pin, so later
// computations read the coordinate live instead of from dS. The name is borrowed from the unit and
// is not freed with the axis.
PsomAxis_t *asPsomAxisArrayByCurrPsom(void) {
    if (g.unit == nullptr) return nullptr;
    PsomAxis_t *a = asPsomAxisArrayNew(g.iMdim, g.V->aiKnotMax, g.pafKnotVal);
    if (a == nullptr) return nullptr;
    for (int i = 0; i < g.iMdim; ++i) {
        a[i].name = g.unit->name;
        a[i].pfS = pin_of(g.unit->out[kOutS], i);
    }
    return a;
}

void setCurrPsomAxisArray(PsomAxis_t *array) {
    if (array != nullptr)
        gAxes = array;
    else if (gAxes == nullptr)
        rux_warning("WARNING: setCurrPsomAxisArray() NO global struct yet!");
}

// Takes the structure as empty: the memset drops old array pointers without freeing them, so an
// axis in use must go through psomAxisEmptyStruct first. Without given values the knots are spread
// evenly over -1 to 1; five knots give -1, -0.5, 0, 0.5 and 1, and a single knot sits at 0.
PsomAxis_t *psPsomAxisFill(PsomAxis_t *axis, int n, const float *values) {
    if (axis == nullptr) return nullptr;
    if (n < 1) {
        report("ERROR: psPsomAxisFill(,%d,)\n", n);
        return nullptr;
    }
    // The active knots are kept as one bit each in a 64-bit mask, which bounds their number.
    if (n > PSOM_MAX_KNOTS) {
        report("ERROR: psPsomAxisFill(id=%d, %d,) bit field exeeded\n", gAxisCounter, n);
        exit_if_asked(1);
        return nullptr;
    }
    memset(axis, 0, sizeof *axis);
    axis->id = gAxisCounter++;
    axis->name = const_cast<char *>("axis");
    axis->n = n;
    // A marker coordinate that no pin is expected to hold, so the first comparison with the pin
    // reports a change.
    axis->dS = 1e8;
    auto arr = [n]() {
        return static_cast<double *>(calloc(static_cast<size_t>(n), sizeof(double)));
    };
    axis->pdVal = arr();
    axis->pdDenom = arr();
    axis->pdL = arr();
    axis->pdDL = arr();
    axis->pdD2L = arr();
    axis->pdDiff = arr();
    for (int j = 0; j < n; ++j)
        axis->pdVal[j] = values != nullptr ? values[j] : n == 1 ? 0.0 : 2.0 * j / (n - 1) - 1;
    axis->dSpacing = n - 1;
    return axis;
}

// Nulls each pointer after the free, so a second call does no harm, and sets n to 0, which makes
// the basis computations return at once. The name stays, because the loop in psomAxisFreeArray
// still needs it to find the end.
void psomAxisEmptyStruct(PsomAxis_t *axis) {
    if (axis == nullptr) return;
    for (double **p :
         {&axis->pdVal, &axis->pdDenom, &axis->pdL, &axis->pdDL, &axis->pdD2L, &axis->pdDiff}) {
        free(*p);
        *p = nullptr;
    }
    axis->n = 0;
}

void psomAxisFreeArray(PsomAxis_t *array) {
    if (array == nullptr) return;
    for (PsomAxis_t *a = array; a->name != nullptr; ++a) psomAxisEmptyStruct(a);
    if (gAxes == array) gAxes = nullptr;
    free(array);
}

// Mode 0 spaces the knots evenly, 1 uses Chebyshev nodes, 16 takes a list for each axis, 272 takes
// the first list for every axis, and 2 chooses between 0 and 1 per axis. A mode with bit 16 but no
// values falls back to 2.
void psomAxisSetKnotVal(int mode, float **values) {
    if (g.unit == nullptr) return;
    if ((mode & 16) && values == nullptr) mode = 2;
    for (int i = 0; i < g.iMdim; ++i) {
        PsomAxis_t *ax = &gAxes[i];
        int n = ax->n;
        int m = mode;
        if (m == 2) {
            // An axis with a window smaller than its knot count gets even spacing; an axis that
            // uses all its knots gets Chebyshev nodes.
            bool windowed = g.V->aiHypo != nullptr && g.V->aiHypo[i] < n;
            m = windowed ? 0 : 1;
        }
        const float *given = m == 16 ? values[i] : m == 272 ? values[0] : nullptr;
        for (int j = 0; j < n; ++j) {
            // Chebyshev nodes lie inside the interval and do not reach its ends: n = 3 gives about
            // -0.866, 0 and 0.866.
            double t;
            if (m == 0)
                t = n == 1 ? 0.0 : 2.0 * j / (n - 1) - 1;
            else if (m == 1)
                t = -std::cos((j + 0.5) * M_PI / n);
            else if ((m == 16 || m == 272) && given != nullptr)
                t = given[j];
            else {
                // The knot keeps its previous value, and the message comes once for each knot
                // concerned.
                error_msg(0, "psomAxisSetKnotVal", 0, "bad argument");
                continue;
            }
            ax->pdVal[j] = t;
            if (j > 0 && t <= ax->pdVal[j - 1])
                error_msg(0, "psomAxisSetKnotVal", 0, "knot values not incrementally ordered");
        }
        ax->dSpacing =
            n > 1 ? (ax->pdVal[n - 1] - ax->pdVal[0]) / (n - 1) : ax->pdVal[n - 1] - ax->pdVal[0];
        /* New knots make the cached denominators and basis stale. */
        ax->onSet = 0;
        // Together with the cleared mask this forces a full rebuild: a computation turns mask 0
        // into all knots, so its mask cannot equal 0 and the denominators are formed anew.
        ax->dS = 1e8;
    }
}

// Makes a mask the active one and computes, for each active knot, the product of its differences
// to the other active knots, which is the Lagrange denominator. Knots -1, 0 and 1, all active,
// give 2, -1 and 2. The return value is the product of these, here -4, and it is 0 when two active
// knots coincide.
double dPsomAxisModSet(PsomAxis_t *ax, uint64_t mask, int flags) {
    (void)flags;
    if (ax == nullptr || ax->n < 1) return 0;
    uint64_t m = mask == 0 ? all_knots(ax->n) : mask & all_knots(ax->n);
    if (m == 0) m = all_knots(ax->n); /* a mask past the knots keeps them all */
    ax->onSet = m;
    // The active range runs from first up to but not including end: mask binary 0110 gives 1 and
    // 3. Both bit counts are undefined for 0, which the fallback above rules out. The range may
    // contain inactive knots, so loops over it still test the bit.
    ax->first = __builtin_ctzll(m);
    ax->end = 64 - __builtin_clzll(m);
    double product = 1;
    for (int j = 0; j < ax->n; ++j) {
        ax->pdDenom[j] = 0;
        if (!((m >> j) & 1u)) continue;
        double d = 1;
        for (int k = ax->first; k < ax->end; ++k)
            if (k != j && ((m >> k) & 1u)) d *= ax->pdVal[j] - ax->pdVal[k];
        ax->pdDenom[j] = d;
        product *= d;
    }
    if (product == 0) {
        report(
            "dPsomAxisModSet(%s %d, 0x%lx ='%s)==0.0 is degenerated! (some knotvals are equal)\n",
            ax->name, ax->id, static_cast<unsigned long>(m), mask_text(m, ax->n).c_str());
        exit_if_asked(1);
    }
    return product;
}

// Returns the number of active knots after a computation, and 0 when the cached basis still holds.
// With knots -1, 0, 1 and coordinate 0.5 the differences are 1.5, 0.5 and -0.5, the nearest knot
// is the middle one, P is -0.75, and the values come out as -0.125, 0.75 and 0.375, whose sum is
// 1.
int iPsomAxisCompLagrange(PsomAxis_t *ax, uint64_t mask, int flags) {
    if (ax == nullptr || ax->n < 1) return 0;
    uint64_t m = mask == 0 ? all_knots(ax->n) : mask & all_knots(ax->n);
    bool changed = m != ax->onSet;
    // Must come before the differences, because it sets first and end for the new mask.
    if (changed) dPsomAxisModSet(ax, m, flags);
    if (!take_coordinate(ax, changed, flags, true)) return 0;
    // The loops below write active knots only. Flag 4 sets the others to 0, for callers that read
    // the basis outside the window.
    if ((flags & 4) && ax->onSet != all_knots(ax->n)) clear_arrays(ax);
    differences(ax, ax->first);
    const int near = ax->nearest;
    const double dm = ax->pdDiff[near];
    // P, S1 and S2 are the product of the differences, the sum of their reciprocals and the sum of
    // the squared reciprocals, all without the nearest knot. With distinct knots only the nearest
    // difference can be 0, so the divisions here are defined.
    double S1 = 0, S2 = 0, P = 1;
    for (int j = ax->first; j < ax->end; ++j) {
        if (j == near || !((ax->onSet >> j) & 1u)) continue;
        double r = 1 / ax->pdDiff[j];
        S1 += r;
        S2 += r * r;
        P *= ax->pdDiff[j];
    }
    int count = 0;
    for (int j = ax->first; j < ax->end; ++j) {
        if (!((ax->onSet >> j) & 1u)) continue;
        ++count;
        if (j == near) continue;
        double dj = ax->pdDiff[j], r = 1 / dj;
        // The value at knot j is w times dm, where w depends on the coordinate through the
        // remaining differences. The product rule then gives both derivatives: a is the
        // logarithmic derivative of w, and a squared minus the sum of squared reciprocals is its
        // second derivative divided by w.
        double w = (P / dj) / ax->pdDenom[j];
        double a = S1 - r;
        ax->pdL[j] = w * dm;
        ax->pdDL[j] = w * (1 + dm * a);
        ax->pdD2L[j] = w * (2 * a + dm * (a * a - (S2 - r * r)));
    }
    // The nearest knot's own polynomial does not contain dm, so P is already its full numerator.
    // At a knot dm is 0, which makes this value 1 and the other values 0.
    double Lm = P / ax->pdDenom[near];
    ax->pdL[near] = Lm;
    ax->pdDL[near] = S1 * Lm;
    ax->pdD2L[near] = Lm * (S1 * S1 - S2);
    return count;
}

// Unlike the Lagrange version it ignores flag 2, and it returns end instead of the number of
// active knots.
int iPsomAxisCompGauss(PsomAxis_t *ax, uint64_t mask, int flags) {
    if (ax == nullptr || ax->n < 1) return 0;
    double s2 = g.V != nullptr ? g.V->fSigma2 : 0;
    // Written as a negation so that a NaN width is refused too.
    if (!(s2 > 0)) {
        report("iPsomAxisCompGauss(%s): Gaussian width %g is not positive\n", ax->name, s2);
        return 0;
    }
    uint64_t m = mask == 0 ? all_knots(ax->n) : mask & all_knots(ax->n);
    bool changed = m != ax->onSet;
    if (changed) dPsomAxisModSet(ax, m, flags | 0x100);
    if (!take_coordinate(ax, changed, flags, false)) return 0;
    if ((flags & 4) && ax->onSet != all_knots(ax->n)) clear_arrays(ax);
    // Starts at knot 0 and not at first, because the loop below evaluates the knots under the
    // window as well.
    differences(ax, 0);
    for (int j = 0; j < ax->end; ++j) {
        double d = ax->pdDiff[j];
        double L = std::exp(-d * d / (2 * s2));
        ax->pdL[j] = L;
        // The derivatives are taken with respect to the coordinate. At a distance of one width the
        // value is about 0.607 and the second derivative is 0.
        ax->pdDL[j] = -d * L / s2;
        ax->pdD2L[j] = (d * d - s2) * L / (s2 * s2);
    }
    return ax->end;
}

// A stored squared width of 0 selects the Lagrange basis; any other value selects the Gaussian
// one.
int iPsomAxisComp(PsomAxis_t *ax, uint64_t mask, int flags) {
    if (g.V != nullptr && g.V->fSigma2 != 0) return iPsomAxisCompGauss(ax, mask, flags);
    return iPsomAxisCompLagrange(ax, mask, flags);
}

// Tests the masks of the last computation, not a window that has been shifted since. The result is
// the number of axes when the node is active on each axis, else 0.
int iKnotIsOn(const int *a) {
    if (!valid_knots(a, "iKnotIsOn")) return 0;
    for (int i = 0; i < g.iMdim; ++i)
        if (!((gAxes[i].onSet >> a[i]) & 1u)) return 0;
    return g.iMdim;
}

// Uses the basis the axes hold now, so they must have been computed for the current coordinate
// beforehand.
int iPsomAxisArrComp_BD2_fast(float *ba, float *dBa, float *d2Ba, const int *a) {
    if (!valid_knots(a, "iPsomAxisArrComp_BD2_fast") || ba == nullptr) return 0;
    return node_basis(a, ba, dBa, d2Ba);
}

// The result is the product of the counts of the single axes, such as 9 for two axes with three
// active knots. It is also 0 when an axis had nothing to recompute, although the outputs have been
// written then.
int iPsomAxisArrComp_BD2(float *ba, float *dBa, float *d2Ba, const int *a, const uint64_t *masks,
                         int flags) {
    if (!valid_knots(a, "iPsomAxisArrComp_BD2") || ba == nullptr) return 0;
    int product = 1;
    for (int i = 0; i < g.iMdim; ++i)
        product *= iPsomAxisComp(&gAxes[i], masks != nullptr ? masks[i] : gAxes[i].onSet, flags);
    if (!iPsomAxisArrComp_BD2_fast(ba, dBa, d2Ba, a)) return 0;
    return product;
}

double dPsomAxisArrComp_B(const int *a, const uint64_t *masks, int flags) {
    if (!valid_knots(a, "dPsomAxisArrComp_B")) return 0;
    for (int i = 0; i < g.iMdim; ++i)
        iPsomAxisComp(&gAxes[i], masks != nullptr ? masks[i] : gAxes[i].onSet, flags);
    double p = 1;
    for (int i = 0; i < g.iMdim; ++i) p *= gAxes[i].pdL[a[i]];
    return p;
}

// Covers nodes outside the window too. The Lagrange computation leaves inactive knots untouched,
// so flag 4 is what makes their products 0 when the basis is recomputed.
int psomAxisArrComp_BaVect(float *out, const uint64_t *masks, int flags) {
    if (!have_map("psomAxisArrComp_BaVect") || out == nullptr) return 0;
    for (int i = 0; i < g.iMdim; ++i)
        iPsomAxisComp(&gAxes[i], masks != nullptr ? masks[i] : gAxes[i].onSet, flags);
    for (int n = 0; n < g.nodes; ++n) {
        const int *a = aiKnotCnt_by_a(n);
        double p = 1;
        for (int i = 0; i < g.iMdim; ++i) p *= gAxes[i].pdL[a[i]];
        out[n] = static_cast<float>(p);
    }
    return g.nodes;
}

// Converts the weights so that the Gaussian map passes through the values they held before at its
// knots. The basis is a product over the axes, so applying the inverse of each axis's small knot
// matrix in turn equals inverting the large matrix over all nodes.
int psom_orthogonalize_gaussians(unitptr u) {
    if (setCurrPsom_test(u) != 0) return -1;
    const double s2 = g.V->fSigma2;
    if (!(s2 > 0)) {
        report("psom_orthogonalize_gaussians(%s): Gaussian width %g is not positive\n", u->name,
               s2);
        return -1;
    }
    const int X = g.iXdim;
    std::vector<float> old(static_cast<size_t>(g.nodes) * X);
    // Axis 0 varies fastest in the node number. With 3 and 4 knots the strides are 1 and 3, so
    // node 7 has index (7 / 3) % 4 = 2 on axis 1 and its base node is 1.
    int stride = 1;
    for (int i = 0; i < g.iMdim; ++i) {
        const int n = g.V->aiKnotMax[i];
        std::vector<float> G(static_cast<size_t>(n) * n), Ginv(G.size());
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) {
                double ta = g.pafKnotVal != nullptr ? g.pafKnotVal[i][a] : gAxes[i].pdVal[a];
                double tb = g.pafKnotVal != nullptr ? g.pafKnotVal[i][b] : gAxes[i].pdVal[b];
                G[a * n + b] = static_cast<float>(std::exp(-(ta - tb) * (ta - tb) / (2 * s2)));
            }
        if (invert_matrix0(n, G.data(), Ginv.data()) == 0) {
            report(
                "psom_orthogonalize_gaussians(%s): the Gaussians of axis %d are not "
                "independent (width %g); weights left as stored\n",
                u->name, i, std::sqrt(s2));
            return -1;
        }
        // The sums need the weights as they were before this axis, while the loop overwrites them,
        // so a fresh copy is taken for each axis.
        std::copy(g.weights, g.weights + old.size(), old.begin());
        for (int node = 0; node < g.nodes; ++node) {
            int a = (node / stride) % n;
            int base = node - a * stride;
            float *w = weights_of(node);
            for (int k = 0; k < X; ++k) {
                double sum = 0;
                for (int b = 0; b < n; ++b)
                    sum += Ginv[a * n + b] * old[static_cast<size_t>(base + b * stride) * X + k];
                w[k] = static_cast<float>(sum);
            }
        }
        stride *= n;
    }
    return 0;
}

// Changes the caller's table in place. A size of 0 or less makes this axis and all later ones
// follow the axis before, after that one was clipped: sizes 4, 0, 7 with 5, 3 and 5 knots become
// 4, 3, 3. If no axis ends up smaller than its knot count, windows are switched off.
void psomSetHypo(unitptr u, int *sizes) {
    if (setCurrPsom_test(u) != 0) return;
    PsomV_t *V = g.V;
    bool windows = false;
    if (sizes != nullptr) {
        bool carry = false;
        for (int i = 0; i < g.iMdim; ++i) {
            if (sizes[i] <= 0) carry = true;
            if (carry) sizes[i] = i == 0 ? 63 : sizes[i - 1];
            if (sizes[i] > V->aiKnotMax[i]) sizes[i] = V->aiKnotMax[i];
            if (sizes[i] < V->aiKnotMax[i]) windows = true;
        }
    }
    free(V->aulOnSet);
    free(V->aulOnSetSave);
    V->aulOnSet = V->aulOnSetSave = nullptr;
    free(V->aiHypo);
    V->aiHypo = nullptr;
    if (!windows) return;
    /* The map keeps its own copy: the caller's table may serve other maps. */
    V->aiHypo = static_cast<int *>(malloc(sizeof(int) * g.iMdim));
    memcpy(V->aiHypo, sizes, sizeof(int) * g.iMdim);
    // The masks start at 0, which the basis computations read as all knots, until
    // psomGetOnSetByBestMatch places the windows.
    V->aulOnSet = static_cast<uint64_t *>(calloc(static_cast<size_t>(g.iMdim), sizeof(uint64_t)));
    V->aulOnSetSave =
        static_cast<uint64_t *>(calloc(static_cast<size_t>(g.iMdim), sizeof(uint64_t)));
}

// Places each axis's window around the given node. It must run while g.afBa still holds the values
// of the search, since it compares neighbours there and clears the array at the end.
void psomGetOnSetByBestMatch(int node) {
    PsomV_t *V = g.V;
    if (V == nullptr || V->aiHypo == nullptr || !valid_node(node, "psomGetOnSetByBestMatch"))
        return;
    const int *a = aiKnotCnt_by_a(node);
    int stride = 1;
    for (int i = 0; i < g.iMdim; ++i) {
        const int n = V->aiKnotMax[i], u = V->aiHypo[i];
        // An odd window is centred on the node: size 3 at knot 4 starts at 3. An even one has its
        // extra knot below, and moves up by one if the upper neighbour has the smaller g.afBa. In
        // that branch the window is at least 2 wide and inside the axis, so both neighbours exist.
        int offset = a[i] - u / 2;
        if (offset < 0)
            offset = 0;
        else if (offset + u > n)
            offset = n - u;
        else if (offset + u < n && u % 2 == 0 && g.afBa[node + stride] < g.afBa[node - stride])
            offset += 1;
        V->aulOnSet[i] = all_knots(u) << offset;
        // A newly placed window gets its full allowance of shifts again.
        V->aiShiftCnt[i] = 0;
        if (FILE *tr = trace())
            fprintf(tr, "## psomGetOnSetByBestMatch[%d] use=%d/%d '%s' pl=0x%lx  <<%d\n", i, u, n,
                    mask_text(V->aulOnSet[i], n).c_str(),
                    static_cast<unsigned long>(V->aulOnSet[i]), offset);
        stride *= n;
    }
    for (int n = 0; n < g.nodes; ++n) g.afBa[n] = 0;
}

// Returns 0 if the window suits the coordinate, 1 if it should move down and 2 if it should move
// up. Adding 0x100 means that it cannot move, because it is at the border, covers all knots or has
// bad arguments.
int axisCheckSetCentered(PsomAxis_t *ax, int first, int width) {
    if (ax == nullptr) return 0x100;
    if (width >= 0 && (first < 0 || first + (width > 0 ? width : 1) > ax->n)) {
        report("axisCheckSetCentered(%s): window %d+%d outside %d knots\n", ax->name, first, width,
               ax->n);
        return 0x100;
    }
    if (width < 0) {
        report("axisCheckSetCentered(%s): negative window width %d\n", ax->name, width);
        return 0x100;
    }
    const double s = ax->pfS != nullptr ? *ax->pfS : ax->dS;
    const double *t = ax->pdVal;
    const int n = ax->n;
    if (width == n) return s < t[0] ? 0x101 : s > t[n - 1] ? 0x102 : 0;
    if (width <= 1) return s != t[first] ? 0x100 : 0;
    int r;
    if (width == 2) {
        r = s < t[first] ? 1 : s > t[first + 1] ? 2 : 0;
    } else if (width == 3) {
        r = s < t[first] ? 1 : s > t[first + 2] ? 2 : 0;
        if (r == 0) {
            int b = giPsomHypoAxisCenteredBehave;
            if (b == 1 && s < t[first + 1]) r = 1;
            if (b == 2 && s > t[first + 1]) r = 2;
        }
    } else {
        // Peels one knot off each end until two or three are left, so a window is judged by its
        // middle: five knots from 1 are judged by knots 2 to 4.
        r = axisCheckSetCentered(ax, first + 1, width - 2);
        if (r & 0x100) return r;
    }
    if ((r == 1 && first <= 0) || (r == 2 && first + width >= n)) r += 0x100;
    return r;
}

// Moves each window by at most one knot per call. Only the map's mask changes here; the basis
// follows when the axis is next computed with it. The low byte of the result counts the shifted
// axes, and an axis that cannot move adds 0x100.
int axisShiftAllSetsCentered(void) {
    if (!have_map("axisShiftAllSetsCentered")) return 0;
    PsomV_t *V = g.V;
    int sum = 0, dir = 0;
    for (int i = 0; i < g.iMdim; ++i) {
        PsomAxis_t *ax = &gAxes[i];
        int r = axisCheckSetCentered(ax, ax->first, ax->end - ax->first);
        if (r == 0) continue;
        const char *what;
        if (giPsomHypoAxisCenteredBehave == 0) {
            sum += 0x100;
            what = "shifting-OFF";
        } else if ((r & 0x100) || V->aulOnSet == nullptr) {
            sum += 0x100;
            what = "CAN't-shift";
        } else if (V->aiShiftCnt[i] >= V->maxShift) {
            sum |= 0x20000;
            what = "no-more-shift";
        } else {
            sum += 0x10001;
            ++V->aiShiftCnt[i];
            if (r & 2) {
                V->aulOnSet[i] <<= 1;
                dir = 1;
            } else {
                V->aulOnSet[i] >>= 1;
                dir = -1;
            }
            what = "shifting";
        }
        FILE *tr = trace();
        int exceed = axisPercentSetExceed(ax);
        // Stays quiet about a window that cannot move while the coordinate is less than 3 percent
        // outside it.
        if (tr != nullptr && !(exceed > -3 && exceed < 3 && (r & 0x100)))
            trace_shift(tr, i, what, dir, r, sum, exceed);
    }
    return sum;
}

// Signed excess in percent of the window's span: for a window from -1 to 1, coordinate 1.5 gives
// 25 and -1.5 gives -25.
int axisPercentSetExceed(PsomAxis_t *ax) {
    if (ax == nullptr || ax->n < 1) return 0;
    const double s = ax->pfS != nullptr ? *ax->pfS : ax->dS;
    const double lo = ax->pdVal[ax->first], hi = ax->pdVal[ax->end > 0 ? ax->end - 1 : 0];
    if (hi == lo) return 0;
    double e = s < lo ? 100 * (s - lo) / (hi - lo) : s > hi ? 100 * (s - hi) / (hi - lo) : 0;
    return to_int(e);
}

// Finds the first index of a window around s in ascending values. For values 0 to 4, s = 2.6 and
// width 3, mode 0 takes the nearer knot 3 and starts at 2, while a negative mode takes the lower
// knot 2 and starts at 1.
int iArrOffsetFd(const double *values, double s, int n, int width, int mode) {
    if (values == nullptr || n <= 1 || width >= n) return 0;
    int lo = 0, hi = n - 1;
    // Stops one short of the end so that lo + 1 is still a valid index.
    if (s >= values[n - 1])
        lo = n - 2;
    else
        while (hi - lo > 1) {
            int mid = (lo + hi) / 2;
            if (s < values[mid])
                hi = mid;
            else
                lo = mid;
        }
    hi = lo + 1;
    int at;
    if (mode == 0 || width <= 1)
        at = s < 0.5 * (values[lo] + values[hi]) ? lo : hi;
    else
        at = mode < 0 ? lo : hi;
    int start = at - width / 2;
    if (start < 0) start = 0;
    if (start > n - width) start = n - width;
    return start;
}

// The limits are computed once from the present knots and do not follow later knot changes. As a
// fraction, 1.5 on knots from 0 to 4 gives -1 to 5; as an absolute value it gives -1.5 to 1.5. A
// value of 0 or less removes the limits, which null arrays stand for.
static void set_limits(float v, bool fraction) {
    PsomV_t *V = g.V;
    if (V == nullptr) return;
    V->fLimit = v < 0 ? 0 : v;
    free(V->afSlimLo);
    free(V->afSlimHi);
    V->afSlimLo = V->afSlimHi = nullptr;
    if (V->fLimit == 0) return;
    V->afSlimLo = static_cast<float *>(malloc(sizeof(float) * g.iMdim));
    V->afSlimHi = static_cast<float *>(malloc(sizeof(float) * g.iMdim));
    for (int i = 0; i < g.iMdim; ++i) {
        const double *t = gAxes[i].pdVal;
        int n = gAxes[i].n;
        double c = fraction ? (t[0] + t[n - 1]) / 2 : 0;
        double h = fraction ? std::fabs(t[n - 1] - t[0]) / 2 : 1;
        V->afSlimLo[i] = static_cast<float>(c - V->fLimit * h);
        V->afSlimHi[i] = static_cast<float>(c + V->fLimit * h);
    }
}

void psomSetSlimitsAbs(float v) { set_limits(v, false); }
void psomSetSlimitsByFraction(float f) { set_limits(f, true); }

// The text lives in one static buffer that the next call overwrites, so copy it if it must last.
char *onSet2str(PsomAxis_t *axis, uint64_t mask) {
    static char text[PSOM_MAX_KNOTS + 2];
    text[0] = '\0';
    if (axis == nullptr) return text;
    std::string t = mask_text(mask, axis->n);
    snprintf(text, sizeof text, "%s", t.c_str());
    return text;
}

} // extern "C"
