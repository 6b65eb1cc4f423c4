/* The iso_surface unit: the marching-cubes surface of an int grid drawn as a culled wire frame into a plot3d_unit window, or handed to its creator's routine, with its operands run once per triangle.
 *
 * The unit's first vqueue block points to its iso_surface_data, which owns
 * the current surface; the surface is kept while the level is unchanged
 * and the control input is -1. */
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "draw_units_internal.h"
#include "operands_internal.h"
#include "rux_plot.h"

namespace {

// Turns a level, an int grid and colours into triangle strips, then draws them or passes them to a
// routine. The constructor parses the options, allocates the record and installs the hooks; exec,
// redraw and removal all reach that record through record_of. Exec rebuilds the cached surface
// when needed and zeroes the outputs before any triangle is handled. Drawing and
// operate_isosurface both decode strips with read_strip and send triangles through
// iterate_for_current_triangle, which fills the outputs before running the operands.
// operate_isosurface only reads the cached surface, so an exec must have built one first.
constexpr const char *kName = "rux_iso";
constexpr int kCtrlWinfoGoes = -49; /* sent before the window information is freed */

// The block holds the record's address, not the record, hence the double pointer. Null means no
// unit, no block or an empty block, and callers must test for it.
iso_surface_data *record_of(unitptr u) {
    if (is_not_unit(u) || u->vq == nullptr || u->vq->data == nullptr) return nullptr;
    return *static_cast<iso_surface_data **>(u->vq->data);
}

float &scalar(unitptr u, int field) { return *static_cast<float *>(get_adr(u->inp[field]->p[0])); }

/* The first word that starts with a letter or digit at the beginning of
 * the options or right after a space: the window's name, or "". */
std::string window_name(const char *options) {
    if (options == nullptr) return {};
    for (const char *p = options; *p; ++p) {
        // A word starts only at the beginning or after a space, so letters behind a dash are
        // passed over: "-c5 win" gives "win". A detached number counts as a word, so "-c 5 win"
        // gives "5".
        if (p != options && p[-1] != ' ') continue;
        if (!std::isalnum(static_cast<unsigned char>(*p))) continue;
        const char *end = p;
        while (*end && !std::isspace(static_cast<unsigned char>(*end))) ++end;
        return std::string(p, end);
    }
    return {};
}

/* What the option fields set. */
struct Options {
    char mode = 0;
    int both_sides = 0;
    long colour_values = 0; /* 0: the default */
    float colour_default = 1.0f;
    float scales[3] = {0.003921569f, 0.003921569f, 0.003921569f};
};

// Turns a colour range into a factor: 255 gives 0.003921569. Anything below 1, zero and negatives
// included, gives 1, so there is no division by zero.
float scale_of(float c) { return c >= 1.0f ? 1.0f / c : 1.0f; }

Options read_options(const char *options, bool windowed, long points) {
    Options o;
    int count = 0;
    float v[4] = {0, 0, 0, 0};
    // With a window only c, i and b are asked for; the per-point upper-case modes belong to units
    // without one.
    const char *letters = windowed ? "cib" : "RHICrhicb";
    for (const char *p = options; p && (p = rux_options(p, letters, &count, &v[0], &v[1], &v[2], &v[3]));
         ++p) {
        const char letter = *p;
        if (letter == 'b') {
            o.both_sides = 1;
            continue;
        }
        // A later mode letter replaces an earlier one, but scales set by the earlier one stay
        // unless the later one brings its own values.
        o.mode = letter;
        switch (letter) {
            case 'c':
            case 'i':
                o.colour_values = 1;
                o.colour_default = count >= 1 ? static_cast<float>(rux_to_gl_color(static_cast<int>(v[0]))) : 1.0f;
                break;
            case 'h':
            case 'r':
                o.colour_values = 3;
                break;
            case 'C':
            case 'I':
                o.colour_values = points;
                break;
            default: /* 'H', 'R' */
                o.colour_values = 3 * points;
                break;
        }
        // One value sets all three scales, two leave the third as it was. For c and i the same
        // first value is also the default colour, so a 5 there gives scales of 0.2 as well.
        if (count == 1) o.scales[0] = o.scales[1] = o.scales[2] = scale_of(v[0]);
        if (count == 2) o.scales[0] = scale_of(v[0]), o.scales[1] = scale_of(v[1]);
        if (count >= 3)
            for (int m = 0; m < 3; ++m) o.scales[m] = scale_of(v[m]);
    }
    // Reached with mode 0 when no letter was given or only b, which sets no mode.
    if (o.mode == 0) o.mode = windowed ? 'i' : 'r';
    if (o.colour_values == 0) o.colour_values = windowed ? 1 : 3;
    return o;
}

/* The level input truncated toward zero, held within the ints. */
int level_of(float value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    // 2147483520 is the largest float below 2^31, so the cast never sees a value outside the int
    // range.
    if (value >= 2147483520.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

void write_triple(unitptr u, int index, const float *v) {
    // A unit made with 0 operands has no outputs, so this test turns every write into a no-op for
    // it.
    if (index >= u->nout || u->out[index]->np < 3) return;
    for (int i = 0; i < 3; ++i) *static_cast<float *>(get_adr(u->out[index]->p[i])) = v[i];
}

/* One strip read out of a surface: its vertices' x, y, z and its normals. */
struct Strip {
    int n = 0;
    std::vector<float> points;  /* 3 per vertex */
    std::vector<float> normals; /* 3 per triangle */
};

/* Reads the strip at `at`; the position after it. */
const float *read_strip(const float *at, int stride, Strip *s) {
    s->n = static_cast<int>(*at++);
    s->points.resize(3 * static_cast<size_t>(s->n));
    s->normals.resize(3 * static_cast<size_t>(s->n > 2 ? s->n - 2 : 0));
    std::memcpy(s->normals.data(), at, 3 * sizeof(float));
    at += 3;
    for (int k = 0; k < s->n; ++k) {
        if (k >= 3) {
            std::memcpy(&s->normals[3 * (k - 2)], at, 3 * sizeof(float));
            at += 3;
        }
        // The position is the last three floats of a vertex; at stride 6 the three colour values
        // before it are skipped.
        std::memcpy(&s->points[3 * k], at + stride - 3, 3 * sizeof(float));
        at += stride;
    }
    return at;
}

} // namespace

extern "C" {

unitptr iso_surface(int operands, int nx, int ny, int nz, char *options, RuxIsoSurfaceFn routine,
                    unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "iso_surface", 1, nullptr);
        return nullptr;
    }
    const long long points = static_cast<long long>(nx) * ny * nz;
    // The limit keeps 3 * points, the largest colour input, within an int. INT_MIN is refused
    // because its negation, taken below for nops, would overflow.
    if (nx < 0 || ny < 0 || nz < 0 || points > INT_MAX / 3 || operands == INT_MIN) {
        error_msg(2, "iso_surface", nx < 0 ? 2 : ny < 0 ? 3 : nz < 0 ? 4 : 1, nullptr);
        return nullptr;
    }
    const std::string window = window_name(options);
    const Options o = read_options(options, !window.empty(), static_cast<long>(points));
    // Named strings, because the in array keeps only their c_str pointers, which must stay valid
    // until the unit is made.
    const std::string grid_spec = "i" + std::to_string(points);
    const std::string colour_spec = "i" + std::to_string(o.colour_values);
    const char *in[4] = {"s1", grid_spec.c_str(), colour_spec.c_str(), "s1"};
    const char *out[4] = {"s3", "s3", "s3", "s3"};
    unitptr u = primitive_unit3(4, in, operands != 0 ? 4 : 0, out, host);
    auto *r = static_cast<iso_surface_data *>(std::calloc(1, sizeof(iso_surface_data)));
    if (u == nullptr || r == nullptr || v_put(u, sizeof r, &r) == nullptr) {
        std::free(r);
        if (u != nullptr) remove_unit(u);
        error_msg(30, "iso_surface", 0, nullptr);
        return nullptr;
    }
    u->vq->own = -1; /* the block holds the record's address: both go together */
    u->vcur = u->vq;
    r->nx = nx;
    r->ny = ny;
    r->nz = nz;
    // Scales the grid to run from 0 to 1 along each axis: 5 points give a step of 0.25. A single
    // point gets step 0 instead of a division by zero; make_isosurface returns an empty surface
    // for such a grid.
    r->sx = nx > 1 ? 1.0f / static_cast<float>(nx - 1) : 0.0f;
    r->sy = ny > 1 ? 1.0f / static_cast<float>(ny - 1) : 0.0f;
    r->sz = nz > 1 ? 1.0f / static_cast<float>(nz - 1) : 0.0f;
    r->control = 1.0f;
    std::memcpy(r->scales, o.scales, sizeof r->scales);
    r->mode = o.mode;
    r->both_sides = o.both_sides;
    r->operands = operands;
    r->routine = routine;
    if (!window.empty()) {
        r->winfo = rux_make_winfo(window.c_str(), u);
        rux_init_winfo(options, "cib", r->winfo);
    }
    if (o.colour_values == 1 && u->inp[2]->np > 0)
        *static_cast<int *>(get_adr(u->inp[2]->p[0])) = static_cast<int>(o.colour_default);
    // Any control value but -1 rebuilds on every exec, so a new unit does so until this input is
    // set to -1.
    scalar(u, 3) = 1.0f;
    u->exec = exec_rux_iso;
    u->remove = remove_rux_iso;
    u->adapt = adapt_rux_iso;
    u->ctrl = ctrl_rux_iso;
    u->load = load_rux_iso;
    u->save = save_rux_iso;
    u->nops = operands < 0 ? -operands : operands;
    label(u, kName);
    return u;
}

int exec_rux_iso(unitptr u) {
    iso_surface_data *r = record_of(u);
    if (r == nullptr) {
        error_msg(2, "exec_rux_iso", 1, nullptr);
        return -1;
    }
    const int level = level_of(scalar(u, 0));
    const float control = scalar(u, 3);
    // Only the level is compared. While control is -1, a changed grid or colour input does not
    // show until the level changes too.
    if (r->surface == nullptr || level != r->level || control != -1.0f) {
        r->level = level;
        r->control = control;
        std::free(r->surface);
        int *grid = static_cast<int *>(get_adr(u->inp[1]->p[0]));
        int *colours = static_cast<int *>(get_adr(u->inp[2]->p[0]));
        r->surface = make_isosurface(r->nx, r->ny, r->nz, r->sx, r->sy, r->sz, grid, colours,
                                     r->mode, r->scales, level);
        // The surface is now null, so the next exec tries again whatever the control input says.
        if (r->surface == nullptr) {
            rux_error("out of memory");
            rux::plot::keep_operands_for_the_unit(u);
            return 0;
        }
    }
    // Leaves zeros in the outputs when no triangle follows, as with an empty surface or a negative
    // operand count.
    if (u->nops != 0) iterate_zero(u);
    if (r->operands >= 0) {
        if (r->winfo != nullptr) {
            const int saved = rux_get_color();
            const int *colour = static_cast<int *>(get_adr(u->inp[2]->p[0]));
            rux_color(rux_to_gl_color(colour != nullptr && dim_of_p(u->inp[2]->p[0]) > 0 ? *colour : 1));
            draw_isosurface(r, u);
            rux_color(saved);
        } else if (r->routine != nullptr) {
            // The record still owns the surface, and the next rebuild or the unit's removal frees
            // it, so the routine must neither free it nor keep the pointer.
            r->routine(r->mode, r->scales, r->surface, u);
        } else {
            rux_warning("%S: no suitable window to use!\n", "iso_surface");
        }
    }
    rux::plot::keep_operands_for_the_unit(u);
    return 0;
}

void draw_isosurface(iso_surface_data *r, unitptr u) {
    if (r == nullptr || r->surface == nullptr) return;
    if (rux_begin_draw(r->winfo) == nullptr) {
        rux_warning("%S: unable to find plot3d-window!", "iso_surface");
        return;
    }
    const bool open = rux_window_is_open() != 0;
    // Stays zero when the window is not open; every dot product below is then 0 and, unless both
    // sides are wanted, each triangle is culled.
    float view[3] = {0, 0, 0};
    if (open) {
        rux_color(7);
        rux_get_viewing_direction(view);
    }
    const int stride = std::isupper(static_cast<unsigned char>(r->mode)) ? 6 : 3;
    Strip s;
    std::vector<float> q;
    for (const float *at = r->surface; *at != 0.0f;) {
        at = read_strip(at, stride, &s);
        q.assign(2 * static_cast<size_t>(s.n), 0.0f);
        rux_datseq_to_pix3f(s.points.data(), q.data(), s.n, 3);
        float *P = s.points.data();
        const float *Q = q.data();
        bool drew_previous = false;
        for (int t = 0; t + 2 < s.n; ++t) {
            float *normal = &s.normals[3 * t];
            // Runs before the culling test, so operands also see triangles that are not drawn.
            if (u->nops != 0) {
                if (t == 0) {
                    iterate_for_current_triangle(P + 3, P, P + 6, normal, u);
                } else {
                    iterate_for_current_triangle(P + 3 * t, P + 3 * (t + 1), P + 3 * (t + 2), normal, u);
                    // Operands may have moved the pen. A drawn triangle t - 1 ends at vertex t,
                    // and the strokes below continue from there.
                    rux_move2(Q[2 * t], Q[2 * t + 1]);
                }
            }
            // Only a negative product counts as facing the viewer, so a triangle without area,
            // whose normal is zero, is culled.
            if (!r->both_sides &&
                !(view[0] * normal[0] + view[1] * normal[1] + view[2] * normal[2] < 0.0f)) {
                drew_previous = false;
                continue;
            }
            if (open) {
                // The pen goes 1, 0, 2, 1 and ends at vertex 1, where triangle 1 picks it up.
                if (t == 0) {
                    rux_move2(Q[2], Q[3]);
                    rux_draw2(Q[0], Q[1]);
                    rux_draw2(Q[4], Q[5]);
                    rux_draw2(Q[2], Q[3]);
                } else {
                    // After a culled triangle the shared edge is missing and the pen is elsewhere.
                    // Drawing from t + 1 to t supplies both; otherwise triangle 1 needs just the
                    // strokes 1 to 3 and 3 to 2.
                    if (!drew_previous) {
                        rux_move2(Q[2 * (t + 1)], Q[2 * (t + 1) + 1]);
                        rux_draw2(Q[2 * t], Q[2 * t + 1]);
                    }
                    rux_draw2(Q[2 * (t + 2)], Q[2 * (t + 2) + 1]);
                    rux_draw2(Q[2 * (t + 1)], Q[2 * (t + 1) + 1]);
                }
            }
            drew_previous = true;
        }
    }
    /* ended whenever it began, open or not, so that no drawing stays begun */
    rux_end_draw(r->winfo);
}

int operate_isosurface(iso_surface_data *r, unitptr u) {
    if (r == nullptr || r->surface == nullptr || *r->surface == 0.0f) return 0;
    /* vertex order of triangles 0 .. 3 of a strip, as in the walk over a drawn strip */
    static const int order[4][3] = {{0, 1, 2}, {3, 2, 1}, {4, 2, 3}, {5, 4, 3}};
    int triangles = 0;
    Strip s;
    for (const float *at = r->surface; *at != 0.0f;) {
        /* an upper-case surface is walked by its positions all the same */
        at = read_strip(at, std::isupper(static_cast<unsigned char>(r->mode)) ? 6 : 3, &s);
        // The bound of 4 matches the rows of the order table; a strip of 6 vertices uses all of
        // them.
        for (int t = 0; t + 2 < s.n && t < 4; ++t, ++triangles) {
            float *P = s.points.data();
            iterate_for_current_triangle(P + 3 * order[t][0], P + 3 * order[t][1], P + 3 * order[t][2],
                                         &s.normals[3 * t], u);
        }
    }
    rux::plot::keep_operands_for_the_unit(u);
    return triangles;
}

void iterate_zero(unitptr u) {
    const float zero[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i) write_triple(u, i, zero);
}

void iterate_for_current_triangle(float *a, float *b, float *c, float *normal, unitptr u) {
    write_triple(u, 0, a);
    write_triple(u, 1, b);
    write_triple(u, 2, c);
    write_triple(u, 3, normal);
    rux::plot::run_operands(u);
}

int remove_rux_iso(unitptr u) {
    if (iso_surface_data *r = record_of(u)) {
        std::free(r->surface);
        // Cleared at once because the control message below goes out while the record can still be
        // reached. The record itself is not freed here, since it goes with its block.
        r->surface = nullptr;
        if (r->winfo != nullptr) {
            ctrl_unit(kCtrlWinfoGoes, u);
            rux_free_winfo(r->winfo);
            r->winfo = nullptr;
        }
    }
    return DELETE_DEFAULT(u);
}

int adapt_rux_iso(unitptr u) {
    if (!is_not_unit(u) && u->vcur != nullptr) vp_get(u);
    return 0;
}

int ctrl_rux_iso(int mode, unitptr u) {
    if (record_of(u) == nullptr) return 0;
    if (mode != W_REDRAW && !(mode == RUX_CTRL_REDRAW_OWN && rux_window_is_open())) return 0;
    const unsigned flags = u->flags;
    // The skip flag is lifted for this one run; restoring the whole word afterwards also undoes
    // any flag change made during it.
    u->flags &= ~UNIT_SKIP_EXEC;
    exec_rux_iso(u);
    u->flags = flags;
    return 0;
}

int load_rux_iso(FILE *fp, unitptr u) { return rux::plot::read_input_values(fp, u); }

int save_rux_iso(FILE *fp, unitptr u) { return rux::plot::write_input_values(fp, u); }

} // extern "C"
