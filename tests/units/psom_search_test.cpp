/* Best-match search: convergence and completion, the first pass, the
 * normal equations against node-by-node sums, the metric scale, the
 * damping on rejected steps and its limit, ties of the nearest node,
 * operands run during the iteration, multi-start. */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "psom_fixture.h"
#include "units/psom_internal.h"

namespace {

using psomtest::PsomTest;

std::string read_all(FILE *fp) {
    rewind(fp);
    std::string text;
    for (int c; (c = fgetc(fp)) != EOF;) text += static_cast<char>(c);
    return text;
}

class PsomSearch : public PsomTest {
protected:
    /* One axis, knots -1, 0, 1, storing (t, t^2, 2t). */
    unitptr parabola(const char *ctrl = nullptr) {
        int knots[] = {3};
        unitptr u = psom2(3, 1, knots, nullptr, nullptr, ctrl, ROOT);
        store(u, {{-1, 1, -2}, {0, 0, 0}, {1, 1, 2}});
        inp(u, 2, 2) = 0; /* the third component is completed */
        return u;
    }
};

TEST_F(PsomSearch, ConvergesToTheBestMatchAndCompletes) {
    unitptr u = parabola();
    inp(u, 0, 0) = 0.5f;
    inp(u, 0, 1) = 0.25f;
    inp(u, 0, 2) = 77;
    EXPECT_EQ(exec_unit(u), 0);
    EXPECT_NEAR(outp(u, 1, 0), 0.5f, 1e-4);
    EXPECT_NEAR(outp(u, 0, 2), 1.0f, 1e-4);
    EXPECT_NEAR(outp(u, 0, 1), 0.25f, 1e-4);
    EXPECT_LT(outp(u, 3, 2), 1e-4); /* distance */
    EXPECT_GT(outp(u, 3, 0), 1);    /* iterations */
}

TEST_F(PsomSearch, CoordinatesStayWithinTheirLimits) {
    unitptr u = parabola("-abslimit 0.3");
    inp(u, 0, 0) = 0.5f;
    inp(u, 0, 1) = 0.25f;
    inp(u, 4, 3) = 1; /* start from the given coordinates */
    inp(u, 1, 0) = 0;
    exec_unit(u);
    EXPECT_FLOAT_EQ(outp(u, 1, 0), 0.3f);
    EXPECT_GT(psomGetV()->clipCnt, 0);
}

TEST_F(PsomSearch, FirstPassTakesNoStepAndTheTraceEndsWithTheReason) {
    unitptr u = parabola();
    FILE *fp = tmpfile();
    setTracePsomFP(fp, u);
    inp(u, 0, 0) = 0.5f;
    inp(u, 0, 1) = 0.25f;
    exec_unit(u);
    std::string text = read_all(fp);
    fclose(fp);
    setTracePsomFP(nullptr, u);
    size_t line0 = text.find("\n  0 ");
    ASSERT_NE(line0, std::string::npos) << text;
    std::string first = text.substr(line0 + 1, text.find('\n', line0 + 1) - line0 - 1);
    EXPECT_NE(first.find(" .0 "), std::string::npos) << first;
    EXPECT_NE(text.find("Exit(dsLimit)"), std::string::npos) << text;
}

/* The search sums the map row by row; its output, derivatives, basis
 * values, gradient and Hessian must equal the sums node by node of the
 * product basis, on three axes, with components of weight 0 before and
 * between the weighted ones. */
TEST_F(PsomSearch, NormalEquationsEqualTheSumsOverTheNodes) {
    const int X = 5, M = 3;
    const float p[X] = {0, 1, 0, 1, 1};
    const float x[X] = {0.4f, -0.3f, 9, 0.8f, 0.1f};
    const float s[M] = {0.3f, -0.45f, 0.2f};
    for (const char *ctrl : {static_cast<const char *>(nullptr), "-gauss 0.7"}) {
        SCOPED_TRACE(ctrl != nullptr ? ctrl : "Lagrange");
        int knots[] = {3, 4, 2};
        unitptr u = psom2(X, M, knots, nullptr, nullptr, ctrl, ROOT);
        ASSERT_NE(u, nullptr);
        const int N = 24;
        for (int i = 0; i < N * X; ++i) weights(u)[i] = std::sin(0.7f * i) + 0.1f * (i % 7);
        for (int k = 0; k < X; ++k) {
            inp(u, 0, k) = x[k];
            inp(u, 2, k) = p[k];
        }
        for (int j = 0; j < M; ++j) inp(u, 1, j) = outp(u, 1, j) = s[j];
        inp(u, 4, 2) = 1; /* one pass: the equations at the given point */
        inp(u, 4, 3) = 1;

        /* Node by node: basis, output and derivatives at s. */
        setCurrPsom(u);
        std::vector<double> ba(N), y(X), dy(M * X), d2y(M * M * X);
        float b, db[M], d2b[M * M];
        const int first[M] = {0, 0, 0};
        ASSERT_NE(iPsomAxisArrComp_BD2(&b, db, d2b, first, nullptr, 2), 0);
        for (int n = 0; n < N; ++n) {
            ASSERT_NE(iPsomAxisArrComp_BD2_fast(&b, db, d2b, aiKnotCnt_by_a(n)), 0);
            ba[n] = b;
            for (int k = 0; k < X; ++k) {
                const double w = weights(u)[n * X + k];
                y[k] += b * w;
                for (int j = 0; j < M; ++j) {
                    dy[j * X + k] += db[j] * w;
                    for (int l = 0; l < M; ++l) d2y[(j * M + l) * X + k] += d2b[j * M + l] * w;
                }
            }
        }
        std::vector<double> grad(M), H(M * M);
        for (int k = 0; k < X; ++k) {
            if (p[k] == 0) continue;
            const double e = x[k] - y[k];
            for (int j = 0; j < M; ++j) {
                grad[j] += e * dy[j * X + k];
                for (int l = 0; l < M; ++l)
                    H[j * M + l] += dy[j * X + k] * dy[l * X + k] - e * d2y[(j * M + l) * X + k];
            }
        }

        EXPECT_EQ(exec_unit(u), 0);
        auto near = [](double a, double b) {
            return std::fabs(a - b) <= 1e-4 * (1 + std::fabs(b));
        };
        for (int n = 0; n < N; ++n) EXPECT_PRED2(near, rux::psom::g.afBa[n], ba[n]) << n;
        for (int k = 0; k < X; ++k) {
            if (p[k] != 0) {
                EXPECT_PRED2(near, outp(u, 0, k), y[k]) << k;
            }
            for (int j = 0; j < M; ++j) {
                const double want = p[k] != 0 ? dy[j * X + k] : 0;
                EXPECT_PRED2(near, rux::psom::g.afDy[j * X + k], want) << j << " " << k;
                for (int l = 0; l <= j; ++l) {
                    const double want2 = p[k] != 0 ? d2y[(j * M + l) * X + k] : 0;
                    EXPECT_PRED2(near, rux::psom::g.afD2y[(j * M + l) * X + k], want2)
                        << j << " " << l << " " << k;
                }
            }
        }
        const double *saved = psomGetV()->pdSaved; /* gradient, then Hessian */
        for (int j = 0; j < M; ++j) {
            EXPECT_PRED2(near, saved[j], grad[j]) << j;
            for (int l = 0; l < M; ++l) EXPECT_PRED2(near, saved[M + j * M + l], H[j * M + l]);
        }
        remove_unit(u);
    }
}

/* Metric scale of one component over four nodes: its values at the
 * nodes, the scale in metric mode 1 (whether the values differ, NaN left
 * out) and in mode 0 (1 / range squared, the result being the range). */
TEST_F(PsomSearch, MetricScaleOfAComponent) {
    const float nan = std::nanf("");
    struct Case {
        float w[4];
        float mode1, mode0, range;
    } cases[] = {
        {{1, 2, 3, 4}, 1, 1.0f / 9, 3}, /* varies                  */
        {{5, 5, 5, 5}, 0, 0, 0},        /* the same everywhere     */
        {{nan, 5, 5, 7}, 1, 0.25f, 2},  /* NaN at the first node   */
        {{2, 2, 2, 3}, 1, 1, 1},        /* differs at the last one */
        {{nan, 5, 5, 5}, 0, 0, 0},      /* NaN, the rest the same  */
        {{5, nan, nan, 5}, 0, 0, 0},    /* NaN between equal ones  */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.w[3]);
        int knots[] = {4};
        unitptr u = psom2(1, 1, knots, nullptr, nullptr, nullptr, ROOT);
        std::copy(c.w, c.w + 4, weights(u));
        setCurrPsom(u);
        EXPECT_FLOAT_EQ(psomUniScale(), 1);
        EXPECT_EQ(outp(u, 4, 0), c.mode1);
        psomGetV()->metricMode = 0;
        EXPECT_FLOAT_EQ(psomUniScale(), c.range);
        EXPECT_FLOAT_EQ(outp(u, 4, 0), c.mode0);
        remove_unit(u);
    }
}

