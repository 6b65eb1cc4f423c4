/* The Voronoi neighbour search: the pairs, edges, flags and list order it
 * finds, and the candidate search against the search over all points. */
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "plot/voronoi_internal.h"

namespace {

using Search = int (*)(int n, int all, int dim, const float *points, cell_neighbor **lists,
                       RuxVoronoiCallback callback);

// Runs two neighbour searches over small point sets with known answers, then over larger ones
// where their results must agree call by call. Every search goes through run(), which empties a
// shared store, lets the callback fill it, copies the result and frees the lists. This wrapper
// gives the candidate search the signature of the reference search; that search takes plain 2D
// points only, so weighted points go to the reference search.
int candidate_search(int n, int all, int dim, const float *points, cell_neighbor **lists,
                     RuxVoronoiCallback callback) {
    return dim == 2 ? rux::voronoi_candidate_search(n, all, points, lists, callback)
                    : rux::voronoi_reference_search(n, all, dim, points, lists, callback);
}

// One callback call: k and j are point indices, and a and b the ends of their common edge. A clip
// flag of 0 marks an end that no third point has cut off.
struct Pair {
    int k, j;
    float ax, ay, bx, by;
    int clip_a, clip_b;
};

// The callback type has no argument for user data, so the pairs go to a static store. Two searches
// must therefore not run at the same time.
std::vector<Pair> &seen() {
    static std::vector<Pair> pairs;
    return pairs;
}

void record(float, float, int k, float, float, int j, float ax, float ay, int clip_a, float bx,
            float by, int clip_b) {
    seen().push_back({k, j, ax, ay, bx, by, clip_a, clip_b});
}

/* The neighbour lists of one search, freed when done. */
struct Lists {
    // One list head per point, null until a search links records to it.
    std::vector<cell_neighbor *> heads;
    explicit Lists(int n) : heads(static_cast<size_t>(n), nullptr) {}
    ~Lists() { free_cell_neigbors(heads.data(), static_cast<int>(heads.size())); }
    // The neighbour indices of point k as the list holds them, starting at its head.
    std::vector<int> order(int k) const {
        std::vector<int> js;
        for (cell_neighbor *c = heads[k]; c != nullptr; c = c->next) js.push_back(c->j);
        return js;
    }
};

struct Found {
    int made;
    std::vector<Pair> pairs; /* as the callback saw them, in call order */
};

// dim is the number of floats per point, 2 for (x, y) and 3 for (w, x, y), so the number of points
// follows from the size of the array.
Found run(Search search, const std::vector<float> &pts, int all, int dim = 2) {
    seen().clear();
    const int n = static_cast<int>(pts.size()) / dim;
    Lists lists(n);
    const int made = search(n, all, dim, pts.data(), lists.heads.data(), record);
    // The pairs are copied out, so a later run can empty the store without touching this result.
    return {made, seen()};
}

class VoronoiSearch : public ruxtest::RuxTest, public ::testing::WithParamInterface<Search> {};

// Both values are converted to the same function pointer type, and each test with TEST_P runs once
// per search.
INSTANTIATE_TEST_SUITE_P(BothSearches, VoronoiSearch,
                         ::testing::Values(Search(rux::voronoi_reference_search),
                                           Search(candidate_search)));

double distance(float x1, float y1, double x2, double y2) { return std::hypot(x1 - x2, y1 - y2); }

TEST_P(VoronoiSearch, TwoPointsShareTheWholeBisectorSegment) {
    const std::vector<float> pts = {0, 0, 0.4f, 0.2f};
    // The midpoint is (0.2, 0.1) and |d| about 0.2236, so an edge that nothing cuts ends some
    // 22.36 away on either side.
    const double reach = 99.99 * std::hypot(0.2, 0.1); /* 99.99 |d|, d half the difference */
    for (int all : {0, 1}) {
        const Found r = run(GetParam(), pts, all);
        ASSERT_EQ(r.pairs.size(), all ? 2u : 1u);
        // With all = 0 a pair is reported once, under its higher index; with all = 1 it is
        // reported from both points, beginning with point 0.
        EXPECT_EQ(r.pairs[0].k, all ? 0 : 1);
        for (const Pair &p : r.pairs) {
            EXPECT_EQ(p.clip_a + p.clip_b, 0);
            EXPECT_NEAR(distance(p.ax, p.ay, 0.2, 0.1), reach, 1e-4);
            EXPECT_NEAR(distance(p.bx, p.by, 0.2, 0.1), reach, 1e-4);
        }
    }
}

TEST_P(VoronoiSearch, TriangleEdgesEndAtTheCircumcentre) {
    const std::vector<float> pts = {0, 0, 1, 0, 0, 1}; /* circumcentre (0.5, 0.5) */
    const Found r = run(GetParam(), pts, 1);
    // Three edges, each seen from both of its points.
    ASSERT_EQ(r.pairs.size(), 6u);
    for (const Pair &p : r.pairs) {
        // Just one end of each edge is cut, at the circumcentre; the other runs out to the far
        // limit. A cut at end a sets flag 1, a cut at end b flag 2.
        ASSERT_EQ((p.clip_a != 0) + (p.clip_b != 0), 1) << p.k << "-" << p.j;
        EXPECT_EQ(p.clip_a | p.clip_b, p.clip_a ? 1 : 2);
        const float cx = p.clip_a ? p.ax : p.bx, cy = p.clip_a ? p.ay : p.by;
        EXPECT_NEAR(cx, 0.5, 1e-6);
        EXPECT_NEAR(cy, 0.5, 1e-6);
    }
}

TEST_P(VoronoiSearch, PointBehindANearerOneMissesTheFarSide) {
    /* 0 and 3 lie on the far side of 4 as seen from 5. */
    const std::vector<float> pts = {-1, -1, 1, -1, 1, 1, -1, 1, 2, 0, 10, 0};
    // The edge between 4 and 5 lies on x = 6 and stops at (6, -5) and (6, 5). There 1 and 2 are as
    // near as 4, at a squared distance of 25 + 16 = 41, while 0 and 3 are at 65 or more.
    const Found r = run(GetParam(), pts, 1);
    std::vector<int> of5;
    for (const Pair &p : r.pairs)
        if (p.k == 5) of5.push_back(p.j);
    std::sort(of5.begin(), of5.end());
    EXPECT_EQ(of5, (std::vector<int>{1, 2, 4}));
}

TEST_P(VoronoiSearch, WeightsMoveTheEdgeTowardTheLighterPoint) {
    const std::vector<float> pts = {1, 0, 0, 3, 4, 0}; /* (w, x, y) */
    // Three floats per point send both parameters to the reference search, so the two runs of this
    // test use the same code.
    const Found r = run(GetParam(), pts, 1, 3);
    ASSERT_EQ(r.pairs.size(), 2u);
    for (const Pair &p : r.pairs) {
        // The edge is 3 away from the point with w = 1 and 1 away from the point with w = 3, where
        // equal values would put it halfway at x = 2.
        EXPECT_NEAR((p.ax + p.bx) / 2, 3.0, 1e-4);
        EXPECT_NEAR(p.ax, 3.0, 1e-4); /* the edge is the vertical line x = 3 */
        EXPECT_NEAR(p.bx, 3.0, 1e-4);
    }
}

TEST_P(VoronoiSearch, CoincidentPointsNeverPairAndShareTheirNeighbours) {
    /* 1 and 3 are one position; 0, 2 and 4 surround it. */
    const std::vector<float> pts = {0, 0, 0.5f, 0.4f, 1, 0, 0.5f, 0.4f, 0.5f, 1};
    const Found r = run(GetParam(), pts, 1);
    std::vector<int> of1, of3;
    for (const Pair &p : r.pairs) {
        EXPECT_FALSE((p.k == 1 && p.j == 3) || (p.k == 3 && p.j == 1));
        if (p.k == 1) of1.push_back(p.j);
        if (p.k == 3) of3.push_back(p.j);
    }
    // The lists are compared unsorted, so the twins must agree in the order of their neighbours as
    // well.
    EXPECT_EQ(of1, (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(of3, of1);
    for (int k : {0, 2, 4}) {
        int twins = 0;
        // Each surrounding point must have both twins as neighbours, not just the first one found.
        for (const Pair &p : r.pairs) twins += p.k == k && (p.j == 1 || p.j == 3);
        EXPECT_EQ(twins, 2) << "point " << k;
    }
}

TEST_P(VoronoiSearch, NeighboursComeInAngularOrderFromTheListHead) {
    /* Six points at radius 0.5 around point 6, index -> angle in degrees. */
    const double angle[6] = {0, 200, 100, 300, 50, 150};
    std::vector<float> pts;
    for (double a : angle) {
        pts.push_back(static_cast<float>(0.5 * std::cos(a * M_PI / 180)));
        pts.push_back(static_cast<float>(0.5 * std::sin(a * M_PI / 180)));
    }
    // The centre comes last: with all = 0 a point is paired only with lower indices, so the
    // highest index sees all six others.
    pts.insert(pts.end(), {0, 0});
    const Found r = run(GetParam(), pts, 0);
    std::vector<int> order;
    for (const Pair &p : r.pairs)
        if (p.k == 6) order.push_back(p.j);
    /* 1 became the head (0 lies clockwise of it); the rest follow by angle. */
    EXPECT_EQ(order, (std::vector<int>{1, 3, 0, 4, 2, 5}));
}

using VoronoiBasics = ruxtest::RuxTest;

TEST_F(VoronoiBasics, SortKeysAndBadArguments) {
    cell_neighbor ref{}, a{}, zero{};
    ref.dx = 0.5f;
    a.dy = 0.5f; /* a quarter turn counter-clockwise from ref */
    // Both vectors have length 0.5 and the key is still 1, so it depends on the angle and not on
    // the lengths.
    EXPECT_DOUBLE_EQ(sort_function(&a, &ref), 1.0);
    a.dy = -0.5f;
    EXPECT_DOUBLE_EQ(sort_function(&a, &ref), -1.0);
    // A zero vector has no angle; it gets the key 10 and a message.
    EXPECT_EQ(sort_function(&zero, &ref), 10.0);
    EXPECT_NE(diag().find("two points coincide!"), std::string::npos) << diag();

    float pts[4] = {0, 0, 1, 1};
    cell_neighbor *lists[2] = {nullptr, nullptr};
    struct Case {
        int n, dim;
        float *points;
        cell_neighbor **lists;
    } cases[] = {
        {-1, 2, pts, lists}, {2, 4, pts, lists}, {2, 2, nullptr, lists}, {2, 2, pts, nullptr}};
    for (const Case &c : cases) {
        // Cleared in each round, so that every bad argument has to produce its own message.
        clear_diag();
        EXPECT_EQ(find_cell_neigbors(c.n, 0, c.dim, c.points, c.lists, nullptr), -1);
        EXPECT_NE(diag().find("improper value"), std::string::npos) << c.n << " " << c.dim;
    }
    // No points is a valid request with nothing to do, and null pointers are accepted for it.
    EXPECT_EQ(find_cell_neigbors(0, 0, 2, nullptr, nullptr, nullptr), 0);
}

TEST_F(VoronoiBasics, NonFinitePointsAreSearchedWithoutHarm) {
    std::vector<float> pts = {0, 0, 1, 0, 0, 1, NAN, 0.5f, INFINITY, 2};
    Lists lists(5);
    // The three pairs of the finite triangle are the least that must come out; how many pairs the
    // NaN and infinite points add is left open.
    EXPECT_GE(find_cell_neigbors(5, 0, 2, pts.data(), lists.heads.data(), nullptr), 3);
    /* The finite triangle keeps its three pairs. */
    auto has = [&lists](int k, int j) {
        const std::vector<int> js = lists.order(k);
        return std::find(js.begin(), js.end(), j) != js.end();
    };
    // With all = 0 each pair is listed under its higher index, so the checks ask for 1-0, 2-0 and
    // 2-1.
    EXPECT_TRUE(has(1, 0) && has(2, 0) && has(2, 1));
}

/* Point sets on which the candidate search must agree with the reference. */
std::vector<float> uniform(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<float> pts(2 * static_cast<size_t>(n));
    for (float &v : pts) v = u(gen);
    return pts;
}

// The four corners of every grid square lie on one circle, so the in-circle test meets exact ties
// everywhere.
std::vector<float> grid(int side) {
    std::vector<float> pts;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) pts.insert(pts.end(), {float(j), float(i)});
    return pts;
}

// Points on y = 2x + 1 in mixed order: for n = 30 x runs 0, 7, 14, 21, 28, 5 and so on. n must not
// be a multiple of 7, or positions would repeat.
std::vector<float> collinear(int n) {
    std::vector<float> pts;
    for (int i = 0; i < n; ++i)
        pts.insert(pts.end(), {float((i * 7) % n), float(2 * ((i * 7) % n) + 1)});
    return pts;
}

// All points share one circle, up to rounding. The factor 11 mixes the order and visits each place
// once as long as n is no multiple of 11.
std::vector<float> circle(int n) {
    std::vector<float> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * ((i * 11) % n) / n;
        pts.insert(pts.end(), {float(std::cos(a)), float(std::sin(a))});
    }
    return pts;
}

// Copies up to a quarter of the points over others. A draw may hit the same target twice or copy a
// point onto itself, so the number of duplicates varies with the seed.
std::vector<float> duplicated(int n, unsigned seed) {
    std::vector<float> pts = uniform(n, seed);
    std::mt19937 gen(seed + 1);
    for (int i = 0; i < n / 4; ++i) {
        const size_t from = gen() % n, to = gen() % n;
        pts[2 * to] = pts[2 * from];
        pts[2 * to + 1] = pts[2 * from + 1];
    }
    return pts;
}

// Shifts each grid coordinate by at most amount. With 1e-5 the exact ties become near ties, and
// the shift still exceeds the float spacing at coordinates below 20.
std::vector<float> jittered(int side, float amount, unsigned seed) {
    std::vector<float> pts = grid(side);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(-amount, amount);
    for (float &v : pts) v += u(gen);
    return pts;
}

// The tolerance is absolute up to 1 and relative above, so far edge ends such as 1000 may differ
// by 0.001. A NaN is close to nothing, not even to another NaN.
bool close(float a, float b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0f, std::fabs(a)); }

