/* The wire unit: orientation, connection tables shared per destination
 * field, the connection rules, removal, re-joining and the queries. */
#include <algorithm>
#include <string>

#include "circuit_fixture.h"
#include "icon_install/install_icon.h"

namespace {

using vyrtest::CircuitTest;

// Fixture for wires inside circuit_icon_. A wire's connection table belongs to the destination
// field, and the tests read it together with the real pin joins, because the two must agree.
class Wires : public CircuitTest {
protected:
    // The default mode -1 leaves the pins unjoined, so a test can add single connections with
    // AddConnectionFromTo. A refused wire is reported with the diagnostics but does not stop the
    // test, and null is returned.
    unitptr wire(unitptr a, field *fa, unitptr b, field *fb, int mode = -1) {
        unitptr w = wire_unit(a, b, fa, fb, 0, mode, circuit_icon_);
        EXPECT_NE(w, nullptr) << diag();
        return w;
    }
    // The table has one entry for each destination pin, holding the index of the source pin that
    // feeds it, or -1. The result is a copy and does not follow later changes. Call it with a wire
    // unit, as getWireDef gives null for other units.
    static std::vector<int> sources(unitptr w) {
        VyrWireDef_ *def = getWireDef(w);
        return std::vector<int>(def->src, def->src + def->n);
    }
};

// Seen from inside the circuit the roles of its own fields turn round: its input supplies values
// to the icons and is a source, while its output receives them and is a destination. Between two
// icons the output is the source, whichever end was named first.
TEST_F(Wires, TheWritingEndBecomesTheSource) {
    make_circuit({"s1"}, {"s1"});
    unitptr a = add_icon(100, 100, {"s1"}, {"s1"});
    unitptr b = add_icon(300, 100, {"s1"}, {"s1"});
    struct Case {
        unitptr ia, ib;
        field *fa, *fb;
        unitptr src, dst;
        int src_out, dst_out;
    } cases[] = {
        {b, a, unit_of(b)->inp[0], unit_of(a)->out[0], a, b, 1, 0},
        {a, b, unit_of(a)->out[0], unit_of(b)->inp[0], a, b, 1, 0},
        {circuit_icon_, a, circuit_->out[0], unit_of(a)->out[0], a, circuit_icon_, 1, 1},
        {a, circuit_icon_, unit_of(a)->out[0], circuit_->out[0], a, circuit_icon_, 1, 1},
        {a, circuit_icon_, unit_of(a)->inp[0], circuit_->inp[0], circuit_icon_, a, 0, 0},
        {circuit_icon_, a, circuit_->inp[0], unit_of(a)->inp[0], circuit_icon_, a, 0, 0},
    };
    for (const Case &c : cases) {
        unitptr w = wire(c.ia, c.fa, c.ib, c.fb);
        VyrWire_ *r = VyrWireRecord(w);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->src_icon, c.src);
        EXPECT_EQ(r->dst_icon, c.dst);
        EXPECT_EQ(r->src_is_out, c.src_out);
        EXPECT_EQ(r->dst_is_out, c.dst_out);
        // rfind with position 0 can match at the start alone, so this checks the name's prefix.
        EXPECT_EQ(std::string(w->name).rfind("wire_unit", 0), 0u) << w->name;
        EXPECT_EQ(isWireUnit(w), 1);
        EXPECT_EQ(w->host, circuit_icon_);
        // Removed within the loop, since several cases use the same fields and a wire left over
        // would share its table with the next.
        remove_wire_unit(w);
    }
    EXPECT_EQ(isWireUnit(a), 0);
    EXPECT_EQ(getWireDef(a), nullptr);
}

