/* Embedding, reparenting and imported windows: window trees moved to another parent or display connection, subwindows turned top-level and back, drawables swapped, foreign windows taken in.
 *
 * A replaced record keeps its id, so every id held by a unit or the queue
 * names the new X window afterwards; the old X window is left to the old
 * parent or connection. Imported records own neither their X window nor
 * their graphics context. Waits for reparent and map notifications are
 * bounded like every other wait of the window layer. */
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "window_queue.h"
#include "windows_internal.h"

using namespace rux::win;

namespace {

constexpr int kParkedPosition = 12345; /* outside every screen */

RuxWindowReplaceHook gReplaceHook = nullptr;

/* The records whose parent is the X window, in list order. */
std::vector<Rux_Wdw_t *> children_of(Window xw) {
    std::vector<Rux_Wdw_t *> out;
    for (Rux_Wdw_t *w = gpsWdw0; w; w = w->next)
        if (w->parent == xw && w->window != xw) out.push_back(w);
    return out;
}

int kind_of(const Rux_Wdw_t *w) {
    return w->rgb_3d ? RUX_RGB3D_WINDOW : w->rgb ? RUX_RGB_WINDOW : RUX_CMAP_WINDOW;
}

/* Waits for the reparent notification and, for a mapped window, the map
 * notification that follows it. */
void wait_for_reparenting(const Rux_Wdw_t *w) {
    wait_for_window_event(w->window, ReparentNotify, kNotifyTimeoutMs, nullptr);
    if (w->mapped) wait_for_window_event(w->window, MapNotify, kNotifyTimeoutMs, nullptr);
}

Window reparent_record(Display *display, Window parent, int x, int y, Rux_Wdw_t *w) {
    XReparentWindow(display, w->window, parent, x, y);
    w->parent = parent;
    w->subwindow = 1;
    if (w->redraw) w->redraw(w->id);
    XFlush(display);
    return w->window;
}

Window replace_windows(Display *display, Rux_Wdw_t *old, Window new_parent, bool top) {
    Display *old_display = pDisplay;
    const int id = old->id;
    const int kind = kind_of(old);
    const int x = old->x, y = old->y;
    const RuxRedrawFunction redraw = old->redraw;
    const Window old_xw = old->window;
    const std::string title = old->title ? old->title : "";
    const std::vector<Rux_Wdw_t *> children = children_of(old_xw);

    pDisplay = display;
    giCreateForReparent = 1;
    const int made =
        rux_create_window(kind, "rux_replace_windows", old->title ? title.c_str() : nullptr,
                          top ? kParkedPosition : x, top ? kParkedPosition : y, old->window_width,
                          old->window_height, -1, id);
    giCreateForReparent = 0;
    if (made < 0) return 0;
    Rux_Wdw_t *fresh = gpsWdw0; /* the new record went to the head */

    unlink_record(old);
    free_record(old, old_display);
    fresh->x = x;
    fresh->y = y;
    fresh->redraw = redraw;
    fresh->replaced = 1;

    int px = x, py = y;
    if (top) {
        px = py = 0;
        fresh->x = fresh->y = 0;
    } else if (const Rux_Wdw_t *p = find_window_by_xwindow(new_parent)) {
        py = p->window_height - fresh->window_height - y;
    }
    const Window new_xw = reparent_record(display, new_parent, px, py, fresh);
    if (gCurrentDrawable == old_xw) gCurrentDrawable = new_xw;
    if (gReplaceHook) gReplaceHook(old_xw, new_xw);
    for (Rux_Wdw_t *child : children) replace_windows(display, child, new_xw, false);
    return new_xw;
}

void unregister_tree(void *argument, Window xw, RuxWindowTreeFunction f) {
    if (!find_window_by_xwindow(xw)) return;
    std::vector<Window> below;
    for (const Rux_Wdw_t *c : children_of(xw)) below.push_back(c->window);
    f(argument, xw);
    for (Window c : below) unregister_tree(argument, c, f);
}

} // namespace

