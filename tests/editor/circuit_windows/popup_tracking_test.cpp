/* Popup menus followed with the pointer on the test's Xvfb, the pointer moved and its buttons pressed by xdotool from another process: the button rules, leaving the menu, submenus, and the side on which field information opens. */
#include "icon_window_fixture.h" /* GoogleTest before Xlib */

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "editor.h"
#include "icons/icons.h"
#include "circuit_windows/popups.h"

namespace {

using ruxtest::run_command;

class PopupTracking : public vyrtest::IconWindowTest<400, 300> {
protected:
    void SetUp() override {
        SetUpRow(VYR_CIRCUIT_ROW);
        rux_winset(id_);
        alarm(90); /* a popup that never ends fails the test instead of hanging it */
    }
    void TearDown() override {
        alarm(0);
        run_command("xdotool mouseup 1 mouseup 3 mousemove 1200 1000");
        IconWindowTest::TearDown();
    }
    std::string at_world(int x, int y) {
        return "mousemove --window " + std::to_string(xw_) + " " + std::to_string(x) + " " +
               std::to_string(kH - 1 - y);
    }
    void now(const std::string &actions) { run_command("xdotool " + actions + " sleep 0.2"); }
    /* Runs a shell script of xdotool steps while the popup runs here. */
    std::thread user(const std::string &script) {
        const std::string display = std::getenv("DISPLAY");
        return std::thread([display, script] {
            run_command("DISPLAY=" + display + " sh -c '" + script + "' >/dev/null 2>&1");
        });
    }
    std::string popup(const char *definition, int x, int y, int button) {
        char *chosen = VyrPopup(definition, x, y, button, kW, kH, nullptr);
        std::string s = chosen ? chosen : "(null)";
        std::free(chosen);
        return s;
    }
    /* The middle of line n of a menu whose top is at y. */
    static int line_y(int y, int n) { return y - static_cast<int>((n + 0.5f) * gfRuxCurrentFontDy); }
    /* Pixels that are not black in a world rectangle, read on the test's
     * own connection (the popup holds the library's). */
    int lit(int x0, int x1, int y0, int y1) {
        XImage *image = XGetImage(probe(), xw_, x0, kH - 1 - y1, x1 - x0, y1 - y0, AllPlanes, ZPixmap);
        if (!image) return -1;
        int n = 0;
        for (int y = 0; y < y1 - y0; ++y)
            for (int x = 0; x < x1 - x0; ++x) n += (XGetPixel(image, x, y) & 0xFFFFFFul) != 0;
        XDestroyImage(image);
        return n;
    }
    bool skip() { return run_command("command -v xdotool").empty(); }
};

TEST_F(PopupTracking, ThePressOfButtonZeroSelectsAtOnceUnderRuleMinus15) {
    if (skip()) GTEST_SKIP() << "xdotool is not installed";
    now(at_world(50, 250));
    std::thread t = user("sleep 0.5; xdotool " + at_world(60, line_y(250, 1)) + " sleep 0.4 click 1");
    EXPECT_EQ(popup("alpha,beta,gamma", 50, 250, -15), "beta");
    t.join();
}

TEST_F(PopupTracking, HeldButtonsOneAndTwoMustBeReleasedFirst) {
    if (skip()) GTEST_SKIP() << "xdotool is not installed";
    now(at_world(50, 250) + " mousedown 3");
    std::atomic<bool> done{false};
    std::atomic<bool> ended_while_held{false};
    std::thread watcher([&] {
        /* the held button does not end the popup */
        run_command("xdotool " + at_world(60, line_y(250, 2)) + " sleep 1");
        ended_while_held = done.load();
        run_command("xdotool mouseup 3 sleep 0.6");
        ended_while_held = ended_while_held || done.load();
        run_command("xdotool mousedown 3 sleep 0.3 mouseup 3");
    });
    const std::string chosen = popup("alpha,beta,gamma", 50, 250, -15);
    done = true;
    watcher.join();
    EXPECT_FALSE(ended_while_held);
    EXPECT_EQ(chosen, "gamma");
}

TEST_F(PopupTracking, LeavingTheMenuAnswersNullWhileTheButtonIsHeld) {
    if (skip()) GTEST_SKIP() << "xdotool is not installed";
    now(at_world(50, 250) + " mousedown 1");
    std::thread t = user("sleep 0.5; xdotool " + at_world(60, line_y(250, 1)) + " sleep 0.3 " +
                         at_world(300, 100) + " sleep 0.5 mouseup 1");
    EXPECT_EQ(popup("alpha,beta,gamma", 50, 250, 0), "(null)");
    t.join();
}

TEST_F(PopupTracking, ASubmenuAnswersTitleAndItem) {
    if (skip()) GTEST_SKIP() << "xdotool is not installed";
    /* "a,{t,x,y},b": the widest line has 1 character, the menu 2 */
    const int cw = static_cast<int>(gfRuxCurrentFontDx);
    const int right = 50 + static_cast<int>(std::trunc(2 * gfRuxCurrentFontDx)) - 1;
    const int sub_y = line_y(250, 1);
    now(at_world(50, 250));
    std::thread t = user("sleep 0.5; xdotool " + at_world(52, sub_y) + " sleep 0.3 " + at_world(right, sub_y) +
                         " sleep 0.6 " + at_world(right + cw / 2, line_y(sub_y, 1)) + " sleep 0.6 click 1");
    EXPECT_EQ(popup("a,{t,x,y},b", 50, 250, -15), "t:y");
    t.join();
}

TEST_F(PopupTracking, FieldInformationOpensAboveLeftOfInputsAndAboveRightOfOutputs) {
    if (skip()) GTEST_SKIP() << "xdotool is not installed";
    unitptr icon = add_icon(100, 100, {"s1"}, {"s1"});
    unitptr u = VyrUnitOfIcon(icon);
    for (int is_output : {0, 1}) {
        field *f = is_output ? u->out[0] : u->inp[0];
        const int x = 200, y = 150;
        now(at_world(x, y));
        rux_color(0);
        rux_clear();
        std::atomic<int> left{0}, right{0};
        std::thread t([&] {
            usleep(700000);
            left = lit(x - 40, x - 10, y + 2, y + 10);
            right = lit(x + 10, x + 40, y + 2, y + 10);
            run_command("xdotool " + at_world(x + 150, y - 100));
        });
        VyrDisplayFieldInfo("a longer information line", x, y, -15, f, icon);
        t.join();
        if (is_output) {
            EXPECT_EQ(left.load(), 0) << "output: nothing to the left";
            EXPECT_GT(right.load(), 120) << "output: the menu to the right";
        } else {
            EXPECT_GT(left.load(), 120) << "input: the menu to the left";
            EXPECT_EQ(right.load(), 0) << "input: nothing to the right";
        }
        EXPECT_EQ(giPopupHotspot, 3) << "the settings are restored";
        EXPECT_EQ(giPopupFeedback, 1);
        EXPECT_EQ(giVyrReparsePopup, 1);
        EXPECT_STREQ(gacPopupMenuDelim, ",");
    }
}

} // namespace
