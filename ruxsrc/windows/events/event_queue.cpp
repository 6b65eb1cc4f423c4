/* The event queue: events put back, removed by window and mask, filtered, trimmed to the newest, listed, and peeked at.
 *
 * The filters take only what is queued already and put the events they keep
 * back in the order they had. */
#include <algorithm>
#include <vector>

#include "events_internal.h"

namespace rux::win {

namespace {

constexpr int kMaxFilterWindows = 50; /* listed windows the filter looks at */
constexpr int kEventsKept = 100;      /* what rux_discard_events leaves      */

Bool any_event(Display *, XEvent *, XPointer) { return True; }

/* Every event queued now, oldest first; reads nothing from the connection. */
std::vector<XEvent> take_queued() {
    std::vector<XEvent> events;
    if (!pDisplay) return events;
    const int n = XEventsQueued(pDisplay, QueuedAlready);
    events.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        XEvent ev;
        if (!take_head(&ev)) break;
        events.push_back(ev);
    }
    return events;
}

void print_event(int number, const XEvent &ev, bool with_window) {
    const Rux_Wdw_t *w = find_window_by_xwindow(ev.xany.window);
    rux_printf("event #%d %s: type = %d serial=%lu \n", number, w ? "RUX" : "ext", ev.type,
               ev.xany.serial);
    if (w && with_window)
        rux_printf("RUX-window id = %d (%d x %d at %d %d)\n", w->id, w->window_width,
                   w->window_height, w->x, w->y);
}

void remove_from(Window xw, long mask) {
    XEvent ev;
    while (XCheckWindowEvent(pDisplay, xw, mask, &ev)) {
    }
}

/* Whether the filter keeps an event of one of the system's windows:
 * button events by the mask alone, the listed kinds by the mask and the
 * window list, exposures by the window list. */
bool filter_keeps(const XEvent &ev, long mask, const std::vector<Window> &listed) {
    long bit;
    switch (ev.type) {
        case ButtonPress:
            return (mask & ButtonPressMask) != 0;
        case ButtonRelease:
            return (mask & ButtonReleaseMask) != 0;
        case MotionNotify:
            bit = PointerMotionMask;
            break;
        case EnterNotify:
            bit = EnterWindowMask;
            break;
        case LeaveNotify:
            bit = LeaveWindowMask;
            break;
        case UnmapNotify:
        case MapNotify:
        case ConfigureNotify:
            bit = StructureNotifyMask;
            break;
        case Expose:
        case GraphicsExpose:
            bit = 0; /* whatever the mask */
            break;
        default:
            return false;
    }
    return (bit == 0 || (mask & bit) != 0) &&
           std::find(listed.begin(), listed.end(), ev.xany.window) != listed.end();
}

} // namespace

bool take_head(XEvent *ev) { return XCheckIfEvent(pDisplay, ev, any_event, nullptr); }

void put_back_in_order(XEvent *events, int n) {
    for (int i = n - 1; i >= 0; --i) XPutBackEvent(pDisplay, &events[i]);
}

} // namespace rux::win

using namespace rux::win;

extern "C" {

void rux_put_back_event(XEvent *event) {
    if (pDisplay && event) XPutBackEvent(pDisplay, event);
}

void rux_remove_events(long mask, int id) {
    const Rux_Wdw_t *w = find_window(id);
    if (pDisplay && w) remove_from(w->window, mask);
}

void rux_remove_events1(long mask, int id) {
    const Rux_Wdw_t *w = find_window(id);
    if (!pDisplay || !w) return;
    remove_from(w->window, mask);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(pDisplay, w->window, &root, &parent, &children, &n)) return;
    for (unsigned int i = 0; i < n; ++i) remove_from(children[i], mask);
    if (children) XFree(children);
}

void rux_remove_events1_except(long mask, int n, const int *ids) {
    std::vector<Window> listed;
    for (int i = 0; ids && i < std::min(n, kMaxFilterWindows); ++i)
        if (const Rux_Wdw_t *w = find_window(ids[i])) listed.push_back(w->window);
    std::vector<XEvent> kept;
    for (const XEvent &ev : take_queued())
        if (!find_window_by_xwindow(ev.xany.window) || filter_keeps(ev, mask, listed))
            kept.push_back(ev);
    put_back_in_order(kept.data(), static_cast<int>(kept.size()));
}

void rux_discard_events(int list) {
    if (!pDisplay) return;
    XEvent ev;
    for (int n = XEventsQueued(pDisplay, QueuedAlready); n > kEventsKept; --n)
        if (!take_head(&ev)) break;
    if (!list) return;
    std::vector<XEvent> kept = take_queued();
    for (size_t i = 0; i < kept.size(); ++i) print_event(static_cast<int>(i), kept[i], false);
    put_back_in_order(kept.data(), static_cast<int>(kept.size()));
}

void rux_show_events(void) {
    std::vector<XEvent> queued = take_queued();
    for (size_t i = 0; i < queued.size(); ++i) print_event(static_cast<int>(i), queued[i], true);
    put_back_in_order(queued.data(), static_cast<int>(queued.size()));
}

int rux_peek_event(void) {
    if (!pDisplay) return 0;
    /* the predicate only looks: it never accepts, so nothing leaves the queue */
    auto look = [](Display *, XEvent *ev, XPointer seen) -> Bool {
        switch (ev->type) {
            case KeyPress:
            case ButtonPress:
            case ButtonRelease:
            case EnterNotify:
            case MotionNotify:
                *reinterpret_cast<bool *>(seen) = true;
                break;
            default:
                break;
        }
        return False;
    };
    bool seen = false;
    XEvent ev;
    XCheckIfEvent(pDisplay, &ev, look, reinterpret_cast<XPointer>(&seen));
    return seen ? 1 : 0;
}

} // extern "C"
