/* The drawing context: beginning and ending a unit's drawing in the window its record names, the window stack, and the transforms between data and pixels.
 *
 * A begin finds the window (by the record's window when its owner is still
 * there, else by title), checks its kind, moves the unit's attachment when
 * the window changed, makes the window current and the record active, and
 * takes the plot unit's scaling on request. Each successful begin is ended
 * once, in reverse order; the stack keeps the windows to restore. */
#include <algorithm>
#include <cmath>

#include "windows/context/context_internal.h"

using namespace rux::win;

extern "C" {
// Once this is nonzero, begin_draw refuses any record that needs its window looked up and returns
// null. A main-client record with its own window unit is handled before the test, so it can still
// begin.
int giAbandonWindows = 0;
// Null until some other code installs a function, so take_scaling tests the pointer before it
// calls through it.
int (*rux_is_wpix_unit_aux5)(unitptr unit) = nullptr;
}

namespace rux::win {

// Windows to restore, innermost last. giOldWin is both the number saved and the next free slot.
// Begins that find the array full are only counted in giOldWinOverflow, and their window is kept
// in the record itself.
int gaiOldWin[kOldWinDepth];
int giOldWin = 0;
int giOldWinOverflow = 0;
PlotUnitServices gPlotUnitServices = {nullptr, nullptr, nullptr, nullptr};

// Does nothing for a window that has gone since its number was saved, so ending a draw after a
// close leaves the current window as it is.
void make_current_if_open(int window) {
    if (window != RUX_NO_WINDOW && find_window(window)) rux_winset(window);
}

// Each text ends in the blank or hyphen that lets it stand directly before "window", as in "color
// map window" or "rgb-3d-window"; any other kind gives plain "window".
const char *window_type_text(int type) {
    switch (type) {
        case RUX_CMAP_WINDOW:
            return "color map ";
        case RUX_RGB_WINDOW:
            return "rgb-";
        case RUX_RGB3D_WINDOW:
            return "rgb-3d-";
        default:
            return "";
    }
}

} // namespace rux::win

