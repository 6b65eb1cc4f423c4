/* The draw_area unit: a filled or outlined polygon or rectangle in a named window, moved, turned and scaled from its pins.
 *
 * The unit redraws from its pins and keeps only, in inverting mode, the
 * outline it drew last in pixels, which it draws again with exclusive-or
 * to erase it before drawing the new one. */
#include <cmath>
#include <string>
#include <vector>

#include "rux_plot.h"

namespace {

// Turns the corner values on a unit's pins into pixels and draws them as one polygon. Creation
// reads the option letters into a record, sizes the corner field, and stores a pointer to the
// record in the unit's vqueue, where execution, control and removal find it again through
// record_of. Execution scales, turns and moves the corners in data coordinates and converts them
// to pixels last. In inverting mode those pixels stay in the record, so the next run can erase
// them before it overwrites them. A redraw request goes through the same execution path with the
// erase step disarmed.
constexpr const char *kName = "draw_area";
constexpr float kDegree = static_cast<float>(3.14159265358979323846 / 180.0);
enum Field { kOrigin = 0, kCorners = 1, kColour = 2, kAngle = 3, kScale = 4 };

struct AreaRecord {
    struct winfo *winfo = nullptr;
    int mode = 0;               /* 1 "B", 2 "I"                              */
    int n = 0;                  /* corner count as made (0: dynamic array)   */
    int last_count = 0;         /* corners drawn last                        */
    int last_colour = 0;        /* colour drawn last                         */
    int inverting = 0;          /* the previous area is erased first         */
    std::vector<float> outline; /* last outline in pixels (inverting mode)   */
    int regular = 0;            /* "R": corners of a regular polygon         */
    int rectangle = 0;          /* "R w:h": rectangle mode                   */
    int contour = 0;            /* "C": outline only                         */
    float rect_w = 0, rect_h = 0;
    float angle_unit = 1.0f; /* radians, or degrees with "D"              */
};

float &in_value(unitptr u, int f, int i) { return *static_cast<float *>(get_adr(u->inp[f]->p[i])); }

// The vqueue block holds the record's address, not the record, hence the double pointer. The exec
// comparison rejects units of another kind, whose vqueue data must not be read as an AreaRecord.
// It also means that a unit has no record here until draw_area has set u->exec.
AreaRecord *record_of(unitptr u) {
    if (is_not_unit(u) || u->exec != exec_draw_area || !u->vq || !u->vq->data) return nullptr;
    return *static_cast<AreaRecord **>(u->vq->data);
}

void read_options(AreaRecord *r, const char *options) {
    int count = 0;
    float a = 0, b = 0, c = 0, d = 0;
    for (const char *p = options; p && (p = rux_options(p, "BCDIR", &count, &a, &b, &c, &d)); ++p) {
        switch (*p) {
            case 'B':
                r->mode = 1;
                break;
            case 'C':
                // A bare C selects the outline; a C followed by numbers leaves the fill on. The
                // same option string also goes to rux_init_winfo with C among its letters.
                if (count == 0) r->contour = 1;
                break;
            case 'D':
                r->angle_unit = kDegree;
                break;
            case 'I':
                r->mode = 2;
                r->inverting = 1;
                break;
            case 'R':
                // R alone asks for a regular polygon, and R with two or more numbers for a
                // rectangle of that size. With exactly one number neither flag is set.
                if (count == 0) {
                    r->regular = 1;
                } else if (count >= 2) {
                    r->rectangle = 1;
                    r->rect_w = a;
                    r->rect_h = b;
                }
                break;
            default:
                break;
        }
    }
}

/* The corner values (2 per corner) from the scalar pins, the packed pin or
 * the dynamic array. */
struct Corners {
    const float *array = nullptr;
    field *scalars = nullptr;
    long values = 0;
    // There is no bounds check, so callers must keep i below values. A missing dynamic array
    // leaves both pointers null with values at 0, and indexing it would read through null.
    float operator[](long i) const {
        return array ? array[i] : *static_cast<float *>(get_adr(scalars->p[i]));
    }
};

Corners corners_of(unitptr u, const AreaRecord *r) {
    Corners c;
    field *f = u->inp[kCorners];
    // The corner count given at creation decides the source. With n = 0 the array and its length
    // are looked up afresh on each call, since they can change between runs. A packed pin has a
    // negative dim whose size is the number of floats, so -8 means 8 values or 4 corners.
    if (r->n == 0) {
        const auto *a = static_cast<const dynarray_t *>(get_adr(f->p[0]));
        if (a && a->data) {
            c.array = static_cast<const float *>(a->data);
            c.values = rux_dim_of_dyn_inp(u, kCorners, 0);
        }
    } else if (f->dim < 0) {
        c.array = static_cast<const float *>(get_adr(f->p[0]));
        c.values = -f->dim;
    } else {
        c.scalars = f;
        c.values = f->np;
    }
    return c;
}

void draw_polygon(const AreaRecord *r, int corners, const float *points) {
    if (corners <= 0) return;
    if (r->contour)
        rux_polygon_contour(corners, points);
    else
        rux_filled_polygon(corners, points);
}

/* The rectangle's corners turned by angle about its centre and moved to (cx, cy). */
void mk_rectangle(float cx, float cy, float w, float h, float angle, float *points) {
    const float c = std::cos(angle), s = std::sin(angle);
    // The corners run round the rectangle, so joining them in order gives no crossing lines. With
    // w = 4, h = 2 and a quarter turn about (0, 0), the first corner (-2, -1) lands on (1, -2).
    const float x[4] = {-w / 2, w / 2, w / 2, -w / 2}, y[4] = {-h / 2, -h / 2, h / 2, h / 2};
    for (int i = 0; i < 4; ++i) {
        points[2 * i] = cx + x[i] * c - y[i] * s;
        points[2 * i + 1] = cy + x[i] * s + y[i] * c;
    }
}

int exec_area(unitptr u, AreaRecord *r) {
    const float s = in_value(u, kScale, 0);
    // This return comes before the graphics are taken, so nothing needs releasing. An outline kept
    // from an earlier run stays in the record and in the window.
    if (s == 0) return 0;
    rux_get_graphics();
    u->ctrl = ctrl_draw_area;
    if (!rux_begin_draw2(r->winfo, u)) {
        rux_release_graphics();
        return 0;
    }
    const float cx = in_value(u, kOrigin, 0), cy = in_value(u, kOrigin, 1);
    const float A = in_value(u, kAngle, 0) * r->angle_unit;
    // Converting a float outside the int range is undefined in C++, so the pin is first held to
    // plus or minus one million, and NaN or infinity becomes 0. A pin of 3e9 therefore gives
    // 1000000.
    const float cpin = in_value(u, kColour, 0);
    const int colour = rux_to_gl_color(
        std::isfinite(cpin) ? static_cast<int>(std::fmax(std::fmin(cpin, 1e6f), -1e6f)) : 0);
    const bool open = rux_window_is_open() != 0;
    if (open) {
        // Drawing the same pixels twice in the same colour with exclusive-or restores what was
        // there. This must come before points is resized below, because in inverting mode points
        // is the very buffer that holds the old outline.
        if (r->inverting) {
            rux_inverse(1);
            rux_color(r->last_colour);
            if (r->last_count > 0) draw_polygon(r, r->last_count, r->outline.data());
        }
        std::vector<float> scratch;
        std::vector<float> &points = r->inverting ? r->outline : scratch;
        int count = 0;
        if (r->rectangle) {
            const Corners c = corners_of(u, r);
            // The size is taken from the pins; the option's numbers were merely their starting
            // values. Scaling comes before turning, so pins 3 and 1 with scale 2 give a 6 by 2
            // rectangle.
            const float w = c.values >= 2 ? s * c[0] : 0, h = c.values >= 2 ? s * c[1] : 0;
            float data[8];
            mk_rectangle(cx, cy, w, h, A, data);
            points.resize(8);
            for (int i = 0; i < 4; ++i)
                rux_dat_to_pix2f(data[2 * i], data[2 * i + 1], &points[2 * i], &points[2 * i + 1]);
            count = 4;
        } else {
            const Corners c = corners_of(u, r);
            // Integer division drops an unpaired last value: 7 floats give 3 corners. A count of 0
            // leaves the buffer empty, and draw_polygon then returns at once.
            count = static_cast<int>(c.values / 2);
            points.resize(2 * static_cast<size_t>(count));
            const float ca = std::cos(A), sa = std::sin(A);
            for (int i = 0; i < count; ++i) {
                // The turn is about the corner coordinates' own (0, 0), not the polygon's middle.
                // Corner (1, 0) with scale 2, a quarter turn and origin (5, 5) ends at (5, 7).
                const float x = s * c[2 * i], y = s * c[2 * i + 1];
                rux_dat_to_pix2f(cx + x * ca - y * sa, cy + x * sa + y * ca, &points[2 * i],
                                 &points[2 * i + 1]);
            }
        }
        rux_color(colour);
        // The converted colour is kept, so the erase can hand it straight to rux_color even after
        // the pin has changed.
        r->last_colour = colour;
        draw_polygon(r, count, points.data());
        r->last_count = count;
        if (r->inverting) rux_inverse(0);
    }
    rux_end_draw(r->winfo);
    rux_release_graphics();
    return 0;
}

} // namespace

