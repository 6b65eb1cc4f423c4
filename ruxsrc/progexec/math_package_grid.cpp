/* The class grid_iterator of the package "math": a regular grid of any dimension whose points are handed in order to a script function, each with its block of a result array.
 *
 * The first dimension runs fastest. A grid's point count is kept within an
 * int; a grid with a dimension of no points has no points at all. */
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "progexec/math_package_internal.h"

namespace mathpkg {

const char *Grid_c[] = {
    "ma_:",
    "grid_iterator(int ...)",
    "~grid_iterator()",
    "COPY_grid_iterator()",
    "void set_limits(float, ...)",
    "void set_points(int ...)",
    "float *for_points(void (*Fun)(float*,float*), float *result=NULL, int stride=1)",
    nullptr,
};

} // namespace mathpkg

namespace {

constexpr int kMostDimensions = 1 << 20; /* of a grid made by its dimension count */

const char *kTooMany = "grid_iterator(): too many grid points!\n";

struct Grid {
    int n = 0;                 /* dimensions                               */
    std::vector<int> points;   /* points per dimension                     */
    std::vector<int> counters; /* current grid index per dimension         */
    std::vector<float> point;  /* current point                            */
    std::vector<float> step;   /* (upper - lower) / (points - 1), or 0     */
    std::vector<float> lower;  /* lower limits                             */
    std::vector<float> upper;  /* upper limits                             */
    int total = 1;             /* points of the whole grid                 */

    void recompute() {
        long long t = 1;
        for (int i = 0; i < n; ++i) {
            step[i] = points[i] > 1 ? (upper[i] - lower[i]) / static_cast<float>(points[i] - 1) : 0;
            t = points[i] < 1 ? 0 : t * points[i];
            if (t > INT_MAX) t = INT_MAX; /* callers refuse such grids first */
        }
        total = static_cast<int>(t);
    }
};

/* The point count of these counts, or -1 when it overflows an int. */
long long point_count(const std::vector<int> &points) {
    long long t = 1;
    for (int p : points) {
        if (p < 1) return 0;
        t *= p;
        if (t > INT_MAX) return -1;
    }
    return t;
}

Grid *new_grid(const std::vector<int> &points) {
    Grid *g = new (std::nothrow) Grid;
    if (g == nullptr) return nullptr;
    try {
        g->n = static_cast<int>(points.size());
        g->points = points;
        g->counters.assign(points.size(), 0);
        g->point.assign(points.size(), 0.0f);
        g->step.assign(points.size(), 0.0f);
        g->lower.assign(points.size(), 0.0f);
        g->upper.resize(points.size());
        /* the last index of each dimension, also of a count as low as INT_MIN */
        for (size_t i = 0; i < points.size(); ++i)
            g->upper[i] = static_cast<float>(int64_t{points[i]} - 1);
    } catch (const std::bad_alloc &) {
        delete g;
        return nullptr;
    }
    g->recompute();
    return g;
}

/* The int of variadic argument i; a text in the tail reads as 0. */
int tail_int(const int *dims, void **args, int i) {
    return dims[i] == 0 && args[i] != nullptr ? *static_cast<const int *>(args[i]) : 0;
}
float tail_float(const int *dims, void **args, int i) {
    return dims[i] == 0 && args[i] != nullptr ? *static_cast<const float *>(args[i]) : 0.0f;
}

/* The counts a constructor call describes, or false when there would be
 * more points than an int holds. */
bool constructor_counts(int n, const int *dims, void **args, std::vector<int> &points) {
    if (n == 1) {
        const int k = tail_int(dims, args, 0);
        if (k > kMostDimensions) return false;
        points.assign(k > 0 ? static_cast<size_t>(k) : 0, 1);
        return true;
    }
    for (int i = 0; i < n; ++i) points.push_back(tail_int(dims, args, i));
    return point_count(points) >= 0;
}

/* Visits the first visits points of g, block floats of out apart. */
void walk(Grid &g, prog_callback_i fun, float *out, int block, int visits) {
    for (int i = 0; i < g.n; ++i) {
        g.counters[i] = 0;
        g.point[i] = g.lower[i];
    }
    for (int v = 0; v < visits; ++v) {
        fun(g.n, g.point.data(), block, out + static_cast<size_t>(v) * block);
        int d = 0;
        for (; d < g.n; ++d) {
            if (++g.counters[d] < g.points[d]) {
                g.point[d] = static_cast<float>(g.counters[d]) * g.step[d] + g.lower[d];
                break;
            }
            g.counters[d] = 0;
            g.point[d] = g.lower[d];
        }
        if (d == g.n) break; /* every counter wrapped */
    }
}

} // namespace

