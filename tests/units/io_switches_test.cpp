/* Input and output switches: block layout, the clamped index, the control value and refused block counts. */
#include <vector>

#include "routing_fixture.h"

namespace {

using ruxtest::RoutingTest;
using Floats = std::vector<float>;

// Builds input and output switches in a fresh container, fills their blocks, sets the index and
// compares the fields after exec_unit. A positive block count gives one field per block, and a
// negative one packs the blocks into a single field. Index and control value are written straight
// into the unit's memory between creation and execution.
class IoSwitches : public RoutingTest {
protected:
    void SetUp() override {
        RoutingTest::SetUp();
        c = container();
    }
    // The index is the last but one input field for both switches, however many block fields come
    // before it. The reference lets a test write the index as well as read it.
    static float &index_of(unitptr u) {
        return *static_cast<float *>(u->inp[u->ninp - 2]->p[0]->adr);
    }
    unitptr c = nullptr;
};

TEST_F(IoSwitches, InputSwitchCopiesTheClampedBlock) {
    struct Case {
        int d, n;
        float index;
        std::vector<int> in; /* input field dimensions */
        Floats got;          /* the output; block b holds 10b+1, 10b+2, ... */
    };
    // The index is truncated and then clamped to the blocks: 7.6 with four blocks picks block 3
    // (31, 32, 33), -2 picks block 0 and 1.9 picks block 1. A negative d keeps its sign in the
    // packed field, so d = -2 with n = -3 gives -6.
    const Case cases[] = {
        {3, 4, 7.6f, {3, 3, 3, 3, 1, 1}, {31, 32, 33}},
        {3, 4, -2.0f, {3, 3, 3, 3, 1, 1}, {1, 2, 3}},
        {3, 4, 1.9f, {3, 3, 3, 3, 1, 1}, {11, 12, 13}},
        {2, -3, 1.0f, {6, 1, 1}, {11, 12}},
        {-2, -3, 2.0f, {-6, 1, 1}, {21, 22}},
        {-2, 2, 1.0f, {-2, -2, 1, 1}, {11, 12}},
        {1, 251, 250.0f, std::vector<int>(253, 1), {2501}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.d) + "," + std::to_string(k.n) + " @" +
                     std::to_string(k.index));
        unitptr u = switch_input(k.d, k.n, c);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(dims(u->inp, u->ninp), k.in);
        EXPECT_EQ(dims(u->out, u->nout), std::vector<int>{k.d});
        EXPECT_FALSE(u->flags & UNIT_THREAD_SAFE);
        EXPECT_EQ(index_of(u), 0.0f);
        EXPECT_EQ(*u->ctl, 1.0f);
        const int size = std::abs(k.d);
        for (int b = 0; b < std::abs(k.n); ++b) {
            Floats block = range(10 * b + 1, size);
            if (k.n >= 1) {
                fill(u->inp[b], block);
            } else {
                // The packed field is read whole, overlaid at b * size and written back, so that
                // blocks filled in earlier rounds survive.
                Floats all = values(u->inp[0]);
                std::copy(block.begin(), block.end(), all.begin() + b * size);
                fill(u->inp[0], all);
            }
        }
        index_of(u) = k.index;
        EXPECT_EQ(exec_unit(u), 0);
        EXPECT_EQ(values(u->out[0]), k.got);
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(IoSwitches, OutputSwitchWritesOnlyTheChosenBlock) {
    struct Case {
        int d, n;
        float index;
        std::vector<int> out;
        std::vector<Floats> got; /* each output field after exec of input 1, 2, ... */
    };
    // Blocks that are not chosen stay 0. Index 2.5 with three packed blocks of two picks block 2,
    // which is elements 4 and 5.
    const Case cases[] = {
        {2, 3, 1.0f, {2, 2, 2}, {{0, 0}, {1, 2}, {0, 0}}},
        {2, 3, 99.0f, {2, 2, 2}, {{0, 0}, {0, 0}, {1, 2}}},
        {-2, -3, -1.0f, {-6}, {{1, 2, 0, 0, 0, 0}}},
        {2, -3, 2.5f, {6}, {{0, 0, 0, 0, 1, 2}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.d) + "," + std::to_string(k.n));
        unitptr u = switch_output(k.d, k.n, c);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(dims(u->inp, u->ninp), (std::vector<int>{k.d, 1, 1}));
        EXPECT_EQ(dims(u->out, u->nout), k.out);
        EXPECT_TRUE(u->flags & UNIT_THREAD_SAFE);
        fill(u->inp[0], {1, 2});
        index_of(u) = k.index;
        EXPECT_EQ(exec_unit(u), 0);
        for (size_t i = 0; i < k.got.size(); ++i) EXPECT_EQ(values(u->out[i]), k.got[i]) << i;
    }
}

TEST_F(IoSwitches, ZeroControlValueLeavesTheOutputs) {
    // Index 0 would select the 5 in both units, so outputs still at 0 show that the control value
    // suppressed the copy, while exec still returns 0.
    unitptr in = switch_input(1, 2, c);
    unitptr out = switch_output(1, 2, c);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    fill(in->inp[0], {5});
    fill(out->inp[0], {5});
    *in->ctl = 0.0f;
    *out->ctl = 0.0f;
    EXPECT_EQ(exec_unit(in), 0);
    EXPECT_EQ(exec_unit(out), 0);
    EXPECT_EQ(values(in->out[0]), Floats{0});
    EXPECT_EQ(values(out->out[0]), Floats{0});
}

TEST_F(IoSwitches, BadBlockCountsAreRefusedWithoutAUnit) {
    struct Case {
        unitptr (*make)(int d, int n, unitptr host);
        const char *routine;
        int d, n;
        int argument;
    };
    // Argument 1 is d and argument 2 is n. With 251 blocks accepted above, 252 is the first
    // refused count here; 4 * INT32_MAX would not fit in an int and is reported against n.
    const Case cases[] = {
        {switch_input, "switch_input", 2, 0, 2},   {switch_input, "switch_input", 2, 252, 2},
        {switch_output, "switch_output", 2, 0, 2}, {switch_output, "switch_output", 1, 1000, 2},
        {switch_output, "switch_output", 0, 2, 1}, {switch_input, "switch_input", 4, -INT32_MAX, 2},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.routine) + " " + std::to_string(k.n));
        clear_diag();
        EXPECT_EQ(k.make(k.d, k.n, c), nullptr);
        // A refused call must leave no half-made unit behind in the host.
        EXPECT_EQ(c->first, nullptr);
        const std::string text = std::string("(routine ") + k.routine + "):\n   argument " +
                                 std::to_string(k.argument) + " has improper value!\n";
        EXPECT_NE(diag().find(text), std::string::npos) << diag();
    }
}

} // namespace
