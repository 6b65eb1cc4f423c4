/* Open states, geometry, mapping and masking of registered windows, and the removal and moving of the windows of units.
 *
 * Closing keeps an entry with its last geometry so that a later W_OPEN
 * reopens the window where it was; removal drops the entries. Walks that
 * remove entries start again at the head after each removal, because a
 * removed window takes the entries of its subwindows with it. */
#include <cstdlib>
#include <cstring>
#include <vector>

#include "windows/window_queue.h"
#include "rux_x11.h"

using namespace rux::win;

namespace {

void send(int mode, unitptr u) {
    if (valid_unit(u)) ctrl_unit(mode, u);
}

/* Removes the window of an entry: the window with its subwindows when it
 * exists, else only the entries of the id. */
void remove_entry_window(const wdw_qentry *e) {
    // The id is copied because the removal may free the entry. Callers must not use the entry
    // after this call.
    const int id = e->window;
    if (e->open && find_window(id))
        rux_winremove(id);
    else
        rm_wdw_qentry(id);
}

/* Removes, one at a time, the entries that match until none is left. */
template <class Match>
void remove_matching(Match match) {
    // Comes to an end because each round removes the entry it found. The match must therefore not
    // depend on anything that removal leaves in place.
    for (;;) {
        wdw_qentry *e = RUX_WDWQUEUE;
        while (e && !match(e)) e = e->next;
        if (!e) return;
        remove_entry_window(e);
    }
}

void map_unit_windows(unitptr unit, bool map) {
    if (!valid_unit(unit)) return;
    // The unit's own ctrl function is called directly and before its windows change.
    if (unit->ctrl) unit->ctrl(map ? -270 : -271, unit);
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next) {
        if (e->main_client != unit) continue;
        // The state is kept for closed windows as well, so lookups and restore_window_status see
        // it; only open ones are really mapped or unmapped.
        e->mapped = map ? 1 : 0;
        if (!e->open) continue;
        if (map)
            rux_map_window(e->window);
        else
            rux_unmap_window(e->window);
    }
}

// The host's windows are handled before those of its subunits. An invalid unit ends the descent
// with its whole subtree.
void map_tree(unitptr unit, bool map) {
    if (!valid_unit(unit)) return;
    map_unit_windows(unit, map);
    for (unitptr s = unit->first; s; s = s->succ) map_tree(s, map);
}

// y is passed separately because a floating subwindow is placed relative to a reference. The
// stored e->y is not changed, so the next reopening starts from the same value.
int reopen(wdw_qentry *e, int parent, int y) {
    e->open = 1;
    e->ground_pending = 1;
    return rux_create_subwindow(e->type, "rux_reopen_subwindow", e->x, y, e->width, e->height,
                                parent, e->window);
}

} // namespace

extern "C" {

void set_window_status(wdw_qentry *entry, int open) {
    if (!entry) return;
    // Must run before the open field changes, since it acts only on the step from open to closed.
    // A subwindow keeps its stored geometry, which reopen uses as it stands.
    if (entry->open && !open && !entry->is_subwindow) {
        int x = 0, y = 0, w = 0, h = 0;
        if (read_window_geometry(entry->window, &x, &y, &w, &h)) {
            entry->x = x;
            entry->y = y;
            entry->width = w;
            entry->height = h;
        }
    }
    entry->open = open;
    if (unitptr client = entry->main_client) {
        // A window unit brings its own winfo; for other clients the one set in the entry is used,
        // if there is one.
        struct winfo *info = is_window_unit(client) ? winfo_of_window_unit(client) : entry->winfo;
        if (info) {
            info->open = open;
            info->x = entry->x;
            info->y = entry->y;
            info->width = entry->width;
            info->height = entry->height;
        }
        // Sent last, when entry and winfo already show the closed state, so the client sees the
        // new values.
        if (entry->is_subwindow && !open) send(W_CLOSE, client);
    }
}

void rux_set_window_status(int window, int open) {
    set_window_status(find_wdw_qentry(window), open);
}

void rux_mark_window_as_closed(int window) {
    // Sets the field alone: no geometry is saved, no winfo updated and no client told, unlike
    // set_window_status.
    if (wdw_qentry *e = find_wdw_qentry(window)) e->open = 0;
}

// The copies keep the queue's order but are shallow: title and client list still belong to the
// queue. Only the copies themselves may be freed, as restore_window_status does. If memory runs
// out, the list holds the entries copied so far.
wdw_qentry *save_window_status(void) {
    wdw_qentry *head = nullptr, *tail = nullptr;
    for (const wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next) {
        auto *copy = static_cast<wdw_qentry *>(malloc(sizeof(wdw_qentry)));
        if (!copy) break;
        *copy = *e;
        copy->next = nullptr;
        copy->previous = tail;
        (tail ? tail->next : head) = copy;
        tail = copy;
    }
    return head;
}

// Uses up the list, so the pointer is dead afterwards. Nothing is written back to the queue; the
// clients of windows that were open and mapped are sent W_OPEN.
void restore_window_status(wdw_qentry *saved) {
    while (saved) {
        wdw_qentry *next = saved->next;
        if (saved->open && saved->mapped) send(W_OPEN, saved->main_client);
        free(saved);
        saved = next;
    }
}

void resize_window(int w, int h, int window, int mode) {
    wdw_qentry *first_open = nullptr;
    // The new size goes into every entry of the id, closed ones too, so that a later opening uses
    // it. The window itself is touched only if one of them is open.
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next) {
        if (e->window != window) continue;
        e->width = w;
        e->height = h;
        if (e->open && !first_open) first_open = e;
    }
    if (!first_open || !find_window(window)) return;
    const int current = rux_winget();
    rux_winset(window);
    int old_w = 0, old_h = 0;
    // The old height must be read before resizing, as the pointer shift is the growth in height:
    // from 300 to 340 it is 40.
    rux_getsize_fast(&old_w, &old_h);
    rux_winresize_with_wait(w, h, mode);
    if (mode >= 1) rux_warp_pointer(0, h - old_h);
    if (current != window && current != RUX_NO_WINDOW && find_window(current)) rux_winset(current);
}