namespace {

/* The first int of the unit's seventh private data block, or 1. */
int wpix_zoom(unitptr u) {
    const vqueue *v = u->vq;
    for (int i = 0; v && i < 6; ++i) v = v->next;
    return v && v->data ? *static_cast<const int *>(v->data) : 1;
}

// The first test that holds decides, and a service pointer that is not set makes its test fail and
// passes the unit on to the next one. A unit that matches none leaves the record's scaling as it
// was.
void take_scaling(struct winfo *w, unitptr u) {
    const PlotUnitServices &s = gPlotUnitServices;
    if (!valid_unit(u)) return;
    if (s.is_plot_unit && s.scaling_for_plot_unit && s.is_plot_unit(u)) {
        s.scaling_for_plot_unit(w, &w->yscale, &w->xoffset, &w->yoffset, &w->xmode, &w->ymode, u);
    } else if (rux_is_wpix_unit_aux5 && rux_is_wpix_unit_aux5(u)) {
        // Both axes share the zoom with no offset and linear modes: with a zoom of 3, data 5 falls
        // on pixel 15.
        w->xscale = w->yscale = static_cast<float>(wpix_zoom(u));
        w->xoffset = w->yoffset = 0.0f;
        w->xmode = w->ymode = 0;
    } else if (s.is_plot3d_unit && s.set_plot3d_perspective && s.is_plot3d_unit(u)) {
        s.set_plot3d_perspective(u);
    }
}

/* Moves the drawing unit from the record's old window to the entry's. */
void move_attachment(struct winfo *w, wdw_qentry *e, unitptr client, bool given_unit) {
    unitptr c = w->client;
    if (!w->is_main_client && valid_unit(c) && c->remove && w->window != RUX_NO_WINDOW) {
        /* its drawing leaves the old window */
        int (*remove)(unitptr) = c->remove;
        // The remove function and the cursor are put aside around W_CLEAR and put back after it,
        // so the clear runs without a remove function and the client keeps both values afterwards.
        vqueue *cursor = c->vcur;
        c->remove = nullptr;
        ctrl_unit(W_CLEAR, c);
        c->remove = remove;
        c->vcur = cursor;
    }
    // The detach needs the old client and the old window number, so it comes before both are
    // overwritten; the attach then works from the updated record.
    detach_from_window(c, w->window);
    w->window = e->window;
    if (given_unit) w->client = client;
    attach_to_window(w, e->window);
    if (w->is_main_client && e->open && find_window(e->window))
        rux_set_window_ground(e->window, w->foreground, w->background);
}

// Returns the record's window unit, or null when nothing was begun. A null result has pushed
// nothing on the window stack, so it must not be followed by rux_end_draw, which would pop the
// window of an outer draw.
unitptr begin_draw(struct winfo *w, unitptr client, bool given_unit) {
    if (!w) return nullptr;
    // A main client drawing in its own window bypasses the stack and the title search. The window
    // to restore goes into the record, where rux_end_draw looks for it under the same two flags.
    if (!w->subwindow && w->is_main_client && w->window_unit) {
        w->previous_window = rux_winget();
        if (w->open) make_current_if_open(w->window);
        rux_set_winfo(w);
        take_scaling(w, w->window_unit);
        return w->window_unit;
    }
    if (!w->title || giAbandonWindows) return nullptr;
    // Set for the time of the search and the attachment; every return below this line has to clear
    // it again.
    guOmit = client;
    wdw_qentry *e = w->window != RUX_NO_WINDOW ? find_wdw_qentry(w->window) : nullptr;
    // The recorded window number alone is not enough, since the window may have another owner by
    // now. Unless the entry's main client is still the one the window unit refers to, the title
    // decides.
    if (e && valid_unit(w->window_unit) && e->main_client == getOperandOf(w->window_unit)) {
        if (w->is_main_client && e->ground_pending) {
            if (e->open && find_window(e->window))
                rux_set_window_ground(e->window, w->foreground, w->background);
            e->ground_pending = 0;
        }
    } else {
        e = rux_find_wdw_qentry_from_str(w->title, client);
        const char *name = client ? client->name : "";
        if (!e) {
            rux_warning("%S:\nunable to find window \"%s\" for unit \"%s\"!\n", name, w->title,
                        name);
            guOmit = nullptr;
            return nullptr;
        }
        // Checked before the attachment moves, so a refusal leaves the record with its old window
        // and client.
        if (!check_window_type(w->type, e)) {
            guOmit = nullptr;
            return nullptr;
        }
        if (!e->main_client || e->main_client != w->window_unit)
            move_attachment(w, e, client, given_unit);
    }
    const int current = rux_winget();
    // The current window is saved before rux_winset changes it. With the array full it goes into
    // the record, and the overflow count tells rux_end_draw to look there first.
    if (giOldWin < kOldWinDepth) {
        gaiOldWin[giOldWin++] = current;
    } else {
        w->previous_window = current;
        ++giOldWinOverflow;
    }
    w->previous_winfo = rux_get_winfo();
    rux_set_winfo(w);
    // A closed window does not make the begin fail: the record becomes active and the unit is
    // returned, but the current window stays as it was.
    w->open = e->open;
    if (w->open && find_window(e->window)) {
        if (w->is_main_client && w->font) rux_set_window_font(e->window, w->font);
        rux_winset(e->window);
    }
    if ((w->options & 1) && w->window_unit && w->open) {
        // When the record's unit is itself a window unit, the scaling comes from the window's main
        // client, if one is found.
        unitptr scaled = w->window_unit;
        if (is_window_unit(scaled))
            if (unitptr main = rux_find_main_window_client(w->window)) scaled = main;
        take_scaling(w, scaled);
    }
    guOmit = nullptr;
    return w->window_unit;
}

// The kind stays in the record after the call, and it is what check_window_type compares when the
// window is looked up by title.
unitptr begin_of_type(struct winfo *w, int type) {
    if (w) w->type = type;
    return rux_begin_draw(w);
}

/* A float pixel position as an int, rounded to nearest (ties to even);
 * NaN gives 0 and far positions are limited to the int range. */
int rounded(float v) { return truncated_int(std::rint(static_cast<double>(v))); }

// A negative mode means a log axis. With scale 50 and offset 10, data 1000 gives log10 = 3 and
// pixel 160, while on a linear axis data 4 gives 210. Zero or negative data on a log axis gives an
// infinity or NaN, which only the integer variant turns into an ordinary number.
float data_to_pixel(float v, int mode, float scale, float offset) {
    const float d = mode < 0 ? static_cast<float>(std::log10(v)) : v;
    return d * scale + offset;
}

} // namespace

