/* Pin type conversions: the routines, converted buffers of writers kept
 * fresh around exec, vector/scalar-field pairs, type changes and copies. */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "kernel/kernel_internal.h"
#include "unit_fixture.h"

namespace {

using ruxtest::UnitTest;

// Checks how pins of different types exchange values, from the bare conversion routines up to
// joined units. A reader whose type differs from its writer's points into a converted buffer kept
// in the writer's extension, and exec_unit refreshes that buffer after the unit has run. Tests
// therefore store values in the writer, run it or call do_type_conversions, and then look through
// the reader. Unjoining leaves the reader with the last converted values in memory of its own, and
// UNIT_USES_CONVERSION goes once no conversion of the unit is left. Later tests change pin types
// and copy values, where such buffers must move or text must grow.
class PinConversions : public UnitTest {};

/* Every routine on values that show its rule, NaN and outside values
 * included. */
TEST_F(PinConversions, RoutinesTruncateAndWrap) {
    // Bytes go through the integer rule first: the float is truncated and held to the int range,
    // then the low 8 bits are kept. So -1.5 becomes -1 and then 255, 256 becomes 0, and 1e10
    // becomes 2147483647, whose low byte is 255, while -1e10 ends in a zero byte. NaN gives 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float f[] = {255.9f, -1.5f, 256.0f, nan, 1e10f, -1e10f, 2.9f};
    unsigned char c[7];
    Conv_f_to_c(7, f, c);
    const unsigned char want_c[] = {255, 255, 0, 0, 255, 0, 2};
    EXPECT_EQ(0, std::memcmp(c, want_c, 7));

    // Integers saturate instead of wrapping: 1e10 and -1e10 land on the two ends of the int32_t
    // range.
    int32_t i[7];
    Conv_f_to_i(7, f, i);
    const int32_t want_i[] = {255, -1, 256, 0, 2147483647, -2147483647 - 1, 2};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(i[k], want_i[k]) << k;

    // Integer to byte wraps without clamping, so 257 gives 1 and -1 gives 255.
    int32_t wide[] = {257, -1, 128};
    Conv_i_to_c(3, wide, c);
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(c[1], 255);
    EXPECT_EQ(c[2], 128);
    float back[3];
    Conv_i_to_s(3, wide, back);
    EXPECT_EQ(back[1], -1.0f);

    // Bytes are unsigned: 200 must come out as 200, not as a negative number.
    unsigned char b[] = {200, 0, 7};
    Conv_c_to_f(3, b, back);
    EXPECT_EQ(back[0], 200.0f);
    Conv_c_to_i(3, b, i);
    EXPECT_EQ(i[0], 200);

    /* An "s" source is the first pin of a scalar field: all its scalars. */
    field *sf = mk_f(3, 1, nullptr);
    // The three scalars are about 1.7, -0.4 and -2.5. Truncation toward zero makes them 1, 0 and
    // -2, where rounding down would give -1 and -3 for the last two; as a byte, -2 is 254.
    for (int k = 0; k < 3; ++k) *static_cast<float *>(sf->p[k]->adr) = 1.7f - 2.1f * k;
    Conv_s_to_i(3, sf->p[0], i);
    EXPECT_EQ(i[0], 1);
    EXPECT_EQ(i[1], 0);
    EXPECT_EQ(i[2], -2);
    Conv_s_to_c(3, sf->p[0], c);
    EXPECT_EQ(c[2], 254);
    // The field has three scalars, but the count is 1, so the second 9.0 must survive.
    float only[2] = {9.0f, 9.0f};
    Conv_s_to_f(1, sf->p[0], only); /* never past the count given */
    EXPECT_EQ(only[1], 9.0f);
    rm_f(sf);
}

/* Long vectors take the grouped path: every odd value, wherever it sits
 * in a group, gives the kernel's one defined conversion. */
TEST_F(PinConversions, LongVectorsConvertLikeTheScalarRule) {
    // These sit at the edges of the int range: 2147483520 is the largest float below 2^31 and
    // still fits, 2147483648 is just outside, and -2147483648 is the lowest value that fits.
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                         2147483648.0f,
                         -2147483904.0f,
                         -2147483648.0f,
                         3e38f,
                         -0.99f,
                         255.9f,
                         -1.5f,
                         2147483520.0f,
                         std::numeric_limits<float>::infinity()};
    // 64 divides evenly into groups of any power of two up to 64; 37 is odd and leaves a
    // remainder, so the tail after the last group is covered too.
    for (int n : {37, 64}) {
        for (int at = 0; at < n; at += 5) {
            std::vector<float> x(static_cast<size_t>(n));
            // The ordinary neighbours climb from -300 in steps of 13.7, so an odd value must not
            // disturb the elements beside it.
            for (int k = 0; k < n; ++k) x[k] = static_cast<float>(k) * 13.7f - 300.0f;
            // With at = 5, elements 5, 8, 11 and 14 receive odd[5], odd[8], odd[1] and odd[4]. The
            // test on at + j keeps the last rounds inside the vector: for n = 37 and at = 35 just
            // element 35 is replaced.
            for (int j = 0; j < 10 && at + j < n; j += 3) x[at + j] = odd[(at + j) % 10];
            std::vector<int32_t> i(static_cast<size_t>(n));
            std::vector<unsigned char> c(static_cast<size_t>(n));
            Conv_f_to_i(n, x.data(), i.data());
            Conv_f_to_c(n, x.data(), c.data());
            // The expected values come from the scalar functions applied to the same input, so
            // both paths must agree exactly, including on NaN and infinity.
            for (int k = 0; k < n; ++k) {
                ASSERT_EQ(i[k], rux::float_to_int(x[k])) << n << " " << k << " " << x[k];
                ASSERT_EQ(c[k], rux::float_to_byte(x[k])) << n << " " << k << " " << x[k];
            }
        }
    }
}

