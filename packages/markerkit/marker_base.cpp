/* The marker base: option strings of shapes, the base record and its methods, discs, pixel distances and the grabbable check of a window. */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "markerkit_internal.h"

namespace markerkit {

namespace {

/* Characters of an option's numbers, copied as they are. */
constexpr const char *kNumberChars = "0123456789:().Ee+-*/^ \n";

} // namespace

// Copies the option string, swapping letters by their index in allowed and dropping options with
// other letters. With allowed "CM" and replacements "S", "%C3%X1%M2" becomes "%S3%M2": C is
// replaced, X goes with its number, and M stays because replacements is too short to reach it.
std::string transform_options(const char *allowed, const char *replacements, const char *user,
                              const char *prefix, const char *suffix) {
    std::string out = prefix ? prefix : "";
    const size_t n_replacements = replacements ? std::strlen(replacements) : 0;
    // Until the first '%' the cut point is the end of the prefix, so a bad character in leading
    // text can't remove any of the prefix.
    size_t option_start = out.size();
    bool dropping = false;
    for (const char *p = user; p && *p; ++p) {
        const char c = *p;
        if (c == '%') {
            option_start = out.size();
            out += c;
            dropping = false;
            continue;
        }
        if (dropping) continue;
        const char *in_allowed = allowed && c ? std::strchr(allowed, c) : nullptr;
        // Number characters are tested before allowed, so one that also stands there, such as 'E',
        // is copied and not replaced.
        if (std::strchr(kNumberChars, c)) {
            out += c;
        } else if (in_allowed) {
            const size_t i = static_cast<size_t>(in_allowed - allowed);
            out += i < n_replacements ? replacements[i] : c;
        } else {
            // Cutting back to option_start also removes the '%' and the letters already copied;
            // dropping then skips the rest up to the next '%'.
            out.resize(option_start);
            dropping = true;
        }
    }
    if (suffix) out += suffix;
    return out;
}

void read_base_options(MarkerBase *b, const char *options) {
    each_option(options, "GL", [b](char letter, int n, const float *u) {
        if (letter == 'G') {
            // A bare G switches the markers on; with a number, 0 switches them off.
            b->enabled = n == 0 ? 1 : u[0] != 0;
        } else if (n == 1) {
            b->linewidth1 = std::fabs(u[0]);
            // A single width clears the second, and redraw_marker_set then draws the handles with
            // linewidth1 too.
            b->linewidth2 = 0;
        } else if (n == 2) {
            b->linewidth1 = std::fabs(u[0]);
            b->linewidth2 = std::fabs(u[1]);
        }
    });
    each_option(options, "CM", [b](char letter, int n, const float *u) {
        // Numbers left out keep the old settings: M with 4 and -6 sets colour 4 and symbol 6 but
        // leaves the size. C uses just its first number.
        if (n >= 1) b->color = static_cast<int>(u[0]);
        if (letter == 'M' && n >= 2) b->symbol = static_cast<int>(std::fabs(u[1]));
        if (letter == 'M' && n >= 3) b->size = static_cast<int>(std::fabs(u[2]));
    });
}

// Sets only the fields whose default isn't zero, so the record must come zeroed, as from calloc.
// The options are read last because they override these defaults.
void init_base(MarkerBase *b, const char *options) {
    b->owner = rux_my_prog_unit();
    b->index = -1;
    b->mode = kCreate;
    b->enabled = 1;
    b->color = 2;
    b->size = 11;
    b->symbol = 8;
    b->linewidth1 = 1;
    read_base_options(b, options);
}

// Releases what the record owns but not the record, which may be embedded in a larger one such as
// MarkerSet. Clearing the pointers makes a second call harmless.
void free_base_parts(MarkerBase *b) {
    std::free(b->pos);
    for (char *&list : b->lists) {
        std::free(list);
        list = nullptr;
    }
    b->pos = nullptr;
}

float pixel_distance(int px, int py, float x, float y) {
    int qx = 0, qy = 0;
    rux_dat_to_pix2i(x, y, &qx, &qy);
    return static_cast<float>(std::hypot(static_cast<double>(qx - px), qy - py));
}

void disc_redraw(void *object) {
    auto *d = static_cast<Disc *>(object);
    ruxSize(15);
    ruxSymbol(3);
    ruxColor(3);
    ruxMark2(d->x, d->y);
    // The pixel position is stored for disc_mouse, which measures the mouse against the place last
    // drawn.
    rux_dat_to_pix2i(d->x, d->y, &d->px, &d->py);
}

int disc_mouse(int x, int y, int *buttons, void *object) {
    auto *d = static_cast<Disc *>(object);
    if (!buttons[0] && !buttons[1] && !buttons[2]) return 0;
    // The radius itself is already outside: an offset of 6 and 8 pixels is a distance of 10 and
    // misses a disc with pick_radius 10.
    if (std::hypot(static_cast<double>(x - d->px), y - d->py) >= d->pick_radius) return 0;
    // Moving the pixel position along with the mouse lets the next event of the same drag hit the
    // disc even before it is redrawn.
    d->px = x;
    d->py = y;
    rux_pix_to_dat2f(x, y, &d->x, &d->y);
    return 1;
}

} // namespace markerkit