TEST_F(PsomSearch, RejectedStepsRaiseTheDampingUntilItsLimit) {
    /* Equal knot values make the basis infinite: no step is ever taken. */
    int knots[] = {3};
    float t[] = {0, 1, 1};
    float *values[] = {t};
    unitptr u = psom2(1, 1, knots, values, nullptr, nullptr, ROOT);
    store(u, {{0}, {1}, {2}});
    inp(u, 0, 0) = 0.5f;
    inp(u, 4, 2) = 1;
    EXPECT_EQ(exec_unit(u), 0);
    /* lambda0 / f on the first pass, then one rejection. */
    EXPECT_NEAR(outp(u, 3, 1), 5.0 * (1 / 0.2 + 0.123456789), 1e-3);
    EXPECT_NE(diag().find("is degenerated"), std::string::npos);
    EXPECT_EQ(ERRORS_FOUND, 0); /* reported, not counted: the run goes on */

    FILE *fp = tmpfile();
    setTracePsomFP(fp, u);
    inp(u, 4, 2) = 50;
    inp(u, 4, 1) = -1; /* no step is small enough to stop */
    EXPECT_EQ(exec_unit(u), 0);
    EXPECT_GT(outp(u, 3, 1), 100000);
    EXPECT_NE(read_all(fp).find("Exit(LambdaLim)"), std::string::npos);
    setTracePsomFP(nullptr, u);
    fclose(fp);
}

