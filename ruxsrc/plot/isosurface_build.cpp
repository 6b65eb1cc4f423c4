/* Marching cubes over an int grid: the cell cases and the surface as triangle strips with a normal per triangle.
 *
 * Two walks make the same surface, float for float: the plain one takes
 * every cell's case from preprocess_data; the one make_isosurface uses
 * first sorts each grid row as wholly above, wholly below or crossing the
 * level (with its first and last crossing), skips the rows of cells whose
 * four grid rows do not cross and agree, and walks the others only between
 * their outermost crossings. Both hand each non-empty cell, in order, to
 * one writer, so only the finding of cells differs. */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "isosurface_internal.h"

namespace {

constexpr size_t kInitialFloats = 20000;
constexpr size_t kGuard = 101; /* more than any one cell writes */
constexpr float kDefaultScale = 0.003921569f;

constexpr int kCornerOffset[8][3] = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1},
                                     {1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}};

/* The growing float array of a surface. */
struct Buffer {
    float *data = nullptr;
    size_t size = 0, guard = 0, pos = 0;

    bool open() {
        data = static_cast<float *>(std::malloc(kInitialFloats * sizeof(float)));
        size = kInitialFloats;
        guard = kInitialFloats - kGuard;
        return data != nullptr;
    }
    /* Before each non-empty cell: room for the largest cell. */
    bool make_room() {
        if (pos <= guard) return true;
        const size_t more = size / 2;
        auto *grown = static_cast<float *>(std::realloc(data, (size + more) * sizeof(float)));
        if (grown == nullptr) return false;
        data = grown;
        size += more;
        guard += more;
        return true;
    }
    float *finish() {
        data[pos++] = 0.0f;
        return data;
    }
    void drop() {
        std::free(data);
        data = nullptr;
    }
};

/* What the writer needs of the grid, fixed for one surface. */
struct Surface {
    long nx, nxy;
    const int *grid;
    const int *colours;
    int colour_kind; /* 0 none, 1 one value per point, 3 red, green, blue */
    float step[3];
    float scale[3];
    long long level;
    long corner_index[8]; /* grid offset of each corner from corner 0 */
    long stride[3];       /* grid offset of one step along x, y, z */
};

Surface describe(int nx, int ny, float sx, float sy, float sz, const int *grid, const int *colours,
                 char mode, const float *scales, int level) {
    Surface s{};
    s.nx = nx;
    s.nxy = static_cast<long>(nx) * ny;
    s.grid = grid;
    s.colours = colours;
    s.colour_kind = 0;
    if (mode == 'R' || mode == 'H') s.colour_kind = 3;
    if (mode == 'C' || mode == 'I') s.colour_kind = 1;
    s.step[0] = sx;
    s.step[1] = sy;
    s.step[2] = sz;
    for (int m = 0; m < 3; ++m) s.scale[m] = scales != nullptr ? scales[m] : kDefaultScale;
    s.level = level;
    s.stride[0] = 1;
    s.stride[1] = s.nx;
    s.stride[2] = s.nxy;
    for (int c = 0; c < 8; ++c)
        s.corner_index[c] = kCornerOffset[c][0] + kCornerOffset[c][1] * s.nx +
                            kCornerOffset[c][2] * s.nxy;
    return s;
}

