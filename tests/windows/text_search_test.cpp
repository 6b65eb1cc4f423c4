/* Searching text states: bracket and comment matching, word search with the bell, positions by offset, the word at the cursor, substitution and the hooks. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "text_fixture.h"

namespace {

using namespace ruxtest;
using rux::text::set_kill_buffer;

class TextSearch : public TextTest {};

TEST_F(TextSearch, BracketMatchingPassesOverInnerPairs) {
    State s = make_state("f(a(b)c)");
    put_cursor(s.get(), 1, 0);
    EXPECT_EQ(insert_char(23, s.get()), 1); /* Ctrl-W */
    EXPECT_EQ(s->cxt, 7);
    EXPECT_EQ(s->marked, 1); /* the first press marks where it started */
    EXPECT_EQ(s->mx, 1);
    EXPECT_EQ(insert_char(23, s.get()), 1);
    EXPECT_EQ(s->cxt, 1);
    EXPECT_EQ(s->marked, 0); /* the second clears it */
    put_cursor(s.get(), 0, 0);
    EXPECT_EQ(insert_char(23, s.get()), 0); /* no bracket: nothing happens */
    EXPECT_EQ(s->cxt, 0);
    EXPECT_EQ(bells(), 0);
}

TEST_F(TextSearch, MatchTokensOfBracketsAndCommentDelimiters) {
    struct Case {
        const char *text;
        int column;
        const char *self, *match;
        int forward, column_after, found_at;
    } cases[] = {
        {"x[1]", 1, "[", "]", 1, 1, 3},
        {"{ { } }", 6, "}", "{", 0, 6, 0},
        {"a /* b */ c", 3, "/*", "*/", 1, 3, 7},     /* "*" after "/" */
        {"a /* b */ c", 2, "/*", "*/", 1, 2, 7},     /* "/" before "*" */
        {"a /* b */ c", 7, "*/", "/*", 0, 7, 2},     /* "*" before "/" */
        {"a /* b */ c", 8, "*/", "/*", 0, 7, 2},     /* "/" after "*": one left first */
        {"a /* /* */ */", 11, "*/", "/*", 0, 11, 2}, /* nested */
    };
    for (const Case &c : cases) {
        State s = make_state(c.text);
        put_cursor(s.get(), c.column, 0);
        const char *self = nullptr;
        int forward = -1;
        const char *match = find_match_token(s.get(), &self, &forward);
        ASSERT_NE(match, nullptr) << c.text << " @" << c.column;
        EXPECT_STREQ(self, c.self) << c.text << " @" << c.column;
        EXPECT_STREQ(match, c.match);
        EXPECT_EQ(forward, c.forward);
        EXPECT_EQ(s->cxt, c.column_after);
        const int found = forward ? rux_find_forward_match(match, self, s.get())
                                  : rux_find_backward_match(match, self, s.get());
        EXPECT_EQ(found, 1) << c.text;
        EXPECT_EQ(s->cxt, c.found_at) << c.text << " @" << c.column;
    }
    State plain = make_state("a+b");
    put_cursor(plain.get(), 1, 0);
    EXPECT_EQ(find_match_token(plain.get(), nullptr, nullptr), nullptr);
}

TEST_F(TextSearch, WordSearchFromTheLastOccurrenceFindsNothingAndRings) {
    State s = make_state("foo bar\nfoo baz");
    put_cursor(s.get(), 0, 0);
    EXPECT_EQ(insert_char(14, s.get()), 1); /* Ctrl-N */
    EXPECT_EQ(s->cyt, 1);
    EXPECT_EQ(s->cxt, 0);
    EXPECT_EQ(region_of(s.get()), "foo");
    EXPECT_EQ(giForwardSearch, 1);
    const int mx = s->mx, my = s->my;
    EXPECT_EQ(insert_char(14, s.get()), 0);
    EXPECT_EQ(bells(), 1);
    EXPECT_EQ(s->cyt, 1); /* cursor and mark stay */
    EXPECT_EQ(s->cxt, 0);
    EXPECT_EQ(s->mx, mx);
    EXPECT_EQ(s->my, my);
    EXPECT_EQ(insert_char(16, s.get()), 1); /* Ctrl-P: back to the first */
    EXPECT_EQ(s->cyt, 0);
    EXPECT_EQ(s->cxt, 0);
    EXPECT_EQ(giForwardSearch, 0);
}

TEST_F(TextSearch, FoundLineShowsInTheUpperThird) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "line\n";
    text += "target";
    State s = make_state(text, 20, 9, 40, 30);
    put_cursor(s.get(), 0, 0);
    EXPECT_EQ(rux_forward_find("target", s.get()), 1);
    EXPECT_EQ(s->cyt, 20);
    EXPECT_EQ(s->cyw, 3);
    EXPECT_EQ(s->redraw, -1);
    EXPECT_EQ(region_of(s.get()), "target");
    EXPECT_EQ(rux_forward_find(nullptr, s.get()), 0);
    EXPECT_EQ(rux_forward_find("absent", s.get()), 0);
}