extern "C" {

Window rux_replace_windows(Display *display, Window xwindow, Window new_parent) {
    rux_set_XDisplay(display);
    Rux_Wdw_t *w = find_window_by_xwindow(xwindow);
    if (!w || !display) return 0;
    const int current = rux_winget();
    const Window made = replace_windows(display, w, new_parent, true);
    if (current != RUX_NO_WINDOW && find_window(current)) make_current(find_window(current));
    return made;
}

Window rux_reparent_window(Display *display, Window parent, int x, int y, int id) {
    Rux_Wdw_t *w = find_window(id);
    if (!w) {
        if (id != 0)
            rux_error("rux_reparent_window(): trying to reparent nonexistent window %d!", id);
        return 0;
    }
    if (!display) return 0;
    return reparent_record(display, parent, x, y, w);
}

void rux_set_window_replace_hook(RuxWindowReplaceHook hook) { gReplaceHook = hook; }

void rux_unparent_subwindow(int id, const char *title) {
    Rux_Wdw_t *w = find_window(id);
    if (!w || !pDisplay) return;
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(pDisplay, w->window, gRootWindow, 0, 0, &rx, &ry, &child);
    XReparentWindow(pDisplay, w->window, gRootWindow, rx, ry);
    wait_for_reparenting(w);
    w->parent = gRootWindow;
    w->subwindow = 0;
    w->x = rx;
    w->y = giRuxScreenDy - (w->window_height + ry);
    if (title) {
        std::string name(title);
        std::replace(name.begin(), name.end(), '~', ' ');
        XStoreName(pDisplay, w->window, name.c_str());
        free(w->title);
        w->title = strdup(name.c_str());
    }
}

void rux_reparent_subwindow(int id, int host_id) {
    Rux_Wdw_t *w = find_window(id);
    const Rux_Wdw_t *host = find_window(host_id);
    if (!w || !host || !pDisplay) return;
    Window root = 0;
    int px = 0, py = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(pDisplay, w->window, &root, &px, &py, &width, &height, &border, &depth);
    XReparentWindow(pDisplay, w->window, host->window, px, py);
    wait_for_reparenting(w);
    w->parent = host->window;
    w->subwindow = 1;
    w->x = px;
    w->y = host->window_height - (w->window_height + py);
}

void rux_swap_drawables_of(int id1, int id2) {
    Rux_Wdw_t *a = find_window(id1), *b = find_window(id2);
    if (!a || !b || a == b) return;
    std::swap(*a, *b);
    std::swap(a->id, b->id);
    std::swap(a->next, b->next);
    if (gpRuxWdw == a || gpRuxWdw == b) make_current(gpRuxWdw);
}

int rux_import_subwindow(int type, Window xwindow, GC gc, int width, int height, const char *title,
                         int host_id) {
    if (!pDisplay) {
        rux_error("%S: no display!", "rux_import_subwindow");
        return -1;
    }
    XWindowAttributes attrs{};
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    {
        XErrorTrap trap;
        const bool known = XGetWindowAttributes(pDisplay, xwindow, &attrs) &&
                           XQueryTree(pDisplay, xwindow, &root, &parent, &children, &count);
        if (children) XFree(children);
        if (trap.caught() || !known) {
            rux_error("%S: no such X window (%lu)!", "rux_import_subwindow", xwindow);
            return -1;
        }
    }
    auto *w = new (std::nothrow) Rux_Wdw_t{};
    if (!w) {
        error_msg(0, "rux_import_subwindow", 0, "failed to allocate window struct!");
        return -1;
    }
    const int id = rux_reserve_window_id();
    rux_register_subwindow(id, 1, type, 0, 0, width, height, title,
                           rux_find_u_from_window(host_id));
    w->id = id;
    w->width = w->window_width = width;
    w->height = w->window_height = height;
    w->depth = attrs.depth;
    w->xscale = w->yscale = 1.0f;
    w->xrange = static_cast<float>(width);
    w->yrange = static_cast<float>(height);
    w->window = xwindow;
    w->parent = parent;
    w->gc = gc;
    w->rgb_3d = type == RUX_RGB3D_WINDOW ? 1 : 0;
    w->rgb = w->true_rgb = type == RUX_RGB_WINDOW || type == RUX_RGB3D_WINDOW ? 1 : 0;
    w->subwindow = -1;
    w->mapped = attrs.map_state != IsUnmapped ? 1 : 0;
    w->font = giRuxWidgetFont;
    w->foreground = giRuxForeground;
    w->background = giRuxBackground;
    if (title) w->title = strdup(title);
    w->next = gpsWdw0;
    gpsWdw0 = w;
    return id;
}

void rux_unregister_window_tree(void *argument, Window xwindow, RuxWindowTreeFunction f) {
    if (f) unregister_tree(argument, xwindow, f);
}

void rux_mark_as_removed(Window xwindow) {
    Rux_Wdw_t *w = find_window_by_xwindow(xwindow);
    if (!w) return;
    std::vector<Window> below;
    for (const Rux_Wdw_t *c : children_of(xwindow)) below.push_back(c->window);
    for (Window c : below) rux_mark_as_removed(c);
    w = find_window_by_xwindow(xwindow);
    if (!w) return;
    const int id = w->id;
    rux_mark_window_as_closed(id);
    XErrorTrap trap; /* the embedding application may have destroyed it already */
    close_window_1("rux_mark_as_removed", id, false);
}

} // extern "C"
