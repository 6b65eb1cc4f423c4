/* Placing a dropped icon and moving the selection with it, the distance
 * of two icons in a queue and the removal of an icon with its wires; no
 * window is open. */
#include "circuit_fixture.h"

#include <vector>

#include "pointer/icon_moves.h"
#include "icons/icon_operations.h"

namespace {

struct Place {
    float x, y;
};

// Fixture for moves without a window. Icons are 80 units wide and high, so in a 400 by 300 row a
// clamped icon ends at 320, 220 at most, and the snap of 5 rounds drop points to multiples of
// five.
class IconMoves : public vyrtest::CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        make_circuit();
        VyrIconWdw_ &row = gasIconWdw[VYR_CIRCUIT_ROW];
        row.width = 400, row.height = 300, row.icon = circuit_icon_;
        gpsCurrentIconWdw = &row;
        giPrefSnap = 5;
    }
    void TearDown() override {
        // The current row is a global, so it must not stay set for the next test.
        gpsCurrentIconWdw = nullptr;
        CircuitTest::TearDown();
    }
    // Adds to the selection without clearing it, so repeated calls build a group. The matching
    // "s1" fields let any two of these icons be wired.
    unitptr selected_icon(float x, float y) {
        unitptr i = add_icon(x, y, {"s1"}, {"s1"});
        VyrSelectIcon(i);
        return i;
    }
    static Place at(unitptr icon) { return {VyrIconX(icon), VyrIconY(icon)}; }
    // Wires stand in the same queue as the icons and are left out here.
    std::vector<unitptr> icons() {
        std::vector<unitptr> q;
        for (unitptr u : queue_of(circuit_icon_))
            if (isIconUnit(u)) q.push_back(u);
        return q;
    }
    // Maps icons to their units in the same order, for comparison with the circuit's own queue,
    // which has to match the icon queue after every move.
    std::vector<unitptr> units_of(const std::vector<unitptr> &q) {
        std::vector<unitptr> units;
        for (unitptr i : q) units.push_back(unit_of(i));
        return units;
    }
};

