/* Text states: texts in and out, long lines, appending, quoted variable-list texts, comparison, cursor offsets, copies and dumps. */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "text_fixture.h"

namespace {

using namespace ruxtest;

class TextState : public TextTest {};

TEST_F(TextState, TextsComeBackAsTheyWentIn) {
    struct Case {
        std::string text;
        int lines;
        int first_len;
    } cases[] = {
        {"", 1, 0},
        {"abc", 1, 3},
        {"abc\n", 2, 3}, /* a final newline opens an empty last line */
        {"a\nbb\nccc", 3, 1},
        {std::string(300, 'x'), 2, 255}, /* no blank: broken after 255, kept whole */
        {std::string(256, 'y'), 2, 255},
    };
    for (const Case &c : cases) {
        State s = make_state(c.text);
        EXPECT_EQ(s->last + 1, c.lines) << c.text;
        EXPECT_EQ(findfirstline(s.get())->len, c.first_len) << c.text;
        EXPECT_EQ(text_of(s.get()), c.text);
        EXPECT_EQ(rux_textwinstate_eq_str(s.get(), c.text.c_str()), 1) << c.text;
        for (const textline *l = findfirstline(s.get()); l; l = l->next) {
            EXPECT_LE(l->len, RUX_TEXTLINE_MAX);
            EXPECT_EQ(l->num, l->prev ? l->prev->num + 1 : 0);
        }
    }
}

TEST_F(TextState, LongLineIsBrokenAtItsLastBlankInTheTextToo) {
    std::string words;
    while (words.size() < 300) words += "word ";
    std::vector<char> text(words.begin(), words.end());
    text.push_back('\0');
    State s(alloc_textwinstate(20, 5, 40, 10));
    mktextwinstate(text.data(), s.get());
    const std::string changed = text.data();
    EXPECT_EQ(changed[254], '\n'); /* the last blank within 255 characters */
    EXPECT_EQ(changed.substr(0, 254), words.substr(0, 254));
    EXPECT_EQ(findfirstline(s.get())->len, 254);
    EXPECT_EQ(text_of(s.get()), changed);
}

TEST_F(TextState, LoadingPutsTheCursorAtTheEndOfTheFirstLineAndGrowsAGrowableText) {
    State fixed = make_state("first\nsecond\nthird", 20, 2, 40, 2);
    EXPECT_EQ(fixed->cyt, 0);
    EXPECT_EQ(fixed->cxt, 5);
    EXPECT_EQ(fixed->cxw, 5);
    EXPECT_EQ(fixed->cl, findfirstline(fixed.get()));
    EXPECT_EQ(fixed->rows, 2); /* a fixed text keeps its rows */
    EXPECT_EQ(fixed->last, 2);

    State growable = make_state("a\nb\nc", 20, -2, 40, 2);
    EXPECT_EQ(growable->growbase, 2);
    EXPECT_EQ(growable->rows, 3);
}

TEST_F(TextState, TextOutIsCutToTheBuffer) {
    State s = make_state("abc\ndef");
    char buffer[5];
    EXPECT_EQ(mktext(buffer, sizeof buffer, s.get()), 4);
    EXPECT_STREQ(buffer, "abc\n");
    EXPECT_EQ(mktext(buffer, 1, s.get()), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(TextState, AppendingContinuesTheLastLineAndAFixedTextDropsItsOldest) {
    State s = make_state("a\nb", 20, 2, 40, 3);
    EXPECT_EQ(scrolltextwinstate("c\nd\ne", s.get()), 3);
    EXPECT_EQ(text_of(s.get()), "bc\nd\ne");
    EXPECT_EQ(findfirstline(s.get())->num, 0);
    EXPECT_EQ(s->last, 2);
    EXPECT_EQ(s->redraw, -1);
    EXPECT_EQ(s->cyt, 2); /* the view follows the end */
    EXPECT_EQ(s->cyw, 1);

    State growable = make_state("x", 20, -2, 40, 2);
    scrolltextwinstate("\ny\nz", growable.get());
    EXPECT_EQ(text_of(growable.get()), "x\ny\nz");
    EXPECT_EQ(growable->rows, 3);

    State full = make_state(std::string(250, 'p'));
    scrolltextwinstate(std::string(10, 'q').c_str(), full.get());
    EXPECT_EQ(text_of(full.get()), std::string(250, 'p') + std::string(5, 'q'));
}

TEST_F(TextState, QuotedLinesAreReadUntilSomethingElseFollows) {
    const std::string rest = "  \n \"second\"\n\"third\\\\\" next";
    FILE *stream = fmemopen(const_cast<char *>(rest.data()), rest.size(), "r");
    State s = make_state("old\ntext\nhere\nfour");
    put_mark(s.get(), 2, 3);
    EXPECT_EQ(fscanf_textwinstate(stream, "\"first \\\"q\\\" line\"\n", s.get()), 3);
    EXPECT_EQ(text_of(s.get()), "first \"q\" line\nsecond\nthird\\");
    EXPECT_EQ(std::fgetc(stream), 'n'); /* given back */
    std::fclose(stream);
    EXPECT_EQ(s->cyt, 0);
    EXPECT_EQ(s->last, 2);
    EXPECT_LE(s->my, s->last);
    /* every line read ends with a newline, the last one's not part of the text */
    EXPECT_EQ(rux_textwinstate_eq_str(s.get(), "first \"q\" line\nsecond\nthird\\"), 1);
}

TEST_F(TextState, QuotedLineEndsAtTheEndOfTheStreamAndIsCutToARecord) {
    const std::string rest = "\"" + std::string(300, 'z');
    FILE *stream = fmemopen(const_cast<char *>(rest.data()), rest.size(), "r");
    State s = make_state("");
    EXPECT_EQ(fscanf_textwinstate(stream, "\"a\"", s.get()), 2);
    std::fclose(stream);
    EXPECT_EQ(text_of(s.get()), "a\n" + std::string(RUX_TEXTLINE_MAX, 'z'));
}

TEST_F(TextState, ComparisonNeedsEveryLineAndItsEnd) {
    State s = make_state("ab\ncd");
    EXPECT_EQ(rux_textwinstate_eq_str(s.get(), "ab\ncd"), 1);
    EXPECT_EQ(rux_textwinstate_eq_str(s.get(), "ab\ncdx"), 0);
    EXPECT_EQ(rux_textwinstate_eq_str(s.get(), "ab\nc"), 0);
    EXPECT_EQ(rux_textwinstate_eq_str(s.get(), "abcd"), 0);
    EXPECT_EQ(rux_textwinstate_eq_str(s.get(), nullptr), 0);
}

TEST_F(TextState, CursorOffsetsCountEachLineEndAsOneCharacter) {
    State s = make_state("hello\nab\nxyz", 20);
    struct Case {
        int column, line, offset;
    } to_1d[] = {{0, 0, 0}, {2, 1, 8}, {0, 1, 6}, {3, 2, 12}, {0, 5, 9}};
    for (const Case &c : to_1d)
        EXPECT_EQ(rux_cursor_2d_to_1d(c.column, c.line, 0, s.get()), c.offset)
            << c.column << "," << c.line;
    struct Back {
        int offset, column, line;
    } to_2d[] = {{8, 2, 1}, {6, 0, 1}, {5, 5, 0}, {9, 0, 2}, {100, 3, 2}, {-4, 0, 0}};
    for (const Back &c : to_2d) {
        int column = -1, line = -1;
        rux_cursor_1d_to_2d(c.offset, &column, &line, 0, s.get());
        EXPECT_EQ(column, c.column) << c.offset;
        EXPECT_EQ(line, c.line) << c.offset;
    }
    EXPECT_EQ(rux_cursor_2d_to_1d(3, 2, 1, s.get()), 43);
    int column, line;
    rux_cursor_1d_to_2d(43, &column, &line, 1, s.get());
    EXPECT_EQ(column, 3);
    EXPECT_EQ(line, 2);
}

TEST_F(TextState, CopyHasItsOwnLinesAndNoMark) {
    State s = make_state("one\ntwo\nthree");
    put_cursor(s.get(), 1, 2);
    put_mark(s.get(), 0, 0);
    rux_set_syntaxmode(3, s.get());
    State c(copy_of_textwinstate(s.get()));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(text_of(c.get()), "one\ntwo\nthree");
    EXPECT_EQ(c->cyt, 2);
    EXPECT_EQ(c->cxt, 1);
    EXPECT_EQ(c->cl->num, 2);
    EXPECT_EQ(c->syntax, 3);
    EXPECT_EQ(c->marked, 0);
    insert_ch0('X', c.get());
    EXPECT_EQ(text_of(s.get()), "one\ntwo\nthree");
    EXPECT_EQ(copy_of_textwinstate(nullptr), nullptr);
    EXPECT_EQ(rux_find_line(1, s.get())->num, 1);
    EXPECT_EQ(rux_find_line(9, s.get())->num, 2); /* the nearest record */
}

std::string g_printed;
int capture_printf(const char *format, va_list ap) {
    char line[512];
    const int n = std::vsnprintf(line, sizeof line, format, ap);
    g_printed += line;
    return n;
}

TEST_F(TextState, DumpShowsTheVisibleAreaWithTheCursor) {
    State s = make_state("abc\nde", 4, 2, 40, 10);
    put_cursor(s.get(), 1, 1);
    g_printed.clear();
    RuxVPrintfFn before = rux_set_vprintf(capture_printf);
    printtext(s.get());
    rux_set_vprintf(before);
    EXPECT_EQ(g_printed,
              "======\n"
              "|abc | len=3 num=0\n"
              "|d#  | len=2 num=1\n"
              "======\n"
              "(cxt,cyt)=(1,1)  (cxw,cyw)=(1,1) last: 1\n");
}

} // namespace
