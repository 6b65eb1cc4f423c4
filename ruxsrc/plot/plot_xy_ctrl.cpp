/* Controls of a plot_xy unit: window codes, axis modes, rescaling to the data, restoring the limits, clearing and redrawing. */
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "plot_xy_internal.h"
#include "rux_plot.h"
#include "windows/windows_internal.h"

namespace rux::plot {

namespace {

/* Holds the graphics lock for the length of a control. */
struct GraphicsHold {
    // Pairing the release with the end of the scope means each early return of ctrl_plot_xy gives
    // the lock back without a call of its own.
    GraphicsHold() { rux_get_graphics(); }
    ~GraphicsHold() { rux_release_graphics(); }
    // Copying is ruled out because the destructor of a copy would release the lock a second time.
    GraphicsHold(const GraphicsHold &) = delete;
    GraphicsHold &operator=(const GraphicsHold &) = delete;
};

// These modes act on a window that exists. For a subwindow whose host is closed, ctrl_plot_xy
// therefore ends the drawing and returns before it reaches apply.
bool needs_plot_xy_window(int mode) {
    return mode == W_CLOSE || mode == W_REDRAW || mode == W_SETPOS || mode == W_GETPOS ||
           mode == W_SETSIZ || mode == W_GETSIZ;
}

/* Makes the plot's own window current, opening it when it was closed. */
int window_for_plot_xy(plot_xy_data *d, int id, int *geometry, const char *title, unitptr u) {
    // With a window already there, nothing is opened. The stored width and height are brought up
    // to date with its real size, which may have changed since the last control.
    if (d->window_open && id >= 0) {
        rux_winset(id);
        rux_getsize(&geometry[2], &geometry[3]);
        return id;
    }
    // The foreground and background are shared drawing state. They are saved, replaced by the
    // plot's own pair while its window is opened, and put back so that windows opened later do not
    // inherit the plot's colours.
    int fg = 0, bg = 0;
    rux_get_foreground(&fg);
    rux_get_background(&bg);
    rux_color(8);
    rux_set_foreground(d->foreground);
    rux_set_background(d->background);
    const int fresh = open_window(geometry[0], geometry[1], geometry[2], geometry[3], title);
    rux_set_foreground(fg);
    rux_set_background(bg);
    // A failed opening gives a negative number, which is not registered. The caller then leaves
    // params[6] as it was.
    if (fresh >= 0) rux_register_window(fresh, 1, geometry[2], geometry[3], title, u);
    return fresh;
}

// Puts the unit back to its state before the first step. Setting step_counter to 0 restarts the
// counting towards both period and every, pending must be 0 because no step is left to draw, and
// the pen goes down so that new points can be joined again.
void reset_steps(unitptr u, plot_head &h) {
    plot_xy_data *d = h.data;
    plot_xy_erase_steps(u, &h);
    d->step_counter = 0;
    d->pending = 0;
    d->pen = 1;
    d->changed = 1;
}

/* Everything drawn again: frame, labels, stored steps, dynamic curves, callbacks. */
void redraw(unitptr u, plot_head &h, int mode) {
    plot_xy_data *d = h.data;
    const int id = static_cast<int>(d->params[6]);
    // A line is drawn when the remembered symbol is negative. Zero here keeps the first point of
    // each curve from being joined to wherever the last drawing ended.
    for (int c = 0; c < d->curves; ++c) d->prev_symbol[c] = 0;
    // Remembers whether the back buffer was on at entry. The front buffer is restored at the end
    // just when it was off, so a page that mode 'R' is building stays hidden.
    const bool buffered = rux_backbuffer_enabled(id) != 0;
    if ((!buffered && mode == W_REDRAW) || (d->mode == 'R' && mode == W_CLEAR)) {
        rux_use_backbuffer(id, 0);
        rux_winset(id); /* the buffer becomes the drawable when the window is made current */
    }
    int w = static_cast<int>(d->params[4]), hgt = static_cast<int>(d->params[5]);
    rux_getsize(&w, &hgt);
    // Viewport and projection are set again when the window size differs from the recorded one.
    // The half-pixel margins put pixel centres on whole numbers: a width of 400 gives the range
    // -0.5 to 399.5, with pixels 0 to 399.
    if (w != static_cast<int>(d->params[4]) || hgt != static_cast<int>(d->params[5])) {
        rux_reshapeviewport();
        d->params[4] = static_cast<float>(w);
        d->params[5] = static_cast<float>(hgt);
        rux_ortho2(-0.5f, w - 0.5f, -0.5f, hgt - 0.5f);
    }
    plot_xy_build_frame(d, 1);
    plot_xy_draw_labels(d);
    // Exclusive-or drawing starts after the frame and labels, so these are drawn normally while
    // the steps can later be erased by shift_steps drawing them a second time.
    if (d->mode == 'S') {
        rux_inverse(1);
        giInverseColor = 1;
    }
    // The cursor starts at the newest step, and each draw_plot_entry call reads one whole step and
    // leaves the cursor on the next. Setting it once before the loop is therefore enough.
    u->vcur = h.first_step;
    for (int g = 0; g < *h.count; ++g) draw_plot_entry(u, d, w, g, 0, id);
    // Dynamic curves are not stored in the steps, so they are drawn from what their inputs hold
    // now.
    for (int c = 0; c < d->curves; ++c)
        if (d->element_width[c])
            draw_data_of_dyn_inp(u, d, c, d->element_width[c], giInverseColor, 0);
    if (gpPlotRedrawCallbacks) gpPlotRedrawCallbacks(id);
    if (giInverseColor) {
        rux_inverse(0);
        giInverseColor = 0;
    }
    // All stored steps have just been drawn, so the next exec_plot_xy must not draw them again.
    d->pending = 0;
    rux_color(1);
    const int passed = mode == INIT       ? RUX_CTRL_REINIT_DRAWING
                       : mode == W_REDRAW ? RUX_CTRL_REDRAW_OWN
                                          : mode;
    // While the attached units receive the mode, a call through u->ctrl reaches rux_ctrl0 and does
    // not re-enter this control. The pointer must be put back afterwards, or the plot would stop
    // answering controls.
    int (*own)(int, unitptr) = u->ctrl;
    u->ctrl = rux_ctrl0;
    rux_ctrl_attached_units(passed, u);
    u->ctrl = own;
    if (!buffered) {
        rux_use_frontbuffer(id, 1);
        rux_winset(id);
    }
}

/* Widens the ranges by a point unless it is invalid or off a logarithmic axis. */
void widen(const plot_xy_data *d, float x, float y, float size, float xhigh, float r[4]) {
    // An infinite coordinate would make the whole range infinite. A point with a NaN value, its
    // size included, does not count towards the limits either.
    if (std::isnan(x) || std::isnan(y) || std::isnan(size) || std::isinf(x) || std::isinf(y))
        return;
    if (off_log_axis(x, y, d)) return;
    r[0] = std::fmin(r[0], x);
    // xhigh can only move the right edge. For a histogram box it lies beyond x, and for other
    // symbols it equals x.
    r[1] = std::fmax(r[1], std::fmax(x, xhigh));
    r[2] = std::fmin(r[2], y);
    r[3] = std::fmax(r[3], y);
}

/* Limits taken from the data; true when a limit really changed. */
bool rescale(unitptr u, plot_head &h, int mode) {
    plot_xy_data *d = h.data;
    // The ranges start inverted, so the first accepted point sets both ends. If no point is
    // accepted they stay inverted, and the check below leaves the limits alone.
    float r[4] = {FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX};
    u->vcur = h.first_step;
    for (int g = 0; g < *h.count; ++g) {
        const float *header = static_cast<const float *>(vp_get(u));
        if (!header) break;
        for (int c = 0; c < d->curves; ++c) {
            // A dynamic curve has no entry in a step. Reading one for it would put the walk one
            // block out of line for the rest of the steps.
            if (d->element_width[c]) continue;
            const auto *e = static_cast<const plot_entry *>(vp_get(u));
            if (!e) break;
            // An entry with symbol 11 holds extents around the point of the curve before it, as
            // draw_one shows, so its x and y are not a position on the axes.
            if (std::abs(e->symbol) == 11) continue;
            // The header is half the width of the step's group of boxes in pixels, so twice the
            // header is the full width. Boxes of 10 and 6 pixels give a header of 8 and add the
            // data width of 16 pixels.
            const float high = is_histogram(e->symbol)
                                   ? e->x + scaled_histobox_width(2 * *header, d->scaling)
                                   : e->x;
            widen(d, e->x, e->y, e->size, high, r);
        }
    }
    for (int c = 0; c < d->curves; ++c) {
        const int k = d->element_width[c];
        if (!k) continue;
        const auto *a = static_cast<const dynarray_t *>(get_adr(u->inp[c]->p[0]));
        if (!a || !a->data) continue;
        // The input's length counts floats, k to a point, and an incomplete last point is dropped:
        // 12 floats with k = 5 make 2 points.
        const int n = rux_dim_of_dyn_inp(u, c, 0) / k;
        const float *v = static_cast<const float *>(a->data);
        for (int i = 0; i < n; ++i) widen(d, v[i * k], v[i * k + 1], 0, v[i * k], r);
    }
    // The ranges go in by address ahead of the check, so whatever comes back in them is tested as
    // well.
    rux_extern_draw_limits(&r[0], &r[1], &r[2], &r[3], u);
    // Both ranges must have a positive length, even when one axis alone is rescaled. If all points
    // lie at x = 3, W_YRESCL changes nothing either.
    if (!(r[0] < r[1] && r[2] < r[3])) return false;
    float *pp = d->params;
    // The old limits are kept for an exact comparison, so that a rescaling which changes nothing
    // costs no redraw.
    const float before[4] = {pp[0], pp[1], pp[2], pp[3]};
    const bool x_ok = std::isfinite(r[0]) && std::isfinite(r[1]);
    const bool y_ok = std::isfinite(r[2]) && std::isfinite(r[3]);
    // W_RESCL needs finite limits on both axes and sets them together, while the single-axis modes
    // look at their own pair.
    if ((mode == W_XRESCL && x_ok) || (mode == W_RESCL && x_ok && y_ok)) pp[0] = r[0], pp[1] = r[1];
    if ((mode == W_YRESCL && y_ok) || (mode == W_RESCL && x_ok && y_ok)) pp[2] = r[2], pp[3] = r[3];
    for (int i = 0; i < 4; ++i)
        if (pp[i] != before[i]) return true;
    return false;
}

void log_refused(char axis, float lo, float hi) {
    if (axis == 'x')
        rux_warning("%S:\n unable to make logarithmic x-axis for range [%g %g]!\n", "plot_xy",
                    static_cast<double>(lo), static_cast<double>(hi));
    else
        rux_warning("%S:\n unable to make logarithmic y-axis for range [%g %g]!\n", "plot_xy",
                    static_cast<double>(lo), static_cast<double>(hi));
}

/* What a mode changes before a redraw; true when the plot is to be redrawn. */
bool apply(int r, unitptr u, plot_head &h, bool open) {
    plot_xy_data *d = h.data;
    float *pp = d->params;
    switch (r) {
        case W_GETPOS:
            // A closed window cannot be asked, so the last known position stays in the head block.
            if (open) rux_getorigin(&h.geometry[0], &h.geometry[1]);
            return false;
        case W_GETSIZ:
            if (open) rux_getsize(&h.geometry[2], &h.geometry[3]);
            return false;
        case RUX_CTRL_POS_53:
            if (FILE *f = rux_posinfo_file())
                rux_write_posinfo(f, h.geometry[0], h.geometry[1], h.geometry[2], h.geometry[3],
                                  d->window_open, d->positions);
            return false;
        case RUX_CTRL_POS_54:
            if (FILE *f = rux_posinfo_file()) {
                // rux_read_posinfo works on long values while the head block holds int, hence the
                // temporary array. It starts with the current geometry, so a value that is not
                // read keeps its old setting.
                long g[4] = {h.geometry[0], h.geometry[1], h.geometry[2], h.geometry[3]};
                int was_open = d->window_open;
                std::free(d->positions);
                d->positions = rux_read_posinfo(f, &g[0], &g[1], &g[2], &g[3], &was_open);
                for (int i = 0; i < 4; ++i) h.geometry[i] = static_cast<int>(g[i]);
            }
            return false;
        case RUX_PLOT_XLOG:
            // The sign of an axis mode says whether the axis is logarithmic (negative) and its
            // size gives the style. An axis that is already logarithmic needs no redraw.
            if (d->x_axis_mode < 0) return false;
            if (pp[0] < 0) {
                log_refused('x', pp[0], pp[1]);
                return false;
            }
            d->x_axis_mode = -std::abs(d->x_axis_mode);
            return true;
        case RUX_PLOT_YLOG:
            if (d->y_axis_mode < 0) return false;
            if (pp[2] < 0) {
                log_refused('y', pp[2], pp[3]);
                return false;
            }
            d->y_axis_mode = -std::abs(d->y_axis_mode);
            return true;
        case RUX_PLOT_XLIN:
            if (d->x_axis_mode >= 0) return false;
            d->x_axis_mode = std::abs(d->x_axis_mode);
            return true;
        case RUX_PLOT_YLIN:
            if (d->y_axis_mode >= 0) return false;
            d->y_axis_mode = std::abs(d->y_axis_mode);
            return true;
        case RUX_PLOT_BOX:
            // Size 4 is the box style, and the sign is carried over so that a logarithmic axis
            // stays logarithmic: -2 becomes -4. The x mode alone is tested because both axes get
            // the style together here.
            if (std::abs(d->x_axis_mode) == 4) return false;
            d->x_axis_mode = d->x_axis_mode < 0 ? -4 : 4;
            d->y_axis_mode = d->y_axis_mode < 0 ? -4 : 4;
            return true;
        case RUX_PLOT_NOBOX:
            if (std::abs(d->x_axis_mode) != 4) return false;
            // Leaving the box gives style 2 on both axes, whatever style they had before it. An x
            // mode of 1 goes to 4 and then to 2.
            d->x_axis_mode = d->x_axis_mode < 0 ? -2 : 2;
            d->y_axis_mode = d->y_axis_mode < 0 ? -2 : 2;
            return true;
        case W_RESCL:
        case W_XRESCL:
        case W_YRESCL:
            return rescale(u, h, r);
        case W_RESTORE:
            plot_xy_update_scaling(u, d);
            return true;
        case INIT:
        case W_CLEAR:
        case RESET:
            reset_steps(u, h);
            // With no open window redraw does not run, so its two other duties are done here:
            // passing the mode on to the attached units and building the frame, this time without
            // drawing it.
            if (!open) {
                if (r == W_CLEAR) rux_ctrl_attached_units(W_CLEAR, u);
                if (r == INIT) rux_ctrl_attached_units(RUX_CTRL_REINIT_DRAWING, u);
                plot_xy_build_frame(d, 0);
            }
            // RESET erases the steps but leaves the picture on the screen as it is.
            return r != RESET;
        case W_REDRAW:
            return true;
        default:
            return false;
    }
}

} // namespace

} // namespace rux::plot