struct Agreement {
    const char *name;
    std::vector<float> pts;
};

class CandidateSearch : public ruxtest::RuxTest, public ::testing::WithParamInterface<int> {};

INSTANTIATE_TEST_SUITE_P(OneSideAndBothSides, CandidateSearch, ::testing::Values(0, 1));

TEST_P(CandidateSearch, AgreesWithTheSearchOverAllPoints) {
    const int all = GetParam();
    const Agreement sets[] = {
        {"uniform", uniform(2000, 7)},      {"grid", grid(12)},
        {"collinear", collinear(30)},       {"circle", circle(40)},
        {"duplicated", duplicated(300, 3)}, {"jittered grid", jittered(20, 1e-5f, 5)}};
    for (const Agreement &s : sets) {
        const Found ref = run(rux::voronoi_reference_search, s.pts, all);
        const Found fast = run(candidate_search, s.pts, all);
        EXPECT_EQ(fast.made, ref.made) << s.name;
        // Has to stop the test, since the loop below indexes both results by the size of the
        // first.
        ASSERT_EQ(fast.pairs.size(), ref.pairs.size()) << s.name;
        int differences = 0;
        // Calls are compared by position, so a different order counts as a difference too. After
        // five differences the set is given up, to keep the output readable.
        for (size_t i = 0; i < ref.pairs.size() && differences < 5; ++i) {
            const Pair &a = ref.pairs[i], &b = fast.pairs[i];
            // Indices and flags must match exactly; only the coordinates have a tolerance.
            const bool same = a.k == b.k && a.j == b.j && a.clip_a == b.clip_a &&
                              a.clip_b == b.clip_b && close(a.ax, b.ax) && close(a.ay, b.ay) &&
                              close(a.bx, b.bx) && close(a.by, b.by);
            if (!same) {
                ++differences;
                ADD_FAILURE() << s.name << " call " << i << ": " << a.k << "-" << a.j << " flags "
                              << a.clip_a << a.clip_b << " (" << a.ax << "," << a.ay << ")-("
                              << a.bx << "," << a.by << ") against " << b.k << "-" << b.j
                              << " flags " << b.clip_a << b.clip_b << " (" << b.ax << "," << b.ay
                              << ")-(" << b.bx << "," << b.by << ")";
            }
        }
    }
}

} // namespace
