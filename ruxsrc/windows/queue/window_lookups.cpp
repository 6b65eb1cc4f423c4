/* Finding registered windows: by id, by unit, by screen point, by title (the closest in the unit tree) and by offset in circuit order.
 *
 * Every lookup walks the queue from the head, so among equal candidates the
 * newest entry wins. A virtual unit stands for its operand. */
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "windows/window_queue.h"

using namespace rux::win;

namespace {

// Spares getOperandOf a null unit. Lookups through it compare main clients with the operand, as
// entries are not searched for the virtual unit itself.
unitptr operand(unitptr u) { return u ? getOperandOf(u) : nullptr; }

/* The entry that a title search picks; with main_clients the asking unit
 * and guOmit are tested against main clients, else against embeddors. */
wdw_qentry *search_title(const char *title, unitptr asking, unitptr host, bool main_clients) {
    const char *wanted = strip_title_prefix(title);
    if (!wanted) return nullptr;
    wdw_qentry *best = nullptr;
    unitptr best_shared = nullptr;
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next) {
        if (e->masked || !e->mapped || !same_title(e->title, wanted)) continue;
        // By main client, a unit does not find its own windows; by embeddor, it does not find
        // subwindows embedded in itself.
        const unitptr tested = main_clients ? e->main_client : e->embeddor;
        if (tested && (tested == asking || tested == guOmit)) continue;
        // With a host given, the main client must be that host or lie inside it. Entries without a
        // main client pass this test.
        if (host && e->main_client && e->main_client != host &&
            !rux_is_subunit(e->main_client, host))
            continue;
        // Without an asking unit there is no distance to compare, so the newest match is taken.
        if (!asking) return e;
        const unitptr shared = rux_shared_host(asking, e->embeddor ? e->embeddor : e->main_client);
        // A later entry wins only if the host it shares with the asking unit lies inside the best
        // one so far. If the first match shares G and the second shares H within G, the second is
        // closer and replaces it. Equal hosts keep the newer entry.
        if (!best || (shared && rux_is_subunit(shared, best_shared))) {
            best = e;
            best_shared = shared;
        }
    }
    return best;
}

/* Walks from the unit in circuit order counting the windows of each unit;
 * the entry where the count runs out, or null after the warning. */
wdw_qentry *search_offset(int n, unitptr unit) {
    if (n == 0) return rux_find_wdw_qentry_from_u(unit);
    const bool backwards = n < 0;
    // n is passed by address and keeps its count from unit to unit. With n = 2, a first unit with
    // one counted window leaves 1, and the next counted window brings 0 and is returned. A
    // negative n counts up to 0 in the same way. The starting unit's own counted windows take
    // part.
    for (unitptr u = unit; u; u = backwards ? predecessor_of_u(u) : successor_of_u(u))
        if (wdw_qentry *e = rux_find_subwdw_qentry_from_u(u, &n, backwards)) return e;
    error_msg(0, unit ? unit->name : "", backwards ? -n : n,
              backwards ? " cannot find %d-th predecessor window!"
                        : " cannot find %d-th successor window!");
    return nullptr;
}

int id_of(const wdw_qentry *e) { return e ? e->window : -1; }

/* An integer text as an offset, limited to the range of int. */
int offset_of(const char *text) {
    // The lower limit is -INT_MAX, not INT_MIN, because search_offset negates n and the negative
    // of INT_MIN does not fit an int.
    return static_cast<int>(std::clamp<long>(strtol(text, nullptr, 10), -INT_MAX, INT_MAX));
}

} // namespace

namespace rux::win {

// Origin and size are read from the current window, so the window is made current for the reading.
// If it does not exist, the result is false and the outputs stay untouched.
bool read_window_geometry(int window, int *x, int *y, int *w, int *h) {
    if (!find_window(window)) return false;
    keeping_current_window([&] {
        rux_winset(window);
        rux_getorigin(x, y);
        rux_getsize(w, h);
    });
    return true;
}

} // namespace rux::win

