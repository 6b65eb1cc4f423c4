/* What the waits share: the X-waiting mutex, the drawing-callback services, the polling pause and the wait-round probe. */
#include <poll.h>
#include <time.h>

#include "events_internal.h"

namespace rux::win {

// Waits sleep in pause_for_input and hand the measured microseconds to report_round, while the
// callback wrappers answer 0 until their service pointers are filled in.
pthread_mutex_t gsX11Waiting = PTHREAD_MUTEX_INITIALIZER;

DrawingCallbackServices gDrawingCallbacks = {nullptr, nullptr, nullptr};

int has_callbacks() {
    return gDrawingCallbacks.has_callbacks ? gDrawingCallbacks.has_callbacks() : 0;
}

int do_cb(int id, int x, int y, int *buttons) {
    return gDrawingCallbacks.do_cb ? gDrawingCallbacks.do_cb(id, x, y, buttons) : 0;
}

int cb_attached_to_window(int id) {
    return gDrawingCallbacks.cb_attached_to_window ? gDrawingCallbacks.cb_attached_to_window(id)
                                                   : 0;
}

std::atomic<WaitRoundProbe> gWaitRoundProbe{nullptr};

void report_round(WaitKind kind, int64_t pause_us) {
    // One load into a local keeps the tested pointer and the called one the same, even if another
    // thread clears the probe in between.
    if (WaitRoundProbe probe = gWaitRoundProbe.load()) probe(kind, pause_us);
}

int64_t monotonic_us() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

int64_t pause_for_input(int ms) {
    const int64_t start = monotonic_us();
    if (pDisplay) {
        send_held_points();
        // poll sees only the socket, so requests still in Xlib's buffer must go out before
        // sleeping.
        XFlush(pDisplay);
        pollfd pfd{ConnectionNumber(pDisplay), POLLIN, 0};
        poll(&pfd, 1, ms);
    } else {
        // Here ms must stay within 0 to 999, since nanosleep rejects a tv_nsec of a full second.
        timespec t{0, static_cast<long>(ms) * 1000000L};
        nanosleep(&t, nullptr);
    }
    return monotonic_us() - start;
}

} // namespace rux::win