// In the field strings s2 makes two scalar pins, while f3 makes a single pin that carries a vector
// of three. The table lengths below follow from this: three entries for s3, one for f2.
TEST_F(Wires, ModesDecideWhatIsConnected) {
    make_circuit();
    unitptr a = add_icon(100, 100, {}, {"s2", "f3"});
    unitptr b = add_icon(300, 100, {"s2", "s3", "f2"}, {});
    field *out = unit_of(a)->out[0], *vec = unit_of(a)->out[1];
    field *in = unit_of(b)->inp[0], *scalars = unit_of(b)->inp[1];

    unitptr w = wire(a, out, b, in, 1);
    EXPECT_EQ(sources(w), (std::vector<int>{-1, -1})) << "mode 1 joins plain pins not at all";
    // The next wire goes into the same field and should meet a table without other wires.
    remove_wire_unit(w);

    w = wire(a, out, b, in, 2);
    EXPECT_EQ(sources(w), (std::vector<int>{0, 1}));
    // w_of gives the pin that a reading pin is joined to, which proves the real join besides the
    // table entry.
    EXPECT_EQ(w_of(in->p[1]), out->p[1]);
    EXPECT_EQ(getNumConnectionsOfWire(w, getWireDef(w)), 2);

    unitptr v = wire(a, vec, b, scalars, 1);
    // The vector is a single source pin, so it is noted once, in entry 0. The -1 in the other
    // entries does not mean that those scalars go unfed, and the count of connections is 1.
    EXPECT_EQ(sources(v), (std::vector<int>{0, -1, -1})) << "one vector feeds the scalars";
    EXPECT_EQ(getNumConnectionsOfWire(v, getWireDef(v)), 1);

    /* two scalars feed one vector of two */
    unitptr x = wire(a, out, b, unit_of(b)->inp[2], 1);
    // The vector pin is the one destination pin, so the table has one entry and names just the
    // first of the two scalars.
    EXPECT_EQ(sources(x), (std::vector<int>{0}));
}

TEST_F(Wires, WiresIntoOneFieldShareATable) {
    make_circuit();
    unitptr a = add_icon(100, 100, {}, {"s1"});
    unitptr c = add_icon(100, 300, {}, {"s1"});
    unitptr b = add_icon(300, 100, {"s2"}, {});
    field *in = unit_of(b)->inp[0];
    unitptr first = wire(a, unit_of(a)->out[0], b, in);
    unitptr second = wire(c, unit_of(c)->out[0], b, in);
    ASSERT_EQ(getWireDef(first), getWireDef(second));
    // refs counts the wires beyond the first: 1 for two wires, and 0 once one of them is removed.
    EXPECT_EQ(getWireDef(first)->refs, 1);
    // The arguments are the record, the source pin, the destination pin and the wire that will own
    // the entry. A negative result means failure.
    ASSERT_GE(AddConnectionFromTo(VyrWireRecord(first), 0, 0, first), 0);
    ASSERT_GE(AddConnectionFromTo(VyrWireRecord(second), 0, 1, second), 0);
    EXPECT_EQ(getNumConnectionsOfDest(first, getWireDef(first)), 2);
    // The wire handed over is passed by in the search, so the other wire into the field is found.
    EXPECT_EQ(findWireTo(in, second), first);

    // Removal must give up the wire's own entries and joins and keep the table, which the second
    // wire still uses. Entry 0 returns to -1 and entry 1 stays.
    remove_wire_unit(first);
    VyrWireDef_ *def = getWireDef(second);
    EXPECT_EQ(def->refs, 0);
    EXPECT_EQ(sources(second), (std::vector<int>{-1, 0}));
    EXPECT_EQ(def->owner[1], second);
    EXPECT_EQ(w_of(in->p[0]), nullptr) << "the removed wire's join is undone";
    EXPECT_EQ(w_of(in->p[1]), unit_of(c)->out[0]->p[0]) << "the other wire's join stays";
}