using namespace markerkit;

namespace {

MarkerBase *base_of(void *object) { return static_cast<MarkerBase *>(object); }

/* An empty value for a member read without an object. */
int gNoValue = 0;

} // namespace

extern "C" {

/* ---- free functions ---- */

MK_EXPORT void po_check_grabbables_for(int *dims, void **args) {
    const char *title = text_arg(dims, args, 0);
    if (!title) return;
    const int id = rux_find_window_from_str(title, rux_prog_host());
    if (id == -999) return;
    rux_allow_callback_for_window(id);
    rux_redraw_cb_for(title);
}

// The first point is rounded to a whole pixel here and the second in pixel_distance, so two points
// within one pixel are at distance 0.
MK_EXPORT float ruxPixelDist(float x1, float y1, float x2, float y2) {
    int px = 0, py = 0;
    rux_dat_to_pix2i(x1, y1, &px, &py);
    return pixel_distance(px, py, x2, y2);
}

MK_EXPORT float ruxPixelDist2(int px, int py, float x, float y) {
    return pixel_distance(px, py, x, y);
}

/* ---- disc ---- */

MK_EXPORT void *ms_disc(int *dims, void **args) {
    const char *window = text_arg(dims, args, 0);
    auto *d = static_cast<Disc *>(std::calloc(1, sizeof(Disc)));
    if (!d) return nullptr;
    d->pick_radius = 10;
    d->x = 3;
    d->y = 1;
    // The disc is registered under its own address, the key by which ms_FREE_disc removes it.
    // Without a window it gets no callbacks.
    if (window) rux_add_cb(window, disc_redraw, disc_mouse, d);
    return d;
}

MK_EXPORT void ms_FREE_disc(void *object) {
    if (!object) return;
    // The callbacks must go before the memory does, or a later redraw or mouse event would reach a
    // freed disc.
    rux_rm_cb(object);
    std::free(object);
}

/* ---- marker_base ---- */

MK_EXPORT void *mb_marker_base(int *dims, void **args) {
    auto *b = static_cast<MarkerBase *>(std::calloc(1, sizeof(MarkerBase)));
    if (!b) return nullptr;
    init_base(b, text_arg(dims, args, 1));
    return b;
}

MK_EXPORT void mb_FREE_marker_base(void *object) {
    if (!object) return;
    // The parts go first, since their pointers are stored in the record freed next.
    free_base_parts(base_of(object));
    std::free(object);
}

MK_EXPORT void mb_graphics(int *, void **args, void *self) {
    base_of(self)->enabled = int_arg(args, 0);
}

MK_EXPORT void mb_draw(int *, void **, void *self) { rux_redraw_obj(self); }

MK_EXPORT void mb_set_color(int *, void **args, void *self) {
    base_of(self)->color = int_arg(args, 0);
}

MK_EXPORT void mb_set_size(int *, void **args, void *self) {
    const int size = int_arg(args, 0);
    // A negative size is ignored and the old one kept.
    if (size >= 0) base_of(self)->size = size;
}

MK_EXPORT void mb_set_symbol(int *, void **args, void *self) {
    base_of(self)->symbol = int_arg(args, 0);
}

MK_EXPORT void mb_set_linewidth(int *, void **args, void *self) {
    base_of(self)->linewidth1 = float_arg(args, 0);
    // A second width of 0 makes the handles use the first.
    base_of(self)->linewidth2 = float_arg(args, 1);
}

MK_EXPORT void mb_set_callbacks(int *dims, void **args, void *self) {
    MarkerBase *b = base_of(self);
    for (int i = 0; i < 3; ++i) {
        std::free(b->lists[i]);
        const char *list = text_arg(dims, args, i);
        // The record keeps its own copy of each text, freed by the next call or by
        // free_base_parts; an absent text leaves the entry null.
        b->lists[i] = list ? strdup(list) : nullptr;
    }
}

/* ---- member variables ---- */

#define MK_SCALAR_MEMBER(name)                                                                    \
    MK_EXPORT void *mb_##name(int *count, void *data) {                                           \
        if (count) *count = 1;                                                                    \
        return data ? static_cast<void *>(&base_of(data)->name) : static_cast<void *>(&gNoValue); \
    }
// Each of these functions returns the address of the field, so a write through it changes the
// record. Without an object they all share the address of gNoValue.
MK_SCALAR_MEMBER(num)
MK_SCALAR_MEMBER(mode)
MK_SCALAR_MEMBER(but1)
MK_SCALAR_MEMBER(but2)
MK_SCALAR_MEMBER(but3)
MK_SCALAR_MEMBER(mx)
MK_SCALAR_MEMBER(my)
#undef MK_SCALAR_MEMBER

MK_EXPORT void *mb_pos(int *count, void *data) {
    if (!data) {
        if (count) *count = 0;
        return nullptr;
    }
    // The count is in floats, two per marker: 3 markers give 6.
    if (count) *count = 2 * base_of(data)->num;
    return base_of(data)->pos;
}

} // extern "C"
