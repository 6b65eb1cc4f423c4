/* Editing text states: cursor moves, typing with word wrap, line breaks, backspace and joins, view scrolling. */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "text_fixture.h"

namespace {

using namespace ruxtest;

// cxt and cyt are the cursor's column and line in the text, cxw and cyw its place in the window,
// so cyt - cyw is the first line in view. put_cursor() and set_cursorpos() take the column first.
class TextEditing : public TextTest {};

TEST_F(TextEditing, TypingIntoAFullLineWrapsItsLastWord) {
    /* capacity 10: a typed line holds cols - 1 characters */
    struct Case {
        const char *text;
        int column; /* cursor on line 0 */
        char typed;
        // 1: the line kept the character, 2: the wrapped word joined the next line, 3: a new line
        // was added. A refused character gives 0 and a newline 4, as the tests below show.
        int result;
        const char *after;
        int line, col; /* cursor afterwards */
    } cases[] = {
        /* the word goes to a new line and the typed character follows it */
        {"hello worl", 10, 'd', 3, "hello \nworld", 1, 5},
        /* a cursor before the word stays on its line */
        {"hello worl", 2, 'X', 3, "heXllo \nworl", 0, 3},
        /* the word fits in front of the next line's text */
        {"hello worl\nxy", 10, 'd', 2, "hello \nworldxy", 1, 5},
        /* a line ending in two blanks gives one of them up */
        {"abcdefgh  ", 3, 'X', 1, "abcXdefgh ", 0, 4},
        /* one word filling the line: the part from the cursor on moves */
        {"abcdefghij", 4, 'X', 3, "abcd\nXefghij", 1, 1},
        {"abcdefghij", 10, 'k', 3, "abcdefghij\nk", 1, 1},
        /* a line with room takes the character where it is */
        {"short", 2, '-', 1, "sh-ort", 0, 3},
    };
    for (const Case &c : cases) {
        State s = make_state(c.text, 20, 5, 11, 5);
        put_cursor(s.get(), c.column, 0);
        EXPECT_EQ(insert_ch(c.typed, s.get()), c.result) << c.text;
        EXPECT_EQ(text_of(s.get()), c.after) << c.text;
        EXPECT_EQ(s->cyt, c.line) << c.text;
        EXPECT_EQ(s->cxt, c.col) << c.text;
        EXPECT_EQ(s->cl->num, s->cyt) << c.text;
    }
}

TEST_F(TextEditing, WrapIntoTheNextLineAsksToRedrawIt) {
    State s = make_state("hello worl\nxy", 20, 5, 11, 5);
    put_cursor(s.get(), 10, 0);
    insert_ch('d', s.get());
    EXPECT_EQ(s->redraw, -2);
}

TEST_F(TextEditing, WrapIsRefusedWhenNoLineCanBeAdded) {
    // One row, already full, and the text is not growable. The refusal is 0 from insert_ch() but
    // -1 from insert_ch0(), and the text stays as it was.
    State s = make_state("hello worl", 20, 1, 11, 1);
    put_cursor(s.get(), 10, 0);
    EXPECT_EQ(insert_ch('d', s.get()), 0);
    EXPECT_EQ(text_of(s.get()), "hello worl");
    EXPECT_EQ(insert_ch0('d', s.get()), -1);
    EXPECT_EQ(insert_ch('\n', s.get()), 0);
    EXPECT_EQ(s->last, 0);
}

TEST_F(TextEditing, TypedLinesNeverOutgrowARecord) {
    State s = make_state("", 20, 5, 400, 5);
    for (int i = 0; i < 300; ++i) insert_ch0('x', s.get());
    EXPECT_EQ(s->cl->len, RUX_TEXTLINE_MAX);
    EXPECT_EQ(insert_ch0('x', s.get()), -1);
}

TEST_F(TextEditing, ReturnSplitsTheLineAndAGrowableTextGrows) {
    // A negative second number makes the text growable. Three breaks turn one line into four, and
    // rows follows from 2 to 4, while the window keeps its two rows and has to scroll.
    State s = make_state("abcdef", 20, -2, 40, 2);
    put_cursor(s.get(), 2, 0);
    EXPECT_EQ(insert_ch('\n', s.get()), 4);
    EXPECT_EQ(insert_cr(s.get()), 1);
    EXPECT_EQ(insert_cr(s.get()), 1); /* beyond the initial two rows */
    EXPECT_EQ(text_of(s.get()), "ab\n\n\ncdef");
    EXPECT_EQ(s->rows, 4);
    EXPECT_EQ(s->cyt, 3);
    EXPECT_EQ(s->cxt, 0);
    EXPECT_EQ(s->cyw, 1); /* the last visible row */
    EXPECT_EQ(s->redraw, -1);

    /* backspace at column 0 gives a grown row back */
    EXPECT_EQ(cursor_bs(s.get()), '\n');
    EXPECT_EQ(s->rows, 3);

    State fixed = make_state("a\nb", 20, 2, 40, 2);
    EXPECT_EQ(insert_cr(fixed.get()), -1);
    EXPECT_EQ(insert_new_line("c", fixed.get()), -1);
    EXPECT_EQ(text_of(fixed.get()), "a\nb");
}

TEST_F(TextEditing, NewLineGoesAfterTheCursorsLine) {
    State s = make_state("one\nthree");
    EXPECT_EQ(insert_new_line("two", s.get()), 1);
    // A line of 40 characters is too long for this text: 0, as opposed to -1 when no row is free.
    EXPECT_EQ(insert_new_line(std::string(40, 'x').c_str(), s.get()), 0);
    put_cursor(s.get(), 0, 2);
    EXPECT_EQ(insert_new_line("four", s.get()), 1);
    EXPECT_EQ(text_of(s.get()), "one\ntwo\nthree\nfour");
    EXPECT_EQ(s->last, 3);
}

TEST_F(TextEditing, BackspaceAtColumnZeroJoinsAndRenumbers) {
    State s = make_state("l0\nl1\nl2\nl3\nl4");
    put_cursor(s.get(), 0, 3);
    // The cursor ends where the lines were joined, at column 2, the old length of l2. Lines behind
    // the joined one are renumbered, so l4 goes from 4 to 3.
    EXPECT_EQ(cursor_bs(s.get()), '\n');
    EXPECT_EQ(text_of(s.get()), "l0\nl1\nl2l3\nl4");
    EXPECT_EQ(s->cyt, 2);
    EXPECT_EQ(s->cxt, 2);
    EXPECT_EQ(s->last, 3);
    EXPECT_EQ(rux_find_line(3, s.get())->num, 3);
    EXPECT_STREQ(rux_find_line(3, s.get())->text, "l4");
    EXPECT_EQ(cursor_bs(s.get()), '2');
    EXPECT_EQ(text_of(s.get()), "l0\nl1\nll3\nl4");
}

TEST_F(TextEditing, BackspaceIsRefusedAtTheStartAndWhenTheJoinWouldNotFit) {
    State s = make_state("abcdef\nghijk", 20, 5, 11, 5);
    put_cursor(s.get(), 0, 0);
    EXPECT_EQ(insert_char(8, s.get()), 0);
    EXPECT_EQ(bells(), 1);
    // cursor_bs() refuses silently; the bell comes from insert_char(), so the count goes up by one
    // for the two attempts.
    put_cursor(s.get(), 0, 1);
    EXPECT_EQ(cursor_bs(s.get()), 0); /* 6 + 5 characters would reach the 11 columns */
    EXPECT_EQ(insert_char(127, s.get()), 0);
    EXPECT_EQ(bells(), 2);
    EXPECT_EQ(text_of(s.get()), "abcdef\nghijk");
}

TEST_F(TextEditing, CharacterMovesCrossLineEndsAndHaltAtTheEdges) {
    State s = make_state("abc\nde", 20, 5, 40, 10);
    put_cursor(s.get(), 3, 0);
    // The end of a line counts as one step: from behind abc a step of 1 leads to column 0 of the
    // next line.
    EXPECT_EQ(mvcursor_x(1, s.get()), 1);
    EXPECT_EQ(s->cyt, 1);
    EXPECT_EQ(s->cxt, 0);
    EXPECT_EQ(s->redraw, -3); /* down one row */
    s->redraw = 0;
    EXPECT_EQ(mvcursor_x(-1, s.get()), 1);
    EXPECT_EQ(s->cxt, 3);
    EXPECT_EQ(s->redraw, -2);
    // A count beyond the text still moves as far as it can, but the result is -1.
    EXPECT_EQ(mvcursor_x(10, s.get()), -1); /* halts at the end of the text */
    EXPECT_EQ(s->cyt, 1);
    EXPECT_EQ(s->cxt, 2);
    EXPECT_EQ(mvcursor_x(0, s.get()), -1);
    EXPECT_EQ(mvcursor_y(1, s.get()), -1);
    EXPECT_EQ(mvcursor_y(-1, s.get()), 1);
    EXPECT_EQ(s->cxt, 2);
    EXPECT_EQ(mvcursor_y(-1, s.get()), -1);

    /* the one-step keys ring at the edges and clear the mark */
    put_cursor(s.get(), 0, 0);
    EXPECT_EQ(insert_char(2, s.get()), 0);
    EXPECT_EQ(insert_char(21, s.get()), 0);
    put_mark(s.get(), 0, 0);
    EXPECT_EQ(insert_char(4, s.get()), 1);
    EXPECT_EQ(bells(), 2);
    EXPECT_EQ(s->marked, 0); /* a one-step move clears a set mark */
    EXPECT_EQ(s->redraw, -1);
}

TEST_F(TextEditing, WindowCursorStaysVisibleAndTheViewScrolls) {
    State s = make_state("0\n1\n2\n3\n4\n5\n6\n7\n8\n9", 3, 3, 40, 20);
    put_cursor(s.get(), 0, 0);
    for (int i = 0; i < 5; ++i) mvcursor_y(1, s.get());
    EXPECT_EQ(s->cyt, 5);
    EXPECT_EQ(s->cyw, 2);
    EXPECT_EQ(s->redraw, -1);
    /* scrolling the view: the cursor keeps its line while it stays visible */
    EXPECT_EQ(rux_move_text_down(1, s.get()), 1);
    EXPECT_EQ(s->cyt, 5);
    EXPECT_EQ(s->cyw, 1);
    /* else it goes to the nearest row at column 0 and the mark goes */
    put_mark(s.get(), 0, 0);
    EXPECT_EQ(rux_move_text_up(3, s.get()), -3);
    EXPECT_EQ(s->cyt, 3);
    EXPECT_EQ(s->cyw, 2);
    EXPECT_EQ(s->cxt, 0);
    EXPECT_EQ(s->marked, 0);
    EXPECT_EQ(rux_move_text_down(100, s.get()), 6); /* the last line at the bottom */
    EXPECT_EQ(s->cyt, 7);
    EXPECT_EQ(s->cyw, 0);
}

TEST_F(TextEditing, ClickMovesTheCursorToTheCharacterShown) {
    State s = make_state("abcdef\nxy\nlast", 20, 5, 40, 10);
    put_cursor(s.get(), 0, 0);
    EXPECT_EQ(set_cursorpos(s.get(), 4, 1), 1);
    EXPECT_EQ(s->cyt, 1);
    EXPECT_EQ(s->cxt, 2); /* the line ends before column 4 */
    // Row 9 lies below the text and is taken as the last line. Asking for the place where the
    // cursor already is gives 0.
    EXPECT_EQ(set_cursorpos(s.get(), 2, 9), 1);
    EXPECT_EQ(s->cyt, 2);
    EXPECT_EQ(set_cursorpos(s.get(), 2, 2), 0);
}

TEST_F(TextEditing, ScrollbarThumbFollowsTheView) {
    State s = make_state("0\n1\n2\n3\n4\n5\n6\n7\n8\n9", 3, 4, 40, 20);
    put_cursor(s.get(), 0, 0);
    float low = -1, high = -1;
    find_sb_limits(s.get(), &low, &high);
    // The scale runs upwards: 4 of 10 lines seen from the start give a thumb from 1 - 4/10 = 0.6
    // to 1. At the other end it is 0 to 0.4.
    EXPECT_FLOAT_EQ(low, 0.6f);
    EXPECT_FLOAT_EQ(high, 1.0f);
    EXPECT_FLOAT_EQ(find_sb_center(s.get()), 0.999999f);
    EXPECT_EQ(sb_position_text(s.get(), 0.0f), 6); /* first line clamped to 9 - 4 + 1 */
    EXPECT_EQ(s->cyt - s->cyw, 6);
    find_sb_limits(s.get(), &low, &high);
    EXPECT_FLOAT_EQ(low, 0.0f);
    EXPECT_FLOAT_EQ(high, 0.4f);
    State one = make_state("only");
    EXPECT_FLOAT_EQ(find_sb_center(one.get()), 0.999999f);
}

TEST_F(TextEditing, ReadOnlyViewMovesOnlyWithinTheTextsCapacity) {
    State s = make_state("0\n1\n2\n3\n4\n5", 3, 3, 3, 6);
    put_cursor(s.get(), 0, 0);
    EXPECT_EQ(move_text_window(21, s.get()), 0);
    EXPECT_EQ(move_text_window(4, s.get()), 1);
    EXPECT_EQ(s->cyt - s->cyw, 1);
    EXPECT_EQ(s->redraw, -1);
    EXPECT_EQ(move_text_window(26, s.get()), 1);
    EXPECT_EQ(s->cyt - s->cyw, 3);
    EXPECT_EQ(move_text_window(4, s.get()), 0);
    EXPECT_EQ(move_text_window(20, s.get()), 1);
    EXPECT_EQ(s->cyt - s->cyw, 0);
    EXPECT_EQ(move_text_window(99, s.get()), 0);
}

} // namespace

