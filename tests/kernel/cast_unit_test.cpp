/* The cast unit: which casts it accepts, how its output follows its input,
 * and that removing it frees each value once. */
#include <string>

#include "diag_capture.h"
#include "rux_all.h"
#include "type_test_types.h"

namespace {

using ruxtest::copy_box;
using ruxtest::free_box;
using ruxtest::live_boxes;

class CastUnit : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        rux_typedef("CastBase", nullptr, copy_box, free_box);
        rux_typedef("CastDerived", nullptr, copy_box, free_box);
        rux_typedef("CastLeaf", nullptr, copy_box, free_box);
        rux_typedef_basetype("CastDerived", "CastBase");
        rux_typedef_basetype("CastLeaf", "CastDerived");
    }
};

TEST_F(CastUnit, RefusesAllButBaseToDerived) {
    struct Case {
        const char *source;
        const char *target;
        bool host;
        const char *warning;
    } cases[] = {
        {"CastBase", "CastDerived", false, "(in \"cast_unit\"): illegal host unit!"},
        {"", "CastDerived", true, "(in \"cast_unit\"): illegal type name for input pin!"},
        {"CastBase", nullptr, true, "(in \"cast_unit\"): illegal type name for output pin!"},
        {"CastNone", "CastDerived", true, "non-existent type 'CastNone' for input pin!"},
        {"CastBase", "CastNone", true, "non-existent type 'CastNone' for output pin!"},
        {"CastDerived", "CastBase", true, "'CastDerived' is not a base type of 'CastBase'!"},
        {"CastDerived", "CastDerived", true, "'CastDerived' is not a base type of 'CastDerived'!"},
    };
    for (const Case &c : cases) {
        clear_diag();
        const int warnings = WARNINGS_FOUND;
        EXPECT_EQ(cast_unit(c.source, c.target, c.host ? ROOT : nullptr), nullptr);
        EXPECT_NE(diag().find(c.warning), std::string::npos) << diag();
        EXPECT_EQ(diag().rfind("Warning in line", 0), 0u) << diag();
        EXPECT_EQ(WARNINGS_FOUND, warnings + 1);
    }
    EXPECT_EQ(ROOT->first, nullptr);
}

TEST_F(CastUnit, OutputShowsTheInputsDataAsTheDerivedType) {
    const int boxes = live_boxes();
    for (const char *target : {"CastDerived", "CastLeaf"}) {
        const int before = live_boxes();
        unitptr u = cast_unit("CastBase", target, ROOT);
        ASSERT_NE(u, nullptr) << target;
        EXPECT_EQ(diag(), "");
        EXPECT_EQ(std::string(u->name).rfind("cast_unit", 0), 0u) << u->name;
        EXPECT_EQ(u->remove, remove_cast_unit);
        EXPECT_EQ(u->exec, rux_exec0);
        pin *in = u->inp[0]->p[0];
        pin *out = u->out[0]->p[0];
        EXPECT_STREQ(rux_typename_of(in), "CastBase");
        EXPECT_STREQ(rux_typename_of(out), target);
        EXPECT_EQ(out->adr, in->adr);
        EXPECT_EQ(in->rdr, out);
        EXPECT_EQ(w_of(out), nullptr);       /* a chain start for its own readers */
        EXPECT_EQ(live_boxes(), before + 1); /* the output holds no value of its own */

        /* A new input address reaches the output. */
        void *fresh = copy_box(nullptr, nullptr);
        void *old = in->adr;
        set_adr(in, fresh);
        EXPECT_EQ(out->adr, fresh);
        free_box(old);
    }
    while (ROOT->first != nullptr) EXPECT_EQ(remove_unit(ROOT->first), 0);
    EXPECT_EQ(live_boxes(), boxes); /* each value freed once: ASan sees the rest */
}

TEST_F(CastUnit, BaseDataReachDerivedReadersThroughTheCast) {
    const int boxes = live_boxes();
    unitptr w = primitive_unit2(0, 1, "<CastBase>", ROOT);
    unitptr cast = cast_unit("CastBase", "CastDerived", ROOT);
    unitptr r = primitive_unit2(1, "<CastDerived>", 0, ROOT);
    pin *writer = w->out[0]->p[0];
    pin *reader = r->inp[0]->p[0];
    EXPECT_EQ(join_pq(reader, writer), 0); /* a base value is no derived one */
    ASSERT_EQ(join_pq(reader, cast->out[0]->p[0]), 1);
    ASSERT_EQ(join_pq(cast->inp[0]->p[0], writer), 1);
    EXPECT_EQ(reader->adr, writer->adr);
    EXPECT_STREQ(rux_typename_of(reader), "CastDerived");
    EXPECT_EQ(live_boxes(), boxes + 1);

    /* Without the cast the reader keeps a value of its own. */
    EXPECT_EQ(remove_unit(cast), 0);
    EXPECT_NE(reader->adr, writer->adr);
    EXPECT_NE(reader->adr, nullptr);
    remove_unit(w);
    remove_unit(r);
    EXPECT_EQ(live_boxes(), boxes);
}

TEST_F(CastUnit, NoCycleClosesThroughACast) {
    /* The cast's output reads its input: a wire from a reader of the
     * output back to the input would feed the cast its own data. */
    unitptr box = void_unit2(1, "<CastDerived>", 0, ROOT);
    unitptr cast = cast_unit("CastBase", "CastDerived", box);
    ASSERT_NE(cast, nullptr);
    ASSERT_EQ(join_pq(box->inp[0]->p[0], cast->out[0]->p[0]), 1);
    EXPECT_EQ(is_rdr(box->inp[0]->p[0], cast->inp[0]->p[0]), 1);
    EXPECT_EQ(join_pq(cast->inp[0]->p[0], box->inp[0]->p[0]), 0);
    EXPECT_EQ(w_of(cast->inp[0]->p[0]), nullptr);
    EXPECT_EQ(remove_unit(box), 0);
}

} // namespace

namespace {

/* Two cast units have equal interfaces, but a cast unit's output is linked to
 * its own input: exchanging them would make removal free a value twice. */
TEST_F(CastUnit, CastUnitsAreNotExchanged) {
    unitptr a = cast_unit("CastBase", "CastDerived", ROOT);
    unitptr b = cast_unit("CastBase", "CastDerived", ROOT);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(rux_swap_units1(a, b, 0), -1);
    EXPECT_NE(diag().find("attempting to swap incompatible units!"), std::string::npos);
    EXPECT_EQ(remove_unit(a), 0);
    EXPECT_EQ(remove_unit(b), 0);
}

} // namespace