extern "C" {

unitptr rux_begin_draw(struct winfo *info) {
    return begin_draw(info, info ? info->client : nullptr, false);
}

// The given unit is used for the title search, but it replaces the record's client only if the
// attachment has to move.
unitptr rux_begin_draw2(struct winfo *info, unitptr unit) { return begin_draw(info, unit, true); }

unitptr rux_begin_cmap_draw(struct winfo *info) { return begin_of_type(info, RUX_CMAP_WINDOW); }

unitptr rux_begin_rgb_draw(struct winfo *info) { return begin_of_type(info, RUX_RGB_WINDOW); }

unitptr rux_begin_rgb_3d_draw(struct winfo *info) { return begin_of_type(info, RUX_RGB3D_WINDOW); }

void rux_end_draw(struct winfo *info) {
    if (info && info->is_main_client && !info->subwindow) {
        make_current_if_open(info->previous_window);
    } else if (giOldWinOverflow > 0) {
        --giOldWinOverflow;
        if (info) make_current_if_open(info->previous_window);
    } else if (giOldWin == 0) {
        if (info) make_current_if_open(info->previous_window);
    } else {
        make_current_if_open(gaiOldWin[--giOldWin]);
    }
}

// Returns 1 to accept. Kind 0 accepts any window, even a null entry; any other kind needs an entry
// of exactly that kind, and a mismatch is reported as an error.
int check_window_type(int type, const wdw_qentry *entry) {
    if (type == 0 || (entry && type == entry->type)) return 1;
    rux_error(" Unable to draw into %swindow \"%s\" \n (would need %swindow)\n",
              window_type_text(entry ? entry->type : 0), entry && entry->title ? entry->title : "",
              window_type_text(type));
    return 0;
}

void rux_finish_clear(struct winfo *info) {
    if (!info || !valid_unit(info->window_unit)) return;
    unitptr client = valid_unit(info->client) ? info->client : nullptr;
    int (*saved)(int, unitptr) = client ? client->ctrl : nullptr;
    // While the redraw is sent, the client has the default ctrl, so a redraw that reaches it does
    // not run its own function. The saved one must be put back on the way out.
    if (client) client->ctrl = CTRL_DEFAULT;
    const wdw_qentry *e = find_wdw_qentry(info->window);
    if (e && e->main_client)
        ctrl_unit(e->is_subwindow ? -48 : W_REDRAW, e->main_client);
    else
        ctrl_unit(W_REDRAW, info->window_unit);
    if (client) client->ctrl = saved;
}

void rux_abandon_windows(void) { giAbandonWindows = 1; }

// Without an active record the outputs stay untouched, so callers should set them beforehand.
// Either pointer may be null when only one axis is wanted.
void rux_dat_to_pix2f(float x, float y, float *px, float *py) {
    const struct winfo *w = active_record("rux_dat_to_pix2f");
    if (!w) return;
    if (px) *px = data_to_pixel(x, w->xmode, w->xscale, w->xoffset);
    if (py) *py = data_to_pixel(y, w->ymode, w->yscale, w->yoffset);
}

void rux_dat_to_pix2i(float x, float y, int *px, int *py) {
    const struct winfo *w = active_record("rux_dat_to_pix2i");
    if (!w) return;
    if (px) *px = rounded(data_to_pixel(x, w->xmode, w->xscale, w->xoffset));
    if (py) *py = rounded(data_to_pixel(y, w->ymode, w->yscale, w->yoffset));
}

void rux_pix_to_dat2i(int px, int py, int *x, int *y) {
    const struct winfo *w = active_record("rux_pix_to_dat2i");
    if (!w) return;
    auto one = [](int p, int mode, float scale, float offset) {
        // The value is cut to an integer before the power is taken, so a log axis yields whole
        // decades only. Pixel 150 with offset 10 and scale 50 gives 2.8, cut to 2, hence 100;
        // rux_pix_to_dat2f gives about 631 for the same pixel.
        int v = truncated_int((static_cast<float>(p) - offset) / scale);
        return mode < 0 ? truncated_int(std::pow(10.0, v)) : v;
    };
    if (x) *x = one(px, w->xmode, w->xscale, w->xoffset);
    if (y) *y = one(py, w->ymode, w->yscale, w->yoffset);
}

void rux_pix_to_dat2f(int px, int py, float *x, float *y) {
    const struct winfo *w = active_record("rux_pix_to_dat2f");
    if (!w) return;
    auto one = [](int p, int mode, float scale, float offset) {
        const float v = (static_cast<float>(p) - offset) / scale;
        return mode < 0 ? static_cast<float>(std::pow(10.0, v)) : v;
    };
    if (x) *x = one(px, w->xmode, w->xscale, w->xoffset);
    if (y) *y = one(py, w->ymode, w->yscale, w->yoffset);
}

// This table and the one in gl_to_rux_color are inverses, so a change to one needs the matching
// change in the other: 5 becomes 3 here and 3 becomes 5 there. Numbers outside 0..9 pass through
// both unchanged.
int rux_to_gl_color(int colour) {
    static const int kIndex[10] = {8, 9, 1, 2, 4, 3, 5, 6, 7, 0}; /* plot colours 0..9 */
    return colour >= 0 && colour <= 9 ? kIndex[colour] : colour;
}

int gl_to_rux_color(int colour) {
    static const int kPlot[10] = {9, 2, 3, 5, 4, 6, 7, 8, 0, 1}; /* colour indices 0..9 */
    return colour >= 0 && colour <= 9 ? kPlot[colour] : colour;
}

void set_RGB_color(int colour) { rux_color(colour); }

} // extern "C"
