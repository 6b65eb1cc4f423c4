/* Marching cubes: the cell cases, the surface's layout, size, orientation
 * and colours, and the fast walk against the plain cell-by-cell one. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "isosurface_fixture.h"
#include "plot/isosurface_internal.h"

namespace {

using ruxtest::Floats;
using ruxtest::Triangle;
using ruxtest::Vec3;

// Feeds small integer grids to make_isosurface and checks the float list it returns: strips made
// of a vertex count, a normal and the vertices, with a further normal before each vertex past the
// third, closed by 0. Grids are uniform, hand-set, random with fixed seeds, or taken from the
// fixture, and Floats frees each surface. Two tests look one stage earlier, at the case bytes of
// preprocess_data, which hold one bit per cell corner above the level. The final test compares the
// list with that of make_isosurface_by_cells.
Floats surface_of(std::vector<int> &g, int n, int level, char mode = 'r', int *colours = nullptr,
                  float *scales = nullptr) {
    // n points span n - 1 steps, so the grid fills the unit cube: n = 3 gives a step of 0.5. n
    // must be above 1, or the step is infinite.
    const float s = 1.0f / (n - 1);
    return Floats(make_isosurface(n, n, n, s, s, s, g.data(), colours, mode, scales, level));
}

TEST(IsosurfaceBuild, GridsWhollyOnOneSideGiveAnEmptySurface) {
    // 1000 and 1001 are the two sides of the level 1000: equal counts as below, so 1000 gives
    // cells with no bit set and 1001 cells with all eight set. Neither kind may draw anything.
    for (int value : {0, 1000, 1001, 5000}) {
        std::vector<int> g(27, value);
        Floats s = surface_of(g, 3, 1000);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s.get()[0], 0.0f) << "value " << value;
    }
}

TEST(IsosurfaceBuild, SidesBelowTwoReadNothingBeyondTheGrid) {
    /* exactly sized heap grids: a read past the end is caught by the sanitizer */
    const int sizes[][3] = {{1, 5, 5}, {5, 1, 5}, {5, 5, 1}, {0, 4, 4}, {-3, 4, 4}};
    for (const auto &d : sizes) {
        const size_t count = d[0] > 0 ? static_cast<size_t>(d[0]) * d[1] * d[2] : 0;
        // A grid without points still gets one element, so that g.data() points at real storage.
        std::vector<int> g(count + (count == 0), 2000);
        Floats s(make_isosurface(d[0], d[1], d[2], 1, 1, 1, g.data(), nullptr, 'r', nullptr, 1000));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s.get()[0], 0.0f);
        // With a null buffer the function allocates the result itself, and the caller has to free
        // it.
        unsigned char *cases = preprocess_data(d[0], d[1], d[2], g.data(), 1000, nullptr);
        ASSERT_NE(cases, nullptr);
        // All values are 2000, above the level, yet every byte must be 0, because with a side of 1
        // no point starts a whole cell.
        for (size_t i = 0; i < count; ++i) EXPECT_EQ(cases[i], 0);
        std::free(cases);
    }
}

TEST(IsosurfaceBuild, CellCasesMatchTheirCorners) {
    const int nx = 7, ny = 5, nz = 6;
    std::vector<int> g(nx * ny * nz);
    std::mt19937 gen(3);
    for (int &v : g) v = static_cast<int>(gen() % 3); /* level 1: "equal" is below */
    // These are corners 0, 4, 1 and 5 of the first cell, so its case holds at least 1 + 16 + 2 +
    // 32 = 51 whatever the generator gives.
    g[0] = g[1] = g[nx] = g[nx + 1] = 2;
    // The filler 99 exposes bytes left unwritten, above all on the far faces, where 0 is expected.
    std::vector<unsigned char> buffer(g.size(), 99);
    ASSERT_EQ(preprocess_data(nx, ny, nz, g.data(), 1, buffer.data()), buffer.data());
    // Bit p of a case belongs to corner p, given here as steps in x, y and z: corner 3 is one step
    // up in z, corner 4 one step along x.
    const int offset[8][3] = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1},
                              {1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}};
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                // Points on the far faces start no cell and keep 0.
                int c = 0;
                if (i < nx - 1 && j < ny - 1 && k < nz - 1)
                    for (int p = 0; p < 8; ++p)
                        c |= (g[(i + offset[p][0]) + nx * ((j + offset[p][1]) + ny * (k + offset[p][2]))] > 1) << p;
                // A cell wholly above the level is stored as 0 instead of 255, the same as one
                // wholly below, since neither holds any surface.
                EXPECT_EQ(buffer[i + nx * (j + ny * k)], c == 255 ? 0 : c) << i << "," << j << "," << k;
            }
}

