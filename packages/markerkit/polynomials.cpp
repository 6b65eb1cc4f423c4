/* Polynomial and spline curves through draggable points: construction from options, the curve recomputed from its points, evaluation, drawing, modes and saved data.
 *
 * The points are the marker base's positions; with a centre point (option
 * T) the allocation holds it in front of them, so pos starts one point
 * into the allocation. */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "markerkit_internal.h"

namespace markerkit {

namespace {

Polynomial *poly_of(void *object) { return static_cast<Polynomial *>(object); }

/* Solves the power system of the parameters ts against coordinate k of the points. */
void fit_powers(Polynomial *p, const float *ts, int k, float *coef) {
    const int n = p->base.num;
    for (int i = 0; i < n; ++i) {
        float power = 1;
        for (int j = 0; j < n; ++j) {
            // Row i holds 1, t, t squared and so on: t = 2 with three points gives 1, 2, 4. The
            // index is widened to size_t before multiplying so that it cannot overflow an int.
            p->matrix[static_cast<size_t>(i) * n + j] = power;
            power *= ts[i];
        }
        p->scratch[i] = p->base.pos[2 * i + k];
    }
    // The solution goes to a separate vector first, so a failed solve cannot leave coef half
    // written. Two equal parameters make two equal rows, a system without a unique solution.
    std::vector<float> x(static_cast<size_t>(n));
    float d = 1;
    char *message = rux_lineqs_1(n, p->matrix, p->scratch, x.data(), &d, p->pivots, 0, 1);
    if (message) {
        std::free(message);
        return; /* the old coefficients stay */
    }
    std::memcpy(coef, x.data(), sizeof(float) * static_cast<size_t>(n));
}

// Horner's scheme from the highest power down: coef 1, 2, 3 at x = 2 gives 3, then 8, then 17.
float horner(const float *coef, int n, float x) {
    float y = 0;
    for (int i = n - 1; i >= 0; --i) y = y * x + coef[i];
    return y;
}

void set_range_from_points(Polynomial *p) {
    // The limits start inside out so that the first point replaces both.
    p->xmin = kNoLimit;
    p->xmax = -kNoLimit;
    for (int i = 0; i < p->base.num; ++i) {
        p->xmin = std::min(p->xmin, p->base.pos[2 * i]);
        p->xmax = std::max(p->xmax, p->base.pos[2 * i]);
    }
}

// Null without option T, because pos - 2 would then lie before the allocation.
float *centre_point(Polynomial *p) { return p->centre ? p->base.pos - 2 : nullptr; }

/* The centre of a function curve: between points b and b + 1. */
void function_centre(Polynomial *p) {
    float *c = centre_point(p);
    const int n = p->base.num;
    if (!c || n < 1) return;
    // Four points give b = 1 and so the middle between points 1 and 2; five points give points 2
    // and 3. The order is that of storage, not of x.
    const int b = (n - 1) / 2;
    const int b1 = b + 1 < n ? b + 1 : b;
    c[0] = (p->base.pos[2 * b] + p->base.pos[2 * b1]) / 2;
    c[1] = poly_y(p, c[0]);
}

// Averages count curve points at t = j / denominator. A spline passes n, so t stays below 1 and a
// closed curve does not count its start twice. A polynomial passes n - 1, which gives the fitted
// parameters, so the centre is the mean of the points up to rounding.
void parametric_centre(Polynomial *p, int count, float denominator) {
    float *c = centre_point(p);
    if (!c || count < 1) return;
    float sx = 0, sy = 0;
    for (int j = 0; j < count; ++j) {
        float x = 0, y = 0;
        poly_xy(p, static_cast<float>(j) / denominator, &x, &y);
        sx += x, sy += y;
    }
    c[0] = sx / static_cast<float>(count);
    c[1] = sy / static_cast<float>(count);
}

// Both splines are needed: xs alone marks a function curve drawn as y(x).
bool parametric_spline(const Polynomial *p) { return p->xs && p->ys; }

/* Arrays sized by the number of points, allocated again for n points. */
void size_scratch(Polynomial *p, int n) {
    const size_t k = static_cast<size_t>(n > 0 ? n : 1);
    std::free(p->scratch);
    std::free(p->matrix);
    std::free(p->pivots);
    p->scratch = static_cast<float *>(std::calloc(k, sizeof(float)));
    p->matrix = static_cast<float *>(std::calloc(k * k, sizeof(float)));
    p->pivots = static_cast<int *>(std::calloc(k + 1, sizeof(int)));
}

/* The splines of the curve made over its current points. */
void make_splines(Polynomial *p) {
    free_spline(p->xs);
    free_spline(p->ys);
    p->xs = p->ys = nullptr;
    // With both pointers null, poly_y and poly_xy fall back to the coefficients.
    if (!p->spline) return;
    const int n = p->base.num;
    if (is_parametric(p)) {
        // Both splines are sized for the present number of points, so a change of num has to come
        // through here again before polynomial_update refills them.
        p->xs = new_spline(n, p->closed);
        p->ys = new_spline(n, p->closed);
        build_parametric(p->xs, n, p->base.pos, 0);
        build_parametric(p->ys, n, p->base.pos, 1);
    } else {
        p->xs = function_spline(n, p->base.pos);
        if (!p->xs) p->spline = 0; /* from now on the polynomial of the same kind */
    }
}

} // namespace

// coef2 is allocated in the constructor when the options contain "%P" and kept until the object is
// freed, so a curve does not change its kind.
bool is_parametric(const Polynomial *p) { return p->coef2 != nullptr; }

// The address malloc knows; realloc and free must get this one, not pos.
float *pos_allocation(const Polynomial *p) { return p->centre ? p->base.pos - 2 : p->base.pos; }

void call_update_polynomial() {
    if (po_UPDATE_polynomial) po_UPDATE_polynomial();
}

// Meant for function curves. A parametric curve has no single y for an x, and coef would then hold
// x(t).
float poly_y(const Polynomial *p, float x) {
    if (p->xs && !p->ys) return spline_value(p->xs, x);
    return horner(p->coef, p->base.num, x);
}

// Needs a parametric curve: without splines it reads coef2, which is null for a function curve.
void poly_xy(const Polynomial *p, float t, float *x, float *y) {
    if (parametric_spline(p)) {
        *x = spline_value(p->xs, t);
        *y = spline_value(p->ys, t);
        return;
    }
    *x = horner(p->coef, p->base.num, t);
    *y = horner(p->coef2, p->base.num, t);
}

// Must run after any change of the points. It refits the curve and then places the centre, which
// is computed from the new fit.
void polynomial_update(Polynomial *p) {
    const int n = p->base.num;
    if (!is_parametric(p)) {
        // Skipped once po_set_plot has fixed a range, so dragging points does not change that
        // range.
        if (p->auto_range) set_range_from_points(p);
        std::vector<float> xs(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) xs[static_cast<size_t>(i)] = p->base.pos[2 * i];
        if (p->spline) {
            // The function spline is made anew because it sorts the points and drops equal x, so
            // its number of knots can change with a drag. Parametric splines keep their size and
            // are refilled in place.
            free_spline(p->xs);
            p->xs = function_spline(n, p->base.pos);
            if (!p->xs) {
                p->spline = 0; /* the polynomial from now on; its centre waits */
                fit_powers(p, xs.data(), 1, p->coef);
                return;
            }
        } else {
            fit_powers(p, xs.data(), 1, p->coef);
        }
        function_centre(p);
        return;
    }
    if (parametric_spline(p)) {
        build_parametric(p->xs, n, p->base.pos, 0);
        build_parametric(p->ys, n, p->base.pos, 1);
        parametric_centre(p, n, static_cast<float>(n));
        return;
    }
    // The points get evenly spaced parameters from 0 to 1 in storage order: five points get 0,
    // 0.25, 0.5, 0.75, 1. Both coordinates are fitted over the same parameters.
    std::vector<float> ts(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        ts[static_cast<size_t>(j)] = n > 1 ? static_cast<float>(j) / static_cast<float>(n - 1) : 0;
    fit_powers(p, ts.data(), 0, p->coef);
    fit_powers(p, ts.data(), 1, p->coef2);
    parametric_centre(p, n, static_cast<float>(n > 1 ? n - 1 : 1));
}

// The caller has to store the coordinates of added points and then call polynomial_update, because
// the coefficients are not fitted here. If pos cannot grow, nothing changes, and num tells the
// caller so.
void resize_points(Polynomial *p, int n) {
    MarkerBase &b = p->base;
    const int offset = p->centre ? 2 : 0;
    // Room for n points, the centre and one spare: n = 5 gives 14 floats.
    void *grown = std::realloc(pos_allocation(p), sizeof(float) * static_cast<size_t>(2 * (n + 2)));
    if (!grown) return;
    // The block may have moved, so pos is set again, past the centre if there is one.
    b.pos = static_cast<float *>(grown) + offset;
    // Set before the splines are made, as make_splines reads num.
    b.num = b.capacity = n;
    const size_t k = static_cast<size_t>(n > 0 ? n : 1);
    p->coef = static_cast<float *>(std::realloc(p->coef, k * sizeof(float)));
    if (p->coef2) p->coef2 = static_cast<float *>(std::realloc(p->coef2, k * sizeof(float)));
    size_scratch(p, n);
    make_splines(p);
}

void redraw_polynomial(void *object) {
    Polynomial *p = poly_of(object);
    MarkerBase &b = p->base;
    if (!b.enabled) return;
    // This mode hides the points and the centre, but the curve below is still drawn.
    if (b.mode != kNoMarkers) {
        ruxLinewidth(b.linewidth1);
        ruxColor(b.color);
        ruxSymbol(b.symbol);
        ruxSize(static_cast<float>(b.size));
        for (int i = 0; i < b.num; ++i) ruxMark2(b.pos[2 * i], b.pos[2 * i + 1]);
        // The centre is hidden while rigid is 4, the state in which points move singly.
        if (p->centre && p->rigid != 4) {
            ruxColor(p->centre_color);
            ruxSymbol(p->centre_symbol);
            ruxMark2(b.pos[-2], b.pos[-1]);
        }
    }
    ruxLinewidth(b.linewidth2 != 0 ? b.linewidth2 : b.linewidth1);
    ruxColor(p->curve_color);
    ruxSymbol(1);
    ruxSize(0);
    // At least one step, since steps is a divisor below.
    const int steps = p->steps > 0 ? p->steps : 1;
    if (is_parametric(p)) {
        float x = 0, y = 0;
        poly_xy(p, 0, &x, &y);
        ruxMark2(x, y);
        // The start point is set already, so i runs to steps inclusive and ends at t = 1.
        for (int i = 1; i <= steps; ++i) {
            poly_xy(p, static_cast<float>(i) / static_cast<float>(steps), &x, &y);
            ruxDraw2(x, y);
        }
        return;
    }
    ruxMark2(p->xmin, poly_y(p, p->xmin));
    for (int i = 1; i <= steps; ++i) {
        const float x =
            p->xmin + static_cast<float>(i) * (p->xmax - p->xmin) / static_cast<float>(steps);
        ruxDraw2(x, poly_y(p, x));
    }
}

} // namespace markerkit

using namespace markerkit;

namespace {

/* Options "CLMPQRST" in order, with k the points placed so far. */
void read_poly_options(Polynomial *p, const char *options) {
    MarkerBase &b = p->base;
    const int n_points = b.num;
    int k = 0;
    each_option(options, "CLMPQRST", [&](char letter, int n, const float *u) {
        switch (letter) {
            case 'C':
                // One number colours points and curve alike; a second one then changes the curve
                // alone.
                if (n >= 1) b.color = p->curve_color = static_cast<int>(u[0]);
                if (n >= 2) p->curve_color = static_cast<int>(u[1]);
                break;
            case 'L':
                // Spreads the points not yet placed evenly over a line. With five points and one P
                // before it, points 1 to 4 get f = 0, 1/3, 2/3, 1. Fewer than two left would make
                // last - k zero or negative.
                if (n == 4 && n_points - k >= 2) {
                    const int last = n_points - 1;
                    for (int i = k; i <= last; ++i) {
                        const float f = static_cast<float>(i - k) / static_cast<float>(last - k);
                        b.pos[2 * i] = u[0] + f * (u[2] - u[0]);
                        b.pos[2 * i + 1] = u[1] + f * (u[3] - u[1]);
                    }
                    k = n_points;
                }
                break;
            case 'M':
                if (n >= 1) b.size = static_cast<int>(std::fabs(u[0]));
                if (n >= 2) b.symbol = static_cast<int>(std::fabs(u[1]));
                break;
            case 'P':
                /* one point per option */
                if (n >= 2 && k < n_points) {
                    b.pos[2 * k] = u[0];
                    b.pos[2 * k + 1] = u[1];
                    ++k;
                }
                break;
            case 'Q':
                if (n >= 1) b.pick_radius = std::fabs(u[0]);
                break;
            case 'R':
                p->rigid = 3;
                break;
            case 'S':
                p->spline = 1;
                // A lone 0 closes the curve; S without a number leaves it open.
                p->closed = n == 1 && u[0] == 0;
                break;
            case 'T':
                p->centre = 1;
                if (n >= 1) p->centre_symbol = static_cast<int>(std::fabs(u[0]));
                if (n >= 2) p->centre_color = static_cast<int>(u[1]);
                break;
            default:
                break;
        }
    });
}

void free_polynomial(Polynomial *p) {
    if (!p) return;
    // Taken off the window first, so that no redraw or mouse event reaches a record being freed.
    rux_rm_cb(p);
    free_spline(p->xs);
    free_spline(p->ys);
    std::free(p->coef);
    std::free(p->coef2);
    std::free(p->scratch);
    std::free(p->matrix);
    std::free(p->pivots);
    // Fetched before pos is cleared, because it is computed from pos. Clearing pos keeps
    // free_base_parts from getting a pointer that may lie inside the block.
    float *allocation = pos_allocation(p);
    p->base.pos = nullptr;
    free_base_parts(&p->base);
    std::free(allocation);
    std::free(p);
}

} // namespace

extern "C" {

MK_EXPORT void *po_polynomial(int *dims, void **args) {
    const int order = int_arg(args, 1);
    // The order is the number of points, so the degree is one less; 2 gives a straight line.
    if (order < 2) {
        prog_throw("badarg:value", "polynomial() arg#1: value must be > 1");
        return nullptr;
    }
    const char *options = text_arg(dims, args, 2);
    auto *p = static_cast<Polynomial *>(std::calloc(1, sizeof(Polynomial)));
    if (!p) return nullptr;
    MarkerBase &b = p->base;
    init_base(&b, options);
    // These defaults come after init_base, to replace its values, and before the options, which
    // may replace them in turn.
    b.color = 2, b.size = 11, b.symbol = 8;
    b.pick_radius = 5;
    b.num = b.capacity = order;
    p->curve_color = 2;
    p->centre_color = 2;
    p->centre_symbol = 2;
    p->xmin = kNoLimit;
    p->xmax = -kNoLimit;
    b.pos = static_cast<float *>(std::calloc(static_cast<size_t>(2 * (order + 2)), sizeof(float)));
    p->coef = static_cast<float *>(std::calloc(static_cast<size_t>(order), sizeof(float)));
    // A P option makes the curve parametric; points placed by L alone give a function curve. This
    // has to be settled before make_splines asks for the kind.
    if (options && std::strstr(options, "%P"))
        p->coef2 = static_cast<float *>(std::calloc(static_cast<size_t>(order), sizeof(float)));
    read_poly_options(p, options);
    size_scratch(p, order);
    if (p->centre) {
        // Moves the points up by one to free the slot for the centre. Source and target overlap,
        // hence memmove.
        std::memmove(b.pos + 2, b.pos, sizeof(float) * static_cast<size_t>(2 * order));
        b.pos[0] = b.pos[1] = 0;
        b.pos += 2;
    }
    make_splines(p);
    p->steps = 100;
    // Must be set before the first update, which otherwise would leave the x range inside out.
    p->auto_range = 1;
    b.enabled = 1;
    polynomial_update(p);
    const char *window = text_arg(dims, args, 0);
    // Registered last, when the object is ready to be drawn.
    if (window) rux_add_cb(window, redraw_polynomial, mouse_polynomial, p);
    return p;
}

MK_EXPORT void po_FREE_polynomial(void *object) { free_polynomial(poly_of(object)); }

MK_EXPORT void po_draw(int *, void **, void *self) {
    // Scripts can write pos directly, so the curve is refitted before it is drawn.
    polynomial_update(poly_of(self));
    rux_redraw_obj(self);
}

MK_EXPORT int po_set_plot(int *, void **args, void *self) {
    Polynomial *p = poly_of(self);
    const int steps = int_arg(args, 2);
    p->steps = steps >= 1 ? steps + 1 : 100;
    p->xmin = float_arg(args, 0);
    p->xmax = float_arg(args, 1);
    // Equal limits, which includes both left out, switch back to the range of the points. The next
    // polynomial_update then fills it in.
    p->auto_range = p->xmin == p->xmax;
    return p->auto_range;
}

MK_EXPORT int po_set_mode(int *, void **args, void *self) {
    Polynomial *p = poly_of(self);
    const int mode = int_arg(args, 0), previous = p->base.mode;
    if (mode >= kCreate && mode <= kPolyOnly) {
        p->base.mode = mode;
        // The change between these modes does not alter the picture; a redraw is needed when
        // hidden markers come back.
        if (previous == kNoMarkers) rux_redraw_obj(p);
    } else if (mode == kPassive) {
        p->base.mode = mode;
    } else if (mode == kNoMarkers) {
        p->base.mode = mode;
        if (previous != kNoMarkers) rux_redraw_obj(p);
    } else {
        // The old mode stays in force.
        prog_throw("badarg:value", "set_mode(): arg #1: illegal mode: %d\n", mode);
    }
    return 0;
}

// The pointer is good until resize_points reallocates the coefficients, so it should be fetched
// again after points are inserted or removed.
MK_EXPORT void *po_coef(int *count, void *data) {
    Polynomial *p = poly_of(data);
    if (count) *count = p ? p->base.num : 0;
    return p ? p->coef : nullptr;
}

MK_EXPORT float po_eval(int *, void **args, void *self) {
    Polynomial *p = poly_of(self);
    if (is_parametric(p)) {
        prog_throw("badop", "polynomial:eval(): too few arguments for parametric polynomial!!\n");
        return 0;
    }
    return poly_y(p, float_arg(args, 0));
}

namespace {

/* The parameter of a parametric eval: its fraction unless it is whole. */
bool parametric_t(Polynomial *p, void **args, float *t) {
    if (!is_parametric(p)) {
        prog_throw("badop",
                   "polynomial:eval(): too many arguments for non-parametric polynomial!!\n");
        return false;
    }
    *t = float_arg(args, 0);
    // 1.25 becomes 0.25 and -0.25 becomes 0.75. Whole values stay, so t = 1 still means the end of
    // an open curve and does not wrap to its start.
    if (*t != std::floor(*t)) *t -= std::floor(*t);
    return true;
}

} // namespace

MK_EXPORT float po_1_eval(int *dims, void **args, void *self) {
    Polynomial *p = poly_of(self);
    float t = 0;
    if (!parametric_t(p, args, &t)) return 0;
    // The length is checked before the array is touched, as two floats are written. The result
    // goes into xy; the returned 0 carries no value.
    if (dims[1] < 2) {
        prog_throw("badarg:array:dim", "polynomial:eval(): dim of arg #2 (%d) must be >= 2!\n",
                   dims[1]);
        return 0;
    }
    auto *xy = static_cast<float *>(args[1]);
    poly_xy(p, t, &xy[0], &xy[1]);
    return 0;
}

MK_EXPORT float po_2_eval(int *dims, void **args, void *self) {
    Polynomial *p = poly_of(self);
    float t = 0;
    if (!parametric_t(p, args, &t)) return 0;
    float x = 0, y = 0;
    poly_xy(p, t, &x, &y);
    // Either output may be left out; it is then skipped.
    if (dims[1] != 0 && args[1]) *static_cast<float *>(args[1]) = x;
    if (dims[2] != 0 && args[2]) *static_cast<float *>(args[2]) = y;
    return 0;
}

/* ---- saved data ---- */

MK_EXPORT void po_SAVE_polynomial(FILE *f, void *data) {
    // Just the base part is stored. Coefficients and splines follow from the points and are
    // computed again on loading.
    if (f && data) save_base(f, &poly_of(data)->base);
}

MK_EXPORT void po_LOAD_polynomial(FILE *f, void *data) {
    Polynomial *p = poly_of(data);
    // The present num goes along as the fixed count, because the arrays of this object were sized
    // for it. On failure the curve is neither refitted nor redrawn.
    if (!f || !p || load_base(f, &p->base, p->base.num) < 0) return;
    // The splines are rebuilt over the loaded points before the update refits the curve and places
    // the centre.
    make_splines(p);
    polynomial_update(p);
    rux_redraw_obj(p);
}

MK_EXPORT void po_CTRL_polynomial(int mode, void *data) {
    if (data && mode == INIT && poly_of(data)->base.enabled) rux_redraw_obj(data);
}

} // extern "C"
