/* Region and kill buffer: region extent either side of the cursor, kill and yank of regions and lines, the whole-text keys. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "text_fixture.h"

namespace {

using namespace ruxtest;
using rux::text::set_kill_buffer;

class TextRegion : public TextTest {};

TEST_F(TextRegion, LengthIsSignedAndCountsBothEnds) {
    State s = make_state("abcdefgh\nij");
    put_cursor(s.get(), 5, 0);
    EXPECT_EQ(length_of_region(s.get()), 0); /* no mark */
    struct Case {
        int mx, my, length;
        const char *region;
    } cases[] = {
        {2, 0, 4, "cde"},      /* mark before: up to the cursor, excluded */
        {7, 0, -3, "fgh"},     /* mark after: both included */
        {5, 0, 1, ""},         /* on the cursor: empty */
        {1, 1, -6, "fgh\nij"}, /* the line end counts one */
    };
    for (const Case &c : cases) {
        put_mark(s.get(), c.mx, c.my);
        EXPECT_EQ(length_of_region(s.get()), c.length) << c.mx << "," << c.my;
        EXPECT_EQ(region_of(s.get()), c.region) << c.mx << "," << c.my;
    }
    clear_mark(s.get());
    EXPECT_EQ(region_of(s.get()), "<none>");
}

TEST_F(TextRegion, LimitsPerLineFollowTheRegion) {
    State s = make_state("abcdef\nghijkl\nmnop");
    struct Case {
        int cx, cy, mx, my;
        int line, covered, from, to;
    } cases[] = {
        {2, 2, 3, 0, 0, 1, 3, RUX_REGION_EOL},
        {2, 2, 3, 0, 1, 1, 0, RUX_REGION_EOL},
        {2, 2, 3, 0, 2, 1, 0, 2},
        {3, 0, 2, 2, 0, 1, 3, RUX_REGION_EOL},
        {3, 0, 2, 2, 2, 1, 0, 3}, /* the mark's character is included */
        {0, 2, 3, 0, 2, 0, 0, 0}, /* the cursor's line holds nothing of it */
        {3, 0, 3, 0, 0, 0, 0, 0}, /* empty */
        {2, 1, 3, 0, 2, 0, 0, 0}, /* a line outside */
    };
    for (const Case &c : cases) {
        put_cursor(s.get(), c.cx, c.cy);
        put_mark(s.get(), c.mx, c.my);
        int from = 0, to = 0;
        EXPECT_EQ(set_region_limits(s.get(), c.line, &from, &to), c.covered)
            << c.cx << "," << c.cy << " " << c.mx << "," << c.my << " line " << c.line;
        if (c.covered) {
            EXPECT_EQ(from, c.from);
            EXPECT_EQ(to, c.to);
        }
    }
}

TEST_F(TextRegion, CutRegionComesBackWithYank) {
    State s = make_state("abcdefgh");
    put_cursor(s.get(), 5, 0);
    put_mark(s.get(), 2, 0);
    EXPECT_EQ(insert_char(24, s.get()), 1); /* Ctrl-X */
    EXPECT_EQ(text_of(s.get()), "abfgh");
    EXPECT_STREQ(gpcKillBuffer, "cde");
    EXPECT_EQ(s->cxt, 2);
    EXPECT_EQ(s->marked, 0);
    EXPECT_EQ(insert_char(25, s.get()), 1); /* Ctrl-Y */
    EXPECT_EQ(text_of(s.get()), "abcdefgh");
    EXPECT_EQ(s->cxt, 5);
    EXPECT_EQ(region_of(s.get()), "cde"); /* the yanked text is marked */
}

TEST_F(TextRegion, KillAcrossLinesWithTheMarkAfterTheCursor) {
    State s = make_state("one\ntwo\nthree");
    put_cursor(s.get(), 1, 0);
    put_mark(s.get(), 1, 2);
    EXPECT_EQ(kill_region(s.get()), 9);
    EXPECT_EQ(text_of(s.get()), "oree");
    EXPECT_STREQ(gpcKillBuffer, "ne\ntwo\nth");
    EXPECT_EQ(s->last, 0);
    EXPECT_EQ(yank_region(s.get()), 9);
    EXPECT_EQ(text_of(s.get()), "one\ntwo\nthree");
}

