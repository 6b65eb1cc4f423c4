/* The iso_contour unit: iso-lines of a float grid at several levels, each in its colour, drawn into a plot window, with its operands run once per segment.
 *
 * The unit's first vqueue block points to its iso_contour_data. No contour
 * outlives an exec: each level's is built, drawn and freed in turn. */
#include <cctype>
#include <climits>
#include <cstdlib>

#include "draw_units_internal.h"
#include "operands_internal.h"
#include "rux_plot.h"

namespace {

// Draws iso-lines of a grid held in the unit's own input pins. The constructor checks its
// arguments, lays out five input fields (grid, levels, colours, range, control) and attaches a
// record and the window information. Each exec reads the pins afresh and, level by level, builds a
// contour list, hands it to draw_iso_contour and frees it. Drawing walks that list and, when there
// are operands, writes each segment to the output fields before running them. Removal releases the
// window information before the unit itself goes.
constexpr const char *kName = "rux_iso_contour";
constexpr int kCtrlWinfoGoes = -49; /* sent before the window information is freed */

// The block stores a pointer to the record, not the record, hence the double indirection. Callers
// must handle the null that a non-unit or a unit without its block gives.
iso_contour_data *record_of(unitptr u) {
    if (is_not_unit(u) || u->vq == nullptr || u->vq->data == nullptr) return nullptr;
    return *static_cast<iso_contour_data **>(u->vq->data);
}

float &value_at(field *f, int pin, int element = 0) {
    return static_cast<float *>(get_adr(f->p[pin]))[element];
}

/* Element k of a level or colour field: pin k, or element k of its one packed pin. */
float &level_value(const iso_contour_data *r, field *f, int k) {
    // A negative count means packed storage: levels -3 is one pin with three elements, levels 3 is
    // three pins with one each.
    return r->levels < 0 ? value_at(f, 0, k) : value_at(f, k);
}

/* The first number of option "c", truncated, else 1. */
int default_colour(const char *options) {
    // The search goes on after a match, so when "c" occurs more than once the last one that
    // carries a number wins.
    int colour = 1, count = 0;
    float a = 0, b = 0, c = 0, d = 0;
    for (const char *p = options; p && (p = rux_options(p, "c", &count, &a, &b, &c, &d)); ++p)
        if (*p == 'c' && count >= 1) colour = static_cast<int>(a);
    return colour;
}

bool blank(const char *text) {
    if (text == nullptr) return true;
    // The cast matters: isspace is undefined for negative char values other than EOF.
    for (; *text; ++text)
        if (!std::isspace(static_cast<unsigned char>(*text))) return false;
    return true;
}

void write_pair(unitptr u, int index, const float *v) {
    // A unit built without operands has no output fields, so the write is skipped there.
    if (index >= u->nout || u->out[index]->np < 2) return;
    *static_cast<float *>(get_adr(u->out[index]->p[0])) = v[0];
    *static_cast<float *>(get_adr(u->out[index]->p[1])) = v[1];
}

} // namespace

