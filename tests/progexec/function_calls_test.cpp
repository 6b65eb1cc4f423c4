/* Tests of script function calls: argument forms, index shifts, byte copies, returns and deep recursion. */
#include <gtest/gtest.h>

#include "diag_capture.h"
#include "prog_builder.h"

using progtest::Program;

namespace {

using FunctionCalls = ruxtest::RuxTest;

/* Pushes the two slots of an array argument: element offset, variable. */
void push_array(Program &p, int offset, int v) {
    // The offset goes in first, which leaves the variable number on top. Arguments are pushed from
    // left to right, so this stands in the argument's own place in the sequence before OP_CALL.
    p.konst(static_cast<float>(offset));
    p.konst(static_cast<float>(v));
}

/* f(float *a) reads a[i] into result; main calls f(arr + 2) on 6 elements. */
TEST_F(FunctionCalls, ArrayParameterSeesTheCallersArrayFromItsOffset) {
    // The parameter starts at element 2, so a[i] is arr[i + 2] and holds 12 + i. Valid indices run
    // from -2, the first element of arr, to 3, the last one. The cases take both ends and the
    // first index beyond each.
    struct Case {
        int index;
        bool valid;
    } cases[] = {{-2, true}, {0, true}, {3, true}, {4, false}, {-3, false}};
    // Each case builds its own program, so neither the result nor the error status of one case
    // reaches the next.
    for (const Case &c : cases) {
        Program p;
        const int arr = p.add_static(6, 0x48000, {10, 11, 12, 13, 14, 15});
        // -1 is not among the array's values, so finding it afterwards proves that a refused read
        // stored nothing.
        const int result = p.add_static(1, 0, {-1});
        const int f = p.function("f", "*", PROG_FUN_VOID);
        p.begin(f);
        p.konst(static_cast<float>(c.index));
        p.emit(OP_LOADI1, 0, 0);
        // OP_STOR leaves the stored value on the stack, hence the OP_POP that follows.
        p.emit(OP_STOR, 0, result);
        p.emit(OP_POP);
        p.emit(OP_RET);
        p.label(PROG_LABEL_EXEC);
        push_array(p, 2, arr);
        p.emit(OP_CALL, 0, f);
        p.emit(OP_END);
        prog_data *prog = p.prog();
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        if (c.valid) {
            EXPECT_EQ(p.value(result), 12.0f + c.index) << c.index;
            EXPECT_EQ(prog->status, 0);
        } else {
            EXPECT_EQ(p.value(result), -1.0f);
            EXPECT_STREQ(rux_prog_errtype(), "badop:index");
            // The range is given as the callee sees it: the lower end is minus the offset, and the
            // upper end is 6 - 2 = 4, which is itself excluded.
            const std::string expected =
                "index (value=" + std::to_string(c.index) + ") not in allowed range [-2..4[! \n";
            EXPECT_NE(std::string(rux_prog_errtext()).find(expected), std::string::npos)
                << rux_prog_errtext();
        }
    }
}

/* main: f(arr + 2); f: g(a + 1); g: a[0] = 9. The shifts add up. */
TEST_F(FunctionCalls, ShiftsOfNestedArrayArgumentsAddUp) {
    // g writes its element 0, which is element 1 of f's parameter and element 2 + 1 = 3 of arr.
    // The loop at the end checks all six elements, so a dropped or doubled shift shows up as a 9
    // in the wrong place.
    Program p;
    const int arr = p.add_static(6, 0x48000);
    const int g = p.function("g", "*", PROG_FUN_VOID);
    p.begin(g);
    // An indexed store takes the index first and the value on top of it.
    p.konst(0);
    p.konst(9);
    p.emit(OP_STORI1, 0, 0);
    p.emit(OP_POP);
    p.emit(OP_RET);
    const int f = p.function("f", "*", PROG_FUN_VOID);
    p.begin(f);
    // Variable 0 here is f's own parameter and not a static array, so the offset 1 is added to the
    // shift that f was called with.
    push_array(p, 1, 0);
    p.emit(OP_CALL, 0, g);
    p.emit(OP_RET);
    p.label(PROG_LABEL_EXEC);
    push_array(p, 2, arr);
    p.emit(OP_CALL, 0, f);
    p.emit(OP_END);
    ExecuteInstructions(PROG_LABEL_EXEC, p.prog());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p.element(arr, i), i == 3 ? 9.0f : 0.0f) << i;
}

