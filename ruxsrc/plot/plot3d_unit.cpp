/* The plot3d_unit: a turnable 3D view of a data cube whose perspective the units drawing into its window project through.
 *
 * The unit draws only when one of its watched inputs (cube centre and
 * size, eye, display size, distance factor and the two view angles)
 * changed or a control asks for it; then it clears its window, installs
 * its perspective, draws the cube and axes with "F", and asks the units
 * attached to the window to draw again (or clears them first with "I").
 * The window layer makes the perspective current whenever drawing begins
 * for a unit in such a window. */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "draw_units_internal.h"
#include "plot3d_internal.h"
#include "plot_units_internal.h"
#include "rux_plot.h"
#include "windows/context/context_internal.h"

namespace rux::plot {

namespace {

constexpr const char *kName = "plot3d_unit";
// Pins per input field. watched_inputs and do_plot3d rely on fields 0 to 3 and field 8 having
// three pins each; fields 4 to 7 are created but not read by the code here.
constexpr int kFields[9] = {3, 3, 3, 3, 3, 3, 3, 1, 3};
constexpr int kControlField = 8;
constexpr float kFactorScale = 1.85f; /* distance factor of a view at control 1 */
// Takes the place of D * m / s in do_plot3d when a cube size is 0, which avoids dividing by zero.
constexpr float kZeroSizeScale = 100000.0f;

// Refers to the pin's own memory, so the constructor can also write start values through it.
// Neither index is checked against the unit's fields.
float &in_value(unitptr u, int f, int i) { return *static_cast<float *>(get_adr(u->inp[f]->p[i])); }

// The caller owns the copy and releases it with free. A null source and a failed allocation both
// give null.
char *copy_text(const char *s) {
    if (!s) return nullptr;
    const size_t n = std::strlen(s) + 1;
    char *t = static_cast<char *>(std::malloc(n));
    if (t) std::memcpy(t, s, n);
    return t;
}

// Matches each member's allocator: delete for the perspective, free for the texts and the position
// record. It leaves winfo alone, so callers have to release the window first.
void free_record(plot3d_data *d) {
    if (!d) return;
    delete d->view;
    std::free(d->options);
    std::free(d->title);
    std::free(d->font);
    std::free(d->positions);
    delete d;
}

/* The watched inputs in the order of the record's copy. */
void watched_inputs(unitptr u, float out[kPlot3dWatched]) {
    // Fields 0 to 3 fill places 0 to 11 (field 3, pin 2 lands at 3 * 3 + 2 = 11), and the control
    // field follows at 12 to 14. do_plot3d slices the array by the same offsets, so both must
    // change together.
    for (int f = 0; f < 4; ++f)
        for (int i = 0; i < 3; ++i) out[3 * f + i] = in_value(u, f, i);
    for (int i = 0; i < 3; ++i) out[12 + i] = in_value(u, kControlField, i);
}

/* Reads the option fields into the record. */
void read_options(plot3d_data *d, const char *options, bool *hidden) {
    int count = 0;
    float a = 0, b = 0, c = 0, e = 0;
    // rux_options stops on the next matching letter, and ++p steps past it so the same field is
    // not found twice.
    for (const char *p = options; p && (p = rux_options(p, "CFHI", &count, &a, &b, &c, &e)); ++p) {
        switch (*p) {
            case 'C':
                set_plot_ground(&d->foreground, &d->background, count, a, b);
                break;
            case 'F':
                // "Font=" also begins with F, so it is tested before the plain frame switch. A
                // later font replaces an earlier one, and an F preceded by numbers sets no frame.
                if (std::strncmp(p, "Font=", 5) == 0) {
                    std::free(d->font);
                    d->font = copy_text(option_font(p).c_str());
                } else if (count == 0) {
                    d->frame = 1;
                }
                break;
            case 'H':
                *hidden = true;
                break;
            case 'I':
                d->clear_attached = 1;
                break;
            default:
                break;
        }
    }
}

/* The current window's size, or the record's geometry when it has none. */
void window_size(const plot3d_data *d, int *w, int *h) {
    *w = d->geometry[2];
    *h = d->geometry[3];
    // Measures whichever window is current, so the caller must have made this unit's window
    // current first.
    if (d->window_open) rux_getsize_fast(w, h);
}

/* Everything a drawing does once the window is current and open. */
void draw_view(unitptr u, plot3d_data *d) {
    const int id = d->window;
    // Only a back buffer switched on here is switched off at the end; one already in use on entry
    // stays in use on return.
    const bool buffered = rux_backbuffer_enabled(id) != 0;
    if (!buffered) {
        rux_use_backbuffer(id, -2);
        rux_winset(id);
    }
    if (d->clear_attached) rux_ctrl_attached_units(W_CLEAR, u);
    rux_color(d->background);
    rux_clear();
    // Draws from the recorded inputs, not the live pins, so exec_plot3d_unit has to update d->seen
    // beforehand.
    do_plot3d(u, d->seen);
    // Comes after do_plot3d because rux_clear wiped the attached drawings, and they must project
    // through the perspective just installed.
    rux_ctrl_attached_units(RUX_CTRL_REDRAW_OWN, u);
    if (!buffered) {
        rux_use_frontbuffer(id, 1);
        rux_winset(id);
    }
}

int is_plot3d_service(unitptr u) { return rux_is_plot3d_unit(u); }

/* Installs the 3D plot services of the window layer when the library loads. */
struct Installer {
    Installer() {
        rux::win::gPlotUnitServices.is_plot3d_unit = is_plot3d_service;
        rux::win::gPlotUnitServices.set_plot3d_perspective = rux_set_plot3d_perspective;
    }
} gInstaller;

} // namespace

// The exec pointer serves as the type tag, so this gives null until the constructor has set
// u->exec, and again once removal has nulled the stored pointer.
plot3d_data *plot3d_record(unitptr u) {
    if (is_not_unit(u) || u->exec != exec_plot3d_unit || !u->vq || !u->vq->data) return nullptr;
    return *static_cast<plot3d_data **>(u->vq->data);
}

} // namespace rux::plot

