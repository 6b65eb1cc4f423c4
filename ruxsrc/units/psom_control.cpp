/* Control strings of the map: options that configure a map unit, given at
 * construction or later, and the option summary shown for an unknown one.
 *
 * Tokens are split at blanks and at "[|]:;=,", so "-limit=1.5" and
 * "-limit 1.5" are the same; a token selects the first option whose name it
 * begins with. A bad token ends the parsing with a warning and leaves the
 * options before it applied. */
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "kernel/diagnostics_internal.h"
#include "psom_internal.h"

using namespace rux::psom;

namespace {

// A file name given to an option is split at these characters as well, so it cannot contain any of
// them.
const char kSeparators[] = " \t\f\n\r\v[|]:;=,";

/* Window sizes of -hypoAll and -LocalPsom: one size for every axis. */
int gPSOM_use_any[PSOM_MAX_MDIM];

/* Trace files that -setTrace opened, closed when replaced. */
std::set<FILE *> gOpenedTraces;

/* One line of the option summary: option and arguments, description. */
struct OptionLine {
    const char *option;
    const char *description;
};

// Text for the summary only. Matching uses kPrefixes, so a new option needs an entry in both
// tables.
const OptionLine kOptionLines[] = {
    {"-dumpPsom", "dump to trace||stderr"},
    {"-iMode <mode>", "switch adapt mode"},
    {"-linearMapSpacing", "switch to linear spacing"},
    {"-chebyshevSpacing", "do chebyshev spacing"},
    {"-defaultSpacing", "switch to default spacing"},
    {"-knotvalExpl <axisNum> <val>.. <val>", "set knotval explicit (axisNum<0=all-axes)"},
    {"-hypoAll <useMaxNum>", "isotrop LOCAL-PSOM useMaxNum for all axis"},
    {"-LocalPsom <useNodeNum>", "Local-PSOM useNodeNum for all axis"},
    {"-BehaveOff_HypoOddCentered", "set global behave"},
    {"-BehaveNocare_HypoOddCentered", "set global behave"},
    {"-BehaveWantUpper_HypoOddCentered", "set global behave"},
    {"-BehaveWantLower_HypoOddCentered", "set global behave"},
    {"-maxShiftHypoPsom <maxNum>", "set unit centered behave"},
    {"-metricEuclidian", "set distance metric euclidian"},
    {"-metricEquiStrong", "recompute metric to equi strong axis"},
    {"-retractFromBorder <factor>", "initial best match border retraction"},
    {"-inputDef <--ii-->", "Z_in def string 'iIoOaA--'"},
    {"-loadData <fileName>", "load data from FILE"},
    {"-saveDesc <fileName>", "save PSOM description data for unit creation"},
    {"-setTrace <fileName>", "set tracefile ('-'=stdout, 'NULL'=close"},
    {"-limit <value>", "set extrapolation limit value ~0|[1..2]"},
    {"-gauss <sigma>", "use gaussian basis funct exp(-x*x/(2*sigma^2))"},
    {"-exec1", "exec one iteration"},
    {"-completeS", "complete s (Y_in[] same as RUX_I_USER)"},
    {"-operands <num>", "number of operands called during iteration"},
    {"-operMode <code>", "mode 0x1: comp full Xout, 0x2: call twice on backsteps"},
    {"-multiNWC <num> weightExcurs <costLim>", "multi-start with Number"},
};

/* The option names a token is matched against, in the order of matching. */
enum Option {
    // The order must be that of kPrefixes, because option_of turns a table index straight into
    // this type. kUnknown stays last, as it also serves as the number of prefixes.
    kMultiN,
    kMulti0,
    kDefaultSp,
    kLinear,
    kCheby,
    kBehaveOff,
    kBehaveNocare,
    kBehaveWantUp,
    kBehaveWantLo,
    kIMode,
    kMaxShift,
    kRetr,
    kLimit,
    kAbsLimit,
    kGauss,
    kHypoAll,
    kLocalPsom,
    kMetricEqui,
    kMetricEu,
    kDump,
    kKnotval,
    kInp,
    kLoad,
    kSaveD,
    kExec1,
    kCompl,
    kOperMo,
    kOperand,
    kVers,
    kSetTr,
    kUnknown
};

// No entry here begins with another one. If a new one does, the longer must come first or it can
// never be selected.
const char *const kPrefixes[] = {
    "-multiN",       "-multi0",       "-defaultSp",    "-linear",  "-cheby",     "-BehaveOff",
    "-BehaveNocare", "-BehaveWantUp", "-BehaveWantLo", "-iMode",   "-maxShift",  "-retr",
    "-limit",        "-abslimit",     "-gauss",        "-hypoAll", "-LocalPsom", "-metricEqui",
    "-metricEu",     "-dump",         "-knotval",      "-inp",     "-load",      "-saveD",
    "-exec1",        "-compl",        "-operMo",       "-operand", "-vers",      "-setTr",
};

// The token must contain the whole prefix: "-limits" selects -limit, but "-lim" is unknown. Case
// matters.
Option option_of(const std::string &token) {
    for (int i = 0; i < kUnknown; ++i)
        if (token.compare(0, strlen(kPrefixes[i]), kPrefixes[i]) == 0)
            return static_cast<Option>(i);
    return kUnknown;
}

/* Splits the control string; a token beginning with "#" drops the rest of
 * its line. */
std::vector<std::string> tokens_of(const char *text) {
    std::vector<std::string> out;
    const char *c = text;
    while (*c) {
        if (strchr(kSeparators, *c)) {
            ++c;
            continue;
        }
        // Only a "#" at the start of a token opens a comment; in "a#b" it is part of the token.
        // The newline is left for the separator test.
        if (*c == '#') {
            while (*c && *c != '\n') ++c;
            continue;
        }
        // The character here is no separator, so the length is at least 1 and the loop always
        // advances.
        size_t n = strcspn(c, kSeparators);
        out.emplace_back(c, n);
        c += n;
    }
    return out;
}

/* Reads the arguments of one option from the token list. */
class Args {
public:
    // The position is shared by reference with the loop in tCtrlPsom2, so an argument read here is
    // not taken for an option afterwards. The token list and the position must outlive this
    // object.
    Args(const std::vector<std::string> &t, size_t &at) : t_(t), at_(at) {}
    bool integer(int &v) { return number(v, "%d"); }
    bool real(float &v) { return number(v, "%f"); }
    bool real(double &v) { return number(v, "%lf"); }
    // Takes the next token whatever it looks like, even one that names an option.
    bool word(std::string &v) {
        if (at_ >= t_.size()) return missing();
        v = t_[at_++];
        return true;
    }
    // Returns false so that callers can pass it straight on. The index is valid because the
    // option's own token has been consumed before any argument is read.
    bool missing() {
        rux_warning("tCtrlPsom2(): argument missing after '%s'\n", t_[at_ - 1].c_str());
        return false;
    }

private:
    template <typename T>
    bool number(T &v, const char *format) {
        if (at_ >= t_.size()) return missing();
        const std::string &w = t_[at_++];
        // sscanf is content with a leading number, so "3x" reads as 3 and "1.5" read as an integer
        // gives 1. The format must fit the type of v, which the callers above ensure.
        if (sscanf(w.c_str(), format, &v) != 1) {
            rux_warning("tCtrlPsom2(): '%s' is not a number\n", w.c_str());
            return false;
        }
        return true;
    }
    const std::vector<std::string> &t_;
    size_t &at_;
};

/* -knotvalExpl: explicit values of one axis, or of axis 0 copied to all. */
bool explicit_knots(Args &args) {
    int axis;
    if (!args.integer(axis)) return false;
    if (axis >= g.iMdim) {
        rux_warning(" -knotvalExpl bad axis");
        return true;
    }
    // A negative axis number means all axes: the values are read into axis 0 and copied from
    // there.
    bool all = axis < 0;
    if (all) axis = 0;
    PsomAxis_t *ax = &gAxes[axis];
    for (int j = 0; j < ax->n; ++j) {
        double v;
        if (!args.real(v)) return false;
        // Values out of order are reported but still stored.
        if (j > 0 && v <= ax->pdVal[j - 1])
            rux_warning(" -knotvalExpl axes knot order bad! (must be incremental)");
        ax->pdVal[j] = v;
    }
    std::vector<PsomAxis_t *> changed{ax};
    if (all)
        for (int i = 1; i < g.iMdim; ++i) {
            // The copy needs the same number of knots. Other axes keep their values and their
            // cached basis.
            if (gAxes[i].n != ax->n) {
                rux_warning("-knotvalExpl(axe-num<0=allSame but different size");
                continue;
            }
            std::copy(ax->pdVal, ax->pdVal + ax->n, gAxes[i].pdVal);
            changed.push_back(&gAxes[i]);
        }
    for (PsomAxis_t *a : changed) {
        int n = a->n;
        a->dSpacing = n > 1 ? (a->pdVal[n - 1] - a->pdVal[0]) / (n - 1) : 0;
        // Only axes whose knots were replaced are reset, so the rest need no new computation.
        a->onSet = 0; /* the denominators follow the new knots */
        a->dS = 1e8;
    }
    return true;
}

/* -setTrace: "-..." standard output, "NULL" none, else a new file. */
void set_trace(const std::string &name) {
    FILE *old = trace();
    FILE *fp;
    // Tokens are never empty, so the first character exists. Any name that begins with "-" selects
    // standard output.
    if (name[0] == '-') {
        fp = stdout;
    } else if (name == "NULL") {
        fp = nullptr;
    } else {
        char path[RUX_FILENAME_MAX];
        fp = rux_expand_file_name(path, name.c_str()) ? fopen(path, "w") : nullptr;
        // The trace in use stays active when the new file cannot be opened.
        if (fp == nullptr) {
            rux_warning(" -setTrace bad file");
            return;
        }
        // Membership in this set marks a stream as opened here and therefore to be closed here.
        gOpenedTraces.insert(fp);
    }
    setCurrentTracePsomFP(fp);
    // Closed only after the new stream is in place, so the current trace never refers to a closed
    // file. The erase succeeds only for streams from the set, which leaves standard output and
    // streams set by other code open.
    if (old != fp && gOpenedTraces.erase(old)) fclose(old);
}

/* -loadData: the nodes filled from a training-data file. */
void load_data(const std::string &name) {
    rux_fprintf(stderr, "#loadData %s < '%s' (tCtrl)\n", g.unit->name, name.c_str());
    FILE *fp = rux_fopen(name.c_str(), "r");
    if (fp == nullptr) {
        rux_warning(" -loadData bad file");
        return;
    }
    int r = psomLoadData(fp);
    rux_fclose(fp);
    if (r < 0) rux_warning(" -loadData bad file");
}

} // namespace

