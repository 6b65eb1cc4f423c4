/* Grids and surface walks shared by the iso-surface tests. */
#ifndef RUX_TEST_ISOSURFACE_FIXTURE_H
#define RUX_TEST_ISOSURFACE_FIXTURE_H

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "rux_plot.h"

namespace ruxtest {

/* A surface or contour owned by the test. */
struct FreeFloats {
    void operator()(float *p) const { std::free(p); }
};
using Floats = std::unique_ptr<float, FreeFloats>;

using Vec3 = std::array<float, 3>;

/* One triangle of a surface: its corners in strip order and its normal. */
struct Triangle {
    Vec3 p[3];
    Vec3 normal;
};

/* The triangles of a surface with vertices of `stride` floats (3, or 6 in
 * upper-case modes; x, y, z last); *floats gets the length with the end. */
inline std::vector<Triangle> triangles_of(const float *s, int stride = 3, size_t *floats = nullptr) {
    std::vector<Triangle> out;
    const float *at = s;
    while (*at != 0.0f) {
        const int n = static_cast<int>(*at++);
        std::vector<Vec3> points;
        std::vector<Vec3> normals;
        normals.push_back({at[0], at[1], at[2]});
        at += 3;
        for (int k = 0; k < n; ++k) {
            if (k >= 3) {
                normals.push_back({at[0], at[1], at[2]});
                at += 3;
            }
            points.push_back({at[stride - 3], at[stride - 2], at[stride - 1]});
            at += stride;
        }
        for (int t = 0; t + 2 < n; ++t)
            out.push_back({{points[t], points[t + 1], points[t + 2]}, normals[t]});
    }
    if (floats != nullptr) *floats = static_cast<size_t>(at - s) + 1;
    return out;
}

inline float length_of(const Vec3 &v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

/* round(1000 f) of a sphere of radius r around the cube's centre (f = 1
 * on the sphere, larger inside), with noise of the given amplitude. */
inline std::vector<int> sphere_grid(int n, double r, double noise = 0.0, unsigned seed = 1) {
    std::vector<int> g(static_cast<size_t>(n) * n * n);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-noise, noise);
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const double x = double(i) / (n - 1) - 0.5, y = double(j) / (n - 1) - 0.5,
                             z = double(k) / (n - 1) - 0.5;
                const double f = 2.0 - std::sqrt(x * x + y * y + z * z) / r;
                g[i + static_cast<size_t>(n) * (j + static_cast<size_t>(n) * k)] =
                    static_cast<int>(std::lround(1000.0 * (f + u(gen))));
            }
    return g;
}

/* round(1000 (1 + g)) of a gyroid g with `periods` periods across the cube. */
inline std::vector<int> gyroid_grid(int n, double periods) {
    std::vector<int> g(static_cast<size_t>(n) * n * n);
    const double w = 2.0 * 3.14159265358979 * periods / (n - 1);
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const double v = std::sin(w * i) * std::cos(w * j) + std::sin(w * j) * std::cos(w * k) +
                                 std::sin(w * k) * std::cos(w * i);
                g[i + static_cast<size_t>(n) * (j + static_cast<size_t>(n) * k)] =
                    static_cast<int>(std::lround(1000.0 * (1.0 + v)));
            }
    return g;
}

} // namespace ruxtest

#endif