TEST_F(IconMoves, DropMovesTheSelectionByTheDeltaAndClampsAllButTheDraggedIcon) {
    unitptr dragged = selected_icon(100, 100);
    unitptr right = selected_icon(300, 200);
    unitptr left = selected_icon(20, 20);
    unitptr idle = add_icon(200, 100, {"s1"}, {"s1"});
    unitptr wire = wire_unit(left, dragged, unit_of(left)->out[0], unit_of(dragged)->inp[0], 0, -1,
                             circuit_icon_);
    ASSERT_NE(wire, nullptr);
    // The wire's first shape point, read before the drop so that its shift can be measured
    // afterwards.
    const float mid_x = VyrWireRecord(wire)->shape[0], mid_y = VyrWireRecord(wire)->shape[1];

    /* dropped at (361, 152): snapped to (360, 150), a delta of (260, 50) */
    EXPECT_NE(VyrRepositionIcons(361, 152, &gasIconWdw[VYR_CIRCUIT_ROW], dragged), 0);
    // With the delta (260, 50), right would reach (560, 250) and is held at (320, 220), while left
    // lands at (280, 70) unclamped. The dragged icon keeps x 360 although that is beyond the limit
    // of 320.
    const struct {
        unitptr icon;
        Place want;
        const char *what;
    } cases[] = {
        {dragged, {360, 150}, "the dragged icon is not clamped"},
        {right, {320, 220}, "clamped to W - 80 and H - 80"},
        {left, {280, 70}, "moved by the delta"},
        {idle, {200, 100}, "not selected: stays"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(at(c.icon).x, c.want.x) << c.what;
        EXPECT_EQ(at(c.icon).y, c.want.y) << c.what;
    }
    // Both ends of this wire moved by the full delta, so its shape point does too.
    EXPECT_EQ(VyrWireRecord(wire)->shape[0], mid_x + 260) << "a wire between selected icons follows";
    EXPECT_EQ(VyrWireRecord(wire)->shape[1], mid_y + 50);
    /* the queue follows the places, the units alike, the wire behind the icons */
    const std::vector<unitptr> order = icons();
    // The queue is put in order of place, here rising x: 200, 280, 320, 360.
    EXPECT_EQ(order, (std::vector<unitptr>{idle, left, right, dragged}));
    EXPECT_EQ(units_of(order), queue_of(circuit_));
    EXPECT_EQ(circuit_icon_->last, wire);
}

TEST_F(IconMoves, DropOutsideTheCircuitWindowOrWithoutDeltaMovesOnlyTheIcon) {
    unitptr dragged = selected_icon(100, 100);
    unitptr other = selected_icon(200, 100);
    // 152 snaps to 150. The dragged icon moves, but in a row other than the circuit's the rest of
    // the selection stays and the result is 0.
    EXPECT_EQ(VyrRepositionIcons(152, 100, &gasIconWdw[VYR_MODULE_ROW], dragged), 0);
    EXPECT_EQ(at(dragged).x, 150);
    EXPECT_EQ(at(other).x, 200);
    // (151, 99) snaps to (150, 100), where the icon already stands, so the delta is zero.
    EXPECT_EQ(VyrRepositionIcons(151, 99, &gasIconWdw[VYR_CIRCUIT_ROW], dragged), 0)
        << "snapped back onto its place: nothing else moves";
    EXPECT_EQ(at(other).x, 200);
    EXPECT_EQ(VyrTranslateSubcircuit(0, 0, 400, 300, nullptr, circuit_icon_), 0);
}

TEST_F(IconMoves, IconsMovedOntoOnePlaceStandBehindTheOthersInReverseOrder) {
    unitptr idle = add_icon(10, 10, {"s1"}, {"s1"});
    unitptr a = selected_icon(100, 200), b = selected_icon(150, 200), c = selected_icon(200, 200);
    ASSERT_EQ(icons(), (std::vector<unitptr>{idle, a, b, c}));
    // A shift of 1000 sends all three past the right side, and each is held at 400 - 80 = 320 with
    // the same y. Place can no longer tell them apart, so the order checked below shows how ties
    // come out.
    EXPECT_EQ(VyrTranslateSubcircuit(1000, 0, 400, 300, nullptr, circuit_icon_), 1);
    for (unitptr i : {a, b, c}) EXPECT_EQ(at(i).x, 320);
    const std::vector<unitptr> order = icons();
    EXPECT_EQ(order, (std::vector<unitptr>{idle, c, b, a}));
    EXPECT_EQ(units_of(order), queue_of(circuit_));
}

TEST_F(IconMoves, DistanceCountsIconsAlongTheQueueEitherWay) {
    unitptr a = add_icon(10, 10, {"s1"}, {"s1"});
    unitptr b = add_icon(100, 10, {"s1"}, {"s1"});
    unitptr c = add_icon(200, 10, {"s1"}, {"s1"});
    unitptr wire = wire_unit(a, c, unit_of(a)->out[0], unit_of(c)->inp[0], 0, -1, circuit_icon_);
    ASSERT_EQ(circuit_icon_->last, wire);
    // Stands under guIconRoot and not in the fixture's circuit icon, so it shares no queue with a,
    // and the test removes it itself.
    unitptr stranger = icon_unit(0, 0, nullptr, nullptr, nullptr, void_unit(0, 0, ROOT), guIconRoot);
    // Steps are counted in both directions, so a to c and c to a are both 2. The wire follows a, b
    // and c in the queue, which makes it 3 steps from a. 999999 stands for no distance at all.
    const struct {
        unitptr from, to;
        int want;
    } cases[] = {
        {a, a, 0}, {a, c, 2}, {c, a, 2}, {b, a, 1},
        {a, wire, 3},           /* the unit where the walk stops */
        {nullptr, a, 999999},   /* nothing highlighted */
        {a, stranger, 999999},  /* another queue */
    };
    for (const auto &k : cases) EXPECT_EQ(Distance(k.from, k.to), k.want);
    RemoveUnit(stranger);
}

TEST_F(IconMoves, RemovalWithWiresTakesOnlyTheIconsWires) {
    unitptr a = add_icon(10, 10, {"s1"}, {"s1"});
    unitptr b = add_icon(100, 10, {"s1", "s1"}, {"s1"});
    unitptr c = add_icon(200, 10, {"s1", "s1"}, {"s1"});
    unitptr ab = wire_unit(a, b, unit_of(a)->out[0], unit_of(b)->inp[0], 0, -1, circuit_icon_);
    unitptr bc = wire_unit(b, c, unit_of(b)->out[0], unit_of(c)->inp[0], 0, -1, circuit_icon_);
    unitptr ac = wire_unit(a, c, unit_of(a)->out[0], unit_of(c)->inp[1], 0, -1, circuit_icon_);
    ASSERT_TRUE(ab && bc && ac);
    // Selects one of the wires about to go. The global has to be cleared with the removal, or it
    // would point at a freed wire.
    guSelectedWire = bc;
    EXPECT_EQ(VyrRemoveIconWithWires(c), 0);
    // bc and ac end at c and go with it; ab touches neither of c's inputs and stays. The unit
    // behind c leaves the circuit as well.
    EXPECT_EQ(queue_of(circuit_icon_), (std::vector<unitptr>{a, b, ab}));
    EXPECT_EQ(guSelectedWire, nullptr);
    EXPECT_EQ(queue_of(circuit_), (std::vector<unitptr>{unit_of(a), unit_of(b)}));
}

} // namespace
