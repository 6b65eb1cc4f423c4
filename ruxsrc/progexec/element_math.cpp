/* The C functions of the element-wise math kinds and the library's own small math functions. */
#include <cmath>
#include <cstdlib>

#include "progexec/prog_kinds.h"
#include "rux_prog.h"

namespace {

// Gives the math functions one plain double(double) shape, since the std:: names are overloaded
// for several floating types, and pairs each with an instruction kind in a constant table.
// rux_function_of_instruction_type searches that table and hands back the function pointer.
// Functions with C linkage, such as step1 and fermi1, sit in the same table although their bodies
// come after it.
double c_fabs(double x) { return std::fabs(x); }
double c_sqrt(double x) { return std::sqrt(x); }
double c_erf(double x) { return std::erf(x); }
double c_erfc(double x) { return std::erfc(x); }
double c_exp(double x) { return std::exp(x); }
double c_log(double x) { return std::log(x); }
double c_log10(double x) { return std::log10(x); }
double c_rint(double x) { return std::rint(x); }
double c_floor(double x) { return std::floor(x); }
double c_ceil(double x) { return std::ceil(x); }
double c_sin(double x) { return std::sin(x); }
double c_cos(double x) { return std::cos(x); }
double c_tan(double x) { return std::tan(x); }
double c_asin(double x) { return std::asin(x); }
double c_acos(double x) { return std::acos(x); }
double c_atan(double x) { return std::atan(x); }
double c_sinh(double x) { return std::sinh(x); }
double c_cosh(double x) { return std::cosh(x); }
double c_tanh(double x) { return std::tanh(x); }
double c_asinh(double x) { return std::asinh(x); }
double c_acosh(double x) { return std::acosh(x); }
double c_atanh(double x) { return std::atanh(x); }

struct ElementFunction {
    int kind;
    ProgBuiltinFunction function;
};

/* One row per element-wise math kind; every other kind has none. */
const ElementFunction kElementFunctions[] = {
    {OP_ABS, c_fabs},   {OP_SQRT, c_sqrt},   {OP_STEP, step1},    {OP_NONEG, noneg1},
    {OP_ERF, c_erf},    {OP_ERFC, c_erfc},   {OP_SGN, sgn1},      {OP_EXP, c_exp},
    {OP_LOG, c_log},    {OP_LOG10, c_log10}, {OP_RND01, rnd01_1}, {OP_GRND, grnd_1},
    {OP_RINT, c_rint},  {OP_FLOOR, c_floor}, {OP_CEIL, c_ceil},   {OP_ISNAN, isnan1},
    {OP_SIN, c_sin},    {OP_COS, c_cos},     {OP_TAN, c_tan},     {OP_ASIN, c_asin},
    {OP_ACOS, c_acos},  {OP_ATAN, c_atan},   {OP_SINH, c_sinh},   {OP_COSH, c_cosh},
    {OP_TANH, c_tanh},  {OP_ASINH, c_asinh}, {OP_ACOSH, c_acosh}, {OP_ATANH, c_atanh},
    {OP_FERMI, fermi1},
};

} // namespace

extern "C" {

// Zero gives 0, and so does NaN, because the comparison is then false.
double step1(double x) { return x > 0 ? 1.0 : 0.0; }

// NaN becomes 0 here instead of passing through.
double noneg1(double x) { return x > 0 ? x : 0.0; }

double sgn1(double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; }

double isnan1(double x) { return std::isnan(x) ? 1.0 : 0.0; }

// The denominator is at least 1, so no division by zero can occur: x = 0 gives 0.5, and a very
// negative x overflows exp to infinity and gives 0.
double fermi1(double x) { return 1.0 / (std::exp(-x) + 1.0); }

// x is the scale: with x = 3 the result lies in [0, 3). Each call advances the drand48 state that
// grnd_1 also draws from.
double rnd01_1(double x) { return x * drand48(); }

/* Polar method: u and v kept in single precision, as is the root factor. */
double grnd_1(double x) {
    float u, v;
    double s;
    // Repeats until the point lies inside the unit circle but off its centre, where log(s) / s
    // would be undefined.
    do {
        u = static_cast<float>(2.0 * drand48() - 1.0);
        v = static_cast<float>(2.0 * drand48() - 1.0);
        s = static_cast<double>(u) * u + static_cast<double>(v) * v;
    } while (s >= 1.0 || s == 0.0);
    // log(s) is negative for s between 0 and 1, so the root is real: s = 0.5 gives about 1.665.
    const float factor = static_cast<float>(std::sqrt(-2.0 * std::log(s) / s));
    // x scales the deviate. The second one, v * factor, is dropped, so no state is kept between
    // calls.
    return x * u * factor;
}

// Kinds without a row give null, so the result needs a check before it is called.
ProgBuiltinFunction rux_function_of_instruction_type(int kind) {
    for (const ElementFunction &row : kElementFunctions)
        if (row.kind == kind) return row.function;
    return nullptr;
}

} // extern "C"
