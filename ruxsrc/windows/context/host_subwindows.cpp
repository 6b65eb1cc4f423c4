/* Units that adopt a named subwindow of their host's window as their own: new records, attached clients carried over, the unit's own window given up. */
#include "windows/context/context_internal.h"

using namespace rux::win;

namespace {

/* A client's registered record that is not a main-client record follows
 * its client to another window. */
void adjust_client_winfo_of(unitptr client, int window) {
    struct winfo *w = find_winfo_of(client);
    if (w && !w->is_main_client) w->window = window;
}

/* The clients of the unit's first entry (other than the unit) move to the
 * window's entry, which takes the record. */
void transfer_attached_clients_and_winfo(unitptr unit, int window, struct winfo *record) {
    wdw_qentry *from = nullptr;
    for (wdw_qentry *e = RUX_WDWQUEUE; e && !from; e = e->next)
        if (e->main_client == unit || e->embeddor == unit) from = e;
    wdw_qentry *to = find_wdw_qentry(window);
    if (!to) return;
    if (from && from != to) {
        bool had_unit = false;
        for (unitlistel *l = from->clients; l; l = l->next) {
            if (l->unit == unit) {
                had_unit = true;
                continue;
            }
            to->clients = rux_unitlistel_remove(l->unit, to->clients);
            to->clients = rux_unitlistel_insert(l->unit, to->clients);
            adjust_client_winfo_of(l->unit, window);
        }
        rux_unitlistel_remove_all(from->clients);
        from->clients = had_unit ? rux_unitlistel_insert(unit, nullptr) : nullptr;
    }
    to->winfo = record;
}

} // namespace

namespace rux::win {

bool is_main_client_of_subwindow(unitptr u) {
    for (const wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        if (e->is_subwindow && e->main_client == u) return true;
    return false;
}

} // namespace rux::win

extern "C" {

struct winfo *rux_host_for_subwindow(const char *name, unitptr unit) {
    const int window = name ? rux_find_window_from_str(name, unit) : -1;
    if (window < 0 || !rux_is_subwindow(window) || is_main_client_of_subwindow(unit))
        return nullptr;
    struct winfo *record = rux_make_winfo(name, unit);
    if (!record) return nullptr;
    record->window = window;
    transfer_attached_clients_and_winfo(unit, window, record);
    rux_remove_windows_of(unit);
    record->subwindow = 1;
    record->is_main_client = 1;
    return record;
}

struct winfo *rux_find_hostwindow(struct winfo *info, const char *name, unitptr unit) {
    if (giAbandonWindows) return nullptr;
    const int window = name ? rux_find_window_from_str(name, unit) : -1;
    wdw_qentry *e = window >= 0 && rux_is_subwindow(window) ? find_wdw_qentry(window) : nullptr;
    if (!e) {
        guOmit = nullptr;
        return info;
    }
    /* the kind is checked before anything changes, so that a refusal
     * leaves the unit with its record */
    const int type = info ? info->type : 0;
    if (!check_window_type(type, e)) {
        guOmit = nullptr;
        return nullptr;
    }
    struct winfo *record = rux_make_winfo(name, unit);
    if (!record) return info;
    record->is_main_client = 1;
    record->type = type;
    if (info) {
        record->foreground = info->foreground;
        record->background = info->background;
    }
    rux_free_winfo(info);
    record->window_unit = unit;
    record->window = window;
    record->open = e->open;
    e->clients = rux_unitlistel_remove(unit, e->clients);
    e->clients = rux_unitlistel_insert(unit, e->clients);
    if (e->open && find_window(window))
        rux_set_window_ground(window, record->foreground, record->background);
    e->main_client = unit;
    e->winfo = record;
    wdw_qentry *own = nullptr;
    for (wdw_qentry *q = RUX_WDWQUEUE; q && !own; q = q->next)
        if (q != e && !q->is_subwindow && q->main_client == unit) own = q;
    if (own) {
        own->main_client = nullptr;
        reparent_subwindows_of(unit, e);
        if (own->open && find_window(own->window))
            rux_winremove(own->window);
        else
            drop_entry(own);
    }
    guOmit = nullptr;
    return record;
}

} // extern "C"
