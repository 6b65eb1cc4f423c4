/* Pointer tracking in data coordinates: which of some titled windows the pointer was used in, and a rubber band from press to release. */
#include "rux_x11.h"
#include "windows/context/context_internal.h"

using namespace rux::win;

namespace {

/* The index among the titles of a registered window's title, or -1. */
int title_index(int n, const char *const *titles, const char *registered) {
    // Null titles are skipped but still count in the index, and the first match wins when titles
    // repeat.
    for (int i = 0; i < n; ++i)
        if (titles[i] && same_title(strip_title_prefix(titles[i]), registered)) return i;
    return -1;
}

struct Point {
    int x = 0, y = 0;
};

Point locate(int *buttons) {
    Point p;
    char key = 0;
    rux_locate(&p.x, &p.y, &key, buttons, -62);
    return p;
}

// True when a button is both held and among those that may start a band.
bool any_counting(const int *buttons, const bool *counting) {
    for (int i = 0; i < 3; ++i)
        if (counting[i] && buttons[i]) return true;
    return false;
}

bool any_down(const int *buttons) { return buttons[0] || buttons[1] || buttons[2]; }

// Uses the scaling of the active record, so it belongs between a successful begin and its end.
void to_data(Point p, float *x, float *y) { rux_pix_to_dat2f(p.x, p.y, x, y); }

} // namespace

extern "C" {

void rect_frame(float x0, float y0, float x1, float y1) {
    rux_move2(x0, y0);
    rux_draw2(x1, y0);
    rux_draw2(x1, y1);
    rux_draw2(x0, y1);
    rux_draw2(x0, y0);
}

// Waits until one of the titled windows is used and returns the title's position counted from 1.
// It returns 0 without titles, when an event comes from an unregistered window, or when no record
// can be made.
int rux_track_pointer(int n, const char *const *titles, float *x, float *y, float *x2, float *y2,
                      int *buttons, int colour, RuxFrameFunction frame, unitptr unit) {
    if (n < 1 || !titles) return 0;
    // Asking for either end coordinate selects the rubber band; the other one may be null.
    const bool band = x2 || y2;
    bool counting[3] = {true, true, true};
    // On entry the buttons choose which ones may start a band: {1, 0, 0} allows the first only,
    // while all zeros leaves all three allowed. The array is overwritten only once a band has
    // started, so the choice survives rejected events.
    if (band && buttons && any_down(buttons))
        for (int i = 0; i < 3; ++i) counting[i] = buttons[i] != 0;
    if (!frame) frame = rect_frame;

    for (;;) {
        XEvent ev;
        const int id = rux_wait_for_event(&ev);
        const char *registered = rux_find_name_of_window(id);
        if (!registered && !find_wdw_qentry(id)) return 0;
        if (ev.type == NoExpose) continue;
        const int k = title_index(n, titles, registered);
        if (k < 0) continue;

        struct winfo *w = rux_make_winfo(titles[k], unit);
        if (!w) return 0;
        rux_init_winfo("%a", "a", w);
        // The begin provides the scaling for the conversions below. If it fails there is nothing
        // to end, so the record is only freed.
        if (!rux_begin_draw(w)) {
            rux_free_winfo(w);
            continue;
        }
        // Other events are put back so that they can still be read after this call; crossings are
        // used up here.
        if (ev.type != EnterNotify && ev.type != LeaveNotify && ev.type != NoExpose)
            rux_put_back_event(&ev);
        int b[3] = {0, 0, 0};
        const Point start = locate(b);
        if (!band) {
            if (buttons)
                for (int i = 0; i < 3; ++i) buttons[i] = b[i];
            to_data(start, x, y);
        } else if (!any_counting(b, counting)) {
            rux_end_draw(w);
            rux_free_winfo(w);
            continue;
        } else {
            if (buttons)
                for (int i = 0; i < 3; ++i) buttons[i] = b[i];
            const int window = rux_winget();
            // In inverse mode, drawing the same frame a second time takes it away. Each pass
            // therefore repeats the old frame before drawing the new one, and the frame after the
            // loop removes the last. The frame function receives pixel positions, not data values.
            rux_inverse(1);
            rux_color(colour);
            Point end = start;
            frame(start.x, start.y, end.x, end.y);
            while (any_down(b)) {
                XEvent next{};
                rux_wait_for_window_or_subwindow_event(window, &next);
                const Point now = locate(b);
                /* the release that ends the band stays for the caller; a
                 * press put back while buttons are down would come back at
                 * once and keep this loop spinning */
                if (!any_down(b) && (next.type == ButtonPress || next.type == ButtonRelease))
                    rux_put_back_event(&next);
                frame(start.x, start.y, end.x, end.y);
                end = now;
                frame(start.x, start.y, end.x, end.y);
            }
            frame(start.x, start.y, end.x, end.y);
            // Converted while the record is still active, from the position read at the release.
            rux_pix_to_dat2f(end.x, end.y, x2, y2);
            rux_inverse(0);
            to_data(start, x, y);
        }
        // The end may read the window to restore from the record, so it must come before the free.
        rux_end_draw(w);
        rux_free_winfo(w);
        return k + 1;
    }
}

} // extern "C"