TEST_F(PinConversions, RoutineTableAndIllegalPairs) {
    // The reader's type comes first and the writer's second, the reverse of the order in the
    // routine names: ('c', 'f') yields Conv_f_to_c.
    EXPECT_EQ(ConversionRoutinePtr('c', 'f'), Conv_f_to_c);
    EXPECT_EQ(ConversionRoutinePtr('s', 'c'), Conv_c_to_s);
    EXPECT_EQ(ConversionRoutinePtr('f', 's'), Conv_s_to_f);
    EXPECT_EQ(ConversionRoutinePtr('i', 'i'), Conv_i_to_i);
    // Equal types have a routine for 'i', but a pair of scalars has none and is reported.
    EXPECT_EQ(ConversionRoutinePtr('s', 's'), nullptr);
    EXPECT_NE(diag().find("illegal pin combination: 's' and 's'"), std::string::npos);
    // Without clearing, text from the first refusal would still be in the capture when the second
    // is searched. The message names the writer's type first, so ('t', 'f') is reported as 'f' and
    // 't'.
    clear_diag();
    EXPECT_EQ(ConversionRoutinePtr('t', 'f'), nullptr);
    EXPECT_NE(diag().find("(in \"ConversionRoutinePtr\"): illegal pin combination: 'f' and 't'\n"),
              std::string::npos)
        << diag();
}

/* The writer's unit writes these floats when it runs. */
float gOutput[3];
// Copies all three floats whatever the pin holds, so the unit's first output must be a float
// vector of at least three elements.
int write_output(unitptr u) {
    std::memcpy(u->out[0]->p[0]->adr, gOutput, sizeof gOutput);
    return 0;
}

