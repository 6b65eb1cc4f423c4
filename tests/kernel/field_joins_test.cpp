/* Joins between fields: the writer side, the three relations and their
 * refusals, vector and scalar-field bridges, growth of open fields. */
#include <cstdarg>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "unit_fixture.h"

namespace {

using FieldJoins = ruxtest::UnitTest;

// Joins pins of small units, as whole fields with joinfields or from given pins with join, and
// checks which pin becomes the writer of which. Data runs from output to input between units with
// the same host, from a container's input down to its subunit's input, and from a subunit's output
// up to the container's output. w_of gives a reader's writer, or null. A vector and a run of
// scalars are bridged by a copy that follows the writer's exec. Refusals return 0 or -1 and leave
// text in diag(), which said() searches.
TEST_F(FieldJoins, ScalarsFeedAVectorOfTheirCount) {
    unitptr a = closed_unit({}, {"s3"});
    unitptr b = closed_unit({"f3"}, {});
    unitptr c = closed_unit({"i3"}, {});
    for (int k = 0; k < 3; ++k) val(out(a, 0, k)) = 1.5f * static_cast<float>(k + 1);
    EXPECT_EQ(joinfields(a, b, out_0, in_0), 1) << diag();
    EXPECT_EQ(join(c, a, in_0, out_0, 0, 0), 1) << diag(); /* writer found from directions */
    EXPECT_EQ(w_of(in(b, 0, 0)), out(a, 0, 0));
    EXPECT_EQ(w_of(in(c, 0, 0)), out(a, 0, 0));
    // Changed after the joins, so 7.9 can reach the readers only through the conversions that
    // exec_unit runs.
    val(out(a, 0, 2)) = 7.9f;
    EXPECT_EQ(exec_unit(a), 0); /* the writer's conversions follow its exec */
    EXPECT_FLOAT_EQ(val(in(b, 0, 0), 0), 1.5f);
    EXPECT_FLOAT_EQ(val(in(b, 0, 0), 1), 3.0f);
    EXPECT_FLOAT_EQ(val(in(b, 0, 0), 2), 7.9f);
    // 1.5 arrives as 1 and 7.9 as 7: the conversion to int cuts off, rounding would give 2 and 8.
    const int32_t *ints = static_cast<int32_t *>(get_adr(in(c, 0, 0)));
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[2], 7);
}

TEST_F(FieldJoins, VectorFeedsScalarsOfItsCount) {
    unitptr v = closed_unit({}, {"f3"});
    unitptr s = closed_unit({"s3"}, {});
    for (int k = 0; k < 3; ++k) val(out(v, 0, 0), k) = static_cast<float>(10 * (k + 1));
    EXPECT_EQ(joinfields(s, v, in_0, out_0), 1) << diag();
    EXPECT_EQ(exec_unit(v), 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(w_of(in(s, 0, k)), out(v, 0, 0));
        EXPECT_FLOAT_EQ(val(in(s, 0, k)), static_cast<float>(10 * (k + 1)));
    }
}

TEST_F(FieldJoins, DimensionMismatchesAreRefused) {
    unitptr a = closed_unit({}, {"s3", "f3"});
    unitptr four = closed_unit({"f4", "s4"}, {});
    EXPECT_EQ(joinfields(a, four, out_0, in_0), -1);
    EXPECT_TRUE(
        said("Error in line #0 of file \"---\" (in \"joinfields\"):\n failure to connect "
             "fields out0 and inp0 of units "))
        << diag();
    EXPECT_TRUE(said("(cannot connect scalar pin 0 to non-scalar pin 0!)"));
    clear_diag();
    // The 3 and 1 in the message are pin sizes: one vector of three against a single scalar, since
    // four scalars are no match for it.
    EXPECT_EQ(joinfields(a, four, out_1, in_1), -1);
    EXPECT_TRUE(said("(incompatible dimensions (3 and 1) of vector pins 0,0!)")) << diag();
    EXPECT_FALSE(connected(four->inp[0]));
    EXPECT_FALSE(connected(four->inp[1]));
}

