/* Redrawing the area a move touched in the circuit window on the test's
 * Xvfb: the window then looks as a full redraw would draw it, the moved
 * icon on top; the wires
 * of one icon drawn and erased. */
#include "icon_window_fixture.h" /* GoogleTest before Xlib */

#include <vector>

#include "icons/icon_geometry.h"

#include "pointer/icon_moves.h"
#include "circuit_windows/popups.h"

namespace {

class IconRedraw : public vyrtest::IconWindowTest<400, 300> {
protected:
    void SetUp() override {
        SetUpRow(VYR_CIRCUIT_ROW);
        a_ = add_icon(40, 60, {"s1"}, {"s1"});
        b_ = add_icon(260, 60, {"s1"}, {"s1"});
        c_ = add_icon(40, 200, {"s1"}, {"s1"});
        ab_ = wire_unit(a_, b_, VyrUnitOfIcon(a_)->out[0], VyrUnitOfIcon(b_)->inp[0], 0, -1, box_);
        ca_ = wire_unit(c_, a_, VyrUnitOfIcon(c_)->out[0], VyrUnitOfIcon(a_)->inp[0], 0, -1, box_);
        ASSERT_TRUE(ab_ && ca_);
        full_redraw();
    }
    std::vector<unsigned long> full_redraw() {
        VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
        return pixels();
    }
    unitptr a_ = nullptr, b_ = nullptr, c_ = nullptr, ab_ = nullptr, ca_ = nullptr;
};

TEST_F(IconRedraw, AreaRedrawAfterAMoveLooksLikeAFullRedraw) {
    const std::vector<unsigned long> before = pixels();
    /* b moves up by 100: its old place is cleared, its wire erased there */
    VyrSetIconXY(b_, 260, 160);
    const float box[4] = {260, 260, 60, 160};
    VyrRedrawAfterIconMove(b_, 260, 60, box, VYR_CIRCUIT_ROW);
    const std::vector<unsigned long> after = pixels();
    EXPECT_NE(after, before);
    full_redraw();
    exec_unit(b_); /* the moved icon comes on top of its wires' ends */
    EXPECT_EQ(difference(after, pixels()), "equal");

    /* the area under a popup: a scribble inside it goes */
    rux_color(7);
    rux_rectfi(150, 120, 170, 140);
    VyrRedrawArea(150, 120, 170, 140);
    const std::vector<unsigned long> restored = pixels();
    EXPECT_EQ(difference(restored, full_redraw()), "equal");
}

TEST_F(IconRedraw, WiresOfOneIconAreDrawnAndErased) {
    const std::vector<unsigned long> drawn = pixels();
    UndrawWiresOf(box_, b_);
    const std::vector<unsigned long> without_ab = pixels();
    EXPECT_NE(without_ab, drawn);
    UndrawWiresOf(box_, nullptr);
    const std::vector<unsigned long> bare = pixels();
    EXPECT_NE(bare, without_ab) << "the other wire goes too";
    RedrawWiresOf(box_, c_, 0);
    RedrawWiresOf(box_, b_, 0);
    EXPECT_EQ(pixels(), drawn);
}

class MarksRedraw : public vyrtest::IconWindowTest<400, 300> {
protected:
    void SetUp() override { SetUpRow(VYR_CIRCUIT_ROW); }
    /* Pixels of the colour on the ring of an icon's operand mark. */
    int on_operand_ring(unitptr icon, unsigned long colour) {
        const int x0 = static_cast<int>(VyrIconX(icon)) - 2, y0 = static_cast<int>(VyrIconY(icon)) - 2;
        const std::vector<unsigned long> p = pixels();
        int n = 0;
        for (int x = x0 - 1; x <= x0 + 85; ++x)
            for (int y = y0 - 1; y <= y0 + 85; ++y) {
                const bool ring = x <= x0 + 1 || x >= x0 + 83 || y <= y0 + 1 || y >= y0 + 83;
                n += ring && p[static_cast<size_t>((kH - 1 - y) * kW + x)] == colour;
            }
        return n;
    }
};

TEST_F(MarksRedraw, AFarIconThatLosesItsOperandMarkLosesItOnTheScreen) {
    unitptr op = add_icon(20, 200, {}, {});
    unitptr far = add_icon(150, 200, {}, {});
    unitptr moved = add_icon(300, 20, {}, {});
    VyrUnitOfIcon(op)->nops = 1;
    markOperatorsAndOperands(box_);
    ASSERT_EQ(VyrIconRecord(far)->operand, 1);
    VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
    rux_color(vyr::kIconRows[9].colour);
    rux_rectfi(0, 0, 4, 4);
    const unsigned long mark = at(2, kH - 3);
    rux_color(13);
    rux_rectfi(0, 0, 4, 4);
    EXPECT_GT(on_operand_ring(far, mark), 40) << "drawn dashed around it";

    /* moved ahead of it, far from it in y: now the operand, the far one none */
    VyrSetIconXY(moved, 100, 20);
    queue_unit(moved, 1);
    queue_unit(VyrUnitOfIcon(moved), 1);
    const float box[4] = {100, 300, 20, 20};
    VyrRedrawAfterIconMove(moved, 300, 20, box, VYR_CIRCUIT_ROW);
    EXPECT_EQ(VyrIconRecord(far)->operand, 0);
    EXPECT_EQ(VyrIconRecord(moved)->operand, 1);
    EXPECT_LE(on_operand_ring(far, mark), 1) << "at most a corner pixel the erasing frame leaves out";
    EXPECT_GT(on_operand_ring(moved, mark), 40);
}

} // namespace
