/* Closed spline contours: whether a point lies inside, and the pixels of an image that lie inside, on or touching the contour. */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "markerkit_internal.h"

using namespace markerkit;

namespace {

Polynomial *poly_of(void *object) { return static_cast<Polynomial *>(object); }

bool is_contour(const Polynomial *p) { return is_parametric(p) && p->xs && p->ys; }

/* The x values where the contour crosses the level y, sorted. */
std::vector<float> crossing_xs(const Polynomial *p, float y) {
    std::vector<float> xs;
    // x is taken at the same parameter t at which the y spline meets the level, so both splines
    // must describe one curve.
    for (float t : spline_crossings(p->ys, y)) xs.push_back(spline_value(p->xs, t));
    std::sort(xs.begin(), xs.end());
    return xs;
}

/* Least and greatest value of the y spline at its extrema. */
void y_extent(const Polynomial *p, float *lo, float *hi) {
    *lo = kNoLimit;
    *hi = -kNoLimit;
    for (float t : spline_extrema(p->ys)) {
        const float v = spline_value(p->ys, t);
        *lo = std::min(*lo, v);
        *hi = std::max(*hi, v);
    }
    // Without extrema the limits are still crossed over, and the value at 0 stands for both.
    if (*lo > *hi) *lo = *hi = spline_value(p->ys, 0);
}

/* A coordinate as a whole number, kept within [-1, limit + 1] before the cast. */
int clamped(float v, int limit) {
    // Casting a float outside the int range is undefined, so the clamp must come first. The bounds
    // -1 and limit + 1 keep a value recognisable as lying off either side.
    return static_cast<int>(std::clamp(v, -1.0f, static_cast<float>(limit) + 1));
}

struct Selection {
    int kind;    /* 1000 border, 2000 interior, 3000 cover */
    int value;   /* written into selected pixels          */
    bool invert; /* the complement is selected            */
};

Selection selection_of(int mode) {
    // The thousands give the kind and the rest the value: 3007 is kind 3000 with value 7.
    if (mode >= 0) return {1000 * (mode / 1000), mode % 1000, false};
    // Division truncates towards zero, so subtracting 999 first rounds the magnitude up: -1993
    // gives -2992 / 1000 = -2, hence kind 2000 and value 7, inverted.
    const int kind = -1000 * ((mode - 999) / 1000);
    return {kind, mode + kind, true};
}

// corners is the number of a pixel's four corners inside the contour, 0 to 4. An unknown kind
// selects nothing, which becomes every pixel when the selection is inverted.
bool selected(int kind, int corners) {
    switch (kind) {
        case 1000:
            return corners >= 1 && corners <= 3;
        case 2000:
            return corners == 4;
        case 3000:
            return corners >= 1;
        default:
            return false;
    }
}

} // namespace

extern "C" {

MK_EXPORT int po_inside_contour(int *, void **args, void *self) {
    Polynomial *p = poly_of(self);
    if (!is_contour(p)) {
        prog_throw("badop",
                   "polynom:inside_contour(): only permitted for closed spline contour "
                   "(%%0S %%P options)\n");
        return 0;
    }
    if (p->xs->m <= 2) return 0;
    const float x = *static_cast<float *>(args[0]), y = *static_cast<float *>(args[1]);
    const std::vector<float> xs = crossing_xs(p, y);
    // Sorted crossings pair up as entry and exit: with 1, 3, 5, 8 the point x = 2 is inside and x
    // = 4 outside. A last crossing without a partner is ignored, and a point exactly on a crossing
    // does not count as inside.
    for (size_t k = 0; k + 1 < xs.size(); k += 2)
        if (x > xs[k] && x < xs[k + 1]) return 1;
    return 0;
}

MK_EXPORT int po_select_pixels(int *dims, void **args, void *self) {
    Polynomial *p = poly_of(self);
    if (!is_contour(p)) {
        prog_throw("badop",
                   "polynom:select_pixels(): only permitted for closed spline contour "
                   "(%%0S %%P options)\n");
        return 0;
    }
    const int nx = *static_cast<int *>(args[0]), ny = *static_cast<int *>(args[1]);
    if (nx < 1 || ny < 1) {
        prog_throw("badarg:value", "polynom:select_pixels(): illegal image size (%d x %d)!\n", nx,
                   ny);
        return 0;
    }
    // The product is formed in long long; once this test is passed, nx * ny is known to fit an int
    // and can be used as such below.
    if (static_cast<long long>(dims[2]) < static_cast<long long>(nx) * ny) {
        prog_throw("badarg:array:dim", "polynom:select_pixels(): dim of arg #3 (%d) too small!\n",
                   dims[2]);
        return 0;
    }
    auto *pix = static_cast<unsigned char *>(args[2]);
    const Selection how = selection_of(args[3] ? *static_cast<int *>(args[3]) : 2000);
    const int zoom = args[4] ? *static_cast<int *>(args[4]) : 1;
    // Bytes per pixel follow from the array size: 36 bytes for a 4 x 3 image make 3.
    const int bytes = dims[2] / (nx * ny);
    const size_t width = static_cast<size_t>(nx) + 1;
    // One mark for each pixel corner, not each pixel, hence one more column and row than the image
    // has.
    std::vector<unsigned char> grid(width * (static_cast<size_t>(ny) + 1), 0);
    if (p->xs->m > 2) {
        float ymin = 0, ymax = 0;
        y_extent(p, &ymin, &ymax);
        const int r0 = std::max(0, clamped(std::floor(ymin), ny));
        const int r1 = std::min(ny + 1, clamped(std::ceil(ymax), ny));
        for (int r = r0; r < r1; ++r) {
            const std::vector<float> xs = crossing_xs(p, static_cast<float>(r * zoom));
            for (size_t k = 0; k + 1 < xs.size(); k += 2) {
                // The crossings are sorted, so once a span starts right of the last corner column
                // the later ones do too.
                if (std::ceil(xs[k]) > static_cast<float>(nx)) break;
                // Rounding inwards marks only corners within the span: 2.3 to 5.7 marks 3, 4 and
                // 5, while 2.3 to 2.8 gives c0 = 3 and c1 = 2 and marks none.
                const int c0 = std::max(0, clamped(std::ceil(xs[k]), nx));
                const int c1 = std::min(nx, clamped(std::floor(xs[k + 1]), nx));
                for (int c = c0; c <= c1; ++c) grid[static_cast<size_t>(r) * width + c] = 1;
            }
        }
    }
    int count = 0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const size_t at = static_cast<size_t>(j) * width + i;
            const int corners = grid[at] + grid[at + 1] + grid[at + width] + grid[at + width + 1];
            bool chosen = selected(how.kind, corners);
            if (how.invert) chosen = !chosen;
            unsigned char *px = pix + (static_cast<size_t>(j) * nx + i) * bytes;
            if (chosen) {
                // With value 0 the chosen pixels keep their content, so the call works as a mask:
                // everything not chosen is still cleared below. The count includes chosen pixels
                // either way.
                if (how.value != 0) std::memset(px, how.value, static_cast<size_t>(bytes));
                ++count;
            } else {
                std::memset(px, 0, static_cast<size_t>(bytes));
            }
        }
    return count;
}

} // extern "C"