using namespace rux::plot;

extern "C" {

unitptr plot3d_unit(const char *spec, const char *options, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, kName, 1, nullptr);
        return nullptr;
    }
    const char *specs[9];
    std::string texts[9];
    // The specs only borrow these strings ("s3" for three pins), so texts must stay alive and
    // unchanged until primitive_unit3 has returned.
    for (int f = 0; f < 9; ++f) {
        texts[f] = "s" + std::to_string(kFields[f]);
        specs[f] = texts[f].c_str();
    }
    unitptr u = primitive_unit3(9, specs, 0, nullptr, host);
    if (!u) {
        error_msg(30, kName, 0, nullptr);
        return nullptr;
    }
    auto *d = new plot3d_data{};
    d->view = new perspective{};
    d->positions = rux_make_posinfo();
    d->foreground = 7;
    d->background = 0;
    d->redraw = 1;
    d->factor = 1.0f;
    d->window_open = 1;
    std::string title = "Unnamed";
    int geometry[4] = {10, 10, 300, 300};
    if (spec) {
        char word[256] = "";
        long g[4] = {0, 0, 0, 0};
        const int got =
            std::sscanf(spec, "%255s %ld %ld %ld %ld", word, &g[0], &g[1], &g[2], &g[3]);
        // The default geometry holds only when no word can be read. Numbers missing after the
        // title count as 0, so "View 5" gives 5, 0, 0, 0. Each number is limited to plus or minus
        // 1048576 before it becomes an int.
        if (got >= 1) {
            title = word;
            for (int i = 0; i < 4; ++i)
                geometry[i] = static_cast<int>(std::fmax(std::fmin(g[i], 1L << 20), -(1L << 20)));
        }
    }
    std::memcpy(d->geometry, geometry, sizeof geometry);
    bool hidden = false;
    read_options(d, options, &hidden);
    const int open = !hidden && !giRuxHideWindows;
    // rux_winget below relies on the new window still being current. Both the success and the
    // failure path end this drawing with rux_end_draw.
    d->winfo = rux_init_window(title.c_str(), open, geometry[0], geometry[1], geometry[2],
                               geometry[3], d->font, d->foreground, d->background, 1, u);
    d->window_open = d->winfo && d->winfo->open;
    d->window = d->window_open ? rux_winget() : RUX_NO_WINDOW;
    d->is_subwindow = d->winfo ? d->winfo->subwindow : 0;
    d->title = copy_text(title.c_str());
    d->options = copy_text(options ? options : "");
    // The queue block holds only the pointer to the record, hence the double indirection in
    // plot3d_record. On failure u->remove is not set yet, so window and record are released by
    // hand before the unit goes.
    if (!v_put(u, sizeof d, &d)) {
        if (d->winfo) {
            rux_end_draw(d->winfo);
            rux_free_winfo(d->winfo);
        }
        free_record(d);
        remove_unit(u);
        error_msg(30, kName, 0, nullptr);
        return nullptr;
    }
    u->vcur = u->vq;
    u->exec = exec_plot3d_unit;
    u->adapt = adapt_plot3d_unit;
    u->ctrl = ctrl_plot3d_unit;
    u->load = load_plot3d_unit;
    u->save = save_plot3d_unit;
    u->remove = remove_plot3d_unit;
    u->flags |= UNIT_OWNS_WINDOW;
    label(u, kName);
    // Sizes of 1 keep the first step clear of the zero-range warning. The eye starts 5 units from
    // the cube's centre along negative y.
    for (int i = 0; i < 3; ++i) in_value(u, 1, i) = 1;
    in_value(u, 2, 1) = -5;
    for (int i = 0; i < 3; ++i) in_value(u, 3, i) = 1;
    rux_init_ctlpin(u, kControlField, 0);
    if (d->winfo) rux_end_draw(d->winfo);
    return u;
}

