/* Transfer functions: values, derivatives, saturation and NaN. */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "rux_all.h"

namespace {

// Evaluates the transfer functions at chosen points and compares them with the math library or
// with constants. One table drives the check and covers ordinary arguments, edges, large
// magnitudes and NaN inputs that give a number. Results that are NaN themselves have a test of
// their own, since a comparison by distance cannot accept them.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(TransferFunctions, ValuesMatchTheirDefinitions) {
    // The rows also fix the edges: HAT includes -1 and 1, STEP is still 0 at 0. For a NaN argument
    // SGN, CLIP0, STEP and HAT give 0, and ONE ignores its argument.
    struct Case {
        const char *name;
        float (*fn)(float);
        float x;
        double expected;
    } cases[] = {
        {"GAUSS1", FUN_GAUSS1, 1.0f, std::exp(-1.0)},
        {"GAUSS", FUN_GAUSS, 1.0f, std::exp(-0.5)},
        {"GAUSS", FUN_GAUSS, 0.0f, 1.0},
        {"NORMAL", FUN_NORMAL, 0.0f, 0.3989422804},
        {"NORMAL", FUN_NORMAL, 2.0f, 0.0539909665},
        {"FERMI", FUN_FERMI, 0.0f, 0.5},
        {"FERMI", FUN_FERMI, 2.0f, 1.0 / (1.0 + std::exp(-2.0))},
        {"FERMI", FUN_FERMI, -1000.0f, 0.0},
        {"FERMI", FUN_FERMI, 1000.0f, 1.0},
        {"DFERMI", FUN_DFERMI, 0.0f, 0.25},
        {"DFERMI", FUN_DFERMI, 1000.0f, 0.0},
        {"TANH", FUN_TANH, 0.5f, std::tanh(0.5)},
        {"TANH", FUN_TANH, -3.0f, std::tanh(-3.0)},
        {"TANH", FUN_TANH, 100.0f, 1.0},
        {"TANH", FUN_TANH, -100.0f, -1.0},
        {"DTANH", FUN_DTANH, 0.0f, 1.0},
        {"DTANH", FUN_DTANH, 1.0f, 1.0 - std::tanh(1.0) * std::tanh(1.0)},
        {"EXP", FUN_EXP, 1.0f, std::exp(1.0)},
        {"EXPM", FUN_EXPM, 1.0f, std::exp(-1.0)},
        {"IDENT", FUN_IDENT, -2.5f, -2.5},
        {"ONE", FUN_ONE, 123.0f, 1.0},
        {"ONE", FUN_ONE, kNaN, 1.0},
        {"SGN", FUN_SGN, 0.0f, 0.0},
        {"SGN", FUN_SGN, -0.0f, 0.0},
        {"SGN", FUN_SGN, 0.1f, 1.0},
        {"SGN", FUN_SGN, -7.0f, -1.0},
        {"SGN", FUN_SGN, kNaN, 0.0},
        {"CLIP0", FUN_CLIP0, 2.5f, 2.5},
        {"CLIP0", FUN_CLIP0, -2.5f, 0.0},
        {"CLIP0", FUN_CLIP0, kNaN, 0.0},
        {"STEP", FUN_STEP, 0.0f, 0.0},
        {"STEP", FUN_STEP, 1e-30f, 1.0},
        {"STEP", FUN_STEP, kNaN, 0.0},
        {"HAT", FUN_HAT, 1.0f, 1.0},
        {"HAT", FUN_HAT, -1.0f, 1.0},
        {"HAT", FUN_HAT, 1.0001f, 0.0},
        {"HAT", FUN_HAT, kNaN, 0.0},
        {"SIN", FUN_SIN, 0.5f, std::sin(0.5)},
        {"COS", FUN_COS, 0.5f, std::cos(0.5)},
        {"SQR", FUN_SQR, -3.0f, 9.0},
        {"SQRT", FUN_SQRT, 2.0f, std::sqrt(2.0)},
        {"ABS", FUN_ABS, -4.5f, 4.5},
    };
    // The tolerance is absolute up to 1 and relative above: 1e-6 for an expected 0.5, 9e-6 for an
    // expected 9.
    for (const Case &k : cases)
        EXPECT_NEAR(k.fn(k.x), k.expected, 1e-6 * std::max(1.0, std::fabs(k.expected)))
            << k.name << "(" << k.x << ")";
}

TEST(TransferFunctions, SquareRootOfNegativeIsNaN) {
    EXPECT_TRUE(std::isnan(FUN_SQRT(-1.0f)));
    // TANH and FERMI level off for large arguments, but a NaN must pass through and not end up at
    // one of the limits.
    EXPECT_TRUE(std::isnan(FUN_TANH(kNaN)));
    EXPECT_TRUE(std::isnan(FUN_FERMI(kNaN)));
}

} // namespace
