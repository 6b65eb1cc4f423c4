/* The pointer: locating it in a window with or without waiting, its position and buttons, pointer events read out, the last button press stored and restored, and the exit request.
 *
 * Positions reported to callers count y upwards from the bottom row of the
 * window; X counts it downwards from the top. */
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <atomic>
#include <climits>
#include <mutex>

#include "events_internal.h"

namespace rux::win {

namespace {

std::atomic<int> giExitRequest{0}; /* while set, rux_locate returns 0 at once */

/* The last button press and a stored copy; while locked the last one is
 * not overwritten. */
std::mutex gButtonMutex;
XEvent gLastButtonPress;
XEvent gStoredButtonPress;
bool gHaveLastPress = false, gHaveStoredPress = false, gPressLocked = false;

/* The height by which y is turned: the record's, else the X window's. */
int height_of(Window xw) {
    if (const Rux_Wdw_t *w = find_window_by_xwindow(xw)) return w->height;
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(pDisplay, xw, &root, &x, &y, &width, &height, &border, &depth)) return 0;
    return static_cast<int>(height);
}

/* What one locate watches. */
struct Watch {
    Window window;
    bool keys;
    bool button[3];
};

Bool is_watched(Display *, XEvent *ev, XPointer arg) {
    const Watch &w = *reinterpret_cast<const Watch *>(arg);
    if (ev->xany.window != w.window) return False;
    switch (ev->type) {
        case MotionNotify:
            return True;
        case KeyPress:
            return w.keys;
        case ButtonPress:
        case ButtonRelease:
            return ev->xbutton.button >= 1 && ev->xbutton.button <= 3 &&
                   w.button[ev->xbutton.button - 1];
        default:
            return False;
    }
}

/* The key of a key press: 1 with *key set, or 0 for a key that gives no
 * character and has no code of its own here. */
int key_of(XKeyEvent *kev, char *key) {
    static const KeySym kOwnCode[] = {167, 181, 196, 214, 220, 223, 228, 246, 252};
    static const struct {
        KeySym sym;
        char code;
    } kNamed[] = {{XK_Escape, 27}, {XK_Home, 20}, {XK_Left, 2}, {XK_Up, 21},
                  {XK_Right, 6},   {XK_Down, 4},  {XK_End, 26}, {XK_Insert, 15}};
    char text[8];
    KeySym sym = NoSymbol;
    const int n = XLookupString(kev, text, sizeof text, &sym, nullptr);
    char c = 0;
    bool found = false;
    if (n == 1) {
        c = text[0];
        found = true;
        for (KeySym own : kOwnCode)
            if (sym == own) c = static_cast<char>(own);
    } else {
        for (const auto &named : kNamed)
            if (sym == named.sym) {
                c = named.code;
                found = true;
            }
    }
    if (!found) return 0;
    if (key) *key = c;
    return 1;
}

void give_focus(Window xw) {
    XErrorTrap trap; /* the window may have become unviewable meanwhile */
    XSetInputFocus(pDisplay, xw, RevertToPointerRoot, CurrentTime);
}

} // namespace

void remember_button_press(const XEvent &ev) {
    if (ev.type != ButtonPress) return;
    std::lock_guard<std::mutex> lock(gButtonMutex);
    if (gPressLocked) return;
    gLastButtonPress = ev;
    gHaveLastPress = true;
}

bool pointer_event_state(const XEvent &ev, int *x, int *y, int *buttons) {
    unsigned int state;
    if (ev.type == MotionNotify) {
        *x = ev.xmotion.x;
        *y = ev.xmotion.y;
        state = ev.xmotion.state;
    } else if (ev.type == ButtonPress || ev.type == ButtonRelease) {
        *x = ev.xbutton.x;
        *y = ev.xbutton.y;
        state = ev.xbutton.state;
    } else {
        return false;
    }
    const unsigned int masks[3] = {Button1Mask, Button2Mask, Button3Mask};
    for (int i = 0; i < 3; ++i) buttons[i] = (state & masks[i]) ? 1 : 0;
    if (ev.type != MotionNotify && ev.xbutton.button >= 1 && ev.xbutton.button <= 3)
        buttons[ev.xbutton.button - 1] = ev.type == ButtonPress ? 1 : 0;
    return true;
}

