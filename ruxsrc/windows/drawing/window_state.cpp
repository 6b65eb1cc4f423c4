/* Window state: the current colour, line width and drawing mode, the world window, preferred geometry, moving, resizing and querying the current window.
 *
 * Colour and line-width changes go to the PostScript writer while a stream
 * is connected. Every wait for the server here is bounded in time, so a
 * window manager that never answers cannot hang the caller. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>

#include "windows/windows_internal.h"

namespace rux::win {

namespace {

constexpr int kSubwindowWaitMs = 300; /* a subwindow resize waits at most this long */

// Negative indices down to -kColorOffset are valid: index + kColorOffset must lie from 0 to
// kNColors - 1.
bool valid_color_index(int index) {
    return index >= -kColorOffset && index < kNColors - kColorOffset;
}

/* Applies a line width to the current graphics context. */
void apply_linewidth(int width) {
    if (fpPostscript) {
        rux_ps_linewidth(fpPostscript, static_cast<float>(width));
        return;
    }
    if (!pDisplay || !gGC) return;
    XGCValues values{};
    values.line_width = width;
    // The mask names the width alone, so dash style, caps and the other settings of the context
    // stay as they are.
    XChangeGC(pDisplay, gGC, GCLineWidth, &values);
}

/* The drawing mode of rux_inverse: 0 copies, 1 exclusive-or, -1 equivalence. */
int g_drawing_mode = 0;

// A subwindow field of 0 marks a top-level window.
bool top_level_current() { return pDisplay && gpRuxWdw && gpRuxWdw->subwindow == 0; }

/* Waits for the configure notification of a window and hands it to the
 * window's event handler; false when none came in time. */
bool await_configure(Rux_Wdw_t *w, int timeout_ms) {
    XEvent ev;
    // The resize functions ignore a false result: they store the new size in the record
    // beforehand, so a missing answer costs just the wait and the handler call.
    if (!wait_for_window_event(w->window, ConfigureNotify, timeout_ms, &ev)) return false;
    if (w->event_handler) w->event_handler(&ev, w->handler_argument);
    return true;
}

// When the server cannot report the attributes, this falls back to SouthWestGravity, so that
// callers still have a value to put back.
int window_gravity(Window xw) {
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(pDisplay, xw, &attrs)) return SouthWestGravity;
    return attrs.win_gravity;
}

void set_gravity(Window xw, int gravity) {
    XSetWindowAttributes attrs{};
    attrs.win_gravity = gravity;
    XChangeWindowAttributes(pDisplay, xw, CWWinGravity, &attrs);
}

// Equal minimum and maximum tell the window manager that the size is fixed. It is sent before the
// resize, as hints left from an earlier size could hold the window there.
void fix_size_hints(Window xw, int width, int height) {
    if (!gpSizeHints) return;
    gpSizeHints->flags |= PMinSize | PMaxSize;
    gpSizeHints->min_width = gpSizeHints->max_width = width;
    gpSizeHints->min_height = gpSizeHints->max_height = height;
    XSetWMNormalHints(pDisplay, xw, gpSizeHints);
}

// Sets both pairs together: pixel_y flips with height while the scales come from window_height, so
// differing values would shift the drawing.
void set_record_size(Rux_Wdw_t *w, int width, int height) {
    w->width = w->window_width = width;
    w->height = w->window_height = height;
}

} // namespace

// NaN is tested first because every comparison with it is false and it would reach the cast, which
// is undefined for it. The limit of 1e9 also leaves callers room to add two results in an int.
// Fractions are cut towards zero: 2.9 gives 2 and -0.5 gives 0.
int to_pixel(double v) {
    constexpr double kLimit = 1.0e9;
    if (std::isnan(v)) return 0;
    if (v > kLimit) return static_cast<int>(kLimit);
    if (v < -kLimit) return static_cast<int>(-kLimit);
    return static_cast<int>(v);
}

// With xmin = -1, xscale = 100 and no offset, x = 1 lands on pixel 200.
int pixel_x(const Rux_Wdw_t *w, double x) {
    return to_pixel(w->xoffset + (x - w->xmin) * w->xscale);
}

// Flips the axis, as X counts rows from the top. With height 400, ymin 0, yscale 2 and no offset,
// y = 0 is row 399 and y = 100 is row 199.
int pixel_y(const Rux_Wdw_t *w, double y) {
    return to_pixel((w->height - 1 - w->yoffset) - (y - w->ymin) * w->yscale);
}

