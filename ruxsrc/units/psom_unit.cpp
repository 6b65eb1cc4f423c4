/* The map unit psom2: construction, the current map, the learning rules of
 * adapt, ctrl, saving, loading and removal, and the component definitions.
 *
 * The map's arrays are vqueue blocks, stored at creation in a fixed order
 * and loaded into the current-map state by setCurrPsom; the last block
 * holds the address of the node weights (the data of out 2) with the
 * ownership count -(nodes * iXdim), which makes it the named vector
 * "weights:" of the unit's data section. */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "psom_internal.h"

extern "C" {
// Read by exit_if_asked: when it is nonzero, a failed construction ends the process instead of
// returning NULL to the caller.
int PSOM_EXIT_ON_ERROR = 0;
// Half-open range of components, giFirstXdim up to but not including giEndXdim. boundXdim and
// unboundXdim set it, and switching to another map zeroes the end, so the range must be set again
// after a switch.
int giFirstXdim = 0;
int giEndXdim = 0;
}

namespace rux::psom {

// State of the current map. Its pointers lead into the vqueue blocks and the record of g.unit, so
// they are valid only while that unit exists; remove_psom2 resets the whole structure for that
// reason.
Current g;

void exit_if_asked(int status) {
    if (PSOM_EXIT_ON_ERROR) exit(status);
}

// The highest bit comes first: mask 5 with n = 4 gives "0101".
std::string mask_text(uint64_t mask, int n) {
    std::string t;
    for (int i = n - 1; i >= 0; --i) t += (mask >> i) & 1u ? '1' : '0';
    return t;
}

bool have_map(const char *routine) {
    if (g.unit != nullptr) return true;
    report("%s(): no current map\n", routine);
    return false;
}

// The current-map test comes first because g.nodes means something only when a map is set.
bool valid_node(int node, const char *routine) {
    if (!have_map(routine)) return false;
    if (node >= 0 && node < g.nodes) return true;
    report("%s(): node %d is not one of the %d nodes\n", routine, node, g.nodes);
    return false;
}

// A NULL array skips the loop and gives false without a report. Each knot must lie in 0 ..
// aiKnotMax[i] - 1 of its own axis.
bool valid_knots(const int *a, const char *routine) {
    if (!have_map(routine)) return false;
    for (int i = 0; a != nullptr && i < g.iMdim; ++i)
        if (a[i] < 0 || a[i] >= g.V->aiKnotMax[i]) {
            report("%s(): knot %d is not on axis %d\n", routine, a[i], i);
            return false;
        }
    return a != nullptr;
}

// The weight of in(kInZ) is applied before squaring, so a component with weight 2 counts four
// times in the sum and one with weight 0 not at all.
float full_distance() {
    double sum = 0;
    for (int k = 0; k < g.iXdim; ++k) {
        double e = in(kInZ, k) * (in(kInX, k) - out(kOutX, k));
        sum += e * e;
    }
    return static_cast<float>(std::sqrt(sum));
}

} // namespace rux::psom

using namespace rux::psom;

