/* Text pins: capacities by the 20-character rule, readers that follow moved
 * buffers, formatted output and the refusals. */
#include <cstdlib>
#include <cstring>
#include <string>
#include <wchar.h>

#include "diag_capture.h"
#include "rux_all.h"

namespace {

/* A writer with one output text pin and readers joined to it. */
class TextPins : public ruxtest::RuxTest {
protected:
    void SetUp() override {
        RuxTest::SetUp();
        writer = primitive_unit(RUX_OUT, RUX_STRING, 0, RUX_HOST, ROOT);
        ASSERT_NE(writer, nullptr);
        out = writer->out[0]->p[0];
    }
    /* A unit reading the writer's text pin through its input 0. */
    unitptr add_reader(pin *from) {
        unitptr r = primitive_unit(RUX_INP, RUX_STRING, 0, RUX_HOST, ROOT);
        EXPECT_NE(r, nullptr);
        EXPECT_EQ(join_pq(r->inp[0]->p[0], from), 1);
        return r;
    }
    static std::string text_of(pin *p) { return static_cast<const char *>(p->adr); }
    unitptr writer = nullptr;
    pin *out = nullptr;
};

TEST_F(TextPins, CapacityFollowsTheTwentyCharacterRule) {
    const struct {
        size_t length;
        int capacity;
    } cases[] = {{0, 20}, {19, 20}, {20, 40}, {39, 40}, {40, 60}, {1000, 1020}};
    for (const auto &c : cases) {
        const std::string text(c.length, 'q');
        char *buffer = RuxPinStrCpy(out, text.c_str());
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(dim_of_p(out), c.capacity) << c.length;
        EXPECT_EQ(text_of(out), text);
        EXPECT_EQ(buffer, out->adr);
    }
}

TEST_F(TextPins, LongerTextReachesEveryReaderAtTheNewAddress) {
    unitptr a = add_reader(out);
    unitptr b = add_reader(out);
    unitptr c = add_reader(a->inp[0]->p[0]); /* a reader of a reader */
    ASSERT_EQ(RuxOutStrCpy(writer, 0, 0, "short"), out->adr);
    const std::string longer(75, 'L');
    char *buffer = RuxOutStrCpy(writer, 0, 0, longer.c_str());
    ASSERT_NE(buffer, nullptr);
    for (unitptr r : {a, b, c}) {
        pin *p = r->inp[0]->p[0];
        EXPECT_EQ(p->adr, buffer);
        EXPECT_EQ(dim_of_p(p), 80);
        EXPECT_EQ(text_of(p), longer);
    }
    EXPECT_EQ(dim_of_p(out), 80);
}

TEST_F(TextPins, WritingThroughAReaderGrowsTheWritersBuffer) {
    unitptr a = add_reader(out);
    unitptr b = add_reader(out);
    RuxPinStrCpy(out, "abc");
    char *buffer = RuxInpStrCat(a, 0, 0, std::string(30, 'x').c_str());
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(out->adr, buffer);
    EXPECT_EQ(dim_of_p(out), 40);
    EXPECT_EQ(text_of(b->inp[0]->p[0]), "abc" + std::string(30, 'x'));
}

TEST_F(TextPins, PositionedCopiesAndAppends) {
    struct Case {
        const char *old_text, *source;
        int n;
        bool append;
        const char *expected;
    } cases[] = {
        {"abcdef", "xyz", 2, false, "abxyz"},
        {"abcdef", "xyz", -2, false, "xyzef"},
        {"a", "b", 2, true, "a  b"},
        {"a", "b", -1, true, "ba"},
    };
    for (const Case &c : cases) {
        RuxOutStrCpy(writer, 0, 0, c.old_text);
        char *buffer = c.append ? RuxOutStrCat1(writer, 0, 0, c.source, c.n)
                                : RuxOutStrCpy1(writer, 0, 0, c.source, c.n);
        ASSERT_NE(buffer, nullptr);
        EXPECT_STREQ(buffer, c.expected) << c.old_text << " " << c.source << " " << c.n;
    }
}

TEST_F(TextPins, CopyFromInsideTheOwnBufferIsSafe) {
    RuxPinStrCpy(out, "0123456789012345678");
    char *buffer = RuxPinStrCat(out, static_cast<char *>(out->adr)); /* grows: 38 > 19 */
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(text_of(out), "01234567890123456780123456789012345678");
}

TEST_F(TextPins, NonTextPinIsRefusedAndKeepsItsValue) {
    unitptr s = primitive_unit(RUX_OUT, RUX_SCALAR, 1, RUX_HOST, ROOT);
    ASSERT_NE(s, nullptr);
    *static_cast<float *>(s->out[0]->p[0]->adr) = 2.5f;
    EXPECT_EQ(RuxOutStrCpy(s, 0, 0, "text"), nullptr);
    EXPECT_NE(diag().find("(routine RuxOutStrCpy):\ntrying to write text into non-text pin!"),
              std::string::npos)
        << diag();
    EXPECT_EQ(*static_cast<float *>(s->out[0]->p[0]->adr), 2.5f);
    EXPECT_EQ(ERRORS_FOUND, 1);
}

TEST_F(TextPins, BadUnitOrIndexGivesMessageTwo) {
    RuxOutStrCpy(writer, 0, 0, "kept");
    const struct {
        unitptr u;
        int i, j, argument;
    } cases[] = {{nullptr, 0, 0, 1}, {writer, 1, 0, 2}, {writer, 0, 1, 2}, {writer, -1, 0, 2}};
    for (const auto &c : cases) {
        clear_diag();
        EXPECT_EQ(RuxOutPrintf(c.u, c.i, c.j, "%d", 5), nullptr);
        EXPECT_NE(diag().find("(routine RuxOutPrintf):\n   argument " + std::to_string(c.argument) +
                              " has improper value!"),
                  std::string::npos)
            << diag();
    }
    EXPECT_EQ(RuxInpStrCpy(writer, 0, 0, "x"), nullptr); /* the writer has no inputs */
    EXPECT_EQ(text_of(out), "kept");
}

TEST_F(TextPins, FormattedTextOfAnyLengthIsWhole) {
    unitptr a = add_reader(out);
    const std::string big(10 * 1024, 'k');
    char *buffer = RuxOutPrintf(writer, 0, 0, "<%s|%5d|%.*s>", big.c_str(), 42, 3, "abcdef");
    ASSERT_NE(buffer, nullptr);
    const std::string expected = "<" + big + "|   42|abc>";
    EXPECT_EQ(text_of(out), expected);
    EXPECT_EQ(dim_of_p(out), static_cast<int>(20 * (expected.size() / 20 + 1)));
    EXPECT_EQ(text_of(a->inp[0]->p[0]), expected);

    /* Wide texts and star widths are measured, not estimated. */
    const std::wstring wide(300, L'w');
    ASSERT_NE(RuxOutPrintf(writer, 0, 0, "%ls%*d", wide.c_str(), 250, 1), nullptr);
    EXPECT_EQ(text_of(out), std::string(300, 'w') + std::string(249, ' ') + "1");
}

TEST_F(TextPins, MalformedFormatGivesNullWithoutMessage) {
    RuxOutStrCpy(writer, 0, 0, "kept");
    EXPECT_EQ(RuxOutPrintf(writer, 0, 0, "value %"), nullptr);
    EXPECT_EQ(diag(), "");
    EXPECT_EQ(text_of(out), "kept");
}

TEST_F(TextPins, ReallocAndReassignReachTheReaders) {
    unitptr a = add_reader(out);
    RuxPinStrCpy(out, "keep me");
    char *grown = RuxPinStrRealloc(a->inp[0]->p[0], 45);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(dim_of_p(out), 60);
    EXPECT_EQ(a->inp[0]->p[0]->adr, grown);
    EXPECT_EQ(text_of(out), "keep me");
    EXPECT_EQ(RuxPinStrRealloc(out, 10), grown); /* large enough already */

    auto *mine = static_cast<char *>(malloc(101));
    std::strcpy(mine, "handed over");
    EXPECT_EQ(RuxPinStrReassign(out, 100, mine), mine);
    EXPECT_EQ(out->adr, mine);
    EXPECT_EQ(a->inp[0]->p[0]->adr, mine);
    EXPECT_EQ(dim_of_p(a->inp[0]->p[0]), 100);
    EXPECT_EQ(RuxPinStrReassign(out, 100, mine), mine); /* the same buffer is not freed */
    EXPECT_EQ(text_of(a->inp[0]->p[0]), "handed over");
}

} // namespace
