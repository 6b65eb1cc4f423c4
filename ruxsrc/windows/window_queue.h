/* The window queue's internal helpers, shared by its modules and by the window layer. */
#ifndef RUX_WINDOWS_WINDOW_QUEUE_H
#define RUX_WINDOWS_WINDOW_QUEUE_H

#include "rux_windows.h"
#include "windows_internal.h"

extern "C" {
/* The unit whose own windows the title searches skip while it draws. */
extern unitptr guOmit;
}

namespace rux::win {

/* Services of modules built later on this layer or above it; each is null
 * until its module installs it, and then the queue behaves as if no unit
 * were of that kind. */
struct QueueUnitServices {
    /* the window information of a dialog window unit, null for other units */
    struct winfo *(*winfo_of_window_unit)(unitptr u);
    /* nonzero for a draw symbol unit */
    int (*is_draw_sym)(unitptr u);
    /* widens the limits to the points of a draw symbol unit */
    void (*draw_sym_limits)(float *xmin, float *xmax, float *ymin, float *ymax, unitptr u);
};
extern QueueUnitServices gQueueUnitServices;

/* Redraws of main clients wait for rux_do_deferred_redraws while set. */
extern int giDeferRedraw;

bool is_window_unit(unitptr u);
struct winfo *winfo_of_window_unit(unitptr u);

/* The title without the title prefix, when it bears one. */
const char *strip_title_prefix(const char *title);
/* Whether a unit is one of the two top containers. */
inline bool is_root(unitptr u) { return u == ROOT || u == SECRETROOT; }
/* Two titles that exist and are equal. */
bool same_title(const char *a, const char *b);
/* Whether a unit pointer names a live unit (reports nothing). */
bool valid_unit(unitptr u);
/* Unlinks and frees one entry, calling the unregistration routine for a
 * top-level entry. */
void drop_entry(wdw_qentry *e);
/* Runs f with the current window kept (restored when it still exists). */
template <class F>
void keeping_current_window(F f) {
    const int current = rux_winget();
    f();
    if (current != RUX_NO_WINDOW && find_window(current) && rux_winget() != current)
        rux_winset(current);
}

/* The window's screen origin and size, current window kept; false for an
 * unknown id. */
bool read_window_geometry(int window, int *x, int *y, int *w, int *h);

} // namespace rux::win

#endif
