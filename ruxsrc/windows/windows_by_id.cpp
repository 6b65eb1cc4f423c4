/* Windows by id: window records, creating, current window, closing, back buffers, PostScript routing and graphics state.
 *
 * One Rux_Wdw_t per known X window sits in one list, newest first. Ids come
 * from a counter that only grows. Every wait for a server notification is
 * bounded in time, and X errors during creation are caught (the handler in
 * force before is restored), so that a failed window reports and returns -1
 * instead of ending the process. */
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "windows_internal.h"
#include "x_display.h"

namespace rux::win {

// New records go in at the front and close_window_1 takes them out, so a walk from here meets the
// newest window first.
Rux_Wdw_t *gpsWdw0 = nullptr;
// Null when no window is current. rux_set_wdw sets it together with gGC and gCurrentDrawable, and
// clear_current resets the three together, so none is left pointing into a freed record.
Rux_Wdw_t *gpRuxWdw = nullptr;
GC gGC = nullptr;
Drawable gCurrentDrawable = 0;
// Non-null while a PostScript stream is connected. Making a window current then leaves the GL
// binding alone, and the back buffer calls return without touching the window.
FILE *fpPostscript = nullptr;

namespace {

// Only windows without a forced id and rux_reserve_window_id advance it. Reopening under an old id
// leaves it as it is.
int giNextWdwId = 0;
RuxXWindowHook g_create_hook = nullptr;
RuxXWindowHook g_delete_hook = nullptr;
bool giCreateWindowOffscreen = false; /* off-screen mode: windows stay where made (moves ask it) */
// Counts down by one for each top-level window made off screen; subwindows and windows made for
// reparenting do not use it up. After rux_offscreen_windows(2) the next two top-level windows go
// off screen and the third is placed normally.
int giRemainingOffscreenWindows = 0;
constexpr int kOffscreenPosition = 12345;

// StructureNotifyMask must stay in this set: without it the server sends no MapNotify or
// DestroyNotify for the window, and the waits in make_window and close_window_1 would run to their
// time limit.
constexpr long kWindowEvents = KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                               EnterWindowMask | LeaveWindowMask | PointerMotionMask |
                               Button1MotionMask | Button2MotionMask | Button3MotionMask |
                               ExposureMask | StructureNotifyMask;

/* Where a new window goes, in X coordinates, and the record's x and y. */
struct Placement {
    int x = 0, y = 0; /* the record's lower-left corner */
    int width = 0, height = 0;
    int X = 0, Y = 0; /* the X window's position in its parent */
    int border = 0;
    bool subwindow = false;
    bool for_reparent = false; /* made on the root to be reparented at once */
    Window parent = 0;
    int parent_depth = 0; /* colour-map subwindows take their parent's depth */
};

// Saturates instead of wrapping. Callers compute in long long first, so a width of INT_MIN negates
// without overflow and ends as INT_MAX.
int clamp_int(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

} // namespace

/* Normalises a top-level window's geometry and converts it to X's corner
 * (negative x or y count from the right or top edge). */
void place_top_level(int x, int y, int width, int height, int *out_x, int *out_y, int *out_w,
                     int *out_h, int *X, int *Y) {
    // Example with a 1000 by 800 screen, border 4 and title bar 20: x = y = -10 with size 300 by
    // 200 gives px = 690 and py = 590. The top would reach 590 + 200 + 24 = 814, so py drops to
    // 575. The X corner is then 686, 800 - 799 = 1.
    const long long dx = giRuxScreenDx, dy = giRuxScreenDy;
    const long long bw = giRuxWdwBorderwidth, tb = giRuxWdwTitlebarwidth;
    long long w = width < 0 ? -static_cast<long long>(width) : width;
    long long h = height < 0 ? -static_cast<long long>(height) : height;
    long long px = x, py = y;
    if (px < 0) px = dx - w + px;
    if (py < 0) py = dy - h + py;
    px = std::max(px, bw);
    py = std::max(py, bw);
    if (px + w + bw >= dx) px = dx - w - bw - 1;
    if (py + h + tb + bw >= dy) py = dy - h - tb - bw - 1;
    // Repeated because the two corrections above can push a window larger than the screen below
    // the border width. The lower-left corner then wins, and the window sticks out at the right or
    // the top.
    px = std::max(px, bw);
    py = std::max(py, bw);
    *out_x = clamp_int(px);
    *out_y = clamp_int(py);
    *out_w = clamp_int(w);
    *out_h = clamp_int(h);
    *X = clamp_int(px - bw);
    *Y = clamp_int(dy - (py + h + tb + bw));
}

// Should two records bear the same id, the newer one is found, since it stands nearer the head.
Rux_Wdw_t *find_window(int id) {
    for (Rux_Wdw_t *w = gpsWdw0; w; w = w->next)
        if (w->id == id) return w;
    return nullptr;
}

bool offscreen_mode() { return giCreateWindowOffscreen; }

Rux_Wdw_t *find_window_by_xwindow(Window xw) {
    for (Rux_Wdw_t *w = gpsWdw0; w; w = w->next)
        if (w->window == xw) return w;
    return nullptr;
}

namespace {} // namespace

void unlink_record(Rux_Wdw_t *w) {
    // p points at the link that leads to a record, not at the record itself, so removing the head
    // needs no special case. The record is only unlinked; free_record must follow.
    for (Rux_Wdw_t **p = &gpsWdw0; *p; p = &(*p)->next)
        if (*p == w) {
            *p = w->next;
            return;
        }
}

void free_record(Rux_Wdw_t *w, Display *display) {
    // A record with subwindow -1 keeps its GC, just as close_window_1 leaves its X window alone.
    // With a null display the X call is skipped and only memory is released.
    if (w->gc && w->subwindow != -1 && display) XFreeGC(display, w->gc);
    // The title comes from strdup and the record from new, hence the two ways of releasing them.
    free(w->title);
    delete w;
}

namespace {

/* Makes a record current (the internal form of rux_winset). */
void rux_set_wdw(Rux_Wdw_t *w) {
    gGC = w->gc;
    gpRuxWdw = w;
    select_window_font(w);
    // While the back buffer is active, drawing goes to the pixmap and the screen stays unchanged
    // until a copy is asked for.
    gCurrentDrawable = w->backbuffer_active && w->backbuffer ? w->backbuffer : w->window;
    // Follows rgb and not true_rgb. A colour-index window made on the RGB visual has rgb 0, but
    // then both visual pointers are equal, so the result still fits the window.
    gpVisual = w->rgb ? gpRGBVisual : gpCMapVisual;
    apply_drawing_mode();
    if (giRuxCurrentColorNum0 == 8 || giRuxCurrentColorNum0 == 9)
        apply_color_index(giRuxCurrentColorNum0);
}

} // namespace

// Adds the GL binding to rux_set_wdw. Only 3D windows need it, and only when a context exists and
// no PostScript stream is connected.
void make_current(Rux_Wdw_t *w) {
    rux_set_wdw(w);
    if (w->rgb_3d && !fpPostscript && gsOGLContext)
        glXMakeCurrent(pDisplay, w->window, gsOGLContext);
}

namespace {

// close_window_1 calls this after freeing the current record and before looking for a successor.
// If there is none, this state remains and rux_winget returns RUX_NO_WINDOW.
void clear_current() {
    gpRuxWdw = nullptr;
    gGC = nullptr;
    gCurrentDrawable = 0;
}

std::string title_with_blanks(const char *title) {
    std::string t(title);
    // A tilde stands for a blank in titles: "my~plot" is shown and stored as "my plot".
    std::replace(t.begin(), t.end(), '~', ' ');
    return t;
}

GC make_window_gc(Window xw) {
    XGCValues values{};
    values.line_width = 1;
    values.line_style = LineSolid;
    values.fill_style = FillSolid;
    // Switched off because copy_area copies with this GC, and each XCopyArea would otherwise queue
    // GraphicsExpose or NoExpose events.
    values.graphics_exposures = False;
    GC gc = XCreateGC(pDisplay, xw, GCLineWidth | GCLineStyle | GCFillStyle | GCGraphicsExposures,
                      &values);
    // One pixel on, two off. The pattern has no effect while the line style is LineSolid; it is
    // ready for when the style is changed to a dashed one.
    static const char dashes[] = {1, 2};
    XSetDashes(pDisplay, gc, 0, dashes, 2);
    return gc;
}

/* Removes all queued events of a window. */
void discard_events_of(Window xw) {
    XEvent ev;
    // Compares the window alone, so it also matches events that no event mask selects, such as
    // client messages, which XCheckWindowEvent would leave in the queue.
    auto same_window = [](Display *, XEvent *e, XPointer arg) -> Bool {
        return e->xany.window == *reinterpret_cast<Window *>(arg);
    };
    // XCheckIfEvent does not block; it returns False once nothing in the queue matches, which ends
    // the loop.
    while (XCheckIfEvent(pDisplay, &ev, same_window, reinterpret_cast<XPointer>(&xw))) {
    }
}

void discard_exposures(const Rux_Wdw_t *w) {
    // Makes the server finish the requests sent so far, so that the Expose events they cause are
    // already in the queue when the loop empties it.
    XSync(pDisplay, False);
    XEvent ev;
    while (XCheckWindowEvent(pDisplay, w->window, ExposureMask, &ev)) {
    }
}

/* The parts of window creation common to every kind. */
struct NewWindow {
    int type = RUX_CMAP_WINDOW;
    const char *routine = "rux_open_window";
    const char *title = nullptr;
    Placement place;
    // Negative means the next number from the counter.
    int forced_id = -1;
    unsigned long background = 0;
    // Kept apart from type, because a colour-map window is also made this way when both visuals
    // are the same.
    bool as_rgb = false; /* made on the RGB visual */
};

int make_window(const NewWindow &nw) {
    const bool rgb = nw.as_rgb;
    const bool offscreen =
        !nw.place.subwindow && !nw.place.for_reparent && giRemainingOffscreenWindows > 0;
    // A copy of the prepared attributes, so the changes below stay with this window. Backing store
    // and gravity are used as the template has them.
    XSetWindowAttributes attrs = rgb ? gRGBAttributes : gCMapAttributes;
    attrs.background_pixel = nw.background;
    // Set explicitly because X refuses a window whose depth differs from its parent's when the
    // border is left to be copied from the parent.
    attrs.border_pixel = rgb ? gWhitePixel : gBlackPixel;
    attrs.colormap = rgb ? gRGBColormap : gColormap;
    // Keeps the window manager from placing or framing an off-screen window while it is mapped. It
    // is switched back off once the window is mapped.
    attrs.override_redirect = offscreen ? True : False;
    int depth =
        rgb ? gpRux_XRGBInfo->depth : (nw.place.subwindow ? nw.place.parent_depth : giRootDepth);
    Visual *visual = rgb ? gpRGBVisual : gpCMapVisual;
    const int X = offscreen ? kOffscreenPosition : nw.place.X;
    const int Y = offscreen ? kOffscreenPosition : nw.place.Y;
    const int border = offscreen ? 0 : nw.place.border;

    /* The colour-map creator reports under its own name, the RGB one under
     * its caller's. */
    const char *routine = rgb ? nw.routine : "rux_open_window";
    // Allocated before the X window, so a failure here leaves nothing on the server to undo. The
    // braces zero every field not set below, such as the back buffer and the handlers.
    auto *w = new (std::nothrow) Rux_Wdw_t{};
    if (!w) {
        error_msg(0, routine, 0, "failed to allocate window struct!");
        return -1;
    }

    Window xw = 0;
    {
        XErrorTrap trap;
        xw = XCreateWindow(pDisplay, nw.place.parent, X, Y, static_cast<unsigned>(nw.place.width),
                           static_cast<unsigned>(nw.place.height), static_cast<unsigned>(border),
                           depth, InputOutput, visual,
                           CWBackPixel | CWBorderPixel | CWColormap | CWBackingStore |
                               CWWinGravity | CWOverrideRedirect,
                           &attrs);
        // XCreateWindow hands back an id even when the server rejects the request, so the id alone
        // proves nothing and the trap decides. The destroy call runs inside the same trap, since
        // the id may name no window.
        if (trap.caught()) {
            if (xw) XDestroyWindow(pDisplay, xw);
            xw = 0;
        }
    }
    if (!xw) {
        delete w;
        error_msg(0, routine, 0, "failed to create X-window!");
        return -1;
    }

    if (XSizeHints *hints = gpSizeHints) {
        hints->flags = (rgb ? 0 : USSize) | USPosition | PPosition | PMinSize | PMaxSize;
        hints->x = X;
        hints->y = Y;
        // Equal minimum and maximum sizes tell the window manager that the user may not resize the
        // window.
        hints->width = hints->min_width = hints->max_width = nw.place.width;
        hints->height = hints->min_height = hints->max_height = nw.place.height;
        XSetWMNormalHints(pDisplay, xw, hints);
    }
    // Must come before XMapWindow, or the MapNotify waited for below would not be reported.
    // Windows to be reparented go without leave events until rux_map_window selects the full set.
    XSelectInput(pDisplay, xw,
                 nw.place.for_reparent ? kWindowEvents & ~LeaveWindowMask : kWindowEvents);

    if (nw.forced_id >= 0) {
        w->id = nw.forced_id;
    } else {
        w->id = giNextWdwId++;
    }
    w->x = nw.place.x;
    w->y = nw.place.y;
    w->width = w->window_width = nw.place.width;
    w->height = w->window_height = nw.place.height;
    w->depth = depth;
    w->xscale = w->yscale = 1.0f;
    w->xrange = static_cast<float>(nw.place.width);
    w->yrange = static_cast<float>(nw.place.height);
    w->gc = make_window_gc(xw);
    w->font = giRuxWidgetFont;
    w->window = xw;
    w->parent = nw.place.parent;
    w->rgb = rgb ? 1 : 0;
    // Records the visual the window was made on. create may set rgb back to 0 afterwards, but this
    // stays 1.
    w->true_rgb = rgb ? 1 : 0;
    w->rgb_3d = nw.type == RUX_RGB3D_WINDOW ? 1 : 0;
    // Windows made for reparenting count as subwindows too, which keeps close_window_1 and
    // rux_restrict_focus_to_main_window from choosing them as top-level windows.
    w->subwindow = nw.place.subwindow || nw.place.for_reparent ? 1 : 0;
    w->foreground = giRuxForeground;
    w->background = giRuxBackground;
    w->next = gpsWdw0;
    gpsWdw0 = w;

    XMapWindow(pDisplay, xw);
    w->mapped = 1;
    // The steps below work on a mapped window; X refuses the input focus, for instance, to one
    // that is not viewable.
    wait_for_window_event(xw, MapNotify, kNotifyTimeoutMs, nullptr);
    bool embedded = false;
    if (offscreen) {
        // The window has been mapped without the window manager. Now the override is cleared and
        // the window is put under the root again at the same position, and one off-screen turn is
        // used up.
        XSetWindowAttributes off{};
        off.override_redirect = False;
        XChangeWindowAttributes(pDisplay, xw, CWOverrideRedirect, &off);
        XReparentWindow(pDisplay, xw, gRootWindow, kOffscreenPosition, kOffscreenPosition);
        embedded = true;
        --giRemainingOffscreenWindows;
    }
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        // The parent found here can differ from the one asked for, since window managers often put
        // a top-level window into a frame of their own. close_window_1 finds children by this
        // field.
        if (XQueryTree(pDisplay, xw, &root, &parent, &children, &count)) w->parent = parent;
        if (children) XFree(children);
    }
    const bool top_level = !nw.place.subwindow && !nw.place.for_reparent;
    if (top_level && !offscreen) {
        /* The first top-level window was placed with the frame assumed
         * before any was measured; once measured, it moves to where the
         * measured frame puts the position asked for, so that the position
         * read back is the one asked for. */
        const int bw = giRuxWdwBorderwidth, tb = giRuxWdwTitlebarwidth;
        find_border_and_titlebar_width(xw);
        if (bw != giRuxWdwBorderwidth || tb != giRuxWdwTitlebarwidth) {
            Placement again = nw.place;
            // The position passed in is already normalised, so it is not counted from an edge
            // again. With dy = 800, y = 100 and height 200, a frame measured as 1 and 30 instead
            // of 4 and 20 moves Y from 476 to 469.
            place_top_level(nw.place.x, nw.place.y, nw.place.width, nw.place.height, &again.x,
                            &again.y, &again.width, &again.height, &again.X, &again.Y);
            XSetWindowBorderWidth(pDisplay, xw, static_cast<unsigned>(giRuxWdwBorderwidth));
            XMoveWindow(pDisplay, xw, again.X, again.Y);
            XSync(pDisplay, False);
            w->x = again.x;
            w->y = again.y;
        }
    } else if (top_level) {
        find_border_and_titlebar_width(xw);
    }
    if (nw.title) {
        const std::string t = title_with_blanks(nw.title);
        XStoreName(pDisplay, xw, embedded ? "RUX-EMBEDDED:" : t.c_str());
        // The record keeps the title asked for, even when an off-screen window shows the fixed
        // name on the X side. Without a title it stays null.
        w->title = strdup(t.c_str());
    }
    if (top_level) rux_define_logo(w, w->title);
    rux_set_wdw(w);
    if (w->rgb_3d) {
        // The context has to be bound to this window before the clear. create has already checked
        // through rgb_possible that a context exists.
        glXMakeCurrent(pDisplay, xw, gsOGLContext);
        glClear(GL_COLOR_BUFFER_BIT);
        initOGLRasterFont(12);
    }
    {
        XErrorTrap trap; /* a subwindow of an unmapped parent cannot take the focus */
        XSetInputFocus(pDisplay, xw, RevertToPointerRoot, CurrentTime);
    }
    rux_setfont(giRuxWidgetFont);
    // A window on a non-default visual has its own colour map, and this property tells the window
    // manager to install it. Only the first slot is filled here; the second must already hold a
    // window.
    if (rgb && gpRGBVisual != gRux_DefaultVisualInfo.visual) {
        gaWindowList[0] = xw;
        XSetWMColormapWindows(pDisplay, xw, gaWindowList, 2);
    }
    // Called late on purpose: the record is complete, listed and current, so a hook can already
    // find it by its X window.
    if (g_create_hook) g_create_hook(xw);
    XSync(pDisplay, False);
    return w->id;
}

/* The background pixel of an RGB window for a colour index. */
unsigned long rgb_background(int index) {
    // Valid indices run from -kColorOffset to kNColors - kColorOffset - 1, since negative colours
    // are shifted up into the tables. Anything else gives black.
    if (index < -kColorOffset || index >= kNColors - kColorOffset) return gBlackPixel;
    const int slot = index + kColorOffset;
    const int r = gaiRux_XColorRed[slot], g = gaiRux_XColorGreen[slot], b = gaiRux_XColorBlue[slot];
    // On a palette display the colour is cut to 4 bits of red, 4 of green and 3 of blue. For (255,
    // 128, 64) the index is 2 * 256 + 8 * 16 + 15 = 655; the largest is 2047.
    if (gpRux_XRGBInfo && gpRux_XRGBInfo->c_class == PseudoColor)
        return gaiRGB2Pixel[(b >> 5) * 256 + (g >> 4) * 16 + (r >> 4)];
    return rgb_pixel(r, g, b);
}

bool rgb_possible(int type) {
    if (!gpRux_XRGBInfo || !gpRGBVisual) return false;
    return type != RUX_RGB3D_WINDOW || (gsOGLContext && has_opengl_visual());
}

int create(int type, const char *routine, const char *title, int x, int y, int width, int height,
           int host_id, int forced_id, const unsigned long *rgb_background_pixel) {
    // Comes first because the root window, depth, screen size and visuals read below are set up
    // with the display.
    if (!rux_init_X11()) return -1;
    NewWindow nw;
    nw.type = type;
    nw.routine = routine ? routine : "rux_create_window";
    nw.title = title;
    nw.forced_id = forced_id;
    Placement &p = nw.place;
    // A host takes precedence over giCreateForReparent, so subwindows are still made inside their
    // host while that flag is set.
    if (host_id >= 0) {
        Rux_Wdw_t *host = find_window(host_id);
        if (!host) {
            rux_error("%S: non-existent host window (%d)!\n", nw.routine, host_id);
            return -1;
        }
        p.subwindow = true;
        p.parent = host->window;
        p.parent_depth = host->depth;
        p.border = 0;
        p.x = x;
        p.y = y;
        p.width = width < 0 ? clamp_int(-static_cast<long long>(width)) : width;
        p.height = height < 0 ? clamp_int(-static_cast<long long>(height)) : height;
        p.X = x;
        // Callers count y from the host's bottom edge, X from its top. In a host 400 high, a
        // subwindow 100 high at y = 50 gets Y = 400 - 100 - 50 = 250.
        p.Y = clamp_int(static_cast<long long>(host->window_height) - p.height - y);
    } else if (giCreateForReparent) {
        p.for_reparent = true;
        p.parent = gRootWindow;
        p.parent_depth = giRootDepth;
        p.border = 0;
        // Position passes through as X coordinates, with no flip, border or clamping to the
        // screen.
        p.x = p.X = x;
        p.y = p.Y = y;
        p.width = width < 0 ? clamp_int(-static_cast<long long>(width)) : width;
        p.height = height < 0 ? clamp_int(-static_cast<long long>(height)) : height;
    } else {
        p.parent = gRootWindow;
        p.parent_depth = giRootDepth;
        p.border = giRuxWdwBorderwidth;
        place_top_level(x, y, width, height, &p.x, &p.y, &p.width, &p.height, &p.X, &p.Y);
    }
    if (type == RUX_CMAP_WINDOW) {
        if (gpCMapVisual && gpCMapVisual == gpRGBVisual) {
            nw.as_rgb = true;
            nw.routine = "open_window";
            nw.background = rgb_background(giRuxBackground);
            const int id = make_window(nw);
            // make_window marks the record as RGB because of the visual. Clearing rgb makes
            // rux_window_type report a colour-map window, while true_rgb still tells how it was
            // made.
            if (id >= 0) find_window(id)->rgb = 0; /* draws with colour indices */
            return id;
        }
        if (!gpCMapVisual) {
            error_msg(0, nw.routine, 0, "failed to create X-window!");
            return -1;
        }
        nw.background = pixel_of_color(giRuxBackground, nullptr);
        return make_window(nw);
    }
    if (!rgb_possible(type)) {
        error_msg(0, nw.routine, 0, "RGB not supported by display!");
        return -1;
    }
    nw.as_rgb = true;
    // A null pointer means the current background colour; open_RGB_window and open_RGB_3D_window
    // pass black instead.
    nw.background = rgb_background_pixel ? *rgb_background_pixel : rgb_background(giRuxBackground);
    return make_window(nw);
}

} // namespace

/* Closes a window and, with remove, its registry entries; the count of
 * windows whose entries were removed. */
int close_window_1(const char *routine, int id, bool remove) {
    // Works depth first: the window's children are closed completely before its own X window is
    // destroyed, and only then is a new current window chosen.
    Rux_Wdw_t *w = find_window(id);
    if (!w) {
        rux_warning("%S:\n attempt to close nonexistent window #%d\n", routine, id);
        return 0;
    }
    int count = 0;
    if (remove) {
        rm_wdw_qentry(id);
        // The window counts as one, however many registry entries went. Removing a window with two
        // childless children returns 3; without remove the result is 0.
        count = 1;
    }
    /* The records of a replaced window's children go with it too (they
     * were replaced with it), though no X window is destroyed. */
    if (w->subwindow != -1) {
        // Called while the X window still exists, and before the children are closed.
        if (!w->replaced && g_delete_hook) g_delete_hook(w->window);
        // The ids are collected first because each recursive call unlinks and frees records, so a
        // walk along the live list could step onto a freed one.
        std::vector<int> children;
        for (Rux_Wdw_t *c = gpsWdw0; c; c = c->next)
            if (c != w && c->parent == w->window) children.push_back(c->id);
        for (int child : children) {
            // The outermost window's open state is the caller's business; rux_winclose clears it
            // itself.
            if (!remove) rux_set_window_status(child, 0);
            count += close_window_1(routine, child, remove);
        }
    }
    if (!w->replaced && w->subwindow != -1) {
        const Window xw = w->window;
        // Points still held for this window must go before it does, or a later send would draw
        // into a drawable that no longer exists.
        drop_held_points_of(xw);
        // Releases the GL context if it is still bound to the window about to be destroyed.
        if (gsOGLContext && w->rgb_3d && glXGetCurrentDrawable() == xw)
            glXMakeCurrent(pDisplay, None, nullptr);
        XDestroyWindow(pDisplay, xw);
        // A pixmap lives on the server independently of the window it was created for, so
        // destroying the window does not free it.
        if (w->backbuffer) XFreePixmap(pDisplay, w->backbuffer);
        w->backbuffer = 0;
        // Once the server confirms, the events still queued for the dead window are dropped so
        // that none is handled later. The inner loop does the same for every other destroyed
        // window whose notification is waiting.
        if (wait_for_window_event(xw, DestroyNotify, kNotifyTimeoutMs, nullptr)) {
            discard_events_of(xw);
            XEvent ev;
            while (XCheckTypedEvent(pDisplay, DestroyNotify, &ev))
                discard_events_of(ev.xdestroywindow.window);
        }
    }
    unlink_record(w);
    // Compared before the record is freed, while the pointer is still valid.
    const bool was_current = gpRuxWdw == w;
    free_record(w, pDisplay);
    if (was_current || !gpRuxWdw) {
        clear_current();
        // The newest window that both the record and the registry regard as top-level takes over.
        for (Rux_Wdw_t *r = gpsWdw0; r; r = r->next)
            if (r->subwindow == 0 && !rux_is_subwindow(r->id)) {
                make_current(r);
                break;
            }
    } else {
        // The current window stays the same, but its GC, font, colours and GL binding are applied
        // again.
        make_current(gpRuxWdw);
    }
    return count;
}

namespace {

bool ensure_backbuffer(Rux_Wdw_t *w) {
    // The pixmap is made at the first request and kept until the window is closed. Its contents
    // are undefined until it is cleared or copied into.
    if (w->backbuffer) return true;
    XErrorTrap trap;
    Pixmap p =
        XCreatePixmap(pDisplay, w->window, static_cast<unsigned>(w->window_width),
                      static_cast<unsigned>(w->window_height), static_cast<unsigned>(w->depth));
    // As with windows, an id comes back even on failure, so it is stored only when no error was
    // caught.
    if (trap.caught()) return false;
    w->backbuffer = p;
    return true;
}

void clear_backbuffer(Rux_Wdw_t *w) {
    XSetForeground(pDisplay, w->gc, pixel_of_color(w->background, w));
    XFillRectangle(pDisplay, w->backbuffer, w->gc, 0, 0, static_cast<unsigned>(w->window_width),
                   static_cast<unsigned>(w->window_height));
    XSetForeground(pDisplay, gGC ? gGC : w->gc, pixel_of_color(w->foreground, w));
}

void copy_area(const Rux_Wdw_t *w, Drawable from, Drawable to) {
    // Held points must reach the drawable before the copy, or they would be missing from it.
    send_held_points();
    XCopyArea(pDisplay, from, to, w->gc, 0, 0, static_cast<unsigned>(w->window_width),
              static_cast<unsigned>(w->window_height), 0, 0);
}

unsigned long g_no_window = 0; /* what the X-window accessors point at without a current window */

} // namespace
} // namespace rux::win