TEST_F(PinConversions, ByteReaderFollowsFloatWriterAcrossExecAndKeepsValues) {
    unitptr w = unit({}, {"f3"});
    unitptr r = unit({"c3"}, {});
    unitptr r2 = unit({"c3"}, {});
    w->exec = write_output;
    pin *wp = out(w, 0);
    // join_pq takes the reader first and the writer second, and returns 1 on success.
    ASSERT_EQ(join_pq(in(r, 0), wp), 1);
    ASSERT_EQ(join_pq(in(r2, 0), wp), 1);
    // A vector pin's owner points to its extension, which holds one converted buffer per target
    // type. The cast would be wrong for a plain scalar pin.
    pinext *e = static_cast<pinext *>(wp->owner);
    EXPECT_EQ(in(r, 0)->adr, e->cbuf); /* both read the one byte buffer */
    EXPECT_EQ(in(r2, 0)->adr, e->cbuf);
    EXPECT_TRUE(w->flags & UNIT_USES_CONVERSION);

    gOutput[0] = 255.9f;
    gOutput[1] = -1.5f;
    gOutput[2] = 7.0f;
    // Changing gOutput alone does nothing: exec_unit calls write_output and then converts the new
    // floats into the byte buffer.
    exec_unit(w);
    EXPECT_EQ(bytes(in(r, 0))[0], 255);
    EXPECT_EQ(bytes(in(r, 0))[1], 255);
    EXPECT_EQ(bytes(in(r, 0))[2], 7);

    /* Another reader still needs the buffer. */
    unjoin_pq(in(r2, 0), wp);
    EXPECT_NE(e->cbuf, nullptr);
    EXPECT_EQ(bytes(in(r2, 0))[2], 7);

    // The second reader is already parted, so this run must reach the first one alone: 300 is 256
    // + 44, while the parted reader stays at 7.
    gOutput[2] = 300.0f;
    exec_unit(w);
    EXPECT_EQ(bytes(in(r, 0))[2], 44); /* 300 keeps its low 8 bits */
    // The last byte reader leaves, so the buffer is released and the unit's flag cleared. The
    // value 44 has to be copied out before that, or the reader would point into freed memory.
    unjoin_pq(in(r, 0), wp);
    EXPECT_EQ(e->cbuf, nullptr);
    EXPECT_FALSE(w->flags & UNIT_USES_CONVERSION);
    EXPECT_EQ(bytes(in(r, 0))[2], 44);
    EXPECT_NE(in(r, 0)->adr, wp->adr);
    EXPECT_EQ(bytes(in(r2, 0))[2], 7); /* its own copy, untouched */
}

TEST_F(PinConversions, FloatVectorFeedsFieldOfScalars) {
    unitptr w = unit({}, {"f4"});
    unitptr r = unit({"s4"}, {});
    // rux_exec0 leaves the outputs as they are, so values the test stores by hand are still there
    // when the buffers are refreshed.
    w->exec = rux_exec0;
    pin *wp = out(w, 0);
    set_floats(wp, {1.5f, -2.0f, 3.25f, 4.0f});
    // One join on the first scalar connects the whole field: each of the four pins becomes a
    // reader of the same vector pin, and pin k sees element k.
    ASSERT_EQ(join_pq(in(r, 0, 0), wp), 1);
    EXPECT_EQ(readers(wp).size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(w_of(in(r, 0, k)), wp);
        EXPECT_EQ(value(in(r, 0, k)), floats(wp)[k]) << k;
    }
    floats(wp)[2] = 9.0f;
    exec_unit(w); /* the writer's buffer is refreshed after its exec */
    EXPECT_EQ(value(in(r, 0, 2)), 9.0f);

    /* Unjoining any pin of the field parts the whole field. */
    ASSERT_EQ(unjoin_pq(in(r, 0, 2), wp), 1);
    EXPECT_EQ(headr_of(wp), nullptr);
    EXPECT_EQ(static_cast<pinext *>(wp->owner)->fbuf, nullptr);
    EXPECT_FALSE(w->flags & UNIT_USES_CONVERSION);
    // Each scalar keeps the value it last read, so element 2 is the 9.0 stored after the join and
    // not the original 3.25.
    const float last[] = {1.5f, -2.0f, 9.0f, 4.0f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(w_of(in(r, 0, k)), nullptr);
        EXPECT_EQ(value(in(r, 0, k)), last[k]) << k;
    }
}

