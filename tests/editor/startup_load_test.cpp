/* The start-up circuit of the vyr program: a saved circuit run hidden for a number of steps, found compressed, and a circuit that cannot be read ending the run with status 1. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <cstdlib>
#include <filesystem>
#include <string>

#include "file_fixtures.h"
#include "vyr_process.h"

namespace {

using ruxtest::TempDir;
using vyrtest::run_vyr;
using vyrtest::VyrRun;

std::string display() { return ruxtest::XvfbServer::of_process(24).display(); }

std::string loops() {
    return ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/loops.RUX");
}

TEST(VyrStartupCircuit, AHiddenRunOfASavedCircuitCompletesItsSteps) {
    TempDir dir;
    dir.write("c.RUX", loops());
    const VyrRun r = run_vyr({"-hide", "-x", "3", "-i", "c.RUX"}, dir.path(), display());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("3 steps completed.\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("rror"), std::string::npos) << r.err;
}

TEST(VyrStartupCircuit, TheCompressedFileIsFoundByThePlainName) {
    TempDir dir;
    dir.write("c.RUX", loops());
    ASSERT_EQ(std::system(("gzip '" + dir / "c.RUX" + "'").c_str()), 0);
    ASSERT_FALSE(std::filesystem::exists(dir / "c.RUX"));
    const VyrRun r = run_vyr({"-hide", "-x", "2", "-i", "c.RUX"}, dir.path(), display());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("2 steps completed.\n"), std::string::npos) << r.err;
}

TEST(VyrStartupCircuit, ACircuitThatCannotBeReadEndsBatchCodeAndTestRunsWithStatus1) {
    TempDir dir;
    const std::vector<std::vector<std::string>> runs = {
        {"-hide", "-x", "3", "-i", "nosuch.RUX"},
        {"-gensrc", "out", "-i", "nosuch.RUX"},
        {"-hide", "-test", "results", "-i", "nosuch.RUX"},
    };
    for (const auto &args : runs) {
        SCOPED_TRACE(args[0]);
        const VyrRun r = run_vyr(args, dir.path(), display());
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("unable to load circuit \"nosuch.RUX\""), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("steps completed"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out.c"));
    EXPECT_NE(ruxtest::read_file(dir / "results").find("- Fatal Circuit Load - nosuch.RUX"),
              std::string::npos);
}

} // namespace
