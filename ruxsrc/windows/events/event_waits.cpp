/* The general, editor and modal waits: events delivered to their windows' handlers, exposures redrawn, pointer events offered to the drawing callbacks, the rest returned.
 *
 * A wait holds the X-waiting mutex while it blocks on the queue and takes
 * events from it, and releases it around every call into handler, unit or
 * callback code. Records may go while the mutex is released, so a wait
 * keeps window ids across such calls, never record pointers. */
#include <algorithm>
#include <atomic>
#include <vector>

#include "events_internal.h"

namespace rux::win {

namespace {

std::atomic<int> giWindowEntered{RUX_NO_WINDOW};   /* entered with the last event */
std::atomic<int> giWindowOfPointer{RUX_NO_WINDOW}; /* where the pointer was seen   */
/* Window 2 is kept by id so that a closed window leaves no dangling record. */
std::atomic<int> giWindow2{RUX_NO_WINDOW};
std::atomic<int> giEnteredWindow2{0};
/* The X window the innermost modal wait blocks for, 0 outside one. */
std::atomic<unsigned long> gModalWaitXWindow{0};

/* The events the general and modal waits read. */
Bool is_waited_for(Display *, XEvent *ev, XPointer) { return rux_is_waited_event(ev) ? True : False; }

/* Blocks until a waited-for event is queued and takes it: one round. */
void take_waited_for(XEvent *ev, WaitKind kind) {
    send_held_points();
    const int64_t start = monotonic_us();
    XIfEvent(pDisplay, ev, is_waited_for, nullptr);
    report_round(kind, monotonic_us() - start);
}

int id_of(const Rux_Wdw_t *w) { return w ? w->id : RUX_NO_WINDOW; }

void run_handler(const Rux_Wdw_t *w, XEvent *ev) {
    RuxEventHandler handler = w->event_handler;
    void *argument = w->handler_argument;
    XWaitingUnlocked unlocked;
    handler(ev, argument);
}

void handle_exposure(int id) {
    XWaitingUnlocked unlocked;
    rux_handle_expose_event(id);
}

void process_exposures() { process_expose_events(true); }

/* Whether the walk from r up through the parents' records meets w or
 * window 2; *at_window2 tells which. */
bool belongs_to(const Rux_Wdw_t *r, const Rux_Wdw_t *w, const Rux_Wdw_t *w2, bool *at_window2) {
    constexpr int kMaxDepth = 64; /* guards against a parent chain that loops */
    for (int depth = 0; r && depth < kMaxDepth; ++depth) {
        if (r == w || r == w2) {
            *at_window2 = r != w;
            return true;
        }
        r = find_window_by_xwindow(r->parent);
    }
    return false;
}

/* The events that one modal wait set aside, put back when it ends or
 * starts over. */
class SetAside {
public:
    explicit SetAside(size_t capacity) : capacity_(capacity) { events_.reserve(capacity + 1); }
    bool full() const { return events_.size() >= capacity_; }
    void add(const XEvent &ev) { events_.push_back(ev); }
    /* Back at the head of the queue in the order set aside: the newest
     * comes out first. */
    void put_back() {
        for (XEvent &ev : events_) XPutBackEvent(pDisplay, &ev);
        events_.clear();
    }

private:
    size_t capacity_;
    std::vector<XEvent> events_;
};

} // namespace

Rux_Wdw_t *window2() {
    const int id = giWindow2.load();
    return id == RUX_NO_WINDOW ? nullptr : find_window(id);
}

void record_window_entering(const XEvent &ev, int id) {
    if (ev.type == EnterNotify || (ev.type == MotionNotify && id != giWindowOfPointer.load())) {
        giWindowOfPointer = id;
        giWindowEntered = id;
    } else {
        giWindowEntered = RUX_NO_WINDOW;
    }
}

} // namespace rux::win

using namespace rux::win;

