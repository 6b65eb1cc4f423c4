/* Redraws of registered windows: the default redraw routine, deferred redraws of main clients and pending redraw requests. */
#include "windows/window_queue.h"

using namespace rux::win;

extern "C" {

// Holds back satisfy_redraw_requests only; rux_do_deferred_redraws does not look at it.
int giRuxRedrawEnable = 1;

void rux_default_redraw(int window) {
    const wdw_qentry *e = find_wdw_qentry(window);
    // Both are needed: the entry gives client and size, while find_window tells whether the window
    // itself exists.
    if (!e || !find_window(window)) return;
    // Taken before the window calls, so the steps below do not read the entry again should it
    // change meanwhile.
    const unitptr client = e->main_client;
    const int width = e->width, height = e->height;
    keeping_current_window([&] {
        rux_winset(window);
        rux_winresize(width, height);
        if (rux_XFlush)
            rux_XFlush();
        else
            rux_XFlush0();
        rux_sleep(0.1f);
        if (valid_unit(client)) {
            ctrl_unit(W_GETPOS, client);
            ctrl_unit(W_SETPOS, client);
            ctrl_unit(W_REDRAW, client);
        }
    });
}

void rux_defer_redraws(void) { giDeferRedraw = 1; }

void rux_do_deferred_redraws(void) {
    if (!giDeferRedraw) return;
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next) {
        if (!e->redraw_pending) continue;
        // Cleared before the client is called, so a request made during its redraw is not wiped
        // out afterwards. giDeferRedraw stays set until the walk ends, so detaching during these
        // redraws still only marks entries.
        e->redraw_pending = 0;
        if (valid_unit(e->main_client)) {
            ctrl_unit(-48, e->main_client);
            ctrl_unit(W_REDRAW, e->main_client);
        }
    }
    giDeferRedraw = 0;
}

int RuxRedrawEnable(int flag) {
    const int previous = giRuxRedrawEnable;
    giRuxRedrawEnable = flag ? 1 : 0;
    return previous;
}

void satisfy_redraw_requests(void) {
    // While disabled, the marks stay in the entries and are served by the first call after
    // enabling.
    if (!giRuxRedrawEnable || !RUX_WDWQUEUE) return;
    const int current = rux_winget();
    bool sent = false;
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next) {
        if (!e->redraw_pending) continue;
        e->redraw_pending = 0;
        // The mark of an entry without a valid client is dropped, not kept for a later client.
        if (!valid_unit(e->main_client)) continue;
        ctrl_unit(W_REDRAW, e->main_client);
        sent = true;
    }
    if (sent && current != RUX_NO_WINDOW && find_window(current)) rux_winset(current);
}

} // extern "C"
