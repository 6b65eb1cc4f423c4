/* The search for a wire's shape, on containers of icons and wires without
 * a display: which icons a path crosses, crossings between wires, the
 * shapes found against a plain full search, and the icons' indices. */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "circuit_fixture.h"
#include "wires/wire_routing.h"
#include "wire_routing_reference.h"

namespace {

// Gives the circuit's row a window size of 400 by 300 by hand, so that the routing has an area to
// work in without a display. The size is set after the base setup and before the circuit is made.
class WireRouting : public vyrtest::CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        gasIconWdw[VYR_CIRCUIT_ROW].width = 400;
        gasIconWdw[VYR_CIRCUIT_ROW].height = 300;
        make_circuit();
    }
    // Runs from a's first output field to b's first input field, so a must have an output and b an
    // input. Mode -1 joins no pins; the routing tests need just the ends and the shape.
    unitptr wire(unitptr a, unitptr b) {
        return wire_unit(a, b, unit_of(a)->out[0], unit_of(b)->inp[0], 0, -1, circuit_icon_);
    }
    /* The wire's ends truncated, as the routing's callers give them. */
    static void ends(unitptr w, int e[4]) {
        float sx, sy, dx, dy;
        // A failed ASSERT leaves this helper but not the calling test, and e then keeps its old
        // contents. That is why the callers fill it with zeros first.
        ASSERT_TRUE(vyr::wire_ends(w, &sx, &sy, &dx, &dy, nullptr));
        e[0] = static_cast<int>(sx), e[1] = static_cast<int>(sy);
        e[2] = static_cast<int>(dx), e[3] = static_cast<int>(dy);
    }
};

