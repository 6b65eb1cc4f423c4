/* The steps of a plot_xy unit: storing the changed inputs as one step, drawing the new points, shift mode, dynamic curves and marks. */
#include <cmath>
#include <cstdlib>
#include <vector>

#include "plot_xy_internal.h"
#include "rux_plot.h"
#include "windows/windows_internal.h"

namespace rux::plot {

void (*gpPlotRedrawCallbacks)(int window) = nullptr;

namespace {

float pin_value(field *f, int i) { return *static_cast<float *>(get_adr(f->p[i])); }

/* A size in pixels: a negative one is per mille of the window width. */
float pixel_size(float size, int width) { return size < 0 ? -size * width / 1000.0f : size; }

// The last input field switches the plot: exec_plot_xy does nothing while all its pins are zero,
// and one non-zero pin is enough to let a step through. The unit must have at least one input
// field.
bool last_field_is_zero(unitptr u) {
    field *f = u->inp[u->ninp - 1];
    for (int i = 0; i < f->np; ++i)
        if (pin_value(f, i) != 0.0f) return false;
    return true;
}

/* The line joining two points of a curve, in the way the drawing mode wants. */
void join(float x0, float y0, float x1, float y1, int window, const scaling_info *s) {
    if (giInverseColor)
        rux_continue_line(x0, y0, x1, y1, window, s);
    else
        draw_line(x0, y0, x1, y1, window, s);
}

/* A plot symbol at a data point; single pixels are held to go out with
 * the others of their colour. */
void mark(float x, float y, float size, int symbol, const scaling_info *s) {
    // Callers pass the absolute value of the symbol, so what remains below is 0 or 1, both drawn
    // as a single pixel.
    if (symbol > 1) {
        rux_mark(x, y, size, symbol, 0, s);
        return;
    }
    if (std::isnan(x) || std::isnan(y) || std::isnan(size)) return;
    // The conversion overwrites x and y with pixel coordinates, which is why they are tested for
    // finite values again afterwards.
    if (dat_to_pix2f(x, y, &x, &y, s) != 1) return;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(size)) return;
    // A point that is not taken into the held ones is drawn at once. The drawing position moves to
    // the pixel in both cases.
    if (!rux::win::hold_point(x, y)) rux_pnt2(x, y);
    rux_move2(x, y);
}

/* Where the previous point of each curve was drawn. */
struct Trail {
    // These are borrowed arrays with one element per curve, either the plot's own or local vectors
    // in shift_steps. They must outlive the Trail.
    float *x, *y;
    int *symbol, *colour;
};

// Drawing through this trail writes into the plot's record. That is how exec_plot_xy still knows,
// after its pending steps, where each curve was left.
Trail record_trail(plot_xy_data *d) {
    return {d->prev_x, d->prev_y, d->prev_symbol, d->prev_colour};
}

/* Draws one entry of curve c of step g; box moves histogram boxes. */
void draw_one(plot_xy_data *d, const plot_entry &e, int c, int g, int count, float box, int width,
              int window, const Trail &t) {
    const scaling_info *s = d->scaling;
    float x = e.x;
    const float y = e.y;
    const float size = pixel_size(e.size, width);
    const int sym = std::abs(e.symbol);
    // store_step moved the boxes of a step to the left of their x. Adding half the group's width
    // centres the group on that x.
    if (is_histogram(e.symbol)) x += box;
    if (!off_log_axis(x, y, d)) {
        // Steps are drawn from the newest backwards, so the remembered point is the newer of the
        // two. Its symbol decides about the line and its colour is used: a newest point with
        // symbol -3 is joined to the older one even if that has symbol 3.
        if (g >= 1 && t.symbol[c] < 0 && count >= 2) {
            rux_color(t.colour[c]);
            join(t.x[c], t.y[c], x, y, window, s);
        }
        rux_color(e.colour);
        if (sym == 11) {
            // Symbol 11 draws extents around the point of curve c - 1 in the same step, so curve 0
            // has nothing to attach them to. Each extent is the pixel distance between the value
            // and zero: with 30 pixels to a unit, y = 2 gives mark 12 a size of 60.
            if (c >= 1) {
                int px = 0, py = 0, p0x = 0, p0y = 0;
                dat_to_pix(x, y, &px, &py, s);
                dat_to_pix(0, 0, &p0x, &p0y, s);
                if (x != 0)
                    rux_mark(t.x[c - 1], t.y[c - 1], static_cast<float>(std::abs(px - p0x)), 11, 0,
                             s);
                if (y != 0)
                    rux_mark(t.x[c - 1], t.y[c - 1], static_cast<float>(std::abs(py - p0y)), 12, 0,
                             s);
            }
        } else if (e.symbol != -1) {
            mark(x, y, size, sym, s);
        }
    }
    // x is remembered with the box shift included, so the line to the next step starts where this
    // mark was drawn.
    t.x[c] = x;
    t.y[c] = y;
    t.colour[c] = e.colour;
    t.symbol[c] = e.symbol;
}

/* Reads one step at the cursor: its header and one entry per scalar curve. */
bool read_step(unitptr u, const plot_xy_data *d, float *header,
               std::vector<plot_entry *> &entries) {
    // vp_get hands out the blocks in the order header, then scalar curves by rising number, and
    // moves the cursor along. After a true result the cursor stands on the next older step.
    const float *h = static_cast<const float *>(vp_get(u));
    if (!h) return false;
    *header = *h;
    // Dynamic curves keep a null pointer, which users of the list must test for. The other
    // pointers lead into the stored blocks, so writing through them changes the step itself, as
    // shift_steps does.
    entries.assign(d->curves, nullptr);
    for (int c = 0; c < d->curves; ++c) {
        if (d->element_width[c]) continue;
        entries[c] = static_cast<plot_entry *>(vp_get(u));
        if (!entries[c]) return false;
    }
    return true;
}

// The curves must be drawn by rising number, because an entry with symbol 11 uses the point that
// curve c - 1 has just left in the trail.
void draw_step_entries(plot_xy_data *d, const std::vector<plot_entry *> &entries, float header,
                       int g, int count, int width, int window, const Trail &t) {
    const float box = scaled_histobox_width(header, d->scaling);
    for (int c = 0; c < d->curves; ++c)
        if (entries[c]) draw_one(d, *entries[c], c, g, count, box, width, window, t);
}

/* Mode 'S': at most keep - 1 older steps stay, each moved left by the shift. */
void shift_steps(unitptr u, plot_head &h, plot_xy_data *d, int width, bool new_window) {
    const int count = *h.count;
    // One place is left free for the step that exec_plot_xy stores next. With keep = 5 and 8
    // stored steps, 4 stay, and a keep of 1 or less keeps none.
    const int k = std::min(count, d->keep - 1 > 0 ? d->keep - 1 : 0);
    for (int c = 0; c < d->curves; ++c) d->prev_symbol[c] = 0;
    const int window = static_cast<int>(d->params[6]);
    const bool open = d->window_open != 0;
    // Positions can be converted to pixels when the scaling is valid, and a new window has no
    // frame yet.
    if (!d->scaling->valid || new_window) plot_xy_build_frame(d, open);
    std::vector<float> ox(d->curves), oy(d->curves);
    std::vector<int> osym(d->curves), ocol(d->curves);
    // Each step is drawn at its old and its new place within one pass, so the joining lines need
    // two separate memories of the previous point.
    const Trail old_trail{ox.data(), oy.data(), osym.data(), ocol.data()};
    const Trail new_trail = record_trail(d);
    if (open) {
        rux_inverse(1);
        giInverseColor = 1;
    }
    plot_xy_cursor_to_steps(u, &h);
    std::vector<plot_entry *> entries;
    for (int g = 0; g < count; ++g) {
        float header = 0;
        if (!read_step(u, d, &header, entries)) break;
        // In exclusive-or mode, drawing a step again at its old place removes it. A new window
        // shows nothing yet, so this would draw the old steps instead of erasing them.
        if (open && !new_window)
            draw_step_entries(d, entries, header, g, count, width, window, old_trail);
        // Steps beyond the kept ones are erased from the screen but neither moved nor drawn again.
        if (g >= k) continue;
        // The stored x changes after the erasing, since the erasing needs the old value.
        for (plot_entry *e : entries)
            if (e) e->x -= d->shift;
        if (open) draw_step_entries(d, entries, header, g, count, width, window, new_trail);
    }
    /* the steps from k on are gone */
    plot_xy_cursor_to_steps(u, &h);
    // Reading k whole steps places the cursor behind the last one to keep, which is where
    // erasevars must start.
    for (int g = 0; g < k; ++g) {
        float header = 0;
        if (!read_step(u, d, &header, entries)) break;
    }
    erasevars(u);
    *h.count = k;
    // Steps that were dropped can no longer wait to be drawn.
    if (d->pending > k) d->pending = k;
    for (int c = 0; c < d->curves; ++c) d->prev_symbol[c] = 0;
}

/* Stores the curve inputs as the newest step. */
void store_step(unitptr u, plot_head &h, plot_xy_data *d, int width) {
    plot_xy_cursor_to_steps(u, &h);
    float acc = 0;
    // Each block goes in front of the one put before it. Running from the last curve down and
    // putting the header last gives the order that read_step expects.
    for (int c = d->curves - 1; c >= 0; --c) {
        if (d->element_width[c]) continue;
        field *f = u->inp[c];
        plot_entry e{};
        // With five pins the colour, symbol and size are inputs of the step itself. Otherwise they
        // come from three parameters per curve, starting at 13: curve 2 uses params[19] to
        // params[21].
        if (f->np >= 5) {
            e.colour = rux_to_gl_color(static_cast<int>(pin_value(f, 2)));
            e.symbol = static_cast<int>(pin_value(f, 3));
            e.size = pin_value(f, 4);
        } else {
            e.colour = static_cast<int>(d->params[13 + 3 * c]);
            e.symbol = static_cast<int>(d->params[14 + 3 * c]);
            if (!d->pen) e.symbol = std::abs(e.symbol);
            e.size = d->params[15 + 3 * c];
        }
        e.x = pin_value(f, 0);
        e.y = pin_value(f, 1);
        // Boxes of one step stand side by side. acc is the pixel width already used, counted from
        // the last curve. Sizes of 10 for curve 0 and 6 for curve 1 put curve 1 3 pixels left of x
        // and curve 0 11 pixels left. The header is then 8, so on a linear axis draw_one centres
        // them at +5 and -3.
        if (is_histogram(e.symbol)) {
            const float s = pixel_size(e.size, width);
            e.x += scaled_histobox_width(-acc - s / 2, d->scaling);
            acc += s;
        }
        v_put(u, sizeof e, &e);
    }
    const float header = acc / 2;
    v_put(u, sizeof header, &header);
    ++*h.count;
    ++d->pending;
    // exec_plot_xy starts its drawing from this pointer, so it must name the step just stored.
    h.first_step = u->vcur;
}

} // namespace

