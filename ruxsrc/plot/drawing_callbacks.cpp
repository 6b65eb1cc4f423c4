/* The drawing-callback list: objects registered for a window redraw themselves into hidden draw_sym units and take the pointer presses of that window, dragged with the window redrawn into its back buffer.
 *
 * While a redraw or a pointer dispatch runs, the list head is empty and put
 * back afterwards, so that whatever runs inside a callback (a nested event
 * wait, another redraw request) sees no callbacks. */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "draw_sym_internal.h"
#include "drawing_callbacks_internal.h"
#include "plot_xy_internal.h"
#include "rux_plot.h"
#include "windows/events/events_internal.h"

namespace rux::plot {

unitptr guDrawUnit = nullptr;
CallbackScriptServices gCallbackScripts = {nullptr, nullptr, nullptr};

struct winfo *draw_unit_winfo(unitptr u) {
    const SymRecord *r = draw_sym_record(u);
    return r ? r->winfo : nullptr;
}

void ctrl_draw_unit(int mode, unitptr u) {
    if (rux_is_draw_sym(u))
        ctrl_draw_sym(mode, u);
    else if (rux_is_draw_sym3d(u))
        ctrl_draw_sym3d(mode, u);
}

} // namespace rux::plot

namespace {

using rux::plot::gCallbackScripts;
using rux::plot::guDrawUnit;

cb_entry *gpFirstCB = nullptr;

constexpr int kNoWindow = -999;

/* The list detached for the life of the object and put back after;
 * entries that callbacks registered meanwhile are kept, ahead of it. */
class Detached {
public:
    Detached() : head_(gpFirstCB) { gpFirstCB = nullptr; }
    ~Detached() {
        cb_entry **tail = &gpFirstCB;
        while (*tail) tail = &(*tail)->next;
        *tail = head_;
    }
    Detached(const Detached &) = delete;
    Detached &operator=(const Detached &) = delete;
    cb_entry *head() const { return head_; }

private:
    cb_entry *head_;
};

void *current_classvar() {
    return gCallbackScripts.get_classvar ? gCallbackScripts.get_classvar() : nullptr;
}
void *exchange_classvar(void *var) {
    return gCallbackScripts.set_classvar ? gCallbackScripts.set_classvar(var) : nullptr;
}

bool same_window(const cb_entry *e, const char *name) {
    return name && e->window && std::strcmp(e->window, name) == 0;
}

int call_mouse(cb_entry *e, int x, int y, int *buttons) {
    return e->mouse ? e->mouse(x, y, buttons, e->object) : 0;
}

void call_redraw(cb_entry *e) {
    if (e->redraw) e->redraw(e->object);
}

/* One entry drawn again from scratch into its window. */
void redraw_obj(cb_entry *e) {
    guDrawUnit = e->draw_unit;
    if (is_not_unit(guDrawUnit)) return;
    struct winfo *info = rux::plot::draw_unit_winfo(guDrawUnit);
    rux::plot::ctrl_draw_unit(W_CLEAR, guDrawUnit);
    if (rux_begin_draw2(info, guDrawUnit)) {
        call_redraw(e);
        rux_end_draw(info);
    }
}

void redraw_window_of(const char *name, cb_entry *head) {
    for (cb_entry *e = head; e; e = e->next)
        if (same_window(e, name)) redraw_obj(e);
}

bool inside(int x, int y, int w, int h) { return x >= 0 && x <= w && y >= 0 && y <= h; }

/* The window drawn again after a drag: the clients of a subwindow, else
 * its main client. */
void redraw_window(int window_id) {
    if (rux_is_subwindow(window_id)) {
        rux_ctrl_clients_of_window(RUX_CTRL_REDRAW_OWN, window_id);
    } else if (unitptr u = rux_find_u_from_window(window_id)) {
        ctrl_unit(W_REDRAW, u);
    }
}

/* Every other entry of the grabbed one's window drawn again, then the
 * grabbed one on top; the state R restored after each. */
void redraw_during_drag(cb_entry *grabbed, cb_entry *head, int window_id, graphics_state *R) {
    for (cb_entry *o = head; o; o = o->next) {
        if (o == grabbed || !same_window(o, grabbed->window) || is_not_unit(o->draw_unit))
            continue;
        guDrawUnit = o->draw_unit;
        rux::plot::ctrl_draw_unit(W_CLEAR, guDrawUnit);
        call_redraw(o);
        o->window_id = window_id;
        rux_restore_graphics_state(R);
    }
    guDrawUnit = grabbed->draw_unit;
    rux::plot::ctrl_draw_unit(W_CLEAR, guDrawUnit);
    rux_restore_graphics_state(R);
    call_redraw(grabbed);
    rux_restore_graphics_state(R);
}

/* A fast move from (x0, y0) to (x, y) filled in with eleven mouse calls,
 * each step starting from the point of the step before. */
void fill_in_path(cb_entry *e, int x0, int y0, int x, int y, int w, int h, int *buttons) {
    for (float t = 0; t <= 1.0001f; t += 0.1f) {
        x0 = static_cast<int>((1 - t) * x0 + t * x);
        y0 = static_cast<int>((1 - t) * y0 + t * y);
        if (!inside(x0, y0, w, h)) continue;
        void *old = exchange_classvar(e->class_context);
        call_mouse(e, x0, y0, buttons);
        exchange_classvar(old);
    }
}

/* Offers the press to one entry; true when it took the event. */
bool serve(cb_entry *e, cb_entry *head, int window_id, int x, int y, int *buttons,
           graphics_state *S) {
    guDrawUnit = e->draw_unit;
    rux_save_graphics_state(S);
    struct winfo *info = rux::plot::draw_unit_winfo(e->draw_unit);
    if (!rux_begin_draw2(info, e->draw_unit)) return false;
    rux_inverse(0);
    void *old = exchange_classvar(e->class_context);
    int w = 0, h = 0;
    rux_getsize(&w, &h);
    e->window_id = window_id;
    bool in = inside(x, y, w, h), handled = false, first = true;
    int backbuffer_was_on = 1;
    graphics_state R{};
    while (in && call_mouse(e, x, y, buttons)) {
        exchange_classvar(old);
        const int x0 = x, y0 = y;
        if (first) {
            backbuffer_was_on = rux_backbuffer_enabled(window_id);
            if (!backbuffer_was_on) rux_use_backbuffer(window_id, -2);
            first = false;
        }
        rux_save_graphics_state(&R);
        redraw_during_drag(e, head, window_id, &R);
        char key = 0;
        rux_locate(&x, &y, &key, buttons, -62);
        in = inside(x, y, w, h);
        const int d = static_cast<int>(std::hypot(static_cast<double>(x - x0), y - y0));
        if (in && d > 10) fill_in_path(e, x0, y0, x, y, w, h, buttons);
        rux_use_backbuffer(window_id, 1);
        handled = true;
        old = exchange_classvar(e->class_context);
    }
    exchange_classvar(old);
    if (handled && !backbuffer_was_on) {
        rux_use_frontbuffer(window_id, 0);
        redraw_window(window_id);
    }
    rux_end_draw(info);
    return handled;
}

struct Installer {
    Installer() {
        rux::win::gDrawingCallbacks = {rux_has_callbacks, rux_do_cb, rux_cb_attached_to_window};
        rux::plot::gpPlotRedrawCallbacks = rux_redraw_cb;
    }
} gInstaller;

} // namespace

