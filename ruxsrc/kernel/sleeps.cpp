/* Sleeping for fractional seconds or microseconds by select, without signals. */
#include <sys/select.h>

#include <cmath>

#include "kernel_internal.h"
#include "rux_kernel.h"

namespace {

/* Waits sec seconds and usec microseconds (usec below one million). Select
 * is a cancellation point, so a thread box can stop a sleeping thread. */
int wait_for(long sec, long usec) {
    struct timeval tv;
    tv.tv_sec = sec;
    tv.tv_usec = usec;
    return select(0, nullptr, nullptr, nullptr, &tv);
}

} // namespace

extern "C" {

int rux_sleep(float seconds) {
    if (!(seconds > 0.0f)) return 0; /* zero, negative and NaN: no wait */
    const double whole = std::floor(static_cast<double>(seconds));
    const long sec = rux::float_to_int(whole);
    const long usec = rux::float_to_int((static_cast<double>(seconds) - whole) * 1e6);
    return wait_for(sec, usec);
}

int rux_usleep(int microseconds) {
    if (microseconds <= 0) return 0;
    wait_for(microseconds / 1000000, microseconds % 1000000);
    return 0;
}
}
