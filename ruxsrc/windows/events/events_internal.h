/* State and helpers shared by the event modules: the X-waiting mutex, the drawing-callback services, the polling pause and the wait-round probe. */
#ifndef RUX_WINDOWS_EVENTS_INTERNAL_H
#define RUX_WINDOWS_EVENTS_INTERNAL_H

#include <X11/Xlib.h>
#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "windows/windows_internal.h"

namespace rux::win {

/* Held by a thread for the whole time it waits in, or takes events from,
 * the queue in the general and modal waits; released around every call
 * into unit, handler or callback code, so that the graphics lock and this
 * mutex are never taken in opposite orders. */
extern pthread_mutex_t gsX11Waiting;

/* Releases the X-waiting mutex for the life of the object. */
class XWaitingUnlocked {
public:
    XWaitingUnlocked() { pthread_mutex_unlock(&gsX11Waiting); }
    ~XWaitingUnlocked() { pthread_mutex_lock(&gsX11Waiting); }
    XWaitingUnlocked(const XWaitingUnlocked &) = delete;
    XWaitingUnlocked &operator=(const XWaitingUnlocked &) = delete;
};

/* ---- drawing callbacks of the plotting subsystem ----
 * The plotting subsystem sits above this layer and installs its services
 * here; while none are installed there are no callbacks and no event is
 * taken. */
struct DrawingCallbackServices {
    int (*has_callbacks)(void);                       /* 1: some are registered      */
    int (*do_cb)(int id, int x, int y, int *buttons); /* 1: a callback took the event */
    int (*cb_attached_to_window)(int id);             /* 1: one was drawn there       */
};
extern DrawingCallbackServices gDrawingCallbacks;
int has_callbacks();
int do_cb(int id, int x, int y, int *buttons);
int cb_attached_to_window(int id);

/* ---- rounds of the waits ----
 * Every wait reports each round to an optional probe: a blocking wait one
 * round per event taken, with the time it was blocked; a polling wait one
 * round per poll, with the time it paused. */
enum class WaitKind { General, Modal, Widget, WidgetIdle, Locate, NoKey };
using WaitRoundProbe = void (*)(WaitKind kind, int64_t pause_us);
extern std::atomic<WaitRoundProbe> gWaitRoundProbe;
void report_round(WaitKind kind, int64_t pause_us);
int64_t monotonic_us();

/* The pause of one polling round: at most kPollPauseMs, ended early when
 * input arrives on the connection. Returns the microseconds paused. */
constexpr int kPollPauseMs = 5;
int64_t pause_for_input(int ms = kPollPauseMs);

/* ---- window 2, window entering, the last button press (event_waits.cpp) ---- */
/* Window 2's record, or null (also once the window has gone). */
Rux_Wdw_t *window2();
/* Records the window (id) that the pointer entered with a returned event. */
void record_window_entering(const XEvent &ev, int id);

/* ---- exposures (expose_events.cpp) ---- */
/* rux_process_expose_events, optionally releasing the X-waiting mutex
 * around the redraws (the queue is whole again before any redraw runs). */
void process_expose_events(bool release_waiting_mutex);

/* ---- pointer (pointer.cpp) ---- */
/* Records a button press as the last one unless the record is locked. */
void remember_button_press(const XEvent &ev);
/* The three button states of a pointer event, the changed button of a
 * press or release included; x and y as X counts them. False for other
 * events. */
bool pointer_event_state(const XEvent &ev, int *x, int *y, int *buttons);
/* Offers a pointer event of a window with a record to the drawing
 * callbacks (y turned upwards), optionally releasing the X-waiting mutex
 * around the call; 1 when one took it. */
int offer_to_callbacks(const Rux_Wdw_t *w, const XEvent &ev, bool release_waiting_mutex);

/* ---- queue (event_queue.cpp) ---- */
/* Takes the head of the queue; reads the connection only when the queue is
 * empty, which another thread may have caused. */
bool take_head(XEvent *ev);
/* Puts events back at the head of the queue so that they come out in the
 * order given. */
void put_back_in_order(XEvent *events, int n);
/* Whether an event is a pointer event (motion, press, release). */
inline bool is_pointer_event(int type) {
    return type == MotionNotify || type == ButtonPress || type == ButtonRelease;
}
inline bool is_exposure(int type) { return type == Expose || type == GraphicsExpose; }
/* The count of an exposure event (0: last of its series). */
inline int exposure_count(const XEvent &ev) {
    return ev.type == Expose ? ev.xexpose.count : ev.xgraphicsexpose.count;
}

} // namespace rux::win

#endif