TEST_F(Wires, NewPinsShowUnconnectedAndCountOnlyTheirOwner) {
    make_circuit();
    unitptr a = add_icon(100, 100, {}, {"s2"});
    unitptr c = add_icon(100, 300, {}, {"s1"});
    unitptr b = add_icon(300, 100, {"s2"}, {});
    field *in = unit_of(b)->inp[0];
    unitptr first = wire(a, unit_of(a)->out[0], b, in, 2);
    ASSERT_EQ(sources(first), (std::vector<int>{0, 1}));
    // The field grows to three pins after its table was made for two, so the table has to be
    // extended before pin 2 can be connected.
    ASSERT_GT(add_pins_to_normal_field(1, 2, 0, 0, unit_of(b)), 0) << diag();
    ASSERT_EQ(in->np, 3);
    unitptr second = wire(c, unit_of(c)->out[0], b, in);
    EXPECT_EQ(sources(first), (std::vector<int>{0, 1, -1}));
    // An entry that no wire has connected has no owner, so neither wire counts it as its own.
    EXPECT_EQ(getWireDef(first)->owner[2], nullptr);
    ASSERT_GE(AddConnectionFromTo(VyrWireRecord(second), 0, 2, second), 0);
    EXPECT_EQ(getNumConnectionsOfWire(first, getWireDef(first)), 2);
    EXPECT_EQ(getNumConnectionsOfWire(second, getWireDef(second)), 1);
    // The count for the destination takes in both wires: two entries of the first and one of the
    // second.
    EXPECT_EQ(getNumConnectionsOfDest(second, getWireDef(second)), 3);
}

TEST_F(Wires, PinJoinIntoAFieldFedByAVectorFirstUndoesTheVector) {
    make_circuit();
    unitptr v = add_icon(100, 100, {}, {"f3"});
    unitptr s = add_icon(100, 300, {}, {"s1"});
    unitptr b = add_icon(300, 100, {"s3"}, {});
    field *in = unit_of(b)->inp[0];
    unitptr whole = wire(v, unit_of(v)->out[0], b, in, 1);
    ASSERT_EQ(sources(whole), (std::vector<int>{0, -1, -1}));
    // Kept so that the checks below can tell whether a destination pin still reads the vector.
    pin *vector = unit_of(v)->out[0]->p[0];
    ASSERT_EQ(w_of(in->p[0]), vector);

    unitptr pinwise = wire(s, unit_of(s)->out[0], b, in);
    // The vector feeds all three pins through entry 0, so it cannot stay beside a scalar on pin 1.
    // The whole vector join is undone first, and pins 0 and 2 are left without it.
    ASSERT_GE(AddConnectionFromTo(VyrWireRecord(pinwise), 0, 1, pinwise), 0) << diag();
    EXPECT_EQ(sources(pinwise), (std::vector<int>{-1, 0, -1}));
    // The wire itself remains, with no connections, and can be joined again below.
    EXPECT_EQ(getNumConnectionsOfWire(whole, getWireDef(whole)), 0);
    for (int k : {0, 2}) EXPECT_NE(w_of(in->p[k]), vector) << "pin " << k;
    EXPECT_EQ(w_of(in->p[1]), unit_of(s)->out[0]->p[0]);

    /* a vector to the whole field again takes every entry */
    ASSERT_GE(AddConnectionFromTo(VyrWireRecord(whole), 0, 0, whole), 0) << diag();
    EXPECT_EQ(sources(whole), (std::vector<int>{0, -1, -1}));
    // The scalar's entry on pin 1 is taken back as well, so no pin is left with two feeders.
    EXPECT_EQ(getNumConnectionsOfWire(pinwise, getWireDef(pinwise)), 0);
}

