/* The type registry: definitions, deletion and revival, base types, types
 * of void and special pins and their reconciliation on join and unjoin. */
#include <string>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"
#include "type_test_types.h"

namespace {

using ruxtest::Box;
using ruxtest::copy_box;
using ruxtest::free_box;
using ruxtest::live_boxes;
using TypeRegistry = ruxtest::RuxTest;

// Tests the type registry first by itself, then through the pins of units and through joins. The
// early tests define, delete and revive types and derive them from each other; the later ones give
// types to pins, join and unjoin them, and compare type names, data addresses and the number of
// live boxes. The helpers are copy and check functions with a known answer, or link pins by hand
// so that type reconciliation runs without join_pq. Each test registers type names that no other
// test here uses.
void *other_copy(void *old, void *src) { return copy_box(old, src); }
// Used as a type's check function: 0 turns down any pair of values.
int refuse(void *, void *) { return 0; }
// A negative answer accepts the pair, but on a join the reader's value is copied to the writer.
int copy_back(void *, void *) { return -1; }

/* Links r as the first reader of w, sharing w's data, as a join does. */
void link_reader(pin *r, pin *w) {
    // Readers form a chain that ends at the writer. With readers present, r points to the former
    // first one and the flag says so; otherwise r points to w itself.
    r->link = w->rdr != nullptr ? w->rdr : w;
    if (w->rdr != nullptr) r->flags |= PIN_LINK_IS_READER;
    w->rdr = r;
    r->adr = w->adr;
}

/* Takes r, the first reader of w, out of w's list again. */
void unlink_first_reader(pin *r, pin *w) {
    // The flag must be read before it is cleared, as it tells whether link holds the next reader
    // or the writer. This works for the first reader only; further down the chain it would drop
    // the readers before r.
    w->rdr = (r->flags & PIN_LINK_IS_READER) ? r->link : nullptr;
    r->link = nullptr;
    r->flags &= ~PIN_LINK_IS_READER;
    // The data belong to w, so r must not keep their address.
    r->adr = nullptr;
}

// Keeps a missing type name, shown as "(null)", apart from the empty name of an untyped void pin,
// and avoids building a string from a null pointer.
std::string type_of(pin *p) {
    const char *name = rux_typename_of(p);
    return name != nullptr ? name : "(null)";
}

TEST_F(TypeRegistry, RedefinitionDeletionAndRevival) {
    ASSERT_EQ(rux_typedef("RegBox", nullptr, copy_box, free_box), 1);
    typedescr *entry = rux_typedescr_of("RegBox");
    ASSERT_NE(entry, nullptr);
    char *name = rux_shared_typename_for("RegBox");
    // The shared name is the entry's own string, so the pointers are compared and not just the
    // text.
    EXPECT_EQ(name, entry->name);
    EXPECT_STREQ(name, "RegBox");

    EXPECT_EQ(rux_typedef("RegBox", refuse, copy_box, free_box), 1); /* same copy and free */
    EXPECT_EQ(diag(), "");
    // A definition with the same copy and free functions is accepted but changes nothing: the new
    // check function is not taken over.
    EXPECT_EQ(entry->check, nullptr);

    // other_copy does the same as copy_box, but the functions are compared by address, so this
    // counts as a different type.
    EXPECT_EQ(rux_typedef("RegBox", nullptr, other_copy, free_box), 0);
    EXPECT_EQ(diag(), "rux_typedef: illegal attempt to redefine existing type \"RegBox\"!");
    EXPECT_EQ(entry->copy, copy_box);

    /* Deletion keeps the entry and its name for the pins that hold them. */
    EXPECT_EQ(rux_typedef("RegBox", nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(rux_typedescr_of("RegBox"), nullptr);
    EXPECT_EQ(rux_shared_typename_for("RegBox"), nullptr);
    EXPECT_EQ(rux_functions_of_type("RegBox", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(entry->copy, nullptr);
    EXPECT_EQ(entry->freefn, nullptr);
    EXPECT_STREQ(entry->name, "RegBox");

    clear_diag();
    // After deletion a different copy function is accepted. The type comes back in the same entry
    // with the same name pointer, so pointers held since before the deletion are valid for the new
    // definition.
    ASSERT_EQ(rux_typedef("RegBox", nullptr, other_copy, free_box), 1);
    EXPECT_EQ(diag(), "");
    EXPECT_EQ(rux_typedescr_of("RegBox"), entry);
    EXPECT_EQ(rux_shared_typename_for("RegBox"), name);
    RuxTypeCopyFn copy = nullptr;
    RuxTypeFreeFn freefn = nullptr;
    EXPECT_EQ(rux_functions_of_type("RegBox", nullptr, &copy, &freefn), 1);
    EXPECT_EQ(copy, other_copy);
    EXPECT_EQ(freefn, free_box);

    // Null arguments leave the functions as they are, so only the check is replaced.
    EXPECT_EQ(rux_type_redef("RegBox", refuse, nullptr, nullptr), 1);
    EXPECT_EQ(entry->check, refuse);
    EXPECT_EQ(entry->copy, other_copy);
    EXPECT_EQ(rux_type_redef("RegNoSuchType", refuse, nullptr, nullptr), 0);
    EXPECT_EQ(rux_typedescr_of(nullptr), nullptr);
}

TEST_F(TypeRegistry, OnlyALaterTypeDerivesAndDerivedDataFlowToBases) {
    rux_typedef("RegBase", nullptr, copy_box, free_box);
    rux_typedef("RegMid", nullptr, copy_box, free_box);
    rux_typedef("RegLeaf", nullptr, copy_box, free_box);
    EXPECT_EQ(rux_typedef_basetype("RegBase", "RegMid"), 0); /* RegBase came first */
    EXPECT_EQ(rux_typedescr_of("RegBase")->base, nullptr);
    EXPECT_EQ(rux_typedef_basetype("RegMid", "RegBase"), 1);
    EXPECT_EQ(rux_typedef_basetype("RegLeaf", "RegMid"), 1);

    typedescr *base = rux_typedescr_of("RegBase");
    typedescr *mid = rux_typedescr_of("RegMid");
    typedescr *leaf = rux_typedescr_of("RegLeaf");
    EXPECT_EQ(mid->base, base);
    // leaf reaches base in two steps, through mid. The reverse direction fails, as does a null
    // type.
    EXPECT_EQ(rux_compatible_borrowed_types(leaf, base, nullptr, nullptr), 1);
    EXPECT_EQ(rux_compatible_borrowed_types(leaf, leaf, nullptr, nullptr), 1);
    EXPECT_EQ(rux_compatible_borrowed_types(base, leaf, nullptr, nullptr), 0);
    EXPECT_EQ(rux_compatible_borrowed_types(nullptr, leaf, nullptr, nullptr), 0);

    /* A type deleted and defined again goes behind the types that derive
     * from it; it may still not derive from them: the chain would loop. */
    ASSERT_EQ(rux_typedef("RegMid", nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(rux_typedef("RegMid", nullptr, copy_box, free_box), 1);
    EXPECT_EQ(rux_typedef_basetype("RegMid", "RegLeaf"), 0);
    // The base set before the deletion is still there after the revival and the refused call.
    EXPECT_EQ(mid->base, base);
    EXPECT_EQ(rux_typedef_basetype("RegMid", "RegBase"), 1);

    /* The derived type's check has the last word, negative included. */
    rux_type_redef("RegLeaf", refuse, nullptr, nullptr);
    EXPECT_EQ(rux_compatible_borrowed_types(leaf, base, nullptr, nullptr), 0);
    rux_type_redef("RegLeaf", copy_back, nullptr, nullptr);
    EXPECT_EQ(rux_compatible_borrowed_types(leaf, mid, nullptr, nullptr), -1);
}

TEST_F(TypeRegistry, TypingPinsOfUnits) {
    ruxtest::define_box_type("TypBox");
    ruxtest::define_box_type("TypOther");
    // Boxes are counted against this starting number, so values left from elsewhere do not matter.
    const int boxes = live_boxes();
    unitptr prim = primitive_unit2(1, "<TypBox>v", 1, "s1", ROOT);
    unitptr box = void_unit2(1, "<TypBox>", 0, ROOT);
    ASSERT_NE(prim, nullptr);
    ASSERT_NE(box, nullptr);
    pin *special = prim->inp[0]->p[0];
    pin *vd = prim->inp[0]->p[1];
    EXPECT_EQ(type_of(special), "TypBox");
    EXPECT_EQ(type_of(vd), "");
    EXPECT_TRUE(rux_is_typeless_void(vd));
    EXPECT_EQ(type_of(prim->out[0]->p[0]), "(null)");
    EXPECT_EQ(ruxtest::box_value(special), 0);
    // Each of the two special pins gets a box when its unit is made; the untyped void pin gets
    // none.
    EXPECT_EQ(live_boxes(), boxes + 2);
    EXPECT_STREQ(rux_description_of_typed_pin(special), "box 0");
    EXPECT_STREQ(rux_description_of_typed_pin(vd), "");

    /* A new type frees the old value through its own type. */
    ASSERT_EQ(rux_typedef_for_p(special, "TypOther"), 1);
    EXPECT_EQ(type_of(special), "TypOther");
    // One box is freed and one made, so the count stays.
    EXPECT_EQ(live_boxes(), boxes + 2);
    // Naming a type for the void pin gives it a value as well, the third box. The empty name below
    // frees it again and leaves a null address.
    ASSERT_EQ(rux_typedef_for_p(vd, "TypBox"), 1);
    EXPECT_EQ(type_of(vd), "TypBox");
    EXPECT_FALSE(rux_is_typeless_void(vd));
    EXPECT_EQ(live_boxes(), boxes + 3);
    ASSERT_EQ(rux_typedef_for_p(vd, ""), 1);
    EXPECT_EQ(vd->adr, nullptr);
    EXPECT_EQ(type_of(vd), "");
    EXPECT_EQ(live_boxes(), boxes + 2);
    EXPECT_EQ(diag(), "");

    struct Refusal {
        pin *p;
        const char *name;
        const char *text;
    } refusals[] = {
        {special, nullptr,
         "(in \"rux_typedef_for_p\"):\nillegal attempt to set RUX_SPECIAL pin to RUX_VOID!\n"},
        {prim->out[0]->p[0], "TypBox",
         "(in \"rux_typedef_for_p\"): illegal attempt to assign type \"TypBox\" to s-pin!\n"},
        {special, "TypNoSuch",
         "(in \"rux_typedef_for_p\"): illegal reference to non-existent type \"TypNoSuch\"!\n"},
    };
    // Each refusal must return 0, report its text and leave the pin alone. Clearing first keeps
    // one report from satisfying the check of the next.
    for (const Refusal &r : refusals) {
        clear_diag();
        EXPECT_EQ(rux_typedef_for_p(r.p, r.name), 0);
        EXPECT_NE(diag().find(r.text), std::string::npos) << diag();
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(diag().rfind("Error in line #0 of file \"---\"", 0), 0u) << diag();
    }
    EXPECT_EQ(type_of(special), "TypOther"); /* a primitive unit's pin stays */
    EXPECT_EQ(t_of_p(special), '<');

    /* A container's pin becomes untyped void. */
    pin *cpin = box->inp[0]->p[0];
    // The call fails and still changes the pin: the unknown name turns it from special to void. On
    // the primitive unit's pin above, the same failure changed nothing.
    EXPECT_EQ(rux_typedef_for_p(cpin, "TypNoSuch"), 0);
    EXPECT_EQ(t_of_p(cpin), 'v');
    EXPECT_TRUE(rux_is_typeless_void(cpin));

    remove_unit(prim);
    remove_unit(box);
    EXPECT_EQ(live_boxes(), boxes);
}

TEST_F(TypeRegistry, UntypedVoidReaderTakesTheSpecialWritersType) {
    ruxtest::define_box_type("JoinBox");
    unitptr w = primitive_unit2(0, 1, "<JoinBox>", ROOT);
    unitptr r = primitive_unit2(1, "v", 1, "v", ROOT);
    pin *writer = w->out[0]->p[0];
    pin *reader = r->inp[0]->p[0];
    pin *next = r->out[0]->p[0]; /* reads the reader, as a container's pins do */
    // next hangs on reader and reader on writer, which makes a chain of three pins to carry the
    // type down.
    link_reader(next, reader);
    link_reader(reader, writer);
    EXPECT_EQ(rux_typedef_for_join(writer, reader), 1);
    EXPECT_EQ(type_of(reader), "JoinBox");
    EXPECT_EQ(type_of(next), "JoinBox");
    EXPECT_EQ(rux_compatible_void_pp(writer, next), 1);

    unlink_first_reader(reader, writer);
    // The arguments are the writer, then the pin that left it. With no special pin in its chain,
    // both the reader and next fall back to untyped void.
    EXPECT_EQ(rux_typedef_for_unjoin(writer, reader), -1); /* the reader's chain lost its type */
    EXPECT_EQ(type_of(reader), "");
    EXPECT_EQ(type_of(next), "");
    unlink_first_reader(next, reader);
    remove_unit(w);
    remove_unit(r);
}

TEST_F(TypeRegistry, UntypedVoidWriterChainTakesTheSpecialReadersType) {
    ruxtest::define_box_type("ChainBox");
    unitptr w = primitive_unit2(0, 1, "v", ROOT);
    unitptr r = primitive_unit2(1, "<ChainBox>", 0, ROOT);
    pin *writer = w->out[0]->p[0];
    pin *reader = r->inp[0]->p[0];
    // link_reader overwrites the reader's address, so its own box is remembered here and put back
    // before the unit is removed; otherwise no pin would hold the box any more.
    void *own = reader->adr;
    link_reader(reader, writer);
    EXPECT_EQ(rux_typedef_for_join(writer, reader), 1);
    EXPECT_EQ(type_of(writer), "ChainBox");

    unlink_first_reader(reader, writer);
    /* No special pin below keeps the writer's chain typed. */
    EXPECT_EQ(rux_typedef_for_unjoin(writer, reader), 1);
    EXPECT_EQ(type_of(writer), "");
    EXPECT_EQ(type_of(reader), "ChainBox");
    reader->adr = own;
    remove_unit(w);
    remove_unit(r);
}

TEST_F(TypeRegistry, JoinOfNamedTypesFollowsDerivation) {
    rux_typedef("JnBase", nullptr, copy_box, free_box);
    rux_typedef("JnDerived", nullptr, copy_box, free_box);
    rux_typedef("JnStranger", nullptr, copy_box, free_box);
    rux_typedef_basetype("JnDerived", "JnBase");
    // The specification lists pins in order: two special inputs and two void ones, then two
    // special outputs. The pointers below rely on these positions.
    unitptr u = primitive_unit2(1, "<JnBase><JnDerived>vv", 1, "<JnDerived><JnBase>", ROOT);
    pin *base_in = u->inp[0]->p[0];
    pin *derived_in = u->inp[0]->p[1];
    pin *derived_out = u->out[0]->p[0];
    pin *base_out = u->out[0]->p[1];
    // A derived value may flow into a pin of its base type, but a base value may not flow into a
    // derived one.
    EXPECT_EQ(rux_typedef_for_join(derived_out, base_in), 1);
    EXPECT_EQ(rux_typedef_for_join(base_out, derived_in), 0);
    EXPECT_EQ(rux_typedef_for_join(derived_out, derived_in), 1);

    /* A typed void pin refuses a stranger; untyped ones accept anything. */
    pin *typed_void = u->inp[0]->p[2];
    ASSERT_EQ(rux_typedef_for_p(typed_void, "JnStranger"), 1);
    EXPECT_EQ(rux_typedef_for_join(derived_out, typed_void), 0);
    EXPECT_EQ(rux_compatible_void_pp(derived_out, typed_void), 0);
    // The fourth input was never given a type, so it takes what the third, now typed, refuses.
    EXPECT_EQ(rux_compatible_void_pp(derived_out, u->inp[0]->p[3]), 1);
    remove_unit(u);
}

TEST_F(TypeRegistry, FreeingAndCopyingPinData) {
    ruxtest::define_box_type("DataBox");
    const int boxes = live_boxes();
    unitptr u = primitive_unit2(1, "<DataBox>", 1, "<DataBox>", ROOT);
    pin *a = u->inp[0]->p[0];
    pin *b = u->out[0]->p[0];
    static_cast<Box *>(a->adr)->value = 7;
    void *copy = rux_copy_void_p(b, a);
    EXPECT_EQ(copy, b->adr); /* the copy function reused the old value */
    EXPECT_EQ(ruxtest::box_value(b), 7);
    // Without a target pin the copy is a new value that belongs to the caller, hence the free_box.
    void *fresh = rux_copy_void_p(nullptr, a);
    EXPECT_EQ(static_cast<Box *>(fresh)->value, 7);
    free_box(fresh);
    /* Readers of freed data lose them as well. */
    unitptr r = primitive_unit2(1, "<DataBox>", 0, ROOT);
    // The join frees the reader's own box, and from then on both pins hold one address. Freeing b
    // must clear both, or the reader would point to freed memory.
    ASSERT_EQ(join_pq(r->inp[0]->p[0], b), 1);
    EXPECT_EQ(r->inp[0]->p[0]->adr, b->adr);
    rux_free_pindata(b);
    EXPECT_EQ(b->adr, nullptr);
    EXPECT_EQ(r->inp[0]->p[0]->adr, nullptr);
    // Only the box of pin a is left.
    EXPECT_EQ(live_boxes(), boxes + 1);
    remove_unit(r);
    rux_free_pindata(a);
    EXPECT_EQ(a->adr, nullptr);
    EXPECT_STREQ(rux_description_of_typed_pin(a), "");
    EXPECT_EQ(live_boxes(), boxes);
    // Both pins of u have lost their data by now, so removing the unit must not free anything a
    // second time.
    remove_unit(u);
    EXPECT_EQ(live_boxes(), boxes);
}

} // namespace

namespace {

using TypedJoins = ruxtest::RuxTest;

TEST_F(TypedJoins, VoidInputTakesTheTypeOnJoinAndDropsItOnUnjoin) {
    ruxtest::define_box_type("VoidBox");
    const int boxes = live_boxes();
    unitptr w = primitive_unit2(0, 1, "<VoidBox>", ROOT);
    unitptr r = primitive_unit2(1, "v", 0, ROOT);
    pin *writer = w->out[0]->p[0];
    pin *reader = r->inp[0]->p[0];
    static_cast<Box *>(writer->adr)->value = 4;
    // join_pq takes the reader first and then the writer, the reverse of rux_typedef_for_join.
    ASSERT_EQ(join_pq(reader, writer), 1);
    EXPECT_EQ(type_of(reader), "VoidBox");
    EXPECT_EQ(reader->adr, writer->adr);
    EXPECT_STREQ(rux_description_of_typed_pin(reader), "box 4");

    ASSERT_EQ(unjoin_pq(reader, writer), 1);
    EXPECT_EQ(type_of(reader), "");
    EXPECT_NE(reader->adr, writer->adr); /* an empty value of its own */
    // Only the writer's box is counted: the reader's new value is not a box, since the pin is
    // untyped again.
    EXPECT_EQ(live_boxes(), boxes + 1);
    remove_unit(w);
    remove_unit(r);
    EXPECT_EQ(live_boxes(), boxes);
}

TEST_F(TypedJoins, UntypedChainTakesTheReadersDataAndGivesItBack) {
    ruxtest::define_box_type("ChainData");
    const int boxes = live_boxes();
    unitptr w = primitive_unit2(0, 1, "v", ROOT);
    unitptr r = primitive_unit2(1, "<ChainData>", 0, ROOT);
    pin *writer = w->out[0]->p[0];
    pin *reader = r->inp[0]->p[0];
    // Remembers the address, because the test is about which pin holds this very box and not about
    // equal contents.
    void *value = reader->adr;
    static_cast<Box *>(value)->value = 9;
    ASSERT_EQ(join_pq(reader, writer), 1);
    EXPECT_EQ(writer->adr, value); /* moved to the start of the chain */
    EXPECT_EQ(reader->adr, value);
    EXPECT_EQ(type_of(writer), "ChainData");

    ASSERT_EQ(unjoin_pq(reader, writer), 1);
    EXPECT_EQ(reader->adr, value); /* the reader keeps it, the chain starts empty */
    EXPECT_EQ(type_of(writer), "");
    // The writer does not go back to a null address but gets a value of its own.
    EXPECT_NE(writer->adr, nullptr);
    remove_unit(w);
    remove_unit(r);
    EXPECT_EQ(live_boxes(), boxes);
}

TEST_F(TypedJoins, NegativeCheckCopiesTheReadersValueToTheWriter) {
    rux_typedef("CopyBack", copy_back, copy_box, free_box);
    const int boxes = live_boxes();
    unitptr w = primitive_unit2(0, 1, "<CopyBack>", ROOT);
    unitptr r = primitive_unit2(1, "<CopyBack>", 0, ROOT);
    pin *writer = w->out[0]->p[0];
    pin *reader = r->inp[0]->p[0];
    static_cast<Box *>(writer->adr)->value = 1;
    static_cast<Box *>(reader->adr)->value = 5;
    ASSERT_EQ(join_pq(reader, writer), 1);
    // The check answers -1, so the reader's 5 replaces the writer's 1. Without it the writer's
    // value would win.
    EXPECT_EQ(ruxtest::box_value(writer), 5);
    EXPECT_EQ(reader->adr, writer->adr);
    // The two pins now share the writer's box; the reader's own has been freed.
    EXPECT_EQ(live_boxes(), boxes + 1);
    remove_unit(r);
    remove_unit(w);
    EXPECT_EQ(live_boxes(), boxes);
}

TEST_F(TypedJoins, ValuesCopiedByTheSourcesType) {
    ruxtest::define_box_type("CopyA");
    ruxtest::define_box_type("CopyB");
    const int boxes = live_boxes();
    unitptr u = primitive_unit2(1, "<CopyA>v<CopyB>", 1, "<CopyA>", ROOT);
    pin *source = u->out[0]->p[0];
    pin *same = u->inp[0]->p[0];
    pin *untyped = u->inp[0]->p[1];
    pin *other = u->inp[0]->p[2];
    static_cast<Box *>(source->adr)->value = 6;
    EXPECT_EQ(copy_values_of_p(source, same), 1);
    EXPECT_EQ(ruxtest::box_value(same), 6);
    // Copying makes a separate value and does not share the address as a join does.
    EXPECT_NE(same->adr, source->adr);
    EXPECT_EQ(copy_values_of_p(source, untyped), 1); /* takes the type with the value */
    EXPECT_EQ(type_of(untyped), "CopyA");
    EXPECT_EQ(ruxtest::box_value(untyped), 6);
    // Two types without derivation do not mix, even though their values are built alike; the
    // target keeps its 0.
    EXPECT_EQ(copy_values_of_p(source, other), 0);
    EXPECT_EQ(ruxtest::box_value(other), 0);
    remove_unit(u);
    EXPECT_EQ(live_boxes(), boxes);
}

TEST_F(TypedJoins, IncompatibleNamedTypesAreRefused) {
    ruxtest::define_box_type("RefA");
    ruxtest::define_box_type("RefB");
    unitptr w = primitive_unit2(0, 1, "<RefA>", ROOT);
    unitptr r = primitive_unit2(1, "<RefB>", 0, ROOT);
    void *own = r->inp[0]->p[0]->adr;
    EXPECT_EQ(join_pq(r->inp[0]->p[0], w->out[0]->p[0]), 0);
    EXPECT_EQ(w_of(r->inp[0]->p[0]), nullptr);
    // A refused join must leave the reader as it was, with no writer and its own value still in
    // place.
    EXPECT_EQ(r->inp[0]->p[0]->adr, own);
    remove_unit(w);
    remove_unit(r);
}

} // namespace

namespace {

using TypedJoinSequences = ruxtest::RuxTest;

// True for void and special pins, the two kinds that are compared by address below.
bool is_named(pin *p) { return t_of_p(p) == 'v' || t_of_p(p) == '<'; }

/* Joins, unjoins, resizes, runs and removals of typed and array pins in a
 * fixed random order; ASan reports any leak, double free or stale read. */
TEST_F(TypedJoinSequences, RandomSequenceStaysSound) {
    ruxtest::define_box_type("SeqBox");
    const int boxes = live_boxes();
    const char *kinds[] = {"f4", "s4", "<F>", "v", "<SeqBox>", "<F>v<SeqBox>"};
    auto make = [&](unsigned k) {
        const char *spec = kinds[k % 6];
        if (k % 7 == 6) {
            /* A container whose input feeds a subunit. */
            unitptr box = void_unit2(1, "<F>", 1, "<F>", ROOT);
            unitptr sub = primitive_unit2(1, "<F>", 1, "<F>", box);
            // The container's input pin serves the subunit, and its output pin reads the subunit's
            // output, so chains pass through the container in both directions.
            join_pq(sub->inp[0]->p[0], box->inp[0]->p[0]);
            join_pq(box->out[0]->p[0], sub->out[0]->p[0]);
            return box;
        }
        return primitive_unit2(1, spec, 1, spec, ROOT);
    };
    std::vector<unitptr> units;
    // Units 6 and 13 become containers. The other twelve use each of the six specifications twice.
    for (unsigned k = 0; k < 14; ++k) units.push_back(make(k));
    auto pick_pin = [&](unsigned r, bool output) -> pin * {
        unitptr u = units[r % units.size()];
        field *f = output ? u->out[0] : u->inp[0];
        // One random number picks unit and pin: 103 gives unit 103 % 14 = 5, and with three pins
        // pin (103 / 16) % 3 = 0.
        return f->p[(r / 16) % static_cast<unsigned>(f->np)];
    };
    unsigned seed = 12345;
    auto next = [&seed]() {
        // Unsigned arithmetic wraps without undefined behaviour, so each run repeats the same
        // sequence. The lowest bits of such a generator have short periods, so they are shifted
        // away.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFFu;
    };
    // The counter is compared again at the end: the steps must not raise a warning.
    const int before = WARNINGS_FOUND;
    for (int step = 0; step < 3000; ++step) {
        // Half of the steps join, two in ten unjoin, and one in ten each resizes, runs or replaces
        // a unit.
        const unsigned op = next() % 10;
        if (op < 5) {
            pin *w = pick_pin(next(), true);
            pin *r = pick_pin(next(), false);
            // Skips pairs that do not fit, pairs already joined and pins of one unit, so that
            // join_pq gets only requests it can meet.
            if (compatible_pp(w, r) && !is_rdr(w, r) && u_of_p(w) != u_of_p(r)) join_pq(r, w);
        } else if (op < 7) {
            pin *r = pick_pin(next(), false);
            if (pin *w = w_of(r)) unjoin_pq(r, w);
        } else if (op == 7) {
            pin *p = pick_pin(next(), true);
            // A pin with a writer shows the writer's array, so only pins at the start of a chain
            // are resized.
            if (rux_is_dynarray_p(p, 'f') && w_of(p) == nullptr) {
                auto *data =
                    static_cast<float *>(rux_resize_dynarray_p(p, static_cast<int>(next() % 6)));
                if (data != nullptr) data[0] = 1.0f;
            }
        } else if (op == 8) {
            exec_unit(units[next() % units.size()]);
        } else {
            const size_t k = next() % units.size();
            remove_unit(units[k]);
            // The unit may still be joined when it is removed. Its place is filled at once, so the
            // list never holds a removed unit and keeps its 14 entries.
            units[k] = make(next());
        }
        /* Every reader shows what its writer serves. */
        for (unitptr u : units) {
            for (int j = 0; j < u->inp[0]->np; ++j) {
                pin *r = u->inp[0]->p[j];
                pin *w = w_of(r);
                if (w != nullptr && is_named(r) && is_named(w)) {
                    // Checked after each step, so a reader left with an old address is caught at
                    // the step that caused it, whose number is printed.
                    ASSERT_EQ(r->adr, w->adr) << step;
                }
            }
        }
        /* Reading every array checks its record against ASan. */
        for (unitptr u : units)
            for (field *f : {u->inp[0], u->out[0]})
                for (int j = 0; j < f->np; ++j)
                    if (rux_is_dynarray_p(f->p[j], 'f'))
                        (void)rux_description_of_typed_pin(f->p[j]);
    }
    EXPECT_EQ(WARNINGS_FOUND, before);
    for (unitptr u : units) remove_unit(u);
    // Whatever joins are left when the units go, each box must have been freed exactly once.
    EXPECT_EQ(live_boxes(), boxes);
}

} // namespace
