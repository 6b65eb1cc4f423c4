/* Overload resolution: ranking the definitions of one package name by the costs of passing the actual argument types, and the report of improper or ambiguous calls.
 *
 * A candidate's per-position cost vector is compared with the best vector
 * found so far: a candidate is better only when no position costs more and
 * one costs less, so an earlier definition keeps the call against a later
 * one that is cheaper in one position and dearer in another. Equal vectors
 * are a tie, which leaves the call unresolved unless a later definition is
 * better than both. */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "progcomp/class_internal.h"
#include "progexec/object_internal.h"
#include "progexec/package_internal.h"

char *gpcAmbiguousFunctionArg = nullptr;

namespace {

using uchar = unsigned char;

constexpr int kNoMatch = PROG_NO_MATCH;
constexpr size_t kReportBytes = 2000; /* characters of one bad-call report */

int gaiMatch1[kMaxCallArgs]; /* costs of the candidate under test */
int gaiMatch[kMaxCallArgs];  /* costs of the best candidate       */
int giBestMatch = kNoMatch;  /* 0 once a candidate has matched    */

bool is_variadic_char(uchar c) {
    return c == ':' || c == '!' || c == '+' || c == '-' || c == '=' || c == '#' || c == '"' ||
           (c >= 'A' && c <= 'Z');
}
bool is_lower(uchar c) { return c >= 'a' && c <= 'z'; }
bool is_upper(uchar c) { return c >= 'A' && c <= 'Z'; }
bool is_template_char(uchar c) { return c >= 0xE6 && c <= 0xEF; }
bool is_class_char(uchar c) { return c == '@' || c == 0xA7 || is_lower(c); }

/* Formal types that an argument left out may take from its default. */
bool may_default(uchar c) { return c != 0 && strchr("\xB0|.;*&%$/\xB5", c) != nullptr; }

/* The class distance of two records as a cost: 0 for the same class. */
int depth_cost(const arg_info_t *a, const arg_info_t *f) {
    const int depth = a != nullptr && f != nullptr ? IsSubClassOf(a, f) : 0;
    return depth > 0 ? depth - 1 : kNoMatch;
}

const arg_info_t *record(const arg_info_t *records, int i) {
    return records != nullptr ? &records[i] : nullptr;
}

int fixed_cost(uchar a, uchar f, const arg_info_t *ar, const arg_info_t *fr) {
    if (a == 0xA7) return f == 0xA7 ? depth_cost(ar, fr) : kNoMatch;
    if (f == 0xA7) return depth_cost(ar, fr);
    if (is_lower(a)) return a == f ? 0 : depth_cost(ar, fr);
    if (a == '^')
        return f == '^' && ar != nullptr && fr != nullptr ? compare_function_args(ar, fr)
                                                          : kNoMatch;
    return match_cost(a, f);
}

int variadic_cost(uchar a, uchar v, const arg_info_t *ar, const arg_info_t *fr) {
    if (a == 0xA7 && v == '"') return depth_cost(ar, fr);
    if (is_lower(a) && is_upper(v)) return v == a - 'a' + 'A' ? 0 : depth_cost(ar, fr);
    const int cost = match_cost(a, v);
    if (cost == kNoMatch && a == '@' && v == '"')
        return ar != nullptr && fr != nullptr ? IsSubClassOf(ar, fr) : 0;
    return cost;
}

/* The class of the k-th class position of a prototype's class list. */
const class_def_t *proto_class(const arg_info_t *r, int k) {
    if (r->prototype_classes == nullptr) return nullptr;
    for (int i = 0; i < k; ++i)
        if (r->prototype_classes[i] == nullptr) return nullptr;
    return r->prototype_classes[k];
}

/* The package index of a definition among the program's imports. */
int package_index_of(const function_def_t *def) {
    const prog_imports_t &im = gpProgData->imports;
    const loadlib_t *lib = def->owner != nullptr ? def->owner->package : nullptr;
    for (int i = 0; i < im.n_loadlibs; ++i)
        if (im.loadlibs[i] == lib) return i;
    return im.n_loadlibs;
}

bool is_data_item(const function_def_t *def) {
    return def->accessor != nullptr || def->location_accessor != nullptr;
}

/* The readable form of the call: name and actual argument types. */
std::string described_call(const char *name, const char *actual, const arg_info_t *args) {
    std::string s = std::string(name) + "(";
    for (int i = 0; actual[i] != '\0'; ++i) {
        if (i > 0) s += ", ";
        if (actual[i] == '0') {
            s += "NULL";
            continue;
        }
        arg_info_t a = args[i];
        a.default_value = NAN;
        s += progexec::readable_argument(a, nullptr);
    }
    return s + ")";
}

/* A candidate as the report shows it: a method of a template instance with
 * the instance's bindings put in. */
std::string described_candidate(const function_def_t *def) {
    char text[kReportBytes];
    function_def_t shown = *def;
    static arg_info_t records[PROG_MAX_PACKAGE_ARGS + 1];
    char *resolved = nullptr;
    if (gpClassVarToResolveTi != nullptr && has_template_parameters(def) &&
        def->n_args <= PROG_MAX_PACKAGE_ARGS) {
        resolved = template_signature_of(def, gpClassVarToResolveTi, records);
        if (resolved != nullptr) {
            shown.codes = resolved;
            shown.args = records;
        }
    }
    ExpandTypeOfArgStr(text, sizeof text, def->name, &shown);
    free(resolved);
    return text;
}

/* Choosing among the definitions of one name, in their order. */
struct Choice {
    std::vector<function_def_t *> candidates;
    function_def_t *chosen = nullptr;
    int last = kNoMatch; /* the last result that changed the candidates */
};

void consider(Choice &c, function_def_t *def, const char *actual, const arg_info_t *args) {
    const char *formal = def->codes != nullptr ? def->codes : "";
    const arg_info_t *formal_args = def->args;
    /* a method of a template instance is compared with its bindings put in;
     * one whose parameters are unbound is skipped */
    char *resolved = nullptr;
    static arg_info_t records[PROG_MAX_PACKAGE_ARGS + 1];
    if (gpClassVarToResolveTi != nullptr && has_template_parameters(def) &&
        def->n_args <= PROG_MAX_PACKAGE_ARGS) {
        resolved = template_signature_of(def, gpClassVarToResolveTi, records);
        if (resolved == nullptr) return;
        formal = resolved;
        formal_args = records;
    }
    const int r = compare_signatures(actual, args, formal, formal_args);
    free(resolved);
    if (r == 1) {
        c.chosen = def;
        c.candidates.assign(1, def);
        c.last = 1;
    } else if (r == 0) {
        c.candidates.push_back(def);
        c.chosen = nullptr;
        c.last = 0;
    } else if (r == kNoMatch && giBestMatch == kNoMatch) {
        c.candidates.push_back(def);
        c.last = kNoMatch;
    }
}

/* Without an argument list: the callable definition of no arguments. */
function_def_t *choose_without_arguments(function_def_t **defs) {
    function_def_t *chosen = nullptr;
    for (int i = 0; defs[i] != nullptr; ++i) {
        const function_def_t *d = defs[i];
        if (!is_data_item(d) && (d->codes == nullptr || d->codes[0] == '\0'))
            chosen = defs[i];
        else if (chosen != nullptr)
            chosen = nullptr;
    }
    return chosen;
}

function_def_t *choose(const char *name, function_def_t **defs, const char *actual,
                       const arg_info_t *args) {
    if (defs == nullptr) return nullptr;
    if (actual == nullptr) {
        function_def_t *chosen = choose_without_arguments(defs);
        if (chosen == nullptr) CompErrorForBadFunctionCall(name, nullptr, nullptr, kNoMatch, 0, {});
        return chosen;
    }
    compare_init(actual);
    Choice c;
    for (int i = 0; defs[i] != nullptr; ++i) consider(c, defs[i], actual, args);
    if (c.chosen == nullptr)
        CompErrorForBadFunctionCall(name, actual, args, c.last,
                                    static_cast<int>(c.candidates.size()), c.candidates);
    return c.chosen;
}

} // namespace

