/* The window ctrl codes of window-owning units: positions, sizes, opening and closing, the position stream, and what the caller is to do next. */
#include <cstdlib>

#include "windows/context/context_internal.h"

using namespace rux::win;

namespace {

// Read by code -54 and written by code -53; with null both do nothing. It is neither opened nor
// closed here, so that remains with whoever sets it.
FILE *gFpPosInfoFile = nullptr;

/* Reads a position record from the stream into the record; a changed open
 * flag is sent to the unit as W_OPEN or W_CLOSE. */
void read_positions(FILE *stream, struct winfo *w, unitptr unit) {
    // The locals start from the record's values, so whatever the reader does not set keeps its
    // present value.
    long x = w->x, y = w->y, width = w->width, height = w->height;
    int open = w->open;
    // The record owns its positions block, which must come from malloc or be null; the old one is
    // released before the new one replaces it.
    free(w->positions);
    w->positions = rux_read_posinfo(stream, &x, &y, &width, &height, &open);
    w->x = static_cast<int32_t>(x);
    w->y = static_cast<int32_t>(y);
    w->width = static_cast<int32_t>(width);
    w->height = static_cast<int32_t>(height);
    /* A window not shown opens where its registration says: the position
     * read is the one it is to open at. */
    if (wdw_qentry *e = find_wdw_qentry(w->window); e && !w->open && !w->subwindow) {
        e->x = w->x;
        e->y = w->y;
    }
    // The record's own flag is left alone here, because the open and close handlers test it and
    // would do nothing if it already had the new value. Comparing against zero keeps 1 and 2 from
    // counting as a change.
    if ((open != 0) != (w->open != 0) && unit) ctrl_unit(open ? W_OPEN : W_CLOSE, unit);
}

// Every kind other than the two rgb ones takes the plain call. A negative result means that the
// window could not be reopened.
int reopen(int type, int id, int x, int y, int w, int h, const char *title) {
    switch (type) {
        case RUX_RGB_WINDOW:
            return rux_reopen_rgb_window(id, x, y, w, h, title);
        case RUX_RGB3D_WINDOW:
            return rux_reopen_rgb_3d_window(id, x, y, w, h, title);
        default:
            return rux_reopen_window(id, x, y, w, h, title);
    }
}

// Does nothing for a closed record or a subwindow. The current window is noted before the close
// and made current again only if it is a different one that still exists.
int close_record_window(struct winfo *w, unitptr unit) {
    if (!w->open || w->subwindow) return 0;
    if (!find_wdw_qentry(w->window)) {
        rux_printf("aux5 %d this should not happen!\n", __LINE__);
        return 0;
    }
    w->open = 0;
    const int current = rux_winget();
    rux_close_windows_of(unit);
    if (current != w->window) make_current_if_open(current);
    return 0;
}

int open_record_window(struct winfo *w, unitptr unit) {
    if (w->open || w->subwindow) return 0;
    if (!find_wdw_qentry(w->window)) {
        rux_printf("aux5 %d this should not happen!\n", __LINE__);
        return 0;
    }
    w->open = 1;
    const int current = rux_winget();
    // Foreground and background are shared settings, not arguments of the reopen call. The
    // record's colours are put in place for it and the previous ones restored at the end, whether
    // or not it succeeded.
    int fg = 0, bg = 0;
    rux_get_foreground(&fg);
    rux_get_background(&bg);
    rux_set_foreground(w->foreground);
    rux_set_background(w->background);
    int x = w->x, y = w->y, width = w->width, height = w->height;
    // The record's geometry is the starting value, and the geometry known for the window number
    // may replace it before the window is reopened.
    rux_get_geometry(w->window, &x, &y, &width, &height);
    if (reopen(w->type, w->window, x, y, width, height, w->title) >= 0) {
        rux_register_window(w->window, 1, width, height, w->title, unit);
        select_font(w->window, w->font);
    } else {
        // The flag was set ahead of the attempt and is taken back when it fails, so a later W_OPEN
        // can try again.
        w->open = 0;
    }
    make_current_if_open(current);
    rux_set_foreground(fg);
    rux_set_background(bg);
    return W_REDRAW;
}

} // namespace

extern "C" {

FILE *rux_posinfo_file(void) { return gFpPosInfoFile; }

void rux_set_posinfo_file(FILE *stream) { gFpPosInfoFile = stream; }

// The result is the code the caller should carry out next, with 0 for nothing more to do. Codes
// not handled here come back unchanged.
int ctrl_window(int mode, struct winfo *info, unitptr unit) {
    if (!info) {
        rux_error("%S: no window information given!\n", "ctrl_window");
        return 0;
    }
    switch (mode) {
        case -47:
            return info->subwindow ? INIT : 0;
        case -48:
            return info->subwindow ? W_REDRAW : 0;
        case -53:
            if (gFpPosInfoFile)
                rux_write_posinfo(gFpPosInfoFile, info->x, info->y, info->width, info->height,
                                  info->open, info->positions);
            return 0;
        case -54:
            if (gFpPosInfoFile) read_positions(gFpPosInfoFile, info, unit);
            return 0;
        case -55:
            // From here on the record counts as an ordinary window, so W_OPEN, W_CLOSE and
            // W_SETPOS no longer ignore it.
            info->subwindow = 0;
            return 0;
        case -270:
        case -271:
            return 0;
        case W_GETPOS:
            if (info->open) {
                int w = 0, h = 0, x = info->x, y = info->y;
                // The read goes into locals and is copied only on success, so a failure keeps the
                // stored position. The size read along with it is dropped; W_GETSIZ does the
                // reverse.
                if (read_window_geometry(info->window, &x, &y, &w, &h)) info->x = x, info->y = y;
            }
            return 0;
        case W_GETSIZ:
            if (info->open) {
                int x = 0, y = 0, w = info->width, h = info->height;
                if (read_window_geometry(info->window, &x, &y, &w, &h))
                    info->width = w, info->height = h;
            }
            return 0;
        case W_SETSIZ:
            // A closed window or a size below 1 is ignored, and no redraw is asked for.
            if (!info->open || info->width < 1 || info->height < 1) return 0;
            if (find_window(info->window))
                keeping_current_window([&] {
                    // The size call names no window and acts on the current one, so the window is
                    // made current first, inside the wrapper that keeps the caller's.
                    rux_winset(info->window);
                    rux_prefsize(info->width, info->height);
                });
            // A subwindow gets -48, which this function answers with W_REDRAW when it is sent
            // back.
            return info->subwindow ? -48 : W_REDRAW;
        case W_SETPOS:
            if (info->subwindow) return 0;
            // A closed window has nothing on the screen to move, so the new position is passed on
            // by window number instead.
            if (!info->open)
                move_closed_window(info->window, info->x, info->y);
            else if (find_window(info->window))
                keeping_current_window([&] {
                    rux_winset(info->window);
                    rux_winmove(info->x, info->y);
                });
            return 0;
        case W_CLOSE:
            return close_record_window(info, unit);
        case W_OPEN:
            return open_record_window(info, unit);
        default:
            return mode;
    }
}

} // extern "C"
