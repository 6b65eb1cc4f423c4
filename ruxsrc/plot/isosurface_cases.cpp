/* The marching-cubes case table: the 256 cell cases made once from 14 basis cases by the cube's symmetries and by complementing.
 *
 * A case is written as an 8-character pattern, character p standing for
 * corner p. The rotations and the mirror permute positions; the first
 * basis that some sequence of them carries onto the case's pattern (or
 * onto its complement's, for cases with more than four corners above)
 * gives the case's strips, with the basis corners mapped through the same
 * permutation. A mirror or a complement turns the surface inside out; an
 * odd number of them reverses the strips so that normals keep pointing
 * from above the level to below it. */
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "isosurface_internal.h"

extern "C" {

/* {corner mask, n, n corner pairs, ..., 0}; see the header. Every strip
 * winds so that its normals point away from the corners above the level;
 * the lone corner 2 of bases 7 and 13 goes round as in basis 3 (2-1, 2-6,
 * 2-3): the other way round its triangle would face the corner. */
int aiCase0[] = {0, 0};
int aiCase1[] = {1, 3, 0, 3, 0, 4, 0, 1, 0};
int aiCase2[] = {3, 4, 0, 4, 1, 5, 0, 3, 1, 2, 0};
int aiCase3[] = {5, 3, 0, 3, 0, 4, 0, 1, 3, 2, 1, 2, 6, 2, 3, 0};
int aiCase4[] = {65, 3, 0, 3, 0, 4, 0, 1, 3, 6, 2, 6, 5, 6, 7, 0};
int aiCase5[] = {11, 5, 1, 5, 1, 2, 0, 4, 2, 3, 3, 7, 0};
int aiCase6[] = {67, 4, 0, 4, 1, 5, 0, 3, 1, 2, 3, 6, 2, 6, 5, 6, 7, 0};
int aiCase7[] = {37, 3, 0, 3, 0, 4, 0, 1, 3, 5, 1, 5, 4, 5, 6, 3, 2, 1, 2, 6, 2, 3, 0};
int aiCase8[] = {15, 4, 0, 4, 1, 5, 3, 7, 2, 6, 0};
int aiCase9[] = {139, 6, 0, 4, 1, 5, 4, 7, 1, 2, 6, 7, 2, 3, 0};
int aiCase10[] = {27, 6, 4, 5, 1, 5, 4, 7, 1, 2, 3, 7, 2, 3, 0};
int aiCase11[] = {195, 4, 0, 4, 1, 5, 0, 3, 1, 2, 4, 3, 7, 2, 6, 4, 7, 5, 6, 0};
int aiCase12[] = {75, 5, 1, 5, 1, 2, 0, 4, 2, 3, 3, 7, 3, 6, 2, 6, 5, 6, 7, 0};
int aiCase13[] = {165, 3, 0, 3, 0, 4, 0, 1, 3, 5, 1, 5, 4, 5, 6,
                  3, 2, 1, 2, 6, 2, 3, 3, 7, 3, 7, 6, 7, 4, 0};

int *gapiCase[14];
int *gapiGeoTable[256];
int giGeoTableNeedsInitialization = 1;

} // extern "C"

namespace {

/* (di, dj, dk) of each corner from the cell's corner 0. */
constexpr int kCornerOffset[8][3] = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1},
                                     {1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}};

/* Applies the position moves {to, from} of one operation in place. */
template <size_t N> void permute(char *text, const int (&moves)[N][2]) {
    char old[8];
    std::memcpy(old, text, 8);
    for (const auto &m : moves) text[m[0]] = old[m[1]];
}

/* The strips of basis `basis` mapped onto a case, as {n, pairs..., 0}. */
std::vector<int> map_basis(int basis, const int map[8], int orientation, bool *bad_pair) {
    std::vector<int> out;
    const int *p = gapiCase[basis] + 1;
    for (int n; (n = *p++) != 0;) {
        const size_t group = out.size();
        out.push_back(n);
        for (int v = 0; v < n; ++v, p += 2) {
            const int a = map[p[0]], b = map[p[1]];
            const int d = direction_from_corners(a, b);
            if (d == 0) *bad_pair = true;
            out.push_back(a);
            out.push_back(d);
        }
        if (orientation < 0) reverse_triangle_strip(out.data() + group + 1, n);
    }
    out.push_back(0);
    return out;
}

void report_bad_case(int c, const char *pattern, int basis, const std::vector<int> &entry) {
    std::fprintf(stderr, "ERROR:\n");
    std::fprintf(stderr, "case %d [%s] (Basis=%d)", c, pattern, basis);
    for (size_t i = 0; entry[i] != 0;) {
        const int n = entry[i++];
        std::fprintf(stderr, "(%d: ", n);
        for (int v = 0; v < n; ++v, i += 2) std::fprintf(stderr, "%d,%d;", entry[i], entry[i + 1]);
        std::fprintf(stderr, ")");
    }
    std::fprintf(stderr, "\n");
}

std::once_flag gTableOnce;

} // namespace

namespace rux::plot {

/* Two thread boxes may compute their first surfaces at once: the table is
 * built by exactly one of them and seen whole by both. */
void ensure_case_table() {
    std::call_once(gTableOnce, [] {
        init_basis_cases();
        generate_case_table();
        giGeoTableNeedsInitialization = 0;
    });
}

int basis_of_case(int c) {
    ensure_case_table();
    return case_basis()[c & 255];
}

int *case_basis() {
    static int basis[256];
    return basis;
}

} // namespace rux::plot

