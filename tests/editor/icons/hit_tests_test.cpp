/* Hit tests and field marks of icons, snapping, the layout of folder
 * icons and the operator marks. */
#include <cmath>
#include <tuple>

#include "circuit_fixture.h"

namespace {

using vyrtest::CircuitTest;

// Pins down the geometry of an icon, a square of 80 by 80 with y growing upwards, and what follows
// from it: areas, field slots, field marks, grid positions and operand marks. Most hit tests take
// points relative to the icon's lower left corner, while selectsAnyField and the geometry
// functions work in the coordinates the icons are placed in. Areas leave out their border but
// field marks include it, so the cases sit directly on and beside the edges.
class HitTests : public CircuitTest {};

// Row 0 is the whole icon: 0 and 80 miss, 1 and 79 hit. Row 1 is an inner area whose x runs from
// 11 to 69, and rows 10 and 11 are the bars at the left and right side.
TEST_F(HitTests, AreasExcludeTheirBorder) {
    struct Case {
        int x, y, row, inside;
    } cases[] = {
        {0, 40, 0, 0},  {80, 40, 0, 0}, {40, 0, 0, 0},  {40, 80, 0, 0}, {1, 1, 0, 1},
        {79, 79, 0, 1}, {10, 40, 1, 0}, {11, 16, 1, 1}, {69, 64, 1, 1}, {70, 40, 1, 0},
        {12, 70, 3, 1}, {25, 70, 3, 0}, {0, 40, 10, 0}, {9, 79, 10, 1}, {71, 1, 11, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isInArea(c.x, c.y, c.row), c.inside) << c.x << "," << c.y << " row " << c.row;
    EXPECT_EQ(VyrSelectsIcon(0, 40), 0);
    EXPECT_EQ(VyrSelectsIcon(1, 40), 1);
    EXPECT_EQ(isInArea(5, 5, 15), 0) << "no such row";
}

// The point (60, 70) belongs to area 5 and not to 6, so the last call fails on its place even with
// the button pressed.
TEST_F(HitTests, ButtonNeedsItsAreaAndThePressedButton) {
    const int pressed[3] = {1, 0, 0}, released[3] = {0, 0, 0};
    EXPECT_EQ(selectsMethod(5, 60, 70, pressed), 1);
    EXPECT_EQ(selectsMethod(5, 60, 70, released), 0);
    EXPECT_EQ(selectsMethod(6, 60, 70, pressed), 0);
}

// Three fields share the height of 80, about 26.7 each. As y grows upwards, 79 falls in the slot
// of field 0, 40 in that of field 1 and 1 in that of field 2.
TEST_F(HitTests, FieldSlotsCountFromTheTop) {
    make_circuit();
    unitptr icon = add_icon(100, 200, {"s1", "s1", "s1"}, {});
    int index = -9;
    ASSERT_EQ(selectsInputField(5, 79, &index, icon), 1);
    EXPECT_EQ(index, 0);
    ASSERT_EQ(selectsInputField(5, 1, &index, icon), 1);
    EXPECT_EQ(index, 2);
    ASSERT_EQ(selectsInputField(5, 40, &index, icon), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(selectsInputField(12, 40, &index, icon), 0) << "beside the input bar";

    field *f = nullptr;
    // On a hit this returns the unit the icon represents, whereas VyrSelectsField returns the icon
    // itself.
    EXPECT_EQ(selectsField(5, 1, &f, icon), unit_of(icon));
    EXPECT_EQ(f, unit_of(icon)->inp[2]);
}

TEST_F(HitTests, SideWithoutFieldsHasNoHitAndNoGeometry) {
    make_circuit();
    unitptr icon = add_icon(100, 200, {"s1"}, {});
    unitptr other = add_icon(300, 200, {}, {"s1"});
    int index = 7;
    // The bar is hit even though it holds no field; the index of -1 tells the two apart, so a
    // caller has to check it before indexing out[].
    EXPECT_EQ(selectsOutputField(75, 40, &index, icon), 1);
    EXPECT_EQ(index, -1);
    field *f = reinterpret_cast<field *>(1);
    EXPECT_EQ(selectsField(75, 40, &f, icon), nullptr);
    float x0, y0, x1, y1, step;
    // The field belongs to another icon's unit, so it has no place on this one and both geometry
    // calls return 0.
    EXPECT_EQ(getFieldGeom(icon, unit_of(other)->out[0], &x0, &y0, &x1, &y1, &step), 0);
    float x, y;
    EXPECT_EQ(getFieldPos(icon, unit_of(other)->out[0], &x, &y), 0);
}

// A single field has the full 80 as its slot, with its centre at 40. The mark reaches from 1.5 to
// 9.5 in x and from 37.5 to 42.5 in y; the icon's position (100, 200) is added to give the
// expected values.
TEST_F(HitTests, FieldMarkIncludesItsBorder) {
    make_circuit();
    unitptr icon = add_icon(100, 200, {"s1"}, {"s2"});
    field *in = unit_of(icon)->inp[0];
    float x0, y0, x1, y1, step;
    ASSERT_EQ(getFieldGeom(icon, in, &x0, &y0, &x1, &y1, &step), 1);
    EXPECT_FLOAT_EQ(x0, 101.5f);
    EXPECT_FLOAT_EQ(x1, 109.5f);
    EXPECT_FLOAT_EQ(y0, 237.5f);
    EXPECT_FLOAT_EQ(y1, 242.5f);
    EXPECT_FLOAT_EQ(step, 80.0f);
    float cx, cy;
    ASSERT_EQ(getFieldPos(icon, in, &cx, &cy), 1);
    EXPECT_FLOAT_EQ(cx, 105.5f);
    EXPECT_FLOAT_EQ(cy, 240.0f);

    field *f = nullptr;
    EXPECT_EQ(VyrSelectsField(1.5f, 37.5f, &f, icon), icon) << "the corner of the mark";
    EXPECT_EQ(f, in);
    EXPECT_EQ(VyrSelectsField(9.5f, 42.5f, &f, icon), icon) << "the opposite corner";
    // A miss by 0.1 also sets the field to null, so no field from an earlier hit remains in f.
    EXPECT_EQ(VyrSelectsField(1.4f, 40.0f, &f, icon), nullptr);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(VyrSelectsField(5.0f, 43.0f, &f, icon), nullptr);

    /* the output mark sits in the output bar */
    ASSERT_EQ(getFieldGeom(icon, unit_of(icon)->out[0], &x0, &y0, &x1, &y1, &step), 1);
    EXPECT_FLOAT_EQ(x0, 171.5f);
}

TEST_F(HitTests, AnyFieldFindsTheIconUnderThePoint) {
    make_circuit();
    add_icon(100, 200, {"s1"}, {});
    unitptr b = add_icon(300, 200, {"s1"}, {"s1"});
    field *f = nullptr;
    // Relative to b at (300, 200) the point is (75, 40), in its output bar. The second point, at x
    // 250, lies between the icons, which cover 100 to 180 and 300 to 380.
    EXPECT_EQ(selectsAnyField(375, 240, &f, circuit_icon_), b);
    EXPECT_EQ(f, unit_of(b)->out[0]);
    EXPECT_EQ(selectsAnyField(250, 240, &f, circuit_icon_), nullptr);
}

// The shown container is stretched from 80 by 80 to 800 by 400, by 10 in x and 5 in y. Input 1 has
// the lower slot, centred at 20, so its mark covers 87.5 to 112.5 in y and 100 hits it. Input 0 is
// centred at 60, which gives 300.
TEST_F(HitTests, BoxFieldsOfTheShownContainerMapToTheWindow) {
    unitptr box = make_circuit({"s1", "s1"}, {"s1"});
    gasIconWdw[VYR_CIRCUIT_ROW].icon = box;
    gasIconWdw[VYR_CIRCUIT_ROW].width = 800;
    gasIconWdw[VYR_CIRCUIT_ROW].height = 400;
    float x0, y0, x1, y1, step;
    ASSERT_EQ(getFieldGeom(box, circuit_->inp[1], &x0, &y0, &x1, &y1, &step), 1);
    /* slot 40 of 80 scaled by 5 in y; the input mark narrowed to a third */
    EXPECT_FLOAT_EQ(step, 200.0f);
    EXPECT_FLOAT_EQ(x0, 1.5f * 10 / 3);
    EXPECT_FLOAT_EQ(x1, 9.5f * 10 / 3);
    EXPECT_FLOAT_EQ(y0, 17.5f * 5);
    field *f = nullptr;
    EXPECT_EQ(VyrSelectsBoxField(10, 100, &f, box), box);
    EXPECT_EQ(f, circuit_->inp[1]);
    EXPECT_EQ(VyrSelectsBoxField(10, 200, &f, box), nullptr) << "field 1's slot, off its mark";
    EXPECT_EQ(VyrSelectsBoxField(10, 300, &f, box), box);
    EXPECT_EQ(f, circuit_->inp[0]);
}

// On a grid of 5, 12.4 is 2.48 steps and goes down to 10, while 12.6 is 2.52 steps and goes up to
// 15.
TEST_F(HitTests, SnappingRoundsToTheGrid) {
    make_circuit();
    unitptr icon = add_icon(12.4f, 12.6f, {}, {});
    giPrefSnap = 5;
    snapIcon(icon);
    EXPECT_FLOAT_EQ(VyrIconX(icon), 10.0f);
    EXPECT_FLOAT_EQ(VyrIconY(icon), 15.0f);
    VyrSetIconXY(icon, 12.4f, 12.6f);
    giPrefSnap = 0;
    snapIcon(icon);
    EXPECT_FLOAT_EQ(VyrIconX(icon), 12.4f) << "no grid, no snapping";
}

class Arrangement : public CircuitTest {
protected:
    void arrange(int n, int width, int height) {
        make_circuit();
        // The icons start almost on top of each other, so the positions checked later come from
        // the arrangement.
        for (int k = 0; k < n; ++k) add_icon(static_cast<float>(k), 0, {}, {});
        gasIconWdw[VYR_MODULE_ROW].width = width;
        gasIconWdw[VYR_MODULE_ROW].height = height;
        gfRuxCurrentFontDy = 10;
        EXPECT_EQ(VyrArrangeIcons(circuit_icon_), 0);
    }
};

// Thirty icons of 80 by 70 cover 168000 square units and even the 400 by 300 window has only
// 120000, so they must overlap. The test therefore asks only that each stays within the window.
TEST_F(Arrangement, ManyIconsInASmallBoxStayInside) {
    /* widths where the row break leaves fewer columns than fit */
    for (int width : {301, 300, 400}) {
        arrange(30, width, 300);
        const float h = 80 - 10;
        for (unitptr u : queue_of(circuit_icon_)) {
            EXPECT_GE(VyrIconX(u), 0) << width;
            EXPECT_LE(VyrIconX(u) + 80, static_cast<float>(width)) << width;
            EXPECT_GE(VyrIconY(u), 0) << width;
            EXPECT_LE(VyrIconY(u) + h, 300.0f) << width;
        }
        drop_circuit();
    }
}

// The margin is 15 and the step is 95 across and 85 down, an icon of 80 by 70 plus 15. A third
// column would start at 205 and end at 285, which with the margin takes up the full 300, so q[2]
// opens the second row.
TEST_F(Arrangement, FirstRowsStartAtTheMargins) {
    arrange(3, 300, 540);
    auto q = queue_of(circuit_icon_);
    EXPECT_FLOAT_EQ(VyrIconX(q[0]), 15);
    EXPECT_FLOAT_EQ(VyrIconY(q[0]), 540 - 70 - 15);
    EXPECT_FLOAT_EQ(VyrIconX(q[1]), 110);
    EXPECT_FLOAT_EQ(VyrIconX(q[2]), 15) << "the next icon would reach the edge";
    EXPECT_FLOAT_EQ(VyrIconY(q[2]), 540 - 70 - 15 - 85);
}

// A floating-point division by zero would show up as an infinite or undefined coordinate. Only
// finite positions are asked for, since an icon of 80 cannot lie inside a window 50 or 10 wide.
TEST_F(Arrangement, NeverDividesByZero) {
    /* no row fits but one row holds them all; no column fits */
    for (auto [n, w, h] : {std::tuple{3, 1000, 90}, std::tuple{3, 50, 200}, std::tuple{1, 10, 10}}) {
        arrange(n, w, h);
        for (unitptr u : queue_of(circuit_icon_)) {
            EXPECT_TRUE(std::isfinite(VyrIconX(u)) && std::isfinite(VyrIconY(u)));
        }
        drop_circuit();
    }
}

class OperatorMarks : public CircuitTest {};

// The count comes from the unit under op and covers the icons queued after it. If the wire were
// counted too, the three would be wire, a and b, and c would be left unmarked; d is the fourth and
// must stay clear.
TEST_F(OperatorMarks, CountedOperandsSkipOtherUnits) {
    make_circuit();
    unitptr op = add_icon(0, 0, {}, {"s1"});
    unitptr a = add_icon(100, 0, {"s1"}, {});
    unitptr b = add_icon(200, 0, {}, {});
    unitptr c = add_icon(300, 0, {}, {});
    unitptr d = add_icon(400, 0, {}, {});
    unit_of(op)->nops = 3;
    unitptr wire = wire_unit(op, a, unit_of(op)->out[0], unit_of(a)->inp[0], 0, -1, circuit_icon_);
    ASSERT_NE(wire, nullptr);
    /* the wire stands between the operator and its operands */
    queue_unit(wire, 1);
    markOperatorsAndOperands(circuit_icon_);
    EXPECT_EQ(VyrIconRecord(op)->operator_mark, 1);
    EXPECT_EQ(VyrIconRecord(op)->operand, 0);
    for (unitptr i : {a, b, c}) EXPECT_EQ(VyrIconRecord(i)->operand, 1);
    EXPECT_EQ(VyrIconRecord(d)->operand, 0);
    EXPECT_EQ(VyrIconRecord(a)->operator_mark, 0);

    unit_of(op)->nops = -1; /* marks nothing, and old marks are cleared */
    markOperatorsAndOperands(circuit_icon_);
    for (unitptr i : {a, b, c, d}) EXPECT_EQ(VyrIconRecord(i)->operand, 0);
}

} // namespace