float scaled_histobox_width(float w, const scaling_info *s) {
    // Without a valid scaling there is no relation between pixels and data, so boxes are not
    // shifted at all.
    if (!s || !s->valid) return 0;
    // On a linear axis the offset cancels out: with xscale_inv = 0.5, 10 pixels are 5 data units.
    // On a logarithmic axis the width depends on the place, and it is measured from pixel 0.
    const float at_w = (w - s->xoffset) * s->xscale_inv, at_0 = (0 - s->xoffset) * s->xscale_inv;
    if (s->xmode >= 0) return at_w - at_0;
    return static_cast<float>(std::pow(10.0, at_w) - std::pow(10.0, at_0));
}

void draw_plot_entry(unitptr u, plot_xy_data *d, int width, int g, float shift, int window) {
    std::vector<plot_entry *> entries;
    float header = 0;
    // An incomplete step is not drawn at all.
    if (!read_step(u, d, &header, entries)) return;
    // A shift is written into the stored step and stays there. redraw passes 0 and so leaves the
    // data as they are.
    for (plot_entry *e : entries)
        if (e && shift != 0) e->x -= shift;
    plot_head h;
    const int count = plot_xy_head(u, &h) ? *h.count : 0;
    draw_step_entries(d, entries, header, g, count, width, window, record_trail(d));
}