TEST_F(PinConversions, FieldOfScalarsFeedsIntVector) {
    unitptr w = unit({}, {"s3"});
    unitptr r = unit({"i3"}, {});
    w->exec = rux_exec0;
    // The first scalar stands for the whole field when a field of scalars is the writer; it is the
    // pin to join and to unjoin.
    pin *head = out(w, 0, 0);
    *floats(head) = 1.7f;
    *floats(out(w, 0, 1)) = -2.5f;
    *floats(out(w, 0, 2)) = 3.0f;
    ASSERT_EQ(join_pq(in(r, 0), head), 1);
    EXPECT_TRUE(head->flags & PIN_HAS_EXTENSION); /* the field's "s" extension */
    EXPECT_EQ(t_of_p(head), 's');
    EXPECT_EQ(ints(in(r, 0))[0], 1);
    EXPECT_EQ(ints(in(r, 0))[1], -2);
    EXPECT_EQ(ints(in(r, 0))[2], 3);

    *floats(out(w, 0, 1)) = 41.9f;
    // The int vector is refilled from all scalars of the field, not just from the head that was
    // joined: 41.9 in the second scalar arrives as 41.
    exec_unit(w);
    EXPECT_EQ(ints(in(r, 0))[1], 41);

    /* A scalar of the field that moves takes the field's buffers along. */
    float *own = floats(out(w, 0, 2));
    float cell = 6.5f;
    // No exec_unit follows, so set_adr itself must refresh the converted values: 6.5 shows up as 6
    // at once.
    set_adr(out(w, 0, 2), &cell);
    EXPECT_EQ(ints(in(r, 0))[2], 6);

    ASSERT_EQ(unjoin_pq(in(r, 0), head), 1);
    // The extension was there for the conversion alone; the head goes back to a plain scalar while
    // the reader keeps 41 and 6.
    EXPECT_FALSE(head->flags & PIN_HAS_EXTENSION); /* plain again */
    EXPECT_FALSE(w->flags & UNIT_USES_CONVERSION);
    EXPECT_EQ(ints(in(r, 0))[1], 41);
    EXPECT_EQ(ints(in(r, 0))[2], 6);
    // cell is a local, so the pin needs its own float back before the function returns, or it
    // would be left with a dangling address.
    set_adr(out(w, 0, 2), own); /* the cell was the test's */
}

/* Element k of a field's values as a float: one per scalar pin, or the
 * elements of its vector pin. */
float element(field *f, int k) {
    // A field of scalars has a positive dim, its pin count, and k picks the pin. A field with one
    // numeric vector has a negative dim, such as -4 for "f4", so pin 0 is taken and k indexes its
    // elements.
    pin *p = f->p[f->dim > 0 ? k : 0];
    switch (t_of_p(p)) {
        case 's':
            return *static_cast<float *>(p->adr);
        case 'f':
            return static_cast<float *>(p->adr)[k];
        case 'i':
            return static_cast<float>(static_cast<int32_t *>(p->adr)[k]);
        default:
            return static_cast<unsigned char *>(p->adr)[k];
    }
}

// Counterpart of element for the types 's', 'f' and 'i'. Any other type is stored as int32_t, so a
// byte vector must not be passed. Ints are truncated: 12.25 is stored as 12.
void set_element(field *f, int k, float v) {
    pin *p = f->p[f->dim > 0 ? k : 0];
    switch (t_of_p(p)) {
        case 's':
            *static_cast<float *>(p->adr) = v;
            break;
        case 'f':
            static_cast<float *>(p->adr)[k] = v;
            break;
        default:
            static_cast<int32_t *>(p->adr)[k] = static_cast<int32_t>(v);
            break;
    }
}

