/* Tests of data-picture records: element list, copies, format codes and accessors. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "diag_capture.h"
#include "kernel/kernel_hooks.h"
#include "rux_all.h"

namespace {

using ruxtest::RuxTest;

// Checks the records in memory, without files. A record is a linked list whose head carries the
// format code and whose further elements hold the comment or text and the data. The Def functions
// store the caller's pointers, while the New and Set functions copy the data into the record. On
// the way out, Ref hands back pointers into the record and Get fills the caller's buffers. Each
// test frees its lists with FreeDap, which must leave referenced arrays alone, since many of them
// are local variables.
class DapRecordsTest : public RuxTest {};

/* The elements after the head. */
int elements(const Dap_t *d) {
    // The head is not counted, and a null record gives 0.
    int n = 0;
    for (const Dap_t *e = d ? d->psNext : nullptr; e; e = e->psNext) ++n;
    return n;
}

TEST_F(DapRecordsTest, ElementListAllocatesStoresAndInserts) {
    Dap_t *head = psAppendListEl(nullptr, 0, DAP_VEC);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(iGetDapType(head), DAP_VEC);
    EXPECT_EQ(head->cType, 'i');

    // After the element type come the number of dimensions and then each size. The number itself
    // is kept in piDim[0], so the first size is piDim[1].
    Dap_t *last = psAppendListEl(head, 'f', 1, 4);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->piDim[1], 4);
    // Equal pointers mean that the element uses its own buffer; a referenced array would leave
    // them different.
    EXPECT_EQ(last->pData, last->pcBuf);
    EXPECT_NE(last->pcBuf, nullptr);

    /* A non-positive d1 is stored negated and allocates nothing; the new
     * element goes between head and the old next one. */
    Dap_t *mid = psAppendListEl(head, 'c', 2, -7, 3);
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->piDim[0], 2);
    EXPECT_EQ(mid->piDim[1], 7);
    EXPECT_EQ(mid->piDim[2], 3);
    EXPECT_EQ(mid->pcBuf, nullptr);
    EXPECT_EQ(head->psNext, mid);
    EXPECT_EQ(mid->psNext, last);

    // Memory arrives later for an element that was added without any. The element keeps its
    // address, so the links of the list stay valid, and the new size 6 replaces the 7.
    ASSERT_EQ(psReallocListEl(mid, 'c', 6), mid);
    EXPECT_EQ(mid->piDim[1], 6);
    EXPECT_EQ(mid->pData, mid->pcBuf);

    // The array form uses the layout of piDim: the number of dimensions first, then the sizes.
    const int dims[] = {1, 3};
    Dap_t *zeroed = psAppendListEl2(last, 'f', 1, 3);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(static_cast<float *>(zeroed->pData)[2], 0.0f);
    EXPECT_NE(psAppendListEl1(zeroed, 'i', dims), nullptr);
    EXPECT_EQ(elements(head), 4);
    EXPECT_EQ(psAppendListEl(head, 'f', -1), nullptr); /* k must be 0 or more */
    FreeDap(head);
}

TEST_F(DapRecordsTest, FormatCodesAndTags) {
    // Valid tags map to negative codes, which leaves 0 free for "unknown". The whole string must
    // match, so "P" and "P55" both give 0.
    const std::pair<const char *, int> tags[] = {
        {"P6", -1}, {"P5", -2}, {"V1", -3}, {"T1", -4}, {"H1", -5}, {"H2", -6},
        {"H3", -7}, {"P4", 0},  {"P", 0},   {"P55", 0}, {"", 0},
    };
    for (auto [tag, code] : tags) EXPECT_EQ(iFormat(tag), code) << tag;
    EXPECT_TRUE(isPic(-1) && isPic(-2) && !isPic(-3));
    EXPECT_TRUE(isRgb(-1) && isMono(-2) && isVec(-3) && isTxt(-4) && isHdr(-5) && !isHdr(-6));

    // Leading blanks and newlines are skipped before the two tag characters, and the text right
    // behind the tag does no harm.
    FILE *fp = fmemopen(const_cast<char *>("  \n T1rest"), 10, "r");
    EXPECT_EQ(fscanFmt(fp), DAP_TXT);
    std::fclose(fp);
    fprintFmt(stderr, 3);
    EXPECT_EQ(diag(), "fprintFmt: illegal format: 3\n");

    /* A data element is no head: its type is 0 and cannot be set. */
    Dap_t *t = NewTxt(const_cast<char *>("x"));
    EXPECT_EQ(iGetDapType(t->psNext), 0);
    EXPECT_EQ(SetDapType(t->psNext, DAP_HDR2), nullptr);
    EXPECT_EQ(SetDapType(t, DAP_HDR1), t);
    EXPECT_EQ(iGetDapType(t), DAP_HDR1);
    FreeDap(t);
}