namespace {

bool gNoteMode2Given = false; /* the mode-2 note is given once a process */

/* Reports a construction error; the process ends when the user asked. */
unitptr construction_failed() {
    exit_if_asked(3);
    return nullptr;
}

/* Fields of a new map: five inputs, five outputs, out 2 packed. */
unitptr make_map_unit(int iXdim, int iMdim, int nodes, unitptr host) {
    // The product nodes * iXdim fits an int because psom2 refuses larger maps before it calls
    // this.
    return primitive_unit(5, iXdim, iMdim, iXdim, 2, 5, 5, iXdim, iMdim, -(nodes * iXdim), 5, iXdim,
                          host);
}

/* The record and the tables of a new map. */
PsomV_t *new_record(unitptr u, int iXdim, int iMdim, int nodes, int *knots) {
    // The record borrows the name and the knot counts: knots is the vqueue block written by psom2,
    // so remove_psom2 must not free it with the other tables.
    auto *V = static_cast<PsomV_t *>(calloc(1, sizeof(PsomV_t)));
    V->name = u->name;
    V->iXdim = iXdim;
    V->iMdim = iMdim;
    V->iKnotTotNum = nodes;
    V->aiKnotMax = knots;
    V->ppfWeight = static_cast<float **>(calloc(static_cast<size_t>(nodes), sizeof(float *)));
    V->pdSaved =
        static_cast<double *>(calloc(static_cast<size_t>(iMdim + 1) * iMdim, sizeof(double)));
    // One block serves two uses: the first 2 * iMdim doubles are work space and the iMdim x iMdim
    // matrix of the decomposition follows. With iMdim = 3 there are 15 doubles and the matrix
    // starts at index 6.
    V->pdWork =
        static_cast<double *>(calloc(static_cast<size_t>(iMdim + 2) * iMdim, sizeof(double)));
    V->svd = newDsvdVarsStruct(V->pdWork + 2 * iMdim, iMdim, iMdim);
    // This value stays in force when a decomposition is asked for with a negative threshold other
    // than -2: singular values below a millionth of the largest are then set to zero.
    V->svd->threshold = 1e-6;
    V->maxShift = 2;
    V->aiShiftCnt = static_cast<int *>(calloc(static_cast<size_t>(iMdim), sizeof(int)));
    V->aiShiftCntSave = static_cast<int *>(calloc(static_cast<size_t>(iMdim), sizeof(int)));
    V->metricMode = 1;
    // The zero bytes are no valid letters yet; psomUpdateStrByIn turns them into 'i' or 'o'. The
    // extra byte ends the text for printing.
    V->tPinDef = static_cast<char *>(calloc(static_cast<size_t>(iXdim) + 1, 1));
    return V;
}

/* Stores the input vector as the weights of one node (storing mode). */
void store_node(unitptr u) {
    PsomV_t *V = g.V;
    // In storing mode iMode counts from 1 - nodes up to 0. With 9 nodes it starts at -8, which
    // gives node 0, and at 0 it gives node 8, the last one.
    int node = g.nodes + g.iMode - 1;
    if (node >= 0 && node < g.nodes)
        for (int k = 0; k < g.iXdim; ++k) weights_of(node)[k] = in(kInX, k);
    if (g.iMode == 0 && V->fSigma2 != 0) psom_orthogonalize_gaussians(u);
    // After the last node the mode jumps from 0 to 3, so the next adapt step learns by the basis
    // rule with an exec of its own. The value is written through piMode too, since setCurrPsom
    // reads it back from there.
    g.iMode = g.iMode == 0 ? 3 : g.iMode + 1;
    *g.piMode = g.iMode;
}

/* Learning by the basis rule (modes 2 and 3): the error of w(s*) spread
 * over the nodes by their basis values. */
void adapt_by_basis() {
    float b = 1.0f;
    for (int n = 0; n < g.nodes; ++n) b = std::fmin(b, g.afBa[n]);
    // Strongly negative basis values damp the step. A minimum of -0.5 gives a tenth of the step
    // size, -1.5 a hundredth, and anything below -2 stops the change of the weights altogether.
    float factor = b >= -0.3f ? 1.0f : b >= -1.0f ? 0.1f : b >= -2.0f ? 0.01f : 0.0f;
    FILE *tr = trace();
    if (factor < 1 && tr != nullptr) {
        fprintf(tr, "#Reduced-Adapt Eps2 * %g since min{Bas[]}=%g\n", factor, b);
        psomPrintBa(2);
    }
    float eps = factor * in(kInEps, 1);
    std::string delta_trace;
    for (int k = 0; k < g.iXdim; ++k) {
        // Only components with a capital letter, 'O' or 'I', learn here. The others get a zero
        // error and their weights stay as they are.
        char c = g.V->tPinDef[k];
        g.afDelta[k] = c == 'O' || c == 'I' ? eps * (in(kInX, k) - out(kOutX, k)) : 0.0f;
    }
    if (tr != nullptr) {
        fprintf(tr, "#Adapt(m=%d,e2=%g) ", g.iMode, eps);
        for (int k = 0; k < g.iXdim; ++k) fprintf(tr, "%g ", g.afDelta[k]);
        fprintf(tr, "\n");
    }
    for (int n = 0; n < g.nodes; ++n) {
        float *w = weights_of(n);
        // Uses the basis values and out(kOutX) as they stand, so both must belong to the same map
        // position: mode 3 runs exec just before, while mode 2 relies on what is already there.
        for (int k = 0; k < g.iXdim; ++k) w[k] += g.afBa[n] * g.afDelta[k];
    }
}

/* Every weight pulled towards the input by its node's basis value (modes 4
 * and 5): the online rule of the classical map. */
void adapt_by_pull() {
    // Unlike the basis rule this one looks at neither the pin letters nor the component weights:
    // each component of each node takes part.
    float eps = in(kInEps, 1);
    FILE *tr = trace();
    if (tr != nullptr) {
        fprintf(tr, "#Adapt(m=%d,e2=%g) ", g.iMode, eps);
        psomPrintBa(2);
    }
    static std::vector<float> x; /* kept: a learning step allocates nothing */
    x.resize(g.iXdim);
    pins_to(g.unit->inp[kInX], x.data());
    for (int n = 0; n < g.nodes; ++n) {
        float *w = weights_of(n);
        // The weight moves by the fraction h of its distance to the input. With h = 0.25, a weight
        // of 2 and an input of 4 the new weight is 2.5; a negative basis value pushes it away from
        // the input.
        float h = g.afBa[n] * eps;
        if (tr == nullptr) {
            for (int k = 0; k < g.iXdim; ++k) w[k] += (x[k] - w[k]) * h;
            continue;
        }
        // The same update as in the loop above, with each weight's old and new value written to
        // the trace.
        for (int k = 0; k < g.iXdim; ++k) {
            float pull = x[k] - w[k];
            float old = w[k];
            w[k] += pull * h;
            fprintf(tr, "[%d,%d] Ba=%f  pull-DX=%f Weight= %g --> %g\n", n, k, g.afBa[n], pull, old,
                    w[k]);
        }
    }
}

} // namespace