namespace rux::psom {

// Built at the first call and not changed later, so the returned pointer stays valid for the rest
// of the run.
const char *option_summary() {
    static std::string text;
    if (!text.empty()) return text.c_str();
    text = "OPTIONS of tCtrlPsom() (sepearrors also ,:;=)\n";
    char line[200];
    for (const OptionLine &o : kOptionLines) {
        std::string bracket = std::string("   [") + o.option + "]";
        // Pads the option to a common column; a longer option pushes its description to the right,
        // and a line beyond the buffer is cut.
        snprintf(line, sizeof line, "%-38s# %s\n", bracket.c_str(), o.description);
        text += line;
    }
    text += "       # of trys, add excursion-%-to-dist-weight, accept-anyway-threshold\n";
    text += "   [-multi0]#N=iMdim+1; W=1e-5; C=1e-4  # exec with default multistart\n";
    return text.c_str();
}

// The compile date of this file serves as the version.
const char *version_text() { return __DATE__; }

/* Closes a trace file that a control string opened for a removed map. */
void forget_trace(FILE *fp) {
    // Leaves alone a stream that was not opened by -setTrace. After a close the caller must not
    // use the pointer again.
    if (fp != nullptr && gOpenedTraces.erase(fp)) fclose(fp);
}

} // namespace rux::psom

