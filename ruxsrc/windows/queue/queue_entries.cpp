/* The window queue's entries: registering windows and subwindows of units, finding and removing entries.
 *
 * The queue is doubly linked, newest entry at the head. Several entries may
 * share an id (a window reserved and later registered again); lookups by id
 * take the first. All calls run under the graphics lock. */
#include <cstdlib>
#include <cstring>

#include "windows/window_queue.h"

extern "C" {

// Head and tail are null together when the queue is empty. new_head_entry and drop_entry below
// keep both in step, so a change to the links must keep both right at the ends of the list.
wdw_qentry *RUX_WDWQUEUE = nullptr;
wdw_qentry *RUX_WDWQLAST = nullptr;
const char *gpcRuxTitlePrefix = "RUX:";
int giRuxTitlePrefixLen = 4;
// A unit that title searches pass over, besides the asking unit. Null omits nothing.
unitptr guOmit = nullptr;
}

namespace rux::win {

// The services start as null slots, and users test a slot before calling it. Until
// winfo_of_window_unit is filled in, no unit counts as a window unit.
QueueUnitServices gQueueUnitServices = {nullptr, nullptr, nullptr};
// While nonzero, detach_from_window only marks the entry as redraw_pending.
// rux_do_deferred_redraws serves the marks and clears this flag.
int giDeferRedraw = 0;

namespace {
RuxWindowNotify gpRegistrationNotify = nullptr;
RuxWindowNotify gpUnregistrationNotify = nullptr;

void notify_registration(int window) {
    if (gpRegistrationNotify) gpRegistrationNotify(window);
}

// calloc leaves the other fields zero or null: closed, unmasked, no client, no title. mapped must
// be set here because many lookups skip entries without it.
wdw_qentry *new_head_entry(int window) {
    auto *e = static_cast<wdw_qentry *>(calloc(1, sizeof(wdw_qentry)));
    if (!e) return nullptr;
    e->window = window;
    e->mapped = 1;
    e->next = RUX_WDWQUEUE;
    if (RUX_WDWQUEUE) RUX_WDWQUEUE->previous = e;
    RUX_WDWQUEUE = e;
    // The first entry of an empty queue is its tail as well.
    if (!RUX_WDWQLAST) RUX_WDWQLAST = e;
    return e;
}

// The entry owns a copy of the title without the prefix, so "RUX:plot" is kept as "plot". The old
// title is freed first, hence the argument must not point into it.
void set_title(wdw_qentry *e, const char *title) {
    free(e->title);
    e->title = title ? strdup(strip_title_prefix(title)) : nullptr;
}
} // namespace

struct winfo *winfo_of_window_unit(unitptr u) {
    return u && gQueueUnitServices.winfo_of_window_unit ? gQueueUnitServices.winfo_of_window_unit(u)
                                                        : nullptr;
}

bool is_window_unit(unitptr u) { return winfo_of_window_unit(u) != nullptr; }

// Returns a pointer into the argument, not a copy, so the result lives only as long as the
// argument. Null and titles without the prefix come back unchanged, and a prefix length of zero or
// less turns the stripping off.
const char *strip_title_prefix(const char *title) {
    if (title && giRuxTitlePrefixLen > 0 &&
        strncmp(title, gpcRuxTitlePrefix, static_cast<size_t>(giRuxTitlePrefixLen)) == 0)
        return title + giRuxTitlePrefixLen;
    return title;
}

// A unit counts as valid while its self field points to itself. The test reads the unit, so only
// null is caught without touching memory.
bool valid_unit(unitptr u) { return u && u->self == u; }

// Null equals nothing here, not even another null. Callers that want two untitled windows to match
// must test for that themselves.
bool same_title(const char *a, const char *b) { return a && b && strcmp(a, b) == 0; }

void drop_entry(wdw_qentry *e) {
    // The callback runs while the entry is still linked, so it can still look the window up.
    // Subwindows are left out, just as rux_register_subwindow announces none.
    if (!e->is_subwindow && gpUnregistrationNotify) gpUnregistrationNotify(e->window);
    (e->previous ? e->previous->next : RUX_WDWQUEUE) = e->next;
    (e->next ? e->next->previous : RUX_WDWQLAST) = e->previous;
    // Frees the list elements only; the units in them live on.
    rux_unitlistel_remove_all(e->clients);
    free(e->title);
    free(e);
}

} // namespace rux::win

using namespace rux::win;