void do_plot3d(unitptr u, const float *seen) {
    plot3d_data *d = plot3d_record(u);
    if (!d || !seen) return;
    const float *c = seen, *s = seen + 3, *e = seen + 6, *D = seen + 9, *view = seen + 12;
    int w = 0, h = 0;
    window_size(d, &w, &h);
    // The shorter window side sets the scale. With a side of 300, a display size of 1 and a cube
    // size of 2, the scale is 1 * 300 / 2 = 150 per data unit.
    const float m = static_cast<float>(std::min(w, h));
    float scale[3];
    for (int k = 0; k < 3; ++k) scale[k] = s[k] != 0 ? D[k] * m / s[k] : kZeroSizeScale;
    float a = 0, b = 0, cz = 0;
    rux_rotate_viewdir(view[1], view[2], e[0], e[1], e[2], &a, &b, &cz);
    // Turns the rotated eye offset from display units into data units per axis. With m = 300 and a
    // scale of 150, an offset of -5 lies 10 data units from the centre.
    const float eye[3] = {a * m / scale[0] + c[0], b * m / scale[1] + c[1],
                          cz * m / scale[2] + c[2]};
    d->factor = view[0] * kFactorScale;
    rux_define_perspective(eye[0], eye[1], eye[2], c[0], c[1], c[2], scale[0], scale[1], scale[2],
                           static_cast<float>(w), static_cast<float>(h), d->factor, d->view);
    rux_set_perspective(d->view);
    rux_color(d->foreground);
    if (d->frame) {
        rux_set_draw3d_methods(rux_moveto3d, rux_cmoveto3d, rux_drawto3d, rux_addline3d);
        rux_draw3d_strpos(1);
        rux_draw3d_frame(rux_draw_cube, u);
        rux_draw3d_strpos(0);
    }
}

int exec_plot3d_unit(unitptr u) {
    plot3d_data *d = plot3d_record(u);
    if (!d) {
        error_msg(2, "exec_plot3d_unit", 1, nullptr);
        return -1;
    }
    // Returns before the inputs are recorded, so changes made while switched off are noticed on
    // the next active step. Switching off and on again with unchanged inputs causes no redraw by
    // itself.
    if (in_value(u, kControlField, 0) == 0) return 0;
    const float dx = in_value(u, 1, 0), dy = in_value(u, 1, 1), dz = in_value(u, 1, 2);
    // Only warns, and does so on each active step while a size is zero; drawing continues with the
    // substitute scale.
    if (dx == 0 || dy == 0 || dz == 0)
        rux_warning("%S: illegal plot range: dx=%g dy=%g dz=%g (must all be nonzero!)\n", "plot3d",
                    static_cast<double>(dx), static_cast<double>(dy), static_cast<double>(dz));
    float now[kPlot3dWatched];
    watched_inputs(u, now);
    bool changed = false;
    // Written as a negated equality so that a NaN counts as changed; a NaN input therefore redraws
    // on each active step.
    for (int i = 0; i < kPlot3dWatched; ++i)
        if (!(now[i] == d->seen[i])) changed = true;
    if (changed) {
        std::memcpy(d->seen, now, sizeof now);
        d->redraw = 1;
    }
    if (!d->redraw) return 0;
    GraphicsHold hold;
    // Cleared before drawing, so a request raised by the units that draw_view calls stays pending
    // for the next step.
    d->redraw = 0;
    if (!rux_begin_draw2(d->winfo, u)) return 0;
    d->window_open = rux_window_is_open();
    if (d->window_open) {
        d->window = rux_winget();
        draw_view(u, d);
    }
    rux_end_draw(d->winfo);
    return 0;
}

int adapt_plot3d_unit(unitptr) { return 0; }