extern "C" {

unitptr rux_find_u_from_window(int window) {
    const wdw_qentry *e = find_wdw_qentry(window);
    return e ? e->main_client : nullptr;
}

unitptr rux_find_main_window_client(int window) { return rux_find_u_from_window(window); }

const char *rux_find_name_of_window(int window) {
    const wdw_qentry *e = find_wdw_qentry(window);
    return e ? e->title : nullptr;
}

unitptr rux_find_u_or_embeddor_from_window(int window) {
    const wdw_qentry *e = find_wdw_qentry(window);
    if (!e) return nullptr;
    // A subwindow that has no client yet is answered by the unit that embeds it.
    return e->main_client ? e->main_client : e->embeddor;
}

int rux_is_subwindow(int window) {
    const wdw_qentry *e = find_wdw_qentry(window);
    return e ? e->is_subwindow : 0;
}

unitptr rux_embeddor_of(int window) {
    // Searches on past entries of the same id that are no subwindows, which find_wdw_qentry would
    // stop at.
    for (const wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        if (e->window == window && e->is_subwindow) return e->embeddor;
    return nullptr;
}

int rux_find_embeddor_window_of(int window) {
    const unitptr embeddor = rux_embeddor_of(window);
    // Without this test a null embeddor would match the first entry that has no main client.
    if (!embeddor) return RUX_NO_WINDOW;
    for (const wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        if (e->main_client == embeddor) return e->window;
    return RUX_NO_WINDOW;
}

unitptr rux_find_subwindow_unit_from_u(unitptr unit) {
    // The newest entry embedded in the unit decides, even if its main client is null.
    for (const wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        if (e->embeddor == unit) return e->main_client;
    return nullptr;
}

int rux_has_embedded_guis(unitptr unit) {
    for (const wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        if (e->embeddor == unit && is_window_unit(e->main_client)) return 1;
    return 0;
}

// Counts unmapped windows too, unlike rux_find_wdw_qentry_from_u, which wants mapped entries. Both
// pass over subwindows.
int rux_find_window_from_u(unitptr unit) {
    const unitptr op = operand(unit);
    for (const wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        if (!e->is_subwindow && e->main_client == op) return e->window;
    return -1;
}

wdw_qentry *rux_find_wdw_qentry_from_u(unitptr unit) {
    const unitptr op = operand(unit);
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        if (e->mapped && !e->is_subwindow && e->main_client == op) return e;
    return nullptr;
}

int rux_find_window_or_subwindow_from_u(unitptr unit) {
    const unitptr op = operand(unit);
    for (const wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        if (e->mapped && e->main_client == op) return e->window;
    return -1;
}

// Depth-first: the unit's own window or subwindow comes first, then each subunit with its whole
// subtree, from first to last.
int rux_find_window_from_u_or_subunit(unitptr unit) {
    if (!unit) return -1;
    const int own = rux_find_window_or_subwindow_from_u(unit);
    if (own >= 0) return own;
    for (unitptr s = unit->first; s; s = s->succ) {
        const int found = rux_find_window_from_u_or_subunit(s);
        if (found >= 0) return found;
    }
    return -1;
}

// Three results: 1 for an open window of this unit, -1 for a closed one, 0 if the pair is not
// registered. A plain truth test therefore accepts closed windows too.
int rux_exists_window(int window, unitptr unit) {
    if (!valid_unit(unit)) return 0;
    for (const wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        if (e->window == window && e->main_client == unit) return e->open ? 1 : -1;
    return 0;
}

int rux_get_geometry(int window, int *x, int *y, int *w, int *h) {
    const wdw_qentry *e = find_wdw_qentry(window);
    if (!e) return 0;
    // An open window is measured and gives 1, as the stored values may be older than its real
    // place. Otherwise the stored geometry is returned with -1. In both cases x and y are written
    // only as a pair, and so are w and h.
    if (e->open && find_window(window)) {
        int ox = 0, oy = 0, ow = 0, oh = 0;
        read_window_geometry(window, &ox, &oy, &ow, &oh);
        if (x && y) *x = ox, *y = oy;
        if (w && h) *w = ow, *h = oh;
        return 1;
    }
    if (x && y) *x = e->x, *y = e->y;
    if (w && h) *w = e->width, *h = e->height;
    return -1;
}

int rux_find_window_from_xy(int x, int y) {
    for (const wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next) {
        int ox = 0, oy = 0, w = 0, h = 0;
        if (!e->mapped || !read_window_geometry(e->window, &ox, &oy, &w, &h)) continue;
        // The edges do not count: a window at x = 100 with width 50 takes points from 101 to 149.
        // Overlapping windows are settled by queue order, not by which one lies on top.
        if (x > ox && x < ox + w && y > oy && y < oy + h) return e->window;
    }
    return -1;
}

// Searches the unit and then its subtree, first to last. A null title accepts the first mapped
// window that is no subwindow.
int rux_find_associated_window(const char *title, unitptr unit) {
    if (!unit) return -1;
    const char *wanted = strip_title_prefix(title);
    if (const wdw_qentry *e = rux_find_wdw_qentry_from_u(unit))
        if (!wanted || same_title(e->title, wanted)) return e->window;
    for (unitptr s = unit->first; s; s = s->succ) {
        const int found = rux_find_associated_window(wanted, s);
        if (found >= 0) return found;
    }
    return -1;
}

int rux_find_window_from_title_and_host(const char *title, unitptr unit, unitptr host) {
    return id_of(search_title(title, unit, host, true));
}

int rux_find_window_from_title(const char *title, unitptr unit) {
    return rux_find_window_from_title_and_host(title, unit, nullptr);
}

wdw_qentry *rux_find_wdw_qentry_from_title(const char *title, unitptr unit) {
    // Tests embeddors and gives the entry, whereas rux_find_window_from_title tests main clients
    // and gives the id.
    return search_title(title, unit, nullptr, false);
}

// n is both input and running count: it moves one step towards 0 for each counted window and is
// left at the remainder, so that the caller can go on with the next unit.
wdw_qentry *rux_find_subwdw_qentry_from_u(unitptr unit, int *n, int backwards) {
    const unitptr op = operand(unit);
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next) {
        if (!e->mapped || e->main_client != op) continue;
        // The main window of a window unit is not counted; its subwindows are, and so are the
        // windows of other units.
        if (!e->is_subwindow && is_window_unit(e->main_client)) continue;
        *n += backwards ? 1 : -1;
        if (*n == 0) return e;
    }
    return nullptr;
}

int find_subwdw_from_u(unitptr unit, int *n, int backwards) {
    return id_of(rux_find_subwdw_qentry_from_u(unit, n, backwards));
}

unitptr successor_of_u(unitptr unit) {
    // Climbs until a unit has a successor, then goes down its first subunits to the innermost one.
    // If a is followed by b and b contains c and d, the successor of a is c, and from d the climb
    // passes b. A unit with subunits is thus never returned.
    unitptr u = unit;
    while (u && !u->succ && !is_root(u)) u = u->host;
    if (!u || !u->succ) return nullptr;
    u = u->succ;
    while (u->first) u = u->first;
    return u;
}

unitptr predecessor_of_u(unitptr unit) {
    // The mirror image: climbs to a unit with a predecessor, then follows the last subunits down.
    unitptr u = unit;
    while (u && !u->pred && !is_root(u)) u = u->host;
    if (!u || !u->pred) return nullptr;
    u = u->pred;
    while (u->last) u = u->last;
    return u;
}

int rux_find_window_from_offset(int n, unitptr unit) {
    // Offset 0 also finds an unmapped window here, while rux_find_wdw_qentry_from_offset goes
    // through search_offset and needs a mapped one.
    if (n == 0) return rux_find_window_from_u(unit);
    return id_of(search_offset(n, unit));
}

wdw_qentry *rux_find_wdw_qentry_from_offset(int n, unitptr unit) { return search_offset(n, unit); }

int rux_find_window_from_str(const char *text, unitptr unit) {
    if (!text) return -1;
    // Integer text is taken as an offset, so "2" means the second window onwards and not a window
    // titled "2".
    if (isIntNum(text)) return rux_find_window_from_offset(offset_of(text), unit);
    return rux_find_window_from_title(text, unit);
}

wdw_qentry *rux_find_wdw_qentry_from_str(const char *text, unitptr unit) {
    if (!text) return nullptr;
    if (isIntNum(text)) return rux_find_wdw_qentry_from_offset(offset_of(text), unit);
    return rux_find_wdw_qentry_from_title(text, unit);
}

} // extern "C"
