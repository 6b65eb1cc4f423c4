/* Reflect units: every operation on every field kind, exec and adapt
 * options, the control, the byte wrap and the refusals. */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

using Values = std::vector<double>;

/* The values of one of a unit's value fields, whatever their kind. */
Values values_of(field *f) {
    Values out;
    pin *p0 = f->p[0];
    switch (t_of_p(p0)) {
        case 's':
            for (int k = 0; k < f->np; ++k) out.push_back(*static_cast<float *>(f->p[k]->adr));
            break;
        case 'f':
            for (int k = 0; k < dim_of_p(p0); ++k) out.push_back(static_cast<float *>(p0->adr)[k]);
            break;
        case 'i':
            for (int k = 0; k < dim_of_p(p0); ++k)
                out.push_back(static_cast<int32_t *>(p0->adr)[k]);
            break;
        case 'c':
            for (int k = 0; k < dim_of_p(p0); ++k)
                out.push_back(static_cast<unsigned char *>(p0->adr)[k]);
            break;
    }
    return out;
}

void set_values(field *f, const Values &v) {
    pin *p0 = f->p[0];
    for (size_t k = 0; k < v.size(); ++k) {
        switch (t_of_p(p0)) {
            case 's':
                *static_cast<float *>(f->p[k]->adr) = static_cast<float>(v[k]);
                break;
            case 'f':
                static_cast<float *>(p0->adr)[k] = static_cast<float>(v[k]);
                break;
            case 'i':
                static_cast<int32_t *>(p0->adr)[k] = static_cast<int32_t>(v[k]);
                break;
            case 'c':
                static_cast<unsigned char *>(p0->adr)[k] = static_cast<unsigned char>(v[k]);
                break;
        }
    }
}

using ReflectUnits = ruxtest::RuxTest;

