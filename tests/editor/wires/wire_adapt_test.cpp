/* The user's actions on a wire in the circuit window, the events handed in
 * as the icon windows do: hovering highlights the wire under the pointer,
 * clicking selects and unselects it, grabbing a vertical moves it. */
#include "icon_window_fixture.h" /* GoogleTest before Xlib */

#include <vector>

#include "editor.h"
#include "icons/icons.h"
#include "wires/wire_editor.h"
#include "wires/wires.h"

namespace {

unitptr gShown = nullptr;
int gShownCount = 0;
void record_shown(unitptr wire) {
    gShown = wire;
    ++gShownCount;
}

class WireAdapt : public vyrtest::IconWindowTest<400, 300> {
protected:
    void SetUp() override {
        SetUpRow(VYR_CIRCUIT_ROW);
        a_ = add_icon(50, 100, {}, {"s1"});
        b_ = add_icon(250, 100, {"s1"}, {});
        wire_ = wire_unit(a_, b_, VyrUnitOfIcon(a_)->out[0], VyrUnitOfIcon(b_)->inp[0], 0, 2, box_);
        ASSERT_NE(wire_, nullptr);
        gpVyrShowWireInWindow = record_shown;
        gShown = nullptr, gShownCount = 0;
    }
    void TearDown() override {
        gpVyrShowWireInWindow = VyrShowWireInWindow;
        IconWindowTest::TearDown();
    }
    /* One pass of the wire's adapt for an event at (x, y). */
    void event(int x, int y, int left) {
        int buttons[3] = {left, 0, 0};
        VyrSetDataForNextQuery(x, y, buttons, &gasIconWdw[VYR_CIRCUIT_ROW]);
        EXPECT_EQ(adapt_wire_unit(wire_), 0);
    }
    unitptr a_ = nullptr, b_ = nullptr, wire_ = nullptr;
};

TEST_F(WireAdapt, HoverHighlightsAndHandsTheEventOn) {
    /* the wire runs at height 140 from x 125.5 to 255.5 */
    event(190, 141, 0);
    EXPECT_EQ(gShown, wire_) << "the highlighted wire is shown";
    int x = 0, y = 0, buttons[3] = {9, 9, 9};
    EXPECT_EQ(getIconWdw(&x, &y, buttons), &gasIconWdw[VYR_CIRCUIT_ROW]);
    EXPECT_EQ(x, 190);
    EXPECT_EQ(y, 141);
    EXPECT_EQ(guSelectedWire, nullptr);

    event(190, 200, 0); /* off the wire: the highlight goes */
    EXPECT_EQ(gShown, nullptr);
    const int shown = gShownCount;
    event(190, 220, 0); /* nothing changed: nothing redrawn */
    EXPECT_EQ(gShownCount, shown);
}

TEST_F(WireAdapt, ClickSelectsAndClickAgainUnselects) {
    event(190, 141, 1);
    EXPECT_EQ(guSelectedWire, wire_);
    event(190, 141, 1);
    EXPECT_EQ(guSelectedWire, nullptr);
    event(190, 200, 1); /* a click beside the wire leaves the selection alone */
    EXPECT_EQ(guSelectedWire, nullptr);
}

TEST_F(WireAdapt, GrabbingAVerticalMovesIt) {
    float *shape = VyrWireRecord(wire_)->shape;
    shape[1] = 200, shape[2] = 30; /* verticals at 160.5 and 220.5 */
    event(163, 170, 1);
    EXPECT_FLOAT_EQ(shape[0] - shape[2], 163) << "the first vertical followed the pointer";
    EXPECT_FLOAT_EQ(shape[0] + shape[2], 220.5f);
    EXPECT_EQ(guSelectedWire, wire_);
    EXPECT_GT(lit_count(), 0) << "the circuit was drawn again";
}

TEST_F(WireAdapt, EventsOfOtherWindowsAreLeftAlone) {
    int buttons[3] = {1, 0, 0};
    VyrSetDataForNextQuery(190, 141, buttons, &gasIconWdw[VYR_CLIPBOARD_ROW]);
    gasIconWdw[VYR_CLIPBOARD_ROW].window = id_;
    EXPECT_EQ(adapt_wire_unit(wire_), 0);
    EXPECT_EQ(guSelectedWire, nullptr);
    EXPECT_EQ(gShownCount, 0);
}

} // namespace
