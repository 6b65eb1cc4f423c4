/* Units attached to registered windows: client lists in circuit order, attaching and detaching, swaps and ctrl walks over clients.
 *
 * A client list is ordered as a depth-first walk of the unit tree meets its
 * units. The order of two units is found with the transient walk mark of
 * the unit flags: the new unit and its hosts are marked, and a listed unit
 * comes first when a marked unit follows it on the level where their host
 * chains meet. */
#include <cstdlib>

#include "kernel/kernel_hooks.h"
#include "units/units_internal.h"
#include "windows/window_queue.h"

using namespace rux::win;

namespace {

void redraw_main_client(wdw_qentry *e, bool deferred) {
    if (deferred) {
        e->redraw_pending = 1;
        return;
    }
    ctrl_unit(-48, e->main_client);
    ctrl_unit(W_REDRAW, e->main_client);
}

/* Replaces unit a by b in every entry and client list. */
void replace_everywhere(unitptr a, unitptr b) {
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next) {
        if (e->main_client == a) e->main_client = b;
        if (e->embeddor == a) e->embeddor = b;
        for (unitlistel *l = e->clients; l; l = l->next)
            if (l->unit == a) l->unit = b;
    }
}

/* Sends mode to the valid clients of the entries that match, the unit's own
 * ctrl slot silenced meanwhile when given. */
template <class Match>
void ctrl_clients(int mode, unitptr silenced, Match match) {
    int (*saved)(int, unitptr) = nullptr;
    if (silenced) {
        saved = silenced->ctrl;
        silenced->ctrl = rux_ctrl0;
    }
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next) {
        if (!match(e)) continue;
        for (unitlistel *l = e->clients; l;) {
            unitlistel *next = l->next;
            if (valid_unit(l->unit)) ctrl_unit(mode, l->unit);
            l = next;
        }
    }
    if (silenced) silenced->ctrl = saved;
}

} // namespace

extern "C" {

void rux_mark_u(unitptr unit) {
    for (unitptr u = unit; u && !is_root(u); u = u->host) u->flags |= UNIT_WALK_MARK;
}

void rux_unmark_u(unitptr unit) {
    for (unitptr u = unit; u && !is_root(u); u = u->host) u->flags &= ~UNIT_WALK_MARK;
}

int is_before_marked(unitptr unit) {
    if (!unit) return 0;
    unitptr level = unit;
    while (level->host && !(level->host->flags & UNIT_WALK_MARK) && !is_root(level->host))
        level = level->host;
    for (unitptr s = level->succ; s; s = s->succ)
        if (s->flags & UNIT_WALK_MARK) return 1;
    return 0;
}

unitlistel *rux_unitlistel_insert(unitptr unit, unitlistel *list) {
    auto *el = static_cast<unitlistel *>(calloc(1, sizeof(unitlistel)));
    if (!el) return list;
    el->unit = unit;
    rux_mark_u(unit);
    unitlistel *at = list, *last = nullptr;
    while (at && is_before_marked(at->unit)) {
        last = at;
        at = at->next;
    }
    rux_unmark_u(unit);
    el->previous = last;
    el->next = at;
    if (at) at->previous = el;
    if (last) {
        last->next = el;
        return list;
    }
    return el;
}

unitlistel *rux_unitlistel_remove(unitptr unit, unitlistel *list) {
    for (unitlistel *l = list; l;) {
        unitlistel *next = l->next;
        if (l->unit == unit) {
            if (l->previous)
                l->previous->next = l->next;
            else
                list = l->next;
            if (l->next) l->next->previous = l->previous;
            free(l);
        }
        l = next;
    }
    return list;
}

void rux_unitlistel_remove_all(unitlistel *list) {
    while (list) {
        unitlistel *next = list->next;
        free(list);
        list = next;
    }
}

unitptr attach_to_window(struct winfo *info, int window) {
    if (!info) return nullptr;
    wdw_qentry *e = find_wdw_qentry(window);
    if (!e) {
        info->window_unit = nullptr;
        return nullptr;
    }
    if (info->is_main_client && e->main_client != info->client) {
        if (e->main_client) e->clients = rux_unitlistel_remove(e->main_client, e->clients);
        e->main_client = info->client;
    }
    /* a unit attached again keeps one place in the list */
    e->clients = rux_unitlistel_remove(info->client, e->clients);
    e->clients = rux_unitlistel_insert(info->client, e->clients);
    info->window_unit = e->main_client;
    info->window = window;
    return e->main_client;
}

void detach_from_window(unitptr unit, int window) {
    if (window == RUX_NO_WINDOW) return;
    wdw_qentry *e = find_wdw_qentry(window);
    if (!e) return;
    e->clients = rux_unitlistel_remove(unit, e->clients);
    if (e->main_client != unit) {
        if (e->main_client) redraw_main_client(e, giDeferRedraw != 0);
        return;
    }
    e->main_client = nullptr;
    if (e->open && find_window(window)) keeping_current_window([&] { clr_window(window, 2); });
}

void rux_reorder_window_clients(unitptr unit) {
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        for (unitlistel *l = e->clients; l; l = l->next)
            if (l->unit == unit) {
                e->clients = rux_unitlistel_remove(unit, e->clients);
                e->clients = rux_unitlistel_insert(unit, e->clients);
                return;
            }
}

void rux_change_register_entry(unitptr old_unit, unitptr new_unit) {
    replace_everywhere(old_unit, new_unit);
}

void swap_wdw_qentries(unitptr a, unitptr b) {
    wdw_qentry *ea = nullptr, *eb = nullptr;
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next) {
        if (!ea && e->main_client == a) ea = e;
        if (!eb && e->main_client == b) eb = e;
    }
    if (ea) ea->main_client = b;
    if (eb) eb->main_client = a;
}