TEST_F(FieldJoins, WriterSideIsFoundInEachRelation) {
    unitptr c = closed_container({"s1"}, {"s1"});
    unitptr sub = closed_unit({"s1"}, {"s1"}, c);
    unitptr sib = closed_unit({"s1"}, {"s1"});
    // u1, u2, d1 and d2 go to the call in this order, while writer and reader state the expected
    // flow, which must not depend on that order.
    struct Case {
        const char *what;
        unitptr u1, u2;
        fielddesc d1, d2;
        pin *writer, *reader;
    } cases[] = {
        {"sibling output first", c, sib, out_0, in_0, out(c, 0, 0), in(sib, 0, 0)},
        {"sibling input first", c, sib, in_0, out_0, out(sib, 0, 0), in(c, 0, 0)},
        {"container input first", c, sub, in_0, in_0, in(c, 0, 0), in(sub, 0, 0)},
        {"subunit input first", sub, c, in_0, in_0, in(c, 0, 0), in(sub, 0, 0)},
        {"container output first", c, sub, out_0, out_0, out(sub, 0, 0), out(c, 0, 0)},
        {"subunit output first", sub, c, out_0, out_0, out(sub, 0, 0), out(c, 0, 0)},
    };
    for (const Case &k : cases) {
        // Some pins serve as reader in more than one case, so a link from an earlier case is taken
        // off first.
        if (pin *w = w_of(k.reader)) unjoin_pq(k.reader, w);
        EXPECT_EQ(join(k.u1, k.u2, k.d1, k.d2, 0, 0), 1) << k.what << diag();
        EXPECT_EQ(w_of(k.reader), k.writer) << k.what;
        // The link made by join has to go, or the check of joinfields would pass on it.
        if (pin *w = w_of(k.reader)) unjoin_pq(k.reader, w);
        EXPECT_EQ(joinfields(k.u1, k.u2, k.d1, k.d2), 1) << k.what << diag();
        EXPECT_EQ(w_of(k.reader), k.writer) << k.what;
    }
}

TEST_F(FieldJoins, IllegalRelationsAreRefusedWithNothingJoined) {
    unitptr a = closed_unit({"s1"}, {"s1"});
    unitptr b = closed_unit({"s1"}, {"s1"});
    name_unit(b, "b%d"); /* a name is shown as it is, never filled in */
    ASSERT_STREQ(b->name, "b%d");
    unitptr box = closed_container({}, {});
    unitptr inner = closed_unit({"s1"}, {"s1"}, box);
    const std::string names = std::string(a->name) + " and " + b->name;
    struct Case {
        const char *what;
        // 0 is what joinfields gives when the units stand in no relation that allows the join; a
        // bad argument gives -1, as does each refusal by join here.
        int result;
        unitptr u1, u2;
        fielddesc d1, d2;
        int p1, p2;
        bool whole;
        std::string text;
    } cases[] = {
        {"outputs of siblings", 0, a, b, out_0, out_0, 0, 0, true,
         "fields out[0],out[0] of units " + names +
             " cannot be connected.\n(would require that one unit be a subunit of the other)\n"},
        {"inputs of siblings", 0, a, b, in_0, in_0, 0, 0, true,
         "fields inp[0],inp[0] of units " + names +
             " cannot be connected.\n(would require that one unit be a subunit of the other)\n"},
        {"output to another level", 0, a, inner, out_0, in_0, 0, 0, true,
         "fields out[0],in[0] of units " + std::string(a->name) + " and " + inner->name +
             " cannot be connected.\n(units are not on the same level!)\n"},
        {"input from another level", 0, a, inner, in_0, out_0, 0, 0, true,
         "fields inp[0],out[0] of units " + std::string(a->name) + " and " + inner->name +
             " cannot be connected.\n(units are not on the same level!)\n"},
        {"pin outputs of siblings", -1, a, b, out_0, out_0, 0, 0, false,
         "(cannot expand source field to match destination field! [3])\n"},
        {"pin on another level", -1, a, inner, out_0, in_0, 0, 0, false,
         "(cannot expand source field to match destination field! [3])\n"},
        {"bad pin index", -1, a, b, out_0, in_0, 0, 3, false,
         "(in \"join\"):\n failure to connect field inp0 of unit " + std::string(b->name) +
             ":\nillegal pin nr 3 specified (field has 1 pins)!\n"},
        {"negative pin index", -1, a, b, out_0, in_0, -1, 0, false, "illegal pin nr -1"},
        {"missing field", -1, a, b, out_1, in_0, 0, 0, false,
         "(routine join):\n   argument 3 has improper value!\n"},
        {"missing second field", -1, a, b, out_0, in_2, 0, 0, true,
         "(routine joinfields):\n   argument 4 has improper value!\n"},
        {"bad direction", -1, a, b, out_0, fielddesc{0, 7}, 0, 0, false,
         "(routine [internal]):\nillegal field descriptor!\n"},
        {"stale unit", -1, a, nullptr, out_0, in_0, 0, 0, false,
         "(routine join):\n   argument 2 has improper value!\n"},
    };
    for (const Case &k : cases) {
        clear_diag();
        const int got =
            k.whole ? joinfields(k.u1, k.u2, k.d1, k.d2) : join(k.u1, k.u2, k.d1, k.d2, k.p1, k.p2);
        EXPECT_EQ(got, k.result) << k.what;
        EXPECT_TRUE(said(k.text)) << k.what << ": " << diag();
        // A refusal must leave no half-made link on either side, so the inputs and outputs of the
        // three units are checked after each case.
        for (unitptr u : {a, b, inner})
            for (field *f : {u->inp[0], u->out[0]}) EXPECT_FALSE(connected(f)) << k.what;
    }
}

