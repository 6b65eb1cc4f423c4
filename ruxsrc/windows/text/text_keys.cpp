/* The key commands of the text editor widget: control keys move, mark, kill, yank, search and edit; printable keys are typed with word wrap.
 *
 * Cursor keys arrive as control codes (Left 2, Right 6, Up 21, Down 4,
 * Home 20, End 26, Insert 15). A refused command rings the bell and leaves
 * the text as it was. */
#include <cstdio>
#include <cstdlib>

#include "text_internal.h"

namespace rux::text {
int giBellCount = 0;
int giMatchToggle = 0;
} // namespace rux::text

namespace {

using namespace rux::text;

/* The result of a command: 1 done, 0 refused (after the bell). */
int done_or_bell(bool ok) {
    if (!ok) rux_bell();
    return ok ? 1 : 0;
}

/* Ctrl-B, -D, -F and -U: a move that halts at the edge rings the bell; a
 * set mark is cleared either way. */
int one_step_move(textwinstate *s, int result) {
    if (s->marked) {
        s->marked = 0;
        s->redraw = -1;
    }
    return done_or_bell(result > 0);
}

/* Ctrl-T and Ctrl-Z: to the start or the end of the text. */
int to_text_edge(textwinstate *s, bool end) {
    if (end)
        move_cursor_to(s, findlastline(s)->len, s->last);
    else
        move_cursor_to(s, 0, 0);
    s->redraw = -1;
    return 1;
}

bool region_is_empty(const textwinstate *s) {
    const int length = length_of_region(s);
    return length >= -1 && length <= 1;
}

/* Ctrl-L: the whole text marked and killed. */
int kill_all(textwinstate *s) {
    set_mark_at_start(s);
    move_cursor_to(s, findlastline(s)->len, s->last);
    kill_region(s);
    return 1;
}

/* Ctrl-K: the cursor's line with its newline goes to the kill buffer, the
 * following line moves up. */
int kill_line(textwinstate *s) {
    textline *l = s->cl;
    std::string killed(l->text, l->len);
    move_cursor_to(s, l->len, s->cyt);
    while (s->cxt > 0) cursor_bs(s);
    if (s->cl->next) {
        killed += '\n';
        move_cursor_to(s, 0, s->cyt + 1);
        cursor_bs(s); /* joins the next line to the now empty one */
    }
    set_kill_buffer(killed);
    s->marked = 0;
    giDidKillLine = 1;
    s->redraw = -1;
    return 1;
}

/* Ctrl-R: the character at the cursor, or the line end. */
int delete_at_cursor(textwinstate *s) {
    s->marked = 0;
    if (s->cyt == s->last && s->cxt >= s->cl->len) return done_or_bell(false);
    const int cxt = s->cxt, cyt = s->cyt;
    mvcursor_x(1, s);
    if (cursor_bs(s) == 0) {
        move_cursor_to(s, cxt, cyt);
        return done_or_bell(false);
    }
    return 1;
}

/* Ctrl-N and Ctrl-P: the word at the cursor or the marked text. */
int search_token(textwinstate *s, bool forward) {
    int offset = 0;
    char *token = find_cursor_token(&offset, s);
    int found = 0;
    if (token) {
        if (forward) {
            found = rux_forward_find(token, s);
            if (offset < 0 && found) found = rux_forward_find(token, s);
        } else {
            found = rux_backward_find(token, s);
        }
        std::free(token);
    }
    return done_or_bell(found > 0);
}

/* Ctrl-G: the goto hook gives a text to search or a line to go to. */
int go_to(textwinstate *s) {
    if (gGotoHook == nullptr) return 0;
    int value = 0;
    char *text = gGotoHook(&value);
    if (text) {
        int found = 0;
        if (value >= 1)
            found = rux_forward_find(text, s);
        else if (value < 0)
            found = rux_backward_find(text, s);
        std::free(text);
        return done_or_bell(found > 0);
    }
    if (value > 0) {
        move_cursor_to(s, s->cxt, value - 1);
        s->redraw = -1;
    }
    return 1;
}

/* Ctrl-W: to the bracket or comment delimiter matching the one at the
 * cursor; presses alternately set and clear the mark first. */
int match_bracket(textwinstate *s) {
    const char *token = nullptr;
    int forward = 0;
    const char *match = find_match_token(s, &token, &forward);
    if (match == nullptr) return 0;
    if (giMatchToggle == 0) {
        set_mark_at_cursor(s);
        giMatchToggle = 1;
    } else {
        s->marked = 0;
        giMatchToggle = 0;
    }
    s->redraw = -1;
    const int found = forward ? rux_find_forward_match(match, token, s)
                              : rux_find_backward_match(match, token, s);
    return done_or_bell(found > 0);
}

/* Ctrl-V and Ctrl-Y: refused without a kill buffer, or when not even the
 * first character of an ordinary kill fits. */
int yank(textwinstate *s) {
    if (gpcKillBuffer == nullptr) {
        yank_region(s);
        return done_or_bell(false);
    }
    const bool expects_characters = !giDidKillLine && gpcKillBuffer[0] != '\0';
    const int result = yank_region(s);
    return done_or_bell(result > 0 || (result == 0 && !expects_characters));
}

int query(textwinstate *s) {
    if (gpQueryFunction == nullptr) return 0;
    int offset = 0;
    char *word = find_cursor_token(&offset, s);
    if (word == nullptr) return 0;
    gpQueryFunction(word);
    return 1;
}

} // namespace