namespace {

using namespace ruxtest;

/* What every state must keep, whatever was done to it. */
void expect_consistent(const textwinstate *s, const std::string &where) {
    // A failed ASSERT returns from this function only, so the caller has to look at
    // HasFatalFailure() itself.
    int n = 0;
    bool current_found = false;
    const textline *prev = nullptr;
    for (const textline *l = findfirstline(s); l; prev = l, l = l->next, ++n) {
        ASSERT_EQ(l->num, n) << where;
        ASSERT_EQ(l->prev, prev) << where;
        ASSERT_LE(l->len, RUX_TEXTLINE_MAX) << where;
        // text may hold one character past len, the line end; a line with a successor must have it
        // there, the last line need not.
        ASSERT_LE(std::strlen(l->text), static_cast<size_t>(l->len) + 1) << where;
        ASSERT_TRUE(l->next == nullptr || l->text[l->len] != '\0') << where;
        current_found = current_found || l == s->cl;
    }
    ASSERT_TRUE(current_found) << where;
    ASSERT_EQ(s->last, n - 1) << where;
    ASSERT_EQ(s->cyt, s->cl->num) << where;
    ASSERT_GE(s->cxt, 0) << where;
    ASSERT_LE(s->cxt, s->cl->len) << where;
    ASSERT_GE(s->cxw, 0) << where;
    ASSERT_LT(s->cxw, s->vcols) << where;
    ASSERT_LE(s->cxw, s->cxt) << where;
    ASSERT_GE(s->cyw, 0) << where;
    ASSERT_LT(s->cyw, s->vrows) << where;
    ASSERT_LE(s->cyw, s->cyt) << where;
    if (s->growbase == 0) {
        ASSERT_LE(s->last + 1, std::max(s->rows, 1)) << where;
    }
}

TEST_F(TextEditing, RandomKeysKeepTheStateConsistent) {
    const int keys[] = {1,  2,  3,  4,  5,  6,  8,   11,  12,  13,  14,  15,  16,  18,  19, 20,
                        21, 22, 23, 24, 25, 26, 127, 'a', 'b', ' ', ' ', '(', ')', '*', '/'};
    // A fixed seed gives the same keys in every run, so a failure can be found again by its round
    // and step.
    unsigned seed = 12345;
    // Unsigned arithmetic wraps without undefined behaviour; the upper bits are used because the
    // low bits of such a generator repeat soon.
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 40; ++round) {
        const bool growable = round % 2 == 1;
        State s =
            make_state("ab (cd)\n/* x */ y", 4 + round % 5, growable ? -3 : 3, 6 + round % 9, 4);
        for (int step = 0; step < 400; ++step) {
            const int key = keys[next() % (sizeof keys / sizeof keys[0])];
            insert_char(key, s.get());
            expect_consistent(s.get(), "round " + std::to_string(round) + " step " +
                                           std::to_string(step) + " key " + std::to_string(key));
            if (HasFatalFailure()) return;
        }
    }
}