extern "C" {

// Checks the arguments, makes the unit, stores its vqueue blocks, makes it current and then fills
// in axes and defaults. Bad dimensions return NULL at once; the later failures go through
// construction_failed, which may end the process.
unitptr psom2(int iXdim, int iMdim, const int *aiKnotMax, float **pafKnotVal, int *hypo,
              const char *ctrl, unitptr host) {
    if (iXdim < 1) {
        error_msg(39, "psom2", iXdim, nullptr);
        return nullptr;
    }
    if (iMdim < 1 || iMdim > PSOM_MAX_MDIM) {
        error_msg(1, "psom2", iMdim, "map dimension %d outside 1 .. 11");
        return nullptr;
    }
    if (aiKnotMax == nullptr) {
        error_msg(1, "psom2", 3, "no knot counts (argument %d)");
        return construction_failed();
    }
    int64_t nodes = 1;
    for (int i = 0; i < iMdim; ++i) {
        if (aiKnotMax[i] < 1) {
            error_msg(39, "psom2", i, "aiKnotMax[%d]<1");
            return construction_failed();
        }
        if (aiKnotMax[i] > PSOM_MAX_KNOTS) {
            error_msg(1, "psom2", i, "aiKnotMax[%d] above 63 knots (the active-knot mask)");
            return construction_failed();
        }
        nodes *= aiKnotMax[i];
        // The product is held just above the limit at every step, since it could otherwise
        // overflow even 64 bits: 11 axes of 63 knots would give about 6.2e19 nodes.
        if (nodes > PSOM_MAX_WEIGHTS) nodes = PSOM_MAX_WEIGHTS + 1; /* refused below */
    }
    if (nodes * iXdim > PSOM_MAX_WEIGHTS) {
        error_msg(1, "psom2", static_cast<int>(std::min<int64_t>(nodes, INT32_MAX)),
                  "%d nodes: more than 16777216 weights");
        return construction_failed();
    }
    const int N = static_cast<int>(nodes);
    unitptr u = make_map_unit(iXdim, iMdim, N, host);
    if (u == nullptr) {
        error_msg(39, "psom2", 0, "prim-unit()==NULL");
        return construction_failed();
    }
    /* The blocks, read back from the head in the reverse order. */
    FILE *no_trace = nullptr;
    const size_t f = sizeof(float);
    // The order and sizes of these blocks are a contract with setCurrPsom, which walks them by
    // position without any check. A block added, dropped or moved here must be changed there as
    // well.
    v_put(u, sizeof(FILE *), &no_trace);
    v_put(u, static_cast<int>(N * f), nullptr);                         /* afBa    */
    v_put(u, static_cast<int>(iMdim * iMdim * f), nullptr);             /* afDDBA  */
    v_put(u, static_cast<int>((iMdim + 1) * (iXdim + 1) * f), nullptr); /* afDy    */
    v_put(u, static_cast<int>(iXdim * f), nullptr);                     /* afDelta */
    v_put(u, static_cast<int>((iXdim + 1) * f), nullptr);               /* afZ     */
    v_put(u, static_cast<int>(iMdim * f), nullptr);                     /* afDBa   */
    v_put(u, static_cast<int>(iMdim * f), nullptr);                     /* afDf    */
    v_put(u, static_cast<int>(iMdim * iMdim * iXdim * f), nullptr);     /* afD2y   */
    v_put(u, static_cast<int>(iMdim * sizeof(int)), nullptr);           /* aiKnotCnt */
    v_put(u, sizeof(int), &N);                                          /* nodes   */
    // From here on the counts are used through the address v_put returned, not through the
    // caller's array. The record needs that address, so it is made only after this block.
    int *knots = static_cast<int *>(v_put(u, static_cast<int>(iMdim * sizeof(int)), aiKnotMax));
    // Only the address of the knot table goes into the queue, not the values it leads to.
    v_put(u, sizeof(float **), &pafKnotVal);
    PsomV_t *V = new_record(u, iXdim, iMdim, N, knots);
    v_put(u, sizeof(PsomV_t *), &V);
    int mode = 2;
    v_put(u, sizeof(int), &mode);
    // The weights entry must be stored last: it has to be the head of the queue, where own is set
    // below and where save and load put the cursor.
    void *weights = u->out[kOutW]->p[0]->adr;
    v_put(u, sizeof(void *), &weights);
    u->vq->own = -(N * iXdim);

    name_unit(u, "psom2");
    u->exec = exec_psom2;
    u->ctrl = ctrl_psom2;
    u->adapt = adapt_psom2;
    u->remove = remove_psom2;
    u->load = load_psom2;
    u->save = save_psom2;

    g.unit = nullptr; /* a unit at a reused address is a new map */
    setCurrPsom(u);
    // weights_of works on the current map, so this loop must come after setCurrPsom.
    for (int n = 0; n < N; ++n) V->ppfWeight[n] = weights_of(n);
    V->afDelta = g.afDelta;
    V->axes = asPsomAxisArrayNew(iMdim, knots, pafKnotVal);
    if (V->axes == nullptr) {
        remove_unit(u);
        return construction_failed();
    }
    // setCurrPsom ran while the record still had no axes and left gAxes at NULL, so it is set
    // again here.
    gAxes = V->axes;
    for (int i = 0; i < iMdim; ++i) {
        V->axes[i].name = u->name;
        // Each axis gets the address of its own coordinate's pin in out kOutS and so shares that
        // value with the unit.
        V->axes[i].pfS = pin_of(u->out[kOutS], i);
    }
    if (hypo != nullptr) psomSetHypo(u, hypo);

    psomUpdateStrByIn(); /* all component weights are still 0: every letter "o" */
    in(kInEps, 0) = in(kInEps, 1) = 1.0f;
    in(kInPar, 4) = 0.2f;
    in(kInPar, 1) = 1e-5f;
    in(kInPar, 2) = 50;
    // Set only after psomUpdateStrByIn has run; the other way round every letter would have become
    // 'i' instead of 'o'.
    for (int k = 0; k < iXdim; ++k) in(kInZ, k) = 1.0f;
    out(kOutStat, 4) = -1.0f;
    ctrl_unit(I_RND, u);
    // The control text is applied last, so the defaults above cannot overwrite what it sets.
    if (ctrl != nullptr) tCtrlPsom2(u, ctrl);
    return u;
}

// Accepts only a psom2 unit or NULL, which leaves the current map alone. It does not test the
// type, since it reads the queue by position; for a unit of unknown kind use setCurrPsom_test.
void setCurrPsom(unitptr u) {
    if (u == nullptr) return;
    if (u == g.unit) {
        // For the map that is already current only the mode is read again from its block; all
        // pointers stay, and so does the component range.
        g.iMode = *g.piMode;
        return;
    }
    vqueue *q = u->vq;
    auto next = [&q]() {
        void *d = q->data;
        q = q->next;
        return d;
    };
    // Some blocks hold an address and are read through once more, while others are the data
    // themselves. piMode stays a pointer to its block, so that a mode change can be written back
    // to the unit.
    g.weights = *static_cast<float **>(next());
    g.piMode = static_cast<int *>(next());
    g.V = *static_cast<PsomV_t **>(next());
    g.pafKnotVal = *static_cast<float ***>(next());
    next(); /* the knot counts: the record holds them */
    g.nodes = *static_cast<int *>(next());
    g.aiKnotCnt = static_cast<int *>(next());
    g.afD2y = static_cast<float *>(next());
    // This is the block labelled afDf in psom2, with room for iMdim floats.
    g.afSbest = static_cast<float *>(next());
    g.afDBa = static_cast<float *>(next());
    g.afZ = static_cast<float *>(next());
    g.afDelta = static_cast<float *>(next());
    g.afDy = static_cast<float *>(next());
    g.afDDBA = static_cast<float *>(next());
    g.afBa = static_cast<float *>(next());
    g.pfpTrace = static_cast<FILE **>(next());
    g.iMode = *g.piMode;
    g.iXdim = u->inp[kInX]->np;
    g.iMdim = u->inp[kInS]->np;
    g.iMdim2 = g.iMdim * g.iMdim;
    g.unit = u;
    gAxes = g.V->axes;
    // The range belonged to the previous map, which may have had another number of components.
    giEndXdim = 0;
}

int setCurrPsom_test(unitptr u) {
    // A psom2 unit is recognised by its adapt function. The order of the tests matters, as
    // u->adapt may be read only once u is known to be a unit.
    int r = u == nullptr ? -2 : is_not_unit(u) || u->adapt != adapt_psom2 ? -1 : 0;
    if (r != 0) {
        rux_error("ERROR: setCurrPsom_test()=%d failed!\a\n", r);
        return r;
    }
    setCurrPsom(u);
    return 0;
}

int iXdimGetCurrPsom(void) { return g.iXdim; }
int iMdimGetCurrPsom(void) { return g.iMdim; }
int iKnotTotNumGetCurrPsom(void) { return g.nodes; }
int *aiKnotsGetCurrPsom(void) { return g.V != nullptr ? g.V->aiKnotMax : nullptr; }
float *afDeltaGetCurrPsom(void) { return g.afDelta; }
PsomV_t *psomGetV(void) { return g.V; }

// Splits a node number into one knot index per axis, with axis 0 running fastest. On a 3 x 4 map
// node 7 gives 7 % 3 = 1 and 7 / 3 = 2, hence (1, 2). The result lies in a block of the unit that
// the next call overwrites.
int *aiKnotCnt_by_a(int node) {
    if (!valid_node(node, "aiKnotCnt_by_a")) return nullptr;
    for (int i = 0; i < g.iMdim; ++i) {
        int n = g.V->aiKnotMax[i];
        g.aiKnotCnt[i] = node % n;
        node /= n;
    }
    return g.aiKnotCnt;
}

// Finds the smallest range that holds all nonzero component weights. Weights 0 1 0 1 0 give first
// 1 and end 4, with the zero in between included. If all are zero, first is iXdim and end is 0, so
// a loop over the range does nothing.
void boundXdim(void) {
    if (g.unit == nullptr) return;
    giFirstXdim = g.iXdim;
    giEndXdim = 0;
    for (int k = 0; k < g.iXdim; ++k)
        if (in(kInZ, k) != 0) {
            if (giFirstXdim == g.iXdim) giFirstXdim = k;
            giEndXdim = k + 1;
        }
}

void unboundXdim(void) {
    if (g.unit == nullptr) return;
    giFirstXdim = 0;
    giEndXdim = g.iXdim;
}

// The alphabet is read in pairs: a letter at an even place means 0, one at an odd place means 1,
// so by default '>' clears a component and '<' sets it. Components beyond the text become 0. The
// result is the index of the last unknown letter, with 0 also standing for none.
int psomConvStr2Z(unitptr u, const char *text, const char *alphabet) {
    if (setCurrPsom_test(u) != 0) return -1;
    if (alphabet == nullptr) alphabet = "01oiOI><";
    size_t len = text != nullptr ? strlen(text) : 0;
    int last_unknown = 0;
    for (int k = 0; k < g.iXdim; ++k) {
        in(kInZ, k) = 0;
        if (static_cast<size_t>(k) >= len) continue;
        const char *hit = strchr(alphabet, text[k]);
        if (hit == nullptr || text[k] == '\0') {
            last_unknown = k;
            continue;
        }
        in(kInZ, k) = (hit - alphabet) % 2 ? 1.0f : 0.0f;
    }
    boundXdim();
    return last_unknown;
}

// With a NULL buffer the text is allocated, the error text included, and the caller must free it.
// A buffer passed in needs iXdim + 1 bytes and also room for the error text.
char *psomConvZ2Str(unitptr u, char *buffer, const char *alphabet) {
    if (alphabet == nullptr) alphabet = "01";
    static const char kNoMap[] = "ERROR: There is no psom unit.\n";
    if (u == nullptr || is_not_unit(u) || u->adapt != adapt_psom2) {
        if (buffer == nullptr) return strdup(kNoMap);
        return strcpy(buffer, kNoMap);
    }
    setCurrPsom(u);
    if (buffer == nullptr) buffer = static_cast<char *>(malloc(static_cast<size_t>(g.iXdim) + 1));
    for (int k = 0; k < g.iXdim; ++k) buffer[k] = in(kInZ, k) != 0 ? alphabet[1] : alphabet[0];
    buffer[g.iXdim] = '\0';
    return buffer;
}

int psomSetInByStr(const char *text) {
    if (g.unit == nullptr || text == nullptr) return -1;
    const char *c = text;
    for (int k = 0; k < g.iXdim; ++k) {
        char l = *c;
        // The pointer stays on the terminator, so components beyond a short text are treated as
        // 'o'. With four components "1Ia" gives the letters "iIOo" and the weights 1 1 0 0.
        if (l != '\0') ++c;
        char def;
        float p;
        if (l == '1' || l == 'i') {
            def = 'i';
            p = 1;
        } else if (l == 'I') {
            def = 'I';
            p = 1;
        } else if (l == 'A' || l == 'O' || l == 'a') {
            def = 'O';
            p = 0;
        } else {
            def = 'o';
            p = 0;
        }
        g.V->tPinDef[k] = def;
        in(kInZ, k) = p;
    }
    if (FILE *tr = trace()) {
        fprintf(tr, "#psomSetInByStr(%s)-> ", text);
        for (int k = 0; k < g.iXdim; ++k) fprintf(tr, "%g", in(kInZ, k));
        fprintf(tr, ", tPinDef=%s\n", g.V->tPinDef);
    }
    return 0;
}

// Brings the letters in line with the component weights but keeps their case, because a capital
// marks a component that adapt_by_basis may change.
void psomUpdateStrByIn(void) {
    if (g.unit == nullptr) return;
    char *d = g.V->tPinDef;
    for (int k = 0; k < g.iXdim; ++k) {
        bool on = in(kInZ, k) != 0;
        switch (d[k]) {
            case 'I':
            case 'O':
                d[k] = on ? 'I' : 'O';
                break;
            case 'i':
            case 'o':
                d[k] = on ? 'i' : 'o';
                break;
            default:
                d[k] = on ? 'i' : 'o';
        }
    }
}

// Largest distance of a coordinate from the centre 0.5, scaled so that 1 is the border of the unit
// interval: s = (0.5, 1.2) gives 1.4.
float psomMapCoordExcursionMax(void) {
    if (!have_map("psomMapCoordExcursionMax")) return 0;
    float m = 0;
    for (int i = 0; i < g.iMdim; ++i) m = std::fmax(m, std::fabs(out(kOutS, i) - 0.5f));
    return 2 * m;
}

float psomMapCoordExcursionNorm(void) {
    if (!have_map("psomMapCoordExcursionNorm")) return 0;
    double sum = 0;
    for (int i = 0; i < g.iMdim; ++i) {
        double d = out(kOutS, i) - 0.5;
        sum += d * d;
    }
    return static_cast<float>(2 * std::sqrt(sum));
}

void setCurrentTracePsomFP(FILE *fp) {
    // The stream is kept in a block of the unit, so each map has its own trace setting, which
    // survives a change of the current map.
    if (g.pfpTrace != nullptr) *g.pfpTrace = fp;
}

FILE *getCurrentTracePsomFP(void) { return trace(); }

void setTracePsomFP(FILE *fp, unitptr u) {
    if (setCurrPsom_test(u) == 0) setCurrentTracePsomFP(fp);
}

// Like setTracePsomFP this leaves u as the current map.
FILE *getTracePsomFP(unitptr u) { return setCurrPsom_test(u) == 0 ? trace() : nullptr; }

int ctrl_psom2(int mode, unitptr u) {
    setCurrPsom(u);
    switch (mode) {
        case INIT:
            // Starts the storing mode, in which the next adapt calls fill the nodes one by one. A
            // map with a single node starts at 0, which is already its last storing step.
            g.iMode = *g.piMode = 1 - g.nodes;
            break;
        case I_USER:
            psomExecComplete();
            break;
        case I_ZERO:
        case I_RND:
            g.iMode = *g.piMode = 2;
            break;
    }
    return 0;
}

// The mode selects the rule: 0 and below store nodes, 2 and 3 learn by the basis rule, 4 and 5 by
// the pull rule, and the odd one of each pair runs exec first. Modes above 5 change no weights.
int adapt_psom2(unitptr u) {
    setCurrPsom(u);
    out(kOutStat, 4) = -1.0f; /* metric and knot volume are recomputed */
    if (g.iMode <= 0) {
        store_node(u);
        return 0;
    }
    // Mode 1 lasts for a single step: it takes the map position from the input, switches to mode 2
    // and goes on into the basis rule within the same call.
    if (g.iMode == 1) {
        for (int i = 0; i < g.iMdim; ++i) out(kOutS, i) = in(kInS, i);
        rux_fprintf(stderr, "REDO psomKnotWeightByY1(NULL) FIRST iMode set now to 2!\n");
        g.iMode = *g.piMode = 2;
    }
    if (g.iMode == 2 || g.iMode == 3) {
        if (g.iMode == 3) {
            exec_psom2(u);
            // Makes sure that g describes u again before the weights are changed, whichever map
            // exec left current.
            setCurrPsom(u);
        } else if (!gNoteMode2Given) {
            gNoteMode2Given = true;
            rux_fprintf(stderr, "#Note: psom2_adapt(mode=2) uses now Bas[] X(,0,) and Y(,0,)!\n");
        }
        adapt_by_basis();
    } else if (g.iMode == 4 || g.iMode == 5) {
        if (g.iMode == 5) {
            exec_psom2(u);
            setCurrPsom(u);
        }
        adapt_by_pull();
    }
    return 0;
}

int save_psom2(FILE *fp, unitptr u) {
    rux_printf("unit %s\n", u->name);
    ivwrite(fp, FFMT, u);
    // Puts the cursor on the head of the queue, the weights entry, so that fvput starts there;
    // load_psom2 does the same before fvget.
    u->vcur = u->vq;
    fvput(fp, FFMT, "weights:", u);
    return 0;
}

int load_psom2(FILE *fp, unitptr u) {
    if (ivread(fp, FFMT, u) < 0) return -1;
    u->vcur = u->vq;
    int r = fvget(fp, FFMT, u);
    setCurrPsom(u);
    out(kOutStat, 4) = -1.0f; /* new weights: recompute the metric */
    return r;
}

// The unit must be made current first, because the record is reached through g. Afterwards no map
// is current at all, so a caller that works on another map has to select it again.
int remove_psom2(unitptr u) {
    setCurrPsom(u);
    PsomV_t *V = g.V;
    psomAxisFreeArray(V->axes);
    free(V->ppfWeight);
    // Frees the row pointers and the factors but not the matrix itself, which lies inside pdWork
    // and goes with it below.
    freeDsvdVarsStruct(V->svd);
    free(V->pdSaved);
    free(V->pdWork);
    free(V->aiHypo);
    free(V->aulOnSet);
    free(V->aulOnSetSave);
    free(V->aiShiftCnt);
    free(V->aiShiftCntSave);
    free(V->afSlimLo);
    free(V->afSlimHi);
    free(V->tPinDef);
    psomFreeRank(V->rank);
    free(V);
    /* The weights stay with out 2, whose removal frees them after its
     * readers took their copies: the vqueue entry only names them. */
    u->vq->own = 0;
    forget_trace(trace());
    // Drops the pointers into the freed record. Without this a later unit at the same address
    // would pass for the current map, and setCurrPsom would keep the stale pointers.
    g = Current();
    gAxes = nullptr;
    return rux_remove0(u);
}

} // extern "C"
