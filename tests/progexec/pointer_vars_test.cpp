/* Tests of pointer variables: allocation, resizing and its refusals, pointing into arrays, returned arrays and texts. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>

#include "diag_capture.h"
#include "prog_builder.h"
#include "progexec/object_internal.h"
#include "script_run_fixture.h"

using progtest::Program;

namespace {

// The same number without VAR_RESIZABLE describes a frozen pointer: the refusal test passes
// 0x88004 bare and expects the resize to be turned down.
constexpr int kIntPointer = 0x88004 | VAR_RESIZABLE;
constexpr int kCharPointer = 0x108008 | VAR_RESIZABLE;
constexpr int kFloatPointer = 0x48000 | VAR_RESIZABLE;

class PointerVars : public ruxtest::RuxTest {
protected:
    // giException is global and the refusal tests leave it at 1, so it is cleared before the base
    // class tears down and cannot leak into the next test.
    void TearDown() override {
        giException = 0;
        RuxTest::TearDown();
    }
    static std::string errtext() { return rux_prog_errtext(); }
};

// Elements hold 1 to 10, then the pointer shrinks to 4 and grows back to 10. Elements 0 to 3 must
// still read 1 to 4, while 4 to 9 must read 0 and not the 5 to 10 they held before the shrink.
TEST_F(PointerVars, ResizeKeepsTheCommonPartAndZeroFillsTheRest) {
    Program p;
    const int v = p.add_static(0, kIntPointer);
    p.prog();
    allocate_pointer(v, 10);
    for (int i = 0; i < 10; ++i) p.set_element(v, i, static_cast<float>(i + 1));
    reallocate_pointer(v, 4, nullptr);
    ASSERT_EQ(*gppiStaticDim[v], 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.element(v, i), i + 1.0f);
    reallocate_pointer(v, 10, nullptr);
    ASSERT_EQ(*gppiStaticDim[v], 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(p.element(v, i), i < 4 ? i + 1.0f : 0.0f) << i;
    EXPECT_NE(gpiStaticType[v] & VAR_OWNS_DATA, 0);
    // A resize to 0 releases the block: the address becomes null, the dimension 0, and
    // VAR_OWNS_DATA goes with them, since Program's destructor frees whatever a static with that
    // flag points to.
    reallocate_pointer(v, 0, nullptr);
    EXPECT_EQ(*gpppfStaticVar[v], nullptr);
    EXPECT_EQ(*gppiStaticDim[v], 0);
    EXPECT_EQ(gpiStaticType[v] & VAR_OWNS_DATA, 0);
}

/* One-byte elements take whole words: every byte of n is writable, and a
 * resize keeps them (the sanitizer build catches a block sized short). */
TEST_F(PointerVars, CharPointersTakeWholeWords) {
    // Bytes are rounded up to words of four: 5 bytes need 2 words, 8 fill exactly 2, and 9 need a
    // third.
    const struct {
        int n;
        size_t words;
    } cases[] = {{5, 2}, {8, 2}, {9, 3}};
    for (const auto &c : cases) {
        EXPECT_EQ(progexec::block_words(static_cast<size_t>(c.n), VAR_BYTES), c.words) << c.n;
        Program p;
        const int v = p.add_static(0, kCharPointer);
        p.prog();
        allocate_pointer(v, c.n);
        for (int i = 0; i < c.n; ++i) p.set_element(v, i, static_cast<float>('a' + i));
        // Growing from 5 to 8 bytes stays within two words, so the three added bytes must be
        // zeroed even where the word count does not change; from 8 to 11 a new word is needed as
        // well.
        reallocate_pointer(v, c.n + 3, nullptr);
        for (int i = 0; i < c.n + 3; ++i)
            EXPECT_EQ(p.element(v, i), i < c.n ? 'a' + i : 0) << c.n << " " << i;
    }
}