TEST_F(PinConversions, VectorsAndScalarFieldsFeedEachOtherBothWays) {
    struct Case {
        const char *writer, *reader;
        int n;
    } cases[] = {{"f4", "s4", 4}, {"s4", "f4", 4}, {"s3", "i3", 3}, {"i3", "s3", 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.writer) + " to " + c.reader);
        unitptr w = unit({}, {c.writer});
        unitptr r = unit({c.reader}, {});
        w->exec = rux_exec0;
        field *wf = w->out[0];
        field *rf = r->inp[0];
        // For four elements this gives -9.25, 1.5, 12.25 and 23, so both signs and fractions are
        // covered.
        for (int k = 0; k < c.n; ++k) set_element(wf, k, 10.75f * (k + 1) - 20.0f);
        ASSERT_EQ(join_pq(rf->p[0], wf->p[0]), 1);
        // Truncation is expected just for an int reader. An int writer has already dropped the
        // fraction in set_element, and x is read back from the writer, so its scalar readers must
        // match x exactly.
        const bool to_int = t_of_p(rf->p[0]) == 'i';
        for (int k = 0; k < c.n; ++k) {
            const float x = element(wf, k);
            EXPECT_EQ(element(rf, k), to_int ? std::trunc(x) : x) << k;
        }
        // -7 is exact in both types, so one expected value fits every case. The last element also
        // shows that the refresh covers the full length.
        set_element(wf, c.n - 1, -7.0f);
        exec_unit(w);
        EXPECT_EQ(element(rf, c.n - 1), -7.0f);

        ASSERT_EQ(unjoin_pq(rf->p[0], wf->p[0]), 1);
        EXPECT_FALSE(rux_is_connected_f(rf));
        EXPECT_FALSE(rux_is_connected_f(wf));
        EXPECT_FALSE(uses_conversion(wf->p[0]));
        EXPECT_FALSE(w->flags & UNIT_USES_CONVERSION);
        // Once parted, a store in the writer must not reach the reader, which still holds the -7
        // from the last run.
        set_element(wf, 0, 99.0f);
        EXPECT_EQ(element(rf, c.n - 1), -7.0f);
        EXPECT_NE(element(rf, 0), 99.0f);
        remove_unit(w);
        remove_unit(r);
    }
}

TEST_F(PinConversions, SetUpConversionsServesNumericAndNamedPairs) {
    field *f = mk_f(0, 1, nullptr);
    field *scalars = mk_f(3, 1, nullptr);
    struct Case {
        // Writer type and count, reader type and count, then the expected return value; buffer
        // tells whether the writer should end up with a converted copy. Equal types and a
        // float/scalar pair of one element are served without one, and text to float is refused.
        int wt, wn, rt, rn, served;
        bool buffer;
    } cases[] = {
        {'f', 3, 'c', 3, 1, true},  {'i', 3, 'f', 3, 1, true},    {'f', 3, 'f', 3, 1, false},
        {'f', 1, 's', 1, 1, false}, {'t', 20, 't', 20, 1, false}, {'t', 20, 'f', 3, 0, false},
        {'v', 0, '<', 0, 1, false}, {'f', 3, 'v', 0, 0, false},   {'x', 0, 'f', 0, 0, false},
    };
    for (const Case &c : cases) {
        // New pins for each row keep a buffer set up for one pair from showing up in the next.
        // They are not joined, as set_up_conversions works on the two pins alone.
        pin *w = mk_typed_p(f, c.wt, c.wn);
        pin *r = mk_typed_p(f, c.rt, c.rn);
        EXPECT_EQ(set_up_conversions(w, r), c.served) << char(c.wt) << " " << char(c.rt);
        EXPECT_EQ(uses_conversion(w) != 0, c.buffer) << char(c.wt) << " " << char(c.rt);
        rm_p(w);
        rm_p(r);
    }
    /* A plain scalar heading a field gets its "s" extension. */
    pin *vec = mk_typed_p(f, 'i', 3);
    // The scalar needs somewhere to keep the int buffer, so it is promoted, yet t_of_p must go on
    // reporting 's'. The buffer then yields an address for element 2, the last scalar.
    EXPECT_EQ(set_up_conversions(scalars->p[0], vec), 1);
    EXPECT_EQ(t_of_p(scalars->p[0]), 's');
    EXPECT_NE(get_adr_for_type(2, scalars->p[0], vec), nullptr);
    rm_p(vec);
    rm_f(scalars);
    rm_f(f);
    clear_diag();
}