TEST_F(TextSearch, PositionTextMarksCharactersByOffset) {
    State s = make_state("0123456789\n0123456789");
    EXPECT_EQ(rux_forward_find("\x0e"
                               "12 3",
                               s.get()),
              3);
    EXPECT_EQ(s->cyt, 1);
    EXPECT_EQ(s->cxt, 4);
    EXPECT_EQ(region_of(s.get()), "123"); /* offsets 12 to 14 */
    EXPECT_EQ(rux_forward_find("\x0e"
                               "5",
                               s.get()),
              1);
    EXPECT_EQ(region_of(s.get()), "4"); /* one character, before the offset */
    EXPECT_EQ(rux_forward_find("\x0e"
                               "0",
                               s.get()),
              1);
    EXPECT_EQ(region_of(s.get()), "0"); /* at column 0 the cursor moves on */
    EXPECT_EQ(rux_forward_find("\x0e"
                               "x",
                               s.get()),
              0);
}

TEST_F(TextSearch, TokenAtTheCursor) {
    struct Case {
        const char *text;
        int column;
        const char *token;
        int offset;
    } cases[] = {
        {"alpha beta", 7, "beta", 1},     {"alpha beta", 5, "alpha", 5}, /* just after a word */
        {"my_var2 = 1", 0, "my_var2", 0}, {"f(* name)", 2, "name)", -2}, {"p = *  q", 4, "q", -3},
        {"a + b", 2, nullptr, 0},         {"", 0, nullptr, 0},
    };
    for (const Case &c : cases) {
        State s = make_state(c.text);
        put_cursor(s.get(), c.column, 0);
        int offset = 99;
        char *token = find_cursor_token(&offset, s.get());
        if (c.token == nullptr) {
            EXPECT_EQ(token, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(token, nullptr) << c.text;
        EXPECT_STREQ(token, c.token);
        EXPECT_EQ(offset, c.offset) << c.text;
        std::free(token);
    }
    State s = make_state("alpha beta\ngamma");
    put_cursor(s.get(), 3, 1);
    put_mark(s.get(), 6, 0);
    int offset = 0;
    char *token = find_cursor_token(&offset, s.get());
    EXPECT_STREQ(token, "gam"); /* the region's part on the cursor's line */
    EXPECT_EQ(offset, 3);
    std::free(token);
}

TEST_F(TextSearch, SubstitutionReplacesOccurrenceAfterOccurrence) {
    State s = make_state("cat dog cat dog");
    set_kill_buffer("bird");
    put_cursor(s.get(), 0, 0);
    ASSERT_EQ(rux_forward_find("cat", s.get()), 1); /* from one past the cursor */
    EXPECT_EQ(s->cxt, 8);
    put_cursor(s.get(), 0, 0);
    put_mark(s.get(), 2, 0);
    EXPECT_EQ(insert_char(19, s.get()), 1); /* Ctrl-S */
    EXPECT_EQ(text_of(s.get()), "bird dog cat dog");
    EXPECT_EQ(region_of(s.get()), "cat"); /* the next one is marked */
    EXPECT_STREQ(gpcKillBuffer, "bird");
    EXPECT_EQ(find_and_substitute(s.get()), 0); /* replaced, none further */
    EXPECT_EQ(text_of(s.get()), "bird dog bird dog");
    EXPECT_STREQ(gpcKillBuffer, "bird");
    clear_mark(s.get());
    EXPECT_EQ(find_and_substitute(s.get()), -1);
    EXPECT_EQ(insert_char(19, s.get()), 0);
    EXPECT_EQ(bells(), 1);
    rux_disable_substitute();
    put_mark(s.get(), 0, 0);
    EXPECT_EQ(insert_char(19, s.get()), 0);
    EXPECT_EQ(find_and_substitute(s.get()), -1);
    rux_enable_substitute();
    EXPECT_EQ(text_of(s.get()), "bird dog bird dog");
}

TEST_F(TextSearch, StrrstrFindsTheLastOccurrenceNotAfterAPosition) {
    const char *text = "abcabcabc";
    EXPECT_EQ(strrstr(text, text + 8, "abc"), text + 6);
    EXPECT_EQ(strrstr(text, text + 5, "abc"), text + 3);
    EXPECT_EQ(strrstr(text + 1, text + 2, "abc"), nullptr);
    EXPECT_EQ(strrstr(text, text + 8, "x"), nullptr);
}

char *g_goto_text = nullptr;
int g_goto_value = 0;
char *goto_hook(int *value) {
    *value = g_goto_value;
    return g_goto_text ? strdup(g_goto_text) : nullptr;
}
std::string g_queried;
void query_hook(char *word) {
    g_queried = word;
    std::free(word);
}

TEST_F(TextSearch, GotoAndQueryHooks) {
    State s = make_state("one\ntwo\nthree two");
    EXPECT_EQ(insert_char(7, s.get()), 0); /* no hook installed */
    rux_set_goto_function(goto_hook);
    g_goto_text = nullptr;
    g_goto_value = 3;
    EXPECT_EQ(insert_char(7, s.get()), 1);
    EXPECT_EQ(s->cyt, 2);
    char two[] = "two";
    g_goto_text = two;
    g_goto_value = -1;
    EXPECT_EQ(insert_char(7, s.get()), 1);
    EXPECT_EQ(s->cyt, 1);
    g_goto_value = 1;
    EXPECT_EQ(insert_char(7, s.get()), 1);
    EXPECT_EQ(s->cyt, 2);
    EXPECT_EQ(s->cxt, 6);
    char none[] = "none";
    g_goto_text = none;
    EXPECT_EQ(insert_char(7, s.get()), 0);
    EXPECT_EQ(bells(), 1);

    rux_set_query_function(query_hook);
    clear_mark(s.get());
    put_cursor(s.get(), 1, 0);
    EXPECT_EQ(insert_char(17, s.get()), 1); /* Ctrl-Q */
    EXPECT_EQ(g_queried, "one");
}

} // namespace
