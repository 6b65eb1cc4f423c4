/* Dragging a side of an operator's scope in the circuit window on the
 * test's Xvfb, the pointer pressed and moved by xdotool from another
 * process: the icons then inside give the operator its operand count, in
 * its unit and in its creation dialog. */
#include "icon_window_fixture.h" /* GoogleTest before Xlib */

#include <X11/Xlib.h>

#include <string>
#include <thread>

#include "dialog_variables/dialog_fields.h"
#include "editor.h"
#include "icons/icons.h"
#include "wires/operator_scopes.h"
#include "wires/wires.h"

namespace {

using ruxtest::run_command;

class ScopeDrag : public vyrtest::IconWindowTest<400, 300> {
protected:
    void SetUp() override {
        SetUpRow(VYR_CIRCUIT_ROW);
        for (int x : {20, 110, 200, 290}) add_icon(x, 100, {}, {});
        op_ = box_->first;
        VyrUnitOfIcon(op_)->nops = 1;
        dialog_ = input_window(0, "Loop 10 10 200 80", " %5i %n %[%0:1:0:10d%l`Cancel%d%l`Ok%]", ROOT);
        ASSERT_NE(dialog_, nullptr);
        *vyr::value_cell(dialog_, 0, 0) = 1;
        vyr::set_text_of_field(dialog_, 1, "1");
        VyrIconRecord(op_)->creation_dialog = dialog_;
        rux_winset(id_);
        VyrSetScope(0, 0, op_);
    }
    void TearDown() override {
        run_command("xdotool mouseup 1 mousemove 1200 1000");
        IconWindowTest::TearDown();
    }
    std::string at_world(int x, int y) {
        return "mousemove --window " + std::to_string(xw_) + " " + std::to_string(x) + " " +
               std::to_string(kH - 1 - y);
    }
    bool button_down() {
        Window root, child;
        int rx, ry, wx, wy;
        unsigned mask = 0;
        XQueryPointer(probe(), DefaultRootWindow(probe()), &root, &child, &rx, &ry, &wx, &wy, &mask);
        return (mask & Button1Mask) != 0;
    }
    /* Presses at (x, y), drags to to_x (through the middle when asked)
     * and releases, while the scope's drag follows the pointer. */
    void drag(int x, int y, int to_x, bool via_middle) {
        for (int attempt = 0; attempt < 5 && !button_down(); ++attempt)
            run_command("xdotool " + at_world(x, y) + " mousedown 1");
        ASSERT_TRUE(button_down());
        const std::string display = std::getenv("DISPLAY");
        const std::string middle = via_middle ? at_world((x + to_x) / 2, y) + " sleep 0.3 " : "";
        const std::string script = "sleep 0.5; xdotool " + middle + at_world(to_x, y) + " sleep 1 mouseup 1";
        std::thread user([&] { run_command("DISPLAY=" + display + " sh -c '" + script + "' >/dev/null 2>&1"); });
        VyrAdjustScope(x, y, op_);
        user.join();
    }
    unitptr op_ = nullptr, dialog_ = nullptr;
};

TEST_F(ScopeDrag, DraggingTheRightSideOverOneMoreIconRaisesTheCount) {
    if (run_command("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    const VyrScope_ *s = getScopeFromIcon(op_);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->right, 110 + 80 + 2);
    drag(s->right, 140, 300, true);
    EXPECT_EQ(VyrUnitOfIcon(op_)->nops, 2) << "the unit";
    EXPECT_EQ(*vyr::value_cell(dialog_, 0, 0), 2) << "the dialog entry";
    EXPECT_STREQ(vyr::text_of_field(dialog_, 1), "2");
    s = getScopeFromIcon(op_);
    EXPECT_EQ(s->right, 200 + 80 + 2) << "the scope follows the new count";

    /* a drag that leaves no icon inside keeps the sides */
    const VyrScope_ before = *s;
    drag(s->right, 140, 60, false);
    s = getScopeFromIcon(op_);
    EXPECT_EQ(s->left, before.left);
    EXPECT_EQ(s->right, before.right);
    EXPECT_EQ(VyrUnitOfIcon(op_)->nops, 2);
}

} // namespace