TEST_F(PinConversions, FlagStaysWhileTheOtherSideConverts) {
    /* A container whose input feeds a byte subunit and whose output feeds
     * a byte reader: dropping one conversion keeps the flag for the other. */
    unitptr c = container({"f2"}, {"f2"});
    unitptr sub = unit({"c2"}, {}, c);
    unitptr after = unit({"c2"}, {});
    // A container's input reads from outside and acts as the writer for subunits, so this
    // conversion belongs to c just like the one on its output.
    ASSERT_EQ(join_pq(in(sub, 0), in(c, 0)), 1);
    ASSERT_EQ(join_pq(in(after, 0), out(c, 0)), 1);
    // The flag covers both sides of the unit. Clearing it here, because the output no longer
    // converts, would stop the refresh that sub still depends on.
    unjoin_pq(in(after, 0), out(c, 0));
    EXPECT_TRUE(c->flags & UNIT_USES_CONVERSION);
    EXPECT_TRUE(uses_input_conversion(c));
    EXPECT_FALSE(uses_output_conversion(c));
    unjoin_pq(in(sub, 0), in(c, 0));
    EXPECT_FALSE(c->flags & UNIT_USES_CONVERSION);
}

TEST_F(PinConversions, SwitchedOffConversionsDoNothing) {
    unitptr w = unit({}, {"f2"});
    unitptr r = unit({"i2"}, {});
    set_floats(out(w, 0), {3.9f, -3.9f});
    ASSERT_EQ(join_pq(in(r, 0), out(w, 0)), 1);
    // A direct store does not touch the int buffer, so the reader stays at 3, from 3.9, until a
    // conversion is run.
    floats(out(w, 0))[0] = 8.0f;
    rux_disable_type_conversions();
    do_type_conversions(out(w, 0), "*");
    EXPECT_EQ(ints(in(r, 0))[0], 3);
    // The switch names no unit or pin, so it has to be on again before anything else relies on
    // conversions. Turning it on does not catch up by itself: the reader still shows 3.
    rux_enable_type_conversions();
    do_type_conversions(out(w, 0), "c"); /* not the int buffer */
    EXPECT_EQ(ints(in(r, 0))[0], 3);
    // The letter picks the buffer to refresh, and the whole of it is converted: 8.0 gives 8 and
    // -3.9 gives -3.
    do_type_conversions(out(w, 0), "i");
    EXPECT_EQ(ints(in(r, 0))[0], 8);
    EXPECT_EQ(ints(in(r, 0))[1], -3);
}

TEST_F(PinConversions, InstallAndAddressReports) {
    unitptr w = unit({}, {"f2", "s1"});
    // An unknown type is refused with a report that gives its character code, 113 for 'q'.
    EXPECT_EQ(install_type(out(w, 0), 'q'), 0);
    EXPECT_NE(diag().find("(routine install_type):\nillegal type char (ascii 113)"),
              std::string::npos)
        << diag();
    EXPECT_EQ(install_type(out(w, 0), 'f'), 1); /* its own type: nothing */
    EXPECT_FALSE(uses_conversion(out(w, 0)));
    clear_diag();
    // A plain scalar has no extension and thus no byte buffer, so the lookup reports an error and
    // returns null.
    EXPECT_EQ(get_adr_for_ctype(0, out(w, 1), 'c'), nullptr); /* plain pin */
    EXPECT_NE(diag().find("[RUX kernel error, rux1:line "), std::string::npos);
    // The first argument is an element index: 1 yields the address of the second float, in the
    // pin's own data because the type is its own.
    EXPECT_EQ(get_adr_for_ctype(1, out(w, 0), 'f'), floats(out(w, 0)) + 1);
    EXPECT_EQ(get_adr_for_ctype(0, out(w, 1), 's'), out(w, 1)->adr);
}

