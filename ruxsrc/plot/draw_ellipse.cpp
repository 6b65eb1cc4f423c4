/* The draw_ellipse unit: ellipses, circles and arcs given in seven ways, drawn into a named window, kept for redraws and erased by exclusive-or.
 *
 * The unit's first vqueue block points to its record; the record owns the
 * entries drawn so far (newest first) and the point buffer of the curve. */
#include <climits>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "draw_units_internal.h"
#include "rux_plot.h"

namespace {

// Reduces seven ways of giving an ellipse to one form, a centre, a direction, two semi-axes and an
// angle range, and draws that as a chain of short lines. Options fix the input form at creation.
// An execution packs its pins into an entry, puts it at the front of the record's list and draws
// it, while control calls draw the list again or empty it. Both go through rux_draw_ellipse, which
// also leaves the curve's geometry in the record for the output pins. With option "i" the drawing
// unit sits inside a container that regroups the inputs.
constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxPoints = 100000; /* a large adaptive ellipse asks for billions */
constexpr const char *kLetters = "aBsocprgGiI";

// The input values are kept, not the computed points, so a redraw works out the curve again and,
// with option "a", follows the window's present scaling.
struct Entry {
    float values[7];
    int colour;
};

} // namespace

struct ellipse_info {
    int window_id = 0;
    // This bounds the list in mode 1. In the other modes exec_ellipse empties the list before
    // adding, so it holds at most one entry.
    int limit = 10;
    int mode = 0; /* 1 keep limit entries ("B"), 2 inverting ("I") */
    int point_mode = 0;
    int adaptive = 0;
    int geometry_out = 0;
    int seven = 0; /* seven input values ("i") */
    float xscale = 1, yscale = 1;
    std::vector<float> points; /* x, y of the curve's points */
    // A larger ratio makes the angle step smaller and the curve smoother. Option "r" holds it at
    // 0.1 or more, because the step is divided by it.
    float ratio = 1;
    int xoffset = 0, yoffset = 0;
    int colour = 7;
    int degrees = 0;
    float geometry[6] = {0, 0, 1, 0, 0, 0}; /* centre x, y, direction cos, sin, A, B */
    struct winfo *winfo = nullptr;
    std::deque<Entry> entries; /* newest first */
};