extern "C" {

unitptr draw_area(int n, const char *window, const char *options, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, kName, 1, nullptr);
        return nullptr;
    }
    auto *r = new AreaRecord;
    read_options(r, options);
    // A rectangle needs one pair of values, width and height, so n keeps just its sign, which
    // chooses packed or scalar pins. Zero becomes 1, so a rectangle does not use a dynamic array.
    if (r->rectangle) n = n < 0 ? -1 : 1;
    // Widening before taking the absolute value matters for the smallest int, whose positive
    // counterpart does not fit an int. An n of -4 gives 8 values and the field "f8"; an n of 4
    // gives "s8".
    const long long values = 2LL * std::llabs(static_cast<long long>(n));
    if (values > (1LL << 28)) {
        delete r;
        error_msg(2, kName, 1, nullptr);
        return nullptr;
    }
    r->n = n;
    const std::string corners = n == 0  ? "<F>"
                                : n > 0 ? "s" + std::to_string(values)
                                        : "f" + std::to_string(values);
    const char *in[] = {"s2", corners.c_str(), "s1", "s1", "s1"};
    unitptr u = primitive_unit3(5, in, 0, nullptr, host);
    // Until u->remove is set, the record belongs to this function, so the failure path has to
    // delete it itself as well as remove the unit.
    if (!u || !v_put(u, sizeof r, &r)) {
        delete r;
        if (u) remove_unit(u);
        error_msg(30, kName, 0, nullptr);
        return nullptr;
    }
    u->vcur = u->vq;
    u->exec = exec_draw_area;
    u->remove = remove_draw_area;
    u->flags |= UNIT_THREAD_SAFE;
    r->winfo = rux_make_winfo(window, u);
    rux_init_winfo(options, "soFGaC", r->winfo);
    if (n != 0 && r->rectangle) {
        if (n > 0) {
            in_value(u, kCorners, 0) = r->rect_w;
            in_value(u, kCorners, 1) = r->rect_h;
        } else {
            float *v = static_cast<float *>(get_adr(u->inp[kCorners]->p[0]));
            v[0] = r->rect_w;
            v[1] = r->rect_h;
        }
    } else if (n != 0 && r->regular) {
        const int k = std::abs(n);
        for (int i = 0; i < k; ++i) {
            // The corners lie on a circle of radius 1, starting at the top and going
            // counter-clockwise in x and y: with k = 4 the first two are (0, 1) and (-1, 0). The
            // scale pin then sets the real size.
            const double t = 2 * 3.14159265358979323846 * i / k;
            const float x = static_cast<float>(-std::sin(t)), y = static_cast<float>(std::cos(t));
            if (n > 0) {
                in_value(u, kCorners, 2 * i) = x;
                in_value(u, kCorners, 2 * i + 1) = y;
            } else {
                float *v = static_cast<float *>(get_adr(u->inp[kCorners]->p[0]));
                v[2 * i] = x;
                v[2 * i + 1] = y;
            }
        }
    }
    in_value(u, kColour, 0) = static_cast<float>(rux_get_color());
    rux_init_ctlpin(u, kScale, 0);
    label(u, kName);
    return u;
}

