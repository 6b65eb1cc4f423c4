/* Built-in scalar functions passed by name, and runs of a program's public functions. */
#include <cmath>
#include <cstdlib>

#include "progexec/exec_internal.h"

namespace {
// The cmath names are overloaded, so each wrapper gives the table below one function of exactly
// double(double).
double c_fabs(double x) { return std::fabs(x); }
double c_sin(double x) { return std::sin(x); }
double c_cos(double x) { return std::cos(x); }
double c_tan(double x) { return std::tan(x); }
double c_sinh(double x) { return std::sinh(x); }
double c_cosh(double x) { return std::cosh(x); }
double c_tanh(double x) { return std::tanh(x); }
double c_sqrt(double x) { return std::sqrt(x); }
double c_exp(double x) { return std::exp(x); }
double c_log(double x) { return std::log(x); }
double c_log10(double x) { return std::log10(x); }
double c_erf(double x) { return std::erf(x); }
double c_erfc(double x) { return std::erfc(x); }
double c_asin(double x) { return std::asin(x); }
double c_acos(double x) { return std::acos(x); }
double c_atan(double x) { return std::atan(x); }
double c_asinh(double x) { return std::asinh(x); }
double c_acosh(double x) { return std::acosh(x); }
double c_atanh(double x) { return std::atanh(x); }
double c_ceil(double x) { return std::ceil(x); }
double c_floor(double x) { return std::floor(x); }
double c_rint(double x) { return std::rint(x); }
} // namespace

// Entry i here names entry i of apBuiltinFunction, so both tables must change together. The null
// entries after "rint" end the name search; a name placed behind one would not be found.
const char *apcBuiltinFunctionName[PROG_BUILTIN_SLOTS] = {
    "fermi", "step",  "noneg", "rnd",   "grnd", "abs",   "sin",  "cos",   "tan",   "sinh",
    "cosh",  "tanh",  "sqrt",  "exp",   "log",  "log10", "erf",  "erfc",  "asin",  "acos",
    "atan",  "asinh", "acosh", "atanh", "ceil", "floor", "rint", nullptr, nullptr, nullptr};

ProgBuiltinFunction apBuiltinFunction[PROG_BUILTIN_SLOTS] = {
    fermi,  step,    noneg,   rnd,     grnd,   c_fabs,  c_sin,  c_cos,   c_tan,   c_sinh,
    c_cosh, c_tanh,  c_sqrt,  c_exp,   c_log,  c_log10, c_erf,  c_erfc,  c_asin,  c_acos,
    c_atan, c_asinh, c_acosh, c_atanh, c_ceil, c_floor, c_rint, nullptr, nullptr, nullptr};

// Returns the slot shared by both tables, or -1 for a null or unknown name; "sin" gives 6, where
// apBuiltinFunction holds c_sin. Case matters.
int find_index_of_builtin_function(const char *name) {
    if (name == nullptr) return -1;
    for (int i = 0; i < PROG_BUILTIN_SLOTS && apcBuiltinFunctionName[i] != nullptr; ++i)
        if (strcmp(apcBuiltinFunctionName[i], name) == 0) return i;
    return -1;
}

// Gives 0.5 at x = 0; for very negative x the exponential overflows to infinity and the result is
// 0.
double fermi(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// Zero itself gives 0, and so does NaN, as the comparison fails.
double step(double x) { return x > 0 ? 1.0 : 0.0; }

double noneg(double x) { return x > 0 ? x : 0.0; }

// drand48 lies in [0, 1), so a positive x is never reached and a negative x gives values in (x,
// 0].
double rnd(double x) { return drand48() * x; }

double grnd(double x) {
    // The limits are shared globals: they become -x and x for this one draw, then get their old
    // values back.
    const float low = RND_LIMIT1, high = RND_LIMIT2;
    RND_LIMIT1 = static_cast<float>(-x);
    RND_LIMIT2 = static_cast<float>(x);
    const double draw = rux_drand48(I_GAUSS);
    RND_LIMIT1 = low;
    RND_LIMIT2 = high;
    return draw;
}

float prog_grnd_function(float x) { return static_cast<float>(grnd(x)); }

// Method 0 is refused like an index out of range. A refusal returns 0, which a caller cannot tell
// from a method that yields 0.
int CallPublicFunction(int value, int method, prog_data *prog) {
    if (prog == nullptr || prog->instructions == nullptr || method < 1 || method >= prog->n_methods)
        return 0;
    const prog_method_t *m = prog->methods[method];
    if (m == nullptr || m->function == nullptr) return 0;
    // The run starts without the context, variables or index shifts of an earlier one; this
    // function does not restore them afterwards.
    gpCurrentContext = nullptr;
    gppfAutoVar = nullptr;
    gpiCurrentIndexShift = nullptr;
    set_current_function(nullptr);
    prog->status = 0;
    // The header is the instruction just before the entry, so entry must be at least 1.
    prog_instruction *header = prog->instructions + m->function->entry - 1;
    // The argument and result travel as float, so integers beyond 2^24 may be rounded: 16777217
    // arrives as 16777216.
    const float result = ExecuteInstructions0(static_cast<float>(value), header, 0, method, prog);
    return progexec::trunc_int(result);
}
