/* Map axes: the Lagrange basis and its derivatives, the product basis,
 * knot spacings, local windows and the Gaussian basis through the stored
 * vectors. */
#include <cmath>
#include <string>

#include "psom_fixture.h"

namespace {

using psomtest::PsomTest;

// Some tests work on the stand-alone axis_ and call the basis functions on it directly. Others
// build a whole map with psom2(), which also makes it the current map that psomGetV() and the psom
// functions without a unit argument work on.
class PsomAxes : public PsomTest {
protected:
    void TearDown() override {
        // Runs for tests that never filled the axis too, which is why axis_ starts out zeroed.
        psomAxisEmptyStruct(&axis_);
        PsomTest::TearDown();
    }
    PsomAxis_t axis_{};
};

// Without given values three knots lie at -1, 0 and 1. At s=0.5 the basis is s(s-1)/2=-0.125,
// 1-s*s=0.75 and s(s+1)/2=0.375; the slopes are s-0.5, -2s and s+0.5. The return value is the
// number of knots computed.
TEST_F(PsomAxes, LagrangeValuesAndDerivativesOnThreeKnots) {
    ASSERT_NE(psPsomAxisFill(&axis_, 3, nullptr), nullptr);
    axis_.dS = 0.5;
    EXPECT_EQ(iPsomAxisCompLagrange(&axis_, 0, 1), 3);
    const double L[] = {-0.125, 0.75, 0.375}, D[] = {0, -1, 1}, D2[] = {1, -2, 1};
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(axis_.pdL[j], L[j], 1e-12) << j;
        EXPECT_NEAR(axis_.pdDL[j], D[j], 1e-12) << j;
        EXPECT_NEAR(axis_.pdD2L[j], D2[j], 1e-12) << j;
    }
}

// At a knot the basis must be exactly 1 there and 0 at the others, with no rounding. The
// derivatives must stay finite, which a formula dividing by the distance to the knot would not
// give.
TEST_F(PsomAxes, LagrangeIsExactAtEveryKnot) {
    const float knots[] = {-2, -0.5f, 0.25f, 3};
    ASSERT_NE(psPsomAxisFill(&axis_, 4, knots), nullptr);
    for (int at = 0; at < 4; ++at) {
        axis_.dS = knots[at];
        iPsomAxisCompLagrange(&axis_, 0, 1 | 2);
        for (int j = 0; j < 4; ++j) EXPECT_EQ(axis_.pdL[j], j == at ? 1.0 : 0.0) << at << j;
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(axis_.pdDL[j]));
    }
}

TEST_F(PsomAxes, UnchangedCoordinateIsNotRecomputedUnlessForced) {
    ASSERT_NE(psPsomAxisFill(&axis_, 3, nullptr), nullptr);
    float s = 0.25f;
    // The axis now reads its coordinate through this pointer, so changing s is enough to move it.
    // The second call finds the same value and returns 0 for nothing done; the 2 in the last
    // argument forces the work.
    axis_.pfS = &s;
    EXPECT_EQ(iPsomAxisCompLagrange(&axis_, 0, 0), 3);
    EXPECT_EQ(iPsomAxisCompLagrange(&axis_, 0, 0), 0);
    EXPECT_EQ(iPsomAxisCompLagrange(&axis_, 0, 2), 3);
    /* A partial mask: only the active knots get values. */
    s = 0.5f;
    // Mask 0x6 has bits 1 and 2 set, so just the knots at 0 and 1 take part. Between two knots the
    // basis is linear, which gives 0.5 for both at s=0.5.
    EXPECT_EQ(iPsomAxisCompLagrange(&axis_, 0x6, 4), 2);
    EXPECT_EQ(axis_.pdL[0], 0.0);
    EXPECT_NEAR(axis_.pdL[1], 0.5, 1e-12);
    EXPECT_NEAR(axis_.pdL[2], 0.5, 1e-12);
}

