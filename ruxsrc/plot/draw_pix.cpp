/* The draw_pix and draw_pix8 units: a float or byte image shown in a colour-map window at a data point, with an offset, an integer zoom and clipping at the window's edges. */
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "draw_units_internal.h"
#include "rux_plot.h"

namespace {

// Draws a float or byte image from the unit's input pins into a colour-map window, keeping just
// its size, offsets and window in a record and no copy of the pixels. Creation parses the options
// and stores the record's pointer in the vqueue, where the other functions find it once exec
// identifies the unit. Each execution turns the data point into a pixel position, clips both axes
// and writes the rectangle; a redraw goes through the same execution again. Every path that takes
// the graphics releases them before it returns.
constexpr const char *kOptionLetters = "msoFGcC";

/* The record of a draw_pix unit; its pointer is the unit's first vqueue block. */
struct PixRecord {
    // Stored as absolute values; draw_pix has checked that both are nonzero and that their product
    // fits an int.
    int dx = 0, dy = 0;
    int direct = 0;                   /* values are colour indices ("%C") */
    float offset_x = 0, offset_y = 0; /* in image pixels */
    struct winfo *winfo = nullptr;
};

// The exec pointer identifies the unit, so record_of finds nothing until draw_pix has set it.
bool is_pix_unit(unitptr u) {
    return !is_not_unit(u) && (u->exec == exec_draw_pix || u->exec == exec_draw_pix8) && u->vq &&
           u->vq->data;
}

PixRecord *record_of(unitptr u) {
    return is_pix_unit(u) ? *static_cast<PixRecord **>(u->vq->data) : nullptr;
}

float pin_value(unitptr u, int f, int i) { return *static_cast<float *>(get_adr(u->inp[f]->p[i])); }

// The sign is ignored and the fraction cut: -3 gives 3, 2.7 gives 2 and 0.5 gives 0, which means
// nothing is drawn. NaN fails the first comparison and also gives 0; an infinite value gives
// INT_MAX.
int zoom_of(unitptr u) {
    const double z = std::fabs(static_cast<double>(pin_value(u, 2, 0)));
    return z < INT_MAX ? static_cast<int>(z) : std::isnan(z) ? 0 : INT_MAX;
}

/* One axis clipped to the window: the first pixel, the first image
 * column or row shown and how many are shown (0: none). A start left of
 * the window drops whole image columns, so that the image keeps its
 * place; the X server cuts the part of a column that stays outside. */
struct Span {
    int at, first, count;
};
Span clip(long long p, int n, int zoom, int size) {
    // With p = -25, zoom 10 and n = 8, two whole columns are dropped: at is -25 + 20 = -5, first
    // is 2 and count is 6. Column 2 still lies where it would without clipping.
    if (p < 0) {
        const long long first = -p / zoom;
        const long long shown = n - first;
        return {static_cast<int>(p + first * zoom), static_cast<int>(first),
                static_cast<int>(shown > 0 ? shown : 0)};
    }
    // Just the columns that fit whole are counted: p = 70, n = 8, zoom 10 and size 100 leave room
    // for 30 pixels, so 3 columns. A start beyond the window makes room negative, which ends as
    // count 0.
    const long long room = size - p;
    const long long shown = std::min<long long>(static_cast<long long>(zoom) * n, room) / zoom;
    return {static_cast<int>(std::min<long long>(p, size - 1)), 0,
            static_cast<int>(shown > 0 ? shown : 0)};
}

// Needs dx and dy in the record already, because a missing number means half the image size. For a
// 64 by 32 image a bare "o" gives 32 and 16, one number replaces the x offset alone, and two
// replace both. A later "o" overrides an earlier one.
void read_offsets(const char *options, PixRecord *r) {
    int count = 0;
    float a = 0, b = 0, c = 0, d = 0;
    for (const char *p = options; p && (p = rux_options(p, kOptionLetters, &count, &a, &b, &c, &d));
         ++p) {
        if (*p != 'o') continue;
        if (count == 0) {
            r->offset_x = r->dx / 2.0f;
            r->offset_y = r->dy / 2.0f;
        } else if (count == 1) {
            r->offset_x = a;
            r->offset_y = r->dy / 2.0f;
        } else {
            r->offset_x = a;
            r->offset_y = b;
        }
    }
}

} // namespace

