/* The 3D perspective: the projection record, the current perspective, projections of points, the 3D pen, the wire-frame box and turning a viewing direction.
 *
 * Degenerate views never reach the window layer: an eye on the focus (or
 * any record that would hold a value that is not finite) leaves the record
 * as it was; a vertical view takes the vertical screen axis u x d with
 * u = (1, 0, 0); a point at the eye's depth, or one that projects to a
 * value that is not finite, leaves its results unchanged and the pen draws
 * nothing for it. */
#include <algorithm>
#include <cmath>

#include "kernel/kernel_internal.h"
#include "scaling_internal.h"

extern "C" {
perspective *gpT = nullptr;
}

namespace {

/* Projects through p; false when the point does not project. */
inline bool project(const float *P, float x, float y, float z, float &px, float &py) {
    const float t = P[5] * x + P[6] * y + P[7] * z - P[10];
    /* at the eye's depth the distance is lost in the rounding of its terms */
    const float scale =
        std::abs(P[5] * x) + std::abs(P[6] * y) + std::abs(P[7] * z) + std::abs(P[10]);
    if (!(std::abs(t) > 1e-6f * scale)) return false;
    const float q = 1 / t;
    const float u = P[11] + (P[0] * x + P[1] * y - P[8]) * q;
    const float v = P[12] + (P[2] * x + P[3] * y + P[4] * z - P[9]) * q;
    if (!std::isfinite(u) || !std::isfinite(v)) return false;
    px = u;
    py = v;
    return true;
}

/* The nearest int, halves to even, saturating. */
inline int nearest(float v) { return rux::float_to_int(std::nearbyint(v)); }

} // namespace

namespace rux::plot {

/* The pixel of a data point: through the current perspective, or the
 * point's x and y themselves without one. */
bool pen_pixel(float x, float y, float z, float &px, float &py) {
    if (gpT != nullptr) return project(gpT->t, x, y, z, px, py);
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    px = x;
    py = y;
    return true;
}

} // namespace rux::plot

extern "C" {

void rux_define_perspective(float ex, float ey, float ez, float fx, float fy, float fz, float sx,
                            float sy, float sz, float width, float height, float factor,
                            perspective *p) {
    if (p == nullptr) return;
    const double e[3] = {ex * sx, ey * sy, ez * sz};
    const double D[3] = {fx * sx - e[0], fy * sy - e[1], fz * sz - e[2]};
    const double len = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
    if (!(len > 0) || !std::isfinite(len)) return;
    const double d[3] = {D[0] / len, D[1] / len, D[2] / len};
    const double r = std::sqrt(d[0] * d[0] + d[1] * d[1]);
    double u[3] = {1, 0, 0};
    if (r > 0) u[0] = d[1] / r, u[1] = -d[0] / r;
    double v[3] = {-d[0] * d[2], -d[1] * d[2], d[0] * d[0] + d[1] * d[1]};
    const double vl = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (vl > 0) {
        for (double &c : v) c /= vl;
    } else { /* looking straight up or down: v = u x d */
        v[0] = u[1] * d[2] - u[2] * d[1];
        v[1] = u[2] * d[0] - u[0] * d[2];
        v[2] = u[0] * d[1] - u[1] * d[0];
    }
    const double f =
        1 / (std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height) *
             factor);
    const double t[16] = {u[0] * sx,
                          u[1] * sy,
                          v[0] * sx,
                          v[1] * sy,
                          v[2] * sz,
                          d[0] * f * sx,
                          d[1] * f * sy,
                          d[2] * f * sz,
                          u[0] * e[0] + u[1] * e[1],
                          v[0] * e[0] + v[1] * e[1] + v[2] * e[2],
                          f * (d[0] * e[0] + d[1] * e[1] + d[2] * e[2]),
                          width / 2.0,
                          height / 2.0,
                          d[0],
                          d[1],
                          d[2]};
    float out[16];
    for (int i = 0; i < 16; ++i) {
        out[i] = static_cast<float>(t[i]);
        if (!std::isfinite(out[i])) return;
    }
    for (int i = 0; i < 16; ++i) p->t[i] = out[i];
}

void rux_set_perspective(perspective *p) { gpT = p; }

void rux_get_viewing_direction(float d[3]) {
    if (gpT == nullptr || d == nullptr) return;
    for (int i = 0; i < 3; ++i) d[i] = gpT->t[13 + i];
}

float rux_foreshortening(float x, float y, float z) {
    if (gpT == nullptr) return 1;
    const double n = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y +
                               static_cast<double>(z) * z);
    if (!(n > 0) || !std::isfinite(n)) return 1;
    const float *d = gpT->t + 13;
    const double c = (x * d[0] + y * d[1] + z * d[2]) / n;
    return static_cast<float>(std::sqrt(std::max(0.0, 1 - c * c)));
}

