/* The plot_xy unit: its record, construction from options, change detection and the scaling it lends to units drawing in its window. */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plot_units_internal.h"
#include "plot_xy_internal.h"
#include "rux_plot.h"
#include "windows/context/context_internal.h"

namespace rux::plot {

namespace {

constexpr const char *kName = "plot_xy";
// The letters rux_options is asked to find. A new option needs its letter here as well as a case
// in read_options.
constexpr const char *kLetters = "aACFdNlmMHrRStXYv=";
// Indexed by the third number of a label, 0 to 8, so add_label clamps to the length of this
// string: 3 gives 'r'.
constexpr const char *kAlign = "wlcreRnLc";

/* One curve as the options describe it. */
struct Curve {
    // Two pins carry x and y; five add colour, symbol and size, in that order.
    int pins = 2;
    // A dynamic curve takes one array input instead of single pins, and its pin count then becomes
    // the element width in the record.
    bool dynamic = false;
    int colour = 9, symbol = 1; /* window-layer colour index: 9 the foreground */
    float size = 2;
};

/* One label read from the options, positions still as given. */
struct Label {
    std::string text;
    float x, y;
    char align;
};

/* What the options set, before the record exists. */
struct Options {
    // A minor count left at 0 is replaced by four times the major count when the record is filled.
    int x_major = 5, y_major = 5, x_minor = 0, y_minor = 0;
    // The M option stores absolute values, so a negative margin is one the options did not set.
    int margins[4] = {-30, -30, -30, -30};
    // mode holds the option letter itself, 'r', 'R' or 'S', or 0 when none of them was given.
    int mode = 0, period = 0, keep = 0, every = 1;
    float shift = 1.0f;
    int x_axis_mode = 2, y_axis_mode = 2;
    // Bit 1 is set by X and bit 2 by Y, so 3 means that both ranges come from input pins.
    int limit_inputs = 0;
    int save_limit = 2000;
    bool hidden = false;
    int foreground = 7, background = 0;
    std::string font;
    std::string x_label, y_label;
    // These tell an axis label given with empty text from one not given at all.
    bool has_x_label = false, has_y_label = false;
    std::vector<Curve> curves;
    std::vector<Label> labels;
};

// Allocated with malloc because the record releases its strings with std::free. Returns null when
// memory runs out.
char *copy_text(const std::string &s) {
    char *t = static_cast<char *>(std::malloc(s.size() + 1));
    if (t) std::memcpy(t, s.c_str(), s.size() + 1);
    return t;
}

/* The word after an option letter, '~' standing for a blank. */
std::string label_word(const char *p) {
    std::string s;
    for (; *p && !std::isspace(static_cast<unsigned char>(*p)); ++p) s += *p == '~' ? ' ' : *p;
    if (s.size() > static_cast<size_t>(kMaxLabelText)) s.resize(kMaxLabelText);
    return s;
}

// Uses the same scan as read_options, so both see the same fields. The step past each found letter
// keeps the scan from returning it again.
int count_curve_fields(const char *options) {
    int n = 0, count = 0;
    float a = 0, b = 0, c = 0, d = 0;
    for (const char *p = options; (p = rux_options(p, kLetters, &count, &a, &b, &c, &d)); ++p)
        n += *p == 'm' || *p == 'a';
    return n;
}

// One number of 0 or 1 names the x or y axis label, and a later one replaces an earlier one. Two
// or more numbers place a free label at a, b, with c choosing the alignment. Anything else is
// reported and ignored.
void add_label(Options &o, char letter, const char *after, int count, float a, float b, float c) {
    const std::string text = label_word(after);
    if (count == 1 && (a == 0.0f || a == 1.0f)) {
        (a == 0.0f ? o.x_label : o.y_label) = text;
        (a == 0.0f ? o.has_x_label : o.has_y_label) = true;
        return;
    }
    if (count < 2) {
        const std::string msg = "ignored label \"" + text + "\" (no position specified!)";
        error_msg(0, kName, 0, msg.c_str());
        return;
    }
    if (o.labels.size() >= static_cast<size_t>(kMaxLabels)) {
        rux_warning("%S:\n more than 100 labels, label \"%s\" dropped!\n", kName, text.c_str());
        return;
    }
    char align = letter == 'l' ? 'w' : 'c';
    if (count >= 3) {
        // The clamp keeps the index inside kAlign: 12 becomes 8 and -1 becomes 0. A NaN also
        // becomes 0, since fmax returns its other argument.
        const float k = std::fmin(std::fmax(c, 0.0f), 8.0f);
        align = kAlign[static_cast<int>(k)];
    }
    if (letter == '=') {
        // Forces whole, non-positive numbers, which label_pixels reads as per mille of the window:
        // 500.7 becomes -500, half the width or height.
        a = -std::fabs(std::trunc(a));
        b = -std::fabs(std::trunc(b));
    }
    o.labels.push_back({text, a, b, align});
}

void set_axis_modes(Options &o, int count, float a, float b, const float limits[4]) {
    const int modes[2] = {static_cast<int>(a), static_cast<int>(b)};
    for (int axis = 0; axis < count && axis < 2; ++axis) {
        const float lo = limits[2 * axis], hi = limits[2 * axis + 1];
        // A negative mode asks for a logarithmic axis. If the lower limit is below zero the
        // request is refused with a warning, and the axis keeps the mode it had.
        if (modes[axis] < 0 && lo < 0) {
            if (axis == 0)
                rux_warning("%S:\n unable to make logarithmic x-axis for range [%g %g]!\n", kName,
                            static_cast<double>(lo), static_cast<double>(hi));
            else
                rux_warning("%S:\n unable to make logarithmic y-axis for range [%g %g]!\n", kName,
                            static_cast<double>(lo), static_cast<double>(hi));
            continue;
        }
        (axis == 0 ? o.x_axis_mode : o.y_axis_mode) = modes[axis];
    }
}

/* Reads every option field; n curves start as two-pin curves. */
Options read_options(const char *options, int n, const float limits[4]) {
    Options o;
    o.curves.resize(n);
    // Fields m and a are matched to curves in the order they appear. Curves without a field keep
    // their defaults, and surplus fields are ignored.
    size_t next_curve = 0;
    bool next_dynamic = false;
    int count = 0;
    float a = 0, b = 0, c = 0, d = 0;
    for (const char *p = options; p && (p = rux_options(p, kLetters, &count, &a, &b, &c, &d));
         ++p) {
        switch (*p) {
            case '%':
                break;
            case 't':
                if (count == 0) {
                    o.x_major = o.y_major = 0;
                } else if (count == 1) {
                    o.x_major = o.y_major = std::abs(static_cast<int>(a));
                } else {
                    o.x_major = static_cast<int>(a);
                    o.y_major = std::abs(static_cast<int>(b));
                    if (count >= 3) o.x_minor = std::abs(static_cast<int>(c));
                    if (count >= 4) o.y_minor = std::abs(static_cast<int>(d));
                }
                break;
            case 'F':
                if (std::strncmp(p, "Font=", 5) == 0) o.font = option_font(p);
                break;
            case 'C':
                set_plot_ground(&o.foreground, &o.background, count, a, b);
                break;
            case 'X':
                o.limit_inputs |= 1;
                break;
            case 'Y':
                o.limit_inputs |= 2;
                break;
            case 'N':
                // N without a number sets the limit to 0, which differs from leaving N out, where
                // 2000 stays.
                o.save_limit = count ? std::abs(static_cast<int>(a)) : 0;
                break;
            case 'H':
                o.hidden = true;
                break;
            case 'l':
            case '=':
                add_label(o, *p, p + 1, count, a, b, c);
                break;
            case 'r':
            case 'R':
                o.mode = *p;
                o.period = std::abs(static_cast<int>(a));
                break;
            case 'S':
                o.mode = 'S';
                o.shift = count ? std::fabs(a) : 1.0f;
                o.period = static_cast<int>(o.shift);
                if (count >= 2) {
                    o.keep = static_cast<int>(b);
                } else {
                    // Without a second number, keep is the count of whole periods in the x range:
                    // limits 0 to 1000 with shift 250 give 4. A shift below 1 truncates to period
                    // 0, so the fixed value avoids a division by zero.
                    o.keep = o.period
                                 ? static_cast<int>(std::fabs(limits[1] - limits[0]) / o.period)
                                 : 10000;
                }
                break;
            case 'A':
                set_axis_modes(o, count, a, b, limits);
                break;
            case 'd':
                o.every = count ? std::abs(static_cast<int>(a)) : 1;
                break;
            case 'M':
                if (count == 0) {
                    for (int &m : o.margins) m = 0;
                } else {
                    const float v[4] = {a, b, c, d};
                    for (int i = 0; i < count && i < 4; ++i)
                        o.margins[i] = std::abs(static_cast<int>(v[i]));
                }
                break;
            case 'v':
                // Applies to the next m or a field only; that field clears the flag again, even
                // when no curve is left to take it.
                next_dynamic = true;
                break;
            case 'm':
            case 'a':
                if (next_curve < o.curves.size()) {
                    Curve &cv = o.curves[next_curve++];
                    cv.pins = *p == 'm' ? 2 : 5;
                    cv.dynamic = next_dynamic;
                    // Only one to three numbers are used. With none, or with four, the curve keeps
                    // its default colour, symbol and size.
                    if (count >= 1 && count <= 3) {
                        cv.colour = rux_to_gl_color(static_cast<int>(a));
                        if (count >= 2) cv.symbol = static_cast<int>(b);
                        if (count >= 3) cv.size = c;
                    }
                }
                next_dynamic = false;
                break;
            default:
                break;
        }
    }
    return o;
}

/* A label position in pixels: positive is pixels, else per mille of the size. */
float label_pixels(float v, int size) { return v > 0 ? v : -(v / 1000.0f) * size; }

int is_plot_unit_service(unitptr u) { return rux_is_plot_unit(u); }

// Adapts the argument order of the window layer to rux_scaling_for_plot_unit. When u has no
// plot_xy record, w->xscale becomes 0 and the other outputs keep their values.
void scaling_service(struct winfo *w, float *yscale, float *xoffset, float *yoffset, int *xmode,
                     int *ymode, unitptr u) {
    float xscale = 0;
    rux_scaling_for_plot_unit(&xscale, yscale, xoffset, yoffset, xmode, ymode, u);
    if (w) w->xscale = xscale;
}

/* Installs the plot services of the window layer when the library loads. */
struct Installer {
    Installer() {
        rux::win::gPlotUnitServices.is_plot_unit = is_plot_unit_service;
        rux::win::gPlotUnitServices.scaling_for_plot_unit = scaling_service;
    }
} gInstaller;

// Works on a partly filled record, since free accepts null and label_count covers only the texts
// already stored. It does not release winfo, so the caller must do that first if a window record
// exists.
void free_record(plot_xy_data *d) {
    if (!d) return;
    std::free(d->prev_x);
    std::free(d->prev_y);
    std::free(d->prev_symbol);
    std::free(d->prev_colour);
    std::free(d->last_x);
    std::free(d->last_y);
    std::free(d->last_size);
    std::free(d->last_symbol);
    std::free(d->last_colour);
    std::free(d->params);
    for (int i = 0; i < d->label_count; ++i) std::free(d->label_text[i]);
    std::free(d->label_text);
    std::free(d->label_x);
    std::free(d->label_y);
    std::free(d->label_align);
    std::free(d->x_label);
    std::free(d->y_label);
    std::free(d->font);
    std::free(d->positions);
    std::free(d->element_width);
    std::free(d->fingerprint);
    std::free(d->scaling);
    std::free(d);
}

// Asks for at least one element, so a count of 0 still gives a usable pointer and null can be
// taken as lack of memory.
template <class T>
T *zeroed(int n) {
    return static_cast<T *>(std::calloc(n > 0 ? n : 1, sizeof(T)));
}

/* The head blocks, read back as geometry, title, count, record: each put
 * goes before the one put before it. */
bool store_head_blocks(unitptr u, plot_xy_data *d, const char *title, const int geometry[4]) {
    const int steps = 0;
    // The record and title blocks hold pointers, whereas the step count lives in its block, which
    // is why plot_xy_head dereferences the others once more.
    if (!v_put(u, sizeof d, &d) || !v_put(u, sizeof steps, &steps)) return false;
    char *title_copy = copy_text(title);
    if (!title_copy || !v_put(u, sizeof title_copy, &title_copy)) {
        std::free(title_copy);
        return false;
    }
    u->vcur->own = -1;
    int *geo = static_cast<int *>(std::malloc(4 * sizeof(int)));
    if (geo) std::memcpy(geo, geometry, 4 * sizeof(int));
    if (!geo || !v_put(u, sizeof geo, &geo)) {
        std::free(geo);
        return false;
    }
    u->vcur->own = -4;
    u->vcur = u->vq;
    return true;
}

} // namespace

std::string option_font(const char *field) {
    if (std::strncmp(field, "Font=", 5) != 0) return {};
    const char *q = field + 5;
    size_t len = 0;
    while (q[len] && q[len] != '%' && !std::isspace(static_cast<unsigned char>(q[len]))) ++len;
    return std::string(q, len);
}

// Without numbers the pair becomes 11 on 10. Otherwise 0 and 1 map to the indices 0 and 7, and
// other numbers go through rux_to_gl_color.
void set_plot_ground(int *fg, int *bg, int count, float f, float b) {
    if (count == 0) {
        *bg = 10;
        *fg = 11;
        return;
    }
    const int fi = static_cast<int>(f);
    if (fi == 0) {
        *fg = 0;
        // A foreground of 0 needs a contrasting background, so 7 is chosen, except that a
        // background of 10 from an earlier call is kept.
        if (*bg != 10) *bg = 7;
    } else if (fi == 1) {
        *fg = 7;
    } else {
        *fg = rux_to_gl_color(fi);
    }
    if (count >= 2) {
        const int bi = static_cast<int>(b);
        *bg = bi == 0 ? 0 : bi == 1 ? 7 : rux_to_gl_color(bi);
    }
    // For f = 0 and b = 0 both would be 0, so the foreground moves to 7.
    if (*fg == *bg) *fg = 7;
}

plot_xy_data *plot_xy_record(unitptr u) {
    plot_head h;
    return plot_xy_head(u, &h) ? h.data : nullptr;
}

// Identifies the unit by its exec handler and then reads its first four blocks. Callers must not
// use h when this returns false, as it may be unfilled or hold a null record.
bool plot_xy_head(unitptr u, plot_head *h) {
    if (is_not_unit(u) || u->exec != exec_plot_xy) return false;
    vqueue *v[4] = {u->vq, nullptr, nullptr, nullptr};
    // A queue that ends early carries null forward, so testing the fourth entry is enough to know
    // that all four exist.
    for (int i = 1; i < 4; ++i) v[i] = v[i - 1] ? v[i - 1]->next : nullptr;
    if (!v[3] || !v[0]->data || !v[1]->data || !v[2]->data || !v[3]->data) return false;
    h->geometry = *static_cast<int **>(v[0]->data);
    h->title = *static_cast<char **>(v[1]->data);
    h->count = static_cast<int *>(v[2]->data);
    h->data = *static_cast<plot_xy_data **>(v[3]->data);
    h->count_node = v[2];
    h->first_step = v[3]->next;
    return h->data != nullptr;
}

// Two nodes after the count lies the first step, because the record block sits between them. With
// no steps stored the cursor becomes null.
void plot_xy_cursor_to_steps(unitptr u, const plot_head *h) { u->vcur = h->count_node->next->next; }

void plot_xy_erase_steps(unitptr u, plot_head *h) {
    // The cursor has to be past the head blocks before erasing, because they must survive. The
    // count and first_step are then reset so that h stays usable.
    plot_xy_cursor_to_steps(u, h);
    erasevars(u);
    *h->count = 0;
    h->first_step = nullptr;
}

int plot_xy_scalar_curves(const plot_xy_data *d) {
    int n = 0;
    for (int c = 0; c < d->curves; ++c) n += d->element_width[c] == 0;
    return n;
}

// A running value in which order matters, with the length added at the end: {0, 1} gives 3, while
// {1, 0} gives about 2.1046. An empty vector gives 0.
double fingerprint_of_vec(int n, const float *data) {
    const double huge = M_PI, odd = 1.0123456789876544;
    double h = 0;
    for (int i = 0; i < n; ++i) h = std::fmod(h * huge + data[i], odd);
    return h + n;
}

// Returns bits: 1 for x, 2 for y, 4 for colour, 8 for symbol, 16 for size and 32 for an array. The
// values seen are stored as it goes, so asking twice about the same input reports the change only
// once.
int plot_xy_input_has_changed(unitptr u, plot_xy_data *d) {
    int bits = 0;
    auto seen = [&](float *last, pin *p, int bit) {
        const float v = *static_cast<float *>(get_adr(p));
        // A NaN is unequal even to itself, so a NaN on a pin counts as a change on each call.
        if (!(v == *last)) bits |= bit;
        *last = v;
    };
    for (int c = 0; c < d->curves; ++c) {
        field *f = u->inp[c];
        if (d->element_width[c]) {
            const auto *a = static_cast<dynarray_t *>(get_adr(f->p[0]));
            int n = 0;
            const float *data = nullptr;
            // A missing or empty array is treated as zero elements, and data is then never read.
            if (a && a->data && a->ndims > 0) {
                n = a->nbytes / static_cast<int>(sizeof(float));
                data = static_cast<const float *>(a->data);
            }
            const double h = fingerprint_of_vec(n, data);
            if (!(h == d->fingerprint[c])) bits |= 32;
            d->fingerprint[c] = h;
            continue;
        }
        seen(&d->last_x[c], f->p[0], 1);
        seen(&d->last_y[c], f->p[1], 2);
        if (f->np >= 5) {
            seen(&d->last_colour[c], f->p[2], 4);
            seen(&d->last_symbol[c], f->p[3], 8);
            seen(&d->last_size[c], f->p[4], 16);
        }
    }
    // Set at construction so that the first call reports a change even if the pins still hold 0,
    // the same as the zeroed last values.
    if (d->changed) {
        d->changed = 0;
        bits |= 1;
    }
    return bits;
}

int plot_xy_scaling_has_changed(unitptr u, plot_xy_data *d) {
    if (!d->limit_inputs) return 0;
    // The limits field is the last input, after one field per curve.
    field *f = u->inp[u->ninp - 1];
    int changed = 0;
    for (int i = 0; i < f->np && i < 4; ++i) {
        const float v = *static_cast<float *>(get_adr(f->p[i]));
        if (!(v == d->last_limits[i])) changed = 1;
        // The loop runs on after a difference is found, so that each limit is stored and the next
        // call compares against a full set.
        d->last_limits[i] = v;
    }
    return changed;
}

// Sets params 0 to 3, the xmin, xmax, ymin and ymax in use. The pins may come in reversed order,
// since the smaller value is taken as the lower limit. plot_xy_rebuild_frame must follow for
// d->scaling to match.
void plot_xy_update_scaling(unitptr u, plot_xy_data *d) {
    float *pp = d->params;
    field *f = u->inp[u->ninp - 1];
    auto pinv = [&](int i) { return *static_cast<float *>(get_adr(f->p[i])); };
    switch (d->limit_inputs) {
        case 1:
            pp[0] = std::fmin(pinv(0), pinv(1));
            pp[1] = std::fmax(pinv(0), pinv(1));
            break;
        case 2:
            pp[2] = std::fmin(pinv(0), pinv(1));
            pp[3] = std::fmax(pinv(0), pinv(1));
            break;
        case 3:
            // With both ranges on pins the order is xmin, ymin, xmax, ymax, hence the pairs 0, 2
            // and 1, 3: pins 10, 0, 5, 1 give x 5 to 10 and y 0 to 1.
            pp[0] = std::fmin(pinv(0), pinv(2));
            pp[1] = std::fmax(pinv(0), pinv(2));
            pp[2] = std::fmin(pinv(1), pinv(3));
            pp[3] = std::fmax(pinv(1), pinv(3));
            if (pp[2] == pp[3]) pp[3] = static_cast<float>(pp[3] + 1e-20);
            break;
        default:
            // Restores the limits given at construction, which are kept in params 9 to 12.
            for (int i = 0; i < 4; ++i) pp[i] = pp[9 + i];
            break;
    }
}

void plot_xy_build_frame(plot_xy_data *d, int draw) {
    const float *pp = d->params;
    rux_xyframe(draw, pp[0], pp[1], pp[2], pp[3], static_cast<int>(pp[7]), d->x_minor,
                static_cast<int>(pp[8]), d->y_minor, static_cast<int>(pp[4]),
                static_cast<int>(pp[5]), d->x_axis_mode, d->y_axis_mode, d->margins, d->scaling);
}

// The frame is built for a closed window too, with drawing off, because other units still ask for
// its scaling.
void plot_xy_rebuild_frame(plot_xy_data *d) { plot_xy_build_frame(d, d->window_open); }

void plot_xy_draw_labels(plot_xy_data *d) {
    for (int i = 0; i < d->label_count; ++i)
        rux_add_label(d->label_x[i], d->label_y[i], d->label_align[i], d->label_text[i], -1,
                      d->scaling);
    rux_add_axis_labels(d->x_label, d->y_label, static_cast<int>(d->params[4]),
                        static_cast<int>(d->params[5]), d->scaling);
}

} // namespace rux::plot

