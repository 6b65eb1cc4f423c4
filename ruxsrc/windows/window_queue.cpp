/* The window registry: entries for windows that units own, found by window id.
 *
 * Only the part the window layer needs is here: making, finding and removing
 * entries, their open state, main client and subwindow flag. */
#include <cstdlib>

#include "window_queue.h"

extern "C" {

wdw_qentry *RUX_WDWQUEUE = nullptr;
wdw_qentry *RUX_WDWQLAST = nullptr;

wdw_qentry *find_wdw_qentry(int window) {
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        if (e->window == window) return e;
    return nullptr;
}

wdw_qentry *insert_wdw_qentry(int window) {
    if (wdw_qentry *e = find_wdw_qentry(window)) return e;
    auto *e = static_cast<wdw_qentry *>(calloc(1, sizeof(wdw_qentry)));
    if (!e) return nullptr;
    e->window = window;
    e->mapped = 1;
    e->next = RUX_WDWQUEUE;
    if (RUX_WDWQUEUE) RUX_WDWQUEUE->previous = e;
    RUX_WDWQUEUE = e;
    if (!RUX_WDWQLAST) RUX_WDWQLAST = e;
    return e;
}

int rm_wdw_qentry(int window) {
    int removed = 0;
    for (wdw_qentry *e = RUX_WDWQUEUE; e;) {
        wdw_qentry *next = e->next;
        if (e->window == window) {
            (e->previous ? e->previous->next : RUX_WDWQUEUE) = e->next;
            (e->next ? e->next->previous : RUX_WDWQLAST) = e->previous;
            free(e->title);
            free(e);
            ++removed;
        }
        e = next;
    }
    return removed;
}

void rux_set_window_status(int window, int open) {
    if (wdw_qentry *e = find_wdw_qentry(window)) e->open = open;
}

int rux_is_subwindow(int window) {
    const wdw_qentry *e = find_wdw_qentry(window);
    return e ? e->is_subwindow : 0;
}

unitptr rux_find_u_from_window(int window) {
    const wdw_qentry *e = find_wdw_qentry(window);
    return e ? e->main_client : nullptr;
}

} // extern "C"
