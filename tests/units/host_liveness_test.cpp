/* Tests of the host liveness check: the daemon started when absent and only once, the signal-0 test. */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "diag_capture.h"
#include "rpc_fixture.h"
#include "rux_all.h"

namespace {

using namespace std::chrono_literals;

// Needs a port mapper on this machine and no liveness daemon at the start. A test that starts one
// stores its process id in daemon_, which hands the job of stopping it to TearDown.
class LivenessTest : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        if (!ruxtest::ensure_rpcbind()) GTEST_SKIP() << "no port mapper on 127.0.0.1";
        // With a daemon already running, assurePulsed would start nothing and the tests would
        // judge a foreign process.
        ASSERT_EQ(notAliveOnHost(1, "127.0.0.1"), RUX_PULSE_UNREACHABLE)
            << "a liveness daemon already runs";
    }
    // This also runs after a failed assertion, so a started daemon is not left behind for the next
    // test. It gets three seconds to obey SIGTERM before SIGKILL, and is waited for either way so
    // that no zombie remains.
    void TearDown() override {
        if (daemon_ > 0) {
            kill(daemon_, SIGTERM);
            int status = 0;
            if (!ruxtest::wait_child(daemon_, &status, 3000ms)) {
                kill(daemon_, SIGKILL);
                waitpid(daemon_, &status, 0);
            }
        }
        rux_set_pulse_daemon(nullptr);
        RuxTest::TearDown();
    }
    pid_t daemon_ = 0;
};

TEST_F(LivenessTest, DaemonStartedWhenAbsentAndNotTwice) {
    rux_set_pulse_daemon(RUX_LIVENESS_DAEMON);
    daemon_ = assurePulsed();
    ASSERT_GT(daemon_, 0);
    const auto end = std::chrono::steady_clock::now() + 2s;
    // The start returns before the daemon can be reached, so the test asks every 20 ms, for two
    // seconds at most.
    while (notAliveOnHost(1, "127.0.0.1") == RUX_PULSE_UNREACHABLE &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(notAliveOnHost(getpid(), "127.0.0.1"), 0);
    EXPECT_EQ(assurePulsed(), 0); /* found alive: nothing started */
    int status = 0;
    // With WNOHANG, waitpid returns 0 for a child that has not ended.
    EXPECT_EQ(waitpid(daemon_, &status, WNOHANG), 0); /* the one started still runs */
}

TEST_F(LivenessTest, DaemonThatCannotStartIsReported) {
    // The two failures are told apart by their reports: no path set at all, and a path at which
    // nothing can be started.
    struct Case {
        const char *path;
        const char *report;
    } cases[] = {{nullptr, "no liveness daemon configured"},
                 {"/nonexistent/liveness daemon", "assurePulsed(): bad return"}};
    for (const Case &k : cases) {
        clear_diag();
        rux_set_pulse_daemon(k.path);
        EXPECT_EQ(assurePulsed(), -1);
        EXPECT_NE(diag().find(k.report), std::string::npos) << diag();
    }
}

TEST_F(LivenessTest, SignalZeroTestOfProcesses) {
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    int status = 0;
    // The child has to be reaped first; as a zombie it would still accept signal 0 and seem alive.
    ASSERT_EQ(waitpid(dead, &status, 0), dead);
    EXPECT_EQ(notalive_1(dead), -1);
    // For kill, 0 means the caller's process group and -1 every process it may signal. Neither
    // names a single process, so both must count as not alive.
    EXPECT_EQ(notalive_1(0), -1);
    EXPECT_EQ(notalive_1(-1), -1);
    EXPECT_EQ(notalive_1(getpid()), 0);

    if (geteuid() != 0) GTEST_SKIP() << "needs root to drop to another user";
    /* Seen from another user, this process is refused the signal: alive. */
    const pid_t parent = getpid();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first, because the right to do so is lost with the user id. Exit
        // code 2 tells a failed change from a wrong answer, which is 1.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        // _exit keeps the forked child from running the test program's exit handlers and from
        // flushing its copied output buffers.
        _exit(notalive_1(parent) == 0 ? 0 : 1);
    }
    ASSERT_TRUE(ruxtest::wait_child(child, &status, 3000ms));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
