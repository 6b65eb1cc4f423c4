/* Tests of the array, pointer and text instruction kinds and of returned vectors. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "diag_capture.h"
#include "prog_builder.h"

using progtest::Program;

namespace {

using ArrayTextKinds = ruxtest::RuxTest;

constexpr int kCharPointer = 0x108008 | VAR_RESIZABLE;

std::string text_of(int v) {
    const char *s = reinterpret_cast<const char *>(*gpppfStaticVar[v]);
    return s != nullptr ? std::string(s, strnlen(s, static_cast<size_t>(*gppiStaticDim[v])))
                        : std::string();
}

/* f(float *a) bound to a 10-element array from element 3. */
TEST_F(ArrayTextKinds, BoundsOfAShiftedArrayParameter) {
    Program p;
    const int arr = p.add_static(10, 0x48000);
    const int out[] = {p.add_static(1, 0), p.add_static(1, 0), p.add_static(1, 0)};
    const int kinds[] = {OP_BGNOF, OP_ENDOF, OP_DIMOF};
    const int f = p.function("f", "*", PROG_FUN_VOID);
    p.begin(f);
    for (int k = 0; k < 3; ++k) {
        p.emit(kinds[k], 0, 0);
        p.emit(OP_STOR, 0, out[k]);
        p.emit(OP_POP);
    }
    p.emit(OP_RET);
    p.label(PROG_LABEL_EXEC);
    p.konst(3);
    p.konst(static_cast<float>(arr));
    p.emit(OP_CALL, 0, f);
    p.emit(OP_END);
    ExecuteInstructions(PROG_LABEL_EXEC, p.prog());
    EXPECT_EQ(p.value(out[0]), -3.0f);
    EXPECT_EQ(p.value(out[1]), 7.0f);
    EXPECT_EQ(p.value(out[2]), 10.0f);
}

TEST_F(ArrayTextKinds, TextSumsBuildTheTextAndReleaseTheLastPiece) {
    Program p;
    const int acc = p.add_static(0, kCharPointer);
    const int ab = p.text("ab"), cd = p.text("cd");
    const int last = p.add_static(0, kCharPointer);
    p.label(PROG_LABEL_EXEC);
    p.emit(OP_BGN_STR_SUM, ab, acc);
    p.emit(OP_ADD_STR, cd, acc);
    p.emit(OP_END_STR_SUM, last, acc);
    p.emit(OP_END);
    prog_data *prog = p.prog();
    allocate_pointer(last, 2);
    *reinterpret_cast<char *>(*gpppfStaticVar[last]) = 'e';
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(prog->status, 0);
    EXPECT_EQ(text_of(acc), "abcde");
    EXPECT_EQ(*gppiStaticDim[acc], 6);
    EXPECT_EQ(*gppiStaticDim[last], 1);
    EXPECT_NE(gpiStaticType[last] & VAR_OWNS_DATA, 0);
}

/* strdup forms: at most min(m, n, what is left of v) characters. */
TEST_F(ArrayTextKinds, CopiedTextPiecesAreBounded) {
    const struct {
        int kind, m, k, n;
        const char *expected;
    } cases[] = {
        {OP_BGN_STR_STRDUP, 3, 1, 9, "bcd"},
        {OP_BGN_STR_STRDUP, 9, 4, 2, "ef"},
        {OP_BGN_STR_STRDUP, 9, 6, 9, ""},
        {OP_ADD_STR_STRDUP, 2, 0, 9, "xyab"},
    };
    for (const auto &c : cases) {
        Program p;
        const int src = p.text("abcdef");
        const int dst = p.add_static(0, kCharPointer);
        p.label(PROG_LABEL_EXEC);
        p.konst(static_cast<float>(c.m));
        p.konst(static_cast<float>(c.k));
        p.konst(static_cast<float>(src));
        p.konst(static_cast<float>(c.n));
        p.emit(c.kind, 0, dst);
        p.emit(OP_END);
        prog_data *prog = p.prog();
        allocate_pointer(dst, 3);
        memcpy(*gpppfStaticVar[dst], "xy", 3);
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        EXPECT_EQ(text_of(dst), c.expected) << c.kind << " " << c.k;
        EXPECT_EQ(*gppiStaticDim[dst], static_cast<int>(strlen(c.expected)) + 1);
        EXPECT_EQ(pfStack, gpfVarStack); /* four slots popped */
    }
}

TEST_F(ArrayTextKinds, StrlenStopsAtTheArraysEnd) {
    const struct {
        const char *bytes;
        int k;
        float length;
    } cases[] = {{"abcde", 0, 5}, {"ab\0de", 0, 2}, {"abcde", 3, 2}};
    for (const auto &c : cases) {
        Program p;
        const int v = p.add_static(5, 0x108010);
        const int out = p.add_static(1, 0);
        p.label(PROG_LABEL_EXEC);
        p.konst(static_cast<float>(c.k));
        p.konst(static_cast<float>(v));
        p.emit(OP_STRLEN, 4, v);
        p.emit(OP_STOR, 0, out);
        p.emit(OP_END);
        prog_data *prog = p.prog();
        memcpy(*gpppfStaticVar[v], c.bytes, 5);
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        EXPECT_EQ(p.value(out), c.length) << c.bytes << " " << c.k;
    }
}