TEST(IsosurfaceBuild, CaseOneIsOneTriangleAtTheInterpolatedPoints) {
    /* corner 0 at 40, the others at 0, level 10: each vertex 3/4 along its edge */
    std::vector<int> g(8, 0);
    g[0] = 40;
    // The spacings differ per axis so that swapped axes would show. The crossing lies at (40 - 10)
    // / 40 = 0.75 of an edge, which gives x = 1.5, y = 3 and z = 6.
    Floats s(make_isosurface(2, 2, 2, 2.0f, 4.0f, 8.0f, g.data(), nullptr, 'r', nullptr, 10));
    const float *f = s.get();
    ASSERT_EQ(f[0], 3.0f);
    const float points[9] = {0, 0, 6, 1.5f, 0, 0, 0, 3, 0}; /* (0,+3), (0,+1), (0,+2) */
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(f[4 + i], points[i]) << i;
    /* the normal points away from the corner above the level */
    EXPECT_GT(f[1], 0);
    EXPECT_GT(f[2], 0);
    EXPECT_GT(f[3], 0);
    // One count, three floats of normal and nine coordinates put the end mark at index 13.
    EXPECT_EQ(f[13], 0.0f);
}

TEST(IsosurfaceBuild, SphereAreaAndNormalsPointOutward) {
    const int n = 32;
    const double r = 0.35;
    std::vector<int> g = ruxtest::sphere_grid(n, r);
    Floats s = surface_of(g, n, 1000);
    ASSERT_NE(s, nullptr);
    const std::vector<Triangle> tris = ruxtest::triangles_of(s.get());
    double area = 0;
    int inward = 0;
    for (const Triangle &t : tris) {
        // Half the length of the normal is the triangle's area, which holds as long as normals
        // keep the length of the edges' cross product and are not scaled to 1.
        area += ruxtest::length_of(t.normal) / 2;
        Vec3 m{};
        // The triangle's centroid seen from the cube's centre, which is the direction an outward
        // normal should share.
        for (int x = 0; x < 3; ++x) m[x] = (t.p[0][x] + t.p[1][x] + t.p[2][x]) / 3 - 0.5f;
        // A product of 0 counts as inward too, so a triangle with a zero normal fails the test.
        inward += m[0] * t.normal[0] + m[1] * t.normal[1] + m[2] * t.normal[2] <= 0;
    }
    // The sphere reaches from 0.15 to 0.85 and is not cut by the grid's faces, so its whole area
    // of about 1.54 is expected, within 2 %.
    EXPECT_NEAR(area, 4 * 3.14159265 * r * r, 0.02 * 4 * 3.14159265 * r * r);
    EXPECT_EQ(inward, 0) << "of " << tris.size();
}

/* On a random 0/10 grid (most of the 256 cases occur) no directed edge of the
 * triangles, each turned to agree with its normal, is used twice: every case
 * is oriented like its neighbours. */
