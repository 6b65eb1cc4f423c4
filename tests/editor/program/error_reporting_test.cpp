/* Error reporting: the collector, the reformatting of texts, per-thread suppression and its limits, test mode, a worker's report while the main thread holds the screen, and (on a real server, clicked through XTest) the dialog's text, Ok, Skip, Cancel and the location entry. */
#include "dialog_driver.h" /* GoogleTest before Xlib */

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "editor.h"
#include "icons/icons.h"
#include "program/main_loop.h"
#include "unit_fixture.h"
#include "wires/wires.h"

namespace {

// Checks the error reporter at two levels: direct calls judged by return values, captured output
// and counts, then real dialogs that a driver answers while the report is being raised.
// Suppression is kept per thread, so the fixtures enable reports again both before and after a
// test and no skip leaks into the next one. In the dialog tests the driver starts before the
// report that opens the window, and its result is awaited afterwards: 1 means a dialog was
// answered, 0 that none appeared.
std::string take_text(char *t) { return t ? t : "(null)"; }

class ErrorReporting : public ruxtest::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        VyrInitErrorReporting();
        VyrEnableErrorReport();
    }
    void TearDown() override {
        VyrEnableErrorReport();
        UnitTest::TearDown();
    }
};

TEST_F(ErrorReporting, CollectorPutsFailuresInFrontAndAdviceBehind) {
    // Mode 0 first clears whatever an earlier report left in the collection, so the result below
    // consists of X and Y alone.
    VyrCollectErrorMsg("", 0);
    VyrCollectErrorMsg("X", -1);
    EXPECT_EQ(take_text(VyrCollectErrorMsg("Y", 1)), "XY");
    EXPECT_EQ(take_text(VyrCollectErrorMsg("", 0)), "XY");
    /* the next take hands out the collection started by the last one */
    EXPECT_EQ(take_text(VyrCollectErrorMsg("", 0)), "");
    EXPECT_EQ(take_text(VyrCollectErrorMsg("Z", 7)), ""); /* other modes change nothing */
}

// In the second case everything from " in line" to the closing parenthesis goes, leaving "Warning"
// joined to ": bad value". The third has no quoted file name to end the citation, so it must come
// back unchanged.
TEST_F(ErrorReporting, ReformatDropsTheCitedPlaceOnly) {
    const struct {
        const char *in, *out;
    } cases[] = {
        {"plain text\n", "plain text\n"},
        {"Warning in line #5 of file \"f.c\" (in \"unit\"): bad value\n", "Warning: bad value\n"},
        {"Error in line #5 without a closing quote\n", "Error in line #5 without a closing quote\n"},
    };
    for (const auto &c : cases) {
        char *t = ReformatErrorMessage(c.in);
        EXPECT_EQ(take_text(t), c.out);
        // The caller owns the reformatted text, which is released with free.
        std::free(t);
    }
    EXPECT_EQ(ReformatErrorMessage(nullptr), nullptr);
}

TEST_F(ErrorReporting, SkippedTextsArePerThreadAndASixthSkipDropsTheOldest) {
    // Six texts go into a list that holds five, so "text 0" is reported again while 1 to 5 stay
    // skipped. Each is passed as a heap copy because the temporary string dies at the end of the
    // statement.
    for (int k = 0; k < 6; ++k) DisableErrorReportFor(rux_strdup(("text " + std::to_string(k)).c_str()));
    EXPECT_EQ(VyrErrorReportEnabledFor("text 0"), 1);
    for (int k = 1; k < 6; ++k) EXPECT_EQ(VyrErrorReportEnabledFor(("text " + std::to_string(k)).c_str()), 0) << k;
    EXPECT_EQ(VyrErrorReportEnabled(), 1);
    int other = -1;
    // A new thread starts without skips, so "text 3" is enabled there. The join also makes reading
    // the result free of a race.
    std::thread([&] { other = VyrErrorReportEnabledFor("text 3"); }).join();
    EXPECT_EQ(other, 1);

    // The general switch outranks the list: even a text that was never skipped now counts as
    // disabled.
    VyrDisableErrorReport();
    EXPECT_EQ(VyrErrorReportEnabledFor("anything"), 0);
    EXPECT_EQ(VyrErrorReportEnabled(), 0);
    /* a null text re-enables everything on this thread */
    ErrorPrinter(nullptr);
    EXPECT_EQ(VyrErrorReportEnabled(), 1);
    EXPECT_EQ(VyrErrorReportEnabledFor("text 3"), 1);
}