TEST_F(PointerVars, ResizingAnInputOrFrozenPointerIsRefused) {
    // Two reasons to refuse: the variable is an input, although its type is resizable, or the type
    // lacks VAR_RESIZABLE.
    const struct {
        int type;
        const char *text;
    } cases[] = {
        {kIntPointer | VAR_INP, "illegal attempt to resize INP variable pointer!"},
        {0x88004,
         "illegal attempt to resize \"frozen\" pointer!\n[pointers appear as arrays "
         "(i.e. \"frozen\") when in a struct \n that is being passed through the "
         "parameter list of a function].\n"},
    };
    for (const auto &c : cases) {
        Program p;
        // The three elements lie in the Program's own storage, not in a malloc block, so a resize
        // that went ahead would show as a changed address, dimension or content below.
        const int v = p.add_static(3, c.type, {1, 2, 3});
        p.prog();
        float *before = *gpppfStaticVar[v];
        prog_instruction at{};
        // The case before ended with giException at 1, so it is reset here; otherwise the silent
        // call could not be told from a reporting one.
        giException = 0;
        reallocate_pointer(v, 8, nullptr); /* without an instruction: silent */
        EXPECT_EQ(giException, 0);
        reallocate_pointer(v, 8, &at);
        EXPECT_EQ(giException, 1);
        EXPECT_STREQ(rux_prog_errtype(), "badop:pointer");
        EXPECT_NE(errtext().find(c.text), std::string::npos) << errtext();
        EXPECT_EQ(*gpppfStaticVar[v], before);
        EXPECT_EQ(*gppiStaticDim[v], 3);
        EXPECT_EQ(p.element(v, 2), 3.0f);
    }
}

TEST_F(PointerVars, PointerIntoArrayClipsOffsetAndDimension) {
    // Worked against an array of 10: offset 12 is clipped to 10 and leaves no elements; offset 3
    // with 20 wanted gives the remaining 10 - 3 = 7 without a report; offset 10, just past the
    // end, is allowed and gives 0; a dimension of -1 becomes 0 with a report, while the offset 2
    // is kept.
    const struct {
        int offset, n;
        int dim, start;
        const char *text; /* nullptr: no report */
    } cases[] = {
        {12, 5, 0, 10,
         "index offset [=12] of pointer assignment\noutside of array index range [0..10] "
         "(clipped)!\n"},
        {3, 20, 7, 3, nullptr},
        {3, 4, 4, 3, nullptr},
        {10, 5, 0, 10, nullptr},
        {2, -1, 0, 2,
         "revised dimension [-1] of pointer assignment\noutside legal range [0..10] (clipped)!\n"},
    };
    for (const auto &c : cases) {
        Program p;
        const int a = p.add_static(10, 0x48000);
        const int ptr = p.add_static(0, kFloatPointer);
        p.prog();
        allocate_pointer(ptr, 2); /* owned before: released by the assignment */
        prog_instruction at{};
        // Operand b of the instruction names the pointer that is assigned; the array, the offset
        // and the dimension arrive as arguments.
        at.b.i = ptr;
        giException = 0;
        assign_pointer_to_array(&at, a, c.offset, c.n);
        EXPECT_EQ(*gppiStaticDim[ptr], c.dim) << c.offset << " " << c.n;
        EXPECT_EQ(*gpppfStaticVar[ptr], *gpppfStaticVar[a] + c.start);
        // The pointer now borrows the array's storage, so it must not be marked as owner:
        // Program's destructor would otherwise call free on memory inside the Program object.
        EXPECT_EQ(gpiStaticType[ptr] & VAR_OWNS_DATA, 0);
        EXPECT_EQ(giException, c.text != nullptr ? 1 : 0);
        if (c.text != nullptr) {
            EXPECT_STREQ(rux_prog_errtype(), "badop:index");
            EXPECT_NE(errtext().find(c.text), std::string::npos) << errtext();
        }
    }
}

// Offset 5 is deliberately not a multiple of four: the pointer must start at the second byte of
// the array's second word, which arithmetic on float addresses could not express.
TEST_F(PointerVars, PointerIntoByteArrayCountsBytes) {
    Program p;
    const int a = p.add_static(10, 0x108010);
    const int ptr = p.add_static(0, 0x108010 | VAR_RESIZABLE);
    p.prog();
    prog_instruction at{};
    at.b.i = ptr;
    assign_pointer_to_array(&at, a, 5, 3);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(*gpppfStaticVar[ptr]),
              reinterpret_cast<unsigned char *>(*gpppfStaticVar[a]) + 5);
    EXPECT_EQ(*gppiStaticDim[ptr], 3);
}