TEST_F(Wires, ReplacingAPinsConnectionUndoesTheOldJoin) {
    make_circuit();
    unitptr a = add_icon(100, 100, {}, {"s2"});
    unitptr b = add_icon(300, 100, {"s2"}, {});
    field *out = unit_of(a)->out[0], *in = unit_of(b)->inp[0];
    unitptr w = wire(a, out, b, in);
    ASSERT_GE(AddConnectionFromTo(VyrWireRecord(w), 0, 1, w), 0);
    // Destination pin 1 already reads source pin 0 and can have one source at a time, so the older
    // join is released before the new one is made.
    ASSERT_GE(AddConnectionFromTo(VyrWireRecord(w), 1, 1, w), 0);
    EXPECT_EQ(sources(w), (std::vector<int>{-1, 1}));
    EXPECT_EQ(w_of(in->p[1]), out->p[1]);
    // The release must also show on the source side: the old pin may not keep a reader that has
    // moved away.
    EXPECT_TRUE(readers(out->p[0]).empty());
    EXPECT_LT(AddConnectionFromTo(VyrWireRecord(w), 5, 0, w), 0) << "no such source pin";
}

TEST_F(Wires, RedrawCodeJoinsTheOwnedPinsAgain) {
    make_circuit();
    unitptr a = add_icon(100, 100, {}, {"s2"});
    unitptr b = add_icon(300, 100, {"s2"}, {});
    field *out = unit_of(a)->out[0], *in = unit_of(b)->inp[0];
    unitptr w = wire(a, out, b, in, 2);
    // The joins are undone directly on the pins, behind the table's back. The entries still read 0
    // and 1, and the redraw restores the joins from them.
    unjoin_pq(in->p[0], out->p[0]);
    unjoin_pq(in->p[1], out->p[1]);
    // Both codes return 0, so the pins and not the result tell whether anything was done.
    EXPECT_EQ(ctrl_wire_unit(INIT, w), 0);
    EXPECT_EQ(w_of(in->p[0]), nullptr) << "other codes do nothing";
    EXPECT_EQ(ctrl_wire_unit(W_REDRAW, w), 0);
    EXPECT_EQ(w_of(in->p[0]), out->p[0]);
    EXPECT_EQ(w_of(in->p[1]), out->p[1]);
}

TEST_F(Wires, QueriesFindWiresAndUnits) {
    make_circuit();
    unitptr a = add_icon(100, 100, {}, {"s1"});
    unitptr b = add_icon(300, 100, {"s1"}, {});
    unitptr c = add_icon(500, 100, {"s1"}, {});
    field *out = unit_of(a)->out[0], *in = unit_of(b)->inp[0];
    unitptr w = wire(a, out, b, in, 2);
    // The two fields may be given in either order.
    EXPECT_EQ(WireBetween(out, in, circuit_icon_), w);
    EXPECT_EQ(WireBetween(in, out, circuit_icon_), w);
    EXPECT_EQ(WireBetween(out, unit_of(c)->inp[0], circuit_icon_), nullptr);
    EXPECT_EQ(isConnected(a, w), 1);
    EXPECT_EQ(isConnected(c, w), 0);
    EXPECT_EQ(VyrWireConnectedToIcon(w, b), 1);
    // An icon in the wire's place gives 0, even when it is asked about itself.
    EXPECT_EQ(isConnected(a, a), 0);
    // The number -1 stands for the container itself. Its units count from 0 in the order of the
    // queue: a, b, c, then the wire as 3, and past the end the result is null.
    EXPECT_EQ(getUnitByNum(-1, circuit_icon_), circuit_icon_);
    EXPECT_EQ(getUnitByNum(1, circuit_icon_), b);
    EXPECT_EQ(getUnitByNum(3, circuit_icon_), w);
    EXPECT_EQ(getUnitByNum(4, circuit_icon_), nullptr);
    EXPECT_EQ(isToHost(w), 0);
    EXPECT_EQ(isSelected(w), 0);
    VyrSelectIcon(a);
    VyrSelectIcon(b);
    // Counts the selected ends, so 2 means that the wire lies wholly within the selection.
    EXPECT_EQ(isSelected(w), 2) << "the icon hooks see the wire's ends";

    // Emptied first, so that the text found below comes from this call.
    out_text().clear();
    EXPECT_EQ(DescribeWire(w), 0);
    EXPECT_NE(out_text().find("Wire unit u="), std::string::npos);
    EXPECT_NE(out_text().find("0->0 (SrcOf[0]=0) (wire ref="), std::string::npos);
    EXPECT_EQ(DescribeWire(a), -1);
}

