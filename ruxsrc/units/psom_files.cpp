/* Maps from text: definition strings, description blocks (written and
 * read, in the weights form or with the unit's data section), training
 * data files and knot-count lists.
 *
 * Every reader checks each number it reads and reports a short or
 * mismatching file with its status instead of storing partial values past
 * the map's arrays. */
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "psom_internal.h"

using namespace rux::psom;

namespace {

// Bounds the axis count read from text before it sizes the two vectors of knot counts, so a
// corrupt number cannot ask for a huge allocation. Axes of one knot count towards it too, since
// they are dropped later.
constexpr int kMaxListedAxes = 1000;   /* knot counts in one definition      */
// 16777216 floats, or 64 MB. loadPsomBlock checks the count against it before allocating or
// looping.
constexpr int kMaxBlockData = 1 << 24; /* data values of one description block */

/* The local time as 24 characters and a newline, in English. */
std::string time_line() {
    // The names are spelled out here because strftime would follow the process locale. The day is
    // padded with a blank, as in "Sun Sep  7 09:05:03 2025", which keeps the length fixed.
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    char text[64];
    snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %04d\n", days[t.tm_wday],
             months[t.tm_mon], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
    return text;
}

/* nodes * iXdim, held at the int limit rather than overflowing. */
int weight_count(int nodes, int iXdim) {
    // The product is formed in 64 bits, where two ints cannot overflow: 100000 nodes of 50000
    // components give 5000000000, which is returned as 2147483647.
    const long long n = static_cast<long long>(nodes) * iXdim;
    return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

// The order of the tests matters: the adapt pointer is read only after the unit has passed the
// null and is_not_unit tests.
bool is_map(unitptr u) { return u != nullptr && !is_not_unit(u) && u->adapt == adapt_psom2; }

/* The knot counts of a definition: fixed, checked against the weights. */
struct Dims {
    int iXdim = 0, iMdim = 0, newDim = 0, nodes = 0;
    std::vector<int> knots;
};

/* The line that heads the description of a read block. */
void report_block(const char *head, int r, const float *data, int n) {
    // A failure also goes to stdout, except when the trace is stdout already, so that it is not
    // printed twice. The text comes from the current map, so callers make their unit current
    // first.
    FILE *tr = trace();
    char line[300];
    snprintf(line, sizeof line, "# %s(%s) returning %d: %s\n", head, g.unit->name, r,
             r == 0 ? "OK" : "ERROR\a");
    if (tr != nullptr) fprintCurrPsomDesc(tr, data, n, line);
    if (r != 0 && tr != stdout) fprintCurrPsomDesc(stdout, data, n, line);
}

} // namespace

extern "C" {

// Compacts the axis list: a count of 1 adds no dimension, and a count below 1 is reported and left
// out. Counts 3, 1, 4 give out = 3, 4, 12 nodes and the result 2. If no axis remains the result is
// 0 with 1 node, which the map constructors below refuse. out needs room for n entries in the
// worst case.
int iPsomFixKnotsArray(int n, const int *counts, int *out, int *nodes, int verbose) {
    int dim = 0;
    int total = 1;
    if (verbose) rux_printf("Check psom knots array[%d]:\n  ", n);
    for (int i = 0; i < n; ++i) {
        if (counts[i] < 1) {
            if (verbose)
                rux_printf("* 1(!=%d) [%d->IGNORE: iPsomFixKnotsArray() knots value <1!] ",
                           counts[i], i);
            else
                report("iPsomFixKnotsArray(): knot count %d of axis %d is below 1\n", counts[i], i);
        } else if (counts[i] == 1) {
            if (verbose) rux_printf("* 1 [%d->#] ", i);
        } else {
            if (verbose) rux_printf("* %d [%d->%d] ", counts[i], i, dim);
            // dim never runs ahead of i, so out may be the same array as counts.
            out[dim++] = counts[i];
            /* Beyond any map's weights: kept just above the limit. */
            total = total > PSOM_MAX_WEIGHTS / counts[i] ? PSOM_MAX_WEIGHTS + 1 : total * counts[i];
        }
    }
    if (verbose) rux_printf("= %d total, => new map dim %d\n", total, dim);
    if (nodes != nullptr) *nodes = total;
    return dim;
}

// Builds a map from "iXdim iMdim knots... rest". status is written only when a check here fails,
// so the caller should preset it. An nWeights of 0 or less accepts any size; a positive one must
// equal nodes * iXdim exactly.
unitptr uPsomFromStr(int nWeights, const char *text, int *status, unitptr host) {
    int dummy = 0;
    if (status == nullptr) status = &dummy;
    if (text == nullptr) text = "";
    int iXdim = 0, iMdim = 0, used = 0;
    // %n stores how many characters were consumed and is not counted in the result, so a full
    // match is still 2.
    int got = sscanf(text, "%d%d%n", &iXdim, &iMdim, &used);
    if (got != 2) {
        report("uPsomFromStr(%s): \aProblems reading psom def string (dims) 2!=%d\n", text, got);
        *status = -2;
        return nullptr;
    }
    if (iXdim <= 0) {
        report("uPsomFromStr(): iXdim(%d)<=0!\n", iXdim);
        *status = -4;
        return nullptr;
    }
    if (iMdim <= 0 || iMdim > kMaxListedAxes) {
        report("uPsomFromStr(): iMdim(%d)<=0!\n", iMdim);
        *status = -8;
        return nullptr;
    }
    const char *c = text + used;
    std::vector<int> counts(iMdim), fixed(iMdim);
    // Each scan starts at c, so used is relative to c and not to text. For "3 2 4 5 rest" c first
    // stands behind "3 2", then moves two characters per knot count and ends at " rest", which is
    // passed on to psom2.
    for (int i = 0; i < iMdim; ++i) {
        if (sscanf(c, "%d%n", &counts[i], &used) != 1) {
            report("uPsomFromStr(%s): \aProblems reading psom def string knot num[%d]\n", text, i);
            *status = -2;
            return nullptr;
        }
        c += used;
    }
    int nodes = 0;
    int dim = iPsomFixKnotsArray(iMdim, counts.data(), fixed.data(), &nodes, TRACE_ON);
    const int weights = weight_count(nodes, iXdim);
    // The comparison uses the compacted axes: iXdim 3 with knots 4, 1, 5 has 20 nodes and 60
    // weights. A single node is refused even when nWeights is not given.
    if (nodes < 2 || dim < 1 || (nWeights > 0 && weights != nWeights)) {
        report("uPsomFromStr(iMdim %d->%d): mismatch iNumWeights=%d, expected %d!\n", iMdim, dim,
               weights, nWeights);
        *status = -256;
        return nullptr;
    }
    return psom2(iXdim, dim, fixed.data(), nullptr, nullptr, c, host);
}

// Prints from the current map, not from a unit argument. A null data leaves out the whole data
// section, count included. A caller's header must bring its own newline and comment sign.
int fprintCurrPsomDesc(FILE *fp, const float *data, int n, const char *header) {
    if (fp == nullptr || g.unit == nullptr) return -1;
    if (header != nullptr)
        fputs(header, fp);
    else
        fprintf(fp, "# BlockDesc of %s\n", g.unit->name);
    fprintf(fp, "  %d    %d ", g.iXdim, g.iMdim);
    for (int i = 0; i < g.iMdim; ++i) fprintf(fp, " %d", g.V->aiKnotMax[i]);
    if (data != nullptr) {
        fprintf(fp, "\n  %d  ", n);
        for (int i = 0; i < n; ++i) fprintf(fp, "  %g", data[i]);
    }
    fprintf(fp, "\n");
    return 0;
}

// Writes one of two forms. The weights form has no data section and lists the plain weights, which
// uPsomFromBlock reads when nWeights is negative. The other form holds the data count, the values
// and the output of save_unit, as loadPsomBlock expects. The unit stays the current map
// afterwards.
int savePsomBlock(FILE *fp, unitptr u, int nData, const float *data, const char *tag,
                  int weightsOnly) {
    if (!is_map(u)) {
        rux_printf("savePsomBlock() not a psom-unit!!\n");
        return -1;
    }
    if (fp == nullptr) return -1;
    setCurrPsom(u);
    fprintf(fp, "#PsomDescriptionBlock [V-%s]:: iXdim iMdim iNodes[]\n", version_text());
    fprintf(fp, "  %d    %d ", g.iXdim, g.iMdim);
    for (int i = 0; i < g.iMdim; ++i) fprintf(fp, " %d", g.V->aiKnotMax[i]);
    if (!weightsOnly) {
        fprintf(fp, "\n  %d  ", nData);
        for (int i = 0; i < nData && data != nullptr; ++i) fprintf(fp, "  %g", data[i]);
    }
    // This line starts with the comment sign, so the readers pass over it between the header
    // numbers and what follows. Its newline comes from time_line.
    fprintf(fp, "\n#%s# %s   %d   %s", tag != nullptr ? tag : "", u->name, g.nodes * g.iXdim,
            time_line().c_str());
    int r;
    if (weightsOnly) {
        const int total = g.nodes * g.iXdim;
        // One node per line: with iXdim 3 the breaks follow weights 2, 5, 8 and so on. %g keeps
        // six significant digits, so weights read back can differ slightly from those in memory.
        for (int i = 0; i < total; ++i)
            fprintf(fp, "%g%s", g.weights[i], (i + 1) % g.iXdim == 0 ? "\n" : " ");
        // One more than the number of weights, so success in this form is a positive result.
        r = total + 1;
    } else {
        r = save_unit(fp, u);
    }
    fprintf(fp, "\n");
    return r;
}

// Saves the current map in the weights form, replacing an existing file. The result is that of
// savePsomBlock, or -1 when there is no map, no path or the file cannot be opened.
int writeCurrPsomDesc(const char *path, const char *tag) {
    if (g.unit == nullptr || path == nullptr || *path == '\0') return -1;
    char full[RUX_FILENAME_MAX];
    FILE *fp = rux_expand_file_name(full, path) ? fopen(full, "w") : nullptr;
    if (fp == nullptr) {
        error_msg(0, "writeCurrPsomDesc", 0, "CAN'T OPEN FILE");
        return -1;
    }
    int r = savePsomBlock(fp, g.unit, 0, nullptr, tag, 1);
    fclose(fp);
    return r;
}

// Loads a block into an existing map. A nonzero headerRead means that the caller has already
// consumed the dimensions and knot counts, as uPsomFromBlock does. nData holds the capacity of
// *data on entry and the number of values stored on return. If *data is null an array is
// allocated, which the caller then owns, even when a later value fails to read.
int loadPsomBlock(FILE *fp, unitptr u, int *nData, float **data, int headerRead, char *buffer,
                  int size) {
    if (!is_map(u)) {
        rux_printf("loadPsomBlock() not a psom-unit!!\n");
        return -1;
    }
    if (fp == nullptr) return -1;
    setCurrPsom(u);
    FILE *tr = trace();
    if (!headerRead) {
        if (tr != nullptr) fprintf(tr, "loadPsomBlock(%s) -begin-\n", u->name);
        iCopyComments(tr, nullptr, 0, fp, '#');
        int x = 0, m = 0;
        int got = fscanf(fp, "%d%d", &x, &m);
        if (got != 2) {
            report("loadPsomBlock(): \aProblems reading file got %d!=2 (dim)\n", got);
            return -2;
        }
        if (x != g.iXdim) {
            report("loadPsomBlock(): mismatch %d !=iXdim(%s)= %d !\n", x, u->name, g.iXdim);
            return -4;
        }
        // Axes of one knot are not dropped here as iPsomFixKnotsArray does, so the header must
        // list exactly the axes of the map.
        if (m != g.iMdim) {
            report("loadPsomBlock(): mismatch %d !=iMdim(%s)= %d !\n", m, u->name, g.iMdim);
            return -8;
        }
        for (int i = 0; i < g.iMdim; ++i) {
            int k = 0;
            got = fscanf(fp, "%d", &k);
            if (got != 1) {
                report("loadPsomBlock(): \aProblems reading file got %d!=1 (knot)\n", got);
                return -2;
            }
            if (k != g.V->aiKnotMax[i]) {
                report("loadPsomBlock(): mismatch %d !=aiKnotMax[%d](%s)= %d !\n", k, i, u->name,
                       g.V->aiKnotMax[i]);
                return -16;
            }
        }
    }
    skip_comments(fp, '#');
    int count = 0;
    int got = fscanf(fp, "%d", &count);
    if (got != 1 || count < 0 || count > kMaxBlockData) {
        report("loadPsomBlock(): \aProblems reading file got %d!=1 (LenRest)\n", got);
        return -2;
    }
    int capacity = nData != nullptr ? *nData : 0;
    float *values = data != nullptr ? *data : nullptr;
    if (count > 0 && values == nullptr && data != nullptr) {
        values = *data = static_cast<float *>(calloc(static_cast<size_t>(count), sizeof(float)));
        capacity = count;
    }
    // With no array, whether none was wanted or the allocation failed, the values are still read
    // but none is stored.
    if (values == nullptr) capacity = 0;
    // All count values are read even beyond the capacity, because the unit data follows them in
    // the file. With count 5 and capacity 3, five are consumed, three stored and *nData becomes 3.
    for (int i = 0; i < count; ++i) {
        float v = 0;
        got = fscanf(fp, "%g", &v);
        if (got != 1) {
            report("loadPsomBlock(): \aProblems reading file got %d!=1 (Rest)\n", got);
            return -2;
        }
        if (i < capacity) values[i] = v;
    }
    if (nData != nullptr) *nData = std::min(count, capacity);
    iCopyComments(tr, buffer, size, fp, '#');
    int r = load_unit(fp, u);
    // report_block prints the current map, so u is made current again after load_unit.
    setCurrPsom(u);
    report_block("LOADPSOMBLOCK", r, values, nData != nullptr ? *nData : 0);
    return r;
}

// Creates a map from a block, with nWeights also choosing the form: positive demands that many
// weights, 0 accepts any number, and negative reads the weights form node by node. Once the map
// exists it is returned even if loading fails, so callers must check status as well as the
// pointer.
unitptr uPsomFromBlock(FILE *fp, int nWeights, int *nData, float **data, char *buffer, int size,
                       int *status, unitptr host) {
    int dummy = 0;
    if (status == nullptr) status = &dummy;
    if (fp == nullptr) {
        *status = -2;
        return nullptr;
    }
    skip_comments(fp, '#');
    int iXdim = 0, iMdim = 0;
    int got = fscanf(fp, "%d%d", &iXdim, &iMdim);
    if (got != 2) {
        report("uPsomFromBlock(): \aProblems reading file got %d!=2 (dim)\n", got);
        *status = -2;
        return nullptr;
    }
    if (iXdim <= 0) {
        report("uPsomFromBlock(): iXdim(%d)<=0!\n", iXdim);
        *status = -4;
        return nullptr;
    }
    if (iMdim <= 0 || iMdim > kMaxListedAxes) {
        report("uPsomFromBlock(): iMdim(%d)<=0!\n", iMdim);
        *status = -8;
        return nullptr;
    }
    std::vector<int> counts(iMdim), fixed(iMdim);
    for (int i = 0; i < iMdim; ++i) {
        got = fscanf(fp, "%d", &counts[i]);
        if (got != 1) {
            report("uPsomFromBlock(): \aProblems reading file got %d!=1 (knot)\n", got);
            *status = -2;
            return nullptr;
        }
    }
    int nodes = 0;
    int dim = iPsomFixKnotsArray(iMdim, counts.data(), fixed.data(), &nodes, TRACE_ON);
    const int weights = weight_count(nodes, iXdim);
    if (nodes < 2 || dim < 1 || (nWeights > 0 && weights != nWeights)) {
        report("uPsomFromBlock(iMdim %d->%d): mismatch iNumWeights=%d, expected %d!\n", iMdim, dim,
               weights, nWeights);
        *status = -256;
        return nullptr;
    }
    unitptr u = psom2(iXdim, dim, fixed.data(), nullptr, nullptr, nullptr, host);
    if (u == nullptr) {
        *status = -256;
        return nullptr;
    }
    setCurrPsom(u);
    FILE *tr = trace();
    if (tr != nullptr) fprintf(tr, "# uPsomFromBlock(,%d) created %s\n#", nWeights, u->name);
    if (nWeights >= 0) {
        *status = loadPsomBlock(fp, u, nData, data, 1, buffer, size);
        return u;
    }
    iCopyComments(tr, buffer, size, fp, '#');
    // The weights form is loaded by training: after INIT each node's values go to the input pins
    // and one adapt step takes them over.
    ctrl_unit(INIT, u);
    int r = 0;
    for (int n = 0; n < g.nodes && r == 0; ++n) {
        skip_comments(fp, '#');
        for (int k = 0; k < g.iXdim; ++k) {
            // in() goes through the current map, so u is selected again before each access in case
            // an adapt step has changed it.
            setCurrPsom(u);
            got = fscanf(fp, "%f", &in(kInX, k));
            if (got != 1) {
                report(
                    "uPsomFromBlock(): \aProblems reading file got %d!=1 (data %d,%d)\n%s not "
                    "fully loaded!!\n",
                    got, n, k, u->name);
                *status = r = -2;
                break;
            }
        }
        // The break leaves only the inner loop. A nonzero r keeps a half-read node from being
        // adapted and ends the outer loop.
        if (r == 0) adapt_unit(u);
    }
    setCurrPsom(u);
    char line[300];
    // The closing comment sign lands in front of the dimensions that fprintCurrPsomDesc prints
    // next, so the trace holds them as a comment.
    snprintf(line, sizeof line, "# UPSOMFROMBLOCK(%s) returning %d: %s\n#", u->name, r,
             r == 0 ? "OK" : "ERROR\a");
    if (tr != nullptr) fprintCurrPsomDesc(tr, nullptr, 0, line);
    return u;
}

// Trains the current map with one input vector per node and returns the number of values read,
// nodes * iXdim when complete. A bad value ends it with the negated count: with iXdim 3 and a
// failure at the eighth value the result is -7, and the first two nodes have already been adapted.
// Without a file or a map it is -99999.
int psomLoadData(FILE *fp) {
    if (fp == nullptr) return -99999;
    if (g.unit == nullptr) return -99999;
    unitptr u = g.unit;
    ctrl_unit(INIT, u);
    int read = 0;
    for (int n = 0; n < g.nodes; ++n) {
        skip_comments(fp, '#');
        for (int k = 0; k < g.iXdim; ++k) {
            setCurrPsom(u);
            int got = fscanf(fp, "%f", &in(kInX, k));
            if (got != 1) {
                report(
                    "ERROR: psomLoadData(): \aProblems reading file got %d!=1 (data %d,%d "
                    "=#%d)\n%s not fully loaded!!\n",
                    got, n, k, read, u->name);
                return -read;
            }
            ++read;
        }
        adapt_unit(u);
    }
    setCurrPsom(u);
    return read;
}

} // extern "C"