namespace {

ellipse_info *record_of(unitptr u) {
    if (is_not_unit(u) || u->exec != exec_ellipse || !u->vq || !u->vq->data) return nullptr;
    return *static_cast<ellipse_info **>(u->vq->data);
}

float pin_value(field *f, int i) { return *static_cast<float *>(get_adr(f->p[i])); }

/* The curve's geometry: centre, direction, semi-axes, start and end angle;
 * false when nothing is to be drawn, with *polyline for an arc that is a line. */
struct Curve {
    // At angle phi the point is the centre plus a*cos(phi) along (c, s) plus b*sin(phi) along (-s,
    // c). The defaults describe an unturned full curve, so callers that set just the axes get a
    // closed ellipse.
    double cx = 0, cy = 0, c = 1, s = 0, a = 0, b = 0, start = 0, end = 2 * kPi;
    bool polyline = false;
};

bool from_two_points(double cx, double cy, const float *e, Curve *k) {
    float A = 0, B = 0, c = 1, s = 0;
    // rux_ellipse_geom gets vectors from the centre, while the inputs are absolute points. With
    // the first two points at (0, 0) and (4, 0) and their midpoint as centre, the first vector is
    // (2, 0).
    rux_ellipse_geom(static_cast<float>(e[2] - cx), static_cast<float>(e[3] - cy),
                     static_cast<float>(e[4] - cx), static_cast<float>(e[5] - cy), &A, &B, &c, &s);
    *k = Curve{cx, cy, c, s, A, B};
    return true;
}

bool from_coefficients(const float *coef, Curve *k) {
    float ux = 0, uy = 0, vx = 0, vy = 0, A = 0, B = 0, c = 1, s = 0;
    if (!rux_ellipse_pnts_from_coefficients(coef, &ux, &uy, &vx, &vy)) return false;
    rux_ellipse_geom(ux, uy, vx, vy, &A, &B, &c, &s);
    *k = Curve{coef[3], coef[4], c, s, A, B};
    return true;
}

bool curve_of(const ellipse_info *r, const float *e, Curve *k) {
    switch (r->point_mode) {
        case 0: {
            double sweep = e[6];
            // The negated test also catches NaN, which rux_draw_ellipse lets through because it
            // checks the first six values alone. Units with six inputs leave this value at 0 and
            // so get a full turn.
            if (!(sweep > 0 && sweep <= 2 * kPi)) sweep = 2 * kPi;
            *k = Curve{e[0],
                       e[1],
                       std::cos(e[4]),
                       std::sin(e[4]),
                       std::fmax(e[2], e[3]),
                       std::fmin(e[2], e[3])};
            // The angles count from the larger axis, since fmax and fmin put that axis first
            // whichever way round the two inputs come. A start of 1 and a sweep of 2 end at 3.
            k->start = e[5];
            k->end = k->start + std::fabs(sweep);
            return true;
        }
        case 1:
            return from_two_points(e[0], e[1], e, k);
        case 2:
            return from_two_points((e[0] + e[2]) / 2.0, (e[1] + e[3]) / 2.0, e, k);
        case 3: {
            float coef[5];
            return rux_ellipse_coefficients_from_pnts(e[0], e[1], e[2], e[3], e[4], e[5], coef) &&
                   from_coefficients(coef, k);
        }
        case 4: {
            // The inputs have the centre first, but from_coefficients expects it last, in places 3
            // and 4. The two middle coefficients are averaged into one: 1 and 3 count as 2.
            const float coef[5] = {e[2], (e[3] + e[4]) / 2, e[5], e[0], e[1]};
            if (from_coefficients(coef, k)) return true;
            rux_warning("%S: input coefficients do not define ellipse\n[nothing drawn]\n",
                        "draw_ellipse");
            return false;
        }
        case 5: {
            float coef[5];
            return rux_circle_coefficients_from_pnts(e[0], e[1], e[2], e[3], e[4], e[5], coef) &&
                   from_coefficients(coef, k);
        }
        case 6: {
            float cx = 0, cy = 0, start = 0, end = 0;
            const float radius =
                rux_arc_geom(e[0], e[1], e[2], e[3], e[4], e[5], &cx, &cy, &start, &end);
            *k = Curve{cx, cy, 1, 0, radius, radius, start, end};
            // A radius that is zero, negative, NaN or above 1000 marks an arc too flat to sample;
            // it is drawn as straight lines through its three input points.
            k->polyline = !(radius > 0 && radius <= 1000);
            return true;
        }
        default:
            // Any other form number takes the two points as vectors from (0, 0), and the first two
            // values go unused.
            return from_two_points(0, 0, e, k);
    }
}

/* A point of the curve where the unit draws: pixels with "a", else scaled. */
void place(const ellipse_info *r, double x, double y, float *px, float *py) {
    if (r->adaptive) {
        rux_dat_to_pix2f(static_cast<float>(x), static_cast<float>(y), px, py);
    } else {
        *px = static_cast<float>(x * r->xscale);
        *py = static_cast<float>(y * r->yscale);
    }
}

/* Pixels of one data unit, the larger of x and y. */
double pixels_per_unit() {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    rux_dat_to_pix2f(0, 0, &x0, &y0);
    rux_dat_to_pix2f(1, 0, &x1, &y1);
    rux_dat_to_pix2f(0, 1, &x2, &y2);
    // Subtracting the image of (0, 0) removes the window's offset. If one unit is 50 pixels wide
    // and 20 high, the result is 50.
    return std::fmax(std::hypot(x1 - x0, y1 - y0), std::hypot(x2 - x0, y2 - y0));
}

void draw_entry(ellipse_info *r, const Entry &e) { rux_draw_ellipse(e.values, e.colour, r); }

/* The values of the inputs, angles in radians; six-value units sweep fully. */
Entry read_entry(unitptr u, const ellipse_info *r, int colour) {
    Entry e{{0, 0, 0, 0, 0, 0, 0}, colour};
    field *f = u->inp[0];
    // Values without a pin stay 0. The bound of 7 keeps a wider field from writing past the array.
    for (int i = 0; i < f->np && i < 7; ++i) e.values[i] = pin_value(f, i);
    if (r->degrees)
        for (int i = 4; i < 7; ++i) e.values[i] = static_cast<float>(e.values[i] * kPi / 180);
    return e;
}

ellipse_info *read_options(const char *options) {
    auto *r = new ellipse_info;
    int count = 0;
    float a = 0, b = 0, c = 0, d = 0;
    for (const char *p = options; p && (p = rux_options(p, kLetters, &count, &a, &b, &c, &d));
         ++p) {
        switch (*p) {
            case 'a':
                r->adaptive = 1;
                break;
            case 'B':
                r->mode = 1;
                // "B5" keeps 5 entries; a missing number or one below 1 gives 1000, so the list
                // can hold at least the entry just drawn.
                r->limit = count >= 1 && a >= 1 ? static_cast<int>(a) : 1000;
                break;
            case 's':
                if (count == 2) {
                    // The numbers are divisors: 2 and 4 scale by 0.5 and 0.25, and a number below
                    // 1 counts as 1, so the drawing is not enlarged.
                    r->xscale = a < 1 ? 1 : 1 / a;
                    r->yscale = b < 1 ? 1 : 1 / b;
                }
                break;
            case 'o':
                if (count == 2) {
                    r->xoffset = static_cast<int>(a);
                    r->yoffset = static_cast<int>(b);
                }
                break;
            case 'c':
                if (count >= 1) r->colour = rux_to_gl_color(static_cast<int>(a));
                break;
            case 'p':
                // The number is one less than the case in curve_of: "p0" selects case 1, "p5" the
                // arc of case 6, and a bare p case 2. Values 4 and 5 are then no longer angles, so
                // an earlier g is cancelled.
                r->point_mode = count == 0 ? 2 : static_cast<int>(a) + 1;
                r->degrees = 0;
                break;
            case 'r':
                if (count >= 1) r->ratio = std::fmax(a, 0.1f);
                break;
            case 'g':
                r->degrees = 1;
                break;
            case 'G':
                r->geometry_out = 1;
                break;
            case 'i':
                r->seven = 1;
                r->point_mode = 0;
                break;
            case 'I':
                rux::plot::take_inverting_mode(r->mode, r->limit);
                break;
            default:
                break;
        }
    }
    return r;
}

/* The colour pin's value at creation: the number of option "c", else 1. */
float first_colour(const char *options) {
    int count = 0;
    float a = 0, b = 0, c = 0, d = 0, colour = 1;
    // The number is returned unconverted because exec_ellipse passes the pin through
    // rux_to_gl_color on each run. If c occurs more than once, the last one counts.
    for (const char *p = options; p && (p = rux_options(p, kLetters, &count, &a, &b, &c, &d)); ++p)
        if (*p == 'c' && count >= 1) colour = a;
    return colour;
}

/* The container of option "i": centre, colour, semi-axes, angles and its
 * control value as fields of their own. */
unitptr split_inputs(int geometry_out, unitptr host) {
    const char *in[5] = {"s2", "s1", "s2", "s3", "s1"};
    const char *out[1] = {"s6"};
    unitptr c = void_unit3(5, in, geometry_out ? 1 : 0, out, host);
    if (!c) return nullptr;
    rux_init_ctlpin(c, 4, 0);
    label(c, "draw_ellipse");
    return c;
}

/* Joins the container's fields to the seven values and the colour. */
bool join_split_inputs(unitptr c, unitptr u, int geometry_out) {
    struct Pair {
        // A triple names the container's field, the pin in it and the place among the unit's seven
        // values: {3, 2, 6} leads the third angle to value 6.
        int field, pin, value;
    } pairs[] = {{0, 0, 0}, {0, 1, 1}, {2, 0, 2}, {2, 1, 3}, {3, 0, 4}, {3, 1, 5}, {3, 2, 6}};
    for (const Pair &p : pairs)
        if (join(c, u, in_[p.field], in_0, p.pin, p.value) != 1) return false;
    if (join(c, u, in_1, in_1, 0, 0) != 1) return false;
    for (int i = 0; geometry_out && i < 6; ++i)
        if (join(u, c, out_0, out_0, i, i) != 1) return false;
    return true;
}

} // namespace

