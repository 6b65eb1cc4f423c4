/* The wire window on the test's Xvfb: the selected wire drawn pin by pin,
 * and connections added by dragging from pin to pin with the pointer
 * (moved and pressed by xdotool, from another process). */
#include "icon_window_fixture.h" /* GoogleTest before Xlib */

#include <X11/Xlib.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "editor.h"
#include "icons/icons.h"
#include "wires/wire_editor.h"
#include "wires/wires.h"

namespace {

using ruxtest::run_command;

// The place of one column of pin boxes in world units: x is just inside the left edge, y the
// middle of the first pin, w the inner width. Pins count downwards, so pin k lies at y - k * step.
struct Column {
    float x, y, w, step;
};

class WireEditor : public vyrtest::IconWindowTest<300, 400> {
protected:
    void SetUp() override {
        SetUpRow(VYR_WIRE_ROW);
        // The list is a count followed by one pin number for each field: 250 fields of one pin, on
        // the input and the output side alike. The counts are lowered to 1 below, and columns()
        // can raise them again as far as 250.
        std::vector<int> list(1 + 250, 1);
        list[0] = 250;
        canvas_ = void_unit1(list.data(), list.data(), ROOT);
        edit_ = icon_unit(0, 0, nullptr, nullptr, nullptr, canvas_, guIconRoot);
        canvas_->ninp = canvas_->nout = 1;
        gasIconWdw[VYR_WIRE_ROW].icon = edit_;
        gasIconWdw[VYR_WIRE_ROW].background = 13;
    }
    void TearDown() override {
        RemoveUnit(edit_);
        run_command("xdotool mousemove 1200 1000");
        IconWindowTest::TearDown();
    }
    unitptr icon(int x, std::vector<const char *> ins, std::vector<const char *> outs) {
        return add_icon(x, 100, ins, outs);
    }
    // The -1 makes a wire without connections; a test that needs some adds them with
    // AddConnectionFromTo.
    unitptr wire(unitptr a, int out, unitptr b, int in) {
        unitptr w = wire_unit(a, b, VyrUnitOfIcon(a)->out[out], VyrUnitOfIcon(b)->inp[in], 0, -1, box_);
        EXPECT_NE(w, nullptr);
        return w;
    }
    /* The two columns as laid out for n_source and n_destination pins. */
    void columns(int n_source, int n_destination, Column *s, Column *d) {
        // getFieldGeom lays the fields out by the canvas's present counts, so these are raised for
        // the two queries and put back to 1, the value show() expects to find after VyrEditWire.
        canvas_->ninp = n_source, canvas_->nout = n_destination;
        float x0, y0, x1, y1, step;
        ASSERT_TRUE(getFieldGeom(edit_, canvas_->inp[0], &x0, &y0, &x1, &y1, &step));
        *s = {x0 + 1, (y0 + y1) / 2, x1 - 1 - (x0 + 1), step};
        ASSERT_TRUE(getFieldGeom(edit_, canvas_->out[0], &x0, &y0, &x1, &y1, &step));
        *d = {x0 + 1, (y0 + y1) / 2, x1 - 1 - (x0 + 1), step};
        canvas_->ninp = canvas_->nout = 1;
    }
    // World y grows upwards and pixel rows grow downwards: world y 0 is pixel row kH - 1.
    unsigned long world(float x, float y) { return at(static_cast<int>(x), kH - 1 - static_cast<int>(y)); }
    // Sampled near the top edge, midway between the two columns, where the tests expect nothing to
    // be drawn.
    unsigned long background() { return at(kW / 2, 1); }
    /* The runs of colour other than the background down a column, each
     * with the colours it holds. */
    std::vector<std::set<unsigned long>> runs_down(int x) {
        // Rows are scanned from the top, so runs[0] is the topmost pin. One background pixel is
        // enough to end a run, and boxes that touch would count as one. A box in a single flat
        // colour gives a set of size 1.
        const unsigned long bg = background();
        std::vector<std::set<unsigned long>> runs;
        bool in_run = false;
        for (int y = 0; y < kH; ++y) {
            const unsigned long c = at(x, y);
            if (c == bg) {
                in_run = false;
                continue;
            }
            if (!in_run) runs.emplace_back();
            runs.back().insert(c);
            in_run = true;
        }
        return runs;
    }
    // With 1 as its second argument VyrEditWire draws the selected wire and returns 0 without
    // waiting for the pointer; drag() passes 0 to have the pointer followed.
    void show(unitptr w) {
        guSelectedWire = w;
        EXPECT_EQ(VyrEditWire(edit_, 1), 0);
        EXPECT_EQ(canvas_->ninp, 1) << "the counts go back when the window is left";
        EXPECT_EQ(canvas_->nout, 1);
    }
    /* xdotool with the window's pixel coordinates of world points. */
    std::string to(float x, float y) {
        return "mousemove --window " + std::to_string(xw_) + " " + std::to_string(static_cast<int>(x)) + " " +
               std::to_string(kH - 1 - static_cast<int>(y));
    }
    /* Runs the drag script in the background while the window takes the
     * pointer; the script presses, drags, releases and leaves. */
    int drag(float fx, float fy, float tx, float ty) {
        // The display is handed on explicitly because the script runs in a shell of its own.
        const std::string display = std::getenv("DISPLAY");
        // The first sleep gives VyrEditWire time to start, and the stop half way makes the pointer
        // move while the button is down. The last move leaves the window, which is what ends
        // VyrEditWire; without it the call would go on waiting and the join would not be reached.
        const std::string script = "sleep 0.5; xdotool " + to(fx, fy) + " sleep 0.3 mousedown 1 sleep 0.5 " +
                                   to((fx + tx) / 2, (fy + ty) / 2) + " sleep 0.3 " + to(tx, ty) +
                                   " sleep 0.5 mouseup 1 sleep 0.8 mousemove 1200 1000";
        // The pointer has to be inside the window before VyrEditWire starts, since the call ends
        // when the pointer is outside. The spot near the top is away from the pins.
        run_command("xdotool " + to(kW / 2.0f, kH - 5.0f));
        // The thread only runs a command, so the X calls of the window stay on the test's own
        // thread.
        std::thread user([&] { run_command("DISPLAY=" + display + " sh -c '" + script + "' >/dev/null 2>&1"); });
        const int result = VyrEditWire(edit_, 0);
        user.join();
        return result;
    }
    unitptr canvas_ = nullptr, edit_ = nullptr;
};

TEST_F(WireEditor, ScalarsIntoOneVectorPinShowOnePinASideAndOneLine) {
    unitptr a = icon(0, {}, {"s3"}), b = icon(200, {"f3"}, {});
    unitptr w = wire(a, 0, b, 0);
    ASSERT_GE(AddConnectionFromTo(VyrWireRecord(w), 0, 0, w), 0);
    show(w);
    Column s, d;
    columns(1, 1, &s, &d);
    // Two units in from the edge keeps the scan away from the middle of the box, where the
    // connection markers sit.
    EXPECT_EQ(runs_down(static_cast<int>(s.x + 2)).size(), 1u) << "one source pin";
    EXPECT_EQ(runs_down(static_cast<int>(d.x + 2)).size(), 1u) << "one destination pin";
    // Halfway between the right edge of the source boxes and the left edge of the destination
    // boxes, where only a connection line can be.
    const float mid_x = (s.x + s.w + d.x) / 2;
    EXPECT_NE(world(mid_x, (s.y + d.y) / 2), background()) << "the line between them";

    /* a redraw of the wire window draws the wire again */
    rux_winset(id_);
    // Wiping the window first makes sure that what is found afterwards was drawn by the redraw and
    // is not left over from show().
    rux_color(0);
    rux_clear();
    VyrRedrawIconWdw(&gasIconWdw[VYR_WIRE_ROW]);
    EXPECT_EQ(runs_down(static_cast<int>(s.x + 2)).size(), 1u);
    EXPECT_NE(world(mid_x, (s.y + d.y) / 2), background());
}

TEST_F(WireEditor, AHighlightedWireIsShownWhileNoneIsSelected) {
    unitptr a = icon(0, {}, {"s2"}), b = icon(200, {"s2"}, {});
    unitptr w = wire(a, 0, b, 0);
    VyrShowWireInWindow(w);
    EXPECT_EQ(guSelectedWire, nullptr) << "the selection is left alone";
    Column s, d;
    columns(2, 2, &s, &d);
    EXPECT_EQ(runs_down(static_cast<int>(s.x + s.w / 2)).size(), 2u);
    VyrShowWireInWindow(nullptr);
    EXPECT_TRUE(runs_down(static_cast<int>(s.x + s.w / 2)).empty()) << "no wire: the window is cleared";
}

TEST_F(WireEditor, AnotherWiresPinShowsAHollowMarkerAndADragTakesItOver) {
    if (run_command("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    unitptr a = icon(0, {}, {"s1", "s1"}), b = icon(200, {"s2"}, {});
    // Both wires end in the same input field of b: the first feeds its pin 0, the second its pin
    // 1. Each has a source field of one pin, hence the layout of 1 and 2 pins below.
    unitptr first = wire(a, 0, b, 0), second = wire(a, 1, b, 0);
    ASSERT_GE(AddConnectionFromTo(VyrWireRecord(first), 0, 0, first), 0);
    ASSERT_GE(AddConnectionFromTo(VyrWireRecord(second), 0, 1, second), 0);
    show(second);
    Column s, d;
    columns(1, 2, &s, &d);
    const float marker_x = d.x + d.w / 2;
    EXPECT_EQ(world(marker_x, d.y), background()) << "the other wire's pin: a marker in the background colour";
    EXPECT_NE(world(marker_x, d.y - d.step), background()) << "its own pin: a dark marker";
    EXPECT_EQ(world((s.x + s.w + d.x) / 2, (s.y + d.y) / 2), background()) << "no line to the other wire's pin";

    // The record belongs to the destination field and is shared by the wires that end there:
    // owner[i] is the wire feeding pin i and src[i] the source pin it comes from. That is why the
    // first wire's connections can be counted in it too.
    VyrWireDef_ *def = VyrWireRecord(second)->def;
    // The pointer is driven by timing, so a drag may be missed; it is repeated up to three times,
    // with the wire selected anew, and stops once the pin has changed hands.
    for (int attempt = 0; attempt < 3 && def->owner[0] != second; ++attempt) {
        guSelectedWire = second;
        drag(s.x + s.w / 2, s.y, d.x + d.w / 2, d.y);
    }
    EXPECT_EQ(def->owner[0], second) << "the drag took the pin over";
    EXPECT_EQ(def->src[0], 0);
    EXPECT_EQ(getNumConnectionsOfWire(first, def), 0) << "the other wire lost it";
    EXPECT_EQ(canvas_->ninp, 1);
}

TEST_F(WireEditor, ReleasingOverTheSameSideConnectsNothing) {
    if (run_command("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    unitptr a = icon(0, {}, {"s2"}), b = icon(200, {"s2"}, {});
    unitptr w = wire(a, 0, b, 0);
    // Joining 1 to 1 leaves pin 0 free on both sides, so a wrong join from the drag would show in
    // src[0].
    ASSERT_GE(AddConnectionFromTo(VyrWireRecord(w), 1, 1, w), 0);
    Column s, d;
    columns(2, 2, &s, &d);
    guSelectedWire = w;
    EXPECT_EQ(drag(s.x + s.w / 2, s.y, s.x + s.w / 2, s.y - s.step), 1) << "left by the pointer";
    VyrWireDef_ *def = VyrWireRecord(w)->def;
    EXPECT_EQ(def->src[0], -1);
    EXPECT_EQ(def->src[1], 1);
    EXPECT_EQ(guSelectedWire, w) << "a wire with connections stays";
}

TEST_F(WireEditor, ClickingALineRemovesThatConnection) {
    if (run_command("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    unitptr a = icon(0, {}, {"s2"}), b = icon(200, {"s2"}, {});
    unitptr w = wire(a, 0, b, 0);
    ASSERT_GE(AddConnectionFromTo(VyrWireRecord(w), 0, 0, w), 0);
    ASSERT_GE(AddConnectionFromTo(VyrWireRecord(w), 1, 1, w), 0);
    // The pin itself is asked as well as the wire's record, so the test covers both the join and
    // the bookkeeping.
    pin *reader = VyrUnitOfIcon(b)->inp[0]->p[1];
    ASSERT_TRUE(rux_is_connected_p(reader));
    Column s, d;
    columns(2, 2, &s, &d);
    // The middle of the line between the second pins, one step below the first on either side. A
    // drag from this point to itself is a click.
    const float x = (s.x + s.w + d.x) / 2, y = (s.y - s.step + d.y - d.step) / 2;
    for (int attempt = 0; attempt < 3 && rux_is_connected_p(reader); ++attempt) {
        guSelectedWire = w;
        drag(x, y, x, y);
    }
    EXPECT_FALSE(rux_is_connected_p(reader)) << "the join is undone";
    VyrWireDef_ *def = VyrWireRecord(w)->def;
    EXPECT_EQ(def->src[1], -1);
    EXPECT_EQ(def->owner[1], nullptr);
    EXPECT_EQ(def->src[0], 0) << "the other connection stays";
    EXPECT_TRUE(rux_is_connected_p(VyrUnitOfIcon(b)->inp[0]->p[0]));
}

TEST_F(WireEditor, TwentySixPinsAreDrawnFlatAndTwentyFiveAsTiles) {
    // The wire has no connections, so no marker breaks up a box and the runs down the middle equal
    // the pins. A tile has rim colours beside its face, giving a set larger than 1; a flat box has
    // one colour.
    for (int n : {25, 26}) {
        const std::string format = "s" + std::to_string(n);
        unitptr a = icon(0, {}, {format.c_str()}), b = icon(200, {format.c_str()}, {});
        unitptr w = wire(a, 0, b, 0);
        show(w);
        Column s, d;
        columns(n, n, &s, &d);
        const auto runs = runs_down(static_cast<int>(s.x + s.w / 2));
        ASSERT_EQ(static_cast<int>(runs.size()), n) << n << " pins";
        EXPECT_EQ(runs[0].size() > 1, n == 25) << n << " pins: rims only on tiles";
        // The wire goes before the icons it refers to, and the next count starts with an empty
        // circuit.
        remove_unit(w);
        RemoveUnit(a);
        RemoveUnit(b);
    }
}

TEST_F(WireEditor, TwoHundredFiftyPinsAreNotShown) {
    unitptr a = icon(0, {}, {"s250"}), b = icon(200, {"s250"}, {});
    show(wire(a, 0, b, 0));
    Column s, d;
    // The layout for one pin serves only to find an x inside the source column.
    columns(1, 1, &s, &d);
    const auto runs = runs_down(static_cast<int>(s.x + s.w / 2));
    EXPECT_TRUE(runs.empty()) << "no pin boxes";
    int lit = 0;
    // Of the 60 by 100 pixels around the centre, more than 50 must differ from the background.
    for (int y = kH / 2 - 60; y < kH / 2 + 40; ++y)
        for (int x = kW / 2 - 30; x < kW / 2 + 30; ++x) lit += at(x, y) != background();
    EXPECT_GT(lit, 50) << "the text in the middle";
}

} // namespace