TEST_F(ErrorReporting, SuppressedTextsAndTestModeShowNothingAndKeepTheCounts) {
    const int errors = ERRORS_FOUND, warnings = WARNINGS_FOUND;
    DisableErrorReportFor(rux_strdup("skipped\n"));
    ErrorPrinter("skipped\n");
    EXPECT_EQ(ERRORS_FOUND, errors);
    EXPECT_EQ(WARNINGS_FOUND, warnings);
    EXPECT_EQ(VyrErrorPrinterActive(), 0);

    char *saved = gpcTestOutput;
    char mode[] = "test.log";
    gpcTestOutput = mode;
    ErrorPrinter("in test mode\n");
    // The global points at a local array, so it has to be put back before this test returns.
    gpcTestOutput = saved;
    EXPECT_EQ(err_text().find("in test mode"), std::string::npos);
    EXPECT_EQ(ERRORS_FOUND, errors);
}

TEST_F(ErrorReporting, AWorkersReportWhileTheMainThreadHoldsTheScreenEndsOnStandardError) {
    rux_get_graphics();
    const auto begin = std::chrono::steady_clock::now();
    // The join happens while this thread still holds the graphics. A worker that waited for them
    // without limit would hang the test, so it must give up and write to standard error instead.
    std::thread([] { ErrorPrinter("from a worker thread\n"); }).join();
    const auto took = std::chrono::steady_clock::now() - begin;
    rux_release_graphics();
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_NE(err_text().find("from a worker thread"), std::string::npos) << err_text();
    EXPECT_EQ(VyrErrorPrinterActive(), 0);
}

/* ------------------------------------------------------------------ */
/* The dialog on a real server                                          */
/* ------------------------------------------------------------------ */

int warning_exec(unitptr) {
    // Raised from within a unit's exec, so that a unit is running when the report is made.
    rux_warning("unit warns while stepping\n");
    return 0;
}

class ErrorDialogs : public vyrtest::DialogDriver {
protected:
    void SetUp() override {
        DialogDriver::SetUp();
        VyrInitErrorReporting();
        VyrEnableErrorReport();
        // Routes rux_warning and rux_error to the dialog; the tests below that call them depend on
        // it.
        set_rux_errorhandler(ErrorPrinter, ErrorHandler);
    }
    void TearDown() override {
        set_rux_errorhandler(nullptr, nullptr);
        VyrEnableErrorReport();
        DialogDriver::TearDown();
    }
    static unitptr report_dialog(int tries = 1500) {
        // The fragment stops before the word that names the kind of report, so warnings and errors
        // are both found.
        return dialog_with("Skip all repetitions of present", tries);
    }
    /* Answers the next report dialog with a button after the given clicks;
     * 0 when none appeared within the wait. */
    auto answer(const char *button, bool skip = false, int tries = 1500, std::string *seen = nullptr) {
        // The driver keeps a copy of the pointer in seen, so the caller's string must live until
        // the driver has been awaited. With skip set, button is not used and may be null.
        return start([=, this] {
            unitptr d = report_dialog(tries);
            if (!d) return 0;
            // The format is read before any press, since the dialog is gone afterwards.
            if (seen) *seen = format_of(d);
            until_viewable(d);
            /* the skip toggle ends the dialog at once */
            if (skip)
                press_until_gone(d, widget(d, 'b'), [] { return report_dialog(1); });
            else
                press_until_gone(d, button, [] { return report_dialog(1); });
            return 1;
        });
    }
    static std::string format_of(unitptr d) { return input_wdw_fmt(d) ? input_wdw_fmt(d) : ""; }
};