using namespace rux::win;

extern "C" {

// create only reads this flag; it stays in force until its user resets it.
int giCreateForReparent = 0;

int open_window(int x, int y, int width, int height, const char *title) {
    return create(RUX_CMAP_WINDOW, "open_window", title, x, y, width, height, -1, -1, nullptr);
}

int rux_create_window(int type, const char *routine, const char *title, int x, int y, int width,
                      int height, int host_id, int forced_id) {
    return create(type, routine, title, x, y, width, height, host_id, forced_id, nullptr);
}

int rux_open_window(int x, int y, int width, int height, const char *title) {
    return create(RUX_CMAP_WINDOW, "rux_open_window", title, x, y, width, height, -1, -1, nullptr);
}

int rux_reopen_window(int id, int x, int y, int width, int height, const char *title) {
    // The given id is used as it stands, and a negative one falls back to the counter. Nothing
    // here closes a window that still bears the id.
    return create(RUX_CMAP_WINDOW, "rux_reopen_window", title, x, y, width, height, -1, id,
                  nullptr);
}

int rux_reopen_rgb_window(int id, int x, int y, int width, int height, const char *title) {
    return create(RUX_RGB_WINDOW, "rux_reopen_rgb_window", title, x, y, width, height, -1, id,
                  nullptr);
}

int rux_reopen_rgb_3d_window(int id, int x, int y, int width, int height, const char *title) {
    return create(RUX_RGB3D_WINDOW, "rux_reopen_rgb_3d_window", title, x, y, width, height, -1, id,
                  nullptr);
}

int rux_create_subwindow(int type, const char *routine, int x, int y, int width, int height,
                         int host_id, int forced_id) {
    // Has to be refused here, because create takes a negative host as a request for a top-level
    // window.
    if (host_id < 0) {
        verbose("rux_create_subwindow: arg 7 must be non-negative (value = %d)!\n", host_id);
        return -1;
    }
    return create(type, routine, nullptr, x, y, width, height, host_id, forced_id, nullptr);
}

int rux_open_subwindow(int type, int x, int y, int width, int height, int host_id) {
    return rux_create_subwindow(type, "rux_open_subwindow", x, y, width, height, host_id, -1);
}

int open_RGB_window(int x, int y, int width, int height, const char *title) {
    // Run before create does so, because gBlackPixel is read on the next step and has its value
    // only once the display is open.
    if (!rux_init_X11()) {
        rux_dbg_printf("open_RGB_window(): unable to initialize display!\n");
        return -1;
    }
    const unsigned long black = gBlackPixel;
    return create(RUX_RGB_WINDOW, "open_RGB_window", title, x, y, width, height, -1, -1, &black);
}

int open_RGB_3D_window(int x, int y, int width, int height, const char *title) {
    if (!rux_init_X11()) return -1;
    const unsigned long black = gBlackPixel;
    return create(RUX_RGB3D_WINDOW, "open_RGB_3D_window", title, x, y, width, height, -1, -1,
                  &black);
}

// The counter does not hand out this number again, so it can later be passed as the id to a reopen
// routine.
int rux_reserve_window_id(void) { return giNextWdwId++; }

void rux_offscreen_windows(int n) {
    // The mode outlasts the count: it stays on after the last off-screen window is made, until a
    // call with 0 ends it.
    giCreateWindowOffscreen = n != 0;
    giRemainingOffscreenWindows = std::max(n, 0);
}

void rux_winset(int id) {
    if (id == RUX_NO_WINDOW) return;
    Rux_Wdw_t *w = find_window(id);
    if (!w) {
        // An unknown id leaves the current window as it was; for id 0 this happens without a
        // warning.
        if (id != 0) rux_warning("rux_winset: trying to set nonexistent window: %d\n", id);
        return;
    }
    make_current(w);
}

int rux_winget(void) { return gpRuxWdw ? gpRuxWdw->id : RUX_NO_WINDOW; }

int rux_window_type(int id) {
    const Rux_Wdw_t *w = find_window(id);
    if (!w) return RUX_NO_WINDOW;
    // 3D is tested first, because those windows have rgb set as well.
    return w->rgb_3d ? RUX_RGB3D_WINDOW : w->rgb ? RUX_RGB_WINDOW : RUX_CMAP_WINDOW;
}

int rux_is_rgb_3d_window(void) { return gpRuxWdw && gpRuxWdw->rgb_3d ? 1 : 0; }

int rux_true_rgb_mode_of(int id) {
    const Rux_Wdw_t *w = find_window(id);
    return w ? w->true_rgb : 0;
}

int rux_rgb_3d_mode_of(int id) {
    const Rux_Wdw_t *w = find_window(id);
    return w ? w->rgb_3d : 0;
}

// Without a current window the result points at a shared variable that is zeroed on each call, so
// callers get a valid pointer to 0. Otherwise it points into the record and lasts only as long as
// that.
unsigned long *rux_get_X_wdw(void) { return gpRuxWdw ? &gpRuxWdw->window : &(g_no_window = 0); }
unsigned long *rux_XWindow(void) { return rux_get_X_wdw(); }
// Redirects drawing without changing the current record; the next window made current overrides
// it.
void rux_set_XWindow(unsigned long drawable) { gCurrentDrawable = drawable; }

unsigned long rux_XWindow_of(int id) {
    const Rux_Wdw_t *w = find_window(id);
    return w ? w->window : 0;
}

int rux_XWindow_belongs_to_circuit(unsigned long xwindow, unitptr unit) {
    const Rux_Wdw_t *w = find_window_by_xwindow(xwindow);
    if (!w || !unit) return 0;
    // Climbs from the window's main client through its hosts, so the unit matches if it is the
    // main client itself or contains it at some level.
    for (unitptr u = rux_find_u_from_window(w->id); u; u = u->host)
        if (u == unit) return 1;
    return 0;
}

void rux_set_window_ground(int id, int foreground, int background) {
    Rux_Wdw_t *w = find_window(id);
    if (!w) {
        rux_warning("%S:\n window #%d does not exist!\n", "rux_set_window_ground()", id);
        return;
    }
    // Changes the record only and redraws nothing; the background is used the next time the back
    // buffer is cleared.
    w->foreground = foreground;
    w->background = background;
}

void rux_set_window_background(int id, int background) {
    if (Rux_Wdw_t *w = find_window(id)) w->background = background;
}

int rux_set_redraw_method(int id, RuxRedrawFunction function) {
    Rux_Wdw_t *w = find_window(id);
    if (!w) return 0;
    w->redraw = function;
    return 1;
}

int rux_set_event_handler(int id, RuxEventHandler handler, void *argument) {
    Rux_Wdw_t *w = find_window(id);
    if (!w) return 0;
    w->event_handler = handler;
    // Only the pointer is kept, so what it points at must outlive the handler's use of it.
    w->handler_argument = argument;
    return 1;
}

// There is one slot for each hook: a new one replaces the old, and null switches it off.
void rux_set_window_create_hook(RuxXWindowHook hook) { g_create_hook = hook; }
void rux_set_window_delete_hook(RuxXWindowHook hook) { g_delete_hook = hook; }

void rux_map_window(int id) {
    Rux_Wdw_t *w = find_window(id);
    if (!w || w->subwindow == -1) return;
    long supplied = 0;
    if (gpSizeHints && XGetWMNormalHints(pDisplay, w->window, gpSizeHints, &supplied)) {
        // Marks the position as wanted, so that the window manager does not choose a new one when
        // the window is mapped again.
        gpSizeHints->flags |= USPosition | PPosition;
        XSetWMNormalHints(pDisplay, w->window, gpSizeHints);
    }
    XSelectInput(pDisplay, w->window, kWindowEvents);
    XMapWindow(pDisplay, w->window);
    w->mapped = 1;
}

void rux_unmap_window(int id) {
    Rux_Wdw_t *w = find_window(id);
    if (!w || w->subwindow == -1) return;
    XUnmapWindow(pDisplay, w->window);
    w->mapped = 0;
}

void rux_raise_window(int id) {
    if (Rux_Wdw_t *w = find_window(id)) XRaiseWindow(pDisplay, w->window);
}

void rux_restrict_focus_to_main_window(void) {
    const Rux_Wdw_t *main = nullptr;
    // The main window is the mapped top-level window with the lowest id, not the first in the
    // list, which would be the newest.
    for (const Rux_Wdw_t *w = gpsWdw0; w; w = w->next)
        if (w->mapped && w->subwindow == 0 && (!main || w->id < main->id)) main = w;
    if (!main) return;
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    const bool on_screen =
        XQueryPointer(pDisplay, main->window, &root, &child, &rx, &ry, &wx, &wy, &mask);
    // When the pointer is on another screen the coordinates come back as zero and would look
    // inside, so on_screen is tested too. With a width of 300, 299 is inside and 300 is not.
    const bool inside =
        on_screen && wx >= 0 && wy >= 0 && wx < main->window_width && wy < main->window_height;
    if (!inside) XSetInputFocus(pDisplay, PointerRoot, RevertToPointerRoot, CurrentTime);
}

int rux_set_cursor(int window_id, int shape) {
    Rux_Wdw_t *w = find_window(window_id);
    if (!w) {
        // Zero and negative shapes fail without a message.
        if (shape > 0)
            error_msg(0, "rux_set_cursor", window_id, "non-existing window (%d) specified (arg1)");
        return 0;
    }
    // The sign is ignored, so -3 picks the same cursor as 3. INT_MIN has no positive counterpart
    // in int and is mapped to 1 before std::abs sees it.
    const int wanted = shape == INT_MIN ? 1 : std::abs(shape);
    Cursor cursor = rux_XC_normal;
    int stored = 1;
    switch (wanted) {
        case 2:
            cursor = rux_XC_watch;
            stored = 2;
            break;
        case 3:
            cursor = rux_XC_xterm;
            stored = 3;
            break;
        case 4:
            cursor = rux_XC_circle;
            stored = 4;
            break;
        case 5:
            cursor = rux_XC_X_cursor;
            stored = 5;
            break;
        // 0, 1 and numbers above 5 get the normal cursor and are stored as 1.
        default:
            break;
    }
    const int previous = w->cursor;
    XDefineCursor(pDisplay, w->window, cursor);
    w->cursor = stored;
    // Passing this value back restores the earlier cursor. A new window gives 0, which selects the
    // normal one.
    return previous;
}

int rux_winclose(int id) {
    // The registry entry survives, marked as not open; rux_winremove and close_window delete it.
    if (find_window(id)) rux_set_window_status(id, 0);
    close_window_1("rux_winclose", id, false);
    return 0;
}

int rux_winremove(int id) { return close_window_1("rux_winremove", id, true); }

int close_window(int id) { return close_window_1("close_window", id, true); }

int rux_use_backbuffer(int id, int mode) {
    Rux_Wdw_t *w = find_window(id);
    // An unknown window or a connected PostScript stream counts as success with nothing done; 0
    // means only that the pixmap could not be made.
    if (!w || fpPostscript) return 1;
    if (!ensure_backbuffer(w)) return 0;
    switch (mode) {
        case -2:
            clear_backbuffer(w);
            break;
        case -1:
            copy_area(w, w->window, w->backbuffer);
            break;
        case 1:
            copy_area(w, w->backbuffer, w->window);
            break;
        case 2:
            // Copied before clearing, so the finished picture reaches the screen and the next one
            // starts on an empty buffer.
            copy_area(w, w->backbuffer, w->window);
            clear_backbuffer(w);
            break;
        default:
            break;
    }
    w->backbuffer_active = 1;
    discard_exposures(w);
    return 1;
}

int rux_use_frontbuffer(int id, int mode) {
    Rux_Wdw_t *w = find_window(id);
    if (!w || !w->backbuffer_active || !w->backbuffer || fpPostscript) return 0;
    switch (mode) {
        case -2:
            clear_backbuffer(w);
            break;
        case -1:
            copy_area(w, w->window, w->backbuffer);
            break;
        case 2:
            copy_area(w, w->backbuffer, w->window);
            clear_backbuffer(w);
            break;
        case 1:
        case 3:
            copy_area(w, w->backbuffer, w->window);
            break;
        default:
            break;
    }
    // Mode 3 shows the picture but keeps the back buffer active. In the other modes the pixmap is
    // kept as well, so the next switch back need not create it.
    if (mode != 3) w->backbuffer_active = 0;
    discard_exposures(w);
    return 1;
}

int rux_backbuffer_enabled(int id) {
    const Rux_Wdw_t *w = find_window(id);
    return w ? w->backbuffer_active : 0;
}

int rux_connect_psfile_to_wdw(FILE *stream, int id) {
    // Only one stream can be connected at a time. The id is merely checked for existence and is
    // not stored with the stream.
    if (!stream || fpPostscript || !find_window(id)) return 0;
    fpPostscript = stream;
    return 1;
}

// Forgets the stream without closing it; that is left to whoever opened it.
void rux_disconnect_psfile(void) { fpPostscript = nullptr; }

FILE *rux_connected_psfile(void) { return fpPostscript; }

graphics_state *rux_save_graphics_state(graphics_state *record) {
    // With a null argument the record is allocated here and belongs to the caller, since
    // rux_restore_graphics_state does not free it.
    if (!record) record = static_cast<graphics_state *>(calloc(1, sizeof(graphics_state)));
    if (!record) return nullptr;
    record->color_num = giRuxCurrentColorNum;
    record->color_num0 = giRuxCurrentColorNum0;
    record->window = rux_winget();
    record->winfo = rux_get_winfo();
    record->widget_font = giRuxWidgetFont;
    record->psfile = fpPostscript;
    return record;
}

void rux_restore_graphics_state(graphics_state *record) {
    if (!record) return;
    // The colour numbers go back before rux_winset, because making a window current looks at
    // giRuxCurrentColorNum0. If no window was current at the save, rux_winset changes nothing and
    // the present one stays.
    giRuxCurrentColorNum = record->color_num;
    giRuxCurrentColorNum0 = record->color_num0;
    rux_winset(record->window);
    rux_set_winfo(record->winfo);
    fpPostscript = record->psfile;
    giRuxWidgetFont = record->widget_font;
}

} // extern "C"
