/* Pins put into and taken out of the middle of a field's pin array. */
#include "unit_fixture.h"

namespace {

using ruxtest::UnitTest;

// Checks that pins can be inserted and removed at a given index of a field's pin array while the
// other pins keep their order. Both calls return the number of pins they handled, or 0 when they
// refuse.
class PinArrays : public UnitTest {};

TEST_F(PinArrays, PinsGoInAndOutAtAnyPlace) {
    unitptr u = closed_unit({"s2"}, {});
    field *f = u->inp[0];
    pin *old0 = f->p[0], *old1 = f->p[1];
    pin *made[2] = {mk_typed_p(f, 'f', 4), mk_typed_p(f, 's', 1)};
    ASSERT_EQ(rux_insert_pins(f, 1, made, 2), 2);
    ASSERT_EQ(f->np, 4);
    EXPECT_EQ(f->p[0], old0);
    EXPECT_EQ(f->p[1], made[0]);
    EXPECT_EQ(f->p[2], made[1]);
    EXPECT_EQ(f->p[3], old1);

    EXPECT_EQ(rux_remove_pin(f, 0), 1);
    // The first removal shifted the rest down to made[0], made[1], old1, so index 2 now names
    // old1.
    EXPECT_EQ(rux_remove_pin(f, 2), 1);
    ASSERT_EQ(f->np, 2);
    EXPECT_EQ(f->p[0], made[0]);
    EXPECT_EQ(f->p[1], made[1]);

    /* refused: nothing changes */
    pin *none[1] = {nullptr};
    // Position 3 lies past the end of two pins.
    EXPECT_EQ(rux_insert_pins(f, 3, made, 1), 0);
    EXPECT_EQ(rux_insert_pins(f, 0, none, 1), 0);
    EXPECT_EQ(rux_remove_pin(f, 2), 0);
    EXPECT_EQ(rux_remove_pin(f, -1), 0);
    EXPECT_EQ(f->np, 2);
    remove_unit(u);
}

TEST_F(PinArrays, AnEmptyFieldKeepsItsPlaceholder) {
    unitptr u = closed_unit({"s1"}, {});
    field *f = mk_f(0, 0, u);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(rux_insert_field(u, 0, 1, f));
    ASSERT_EQ(f->np, 0);
    pin *made[1] = {mk_typed_p(f, 's', 1)};
    ASSERT_EQ(rux_insert_pins(f, 0, made, 1), 1) << "the placeholder gives way";
    EXPECT_EQ(f->np, 1);
    EXPECT_EQ(f->p[0], made[0]);
    ASSERT_EQ(rux_remove_pin(f, 0), 1);
    EXPECT_EQ(f->np, 0);
    // np, not p[0], tells whether a field is empty.
    ASSERT_NE(f->p[0], nullptr);
    EXPECT_EQ(t_of_p(f->p[0]), 'x');
    remove_unit(u);
}

} // namespace