extern "C" {

unitptr draw_pix(const char *window, int dx, int dy, const char *options, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "draw_pix", 1, nullptr);
        return nullptr;
    }
    // Multiplied as long long so that large sizes cannot wrap. Since n must lie in 1 .. INT_MAX,
    // INT_MIN is refused here too and std::abs below stays defined.
    const long long n =
        std::llabs(static_cast<long long>(dx)) * std::llabs(static_cast<long long>(dy));
    if (n < 1 || n > INT_MAX) {
        error_msg(2, "draw_pix", dx == 0 || n > INT_MAX ? 2 : 3, nullptr);
        return nullptr;
    }
    auto *r = new PixRecord;
    r->dx = std::abs(dx);
    r->dy = std::abs(dy);
    r->direct = options && std::strstr(options, "%C") ? 1 : 0;
    read_offsets(options, r);
    // RUX_VAR chooses the pin type of the image: 64 by 32 gives "f2048" normally and "c2048" when
    // draw_pix8 is the caller.
    const std::string image = (RUX_VAR == RUX_BYTE ? "c" : "f") + std::to_string(n);
    const char *in[3] = {"s2", image.c_str(), "s1"};
    unitptr u = primitive_unit3(3, in, 0, nullptr, host);
    // The vqueue block receives the pointer, not the record itself. On failure the record is
    // deleted by hand, because remove_draw_pix is not installed yet.
    if (!u || !v_put(u, sizeof r, &r)) {
        delete r;
        if (u) remove_unit(u);
        error_msg(30, "draw_pix", 0, nullptr);
        return nullptr;
    }
    u->vcur = u->vq;
    rux_init_ctlpin(u, 2, 0);
    u->exec = exec_draw_pix;
    u->remove = remove_draw_pix;
    u->flags |= UNIT_THREAD_SAFE;
    r->winfo = rux_make_winfo(window, u);
    rux_init_winfo(options, "msoFGaC", r->winfo);
    label(u, "draw_pix");
    return u;
}

// RUX_VAR is a shared setting that draw_pix reads while building the pins, so it is set around the
// call and put to RUX_FLOAT afterwards, even when creation failed. The changed exec is what later
// tells that the pixels are bytes.
unitptr draw_pix8(const char *window, int dx, int dy, const char *options, unitptr host) {
    RUX_VAR = RUX_BYTE;
    unitptr u = draw_pix(window, dx, dy, options, host);
    RUX_VAR = RUX_FLOAT;
    if (u) u->exec = exec_draw_pix8;
    return u;
}

int exec_draw_pix(unitptr u) {
    PixRecord *r = record_of(u);
    if (!r) return -1;
    const int zoom = zoom_of(u);
    // Leaves before the control function is installed and the graphics are taken, so a zero zoom
    // has no effect at all.
    if (zoom == 0) return 0;
    u->ctrl = ctrl_draw_pix;
    rux_get_graphics();
    if (!rux_begin_cmap_draw(r->winfo)) {
        rux_release_graphics();
        return 0;
    }
    if (rux_window_is_open()) {
        int width = 0, height = 0, px = 0, py = 0;
        rux_getsize_fast(&width, &height);
        rux_dat_to_pix2i(pin_value(u, 0, 0), pin_value(u, 0, 1), &px, &py);
        // The offset is scaled by the zoom and doubled before truncation, then halved as an
        // integer: zoom 3 and offset 2.5 give 15 / 2 = 7, so the image starts 7 pixels before the
        // data point.
        const long long x = px - static_cast<long long>(std::trunc(2.0 * zoom * r->offset_x)) / 2;
        const long long y = py - static_cast<long long>(std::trunc(2.0 * zoom * r->offset_y)) / 2;
        const Span cols = clip(x, r->dx, zoom, width), rows = clip(y, r->dy, zoom, height);
        const bool bytes = u->exec == exec_draw_pix8;
        // Direct colour indices are signalled by a negative zoom, and the argument after it is 0
        // for bytes and 2 for floats. The full dx and dy go along with the clipped range, as the
        // pin holds the whole image.
        if (cols.count > 0 && rows.count > 0)
            rux_Xrectwrite(cols.at, rows.at, cols.count, rows.count, cols.first, rows.first, r->dx,
                           r->dy, r->direct ? -zoom : zoom, bytes ? 0 : 2,
                           get_adr(u->inp[1]->p[0]));
    }
    rux_end_draw(r->winfo);
    rux_release_graphics();
    return 0;
}

int exec_draw_pix8(unitptr u) { return exec_draw_pix(u); }

int ctrl_draw_pix(int mode, unitptr u) {
    PixRecord *r = record_of(u);
    if (!r || zoom_of(u) == 0) return 0;
    rux_get_graphics();
    int (*own)(int, unitptr) = u->ctrl;
    // The default handler stands in while the window is prepared, so that control reaching the
    // unit meanwhile does not enter this function again. exec installs ctrl_draw_pix itself; the
    // saved pointer is put back at the end in either case.
    u->ctrl = CTRL_DEFAULT;
    if (rux_begin_cmap_draw(r->winfo)) {
        // A redraw reads the pins as they are now, so it shows the present image, position and
        // zoom, not those of the last execution.
        if (mode == RUX_CTRL_REDRAW_OWN) u->exec(u);
        rux_end_draw(r->winfo);
    }
    u->ctrl = own;
    rux_release_graphics();
    return 0;
}

int adapt_draw_pix(unitptr) { return 0; }

int load_draw_pix(FILE *fp, unitptr u) { return rux::plot::read_input_values(fp, u); }
int save_draw_pix(FILE *fp, unitptr u) { return rux::plot::write_input_values(fp, u); }

int remove_draw_pix(unitptr u) {
    // The window data is freed first, since its pointer is in the record. Clearing the slot
    // afterwards makes record_of return null, and the general removal runs even without a record.
    if (PixRecord *r = record_of(u)) {
        rux_free_winfo(r->winfo);
        delete r;
        *static_cast<PixRecord **>(u->vq->data) = nullptr;
    }
    return rux_remove0(u);
}

} // extern "C"