/* Writes the strips of cell (i, j, k), case c, at the buffer's position. */
inline void write_cell(const Surface &s, Buffer &b, int i, int j, int k, long g, int c) {
    const int cell[3] = {i, j, k};
    const bool coloured = s.colour_kind != 0;
    float *w = b.data + b.pos;
    const int *e = gapiGeoTable[c];
    for (int n; (n = *e++) != 0;) {
        float *group = w;
        group[0] = static_cast<float>(n);
        w += 4;
        float prev2[3] = {0, 0, 0}, prev1[3] = {0, 0, 0};
        for (int v = 0; v < n; ++v, e += 2) {
            const int corner = e[0], d = e[1];
            const int axis = (d > 0 ? d : -d) - 1;
            const long ia = g + s.corner_index[corner];
            const long ib = d > 0 ? ia + s.stride[axis] : ia - s.stride[axis];
            const int va = s.grid[ia], vb = s.grid[ib];
            const float t = static_cast<float>(s.level - va) /
                            static_cast<float>(static_cast<long long>(vb) - va);
            float p[3];
            for (int x = 0; x < 3; ++x)
                p[x] = static_cast<float>(cell[x] + kCornerOffset[corner][x]) * s.step[x];
            const float move = s.step[axis] * t;
            p[axis] = d > 0 ? p[axis] + move : p[axis] - move;
            if (v >= 2) {
                const float a[3] = {p[0] - prev2[0], p[1] - prev2[1], p[2] - prev2[2]};
                const float bb[3] = {p[0] - prev1[0], p[1] - prev1[1], p[2] - prev1[2]};
                const float *l = v % 2 == 0 ? a : bb, *r = v % 2 == 0 ? bb : a;
                float *normal = v == 2 ? group + 1 : w;
                normal[0] = l[1] * r[2] - l[2] * r[1];
                normal[1] = l[2] * r[0] - l[0] * r[2];
                normal[2] = l[0] * r[1] - l[1] * r[0];
                if (v > 2) w += 3;
            }
            if (coloured) {
                for (int m = 0; m < 3; ++m) {
                    float value = 0.0f;
                    if (s.colours != nullptr) {
                        const int at = s.colour_kind == 3 ? m : 0;
                        const int ca = s.colours[ia * s.colour_kind + at];
                        const int cb = s.colours[ib * s.colour_kind + at];
                        value = (static_cast<float>(ca) +
                                 static_cast<float>(static_cast<long long>(cb) - ca) * t) *
                                s.scale[s.colour_kind == 3 ? m : 0];
                    }
                    *w++ = value;
                }
            }
            w[0] = p[0];
            w[1] = p[1];
            w[2] = p[2];
            w += 3;
            std::memcpy(prev2, prev1, sizeof prev1);
            std::memcpy(prev1, p, sizeof p);
        }
    }
    b.pos = static_cast<size_t>(w - b.data);
}

/* A new array holding only the closing count. */
float *empty_surface() {
    auto *s = static_cast<float *>(std::malloc(sizeof(float)));
    if (s != nullptr) *s = 0.0f;
    return s;
}

bool usable(int nx, int ny, int nz, const int *grid) {
    return grid != nullptr && nx >= 2 && ny >= 2 && nz >= 2;
}

void out_of_memory() { std::printf("out of memory!\n"); }

/* One grid row against the level: the first and last i at which points
 * i and i+1 lie on different sides (first = nx when none), the side of
 * the row's first and last point. */
struct RowSides {
    int first, last;
    unsigned char start, end;
};

/* The number of values above the level, four at a time: most rows lie
 * wholly on one side, and reading them is most of the work. */
int count_above(const int *row, int nx, int level) {
    typedef int Four __attribute__((vector_size(16)));
    const Four lv = {level, level, level, level};
    Four a = {0, 0, 0, 0}, b = {0, 0, 0, 0};
    int i = 0;
    for (; i + 8 <= nx; i += 8) {
        Four x, y;
        std::memcpy(&x, row + i, sizeof x);
        std::memcpy(&y, row + i + 4, sizeof y);
        a += x > lv; /* -1 where above */
        b += y > lv;
    }
    a += b;
    int above = -(a[0] + a[1] + a[2] + a[3]);
    for (; i < nx; ++i) above += row[i] > level;
    return above;
}

RowSides sides_of_row(const int *row, int nx, int level) {
    const int above = count_above(row, nx, level);
    if (above == 0 || above == nx) {
        const unsigned char side = above != 0;
        return {nx, -1, side, side};
    }
    RowSides r{0, 0, row[0] > level, row[nx - 1] > level};
    int i = 0;
    while ((row[i] > level) == (row[i + 1] > level)) ++i;
    r.first = i;
    i = nx - 2;
    while ((row[i] > level) == (row[i + 1] > level)) --i;
    r.last = i;
    return r;
}

} // namespace

namespace rux::plot {

float *make_isosurface_by_cells(int nx, int ny, int nz, float sx, float sy, float sz,
                                const int *grid, const int *colours, char mode,
                                const float *scales, int level) {
    ensure_case_table();
    if (!usable(nx, ny, nz, grid)) return empty_surface();
    unsigned char *cases = preprocess_data(nx, ny, nz, const_cast<int *>(grid), level, nullptr);
    Buffer b;
    if (cases == nullptr || !b.open()) {
        std::free(cases);
        out_of_memory();
        return nullptr;
    }
    const Surface s = describe(nx, ny, sx, sy, sz, grid, colours, mode, scales, level);
    for (int k = 0; k < nz - 1; ++k)
        for (int j = 0; j < ny - 1; ++j)
            for (int i = 0; i < nx - 1; ++i) {
                const long g = i + j * s.nx + k * s.nxy;
                const int c = cases[g];
                if (c == 0) continue;
                if (!b.make_room()) {
                    std::free(cases);
                    b.drop();
                    out_of_memory();
                    return nullptr;
                }
                write_cell(s, b, i, j, k, g, c);
            }
    std::free(cases);
    return b.finish();
}

} // namespace rux::plot