extern "C" {

void rux_draw_ellipse(const float *values, int colour, ellipse_info *r) {
    if (!values || !r) return;
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(values[i])) return; /* nothing sound to draw */
    Curve k;
    if (!curve_of(r, values, &k)) return;
    const double fields[6] = {k.cx, k.cy, k.c, k.s, k.a, k.b};
    // Stored before drawing, so exec_ellipse can copy it to the outputs afterwards. Input that
    // gives no curve returns earlier and leaves the former geometry in place.
    for (int i = 0; i < 6; ++i) r->geometry[i] = static_cast<float>(fields[i]);
    rux_color(colour);
    if (k.polyline) {
        float px = 0, py = 0;
        place(r, values[0], values[1], &px, &py);
        rux_move2(px, py);
        for (int i = 1; i < 3; ++i) {
            place(r, values[2 * i], values[2 * i + 1], &px, &py);
            rux_draw2(px, py);
        }
        return;
    }
    // An ellipse shrunk to a point has no larger axis; 1 stands in to avoid dividing by zero.
    const double larger = std::fmax(k.a, k.b) == 0 ? 1 : std::fmax(k.a, k.b);
    // In adaptive mode the step shrinks with the size on screen. A semi-axis of 2 units at 50
    // pixels each gives pi/1000, or 2000 points for a full turn, about a third of a pixel apart.
    // Without "a", ratio 1 gives 10 points whatever the size.
    const double dphi =
        r->adaptive ? kPi / (10 * r->ratio * larger * pixels_per_unit()) : kPi / (5 * r->ratio);
    // The small addend keeps rounding from losing a point when the quotient should be whole, such
    // as 10 coming out just below 10.
    const double n_wanted = std::floor(std::fabs(k.end - k.start) / dphi + 1e-9);
    if (!std::isfinite(n_wanted) || !std::isfinite(k.cx) || !std::isfinite(k.cy) ||
        !std::isfinite(k.a) || !std::isfinite(k.b) || !(dphi > 0))
        return;
    const int n = static_cast<int>(std::fmin(n_wanted, kMaxPoints));
    // A range shorter than one step gives no points, and the code below reads the first one
    // without asking.
    if (n < 1) return;
    r->points.resize(2 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double phi = k.start + i * dphi;
        const double x = k.a * std::cos(phi), y = k.b * std::sin(phi);
        place(r, k.cx + k.c * x - k.s * y, k.cy + k.s * x + k.c * y, &r->points[2 * i],
              &r->points[2 * i + 1]);
    }
    rux_move2(r->points[0], r->points[1]);
    for (int i = 1; i < n; ++i) rux_draw2(r->points[2 * i], r->points[2 * i + 1]);
    // The samples stop one step before the end, so a full turn from 0 needs this line back to its
    // first point. The margin allows for rounding in the angles.
    if (k.start == 0 && k.end >= 2 * kPi - 1e-6) rux_draw2(r->points[0], r->points[1]);
}