using namespace rux::plot;

extern "C" {

int ctrl_plot_xy(int mode, unitptr u) {
    if (mode == -60) return 0;
    /* the head is read under the lock: a step on another thread moves the
     * newest step, and a stale head would walk the steps out of line */
    GraphicsHold hold;
    plot_head h;
    if (!plot_xy_head(u, &h)) {
        error_msg(2, "ctrl_plot_xy", 2, nullptr);
        return 0;
    }
    plot_xy_data *d = h.data;
    if (mode == RUX_CTRL_WINDOW_ID) return static_cast<int>(d->params[6]);
    if (mode == W_PENUP || mode == W_PENDOWN) {
        // store_step looks at the pen for curves with fewer than five pins. While the pen is up it
        // stores their symbols as positive, so those points are not joined.
        d->pen = mode == W_PENDOWN;
        return 0;
    }
    if (mode == RUX_CTRL_ATTACH_WINDOW) {
        struct winfo *host = rux_host_for_subwindow(h.title, u);
        if (!host) return 0;
        // The old window record is freed once a host has been found, so a failed attachment leaves
        // the plot with its own window. A successful one goes on below as a redraw.
        rux_free_winfo(d->winfo);
        d->winfo = host;
        d->is_subwindow = 1;
        mode = RUX_CTRL_REDRAW_OWN;
    }
    // ctrl_window does the window's share and returns the mode left for the plot. Zero means the
    // plot has nothing more to do than to record its window number, -1 for a closed one.
    const int r = ctrl_window(mode, d->winfo, u);
    if (d->winfo) d->window_open = d->winfo->open;
    if (r == 0) {
        if (d->winfo) d->params[6] = d->window_open ? static_cast<float>(d->winfo->window) : -1;
        return 0;
    }
    if (!rux_begin_draw2(d->winfo, u)) return 0;
    d->window_open = rux_window_is_open();
    if (d->is_subwindow && !d->window_open && needs_plot_xy_window(r)) {
        rux_end_draw(d->winfo);
        return 0;
    }
    if (d->window_open && !d->is_subwindow) {
        /* a window only registered that W_OPEN has just shown is the
         * plot's window: no second one is opened beside it */
        if (d->params[6] < 0 && d->winfo->window >= 0 &&
            rux_get_geometry(d->winfo->window, nullptr, nullptr, nullptr, nullptr) == 1)
            d->params[6] = static_cast<float>(d->winfo->window);
        const int id =
            window_for_plot_xy(d, static_cast<int>(d->params[6]), h.geometry, h.title, u);
        if (id >= 0) d->params[6] = static_cast<float>(id);
    } else if (d->window_open) {
        d->params[6] = static_cast<float>(d->winfo->window);
    }
    d->window_open = d->winfo->open;
    d->is_subwindow = d->winfo->subwindow;
    const bool open = d->window_open != 0;
    // apply stands first in the condition because its changes must also take effect on a closed
    // window, where nothing is drawn. Axis and limit modes reach redraw as W_REDRAW, while INIT
    // and W_CLEAR keep their own meaning for the attached units.
    if (apply(r, u, h, open) && open) redraw(u, h, r == INIT || r == W_CLEAR ? r : W_REDRAW);
    rux::win::send_held_points(); /* a control shows its whole result */
    rux_end_draw(d->winfo);
    if (rux_XFlush) rux_XFlush();
    return 0;
}

} // extern "C"