/* What a call leaves on the caller's stack, by parameter and function kind. */
TEST_F(FunctionCalls, ScalarArgumentsAndResultsTakeTheirTypes) {
    // The value 2.9 shows where a conversion takes place: an int parameter cuts it to 2 when it is
    // bound, an int function cuts its result when it returns, and the float forms keep it.
    struct Case {
        const char *what;
        const char *signature;
        int kind;
        int body_load; /* how the body reads its parameter, or -1: returns 2.9 */
        float expected;
    } cases[] = {
        {"int parameter", ";", PROG_FUN_FLOAT, OP_LOAD_INT, 2.0f},
        {"float parameter", ".", PROG_FUN_FLOAT, OP_LOADA, 2.9f},
        {"int function", "", PROG_FUN_INT, -1, 2.0f},
        {"float function", "", PROG_FUN_FLOAT, -1, 2.9f},
    };
    for (const Case &c : cases) {
        Program p;
        const int result = p.add_static(1, 0);
        const int f = p.function("f", c.signature, c.kind);
        p.begin(f);
        if (c.body_load >= 0)
            p.emit(c.body_load, 0, 0);
        else
            p.konst(2.9f);
        p.emit(OP_RET);
        p.label(PROG_LABEL_EXEC);
        // Only a function with a parameter gets an argument. One pushed for an empty signature
        // would stay below the result and spoil the stack check at the end.
        if (*c.signature != '\0') p.konst(2.9f);
        p.emit(OP_CALL, 0, f);
        p.emit(OP_STOR, 0, result);
        p.emit(OP_POP);
        p.emit(OP_END);
        ExecuteInstructions(PROG_LABEL_EXEC, p.prog());
        EXPECT_FLOAT_EQ(p.value(result), c.expected) << c.what;
        // Once the result is stored and popped, the stack must be back at its base, so a call may
        // leave exactly one value and no argument.
        EXPECT_EQ(pfStack, gpfVarStack) << c.what;
    }
}

// The callee works on a float copy, which is converted to bytes when the call returns. 300.7 is
// cut to 300, and a byte keeps 300 - 256 = 44. Elements 0 and 2 must come back unchanged.
TEST_F(FunctionCalls, ByteArrayThroughAFloatParameterIsWrittenBackTruncated) {
    Program p;
    const int bytes = p.add_static(3, 0x108010, {1, 2, 3});
    const int seen_during_call = p.add_static(1, 0);
    const int f = p.function("f", "*", PROG_FUN_VOID);
    p.begin(f);
    p.konst(1);
    p.konst(300.7f);
    p.emit(OP_STORI1, 0, 0);
    p.emit(OP_POP);
    p.konst(1);
    p.emit(OP_LOADI1, 0, 0); /* the float copy holds 300.7 while the call runs */
    p.emit(OP_STOR, 0, seen_during_call);
    p.emit(OP_POP);
    p.emit(OP_RET);
    p.label(PROG_LABEL_EXEC);
    push_array(p, 0, bytes);
    p.emit(OP_CALL, 0, f);
    p.emit(OP_END);
    ExecuteInstructions(PROG_LABEL_EXEC, p.prog());
    EXPECT_FLOAT_EQ(p.value(seen_during_call), 300.7f);
    EXPECT_EQ(p.element(bytes, 0), 1.0f);
    EXPECT_EQ(p.element(bytes, 1), 44.0f);
    EXPECT_EQ(p.element(bytes, 2), 3.0f);
}

