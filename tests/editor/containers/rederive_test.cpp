/* Re-derivation of wires without a display: a wire to a method unit whose method is defined only later waits in the queue and is made in the final pass; unfinished pins. */
#include "circuit_fixture.h"
#include "icons/icon_operations.h"

namespace {

class Rederive : public vyrtest::CircuitTest {
protected:
    /* A library container named lib holding the method f: two scalar
     * inputs, one output. */
    static unitptr library(const char *lib) {
        unitptr c = void_unit(0, 0, ROOT);
        unitptr f = primitive_unit(2, 1, 1, 1, 1, c);
        rux_name_unit("f", f);
        rux_name_unit(lib, c);
        return c;
    }
    /* An icon at (x, y) for unit, in the icon host, the queue kept in order. */
    static unitptr icon_for(unitptr unit, float x, float y, unitptr host) {
        unitptr i = icon_unit(static_cast<int>(x), static_cast<int>(y), nullptr, nullptr, nullptr, unit, host);
        VyrSetIconXY(i, x, y);
        RepositionLastIcon(host);
        return i;
    }
    static int count(unitptr host, bool wires) {
        int n = 0;
        for (unitptr u = host->first; u; u = u->succ)
            if (wires ? isWireUnit(u) != 0 : !isIconUnit(u) && !isWireUnit(u)) ++n;
        return n;
    }
};

TEST_F(Rederive, AWireToAMethodDefinedLaterIsMadeInTheFinalPass) {
    unitptr lib = library("lib");
    make_circuit();
    unitptr source = add_icon(100, 100, {}, {"s1"});
    unitptr method = use_method("lib:f", 0, nullptr, 0, nullptr, "", circuit_);
    ASSERT_NE(method, nullptr);
    ASSERT_GE(method->ninp, 1);
    unitptr method_icon = icon_for(method, 300, 100, circuit_icon_);
    unitptr old_wire = wire_unit(source, method_icon, unit_of(source)->out[0], method->inp[0], 0, 2, circuit_icon_);
    ASSERT_NE(old_wire, nullptr) << diag();
    ASSERT_NE(w_of(method->inp[0]->p[0]), nullptr);

    /* the new container: the same icons, its method not defined yet */
    unitptr fresh = void_unit(0, 0, ROOT);
    unitptr fresh_icon = icon_unit(0, 0, nullptr, nullptr, nullptr, fresh, guIconRoot);
    unitptr new_source = icon_for(closed_unit({}, {"s1"}, fresh), 100, 100, fresh_icon);
    unitptr new_method = use_method("later:f", 0, nullptr, 0, nullptr, "", fresh);
    unitptr new_method_icon = icon_for(new_method, 300, 100, fresh_icon);
    ASSERT_EQ(rux_unresolved_reference(new_method), new_method);

    unitptr placeholder = derive_wire_from(old_wire, fresh_icon);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(isWireUnit(placeholder));
    EXPECT_EQ(placeholder->host, fresh_icon);
    EXPECT_EQ(count(fresh_icon, true), 0);

    unitptr later = library("later");
    ASSERT_NE(rux_ref_of_method(new_method), nullptr);
    VyrFinishDerivedWires();
    ASSERT_EQ(count(fresh_icon, true), 1);
    EXPECT_EQ(count(fresh_icon, false), 0); /* the placeholder is gone */
    for (unitptr u = fresh_icon->first; u; u = u->succ)
        if (isWireUnit(u)) {
            EXPECT_EQ(VyrWireSourceIcon(u), new_source);
            EXPECT_EQ(VyrWireDestIcon(u), new_method_icon);
        }
    EXPECT_NE(w_of(new_method->inp[0]->p[0]), nullptr);

    RemoveUnit(fresh_icon);
    drop_circuit();
    remove_unit(later);
    remove_unit(lib);
}

TEST_F(Rederive, UnfinishedPins) {
    unitptr u = closed_unit({"s2", "f3", "f0"}, {}, ROOT);
    EXPECT_EQ(HasUnfinishedPins(2, u->inp[0]), 0);
    EXPECT_EQ(HasUnfinishedPins(1, u->inp[1]), 0);
    EXPECT_EQ(HasUnfinishedPins(1, u->inp[2]), 1); /* a vector of no elements */
    EXPECT_EQ(HasUnfinishedPins(0, u->inp[0]), 1);
    remove_unit(u);
}

} // namespace