extern "C" {

// Applies the options from left to right, so an earlier one is in force for those after it:
// spacing options belong before -limit, which computes its bounds from the knots of that moment.
// The result is 0 even after a bad token, and errors show up only as warnings.
int tCtrlPsom2(unitptr u, const char *ctrl) {
    if (ctrl == nullptr) return 0;
    if (setCurrPsom_test(u) != 0) return 0;
    std::vector<std::string> t = tokens_of(ctrl);
    size_t at = 0;
    Args args(t, at);
    bool ok = true;
    while (ok && at < t.size()) {
        // The map is selected and its data fetched again for every option, so no pointer is kept
        // across the calls an option makes.
        setCurrPsom(u);
        PsomV_t *V = g.V;
        const std::string &token = t[at++];
        int i;
        float x, y;
        std::string w;
        switch (option_of(token)) {
            case kMultiN:
                // The short-circuit keeps the arguments in order and skips the setup unless all
                // three could be read.
                if ((ok = args.integer(i) && args.real(x) && args.real(y))) psomMultiSetup(i, x, y);
                break;
            case kMulti0:
                psomMultiSetup(g.iMdim + 1, 1e-5f, 0.001f);
                break;
            case kDefaultSp:
                // Mode 2 looks at the windows, so the result depends on whether -hypoAll or
                // -LocalPsom came before.
                psomAxisSetKnotVal(2, nullptr);
                break;
            case kLinear:
                psomAxisSetKnotVal(0, nullptr);
                break;
            case kCheby:
                psomAxisSetKnotVal(1, nullptr);
                break;
            case kBehaveOff:
                // The behaviour options set a global and thus apply to all maps, not just this
                // unit.
                giPsomHypoAxisCenteredBehave = 0;
                break;
            case kBehaveNocare:
                // Matches neither preference in axisCheckSetCentered, so a three-knot window moves
                // only when the coordinate leaves it.
                giPsomHypoAxisCenteredBehave = 3;
                break;
            case kBehaveWantUp:
                giPsomHypoAxisCenteredBehave = 1;
                break;
            case kBehaveWantLo:
                giPsomHypoAxisCenteredBehave = 2;
                break;
            case kIMode:
                // The mode is held in the globals and behind g.piMode, and both are set together.
                if ((ok = args.integer(i))) g.iMode = *g.piMode = i;
                break;
            case kMaxShift:
                if ((ok = args.integer(i))) V->maxShift = i;
                break;
            case kRetr:
                if ((ok = args.real(x))) V->fRetract = x;
                break;
            case kLimit:
                if ((ok = args.real(x))) psomSetSlimitsByFraction(x);
                break;
            case kAbsLimit:
                if ((ok = args.real(x))) psomSetSlimitsAbs(x);
                break;
            case kGauss:
                if ((ok = args.real(x))) {
                    // The square is stored, so 0.5 becomes 0.25. A width of 0 returns the map to
                    // the Lagrange basis.
                    V->fSigma2 = x * x;
                    // The active knots are unchanged, so without this an axis at the same
                    // coordinate would keep the values of the former basis.
                    for (int a = 0; a < g.iMdim; ++a) gAxes[a].dS = 1e8; /* new basis */
                }
                break;
            case kHypoAll:
            case kLocalPsom:
                if ((ok = args.integer(i))) {
                    /* One size for all axes: the rest of the table follows it. */
                    std::fill(gPSOM_use_any, gPSOM_use_any + PSOM_MAX_MDIM, 0);
                    // The zeros behind the first entry make psomSetHypo carry the size on: 3
                    // becomes 3 for each axis, clipped to its knots. An argument of 0 turns into
                    // 63, which on axes with no more knots than that means all knots and switches
                    // the windows off. The table is refilled each time because psomSetHypo writes
                    // into it.
                    gPSOM_use_any[0] = i;
                    psomSetHypo(u, gPSOM_use_any);
                }
                break;
            case kMetricEqui:
                V->metricMode = 0;
                out(kOutStat, 4) = -1;
                break;
            case kMetricEu:
                V->metricMode = 1;
                out(kOutStat, 4) = -1;
                break;
            case kDump:
                dumpPsom();
                break;
            case kKnotval:
                ok = explicit_knots(args);
                break;
            case kInp:
                if ((ok = args.word(w))) psomSetInByStr(w.c_str());
                break;
            case kLoad:
                if ((ok = args.word(w))) load_data(w);
                break;
            case kSaveD:
                if ((ok = args.word(w))) writeCurrPsomDesc(w.c_str(), "(from tCtrl)");
                break;
            case kExec1:
                psomExecIter1();
                break;
            case kCompl:
                psomExecComplete();
                break;
            case kOperMo:
                if ((ok = args.integer(i))) V->operMode = i;
                break;
            case kOperand:
                // A negative number is consumed but changes nothing, and parsing goes on.
                if ((ok = args.integer(i)) && i >= 0) u->nops = i;
                break;
            case kVers:
                rux_warning("psom2 version %s\n", version_text());
                break;
            case kSetTr:
                if ((ok = args.word(w))) set_trace(w);
                break;
            case kUnknown:
                // Shows the whole control string, not only the token that failed.
                rux_fprintf(stderr, "#tCtrl got '%s'\n", ctrl);
                rux::warning_text(option_summary());
                ok = false;
                break;
        }
    }
    // The last option may have left another map selected, and no further loop turn follows to
    // select this one again.
    setCurrPsom(u);
    return 0;
}

} // extern "C"