int exec_draw_area(unitptr u) {
    AreaRecord *r = record_of(u);
    return r ? exec_area(u, r) : -1;
}

int ctrl_draw_area(int mode, unitptr u) {
    AreaRecord *r = record_of(u);
    if (!r) return 0;
    if (mode == W_CLEAR) {
        r->last_count = 0; /* the window was cleared: nothing of ours to erase */
        return 0;
    }
    if (mode != RUX_CTRL_REDRAW_OWN) return 0; /* a closed window draws nothing */
    /* the window was drawn anew: the area is drawn without erasing, and in
     * inverting mode kept as the outline the next execution erases */
    rux_get_graphics();
    int (*own)(int, unitptr) = u->ctrl;
    u->ctrl = CTRL_DEFAULT;
    r->last_count = 0;
    exec_area(u, r);
    u->ctrl = own;
    rux_release_graphics();
    return 0;
}

int remove_draw_area(unitptr u) {
    // The winfo is freed first, while the record still holds its pointer. Clearing the slot
    // afterwards makes record_of return null if the unit is looked up again.
    if (AreaRecord *r = record_of(u)) {
        rux_free_winfo(r->winfo);
        delete r;
        *static_cast<AreaRecord **>(u->vq->data) = nullptr;
    }
    return rux_remove0(u);
}

} // extern "C"
