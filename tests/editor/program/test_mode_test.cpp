/* Test mode: the result line of each phase written out at once, the summary by the library's counts, one line per run, and a crash that leaves its phase's line. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <filesystem>
#include <string>

#include "editor.h"
#include "file_fixtures.h"
#include "vyr_child.h"
#include "vyr_process.h"

namespace {

using ruxtest::TempDir;
using vyrtest::run_vyr;
using vyrtest::VyrRun;

std::string display() { return ruxtest::XvfbServer::of_process(24).display(); }

/* In this process: test mode may start once, so one test walks through
 * every line; each is in the file as soon as it is written. */
TEST(TestMode, EachPhaseLineIsInTheFileAtOnceAndTheSummaryFollowsTheCounts) {
    TempDir dir;
    // A line of an earlier run stands in the file first, to show that a new run adds to it and
    // leaves that line alone.
    const std::string out = dir.write("out", "- Ok ----------------- earlier\n");
    char *saved_output = gpcTestOutput;
    const int saved_errors = ERRORS_FOUND, saved_warnings = WARNINGS_FOUND;
    // The global points into out's own buffer, so it must be put back before out is destroyed.
    gpcTestOutput = const_cast<char *>(out.c_str());
    InitTestMessage("bad.RUX");
    const std::string earlier = "- Ok ----------------- earlier\n";
    EXPECT_EQ(ruxtest::read_file(out), earlier + "- Fatal Folder Load -- bad.RUX\n");
    // Each call replaces this run's line instead of adding one. Phases 1, 3, 4 and 5 write a fatal
    // line, to stand if the program dies there. Phases 2 and 6 go by the counts: 3 errors and 1
    // warning name both, 4 warnings alone name the warnings, and zero of both gives Ok.
    const struct {
        int phase, errors, warnings;
        const char *line;
    } cases[] = {
        {1, 0, 0, "- Fatal Circuit Load - bad.RUX\n"},
        {3, 0, 0, "- Fatal Remake1 ------ bad.RUX\n"},
        {4, 0, 0, "- Fatal Remake2 ------ bad.RUX\n"},
        {5, 0, 0, "- Fatal Clear -------- bad.RUX\n"},
        {6, 3, 1, "- Errors:  3 [+  1 W]- bad.RUX\n"},
        {6, 12, 0, "- Errors: 12 --------- bad.RUX\n"},
        {2, 0, 4, "- Warnings:  4 ------- bad.RUX\n"},
        {6, 0, 0, "- Ok ----------------- bad.RUX\n"},
    };
    for (const auto &c : cases) {
        // The counts are set first because TestMessage reads them when called.
        ERRORS_FOUND = c.errors;
        WARNINGS_FOUND = c.warnings;
        TestMessage(c.phase);
        EXPECT_EQ(ruxtest::read_file(out), earlier + c.line) << "phase " << c.phase;
    }
    ERRORS_FOUND = saved_errors;
    WARNINGS_FOUND = saved_warnings;
    gpcTestOutput = saved_output;
}

TEST(TestMode, TwoRunsOnOneFileLeaveTwoLinesInOrder) {
    ASSERT_FALSE(display().empty());
    TempDir dir;
    const std::string loops = ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/loops.RUX");
    dir.write("ok.RUX", loops);
    dir.write("second.RUX", loops);
    for (const char *name : {"ok.RUX", "second.RUX"}) {
        // The file names are relative, so both runs share the one out file in the temporary
        // directory.
        const VyrRun r = run_vyr({"-test", "out", "-i", name}, dir.path(), display());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("0 steps completed.\n"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ruxtest::read_file(dir / "out"),
              "- Ok ----------------- ok.RUX\n- Ok ----------------- second.RUX\n");
}

/* A circuit of many for_op units, so that each remake takes a while. */
std::string many_units(int n) {
    const std::string loops = ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/loops.RUX");
    const size_t begin = loops.find("BEGIN for_op"), end = loops.find("BEGIN container");
    // Cuts the text from the first for_op up to the container, to be repeated as one unit.
    const std::string block = loops.substr(begin, end - begin);
    std::string text = "#<HTML><BODY><PRE>\n{header}\n{status VYR_V7.9 RUX_V7.9 area=710x500 noadapt steps=0 }\n------\n";
    for (int i = 0; i < n; ++i) {
        std::string b = block;
        // Fifty units to a row, 90 apart in both directions: i = 51 is column 1 of row 1 and gives
        // %190,190.
        const std::string at = "%" + std::to_string(100 + (i % 50) * 90) + "," + std::to_string(100 + (i / 50) * 90);
        // The block must contain %100,100, or replace throws for a position out of range.
        b.replace(b.find("%100,100"), 8, at);
        text += b;
    }
    return text + "##_____END_OF_CIRCUIT_____\n";
}

TEST(TestMode, ACrashInTheFirstRemakeLeavesItsFatalLine) {
    ASSERT_FALSE(display().empty());
    TempDir dir;
    // With 1500 units the first remake should outlast the 5 ms between two looks at the file.
    dir.write("crash.RUX", many_units(1500));
    vyrtest::VyrChild vyr(dir.path(), {"-test", "out", "-i", "crash.RUX"}, display(),
                          {vyrtest::crash_signals_to_program()});
    bool in_remake = false;
    // Waits up to about 30 seconds, but stops early if the program ends by itself.
    for (int i = 0; i < 6000 && !in_remake && !vyr.ended(); ++i) {
        in_remake = ruxtest::read_file(dir / "out").find("Remake1") != std::string::npos;
        if (!in_remake) vyrtest::sleep_ms(5);
    }
    ASSERT_TRUE(in_remake) << ruxtest::read_file(dir / "out");
    // The fatal line is already in the file at this point, so it has to survive the signal
    // unchanged.
    vyr.signal(SIGBUS);
    EXPECT_EQ(vyr.wait_end(), 128 + SIGBUS);
    EXPECT_EQ(ruxtest::read_file(dir / "out"), "- Fatal Remake1 ------ crash.RUX\n");
}

} // namespace