TEST_F(TextEditing, CursorSetPastItsLineByACallerIsBroughtBack) {
    State s = make_state("abc\ndef");
    // 50 is cut to the length 3, so x lands behind abc; later 99 is cut to 4 for the backspace and
    // to 3 for the line break.
    s->cxt = 50; /* as a caller restoring a stale position might */
    EXPECT_EQ(insert_ch0('x', s.get()), 1);
    EXPECT_EQ(text_of(s.get()), "abcx\ndef");
    s->cxt = 99;
    EXPECT_EQ(cursor_bs(s.get()), 'x');
    s->cxt = 99;
    EXPECT_EQ(insert_cr(s.get()), 1);
    EXPECT_EQ(text_of(s.get()), "abc\n\ndef");
    EXPECT_EQ(insert_ch0('\0', s.get()), -1); /* a terminator is no character */
}

TEST_F(TextEditing, HugeCountsAreClampedToTheText) {
    State s = make_state("abc\ndef", 20, 5, 40, 10);
    EXPECT_EQ(mvcursor_x(INT_MAX, s.get()), -1);
    EXPECT_EQ(s->cyt, 1);
    EXPECT_EQ(s->cxt, 3);
    // INT_MIN has no positive counterpart in an int, so its size cannot be had by negation.
    EXPECT_EQ(mvcursor_x(INT_MIN, s.get()), -1);
    EXPECT_EQ(s->cxt, 0);
    EXPECT_EQ(mvcursor_y(INT_MAX, s.get()), -1);
    EXPECT_EQ(rux_move_text_down(INT_MAX, s.get()), 0);
    EXPECT_EQ(set_cursorpos(s.get(), INT_MAX, INT_MAX), 1);
    EXPECT_EQ(s->cxt, 3);
    // The literal is split because a hex escape would swallow the digits after it. Numbers too
    // large for an int end as INT_MAX.
    EXPECT_EQ(rux_forward_find("\x0e"
                               "99999999999999999999 99999999999999",
                               s.get()),
              INT_MAX);
    State big(alloc_textwinstate(INT_MIN, INT_MIN, INT_MIN, INT_MIN));
    EXPECT_EQ(big->rows, INT_MAX);
    EXPECT_EQ(big->growbase, INT_MAX);
}

} // namespace
