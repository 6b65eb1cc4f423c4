/* Best-match search: convergence and completion, the first pass, the
 * damping on rejected steps and its limit, ties of the nearest node,
 * operands run during the iteration, multi-start. */
#include <cmath>
#include <cstdio>
#include <string>

#include "psom_fixture.h"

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