// Checks the analytic derivatives of one product basis function, knot 2 on the first axis times
// knot 1 on the second, against central differences of its value.
TEST_F(PsomAxes, ProductBasisDerivativesMatchDifferences) {
    int knots[] = {3, 4};
    unitptr u = psom2(1, 2, knots, nullptr, nullptr, nullptr, ROOT);
    float *s = static_cast<float *>(u->out[1]->p[0]->adr);
    float *t = static_cast<float *>(u->out[1]->p[1]->adr);
    const int a[] = {2, 1};
    // Writes straight into the map's coordinate outputs and leaves them moved. The derivatives are
    // therefore computed before the first call of this helper.
    auto value = [&](float x, float y) {
        *s = x;
        *t = y;
        return dPsomAxisArrComp_B(a, nullptr, 2);
    };
    float ba, dba[2], d2ba[4];
    *s = 0.3f;
    *t = -0.2f;
    ASSERT_NE(iPsomAxisArrComp_BD2(&ba, dba, d2ba, a, nullptr, 2), 0);
    const float h = 1e-2f;
    EXPECT_NEAR(ba, value(0.3f, -0.2f), 1e-6);
    EXPECT_NEAR(dba[0], (value(0.3f + h, -0.2f) - value(0.3f - h, -0.2f)) / (2 * h), 1e-3);
    EXPECT_NEAR(dba[1], (value(0.3f, -0.2f + h) - value(0.3f, -0.2f - h)) / (2 * h), 1e-3);
    double cross = (value(0.3f + h, -0.2f + h) - value(0.3f + h, -0.2f - h) -
                    value(0.3f - h, -0.2f + h) + value(0.3f - h, -0.2f - h)) /
                   (4 * h * h);
    // The second derivatives form a 2 by 2 matrix, with the mixed ones at 1 and 2. Dividing float
    // differences by h*h=1e-4 magnifies rounding, so the tolerance is wider than for the slopes.
    EXPECT_NEAR(d2ba[1], cross, 1e-2);
    EXPECT_EQ(d2ba[1], d2ba[2]);
    double second =
        (value(0.3f + h, -0.2f) - 2 * value(0.3f, -0.2f) + value(0.3f - h, -0.2f)) / (h * h);
    EXPECT_NEAR(d2ba[0], second, 1e-2);
}

TEST_F(PsomAxes, KnotSpacings) {
    int knots[] = {3, 5};
    psom2(1, 2, knots, nullptr, nullptr, nullptr, ROOT);
    PsomAxis_t *ax = psomGetV()->axes;
    // Mode 1 sets the knots to the zeros of the Chebyshev polynomial: for three knots about
    // -0.866, 0 and 0.866.
    psomAxisSetKnotVal(1, nullptr);
    EXPECT_NEAR(ax[0].pdVal[0], -std::cos(M_PI / 6), 1e-12);
    EXPECT_NEAR(ax[0].pdVal[1], 0, 1e-12);
    EXPECT_NEAR(ax[0].pdVal[2], std::cos(M_PI / 6), 1e-12);
    // Mode 0 spreads the knots evenly from -1 to 1, so five knots are 0.5 apart.
    psomAxisSetKnotVal(0, nullptr);
    EXPECT_DOUBLE_EQ(ax[1].pdVal[1], -0.5);
    EXPECT_DOUBLE_EQ(ax[1].dSpacing, 0.5);
    float v0[] = {0, 1, 2}, v1[] = {0, 1, 2, 2, 4};
    float *values[] = {v0, v1};
    // Mode 16 takes the values from the caller, one array per axis. The second axis has 2 twice,
    // which is reported, yet its values are still taken over.
    psomAxisSetKnotVal(16, values);
    EXPECT_DOUBLE_EQ(ax[1].pdVal[4], 4);
    EXPECT_NE(diag().find("knot values not incrementally ordered"), std::string::npos);
}

TEST_F(PsomAxes, EqualKnotsAreReportedAsDegenerated) {
    ASSERT_NE(psPsomAxisFill(&axis_, 3, nullptr), nullptr);
    // Two equal knots make a factor of the basis denominator zero. The product must come back as
    // 0.0 with a report.
    axis_.pdVal[2] = axis_.pdVal[1];
    EXPECT_EQ(dPsomAxisModSet(&axis_, 0, 0), 0.0);
    EXPECT_NE(diag().find("==0.0 is degenerated! (some knotvals are equal)"), std::string::npos);
}

