/* The vyr program driven as a user drives it: its windows, with and without a start-up circuit, the help window, hiding all windows, Quit, and an idle editor's processor time. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "file_fixtures.h"

namespace {

using ruxtest::TempDir;

std::string display() { return ruxtest::XvfbServer::of_process(24).display(); }

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

/* Runs an xdotool command on the test's display; its first output line. */
std::string xdotool(const std::string &args) {
    const std::string command = "DISPLAY=" + display() + " xdotool " + args + " 2>/dev/null";
    FILE *p = popen(command.c_str(), "r");
    if (!p) return "";
    char line[256] = "";
    std::string out;
    while (std::fgets(line, sizeof line, p)) out += line;
    pclose(p);
    return out;
}

int visible_windows(const std::string &name) {
    const std::string out = xdotool("search --onlyvisible --name '" + name + "'");
    int n = 0;
    for (char c : out) n += c == '\n';
    return n;
}

bool wait_for(int count, const std::string &name, int seconds = 30) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (visible_windows(name) == count) return true;
        sleep_ms(100);
    }
    return false;
}

/* A key held long enough for the editor to see it held. */
void press(const std::string &keys) {
    xdotool("keydown " + keys);
    sleep_ms(400);
    xdotool("keyup " + keys);
    sleep_ms(200);
}

/* The vyr program running in a directory of its own. */
class Session {
public:
    explicit Session(const std::string &dir, const std::vector<std::string> &args = {}) {
        std::vector<char *> argv{const_cast<char *>(VYR_PROGRAM)};
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            if (chdir(dir.c_str()) != 0) _exit(126);
            setenv("DISPLAY", display().c_str(), 1);
            setenv("HOME", dir.c_str(), 1);
            execv(VYR_PROGRAM, argv.data());
            _exit(127);
        }
    }
    ~Session() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool running() const { return waitpid(pid_, nullptr, WNOHANG) == 0; }
    /* The exit status once the program ended within the time; -1 else. */
    int wait_end(int seconds) {
        for (int i = 0; i < seconds * 10; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            sleep_ms(100);
        }
        return -1;
    }
    /* User and system time so far, in seconds. */
    double cpu_seconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string f;
        long utime = 0, stime = 0;
        for (int k = 3; k <= 15 && fields >> f; ++k) {
            if (k == 14) utime = std::stol(f);
            if (k == 15) stime = std::stol(f);
        }
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
};

TEST(VyrSession, WindowsHelpHidingAndQuit) {
    ASSERT_FALSE(display().empty());
    TempDir dir;
    Session vyr(dir.path());
    ASSERT_TRUE(wait_for(4, "^(VYR|stdr )")) << "the four editor windows";
    xdotool("mousemove 30 100");
    sleep_ms(300);

    /* a key that meets an editor still busy with its start is pressed
     * again, as a user would */
    const auto key_until = [](const std::string &key, int count, const std::string &name) {
        for (int attempt = 0; attempt < 6; ++attempt) {
            press(key);
            if (wait_for(count, name, 10)) return true;
        }
        return false;
    };
    EXPECT_TRUE(key_until("F1", 1, "^Help")) << "F1 opens the help window";
    EXPECT_TRUE(key_until("F1", 0, "^Help")) << "and closes it again";

    EXPECT_TRUE(key_until("F12", 0, "^(VYR|stdr )")) << "F12 hides every editor window";
    /* on a busy machine the Unhide window may come up after the first
     * click, which then falls on the root window: click until it takes */
    bool back = false;
    for (int attempt = 0; attempt < 10 && !back; ++attempt) {
        sleep_ms(300);
        xdotool("mousemove 40 9 mousedown 1");
        sleep_ms(200);
        xdotool("mouseup 1");
        back = wait_for(4, "^(VYR|stdr )", 3);
    }
    EXPECT_TRUE(back) << "the Unhide button brings them back";

    xdotool("mousemove 30 100");
    sleep_ms(300);
    press("alt+q");
    ASSERT_TRUE(wait_for(1, "^Exit")) << "Quit asks first";
    const std::string status_file = dir.path() + "/.vyr_exitstatus";
    std::filesystem::remove(status_file);
    int status = -1;
    for (int attempt = 0; attempt < 10 && status < 0; ++attempt) {
        press("alt+o"); /* again if the dialog took the first press too early */
        status = vyr.wait_end(3);
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::exists(status_file));
}

