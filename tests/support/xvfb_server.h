/* Test fixture for X tests: a private Xvfb server per test process, with HOME in a temporary folder. */
#ifndef RUX_TEST_XVFB_SERVER_H
#define RUX_TEST_XVFB_SERVER_H

#include "diag_capture.h" /* GoogleTest before Xlib: Xlib defines None as a macro */

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>

#include "alone_in_process.h"

namespace ruxtest {

/* One Xvfb server: started on a free display number (the server picks it
 * and reports it through a pipe once it accepts connections), stopped when
 * the object goes or the process ends. */
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    /* Starts the server with a screen of that size and depth, points DISPLAY
     * at it and HOME at a new temporary folder. False when it did not come up. */
    bool start(int depth = 24, int width = 1280, int height = 1024);
    void stop();
    const std::string &display() const { return display_; }

    /* The server of this process, started on first use; the library keeps
     * its connection for the life of the process, so one server serves all
     * tests of a process (ctest runs each test as its own process). */
    static XvfbServer &of_process(int depth);

private:
    pid_t pid_ = -1;
    pid_t owner_ = -1;
    std::string display_;
    std::string home_;
};

/* Runs a command through the shell and returns what it wrote on standard output. */
std::string run_command(const std::string &command);

/* An X test: the process's server is up, the diagnostics are captured, and
 * probe() is a connection of the test's own for reading pixels and windows. */
class XServerTest : public RuxTest {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual int depth() const { return 24; }
    /* The pixel of a window at (x, y), counted from its top-left corner. */
    unsigned long pixel_at(Window w, int x, int y);
    /* The same as 0xRRGGBB, read through the window's colormap. */
    unsigned long rgb_at(Window w, int x, int y);
    Display *probe() const { return probe_; }

private:
    Display *probe_ = nullptr;
};

/* The same on an 8-bit pseudo-colour screen. */
class XServer8Test : public XServerTest {
protected:
    int depth() const override { return 8; }
    /* a process's server has the depth of its first test: an 8-bit test
     * runs in a process of its own */
    void SetUp() override {
        RUX_ALONE_IN_PROCESS();
        XServerTest::SetUp();
    }
};

} // namespace ruxtest

#endif
