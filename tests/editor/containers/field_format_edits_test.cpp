/* Field format edits: dynamic-array entries rewritten to the shape their pins have now, user types told apart, illegal characters reported and dropped, and a container field fitted to a wire. */
#include <cstdlib>
#include <string>

#include "circuit_fixture.h"
#include "icons/icon_operations.h"

namespace {

class FieldFormatEdits : public vyrtest::CircuitTest {
protected:
    static std::string fmt1(field *f, const char *format) {
        char *t = modified_fmt1(f, format);
        std::string s = t ? t : "(null)";
        std::free(t);
        return s;
    }
    static std::string fmt2(field *f, const char *format) {
        char *t = modified_fmt2(f, format);
        std::string s = t ? t : "(null)";
        std::free(t);
        return s;
    }
    static std::string format_of(field *f) {
        char *t = fmt_of_f(f);
        std::string s = t ? t : "";
        std::free(t);
        return s;
    }
};

TEST_F(FieldFormatEdits, WithoutAFieldDynamicEntriesBecomeEmptyVectors) {
    const struct {
        const char *in, *out;
    } cases[] = {
        {"s2<F>s1", "s2f0s1"},
        {"<I><c>", "i0c0"},
        {"<image>f3", "<image>f3"},
        {"", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(fmt1(nullptr, c.in), c.out) << c.in;
}

TEST_F(FieldFormatEdits, WithAFieldEntriesTakeThePinsPresentShape) {
    unitptr u = closed_unit({"s2f12s1"}, {}, ROOT);
    EXPECT_EQ(fmt1(u->inp[0], "s2<F>s1"), "s2f12s1");
    /* a pin of another type or a pin index past the field keeps the entry */
    EXPECT_EQ(fmt1(u->inp[0], "s2<I>s1"), "s2<I>s1");
    EXPECT_EQ(fmt1(u->inp[0], "s4<F>"), "s4<F>");
    remove_unit(u);

    unitptr d = closed_unit({"s2<F>"}, {}, ROOT);
    ASSERT_TRUE(rux_is_dynarray_p(d->inp[0]->p[2], 'f'));
    EXPECT_EQ(fmt1(d->inp[0], "s2<f>"), "s2<f>"); /* still dynamic */
    remove_unit(d);
}

TEST_F(FieldFormatEdits, IllegalCharactersAreReportedAndDropped) {
    unitptr u = closed_unit({"s3"}, {}, ROOT);
    clear_diag();
    EXPECT_EQ(fmt1(u->inp[0], "s2?s1"), "s2s1");
    EXPECT_TRUE(said("rux3: 2612: illegal format char: '?'")) << diag();
    remove_unit(u);
}

TEST_F(FieldFormatEdits, DynamicPinsBecomeDashesInTheSecondRewrite) {
    unitptr u = closed_unit({"s3s2<F>"}, {}, ROOT);
    ASSERT_EQ(u->inp[0]->np, 6);
    /* f4 is pin 5: pins 0 to 4 are the scalars */
    EXPECT_EQ(fmt2(u->inp[0], "s3s2f4"), "s3s2-");
    EXPECT_EQ(fmt2(u->inp[0], "s3s2s1"), "s3s2s1");
    EXPECT_EQ(fmt2(nullptr, "s3s2f4"), "s3s2f4");
    remove_unit(u);
}

TEST_F(FieldFormatEdits, UserTypes) {
    const struct {
        const char *format;
        int user;
    } cases[] = {{"<F>", 0}, {"<I>", 0}, {"<C>", 0}, {"<c>", 1}, {"<CIF>", 1}, {"<image>", 1},
                 {"<>", 0},  {nullptr, 0}, {"f12", 0}, {"<a", 0}};
    for (const auto &c : cases) EXPECT_EQ(IsUserType(c.format), c.user) << (c.format ? c.format : "null");
}

TEST_F(FieldFormatEdits, PinDefinitionsAreSteppedOneAtATime) {
    const char *p = "s3f12<image>q";
    int pins = 0;
    std::vector<std::string> steps;
    for (const char *next; (next = next_pindef_in_fmt(p, &pins)); p = next) steps.emplace_back(p, next);
    EXPECT_EQ(steps, (std::vector<std::string>{"s3", "f12", "<image>", "q"}));
    EXPECT_EQ(pins, 5);
}

TEST_F(FieldFormatEdits, ModifyOrAddFieldGivesOrAddsTheFormat) {
    unitptr icon = make_circuit({"s2"}, {"s1"});
    circuit_->inp[0]->flags |= FIELD_OPEN; /* a container's field may grow */
    EXPECT_EQ(VyrModifyOrAddField(0, "s2", 0, icon), 1); /* unchanged */
    EXPECT_EQ(format_of(circuit_->inp[0]), "s2");
    VyrModifyOrAddField(0, "s2f3", 0, icon);
    EXPECT_EQ(format_of(circuit_->inp[0]), "s2f3");
    /* an index past the last field adds one */
    VyrModifyOrAddField(1, "i4", 0, icon);
    ASSERT_EQ(circuit_->ninp, 2);
    EXPECT_EQ(format_of(circuit_->inp[1]), "i4");
}

} // namespace
