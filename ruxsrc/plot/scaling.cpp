/* Data-to-pixel mapping of a plot frame on linear and logarithmic axes, and the two conversions between data and pixels.
 *
 * A logarithmic axis maps log10 of the value; values at or below 0 are
 * clipped to a tiny positive value with a warning, so a conversion always
 * gives a pixel. Pixels come from the kernel's one float-to-int
 * conversion: NaN gives 0 and huge values saturate. */
#include <cmath>

#include "kernel/kernel_internal.h"
#include "scaling_internal.h"

extern "C" {
scaling_info gsCurrentScaling;
}

namespace {

/* The value an axis maps: log10 on a logarithmic axis, with the clip. */
float axis_value(float v, int mode, char axis) {
    if (mode >= 0) return v;
    if (v <= 0) {
        rux_warning(axis == 'x' ? "illegal x-value (%g) for log-scaling! [clipped to %g]\n"
                                : "illegal y-value (%g) for log-scaling! [clipped to %g]\n",
                    static_cast<double>(v), 1.1754943508222875e-37);
        v = rux::plot::kLogFloor;
    }
    return std::log10(v);
}

/* Converts to float pixels; false for a missing or unfilled record. */
bool to_pixels(float x, float y, float *px, float *py, const scaling_info *s) {
    if (s == nullptr) return false;
    gsCurrentScaling = *s;
    if (s->valid != 1) return false;
    if (px != nullptr) *px = s->xscale * axis_value(x, s->xmode, 'x') + s->xoffset;
    if (py != nullptr) *py = s->yscale * axis_value(y, s->ymode, 'y') + s->yoffset;
    return true;
}

} // namespace

float rux::plot::axis_pixel(float v, bool y, const scaling_info *s) {
    return y ? s->yscale * axis_value(v, s->ymode, 'y') + s->yoffset
             : s->xscale * axis_value(v, s->xmode, 'x') + s->xoffset;
}

extern "C" {

scaling_info *set_scaling(float xmin, float xmax, float ymin, float ymax, int x0, int width, int y0,
                          int height, int left, int right, int bottom, int top, int xmode,
                          int ymode, scaling_info *s) {
    if (s == nullptr) return nullptr;
    const bool xlog = xmode < 0, ylog = ymode < 0;
    const float dx = xlog ? std::log10(xmax / xmin) : xmax - xmin;
    const float dy = ylog ? std::log10(ymax / ymin) : ymax - ymin;
    const float w = static_cast<float>(static_cast<double>(width) - right - x0 - left);
    const float h = static_cast<float>(static_cast<double>(height) - top - y0 - bottom);
    s->xscale = w / dx;
    s->xscale_inv = dx / w;
    s->yscale = h / dy;
    s->yscale_inv = dy / h;
    s->xoffset =
        static_cast<float>(left + x0) + 0.5f - s->xscale * (xlog ? std::log10(xmin) : xmin);
    s->yoffset = static_cast<float>(static_cast<double>(bottom) + y0) + 0.5f -
                 s->yscale * (ylog ? std::log10(ymin) : ymin);
    s->margin_left = left;
    s->margin_right = right;
    s->margin_bottom = bottom;
    s->margin_top = top;
    s->xmode = static_cast<short>(xmode);
    s->ymode = static_cast<short>(ymode);
    s->valid = 1;
    return s;
}

void set_scaling_xanchor(float x, scaling_info *s) {
    if (s != nullptr) s->xanchor = x;
}

scaling_info *set_scaling_yanchor(float y, scaling_info *s) {
    if (s != nullptr) s->yanchor = y;
    return s;
}

int get_axis_modes(int *xmode, int *ymode, const scaling_info *s) {
    if (s == nullptr) return -1;
    if (xmode != nullptr) *xmode = s->xmode;
    if (ymode != nullptr) *ymode = s->ymode;
    return s->valid;
}

int get_rux_scaling_info(float *xscale, float *yscale, float *xoffset, float *yoffset, int *xmode,
                         int *ymode, const scaling_info *s) {
    if (s == nullptr) return -1;
    if (xscale != nullptr) *xscale = s->xscale;
    if (yscale != nullptr) *yscale = s->yscale;
    if (xoffset != nullptr) *xoffset = s->xoffset;
    if (yoffset != nullptr) *yoffset = s->yoffset;
    return get_axis_modes(xmode, ymode, s);
}

int dat_to_pix(float x, float y, int *px, int *py, const scaling_info *s) {
    float fx = 0, fy = 0;
    if (!to_pixels(x, y, px != nullptr ? &fx : nullptr, py != nullptr ? &fy : nullptr, s))
        return -1;
    if (px != nullptr) *px = rux::float_to_int(fx);
    if (py != nullptr) *py = rux::float_to_int(fy);
    return 1;
}

int dat_to_pix2f(float x, float y, float *px, float *py, const scaling_info *s) {
    return to_pixels(x, y, px, py, s) ? 1 : -1;
}

int pix_to_dat(int px, int py, float *x, float *y, const scaling_info *s) {
    if (s == nullptr || s->valid != 1) return -1;
    if (x != nullptr) {
        const float v = (static_cast<float>(px) - s->xoffset) * s->xscale_inv;
        *x = s->xmode < 0 ? std::pow(10.0f, v) : v;
    }
    if (y != nullptr) {
        const float v = (static_cast<float>(py) - s->yoffset) * s->yscale_inv;
        *y = s->ymode < 0 ? std::pow(10.0f, v) : v;
    }
    return 1;
}

} // extern "C"