unitptr draw_ellipse(const char *window, const char *options, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "ellipse", 1, nullptr);
        return nullptr;
    }
    ellipse_info *r = read_options(options);
    unitptr container = nullptr;
    if (r->seven && !(container = split_inputs(r->geometry_out, host))) {
        delete r;
        error_msg(30, "ellipse", 0, nullptr);
        return nullptr;
    }
    // The drawing unit is created inside the container, so removing the container removes both.
    if (container) host = container;
    r->window_id = window ? std::atoi(window) : 0;
    const std::string values = r->seven ? "s7" : "s6";
    const char *in[3] = {values.c_str(), "s1", "s1"};
    const char *out[1] = {"s6"};
    unitptr u = primitive_unit3(3, in, r->geometry_out ? 1 : 0, out, host);
    // On failure the inner unit goes before its container, and the record is deleted here because
    // the remove hook is not yet set.
    if (!u || !v_put(u, sizeof r, &r)) {
        delete r;
        if (u) remove_unit(u);
        if (container) remove_unit(container);
        error_msg(30, "ellipse", 0, nullptr);
        return nullptr;
    }
    u->vcur = u->vq;
    r->winfo = rux_make_winfo(window, u);
    rux_init_winfo(options, "a", r->winfo);
    *static_cast<float *>(get_adr(u->inp[1]->p[0])) = first_colour(options);
    u->exec = exec_ellipse;
    u->adapt = adapt_ellipse;
    u->remove = remove_ellipse;
    u->load = load_ellipse;
    u->save = save_ellipse;
    label(u, "ellipse");
    if (!container) return u;
    // The hooks are in place by now, so removal frees the record through remove_ellipse; deleting
    // r here as well would free it twice.
    if (!join_split_inputs(container, u, r->geometry_out)) {
        remove_unit(container); /* with the unit inside */
        error_msg(30, "ellipse", 0, nullptr);
        return nullptr;
    }
    return container;
}

