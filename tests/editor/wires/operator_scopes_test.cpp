/* Operator scopes without a display: the connector of an offset
 * operator, the rectangle computed from operand counts and offsets, the
 * count and offset read back from a rectangle, and the grab of a side. */
#include <gtest/gtest.h>

#include <vector>

#include "circuit_fixture.h"
#include "wires/operator_scopes.h"

namespace {

TEST(OperatorScopes, ConnectorLeadsToTheNearerSideOfTheScope) {
    struct Case {
        const char *name;
        int ix, iy;
        VyrScope_ scope;
        int points[4][2];
    };
    const std::vector<Case> cases = {
        /* operator level with the scope's middle: over the top */
        {"middle", 0, 100, {200, 95, 400, 185, 2, 0, 1}, {{40, 185}, {40, 195}, {300, 195}, {300, 185}}},
        /* operator above a low scope: t clears the operator's own top */
        {"above", 0, 300, {200, 95, 400, 185, 2, 0, 1}, {{40, 385}, {40, 390}, {300, 390}, {300, 185}}},
        /* operator below the scope's middle: under the bottom */
        {"below", 0, 0, {200, 95, 400, 185, -1, 0, 1}, {{40, -5}, {40, -10}, {300, -10}, {300, 95}}},
        {"below, low scope", 10, 50, {100, 15, 301, 185, 3, 0, 1}, {{50, 45}, {50, 5}, {200, 5}, {200, 15}}},
    };
    for (const Case &c : cases) {
        int p[4][2];
        vyr::scope_connector(c.ix, c.iy, c.scope, p);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(p[i][0], c.points[i][0]) << c.name << " point " << i;
            EXPECT_EQ(p[i][1], c.points[i][1]) << c.name << " point " << i;
        }
    }
}

/* Six icons in a row at x 0, 100, ... 500, the second the operator. */
class ScopeGeometry : public vyrtest::CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        make_circuit();
        const float ys[] = {0, 50, 30, 90, 10, 60};
        for (int k = 0; k < 6; ++k) icons_.push_back(add_icon(100.0f * k, ys[k], {"s1"}, {"s1"}));
        op_ = icons_[1];
    }
    VyrScope_ scope_after(int count, int offset = 0, unsigned flags = 0) {
        unitptr u = unit_of(op_);
        u->nops = count, u->nops2 = offset;
        u->flags |= flags;
        VyrSetScope(0, 0, op_);
        const VyrScope_ *s = getScopeFromIcon(op_);
        return s ? *s : VyrScope_{0, 0, 0, 0, 0, 0, 0};
    }
    std::vector<unitptr> icons_;
    unitptr op_ = nullptr;
};

TEST_F(ScopeGeometry, ALoopOperatorEnclosesItselfAndItsOperands) {
    const VyrScope_ s = scope_after(2);
    /* operator at 100 and operands at 200, 300; neighbours at 0 and 400 */
    EXPECT_EQ(s.left, 100 - 5 / 2);
    EXPECT_EQ(s.bottom, 30 - 5);
    EXPECT_EQ(s.right, 300 + 80 + 5 / 2);
    EXPECT_EQ(s.top, 90 + 85);
    EXPECT_EQ(s.offset, 0);
    EXPECT_EQ(s.computed, 1);

    /* a neighbour nearer than 5 units narrows the margin */
    VyrSetIconXY(icons_[4], 303, 10);
    const VyrScope_ near = scope_after(2);
    EXPECT_EQ(near.right, 300 + 80 + 3 / 2);

    scope_after(0);
    EXPECT_EQ(getScopeFromIcon(op_), nullptr) << "no operands, no scope";
}

TEST_F(ScopeGeometry, AnOffsetOperatorEnclosesTheIconsItsOffsetPointsTo) {
    op_ = icons_[0];
    const VyrScope_ s = scope_after(-3, 2, 0x100);
    /* the three icons from two places after the operator: 200, 300, 400 */
    EXPECT_EQ(s.left, 200 - 5 / 2);
    EXPECT_EQ(s.right, 400 + 80 + 5 / 2);
    EXPECT_EQ(s.bottom, 10 - 5);
    EXPECT_EQ(s.top, 90 + 85);
    EXPECT_EQ(s.offset, 2) << "an offset draws the connector";

    /* a negative offset reaches back before the operator */
    op_ = icons_[3];
    const VyrScope_ back = scope_after(-2, -2, 0x100);
    EXPECT_EQ(back.left, 100 - 5 / 2);
    EXPECT_EQ(back.right, 200 + 80 + 5 / 2);
}

TEST_F(ScopeGeometry, CountAndOffsetAreReadFromTheIconsInside) {
    scope_after(1);
    VyrScope_ *s = getScopeFromIcon(op_);
    ASSERT_NE(s, nullptr);
    struct Case {
        const char *name;
        int op, left, right, offset, count;
    };
    const Case cases[] = {
        {"operator and two after it", 1, 98, 382, 1, 2},
        {"three after the operator", 1, 198, 482, 1, 3},
        {"three from two after", 1, 298, 582, 2, 3},
        {"two before the operator", 3, -2, 182, -3, 2},
        {"no icon inside", 1, 450, 520, 3, 1},
    };
    for (const Case &c : cases) {
        op_ = icons_[c.op];
        scope_after(1);
        s = getScopeFromIcon(op_);
        s->left = c.left, s->right = c.right;
        int offset = 99, count = 99;
        ASSERT_EQ(VyrQueryScope(&offset, &count, op_), 1) << c.name;
        EXPECT_EQ(offset, c.offset) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
    }
    int offset = 0, count = 0;
    EXPECT_EQ(VyrQueryScope(&offset, &count, icons_[5]), 0) << "an icon without a scope";
}

TEST_F(ScopeGeometry, APointerExactlyFiveUnitsFromASideDoesNotGrabIt) {
    const VyrScope_ s = scope_after(2); /* left 98, bottom 25, right 382, top 175 */
    struct Case {
        int x, y, side;
    };
    const Case cases[] = {{382 - 5, 100, 0}, {382 - 4, 100, 1}, {382 + 4, 100, 1}, {98 + 4, 100, -1},
                          {98 - 5, 100, 0},  {382, s.bottom, 0}, {382, s.top, 0},  {240, 100, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(VyrSelectsScope(c.x, c.y, op_), c.side) << c.x << "," << c.y;
}

} // namespace