void compare_init(const char *actual) {
    (void)actual; /* every position: a default may fill those beyond the call's */
    for (int &cost : gaiMatch) cost = kNoMatch;
    giBestMatch = kNoMatch;
}

int compare_signatures(const char *actual, const arg_info_t *actual_args, const char *formal,
                       const arg_info_t *formal_args) {
    const auto *A = reinterpret_cast<const uchar *>(actual);
    const auto *F = reinterpret_cast<const uchar *>(formal);
    const int nA = static_cast<int>(strlen(actual));
    int nF = static_cast<int>(strlen(formal));
    if (nA > kMaxCallArgs) return kNoMatch;
    uchar variadic = 0;
    if (nF > 0 && is_variadic_char(F[nF - 1])) variadic = F[--nF];
    if (nA == 0 && (nF == 0 || F[0] == '0' || F[0] == '?')) {
        if (giBestMatch > 0) {
            giBestMatch = 0;
            return 1;
        }
        return 0;
    }
    if (nF > 0 && ((F[0] >= '0' && F[0] <= '9') || F[0] == 'A' || F[0] == '?')) {
        if (F[0] != '?' && nA != F[0] - '0') return kNoMatch;
        nF = 0; /* every argument is a float */
        variadic = '.';
        formal_args = nullptr;
    }
    if (variadic == 0 && nA > nF) return kNoMatch;
    if (nF > kMaxCallArgs) return kNoMatch;
    for (int i = 0; i < nA; ++i) {
        const int cost =
            i < nF ? fixed_cost(A[i], F[i], record(actual_args, i), record(formal_args, i))
                   : variadic_cost(A[i], variadic, record(actual_args, i), record(formal_args, nF));
        if (cost == kNoMatch) return kNoMatch;
        gaiMatch1[i] = cost;
    }
    for (int i = nA; i < nF; ++i) {
        const arg_info_t *r = record(formal_args, i);
        if (!may_default(F[i]) || r == nullptr || std::isnan(r->default_value)) return kNoMatch;
        gaiMatch1[i] = 0;
    }
    const int n = nA > nF ? nA : nF;
    bool better = false;
    for (int i = 0; i < n; ++i) {
        if (gaiMatch1[i] > gaiMatch[i]) return -1;
        if (gaiMatch1[i] < gaiMatch[i]) better = true;
    }
    if (!better && !(nA == 0 && giBestMatch == kNoMatch)) return 0;
    memcpy(gaiMatch, gaiMatch1, static_cast<size_t>(n) * sizeof(int));
    giBestMatch = 0;
    return 1;
}