TEST(VyrSession, AStartUpCircuitOpensTheFourWindows) {
    ASSERT_FALSE(display().empty());
    TempDir dir;
    dir.write("c.RUX", ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/loops.RUX"));
    Session vyr(dir.path(), {"-i", "c.RUX"});
    EXPECT_TRUE(wait_for(4, "^(VYR|stdr )")) << "the four editor windows with the circuit loaded";
    sleep_ms(500);
    EXPECT_TRUE(vyr.running()) << "the editor stays up after loading";
    EXPECT_EQ(visible_windows("^(VYR|stdr )"), 4);
}

/* At start the modules window shows the icons of the first folder and is
 * titled with that folder's name and version. */
TEST(VyrSession, TheModulesWindowStartsWithTheFirstFolder) {
    ASSERT_FALSE(display().empty());
    TempDir dir;
    Session vyr(dir.path());
    ASSERT_TRUE(wait_for(4, "^(VYR|stdr )"));
    EXPECT_EQ(visible_windows("^VYR:Modules"), 0);
    const std::string id = xdotool("search --onlyvisible --name '^stdr '");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(xdotool("getwindowname " + id.substr(0, id.find('\n'))), "stdr 0.0 [compiled]\n");
    /* its icons are drawn: more than the window's background colour */
    int colours = 0;
    for (int attempt = 0; attempt < 20 && colours <= 2; ++attempt, sleep_ms(200))
        colours = std::atoi(ruxtest::run_command("import -display " + display() + " -window " +
                                                 id.substr(0, id.find('\n')) + " png:- | convert - -format %k info:")
                                .c_str());
    EXPECT_GT(colours, 2);
}

TEST(VyrSession, AnIdleEditorCostsNoProcessorTime) {
    ASSERT_FALSE(display().empty());
    TempDir dir;
    Session vyr(dir.path());
    ASSERT_TRUE(wait_for(4, "^(VYR|stdr )"));
    sleep_ms(1000); /* start-up's drawing is over */
    const double before = vyr.cpu_seconds();
    sleep_ms(2000);
    EXPECT_LT(vyr.cpu_seconds() - before, 0.1);
}

/* Where a window is and how big, from the X server; all -1 until a
 * window of that name is shown. */
struct Placed {
    int x = -1, y = -1, w = -1, h = -1;
};
Placed placed(const std::string &name) {
    Placed p;
    const std::string out =
        xdotool("search --onlyvisible --name '" + name + "' getwindowgeometry %@");
    const size_t at = out.find("Position: "), size = out.find("Geometry: ");
    if (at == std::string::npos || size == std::string::npos) return p;
    std::sscanf(out.c_str() + at, "Position: %d,%d", &p.x, &p.y);
    std::sscanf(out.c_str() + size, "Geometry: %dx%d", &p.w, &p.h);
    return p;
}

/* Without a window manager: the plots of a circuit in a row right of the
 * menu, tops aligned, the one too wide for the row's rest at the margin. */
TEST(VyrSession, PlotWindowsArePlacedInARowRightOfTheMenu) {
    ASSERT_FALSE(display().empty());
    TempDir dir;
    dir.write("c.RUX", ruxtest::read_file(std::string(RUX_TEST_DATA) + "/circuits/three_plots.RUX"));
    Session vyr(dir.path(), {"-BorderWidth", "0", "-TitleBarWidth", "0", "-i", "c.RUX"});
    ASSERT_TRUE(wait_for(3, "^RUX:")) << "the three plot windows";
    Placed menu, first, second, third;
    for (int attempt = 0; attempt < 50; ++attempt) { /* until the server shows all four */
        menu = placed("^VYR$"), first = placed("^RUX:first plot$");
        second = placed("^RUX:plot_xy-1$"), third = placed("^RUX:third$");
        if (menu.w > 0 && first.w > 0 && second.w > 0 && third.w > 0) break;
        sleep_ms(100);
    }
    ASSERT_GT(third.w, 0);
    EXPECT_EQ(first.x, menu.x + menu.w);
    EXPECT_EQ(first.y, menu.y); /* X counts y from the top */
    EXPECT_EQ(second.x, first.x + first.w);
    EXPECT_EQ(second.y, first.y);
    EXPECT_EQ(second.w, 400);
    EXPECT_EQ(third.x, first.x);
    EXPECT_EQ(third.y, second.y + third.h);
}

} // namespace