TEST_F(ArrayTextKinds, UnitNameIsCutToTheTextVariable) {
    const struct {
        int dim;
        const char *expected;
    } cases[] = {{5, "prog"}, {20, "prog_unit7"}, {1, ""}};
    for (const auto &c : cases) {
        Program p;
        const int v = p.add_static(c.dim, 0x108008);
        const int guard = p.add_static(1, 0, {-1});
        p.label(PROG_LABEL_EXEC);
        p.emit(OP_NAME_STR, 0, v);
        p.emit(OP_END);
        prog_data *prog = p.prog();
        char name[] = "prog_unit7";
        prog->unit_name = name;
        ExecuteInstructions(PROG_LABEL_EXEC, prog);
        EXPECT_EQ(text_of(v), c.expected);
        EXPECT_EQ(p.value(guard), -1.0f); /* nothing written past the variable */
        prog->unit_name = nullptr;
    }
}

/* pnew, pres with a refusal caught by the script, pnull. */
TEST_F(ArrayTextKinds, PointerKindsAllocateResizeAndRelease) {
    Program p;
    const int v = p.add_static(0, 0x88004 | VAR_RESIZABLE);
    const int frozen = p.add_static(2, 0x88004);
    const int dims = p.add_static(3, 0x48000);
    const int caught = p.add_static(1, 0);
    p.label(PROG_LABEL_EXEC);
    p.konst(6);
    p.emit(OP_PNEW, 0, v);
    p.konst(0);
    p.emit(OP_DIMOF, 0, v);
    p.emit(OP_STORI, 2, dims);
    p.emit(OP_POP);
    p.konst(3);
    p.emit(OP_PRES, 0, v);
    p.konst(1);
    p.emit(OP_DIMOF, 0, v);
    p.emit(OP_STORI, 2, dims);
    p.emit(OP_POP);
    p.emit(OP_PNULL, 0, v);
    p.konst(2);
    p.emit(OP_DIMOF, 0, v);
    p.emit(OP_STORI, 2, dims);
    p.emit(OP_POP);
    p.konst(9);
    p.emit(OP_PRES, 0, frozen);
    const int c = p.emit(OP_CATCH, VAR_NOT_FOUND, 0);
    p.at(c).b.i = c;
    p.konst(1);
    p.emit(OP_STOR, 0, caught);
    p.emit(OP_END);
    prog_data *prog = p.prog();
    ExecuteInstructions(PROG_LABEL_EXEC, prog);
    EXPECT_EQ(p.element(dims, 0), 6.0f);
    EXPECT_EQ(p.element(dims, 1), 3.0f);
    EXPECT_EQ(p.element(dims, 2), 0.0f);
    EXPECT_EQ(p.value(caught), 1.0f);
    EXPECT_STREQ(rux_prog_errtype(), "badop:pointer");
    EXPECT_EQ(*gppiStaticDim[frozen], 2);
}

TEST_F(ArrayTextKinds, ReturnedVectorIsPushedAndFreedByPopVec) {
    float *top = afVarStack;
    int *block = static_cast<int *>(malloc(3 * sizeof(int)));
    PutVector(3, block, PKG_T_INTS, &top);
    ASSERT_EQ(top, afVarStack + 4);
    EXPECT_EQ(progexec::slot_pointer(afVarStack + 1), block);
    EXPECT_EQ(top[-1], 524288.0f);
    EXPECT_EQ(top[0], -3.0f);
    /* the pointer assignment takes it over ... */
    Program p;
    const int v = p.add_static(0, 0x88004 | VAR_RESIZABLE);
    p.prog();
    EXPECT_EQ(assign_pointer_from_return_value(v, top), afVarStack + 1);
    EXPECT_EQ(*gpppfStaticVar[v], reinterpret_cast<float *>(block));
    /* ... and kind 19 frees one that nobody took (the leak check sees it) */
    top = afVarStack;
    PutVector(2, malloc(2 * sizeof(float)), PKG_T_FLOATS, &top);
    EXPECT_EQ(top[-1], 0.0f);
    prog_instruction pop{};
    pop.kind = OP_POP_VEC;
    prog_instruction *ip = &pop;
    ASSERT_NE(gaKindHandler[OP_POP_VEC], nullptr);
    EXPECT_EQ(gaKindHandler[OP_POP_VEC](&ip, &top, 0), ProgKindResult::Next);
    EXPECT_EQ(top, afVarStack);
    EXPECT_EQ(ip, &pop + 1);
}

} // namespace
