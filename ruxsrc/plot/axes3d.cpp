/* The axes of the 3D frame: the drawing method slots, ticks with labels placed in projected space, and the cube's three axes from a 3D plot unit's inputs.
 *
 * A tick value is counted from the axis's first tick (first + i * step)
 * and an axis draws at most kMaxTicks ticks, so a subinterval too small for
 * float steps still ends. Labels are formatted into a bounded buffer. */
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/kernel_internal.h"
#include "scaling_internal.h"

extern "C" {
RuxPoint3dFn gpMoveto3d = rux_moveto3d;
RuxPoint3dFn gpCMoveto3d = rux_cmoveto3d;
RuxPoint3dFn gpDrawto3d = rux_drawto3d;
RuxLine3dFn gpAddLine3d = rux_addline3d;
int giX11StringPlacement = 0;
}

namespace {

/* The three axes of the last frame, and the one label buffer. */
ax gAxes[3];
char gLabel[80];

/* The point p moved by length along axis direction (1 x, 2 y, 3 z). */
void along(float p[3], int direction, float length) { p[direction - 1] += length; }

} // namespace

extern "C" {

void rux_set_draw3d_methods(RuxPoint3dFn moveto, RuxPoint3dFn cmoveto, RuxPoint3dFn drawto,
                            RuxLine3dFn addline) {
    gpMoveto3d = moveto != nullptr ? moveto : rux_moveto3d;
    gpCMoveto3d = cmoveto != nullptr ? cmoveto : rux_cmoveto3d;
    gpDrawto3d = drawto != nullptr ? drawto : rux_drawto3d;
    gpAddLine3d = addline != nullptr ? addline : rux_addline3d;
}

void rux_draw3d_strpos(int flag) { giX11StringPlacement = flag; }

void rux_position_string(float tx, float ty, float tz, float lx, float ly, float lz,
                         const char *text) {
    if (text == nullptr) return;
    if (!giX11StringPlacement) {
        gpCMoveto3d(lx, ly, lz);
        rux_charstr(text);
        return;
    }
    float tpx, tpy, lpx, lpy;
    if (!rux::plot::pen_pixel(tx, ty, tz, tpx, tpy) || !rux::plot::pen_pixel(lx, ly, lz, lpx, lpy))
        return;
    const float Dx = lpx - tpx, Dy = lpy - tpy;
    const float tw = static_cast<float>(std::strlen(text)) * gfRuxCurrentFontDx;
    const float th = 0.7f * gfRuxCurrentFontDy;
    float x, y;
    if (std::abs(Dy) < std::abs(Dx)) { /* beside the tick, centred vertically */
        y = lpy - th / 2;
        x = Dx >= 0 ? lpx : lpx - tw;
    } else { /* above or below the tick, centred horizontally */
        x = lpx - tw / 2;
        y = Dy > 0 ? lpy : lpy - th;
    }
    rux_cmov2(x, y);
    rux_charstr(text);
}

void rux_draw3d_tick(float x, float y, float z, int axis, int direction, float length,
                     const char *format, float value) {
    (void)axis;
    if (direction < 0) direction = -direction, length = -length;
    if (direction < 1 || direction > 3) return;
    float end[3] = {x, y, z};
    along(end, direction, length);
    gpAddLine3d(x, y, z, end[0], end[1], end[2]);
    if (format == nullptr) return;
    float label[3] = {x, y, z};
    along(label, direction, -2 * length);
    rux::plot::format_tick_label(gLabel, sizeof gLabel, format, value);
    rux_position_string(x, y, z, label[0], label[1], label[2], gLabel);
}

void rux_draw3d_axis(ax *a) {
    if (a == nullptr || a->axis < 1 || a->axis > 3) return;
    const int k = a->axis - 1;
    float origin[3] = {a->x, a->y, a->z};
    float end[3] = {a->x, a->y, a->z};
    along(end, a->axis, a->length);
    gpAddLine3d(origin[0], origin[1], origin[2], end[0], end[1], end[2]);
    const double o = origin[k], s = a->sub;
    const double last = o + 1.0001 * a->length;
    const int nsub = a->nsub > 0 ? a->nsub : 1;
    double tick = a->tick;
    if (!(s > 0) || !std::isfinite(s) || !std::isfinite(tick) || !std::isfinite(last)) return;
    /* Bring the given tick to the first one on the axis, keeping its place
     * among the subintervals (index 0 is labelled). */
    double steps = 0;
    if (tick > o + s)
        steps = std::ceil((tick - (o + s)) / s);
    else if (tick < o - 1e-4 * s)
        steps = -std::ceil((o - tick) / s - 1e-4);
    if (std::abs(steps) > 1e9) return;
    tick -= steps * s;
    long long index = (-static_cast<long long>(steps)) % nsub;
    if (index < 0) index += nsub;
    if (tick > last) return;
    const char *format = rux::plot::checked_float_format(a->format, "rux_draw3d_axis");
    for (int i = 0; i < rux::plot::kMaxTicks; ++i) {
        const double v = tick + i * s;
        if (v > last) break;
        float p[3] = {origin[0], origin[1], origin[2]};
        p[k] = static_cast<float>(v);
        const bool labelled = (index + i) % nsub == 0;
        if (labelled) {
            const float shown = std::abs(v) < 1e-4 * s ? 0.0f : static_cast<float>(v);
            rux_draw3d_tick(p[0], p[1], p[2], a->axis, a->dir1, a->major1, format, shown);
            if (a->dir2 != a->dir1)
                rux_draw3d_tick(p[0], p[1], p[2], a->axis, a->dir2, a->major2, nullptr, 0);
        } else {
            rux_draw3d_tick(p[0], p[1], p[2], a->axis, a->dir1, a->minor1, nullptr, 0);
            if (a->dir2 != a->dir1)
                rux_draw3d_tick(p[0], p[1], p[2], a->axis, a->dir2, a->minor2, nullptr, 0);
        }
        p[k] = static_cast<float>(v + s);
        gpMoveto3d(p[0], p[1], p[2]);
    }
}

void rux_draw3d_frame(void (*cube)(float, float, float, float, float, float), unitptr u) {
    if (u == nullptr || u->self != u || u->ninp < 7) {
        rux_error("rux_draw3d_frame: needs a 3D plot unit with seven input fields\n");
        return;
    }
    float c[3] = {0, 0, 0}, d[3] = {0, 0, 0};
    rux_scalar_inp_to_float_vec(u, 0, 0, 3, c);
    rux_scalar_inp_to_float_vec(u, 1, 0, 3, d);
    if (cube != nullptr) cube(c[0], c[1], c[2], d[0], d[1], d[2]);
    const int dirs[3][2] = {{2, 3}, {1, 3}, {1, 2}};
    float size[3];
    for (int k = 0; k < 3; ++k) size[k] = std::abs(d[k]);
    for (int k = 0; k < 3; ++k) {
        float in[3] = {0, 0, 0};
        rux_scalar_inp_to_float_vec(u, 4 + k, 0, 3, in);
        ax &a = gAxes[k];
        a.x = c[0] - size[0] / 2;
        a.y = c[1] - size[1] / 2;
        a.z = c[2] - size[2] / 2;
        a.axis = k + 1;
        a.length = size[k];
        a.origin_value = c[k] - size[k] / 2;
        a.nsub = rux::float_to_int(in[0]);
        a.tick = in[1];
        a.sub = in[2];
        a.format = "%6.2f";
        a.dir1 = dirs[k][0];
        a.dir2 = dirs[k][1];
        if (a.nsub == 0) {
            rux_find_ticks(a.origin_value, a.origin_value + a.length, 2, &a.tick, &a.sub, &a.nsub,
                           &a.format);
            if (a.nsub == 0) a.sub = 0; /* an empty range gets no ticks */
        }
        a.minor1 = 0.02f * size[a.dir1 - 1];
        a.major1 = 2 * a.minor1;
        a.minor2 = 0.02f * size[a.dir2 - 1];
        a.major2 = 2 * a.minor2;
    }
    for (ax &a : gAxes) rux_draw3d_axis(&a);
}

} // extern "C"
