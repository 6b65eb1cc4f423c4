/* Restrictions and regions of interest: image widths of packed fields and the rectangles that image units restrict their work to.
 *
 * A region set on a field spreads two ways. Up the chain of writers every
 * writer's field gets the smallest rectangle covering the regions of all
 * fields that read it, so a producer computes what all its consumers need;
 * down the readers the region passes unchanged. Regions are kept clamped to
 * their image. */
#include <algorithm>
#include <cstdio>

#include "rux_kernel.h"
#include "unit_records.h"

namespace {

/* x, y of the lower-left corner, width, height. */
struct Region {
    int x, y, w, h;
    bool operator==(const Region &) const = default;
};

Region region_of(const field *f) { return {f->roi[0], f->roi[1], f->roi[2], f->roi[3]}; }

void set_region(field *f, Region r) {
    f->roi[0] = r.x;
    f->roi[1] = r.y;
    f->roi[2] = r.w;
    f->roi[3] = r.h;
}

/* Stores a region through the pointers that are given. */
void write_region(Region r, int *xll, int *yll, int *dx, int *dy) {
    if (xll) *xll = r.x;
    if (yll) *yll = r.y;
    if (dx) *dx = r.w;
    if (dy) *dy = r.h;
}

/* The smallest rectangle covering both. */
Region cover(Region a, Region b) {
    const long x0 = std::min(a.x, b.x);
    const long y0 = std::min(a.y, b.y);
    const long x1 = std::max(static_cast<long>(a.x) + a.w, static_cast<long>(b.x) + b.w);
    const long y1 = std::max(static_cast<long>(a.y) + a.h, static_cast<long>(b.y) + b.h);
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

const char *side_of(const field *f) { return (f->flags & FIELD_OUTPUT) ? "out" : "in"; }

const char *unit_name_of(const field *f) { return f->u != nullptr ? f->u->name : "?"; }

/* The element count of a packed field's image. */
int pixels_of(field *f) { return f->np > 0 ? dim_of_p(f->p[0]) : 0; }

/* The field a descriptor names, or null. */
field *described_field(unitptr u, fielddesc d) {
    if (legalfield(u, d) != 1) return nullptr;
    switch (d.dir) {
        case -2:
            return rux::field_of(u, u->ninp - 1, 0);
        case -3:
            return rux::field_of(u, u->ninp - 2, 0);
        default:
            return rux::field_of(u, d.idx, d.dir);
    }
}

/* The field of a call naming it by unit and descriptor, or null after
 * message 2 with the argument position of the unit or of the descriptor. */
field *checked_field(unitptr u, fielddesc d, const char *routine, int unit_arg, int field_arg) {
    if (is_not_unit(u)) {
        error_msg(2, routine, unit_arg, nullptr);
        return nullptr;
    }
    field *f = described_field(u, d);
    if (f == nullptr) error_msg(2, routine, field_arg, nullptr);
    return f;
}

/* Raises a region to cover all reader fields of the writer w that have a
 * region of their own. */
Region covering_readers(pin *w, Region r) {
    for (pin *q = headr_of(w); q != nullptr; q = succr_of(q)) {
        field *rf = f_of_p(q);
        if (rf == nullptr) continue;
        if (rf->imgwidth == 0) {
            rux_warning("%S:\n%sput field ? of unit %s has uninitialized width!\n",
                        "set_restriction", side_of(rf), unit_name_of(rf));
            continue;
        }
        const Region own = region_of(rf);
        if (own.w != 0 && own.h != 0) r = cover(r, own);
    }
    return r;
}

void update_writers(field *f, Region r) {
    for (;;) {
        if (region_of(f) == r) return;
        set_region(f, r);
        pin *w = f->np > 0 ? w_of(f->p[0]) : nullptr;
        if (w == nullptr || w == &VPIN) return;
        field *wf = f_of_p(w);
        if (wf == nullptr) return;
        r = covering_readers(w, r);
        f = wf;
    }
}

void update_readers(field *f, Region r) {
    if (f->imgwidth == 0 || f->np == 0) return;
    for (pin *q = headr_of(f->p[0]); q != nullptr; q = succr_of(q)) {
        field *rf = f_of_p(q);
        if (rf == nullptr) continue;
        if (region_of(rf) == r) break;
        set_region(rf, r);
        update_readers(rf, r);
    }
}

/* The requested region clamped to the image. */
Region clamped(field *f, Region r) {
    const int width = f->imgwidth;
    const int height = pixels_of(f) / width;
    r.x = std::clamp(r.x, 0, std::max(width - 1, 0));
    r.y = std::clamp(r.y, 0, std::max(height - 1, 0));
    r.w = std::clamp(r.w, 0, std::max(width - r.x, 0));
    r.h = std::clamp(r.h, 0, std::max(height - r.y, 0));
    return r;
}

/* 1 when the field can carry a region, else the report (field argument 5)
 * and -1; codes prints the "iErrcode" line of set_restriction. */
int check_restrictable(field *f, const char *routine, bool codes) {
    if (f->dim >= 0) {
        if (codes) rux_printf("iErrcode: %d\n", -1);
        error_msg(36, routine, 5, nullptr);
        return -1;
    }
    if (f->imgwidth == 0) {
        if (codes) rux_printf("iErrcode: %d\n", -2);
        error_msg(37, routine, 5, nullptr);
        return -1;
    }
    return 1;
}

int restrict_field(field *f, Region r, const char *routine) {
    if (check_restrictable(f, routine, true) < 0) return -1;
    if (TRACE_ON)
        rux_fprintf(stderr,
                    "setting restriction for %sput field %d of unit %s:\n  xll=%d yll=%d dx=%d "
                    "dy=%d\n",
                    side_of(f), id_of_f(f), unit_name_of(f), r.x, r.y, r.w, r.h);
    r = clamped(f, r);
    const bool changed = !(region_of(f) == r);
    update_writers(f, r);
    if (changed) update_readers(f, r);
    return 1;
}

int make_rectangular(int width, int height, field *f, const char *routine) {
    if (f->dim >= 0) {
        error_msg(2, routine, 3, nullptr);
        return -1;
    }
    if (width <= 0 || height <= 0 ||
        static_cast<long long>(width) * height > static_cast<long long>(pixels_of(f))) {
        error_msg(38, routine, 0, nullptr);
        return -1;
    }
    f->imgwidth = width;
    f->roi[2] = width;
    f->roi[3] = height;
    return 1;
}

} // namespace

extern "C" {

int set_field_rectangular(int width, int height, fielddesc d, unitptr u) {
    field *f = checked_field(u, d, "set_field_rectangular", 4, 3);
    if (f == nullptr) return -1;
    return make_rectangular(width, height, f, "set_field_rectangular");
}

int rux_init_roi(int width, int height, field *f) {
    if (f == nullptr) {
        error_msg(2, "rux_init_roi", 3, nullptr);
        return -1;
    }
    return make_rectangular(width, height, f, "rux_init_roi");
}

int set_restriction(int xll, int yll, int dx, int dy, fielddesc d, unitptr u) {
    field *f = checked_field(u, d, "set_restriction", 6, 5);
    if (f == nullptr) return -1;
    return restrict_field(f, {xll, yll, dx, dy}, "set_restriction");
}

int rux_set_roi(int xll, int yll, int dx, int dy, field *f) {
    if (f == nullptr) {
        error_msg(2, "rux_set_roi", 5, nullptr);
        return -1;
    }
    return restrict_field(f, {xll, yll, dx, dy}, "rux_set_roi");
}

int get_restriction(int *xll, int *yll, int *dx, int *dy, fielddesc d, unitptr u) {
    field *f = checked_field(u, d, "get_restriction", 6, 5);
    if (f == nullptr) return -1;
    if (f->dim < 0 && f->imgwidth == 0) {
        error_msg(37, "get_restriction", 5, nullptr);
        return -1;
    }
    const Region r = region_of(f);
    if (TRACE_ON) {
        rux_fprintf(stderr, "getting restriction for %sput field %d of unit %s\n", side_of(f),
                    id_of_f(f), unit_name_of(f));
        rux_fprintf(stderr, "  Xll=%d Yll=%d Width=%d Height=%d \n", r.x, r.y, r.w, r.h);
    }
    write_region(r, xll, yll, dx, dy);
    return 1;
}

int rux_get_roi(int *xll, int *yll, int *dx, int *dy, int *width, int *height, field *f) {
    if (f == nullptr) {
        error_msg(2, "rux_get_roi", 7, nullptr);
        return 0;
    }
    if (f->imgwidth == 0) {
        rux_warning(
            "%S:\n%sput field %d of unit %s: image of zero width!\n[possibly missing "
            "rux_init_roi() call in constructor!\n",
            "rux_get_roi", side_of(f), id_of_f(f), unit_name_of(f));
        return 0;
    }
    const int pixels = pixels_of(f);
    if (pixels % f->imgwidth != 0)
        rux_warning("%S:\ninconsistent image size: image of %d pixels cannot have width %d!\n",
                    "rux_get_roi", pixels, f->imgwidth);
    const Region r = region_of(f);
    write_region(r, xll, yll, dx, dy);
    if (width) *width = f->imgwidth;
    if (height) *height = pixels / f->imgwidth;
    return 1;
}

void set_restriction_priority(void) {}

} // extern "C"