TEST(IsosurfaceBuild, AllCasesAgreeInOrientation) {
    const int n = 14;
    std::vector<int> g(n * n * n);
    std::mt19937 gen(11);
    // With level 5 halfway between 0 and 10, every vertex falls in the middle of its edge.
    for (int &v : g) v = gen() % 2 ? 10 : 0;
    Floats s = surface_of(g, n, 5);
    std::vector<unsigned char> cases(g.size());
    preprocess_data(n, n, n, g.data(), 5, cases.data());
    std::vector<bool> seen(256);
    for (unsigned char c : cases) seen[c] = true;
    EXPECT_GT(std::count(seen.begin(), seen.end(), true), 200);
    using Key = std::tuple<long, long, long>;
    // Four units per cell put edge midpoints on whole numbers (half a cell is 2), so rounding
    // gives shared vertices equal keys despite small float differences.
    auto key = [n](const Vec3 &p) {
        return Key(std::lround(p[0] * (n - 1) * 4), std::lround(p[1] * (n - 1) * 4), std::lround(p[2] * (n - 1) * 4));
    };
    std::map<std::pair<Key, Key>, int> edges;
    for (const Triangle &t : ruxtest::triangles_of(s.get())) {
        Vec3 a = t.p[0], b = t.p[1], c = t.p[2];
        const Vec3 u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const Vec3 x{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        // Strip order turns every second triangle the other way. Swapping two corners where the
        // cross product opposes the normal makes the order follow the normal.
        if (x[0] * t.normal[0] + x[1] * t.normal[1] + x[2] * t.normal[2] < 0) std::swap(b, c);
        ++edges[{key(a), key(b)}];
        ++edges[{key(b), key(c)}];
        ++edges[{key(c), key(a)}];
    }
    int twice = 0;
    // Neighbours that agree run along their shared edge in opposite directions, so the same
    // direction used twice means that two triangles disagree.
    for (const auto &e : edges) twice += e.second > 1;
    EXPECT_EQ(twice, 0) << "of " << edges.size() << " directed edges";
}

TEST(IsosurfaceBuild, ModeRInterpolatesColoursWithTheScales) {
    std::vector<int> g(8, 0);
    g[0] = 40; /* level 10: every vertex three quarters from corner 0 */
    std::vector<int> colours(24, 0);
    colours[0] = 255, colours[1] = 100, colours[2] = 20;
    for (int p = 1; p < 8; ++p) colours[3 * p] = 51, colours[3 * p + 2] = 60;
    // At three quarters of the way from corner 0 this gives red 102, green 25 and blue 50.
    const float red = 255 + (51 - 255) * 0.75f, green = 100 * 0.25f, blue = 20 + 40 * 0.75f;
    float scales[3] = {0.5f, 1.0f, 2.0f};
    // Null scales stand for a division by 255, so red 102 becomes 0.4. Given scales multiply the
    // raw value instead, 102 * 0.5 = 51, without a limit at 1.
    struct Case {
        float *scales;
        float expect[3];
    } cases[] = {{nullptr, {red / 255, green / 255, blue / 255}}, {scales, {red * 0.5f, green, blue * 2}}};
    for (const Case &k : cases) {
        Floats s(make_isosurface(2, 2, 2, 1, 1, 1, g.data(), colours.data(), 'R', k.scales, 10));
        const float *f = s.get();
        ASSERT_EQ(f[0], 3.0f);
        for (int v = 0; v < 3; ++v)
            for (int m = 0; m < 3; ++m) EXPECT_NEAR(f[4 + 6 * v + m], k.expect[m], 1e-5) << v << "," << m;
        EXPECT_FLOAT_EQ(f[4 + 5], 0.75f); /* (0,+3): z after the colours */
        EXPECT_EQ(f[4 + 18], 0.0f);
    }
}

/* The fast walk skips rows; the surface must not change by a bit. */
TEST(IsosurfaceBuild, FastWalkEqualsTheCellByCellWalk) {
    const int n = 64;
    struct Grid {
        const char *name;
        std::vector<int> g;
        int level;
    } grids[] = {{"sphere with noise", ruxtest::sphere_grid(n, 0.3, 0.02, 5), 1000},
                 {"gyroid", ruxtest::gyroid_grid(n, 2.5), 1000},
                 {"gyroid, level at a corner value", ruxtest::gyroid_grid(n, 1.5), 1500}};
    for (Grid &k : grids) {
        const float s = 1.0f / (n - 1);
        Floats fast(make_isosurface(n, n, n, s, s, s, k.g.data(), nullptr, 'r', nullptr, k.level));
        Floats plain(rux::plot::make_isosurface_by_cells(n, n, n, s, s, s, k.g.data(), nullptr, 'r',
                                                         nullptr, k.level));
        size_t fast_len = 0, plain_len = 0;
        const size_t tris = ruxtest::triangles_of(fast.get(), 3, &fast_len).size();
        ruxtest::triangles_of(plain.get(), 3, &plain_len);
        // Two empty surfaces would be equal as well, so a minimum size is asked for first.
        EXPECT_GT(tris, 1000u) << k.name;
        // The lengths must agree before the comparison below, which would otherwise read past the
        // shorter buffer.
        ASSERT_EQ(fast_len, plain_len) << k.name;
        EXPECT_EQ(std::memcmp(fast.get(), plain.get(), fast_len * sizeof(float)), 0) << k.name;
    }
}

} // namespace
