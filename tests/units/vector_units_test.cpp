/* Vector units: element-wise arithmetic on scalar and packed fields, superposition, constant vectors and refused arguments. */
#include <vector>

#include "routing_fixture.h"

namespace {

using ruxtest::RoutingTest;
using Floats = std::vector<float>;
using VectorUnits = RoutingTest;

// Checks vector units by filling input pins, running exec_unit and comparing the output pins with
// results worked out by hand. Units are made under ROOT with a signed dimension, where a negative
// one selects a packed field of that many elements. Refusals are seen as a null result together
// with a message, which goes either to the diagnostics log or to standard output.
TEST_F(VectorUnits, PairwiseUnitsComputeElementByElement) {
    const Floats a{1, 2, 3}, b{4, -5, 0.5f};
    const struct {
        const char *kind;
        unitptr (*make)(int, unitptr);
        Floats expected;
    } kinds[] = {
        {"sum_vec", sum_vec, {5, -3, 3.5f}},
        {"dif_vec", dif_vec, {-3, 7, 2.5f}},
        {"mul_vec", mul_vec, {4, -10, 1.5f}},
    };
    for (const auto &k : kinds)
        for (int d : {3, -3}) {
            unitptr u = k.make(d, ROOT);
            ASSERT_NE(u, nullptr) << k.kind;
            EXPECT_EQ(std::string(u->name).rfind(std::string(k.kind) + "#", 0), 0u) << u->name;
            EXPECT_TRUE(u->flags & UNIT_THREAD_SAFE);
            EXPECT_EQ(dims(u->inp, u->ninp), (std::vector<int>{d, d})) << k.kind;
            EXPECT_EQ(dims(u->out, u->nout), (std::vector<int>{d})) << k.kind;
            fill(u->inp[0], a);
            fill(u->inp[1], b);
            EXPECT_EQ(exec_unit(u), 0);
            EXPECT_EQ(values(u->out[0]), k.expected) << k.kind << " d=" << d;
        }
}

TEST_F(VectorUnits, PackedSumReadsTheWritersData) {
    // The temporary array is gone once this statement ends, so the later run relies on the unit
    // holding its own copy of the three values.
    unitptr src = const_vec(-3, Floats{1, 2, 3}.data(), ROOT);
    unitptr s = sum_vec(-3, ROOT);
    ASSERT_EQ(join(src, s, out_0, in_0, 0, 0), 1);
    // The same output feeds both inputs, so each element is doubled: 1, 2, 3 become 2, 4, 6.
    ASSERT_EQ(join(src, s, out_0, in_1, 0, 0), 1);
    EXPECT_EQ(exec_unit(ROOT), 0);
    EXPECT_EQ(values(s->out[0]), (Floats{2, 4, 6}));
}

TEST_F(VectorUnits, ZeroDimensionIsRefusedByEveryKind) {
    const struct {
        const char *kind;
        // Lambdas without captures convert to this pointer type, which gives constructors with
        // different parameter lists one common call.
        unitptr (*make)();
    } kinds[] = {
        {"sum_vec", [] { return sum_vec(0, ROOT); }},
        {"dif_vec", [] { return dif_vec(0, ROOT); }},
        {"mul_vec", [] { return mul_vec(0, ROOT); }},
        {"sup_vec", [] { return sup_vec(0, 2, ROOT); }},
        {"const_vec", [] { return const_vec(0, nullptr, ROOT); }},
    };
    for (const auto &k : kinds) {
        // Emptied for each kind, so a message left by the previous one cannot satisfy the search
        // below.
        clear_diag();
        EXPECT_EQ(k.make(), nullptr) << k.kind;
        EXPECT_NE(diag().find("(in \"" + std::string(k.kind) +
                              "\"):\n failed to create unit!\n (illegal zero dimension) \n"),
                  std::string::npos)
            << diag();
    }
    EXPECT_EQ(ROOT->first, nullptr);
}

TEST_F(VectorUnits, SuperpositionWeighsItsVectors) {
    unitptr u = sup_vec(2, 3, ROOT);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(dims(u->inp, u->ninp), (std::vector<int>{3, 2, 2, 2}));
    // Input 0 holds one weight per vector, preset to 1/n. With n = 3 the first run gives (3+3+0)/3
    // = 2 and (6+0+3)/3 = 3.
    for (float w : values(u->inp[0])) EXPECT_FLOAT_EQ(w, 1.0f / 3.0f);
    fill(u->inp[1], {3, 6});
    fill(u->inp[2], {3, 0});
    fill(u->inp[3], {0, 3});
    exec_unit(u);
    EXPECT_EQ(values(u->out[0]), (Floats{2, 3}));
    // New weights give 3 - 3 + 0 = 0 and 6 - 0 + 0.5 * 3 = 7.5.
    fill(u->inp[0], {1, -1, 0.5f});
    exec_unit(u);
    EXPECT_EQ(values(u->out[0]), (Floats{0, 7.5f}));
}

TEST_F(VectorUnits, SuperpositionRefusesBadVectorCounts) {
    const int errors = ERRORS_FOUND;
    // This refusal is printed to standard output, so capturing has to start before the call.
    testing::internal::CaptureStdout();
    EXPECT_EQ(sup_vec(3, 0, ROOT), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error routine sup_vec: 2nd argument <= 0!\n");
    EXPECT_EQ(ERRORS_FOUND, errors + 1);
    EXPECT_EQ(sup_vec(3, 251, ROOT), nullptr);
    EXPECT_NE(diag().find("max. # of allowed fields exceeded"), std::string::npos) << diag();
    // 250 vectors still pass, with the weight field coming on top of them; 251 is the first count
    // refused.
    EXPECT_NE(sup_vec(1, 250, ROOT), nullptr);
}

TEST_F(VectorUnits, ConstantVectorKeepsItsOwnValues) {
    Floats given{1.5f, -2, 7};
    unitptr u = const_vec(3, given.data(), ROOT);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(values(u->out[0]), given); /* written at creation */
    given[0] = 99;
    // Both the caller's array and the output are overwritten, so the values seen after the run can
    // only come from the unit's own copy.
    fill(u->out[0], {0, 0, 0});
    exec_unit(u);
    EXPECT_EQ(values(u->out[0]), (Floats{1.5f, -2, 7}));
    unitptr zeros = const_vec(-2, nullptr, ROOT);
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(values(zeros->out[0]), (Floats{0, 0}));
    remove_unit(u); /* its values go with it */
}

} // namespace
