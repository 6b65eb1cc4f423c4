/* The draw_str unit: one text a step at a data point (2D, or 3D through the perspective), anchored at a hot spot, kept for redraws and erased by exclusive-or.
 *
 * The unit's first vqueue block points to its record; the record owns the
 * texts written so far, newest first. */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>

#include "draw_units_internal.h"
#include "rux_plot.h"

namespace {

/* Anchors of the hot-spot numbers 0 .. 8: west, south-west, south,
 * south-east, east, north-east, north, north-west, centre. */
constexpr const char *gpcHotSpot = "wlsreRnLc";

// One written text, in data coordinates rather than pixels, so a redraw places it by the window's
// current scaling. exec_text fills it from the pins, with the colour already converted and the hot
// spot turned into its letter; write_text draws it then and again for an erasure or a redraw.
struct Text {
    float x, y, z;
    int colour;
    char letter;
    std::string text;
};

struct StrRecord {
    struct winfo *winfo = nullptr;
    // Upper bound on the kept texts; it matters with "B", as the other modes empty the list before
    // each new text.
    int limit = INT_MAX;
    int is3d = 0;
    int mode = 0;         /* 0 the last text, 1 all ("B"), 2 inverting ("I") */
    int first_colour = 0; /* written first in inverting mode; 0 none */
    std::deque<Text> texts;
};

// Both exec functions are accepted, so the 2D and 3D units share one record type and all the code
// below.
bool is_str_unit(unitptr u) {
    return !is_not_unit(u) && (u->exec == exec_draw_str || u->exec == exec_draw_str3d) && u->vq &&
           u->vq->data;
}

StrRecord *record_of(unitptr u) {
    return is_str_unit(u) ? *static_cast<StrRecord **>(u->vq->data) : nullptr;
}

float pin_value(unitptr u, int f, int i) { return *static_cast<float *>(get_adr(u->inp[f]->p[i])); }

/* Writes one text at its data point in a colour. */
void write_text(const StrRecord *r, const Text &t, int colour) {
    // A text with a NaN or infinite coordinate is skipped, though it stays in the list. z counts
    // in 3D alone.
    if (!std::isfinite(t.x) || !std::isfinite(t.y) || (r->is3d && !std::isfinite(t.z))) return;
    float px = 0, py = 0;
    if (r->is3d)
        rux_dat_to_pix3f(t.x, t.y, t.z, &px, &py);
    else
        rux_dat_to_pix2f(t.x, t.y, &px, &py);
    rux_color(colour);
    rux_add_label(px, py, t.letter, t.text.c_str(), -1, nullptr);
}

// Clamping keeps the index within the nine letters: 2.9 gives 's', 12 gives 'c' and -1 gives 'w'.
// NaN is replaced by 0 first, because clamp would pass it through and its conversion to int is
// undefined.
char hot_spot_letter(float v) {
    const float k = std::isnan(v) ? 0 : std::clamp(v, 0.0f, 8.0f);
    return gpcHotSpot[static_cast<int>(k)];
}

int exec_text(unitptr u) {
    StrRecord *r = record_of(u);
    if (!r) return -1;
    // A zero on the control pin leaves the window and the kept texts as they were.
    if (pin_value(u, 2, 0) == 0) return 0;
    rux_get_graphics();
    u->ctrl = r->is3d ? ctrl_draw_str3d : ctrl_draw_str;
    if (!rux_begin_draw2(r->winfo, u)) {
        rux_release_graphics();
        return 0;
    }
    const bool open = rux_window_is_open() != 0;
    // Writing the same text again under exclusive-or removes it, so the colours must be exactly
    // those used to draw it. The order of the two colours does not matter for that.
    if (r->mode == 2 && open) {
        rux_inverse(1);
        if (!r->texts.empty()) {
            const Text &last = r->texts.front();
            write_text(r, last, last.colour);
            if (r->first_colour) write_text(r, last, r->first_colour);
        }
    }
    // Has to follow the erasure, which still needs the previous text. Modes 0 and 2 therefore hold
    // one text at most.
    if (r->mode != 1) r->texts.clear();
    const char *text = static_cast<const char *>(get_adr(u->inp[1]->p[1]));
    Text t{pin_value(u, 0, 0),
           pin_value(u, 0, 1),
           r->is3d ? pin_value(u, 0, 2) : 0,
           rux_to_gl_color(static_cast<int>(pin_value(u, 1, 0))),
           hot_spot_letter(pin_value(u, 1, 2)),
           text ? text : ""};
    if (open) {
        if (r->first_colour) {
            write_text(r, t, r->first_colour);
            // The changed colour is stored in t as well, so the next erasure uses 11 and matches
            // what was drawn.
            if (r->first_colour == 10 && t.colour == 1) t.colour = 11;
        }
        write_text(r, t, t.colour);
    }
    // The text is kept even when the window is not open, so that a later redraw can write it. New
    // texts enter at the front and the oldest leave at the back: with "B3" the fourth text pushes
    // out the first.
    r->texts.push_front(std::move(t));
    while (static_cast<int>(r->texts.size()) > r->limit) r->texts.pop_back();
    // Tests the same saved open value as the switch to inverting above, so the two calls stay
    // paired.
    if (r->mode == 2 && open) rux_inverse(0);
    rux_end_draw(r->winfo);
    rux_release_graphics();
    return 0;
}

// Redraws from the kept texts, not from the pins, so changed inputs do not show until the next
// execution. The other modes handled here forget the texts. A clear with nothing kept returns
// before touching the graphics.
int ctrl_text(int mode, unitptr u) {
    StrRecord *r = record_of(u);
    if (!r || (mode == W_CLEAR && r->texts.empty())) return 0;
    rux_get_graphics();
    int (*own)(int, unitptr) = u->ctrl;
    // The unit's own handler is set aside while the window is prepared, so that control arriving
    // meanwhile does not come back here, and is restored below.
    u->ctrl = CTRL_DEFAULT;
    if (rux_begin_draw2(r->winfo, u)) {
        if (mode == RUX_CTRL_REDRAW_OWN && rux_window_is_open()) {
            for (const Text &t : r->texts) write_text(r, t, t.colour);
        } else if (mode == W_CLEAR || mode == RUX_CTRL_REINIT_DRAWING || mode == RESET ||
                   mode == INIT) {
            // Must be found before the list is emptied. RESET and INIT drop the texts without
            // finishing a clear in the window.
            const bool had = !r->texts.empty() && mode != RESET && mode != INIT;
            r->texts.clear();
            if (had) rux_finish_clear(r->winfo);
        }
        rux_end_draw(r->winfo);
    }
    u->ctrl = own;
    rux_release_graphics();
    return 0;
}

/* The option field at its letter p as written, from its '%' on. */
std::string field_text(const char *options, const char *p) {
    // Walks back to the '%', or to the start of the string if there is none. The result runs on to
    // the end of the options, so a warning also shows any fields that follow.
    const char *from = p;
    while (from > options && *from != '%') --from;
    return from;
}

// The caller owns the returned record. Options apply from left to right, so with both "B" and "I"
// the later one decides mode and limit.
StrRecord *read_options(const char *options) {
    auto *r = new StrRecord;
    int count = 0;
    float a = 0, b = 0, c = 0, d = 0;
    for (const char *p = options; p && (p = rux_options(p, "BDI", &count, &a, &b, &c, &d)); ++p) {
        switch (*p) {
            case 'B':
                r->mode = 1;
                // "B5.8" keeps 5 texts; no number, or one below 1, gives 30000. fmin holds large
                // values within the range of int before the conversion.
                r->limit = count >= 1 && a >= 1 ? static_cast<int>(std::fmin(a, INT_MAX)) : 30000;
                break;
            case 'D':
                // Exactly one number equal to 3 is accepted; anything else warns and leaves is3d
                // unchanged.
                if (count == 1 && a == 3)
                    r->is3d = 1;
                else
                    rux_warning("%S:\nillegal option: >>>%s\n", "draw_str",
                                field_text(options, p).c_str());
                break;
            case 'I':
                r->mode = 2;
                r->limit = INT_MAX;
                // A bare "I" gives 0, no first colour; "I0" gives 10, and "I4" gives 4.
                r->first_colour = count == 0 ? 0 : a == 0 ? 10 : static_cast<int>(a);
                break;
            default:
                break;
        }
    }
    return r;
}

} // namespace