// ctrl_window turns the mode into the follow-up action r, where 0 means nothing is left to do. The
// actions set redraw so that exec_plot3d_unit draws despite unchanged inputs, though a zero
// control pin still stops it. That call begins and ends its own drawing inside this one.
int ctrl_plot3d_unit(int mode, unitptr u) {
    plot3d_data *d = plot3d_record(u);
    if (!d) return 0;
    GraphicsHold hold;
    if (mode == RUX_CTRL_ATTACH_WINDOW) {
        // The host is looked up before the old window is given up, so a failed lookup leaves the
        // unit as it was.
        struct winfo *host = rux_host_for_subwindow(d->title, u);
        if (!host) return 0;
        rux_free_winfo(d->winfo);
        d->winfo = host;
        d->is_subwindow = 1;
        d->window = host->window;
        if (d->font) rux_set_window_font(host->window, d->font);
        d->redraw = 1;
        mode = RUX_CTRL_REDRAW_OWN;
    }
    const int r = ctrl_window(mode, d->winfo, u);
    if (r == 0 || !d->winfo) return 0;
    const bool began = rux_begin_draw2(d->winfo, u) != nullptr;
    d->window_open = d->winfo->open;
    d->window = d->window_open ? d->winfo->window : RUX_NO_WINDOW;
    d->is_subwindow = d->winfo->subwindow;
    if (began && d->window_open) {
        switch (r) {
            case W_CLEAR:
                d->redraw = 1;
                rux_ctrl_attached_units(W_CLEAR, u);
                exec_plot3d_unit(u);
                break;
            case W_REDRAW:
                d->redraw = 1;
                if (d->is_subwindow) rux_getsize(&d->geometry[2], &d->geometry[3]);
                exec_plot3d_unit(u);
                // draw_view already asks this when it runs; here it also reaches the attached
                // units when a zero control pin made exec_plot3d_unit return early.
                rux_ctrl_attached_units(RUX_CTRL_REDRAW_OWN, u);
                break;
            case INIT:
                d->redraw = 1;
                rux_ctrl_attached_units(RUX_CTRL_REINIT_DRAWING, u);
                exec_plot3d_unit(u);
                if (rux_XFlush) rux_XFlush();
                break;
            default:
                break;
        }
    }
    if (began) rux_end_draw(d->winfo);
    return 0;
}

int save_plot3d_unit(FILE *fp, unitptr u) {
    plot3d_data *d = plot3d_record(u);
    if (!fp || !d) {
        error_msg(2, "save_plot3d_unit", fp ? 2 : 1, nullptr);
        return -1;
    }
    // Input values first, then the window position: load_plot3d_unit reads them back in this
    // order.
    const int r = write_input_values(fp, u);
    if (r < 0) return r;
    const struct winfo *w = d->winfo;
    const int open = w ? w->open : d->window_open;
    rux_write_posinfo(fp, w ? w->x : d->geometry[0], w ? w->y : d->geometry[1],
                      w ? w->width : d->geometry[2], w ? w->height : d->geometry[3], open,
                      d->positions);
    return 0;
}

int load_plot3d_unit(FILE *fp, unitptr u) {
    plot3d_data *d = plot3d_record(u);
    if (!fp || !d) {
        error_msg(2, "load_plot3d_unit", fp ? 2 : 1, nullptr);
        return -1;
    }
    const int r = read_input_values(fp, u);
    if (r < 0) return r;
    struct winfo *w = d->winfo;
    // Starts from the present position, so whatever the reader leaves untouched keeps its value.
    long g[4] = {d->geometry[0], d->geometry[1], d->geometry[2], d->geometry[3]};
    if (w) g[0] = w->x, g[1] = w->y, g[2] = w->width, g[3] = w->height;
    const int was_open = w ? w->open : d->window_open;
    int open = was_open;
    if (posinfo *p = rux_read_posinfo(fp, &g[0], &g[1], &g[2], &g[3], &open)) {
        std::free(d->positions);
        d->positions = p;
    }
    if (w) {
        w->x = static_cast<int32_t>(g[0]);
        w->y = static_cast<int32_t>(g[1]);
        w->width = static_cast<int32_t>(g[2]);
        w->height = static_cast<int32_t>(g[3]);
    }
    d->redraw = 1;
    // Goes through the control path only when the state differs: a unit saved closed but now open
    // gets W_CLOSE.
    if (open != was_open) ctrl_unit(open ? W_OPEN : W_CLOSE, u);
    return 0;
}

int remove_plot3d_unit(unitptr u) {
    plot3d_data *d = plot3d_record(u);
    if (!d) return rux_remove0(u);
    // Must run while the window and the perspective still exist, since both are released below.
    rux_ctrl_attached_units(W_CLEAR, u);
    if (gpT == d->view) gpT = nullptr; /* no drawing projects through a freed record */
    rux_free_winfo(d->winfo);
    d->winfo = nullptr;
    // The queue block remains until rux_remove0, so its pointer is nulled right after this.
    // Controls arriving during rux_remove_windows_of then find no record and return 0.
    free_record(d);
    *static_cast<plot3d_data **>(u->vq->data) = nullptr;
    rux_remove_windows_of(u);
    return rux_remove0(u);
}

int rux_is_plot3d_unit(unitptr u) { return !is_not_unit(u) && u->exec == exec_plot3d_unit; }

// Leaves the current perspective unchanged when the unit has no record.
void rux_set_plot3d_perspective(unitptr u) {
    if (plot3d_data *d = plot3d_record(u)) rux_set_perspective(d->view);
}

} // extern "C"
