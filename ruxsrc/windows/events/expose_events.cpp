/* Exposed windows redrawn through their units, size changes handed to the windows' redraw functions, and pending button events let through to the drawing callbacks.
 *
 * Exposure processing works on the events already queued and never blocks.
 * The queue is whole again before any redraw runs, so that unit code may
 * wait for events itself. */
#include <atomic>
#include <vector>

#include "events_internal.h"

namespace rux::win {

namespace {

std::atomic<RuxExposeHandler> gExposeHandler{nullptr};

/* The button event of a window let through to the callbacks, after its
 * motion events are discarded. */
void allow_callback(const Rux_Wdw_t *w) {
    XEvent ev;
    while (XCheckTypedWindowEvent(pDisplay, w->window, MotionNotify, &ev)) {
    }
    if (XCheckWindowEvent(pDisplay, w->window, ButtonPressMask | ButtonReleaseMask, &ev) &&
        !offer_to_callbacks(w, ev, false))
        XPutBackEvent(pDisplay, &ev);
}

/* The descendants of an X window, children before their parent. */
void descendants(Window xw, std::vector<Window> *out, int depth) {
    constexpr int kMaxDepth = 64;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (depth > kMaxDepth || !XQueryTree(pDisplay, xw, &root, &parent, &children, &n)) return;
    std::vector<Window> list(children, children + n);
    if (children) XFree(children);
    for (Window c : list) {
        descendants(c, out, depth + 1);
        out->push_back(c);
    }
}

} // namespace

void process_expose_events(bool release_waiting_mutex) {
    if (!pDisplay) return;
    constexpr int kFixed = 20; /* a queue this short needs no allocation */
    const int n = XEventsQueued(pDisplay, QueuedAlready);
    if (n <= 0) return;
    XEvent fixed[kFixed];
    std::vector<XEvent> more;
    if (n > kFixed) more.resize(static_cast<size_t>(n));
    XEvent *kept = n > kFixed ? more.data() : fixed;
    int nkept = 0;
    std::vector<int> redraw;
    for (int i = 0; i < n; ++i) {
        XEvent ev;
        if (!take_head(&ev)) break;
        const Rux_Wdw_t *w =
            is_exposure(ev.type) ? find_window_by_xwindow(ev.xany.window) : nullptr;
        if (w) {
            if (exposure_count(ev) == 0) redraw.push_back(w->id);
        } else {
            kept[nkept++] = ev;
        }
    }
    put_back_in_order(kept, nkept);
    for (int id : redraw) {
        if (release_waiting_mutex) {
            XWaitingUnlocked unlocked;
            rux_handle_expose_event(id);
        } else {
            rux_handle_expose_event(id);
        }
    }
}

} // namespace rux::win

using namespace rux::win;

extern "C" {

void rux_set_expose_event_handler(RuxExposeHandler handler) { gExposeHandler = handler; }

void rux_handle_expose_event(int id) {
    const int current = rux_winget();
    RuxExposeHandler handler = gExposeHandler.load();
    if (!handler || handler(id) == 0) {
        if (unitptr u = rux_find_u_from_window(id)) {
            ctrl_unit(T_SET_PINS, u);
            ctrl_unit(W_REDRAW, u);
        }
    }
    if (current != RUX_NO_WINDOW && find_window(current) && rux_winget() != current)
        rux_winset(current);
}

void rux_process_expose_events(void) { process_expose_events(false); }

void rux_satisfy_redraw_requests(void) {
    if (!pDisplay) return;
    XEvent ev;
    while (XCheckMaskEvent(pDisplay, StructureNotifyMask, &ev)) {
        if (ev.type != ConfigureNotify) continue;
        const Rux_Wdw_t *w = find_window_by_xwindow(ev.xconfigure.window);
        if (!w ||
            (ev.xconfigure.width == w->window_width && ev.xconfigure.height == w->window_height))
            continue;
        const int id = w->id;
        const RuxRedrawFunction redraw = w->redraw;
        XEvent later;
        while (XCheckWindowEvent(pDisplay, w->window, StructureNotifyMask, &later)) {
        }
        if (redraw) redraw(id);
    }
}

void rux_allow_callback_for_window(int id) {
    if (!pDisplay) return;
    if (const Rux_Wdw_t *w = find_window(id)) allow_callback(w);
}

void rux_allow_subwindow_callbacks(int id) {
    const Rux_Wdw_t *w = find_window(id);
    if (!pDisplay || !w || !has_callbacks()) return;
    std::vector<Window> below;
    descendants(w->window, &below, 0);
    for (Window xw : below)
        if (const Rux_Wdw_t *d = find_window_by_xwindow(xw)) allow_callback(d);
}

} // extern "C"