unitptr ellipse(int id, const char *options, unitptr host) {
    const std::string window = std::to_string(id);
    unitptr u = draw_ellipse(window.c_str(), options, host);
    if (u) label(u, "ellipse");
    return u;
}

int exec_ellipse(unitptr u) {
    ellipse_info *r = record_of(u);
    if (!r) return -1;
    const float colour_pin = pin_value(u->inp[1], 0);
    // A negative colour switches the unit off for this run: the list stays as it is and the window
    // is not touched.
    if (colour_pin < 0) return 0;
    u->ctrl = ctrl_ellipse;
    if (!rux_begin_draw2(r->winfo, u)) {
        rux_error("%S: unable to attach to window host!\n", "ellipse");
        return 0;
    }
    const Entry e = read_entry(u, r, rux_to_gl_color(static_cast<int>(colour_pin)));
    const bool open = rux_window_is_open() != 0;
    // The previous entry is drawn over itself to erase it, which has to happen before the list is
    // emptied below. Inverse drawing stays on for the new curve, so that the next run can erase
    // that one too.
    if (open && r->mode == 2) {
        rux_inverse(1);
        if (!r->entries.empty()) draw_entry(r, r->entries.front());
    }
    if (r->mode != 1) r->entries.clear();
    // The entry is stored even when the window is closed, so a later redraw can show it.
    r->entries.push_front(e);
    while (static_cast<int>(r->entries.size()) > r->limit) r->entries.pop_back();
    if (open) {
        draw_entry(r, e);
        if (r->geometry_out)
            for (int i = 0; i < 6; ++i)
                *static_cast<float *>(get_adr(u->out[0]->p[i])) = r->geometry[i];
        if (r->mode == 2) rux_inverse(0);
    }
    rux_end_draw(r->winfo);
    return 0;
}

int ctrl_ellipse(int mode, unitptr u) {
    ellipse_info *r = record_of(u);
    if (!r) return 0;
    int (*own)(int, unitptr) = u->ctrl;
    // While this call draws, control calls made through u->ctrl reach the default handler instead
    // of coming back here. The hook is restored at the end whether or not drawing could begin.
    u->ctrl = CTRL_DEFAULT;
    if (rux_begin_draw2(r->winfo, u)) {
        if (mode == RUX_CTRL_REDRAW_OWN && rux_window_is_open()) {
            for (const Entry &e : r->entries) draw_entry(r, e);
        } else if (mode == W_CLEAR || mode == RUX_CTRL_REINIT_DRAWING) {
            // Read before the list is emptied, since rux_finish_clear is called just when there
            // were entries to forget.
            const bool had = !r->entries.empty();
            r->entries.clear();
            if (had) rux_finish_clear(r->winfo);
        } else if (mode == RESET || mode == INIT) {
            r->entries.clear();
        }
        rux_end_draw(r->winfo);
    }
    u->ctrl = own;
    return 0;
}

int adapt_ellipse(unitptr) { return 0; }

int load_ellipse(FILE *fp, unitptr u) { return rux::plot::read_input_values(fp, u); }
int save_ellipse(FILE *fp, unitptr u) { return rux::plot::write_input_values(fp, u); }

int remove_ellipse(unitptr u) {
    if (ellipse_info *r = record_of(u)) {
        rux_free_winfo(r->winfo);
        delete r;
        *static_cast<ellipse_info **>(u->vq->data) = nullptr;
    }
    return rux_remove0(u);
}

} // extern "C"
