/* The help and example buttons of a folder icon in the running vyr, pressed as a user presses them: the manual page window, the example in the circuit window, Step printing the example's output. */
#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <cstdio>
#include <sstream>
#include <string>

#include "file_fixtures.h"
#include "vyr_child.h"

namespace {

using vyrtest::sleep_ms;

std::string display() { return ruxtest::XvfbServer::of_process(24).display(); }

/* Runs an xdotool command on the test's display; what it printed. */
std::string xdotool(const std::string &args) {
    const std::string command = "DISPLAY=" + display() + " xdotool " + args + " 2>/dev/null";
    FILE *p = popen(command.c_str(), "r");
    if (!p) return "";
    char line[256];
    std::string out;
    while (std::fgets(line, sizeof line, p)) out += line;
    pclose(p);
    return out;
}

/* The position of the first visible window whose name matches, or
 * (-1, -1) when none is there within the time. */
struct Point {
    int x = -1, y = -1;
};
Point window_at(const std::string &name, int seconds = 30) {
    for (int i = 0; i < seconds * 10; ++i) {
        std::istringstream out(xdotool("search --onlyvisible --name '" + name + "' getwindowgeometry"));
        std::string word;
        Point p;
        while (out >> word)
            if (word == "Position:" && out >> word && std::sscanf(word.c_str(), "%d,%d", &p.x, &p.y) == 2) return p;
        sleep_ms(100);
    }
    return {};
}

/* A press and release of the first button at a point of the screen. */
void click(int x, int y) {
    xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
    sleep_ms(300);
    xdotool("mousedown 1");
    sleep_ms(300);
    xdotool("mouseup 1");
    sleep_ms(300);
}

void press(const std::string &keys) {
    xdotool("keydown " + keys);
    sleep_ms(400);
    xdotool("keyup " + keys);
    sleep_ms(200);
}

/* Where the editor draws them: the folder button "stdr" and Step in the
 * menu window, and the marks of the second icon (for_op) of the stdr
 * folder window, "e" (its example) and "?" (its manual page). */
constexpr Point kStdrButton{38, 353}, kStepButton{38, 114};
constexpr Point kForOpExample{157, 23}, kForOpPage{174, 23};

TEST(HelpButtonsSession, AFolderIconShowsItsPageAndLoadsItsExampleWhichStepRuns) {
    if (xdotool("version").empty()) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_FALSE(display().empty());
    ruxtest::TempDir dir;
    vyrtest::VyrChild vyr(dir.path(), {}, display(), {"LSAN_OPTIONS=detect_leaks=0"});
    const Point menu = window_at("^VYR$");
    ASSERT_GE(menu.x, 0) << "the menu window";
    sleep_ms(500);

    Point folder;
    for (int attempt = 0; attempt < 5 && folder.x < 0; ++attempt) {
        click(menu.x + kStdrButton.x, menu.y + kStdrButton.y);
        folder = window_at("^stdr ", 3);
    }
    ASSERT_GE(folder.x, 0) << "the stdr folder window";

    click(folder.x + kForOpExample.x, folder.y + kForOpExample.y);
    const Point circuit = window_at("^VYR #0 for_op.RUX", 10);
    EXPECT_GE(circuit.x, 0) << "the example is in circuit buffer 0";
    EXPECT_LT(window_at("^VYR #[1-4] ", 1).x, 0) << "one press loads the example once";

    click(menu.x + kStepButton.x, menu.y + kStepButton.y);
    sleep_ms(500);

    /* the page window comes up over the folder window: last */
    Point page;
    for (int attempt = 0; attempt < 5 && page.x < 0; ++attempt) {
        click(folder.x + kForOpPage.x, folder.y + kForOpPage.y);
        page = window_at("^Manpage:", 3);
    }
    EXPECT_GE(page.x, 0) << "the help button shows the manual page window";

    int status = -1;
    xdotool("mousemove " + std::to_string(menu.x + 30) + " " + std::to_string(menu.y + 100));
    sleep_ms(300);
    press("alt+q");
    for (int attempt = 0; attempt < 10 && status < 0; ++attempt) {
        press("alt+o");
        status = vyr.wait_end(3);
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(vyr.out(), ruxtest::read_file(std::string(RUX_SOURCE_DIR) + "/man/examples/stdr/for_op.expected"))
        << vyr.err();
}

} // namespace
