/* The generated marching-cubes table: which basis made each case, the strips
 * of the cases that pin the generation, and that every vertex sits on an
 * edge that crosses the level. */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "plot/isosurface_internal.h"

namespace {

// Reads the generated case table back and checks it against the geometry of the cube. entry first
// makes sure that the table exists, then copies the strips of one case as a flat list: a vertex
// count, that many pairs of corner and direction, and 0 at the end. corner_towards turns such a
// pair into the corner at the far end of the edge, which lets a test look up both ends in the bits
// of the case number. The remaining tests pin single cases and the helper functions that generate
// them.
std::vector<int> entry(int c) {
    rux::plot::ensure_case_table();
    std::vector<int> out;
    const int *e = gapiGeoTable[c];
    for (int n; (n = *e) != 0;) {
        // A strip of n vertices takes 1 + 2n ints, so the next count follows a three-vertex strip
        // after 7.
        out.insert(out.end(), e, e + 1 + 2 * n);
        e += 1 + 2 * n;
    }
    out.push_back(0);
    return out;
}

/* The corner one step from corner a in direction d, or -1. */
int corner_towards(int a, int d) {
    static const int offset[8][3] = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1},
                                     {1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}};
    int to[3] = {offset[a][0], offset[a][1], offset[a][2]};
    // Directions 1, 2 and 3 are x, y and z, and the sign gives the way: corner 0 with direction 3
    // leads to corner 3. d must not be 0, which would index before the array.
    to[(d > 0 ? d : -d) - 1] += d > 0 ? 1 : -1;
    for (int b = 0; b < 8; ++b)
        if (offset[b][0] == to[0] && offset[b][1] == to[1] && offset[b][2] == to[2]) return b;
    return -1;
}

TEST(IsosurfaceCases, EveryBasisIsUsedAsOftenAsTheCubesSymmetriesAllow) {
    // The counts add up to 256, so each case belongs to exactly one basis.
    const int expected[14] = {2, 16, 24, 24, 8, 48, 48, 16, 6, 24, 8, 6, 24, 2};
    int used[14] = {};
    for (int c = 0; c < 256; ++c) {
        const int b = rux::plot::basis_of_case(c);
        // An unresolved case is negative and has to stop the test before it is used as an index.
        ASSERT_GE(b, 0) << "case " << c << " unresolved";
        ++used[b];
    }
    for (int b = 0; b < 14; ++b) EXPECT_EQ(used[b], expected[b]) << "basis " << b;
    EXPECT_EQ(giGeoTableNeedsInitialization, 0);
}

TEST(IsosurfaceCases, EveryVertexLiesOnAnEdgeBetweenACornerAboveAndOneBelow) {
    for (int c = 0; c < 256; ++c) {
        const std::vector<int> e = entry(c);
        int vertices = 0;
        for (size_t i = 0; e[i] != 0;) {
            const int n = e[i++];
            EXPECT_GE(n, 3) << "case " << c;
            for (int v = 0; v < n; ++v, i += 2, ++vertices) {
                const int a = e[i], d = e[i + 1];
                // Checked before corner_towards, which cannot take a direction of 0.
                ASSERT_NE(d, 0) << "case " << c;
                const int b = corner_towards(a, d);
                ASSERT_GE(b, 0) << "case " << c;
                // The two corners' bits must differ. Case 1 with vertex (0, 3) joins corner 0,
                // whose bit is set, to corner 3, whose bit is not.
                EXPECT_NE((c >> a) & 1, (c >> b) & 1) << "case " << c << " vertex " << v;
            }
        }
        EXPECT_EQ(vertices == 0, c == 0 || c == 255) << "case " << c;
    }
}

TEST(IsosurfaceCases, CasesThatPinTheGeneration) {
    EXPECT_EQ(entry(0), std::vector<int>({0}));
    EXPECT_EQ(entry(255), std::vector<int>({0}));
    EXPECT_EQ(entry(1), std::vector<int>({3, 0, 3, 0, 1, 0, 2, 0}));
    // 254 is the complement of 1: the same three vertices with the first two exchanged, which
    // turns the triangle over.
    EXPECT_EQ(entry(254), std::vector<int>({3, 0, 1, 0, 3, 0, 2, 0}));
    EXPECT_EQ(entry(3), std::vector<int>({4, 0, 1, 1, 1, 0, 3, 1, 3, 0}));
    /* 250 is 5 turned inside out: the same strips, each reversed */
    std::vector<int> five = entry(5);
    ASSERT_EQ(five[0], 3);
    // The second strip's count stands at 7, after 1 + 2 * 3 ints, so its vertices start at 8.
    ASSERT_EQ(five[7], 3);
    reverse_triangle_strip(&five[1], 3);
    reverse_triangle_strip(&five[8], 3);
    EXPECT_EQ(entry(250), five);
    EXPECT_NE(entry(250), entry(5));
}

TEST(IsosurfaceCases, MirrorImageTetrahedraBothComeFromTheLastBasis) {
    // 165 has corners 0, 2, 5 and 7 set, and 90 the other four.
    EXPECT_EQ(rux::plot::basis_of_case(165), 13);
    EXPECT_EQ(rux::plot::basis_of_case(90), 13);
    char basis[9], target[9];
    represent_as_binary_string(aiCase13[0], basis);
    int counts[5];
    represent_as_binary_string(165, target);
    EXPECT_EQ(find_oct_tf(basis, target, counts), 1);
    represent_as_binary_string(90, target);
    EXPECT_EQ(find_oct_tf(basis, target, counts), -1);
    EXPECT_EQ(counts[4], 1);
}

TEST(IsosurfaceCases, PiecesOfTheGeneration) {
    char text[9];
    represent_as_binary_string(0x8b, text);
    EXPECT_STREQ(text, "11010001");
    EXPECT_EQ(bitsum_of(0x8b), 4);
    /* each operation permutes; its order is 3, 4, 2 and 2 */
    struct Op {
        void (*apply)(char *);
        int order;
    } ops[] = {{oct_r120_str, 3}, {oct_r90_str, 4}, {oct_r180_str, 2}, {oct_x_str, 2}};
    for (const Op &op : ops) {
        char s[9] = "01234567";
        for (int i = 1; i <= op.order; ++i) {
            op.apply(s);
            // The text may come back at the last step and no sooner, which fixes the order
            // exactly.
            EXPECT_EQ(std::strcmp(s, "01234567") == 0, i == op.order);
        }
    }
    char r90[9] = "01234567";
    oct_r90_str(r90);
    EXPECT_STREQ(r90, "30127456");
    int map[8];
    invert_permutation(r90, map);
    // The map gives the place of each digit: 0 stands at index 1 of "30127456", so map[0] is 1.
    for (int q = 0; q < 8; ++q) EXPECT_EQ(r90[map[q]] - '0', q);
    int strip[] = {1, 10, 2, 20, 3, 30, 4, 40, 5, 50};
    reverse_triangle_strip(strip, 5);
    // Pairs swap places, and with an odd length the last vertex stays.
    EXPECT_EQ(std::vector<int>(strip, strip + 10), std::vector<int>({2, 20, 1, 10, 4, 40, 3, 30, 5, 50}));
    EXPECT_EQ(direction_from_corners(6, 5), -3);
    EXPECT_EQ(direction_from_corners(7, 6), 2);
    testing::internal::CaptureStderr();
    // Corners 0 and 6 are opposite ends of the cube's diagonal and share no edge, hence 0, which
    // is no valid direction.
    EXPECT_EQ(direction_from_corners(0, 6), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: illegal corner pair in case table!\n");
}

} // namespace
