/* The shape of wires: the default, the stubs, the snapping after moves,
 * hit tests and drags of segments, and the dirtied rectangle. */
#include <cstring>

#include "circuit_fixture.h"

namespace {

using vyrtest::CircuitTest;

// A shape is three floats: the x midway between the two verticals, the height of the middle
// horizontal, and half the signed distance between the verticals. The first vertical is at
// shape[0] - shape[2], the second at shape[0] + shape[2], and 0 in the last place makes a straight
// wire with a single vertical.
class WireShape : public CircuitTest {
protected:
    /* The shown circuit holds the icons the snapping counts. */
    void show_circuit() {
        make_circuit();
        // straightenWireShape takes no container as an argument, so the icons have to be reachable
        // through the row's window entry.
        gasIconWdw[VYR_CIRCUIT_ROW].icon = circuit_icon_;
    }
};

// From 300 back to 100 the centre is 200 and the half width -115, which puts the first vertical at
// 315 and the second at 85, 15 outside either end. A forward wire gets one vertical half way.
TEST_F(WireShape, DefaultShapeRunsBackAroundWhenTheSourceIsRight) {
    struct Case {
        float sx, dx, mx, e;
    } cases[] = {
        {300, 100, 200, -115},
        {100, 100, 100, -15},
        {100, 300, 200, 0},
    };
    for (const Case &c : cases) {
        float shape[3];
        defaultWireShape(c.sx, 50, c.dx, 150, shape);
        EXPECT_FLOAT_EQ(shape[0], c.mx) << c.sx << "->" << c.dx;
        EXPECT_FLOAT_EQ(shape[1], 100);
        EXPECT_FLOAT_EQ(shape[2], c.e) << c.sx << "->" << c.dx;
        /* the verticals keep their stubs of 15 */
        EXPECT_EQ(ensure_wirestump(c.sx, c.dx, shape), 0);
    }
}

// The result 1 reports that the shape was changed. With ends at 100 and 300 the verticals may
// stand from 115 to 285.
TEST_F(WireShape, StubsPushTheVerticalsAwayFromTheEnds) {
    float shape[3] = {105, 0, 0};
    EXPECT_EQ(ensure_wirestump(100, 300, shape), 1);
    EXPECT_FLOAT_EQ(shape[0], 115);
    float back[3] = {290, 0, 0};
    EXPECT_EQ(ensure_wirestump(100, 300, back), 1);
    EXPECT_FLOAT_EQ(back[0], 285);
    // Verticals at 50 and 350 both break the limits; the half width shrinks to 85, giving 115 and
    // 285 around the unchanged centre.
    float narrow[3] = {200, 0, 150};
    EXPECT_EQ(ensure_wirestump(100, 300, narrow), 1);
    EXPECT_FLOAT_EQ(narrow[2], 85);
}

TEST_F(WireShape, ThinDetourCollapsesUnlessMoreIconsAreCrossed) {
    show_circuit();
    // Verticals at 195 and 205, just 10 apart, merge into one at 200, and the middle moves from
    // 150 to half way between 100 and 300.
    float shape[3] = {200, 150, 5};
    EXPECT_EQ(straightenWireShape(0, 100, 400, 300, shape, 0), 1);
    EXPECT_FLOAT_EQ(shape[2], 0);
    EXPECT_FLOAT_EQ(shape[1], 200) << "a straight wire's middle half way";

    /* an icon the single vertical would cut, which the detour passes */
    add_icon(198, 120, {}, {});
    float kept[3] = {200, 200, 5};
    // The same half width of 5 collapsed above; here the icon count holds it back. The middle
    // already lies half way, so 0 means that nothing moved.
    EXPECT_EQ(straightenWireShape(0, 100, 400, 300, kept, 0), 0);
    EXPECT_FLOAT_EQ(kept[2], 5);
}

TEST_F(WireShape, ForwardMiddleNearTheSourceSnapsToItsHeight) {
    show_circuit();
    // The middle is 10 away from the source's height of 100 and snaps to it, while the wide detour
    // of 50 stays.
    float shape[3] = {200, 110, 50};
    straightenWireShape(0, 100, 400, 300, shape, 0);
    EXPECT_FLOAT_EQ(shape[1], 100);
    EXPECT_FLOAT_EQ(shape[2], 50);
    /* a small detour between close ends straightens */
    float close[3] = {200, 105, 20};
    // The ends differ by 10 in height, and the half width of 20 goes to 0 with the middle at 105,
    // half way between them.
    straightenWireShape(0, 100, 400, 110, close, 0);
    EXPECT_FLOAT_EQ(close[2], 0);
    EXPECT_FLOAT_EQ(close[1], 105);
}

TEST_F(WireShape, MiddleFarBeyondTheEndsKeepsItsPlace) {
    show_circuit();
    // At 400 the middle is 100 past the destination's height, which counts as a detour made on
    // purpose and is left alone; at 310 it is 10 past and snaps back to 300.
    float shape[3] = {200, 400, 20};
    EXPECT_EQ(straightenWireShape(0, 100, 400, 300, shape, 0), 0);
    EXPECT_FLOAT_EQ(shape[1], 400);
    /* just beyond: back to the end's height */
    float near[3] = {200, 310, 20};
    straightenWireShape(0, 100, 400, 300, near, 0);
    EXPECT_FLOAT_EQ(near[1], 300);
}

TEST_F(WireShape, HitsTheNearestSegment) {
    /* S (0, 100), D (400, 300), verticals at 150 and 250, middle at 200 */
    const float base[3] = {200, 200, 50};
    float shape[3];
    struct Case {
        int px, py, hit;
    } cases[] = {
        {50, 102, 1},  {50, 106, 0},  {350, 298, 1}, {152, 150, 1},
        {248, 260, 1}, {200, 203, 1}, {200, 210, 0}, {100, 250, 0},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case, so that no case depends on what an earlier call did to the
        // shape.
        std::memcpy(shape, base, sizeof shape);
        // The 0 asks for a hit test without a drag, and 5 is the reach: (50, 102) is 2 from the
        // first horizontal and hits, (50, 106) is 6 away and misses.
        EXPECT_EQ(adjustWireShape(0, 100, 400, 300, shape, c.px, c.py, 0, 5), c.hit)
            << c.px << "," << c.py;
    }
}

TEST_F(WireShape, DraggingAStraightWireMakesADetour) {
    float first[3] = {200, 200, 0};
    // The 1 applies the drag. The point's y of 150 lies on the stretch from 100 to the middle at
    // 200, so the first vertical moves to 190 and the other stays at 200: centre 195, half width
    // 5.
    ASSERT_EQ(adjustWireShape(0, 100, 400, 300, first, 190, 150, 1, 50), 1);
    EXPECT_FLOAT_EQ(first[0] - first[2], 190) << "the first vertical follows";
    EXPECT_FLOAT_EQ(first[0] + first[2], 200);
    float second[3] = {200, 200, 0};
    ASSERT_EQ(adjustWireShape(0, 100, 400, 300, second, 230, 250, 1, 50), 1);
    EXPECT_FLOAT_EQ(second[0] - second[2], 200);
    EXPECT_FLOAT_EQ(second[0] + second[2], 230) << "the second vertical follows";
    float middle[3] = {200, 200, 50};
    ASSERT_EQ(adjustWireShape(0, 100, 400, 300, middle, 200, 220, 1, 50), 1);
    EXPECT_FLOAT_EQ(middle[1], 220);
}

TEST_F(WireShape, DirtyRectangleCoversTheMovedSegments) {
    const float old_shape[3] = {200, 200, 50};
    const float moved[3] = {200, 240, 50};
    // Starts inside out, so that the first moved segment sets all four sides.
    int x0 = 1000, y0 = 1000, x1 = -1000, y1 = -1000;
    ResizeBoundingRectangleForWire(0, 100, 400, 300, old_shape, moved, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 150);
    EXPECT_EQ(x1, 250);
    EXPECT_EQ(y0, 240);
    EXPECT_EQ(y1, 240);
    // The verticals go from 150 and 250 to 150 and 270. Just the second one moves, so the
    // rectangle is its new line at x 270 from the middle at 200 down to the end at 300.
    const float second[3] = {210, 200, 60};
    x0 = y0 = 1000, x1 = y1 = -1000;
    ResizeBoundingRectangleForWire(0, 100, 400, 300, old_shape, second, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 270);
    EXPECT_EQ(x1, 270);
    EXPECT_EQ(y0, 200);
    EXPECT_EQ(y1, 300);
}

TEST_F(WireShape, LegalConnectionsJoinOneOutputToOneInput) {
    make_circuit();
    unitptr a = add_icon(0, 0, {}, {}), b = add_icon(100, 0, {}, {});
    EXPECT_EQ(isLegalConnection(a, b, 1, 0), 1);
    // The order of the two ends does not matter, and a 2 against a 0 is accepted just as a 1 is.
    EXPECT_EQ(isLegalConnection(a, b, 0, 2), 1);
    EXPECT_EQ(isLegalConnection(a, b, 1, 1), 0);
    EXPECT_EQ(isLegalConnection(a, a, 1, 0), 0);
}

TEST_F(WireShape, WiresWithOneMovedEndAreStraightened) {
    show_circuit();
    unitptr a = add_icon(100, 100, {}, {"s1"});
    unitptr b = add_icon(300, 300, {"s1"}, {});
    unitptr w = wire_unit(a, b, unit_of(a)->out[0], unit_of(b)->inp[0], 0, -1, circuit_icon_);
    ASSERT_NE(w, nullptr);
    // Points into the wire's record, so the detour set here is the wire's own and the results
    // below are read from the same place.
    float *shape = VyrWireRecord(w)->shape;
    shape[2] = 5; /* a thin detour the snapping takes out */
    VyrSelectIcon(a);
    VyrSelectIcon(b);
    VyrStraightenMovedWires();
    EXPECT_FLOAT_EQ(shape[2], 5) << "both ends move: the wire moves whole";
    // Now one end counts as moved and the other as fixed, so the wire has to be fitted anew.
    VyrDeselectIcon(b);
    VyrStraightenMovedWires();
    EXPECT_FLOAT_EQ(shape[2], 0);
}

TEST_F(WireShape, BackWireDetourWidensToLeaveBothStubs) {
    /* a wire back to the left whose middle hugs the ends: the verticals
     * go out to 15 beyond each end */
    float shape[3] = {200, 105, -20};
    // The verticals start at 220 and 180, both between the ends; the half width grows from -20 to
    // -115 around the same centre of 200.
    straightenWireShape(300, 100, 100, 110, shape, 0);
    EXPECT_FLOAT_EQ(shape[0] - shape[2], 315);
    EXPECT_FLOAT_EQ(shape[0] + shape[2], 85);
}

} // namespace