TEST(WireRoutingPaths, EachEndIconIsIgnoredOnlyForItsOwnHorizontal) {
    /* source box (100..189, 100..189), destination box (300..389, 100..189) */
    const int xs[] = {100, 300}, ys[] = {100, 100};
    // The path runs (sx, sy), (x1, sy), (x1, y), (x2, y), (x2, dy), (dx, dy): three horizontals
    // joined by two verticals. The last member is the expected number of icons crossed.
    struct Case {
        const char *name;
        int sx, sy, x1, y, x2, dx, dy, icons;
    };
    // The source has index 0 and the destination index 1. In the third case the last horizontal
    // runs at y 140 from x 60 to 305 and cuts the source box at 100..189, which counts because the
    // source is excused for the first horizontal alone. In the second case the first horizontal
    // cuts the same box on its way from 185 back to 60 and costs nothing.
    const Case cases[] = {
        {"straight forward", 185, 140, 240, 140, 240, 305, 140, 0},
        {"first horizontal back through its own source", 185, 140, 60, 250, 250, 305, 140, 0},
        {"last horizontal through the source", 185, 140, 250, 300, 60, 305, 140, 1},
        {"first horizontal through the destination", 185, 140, 400, 300, 250, 305, 140, 1},
        {"last horizontal back through its own destination", 185, 140, 250, 300, 420, 305, 140, 0},
        {"middle through the source", 185, 140, 60, 150, 250, 305, 300, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(num_icons_in_path(c.sx, c.sy, c.x1, c.y, c.x2, c.dx, c.dy, 0, 1, xs, ys, 2), c.icons)
            << c.name;
}

TEST(WireRoutingPaths, CrossingsWithAnotherWire) {
    /* A: a horizontal at 100 from x 0 to 300 */
    const float a[3] = {150, 100, 0};
    /* B rises at x 200 from 20 to 150 across A, then on to 180 */
    const float b[3] = {200, 150, 0};
    // B leaves (140, 20), turns at x 200 and meets A's horizontal at (200, 100), the one crossing.
    EXPECT_EQ(intersections_between_wires(a, 0, 100, 300, 100, b, 140, 20, 260, 180), 1);
    /* B entirely above A */
    EXPECT_EQ(intersections_between_wires(a, 0, 100, 300, 100, b, 140, 160, 260, 180), 0);
    // A path without any vertical stretch: 150 to the first vertical and 150 from there to the
    // end, 300 in all.
    EXPECT_DOUBLE_EQ(length_costs_of_path(0, 100, 150, 100, 150, 300, 100), 9.0);
}

TEST_F(WireRouting, PositionInfoIndexesOnlyTheIcons) {
    unitptr a = add_icon(20, 20, {}, {"s1"});
    unitptr b = add_icon(200, 20, {"s1"}, {});
    ASSERT_NE(wire(a, b), nullptr);
    void_unit(0, 0, circuit_icon_); /* stands where a note would */
    unitptr c = icon_unit(300, 150, nullptr, nullptr, nullptr, closed_unit({}, {"s1"}, circuit_), circuit_icon_);
    // Fractional coordinates show that the offset is subtracted before the truncation: 150.2 - 4.5
    // is 145.7, stored as 145.
    VyrSetIconXY(c, 300.7f, 150.2f);
    int *xs = nullptr, *ys = nullptr, si = 9, di = 9;
    // The wire and the void unit get no index, so a, b and c are 0, 1 and 2. Both indices start at
    // 9 to prove that the call writes them. The arrays belong to the caller, who releases them
    // with free.
    ASSERT_EQ(compile_position_info(&xs, &ys, &si, &di, c, a, circuit_icon_), 3);
    EXPECT_EQ(si, 2);
    EXPECT_EQ(di, 0);
    EXPECT_EQ(xs[2], 296); /* 300.7 - 4.5 truncated */
    EXPECT_EQ(ys[2], 145);
    EXPECT_EQ(xs[1], 195);
    std::free(xs);
    std::free(ys);
    // Without a container the count is 0 and the pointer is reset to null, so the address freed
    // above does not linger in xs.
    EXPECT_EQ(compile_position_info(&xs, &ys, &si, &di, c, a, nullptr), 0);
    EXPECT_EQ(xs, nullptr);
}

TEST_F(WireRouting, AForwardWireWithoutObstaclesBecomesOneVerticalAwayFromItsEnds) {
    unitptr a = add_icon(40, 100, {}, {"s1"});
    unitptr b = add_icon(280, 60, {"s1"}, {});
    unitptr w = wire(a, b);
    ASSERT_NE(w, nullptr);
    int e[4] = {0, 0, 0, 0};
    ends(w, e);
    // The verticals stand at shape[0] - shape[2] and shape[0] + shape[2], here 41 to the right of
    // the source end and 39 to its left.
    float shape[3] = {static_cast<float>(e[0] + 1), 0, -40}; /* a poor start: a backward detour */
    improve_wire_shape(a, e[0], e[1], b, e[2], e[3], shape);
    EXPECT_EQ(shape[2], 0) << "a detour below 30 straightens";
    EXPECT_GE(shape[0], e[0] + 15);
    EXPECT_LE(shape[0], e[2] - 15);
    EXPECT_FLOAT_EQ(shape[1], static_cast<float>(e[1] + e[3]) / 2);
    int *xs = nullptr, *ys = nullptr, si, di;
    const int n = compile_position_info(&xs, &ys, &si, &di, a, b, circuit_icon_);
    const int x = static_cast<int>(shape[0]);
    // With shape[2] at 0 both verticals share one x, so x is passed twice.
    EXPECT_EQ(num_icons_in_path(e[0], e[1], x, static_cast<int>(shape[1]), x, e[2], e[3], si, di, xs, ys, n), 0);
    std::free(xs);
    std::free(ys);
}

TEST_F(WireRouting, ShapesEqualThoseOfAFullSearchAndAvoidIconsWhenTheyCan) {
    // The fixed seed repeats the same layouts from run to run, so a failing fixture number can be
    // looked up again.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> px(0, 320), py(0, 220);
    for (int fixture = 0; fixture < 8; ++fixture) {
        std::vector<unitptr> icons;
        for (int k = 0; k < 7; ++k) icons.push_back(add_icon(static_cast<float>(px(rng)), static_cast<float>(py(rng)), {"s1"}, {"s1"}));
        std::vector<unitptr> wires;
        for (int k = 0; k < 5; ++k) {
            unitptr a = icons[rng() % icons.size()], b = icons[rng() % icons.size()];
            if (a != b)
                if (unitptr w = wire(a, b)) wires.push_back(w);
        }
        ASSERT_FALSE(wires.empty());
        for (unitptr w : wires) {
            VyrWire_ *r = VyrWireRecord(w);
            int e[4] = {0, 0, 0, 0};
            ends(w, e);
            // Both searches must start from the same shape, since they improve what they are given
            // in place.
            float fast[3] = {r->shape[0], r->shape[1], r->shape[2]};
            float full[3] = {fast[0], fast[1], fast[2]};
            /* the wire's own record is skipped through its shape's address */
            float *own = r->shape;
            r->shape = fast;
            improve_wire_shape(r->src_icon, e[0], e[1], r->dst_icon, e[2], e[3], fast);
            r->shape = full;
            vyrtest::reference_wire_shape(r->src_icon, e[0], e[1], r->dst_icon, e[2], e[3], full);
            // Put back before the next wire is searched: fast and full are locals, and the record
            // must not keep pointing at them. The wire's own shape was never written, so later
            // wires meet the same surroundings.
            r->shape = own;
            EXPECT_FLOAT_EQ(fast[0], full[0]) << "fixture " << fixture;
            EXPECT_FLOAT_EQ(fast[1], full[1]) << "fixture " << fixture;
            EXPECT_FLOAT_EQ(fast[2], full[2]) << "fixture " << fixture;

            /* when some shape of the grid crosses no icon, the one found does not either */
            const vyr::RoutingScene scene = vyr::routing_scene(r->src_icon, e[0], e[1], r->dst_icon, e[2], e[3], own);
            bool free_shape_exists = false;
            // Samples centres m in steps of 16 and half widths d in steps of 8; m 99 and d 8 give
            // verticals at 91 and 107. A negative d puts the first vertical right of the second.
            for (int m = 3; m < scene.width - 3 && !free_shape_exists; m += 16)
                for (int d = -m; d < scene.width - 3 && !free_shape_exists; d += 8) {
                    const int x1 = m - d, x2 = m + d;
                    // Leaves out shapes that break the stubs of 15 at the ends or come closer than
                    // 3 to the scene's sides.
                    if (x1 < e[0] + 15 || x1 > scene.width - 3 || x2 < 3 || x2 > e[2] - 15) continue;
                    for (int y = 16; y < scene.height && !free_shape_exists; y += 16)
                        free_shape_exists = vyr::route_icons(scene, x1, y, x2) == 0;
                }
            // The samples are coarse and can miss a free shape, in which case nothing is demanded
            // of the search.
            if (free_shape_exists) {
                EXPECT_EQ(vyr::route_icons(scene, static_cast<int>(fast[0] - fast[2]), static_cast<int>(fast[1]),
                                           static_cast<int>(fast[0] + fast[2])),
                          0)
                    << "fixture " << fixture;
            }
        }
        // Icons and wires of this layout must be gone before the next one is drawn, or they would
        // act as extra obstacles.
        drop_circuit();
        make_circuit();
    }
}

} // namespace