// The signature has three parameters but takes four stack cells, because an array needs two. The
// call has to remove all four, the local, and whatever the body left behind.
TEST_F(FunctionCalls, VoidFunctionLeavesTheStackAsBeforeItsArguments) {
    Program p;
    const int arr = p.add_static(2, 0x48000);
    const int f = p.function("f", ".*;", PROG_FUN_VOID);
    p.local(f, 1, 0, {4});
    p.begin(f);
    // This value is never popped by the body, so the return must discard it. A void function hands
    // nothing to its caller.
    p.konst(5);
    p.emit(OP_RET);
    p.label(PROG_LABEL_EXEC);
    // A marker that is not an argument. It lies below the four argument cells and must be the only
    // value left after the call.
    p.konst(7);
    p.konst(1);
    push_array(p, 0, arr);
    p.konst(3);
    p.emit(OP_CALL, 0, f);
    p.emit(OP_END);
    ExecuteInstructions(PROG_LABEL_EXEC, p.prog());
    EXPECT_EQ(pfStack - gpfVarStack, 1);
    EXPECT_EQ(*pfStack, 7.0f);
}

/* Locals start from the function's initial values in every call. */
TEST_F(FunctionCalls, LocalsStartFromTheirInitialValuesInEachCall) {
    Program p;
    const int sum = p.add_static(1, 0);
    const int f = p.function("f", "", PROG_FUN_VOID);
    // Starts at 5, and each call raises it to 6 before adding it to sum, which gives 12. If the
    // second call found the first one's value, the sum would be 6 + 7 = 13.
    const int counter = p.local(f, 1, 0, {5});
    p.begin(f);
    p.emit(OP_INC, 0, counter);
    p.emit(OP_LOADA, 0, counter);
    p.emit(OP_ADDE, 0, sum);
    p.emit(OP_POP);
    p.emit(OP_RET);
    p.label(PROG_LABEL_EXEC);
    p.emit(OP_CALL, 0, f);
    p.emit(OP_CALL, 0, f);
    p.emit(OP_END);
    ExecuteInstructions(PROG_LABEL_EXEC, p.prog());
    EXPECT_EQ(p.value(sum), 12.0f);
}

/* f(n) = n + f(n - 1), f(0) = 0: n + 1 contexts deep. */
void build_sum(Program &p, int result, float n) {
    const int f = p.function("f", ".", PROG_FUN_FLOAT);
    p.begin(f);
    p.emit(OP_LOADA, 0, 0);
    // The jump target is not known yet. It is filled in below with the index that konst(0)
    // returns, so a zero argument skips the recursive part and returns 0.
    const int test = p.emit(OP_JZ, 0, 0);
    p.emit(OP_LOADA, 0, 0);
    p.konst(1);
    p.emit(OP_SUB);
    p.emit(OP_CALL, 0, f);
    // Adds this level's own n to the result of the inner call, so n must survive all the deeper
    // calls.
    p.emit(OP_LADD, 0, 0);
    p.emit(OP_RET);
    p.at(test).b.i = p.konst(0);
    p.emit(OP_RET);
    p.label(PROG_LABEL_EXEC);
    p.konst(n);
    p.emit(OP_CALL, 0, f);
    p.emit(OP_STOR, 0, result);
    p.emit(OP_END);
}

// f(999) needs 1000 contexts and causes no warning; f(1004) needs 1005 and must warn five times.
// The last case repeats the second to show that an earlier overflow does not change the count of
// the next run.
TEST_F(FunctionCalls, DeepRecursionTakesHeapContextsOnlyBeyondTheThousandth) {
    struct Case {
        float n;
        size_t warnings;
    } cases[] = {{999, 0}, {1004, 5}, {1004, 5}};
    for (const Case &c : cases) {
        Program p;
        const int result = p.add_static(1, 0);
        build_sum(p, result, c.n);
        testing::internal::CaptureStderr();
        ExecuteInstructions(PROG_LABEL_EXEC, p.prog());
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string warning = "max nr of contexts exceeded! \n(will leak " +
                                    std::to_string(sizeof(prog_context_t)) + " bytes of memory)\n";
        size_t count = 0;
        for (size_t at = err.find(warning); at != std::string::npos; at = err.find(warning, at + 1))
            ++count;
        EXPECT_EQ(count, c.warnings) << c.n;
        // The sums are 499500 and 504510. Whole numbers of this size are exact in a float, so they
        // can be compared for equality.
        EXPECT_EQ(p.value(result), c.n * (c.n + 1) / 2);
        EXPECT_EQ(giCurrentAuxBgn, 0) << "the arena ends balanced";
        EXPECT_EQ(giCurrentContext, 0);
    }
}

