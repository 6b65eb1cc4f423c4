/* Splitters and mergers: field shapes, values for scalar and packed fields, and refused dimensions. */
#include <utility>
#include <vector>

#include "routing_fixture.h"

namespace {

using ruxtest::RoutingTest;
using Floats = std::vector<float>;

// The tests build splitters and mergers in a container made anew by SetUp and check field
// dimensions, executed values and refusals. The table tests keep one maker function per row, so
// that different argument lists run through the same loop. Input values are numbered 1, 2, 3 and
// so on, which makes a value in the wrong place or order visible in the outputs. A refused call
// must return null, leave the container empty and report its text, while the accepted calls must
// report nothing.
class Splitters : public RoutingTest {
protected:
    void SetUp() override {
        RoutingTest::SetUp();
        // GoogleTest builds a new fixture object per test, so no test sees units of another one;
        // the refusal test relies on c being empty when it starts.
        c = container();
    }
    unitptr c = nullptr;
};

/* splitter(n, 1, 1, ..., host) with count ones. */
template <size_t... I>
unitptr split_into_ones(int n, unitptr host, std::index_sequence<I...>) {
    // Each index is dropped by the comma expression and yields the int 1, so a sequence of three
    // indices gives splitter(n, 1, 1, 1, host).
    return splitter(n, ((void)I, 1)..., host);
}

TEST_F(Splitters, SplitterCutsItsInputInOrder) {
    // A negative dimension is a packed field of that many values: -4 carries as many values as 4.
    struct Case {
        const char *what;
        unitptr (*make)(unitptr);
        std::vector<int> in, out; /* field dimensions */
        std::vector<Floats> got;  /* per output field after exec of input 1, 2, ... */
    };
    // The first argument is the input and the rest are the outputs, whose sizes add up to it: 6 =
    // 2 + 4 in the packed row. Zeros make no field, so 3, 0, 1, 0, -2 leaves the outputs 1 and -2.
    const Case cases[] = {
        {"scalar to scalar",
         [](unitptr h) { return splitter(5, 2, 3, h); },
         {5},
         {2, 3},
         {{1, 2}, {3, 4, 5}}},
        {"packed to mixed",
         [](unitptr h) { return splitter(-6, 2, -4, h); },
         {-6},
         {2, -4},
         {{1, 2}, {3, 4, 5, 6}}},
        {"scalar to packed",
         [](unitptr h) { return splitter(4, -3, 1, h); },
         {4},
         {-3, 1},
         {{1, 2, 3}, {4}}},
        {"zeros skipped",
         [](unitptr h) { return splitter(3, 0, 1, 0, -2, h); },
         {3},
         {1, -2},
         {{1}, {2, 3}}},
        {"counted",
         [](unitptr h) {
             // d[0] counts the fields that follow, and the input is derived from their sum: 2 + 3
             // gives 5.
             int d[] = {2, 2, -3};
             return splitter1(d, h);
         },
         {5},
         {2, -3},
         {{1, 2}, {3, 4, 5}}},
        {"counted packed",
         [](unitptr h) {
             // The negative count still means two fields, but makes the derived input packed: 2 +
             // 1 gives -3.
             int d[] = {-2, -2, 1};
             return splitter1(d, h);
         },
         {-3},
         {-2, 1},
         {{1, 2}, {3}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        unitptr u = k.make(c);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(dims(u->inp, u->ninp), k.in);
        EXPECT_EQ(dims(u->out, u->nout), k.out);
        EXPECT_TRUE(u->flags & UNIT_THREAD_SAFE);
        // range takes a first value and a count, hence the absolute value: a dimension of -6 is
        // filled with 1 to 6.
        fill(u->inp[0], range(1, std::abs(k.in[0])));
        EXPECT_EQ(exec_unit(u), 0);
        for (size_t i = 0; i < k.got.size(); ++i) EXPECT_EQ(values(u->out[i]), k.got[i]) << i;
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(Splitters, MergerJoinsItsInputsInOrder) {
    struct Case {
        const char *what;
        unitptr (*make)(unitptr);
        std::vector<int> in, out;
        Floats got;
    };
    const Case cases[] = {
        {"scalar", [](unitptr h) { return merger(5, 2, 3, h); }, {2, 3}, {5}, {1, 2, 3, 4, 5}},
        {"mixed to packed",
         [](unitptr h) { return merger(-6, 2, -4, h); },
         {2, -4},
         {-6},
         {1, 2, 3, 4, 5, 6}},
        {"counted packed",
         [](unitptr h) {
             // Three fields of 1, 2 and 1 values; the negative count asks for a packed output, so
             // it becomes -4.
             int d[] = {-3, 1, -2, 1};
             return merger1(d, h);
         },
         {1, -2, 1},
         {-4},
         {1, 2, 3, 4}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        unitptr u = k.make(c);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(dims(u->inp, u->ninp), k.in);
        EXPECT_EQ(dims(u->out, u->nout), k.out);
        // The numbering runs on across the inputs: fields 2 and -4 receive 1, 2 and 3 to 6, so the
        // output counts up without a gap only when they are joined in order.
        int next = 1;
        for (int i = 0; i < u->ninp; ++i) {
            const int n = std::abs(k.in[i]);
            fill(u->inp[i], range(next, n));
            next += n;
        }
        EXPECT_EQ(exec_unit(u), 0);
        EXPECT_EQ(values(u->out[0]), k.got);
    }
    EXPECT_EQ(diag(), "");
}

TEST_F(Splitters, CountedFormMakesTheCallersCountPositive) {
    int d[] = {-2, 1, 1};
    ASSERT_NE(merger1(d, c), nullptr);
    // The sign is dropped in the caller's own array, so passing the same array a second time no
    // longer asks for a packed field.
    EXPECT_EQ(d[0], 2);
}

TEST_F(Splitters, CountedFormWithoutFieldsLeavesTheSingleFieldOpen) {
    int none[] = {0};
    unitptr m = merger1(none, c);
    ASSERT_NE(m, nullptr) << diag();
    EXPECT_EQ(m->ninp, 0);
    ASSERT_EQ(m->nout, 1);
    EXPECT_TRUE(m->out[0]->flags & FIELD_OPEN);
    // With no subfields there is no sum to size the field by, so it exists with zero pins and the
    // unit still executes with result 0.
    EXPECT_EQ(m->out[0]->np, 0);
    EXPECT_EQ(exec_unit(m), 0);
    EXPECT_EQ(m->exec, exec_merger);
    unitptr s = splitter1(none, c);
    ASSERT_NE(s, nullptr) << diag();
    EXPECT_EQ(s->nout, 0);
    ASSERT_EQ(s->ninp, 1);
    EXPECT_TRUE(s->inp[0]->flags & FIELD_OPEN);
    EXPECT_EQ(exec_unit(s), 0);
    EXPECT_EQ(diag(), "");
}

TEST_F(Splitters, InconsistentOrTooManyFieldsAreRefusedWithoutAUnit) {
    struct Case {
        const char *what;
        unitptr (*make)(unitptr);
        const char *text;
    };
    // The sums do not match in the first rows: 3 + 3 is not 5, and 1 + 2 + 2 is not 4. INT32_MIN
    // has no positive counterpart in a 32-bit int, so its size cannot be formed by negation.
    const Case cases[] = {
        {"sum too big", [](unitptr h) { return splitter(5, 3, 3, h); },
         "(routine splitter):\n   inconsistent pin numbers specified!\n"},
        {"merger sum", [](unitptr h) { return merger(-4, 1, -2, 2, h); },
         "(routine merger):\n   inconsistent pin numbers specified!\n"},
        {"smallest int", [](unitptr h) { return splitter(INT32_MIN, INT32_MIN, h); },
         "(routine splitter):\n   inconsistent pin numbers specified!\n"},
        {"no values", [](unitptr h) { return splitter(0, h); },
         "(routine splitter):\n   inconsistent pin numbers specified!\n"},
        {"251 fields",
         [](unitptr h) { return split_into_ones(251, h, std::make_index_sequence<251>()); },
         "(routine splitter):\n   max. # of allowed subfields (250) exceeded!\n"},
        {"counted 251",
         [](unitptr h) {
             // One slot for the count and 251 for the dimensions, all ones until the count is
             // written.
             std::vector<int> d(252, 1);
             d[0] = 251;
             return merger1(d.data(), h);
         },
         "(routine merger):\n   max. # of allowed subfields (250) exceeded!\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Without this, the text of an earlier row could satisfy the search below.
        clear_diag();
        EXPECT_EQ(k.make(c), nullptr);
        EXPECT_EQ(c->first, nullptr);
        EXPECT_NE(diag().find(k.text), std::string::npos) << diag();
    }
    /* 250 fields are allowed. */
    clear_diag();
    // The limit itself is accepted; 250 ones also add up to the input size, so no other check can
    // refuse the call.
    unitptr u = split_into_ones(250, c, std::make_index_sequence<250>());
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->nout, 250);
    EXPECT_EQ(diag(), "");
}

} // namespace