extern "C" {

wdw_qentry *find_wdw_qentry(int window) {
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        if (e->window == window) return e;
    return nullptr;
}

wdw_qentry *insert_wdw_qentry(int window) {
    // An id already in the queue gives its first entry back unchanged, with its old client, title
    // and geometry.
    if (wdw_qentry *e = find_wdw_qentry(window)) return e;
    return new_head_entry(window);
}

// Adds an entry even if the id is already registered. Being at the head, it hides the older ones
// from find_wdw_qentry.
wdw_qentry *insert_wdw_qentry1(int window) { return new_head_entry(window); }

int rm_wdw_qentry(int window) {
    int removed = 0;
    for (wdw_qentry *e = RUX_WDWQUEUE; e;) {
        // Read before the entry is dropped, since drop_entry frees it. The walk goes on to the
        // tail because several entries may carry the id.
        wdw_qentry *next = e->next;
        if (e->window == window) {
            drop_entry(e);
            ++removed;
        }
        e = next;
    }
    return removed;
}

void rux_register_window(int window, int open, int w, int h, const char *title, unitptr unit) {
    if (window < 0) return;
    // Stored titles have no prefix, so the new title must lose its own before the comparison.
    const char *stripped = strip_title_prefix(title);
    wdw_qentry *same = nullptr;
    for (wdw_qentry *e = RUX_WDWQUEUE; e && !same; e = e->next)
        if (e->mapped && e->main_client == unit &&
            ((!e->title && !stripped) || same_title(e->title, stripped)))
            same = e;
    // A mapped entry with the same client and title is taken over by the new id. If a unit's
    // window "plot" was 3 and comes back as 7, the entry changes from 3 to 7 and keeps its stored
    // size; w and h are not used in this case.
    if (same) {
        same->window = window;
        set_window_status(same, open);
        if (open) rux_set_redraw_method(window, rux_default_redraw);
    } else if (wdw_qentry *e = insert_wdw_qentry(window)) {
        // The entry may be an older one with this id, so its client, size, title, state and type
        // are all overwritten. The position is left to rux_define_window.
        e->main_client = unit;
        e->width = w;
        e->height = h;
        set_title(e, title);
        e->open = open;
        e->type = rux_window_type(window);
        rux_set_redraw_method(window, rux_default_redraw);
    }
    notify_registration(window);
}

void rux_define_window(int window, int x, int y, int w, int h, const char *title, unitptr unit) {
    rux_register_window(window, 0, w, h, title, unit);
    /* the entry of the id: a reused entry need not be at the head */
    if (wdw_qentry *e = window >= 0 ? find_wdw_qentry(window) : nullptr) {
        e->x = x;
        e->y = y;
    }
}

void rux_register_subwindow(int window, int open, int type, int x, int y, int w, int h,
                            const char *title, unitptr embeddor) {
    if (window < 0) return;
    // Each call makes an entry of its own, even for a known id. Its main client stays null until
    // attach_to_window or rux_finish_window_tmpdefs sets one.
    wdw_qentry *e = new_head_entry(window);
    if (!e) return;
    e->embeddor = embeddor;
    set_title(e, title);
    e->is_subwindow = 1;
    e->open = open;
    e->x = x;
    e->y = y;
    e->width = w;
    e->height = h;
    e->type = type;
}

int rux_define_subwindow(void) { return rux_reserve_window_id(); }

void rux_set_type_of_registered_window(int type) {
    // Acts on the head, whatever its id, so it must be called while the entry meant is still the
    // newest.
    if (RUX_WDWQUEUE) RUX_WDWQUEUE->type = type;
}

void rux_set_winfo_of_registered_window(struct winfo *info) {
    if (RUX_WDWQUEUE) RUX_WDWQUEUE->winfo = info;
}

void rux_finish_window_tmpdefs(unitptr unit) {
    // Gives the unit to each entry that has no main client yet; entries with a client keep it.
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        if (!e->main_client) e->main_client = unit;
}

void queue_for_redraw(int window, unitptr unit) {
    if (window < 0) return;
    if (wdw_qentry *e = insert_wdw_qentry(window)) {
        e->main_client = unit;
        set_title(e, "");
    }
    notify_registration(window);
}

void rux_set_window_notify_functions(RuxWindowNotify registered, RuxWindowNotify unregistered) {
    gpRegistrationNotify = registered;
    gpUnregistrationNotify = unregistered;
}

// Changes the first entry of the id only and leaves its client list alone. Returns 0 if the id is
// not registered.
int rux_set_main_window_client(int window, unitptr unit) {
    wdw_qentry *e = find_wdw_qentry(window);
    if (!e) return 0;
    e->main_client = unit;
    return 1;
}

} // extern "C"
