/* Unit records and fields: validity, descriptors, legality checks, field
 * shapes and the helpers that change field contents. */
#include <cstdint>
#include <cstring>
#include <string>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

using Units = ruxtest::RuxTest;

float &value(field *f, int k) { return *static_cast<float *>(f->p[k]->adr); }

TEST_F(Units, FreedUnitIsRecognisedAsStale) {
    unitptr u = primitive_unit(1, 2, 0, ROOT);
    ASSERT_FALSE(is_not_unit(u));
    EXPECT_EQ(remove_unit(u), 0);
    EXPECT_TRUE(is_not_unit(u)); /* reads pooled memory: no use after free */
    EXPECT_TRUE(is_not_unit(nullptr));
    EXPECT_EQ(ROOT->first, nullptr);
}

TEST_F(Units, FieldsOfEachShape) {
    const int32_t before = RUX_TOTAL_PINS;
    field *scalars = mk_f(3, 1, nullptr);
    field *packed = mk_f(-4, 0, nullptr);
    field *open = mk_f(0, 0, nullptr);
    EXPECT_EQ(RUX_TOTAL_PINS, before + 4);
    EXPECT_EQ(scalars->np, 3);
    EXPECT_EQ(dim_of(scalars), 3);
    EXPECT_EQ(is_out_f(scalars), 1);
    EXPECT_EQ(is_out_p(scalars->p[2]), 1);
    EXPECT_EQ(size_of_p(scalars->p[0]), 1);
    EXPECT_EQ(packed->np, 1);
    EXPECT_EQ(dim_of(packed), 4);
    EXPECT_EQ(is_packed(packed), 1);
    EXPECT_EQ(t_of_p(packed->p[0]), 'f');
    EXPECT_EQ(size_of_p(packed->p[0]), 4);
    EXPECT_EQ(packed->roi[2], 4);
    EXPECT_EQ(packed->roi[3], 1);
    EXPECT_EQ(not_restrictable(packed), -2);
    packed->imgwidth = 2;
    EXPECT_EQ(not_restrictable(packed), 0);
    EXPECT_EQ(not_restrictable(scalars), 0);
    EXPECT_TRUE(open->flags & FIELD_OPEN);
    EXPECT_EQ(has_only_scalar_pins(scalars), 1);
    EXPECT_EQ(has_only_scalar_pins(packed), 0);
    EXPECT_FALSE(eq_f(scalars, packed));
    field *typed = mk_typed_f(nullptr, 1, 'f');
    EXPECT_EQ(t_of_p(typed->p[0]), 'f');
    EXPECT_EQ(typed->np, 0);
    for (field *f : {scalars, packed, open, typed}) rm_f(f);
}

TEST_F(Units, ScalarFieldPairsWithVectorOfItsSize) {
    field *scalars = mk_f(3, 0, nullptr);
    field *vectors = mk_f(0, 1, nullptr);
    define_pin('i', 3, vectors, 0);
    define_pin('c', 4, vectors, 1);
    define_pin('t', 3, vectors, 2);
    EXPECT_TRUE(is_legal_sv(scalars, vectors->p[0]));
    EXPECT_FALSE(is_legal_sv(scalars, vectors->p[1]));
    EXPECT_FALSE(is_legal_sv(scalars, vectors->p[2]));
    EXPECT_FALSE(is_legal_sv(vectors, vectors->p[0]));
    rm_f(scalars);
    rm_f(vectors);
}