// The mode lives outside the graphics context, so a newly chosen gGC has to go through here to
// take it on. Values other than 0 and -1 select exclusive-or.
void apply_drawing_mode() {
    if (!pDisplay || !gGC) return;
    XSetFunction(pDisplay, gGC, g_drawing_mode == 0 ? GXcopy : g_drawing_mode == -1 ? GXequiv : GXxor);
}

} // namespace rux::win

using namespace rux::win;

extern "C" {

// The stream is served first, so PostScript output needs no X connection and its index is not
// checked here. For X the connection is set up on demand, and a bad index leaves the colour
// unchanged.
void rux_color(int index) {
    if (fpPostscript) {
        rux_ps_color(fpPostscript, index);
        return;
    }
    if (!rux_init_X11()) return;
    if (!valid_color_index(index)) {
        rux_warning("%S: color index (value = %d) out of range!\n", "rux_color", index);
        return;
    }
    apply_color_index(index);
}

void rux_color1(int index) {
    rux_printf("rux_color1(%d)\n", index);
    rux_color(index);
}

int rux_getcolor(void) { return giRuxCurrentColorNum0; }

void rux_set_foreground(int index) { giRuxForeground = index; }
void rux_set_background(int index) { giRuxBackground = index; }

void rux_get_foreground(int *index) {
    if (index) *index = giRuxForeground;
}

void rux_get_background(int *index) {
    if (index) *index = giRuxBackground;
}

void rux_linewidth(int width) {
    // An unchanged width returns early and saves a request.
    if (!gpRuxWdw || width == gpRuxWdw->linewidth) return;
    gpRuxWdw->linewidth = width;
    apply_linewidth(width);
}

int rux_getlwidth(void) { return gpRuxWdw ? gpRuxWdw->linewidth : 0; }

// Exchanges the caller's value with the window's, so a second call with the same variable restores
// the first width.
void rux_swap_linewidth(int *width) {
    if (!width || !gpRuxWdw) return;
    const int previous = gpRuxWdw->linewidth;
    gpRuxWdw->linewidth = *width;
    *width = previous;
    apply_linewidth(gpRuxWdw->linewidth);
}

// The mode is stored even when there is no context yet; a later apply_drawing_mode picks it up.
void rux_inverse(int mode) {
    g_drawing_mode = mode;
    apply_drawing_mode();
}

void rux_dashed(int on) {
    if (!pDisplay || !gGC) return;
    const int width = gpRuxWdw ? gpRuxWdw->linewidth : 0;
    // This call sets width, style, cap and join together, so the window's width has to be passed
    // again. A negative width is raised to 0, since as unsigned it would be huge. CapNotLast
    // leaves out a thin line's last pixel, so joined lines do not hit the shared pixel twice,
    // which would cancel out under exclusive-or.
    XSetLineAttributes(pDisplay, gGC, static_cast<unsigned>(std::max(width, 0)),
                       on ? LineOnOffDash : LineSolid, on ? CapButt : CapNotLast, JoinMiter);
}

/* A range that is not a finite number counts as empty too: it would turn
 * every later pixel position into nonsense. */
void rux_ortho2(float left, float right, float bottom, float top) {
    const float xrange = right - left, yrange = top - bottom;
    if (!gpRuxWdw) return;
    // Two finite limits can still have an infinite range: from -3e38 to 3e38 exceeds what a float
    // holds. On rejection the previous world window stays in force.
    if (left == right || bottom == top || !std::isfinite(xrange) || !std::isfinite(yrange)) {
        rux_dbg_printf("rux_X11: rux_ortho2: X-range or Y-range is empty.\n");
        return;
    }
    Rux_Wdw_t *w = gpRuxWdw;
    w->xmin = left;
    w->ymin = bottom;
    w->xrange = xrange;
    w->yrange = yrange;
    // A 500 pixel window over a range of 10 gives 50 pixels per unit. Reversed limits give a
    // negative scale.
    w->xscale = static_cast<float>(w->window_width) / xrange;
    w->yscale = static_cast<float>(w->window_height) / yrange;
}

void rux_reshapeviewport(void) {
    if (!gpRuxWdw) return;
    int x = 0, y = 0, width = 0, height = 0;
    // Both calls are made for what they store in the window record, not for the values returned
    // here. The scales below need the size that rux_getsize refreshes.
    rux_getorigin(&x, &y);
    rux_getsize(&width, &height);
    Rux_Wdw_t *w = gpRuxWdw;
    w->xscale = static_cast<float>(w->window_width) / w->xrange;
    w->yscale = static_cast<float>(w->window_height) / w->yrange;
}

int rux_getdisplaymode(void) { return gpRuxWdw && gpRuxWdw->rgb_3d ? 5 : 0; }

// Just fills the shared size hints; they reach the current window when rux_winconstraints sends
// them.
void rux_prefsize(int width, int height) {
    if (!rux_init_X11() || !gpSizeHints) return;
    gpSizeHints->flags |= PMinSize | PMaxSize;
    gpSizeHints->min_width = gpSizeHints->max_width = width;
    gpSizeHints->min_height = gpSizeHints->max_height = height;
}

void rux_prefposition(int x1, int x2, int y1, int y2) {
    if (!rux_init_X11() || !gpSizeHints) return;
    // Both ends are included: 100 to 299 is a width of 200. The 64-bit arithmetic keeps far-apart
    // ends from overflowing.
    const long long w = static_cast<long long>(x2) - x1 + 1,
                    h = static_cast<long long>(y2) - y1 + 1;
    const int width = static_cast<int>(std::clamp<long long>(w, INT_MIN, INT_MAX));
    const int height = static_cast<int>(std::clamp<long long>(h, INT_MIN, INT_MAX));
    int x = 0, y = 0, ow = 0, oh = 0, X = 0, Y = 0;
    place_top_level(x1, y1, width, height, &x, &y, &ow, &oh, &X, &Y);
    gpSizeHints->flags |= USPosition | PPosition;
    gpSizeHints->width = width;
    gpSizeHints->height = height;
    gpSizeHints->x = X;
    gpSizeHints->y = Y;
}

void rux_winconstraints(void) {
    if (!pDisplay || !gpRuxWdw || !gCurrentDrawable || !gpSizeHints) return;
    XSetWMNormalHints(pDisplay, gpRuxWdw->window, gpSizeHints);
    // The hints are shared, so they are cleared once sent; otherwise the next window would inherit
    // this one's size and position.
    gpSizeHints->flags = 0;
    gpSizeHints->width = gpSizeHints->height = 0;
}

void rux_winmove(int x, int y) {
    if (!top_level_current() || offscreen_mode()) return;
    Rux_Wdw_t *w = gpRuxWdw;
    int nx = 0, ny = 0, width = 0, height = 0, X = 0, Y = 0;
    place_top_level(x, y, w->window_width, w->window_height, &nx, &ny, &width, &height, &X, &Y);
    w->x = nx;
    w->y = ny;
    const long long bw = giRuxWdwBorderwidth, tb = giRuxWdwTitlebarwidth, sh = giRuxScreenDy;
    // y counts from the bottom of the screen, but X wants the top edge: with a screen height of
    // 1000, height 300 and ny 100, PY is 600. The branches below adjust this for the space the
    // frame takes.
    long long PX = nx, PY = sh - (static_cast<long long>(height) + ny);
    if (giWindowManager == 2) {
        PX = nx - bw;
        PY = sh - (static_cast<long long>(height) + ny + tb + bw);
    } else if (giWindowManager == 9) {
        PX = std::max<long long>(nx, bw);
        // Keeps the window low enough for the title bar and border to fit on the screen above it.
        PY = std::max<long long>(sh - ny - height, tb + bw);
    }
    XMoveWindow(pDisplay, w->window, static_cast<int>(std::clamp<long long>(PX, INT_MIN, INT_MAX)),
                static_cast<int>(std::clamp<long long>(PY, INT_MIN, INT_MAX)));
    XFlush(pDisplay);
    rux_discard_events(0);
    XSync(pDisplay, False);
}

/* A resize to the size the window already has sends no configure
 * notification worth waiting for, so it returns at once. */
void rux_winresize(int width, int height) {
    if (!top_level_current() || width <= 0 || height <= 0) return;
    Rux_Wdw_t *w = gpRuxWdw;
    if (width == w->window_width && height == w->window_height) return;
    // Remembered so that the last step can put it back. The early returns all come before the
    // change, so none of them leaves a temporary gravity behind.
    const int gravity = window_gravity(w->window);
    set_gravity(w->window, SouthWestGravity);
    rux_XSync();
    fix_size_hints(w->window, width, height);
    XResizeWindow(pDisplay, w->window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Must precede the wait, because await_configure runs the window's handler, which should find
    // the new size in the record.
    set_record_size(w, width, height);
    await_configure(w, kNotifyTimeoutMs);
    set_gravity(w->window, gravity);
}

void rux_winresize_with_wait(int width, int height, int mode) {
    if (!top_level_current() || width <= 0 || height <= 0) return;
    Rux_Wdw_t *w = gpRuxWdw;
    if (width == w->window_width && height == w->window_height) return;
    const int gravity = window_gravity(w->window);
    set_gravity(w->window, NorthWestGravity);
    fix_size_hints(w->window, width, height);
    const int old_height = w->window_height;
    // A nonzero mode moves and resizes in one request and works out a new top edge; mode 0 sends
    // the size alone.
    if (mode != 0) {
        /* The frame's outer corner in root coordinates. */
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(pDisplay, w->window, gRootWindow, 0, 0, &rx, &ry, &child);
        long long X = static_cast<long long>(rx) - giXOffsetForOuterCorner;
        long long Y = static_cast<long long>(ry) - giYOffsetForOuterCorner;
        rux_XSync();
        // Holds the bottom edge still: growing from 300 to 500 moves a top edge at 400 up to 200,
        // and the bottom stays at 700.
        Y += old_height - height;
        // A negative mode keeps the top edge on the screen, provided the window is lower than the
        // screen.
        if (mode < 0 && Y <= 0 && height < giRuxScreenDy) Y = 1;
        X = std::clamp<long long>(X, INT_MIN, INT_MAX);
        Y = std::clamp<long long>(Y, INT_MIN, INT_MAX);
        w->x = static_cast<int>(X);
        // Back to counting from the bottom: screen height 1000, Y 200 and height 500 give 300.
        w->y =
            static_cast<int>(std::clamp<long long>(giRuxScreenDy - Y - height, INT_MIN, INT_MAX));
        XMoveResizeWindow(pDisplay, w->window, static_cast<int>(X), static_cast<int>(Y),
                          static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(pDisplay, False);
    } else {
        rux_XSync();
        XResizeWindow(pDisplay, w->window, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        // Here the top edge is taken to stay, so the bottom sinks by the growth: y = 400 becomes
        // 200 when the height goes from 300 to 500.
        w->y -= height - old_height;
    }
    set_record_size(w, width, height);
    w->xrange = static_cast<float>(width);
    w->yrange = static_cast<float>(height);
    await_configure(w, kNotifyTimeoutMs);
    rux_XSync();
    set_gravity(w->window, gravity);
    rux_XFlush();
}

void rux_subwinmove(int x, int y, int parent_height, int id) {
    if (offscreen_mode() || !pDisplay) return;
    Rux_Wdw_t *w = find_window(id);
    if (!w) return;
    w->x = x;
    w->y = y;
    const long long Y = static_cast<long long>(parent_height) - y - w->window_height - 1;
    XMoveWindow(pDisplay, w->window, x,
                static_cast<int>(std::clamp<long long>(Y, INT_MIN, INT_MAX)));
}

void rux_subwinresize(int x1, int y1, int x2, int y2, int parent_height, int id) {
    Rux_Wdw_t *w = find_window(id);
    if (!pDisplay || !w || w->subwindow == 0) return;
    const long long width = static_cast<long long>(x2) - x1 + 1;
    const long long height = static_cast<long long>(y2) - y1 + 1;
    // Also turns away reversed corners: x2 = x1 - 1 already gives a width of 0. Nothing has been
    // changed at this point.
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX) return;
    set_record_size(w, static_cast<int>(width), static_cast<int>(height));
    w->xrange = static_cast<float>(width);
    w->yrange = static_cast<float>(height);
    // The range equals the size in pixels, so one world unit is one pixel.
    w->xscale = w->yscale = 1.0f;
    // y2 is the top row counted from the parent's bottom: in a parent of height 600, y2 = 299
    // becomes row 300.
    const long long Y = static_cast<long long>(parent_height) - y2 - 1;
    XMoveResizeWindow(pDisplay, w->window, x1,
                      static_cast<int>(std::clamp<long long>(Y, INT_MIN, INT_MAX)),
                      static_cast<unsigned>(width), static_cast<unsigned>(height));
    await_configure(w, kSubwindowWaitMs);
    // A pixmap cannot change size, so the back buffer is freed and made anew, and its contents are
    // lost.
    if (w->backbuffer) {
        XFreePixmap(pDisplay, w->backbuffer);
        w->backbuffer = 0;
        XErrorTrap trap;
        const Pixmap p =
            XCreatePixmap(pDisplay, w->window, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), static_cast<unsigned>(w->depth));
        if (!trap.caught()) w->backbuffer = p;
        // Without a new pixmap, drawing falls back to the window itself.
        if (!w->backbuffer) w->backbuffer_active = 0;
        // The current drawable may still be the freed pixmap, so it has to be chosen again when
        // this window is current.
        if (gpRuxWdw == w) gCurrentDrawable = w->backbuffer_active ? w->backbuffer : w->window;
    }
}

void rux_winpop(void) {
    if (pDisplay && gpRuxWdw) XRaiseWindow(pDisplay, gpRuxWdw->window);
}

void rux_winpush(void) {
    if (pDisplay && gpRuxWdw) XLowerWindow(pDisplay, gpRuxWdw->window);
}

void rux_wintitle(const char *title) {
    if (pDisplay && gpRuxWdw && gCurrentDrawable && title)
        XStoreName(pDisplay, gpRuxWdw->window, title);
}

void rux_warp_pointer(int dx, int dy) {
    if (!pDisplay) return;
    // With no destination window X moves the pointer relative to where it is. dy is negated so
    // that positive means up.
    XWarpPointer(pDisplay, None, None, 0, 0, 0, 0, dx, -dy);
    XFlush(pDisplay);
}

void rux_getorigin(int *x, int *y) {
    if (!pDisplay || !gpRuxWdw) return;
    Rux_Wdw_t *w = gpRuxWdw;
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(pDisplay, w->window, gRootWindow, 0, 0, &rx, &ry, &child);
    const int ox = rx + w->xoffset;
    // The distance of the window's bottom edge from the screen's: screen 1000, ry 200 and height
    // 300 give 500, plus the offset.
    const int oy = giRuxScreenDy - (ry + w->window_height) + w->yoffset;
    // A subwindow's x and y are relative to its parent, as rux_subwinmove stores them, so root
    // positions must not overwrite them.
    if (w->subwindow == 0) {
        w->x = ox;
        w->y = oy;
    }
    if (x) *x = ox;
    if (y) *y = oy;
}

void rux_getsize(int *width, int *height) {
    if (!gpRuxWdw) return;
    Rux_Wdw_t *w = gpRuxWdw;
    // A top-level window can be resized by the user, so the server is asked and the record
    // updated. Subwindows, and failed queries, use the recorded size.
    if (w->subwindow == 0 && pDisplay) {
        Window root = 0;
        int gx = 0, gy = 0;
        unsigned int gw = 0, gh = 0, border = 0, depth = 0;
        if (XGetGeometry(pDisplay, w->window, &root, &gx, &gy, &gw, &gh, &border, &depth))
            set_record_size(w, static_cast<int>(gw), static_cast<int>(gh));
    }
    if (width) *width = w->window_width;
    if (height) *height = w->window_height;
}

// Answers from the record without a round trip to the server, so the size is as recent as the last
// update.
void rux_getsize_fast(int *width, int *height) {
    if (!gpRuxWdw) return;
    if (width) *width = gpRuxWdw->window_width;
    if (height) *height = gpRuxWdw->window_height;
}

// Returns 0 and leaves both outputs untouched when the id is not found.
int rux_window_size(int *width, int *height, int id) {
    const Rux_Wdw_t *w = find_window(id);
    if (!w) return 0;
    if (width) *width = w->window_width;
    if (height) *height = w->window_height;
    return 1;
}

void rux_getoffset(int *x, int *y) {
    if (!gpRuxWdw) return;
    if (x) *x = gpRuxWdw->xoffset;
    if (y) *y = gpRuxWdw->yoffset;
}

} // extern "C"
