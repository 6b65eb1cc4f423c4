/* The queue of a container icon: icons by position with their units in
 * the same order, then wires, then the notes unit. */
#include <algorithm>

#include "circuit_fixture.h"

namespace {

using vyrtest::CircuitTest;

unitptr gNotes = nullptr;
int is_test_note(unitptr u) { return u && u == gNotes; }

class QueueOrder : public CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        gpVyrIsNoteUnit = is_test_note;
        gNotes = nullptr;
    }
    /* Icons, then wires, then the notes; icons by x, then top to bottom;
     * the represented units in the icons' order. */
    void expect_in_order() {
        auto q = queue_of(circuit_icon_);
        std::vector<unitptr> icons;
        size_t k = 0;
        while (k < q.size() && isIconUnit(q[k])) icons.push_back(q[k++]);
        while (k < q.size() && isWireUnit(q[k])) ++k;
        if (gNotes) {
            ASSERT_LT(k, q.size());
            EXPECT_EQ(q[k++], gNotes);
        }
        EXPECT_EQ(k, q.size()) << "something out of place after the icons";
        for (size_t i = 1; i < icons.size(); ++i) {
            const float xa = VyrIconX(icons[i - 1]), xb = VyrIconX(icons[i]);
            EXPECT_TRUE(xa < xb || (xa == xb && VyrIconY(icons[i - 1]) >= VyrIconY(icons[i])))
                << "icon " << i;
        }
        std::vector<unitptr> units;
        for (unitptr u : icons) units.push_back(unit_of(u));
        EXPECT_EQ(queue_of(circuit_), units);
    }
};

TEST_F(QueueOrder, EveryAdditionKeepsIconsUnitsWiresAndNotesInOrder) {
    make_circuit();
    unitptr a = add_icon(300, 100, {"s1"}, {"s1"});
    expect_in_order();
    unitptr b = add_icon(100, 100, {"s1"}, {"s1"});
    expect_in_order();
    ASSERT_NE(wire_unit(b, a, unit_of(b)->out[0], unit_of(a)->inp[0], 0, -1, circuit_icon_), nullptr);
    RepositionLastIcon(circuit_icon_);
    expect_in_order();
    /* the notes unit comes once the circuit has icons and wires */
    gNotes = void_unit(0, 0, circuit_icon_);
    RepositionLastIcon(circuit_icon_);
    expect_in_order();
    /* same x: the higher icon first */
    add_icon(100, 300, {}, {});
    expect_in_order();
    add_icon(100, 50, {}, {});
    expect_in_order();
    add_icon(500, 0, {}, {});
    expect_in_order();
    unitptr c = add_icon(0, 0, {}, {"s1"});
    expect_in_order();
    ASSERT_NE(wire_unit(c, b, unit_of(c)->out[0], unit_of(b)->inp[0], 0, -1, circuit_icon_), nullptr);
    RepositionLastIcon(circuit_icon_);
    expect_in_order();
    EXPECT_EQ(queue_of(circuit_icon_).back(), gNotes) << "a new wire goes before the notes";
}

TEST_F(QueueOrder, NothingMovesAfterANote) {
    make_circuit();
    unitptr a = add_icon(300, 100, {}, {});
    gNotes = void_unit(0, 0, circuit_icon_);
    RepositionLastIcon(circuit_icon_);
    EXPECT_EQ(queue_of(circuit_icon_), (std::vector<unitptr>{a, gNotes}));
    RepositionLastIcon(nullptr); /* no container: nothing */
}

} // namespace
