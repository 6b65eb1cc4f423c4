/* The class grid_iterator of the package "math": the order of the points, the blocks of results made or given, limits and point counts, copies, and the refusals. */
#include <climits>

#include "math_script_fixture.h"

namespace {

using mathtest::Call;
using mathtest::MathScripts;
using mathtest::Thrown;

/* Records every visited point into seen[] and marks its block. */
const char *kVisit =
    "float seen[40]; int k; "
    "void visit(float *p, float *b) { int i; for (i = 0; i < dimof(p); i++) "
    "seen[k * dimof(p) + i] = p[i]; b[0] = 100 + k; b[dimof(b) - 1] = dimof(b); k++; } ";

/* for_points of a grid object from C, with the script's own trampoline
 * replaced by one that counts: the array made and its element count. */
int gVisits = 0;
float count_point(int, ...) { return static_cast<float>(++gVisits); }

// Walks the grid with an empty result argument: a null pointer with count 0 makes for_points
// allocate the array itself. Its element count arrives in dims()[-1], the spare slot that Call
// keeps in front of its counts, so it has to be read after the call. The caller frees the returned
// array.
void *points_of(void *grid, int *count, int stride = 1) {
    Call walk;
    std::vector<float> none;
    walk.none().a(none).i(stride);
    // none() has reserved slot 0 with a null pointer; the function pointer replaces it in place,
    // and the slot's count stays 0.
    walk.args[0] = reinterpret_cast<void *>(&count_point);
    gVisits = 0;
    void *r = ma_for_points(walk.dims(), walk.argv(), grid);
    *count = walk.dims()[-1];
    return r;
}

// Three points over 0..1 give steps of 0.5, and two over 10..20 a step of 10. The callback writes
// p at seen[k * 2], so 6 points fill the first 12 of the 40 floats, and the comparison stops
// there.
TEST_F(MathScripts, GridVisitsItsPointsFirstDimensionFastest) {
    ASSERT_TRUE(
        run(std::string(kVisit) +
            "class grid_iterator g(3, 2); g.set_limits(0, 1, 10, 20); g.for_points(visit);"))
        << error_text();
    EXPECT_EQ(prog->status, 0) << rux_prog_errtext();
    EXPECT_EQ(value("k"), 6);
    const std::vector<float> seen = floats("seen");
    EXPECT_EQ(std::vector<float>(seen.begin(), seen.begin() + 12),
              (std::vector<float>{0, 10, 0.5f, 10, 1, 10, 0, 20, 0.5f, 20, 1, 20}));

    /* without a result: a new zero-filled array of one block of 2 per point */
    Call make;
    make.i(3).i(2);
    void *g = ma_grid_iterator(2, make.dims(), make.argv());
    int count = 0;
    void *made = points_of(g, &count);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(gVisits, 6);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<float *>(made)[11], 0);
    std::free(made);
    made = points_of(g, &count, 5);
    EXPECT_EQ(count, 30) << "a wider stride widens the blocks";
    std::free(made);
    ma_FREE_grid_iterator(g);
}

// The room in the result limits the walk. Without a stride the block is as long as a point, so 5 /
// 2 leaves 2 blocks, the callback runs twice and the fifth float stays 0. With stride 4 the grid
// ends after 6 points, at element 24. k goes back to 0 between the walks because visit uses it as
// the index into seen.
TEST_F(MathScripts, GridFillsOnlyTheWholeBlocksOfAGivenResult) {
    ASSERT_TRUE(run(std::string(kVisit) +
                    "class grid_iterator g(3, 2); float res[5], wide[30], k1; "
                    "g.for_points(visit, res); k1 = k; k = 0; g.for_points(visit, wide, 4);"))
        << error_text();
    EXPECT_EQ(value("k1"), 2) << "5 floats hold 2 blocks of 2";
    EXPECT_EQ(floats("res"), (std::vector<float>{100, 2, 101, 2, 0}));
    EXPECT_EQ(value("k"), 6) << "stride 4: 7 blocks fit, 6 points";
    const std::vector<float> wide = floats("wide");
    EXPECT_EQ(wide[4], 101);
    EXPECT_EQ(wide[7], 4);
    EXPECT_EQ(wide[24], 0);
}

// One pair of limits is applied to all three dimensions, giving the 2 * 2 * 2 = 8 corners of the
// unit cube and 24 recorded floats.
TEST_F(MathScripts, GridLimitsAndPointsApplyToEveryDimension) {
    ASSERT_TRUE(run(std::string(kVisit) +
                    "class grid_iterator g(2, 2, 2); g.set_limits(0, 1); g.for_points(visit);"))
        << error_text();
    EXPECT_EQ(value("k"), 8);
    const std::vector<float> seen = floats("seen");
    EXPECT_EQ(std::vector<float>(seen.begin(), seen.begin() + 24),
              (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0,
                                  0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1}));
    ASSERT_TRUE(
        run(std::string(kVisit) + "class grid_iterator h(3); float r[3]; h.for_points(visit, r);"))
        << error_text();
    EXPECT_EQ(value("k"), 1) << "three dimensions of one point each";
    // The block has the length of a point, 3; visit sets its first and last element, and the
    // middle one keeps its 0.
    EXPECT_EQ(floats("r"), (std::vector<float>{100, 0, 3}));
    /* set_points keeps the limits and refines the steps */
    ASSERT_TRUE(run(std::string(kVisit) +
                    "class grid_iterator g(2, 2); g.set_limits(0, 1, 5, 6); g.set_points(3, -1); "
                    "g.for_points(visit);"))
        << error_text();
    // There are 3 points in the first dimension and one in the second, since a count of -1 leaves
    // a single point at the lower limit 5.
    EXPECT_EQ(value("k"), 3);
    const std::vector<float> refined = floats("seen");
    EXPECT_EQ(std::vector<float>(refined.begin(), refined.begin() + 6),
              (std::vector<float>{0, 5, 0.5f, 5, 1, 5}));
}