TEST_F(PinConversions, ChangingTypeOfUnconnectedVectorConvertsInPlace) {
    unitptr u = unit({}, {"c3"});
    pin *p = out(u, 0);
    bytes(p)[0] = 1;
    bytes(p)[1] = 2;
    bytes(p)[2] = 200;
    // The pin's own type, 's' and an unknown letter all return 0 and leave the pin as it was. The
    // complaint about 'q' goes to standard output, hence out_text and not diag.
    EXPECT_EQ(change_t_of_p(p, 'c'), 0);
    EXPECT_EQ(change_t_of_p(p, 's'), 0);
    EXPECT_EQ(change_t_of_p(p, 'q'), 0);
    EXPECT_NE(out_text().find("'q'"), std::string::npos);
    EXPECT_EQ(t_of_p(p), 'c');
    // Three bytes become three floats, so the data grows from 3 to 12 bytes and the values must be
    // carried over; 200 has to stay positive.
    ASSERT_EQ(change_t_of_p(p, 'f'), 1);
    EXPECT_EQ(t_of_p(p), 'f');
    EXPECT_EQ(floats(p)[2], 200.0f);
    EXPECT_EQ(bytesize_of_p(p), 12);
}

TEST_F(PinConversions, ChangingTypeOfConnectedReaderMovesConversions) {
    unitptr w = unit({}, {"f2"});
    unitptr mid = container({"c2"}, {});
    unitptr sub_c = unit({"c2"}, {}, mid);
    unitptr sub_i = unit({"i2"}, {}, mid);
    set_floats(out(w, 0), {258.0f, -7.5f});
    ASSERT_EQ(join_pq(in(mid, 0), out(w, 0)), 1);
    ASSERT_EQ(join_pq(in(sub_c, 0), in(mid, 0)), 1);
    ASSERT_EQ(join_pq(in(sub_i, 0), in(mid, 0)), 1);
    // The value passes two conversions: the writer's byte buffer turns 258 into 2, and the
    // container's int buffer widens that 2.
    EXPECT_EQ(ints(in(sub_i, 0))[0], 2); /* through the byte: 258 wraps to 2 */

    /* The container input becomes an int reader. */
    ASSERT_EQ(change_t_of_p(in(mid, 0), 'i'), 1);
    // The writer drops its byte buffer, as its one reader is now an int, and mid points into the
    // int buffer instead. sub_i gets 258 back because the byte step is gone. sub_c now needs a
    // byte buffer on mid, where 258 gives 2 and -7 gives 249.
    const pinext *we = static_cast<pinext *>(out(w, 0)->owner);
    EXPECT_EQ(we->cbuf, nullptr);
    EXPECT_EQ(in(mid, 0)->adr, we->ibuf);
    EXPECT_EQ(in(sub_i, 0)->adr, in(mid, 0)->adr); /* same type: read directly */
    EXPECT_EQ(ints(in(sub_i, 0))[0], 258);
    EXPECT_EQ(ints(in(sub_i, 0))[1], -7);
    const pinext *me = static_cast<pinext *>(in(mid, 0)->owner);
    EXPECT_EQ(me->ibuf, nullptr);
    EXPECT_EQ(in(sub_c, 0)->adr, me->cbuf); /* the old type now converts */
    EXPECT_EQ(bytes(in(sub_c, 0))[0], 2);
    EXPECT_EQ(bytes(in(sub_c, 0))[1], 249);
}