TEST_F(Wires, MovedWithBothEndsSelected) {
    make_circuit();
    unitptr a = add_icon(100, 100, {}, {"s1"});
    unitptr b = add_icon(300, 100, {"s1"}, {});
    unitptr w = wire(a, unit_of(a)->out[0], b, unit_of(b)->inp[0]);
    float *shape = VyrWireRecord(w)->shape;
    const float mx = shape[0];
    VyrSelectIcon(a);
    // The wire may shift as a whole only when both its icons do; with one end fixed the same call
    // leaves the shape alone. With both selected the centre moves by 10.
    move_wire(w, 10, 5);
    EXPECT_FLOAT_EQ(shape[0], mx) << "one end only";
    VyrSelectIcon(b);
    move_wire(w, 10, 5);
    EXPECT_FLOAT_EQ(shape[0], mx + 10);
}

TEST_F(Wires, VoidWiresAreRemoved) {
    make_circuit();
    unitptr a = add_icon(100, 100, {}, {"s1"});
    unitptr b = add_icon(300, 100, {"s1"}, {});
    unitptr c = add_icon(500, 100, {"s1"}, {});
    unitptr joined = wire(a, unit_of(a)->out[0], b, unit_of(b)->inp[0], 2);
    unitptr empty = wire(a, unit_of(a)->out[0], c, unit_of(c)->inp[0]);
    unitptr kept = wire(b, unit_of(b)->inp[0], c, unit_of(c)->inp[0]);
    (void)kept;
    // The selection points at a wire that is about to be removed, so it has to be cleared along
    // with it.
    guSelectedWire = empty;
    // The first argument is spared although it has no joins; the empty wire goes, and the joined
    // one stays because of its connection.
    UndrawVoidWires(kept, circuit_icon_);
    EXPECT_EQ(guSelectedWire, nullptr);
    auto q = queue_of(circuit_icon_);
    EXPECT_EQ(std::count(q.begin(), q.end(), joined), 1);
    EXPECT_EQ(std::count(q.begin(), q.end(), kept), 1);
    EXPECT_EQ(getNumWiresInQueue(circuit_icon_), 2);

    guSelectedWire = kept;
    // Nothing protects the same wire here: it is selected and has no joins, so it is removed and
    // the selection is set to null.
    RmSelectedWireIfVoid();
    EXPECT_EQ(guSelectedWire, nullptr);
    EXPECT_EQ(getNumWiresInQueue(circuit_icon_), 1);
    guSelectedWire = joined;
    RmSelectedWireIfVoid();
    EXPECT_EQ(guSelectedWire, joined) << "a wire with joins stays";
}

TEST_F(Wires, RefusedWithoutAValidHost) {
    make_circuit();
    unitptr a = add_icon(100, 100, {}, {"s1"});
    unitptr b = add_icon(300, 100, {"s1"}, {});
    // Old messages are dropped, so that the text looked for must come from the refused call.
    clear_diag();
    EXPECT_EQ(wire_unit(a, b, unit_of(a)->out[0], unit_of(b)->inp[0], 0, 2, nullptr), nullptr);
    EXPECT_TRUE(said("wire_unit")) << diag();
    EXPECT_EQ(wire_unit(a, b, nullptr, unit_of(b)->inp[0], 0, 2, circuit_icon_), nullptr);
    // A refusal must leave no half-made wire in the container.
    EXPECT_EQ(getNumWiresInQueue(circuit_icon_), 0);
}