int offer_to_callbacks(const Rux_Wdw_t *w, const XEvent &ev, bool release_waiting_mutex) {
    int x = 0, y = 0, buttons[3] = {0, 0, 0};
    if (!pointer_event_state(ev, &x, &y, buttons)) return 0;
    const int id = w->id;
    y = w->height - 1 - y;
    if (!release_waiting_mutex) return do_cb(id, x, y, buttons);
    XWaitingUnlocked unlocked;
    return do_cb(id, x, y, buttons);
}

} // namespace rux::win

using namespace rux::win;

extern "C" {

int rux_XLocate(unsigned long *window, int *x, int *y, char *key, int *buttons, int mode) {
    if (!pDisplay || !window || *window == 0) return 0;
    const Window xw = *window;
    const bool wait = mode > 0;
    const int bits = mode == INT_MIN ? 0 : (mode < 0 ? -mode : mode);
    const bool report_x = bits & 16, report_y = bits & 32;
    Watch watch{xw, (bits & 1) != 0, {(bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0}};

    /* size changes first: the window redraws before the pointer is read */
    bool moved = false;
    XEvent ev;
    while (XCheckWindowEvent(pDisplay, xw, StructureNotifyMask, &ev)) {
        if (ev.type == ConfigureNotify) {
            const Rux_Wdw_t *w = find_window_by_xwindow(ev.xconfigure.window);
            if (w && (ev.xconfigure.width != w->window_width ||
                      ev.xconfigure.height != w->window_height)) {
                if (w->redraw) w->redraw(w->id);
                continue;
            }
        }
        moved = true;
    }
    const int height = height_of(xw);

    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(pDisplay, xw, &root, &child, &rx, &ry, &wx, &wy, &mask);
    if (x) *x = wx;
    if (report_y && y) *y = height - (wy + 1);
    const unsigned int button_masks[3] = {Button1Mask, Button2Mask, Button3Mask};
    if (buttons)
        for (int i = 0; i < 3; ++i)
            if (watch.button[i]) buttons[i] = (mask & button_masks[i]) ? 1 : 0;
    if (key) *key = 0;

    int code = 0;
    for (;;) {
        if (!XCheckIfEvent(pDisplay, &ev, is_watched, reinterpret_cast<XPointer>(&watch))) {
            if (!wait || giExitRequest.load()) break;
            report_round(WaitKind::Locate, pause_for_input());
            continue;
        }
        if (ev.type == MotionNotify || moved) {
            if (report_x) {
                if (x) *x = ev.xmotion.x;
                code = 5;
            }
            if (report_y) {
                if (y) *y = height - ev.xmotion.y - 1;
                code = 6;
            }
        }
        if (ev.type == KeyPress) {
            if (key_of(&ev.xkey, key)) code = 1;
            break;
        }
        if (ev.type == ButtonPress || ev.type == ButtonRelease) {
            const int b = static_cast<int>(ev.xbutton.button) - 1;
            const bool pressed = ev.type == ButtonPress;
            if (buttons) buttons[b] = pressed ? 1 : 0;
            remember_button_press(ev);
            give_focus(xw);
            if (!wait || pressed) {
                code = 2 + b;
                break;
            }
        }
        if (!wait) break;
    }
    while (XCheckTypedWindowEvent(pDisplay, xw, MotionNotify, &ev)) {
    }
    return code;
}

int rux_locate(int *x, int *y, char *key, int *buttons, int mode) {
    if (rux_nonlocal_entry) rux_nonlocal_entry();
    if (giExitRequest.load() || !gpRuxWdw) return 0;
    unsigned long xw = gpRuxWdw->window;
    return rux_XLocate(&xw, x, y, key, buttons, mode);
}

int rux_query_pointer(int *x, int *y, int *buttons) {
    if (!gpRuxWdw) return 0;
    const int width = gpRuxWdw->width, height = gpRuxWdw->height;
    int px = 0, py = 0, b[3] = {0, 0, 0};
    unsigned long xw = gpRuxWdw->window;
    rux_XLocate(&xw, &px, &py, nullptr, b, -62);
    if (x) *x = px;
    if (y) *y = py;
    if (buttons)
        for (int i = 0; i < 3; ++i) buttons[i] = b[i];
    return px >= 0 && px < width && py >= 0 && py < height ? 1 : 0;
}

int rux_is_in_window(int id) {
    const Rux_Wdw_t *w = find_window(id);
    if (!pDisplay || !w) return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(pDisplay, w->window, &root, &parent, &children, &n)) return 0;
    if (children) XFree(children);
    Window child = 0;
    int rx, ry, wx, wy;
    unsigned int mask;
    if (!XQueryPointer(pDisplay, parent, &root, &child, &rx, &ry, &wx, &wy, &mask)) return 0;
    return child == w->window ? 1 : 0;
}

int rux_is_in_window_or_subwindow(int id) {
    if (rux_is_in_window(id)) return 1;
    const Rux_Wdw_t *w = find_window(id);
    if (!pDisplay || !w) return 0;
    Window root = 0, child = 0;
    int rx, ry, wx, wy;
    unsigned int mask;
    if (!XQueryPointer(pDisplay, w->window, &root, &child, &rx, &ry, &wx, &wy, &mask)) return 0;
    return child != 0 ? 1 : 0;
}

int rux_pointer_xy(int *x, int *y, int *buttons) {
    if (!pDisplay) return 0;
    unsigned long root = gRootWindow;
    return rux_XLocate(&root, x, y, nullptr, buttons, -62);
}

void rux_query_buttons(int *buttons) {
    if (!pDisplay || !buttons) return;
    Window root = 0, child = 0;
    int rx, ry, wx, wy;
    unsigned int mask = 0;
    XQueryPointer(pDisplay, gRootWindow, &root, &child, &rx, &ry, &wx, &wy, &mask);
    buttons[0] = (mask & Button1Mask) ? 1 : 0;
    buttons[1] = (mask & Button2Mask) ? 1 : 0;
    buttons[2] = (mask & Button3Mask) ? 1 : 0;
}

int evaluate_pointer_event(XEvent *event, int *x, int *y, int *buttons) {
    if (!event || !x || !y || !buttons) return 0;
    if (!pointer_event_state(*event, x, y, buttons)) return 0;
    remember_button_press(*event);
    return 1;
}

int rux_evaluate_pointer_event(XEvent *event, int *x, int *y, int *buttons) {
    if (!event) return 0;
    const Rux_Wdw_t *w = find_window_by_xwindow(event->xany.window);
    if (!w || !evaluate_pointer_event(event, x, y, buttons)) return 0;
    *y = w->height - *y;
    return 1;
}

void rux_store_pointer(void) {
    std::lock_guard<std::mutex> lock(gButtonMutex);
    gStoredButtonPress = gLastButtonPress;
    gHaveStoredPress = gHaveLastPress;
    gPressLocked = true;
}

void rux_restore_pointer(void) {
    XEvent stored;
    bool have;
    {
        std::lock_guard<std::mutex> lock(gButtonMutex);
        stored = gStoredButtonPress;
        have = gHaveStoredPress;
        gPressLocked = false;
    }
    if (!have || !pDisplay) return;
    const Rux_Wdw_t *w = find_window_by_xwindow(stored.xbutton.window);
    if (w && w->mapped)
        XWarpPointer(pDisplay, None, w->window, 0, 0, 0, 0, stored.xbutton.x, stored.xbutton.y);
    XFlush(pDisplay);
}

int rux_locate_requests_exit(void) { return giExitRequest.load(); }
void rux_set_exit_request(void) { giExitRequest = 1; }
void rux_clear_exit_request(void) { giExitRequest = 0; }

} // extern "C"
