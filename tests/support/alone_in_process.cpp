/* Runs a test in a new process of the same test program when the present process runs more tests than this one. */
#include "alone_in_process.h"

#include <filesystem>
#include <string>

#include "xvfb_server.h"

namespace ruxtest {

namespace {

std::string quoted(const std::string &text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

} // namespace

bool ran_in_own_process() {
    const ::testing::UnitTest *all = ::testing::UnitTest::GetInstance();
    if (all->test_to_run_count() <= 1) return false;
    const ::testing::TestInfo *info = all->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::error_code error;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error || program.empty()) {
        ADD_FAILURE() << "no path of the test program to run " << name << " alone";
        return true;
    }
    /* the new process starts a display server of its own */
    const std::string out = run_command("env -u DISPLAY " + quoted(program) + " --gtest_filter=" +
                                        quoted(name) + " 2>&1; echo \"status $?\"");
    EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << name << " alone:\n" << out;
    EXPECT_NE(out.find("\nstatus 0\n"), std::string::npos) << name << " alone:\n" << out;
    return true;
}

} // namespace ruxtest