extern "C" {

unitptr iso_contour(int operands, int nx, int ny, int levels, float xmin, float xmax, float ymin,
                    float ymax, char *window, char *options, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "iso_contour", 11, nullptr);
        return nullptr;
    }
    if (blank(window)) {
        rux_error("iso_contour: missing window specification!\n(unable to create unit)");
        return nullptr;
    }
    // These tests protect later arithmetic: nx * ny must fit an int, and INT_MIN has no positive
    // counterpart for std::abs. For 50000 by 50000, INT_MAX / ny is 42949, so nx is refused
    // without computing the product.
    if (nx < 0 || ny < 0 || (ny > 0 && nx > INT_MAX / ny) || levels == INT_MIN ||
        operands == INT_MIN) {
        error_msg(2, "iso_contour", nx < 0 || ny < 0 ? 2 : 4, nullptr);
        return nullptr;
    }
    // The negative count asks for one packed pin: a 4 by 3 grid gives -12. The first number in
    // each array below is the count of fields that follow.
    const int grid_pins = nx * ny > 0 ? -nx * ny : 0;
    int inputs[6] = {5, grid_pins, levels, levels, 4, 1};
    int no_outputs[1] = {0}, segment_outputs[4] = {3, 2, 2, 2};
    unitptr u = primitive_unit1(inputs, operands != 0 ? segment_outputs : no_outputs, host);
    auto *r = static_cast<iso_contour_data *>(std::calloc(1, sizeof(iso_contour_data)));
    // One exit handles each partial failure; r is freed here because the unit does not hold it
    // until v_put succeeds.
    if (u == nullptr || r == nullptr || v_put(u, sizeof r, &r) == nullptr) {
        std::free(r);
        if (u != nullptr) remove_unit(u);
        error_msg(30, "iso_contour", 0, nullptr);
        return nullptr;
    }
    u->vq->own = -1; /* the block holds the record's address: both go together */
    u->vcur = u->vq;
    r->nx = nx;
    r->ny = ny;
    r->levels = levels;
    r->operands = operands;
    r->control = 1.0f;
    r->winfo = rux_make_winfo(window, u);
    rux_init_winfo("%a", "a", r->winfo);
    const int colour = default_colour(options);
    // Only the colours get a default here; the level values in field 1 are not set.
    for (int k = 0; k < std::abs(levels); ++k)
        level_value(r, u->inp[2], k) = static_cast<float>(colour);
    const float range[4] = {xmin, xmax, ymin, ymax};
    for (int i = 0; i < 4; ++i) value_at(u->inp[3], i) = range[i];
    value_at(u->inp[4], 0) = 1.0f;
    u->exec = exec_rux_iso_contour;
    u->remove = remove_rux_iso_contour;
    u->adapt = adapt_rux_iso_contour;
    u->ctrl = ctrl_rux_iso_contour;
    u->load = load_rux_iso_contour;
    u->save = save_rux_iso_contour;
    u->nops = std::abs(operands);
    label(u, kName);
    return u;
}

int exec_rux_iso_contour(unitptr u) {
    iso_contour_data *r = record_of(u);
    if (r == nullptr) {
        error_msg(2, "exec_rux_iso_contour", 1, nullptr);
        return -1;
    }
    field *range = u->inp[3];
    const float xmin = value_at(range, 0), xmax = value_at(range, 1);
    const float ymin = value_at(range, 2), ymax = value_at(range, 3);
    // nx points span nx - 1 intervals: 0 to 1 over 5 points gives 0.25. A single column or row
    // gets spacing 0 instead of a division by zero.
    r->dx = r->nx > 1 ? (xmax - xmin) / static_cast<float>(r->nx - 1) : 0.0f;
    r->dy = r->ny > 1 ? (ymax - ymin) / static_cast<float>(r->ny - 1) : 0.0f;
    float *grid = r->nx * r->ny > 0 ? static_cast<float *>(get_adr(u->inp[0]->p[0])) : nullptr;
    for (int k = 0; k < std::abs(r->levels); ++k) {
        const float level = level_value(r, u->inp[1], k);
        // Level, control and colour are read inside the loop, so a pin changed while operands run
        // takes effect from then on.
        r->control = value_at(u->inp[4], 0);
        r->contour = make_iso_contour(r->nx, r->ny, xmin, ymin, r->dx, r->dy, grid, level);
        if (r->contour == nullptr) {
            rux_error("out of memory");
            rux::plot::keep_operands_for_the_unit(u);
            return 0;
        }
        // Clears the outputs, so that no segment of the previous level or exec remains if this
        // level has none.
        if (u->nops != 0) iterate_zero_2d(u);
        const int colour = rux_to_gl_color(static_cast<int>(level_value(r, u->inp[2], k)));
        draw_iso_contour(r, colour, u);
        std::free(r->contour);
        // Without the reset, remove_rux_iso_contour would free the same list again.
        r->contour = nullptr;
    }
    rux::plot::keep_operands_for_the_unit(u);
    return 0;
}