TEST_F(PinConversions, ChangingTypeOfVectorFeedingAFieldOfScalars) {
    unitptr w = unit({}, {"f4"});
    unitptr r = unit({"s4"}, {});
    set_floats(out(w, 0), {1.5f, -2.0f, 3.25f, 4.0f});
    ASSERT_EQ(join_pq(in(r, 0, 0), out(w, 0)), 1);
    // The scalars stay floats but now read through the int vector, so they lose their fractions:
    // 1.5 becomes 1.0 and 3.25 becomes 3.0. The join must survive the change for all four pins.
    ASSERT_EQ(change_t_of_p(out(w, 0), 'i'), 1) << diag();
    EXPECT_EQ(diag(), "");
    /* Every scalar of the field reads its element in the new type. */
    const float want[] = {1.0f, -2.0f, 3.0f, 4.0f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(w_of(in(r, 0, k)), out(w, 0)) << k;
        EXPECT_EQ(value(in(r, 0, k)), want[k]) << k;
    }
}

TEST_F(PinConversions, CopyingALongerTextGrowsTheTarget) {
    unitptr src = unit({}, {"t40"});
    unitptr dst = container({"t20"}, {});
    unitptr sub = unit({"t20"}, {}, dst);
    ASSERT_EQ(join_pq(in(sub, 0), in(dst, 0)), 1);
    const std::string text(30, 'x');
    std::strcpy(static_cast<char *>(out(src, 0)->adr), text.c_str());
    // Thirty characters do not fit a capacity of 20, so the target is reallocated. It takes the
    // source's capacity of 40, not the text length of 30.
    ASSERT_EQ(copy_values_of_p(out(src, 0), in(dst, 0)), 1);
    EXPECT_EQ(dim_of_p(in(dst, 0)), 40);
    EXPECT_EQ(static_cast<char *>(in(dst, 0)->adr), text);
    /* Its reader follows the moved buffer and learns the capacity. */
    EXPECT_EQ(in(sub, 0)->adr, in(dst, 0)->adr);
    EXPECT_EQ(dim_of_p(in(sub, 0)), 40);

    /* A reader's buffer is its writer's: it is never reallocated. */
    const std::string longer(50, 'y');
    unitptr big = unit({}, {"t60"});
    std::strcpy(static_cast<char *>(out(big, 0)->adr), longer.c_str());
    // Fifty characters exceed the 40 that sub now shares with dst, and as a reader it may not grow
    // the buffer, so the copy is refused.
    EXPECT_EQ(copy_values_of_p(out(big, 0), in(sub, 0)), 0);
    EXPECT_EQ(copy_values_of_p(out(src, 0), in(unit({"f1"}, {}), 0)), 0); /* text, non-text */
}

TEST_F(PinConversions, CopiesBetweenVectorsAndScalarFields) {
    unitptr a = unit({}, {"f3", "s3", "c4"});
    unitptr b = unit({"i3", "s3"}, {});
    set_floats(out(a, 0), {1.5f, -2.5f, 300.0f});
    EXPECT_EQ(copy_values_of_p(out(a, 0), in(b, 0)), 1);
    EXPECT_EQ(ints(in(b, 0))[1], -2);
    // Returns the number of elements copied, here 3, where the other copy functions return 1 for
    // success.
    EXPECT_EQ(copy_vector_pin_to_scalar_field(out(a, 0), b->inp[1]), 3);
    EXPECT_EQ(value(in(b, 1, 2)), 300.0f);
    // The "s3" output was not set and holds zeros, so the 0 below replaces the 300 left by the
    // first copy and proves that this one took place.
    EXPECT_EQ(copy_values_of_f(a->out[1], b->inp[0]), 1); /* scalars into a vector */
    EXPECT_EQ(ints(in(b, 0))[2], 0);

    // Four bytes do not fit three scalars. The lengths must match, and a mismatch returns 0 with a
    // report instead of copying a part.
    EXPECT_EQ(copy_vector_pin_to_scalar_field(out(a, 2), b->inp[1]), 0);
    EXPECT_NE(
        diag().find("(routine copy_vector_pin_to_scalar):\ndid not copy: dimension mismatch!"),
        std::string::npos)
        << diag();
}

} // namespace