namespace rux::plot {

struct winfo *draw_str_winfo(unitptr u) {
    const StrRecord *r = record_of(u);
    return r ? r->winfo : nullptr;
}

} // namespace rux::plot

extern "C" {

unitptr draw_str(const char *window, const char *options, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "draw_str", 1, nullptr);
        return nullptr;
    }
    // Options are read before the unit exists because is3d decides whether the first input has two
    // or three pins.
    StrRecord *r = read_options(options);
    const char *in[3] = {r->is3d ? "s3" : "s2", "st40s", "s1"};
    unitptr u = primitive_unit3(3, in, 0, nullptr, host);
    // Until remove_draw_str is installed below, the record belongs to this function and is deleted
    // here on failure.
    if (!u || !v_put(u, sizeof r, &r)) {
        delete r;
        if (u) remove_unit(u);
        error_msg(30, "draw_str", 0, nullptr);
        return nullptr;
    }
    u->vcur = u->vq;
    rux_init_ctlpin(u, 2, 0);
    // From here on record_of recognises the unit. The 2D and 3D functions run the same code; the
    // record's is3d makes the difference.
    u->exec = r->is3d ? exec_draw_str3d : exec_draw_str;
    u->remove = remove_draw_str;
    u->flags |= UNIT_THREAD_SAFE;
    r->winfo = rux_make_winfo(window, u);
    rux_init_winfo(options, "soFGaC", r->winfo);
    /* the new record is the active one: its colour and hot spot */
    *static_cast<float *>(get_adr(u->inp[1]->p[0])) = static_cast<float>(rux_get_color());
    *static_cast<float *>(get_adr(u->inp[1]->p[2])) = static_cast<float>(rux_get_hotspot());
    // The part before the first '%' becomes the initial text: "Hello%B" puts "Hello" on the text
    // pin, and options without '%' are used whole. With null options the pin is left alone.
    if (options) {
        const char *percent = std::strchr(options, '%');
        const std::string first(options, percent ? percent - options : std::strlen(options));
        RuxInpStrCpy(u, 1, 1, first.c_str());
    }
    label(u, "draw_str");
    return u;
}

int exec_draw_str(unitptr u) { return exec_text(u); }
int exec_draw_str3d(unitptr u) { return exec_text(u); }
int ctrl_draw_str(int mode, unitptr u) { return ctrl_text(mode, u); }
int ctrl_draw_str3d(int mode, unitptr u) { return ctrl_text(mode, u); }

int remove_draw_str(unitptr u) {
    // The window data goes before the record that points to it, and the cleared slot keeps later
    // record_of calls from returning the deleted record.
    if (StrRecord *r = record_of(u)) {
        rux_free_winfo(r->winfo);
        delete r;
        *static_cast<StrRecord **>(u->vq->data) = nullptr;
    }
    return rux_remove0(u);
}

} // extern "C"
