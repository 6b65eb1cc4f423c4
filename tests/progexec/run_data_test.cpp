/* Tests of the executor's services: index shifts, element conversions and texts from arrays. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "diag_capture.h"
#include "prog_builder.h"

using progtest::Program;

namespace {

using RunData = ruxtest::RuxTest;

// The conversions under test return blocks from the C allocator, so they must go back through free
// and not through delete.
struct FreeDeleter {
    void operator()(void *p) const { free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, FreeDeleter>;

TEST_F(RunData, ClippedShiftShowsTheVisiblePartOfAnArray) {
    // The offset is the shift clamped to 0..10. A positive shift hides leading elements (3 leaves
    // 7), a negative one hides elements at the end (-4 leaves 6), and past either end nothing is
    // left.
    const struct {
        int shift, offset, rest;
    } cases[] = {{0, 0, 10}, {3, 3, 7}, {12, 10, 0}, {10, 10, 0}, {-4, 0, 6}, {-12, 0, 0}};
    int shifts[2] = {0, 0};
    // The global points at a local array until it is reset below. The checks in between are
    // non-fatal, so the reset is always reached.
    gpiCurrentIndexShift = shifts;
    for (const auto &c : cases) {
        shifts[1] = c.shift;
        int rest = -1;
        EXPECT_EQ(prog_clipped_index_shift2(1, 10, &rest), c.offset) << c.shift;
        EXPECT_EQ(rest, c.rest) << c.shift;
        EXPECT_EQ(prog_clipped_index_shift(1, 10), c.offset) << c.shift;
    }
    int rest = -1;
    EXPECT_EQ(prog_clipped_index_shift2(-1, 10, &rest), 0) << "statics have no shift";
    EXPECT_EQ(rest, 10);
    gpiCurrentIndexShift = nullptr;
    EXPECT_EQ(prog_clipped_index_shift2(1, 10, &rest), 0);
    EXPECT_EQ(rest, 10);
}

TEST_F(RunData, TextFromFloatsEndsWithinItsCount) {
    // The count includes the terminator: at most n - 1 characters are taken, and a 0 ends the text
    // earlier, so 67 never appears. A count of 0 still yields an empty text, not null.
    const float ab[] = {65, 66, 0, 67};
    const struct {
        const float *floats;
        int n;
        const char *text;
    } cases[] = {{ab, 4, "AB"}, {ab, 3, "AB"}, {ab, 2, "A"}, {ab, 1, ""}, {ab, 0, ""}};
    for (const auto &c : cases) {
        Owned<char> text(str_from_float_vec(c.floats, c.n));
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text.get(), c.text) << c.n;
    }
}

TEST_F(RunData, ElementConversionsKeepTheLowBits) {
    // The fraction is cut off first, then the low 8 bits are kept: 300.7 becomes 300 and 300 - 256
    // = 44, while -1 becomes 255.
    const float floats[] = {300.7f, -1.0f, 65.9f};
    Owned<unsigned char> bytes(byte_from_float_vec(floats, 3));
    EXPECT_EQ(bytes.get()[0], 44);
    EXPECT_EQ(bytes.get()[1], 255);
    EXPECT_EQ(bytes.get()[2], 65);
    // 65537 is 65536 + 1, so 16 bits keep 1; -1 stays -1 as short and reads 65535 as unsigned
    // short.
    const int ints[] = {65537, -1};
    Owned<short> shorts(short_from_int_vec(ints, 2));
    EXPECT_EQ(shorts.get()[0], 1);
    EXPECT_EQ(shorts.get()[1], -1);
    Owned<unsigned short> ushorts(ushort_from_int_vec(ints, 2));
    EXPECT_EQ(ushorts.get()[1], 65535);
    // Bytes are widened as unsigned values, so 255 does not turn into -1.
    Owned<float> back(float_from_byte_vec(bytes.get(), 3));
    EXPECT_EQ(back.get()[1], 255.0f);
    Owned<double> doubles(double_from_float_vec(floats, 3));
    EXPECT_DOUBLE_EQ(doubles.get()[0], static_cast<double>(300.7f));
}

TEST_F(RunData, TextFromArrayVariableStartsAtItsElement) {
    Program p;
    const int bytes = p.text("hello");
    const int floats = p.add_static(3, 0x48000, {65, 66, 67});
    p.prog();
    // An array without a 0 gives up its last element to the terminator, so {65, 66, 67} reads
    // "AB". An index at the last element gives an empty text, one past it none at all.
    const struct {
        int v, k;
        const char *text; /* nullptr: no text */
    } cases[] = {{bytes, 0, "hello"}, {bytes, 1, "ello"}, {bytes, 5, ""},  {bytes, 6, nullptr},
                 {floats, 0, "AB"},   {floats, 1, "B"},   {floats, 2, ""}, {floats, 3, nullptr}};
    for (const auto &c : cases) {
        Owned<char> text(StrFromArrayVar(c.v, c.k));
        if (c.text == nullptr)
            EXPECT_EQ(text, nullptr) << c.v << " " << c.k;
        else
            EXPECT_STREQ(text.get(), c.text) << c.v << " " << c.k;
    }
}

TEST_F(RunData, SimpleContextAllowsOnlyItsTypeCharacters) {
    const struct {
        const char *types;
        int rules_out;
    } cases[] = {{".;*&%$@", 0}, {"ab\xC4\xA7\xF6", 0}, {"", 0}, {".#", 1}, {"A", 1}, {"-", 1}};
    for (const auto &c : cases)
        EXPECT_EQ(ArgsRuleOutSimpleContext(c.types), c.rules_out) << c.types;
}

TEST_F(RunData, AppendStrGrowsAHeapText) {
    char *text = append_str(nullptr, "ab");
    // The first text is handed over and may move, so only the returned pointer is valid and freed.
    text = append_str(text, "cd");
    EXPECT_STREQ(text, "abcd");
    free(text);
}

TEST_F(RunData, DebugModeSetterReturnsThePreviousModeAndForgetsTheLine) {
    // Any value but -1 serves here, so that the reset by the setter can be seen.
    giLineAlreadyPrinted = 12;
    EXPECT_EQ(prog_set_debug_mode(5), 0);
    EXPECT_EQ(giLineAlreadyPrinted, -1);
    // Also puts mode 0 back, which leaves the global as the next test expects it.
    EXPECT_EQ(prog_set_debug_mode(0), 5);
}

TEST_F(RunData, StackPrintListsSlotsFromTheTopDown) {
    afVarStack[0] = 1.5f;
    afVarStack[1] = 2.0f;
    testing::internal::CaptureStdout();
    do_print_stack("t", 7, afVarStack + 1);
    const std::string out = testing::internal::GetCapturedStdout();
    char line[64];
    // Slots are numbered from 1, so afVarStack + 1 appears as slot 2.
    snprintf(line, sizeof line, "%4d: %12p  %10.3g\n", 2, static_cast<void *>(afVarStack + 1), 2.0);
    EXPECT_EQ(out.rfind("t     7: stack:   adr:   value:\n", 0), 0u) << out;
    EXPECT_NE(out.find(line), std::string::npos);
    EXPECT_NE(out.find("---------------------------------------\n"), std::string::npos);
}

} // namespace