extern "C" {

void *ma_grid_iterator(int n, int *dims, void **args) {
    bool fits = false;
    Grid *g = nullptr;
    {
        std::vector<int> points;
        try {
            fits = constructor_counts(n, dims, args, points);
        } catch (const std::bad_alloc &) {
            fits = false;
        }
        if (fits) g = new_grid(points);
    }
    if (g == nullptr) prog_throw("badarg:value", "%s", kTooMany);
    return g;
}

void ma_FREE_grid_iterator(void *data) { delete static_cast<Grid *>(data); }

void *ma_COPY_grid_iterator(void *old, void *src) {
    const auto *from = static_cast<const Grid *>(src);
    if (from == nullptr) return old;
    Grid *copy = new (std::nothrow) Grid;
    if (copy == nullptr) return old;
    try {
        *copy = *from;
    } catch (const std::bad_alloc &) {
        delete copy;
        return old;
    }
    if (old == nullptr) return copy;
    auto *to = static_cast<Grid *>(old);
    *to = std::move(*copy);
    delete copy;
    return to;
}

void ma_set_limits(int n, int *dims, void **args, void *self) {
    auto *g = static_cast<Grid *>(self);
    if (n < 1) {
        prog_throw("badarg:value", "grid:set_limits() : missing arguments!\n");
        return;
    }
    if (n % 2 != 0) {
        prog_throw("badarg:value", "grid:set_limits() : illegal odd nr (%d) of arguments!!\n", n);
        return;
    }
    if (g == nullptr) return;
    for (int i = 0; i < g->n; ++i) {
        const int pair = i < n / 2 ? i : n / 2 - 1;
        g->lower[i] = tail_float(dims, args, 2 * pair);
        g->upper[i] = tail_float(dims, args, 2 * pair + 1);
    }
    g->recompute();
}

void ma_set_points(int n, int *dims, void **args, void *self) {
    auto *g = static_cast<Grid *>(self);
    if (g == nullptr) return;
    long long t = 1;
    for (int i = 0; i < g->n; ++i) {
        const int k = i < n ? tail_int(dims, args, i) : 1;
        t *= k > 0 ? k : 1;
        if (t > INT_MAX) {
            prog_throw("badarg:value", "%s", kTooMany);
            return;
        }
    }
    for (int i = 0; i < g->n; ++i) {
        const int k = i < n ? tail_int(dims, args, i) : 1;
        g->points[i] = k > 0 ? k : 1;
    }
    g->recompute();
}

void *ma_for_points(int *dims, void **args, void *self) {
    auto *g = static_cast<Grid *>(self);
    const auto fun = reinterpret_cast<prog_callback_i>(args[0]);
    const int stride = mathpkg::int_arg(args, 2);
    dims[-1] = 0;
    if (stride < 1) {
        prog_throw("badarg:value", "grid:for_points() : illegal non-positive arg #3 (%d)!\n",
                   stride);
        return nullptr;
    }
    if (g == nullptr || fun == nullptr) return nullptr;
    const int block = stride > g->n ? stride : g->n;
    if (dims[1] > 0 && args[1] != nullptr) {
        const int fit = dims[1] / block;
        walk(*g, fun, static_cast<float *>(args[1]), block, fit < g->total ? fit : g->total);
        return nullptr;
    }
    const long long count = static_cast<long long>(g->total) * block;
    float *made = count <= INT_MAX ? static_cast<float *>(std::calloc(
                                         count > 0 ? static_cast<size_t>(count) : 1, sizeof(float)))
                                   : nullptr;
    if (made == nullptr) {
        prog_throw("badarg:value",
                   "grid:for_points : out of memory (too many points (%d) for result)!", g->total);
        return nullptr;
    }
    walk(*g, fun, made, block, g->total);
    dims[-1] = static_cast<int>(count);
    return made;
}

} // extern "C"