/* The returned array: address three slots below the top, family, -count. */
float *push_returned(float *stack, void *block, float family, int count) {
    // An address of eight bytes spans stack[1] and stack[2]; memcpy is used because a float slot
    // need not be aligned for a pointer.
    memcpy(stack + 1, &block, sizeof block);
    stack[3] = family;
    stack[4] = -static_cast<float>(count);
    return stack + 4;
}

TEST_F(PointerVars, ReturnedArraysAreConvertedToThePointersType) {
    enum Family { F, I, B };
    // Floats lose their fraction toward zero on the way to integers, so -2.9 gives -2. Bytes keep
    // the low eight bits: -2 becomes 254 and 300 becomes 300 - 256 = 44. Bytes read back unsigned,
    // so 200 stays 200, and a float pointer takes float values unchanged.
    const struct {
        int var_type;
        Family returned;
        float expected[3];
    } cases[] = {
        {kIntPointer, I, {1, -2, 300}},
        {kIntPointer, B, {1, 200, 255}},
        {kIntPointer, F, {1, -2, 255}},
        {0x108010 | VAR_RESIZABLE, I, {1, 254, 44}},
        {kCharPointer, B, {1, 200, 255}},
        {0x108010 | VAR_RESIZABLE, F, {1, 254, 255}},
        {kFloatPointer, I, {1, -2, 300}},
        {kFloatPointer, B, {1, 200, 255}},
        {kFloatPointer, F, {1.7f, -2.9f, 255.5f}},
    };
    for (const auto &c : cases) {
        Program p;
        const int v = p.add_static(0, c.var_type);
        p.prog();
        allocate_pointer(v, 5); /* owned before: freed */
        // The test never frees this block. After the assignment v carries VAR_OWNS_DATA, and
        // Program's destructor frees the block that v then points to.
        void *block = malloc(3 * sizeof(float));
        // The family slot tells the element type of the block: 0 for floats, 524288 for ints,
        // 1048576 for bytes. Both large values are powers of two, so a float slot holds them
        // exactly.
        float family = 0;
        if (c.returned == I) {
            const int ints[] = {1, -2, 300};
            memcpy(block, ints, sizeof ints);
            family = 524288.0f;
        } else if (c.returned == B) {
            const unsigned char bytes[] = {1, 200, 255};
            memcpy(block, bytes, sizeof bytes);
            family = 1048576.0f;
        } else {
            const float floats[] = {1.7f, -2.9f, 255.5f};
            memcpy(block, floats, sizeof floats);
        }
        float stack[8] = {};
        float *top = push_returned(stack, block, family, 3);
        // The result is the lowest slot of the returned array's record, so all four slots are
        // popped and the next push would overwrite the address.
        EXPECT_EQ(assign_pointer_from_return_value(v, top), stack + 1);
        ASSERT_EQ(*gppiStaticDim[v], 3);
        EXPECT_NE(gpiStaticType[v] & VAR_OWNS_DATA, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(p.element(v, i), c.expected[i])
                << c.var_type << " " << c.returned << " " << i;
    }
}

// The pointer holds "ab" in 3 bytes, and of the six returned characters at most 4 are taken. That
// makes 2 + 4 characters and a terminator, so the dimension grows to 7 and the text reads
// "abcdef".
TEST_F(PointerVars, ReturnedTextIsAppendedWithGrowth) {
    Program p;
    const int v = p.add_static(0, kCharPointer);
    p.prog();
    allocate_pointer(v, 3);
    memcpy(*gpppfStaticVar[v], "ab", 3);
    char returned[] = "cdefgh";
    float stack[8] = {};
    const char *text = returned;
    memcpy(stack + 1, &text, sizeof text);
    stack[4] = -4; /* at most 4 characters of it */
    EXPECT_EQ(add_str_function(v, stack + 4, nullptr), stack + 1);
    EXPECT_EQ(*gppiStaticDim[v], 7);
    EXPECT_STREQ(reinterpret_cast<char *>(*gpppfStaticVar[v]), "abcdef");
    // The address slot must be null once the text is taken, so that the stack no longer refers to
    // it.
    EXPECT_EQ(progexec::slot_pointer(stack + 1), nullptr);
}

// Both pointers own a block when the statics are freed; the one with VAR_OUT must keep its address
// while the plain one is reset to null and loses its ownership flag.
TEST_F(PointerVars, StaticPointersAreFreedExceptPinsAndObjects) {
    Program p;
    const int plain = p.add_static(0, kIntPointer);
    const int pin = p.add_static(0, kIntPointer | VAR_OUT);
    p.prog();
    allocate_pointer(plain, 4);
    allocate_pointer(pin, 4);
    free_all_static_pointers(gpStatic);
    EXPECT_EQ(*gpppfStaticVar[plain], nullptr);
    EXPECT_EQ(gpiStaticType[plain] & VAR_OWNS_DATA, 0);
    EXPECT_NE(*gpppfStaticVar[pin], nullptr);
}

using HeldBlocks = ruxtest::ScriptRun;

/* A callback that the sort runs changes the pointer the sort is using:
 * each change is refused with the frozen-pointer text, the sort ends on
 * the block it was given (sorted as C sorts it), and after the call the
 * pointer can be changed again. */
TEST_F(HeldBlocks, CallbackCannotFreeOrMoveTheArrayOfTheCallInProgress) {
    const float values[6] = {5, 3, 9, 1, 7, 2};
    std::vector<float> sorted(values, values + 6);
    std::sort(sorted.begin(), sorted.end());
    std::string expected;
    // Builds "1 2 3 5 7 9", the form in which the script's %v6g prints the array.
    for (float x : sorted) expected += (expected.empty() ? "" : " ") + std::to_string(int(x));
    const char *resize_text =
        "illegal attempt to resize \"frozen\" pointer!\n[pointers appear as arrays (i.e. "
        "\"frozen\") when in a struct \n that is being passed through the parameter list of a "
        "function].\n";
    const char *change_text =
        "illegal attempt to change \"frozen\" pointer!\n[pointers appear as arrays (i.e. "
        "\"frozen\") when in a struct \n that is being passed through the parameter list of a "
        "function].\n";
    struct Case {
        const char *change;
        const char *text;
    } cases[] = {
        {"p = resize(1000);", resize_text}, {"resize p = 1000;", resize_text},
        {"p = new(1000);", change_text},    {"p = NULL;", change_text},
        {"p = other;", change_text},        {"p = other + 1;", change_text},
    };
    // Each change runs inside key(), on every comparison value the sort asks for. The catch keeps
    // errtext in said, because the text is printed only after qsort has returned, and the closing
    // resize to 2 proves that the pointer is no longer held.
    for (const Case &c : cases) {
        const std::string source =
            std::string(
                "#import math\nfloat *p; float other[4]; int i, refused; char *said;\n"
                "float key(float *b) { ") +
            c.change +
            " catch (\"badop:pointer\") { refused = 1; said = errtext; } return b[0]; }\n"
            "EXEC: p = new(6); p[0] = 5; p[1] = 3; p[2] = 9; p[3] = 1; p[4] = 7; p[5] = 2;\n"
            "qsort(p, 1, key); printf(\"%v6g|%d|%d|\", p, dimof(p), refused);\n"
            "printf(\"%s\", said); p = resize(2); printf(\"|%d\", dimof(p));";
        /* errtext names the line and the function before the text */
        const std::string out = std::regex_replace(
            run(source), std::regex("line#3 of prog_unit#[0-9]+ \\[in key\\(\\)\\]: "), "@");
        EXPECT_EQ(out, expected + "|6|1|@" + c.text + "|2") << c.change;
    }
    /* another pointer changes freely inside the call */
    EXPECT_EQ(run("#import math\nfloat *p, *q; float key(float *b) { q = resize(dimof(q) + 1); "
                  "return b[0]; }\nEXEC: p = new(3); p[0] = 2; p[1] = 3; p[2] = 1; "
                  "qsort(p, 1, key); printf(\"%v3g|%d\", p, dimof(q) > 0);"),
              "1 2 3|1");
}

} // namespace