TEST_F(DapRecordsTest, DefPicWithOneChannelThriceIsGreyAndReferences) {
    float grey[6] = {1, 2, 3, 4, 5, 6};
    // The addresses decide, not the contents: only three equal pointers make a grey picture, so
    // two equal ones and a null count as colour.
    EXPECT_EQ(iPicType(grey, grey, grey), DAP_MONO);
    EXPECT_EQ(iPicType(grey, grey, nullptr), DAP_RGB);
    Dap_t *d = DefPic(nullptr, 3, 2, grey, grey, grey, const_cast<char *>("#c"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(iGetDapType(d), DAP_MONO);
    EXPECT_EQ(elements(d), 2); /* comment and one channel */
    int w = 0, h = 0;
    float *r = nullptr, *g = nullptr, *b = nullptr;
    char *comment = nullptr;
    ASSERT_EQ(RefPic(d, &w, &h, &r, &g, &b, &comment), d);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(r, grey); /* by reference */
    EXPECT_EQ(g, grey);
    EXPECT_STREQ(comment, "#c");

    /* SetPic copies: the record no longer sees the caller's array. */
    ASSERT_EQ(SetPic(d, 3, 2, grey, grey, grey, nullptr), d);
    grey[0] = 100;
    RefPic(d, &w, &h, &r, nullptr, nullptr, &comment);
    EXPECT_NE(r, grey);
    EXPECT_EQ(r[0], 1.0f);
    EXPECT_STREQ(comment, "#");
    FreeDap(d);
}

TEST_F(DapRecordsTest, CopiesAreDeepAndMonoAverages) {
    float red[2] = {3, 30}, green[2] = {6, 60}, blue[2] = {9, 90};
    Dap_t *colour = NewPic(2, 1, red, green, blue, nullptr);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(iGetDapType(colour), DAP_RGB);
    // One comment element and three channels.
    EXPECT_EQ(elements(colour), 4);

    Dap_t *copy = NewDap(colour);
    float *r = nullptr;
    RefPic(copy, nullptr, nullptr, &r, nullptr, nullptr, nullptr);
    // Writing through the copy must leave the original alone, so the red value read from it below
    // is still 3.
    r[0] = -1;
    float back[2] = {0, 0}, g[2], b[2];
    char comment[8] = "";
    ASSERT_EQ(GetPic(colour, nullptr, nullptr, back, g, b, comment), colour);
    EXPECT_EQ(back[0], 3.0f);
    EXPECT_EQ(b[1], 90.0f);
    EXPECT_STREQ(comment, "#");

    // MakeMono returns a new record and leaves the colour one to be freed separately. The grey
    // values are (3 + 6 + 9) / 3 = 6 and (30 + 60 + 90) / 3 = 60, compared with a small tolerance
    // for rounding.
    Dap_t *mono = MakeMono(colour);
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(iGetDapType(mono), DAP_MONO);
    float grey[2];
    GetPic(mono, nullptr, nullptr, grey, nullptr, nullptr, nullptr);
    EXPECT_NEAR(grey[0], 6.0f, 1e-4);
    EXPECT_NEAR(grey[1], 60.0f, 1e-4);
    for (Dap_t *d : {colour, copy, mono}) FreeDap(d);
}

TEST_F(DapRecordsTest, VectorsAndTexts) {
    float v[3] = {1.5f, -2, 4};
    Dap_t *vec = NewVec(3, v, nullptr);
    Dap_t *ref = DefVec(nullptr, 3, v, const_cast<char *>("values"));
    int n = 0;
    float *values = nullptr;
    char *text = nullptr;
    ASSERT_EQ(RefVec(ref, &n, &values, &text), ref);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(values, v);
    EXPECT_STREQ(text, "values");
    float out[3] = {0, 0, 0};
    // The old contents show that GetVec writes an empty string when the vector was made without a
    // text; a picture would give "#" instead.
    char empty[4] = "zzz";
    ASSERT_EQ(GetVec(vec, &n, out, empty), vec);
    EXPECT_EQ(out[1], -2.0f);
    EXPECT_STREQ(empty, "");

    char words[] = "words";
    Dap_t *txt = DefTxt(nullptr, words);
    ASSERT_EQ(RefTxt(txt, &text), txt);
    EXPECT_EQ(text, words);
    Dap_t *own = NewTxt(words);
    RefTxt(own, &text);
    EXPECT_NE(text, words);
    EXPECT_STREQ(text, "words");
    for (Dap_t *d : {vec, ref, txt, own}) FreeDap(d);
}

TEST_F(DapRecordsTest, WrongFormatReturnsNullAndChangesNothing) {
    float v[2] = {1, 2};
    Dap_t *vec = NewVec(2, v, nullptr);
    Dap_t *txt = NewTxt(const_cast<char *>("t"));
    Dap_t *pic = NewPic(2, 1, v, v, v, nullptr);
    // The type alone promises a picture here, so the accessors must also check that the elements
    // exist before they follow the links.
    Dap_t *bare = psAppendListEl(nullptr, 0, DAP_MONO); /* a picture without elements */
    // The start values -5, nullptr and 9 are ones that no successful call here would leave, so a
    // refused call that still writes a result shows up below.
    int w = -5, n = -5;
    float *r = nullptr;
    char *text = nullptr;
    float out[2] = {9, 9};
    for (Dap_t *d : {vec, txt, bare}) {
        EXPECT_EQ(RefPic(d, &w, &w, &r, &r, &r, &text), nullptr);
        EXPECT_EQ(GetPic(d, &w, &w, out, out, out, nullptr), nullptr);
        EXPECT_EQ(MakeMono(d), nullptr);
    }
    for (Dap_t *d : {pic, txt, bare}) EXPECT_EQ(RefVec(d, &n, &r, &text), nullptr);
    for (Dap_t *d : {pic, vec, bare}) EXPECT_EQ(RefTxt(d, &text), nullptr);
    EXPECT_EQ(w, -5);
    EXPECT_EQ(n, -5);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(out[0], 9.0f);
    /* A data element is refused as the record to define. */
    EXPECT_EQ(DefVec(vec->psNext, 2, v, nullptr), nullptr);
    // A width of 0 is refused, and no record is made.
    EXPECT_EQ(DefPic(nullptr, 0, 1, v, v, v, nullptr), nullptr);
    for (Dap_t *d : {vec, txt, pic, bare}) FreeDap(d);
}

TEST_F(DapRecordsTest, InitialisationTouchesTheLinkAnchors) {
    EXPECT_NE(rux::init_link_anchors_hook, nullptr);
}

} // namespace