using namespace rux::plot;

extern "C" {

// Builds in a fixed order: options, record, unit, window, frame, labels, head blocks and finally
// the handlers. Each failure releases what exists by then and returns null.
unitptr plot_xy(int n, const char *spec, const char *options, float xmin, float xmax, float ymin,
                float ymax, unitptr host) {
    const std::string opts = options ? options : "";
    if (n < 0) {
        error_msg(2, kName, 1, nullptr);
        return nullptr;
    }
    if (n == 0) n = count_curve_fields(opts.c_str());
    if (n > kMaxCurves) {
        const std::string msg = "(cannot make " + std::to_string(n) + " curves, at most 250!)";
        error_msg(1, kName, n, msg.c_str());
        return nullptr;
    }
    char title[kMaxTitle + 1] = "Plot";
    int geometry[4] = {300, 500, 450, 450};
    if (spec) {
        char word[256] = "";
        // Fields missing from spec keep their defaults: "Test 0 0 600" leaves the height at 450.
        // The width in the format leaves room for the terminator in word.
        const int got = std::sscanf(spec, "%255s %d %d %d %d", word, &geometry[0], &geometry[1],
                                    &geometry[2], &geometry[3]);
        if (got >= 1) {
            word[kMaxTitle] = '\0'; /* the title buffer holds 79 characters */
            std::memcpy(title, word, std::strlen(word) + 1);
        }
    }
    const float limits[4] = {xmin, xmax, ymin, ymax};
    Options o = read_options(opts.c_str(), n, limits);

    std::vector<std::string> in_specs;
    for (const Curve &c : o.curves)
        in_specs.push_back(c.dynamic ? "<F>" : c.pins == 2 ? "s2" : "s5");
    // Even without X or Y a field with one pin is added, so input n exists for each plot_xy.
    const int last = o.limit_inputs == 3 ? 4 : o.limit_inputs ? 2 : 1;
    in_specs.push_back("s" + std::to_string(last));
    // These pointers refer into in_specs, which must therefore be complete first: a later
    // push_back could move the strings and leave them dangling.
    std::vector<const char *> specs;
    for (const std::string &s : in_specs) specs.push_back(s.c_str());

    auto *d = zeroed<plot_xy_data>(1);
    if (!d) {
        error_msg(30, kName, 0, nullptr);
        return nullptr;
    }
    d->curves = n;
    std::memcpy(d->margins, o.margins, sizeof d->margins);
    d->changed = 1;
    d->mode = o.mode;
    d->period = o.period;
    d->keep = o.keep;
    d->every = o.every;
    d->pen = 1;
    // For example, 5 major divisions give 20 minor ones, and a major count of 0 gives 0.
    d->x_minor = o.x_minor ? o.x_minor : 4 * o.x_major;
    d->y_minor = o.y_minor ? o.y_minor : 4 * o.y_major;
    d->x_axis_mode = o.x_axis_mode;
    d->y_axis_mode = o.y_axis_mode;
    d->shift = o.shift;
    d->limit_inputs = o.limit_inputs;
    d->save_limit = o.save_limit;
    d->foreground = o.foreground;
    d->background = o.background;
    d->prev_x = zeroed<float>(n);
    d->prev_y = zeroed<float>(n);
    d->prev_symbol = zeroed<int>(n);
    d->prev_colour = zeroed<int>(n);
    d->last_x = zeroed<float>(n);
    d->last_y = zeroed<float>(n);
    d->last_size = zeroed<float>(n);
    d->last_symbol = zeroed<float>(n);
    d->last_colour = zeroed<float>(n);
    // Layout: 0 to 3 limits in use, 4 and 5 window size, 6 window number, 7 and 8 major counts, 9
    // to 12 original limits, then colour, symbol and size per curve. With two curves there are 19
    // values, the second curve starting at 16.
    d->params = zeroed<float>(13 + 3 * n);
    d->element_width = zeroed<int>(n + 1);
    d->fingerprint = zeroed<double>(n + 1);
    d->scaling = zeroed<scaling_info>(1);
    const size_t nl = o.labels.size();
    d->label_text = zeroed<char *>(static_cast<int>(nl));
    d->label_x = zeroed<float>(static_cast<int>(nl));
    d->label_y = zeroed<float>(static_cast<int>(nl));
    d->label_align = zeroed<char>(static_cast<int>(nl));
    if (!o.font.empty()) d->font = copy_text(o.font);
    if (o.has_x_label) d->x_label = copy_text(o.x_label);
    if (o.has_y_label) d->y_label = copy_text(o.y_label);
    float *pp = d->params;
    // Font and axis labels are not tested here, because null is a valid value for them and means
    // that none was given.
    if (!d->prev_x || !d->prev_y || !d->prev_symbol || !d->prev_colour || !d->last_x ||
        !d->last_y || !d->last_size || !d->last_symbol || !d->last_colour || !pp ||
        !d->element_width || !d->fingerprint || !d->scaling || !d->label_text || !d->label_x ||
        !d->label_y || !d->label_align) {
        free_record(d);
        error_msg(30, kName, 0, nullptr);
        return nullptr;
    }
    pp[0] = pp[9] = xmin;
    pp[1] = pp[10] = xmax;
    pp[2] = pp[11] = ymin;
    pp[3] = pp[12] = ymax;
    pp[4] = static_cast<float>(geometry[2]);
    pp[5] = static_cast<float>(geometry[3]);
    pp[7] = static_cast<float>(o.x_major);
    pp[8] = static_cast<float>(o.y_major);
    for (int c = 0; c < n; ++c) {
        const Curve &cv = o.curves[c];
        pp[13 + 3 * c] = static_cast<float>(cv.colour);
        pp[14 + 3 * c] = static_cast<float>(cv.symbol);
        pp[15 + 3 * c] = cv.size;
        // An element width of 0 marks a curve on single pins, which the change detection and
        // plot_xy_scalar_curves rely on.
        d->element_width[c] = cv.dynamic ? cv.pins : 0;
        // Far outside what fingerprint_of_vec yields for finite data, so the first look at an
        // array counts as a change.
        d->fingerprint[c] = 1e100;
    }

    unitptr u = primitive_unit3(static_cast<int>(specs.size()), specs.data(), 0, nullptr, host);
    if (!u) {
        free_record(d);
        error_msg(30, kName, 0, nullptr);
        return nullptr;
    }
    rux_init_ctlpin(u, n, 0);
    if (o.limit_inputs) {
        field *f = u->inp[n];
        // Matches the pin order read by plot_xy_update_scaling. With a single range only the first
        // two entries are used, as last is then 2.
        const float pins[4] = {o.limit_inputs == 3   ? xmin
                               : o.limit_inputs == 1 ? xmin
                                                     : ymin,
                               o.limit_inputs == 3   ? ymin
                               : o.limit_inputs == 1 ? xmax
                                                     : ymax,
                               xmax, ymax};
        for (int i = 0; i < last; ++i) {
            *static_cast<float *>(get_adr(f->p[i])) = pins[i];
            // Remembering the preset values keeps the first scaling check from reporting a change
            // when nobody has touched the pins.
            d->last_limits[i] = pins[i];
        }
    }
    const int open = !o.hidden && !giRuxHideWindows;
    d->winfo = rux_init_window(title, open, geometry[0], geometry[1], geometry[2], geometry[3],
                               d->font, d->foreground, d->background, 1, u);
    d->window_open = d->winfo && d->winfo->open;
    pp[6] = d->window_open ? static_cast<float>(rux_winget()) : RUX_NO_WINDOW;
    d->is_subwindow = d->window_open ? rux_is_subwindow(static_cast<int>(pp[6])) : 0;
    for (int c = 0; c < n; ++c) {
        const Curve &cv = o.curves[c];
        // Only single-pin curves with five pins have colour, symbol and size inputs to preset. The
        // colour is converted back, since the pins carry rux colour numbers and not window-layer
        // indices.
        if (cv.dynamic || cv.pins != 5) continue;
        field *f = u->inp[c];
        *static_cast<float *>(get_adr(f->p[2])) = static_cast<float>(gl_to_rux_color(cv.colour));
        *static_cast<float *>(get_adr(f->p[3])) = static_cast<float>(cv.symbol);
        *static_cast<float *>(get_adr(f->p[4])) = cv.size;
    }
    // Must come before the labels are drawn, because they are placed with d->scaling.
    plot_xy_rebuild_frame(d);
    for (size_t i = 0; i < nl; ++i) {
        const Label &l = o.labels[i];
        d->label_text[i] = copy_text(l.text);
        // A position of 120 stays 120 pixels, while -500 in a window 450 wide becomes 225.
        d->label_x[i] = label_pixels(l.x, geometry[2]);
        d->label_y[i] = label_pixels(l.y, geometry[3]);
        d->label_align[i] = l.align;
        d->label_count = static_cast<int>(i + 1);
    }
    d->positions = rux_make_posinfo();

    if (!store_head_blocks(u, d, title, geometry)) {
        rux_end_draw(d->winfo);
        rux_free_winfo(d->winfo);
        free_record(d);
        // The unit does not yet have remove_plot_xy as its remove handler, so the record freed
        // just above is not freed a second time.
        remove_unit(u);
        error_msg(30, kName, 0, nullptr);
        return nullptr;
    }
    if (d->window_open) {
        plot_xy_draw_labels(d);
        rux_use_frontbuffer(static_cast<int>(pp[6]), 0);
    }
    // Set only once the head blocks are in place, because plot_xy_head takes this handler as proof
    // that they can be read.
    u->exec = exec_plot_xy;
    u->ctrl = ctrl_plot_xy;
    u->load = load_plot_xy;
    u->save = save_plot_xy;
    u->remove = remove_plot_xy;
    u->flags |= UNIT_OWNS_WINDOW;
    label(u, kName);
    rux_end_draw(d->winfo);
    if (rux_XFlush) rux_XFlush();
    return u;
}

unitptr xyplot(int n, const char *spec, const char *options, float xmin, float xmax, float ymin,
               float ymax, unitptr host) {
    return plot_xy(n, spec, options, xmin, xmax, ymin, ymax, host);
}

int remove_plot_xy(unitptr u) {
    plot_head h;
    // Without a readable record there is no window or data to release, so only the plain removal
    // is left.
    if (!plot_xy_head(u, &h)) return rux_remove0(u);
    rux_ctrl_attached_units(W_CLEAR, u);
    /* the windows first: freeing the window record detaches them from the
     * unit, after which they could no longer be found to be removed */
    rux_remove_windows_of(u);
    rux_free_winfo(h.data->winfo);
    h.data->winfo = nullptr;
    // The pointer in the record block is cleared next, so a later plot_xy_head fails instead of
    // returning freed memory.
    free_record(h.data);
    *static_cast<plot_xy_data **>(h.count_node->next->data) = nullptr;
    return rux_remove0(u);
}

/* The plot_xy inside a plot_series or plot_vec (its last subunit), or the
 * unit itself. */
static unitptr inner_plot(unitptr u) {
    // Other units pass through unchanged; plot_xy_record then returns null for those that are not
    // a plot_xy.
    if (is_not_unit(u) || (u->exec != exec_plot_series && u->exec != exec_plot_vec)) return u;
    if (!rux_is_plot_unit(u->last) || u->last->exec != exec_plot_xy) {
        rux_error(
            "rux_plot line %d: [implementation error]:\ncannot find plot_xy inside "
            "plot_series/plot_vec!\n",
            __LINE__);
        return nullptr;
    }
    return u->last;
}

// Replaces both labels; a null text removes that label. Nothing is drawn here, so the new texts
// show when plot_xy_draw_labels next runs.
void rux_set_plot_labels(const char *xlabel, const char *ylabel, unitptr u) {
    plot_xy_data *d = plot_xy_record(inner_plot(u));
    if (!d) return;
    auto replace = [](char **slot, const char *text) {
        std::free(*slot);
        *slot = text ? copy_text(std::string(text).substr(0, kMaxLabelText)) : nullptr;
    };
    replace(&d->x_label, xlabel);
    replace(&d->y_label, ylabel);
}

int rux_is_plot_unit(unitptr u) {
    if (is_not_unit(u)) return 0;
    return u->exec == exec_plot_xy || u->exec == exec_plot_series || u->exec == exec_plot_vec;
}

int rux_scaling_for_plot_unit(float *xscale, float *yscale, float *xoffset, float *yoffset,
                              int *xmode, int *ymode, unitptr u) {
    u = inner_plot(u);
    plot_xy_data *d = plot_xy_record(u);
    if (!d) return 0;
    // Limits on pins may have moved since the plot last ran, so the frame is rebuilt before its
    // scaling is handed out. The check also stores the new limits, so the plot's own next check
    // will not see this change.
    if (plot_xy_scaling_has_changed(u, d)) {
        plot_xy_update_scaling(u, d);
        plot_xy_rebuild_frame(d);
    }
    return get_rux_scaling_info(xscale, yscale, xoffset, yoffset, xmode, ymode, d->scaling);
}

// Does not look inside a plot_series or plot_vec: anything but a plot_xy itself is left alone.
void reset_count_for_plot(unitptr u) {
    if (plot_xy_data *d = plot_xy_record(u)) d->pending = 0;
}

} // extern "C"
