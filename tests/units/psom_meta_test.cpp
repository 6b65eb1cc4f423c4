/* Meta maps: task-map weights learned over context values and recalled
 * for a new context. */
#include <cmath>
#include <string>

#include "psom_fixture.h"

namespace {

using psomtest::PsomTest;

// Trains a map whose stored vectors are another map's weights at known contexts, then recalls them
// at a context that was not stored and compares them with the formula they came from. The second
// test hands the same calls a missing, too narrow or unfilled map and checks status and report.
class PsomMeta : public PsomTest {};

/* Task weights that depend on the context c quadratically. */
float task_weight(int i, float c) { return 0.5f * i + c * (1 - 0.25f * i) + c * c * (i % 2); }

TEST_F(PsomMeta, RecallsTaskWeightsAtAnIntermediateContext) {
    int task_knots[] = {3};
    unitptr task = psom2(1, 1, task_knots, nullptr, nullptr, nullptr, ROOT);
    int meta_knots[] = {3};
    // Four components hold the three task weights and one context value, so setupMetaPsom()
    // answers 3.
    unitptr meta = psom2(4, 1, meta_knots, nullptr, nullptr, nullptr, ROOT);
    EXPECT_EQ(setupMetaPsom(meta, task, 0), 3);
    // Three contexts use up the three nodes of the meta map, which is why the fourth training call
    // below gets -1.
    for (float c : {-1.0f, 0.0f, 1.0f}) {
        for (int i = 0; i < 3; ++i) weights(task)[i] = task_weight(i, c);
        EXPECT_EQ(trainMetaPsom(meta, task, &c), 0);
    }
    float more = 2;
    EXPECT_EQ(trainMetaPsom(meta, task, &more), -1);
    EXPECT_NE(diag().find("attempt to overload!"), std::string::npos);

    // 0.3 is not a node. A quadratic through three nodes is exact, so weight 1 must come back as
    // 0.5 + 0.225 + 0.09 = 0.815.
    const float c = 0.3f;
    EXPECT_EQ(recallMetaPsom(meta, task, &c), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(weights(task)[i], task_weight(i, c), 1e-4) << i;
    EXPECT_EQ(cpMetaPsom2Tpsom(nullptr, task, meta), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(weights(task)[i], task_weight(i, c), 1e-4) << i;
}

TEST_F(PsomMeta, RefusesTooSmallAndUnfilledMetaMaps) {
    int knots[] = {3};
    unitptr task = psom2(1, 1, knots, nullptr, nullptr, nullptr, ROOT);
    unitptr meta = psom2(4, 1, knots, nullptr, nullptr, nullptr, ROOT);
    EXPECT_EQ(setupMetaPsom(nullptr, task, 0), -1);
    EXPECT_NE(diag().find("WARNING: setupMetaPsom() NO metaPsom present!"), std::string::npos);
    // The same sizes pass with a last argument of 0 in the test above; with 1, four components no
    // longer suffice.
    EXPECT_EQ(setupMetaPsom(meta, task, 1), -1);
    EXPECT_NE(diag().find("ERROR: setupMetaPsom(psom2) xDim too small!"), std::string::npos);
    ctrl_unit(INIT, meta);
    const float c = 0;
    EXPECT_EQ(recallMetaPsom(meta, task, &c), -1);
    EXPECT_EQ(cpMetaPsom2Tpsom(nullptr, task, meta), -1);
    char text[400];
    ctrl_unit(I_ZERO, meta);
    EXPECT_EQ(checkMetaPsom2Tpsom(text, task, meta), 1);
    EXPECT_EQ(std::string(text),
              "checkMetaPsom2Tpsom(psom2:3*1=3 < psom2:4) 1 components free (Z_in  set)");
    setCurrPsom(meta);
    EXPECT_STREQ(psomGetV()->tPinDef, "oooi");
}

} // namespace
