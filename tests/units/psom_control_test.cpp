/* Control strings: equivalent spellings, single options, the option
 * summary and the warnings of bad arguments. */
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "psom_fixture.h"

namespace {

using psomtest::PsomTest;

// The tests send control strings to a map, at creation or through tCtrlPsom2(), and judge the
// effect by the printed state, by single fields and by the collected reports.
class PsomControl : public PsomTest {
protected:
    // Gives the map's printout as a string, so two maps can be compared as a whole or searched for
    // one setting.
    std::string state(unitptr u) {
        char buf[10000];
        tprintPsom(buf, u);
        return buf;
    }
};

TEST_F(PsomControl, EquivalentSpellingsGiveEqualState) {
    int knots[] = {3, 3};
    // Each pair differs in separators, brackets, abbreviations or aliases but means the same. The
    // last pair, for example, sets a window size of 2 and a shift of 5 under different option
    // names.
    const char *spellings[][2] = {
        {"-iMode 3 -limit=1.5", "-iMode=3,-limit 1.5"},
        {"-gauss 0.3;-retr:0.25", "-gaussian [0.3] -retractFromBorder 0.25"},
        {"-knotval -1 0 1 2", "-knotvalExpl|-1|0;1,2"},
        {"-hypoAll 2 -maxShift 5", "-LocalPsom=2 -maxShiftHypoPsom 5"},
    };
    for (auto &pair : spellings) {
        unitptr a = psom2(2, 2, knots, nullptr, nullptr, pair[0], ROOT);
        unitptr b = psom2(2, 2, knots, nullptr, nullptr, pair[1], ROOT);
        std::string sa = state(a), sb = state(b);
        EXPECT_EQ(sa, sb) << pair[0];
        setCurrPsom(a);
        // Copied by value, because psomGetV() follows the current map and b is selected next. The
        // pointers inside still belong to a, so both maps are removed after the comparisons.
        PsomV_t va = *psomGetV();
        setCurrPsom(b);
        PsomV_t vb = *psomGetV();
        EXPECT_EQ(va.fSigma2, vb.fSigma2);
        EXPECT_EQ(va.maxShift, vb.maxShift);
        EXPECT_EQ(va.fRetract, vb.fRetract);
        // Two maps have their own arrays, so the addresses differ even for equal settings. What
        // must agree is whether the array exists.
        EXPECT_EQ(va.aiHypo == nullptr, vb.aiHypo == nullptr);
        remove_unit(a);
        remove_unit(b);
    }
    EXPECT_EQ(WARNINGS_FOUND, 0) << diag();
}

TEST_F(PsomControl, SettingsOfSingleOptions) {
    int knots[] = {3};
    // Everything behind the # is a comment, so iMode stays 3 although 7 follows.
    unitptr u = psom2(2, 1, knots, nullptr, nullptr, "-iMode 3 -dump # comment -iMode 7", ROOT);
    EXPECT_NE(state(u).find("iMode=3"), std::string::npos);
    // First and last position agree when the text occurs once, but also when it is absent, since
    // both are npos then. The next check excludes that.
    EXPECT_EQ(out().find("##tprint(psom2)"), out().rfind("##tprint(psom2)")); /* dumped once */
    EXPECT_NE(out().find("##tprint(psom2)"), std::string::npos);
    // The -1 must leave the 2 that was set just before it.
    tCtrlPsom2(u, "-operands 2 -operand -1");
    EXPECT_EQ(u->nops, 2);
    tCtrlPsom2(u, "-inputDef iO -metricEquiStrong -operMode 3");
    setCurrPsom(u);
    EXPECT_STREQ(psomGetV()->tPinDef, "iO");
    EXPECT_EQ(psomGetV()->metricMode, 0);
    EXPECT_EQ(psomGetV()->operMode, 3);
    EXPECT_FLOAT_EQ(inp(u, 2, 1), 0);
}

TEST_F(PsomControl, UnknownOptionPrintsTheSummaryAndStops) {
    int knots[] = {3};
    unitptr u = psom2(1, 1, knots, nullptr, nullptr, nullptr, ROOT);
    // Drops what making the map has printed, so the output compared below is just the echo of this
    // control string.
    psomtest::printed().clear();
    tCtrlPsom2(u, "-iMode 4 -bogus -iMode 5");
    std::ifstream golden(RUX_TEST_DATA "/psom_option_summary.txt");
    std::stringstream want;
    want << golden.rdbuf();
    EXPECT_EQ(out(), "#tCtrl got '-iMode 4 -bogus -iMode 5'\n");
    EXPECT_EQ(diag(), want.str()) << "the summary whole, as the one warning";
    // Options before the unknown one stay in force and those after it are not reached: iMode is 4,
    // not 5.
    EXPECT_NE(state(u).find("iMode=4"), std::string::npos);
    EXPECT_EQ(WARNINGS_FOUND, 1);
}

// All cases use the same map. A bad argument gives a warning and a return of 0, and the rest of
// the string is dropped. The third case names axis 3 of a map with one axis; the fourth gives
// knots 0, 2, 1, which do not rise.
TEST_F(PsomControl, BadArgumentsWarnAndEndTheParsing) {
    int knots[] = {3};
    unitptr u = psom2(1, 1, knots, nullptr, nullptr, nullptr, ROOT);
    const char *cases[][2] = {
        {"-iMode", "argument missing after '-iMode'"},
        {"-iMode x -iMode 4", "'x' is not a number"},
        {"-knotval 3 0 1 2", " -knotvalExpl bad axis"},
        {"-knotval 0 0 2 1", " -knotvalExpl axes knot order bad! (must be incremental)"},
        {"-loadData /nonexistent/file", " -loadData bad file"},
        {"-setTrace /nonexistent/dir/trace", " -setTrace bad file"},
    };
    for (auto &c : cases) {
        // Without this a report left by an earlier case could satisfy the search.
        clear_diag();
        EXPECT_EQ(tCtrlPsom2(u, c[0]), 0);
        EXPECT_NE(diag().find(c[1]), std::string::npos) << c[0] << ": " << diag();
    }
    EXPECT_EQ(ERRORS_FOUND, 0);
    // The second case has a valid -iMode 4 behind its bad argument. Its absence from the state
    // shows that parsing ended at the x.
    EXPECT_EQ(state(u).find("iMode=4"), std::string::npos);
}

} // namespace