TEST_F(ReflectUnits, EachOptionOnEachFieldKind) {
    enum Kind { Scalar, Float, Byte, Int };
    struct Case {
        Kind kind;
        const char *options;
        Values src, dst;
        int runs;
        Values expected;
    } cases[] = {
        {Scalar, "=e", {1, 2}, {5, 5}, 1, {1, 2}},
        {Scalar, " +e", {1, 2}, {5, 5}, 1, {6, 7}},
        {Scalar, "*e", {3, -2}, {5, 5}, 1, {15, -10}},
        {Scalar, "me", {1, 9}, {5, 5}, 1, {1, 5}},
        {Scalar, "Me", {1, 9}, {5, 5}, 1, {5, 9}},
        {Scalar, "ve", {4, 8}, {0, 0}, 1, {4, 8}}, /* first run copies */
        {Scalar, "ve", {4, 8}, {0, 0}, 2, {4, 8}}, /* the mean of 4, 4 */
        {Scalar, "=", {1, 2}, {5, 5}, 1, {5, 5}},  /* neither exec nor adapt */
        {Scalar, "=a", {1, 2}, {5, 5}, 1, {5, 5}}, /* adapt only */
        {Float, "+e", {0.5, 1.5, 2}, {1, 1, 1}, 1, {1.5, 2.5, 3}},
        {Float, "me", {0.5, 1.5, 2}, {1, 1, 1}, 1, {0.5, 1, 1}},
        {Byte, "+e", {250, 1}, {10, 2}, 1, {4, 3}},    /* wraps around */
        {Byte, "*e", {16, 3}, {17, 3}, 1, {16, 9}},    /* 272 wraps to 16 */
        {Byte, "Me", {200, 1}, {100, 2}, 1, {200, 2}}, /* unsigned comparison */
        {Byte, "ve", {9, 0}, {0, 9}, 1, {9, 0}},
        {Int, "+e", {-3, 2147483647}, {1, 1}, 1, {-2, -2147483648.0}},
        {Int, "=e", {-7, 7}, {0, 0}, 1, {-7, 7}},
        {Int, "me", {-7, 7}, {0, 0}, 1, {-7, 0}},
    };
    for (const Case &c : cases) {
        const int n = static_cast<int>(c.src.size());
        unitptr u = c.kind == Scalar  ? reflect(n, c.options, ROOT)
                    : c.kind == Float ? reflect(-n, c.options, ROOT)
                    : c.kind == Byte  ? reflect8(n, c.options, ROOT)
                                      : reflect16(n, c.options, ROOT);
        ASSERT_NE(u, nullptr) << c.options;
        set_values(u->inp[0], c.src);
        set_values(u->inp[1], c.dst);
        for (int r = 0; r < c.runs; ++r) EXPECT_EQ(exec_unit(u), 0);
        EXPECT_EQ(values_of(u->inp[1]), c.expected) << c.kind << " " << c.options;
        remove_unit(u);
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(ReflectUnits, RunningMeanMovesByTheRunCount) {
    unitptr u = reflect(1, "ve", ROOT);
    ASSERT_NE(u, nullptr);
    const float inputs[] = {3, 6, 9, 2};
    const float means[] = {3, 4.5, 6, 5};
    for (int k = 0; k < 4; ++k) {
        set_values(u->inp[0], {inputs[k]});
        exec_unit(u);
        EXPECT_FLOAT_EQ(*static_cast<float *>(u->inp[1]->p[0]->adr), means[k]);
    }
}

TEST_F(ReflectUnits, AdaptOptionAndControlGate) {
    unitptr u = reflect(-2, "+a", ROOT);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(std::string(u->name).rfind("reflect#", 0), 0u) << u->name; /* labelled */
    EXPECT_EQ(*static_cast<float *>(u->inp[2]->p[0]->adr), 1.0f);
    set_values(u->inp[0], {1, 2});
    exec_unit(u);
    EXPECT_EQ(values_of(u->inp[1]), (Values{0, 0}));
    adapt_unit(u);
    EXPECT_EQ(values_of(u->inp[1]), (Values{1, 2}));
    *static_cast<float *>(u->inp[2]->p[0]->adr) = 0.0f;
    adapt_unit(u);
    EXPECT_EQ(values_of(u->inp[1]), (Values{1, 2}));
}

TEST_F(ReflectUnits, WritesIntoTheOutputOfTheTargetsWriter) {
    unitptr producer = primitive_unit(RUX_OUT, RUX_FLOAT, 3, RUX_HOST, ROOT);
    unitptr later = primitive_unit(RUX_OUT, RUX_FLOAT, 3, RUX_HOST, ROOT);
    unitptr u = reflect(-3, "=e", ROOT);
    ASSERT_TRUE(producer && later && u);
    ASSERT_EQ(join_pq(u->inp[0]->p[0], later->out[0]->p[0]), 1);
    ASSERT_EQ(join_pq(u->inp[1]->p[0], producer->out[0]->p[0]), 1);
    set_values(later->out[0], {7, 8, 9});
    exec_unit(u);
    EXPECT_EQ(values_of(producer->out[0]), (Values{7, 8, 9}));
}

TEST_F(ReflectUnits, CreationRefusals) {
    EXPECT_EQ(reflect(0, "=e", ROOT), nullptr);
    EXPECT_EQ(diag(), "");
    EXPECT_EQ(reflect(2, "xe", ROOT), nullptr);
    EXPECT_NE(diag().find("(routine reflect):\nunknown option char!"), std::string::npos) << diag();
    EXPECT_EQ(reflect8(2, nullptr, ROOT), nullptr);
    clear_diag();
    EXPECT_EQ(reflect16(2, "=e", nullptr), nullptr);
    EXPECT_NE(diag().find("(routine reflect):\n   argument 1 has improper value!"),
              std::string::npos)
        << diag();
    EXPECT_EQ(ROOT->first, nullptr); /* no unit was left behind */
}

} // namespace