TEST_F(FieldJoins, ControlAndEpsilonDescriptorsNameTheLastInputs) {
    unitptr a = closed_unit({}, {"s1"});
    unitptr b = closed_unit({"s1", "s1", "s1"}, {});
    // CTL_in selects the last input, 2 of 0 to 2, and EPS_in below the one before it; input 0
    // stays free.
    EXPECT_EQ(join(a, b, out_0, CTL_in, 0, 0), 1) << diag();
    EXPECT_EQ(w_of(in(b, 2, 0)), out(a, 0, 0));
    EXPECT_EQ(joinfields(b, a, EPS_in, out_0), 1) << diag();
    EXPECT_EQ(w_of(in(b, 1, 0)), out(a, 0, 0));
    EXPECT_FALSE(connected(b->inp[0]));
}

TEST_F(FieldJoins, OpenContainerInputGrowsToTheSubunitField) {
    unitptr c = closed_container({"s2"}, {});
    // A scalar field gains pins only with this flag; without it the same join is refused further
    // down.
    c->inp[0]->flags |= FIELD_OPEN;
    unitptr sub = closed_unit({"s5"}, {}, c);
    for (int k = 0; k < 5; ++k) val(in(sub, 0, k)) = static_cast<float>(k + 1);
    EXPECT_EQ(joinfields(sub, c, in_0, in_0), 1) << diag();
    ASSERT_EQ(c->inp[0]->np, 5);
    EXPECT_EQ(c->inp[0]->dim, 5);
    // The scalar pins are linked pair by pair, and since nothing feeds the container, the
    // subunit's values 1 to 5 survive the growth.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(w_of(in(sub, 0, k)), in(c, 0, k));
        EXPECT_FLOAT_EQ(val(in(sub, 0, k)), static_cast<float>(k + 1)) << k; /* kept */
    }
    /* A closed field does not grow. */
    unitptr closed = closed_container({"s2"}, {});
    unitptr sub2 = closed_unit({"s5"}, {}, closed);
    EXPECT_EQ(joinfields(closed, sub2, in_0, in_0), -1);
    EXPECT_TRUE(said("(cannot expand source field to match destination field [1]!)")) << diag();
    EXPECT_FALSE(connected(sub2->inp[0]));
}

TEST_F(FieldJoins, OpenContainerInputGrowsToASubunitVector) {
    unitptr c = closed_container({"s2"}, {});
    c->inp[0]->flags |= FIELD_OPEN;
    unitptr sub = closed_unit({"f6"}, {}, c);
    EXPECT_EQ(joinfields(c, sub, in_0, in_0), 1) << diag();
    // One vector pin of six components needs six scalar pins as its source, so np goes from 2 to
    // 6.
    ASSERT_EQ(c->inp[0]->np, 6);
    val(in(c, 0, 5)) = 4.25f;
    // No unit executes here, so the copy is started by hand from the first scalar; 4.25 on the
    // sixth must arrive in component 5.
    do_type_conversions(in(c, 0, 0), "*");
    EXPECT_FLOAT_EQ(val(in(sub, 0, 0), 5), 4.25f);
}

