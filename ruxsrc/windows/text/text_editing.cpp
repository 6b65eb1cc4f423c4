/* Editing a text state: inserting characters and lines, word wrap, deleting and joining lines.
 *
 * Refused edits (a full line, a full text, a join that would not fit)
 * change nothing and return 0 or a negative value. */
#include <algorithm>
#include <cstring>
#include <string>

#include "text_internal.h"

namespace {

using namespace rux::text;

std::string chars_of(const textline *l) { return std::string(l->text, l->len); }

/* Puts c into the current line at the cursor, which moves right. */
void put_at_cursor(textwinstate *s, int c) {
    std::string chars = chars_of(s->cl);
    chars.insert(chars.begin() + s->cxt, static_cast<char>(c));
    set_line(s->cl, chars, std::string(ending_of(s->cl)));
    s->cxt += 1;
    s->cxw += 1;
    catch_cursor(s);
}

} // namespace

extern "C" {

int insert_cr(textwinstate *state) {
    if (state == nullptr || state->cl == nullptr) return -1;
    settle_cursor(state);
    if (!make_room_for_line(state)) return -1;
    textline *l = state->cl;
    const std::string chars = chars_of(l);
    const std::string ending(ending_of(l));
    set_line(l, chars.substr(0, state->cxt), "\n");
    state->cl = insert_line_after(state, l, chars.substr(state->cxt), ending);
    renumber_from(state, l);
    state->cxt = 0;
    state->cxw = 0;
    state->cyw = std::min(state->cyw + 1, state->vrows - 1);
    catch_cursor(state);
    state->redraw = -1;
    return 1;
}

int insert_ch0(int c, textwinstate *state) {
    if (state == nullptr || state->cl == nullptr) return -1;
    if (c == '\n') return insert_cr(state);
    if (c == '\0' || state->cl->len >= line_capacity(state)) return -1;
    settle_cursor(state);
    put_at_cursor(state, c);
    return 1;
}

int rux_insert_ch0(int c, textwinstate *state) { return insert_ch0(c, state); }

int insert_new_line(const char *text, textwinstate *state) {
    if (state == nullptr || state->cl == nullptr || text == nullptr) return 0;
    const size_t n = std::strlen(text);
    if (n >= static_cast<size_t>(state->cols) || n > static_cast<size_t>(kLineMax)) return 0;
    if (!make_room_for_line(state)) return -1;
    textline *l = state->cl;
    std::string ending = "\n";
    if (ending_of(l).empty()) {
        /* the current line was the last: it now ends with a newline */
        set_line(l, chars_of(l), "\n");
        ending = "";
    }
    insert_line_after(state, l, text, ending);
    renumber_from(state, l);
    state->redraw = -1;
    return 1;
}

int prepend_to_line(const char *text, textline *line) {
    if (text == nullptr || line == nullptr) return 0;
    const size_t n = std::strlen(text);
    if (n + line->len > static_cast<size_t>(kLineMax)) return 0;
    set_line(line, std::string(text) + chars_of(line), std::string(ending_of(line)));
    return 1;
}

char *find_last_token(char *text) {
    if (text == nullptr) return nullptr;
    size_t end = std::strcspn(text, "\n");
    while (end > 0 && text[end - 1] == ' ') --end; /* blanks after the word */
    size_t start = end;
    while (start > 0 && text[start - 1] != ' ') --start;
    return text + start;
}

int insert_ch(int c, textwinstate *state) {
    if (state == nullptr || state->cl == nullptr) return 0;
    if (c == '\n') return insert_cr(state) > 0 ? 4 : 0;
    if (c == '\0') return 0;
    settle_cursor(state);
    const int capacity = line_capacity(state);
    textline *l = state->cl;
    if (l->len < capacity) return insert_ch0(c, state) > 0 ? 1 : 0;
    if (capacity == 0) return 0;
    if (l->len >= 2 && l->text[l->len - 1] == ' ' && l->text[l->len - 2] == ' ') {
        set_line(l, std::string(l->text, l->len - 1), std::string(ending_of(l)));
        if (state->cxt > l->len) {
            state->cxt = l->len;
            state->cxw -= 1;
            catch_cursor(state);
        }
        return insert_ch0(c, state) > 0 ? 1 : 0;
    }
    /* wrap the last word: the whole line being one word, from the cursor on */
    int start = static_cast<int>(find_last_token(l->text) - l->text);
    if (start == 0) start = state->cxt;
    const std::string chars = chars_of(l);
    const std::string word = chars.substr(start);
    const bool follows = state->cxt >= start;
    textline *next = l->next;
    int result;
    const int needed = static_cast<int>(word.size()) + (follows ? 1 : 0);
    if (next && next->len + needed <= capacity) {
        prepend_to_line(word.c_str(), next);
        set_line(l, chars.substr(0, start), "\n");
        if (state->redraw == 0) state->redraw = -2;
        result = 2;
    } else {
        if (!make_room_for_line(state)) return 0;
        const std::string ending(ending_of(l));
        set_line(l, chars.substr(0, start), "\n");
        insert_line_after(state, l, word, ending);
        renumber_from(state, l);
        state->redraw = -1;
        result = 3;
    }
    if (follows) {
        const int in_word = state->cxt - start;
        state->cl = l->next;
        state->cyt += 1;
        state->cyw += 1;
        state->cxw += in_word - state->cxt;
        state->cxt = in_word;
        catch_cursor(state);
    }
    return insert_ch0(c, state) > 0 ? result : 0;
}

int cursor_bs(textwinstate *state) {
    if (state == nullptr || state->cl == nullptr) return 0;
    settle_cursor(state);
    textline *l = state->cl;
    if (state->cxt > 0) {
        std::string chars = chars_of(l);
        const int c = static_cast<unsigned char>(chars[state->cxt - 1]);
        chars.erase(state->cxt - 1, 1);
        set_line(l, chars, std::string(ending_of(l)));
        state->cxt -= 1;
        state->cxw -= 1;
        catch_cursor(state);
        return c;
    }
    textline *prev = l->prev;
    if (prev == nullptr) return 0;
    if (prev->len + l->len >= state->cols || prev->len + l->len > kLineMax) return 0;
    const int join_at = prev->len;
    set_line(prev, chars_of(prev) + chars_of(l), std::string(ending_of(l)));
    state->cl = prev;
    remove_line(state, l);
    state->cl = prev;
    renumber_from(state, prev);
    if (state->growbase != 0 && state->rows > state->growbase) state->rows -= 1;
    state->cxt = join_at;
    state->cxw += join_at;
    state->cyw -= 1;
    catch_cursor(state);
    state->redraw = -1;
    return '\n';
}

} // extern "C"