extern "C" {

void rux_bell(void) {
    ++giBellCount;
    std::fputc('\a', stderr);
    std::fflush(stderr);
}

int is_noedit(int key) {
    switch (key) {
        case 1:
        case 2:
        case 4:
        case 5:
        case 6:
        case 7:
        case 10:
        case 14:
        case 16:
        case 17:
        case 20:
        case 21:
        case 23:
        case 26:
        case 27:
            return 1;
        default:
            return 0;
    }
}

int insert_char(int key, textwinstate *state) {
    if (state == nullptr || state->cl == nullptr) return 0;
    textwinstate *s = state;
    settle_cursor(s);
    switch (key) {
        case 1:
            move_cursor_to(s, 0, s->cyt);
            return 1;
        case 2:
            return one_step_move(s, mvcursor_x(-1, s));
        case 3:
            if (s->marked && !region_is_empty(s)) return copy_region(s) >= 0;
            return kill_all(s);
        case 4:
            return one_step_move(s, mvcursor_y(1, s));
        case 5:
            move_cursor_to(s, s->cl->len, s->cyt);
            return 1;
        case 6:
            return one_step_move(s, mvcursor_x(1, s));
        case 7:
            return go_to(s);
        case 8:
        case 127:
            if (s->marked && !region_is_empty(s)) return kill_region(s) > 0;
            s->marked = 0;
            return done_or_bell(cursor_bs(s) != 0);
        case 10: {
            const int edited = rux_call_editor(s);
            s->redraw = -1;
            return edited;
        }
        case 11:
            return kill_line(s);
        case 12:
            return kill_all(s);
        case 13:
            s->marked = 0;
            return done_or_bell(insert_cr(s) > 0);
        case 14:
            return search_token(s, true);
        case 15:
            if (s->marked)
                s->marked = 0;
            else
                set_mark_at_cursor(s);
            s->redraw = -1;
            return 1;
        case 16:
            return search_token(s, false);
        case 17:
            return query(s);
        case 18:
            return delete_at_cursor(s);
        case 19:
            if (!giAllowSubstitute) return 0;
            return done_or_bell(find_and_substitute(s) >= 0);
        case 20:
            return to_text_edge(s, false);
        case 21:
            return one_step_move(s, mvcursor_y(-1, s));
        case 22:
        case 25:
            return yank(s);
        case 23:
            return match_bracket(s);
        case 24:
            if (!s->marked) return 0;
            return kill_region(s) >= 0;
        case 26:
            return to_text_edge(s, true);
        default:
            break;
    }
    giMatchToggle = 0;
    if (!rux_isprint(key)) return 0;
    s->marked = 0;
    s->redraw = -1;
    return done_or_bell(insert_ch(key, s) > 0);
}

} // extern "C"
