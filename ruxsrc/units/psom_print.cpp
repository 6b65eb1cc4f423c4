/* Trace printers of the current map: its settings, its basis values and
 * the basis value of every node with its knots. */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "psom_internal.h"

using namespace rux::psom;

namespace {

// A caller that hands tprintPsom its own buffer must provide at least this many bytes, because the
// final copy is bounded by this constant and not by the real size.
constexpr size_t kPrintBufferSize = 10000; /* the text of tprintPsom */

// Indexed by giPsomHypoAxisCenteredBehave, so the order must follow its values 0 to 3; tprintPsom
// prints "?" for others.
const char *const kBehaveNames[] = {"OFF", "ODD_WANT_LOWER", "ODD_WANT_UPPER", "ODD_NOCARE"};

/* Appends printf output to a string. */
template <typename... A>
void add(std::string &s, const char *format, A... args) {
    // One call adds at most 511 characters, as snprintf cuts the rest; long lists are therefore
    // built from many small calls.
    char line[512];
    snprintf(line, sizeof line, format, args...);
    s += line;
}

FILE *trace_or_stderr() { return trace() != nullptr ? trace() : stderr; }

} // namespace

extern "C" {

// If u can't be made the current map, the buffer comes back untouched, and a null one stays null.
char *tprintPsom(char *buffer, unitptr u) {
    if (setCurrPsom_test(u) != 0) return buffer;
    psomUpdateStrByIn();
    PsomV_t *V = g.V;
    int behave = giPsomHypoAxisCenteredBehave;
    std::string s;
    add(s, "##tprint(%s) iXdim=%d iMdim=%d tPinDef=%s fEps2=%g iMode=%d\n", u->name, g.iXdim,
        g.iMdim, V->tPinDef, in(kInEps, 1), g.iMode);
    add(s,
        "# PsomHypoAxisCenteredBehave=%s fBorderKnotRetractFactor=%g operands=%d{%d} limit=%g, "
        "(clip=%d)",
        behave >= 0 && behave <= 3 ? kBehaveNames[behave] : "?", V->fRetract, u->nops, V->operMode,
        V->fLimit, V->clipCnt);
    for (int i = 0; i < g.iMdim; ++i) {
        add(s, "\n#axes[%d].pdVal[]= ", i);
        for (int j = 0; j < gAxes[i].n; ++j) add(s, "%7.5f ", gAxes[i].pdVal[j]);
        if (V->afSlimLo != nullptr)
            add(s, "  s-range: [%7.5f,%7.5f]", V->afSlimLo[i], V->afSlimHi[i]);
    }
    s += "\n# dist metric scale vector: ";
    for (int k = 0; k < g.iXdim; ++k) add(s, "  [%d]%g ", k, out(kOutScale, k));
    // A buffer allocated here belongs to the caller, who must free it. Text beyond 9999 characters
    // is cut.
    if (buffer == nullptr) buffer = static_cast<char *>(malloc(kPrintBufferSize));
    snprintf(buffer, kPrintBufferSize, "%s", s.c_str());
    return buffer;
}

void dumpPsom(void) {
    if (g.unit == nullptr) return;
    char buffer[kPrintBufferSize];
    tprintPsom(buffer, g.unit);
    FILE *fp = trace_or_stderr();
    if (fp == stderr)
        rux_fprintf(stderr, "%s\n", buffer);
    else
        fprintf(fp, "%s\n", buffer);
}

// Shows whatever afBa holds at the moment: after psomFindBestVector these are squared node
// distances, not basis values. Mode 3 prints 0.25 as 0.250, other modes as 25.0.
void psomPrintBa(int mode) {
    if (g.unit == nullptr) return;
    std::string s;
    add(s, "#afBa[%d]*100: ", g.nodes);
    double sum = 0;
    for (int n = 0; n < g.nodes; ++n) {
        sum += g.afBa[n];
        if (mode == 3)
            add(s, " %5.3f", g.afBa[n]);
        else
            add(s, " %4.1f", 100 * g.afBa[n]);
        // Closes each run of nodes along the first axis: with 3 knots there, a bar follows nodes
        // 2, 5 and 8.
        if (g.iMdim > 1 && g.V->aiKnotMax[0] > 1 && (n + 1) % g.V->aiKnotMax[0] == 0) s += " |";
    }
    if (g.V->aulOnSet != nullptr) {
        s += " :Shift";
        for (int i = 0; i < g.iMdim; ++i) add(s, " %2d", g.V->aiShiftCnt[i]);
    }
    add(s, " :S[%d]-1.0=%g\n", g.nodes, sum - 1);
    FILE *fp = trace_or_stderr();
    if (fp == stderr)
        rux_fprintf(stderr, "%s", s.c_str());
    else
        fputs(s.c_str(), fp);
}

// Returns 1 minus the sum, the opposite sign of what psomPrintBa shows: a sum of 0.98 gives 0.02.
// Without a map or file the result is 0, the same as for an exact sum.
float fprintPsomKnotWeights(FILE *fp, const char *header) {
    if (g.unit == nullptr || fp == nullptr) return 0;
    if (header != nullptr) fputs(header, fp);
    double sum = 0;
    for (int n = 0; n < g.nodes; ++n) {
        // One knot index per axis, used below to look up that knot's coordinate in pdVal.
        const int *a = aiKnotCnt_by_a(n);
        fprintf(fp, "%8.4f   ", g.afBa[n]);
        for (int i = 0; i < g.iMdim; ++i) fprintf(fp, "%1d ", a[i]);
        fprintf(fp, "  ");
        for (int i = 0; i < g.iMdim; ++i) fprintf(fp, "%5.3f ", gAxes[i].pdVal[a[i]]);
        fprintf(fp, " %d\n", n);
        sum += g.afBa[n];
    }
    fprintf(fp, "# Sum = %f (1+%g)\n", sum, 1 - sum);
    return static_cast<float>(1 - sum);
}

} // extern "C"
