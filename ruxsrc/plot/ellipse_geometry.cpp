/* Ellipse geometry: circles and centred ellipses through three points, the semi-axes of a quadratic form, an ellipse from two vectors, and circle arcs through three points.
 *
 * The routines work in double and hand floats back; none of them draws. */
#include <cmath>
#include <utility>

#include "rux_plot.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

/* The centre of the circle through three points; false when collinear. */
bool circle_centre(double x1, double y1, double x2, double y2, double x3, double y3, double *cx,
                   double *cy) {
    const double d = (y2 - y1) * (x3 - x1) - (x1 - x2) * (y1 - y3);
    if (d == 0) return false;
    const double t = ((x3 - x2) * (x3 - x1) - (y3 - y2) * (y1 - y3)) / (2 * d);
    *cx = (y2 - y1) * t + (x1 + x2) / 2;
    *cy = (x1 - x2) * t + (y1 + y2) / 2;
    return std::isfinite(*cx) && std::isfinite(*cy);
}

} // namespace

extern "C" {

int rux_circle_coefficients_from_pnts(float x1, float y1, float x2, float y2, float x3, float y3,
                                      float *out) {
    double cx = 0, cy = 0;
    if (!circle_centre(x1, y1, x2, y2, x3, y3, &cx, &cy)) return 0;
    const double r2 = (cx - x1) * (cx - x1) + (cy - y1) * (cy - y1);
    if (!(r2 > 0)) return 0;
    out[0] = static_cast<float>(1 / r2);
    out[1] = 0;
    out[2] = static_cast<float>(1 / r2);
    out[3] = static_cast<float>(cx);
    out[4] = static_cast<float>(cy);
    return 1;
}

int rux_ellipse_coefficients_from_pnts(float x1, float y1, float x2, float y2, float x3, float y3,
                                       float *out) {
    const float mx = (x1 + x2 + x3) / 3, my = (y1 + y2 + y3) / 3;
    const float px[3] = {x1 - mx, x2 - mx, x3 - mx}, py[3] = {y1 - my, y2 - my, y3 - my};
    float a[9], rhs[3] = {1, 1, 1}, x[3] = {0, 0, 0}, d = 0;
    int index[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        a[3 * i] = px[i] * px[i];
        a[3 * i + 1] = px[i] * py[i];
        a[3 * i + 2] = py[i] * py[i];
    }
    if (const char *msg = rux_lineqs(3, a, rhs, x, &d, index, 0)) {
        rux_warning("draw_ellipse: %s\n", msg);
        return 0;
    }
    out[0] = x[0];
    out[1] = x[1] / 2;
    out[2] = x[2];
    out[3] = mx;
    out[4] = my;
    return std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]);
}

int rux_ellipse_pnts_from_coefficients(const float *coef, float *ux, float *uy, float *vx,
                                       float *vy) {
    const double a = coef[0], b = coef[1], c = coef[2];
    if (std::fabs(b) < 1e-6) {
        if (!(a > 0 && c > 0)) return 0;
        *ux = static_cast<float>(1 / std::sqrt(a));
        *uy = 0;
        *vx = 0;
        *vy = static_cast<float>(1 / std::sqrt(c));
        return 1;
    }
    const double det = a * c - b * b, half = (a + c) / 2;
    const double disc = half * half - det;
    if (det < 0 || disc < 0) return 0;
    const double root = std::sqrt(disc);
    const double l[2] = {half - root, half + root};
    float *out[2][2] = {{ux, uy}, {vx, vy}};
    for (int k = 0; k < 2; ++k) {
        if (!(l[k] > 0)) return 0; /* a form without a positive pair of values bounds nothing */
        /* (b, l - a) solves (a - l) x + b y = 0; its length is not 0 as b is not */
        const double ex = b, ey = l[k] - a, len = std::hypot(ex, ey);
        const double scale = 1 / (std::sqrt(l[k]) * len);
        *out[k][0] = static_cast<float>(ex * scale);
        *out[k][1] = static_cast<float>(ey * scale);
    }
    return 1;
}

int rux_ellipse_geom(float ux, float uy, float vx, float vy, float *A, float *B, float *c,
                     float *s) {
    double u[2] = {ux, uy}, v[2] = {vx, vy};
    double uu = u[0] * u[0] + u[1] * u[1], vv = v[0] * v[0] + v[1] * v[1];
    if (vv > uu) {
        std::swap(u, v);
        std::swap(uu, vv);
    }
    if (!(uu > 0)) {
        *A = *B = 0;
        *c = 1;
        *s = 0;
        return 0;
    }
    const double len = std::sqrt(uu), uv = u[0] * v[0] + u[1] * v[1];
    const double denominator = uu * uu - uv * uv;
    const double t = denominator > 0 ? uu * (uu - vv) / denominator : 0;
    *A = static_cast<float>(len);
    *B = static_cast<float>(len * std::sqrt(std::fmax(0.0, 1 - t)));
    *c = static_cast<float>(u[0] / len);
    *s = static_cast<float>(u[1] / len);
    return 1;
}

float rux_arc_geom(float x1, float y1, float x2, float y2, float x3, float y3, float *cx, float *cy,
                   float *start, float *end) {
    const double cross = (static_cast<double>(x1) - x3) * (static_cast<double>(y2) - y3) -
                         (static_cast<double>(y1) - y3) * (static_cast<double>(x2) - x3);
    double mx = 0, my = 0;
    if (std::fabs(cross) < 1e-7 || !circle_centre(x1, y1, x2, y2, x3, y3, &mx, &my)) return -1;
    const double a1 = std::atan2(y1 - my, x1 - mx), a3 = std::atan2(y3 - my, x3 - mx);
    /* counter-clockwise from the first point when the turn is to the left,
     * else from the third point back to the first */
    double from = cross > 0 ? a1 : a3, to = cross > 0 ? a3 : a1;
    while (to <= from) to += 2 * kPi;
    *cx = static_cast<float>(mx);
    *cy = static_cast<float>(my);
    *start = static_cast<float>(from);
    *end = static_cast<float>(to);
    return static_cast<float>(std::hypot(x1 - mx, y1 - my));
}

} // extern "C"
