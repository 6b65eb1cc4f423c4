/* One-argument transfer functions (activations and their derivatives) with a common float signature. */
#include <cmath>
#include <numbers>

#include "rux_kernel.h"

namespace {
/* Results of the library's math are rounded to float once, at the end. */
inline float to_float(double v) { return static_cast<float>(v); }
} // namespace

extern "C" {

float FUN_GAUSS1(float x) { return to_float(std::exp(-static_cast<double>(x) * x)); }

float FUN_GAUSS(float x) { return to_float(std::exp(-static_cast<double>(x) * x / 2.0)); }

float FUN_NORMAL(float x) {
    const double inv_sqrt_2pi = std::numbers::inv_sqrtpi / std::numbers::sqrt2;
    return to_float(std::exp(-static_cast<double>(x) * x / 2.0) * inv_sqrt_2pi);
}

float FUN_FERMI(float x) { return to_float(1.0 / (1.0 + std::exp(-static_cast<double>(x)))); }

float FUN_DFERMI(float x) {
    const float f = FUN_FERMI(x);
    return f * (1.0f - f);
}

float FUN_TANH(float x) { return to_float(2.0 / (1.0 + std::exp(-2.0 * x)) - 1.0); }

float FUN_DTANH(float x) {
    const float t = FUN_TANH(x);
    return 1.0f - t * t;
}

float FUN_EXP(float x) { return to_float(std::exp(static_cast<double>(x))); }

float FUN_EXPM(float x) { return to_float(std::exp(-static_cast<double>(x))); }

float FUN_IDENT(float x) { return x; }

float FUN_ONE(float) { return 1.0f; }

float FUN_SGN(float x) { return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f); }

float FUN_CLIP0(float x) { return x > 0 ? x : 0.0f; }

float FUN_STEP(float x) { return x > 0 ? 1.0f : 0.0f; }

float FUN_HAT(float x) { return x * x <= 1.0f ? 1.0f : 0.0f; }

float FUN_SIN(float x) { return to_float(std::sin(static_cast<double>(x))); }

float FUN_COS(float x) { return to_float(std::cos(static_cast<double>(x))); }

float FUN_SQR(float x) { return x * x; }

float FUN_SQRT(float x) { return to_float(std::sqrt(static_cast<double>(x))); }

float FUN_ABS(float x) { return std::fabs(x); }
}