void draw_data_of_dyn_inp(unitptr u, plot_xy_data *d, int c, int k, int exclusive_or,
                          float half_width) {
    const auto *a = static_cast<const dynarray_t *>(get_adr(u->inp[c]->p[0]));
    // An input with no array behind it draws nothing. The test of k also protects the division
    // below.
    if (!a || !a->data || k <= 0) return;
    const int n = rux_dim_of_dyn_inp(u, c, 0) / k;
    const float *v = static_cast<const float *>(a->data);
    const int width = static_cast<int>(d->params[4]);
    const int window = static_cast<int>(d->params[6]);
    const float box = scaled_histobox_width(half_width, d->scaling);
    // The joining is tracked locally and not in the plot's trail, because the line runs through
    // the points of one array and not from step to step.
    bool have_prev = false;
    float px = 0, py = 0;
    for (int i = 0; i < n; ++i, v += k) {
        int colour = static_cast<int>(d->params[13 + 3 * c]);
        int symbol = static_cast<int>(d->params[14 + 3 * c]);
        float size = d->params[15 + 3 * c];
        // A point of five or more floats carries its own colour, symbol and size. Shorter ones use
        // the curve's parameters, at the same places as in store_step.
        if (k >= 5) {
            colour = rux_to_gl_color(static_cast<int>(v[2]));
            symbol = static_cast<int>(v[3]);
            size = v[4];
        }
        size = pixel_size(size, width);
        float x = v[0];
        const float y = v[1];
        if (is_histogram(symbol)) x += box;
        // A point that a logarithmic axis cannot show also breaks the line, so its two neighbours
        // are not joined across the gap.
        if (off_log_axis(x, y, d)) {
            have_prev = false;
            continue;
        }
        rux_color(colour);
        if (std::abs(symbol) != 11 && symbol != -1)
            rux_mark(x, y, size, std::abs(symbol), 0, d->scaling);
        // Here the points run forwards, so the sign of the current symbol decides whether it is
        // joined to the one before. In draw_one the sign of the remembered point decides.
        if (symbol < 0 && have_prev) {
            if (exclusive_or)
                rux_continue_line(px, py, x, y, window, d->scaling);
            else
                draw_line(px, py, x, y, window, d->scaling);
        }
        px = x;
        py = y;
        have_prev = true;
    }
}

