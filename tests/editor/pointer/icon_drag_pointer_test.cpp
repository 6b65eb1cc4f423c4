/* Dragging an icon with the selected group, and a rubber line from a
 * field, in the circuit window on the test's Xvfb, the pointer pressed and
 * moved by xdotool from another process: the drop point, the touched area,
 * and nothing of the loop left behind but the last frames. */
#include "icon_window_fixture.h" /* GoogleTest before Xlib */

#include <string>
#include <thread>

#include "pointer/icon_moves.h"
#include "wires/wire_editor.h"

namespace {

using ruxtest::run_command;

class IconDragPointer : public vyrtest::IconWindowTest<400, 300> {
protected:
    void SetUp() override {
        SetUpRow(VYR_CIRCUIT_ROW);
        gpsCurrentIconWdw = &gasIconWdw[VYR_CIRCUIT_ROW];
    }
    void TearDown() override {
        run_command("xdotool mouseup 1 mousemove 1200 1000 >/dev/null 2>&1");
        IconWindowTest::TearDown();
    }
};

TEST_F(IconDragPointer, DragEndsAtTheReleaseAndErasesItsMovingFrames) {
    if (run_command("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    unitptr icon = add_icon(100, 100, {}, {});
    unitptr other = add_icon(250, 150, {}, {});
    VyrSelectIcon(icon);
    VyrSelectIcon(other);
    VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
    const std::vector<unsigned long> before = pixels();

    for (int attempt = 0; attempt < 5 && !button_down(); ++attempt)
        run_command("xdotool " + at_world(130, 130) + " mousedown 1");
    ASSERT_TRUE(button_down());
    const std::string display = std::getenv("DISPLAY");
    const std::string script = "sleep 0.5; xdotool " + at_world(160, 140) + " sleep 0.3 " +
                               at_world(180, 160) + " sleep 0.5 mouseup 1";
    std::thread user([&] { run_command("DISPLAY=" + display + " sh -c '" + script + "' >/dev/null 2>&1"); });
    float x = 100, y = 100, old_x = -1, old_y = -1;
    float modules_box[4] = {-1, -1, -1, -1}, circuit_box[4] = {-1, -1, -1, -1};
    rux_winset(id_);
    VyrDragIcon(130, 130, &x, &y, &old_x, &old_y, -30, -30, 80, 80, modules_box, circuit_box,
                &gasIconWdw[VYR_CIRCUIT_ROW], icon);
    user.join();

    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 130);
    EXPECT_EQ(old_x, 100);
    EXPECT_EQ(old_y, 100);
    EXPECT_EQ(circuit_box[0], 100);
    EXPECT_EQ(circuit_box[1], 150);
    EXPECT_EQ(circuit_box[2], 100);
    EXPECT_EQ(circuit_box[3], 130);
    EXPECT_EQ(modules_box[0], -1) << "the modules window was never entered";
    /* the frames at the start place and at the drop, with the group's,
     * stay until the redraw after the drop; every other one is gone */
    EXPECT_NE(pixels(), before);
    rux_inverse(1);
    VyrDrawFrame(100, 100, 180, 180, 1, 13);
    VyrDrawFrame(150, 130, 230, 210, 1, 13);
    VyrDrawFrame(300, 180, 380, 260, 1, 13);
    rux_inverse(0);
    EXPECT_EQ(difference(pixels(), before), "equal");
}

TEST_F(IconDragPointer, RubberLineFromAFieldEndsAtTheReleaseAndLeavesNothing) {
    if (run_command("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    unitptr icon = add_icon(100, 100, {}, {"s1"});
    VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
    const std::vector<unsigned long> before = pixels();
    float fx = 0, fy = 0;
    ASSERT_TRUE(getFieldPos(icon, VyrUnitOfIcon(icon)->out[0], &fx, &fy));
    for (int attempt = 0; attempt < 5 && !button_down(); ++attempt)
        run_command("xdotool " + at_world(static_cast<int>(fx), static_cast<int>(fy)) + " mousedown 1");
    ASSERT_TRUE(button_down());
    const std::string display = std::getenv("DISPLAY");
    const std::string script = "sleep 0.5; xdotool " + at_world(250, 200) + " sleep 0.3 " + at_world(300, 60) +
                               " sleep 0.5 mouseup 1";
    std::thread user([&] { run_command("DISPLAY=" + display + " sh -c '" + script + "' >/dev/null 2>&1"); });
    int x = -1, y = -1;
    rux_winset(id_);
    stretchWireFrom(icon, VyrUnitOfIcon(icon)->out[0], 0, &x, &y);
    user.join();
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 60);
    EXPECT_EQ(difference(pixels(), before), "equal");
}

} // namespace
