/* Queries on units and pins, field joins by field record, the recursive
 * removal and the exchange of pin values. */
#include <cstring>
#include <string>

#include "circuit_fixture.h"

namespace {

using vyrtest::CircuitTest;

// Builds small units with typed pins, joins some of them and checks what the queries, the
// recursive removal and the value swaps make of these connections. Pins are reached through a
// unit's input and output fields, and a joined input pin leads back to its writer through w_of.
// The swap tests set values on two units, exchange them and read both sides, including cases where
// types, sizes or connections limit the exchange.
class UnitQueries : public CircuitTest {};

TEST_F(UnitQueries, PinAndSubunitQueries) {
    unitptr c = container({}, {});
    unitptr a = unit({}, {"s3"}, c);
    unitptr b = unit({"s3"}, {}, c);
    EXPECT_EQ(HasSubunits(c), 1);
    EXPECT_EQ(HasSubunits(a), 0);
    // Positions start at 0 in order of creation, so a is 0 and b is 1; at this point 2 is past the
    // end.
    EXPECT_EQ(SubunitAtPos(1, c), b);
    EXPECT_EQ(SubunitAtPos(2, c), nullptr);
    EXPECT_EQ(SubunitAtPos(-1, c), nullptr);
    // The indices follow the order of the fields: output pin 2 of a feeds input pin 1 of b.
    ASSERT_EQ(joinpins_ff(a->out[0], b->inp[0], 2, 1), 1) << diag();
    EXPECT_EQ(w_of(b->inp[0]->p[1]), a->out[0]->p[2]);
    EXPECT_EQ(is_free_input_pin(b->inp[0]->p[1]), 0);
    EXPECT_EQ(isConnectedInp(b->inp[0]->p[1]), 1);
    EXPECT_EQ(isConnectedOut(a->out[0]->p[2]), 1);
    EXPECT_EQ(isConnectedOut(a->out[0]->p[0]), 0);
    // Only pin 1 of the three is connected, so a range is free unless it covers that pin. The
    // range {2, 5} runs past the last pin and only pin 2 matters; {3, 2} starts beyond the end and
    // {0, 0} is empty, and both count as free.
    struct Case {
        int first, count, free;
    } cases[] = {{0, 1, 1}, {0, 2, 0}, {2, 5, 1}, {1, 1, 0}, {3, 2, 1}, {0, 0, 1}};
    for (const Case &k : cases)
        EXPECT_EQ(ScalarPinsUnconnected(b->inp[0], k.first, k.count), k.free) << k.first << "+" << k.count;
    unitptr d = unit({"s3"}, {}, c);
    ASSERT_EQ(joinfields_ff(a->out[0], d->inp[0]), 1) << diag();
    // Joining whole fields pairs pins by index, so pin 2 reads from pin 2.
    EXPECT_EQ(w_of(d->inp[0]->p[2]), a->out[0]->p[2]);
    remove_unit(c);
}

TEST_F(UnitQueries, RemoveUnitTakesTheWholeCircuitAndRefusesRoot) {
    make_circuit();
    unitptr a = add_icon(100, 100, {}, {"s1"});
    unitptr b = add_icon(300, 100, {"s1"}, {});
    ASSERT_NE(wire_unit(a, b, unit_of(a)->out[0], unit_of(b)->inp[0], 0, 2, circuit_icon_), nullptr);
    clear_diag();
    EXPECT_EQ(RemoveUnit(ROOT), -1);
    EXPECT_TRUE(said("argument 1 has improper value!")) << diag();
    EXPECT_TRUE(said("RemoveUnit"));
    // Fetched first, because the icon that leads to the unit is gone after drop_circuit.
    unitptr b_unit = unit_of(b);
    drop_circuit(); /* icons, wire and units: the leak check sees anything left */
    EXPECT_EQ(is_not_unit(b_unit), 1);
}

TEST_F(UnitQueries, SwapsConvertBetweenTypes) {
    unitptr a = unit({"i2"}, {}), b = unit({"f2"}, {});
    pin *p = a->inp[0]->p[0], *q = b->inp[0]->p[0];
    ints(p)[0] = 3, ints(p)[1] = -4;
    floats(q)[0] = 2.0f, floats(q)[1] = 8.0f;
    // Each value is converted to the type of the pin that receives it: 2.0 and 8.0 arrive as the
    // integers 2 and 8, and 3 and -4 arrive as floats.
    SwapValuesOfPinPair(p, q);
    EXPECT_EQ(ints(p)[0], 2) << diag();
    EXPECT_EQ(ints(p)[1], 8);
    EXPECT_FLOAT_EQ(floats(q)[0], 3.0f);
    EXPECT_FLOAT_EQ(floats(q)[1], -4.0f);

    unitptr s = unit({"s1"}, {}), t = unit({"s1"}, {});
    val(s->inp[0]->p[0]) = 1, val(t->inp[0]->p[0]) = 2;
    SwapValuesOfPinPair(s->inp[0]->p[0], t->inp[0]->p[0]);
    EXPECT_FLOAT_EQ(val(s->inp[0]->p[0]), 2);
    EXPECT_FLOAT_EQ(val(t->inp[0]->p[0]), 1);
    remove_unit(a), remove_unit(b), remove_unit(s), remove_unit(t);
}

TEST_F(UnitQueries, TextSwapsKeepWhatTheSmallerHolds) {
    /* capacities 20 and 40: each text keeps at most 19 characters */
    unitptr a = unit({"t20"}, {}), b = unit({"t40"}, {});
    char *ta = static_cast<char *>(a->inp[0]->p[0]->adr), *tb = static_cast<char *>(b->inp[0]->p[0]->adr);
    // These 36 characters and the terminator fit the capacity of 40, but only the first 19 fit the
    // other pin.
    const std::string long_text = "a text longer than twenty characters";
    std::strcpy(ta, "short");
    std::strcpy(tb, long_text.c_str());
    SwapValuesOfPinPair(a->inp[0]->p[0], b->inp[0]->p[0]);
    EXPECT_EQ(std::string(ta), long_text.substr(0, 19)) << diag();
    EXPECT_STREQ(tb, "short");
    remove_unit(a), remove_unit(b);
}

TEST_F(UnitQueries, RefusedSwapsChangeNothing) {
    unitptr a = unit({"f3"}, {}), b = unit({"f2"}, {});
    floats(a->inp[0]->p[0])[0] = 1;
    floats(b->inp[0]->p[0])[0] = 2;
    clear_diag();
    SwapValuesOfPinPair(a->inp[0]->p[0], b->inp[0]->p[0]);
    EXPECT_FLOAT_EQ(floats(a->inp[0]->p[0])[0], 1);
    // Either message will do, since 3 elements against 2 may be refused for size or for
    // compatibility.
    EXPECT_TRUE(said("pins have different dimensions!") || said("pins are not compatible!")) << diag();
    remove_unit(a), remove_unit(b);
}

TEST_F(UnitQueries, CorrespondingSwapsSkipConnectedPins) {
    unitptr c = container({}, {});
    unitptr w = unit({}, {"s1"}, c);
    unitptr a = unit({"s2"}, {"s1"}, c), b = unit({"s2"}, {"s1"}, c);
    // Connects the second input of a, the first argument of the swap below. The 9 set on the
    // writer is then what this pin reads.
    ASSERT_EQ(joinpins_ff(w->out[0], a->inp[0], 0, 1), 1);
    val(w->out[0]->p[0]) = 9;
    floats(a->inp[0]->p[0])[0] = 1;
    floats(b->inp[0]->p[0])[0] = 5;
    floats(b->inp[0]->p[1])[0] = 6;
    floats(a->out[0]->p[0])[0] = 7;
    floats(b->out[0]->p[0])[0] = 8;
    // The free first inputs trade 1 and 5, and the outputs trade 7 and 8. The second input is
    // connected on a, so the pair is skipped and b keeps its 6.
    SwapValuesOfCorrespondingPinsIfFreeOnArg1(a, b);
    EXPECT_FLOAT_EQ(floats(a->inp[0]->p[0])[0], 5);
    EXPECT_FLOAT_EQ(floats(b->inp[0]->p[0])[0], 1);
    EXPECT_FLOAT_EQ(val(a->inp[0]->p[1]), 9) << "a connected pin keeps its writer's value";
    EXPECT_FLOAT_EQ(floats(b->inp[0]->p[1])[0], 6);
    EXPECT_FLOAT_EQ(floats(a->out[0]->p[0])[0], 8);
    remove_unit(c);
}

} // namespace
