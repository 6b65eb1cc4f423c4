/* The map unit: construction, storing order and modes, learning rules,
 * saving and loading of the weights, removal. */
#include <cstdio>
#include <string>

#include "psom_fixture.h"

namespace {

using psomtest::PsomTest;

// Takes a map through its life: psom2() builds it, INIT and repeated adapt_unit() calls fill its
// nodes, exec_unit() computes the basis that later learning uses, and saving and loading carry
// weights and inputs to a second map. Other tests feed it refused sizes, foreign units and bad
// node numbers. Many helpers act on a current map shared by the library, which is why
// setCurrPsom() precedes some of them; psom2() makes its new map current.
class PsomUnit : public PsomTest {};

TEST_F(PsomUnit, NodeLayoutAndFieldShapes) {
    int knots[] = {3, 4};
    unitptr u = psom2(3, 2, knots, nullptr, nullptr, nullptr, ROOT);
    ASSERT_NE(u, nullptr);
    EXPECT_STREQ(u->name, "psom2");
    // 3 x 4 knots make 12 nodes, and 12 nodes of 3 components make the 36 weights of output field
    // 2.
    EXPECT_EQ(iKnotTotNumGetCurrPsom(), 12);
    EXPECT_EQ(dim_of(u->out[2]), 36);
    EXPECT_EQ(is_packed(u->out[2]), 1);
    // One row per field, input width first and output width second.
    const int dims[5][2] = {{3, 3}, {2, 2}, {3, 36}, {2, 5}, {5, 3}};
    for (int f = 0; f < 5; ++f) {
        EXPECT_EQ(dim_of(u->inp[f]), dims[f][0]) << "in " << f;
        EXPECT_EQ(dim_of(u->out[f]), dims[f][1]) << "out " << f;
    }
    // The first axis runs fastest: node 5 is 2 + 1 * 3, so knot 2 on axis 0 and knot 1 on axis 1.
    int *a = aiKnotCnt_by_a(5);
    EXPECT_EQ(a[0], 2);
    EXPECT_EQ(a[1], 1);
    /* Defaults of the pins. */
    EXPECT_FLOAT_EQ(inp(u, 3, 0), 1.0f);
    EXPECT_FLOAT_EQ(inp(u, 3, 1), 1.0f);
    EXPECT_FLOAT_EQ(inp(u, 4, 1), 1e-5f);
    EXPECT_FLOAT_EQ(inp(u, 4, 2), 50);
    EXPECT_FLOAT_EQ(inp(u, 4, 4), 0.2f);
    EXPECT_FLOAT_EQ(outp(u, 3, 4), -1.0f);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(inp(u, 2, k), 1.0f);
    EXPECT_STREQ(psomGetV()->tPinDef, "ooo");
}

TEST_F(PsomUnit, RefusedDimensionsMakeNoUnit) {
    int knots[12] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    int zero[] = {3, 0};
    int many[] = {64};
    struct Case {
        int x, m;
        int *k;
    } cases[] = {{3, 12, knots}, {3, 0, knots}, {0, 1, knots}, {2, 2, zero}, {2, 1, many}};
    for (const Case &c : cases) {
        // The counter is not reset between cases, so growth is measured from here.
        int before = ERRORS_FOUND;
        EXPECT_EQ(psom2(c.x, c.m, c.k, nullptr, nullptr, nullptr, ROOT), nullptr)
            << c.x << " " << c.m;
        EXPECT_GT(ERRORS_FOUND, before);
    }
    EXPECT_EQ(ROOT->first, nullptr);
}

TEST_F(PsomUnit, MapErrorsEndTheProcessOnlyWhenAsked) {
    int zero[] = {0};
    PSOM_EXIT_ON_ERROR = 1;
    // EXPECT_EXIT runs the statement in a child process, so this process survives the exit and can
    // go on to the next check.
    EXPECT_EXIT(psom2(1, 1, zero, nullptr, nullptr, nullptr, ROOT), testing::ExitedWithCode(3), "");
    int knots[] = {3};
    unitptr map = psom2(3, 1, knots, nullptr, nullptr, nullptr, ROOT);
    EXPECT_EXIT(image_psom("---", map, ROOT), testing::ExitedWithCode(1), "");
    PSOM_EXIT_ON_ERROR = 0;
    EXPECT_NE(image_psom("---", map, ROOT), nullptr);
}

TEST_F(PsomUnit, StoringFillsNodesInOrderThenSwitchesToMode3) {
    int knots[] = {3, 4};
    unitptr u = psom2(3, 2, knots, nullptr, nullptr, nullptr, ROOT);
    ctrl_unit(INIT, u);
    for (int n = 0; n < 12; ++n) {
        // The value names its place: node 11, component 2 gets 112 and must end up at weight 11 *
        // 3 + 2 = 35.
        for (int k = 0; k < 3; ++k) inp(u, 0, k) = 10.0f * n + k;
        adapt_unit(u);
    }
    for (int n = 0; n < 12; ++n)
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(weights(u)[n * 3 + k], 10.0f * n + k);
    setCurrPsom(u);
    char buf[10000];
    tprintPsom(buf, u);
    EXPECT_NE(std::string(buf).find("iMode=3"), std::string::npos) << buf;
    /* I_ZERO returns to mode 2 and leaves the weights alone. */
    ctrl_unit(I_ZERO, u);
    tprintPsom(buf, u);
    EXPECT_NE(std::string(buf).find("iMode=2"), std::string::npos);
    EXPECT_FLOAT_EQ(weights(u)[35], 112.0f);
}

TEST_F(PsomUnit, Mode2ChangesOnlyLearnedComponents) {
    int knots[] = {3};
    unitptr u = psom2(2, 1, knots, nullptr, nullptr, nullptr, ROOT);
    store(u, {{0, 0}, {1, 1}, {2, 4}});
    // Mode 2 learns with the basis left by the last search, so this exec has to come before the
    // adapt calls.
    exec_unit(u);
    ctrl_unit(I_ZERO, u); /* mode 2: the basis of the last exec */
    std::vector<float> before(weights(u), weights(u) + 6);
    inp(u, 0, 0) = 5;
    inp(u, 0, 1) = 5;
    adapt_unit(u); /* every letter is "o" after creation: nothing learns */
    EXPECT_EQ(std::vector<float>(weights(u), weights(u) + 6), before);
    EXPECT_NE(out().find("#Note: psom2_adapt(mode=2)"), std::string::npos);
    setCurrPsom(u);
    // A capital letter lets a component learn. With "iO" component 0, at the even weight indices,
    // must stay as it was while component 1 changes.
    psomSetInByStr("iO");
    adapt_unit(u);
    for (int n = 0; n < 3; ++n) {
        EXPECT_FLOAT_EQ(weights(u)[2 * n], before[2 * n]) << n;
    }
    EXPECT_NE(std::vector<float>(weights(u), weights(u) + 6), before);
}

TEST_F(PsomUnit, SaveWritesInputsAndNamedWeightsAndLoadRestoresThem) {
    int knots[] = {3, 4};
    unitptr u = psom2(3, 2, knots, nullptr, nullptr, nullptr, ROOT);
    for (int i = 0; i < 36; ++i) weights(u)[i] = 0.5f * i - 3;
    inp(u, 4, 2) = 17;
    FILE *fp = tmpfile();
    ASSERT_EQ(save_unit(fp, u), 0);
    rewind(fp);
    std::string text;
    for (int c; (c = fgetc(fp)) != EOF;) text += static_cast<char>(c);
    EXPECT_NE(text.find("weights:[36]:"), std::string::npos) << text;
    EXPECT_NE(out().find("unit psom2\n"), std::string::npos);

    // A second map of the same shape starts with its own weights and the default of 50 in field 4,
    // so the 17 found below can come just from the file.
    unitptr v = psom2(3, 2, knots, nullptr, nullptr, nullptr, ROOT);
    rewind(fp);
    EXPECT_GE(load_unit(fp, v), 0);
    fclose(fp);
    for (int i = 0; i < 36; ++i) EXPECT_FLOAT_EQ(weights(v)[i], 0.5f * i - 3);
    EXPECT_FLOAT_EQ(inp(v, 4, 2), 17);
}

TEST_F(PsomUnit, OperationsOnOtherUnitsAreRefused) {
    unitptr plain = primitive_unit(1, 1, 1, 1, ROOT);
    EXPECT_EQ(setCurrPsom_test(nullptr), -2);
    EXPECT_EQ(setCurrPsom_test(plain), -1);
    EXPECT_NE(diag().find("ERROR: setCurrPsom_test()=-1 failed!"), std::string::npos);
    EXPECT_EQ(getTracePsomFP(plain), nullptr);
    char *t = psomConvZ2Str(nullptr, nullptr, nullptr);
    EXPECT_STREQ(t, "ERROR: There is no psom unit.\n");
    // With no buffer passed, the text is allocated and the caller frees it.
    free(t);
}

TEST_F(PsomUnit, CallsWithoutAMapOrWithBadNodesAreReported) {
    float s[2] = {0, 0}, dist = 0;
    int list[2], a[2] = {0, 5};
    // These calls need a state without a current map, so they stand before the psom2() call of
    // this test.
    EXPECT_EQ(psomUniScale(), 0);
    EXPECT_EQ(psomFindBestVector(&dist, list, 2), -1);
    EXPECT_EQ(psomXoutByYin(), 0);
    EXPECT_EQ(iKnotIsOn(a), 0);
    EXPECT_EQ(axisShiftAllSetsCentered(), 0);
    EXPECT_NE(diag().find("psomUniScale(): no current map"), std::string::npos);
    int knots[] = {3, 4};
    psom2(1, 2, knots, nullptr, nullptr, nullptr, ROOT);
    // Nodes count from 0 to 11, so 12 is the first number out of range.
    EXPECT_EQ(aiKnotCnt_by_a(12), nullptr);
    EXPECT_EQ(psomKnotNum2s_Retr(s, 0, -1), 0);
    EXPECT_EQ(iKnotIsOn(a), 0); /* axis 1 has knots 0 .. 3 */
    float ba;
    EXPECT_EQ(iPsomAxisArrComp_BD2_fast(&ba, nullptr, nullptr, a), 0);
    EXPECT_NE(diag().find("aiKnotCnt_by_a(): node 12 is not one of the 12 nodes"),
              std::string::npos);
    EXPECT_EQ(axisCheckSetCentered(&psomGetV()->axes[0], 2, 3), 0x100);
    // Misuse of these helpers is reported as text but does not raise the error counter.
    EXPECT_EQ(ERRORS_FOUND, 0);
}

TEST_F(PsomUnit, ComponentDefinitionsSetWeightsAndLetters) {
    int knots[] = {2};
    unitptr u = psom2(6, 1, knots, nullptr, nullptr, nullptr, ROOT);
    EXPECT_EQ(psomSetInByStr("1IaOx"), 0);
    EXPECT_STREQ(psomGetV()->tPinDef, "iIOOoo");
    char buf[8];
    EXPECT_STREQ(psomConvZ2Str(u, buf, nullptr), "110000");
    /* Default alphabet "01oiOI><": odd positions mark 1. */
    EXPECT_EQ(psomConvStr2Z(u, "1o-I", nullptr), 2);
    EXPECT_STREQ(psomConvZ2Str(u, buf, "-+"), "+--+--");
    EXPECT_EQ(giFirstXdim, 0);
    EXPECT_EQ(giEndXdim, 4);
    psomUpdateStrByIn();
    EXPECT_STREQ(psomGetV()->tPinDef, "iOOIoo");
}

} // namespace