TEST_F(FieldJoins, FreeContainerInputKeepsTheSubunitValue) {
    unitptr feeder = closed_unit({}, {"s1"});
    unitptr c = closed_container({"s1", "s1"}, {});
    unitptr sub = closed_unit({"s1", "s1"}, {}, c);
    val(in(sub, 0, 0)) = 7.0f;
    val(in(sub, 1, 0)) = 8.0f;
    val(out(feeder, 0, 0)) = 3.0f;
    // This join has to come before the ones to the subunit: it makes input 1 a fed input, whose 3
    // then replaces the subunit's 8, whereas on the free input 0 the subunit's 7 wins.
    ASSERT_EQ(join(feeder, c, out_0, in_1, 0, 0), 1) << diag();
    EXPECT_EQ(join(c, sub, in_0, in_0, 0, 0), 1) << diag();
    EXPECT_EQ(joinfields(c, sub, in_1, in_1), 1) << diag();
    EXPECT_FLOAT_EQ(val(in(sub, 0, 0)), 7.0f); /* free: the subunit's value is shared */
    EXPECT_FLOAT_EQ(val(in(c, 0, 0)), 7.0f);
    EXPECT_FLOAT_EQ(val(in(sub, 1, 0)), 3.0f); /* fed: the feeder's value stays */
    EXPECT_FLOAT_EQ(val(out(feeder, 0, 0)), 3.0f);
}

TEST_F(FieldJoins, FreeScalarContainerFieldTakesTheSubunitVector) {
    unitptr c = closed_container({"s3"}, {});
    unitptr sub = closed_unit({"f3"}, {}, c);
    for (int k = 0; k < 3; ++k) val(in(sub, 0, 0), k) = static_cast<float>(k) + 0.5f;
    // A single call with pin 0 covers all three scalars, because the vector pin spans three. The
    // values 0.5, 1.5 and 2.5 go up to the container at the join itself, with no exec.
    EXPECT_EQ(join(c, sub, in_0, in_0, 0, 0), 1) << diag();
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(val(in(c, 0, k)), static_cast<float>(k) + 0.5f);
        EXPECT_FLOAT_EQ(val(in(sub, 0, 0), k), static_cast<float>(k) + 0.5f);
    }
}

TEST_F(FieldJoins, EmptyContainerVectorGrowsToTheSubunitVector) {
    unitptr c = closed_container({"f0"}, {});
    unitptr sub = closed_unit({"f5"}, {}, c);
    val(in(sub, 0, 0), 4) = 2.0f;
    // Dimension 0 marks a vector still without a size, which lets it grow although the test sets
    // no FIELD_OPEN.
    ASSERT_EQ(dim_of_p(in(c, 0, 0)), 0);
    EXPECT_EQ(join(sub, c, in_0, in_0, 0, 0), 1) << diag();
    EXPECT_EQ(dim_of_p(in(c, 0, 0)), 5);
    // A field of one vector pin keeps its dimension negative, -5 here, where five scalar pins give
    // 5.
    EXPECT_EQ(c->inp[0]->dim, -5);
    EXPECT_EQ(w_of(in(sub, 0, 0)), in(c, 0, 0));
    EXPECT_FLOAT_EQ(val(in(c, 0, 0), 4), 2.0f);
}

TEST_F(FieldJoins, SubunitVectorGrowsAnOpenContainerOutput) {
    unitptr c = closed_container({}, {"s1"});
    c->out[0]->flags |= FIELD_OPEN;
    unitptr sub = closed_unit({}, {"f4"}, c);
    for (int k = 0; k < 4; ++k) val(out(sub, 0, 0), k) = static_cast<float>(k * k);
    EXPECT_EQ(joinfields(c, sub, out_0, out_0), 1) << diag();
    ASSERT_EQ(c->out[0]->np, 4);
    // Here the subunit is the writer, so its exec fills the four container scalars with 0, 1, 4
    // and 9.
    EXPECT_EQ(exec_unit(sub), 0);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(val(out(c, 0, k)), static_cast<float>(k * k));

    // A vector that already has a size is not enlarged: 4 against 2 is refused and the output
    // stays unconnected.
    unitptr closed = closed_container({}, {"f2"});
    unitptr sub2 = closed_unit({}, {"f4"}, closed);
    EXPECT_EQ(join(sub2, closed, out_0, out_0, 0, 0), -1);
    EXPECT_TRUE(said("(dimension mismatch with vector pin: dimensions are 4 and 2)")) << diag();
    EXPECT_FALSE(connected(closed->out[0]));
}