extern "C" {

unsigned char *preprocess_data(int nx, int ny, int nz, int *grid, int level,
                               unsigned char *buffer) {
    const size_t total = nx > 0 && ny > 0 && nz > 0
                             ? static_cast<size_t>(nx) * static_cast<size_t>(ny) *
                                   static_cast<size_t>(nz)
                             : 0;
    unsigned char *cases = buffer;
    if (cases == nullptr) {
        cases = static_cast<unsigned char *>(std::calloc(std::max<size_t>(total, 1), 1));
        if (cases == nullptr) return nullptr;
    } else {
        std::memset(cases, 0, total);
    }
    if (!usable(nx, ny, nz, grid)) return cases;
    const long sx = nx, sxy = static_cast<long>(nx) * ny;
    for (int k = 0; k < nz - 1; ++k)
        for (int j = 0; j < ny - 1; ++j) {
            const long g0 = j * sx + k * sxy;
            const int *r0 = grid + g0, *r1 = r0 + sx, *r2 = r1 + sxy, *r3 = r0 + sxy;
            /* the face at x = i: corners 0 .. 3, as bits 4 .. 7 for the next cell */
            unsigned raw = (unsigned(r0[0] > level) | unsigned(r1[0] > level) << 1 |
                            unsigned(r2[0] > level) << 2 | unsigned(r3[0] > level) << 3)
                           << 4;
            for (int i = 0; i < nx - 1; ++i) {
                raw = raw >> 4 | (unsigned(r0[i + 1] > level) | unsigned(r1[i + 1] > level) << 1 |
                                  unsigned(r2[i + 1] > level) << 2 |
                                  unsigned(r3[i + 1] > level) << 3)
                                     << 4;
                cases[g0 + i] = static_cast<unsigned char>(raw == 255 ? 0 : raw);
            }
        }
    return cases;
}

float *make_isosurface(int nx, int ny, int nz, float sx, float sy, float sz, int *grid,
                       int *colours, char mode, float *scales, int level) {
    rux::plot::ensure_case_table();
    if (!usable(nx, ny, nz, grid)) return empty_surface();
    std::vector<RowSides> rows;
    Buffer b;
    try {
        rows.resize(static_cast<size_t>(ny) * static_cast<size_t>(nz));
    } catch (const std::bad_alloc &) {
        out_of_memory();
        return nullptr;
    }
    if (!b.open()) {
        out_of_memory();
        return nullptr;
    }
    const Surface s = describe(nx, ny, sx, sy, sz, grid, colours, mode, scales, level);
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            rows[j + static_cast<size_t>(ny) * k] = sides_of_row(grid + j * s.nx + k * s.nxy, nx, level);
    for (int k = 0; k < nz - 1; ++k)
        for (int j = 0; j < ny - 1; ++j) {
            const RowSides *q[4] = {&rows[j + static_cast<size_t>(ny) * k],
                                    &rows[j + 1 + static_cast<size_t>(ny) * k],
                                    &rows[j + 1 + static_cast<size_t>(ny) * (k + 1)],
                                    &rows[j + static_cast<size_t>(ny) * (k + 1)]};
            int first = nx, last = -1;
            bool same_start = true, same_end = true;
            for (const RowSides *r : q) {
                first = std::min(first, r->first);
                last = std::max(last, r->last);
                same_start = same_start && r->start == q[0]->start;
                same_end = same_end && r->end == q[0]->end;
            }
            /* cells left of every crossing see each row's first side, right of them its last */
            const int begin = same_start ? first : 0;
            const int end = same_end ? last : nx - 2;
            if (begin > end) continue;
            const long g0 = j * s.nx + k * s.nxy;
            const int *r0 = grid + g0, *r1 = r0 + s.nx, *r2 = r1 + s.nxy, *r3 = r0 + s.nxy;
            unsigned raw = (unsigned(r0[begin] > level) | unsigned(r1[begin] > level) << 1 |
                            unsigned(r2[begin] > level) << 2 | unsigned(r3[begin] > level) << 3)
                           << 4;
            for (int i = begin; i <= end; ++i) {
                raw = raw >> 4 | (unsigned(r0[i + 1] > level) | unsigned(r1[i + 1] > level) << 1 |
                                  unsigned(r2[i + 1] > level) << 2 |
                                  unsigned(r3[i + 1] > level) << 3)
                                     << 4;
                if (raw == 0 || raw == 255) continue;
                if (!b.make_room()) {
                    b.drop();
                    out_of_memory();
                    return nullptr;
                }
                write_cell(s, b, i, j, k, g0 + i, static_cast<int>(raw));
            }
        }
    return b.finish();
}

} // extern "C"