int compare_function_args(const arg_info_t *a, const arg_info_t *f) {
    const char *pa = a->prototype != nullptr ? a->prototype : "";
    const char *pf = f->prototype != nullptr ? f->prototype : "";
    const size_t n = strlen(pa);
    if (n == 0 || n != strlen(pf)) return kNoMatch;
    int k = 0; /* class positions seen */
    for (size_t i = 1; i < n; ++i) {
        const uchar x = static_cast<uchar>(pa[i]), y = static_cast<uchar>(pf[i]);
        if (is_class_char(y) || is_template_char(y)) {
            if (!is_class_char(x) || proto_class(a, k) != proto_class(f, k)) return kNoMatch;
            ++k;
        } else if (x != y) {
            return kNoMatch;
        }
    }
    const uchar ra = static_cast<uchar>(pa[0]), rf = static_cast<uchar>(pf[0]);
    const bool scalar_pair = (ra == '.' && rf == ';') || (ra == ';' && rf == '.');
    return ra == rf || scalar_pair ? 0 : kNoMatch;
}

void CompErrorForBadFunctionCall(const char *name, const char *actual, const arg_info_t *args,
                                 int last, int count,
                                 const std::vector<function_def_t *> &candidates) {
    std::string report;
    if (count > 0 && actual != nullptr) {
        report =
            last == kNoMatch ? "improper argument types:\n   " : "ambiguous function call:\n   ";
        report += described_call(name, actual, args);
        report += last == kNoMatch ? " \nPossible functions would be:"
                                   : " \nPossible candidates would be:";
        for (const function_def_t *def : candidates)
            report += "\n   " + described_candidate(def) + " ";
        if (gpcAmbiguousFunctionArg != nullptr) {
            report += "\nProbable cause of mismatch: \n";
            report += gpcAmbiguousFunctionArg;
            report += "\n";
            free(gpcAmbiguousFunctionArg);
            gpcAmbiguousFunctionArg = nullptr;
        }
    } else if (actual == nullptr) {
        report = " no such constant!";
    }
    if (report.size() >= kReportBytes) report.resize(kReportBytes - 1);
    if (!report.empty()) CompError(report.c_str());
}

function_def_t *FindLoadedFunctionDef1(const char *name, const char *actual, const arg_info_t *args,
                                       int *package_out) {
    function_def_t **defs = FindAllLoadedFunctionDef(name);
    function_def_t *chosen = choose(name, defs, actual, args);
    free(defs);
    if (chosen != nullptr && package_out != nullptr) *package_out = package_index_of(chosen);
    return chosen;
}

function_def_t *FindClassFunctionDef1(const char *name, const char *actual, const arg_info_t *args,
                                      const class_def_t *c) {
    const char *dot = strrchr(name, '.');
    function_def_t **defs = FindAllClassFunctionDef(dot != nullptr ? dot + 1 : name, c);
    function_def_t *chosen = choose(name, defs, actual, args);
    free(defs);
    return chosen;
}

const class_def_t *ClassDefOfFunction(const char *name) {
    const char *dot = name != nullptr ? strrchr(name, '.') : nullptr;
    if (dot == nullptr) return nullptr;
    const std::string instance(name, static_cast<size_t>(dot - name));
    const int v = index_of_symbol(instance.c_str(), gpCurrentFunction);
    if (v == VAR_NOT_FOUND || v >= 0 || (var_type_of(v) & VK_MASK) != VK_CLASS) return nullptr;
    const class_var_t *holder = progexec::class_var(v);
    return holder != nullptr ? holder->class_def : nullptr;
}

function_def_t *FindFunctionDefAndInstance1(const char *name, const char *actual,
                                            const arg_info_t *args, int *var_out) {
    *var_out = VAR_NOT_FOUND;
    if (const class_def_t *c = ClassDefOfFunction(name)) {
        const std::string instance(name, static_cast<size_t>(strrchr(name, '.') - name));
        *var_out = index_of_symbol(instance.c_str(), gpCurrentFunction);
        return FindClassFunctionDef1(name, actual, args, c);
    }
    int package = 0;
    function_def_t *def = FindLoadedFunctionDef1(name, actual, args, &package);
    if (def != nullptr) *var_out = package;
    return def;
}

int has_template_parameters(const function_def_t *def) {
    for (const char *c = def->codes; c != nullptr && *c != '\0'; ++c)
        if (is_template_char(static_cast<uchar>(*c))) return 1;
    return 0;
}
