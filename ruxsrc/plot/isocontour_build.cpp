/* Marching squares over a float grid: the cell cases and the contour as line segments in data coordinates.
 *
 * A cell's corners are 0 (i, j), 1 (i, j+1), 2 (i+1, j) and 3 (i+1, j+1);
 * bit c of its case is set when corner c lies strictly above the level (a
 * NaN never does). The saddle cases 6 and 9 cut off each upper corner on
 * its own. */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rux_plot.h"

namespace {

constexpr size_t kInitialFloats = 30000;
constexpr size_t kGuard = 53; /* more than any one cell writes */

/* The square's own table; the names are those of the cube's basis, kept
 * apart by this namespace. */
namespace squares {

/* {2, corner, direction, corner, direction, ...., 0}: one segment per run
 * of "2" and two points; a point lies on the edge from its corner in its
 * direction (+-1 along x, +-2 along y). */
int aiCase0[] = {0};
int aiCase1[] = {2, 0, 1, 0, 2, 0};
int aiCase2[] = {2, 1, -2, 1, 1, 0};
int aiCase3[] = {2, 0, 1, 1, 1, 0};
int aiCase4[] = {2, 2, 2, 2, -1, 0};
int aiCase5[] = {2, 2, 2, 0, 2, 0};
int aiCase6[] = {2, 1, -2, 1, 1, 2, 2, 2, 2, -1, 0};
int aiCase7[] = {2, 3, -2, 3, -1, 0};
int aiCase8[] = {2, 3, -1, 3, -2, 0};
int aiCase9[] = {2, 0, 1, 0, 2, 2, 3, -1, 3, -2, 0};
int aiCase10[] = {2, 0, 2, 2, 2, 0};
int aiCase11[] = {2, 2, -1, 2, 2, 0};
int aiCase12[] = {2, 1, 1, 0, 1, 0};
int aiCase13[] = {2, 1, 1, 0, 2, 0};
int aiCase14[] = {2, 0, 2, 0, 1, 0};
int aiCase15[] = {0};

/* Filled at load time, so that units on several threads never set it up. */
int *const gapiGeoTable[16] = {aiCase0,  aiCase1,  aiCase2,  aiCase3, aiCase4,  aiCase5,
                               aiCase6,  aiCase7,  aiCase8,  aiCase9, aiCase10, aiCase11,
                               aiCase12, aiCase13, aiCase14, aiCase15};

} // namespace squares

constexpr int kCornerOffset[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};

} // namespace

extern "C" {

unsigned char *preprocess_data_2d(int nx, int ny, float *grid, float level,
                                  unsigned char *buffer) {
    const size_t total = nx > 0 && ny > 0 ? static_cast<size_t>(nx) * static_cast<size_t>(ny) : 0;
    unsigned char *cases = buffer;
    if (cases == nullptr) {
        cases = static_cast<unsigned char *>(std::calloc(total > 0 ? total : 1, 1));
        if (cases == nullptr) return nullptr;
    } else {
        std::memset(cases, 0, total);
    }
    if (grid == nullptr || nx < 2 || ny < 2) return cases;
    for (int j = 0; j < ny - 1; ++j) {
        const float *r0 = grid + static_cast<long>(j) * nx, *r1 = r0 + nx;
        unsigned raw = (unsigned(r0[0] > level) | unsigned(r1[0] > level) << 1) << 2;
        for (int i = 0; i < nx - 1; ++i) {
            raw = raw >> 2 | (unsigned(r0[i + 1] > level) | unsigned(r1[i + 1] > level) << 1) << 2;
            cases[static_cast<long>(j) * nx + i] = static_cast<unsigned char>(raw == 15 ? 0 : raw);
        }
    }
    return cases;
}

float *make_iso_contour(int nx, int ny, float xmin, float ymin, float dx, float dy, float *grid,
                        float level) {
    unsigned char *cases = preprocess_data_2d(nx, ny, grid, level, nullptr);
    if (cases == nullptr) {
        std::printf("out of memory!\n");
        return nullptr;
    }
    size_t size = kInitialFloats, guard = kInitialFloats - kGuard, pos = 0;
    auto *out = static_cast<float *>(std::malloc(size * sizeof(float)));
    if (out == nullptr) {
        std::free(cases);
        std::printf("out of memory!\n");
        return nullptr;
    }
    const float step[2] = {dx, dy};
    for (int j = 0; nx >= 2 && j < ny - 1; ++j)
        for (int i = 0; i < nx - 1; ++i) {
            const long g = static_cast<long>(j) * nx + i;
            if (cases[g] == 0) continue;
            if (pos > guard) {
                const size_t more = size / 2;
                auto *grown = static_cast<float *>(std::realloc(out, (size + more) * sizeof(float)));
                if (grown == nullptr) {
                    std::free(out);
                    std::free(cases);
                    std::printf("out of memory!\n");
                    return nullptr;
                }
                out = grown;
                size += more;
                guard += more;
            }
            const int cell[2] = {i, j};
            const long stride[2] = {1, nx};
            for (const int *e = squares::gapiGeoTable[cases[g]]; *e != 0;) {
                const int n = *e++;
                out[pos++] = static_cast<float>(n);
                for (int v = 0; v < n; ++v, e += 2) {
                    const int corner = e[0], d = e[1];
                    const int axis = (d > 0 ? d : -d) - 1;
                    const long ia = g + kCornerOffset[corner][0] + kCornerOffset[corner][1] * nx;
                    const long ib = d > 0 ? ia + stride[axis] : ia - stride[axis];
                    const float va = grid[ia];
                    float p[2];
                    for (int x = 0; x < 2; ++x)
                        p[x] = static_cast<float>(cell[x] + kCornerOffset[corner][x]) * step[x];
                    const float move = step[axis] * (level - va) / (grid[ib] - va);
                    p[axis] = d > 0 ? p[axis] + move : p[axis] - move;
                    out[pos++] = xmin + p[0];
                    out[pos++] = ymin + p[1];
                }
            }
        }
    out[pos] = 0.0f;
    std::free(cases);
    return out;
}

} // extern "C"