/* g(float *a, int inner): with inner set it first calls g(arr3, 0), then
 * reads a[9]: the outer level still sees its own ten elements. */
TEST_F(FunctionCalls, RecursionRestoresEachLevelsArraySize) {
    // The outer call passes ten elements and the inner one three. If the outer level kept the size
    // 3 after the inner return, its read of a[9] would fail the index check and result would stay
    // 0.
    Program p;
    const int arr10 = p.add_static(10, 0x48000, {0, 0, 0, 0, 0, 0, 0, 0, 0, 99});
    const int arr3 = p.add_static(3, 0x48000);
    const int result = p.add_static(1, 0);
    const int g = p.function("g", "*;", PROG_FUN_VOID);
    p.begin(g);
    p.emit(OP_LOAD_INT, 0, 1);
    // Emitted with a placeholder target that is later set to the final OP_RET. The inner call
    // arrives with 0, so it returns at once and the recursion stops at two levels.
    const int skip = p.emit(OP_JZ, 0, 0);
    push_array(p, 0, arr3);
    p.konst(0);
    p.emit(OP_CALL, 0, g);
    p.konst(9);
    p.emit(OP_LOADI1, 0, 0);
    p.emit(OP_STOR, 0, result);
    p.emit(OP_POP);
    p.at(skip).b.i = p.emit(OP_RET);
    p.label(PROG_LABEL_EXEC);
    push_array(p, 0, arr10);
    p.konst(1);
    p.emit(OP_CALL, 0, g);
    p.emit(OP_END);
    prog_data *prog = p.prog();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(prog->status, 0) << rux_prog_errtext();
    EXPECT_EQ(p.value(result), 99.0f);
    // Sizes bound for a call must not stay in the function's definition, because later calls start
    // from it.
    EXPECT_EQ(p.fn(g)->dims[0], 0) << "the function's own table is back";
}

/* A callback run binds C values that a trampoline laid out: a float, an int
 * array as count and address, a text as address. */
TEST_F(FunctionCalls, CallbackRunBindsTheTrampolinesBlock) {
    Program p;
    const int h = p.function("h", ".&$", PROG_FUN_FLOAT);
    p.begin(h);
    p.emit(OP_LOADA, 0, 0);
    p.konst(2);
    p.emit(OP_LOADI1_INT, 0, 1);
    p.emit(OP_ADD);
    p.konst(1);
    p.emit(OP_LOADI1_BYTE, 0, 2);
    p.emit(OP_ADD);
    p.emit(OP_RET);
    prog_data *prog = p.prog();

    int ints[3] = {10, 20, 30};
    const char *text = "AB";
    // Builds the argument block by hand: slot[0] holds the float, slot[1] the count, slot[2] and
    // slot[3] the array address, slot[4] and slot[5] the text address. An address of eight bytes
    // covers two float cells.
    float *slot = afVarStack + 1;
    slot[0] = 1.5f;
    progexec::set_word_int(slot + 1, 3);
    int *ints_adr = ints;
    // memcpy puts the address bytes into the cells unchanged and does not need them to be aligned
    // for a pointer.
    memcpy(slot + 2, &ints_adr, sizeof ints_adr);
    memcpy(slot + 4, &text, sizeof text);
    // The top has to point at the last cell in use, which is the second half of the text address.
    pfStack = slot + 5;
    gpfVarStack = afVarStack;
    ++iCallLevel; /* as inside the package call of an outer run */
    const float r = ExecuteInstructions0(0, prog->instructions + p.fn(h)->entry - 1, 0, -1, prog);
    --iCallLevel;
    // h adds its float, ints[2] and text[1]: 1.5 + 30 + 66 = 97.5. The indices differ, so a swap
    // of the two arrays would be noticed.
    EXPECT_FLOAT_EQ(r, 1.5f + 30.0f + 'B');
    EXPECT_EQ(pfStack, slot) << "the result replaces the first argument";
    EXPECT_EQ(giCurrentContext, 0);
}

} // namespace
