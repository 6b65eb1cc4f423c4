/* Random values for the random-initialisation ctrl modes. */
#include <cmath>
#include <cstdlib>

#include "rux_kernel.h"

namespace {

/* The second value of the last Gaussian pair and the half range it was made
 * for; a zero value means the cache is empty. Process-wide and unlocked, as
 * drand48's own state is. */
double g_cached_gauss = 0.0;
double g_cached_half_range = 0.0;

/* A standard normal value by the polar method; the pair's second value is
 * kept for the next call with the same half range. */
double standard_gauss(double half_range) {
    if (g_cached_gauss != 0.0 && g_cached_half_range == half_range) {
        double g = g_cached_gauss;
        g_cached_gauss = 0.0;
        return g;
    }
    double x, y, s;
    do {
        x = 2.0 * drand48() - 1.0;
        y = 2.0 * drand48() - 1.0;
        s = x * x + y * y;
    } while (s >= 1.0 || s == 0.0);
    double f = std::sqrt(-2.0 * std::log(s) / s);
    g_cached_gauss = y * f;
    g_cached_half_range = half_range;
    return x * f;
}

} // namespace

extern "C" float rux_drand48(int mode) {
    const float low = RND_LIMIT1;
    const float high = RND_LIMIT2;
    switch (mode) {
        case I_RND:
        case I_NOR:
            return static_cast<float>(low + drand48() * (static_cast<double>(high) - low));
        case I_BINARY:
        case I_SIGN:
            return drand48() <= RND_PROB ? high : low;
        case I_GAUSS:
        case I_GAUSS_NOR: {
            const double h = (static_cast<double>(high) - low) / 2.0;
            const double g = standard_gauss(h);
            return static_cast<float>((static_cast<double>(low) + high) / 2.0 + h * g);
        }
        default:
            return static_cast<float>(drand48());
    }
}
