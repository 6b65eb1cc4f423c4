/* Printing the window queue for inspection: the short form on standard error, the long form on standard output, and the check of attached clients. */
#include <cstdio>

#include "windows/window_queue.h"

using namespace rux::win;

namespace {

// The name is read only from a valid unit, so a listing can go through entries whose units are
// null or no longer valid.
const char *name_of(unitptr u) { return valid_unit(u) ? u->name : "?"; }
const char *text_of(const char *t) { return t ? t : ""; }

} // namespace

extern "C" {

void rux_show_wdwqueue(void) {
    int index = 0;
    // Numbers count from the head, so entry #0 is the newest. They shift with each insertion and
    // are no lasting handle.
    for (const wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next, ++index) {
        if (e->is_subwindow)
            rux_fprintf(stderr, "\nentry #%d: subwindow %d of %s  [%d x %d]\n", index, e->window,
                        name_of(e->main_client), e->width, e->height);
        else
            rux_fprintf(stderr, "\nentry #%d: window %d (%s) [%d x %d]\n", index, e->window,
                        name_of(e->main_client), e->width, e->height);
        rux_fprintf(stderr, "clients are:\n");
        // The address is printed next to the name, so clients shown as "?" can still be told
        // apart.
        for (const unitlistel *l = e->clients; l; l = l->next)
            rux_fprintf(stderr, "   %s (adr %p) %s\n", name_of(l->unit),
                        static_cast<void *>(l->unit),
                        l->unit == e->main_client ? "main client" : "");
    }
}

void print_unitlistel(const unitlistel *list) {
    int index = 0;
    for (const unitlistel *l = list; l; l = l->next, ++index) {
        // Null is told apart from an invalid unit: the first prints NULL, the second "?".
        if (l->unit)
            rux_printf("   entry[%d] = %s\n", index, name_of(l->unit));
        else
            rux_printf("   entry[%d] = NULL\n", index);
    }
}

void print_rux_wdwqueue(void) {
    // Remembered so that the window current before the listing can be made current again at the
    // end, provided it still exists.
    const int current = rux_winget();
    static const char kRule[] = "----------------------------------------\n";
    rux_printf("%s", kRule);
    for (const wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next) {
        // Only an open entry is asked for its X window; a closed one prints a null pointer.
        const unsigned long xwindow = e->open ? rux_XWindow_of(e->window) : 0;
        // The sign after the id gives the state: an open window 3 of 400 by 300 at (10,20) starts
        // as "window 3+ [400x300 @ (10,20)", a closed one as "window 3-".
        rux_printf(
            "window %d%c [%dx%d @ (%d,%d) type=%d] (%s) [%p]\n    main client = \"%s\" %s %s\n",
            e->window, e->open ? '+' : '-', e->width, e->height, e->x, e->y, e->type,
            text_of(e->title), reinterpret_cast<void *>(xwindow), name_of(e->main_client),
            e->is_subwindow ? "(is subwdw)" : "",
            e->embeddor ? name_of(e->embeddor) : "(no embeddor)");
        if (e->clients) {
            rux_printf("   unitlistel clients:\n");
            print_unitlistel(e->clients);
        }
    }
    rux_printf("%s", kRule);
    if (current != RUX_NO_WINDOW && find_window(current)) rux_winset(current);
}

// The caller passes its own line number, which is printed to show which check reported. Nothing is
// repaired or removed. The client number starts at 0 again for each entry.
void rux_check_attached_units(int line) {
    for (const wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next) {
        int index = 0;
        for (const unitlistel *l = e->clients; l; l = l->next, ++index)
            if (!valid_unit(l->unit))
                rux_printf("aux5:%d window queue, unit %s, client #%d illegal!\n", line,
                           name_of(e->main_client), index);
    }
}

} // extern "C"