TEST_F(PsomSearch, NearestNodeTiesGoToTheLaterNode) {
    int knots[] = {4};
    unitptr u = psom2(1, 1, knots, nullptr, nullptr, nullptr, ROOT);
    store(u, {{3}, {1}, {1}, {5}});
    inp(u, 0, 0) = 1;
    exec_unit(u); /* sets the metric and the component range */
    setCurrPsom(u);
    float d;
    int list[3];
    EXPECT_EQ(psomFindBestVector(&d, list, 3), 2);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(list[0], 1); /* equal distances keep the earlier node first */
    EXPECT_EQ(list[1], 2);
    EXPECT_EQ(list[2], 0);
}

TEST_F(PsomSearch, NoIterationStillOutputsTheMapAtTheStartNode) {
    unitptr u = parabola();
    inp(u, 0, 0) = 0.9f;
    inp(u, 0, 1) = 0.9f;
    inp(u, 4, 2) = 0;
    exec_unit(u);
    EXPECT_FLOAT_EQ(outp(u, 1, 0), 1.0f);
    EXPECT_FLOAT_EQ(outp(u, 0, 2), 2.0f); /* w at the start node, not distances */
}

TEST_F(PsomSearch, OperandsRunDuringTheIterationAndAreSkippedAfterwards) {
    unitptr u = parabola("-operands 1");
    unitptr counter = primitive_unit(1, 1, 1, 1, ROOT);
    static int runs;
    runs = 0;
    counter->exec = [](unitptr) {
        ++runs;
        return 0;
    };
    inp(u, 0, 0) = 0.5f;
    inp(u, 0, 1) = 0.25f;
    exec_unit(u);
    EXPECT_GT(runs, 2);
    EXPECT_TRUE(counter->flags & UNIT_SKIP_EXEC);

    /* Without a successor the count is reported and cleared. */
    remove_unit(counter);
    exec_unit(u);
    EXPECT_EQ(u->nops, 0);
    EXPECT_NE(diag().find("no successor to iterate"), std::string::npos);
}

TEST_F(PsomSearch, MultiStartFindsTheSameMatch) {
    unitptr u = parabola("-multiNWC 2 0 0.001");
    EXPECT_EQ(u->exec, exec_psom2_rank);
    inp(u, 0, 0) = 0.5f;
    inp(u, 0, 1) = 0.25f;
    exec_unit(u);
    EXPECT_NEAR(outp(u, 1, 0), 0.5f, 1e-3);
    EXPECT_FLOAT_EQ(inp(u, 4, 3), 0); /* start mode restored */
    tCtrlPsom2(u, "-multiNWC 0 0 0");
    EXPECT_EQ(u->exec, exec_psom2);
}

} // namespace
