/* Fields and pins of wired units inserted, removed and retyped: the unit's
 * interface and every wire record and shared connection table follow. */
#include <string>
#include <vector>

#include "circuit_fixture.h"
#include "containers/field_pin_edits.h"

namespace {

using vyrtest::CircuitTest;

// Each test builds a small circuit of icons, joins them with wire(), and then edits fields or pins
// through the icon of the unit concerned. The edits are checked in three places: the unit's field
// and pin arrays, the field indexes in the wire records, and the connection table that sources()
// copies out. Field pointers taken before an edit are used again afterwards, because fields keep
// their identity while their index changes.
class FieldPinEdits : public CircuitTest {
protected:
    // Mode 2 connects the pins at once, while mode -1 makes a wire without connections, which
    // tests fill with AddConnectionFromTo. The check is not fatal, so the wire can be returned
    // from here.
    unitptr wire(unitptr a, field *fa, unitptr b, field *fb, int mode = 2) {
        unitptr w = wire_unit(a, b, fa, fb, 0, mode, circuit_icon_);
        EXPECT_NE(w, nullptr) << diag();
        return w;
    }
    // The index of an entry is the destination pin, its value the source pin, and -1 means
    // unconnected: {1, 0} feeds pin 0 from source pin 1 and pin 1 from source pin 0.
    static std::vector<int> sources(unitptr w) {
        VyrWireDef_ *def = getWireDef(w);
        return std::vector<int>(def->src, def->src + def->n);
    }
    // The text from fmt_of_f belongs to the caller, so it is copied and freed; null becomes an
    // empty string.
    static std::string format_of(field *f) {
        char *text = fmt_of_f(f);
        std::string s = text ? text : "";
        std::free(text);
        return s;
    }
};

// In both calls the index comes first and the icon last, with the side just before it: 0 for
// inputs, 1 for outputs.
TEST_F(FieldPinEdits, FieldsAddedAndRemovedKeepWiresOnTheirFields) {
    make_circuit();
    unitptr a = add_icon(100, 100, {}, {"s1", "s1", "s1"});
    unitptr b = add_icon(300, 100, {"s1", "s1"}, {});
    unitptr w0 = wire(a, unit_of(a)->out[0], b, unit_of(b)->inp[0]);
    unitptr w1 = wire(a, unit_of(a)->out[1], b, unit_of(b)->inp[1]);
    unitptr w2 = wire(a, unit_of(a)->out[2], b, unit_of(b)->inp[0]);

    /* a field at 5 of a side with 2: empty fields 2 to 4, then field 5 */
    ASSERT_EQ(VyrAddField(5, 3, 0, b), 0);
    ASSERT_EQ(unit_of(b)->ninp, 6);
    for (int k = 2; k < 5; ++k) EXPECT_EQ(unit_of(b)->inp[k]->np, 0) << k;
    EXPECT_EQ(unit_of(b)->inp[5]->np, 3);
    EXPECT_EQ(VyrWireRecord(w0)->dst_field, 0);
    EXPECT_EQ(VyrWireRecord(w1)->dst_field, 1);

    /* inserted in front: the wires below move up */
    ASSERT_EQ(VyrAddField(0, -4, 0, b), 0);
    // A negative count asks for one vector: -4 gives a single pin of four elements, where 3 above
    // gave three scalar pins.
    EXPECT_EQ(unit_of(b)->inp[0]->dim, -4);
    EXPECT_EQ(VyrWireRecord(w0)->dst_field, 1);
    EXPECT_EQ(VyrWireRecord(w1)->dst_field, 2);
    EXPECT_EQ(VyrWireRecord(w0)->src_field, 0) << "the other end stays";

    /* removing field 0 of three renumbers the wires of fields 1 and 2 */
    ASSERT_EQ(VyrAddField(0, 1, 1, a), 0);
    // The field just put in front of the outputs of a is taken out again, so the source field of
    // w2 goes from 2 to 3 and back to 2.
    ASSERT_EQ(VyrRemoveField(0, 1, a), 1);
    ASSERT_EQ(unit_of(a)->nout, 3);
    // This removes the vector field inserted in front, which leaves 6 of 7 inputs and brings the
    // wires back from fields 1 and 2 to 0 and 1.
    ASSERT_EQ(VyrRemoveField(0, 0, b), 1);
    EXPECT_EQ(VyrWireRecord(w0)->dst_field, 0);
    EXPECT_EQ(VyrWireRecord(w1)->dst_field, 1);
    EXPECT_EQ(VyrWireRecord(w2)->src_field, 2);
    field *f = unit_of(b)->inp[1];
    EXPECT_EQ(w_of(f->p[0]), unit_of(a)->out[1]->p[0]);

    /* a connected field: -1, nothing changes; no such field: 0 */
    EXPECT_EQ(VyrRemoveField(1, 0, b), -1);
    EXPECT_EQ(unit_of(b)->ninp, 6);
    EXPECT_EQ(unit_of(b)->inp[1], f);
    EXPECT_EQ(VyrRemoveField(6, 0, b), 0);
    EXPECT_EQ(VyrRemoveField(-1, 0, b), 0);
}

TEST_F(FieldPinEdits, RemovingAFieldDropsItsUnconnectedWire) {
    make_circuit();
    unitptr a = add_icon(100, 100, {}, {"s1"});
    unitptr b = add_icon(300, 100, {"s1", "s1"}, {});
    unitptr idle = wire(a, unit_of(a)->out[0], b, unit_of(b)->inp[0], -1);
    unitptr busy = wire(a, unit_of(a)->out[0], b, unit_of(b)->inp[1]);
    ASSERT_EQ(getNumConnectionsOfWire(idle, getWireDef(idle)), 0);
    ASSERT_EQ(VyrRemoveField(0, 0, b), 1);
    // Only addresses are compared, so idle is not dereferenced after its removal.
    for (unitptr u : queue_of(circuit_icon_)) EXPECT_NE(u, idle);
    EXPECT_EQ(VyrWireRecord(busy)->dst_field, 0);
}

TEST_F(FieldPinEdits, PinsInsertedMoveConnectionsInEveryTable) {
    make_circuit();
    unitptr a = add_icon(100, 100, {}, {"s2"});
    unitptr c = add_icon(100, 300, {}, {"s1"});
    unitptr b = add_icon(300, 100, {"s2"}, {});
    field *in = unit_of(b)->inp[0];
    field *out = unit_of(a)->out[0];
    unitptr first = wire(a, out, b, in, -1);
    unitptr second = wire(c, unit_of(c)->out[0], b, in, -1);
    // The pin arguments are source, then destination. After both calls the shared table of field
    // in reads {1, 0}, with entry 0 owned by first and entry 1 by second.
    ASSERT_GE(AddConnectionFromTo(VyrWireRecord(first), 1, 0, first), 0);
    ASSERT_GE(AddConnectionFromTo(VyrWireRecord(second), 0, 1, second), 0);
    pin *old1 = in->p[1];

    /* three scalars at pin 1: old pin 1 becomes pin 4 with its connection */
    pin *made = VyrAddPin(nullptr, 3, 1, in, b);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(in->np, 5);
    EXPECT_EQ(in->p[1], made);
    EXPECT_EQ(in->p[4], old1);
    EXPECT_EQ(in->dim, 5);
    EXPECT_EQ(sources(first), (std::vector<int>{1, -1, -1, -1, 0}));
    EXPECT_EQ(getWireDef(first)->owner[4], second);
    EXPECT_EQ(w_of(in->p[4]), unit_of(c)->out[0]->p[0]);

    /* one pin more: the shared table grows by exactly one */
    ASSERT_NE(VyrAddPin(nullptr, 1, 0, in, b), nullptr);
    EXPECT_EQ(getWireDef(second)->n, 6);
    // Read through second this time: both wires see the same table, so the shift of first's entry
    // shows here too.
    EXPECT_EQ(sources(second), (std::vector<int>{-1, 1, -1, -1, -1, 0}));

    /* a source pin inserted before the connected one shifts its entry */
    ASSERT_NE(VyrAddPin(nullptr, 2, 0, out, a), nullptr);
    // The entry of first goes from 1 to 3 because two pins now precede its source pin. The 0 of
    // second stays, since its source is a pin of c.
    EXPECT_EQ(sources(first), (std::vector<int>{-1, 3, -1, -1, -1, 0}));

    /* connected pins stay; unconnected ones go and the tables close up */
    EXPECT_EQ(VyrRemovePin(1, in, b), 0);
    EXPECT_EQ(VyrRemovePin(5, in, b), 0);
    EXPECT_EQ(VyrRemovePin(9, in, b), 0);
    // From {-1, 3, -1, -1, -1, 0}, removing pin 2 gives {-1, 3, -1, -1, 0} and removing pin 0 then
    // gives {3, -1, -1, 0}.
    ASSERT_EQ(VyrRemovePin(2, in, b), 1);
    ASSERT_EQ(VyrRemovePin(0, in, b), 1);
    EXPECT_EQ(sources(second), (std::vector<int>{3, -1, -1, 0}));
    EXPECT_EQ(in->np, 4);
    EXPECT_EQ(w_of(in->p[0]), out->p[3]);
    EXPECT_EQ(VyrRemovePin(0, out, a), 1);
    EXPECT_EQ(sources(first), (std::vector<int>{2, -1, -1, 0}));
}

TEST_F(FieldPinEdits, DimensionsAndTypesOfChangedPins) {
    make_circuit();
    unitptr b = add_icon(300, 100, {"s1f10", "s2", "i3"}, {});
    field *f = unit_of(b)->inp[0];
    ASSERT_EQ(f->np, 2);
    ASSERT_EQ(VyrRemovePin(0, f, b), 1);
    EXPECT_EQ(f->dim, -10) << "a lone float pin reads as packed";

    // The rows build on each other, so their order matters. Field 1 goes from s2 to <F>s1, <F>f4
    // and c5f4, field 2 from i3 to <I> and s3. The dimension expected is the number of pins.
    struct Case {
        int type, count, field, pin;
        const char *format;
        int dim;
    } cases[] = {
        {'f', 0, 1, 0, "<F>s1", 2},   /* 0 elements: a dynamic array */
        {'i', 0, 2, 0, "<I>", 1},
        {'s', 3, 2, 0, "s3", 3},      /* scalars: the pin and two more */
        {'f', 4, 1, 1, "<F>f4", 2},
        {'c', 5, 1, 0, "c5f4", 2},
    };
    for (const Case &c : cases) {
        // The pin index is passed before the field index.
        VyrModifyPin(c.type, c.count, c.pin, c.field, 0, b);
        field *g = unit_of(b)->inp[c.field];
        EXPECT_EQ(format_of(g), c.format) << static_cast<char>(c.type) << c.count;
        EXPECT_EQ(g->dim, c.dim) << c.format;
    }
    field *g = unit_of(b)->inp[1];
    // With '*' any element type matches and its letter is returned; field 2 has become scalars by
    // now, so the answer is 0.
    EXPECT_EQ(rux_is_dynarray_p(unit_of(b)->inp[2]->p[0], '*'), 0);
    pin *dyn = VyrAddPin(nullptr, 0, 0, g, b);
    EXPECT_EQ(dyn, nullptr) << "no scalars asked for";
    pin *loose = rux_mk_dynarray_p(g, 'i');
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(rux_is_dynarray_p(loose, '*'), 'i');
    rm_p(loose);
    EXPECT_EQ(rux_mk_dynarray_p(g, 'x'), nullptr);

    /* a dynamic array template with count 0 copies its element type */
    VyrModifyPin('f', 0, 0, 0, 0, b);
    // The pin is fetched after the retyping, because it is the new dynamic array that serves as
    // template.
    pin *model = f->p[0];
    ASSERT_EQ(rux_is_dynarray_p(model, '*'), 'f');
    // Count 0 is enough here since the template supplies the type; without a template the same
    // count gave null above.
    pin *copy = VyrAddPin(model, 0, 1, f, b);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(rux_is_dynarray_p(copy, '*'), 'f');
    EXPECT_EQ(format_of(f), "<F><F>");
    pin *packed = VyrAddPin(nullptr, -6, 2, f, b);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(dim_of_p(packed), 6);
}

} // namespace