TEST_F(ErrorDialogs, TheTextShowsPercentLiterallyBreaksLinesAndOkKeepsTheCounts) {
    const int warnings = WARNINGS_FOUND;
    std::string seen;
    auto driver = answer("Ok", false, 1500, &seen);
    // The printf pass turns "50%%" into "50%", and the dialog format doubles the sign again to
    // show it literally. Each newline becomes "%n".
    rux_warning("50%% done\nsecond line\n");
    EXPECT_EQ(await(driver, "driver", 60), 1);
    EXPECT_NE(seen.find(" 50%% done%n second line%n%0l%n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("Skip all repetitions of present warning"), std::string::npos);
    EXPECT_EQ(seen.find("Display warning location"), std::string::npos); /* no unit is running */
    EXPECT_EQ(WARNINGS_FOUND, warnings + 1);
}

TEST_F(ErrorDialogs, ALongMessageIsCutWhereItsEscapesStayWholeAndTheChoicesStay) {
    std::string seen;
    auto driver = answer("Ok", false, 1500, &seen);
    // Doubled, 1500 signs would need 3000 characters, far more than the 1000 allowed ahead of the
    // first "%[".
    ErrorPrinter(std::string(1500, '%').c_str());
    EXPECT_EQ(await(driver, "driver", 60), 1);
    const size_t cut = seen.find(" ...%0l%n");
    ASSERT_NE(cut, std::string::npos) << seen;
    // One leading space and n whole pairs put the cut at 1 + 2n, which is odd; an even position
    // would leave half a pair behind.
    EXPECT_EQ(cut % 2, 1u) << "a doubled percent sign was split";
    EXPECT_NE(seen.find("Skip all repetitions of present"), std::string::npos);
    EXPECT_LE(seen.find("%["), 1000u);
}

TEST_F(ErrorDialogs, SkipSuppressesTheTextUntilReportsAreEnabledAgain) {
    auto skipper = answer(nullptr, true);
    rux_warning("repeated text\n");
    EXPECT_EQ(await(skipper, "skipper", 60), 1);
    EXPECT_EQ(WARNINGS_FOUND, 0); /* a skip leaves the counts at 0 */

    // No dialog is expected, so the driver gives up after 100 tries instead of 1500.
    auto watcher = answer("Ok", false, 100);
    rux_warning("repeated text\n");
    EXPECT_EQ(await(watcher, "watcher", 60), 0);

    VyrEnableErrorReport();
    auto again = answer("Ok");
    rux_warning("repeated text\n");
    EXPECT_EQ(await(again, "again", 60), 1);
}

TEST_F(ErrorDialogs, CancelSwitchesReportsOffForThisThread) {
    auto canceller = answer("Cancel");
    rux_error("first failure\n");
    EXPECT_EQ(await(canceller, "canceller", 60), 1);
    EXPECT_EQ(VyrErrorReportEnabled(), 0);
    EXPECT_EQ(ERRORS_FOUND, 0);

    auto watcher = answer("Ok", false, 100);
    // The text differs from the cancelled one, which shows that Cancel silences the thread and not
    // just a single message.
    rux_error("another failure\n");
    EXPECT_EQ(await(watcher, "watcher", 60), 0);
}

TEST_F(ErrorDialogs, AUnitOfTheShownCircuitGetsTheLocationEntry) {
    unitptr saved_root_icon = guRootIcon, saved_icon_root = guIconRoot;
    guIconRoot = void_unit(0, 0, ROOT);
    unitptr circuit = void_unit(0, 0, ROOT);
    guRootIcon = icon_unit(0, 0, nullptr, nullptr, nullptr, circuit, guIconRoot);
    unitptr u = primitive_unit(0, 0, circuit);
    u->exec = warning_exec;
    unitptr icon = icon_unit(100, 100, nullptr, nullptr, nullptr, u, guRootIcon);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(getErrorIconFromOrig(u), icon);
    // This unit has no icon of its own, so the lookup has to climb to its host u.
    unitptr inner = primitive_unit(0, 0, u);
    EXPECT_EQ(getErrorIconFromOrig(inner), icon); /* the deepest icon of a host */
    EXPECT_EQ(getErrorIconFromOrig(ROOT), nullptr);

    std::string seen;
    auto driver = answer("Ok", false, 1500, &seen);
    exec_unit(u);
    EXPECT_EQ(await(driver, "driver", 60), 1);
    EXPECT_NE(seen.find(" %d%l`Display warning location in circuit? %n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("unit warns while stepping"), std::string::npos);

    // The handlers are detached first, so a message raised during the removal cannot open a dialog
    // that no driver would answer.
    set_rux_errorhandler(nullptr, nullptr);
    RemoveUnit(guRootIcon); /* takes the circuit along */
    remove_unit(guIconRoot);
    guRootIcon = saved_root_icon;
    guIconRoot = saved_icon_root;
}

} // namespace