void rux_cyclic_swap_wdw_queue(unitptr a, unitptr b, unitptr c) {
    replace_everywhere(a, c);
    replace_everywhere(b, a);
}

void rux_ctrl_attached_units(int mode, unitptr unit) {
    if (!valid_unit(unit)) return;
    ctrl_clients(mode, unit, [unit](const wdw_qentry *e) { return e->main_client == unit; });
}

void rux_ctrl_all_embedded_clients(int mode, unitptr unit) {
    if (!valid_unit(unit)) return;
    ctrl_clients(mode, unit, [unit](const wdw_qentry *e) { return e->embeddor == unit; });
}

void rux_ctrl_clients_of_window(int mode, int window) {
    ctrl_clients(mode, nullptr, [window](const wdw_qentry *e) { return e->window == window; });
}

void rux_extern_draw_limits(float *xmin, float *xmax, float *ymin, float *ymax, unitptr unit) {
    const QueueUnitServices &s = gQueueUnitServices;
    if (!s.is_draw_sym || !s.draw_sym_limits) return;
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next) {
        if (e->main_client != unit) continue;
        for (unitlistel *l = e->clients; l; l = l->next)
            if (valid_unit(l->unit) && s.is_draw_sym(l->unit))
                s.draw_sym_limits(xmin, xmax, ymin, ymax, l->unit);
    }
}

int rux_is_subunit(unitptr unit, unitptr host) {
    if (!unit || !host) return 0;
    for (unitptr h = unit->host; h && h != SECRETROOT; h = h->host)
        if (h == host) return 1;
    return 0;
}

unitptr rux_shared_host(unitptr unit, unitptr other) {
    for (unitptr h = other; h; h = h->host) {
        if (h == unit || rux_is_subunit(unit, h)) return h;
        if (is_root(h)) return h;
    }
    return nullptr;
}

} // extern "C"

namespace {

/* A freed unit owns, embeds and is attached to no window any more; the
 * windows themselves stay registered for whoever closes them. */
void forget_freed_unit(unitptr u) {
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next) {
        if (e->main_client == u) e->main_client = nullptr;
        if (e->embeddor == u) e->embeddor = nullptr;
        e->clients = rux_unitlistel_remove(u, e->clients);
    }
}

[[maybe_unused]] const bool gInstalled = [] {
    rux::forget_unit_windows_hook = forget_freed_unit;
    rux::reorder_window_clients_hook = rux_reorder_window_clients;
    rux::cyclic_swap_wdw_queue_hook = rux_cyclic_swap_wdw_queue;
    return true;
}();
} // namespace