void rux_dat_to_pix3f(float x, float y, float z, float *px, float *py) {
    float u, v;
    if (gpT == nullptr || !project(gpT->t, x, y, z, u, v)) return;
    if (px != nullptr) *px = u;
    if (py != nullptr) *py = v;
}

void rux_dat_to_pix3i(float x, float y, float z, int *px, int *py) {
    float u, v;
    if (gpT == nullptr || !project(gpT->t, x, y, z, u, v)) return;
    if (px != nullptr) *px = nearest(u);
    if (py != nullptr) *py = nearest(v);
}

void rux_datvec_to_pix3f(const float *x, const float *y, const float *z, float *px, float *py,
                         int n) {
    if (gpT == nullptr || !x || !y || !z || !px || !py) return;
    const float *P = gpT->t;
    for (int i = 0; i < n; ++i) project(P, x[i], y[i], z[i], px[i], py[i]);
}

void rux_datvec_to_pix3i(const float *x, const float *y, const float *z, int *px, int *py, int n) {
    if (gpT == nullptr || !x || !y || !z || !px || !py) return;
    const float *P = gpT->t;
    for (int i = 0; i < n; ++i) {
        float u, v;
        if (!project(P, x[i], y[i], z[i], u, v)) continue;
        px[i] = nearest(u);
        py[i] = nearest(v);
    }
}

void rux_datseq_to_pix3f(const float *points, float *pairs, int n, int stride) {
    if (gpT == nullptr || points == nullptr || pairs == nullptr || n <= 0) return;
    if (stride < 3) {
        rux_error("rux_datseq_to_pix3f: a point needs a stride of at least 3, not %d\n", stride);
        return;
    }
    const float *P = gpT->t;
    for (int i = 0; i < n; ++i) {
        const float *q = points + static_cast<size_t>(i) * stride;
        project(P, q[0], q[1], q[2], pairs[2 * i], pairs[2 * i + 1]);
    }
}

void rux_moveto3d(float x, float y, float z) {
    float u, v;
    if (rux::plot::pen_pixel(x, y, z, u, v)) rux_move2(u, v);
}

void rux_cmoveto3d(float x, float y, float z) {
    float u, v;
    if (rux::plot::pen_pixel(x, y, z, u, v)) rux_cmov2(u, v);
}

void rux_drawto3d(float x, float y, float z) {
    float u, v;
    if (rux::plot::pen_pixel(x, y, z, u, v)) rux_draw2(u, v);
}

void rux_addline3d(float x0, float y0, float z0, float x1, float y1, float z1) {
    float u0, v0, u1, v1;
    if (!rux::plot::pen_pixel(x0, y0, z0, u0, v0)) return;
    rux_move2(u0, v0);
    if (!rux::plot::pen_pixel(x1, y1, z1, u1, v1)) return;
    rux_draw2(u1, v1);
    rux_move2(u0, v0);
}

void rux_draw_cube(float cx, float cy, float cz, float wx, float wy, float wz) {
    const float hx = wx / 2, hy = wy / 2, hz = wz / 2;
    float X[8], Y[8], Z[8];
    bool ok[8];
    float U[8], V[8];
    for (int i = 0; i < 8; ++i) {
        X[i] = (i & 3) == 1 || (i & 3) == 2 ? cx + hx : cx - hx;
        Y[i] = (i & 3) >= 2 ? cy + hy : cy - hy;
        Z[i] = i >= 4 ? cz + hz : cz - hz;
        ok[i] = rux::plot::pen_pixel(X[i], Y[i], Z[i], U[i], V[i]);
    }
    /* bottom face, up to the top face and round it, then the other three
     * uprights: each edge once */
    const int path[] = {0, 1, 2, 3, 0, 4, 5, 6, 7, 4};
    auto edge = [&](int a, int b) {
        if (!ok[a] || !ok[b]) return;
        rux_move2(U[a], V[a]);
        rux_draw2(U[b], V[b]);
    };
    for (int i = 0; i + 1 < 10; ++i) edge(path[i], path[i + 1]);
    for (int i = 1; i <= 3; ++i) edge(i, i + 4);
}

void rux_rotate_viewdir(float azimuth, float elevation, float dx, float dy, float dz, float *nx,
                        float *ny, float *nz) {
    const float radians = 3.14159f / 180; /* not quite pi / 180: views turn as they always did */
    const float b = elevation * radians, a = azimuth * radians;
    const float c = std::cos(b), s = std::sin(b);
    const float r = std::sqrt(dx * dx + dy * dy);
    const float z = s * r + c * dz;
    const float h = c * r - s * dz;
    float hx = 0, hy = s;
    if (r != 0) hx = dx * h / r, hy = dy * h / r;
    if (nx != nullptr) *nx = std::cos(a) * hx + std::sin(a) * hy;
    if (ny != nullptr) *ny = -std::sin(a) * hx + std::cos(a) * hy;
    if (nz != nullptr) *nz = z;
}

} // extern "C"
