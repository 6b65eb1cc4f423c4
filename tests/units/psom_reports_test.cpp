/* The map unit's reports of a unit that is no map, an unknown control token and bad definition strings: each call's result, the whole text it reports and how it is counted. */
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "psom_fixture.h"

namespace {

using psomtest::PsomTest;

// Runs a table of bad calls against one map and one plain unit and compares the result, the
// captured output, the diagnostics text and both counters exactly. A row carries its call as a
// closure, so the loop can wipe the captured state first and then run it.
class PsomReports : public PsomTest {};

// A file that cannot be opened yields an empty string here, so the row using it would then expect
// an empty report.
std::string option_summary() {
    std::ifstream golden(RUX_TEST_DATA "/psom_option_summary.txt");
    std::stringstream text;
    text << golden.rdbuf();
    return text.str();
}

TEST_F(PsomReports, EachBadCallGivesItsReportAndStatus) {
    int knots[] = {3};
    unitptr map = psom2(1, 1, knots, nullptr, nullptr, nullptr, ROOT);
    unitptr plain = primitive_unit(1, 1, 1, 1, ROOT);
    ASSERT_NE(map, nullptr);
    // Gives the status when no unit was made and 1 when one was, so an unexpected success cannot
    // pass as one of the negative results.
    const auto from_str = [](int weights, const char *text) {
        int status = 0;
        const unitptr u = uPsomFromStr(weights, text, &status, ROOT);
        return u == nullptr ? status : 1;
    };
    // The weight count in a mismatch row is the first number times the knots of the axes: "2 2 3
    // 2" is 2 components on 3 x 2 nodes, 12 weights against the 10 passed; "1 3 1 4 1" gives 1 * 4
    // = 4 against 5.
    struct Row {
        const char *what;
        std::function<int()> call;
        int result;
        std::string stderr_text; /* printed on standard error by the library */
        std::string report;      /* delivered through the diagnostics channel */
        int errors, warnings;
    } rows[] = {
        {"no unit", [] { return setCurrPsom_test(nullptr); }, -2, "",
         "ERROR: setCurrPsom_test()=-2 failed!\a\n", 1, 0},
        {"a unit that is no map", [&] { return setCurrPsom_test(plain); }, -1, "",
         "ERROR: setCurrPsom_test()=-1 failed!\a\n", 1, 0},
        {"a control string for no map", [&] { return tCtrlPsom2(plain, "-iMode 3"); }, 0, "",
         "ERROR: setCurrPsom_test()=-1 failed!\a\n", 1, 0},
        {"an unknown token", [&] { return tCtrlPsom2(map, "-iMode 3,-nosuch 2"); }, 0,
         "#tCtrl got '-iMode 3,-nosuch 2'\n", option_summary(), 0, 1},
        {"a definition of no input component", [&] { return from_str(0, "0 1 3"); }, -4, "",
         "uPsomFromStr(): iXdim(0)<=0!\n", 0, 0},
        {"a negative input dimension", [&] { return from_str(0, "-3 1 3"); }, -4, "",
         "uPsomFromStr(): iXdim(-3)<=0!\n", 0, 0},
        {"weights that do not match", [&] { return from_str(10, "2 2 3 2"); }, -256, "",
         "uPsomFromStr(iMdim 2->2): mismatch iNumWeights=12, expected 10!\n", 0, 0},
        {"an axis of one knot dropped, then a mismatch", [&] { return from_str(5, "1 3 1 4 1"); },
         -256, "", "uPsomFromStr(iMdim 3->1): mismatch iNumWeights=4, expected 5!\n", 0, 0},
        {"fewer than two nodes", [&] { return from_str(0, "2 1 1"); }, -256, "",
         "uPsomFromStr(iMdim 1->0): mismatch iNumWeights=2, expected 0!\n", 0, 0},
    };
    for (const Row &row : rows) {
        // Texts and counters accumulate across calls, so without this reset a row would see the
        // reports of the rows before it.
        clear_diag();
        psomtest::printed().clear();
        ERRORS_FOUND = 0;
        WARNINGS_FOUND = 0;
        EXPECT_EQ(row.call(), row.result) << row.what;
        EXPECT_EQ(out(), row.stderr_text) << row.what;
        EXPECT_EQ(diag(), row.report) << row.what;
        EXPECT_EQ(ERRORS_FOUND, row.errors) << row.what;
        EXPECT_EQ(WARNINGS_FOUND, row.warnings) << row.what;
    }
    ERRORS_FOUND = 0;
}

} // namespace
