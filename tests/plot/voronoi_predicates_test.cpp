/* The exact orientation and in-circle tests, where double arithmetic alone
 * would guess. */
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "plot/voronoi_internal.h"

namespace {

// Compares the signs of the orientation and in-circle tests with known answers, then with each
// other on random input close to degeneracy. Each predicate comes in a plain and an exact form,
// and both must return the same sign for the same points. For orientation, 1 is a
// counter-clockwise turn, -1 a clockwise one and 0 a straight line. For the circle through three
// counter-clockwise points, 1 means the fourth is inside, -1 outside and 0 on it.
TEST(VoronoiPredicates, OrientationSignsOfKnownTriples) {
    const float big = 1e30f, tiny = 1e-40f; /* tiny is subnormal */
    struct Case {
        float v[6];
        int sign;
    } cases[] = {
        {{0, 0, 1, 0, 2, 0}, 0},
        {{0, 0, 1, 0, 0, 1}, 1},
        {{0, 0, 0, 1, 1, 0}, -1},
        {{big, big, 2 * big, 2 * big, 4 * big, 4 * big}, 0},
        {{0, 0, tiny, 0, 3e38f, 1e-45f}, 1},
        /* one ulp above the line through (0.1, 0.1) and (0.3, 0.3) */
        {{0.1f, 0.1f, 0.3f, 0.3f, 0.7f, std::nextafter(0.7f, 1.0f)}, 1},
        {{0.1f, 0.1f, 0.3f, 0.3f, 0.7f, 0.7f}, 0},
    };
    for (const Case &c : cases) {
        // The fifth row's determinant is about 1e-40 * 1e-45, a positive number far too small for
        // a float, so float products would wrongly report a straight line.
        const float *v = c.v;
        EXPECT_EQ(rux::orient_sign(v[0], v[1], v[2], v[3], v[4], v[5]), c.sign) << v[4];
        EXPECT_EQ(rux::orient_sign_exact(v[0], v[1], v[2], v[3], v[4], v[5]), c.sign) << v[4];
    }
}

TEST(VoronoiPredicates, InCircleSignsOfKnownQuadruples) {
    // The fourth corner of a rectangle lies on the circle through the other three. Moving it by a
    // single float step, down for inside or up for outside, must already change the sign.
    const float x0 = 0.1f, x1 = 0.7f, y0 = 0.3f, y1 = 1.9f; /* no sum of these is exact */
    struct Case {
        float v[8];
        int sign;
    } cases[] = {
        {{x0, y0, x1, y0, x1, y1, x0, y1}, 0}, /* the corners of a rectangle */
        {{x0, y0, x1, y0, x1, y1, x0, std::nextafter(y1, 0.0f)}, 1},
        {{x0, y0, x1, y0, x1, y1, x0, std::nextafter(y1, 2.0f)}, -1},
        {{0, 0, 1, 0, 0, 1, 0.5f, 0.5f}, 1},
        {{0, 0, 1, 0, 0, 1, 5, 5}, -1},
        {{0, 0, 3e38f, 0, 0, 3e38f, 1e-45f, 1e-45f}, 1},
    };
    for (const Case &c : cases) {
        const float *v = c.v;
        EXPECT_EQ(rux::incircle_sign(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), c.sign);
        EXPECT_EQ(rux::incircle_sign_exact(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), c.sign);
    }
}

TEST(VoronoiPredicates, FilteredSignsMatchExactOnesNearDegeneracy) {
    // The fixed seed makes every run test the same 2000 rounds.
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 0; i < 2000; ++i) {
        /* Nearly collinear: three points of a line, rounded to floats. */
        const float t[3] = {u(gen), u(gen), u(gen)};
        const float s = u(gen), o = u(gen);
        float v[6];
        for (int k = 0; k < 3; ++k) {
            v[2 * k] = t[k];
            // Rounding moves each point slightly off the line in an unknown direction. No sign can
            // be written down beforehand, so the exact form is the reference.
            v[2 * k + 1] = s * t[k] + o;
        }
        ASSERT_EQ(rux::orient_sign(v[0], v[1], v[2], v[3], v[4], v[5]),
                  rux::orient_sign_exact(v[0], v[1], v[2], v[3], v[4], v[5]));
        /* Nearly co-circular: four points of a circle, rounded to floats. */
        float w[8];
        // The added 0.01 keeps the circle from shrinking to a point.
        const float cx = u(gen), cy = u(gen), r = std::fabs(u(gen)) + 0.01f;
        for (int k = 0; k < 4; ++k) {
            // Each point stays within 0.3 of a quarter turn, or 27 degrees, of its own quarter.
            // Neighbours are thus at least 36 degrees apart and the order stays counter-clockwise.
            const double a = 2 * M_PI * (k + 0.3 * u(gen)) / 4;
            w[2 * k] = static_cast<float>(cx + r * std::cos(a));
            w[2 * k + 1] = static_cast<float>(cy + r * std::sin(a));
        }
        ASSERT_EQ(rux::incircle_sign(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]),
                  rux::incircle_sign_exact(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]));
    }
}

} // namespace