// The list is a run of polylines, each a vertex count followed by that many x, y pairs, ended by a
// count of 0. So 3 and six numbers give two segments. With operands negative the window is neither
// begun nor ended here and drawing is unconditional, so the caller must have it ready.
void draw_iso_contour(iso_contour_data *r, int colour, unitptr u) {
    if (r == nullptr || r->contour == nullptr) return;
    const bool begun = r->operands >= 0;
    bool open = false;
    int saved = 0;
    if (begun) {
        if (rux_begin_draw(r->winfo) == nullptr) {
            rux_warning("%S: unable to find plot-window!", "iso_contour");
            return;
        }
        open = rux_window_is_open() != 0;
        if (open) {
            saved = rux_get_color();
            rux_color(colour);
        }
    }
    // With the window closed the walk still goes on, because the operands must see the segments
    // even when nothing is drawn.
    const bool draw = open || !begun;
    for (const float *at = r->contour; *at != 0.0f;) {
        const int n = static_cast<int>(*at++);
        float start[2] = {at[0], at[1]}, px = 0, py = 0;
        rux_dat_to_pix2f(start[0], start[1], &px, &py);
        rux_move2(px, py);
        at += 2;
        for (int v = 1; v < n; ++v, at += 2) {
            float end[2] = {at[0], at[1]};
            rux_dat_to_pix2f(end[0], end[1], &px, &py);
            if (draw) rux_draw2(px, py);
            if (r->operands != 0) {
                // The segment turned by a right angle, not normalised: from (0, 0) to (2, 1) it is
                // (1, -2), as long as the segment itself.
                float normal[2] = {end[1] - start[1], start[0] - end[0]};
                iterate_for_current_line(start, end, normal, u);
                // Operands may move the pen, so it is put back at the end of this segment, where
                // the next one starts.
                rux_move2(px, py);
            }
            start[0] = end[0];
            start[1] = end[1];
        }
    }
    if (begun) {
        if (open) rux_color(saved);
        rux_end_draw(r->winfo);
    }
}

void iterate_zero_2d(unitptr u) {
    const float zero[2] = {0, 0};
    for (int i = 0; i < 3; ++i) write_pair(u, i, zero);
}

// The outputs are written first, since the operands run last and read this segment from them.
void iterate_for_current_line(float *start, float *end, float *normal, unitptr u) {
    write_pair(u, 0, start);
    write_pair(u, 1, end);
    write_pair(u, 2, normal);
    rux::plot::run_operands(u);
}

int remove_rux_iso_contour(unitptr u) {
    if (iso_contour_data *r = record_of(u)) {
        std::free(r->contour);
        r->contour = nullptr;
        if (r->winfo != nullptr) {
            // Must precede the free, while the window information is still valid for whoever
            // receives the message.
            ctrl_unit(kCtrlWinfoGoes, u);
            rux_free_winfo(r->winfo);
            r->winfo = nullptr;
        }
    }
    return DELETE_DEFAULT(u);
}

int adapt_rux_iso_contour(unitptr) { return 0; }

int ctrl_rux_iso_contour(int mode, unitptr u) {
    if (mode != RUX_CTRL_REDRAW_OWN || record_of(u) == nullptr || !rux_window_is_open()) return 0;
    // The skip flag is lifted for this one exec. The whole flag word is put back afterwards, so
    // other flag changes made on the unit during the redraw are undone as well.
    const unsigned flags = u->flags;
    u->flags &= ~UNIT_SKIP_EXEC;
    exec_rux_iso_contour(u);
    u->flags = flags;
    return 0;
}

int load_rux_iso_contour(FILE *fp, unitptr u) { return rux::plot::read_input_values(fp, u); }

int save_rux_iso_contour(FILE *fp, unitptr u) { return rux::plot::write_input_values(fp, u); }

} // extern "C"