void rux_resize_window(int w, int h, int window) { resize_window(w, h, window, 0); }
void rux_resize_window0(int w, int h, int window) { resize_window(w, h, window, -1); }
void rux_resize_window1(int w, int h, int window) { resize_window(w, h, window, 1); }

void rux_move_subwindow(int x, int y, int parent_height, int window) {
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next) {
        if (e->window != window || !e->is_subwindow) continue;
        e->x = x;
        e->y = y;
        if (e->open) rux_subwinmove(x, y, parent_height, window);
    }
}

void rux_resize_subwindow(int x0, int y0, int x1, int y1, int parent_height, int window) {
    // The corners are inclusive. For x from 10 to 109 and y from 20 to 69 the window gets 10 to
    // 108 and 21 to 68, while the entry stores the full 100 by 50. Areas less than 3 wide or 4
    // high are passed on without the margin.
    int bx0 = x0, by0 = y0, bx1 = x1, by1 = y1;
    if (x1 - 1 > x0 && y1 - 1 > y0 + 1) {
        by0 = y0 + 1;
        bx1 = x1 - 1;
        by1 = y1 - 1;
    }
    rux_subwinresize(bx0, by0, bx1, by1, parent_height, window);
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        if (e->window == window && e->is_subwindow) {
            e->width = x1 - x0 + 1;
            e->height = y1 - y0 + 1;
            send(-48, e->main_client);
            return;
        }
}

int rux_reopen_subwindow(int parent, const char *title, unitptr embeddor) {
    const char *wanted = strip_title_prefix(title);
    // Only titled entries can match, since same_title refuses null. The embeddor must match as
    // well, because several units may have subwindows of the same title.
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        if (e->mapped && e->is_subwindow && e->embeddor == embeddor && same_title(e->title, wanted))
            return reopen(e, parent, e->y);
    rux_error("%S: failed to reopen subwindow!", "rux_reopen_subwindow");
    return -1;
}

int rux_reopen_floating_subwindow(int parent, int yref, const char *title, unitptr embeddor) {
    const wdw_qentry *host = find_wdw_qentry(parent);
    if (host)
        for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
            if (e->mapped && e->is_subwindow && e->embeddor == embeddor &&
                same_title(e->title, title))
                return reopen(e, parent, host->height + e->y - yref);
    rux_error("%S: failed to reopen subwindow!", "rux_reopen_floating_subwindow");
    return -1;
}

void rux_map_windows_of(unitptr unit) { map_unit_windows(unit, true); }
void rux_map_all_windows(unitptr unit) { map_tree(unit, true); }
void rux_unmap_windows_of(unitptr unit) { map_unit_windows(unit, false); }
void rux_unmap_all_windows(unitptr unit) { map_tree(unit, false); }

void rux_mask_windows(void) {
    // Masking hides the present entries from title searches only; the windows stay as they are,
    // and an entry added later starts unmasked.
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next) e->masked = 1;
}

void rux_unmask_windows(void) {
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next) e->masked = 0;
}