TEST_F(TextRegion, KilledLineIsYankedAsALineAboveTheCursor) {
    State s = make_state("one\ntwo\nthree");
    put_cursor(s.get(), 1, 0);
    EXPECT_EQ(insert_char(11, s.get()), 1); /* Ctrl-K */
    EXPECT_EQ(text_of(s.get()), "two\nthree");
    EXPECT_STREQ(gpcKillBuffer, "one\n");
    EXPECT_EQ(giDidKillLine, 1);
    EXPECT_EQ(s->cyt, 0);
    EXPECT_EQ(s->cxt, 0);
    put_cursor(s.get(), 2, 1);
    EXPECT_EQ(insert_char(25, s.get()), 1);
    EXPECT_EQ(text_of(s.get()), "two\none\nthree");
    EXPECT_EQ(s->cyt, 2);
    EXPECT_EQ(s->cxt, 0);
    EXPECT_EQ(region_of(s.get()), "one\n");

    /* the last line has no newline to take */
    put_cursor(s.get(), 0, 2);
    insert_char(11, s.get());
    EXPECT_STREQ(gpcKillBuffer, "three");
    EXPECT_EQ(text_of(s.get()), "two\none\n");
}

TEST_F(TextRegion, LineYankInAOneRowTextInsertsTheLineOnly) {
    State s = make_state("field", 20, 1, 40, 1);
    set_kill_buffer("abc\ndef");
    giDidKillLine = 1;
    put_cursor(s.get(), 3, 0);
    EXPECT_EQ(yank_region(s.get()), 3);
    EXPECT_EQ(text_of(s.get()), "abcfield");
}

TEST_F(TextRegion, YankWithoutKillBufferOrRoomRingsTheBell) {
    State s = make_state("abcdefghi", 20, 5, 11, 5);
    EXPECT_EQ(insert_char(22, s.get()), 0);
    EXPECT_EQ(bells(), 1);
    set_kill_buffer("xyz");
    EXPECT_EQ(yank_region(s.get()), -1); /* one character fitted */
    EXPECT_EQ(text_of(s.get()), "abcdefghix");
    EXPECT_EQ(insert_char(25, s.get()), 0);
    EXPECT_EQ(bells(), 2);
}

TEST_F(TextRegion, CopyKeepsTheTextAndWithoutRegionCopyKillsItAll) {
    State s = make_state("keep\nthis");
    put_cursor(s.get(), 2, 1);
    put_mark(s.get(), 1, 0);
    EXPECT_EQ(insert_char(3, s.get()), 1); /* Ctrl-C */
    EXPECT_STREQ(gpcKillBuffer, "eep\nth");
    EXPECT_EQ(text_of(s.get()), "keep\nthis");
    EXPECT_EQ(s->marked, 0);
    insert_char(3, s.get()); /* no region: as Ctrl-L */
    EXPECT_STREQ(gpcKillBuffer, "keep\nthis");
    EXPECT_EQ(text_of(s.get()), "");
}

TEST_F(TextRegion, DeleteKeysWorkOnTheRegionOrOneCharacter) {
    State s = make_state("abcdef\ngh");
    put_cursor(s.get(), 4, 0);
    put_mark(s.get(), 1, 0);
    EXPECT_EQ(insert_char(8, s.get()), 1);
    EXPECT_EQ(text_of(s.get()), "aef\ngh");
    EXPECT_EQ(insert_char(18, s.get()), 1); /* Ctrl-R: the character at the cursor */
    EXPECT_EQ(text_of(s.get()), "af\ngh");
    insert_char(5, s.get());                /* Ctrl-E */
    EXPECT_EQ(insert_char(18, s.get()), 1); /* the line end: the next line joins */
    EXPECT_EQ(text_of(s.get()), "afgh");
    insert_char(26, s.get());               /* Ctrl-Z */
    EXPECT_EQ(insert_char(18, s.get()), 0); /* the end of the text */
    EXPECT_EQ(bells(), 1);
}

TEST_F(TextRegion, MarkKeysAndMarkPlacement) {
    State s = make_state("abc\ndef");
    put_cursor(s.get(), 2, 1);
    EXPECT_EQ(insert_char(15, s.get()), 1); /* Ctrl-O sets */
    EXPECT_EQ(is_marked(s.get()), 1);
    EXPECT_EQ(set_mark_at_cursor(s.get()), 0);
    EXPECT_EQ(set_mark_before_cursor(s.get()), 0); /* a mark stands at the cursor */
    insert_char(15, s.get());                      /* and clears */
    EXPECT_EQ(is_marked(s.get()), 0);
    EXPECT_EQ(set_mark_before_cursor(s.get()), 1);
    EXPECT_EQ(s->mx, 1);
    put_cursor(s.get(), 0, 1);
    clear_mark(s.get());
    set_mark_before_cursor(s.get());
    EXPECT_EQ(s->mx, 0);
    EXPECT_EQ(set_mark_at_start(s.get()), 1);
    put_cursor(s.get(), 3, 1);
    swap_cursor_with_mark(s.get());
    EXPECT_EQ(s->cxt, 0);
    EXPECT_EQ(s->cyt, 0);
    EXPECT_EQ(s->mx, 3);
    EXPECT_EQ(s->my, 1);
}

} // namespace
