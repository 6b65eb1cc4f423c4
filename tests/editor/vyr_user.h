/* Test helper: a user at the running vyr program on the test's Xvfb, with the pointer and keys driven through xdotool and the windows found by their titles. */
#ifndef VYR_TEST_USER_H
#define VYR_TEST_USER_H

#include "xvfb_server.h" /* GoogleTest before Xlib */

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "file_fixtures.h"
#include "vyr_child.h"

namespace vyrtest {

/* The title pattern of the four editor windows: the menu, the circuit and
 * wire windows, and the modules window titled with its folder. */
constexpr const char kEditorWindows[] = "^(VYR|stdr )";

inline std::string user_display() { return ruxtest::XvfbServer::of_process(24).display(); }

/* Runs an xdotool command on the test's display; what it printed. */
inline std::string xdotool(const std::string &args) {
    const std::string command = "DISPLAY=" + user_display() + " xdotool " + args + " 2>/dev/null";
    FILE *p = popen(command.c_str(), "r");
    if (!p) return "";
    std::string out;
    char line[256];
    while (std::fgets(line, sizeof line, p)) out += line;
    pclose(p);
    return out;
}

/* A mapped window found by a title pattern. */
struct Shown {
    unsigned long id = 0;
    int x = -1, y = -1, w = -1, h = -1;
    std::string title;
};

inline std::vector<Shown> shown_windows(const std::string &pattern) {
    std::vector<Shown> all;
    const std::string ids = xdotool("search --onlyvisible --name '" + pattern + "'");
    size_t at = 0;
    while (at < ids.size()) {
        const size_t end = ids.find('\n', at);
        const std::string id = ids.substr(at, end - at);
        at = end == std::string::npos ? ids.size() : end + 1;
        if (id.empty()) continue;
        Shown s;
        s.id = std::stoul(id);
        const std::string g = xdotool("getwindowgeometry " + id);
        const size_t p = g.find("Position: "), q = g.find("Geometry: ");
        if (p != std::string::npos) std::sscanf(g.c_str() + p, "Position: %d,%d", &s.x, &s.y);
        if (q != std::string::npos) std::sscanf(g.c_str() + q, "Geometry: %dx%d", &s.w, &s.h);
        s.title = xdotool("getwindowname " + id);
        if (!s.title.empty() && s.title.back() == '\n') s.title.pop_back();
        all.push_back(s);
    }
    return all;
}

inline bool wait_windows(int count, const std::string &pattern, int seconds = 30) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (static_cast<int>(shown_windows(pattern).size()) == count) return true;
        sleep_ms(100);
    }
    return false;
}

/* The first window of that title pattern, waited for. */
inline Shown window_of(const std::string &pattern, int seconds = 30) {
    for (int i = 0; i < seconds * 10; ++i) {
        const std::vector<Shown> all = shown_windows(pattern);
        if (!all.empty()) return all.front();
        sleep_ms(100);
    }
    return {};
}

/* A circuit window point (x, y) in the circuit's own units: x from the
 * left, y from the bottom. */
inline std::string at_world(const Shown &w, int x, int y) {
    return "mousemove --window " + std::to_string(w.id) + " " + std::to_string(x) + " " +
           std::to_string(w.h - 1 - y);
}

/* Keys held long enough for the editor to see them held, pointer at (x, y) of the window. */
inline void press_keys(const Shown &w, int x, int y, const std::string &keys) {
    xdotool("mousemove --window " + std::to_string(w.id) + " " + std::to_string(x) + " " +
            std::to_string(y) + " sleep 0.2 keydown " + keys + " sleep 0.4 keyup " + keys + " sleep 0.3");
}

/* A click at (x, y) of the window, counted from its top-left corner. */
inline void click_at(const Shown &w, int x, int y) {
    xdotool("mousemove --window " + std::to_string(w.id) + " " + std::to_string(x) + " " +
            std::to_string(y) + " sleep 0.3 mousedown 1 sleep 0.15 mouseup 1 sleep 0.3");
}

/* Text typed key by key into the window under the pointer. */
inline void type_text(const std::string &text) { xdotool("type --delay 60 '" + text + "'"); }

/* What the editor saves of its circuit when it is told to end
 * (VYRRECOVER.RUX in its directory). */
inline std::string saved_at_termination(VyrChild &vyr, const ruxtest::TempDir &dir) {
    vyr.signal(SIGTERM);
    EXPECT_GE(vyr.wait_end(30), 0);
    return ruxtest::read_file(dir / "VYRRECOVER.RUX");
}

} // namespace vyrtest

#endif