// The window of active nodes is a bit mask, bit n for node n. At an end it is shifted inwards and
// keeps its size: size 3 at node 6 of 7 gives nodes 4 to 6, mask 0x70. An even size cannot be
// centred, so the extra node goes to the side of the nearer neighbour: at node 3 with size 4 that
// is 1 to 4 or 2 to 5.
TEST_F(PsomAxes, StartWindowsAtBothEndsAndByTheNearerNeighbour) {
    struct Case {
        int knots, size, start;
        float lower, upper; /* distances of the neighbours below and above */
        uint64_t mask;
    } cases[] = {
        {7, 3, 0, 5, 5, 0x07},
        {7, 3, 6, 5, 5, 0x70},
        {7, 3, 3, 5, 5, 0x1c},
        {7, 4, 3, 1, 2, 0x1e},
        {7, 4, 3, 2, 1, 0x3c},
        {63, 3, 62, 5, 5, uint64_t(7) << 60},
        {63, 62, 0, 5, 5, (uint64_t(1) << 62) - 1},
    };
    for (const Case &c : cases) {
        int knots[] = {c.knots};
        int hypo[] = {c.size};
        unitptr u = psom2(1, 1, knots, nullptr, hypo, nullptr, ROOT);
        ASSERT_NE(psomGetV()->aulOnSet, nullptr);
        /* The start node is the nearest to the input 0; no iteration step. */
        for (int n = 0; n < c.knots; ++n)
            weights(u)[n] = n == c.start - 1 ? c.lower : n == c.start + 1 ? c.upper : 9;
        weights(u)[c.start] = 0;
        inp(u, 0, 0) = 0;
        inp(u, 4, 2) = 0;
        exec_unit(u);
        // psomGetV() answers for the current map, so u is selected before its mask is read.
        setCurrPsom(u);
        EXPECT_EQ(psomGetV()->aulOnSet[0], c.mask) << c.size << " at " << c.start;
        remove_unit(u);
    }
}

// Gaussian basis functions overlap at the knots, so the raw vectors cannot serve as weights.
// Storing transforms them so that the map still returns each vector at its own knot.
TEST_F(PsomAxes, GaussianManifoldPassesThroughStoredVectors) {
    int knots[] = {4, 3};
    unitptr u = psom2(2, 2, knots, nullptr, nullptr, "-gauss 0.4", ROOT);
    std::vector<std::vector<float>> v;
    for (int n = 0; n < 12; ++n) v.push_back({std::sin(1.0f + n), 0.3f * n - 1});
    store(u, v);
    std::vector<float> stored(weights(u), weights(u) + 24);
    bool changed = false;
    for (int n = 0; n < 12; ++n) changed = changed || stored[2 * n] != v[n][0];
    EXPECT_TRUE(changed); /* the weights were transformed */
    PsomAxis_t *ax = psomGetV()->axes;
    for (int n = 0; n < 12; ++n) {
        // Nodes are numbered with the first axis running fastest: node 5 of the 4 by 3 map is knot
        // 1 on the first axis and knot 1 on the second.
        inp(u, 1, 0) = static_cast<float>(ax[0].pdVal[n % 4]);
        inp(u, 1, 1) = static_cast<float>(ax[1].pdVal[n / 4]);
        ctrl_unit(I_USER, u);
        EXPECT_NEAR(outp(u, 0, 0), v[n][0], 1e-5) << n;
        EXPECT_NEAR(outp(u, 0, 1), v[n][1], 1e-5) << n;
    }
}

TEST_F(PsomAxes, LagrangeBasisSumsToOneAnywhere) {
    int knots[] = {3, 4};
    unitptr u = psom2(1, 2, knots, nullptr, nullptr, nullptr, ROOT);
    FILE *fp = tmpfile();
    // The value -1.3 lies outside the knots, which reach from -1 to 1, so extrapolation is covered
    // as well.
    for (float s : {-1.3f, 0.2f, 0.9f}) {
        inp(u, 1, 0) = s;
        inp(u, 1, 1) = 0.7f * s;
        EXPECT_EQ(psomXoutByYin(), 0);
        // Lagrange weights add up to 1 at any coordinate, so the 0 expected here is the deviation
        // and not the sum. The printed table goes to a temporary file that is thrown away.
        EXPECT_NEAR(fprintPsomKnotWeights(fp, nullptr), 0, 1e-5) << s;
    }
    fclose(fp);
}

TEST_F(PsomAxes, CoordinateLimits) {
    int knots[] = {3};
    psom2(1, 1, knots, nullptr, nullptr, nullptr, ROOT);
    // The limits scale with the knot range: 1.5 times -1 to 1 gives -1.5 to 1.5. A negative
    // absolute limit further down removes them altogether.
    psomSetSlimitsByFraction(1.5f);
    EXPECT_FLOAT_EQ(psomGetV()->afSlimLo[0], -1.5f);
    EXPECT_FLOAT_EQ(psomGetV()->afSlimHi[0], 1.5f);
    psomSetSlimitsAbs(-2);
    EXPECT_EQ(psomGetV()->afSlimLo, nullptr);
}

} // namespace
