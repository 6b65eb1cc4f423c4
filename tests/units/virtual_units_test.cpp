/* virtual_unit: the operand runs in the virtual unit's place, chains of field-less virtual units, refusals, operator queries. */
#include <string>

#include "units_fixture.h"

namespace {

using ruxtest::UnitsTest;

class VirtualUnits : public UnitsTest {
protected:
    /* A probe with one scalar input and output whose exec doubles. */
    static unitptr doubler(const char *name, unitptr host) {
        unitptr u = primitive_unit(1, 1, 1, 1, host);
        name_unit(u, name);
        u->exec = [](unitptr t) {
            out0(t) = 2.0f * in0(t);
            log().push_back(t->name);
            return 0;
        };
        return u;
    }
};

TEST_F(VirtualUnits, OperandRunsInsideTheHostAndItsQueueSkipsItOnce) {
    /* P { H { v -> pos 2 }, A, B, C } */
    unitptr p = container();
    unitptr h = container(p);
    int dims[] = {1, 1}, index[] = {1, 0};
    unitptr v = virtual_unit(2, dims, index, dims, index, h);
    ASSERT_NE(v, nullptr);
    unitptr a = probe("A", p);
    unitptr b = doubler("B", p);
    probe("C", p);
    in0(v) = 3.0f;
    EXPECT_EQ(exec_unit(p), 0);
    EXPECT_EQ(calls(), "B A C");
    EXPECT_EQ(in0(b), 3.0f);
    EXPECT_EQ(out0(v), 6.0f);
    /* b's own links are back. */
    EXPECT_EQ(b->pred, a);
    EXPECT_EQ(a->succ, b);
    EXPECT_EQ(v->pred, nullptr);
    EXPECT_EQ(v->succ, nullptr);
    EXPECT_EQ(h->first, v);

    /* Adapt runs the operand inside the host in the same way; the host's
     * backward walk meets B before H. */
    b->adapt = probe("spare", container())->adapt;
    log().clear();
    EXPECT_EQ(adapt_unit(p), 0);
    EXPECT_EQ(calls(), "~C ~B ~A ~B");

    EXPECT_TRUE(rux_is_virtual_unit(v));
    EXPECT_EQ(getOperandPositionOfVirtualUnit(v), 2);
    EXPECT_EQ(getOperandOf(v), b);
    EXPECT_EQ(getOperandOf(a), a);
    EXPECT_TRUE(isOperator(h));
    EXPECT_FALSE(isOperator(a));
    EXPECT_TRUE(isOperand(b));
    EXPECT_FALSE(isOperand(a));
    EXPECT_EQ(diag(), "");
}

TEST_F(VirtualUnits, SplicedOperatorDrivesTheUnitsAfterTheVirtualUnit) {
    /* P { H { v -> pos 1, X }, L (no_op over 1) }: L keeps X from running. */
    unitptr p = container();
    unitptr h = container(p);
    virtual_unit(1, nullptr, nullptr, nullptr, nullptr, h);
    probe("X", h);
    no_op(1, p);
    EXPECT_EQ(exec_unit(p), 0);
    EXPECT_EQ(calls(), "");
}

TEST_F(VirtualUnits, FieldlessVirtualUnitsAreFollowedToTheirOperand) {
    /* Q { P { H { v -> 1 }, w -> 1 }, X } */
    unitptr q = container();
    unitptr p = container(q);
    unitptr h = container(p);
    int dims[] = {1, 1}, index[] = {1, 0};
    unitptr v = virtual_unit(1, dims, index, dims, index, h);
    unitptr w = virtual_unit(1, nullptr, nullptr, nullptr, nullptr, p);
    unitptr x = doubler("X", q);
    in0(v) = 4.0f;
    EXPECT_EQ(exec_unit(q), 0);
    /* Once for v, once in w's own place in P; Q's walk passes over X. */
    EXPECT_EQ(calls(), "X X");
    EXPECT_EQ(out0(v), 8.0f);
    EXPECT_EQ(getOperandOf(v), w);
    EXPECT_EQ(getUltimateOperandOfVirtualUnit(v), x);
}

TEST_F(VirtualUnits, RefusedPositionsAndMissingOperands) {
    for (int pos : {0, -1, -1000}) {
        clear_diag();
        EXPECT_EQ(virtual_unit(pos, nullptr, nullptr, nullptr, nullptr, ROOT), nullptr);
        EXPECT_EQ(virtual_unit1(pos, 0, nullptr, nullptr, 0, nullptr, nullptr, ROOT), nullptr);
        EXPECT_NE(diag().find("specified argument position must have nonzero value!"),
                  std::string::npos);
        EXPECT_NE(diag().find("virtual_unit1"), std::string::npos);
    }
    unitptr p = container();
    unitptr h = container(p);
    unitptr v = virtual_unit(5, nullptr, nullptr, nullptr, nullptr, h);
    clear_diag();
    EXPECT_EQ(exec_unit(p), 0);
    EXPECT_NE(diag().find("no unit at pos 5 to  reference!"), std::string::npos) << diag();
    EXPECT_EQ(getOperandOf(v), nullptr);
    EXPECT_FALSE(v->flags & UNIT_THREAD_SAFE);
}

} // namespace