TEST_F(Wires, CopiesFollowCopiedIcons) {
    make_circuit();
    unitptr a = add_icon(100, 100, {}, {"s2"});
    unitptr b = add_icon(300, 100, {"s2"}, {});
    unitptr a2 = add_icon(100, 300, {}, {"s2"});
    unitptr b2 = add_icon(300, 300, {"s2"}, {});
    unitptr w = wire(a, unit_of(a)->out[0], b, unit_of(b)->inp[0], 2);
    float *shape = VyrWireRecord(w)->shape;
    // Set by hand, so that the shifts of the copies can be checked against round numbers.
    shape[0] = 200, shape[1] = 150, shape[2] = 10;

    unitptr both = IruxallCopyOfWire(w, a2, b2, circuit_icon_);
    ASSERT_NE(both, nullptr) << diag();
    EXPECT_EQ(VyrWireRecord(both)->src_icon, a2);
    EXPECT_EQ(sources(both), (std::vector<int>{0, 1}));
    EXPECT_EQ(w_of(unit_of(b2)->inp[0]->p[1]), unit_of(a2)->out[0]->p[1]);
    const float *c = VyrWireRecord(both)->shape;
    // With both ends replaced the copy is shifted by 25 in x and -25 in y, from (200, 150) to
    // (225, 125), and its half width stays 10.
    EXPECT_FLOAT_EQ(c[0], 225);
    EXPECT_FLOAT_EQ(c[1], 125);
    EXPECT_FLOAT_EQ(c[2], 10);
    EXPECT_TRUE(isWireUnit(circuit_icon_->last)) << "the copy stands among the wires";
    // The next copy goes into the same input of b2, which must be free again.
    remove_wire_unit(both);

    unitptr dest_only = IruxallCopyOfWire(w, nullptr, b2, circuit_icon_);
    ASSERT_NE(dest_only, nullptr);
    // A null end means that the icon was not copied, so the original's source is kept.
    EXPECT_EQ(VyrWireRecord(dest_only)->src_icon, a);
    EXPECT_EQ(sources(dest_only), (std::vector<int>{0, 1}));
    // With one end replaced the shift in x is half as large: 200 + 12.5. With neither end replaced
    // there is nothing to copy.
    EXPECT_FLOAT_EQ(VyrWireRecord(dest_only)->shape[0], 212.5f);
    EXPECT_EQ(IruxallCopyOfWire(w, nullptr, nullptr, circuit_icon_), nullptr);
}

TEST_F(Wires, ACopiedSourceFeedsTheNextPinOrTheNextField) {
    make_circuit();
    unitptr a = add_icon(100, 100, {}, {"s1"});
    unitptr a2 = add_icon(100, 300, {}, {"s1"});
    unitptr b = add_icon(300, 100, {"s2"}, {});
    unitptr w = wire(a, unit_of(a)->out[0], b, unit_of(b)->inp[0]);
    ASSERT_GE(AddConnectionFromTo(VyrWireRecord(w), 0, 0, w), 0);
    // The destination is not copied, and pin 0 of b is taken by the original. The new source
    // therefore goes to the next pin of the same field.
    unitptr next_pin = IruxallCopyOfWire(w, a2, nullptr, circuit_icon_);
    ASSERT_NE(next_pin, nullptr) << diag();
    // Both wires share b's table, so the copy's entry shows through w as well. Each 0 is an index
    // into that wire's own source field; the owner tells that entry 1 belongs to the copy.
    EXPECT_EQ(sources(w), (std::vector<int>{0, 0}));
    EXPECT_EQ(getWireDef(w)->owner[1], next_pin);
    EXPECT_EQ(w_of(unit_of(b)->inp[0]->p[1]), unit_of(a2)->out[0]->p[0]);

    unitptr c = add_icon(500, 100, {"s1", "s1"}, {});
    unitptr v = wire(a, unit_of(a)->out[0], c, unit_of(c)->inp[0]);
    ASSERT_GE(AddConnectionFromTo(VyrWireRecord(v), 0, 0, v), 0);
    // Field 0 of c has a single pin, already fed, so the copy moves on to field 1 and joins its
    // first pin.
    unitptr next_field = IruxallCopyOfWire(v, a2, nullptr, circuit_icon_);
    ASSERT_NE(next_field, nullptr) << diag();
    EXPECT_EQ(VyrWireRecord(next_field)->dst_field, 1);
    EXPECT_EQ(w_of(unit_of(c)->inp[1]->p[0]), unit_of(a2)->out[0]->p[0]);
    // The copy already ends at c's last input field, so the request is refused and not wrapped
    // round to the first.
    EXPECT_EQ(IruxallCopyOfWire(next_field, a2, nullptr, circuit_icon_), nullptr)
        << "no further field to feed";
}