extern "C" {

int rux_is_waited_event(const XEvent *event) {
    if (!event) return 0;
    switch (event->type) {
        case KeyPress:
        case KeyRelease:
        case ButtonPress:
        case ButtonRelease:
        case EnterNotify:
        case LeaveNotify:
        case MotionNotify:
        case Expose:
        case GraphicsExpose:
            return 1;
        default:
            return 0;
    }
}

int rux_wait_for_event(XEvent *event) {
    if (!pDisplay) return RUX_NO_WINDOW;
    XSync(pDisplay, False);
    pthread_mutex_lock(&gsX11Waiting);
    XEvent ev;
    bool accelerator = false;
    int id = RUX_NO_WINDOW;
    for (;;) {
        take_waited_for(&ev, WaitKind::General);
        accelerator = ev.type == KeyPress && rux_accelerator_cmd(&ev);
        const Rux_Wdw_t *w = find_window_by_xwindow(ev.xany.window);
        if (!w) {
            if (!accelerator) continue;
            XSync(pDisplay, False);
            pthread_mutex_unlock(&gsX11Waiting);
            return RUX_NO_WINDOW;
        }
        id = w->id;
        if (w->event_handler) {
            run_handler(w, &ev);
            continue;
        }
        if (is_exposure(ev.type)) {
            if (exposure_count(ev) == 0) handle_exposure(id);
            continue;
        }
        if (is_pointer_event(ev.type) && has_callbacks()) {
            if (offer_to_callbacks(w, ev, true)) continue;
        } else {
            process_exposures();
        }
        break;
    }
    if (event && ev.type != MapNotify)
        *event = ev;
    else if (!accelerator)
        XPutBackEvent(pDisplay, &ev);
    record_window_entering(ev, id);
    XSync(pDisplay, False);
    pthread_mutex_unlock(&gsX11Waiting);
    return id;
}

/* Events with equal serial numbers may still differ (the server gives every
 * event after one request the same serial), so an event counts as the one
 * returned last only when its serial, type, window and time all agree. */
int vyr_wait_for_event(XEvent *event) {
    static bool have_last = false;
    static XEvent last;
    static int last_id = RUX_NO_WINDOW;
    if (!event) {
        rux_fprintf(stderr, "%s", "vyr_wait_for_event(): illegal NULL parameter!");
        return RUX_NO_WINDOW;
    }
    auto time_of = [](const XEvent &e) -> Time {
        switch (e.type) {
            case KeyPress:
            case KeyRelease:
                return e.xkey.time;
            case ButtonPress:
            case ButtonRelease:
                return e.xbutton.time;
            case MotionNotify:
                return e.xmotion.time;
            case EnterNotify:
            case LeaveNotify:
                return e.xcrossing.time;
            default:
                return 0;
        }
    };
    auto same_as_last = [&](const XEvent &e) {
        return have_last && e.xany.serial == last.xany.serial && e.type == last.type &&
               e.xany.window == last.xany.window && time_of(e) == time_of(last);
    };
    if (have_last && last_id != RUX_NO_WINDOW) rux_remove_events(PointerMotionMask, last_id);
    int id;
    do {
        id = rux_wait_for_event(event);
        if (id == RUX_NO_WINDOW) return id; /* an accelerator outside the system's windows */
    } while (same_as_last(*event));
    last = *event;
    last_id = id;
    have_last = true;
    return id;
}

int rux_wait_for_window_or_subwindow_event(int id, XEvent *event) {
    giEnteredWindow2 = 0;
    if (!pDisplay || !find_window(id)) return RUX_NO_WINDOW;
    int result = RUX_NO_WINDOW;
    pthread_mutex_lock(&gsX11Waiting);
    const unsigned long outer = gModalWaitXWindow.exchange(find_window(id)->window);
    for (bool finished = false; !finished;) {
        SetAside aside(static_cast<size_t>(XEventsQueued(pDisplay, QueuedAlready)) + 1);
        for (;;) {
            XEvent ev;
            take_waited_for(&ev, WaitKind::Modal);
            if (ev.type == KeyPress && rux_accelerator_cmd(&ev)) {
                if (event) *event = ev;
                aside.put_back();
                finished = true;
                break;
            }
            const Rux_Wdw_t *r = find_window_by_xwindow(ev.xany.window);
            if (r && ev.type == LeaveNotify) {
                /* a press that follows the leaving matters more than the leaving */
                XSync(pDisplay, False);
                XEvent press;
                if (XCheckTypedWindowEvent(pDisplay, r->window, ButtonPress, &press)) ev = press;
            }
            if (r && r->event_handler) {
                aside.put_back();
                run_handler(r, &ev);
                break;
            }
            if (is_exposure(ev.type)) {
                aside.put_back();
                if (r && exposure_count(ev) == 0) handle_exposure(r->id);
                break;
            }
            const int rid = id_of(r);
            process_exposures();
            if (ev.type == NoExpose) {
                aside.put_back();
                break;
            }
            r = find_window(rid);
            bool at_window2 = false;
            if (r && belongs_to(r, find_window(id), window2(), &at_window2)) {
                if (event) *event = ev;
                result = r->id;
                if (at_window2 && ev.type == EnterNotify) giEnteredWindow2 = 1;
                aside.put_back();
                if (is_pointer_event(ev.type) && has_callbacks() &&
                    offer_to_callbacks(r, ev, true)) {
                    result = RUX_NO_WINDOW;
                    break;
                }
                record_window_entering(ev, result);
                finished = true;
                break;
            }
            const bool dropped = !r || ev.type == MotionNotify || ev.type == NoExpose;
            if (aside.full()) {
                /* more events of other windows than there was room for: the
                 * wait ends, and the one that overflowed is kept as well */
                if (!dropped) aside.add(ev);
                aside.put_back();
                result = RUX_NO_WINDOW;
                finished = true;
                break;
            }
            if (!dropped) aside.add(ev);
        }
    }
    gModalWaitXWindow.store(outer);
    pthread_mutex_unlock(&gsX11Waiting);
    return result;
}

unsigned long rux_modal_wait_xwindow(void) { return gModalWaitXWindow.load(); }

void rux_event_handling_for_window2(int id) {
    giWindow2 = find_window(id) ? id : RUX_NO_WINDOW;
    giEnteredWindow2 = 0;
}

int rux_entered_window2(void) { return giEnteredWindow2.load(); }

int rux_window_entered(void) { return giWindowEntered.load(); }

} // extern "C"