void plot_xy_finish_graphics(plot_xy_data *d) {
    // Exclusive-or mode is left while the drawing is still open. If it stayed on, later drawing
    // would invert what is on the screen.
    if (d->mode == 'S' && d->window_open) {
        rux_inverse(0);
        giInverseColor = 0;
    }
    if (d->window_open) rux_color(1);
    rux_end_draw(d->winfo);
}

void plot_xy_request_redraw(unitptr u, const plot_xy_data *d) {
    // A plot in a subwindow asks for RUX_CTRL_REDRAW_OWN, the same mode that ctrl_plot_xy uses
    // after attaching to a host.
    ctrl_unit_without_mutex(d->is_subwindow ? RUX_CTRL_REDRAW_OWN : W_REDRAW, u);
}

} // namespace rux::plot

using namespace rux::plot;

extern "C" {

// Non-zero while exclusive-or drawing is on. join and redraw choose their way of drawing lines by
// it, so it must change together with rux_inverse.
int giInverseColor = 0;

int ctrl_unit_without_mutex(int mode, unitptr u) { return ctrl_unit(mode, u); }

int exec_plot_xy(unitptr u) {
    /* the head is read under the lock, so a control on another thread
     * cannot clear or redraw the steps between reading and storing */
    rux_get_graphics();
    plot_head h;
    if (!plot_xy_head(u, &h)) {
        rux_release_graphics();
        error_msg(2, "exec_plot_xy", 1, nullptr);
        return -1;
    }
    // The test comes before any bookkeeping, so a call that is switched off neither stores nor
    // counts a step.
    if (last_field_is_zero(u)) {
        rux_release_graphics();
        return 0;
    }
    plot_xy_data *d = h.data;
    for (int c = 0; c < d->curves; ++c) d->prev_symbol[c] = 0;
    // Mode 'S' moves with each call and so stores a step even when the inputs are unchanged. In
    // the other modes, bits covered by 31 lead to a stored step and bit 32 leads to a full redraw.
    const int changes = d->mode == 'S' ? 1 : plot_xy_input_has_changed(u, d);
    giInverseColor = 0;
    // With every = 3 the calls at counters 0 and 1 just store, and the one at counter 2 draws all
    // pending steps together. An every of 0 or less counts as 1.
    const bool drawing = (d->step_counter + 1) % (d->every > 0 ? d->every : 1) == 0;
    bool new_window = false;
    int id = static_cast<int>(d->params[6]);
    if (drawing) {
        if (!rux_begin_draw2(d->winfo, u)) {
            rux_release_graphics();
            return 0;
        }
        d->window_open = rux_window_is_open();
        if (d->window_open) {
            id = rux_winget();
            // The comparison must come before params[6] is overwritten. shift_steps needs to know
            // that the window holds none of the old steps.
            new_window = id != static_cast<int>(d->params[6]);
            d->params[6] = static_cast<float>(id);
            /* the size the window's events keep: asking the server would
             * cost every step a round trip */
            rux_getsize_fast(&h.geometry[2], &h.geometry[3]);
        } else {
            d->params[6] = -1;
        }
    }
    const int width = static_cast<int>(d->params[4]);
    // A full period ends here, before the new step is stored: with period = 100, the call at
    // counter 100 clears the plot and its step opens the next page. The head is read again because
    // the clearing invalidates first_step.
    if ((d->mode == 'r' || d->mode == 'R') && d->period == d->step_counter) {
        if (d->mode == 'R' && d->window_open && drawing) rux_use_backbuffer(id, 0);
        ctrl_unit(W_CLEAR, u);
        plot_xy_head(u, &h);
    } else if (d->mode == 'R' && d->window_open && drawing && !rux_backbuffer_enabled(id)) {
        /* the first page: the hidden buffer starts empty, so it gets the
         * frame, the axes and whatever is stored before its steps go in */
        rux_use_backbuffer(id, 0);
        ctrl_unit(W_REDRAW, u);
        plot_xy_head(u, &h);
    } else if (d->mode == 'S') {
        // Shifting comes before storing, so the new step goes in at its unshifted x and finds its
        // place free.
        shift_steps(u, h, d, width, new_window);
    }
    if (changes & 31) store_step(u, h, d, width);
    const bool limits = d->limit_inputs && plot_xy_scaling_has_changed(u, d);
    if (limits) plot_xy_update_scaling(u, d);
    // Changed limits lead to a redraw if both ranges have a positive length. The redraw also shows
    // the step just stored. An open drawing is finished and the lock released before it is
    // requested.
    if ((limits && d->params[0] < d->params[1] && d->params[2] < d->params[3]) || (changes & 32)) {
        if (drawing) plot_xy_finish_graphics(d);
        rux_release_graphics();
        plot_xy_request_redraw(u, d);
        return 0;
    }
    // The step is stored and counted, and pending keeps it for the next call that draws.
    if (!drawing) {
        rux_release_graphics();
        ++d->step_counter;
        return 0;
    }
    if (d->window_open) {
        if (d->mode == 'S') {
            rux_inverse(1);
            giInverseColor = 1;
        } else if (d->mode == 'R') {
            rux_use_backbuffer(id, 0);
            rux_winset(id);
        }
    }
    std::vector<plot_entry *> entries;
    const Trail trail = record_trail(d);
    u->vcur = h.first_step;
    const int count = *h.count;
    int g = 0;
    // The pending steps are the newest ones at the head of the queue, so the loop draws just these
    // and leaves the older picture alone.
    for (; g < d->pending && g < count; ++g) {
        float header = 0;
        if (!read_step(u, d, &header, entries)) break;
        if (d->window_open)
            draw_step_entries(d, entries, header, g, count, width, id, trail);
        else
            for (int c = 0; c < d->curves; ++c)
                if (entries[c]) {
                    // On a closed window the trail is still kept up to date, without drawing.
                    trail.x[c] = entries[c]->x;
                    trail.y[c] = entries[c]->y;
                    trail.symbol[c] = entries[c]->symbol;
                    trail.colour[c] = entries[c]->colour;
                }
    }
    float header = 0;
    // The cursor now stands on the newest step that was on the screen before. It is read to join
    // the new points to it: with 1 pending step out of 5, one line per curve runs from step 0 to
    // step 1, and the marks of step 1 are not drawn again.
    if (d->window_open && d->step_counter + 1 > d->every && count >= 2 && g < count &&
        read_step(u, d, &header, entries)) {
        const float box = scaled_histobox_width(header, d->scaling);
        for (int c = 0; c < d->curves; ++c) {
            if (!entries[c] || d->prev_symbol[c] >= 0) continue;
            float x = entries[c]->x;
            if (is_histogram(entries[c]->symbol)) x += box;
            if (off_log_axis(x, entries[c]->y, d) || off_log_axis(d->prev_x[c], d->prev_y[c], d))
                continue;
            rux_color(d->prev_colour[c]);
            join(d->prev_x[c], d->prev_y[c], x, entries[c]->y, id, d->scaling);
        }
    }
    // The hidden page is complete with the last step of the period, at counter 99 for period =
    // 100, and is shown now.
    if (d->mode == 'R' && d->step_counter + 1 == d->period && d->window_open)
        rux_use_frontbuffer(id, 1);
    plot_xy_finish_graphics(d);
    d->pending = 0;
    /* held points go out, and with them the step, once they have waited
     * long enough */
    const bool show = rux::win::send_held_points_when_due();
    rux_release_graphics();
    ++d->step_counter;
    // Output is flushed when the held points were due, so that fast steps do not each cause a
    // transfer.
    if (show && rux_XFlush) rux_XFlush();
    return 0;
}

void xymark(float x, float y, int colour, float size, int symbol, unitptr u) {
    plot_head h;
    if (!plot_xy_head(u, &h)) return;
    plot_xy_data *d = h.data;
    // A mark that a logarithmic axis cannot show is dropped altogether and not stored.
    if (off_log_axis(x, y, d)) return;
    rux_get_graphics();
    plot_entry e{x, y, size, symbol, colour};
    plot_xy_cursor_to_steps(u, &h);
    // The mark is stored as an ordinary step, so that redraws and saving include it. Each scalar
    // curve gets the same entry because readers expect one per curve, and the header is 0 as there
    // is no group of boxes.
    for (int c = d->curves - 1; c >= 0; --c)
        if (!d->element_width[c]) v_put(u, sizeof e, &e);
    const float header = 0;
    v_put(u, sizeof header, &header);
    ++*h.count;
    // A plot with its own closed window is opened for the mark. One in a subwindow depends on its
    // host, so there the mark is stored and appears with a later redraw.
    if (!d->window_open && !d->is_subwindow) ctrl_unit(W_OPEN, u);
    if (rux_begin_draw2(d->winfo, u)) {
        d->window_open = rux_window_is_open();
        if (d->window_open) {
            rux_color(colour);
            rux_mark(x, y, pixel_size(size, static_cast<int>(d->params[4])), std::abs(symbol), 0,
                     d->scaling);
            rux_color(1);
        }
        rux_end_draw(d->winfo);
    }
    rux_release_graphics();
    if (rux_XFlush) rux_XFlush();
}

} // extern "C"