TEST_F(Wires, CopyRefusedWhenAPinIsMissing) {
    make_circuit();
    unitptr a = add_icon(100, 100, {}, {"s2"});
    unitptr b = add_icon(300, 100, {"s2"}, {});
    unitptr small = add_icon(100, 300, {}, {"s1"});
    unitptr w = wire(a, unit_of(a)->out[0], b, unit_of(b)->inp[0], 2);
    // The original connects source pins 0 and 1, but small has just one, so the copy is refused as
    // a whole and not made with part of its connections.
    EXPECT_EQ(VyrWireCanBeCopied(small, b, unit_of(small)->out[0], unit_of(b)->inp[0], w, circuit_icon_),
              nullptr);
    unitptr b2 = add_icon(300, 300, {"s2"}, {});
    unitptr copy = VyrWireCanBeCopied(a, b2, unit_of(a)->out[0], unit_of(b2)->inp[0], w, circuit_icon_);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(sources(copy), (std::vector<int>{0, 1}));
    // This way of copying takes over the centre without the shift that IruxallCopyOfWire adds.
    EXPECT_FLOAT_EQ(VyrWireRecord(copy)->shape[0], VyrWireRecord(w)->shape[0]);
}

} // namespace

namespace {

/* A rebuilt icon takes over the ends of its host's wires at the old one;
 * other wires and an icon handed itself are left alone. */
TEST_F(Wires, ChangedWiresEndAtTheNewIcon) {
    make_circuit();
    unitptr a = add_icon(100, 100, {}, {"s1"});
    unitptr b = add_icon(300, 100, {"s1"}, {"s1"});
    unitptr c = add_icon(500, 100, {"s1"}, {});
    // Has the same input and output fields as b, so the wires find matching fields at their new
    // end.
    unitptr fresh = add_icon(300, 300, {"s1"}, {"s1"});
    unitptr in = wire(a, unit_of(a)->out[0], b, unit_of(b)->inp[0]);
    unitptr out = wire(b, unit_of(b)->out[0], c, unit_of(c)->inp[0]);
    unitptr other = wire(a, unit_of(a)->out[0], c, unit_of(c)->inp[0]);
    // The old and the new icon are the same here, so the wire must come through unchanged.
    VyrChangeWiresToNewUnit(b, nullptr, b);
    EXPECT_EQ(VyrWireRecord(in)->dst_icon, b);
    // One wire ends at b and the other starts there, so this covers a replaced destination and a
    // replaced source. The far ends, a and c, must not change.
    VyrChangeWiresToNewUnit(b, nullptr, fresh);
    EXPECT_EQ(VyrWireRecord(in)->src_icon, a);
    EXPECT_EQ(VyrWireRecord(in)->dst_icon, fresh);
    EXPECT_EQ(VyrWireRecord(out)->src_icon, fresh);
    EXPECT_EQ(VyrWireRecord(out)->dst_icon, c);
    EXPECT_EQ(VyrWireRecord(other)->src_icon, a);
    EXPECT_EQ(VyrWireRecord(other)->dst_icon, c);
}

} // namespace