extern "C" {

void rux_add_cb(const char *window, RuxCbRedrawFn redraw, RuxCbMouseFn mouse, void *object) {
    if (!window) return;
    auto *e = static_cast<cb_entry *>(std::calloc(1, sizeof(cb_entry)));
    if (!e) return;
    e->window = strdup(window);
    if (!e->window) {
        std::free(e);
        return;
    }
    e->object = object;
    e->redraw = redraw;
    e->mouse = mouse;
    /* outside a running scripted unit the unit goes to ROOT, where it can
     * still draw */
    unitptr host = gCallbackScripts.prog_host ? gCallbackScripts.prog_host() : nullptr;
    if (is_not_unit(host)) host = ROOT;
    e->draw_unit = draw_sym(window, 0, "%a%B", host);
    e->window_id = kNoWindow;
    e->class_context = current_classvar();
    e->next = gpFirstCB;
    gpFirstCB = e;
}

void rux_rm_cb(void *object) {
    if (!object) return;
    cb_entry **link = &gpFirstCB;
    while (*link && (*link)->object != object) link = &(*link)->next;
    cb_entry *e = *link;
    if (!e) return;
    *link = e->next;
    if (!is_not_unit(e->draw_unit)) {
        Detached detached;
        remove_unit(e->draw_unit);
    }
    if (guDrawUnit == e->draw_unit) guDrawUnit = nullptr;
    std::free(e->window);
    std::free(e);
}

void rux_redraw_obj(void *object) {
    if (!object) return;
    cb_entry *e = gpFirstCB;
    while (e && e->object != object) e = e->next;
    if (!e) return;
    graphics_state S{};
    rux_save_graphics_state(&S);
    {
        Detached detached;
        redraw_obj(e);
    }
    rux_restore_graphics_state(&S);
}

void rux_redraw_cb(int window_id) {
    const char *found = rux_find_name_of_window(window_id);
    if (!found || !gpFirstCB) return;
    const std::string name = found; /* the registry may change while callbacks draw */
    graphics_state S{};
    rux_save_graphics_state(&S);
    {
        Detached detached;
        redraw_window_of(name.c_str(), detached.head());
    }
    rux_restore_graphics_state(&S);
}

void rux_redraw_cb_for(const char *name) {
    if (!name) return;
    if (gpcRuxTitlePrefix && giRuxTitlePrefixLen > 0 &&
        std::strncmp(name, gpcRuxTitlePrefix, static_cast<size_t>(giRuxTitlePrefixLen)) == 0)
        name += giRuxTitlePrefixLen;
    redraw_window_of(name, gpFirstCB);
}

int rux_do_cb(int window_id, int x, int y, int *buttons) {
    if (!gpFirstCB) return 0;
    const char *found = rux_find_name_of_window(window_id);
    const std::string name = found ? found : "";
    graphics_state S{};
    rux_save_graphics_state(&S);
    bool handled = false;
    {
        Detached detached;
        for (cb_entry *e = detached.head(); found && e && !handled; e = e->next) {
            if (!same_window(e, name.c_str()) || is_not_unit(e->draw_unit)) continue;
            handled = serve(e, detached.head(), window_id, x, y, buttons, &S);
        }
    }
    rux_restore_graphics_state(&S);
    return handled ? 1 : 0;
}

int rux_has_callbacks(void) { return gpFirstCB ? 1 : 0; }

int rux_cb_attached_to_window(int window_id) {
    for (const cb_entry *e = gpFirstCB; e; e = e->next)
        if (e->window_id == window_id) return 1;
    return 0;
}

unitptr rux_get_cb_host(void) {
    if (is_not_unit(guDrawUnit) || is_not_unit(guDrawUnit->host)) return nullptr;
    return guDrawUnit->host->host;
}

void rux_print_cb(int line) {
    std::printf("line %d:\n", line);
    int i = 0;
    for (const cb_entry *e = gpFirstCB; e; e = e->next, ++i)
        std::printf("el #%d:  %s  window %s\n", i, is_not_unit(e->draw_unit) ? "" : e->draw_unit->name,
                    e->window);
}

} // extern "C"