// One copy is made with a null destination and one into an existing grid of three dimensions,
// whose shape has to give way to 2 x 3. Changing the source to 5 x 5 and then freeing it exposes
// sharing: a copy that still used the source's arrays would report 50 elements instead of 12, or
// read freed memory.
TEST_F(MathScripts, GridCopiesOwnTheirArrays) {
    Call make;
    make.i(2).i(3);
    void *g = ma_grid_iterator(2, make.dims(), make.argv());
    ASSERT_NE(g, nullptr);
    void *copy = ma_COPY_grid_iterator(nullptr, g);
    Call other;
    other.i(4).i(4).i(4);
    void *dst = ma_grid_iterator(3, other.dims(), other.argv());
    EXPECT_EQ(ma_COPY_grid_iterator(dst, g), dst) << "moved into the destination";
    Call points;
    points.i(5).i(5);
    ma_set_points(2, points.dims(), points.argv(), g);
    ma_FREE_grid_iterator(g);
    /* the copies still describe 2 x 3 points: 6 blocks of 2 */
    for (void *c : {copy, dst}) {
        int count = 0;
        std::free(points_of(c, &count));
        EXPECT_EQ(count, 12);
        ma_FREE_grid_iterator(c);
    }
}

TEST_F(MathScripts, GridRefusals) {
    Call make;
    make.i(2).i(2);
    void *g = ma_grid_iterator(2, make.dims(), make.argv());
    ASSERT_NE(g, nullptr);
    Call none, odd, stride, huge, many, many_points;
    odd.f(1).f(2).f(3);
    std::vector<float> empty;
    stride.none().a(empty).i(0);
    // 65536 * 65536 is 2^32, which does not fit into a 32-bit int and would wrap to 0, looking
    // like an empty grid. many_points brings the same product through set_points.
    huge.i(65536).i(65536);
    // A lone argument is a number of dimensions, as in h(3), so this asks for INT_MAX dimensions.
    many.i(INT_MAX);
    many_points.i(1 << 16).i(1 << 16);
    void *made = nullptr;
    const struct {
        std::function<void()> call;
        const char *text;
    } cases[] = {
        {[&] { ma_set_limits(0, none.dims(), none.argv(), g); },
         "grid:set_limits() : missing arguments!\n"},
        {[&] { ma_set_limits(3, odd.dims(), odd.argv(), g); },
         "grid:set_limits() : illegal odd nr (3) of arguments!!\n"},
        {[&] { ma_for_points(stride.dims(), stride.argv(), g); },
         "grid:for_points() : illegal non-positive arg #3 (0)!\n"},
        {[&] { made = ma_grid_iterator(2, huge.dims(), huge.argv()); },
         "grid_iterator(): too many grid points!\n"},
        {[&] { made = ma_grid_iterator(1, many.dims(), many.argv()); },
         "grid_iterator(): too many grid points!\n"},
        {[&] { ma_set_points(2, many_points.dims(), many_points.argv(), g); },
         "grid_iterator(): too many grid points!\n"},
    };
    for (const auto &c : cases) {
        const Thrown t = thrown(c.call);
        EXPECT_EQ(t.type, "badarg:value") << c.text;
        EXPECT_EQ(t.text, c.text);
    }
    EXPECT_EQ(made, nullptr);
    ma_FREE_grid_iterator(g);
}

} // namespace

namespace {

TEST_F(MathScripts, GridOfCountsAtTheEndOfTheIntRangeHasNoPoints) {
    /* a count below 1, down to the smallest int, makes a grid without points */
    for (const char *counts : {"-2147483647 - 1, 2", "2, -2147483647 - 1", "0, 3"}) {
        // The smallest int is written as a subtraction, since 2147483648 does not fit into an int
        // before the minus sign applies.
        ASSERT_TRUE(run(std::string(kVisit) + "class grid_iterator g(" + counts +
                        "); float r[4]; g.for_points(visit, r);"))
            << error_text();
        EXPECT_EQ(prog->status, 0) << counts << ": " << rux_prog_errtext();
        EXPECT_EQ(value("k"), 0) << counts;
    }
}

} // namespace

namespace {

TEST_F(MathScripts, GridCallbackCatchingItsOwnErrorKeepsItsArguments) {
    /* the handler starts at the callback's statements: its arguments stay
     * where they were, however deep the failed statement had pushed */
    ASSERT_TRUE(run("float bad[2], r[8]; int k; void visit(float *p, float *b) { "
                    "bad[5] = 1 + p[0] * (2 + bad[7]); catch (\"badop:index\") { k++; } "
                    "b[0] = 10 * p[0] + p[1]; } "
                    "class grid_iterator g(2, 2); g.set_limits(0, 1, 0, 1); "
                    "g.for_points(visit, r);"))
        << error_text();
    EXPECT_EQ(prog->status, 0) << rux_prog_errtext();
    EXPECT_EQ(value("k"), 4);
    // b[0] = 10 * p[0] + p[1] names the point: (0,0), (1,0), (0,1), (1,1) give 0, 10, 1, 11. A
    // shifted p or b would change these numbers.
    EXPECT_EQ(floats("r"), (std::vector<float>{0, 0, 10, 0, 1, 0, 11, 0}));
}

} // namespace
