/* Test fixture for X tests: a private Xvfb server per test process, with HOME in a temporary folder. */
#include "xvfb_server.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace ruxtest {

namespace {
constexpr int kStartTimeoutMs = 20000;

/* The library's windows come and go while a test walks the window tree
 * through its own connection; a window gone between listing and asking is
 * no fault of the test's connection. Errors of other connections go to
 * the handler that was there before. */
std::atomic<Display *> gProbe{nullptr};
XErrorHandler gPreviousHandler = nullptr;

int probe_error(Display *display, XErrorEvent *error) {
    if (display == gProbe.load()) return 0;
    return gPreviousHandler ? gPreviousHandler(display, error) : 0;
}

void tolerate_probe_errors(Display *probe) {
    static const bool installed = [] {
        gPreviousHandler = XSetErrorHandler(probe_error);
        return true;
    }();
    (void)installed;
    gProbe = probe;
}
} // namespace

XvfbServer::~XvfbServer() { stop(); }

bool XvfbServer::start(int depth, int width, int height) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    const std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    const std::string fd_text = std::to_string(fds[1]);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM); /* a crashed test takes its server along */
        fcntl(fds[1], F_SETFD, 0);        /* the server writes its display number here */
        const int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
            dup2(null_fd, 1);
            dup2(null_fd, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    while (poll(&pfd, 1, kStartTimeoutMs) > 0) {
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
        if (number.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    if (number.empty() || number.find('\n') == std::string::npos) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return false;
    }
    pid_ = pid;
    owner_ = getpid();
    display_ = std::string(":").append(number, 0, number.find('\n'));
    setenv("DISPLAY", display_.c_str(), 1);
    char home[] = "/tmp/ruxtest-home-XXXXXX";
    if (mkdtemp(home)) {
        home_ = home;
        setenv("HOME", home, 1);
    }
    return true;
}

void XvfbServer::stop() {
    /* Forked children (death tests) inherit the object but not the server. */
    if (pid_ <= 0 || getpid() != owner_) return;
    /* A terminate signal that arrives just as the server goes to sleep is
     * seen only at its next wake-up, minutes later: ask again now and then,
     * and end it the hard way when it stays. */
    bool ended = false;
    for (int tick = 0; tick < 500 && !ended; ++tick) {
        if (tick % 50 == 0) kill(pid_, SIGTERM);
        ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
        if (!ended) usleep(10000);
    }
    if (!ended) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    if (!home_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
}

XvfbServer &XvfbServer::of_process(int depth) {
    static XvfbServer server;
    static bool started = server.start(depth);
    (void)started;
    return server;
}

std::string run_command(const std::string &command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    std::array<char, 512> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe.get())) > 0) out.append(buf.data(), n);
    return out;
}

void XServerTest::SetUp() {
    RuxTest::SetUp();
    XInitThreads(); /* before the first connection of the process, as the library does */
    XvfbServer &server = XvfbServer::of_process(depth());
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    probe_ = XOpenDisplay(server.display().c_str());
    ASSERT_NE(probe_, nullptr);
    tolerate_probe_errors(probe_);
}

void XServerTest::TearDown() {
    gProbe = nullptr;
    if (probe_) XCloseDisplay(probe_);
    probe_ = nullptr;
    RuxTest::TearDown();
}

unsigned long XServerTest::pixel_at(Window w, int x, int y) {
    XSync(probe_, False);
    XImage *image = XGetImage(probe_, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0ul;
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return p;
}

unsigned long XServerTest::rgb_at(Window w, int x, int y) {
    const unsigned long p = pixel_at(w, x, y);
    XWindowAttributes attrs;
    if (p == ~0ul || !XGetWindowAttributes(probe_, w, &attrs)) return ~0ul;
    XColor c{};
    c.pixel = p;
    XQueryColor(probe_, attrs.colormap, &c);
    return (static_cast<unsigned long>(c.red >> 8) << 16) |
           (static_cast<unsigned long>(c.green >> 8) << 8) | (c.blue >> 8);
}

} // namespace ruxtest

/* Mesa's software renderer keeps the display lists and buffers of the
 * library's process-long OpenGL context where the leak checker cannot see
 * them; they are not leaks of ours. The driver's record of the display's
 * extensions is listed by libXext's name, as the driver's frames are gone
 * from the stack once a loaded plug-in brings its own OpenGL libraries. */
extern "C" const char *__lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:XextAddDisplay\n";
}