void rux_remove_windows_of(unitptr unit) {
    if (!unit) return;
    // Takes the windows the unit is main client of and the subwindows embedded in it. What is left
    // after that may still list the unit as an attached client, which the second walk clears.
    remove_matching(
        [unit](const wdw_qentry *e) { return e->main_client == unit || e->embeddor == unit; });
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        e->clients = rux_unitlistel_remove(unit, e->clients);
}

int rux_is_window_host(unitptr unit) { return unit && (unit->flags & UNIT_OWNS_WINDOW) ? 1 : 0; }

void rux_close_windows_of(unitptr unit) {
    if (!unit) return;
    // A unit without UNIT_OWNS_WINDOW has its windows removed together with their entries. For a
    // window host they are only closed.
    if (!rux_is_window_host(unit)) {
        rux_remove_windows_of(unit);
        return;
    }
    // The ids are gathered first because closing may change the queue during a walk. Each is
    // looked up again, since closing one window may already have taken a later one along.
    std::vector<int> open;
    for (const wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        if (e->open && e->main_client == unit) open.push_back(e->window);
    for (int id : open)
        if (find_window(id)) rux_winclose(id);
}

void rux_remove_subwindows_of(unitptr unit) {
    if (!unit) return;
    remove_matching(
        [unit](const wdw_qentry *e) { return e->is_subwindow && e->main_client == unit; });
}

void close_subwindows_of(unitptr unit) {
    if (!unit) return;
    std::vector<int> open;
    for (const wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        if (e->is_subwindow && e->open && e->main_client == unit) open.push_back(e->window);
    for (int id : open)
        if (find_window(id)) rux_winclose(id);
}

void rux_remove_vacant_subwindows_of(unitptr unit) {
    if (!unit) return;
    // Vacant means embedded in the unit but without a main client, so the search goes by embeddor,
    // unlike rux_remove_subwindows_of.
    remove_matching([unit](const wdw_qentry *e) {
        return e->is_subwindow && e->embeddor == unit && !e->main_client;
    });
}

int rux_unparent_subwindows_of(unitptr unit) {
    if (!unit) return 0;
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next) {
        // Subwindows without a main client stay embedded.
        if (!e->is_subwindow || e->embeddor != unit || !e->main_client) continue;
        // The entry becomes that of an ordinary window before its client is told, so lookups made
        // by the client no longer see a subwindow. The result is 0 in every case.
        e->is_subwindow = 0;
        e->embeddor = nullptr;
        if (e->open) rux_unparent_subwindow(e->window, e->title);
        send(-55, e->main_client);
    }
    return 0;
}

void reparent_subwindows_of(unitptr unit, wdw_qentry *entry) {
    if (!unit || !entry) return;
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next) {
        // The target entry is passed over, so a subwindow is not put into itself when it is
        // embedded in the same unit.
        if (!e->is_subwindow || e->embeddor != unit || e == entry) continue;
        e->embeddor = entry->main_client;
        if (e->open) {
            // An open subwindow moves into the new window if that is open; otherwise it is closed,
            // having no open window to lie in.
            if (entry->open)
                rux_reparent_subwindow(e->window, entry->window);
            else if (find_window(e->window))
                rux_winclose(e->window);
        } else if (entry->open) {
            rux_printf("aux5 %d this case is not yet treated!\n", __LINE__);
        }
    }
}

void rux_swap_windows_of(int a, int b) {
    const unitptr A = rux_find_u_from_window(a), B = rux_find_u_from_window(b);
    if (!A || !B || A == B) return;
    // Holds the windows of B already used, so that each is swapped once at most. If A has two
    // windows of 400 by 300 and B one, only A's first gets a partner and the second stays as it
    // is.
    std::vector<const wdw_qentry *> paired;
    for (const wdw_qentry *ea = RUX_WDWQUEUE; ea; ea = ea->next) {
        if (ea->main_client != A) continue;
        for (const wdw_qentry *eb = RUX_WDWQUEUE; eb; eb = eb->next) {
            if (eb->main_client != B || eb->is_subwindow != ea->is_subwindow ||
                eb->width != ea->width || eb->height != ea->height)
                continue;
            // Subwindows must also agree in position and title and both be mapped, as size alone
            // could pair different parts of the two units. Untitled ones never pair, because
            // same_title refuses null.
            if (ea->is_subwindow &&
                (eb->x != ea->x || eb->y != ea->y || !same_title(ea->title, eb->title) ||
                 !ea->mapped || !eb->mapped))
                continue;
            bool used = false;
            for (const wdw_qentry *p : paired) used = used || p == eb;
            if (used) continue;
            paired.push_back(eb);
            rux_swap_drawables_of(ea->window, eb->window);
            break;
        }
    }
}

} // extern "C"
