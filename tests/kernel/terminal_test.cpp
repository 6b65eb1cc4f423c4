/* Raw non-blocking standard input, inside a pseudo-terminal the test opens and with a pipe. */
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "rux_all.h"

namespace {

bool nonblocking(int fd) { return (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0; }

/* Waits until standard input has something to read (terminal input arrives
 * asynchronously after a write to the master side). */
void await_input() {
    struct pollfd p = {0, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
}

/* Moves a descriptor the test opened above the standard ones, which may be
 * closed when the tests run without standard input. */
int above_stdio(int fd) {
    if (fd < 0) return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    close(fd);
    return moved;
}

/* Puts fd in place of standard input for one test and restores it after
 * (closed again when it was closed). */
class StdinSwap : public ::testing::Test {
protected:
    void TearDown() override {
        rux_normal_stdin();
        if (!swapped_) return;
        if (saved_stdin_ >= 0) {
            dup2(saved_stdin_, 0);
            close(saved_stdin_);
        } else {
            close(0);
        }
    }
    void use_as_stdin(int fd) {
        saved_stdin_ = above_stdio(dup(0));
        swapped_ = true;
        ASSERT_EQ(dup2(fd, 0), 0);
    }
    bool swapped_ = false;
    int saved_stdin_ = -1;
};

class PseudoTerminal : public StdinSwap {
protected:
    void SetUp() override {
        master_ = above_stdio(posix_openpt(O_RDWR | O_NOCTTY));
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        slave_ = above_stdio(open(ptsname(master_), O_RDWR | O_NOCTTY));
        ASSERT_GE(slave_, 0);
        ASSERT_EQ(tcgetattr(slave_, &before_), 0);
        use_as_stdin(slave_);
    }
    void TearDown() override {
        StdinSwap::TearDown();
        close(slave_);
        close(master_);
    }
    void type(const char *bytes) {
        ASSERT_EQ(write(master_, bytes, strlen(bytes)), static_cast<ssize_t>(strlen(bytes)));
    }
    void expect_as_before() {
        struct termios now;
        ASSERT_EQ(tcgetattr(slave_, &now), 0);
        EXPECT_EQ(now.c_iflag, before_.c_iflag);
        EXPECT_EQ(now.c_oflag, before_.c_oflag);
        EXPECT_EQ(now.c_lflag, before_.c_lflag);
        EXPECT_EQ(now.c_cflag, before_.c_cflag);
        EXPECT_FALSE(nonblocking(slave_));
    }
    int master_ = -1, slave_ = -1;
    struct termios before_;
};

TEST_F(PseudoTerminal, RawModeKeepsOutputProcessingAndIsRestored) {
    ASSERT_TRUE(before_.c_lflag & ICANON);
    ASSERT_TRUE(before_.c_oflag & OPOST);
    EXPECT_EQ(rux_noblock_stdin(), 1);

    struct termios raw;
    ASSERT_EQ(tcgetattr(slave_, &raw), 0);
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));
    EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(raw.c_oflag, before_.c_oflag);
    EXPECT_TRUE(nonblocking(slave_));

    /* A second call while raw leaves the terminal as it finds it. */
    raw.c_lflag |= ECHO;
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &raw), 0);
    EXPECT_EQ(rux_noblock_stdin(), 1);
    struct termios again;
    ASSERT_EQ(tcgetattr(slave_, &again), 0);
    EXPECT_TRUE(again.c_lflag & ECHO);

    EXPECT_EQ(rux_normal_stdin(), 1);
    expect_as_before();
}

TEST_F(PseudoTerminal, KeystrokeReadsSingleBytesWithoutWaiting) {
    ASSERT_EQ(rux_noblock_stdin(), 1);
    EXPECT_EQ(rux_keystroke(), 0); /* nothing typed yet */
    type("a\r\xe4\x1b");           /* no newline needed, no CR translation */
    await_input();
    EXPECT_EQ(rux_keystroke(), 'a');
    EXPECT_EQ(rux_keystroke(), '\r');
    EXPECT_EQ(rux_keystroke(), static_cast<signed char>(0xE4));
    EXPECT_EQ(rux_keystroke(), 27);
    EXPECT_EQ(rux_keystroke(), 0);
}

TEST_F(PseudoTerminal, TerminalIsRestoredWhenTheProcessExits) {
    EXPECT_EXIT(
        {
            rux_noblock_stdin();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    expect_as_before();
}

TEST_F(StdinSwap, PipeOnStandardInputIsLeftAlone) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fds[0] = above_stdio(fds[0]);
    fds[1] = above_stdio(fds[1]);
    use_as_stdin(fds[0]);
    close(fds[0]);

    EXPECT_EQ(rux_noblock_stdin(), 0); /* no terminal: nothing changed */
    EXPECT_FALSE(nonblocking(0));
    EXPECT_EQ(rux_keystroke(), 0); /* empty blocking pipe: no wait */

    ASSERT_EQ(write(fds[1], "xy", 2), 2);
    close(fds[1]);
    EXPECT_EQ(rux_keystroke(), 'x');
    EXPECT_EQ(rux_keystroke(), 'y');
    EXPECT_EQ(rux_keystroke(), 0); /* end of input */
    EXPECT_EQ(rux_keystroke(), 0);
    EXPECT_EQ(rux_normal_stdin(), 1);
    EXPECT_FALSE(nonblocking(0));
}

TEST_F(StdinSwap, UnreadableDescriptorFlagsAreReported) {
    const int null_fd = above_stdio(open("/dev/null", O_RDONLY));
    use_as_stdin(null_fd); /* keeps the capture file off descriptor 0 */
    close(null_fd);
    testing::internal::CaptureStderr();
    close(0);
    EXPECT_EQ(rux_noblock_stdin(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "rux_noblock_stdin: unable to get fcntl flags!\n");
    EXPECT_EQ(rux_keystroke(), 0);
}

TEST(Terminal, CfmakerawClearsExactlyTheRawFlags) {
    struct termios t;
    t.c_iflag = ~static_cast<tcflag_t>(0);
    t.c_oflag = ~static_cast<tcflag_t>(0);
    t.c_lflag = ~static_cast<tcflag_t>(0);
    t.c_cflag = PARENB | CS5 | CREAD;
    rux_cfmakeraw(&t);
    EXPECT_EQ(t.c_iflag, ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                                ICRNL | IXON));
    EXPECT_EQ(t.c_oflag, ~static_cast<tcflag_t>(OPOST));
    EXPECT_EQ(t.c_lflag, ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
    EXPECT_EQ(t.c_cflag, static_cast<tcflag_t>(CS8 | CREAD));
}

TEST(Terminal, IsprintAcceptsAsciiAndTheListedLatin1Letters) {
    struct Case {
        int c;
        int printable;
    } cases[] = {
        {'a', 1},   {' ', 1},  {'~', 1},
        {0x7F, 0},  {'\n', 0}, {0, 0},
        {-1, 0},    {0xE4, 1}, {static_cast<signed char>(0xE4), 1},
        {0xDF, 1},  {0xA7, 1}, {0xB5, 1},
        {0xA0, 0},  {0xE9, 0}, {0xFF, 0},
        {0x1E4, 0},
    };
    for (const Case &k : cases) EXPECT_EQ(rux_isprint(k.c) != 0, k.printable != 0) << k.c;
}

} // namespace
