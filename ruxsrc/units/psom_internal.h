/* The current map of the self-organising map units: the module state every
 * map operation works on, and the helpers the map modules share.
 *
 * A map keeps its arrays in its vqueue; setCurrPsom loads their addresses
 * here. Map operations therefore belong to one thread at a time. */
#ifndef RUX_PSOM_INTERNAL_H
#define RUX_PSOM_INTERNAL_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "rux_units.h"

namespace rux::psom {

struct Current;
extern PsomAxis_t *gAxes; /* the current axis array */

/* Fields of the map unit. */
enum { kInX = 0, kInS = 1, kInZ = 2, kInEps = 3, kInPar = 4 };
enum { kOutX = 0, kOutS = 1, kOutW = 2, kOutStat = 3, kOutScale = 4 };

/* The map that map operations work on, loaded by setCurrPsom. */
struct Current {
    unitptr unit = nullptr;   /* the current map unit                  */
    int iXdim = 0, iMdim = 0; /* its dimensions                        */
    int iMdim2 = 0;           /* iMdim squared                         */
    int iMode = 2;            /* copy of the unit's adapt mode         */
    int *piMode = nullptr;    /* the unit's adapt-mode block           */
    FILE **pfpTrace = nullptr;
    PsomV_t *V = nullptr;
    float *afBa = nullptr;    /* per node its distance or basis value  */
    float *afDDBA = nullptr;  /* second derivatives of one node basis  */
    float *afDy = nullptr;    /* d out0_k / d s_j, [j * iXdim + k]      */
    float *afDelta = nullptr; /* output error per component            */
    float *afZ = nullptr;     /* effective component weights           */
    float *afDBa = nullptr;   /* first derivatives of one node basis   */
    float *afSbest = nullptr; /* coordinates of the last accepted step */
    float *afD2y = nullptr;   /* d2 out0_k / ds_j ds_l, [(j * iMdim +   */
                              /* l) * iXdim + k], l <= j                */
    int *aiKnotCnt = nullptr; /* knot indices of a node                */
    int nodes = 0;            /* iKnotTotNum                           */
    float **pafKnotVal = nullptr;
    float *weights = nullptr; /* out 2: the node weights               */
};

extern Current g;

/* A float or double as an int by truncation; NaN gives 0 and values beyond
 * the int range saturate, so pin values of any kind convert safely. */
inline int to_int(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

/* Pin values of the current map. */
inline float *pin_of(field *f, int j) { return static_cast<float *>(f->p[j]->adr); }
inline float &in(int k, int j) { return *pin_of(g.unit->inp[k], j); }
inline float &out(int k, int j) { return *pin_of(g.unit->out[k], j); }
inline float *weights_of(int node) { return g.weights + static_cast<size_t>(node) * g.iXdim; }

/* All pins of a scalar field into an array, and back. */
inline void pins_to(field *f, float *v) {
    for (int j = 0; j < f->np; ++j) v[j] = *pin_of(f, j);
}
inline void to_pins(const float *v, field *f) {
    for (int j = 0; j < f->np; ++j) *pin_of(f, j) = v[j];
}

/* The current map's trace file, or NULL. */
inline FILE *trace() { return g.pfpTrace != nullptr ? *g.pfpTrace : nullptr; }

/* The product basis of the node with knot indices a and, when asked, its
 * first and second derivatives (the second written to both triangles);
 * 0 when a knot of the node is not active, else iMdim. */
inline int node_basis(const int *a, float *ba, float *dBa, float *d2Ba) {
    const int M = g.iMdim;
    double L[PSOM_MAX_MDIM], D[PSOM_MAX_MDIM], D2[PSOM_MAX_MDIM];
    double prod = 1;
    for (int i = 0; i < M; ++i) {
        const PsomAxis_t &ax = gAxes[i];
        if (!((ax.onSet >> a[i]) & 1u)) return 0;
        L[i] = ax.pdL[a[i]];
        D[i] = ax.pdDL[a[i]];
        D2[i] = ax.pdD2L[a[i]];
        prod *= L[i];
    }
    *ba = static_cast<float>(prod);
    if (dBa == nullptr && d2Ba == nullptr) return M;
    if (M == 2) { /* the common case, written out: the same products */
        if (dBa != nullptr) {
            dBa[0] = static_cast<float>(D[0] * L[1]);
            dBa[1] = static_cast<float>(D[1] * L[0]);
        }
        if (d2Ba != nullptr) {
            d2Ba[0] = static_cast<float>(D2[0] * L[1]);
            d2Ba[1] = d2Ba[2] = static_cast<float>(D[1] * D[0]);
            d2Ba[3] = static_cast<float>(D2[1] * L[0]);
        }
        return M;
    }
    /* Products of the values of all axes but one or two, without dividing
     * by values that may be 0. */
    for (int i = 0; i < M; ++i) {
        double others = 1;
        for (int l = 0; l < M; ++l)
            if (l != i) others *= L[l];
        if (dBa != nullptr) dBa[i] = static_cast<float>(D[i] * others);
        if (d2Ba == nullptr) continue;
        d2Ba[i * M + i] = static_cast<float>(D2[i] * others);
        for (int k = 0; k < i; ++k) {
            double p = D[i] * D[k];
            for (int l = 0; l < M; ++l)
                if (l != i && l != k) p *= L[l];
            d2Ba[k * M + i] = d2Ba[i * M + k] = static_cast<float>(p);
        }
    }
    return M;
}

/* A report through the diagnostics channel (standard error by default)
 * that counts neither as an error nor as a warning: map operations answer
 * bad input and numerical trouble with their results, and a counted error
 * would end the run at the next exec of any unit. */
template <typename... A>
void report(const char *format, A... args) {
    rux_message(-1, format, args...);
}

/* Checks of public calls on the current map, reported for the routine:
 * a map is current; a node index is one of its nodes; a knot-index
 * vector names a node of it. */
bool have_map(const char *routine);
bool valid_node(int node, const char *routine);
bool valid_knots(const int *a, const char *routine);

/* Ends the process when the user asked map errors to do so. */
void exit_if_asked(int status);

/* Text of a 64-bit mask as n binary digits, most significant first. */
std::string mask_text(uint64_t mask, int n);

/* Window mask of an axis: the table entry with windows, else the axis's. */
uint64_t window_mask(int axis);

/* The basis values of every node at the current coordinates into afBa
 * (flags as iPsomAxisComp); the count of values that are not numbers. */
int basis_of_all_nodes(int flags);

/* Full distance sqrt(sum (p_k (x_k - out0_k))^2) over all components. */
float full_distance();

/* Interpreting control strings and the option summary it prints. */
const char *option_summary();

/* Closes a trace file that a control string opened. */
void forget_trace(FILE *fp);

/* The version text of a description block header. */
const char *version_text();

} // namespace rux::psom

#endif