TEST_F(FieldJoins, SubunitScalarsGrowAnOpenContainerOutput) {
    unitptr c = closed_container({}, {"s1"});
    c->out[0]->flags |= FIELD_OPEN;
    unitptr sub = closed_unit({}, {"s3"}, c);
    EXPECT_EQ(joinfields(sub, c, out_0, out_0), 1) << diag();
    ASSERT_EQ(c->out[0]->np, 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(w_of(out(c, 0, k)), out(sub, 0, k));

    unitptr closed = closed_container({}, {"s1"});
    unitptr sub2 = closed_unit({}, {"s3"}, closed);
    EXPECT_EQ(joinfields(sub2, closed, out_0, out_0), -1);
    EXPECT_TRUE(said("(cannot expand destination field to match source field! [2])")) << diag();
}

TEST_F(FieldJoins, ContainerAndSubunitRefusals) {
    struct Case {
        const char *what;
        const char *outer, *inner; /* field types of the container and subunit */
        bool outputs;              /* join the output fields, else the inputs   */
        // Opening the subunit's field is no help against a pin number it lacks: pin 5 and pin 4
        // are refused even with open_inner set.
        bool open_outer, open_inner;
        int outer_pin, inner_pin; /* -1: whole fields */
        const char *text;
    } cases[] = {
        {"subunit vector on a source too small", "s1", "s1f3", false, true, false, -1, -1,
         "(pins 1 and 1: incompatible types ('s' and 'f'))!"},
        {"missing destination pin", "s1", "s1", false, false, true, 0, 5,
         "(pin 5 of destination field does not exist)!"},
        {"vector on scalars of another count", "f2", "s3", false, false, false, 0, 0,
         "(incompatible dimensions (2 and 3))!"},
        {"text on scalars", "t", "s1", false, false, false, 0, 0,
         "(pin 0 of field inp0 is not expandable)"},
        {"vector larger than a closed field", "f2", "f5", false, false, false, 0, 0,
         "(pins 0 and 0: incompatible dimensions (2 and 5))!"},
        {"missing source pin", "s3", "s1", true, false, true, 0, 4,
         "(pin 4 of source field does not exist)!"},
    };
    for (const Case &k : cases) {
        clear_diag();
        // Fresh units for each case, so that flags and any growth left by a refused join do not
        // reach the next.
        unitptr c = k.outputs ? closed_container({}, {k.outer}) : closed_container({k.outer}, {});
        unitptr sub = k.outputs ? closed_unit({}, {k.inner}, c) : closed_unit({k.inner}, {}, c);
        field *fc = k.outputs ? c->out[0] : c->inp[0];
        field *fs = k.outputs ? sub->out[0] : sub->inp[0];
        if (k.open_outer) fc->flags |= FIELD_OPEN;
        if (k.open_inner) fs->flags |= FIELD_OPEN;
        // For inputs the container is the source and the subunit the destination, for outputs the
        // other way round, which is why the messages call the subunit's field by different roles.
        const fielddesc d = k.outputs ? out_0 : in_0;
        const int got = k.outer_pin < 0 ? joinfields(c, sub, d, d)
                                        : join(c, sub, d, d, k.outer_pin, k.inner_pin);
        EXPECT_EQ(got, -1) << k.what;
        EXPECT_TRUE(said(k.text)) << k.what << ": " << diag();
        EXPECT_FALSE(connected(fc)) << k.what;
        EXPECT_FALSE(connected(fs)) << k.what;
        remove_unit(c);
    }
}

TEST_F(FieldJoins, FailedMultiPinJoinKeepsTheEarlierPairs) {
    unitptr a = closed_unit({}, {"s2t"});
    unitptr b = closed_unit({"s3"}, {});
    // Pins are joined in turn, and pin 2 fails after 0 and 1 are done. These two links remain, so
    // -1 from joinfields does not mean that nothing was joined.
    EXPECT_EQ(joinfields(a, b, out_0, in_0), -1);
    EXPECT_TRUE(said("(cannot connect text pin 2 to non-text pin 2!)")) << diag();
    EXPECT_EQ(w_of(in(b, 0, 0)), out(a, 0, 0));
    EXPECT_EQ(w_of(in(b, 0, 1)), out(a, 0, 1));
    EXPECT_EQ(w_of(in(b, 0, 2)), nullptr);
}

TEST_F(FieldJoins, PairwiseTypeRules) {
    unitptr a = closed_unit({}, {"t", "f2", "s1", "i3"});
    unitptr b = closed_unit({"t", "c2", "t", "f3"}, {});
    EXPECT_EQ(joinfields(a, b, out_0, in_0), 1) << diag(); /* text to text */
    EXPECT_EQ(joinfields(a, b, out_1, in_1), 1) << diag(); /* converted */
    EXPECT_EQ(w_of(in(b, 1, 0)), out(a, 1, 0));
    // A single scalar is not turned into text; conversions run between vector kinds, such as f2 to
    // c2 above and i3 to f3 below.
    EXPECT_EQ(joinfields(a, b, out_2, in_2), -1);
    EXPECT_TRUE(said("(cannot connect scalar pin 0 to non-scalar pin 0!)")) << diag();
    EXPECT_EQ(joinfields(a, b, out_3, in_3), 1) << diag(); /* int to float */
    EXPECT_EQ(w_of(in(b, 3, 0)), out(a, 3, 0));
}

// Swallows the messages of the random test, where refused joins are expected.
int quiet(const char *, va_list) { return 0; }

/* Every reader of a pin names it as its writer, and every pin with a
 * writer other than a variable is among that writer's readers. */
void expect_sound_lists(unitptr u) {
    // Side 0 walks the inputs, side 1 the outputs; both matter, as a container's pins can be
    // readers and writers at once.
    for (int side = 0; side < 2; ++side) {
        const int n = side == 0 ? u->ninp : u->nout;
        for (int i = 0; i < n; ++i) {
            field *f = side == 0 ? u->inp[i] : u->out[i];
            for (int k = 0; k < f->np; ++k) {
                pin *p = f->p[k];
                for (pin *r = headr_of(p); r != nullptr; r = succr_of(r)) ASSERT_EQ(w_of(r), p);
                pin *w = w_of(p);
                if (w == nullptr || w == &VPIN) continue;
                bool listed = false;
                for (pin *r = headr_of(w); r != nullptr; r = succr_of(r)) listed |= r == p;
                ASSERT_TRUE(listed);
            }
        }
    }
    // Subunits follow through first and succ, so a call on ROOT covers the whole tree. A failed
    // ASSERT returns from the current call only, not from its callers.
    for (unitptr s = u->first; s != nullptr; s = s->succ) expect_sound_lists(s);
}

TEST_F(FieldJoins, RandomJoinsMovesAndRemovalsStaySound) {
    // A constant seed makes each run of a build take the same steps, so a failure can be repeated.
    std::mt19937 random(20261217);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char *types[] = {"s1", "s3", "f3", "i3", "s3", "t", "s2"};
    unitptr boxes[2] = {closed_container({"s3"}, {"s3"}), closed_container({"f3"}, {"s1"})};
    boxes[0]->inp[0]->flags |= FIELD_OPEN;
    boxes[1]->out[0]->flags |= FIELD_OPEN;
    // 0 and 1 give the containers and 2 the top level, so units start and move among three hosts.
    auto host = [&](int k) { return k < 2 ? boxes[k] : ROOT; };
    std::vector<unitptr> units;
    auto fresh = [&] {
        return closed_unit({types[pick(7)], types[pick(7)]}, {types[pick(7)], types[pick(7)]},
                           host(pick(3)));
    };
    for (int k = 0; k < 8; ++k) units.push_back(fresh());
    int ok = 0;
    rux_set_vprintf(quiet);
    for (int step = 0; step < 600; ++step) {
        std::vector<unitptr> all(units);
        all.push_back(boxes[0]);
        all.push_back(boxes[1]);
        /* Mostly pairs in a legal relation, so that many joins are made. */
        unitptr a = all[pick(static_cast<int>(all.size()))];
        // Units in reach of a: those with the same host, which includes a itself, its container,
        // and its subunits.
        std::vector<unitptr> near;
        for (unitptr u : all)
            if (u->host == a->host || u->host == a || a->host == u) near.push_back(u);
        // Three picks in four come from near; the fourth may be any unit, so illegal relations are
        // tried too.
        unitptr b = pick(4) == 0 || near.empty() ? all[pick(static_cast<int>(all.size()))]
                                                 : near[pick(static_cast<int>(near.size()))];
        const fielddesc da{pick(2), pick(2)};
        // Between units of one host an output must meet an input, so the direction is flipped;
        // between container and subunit both are inputs or both outputs. A quarter of the time db
        // draws its direction at random instead.
        const int same = b->host == a->host ? 1 - da.dir : da.dir;
        const fielddesc db{pick(2), pick(4) == 0 ? pick(2) : same};
        switch (pick(10)) {
            case 0:
            case 1:
            case 2:
            case 3:
                ok += join(a, b, da, db, pick(4), pick(4)) == 1;
                break;
            case 4:
            case 5:
                ok += joinfields(a, b, da, db) == 1;
                break;
            case 6:
                change_host(units[pick(8)], host(pick(3)));
                break;
            case 7:
                rux_change_host0(units[pick(8)], host(pick(3)));
                break;
            case 8:
                exec_unit(ROOT);
                break;
            default: {
                const int k = pick(8);
                // The slot is refilled at once, so units never holds a removed unit when the next
                // step draws from it.
                remove_unit(units[k]);
                units[k] = fresh();
            }
        }
        // Checking after every step ties a damaged list to the step that caused it.
        expect_sound_lists(ROOT);
        // Fatal failures in the helper do not leave this loop by themselves, and the quiet printer
        // must still be taken off below.
        if (HasFatalFailure()) break;
    }
    rux_set_vprintf(nullptr);
    EXPECT_GT(ok, 40); /* the sequence does join */
}

TEST_F(FieldJoins, ExpansionQueries) {
    unitptr u = closed_unit({"s2", "s1f2", "f0"}, {});
    field *scalars = u->inp[0];
    field *mixed = u->inp[1];
    EXPECT_FALSE(rux_is_expandable_scalar_field(scalars)); /* not open */
    scalars->flags |= FIELD_OPEN;
    mixed->flags |= FIELD_OPEN;
    EXPECT_TRUE(rux_is_expandable_scalar_field(scalars));
    EXPECT_FALSE(rux_is_expandable_scalar_field(mixed));
    // The tail from pin 1 is the f2 vector, so being open is not enough.
    EXPECT_FALSE(rux_is_expandable_scalar_tail_of_field(mixed, 1));
    EXPECT_TRUE(rux_is_expandable_scalar_tail_of_field(scalars, 1));
    EXPECT_EQ(rux_expand_scalar_field(scalars, 1), 1); /* not larger: nothing */
    EXPECT_EQ(scalars->np, 2);
    EXPECT_EQ(rux_expand_scalar_field(scalars, 4), 1);
    EXPECT_EQ(scalars->np, 4);
    EXPECT_EQ(scalars->dim, 4);
    ASSERT_NE(get_adr(in(u, 0, 3)), nullptr);
    EXPECT_FLOAT_EQ(val(in(u, 0, 3)), 0.0f);

    pin *empty = in(u, 2, 0);
    EXPECT_TRUE(rux_is_vector_p(empty));
    // Dimension 0 makes it expandable, and that works once: after growing to 3 a request for 5
    // gives 0.
    EXPECT_TRUE(rux_is_expandable_vector_p(empty));
    EXPECT_FALSE(rux_is_expandable_vector_p(in(u, 1, 1)));
    EXPECT_FALSE(rux_is_vector_p(in(u, 0, 0)));
    EXPECT_EQ(rux_expand_vector_p(empty, 3), 1);
    EXPECT_EQ(dim_of_p(empty), 3);
    EXPECT_EQ(t_of_p(empty), 'f');
    EXPECT_EQ(rux_expand_vector_p(empty, 5), 0); /* no longer empty */
}

} // namespace