TEST_F(Units, DescriptorsResolveAgainstAUnit) {
    unitptr u = primitive_unit(3, 2, 0, -4, 1, 1, ROOT);
    struct Case {
        fielddesc d;
        int field, pin_ok, pin_bad;
    } cases[] = {
        {in_0, 1, 1, 2},    {in_1, 1, 50, -1},   {in_2, 1, 0, 1},    {CTL_in, 1, 0, 1},
        {EPS_in, 1, 7, -1}, {out_0, 1, 0, 1},    {X_in, 1, 1, 2},    {Y_out, -1, 0, 0},
        {in_[3], -1, 0, 0}, {{-1, 0}, -1, 0, 0}, {{0, 5}, -1, 0, 0}, {out_[0], 1, 0, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(legalfield(u, c.d), c.field) << c.d.idx << "," << c.d.dir;
        if (c.field == 1) {
            EXPECT_EQ(legalpin(u, c.d, c.pin_ok), 1) << c.d.idx << "," << c.d.dir;
            EXPECT_EQ(legalpin(u, c.d, c.pin_bad), -1) << c.d.idx << "," << c.d.dir;
        }
    }
    EXPECT_EQ(legalfield(nullptr, in_0), -1);
}

TEST_F(Units, ValueMacroChecksReportWhatIsWrong) {
    unitptr u = primitive_unit(3, -4, 2, 3, 1, 2, ROOT);
    struct Case {
        int (*check)(unitptr, int, int);
        int i, j, legal;
        const char *text;
    } cases[] = {
        {IsLegalX, 0, 3, 1, ""},
        {IsLegalX, 0, 4, 0, "(routine [macro] X):\nIllegal value (4) of argument 3!"},
        {IsLegalX, 3, 0, 0, "(routine [macro] X):\nIllegal value (3) of argument 2!"},
        {IsLegalY, 0, 1, 1, ""},
        {IsLegalY, 1, 0, 0, "(routine [macro] Y):\nIllegal value (1) of argument 2!"},
        {[](unitptr v, int, int j) { return IsLegalCtl(v, j); }, 0, 2, 1, ""},
        {[](unitptr v, int, int j) { return IsLegalCtl(v, j); }, 0, 3, 0,
         "(routine [macro] CTL_in):\nIllegal value (3) of argument 2!"},
        {[](unitptr v, int, int j) { return IsLegalEps(v, j); }, 0, 1, 1, ""},
    };
    for (const Case &c : cases) {
        clear_diag();
        EXPECT_EQ(c.check(u, c.i, c.j), c.legal) << c.text;
        EXPECT_NE(diag().find(c.text), std::string::npos) << diag();
    }
    unitptr packed_tail = primitive_unit(2, -3, -3, 0, ROOT);
    clear_diag();
    EXPECT_EQ(IsLegalCtl(packed_tail, 0), 0);
    EXPECT_NE(diag().find("Unit has no field CTL_in!"), std::string::npos);
    EXPECT_EQ(IsLegalEps(primitive_unit(1, 2, 0, ROOT), 0), 0);
    EXPECT_NE(diag().find("Unit has no field EPS_in!"), std::string::npos);
    clear_diag();
    def_unittype stale = {};
    EXPECT_EQ(IsLegalX(&stale, 0, 0), 0);
    EXPECT_NE(diag().find("(routine [macro] X):\n   argument 1 has improper value!"),
              std::string::npos);
}

TEST_F(Units, ZeroAndGrowFields) {
    unitptr u = primitive_unit(2, 2, -3, 1, 2, ROOT);
    value(u->inp[0], 0) = 1.0f;
    value(u->inp[0], 1) = 2.0f;
    static_cast<float *>(u->inp[1]->p[0]->adr)[2] = 3.0f;
    value(u->out[0], 1) = 4.0f;
    zero_X(u, 0);
    zero_X(u, 1);
    zero_Y(u, 0);
    EXPECT_EQ(value(u->inp[0], 0) + value(u->inp[0], 1), 0.0f);
    EXPECT_EQ(static_cast<float *>(u->inp[1]->p[0]->adr)[2], 0.0f);
    EXPECT_EQ(value(u->out[0], 1), 0.0f);

    value(u->out[0], 0) = 5.0f;
    pin *kept = u->out[0]->p[1];
    EXPECT_EQ(add_pins_to_normal_field(2, 1, 0, 1, u), 2);
    EXPECT_EQ(u->out[0]->np, 4);
    EXPECT_EQ(u->out[0]->dim, 4);
    EXPECT_EQ(value(u->out[0], 0), 5.0f);
    EXPECT_EQ(u->out[0]->p[3], kept);
    EXPECT_EQ(value(u->out[0], 1), 0.0f);
    EXPECT_EQ(add_pins_to_normal_field(0, 0, 0, 1, u), 0);
    EXPECT_EQ(add_pins_to_normal_field(1, 0, 1, 0, u), 0); /* packed */
    EXPECT_EQ(id_of_f(u->out[0]), 0);
    EXPECT_EQ(id_of_f(u->inp[1]), 1);
    EXPECT_EQ(u_of_p(u->out[0]->p[2]), u);
    EXPECT_EQ(id_of_p(u->out[0]->p[3]), 3);
}

TEST_F(Units, ZeroingAPackedFieldClearsItsOwnVectorOnly) {
    /* packed fields of bytes and of text hold fewer bytes than |dim| floats */
    unitptr u = primitive_unit(RUX_INP, RUX_BYTE, 8, RUX_INP, RUX_STRING, 20, RUX_INP, RUX_INT, 3,
                               RUX_HOST, ROOT);
    ASSERT_NE(u, nullptr);
    ASSERT_EQ(u->inp[0]->dim, -8);
    ASSERT_EQ(u->inp[1]->dim, -20);
    auto *bytes = static_cast<unsigned char *>(u->inp[0]->p[0]->adr);
    auto *text = static_cast<char *>(u->inp[1]->p[0]->adr);
    auto *ints = static_cast<int32_t *>(u->inp[2]->p[0]->adr);
    for (int k = 0; k < 8; ++k) bytes[k] = static_cast<unsigned char>(k + 1);
    std::strcpy(text, "twenty characters ok");
    ints[2] = 7;
    for (int i = 0; i < 3; ++i) zero_X(u, i); /* ASan: nothing past the buffers */
    for (int k = 0; k < 8; ++k) EXPECT_EQ(bytes[k], 0) << k;
    EXPECT_STREQ(text, "");
    EXPECT_EQ(ints[2], 0);
}

TEST_F(Units, EqualInterfaces) {
    unitptr a = primitive_unit(1, 2, 1, -3, ROOT);
    unitptr b = void_unit(1, 2, 1, -3, ROOT);
    unitptr c = primitive_unit(1, 2, 1, 3, ROOT);
    EXPECT_TRUE(eq_u(a, b));
    EXPECT_FALSE(eq_u(a, c));
    EXPECT_FALSE(eq_u(a, nullptr));
    rux_indicate_export_of_methods(b);
    EXPECT_TRUE(b->flags & UNIT_EXPORTS_METHODS);
}

TEST_F(Units, FieldsAreInsertedAndRemovedAtAnyPosition) {
    unitptr u = primitive_unit2(2, "s1", "s2", 0, ROOT);
    field *third = mk_f(3, 0, u);
    EXPECT_EQ(rux_insert_field(u, 0, 1, third), 1);
    ASSERT_EQ(u->ninp, 3);
    EXPECT_EQ(u->inp[1], third);
    EXPECT_EQ(u->inp[2]->np, 2);
    field *stray = mk_f(1, 0, u);
    EXPECT_EQ(rux_insert_field(u, 0, 5, stray), 0); /* past the end */
    EXPECT_EQ(rux_insert_field(u, 2, 0, stray), 0); /* no such side */
    rm_f(stray);
    EXPECT_EQ(rux_remove_field(u, 0, 0), 1);
    ASSERT_EQ(u->ninp, 2);
    EXPECT_EQ(u->inp[0], third);
    EXPECT_EQ(rux_remove_field(u, 1, 0), 0);
    remove_unit(u);
}

} // namespace