extern "C" {

int direction_from_corners(int a, int b) {
    if (a >= 0 && a < 8 && b >= 0 && b < 8) {
        int axis = 0, sign = 0, differing = 0;
        for (int x = 0; x < 3; ++x) {
            const int delta = kCornerOffset[b][x] - kCornerOffset[a][x];
            if (delta != 0) {
                ++differing;
                axis = x + 1;
                sign = delta;
            }
        }
        if (differing == 1) return sign * axis;
    }
    std::fprintf(stderr, "ERROR: illegal corner pair in case table!\n");
    return 0;
}

void represent_as_binary_string(int c, char *text) {
    for (int p = 0; p < 8; ++p) text[p] = (c >> p) & 1 ? '1' : '0';
    text[8] = '\0';
}

int bitsum_of(int c) {
    int n = 0;
    for (int p = 0; p < 8; ++p) n += (c >> p) & 1;
    return n;
}

/* A turn by 120 degrees about the diagonal from corner 0 to corner 6. */
void oct_r120_str(char *text) {
    static const int moves[6][2] = {{1, 4}, {4, 3}, {3, 1}, {2, 5}, {5, 7}, {7, 2}};
    permute(text, moves);
}

/* A quarter turn about the x axis. */
void oct_r90_str(char *text) {
    static const int moves[8][2] = {{0, 3}, {3, 2}, {2, 1}, {1, 0}, {4, 7}, {7, 6}, {6, 5}, {5, 4}};
    permute(text, moves);
}

/* A half turn about the axis through the midpoints of edges 0-1 and 6-7. */
void oct_r180_str(char *text) {
    static const int moves[8][2] = {{0, 1}, {1, 0}, {6, 7}, {7, 6}, {2, 4}, {4, 2}, {3, 5}, {5, 3}};
    permute(text, moves);
}

/* The mirror x -> -x. */
void oct_x_str(char *text) {
    static const int moves[8][2] = {{0, 4}, {4, 0}, {1, 5}, {5, 1}, {2, 6}, {6, 2}, {3, 7}, {7, 3}};
    permute(text, moves);
}

int find_oct_tf(const char *basis, const char *target, int counts[5]) {
    char sa[9], sb[9], sc[9], sd[9], se[9];
    std::memcpy(sa, basis, 9);
    for (int a = 0; a < 3; ++a, oct_r120_str(sa)) {
        std::memcpy(sb, sa, 9);
        for (int b = 0; b < 4; ++b, oct_r90_str(sb)) {
            std::memcpy(sc, sb, 9);
            for (int c = 0; c < 3; ++c, oct_r120_str(sc)) {
                std::memcpy(sd, sc, 9);
                for (int d = 0; d < 2; ++d, oct_r180_str(sd)) {
                    std::memcpy(se, sd, 9);
                    for (int e = 0; e < 2; ++e, oct_x_str(se)) {
                        if (std::memcmp(se, target, 8) != 0) continue;
                        const int found[5] = {a, b, c, d, e};
                        std::memcpy(counts, found, sizeof found);
                        return e == 1 ? -1 : 1;
                    }
                }
            }
        }
    }
    return 0;
}

void invert_permutation(const char *perm, int map[8]) {
    for (int pos = 0; pos < 8; ++pos) {
        const int q = perm[pos] - '0';
        if (q >= 0 && q < 8) map[q] = pos;
    }
}

void reverse_triangle_strip(int *pairs, int n) {
    for (int v = 0; v < n - 1; v += 2) {
        std::swap(pairs[2 * v], pairs[2 * v + 2]);
        std::swap(pairs[2 * v + 1], pairs[2 * v + 3]);
    }
}

void init_basis_cases(void) {
    int *basis[14] = {aiCase0, aiCase1, aiCase2,  aiCase3,  aiCase4,  aiCase5,  aiCase6,
                      aiCase7, aiCase8, aiCase9, aiCase10, aiCase11, aiCase12, aiCase13};
    std::memcpy(gapiCase, basis, sizeof basis);
}

void generate_case_table(void) {
    int *basis_used = rux::plot::case_basis();
    for (int c = 0; c < 256; ++c) {
        char pattern[9], target[9];
        represent_as_binary_string(c, pattern);
        const bool complemented = bitsum_of(c) > 4;
        represent_as_binary_string(complemented ? 255 - c : c, target);
        int counts[5] = {0, 0, 0, 0, 0}, sign = 0, basis = 0;
        for (; basis < 14; ++basis) {
            char basis_pattern[9];
            represent_as_binary_string(gapiCase[basis][0], basis_pattern);
            if ((sign = find_oct_tf(basis_pattern, target, counts)) != 0) break;
        }
        basis_used[c] = sign != 0 ? basis : -1;
        if (sign == 0) {
            std::fprintf(stderr, "************ case %d [%s] unresolved! *********\n", c, pattern);
            gapiGeoTable[c] = new int[1]{0};
            continue;
        }
        char perm[9] = "01234567";
        for (int i = 0; i < counts[0]; ++i) oct_r120_str(perm);
        for (int i = 0; i < counts[1]; ++i) oct_r90_str(perm);
        for (int i = 0; i < counts[2]; ++i) oct_r120_str(perm);
        for (int i = 0; i < counts[3]; ++i) oct_r180_str(perm);
        for (int i = 0; i < counts[4]; ++i) oct_x_str(perm);
        int map[8];
        invert_permutation(perm, map);
        const int orientation = complemented ? -sign : sign;
        bool bad_pair = false;
        const std::vector<int> entry = map_basis(basis, map, orientation, &bad_pair);
        /* never freed: the table lives as long as the process */
        gapiGeoTable[c] = new int[entry.size()];
        std::memcpy(gapiGeoTable[c], entry.data(), entry.size() * sizeof(int));
        if (bad_pair) report_bad_case(c, pattern, basis, entry);
    }
}

} // extern "C"
