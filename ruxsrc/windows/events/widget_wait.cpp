/* The widget wait: the next event of one mapped window, with the dialog-level idle tasks run while the window is quiet. */
#include <algorithm>

#include "events_internal.h"

using namespace rux::win;

namespace {

constexpr long kWidgetEvents = KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                               EnterWindowMask | LeaveWindowMask | PointerMotionMask |
                               StructureNotifyMask;
constexpr int kIdleLevel = 1; /* the level of dialog and widget waits */

/* One round of idle tasks; a round that found nothing to sleep for pauses
 * on the connection for the rest of the polling pause. */
int64_t idle_round() {
    const int64_t start = monotonic_us();
    rux_service_idle_tasks(kIdleLevel);
    const int64_t spent = monotonic_us() - start;
    const int64_t rest_ms = kPollPauseMs - spent / 1000;
    if (rest_ms > 0) return spent + pause_for_input(static_cast<int>(rest_ms));
    return spent;
}

} // namespace

extern "C" {

int rux_wait_for_widget_event(int id) {
    const Rux_Wdw_t *w = find_window(id);
    if (!pDisplay || !w || !w->mapped) return 0;
    const Window xw = w->window;
    XEvent ev;
    bool blocked = false;
    for (;;) {
        if (rux_has_idle_tasks(kIdleLevel)) {
            if (XCheckWindowEvent(pDisplay, xw, kWidgetEvents, &ev)) break;
            report_round(WaitKind::WidgetIdle, idle_round());
            continue;
        }
        const int64_t start = monotonic_us();
        send_held_points();
        XWindowEvent(pDisplay, xw, kWidgetEvents, &ev);
        report_round(WaitKind::Widget, monotonic_us() - start);
        blocked = true;
        break;
    }
    if (blocked && ev.type == LeaveNotify) {
        XEvent press;
        if (XCheckTypedWindowEvent(pDisplay, xw, ButtonPress, &press)) ev = press;
    }
    rux_process_expose_events();
    if (ev.type == KeyPress && rux_accelerator_cmd(&ev)) return KeyPress;
    if (ev.type != MotionNotify && ev.type != EnterNotify && ev.type != LeaveNotify)
        XPutBackEvent(pDisplay, &ev);
    record_window_entering(ev, id);
    return ev.type;
}

} // extern "C"
