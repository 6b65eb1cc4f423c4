/* Sleeping: fractional waits happen, non-positive and NaN waits do not. */
#include <chrono>
#include <limits>

#include <gtest/gtest.h>

#include "rux_all.h"

namespace {

template <typename F>
double seconds_taken(F f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

TEST(Sleeps, FractionalSecondsAreWaited) {
    EXPECT_GE(seconds_taken([] { EXPECT_EQ(rux_sleep(0.25f), 0); }), 0.25);
    EXPECT_GE(seconds_taken([] { EXPECT_EQ(rux_usleep(30000), 0); }), 0.03);
}

TEST(Sleeps, NonPositiveAndNaNReturnAtOnce) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    /* Together far below one wait of the sizes asked for. */
    const double taken = seconds_taken([&] {
        for (float s : {0.0f, -1.0f, -1e30f, -inf, nan, -nan}) EXPECT_EQ(rux_sleep(s), 0) << s;
        EXPECT_EQ(rux_usleep(0), 0);
        EXPECT_EQ(rux_usleep(-500000), 0);
    });
    EXPECT_LT(taken, 0.2);
}

} // namespace
