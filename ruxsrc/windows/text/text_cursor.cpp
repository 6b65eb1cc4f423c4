/* Cursor and view of a text state: moves by characters and lines, clicks, scrolling and the text's scrollbar.
 *
 * The view is not stored: its first column and line are the text cursor
 * minus the window cursor. Every move keeps the window cursor inside the
 * visible area and never before the text's start, so the view never begins
 * before column 0 or line 0. */
#include <algorithm>
#include <cmath>

#include "text_internal.h"

namespace {

using namespace rux::text;

/* Moves the view so that it starts at line first: the cursor keeps its line
 * while that stays visible, else it goes to the top or bottom row at column
 * 0 and the mark is cleared. The number of lines the view moved. */
int scroll_view_to(textwinstate *s, long wanted) {
    const int old_first = s->cyt - s->cyw;
    const int first = static_cast<int>(
        std::clamp(wanted, 0L, static_cast<long>(std::max(0, s->last - s->vrows + 1))));
    if (first == old_first) return 0;
    const int bottom = std::min(first + s->vrows - 1, s->last);
    if (s->cyt < first || s->cyt > bottom) {
        const int line = s->cyt < first ? first : bottom;
        s->cl = rux_find_line(line, s);
        s->cyt = line;
        s->cxt = 0;
        s->cxw = 0;
        s->marked = 0;
    }
    s->cyw = s->cyt - first;
    s->redraw = -1;
    return first - old_first;
}

} // namespace

extern "C" {

void catch_cursor(textwinstate *state) {
    if (state == nullptr) return;
    const int cxw = std::clamp(state->cxw, 0, std::min(state->vcols - 1, state->cxt));
    const int cyw = std::clamp(state->cyw, 0, std::min(state->vrows - 1, state->cyt));
    if (cxw != state->cxw || cyw != state->cyw) state->redraw = -1;
    state->cxw = cxw;
    state->cyw = cyw;
}

int mvcursor_x(int n, textwinstate *state) {
    if (state == nullptr || state->cl == nullptr) return -1;
    const int from = offset_of(state, state->cxt, state->cyt);
    const long target = static_cast<long>(from) + n;
    const int to = static_cast<int>(std::clamp(target, 0L, static_cast<long>(text_length(state))));
    const int old_row = state->cyw;
    int column, line;
    rux_cursor_1d_to_2d(to, &column, &line, 0, state);
    const int hint = state->redraw;
    const int dy = line - state->cyt;
    state->redraw = 0;
    move_cursor_to(state, column, line);
    const bool clamped = state->redraw == -1;
    state->redraw = hint;
    if (hint == 0 && dy != 0) {
        const int row_change = state->cyw - old_row;
        state->redraw = clamped ? -1 : row_change == -1 ? -2 : row_change == 1 ? -3 : -1;
    } else if (clamped) {
        state->redraw = -1;
    }
    return (n == 0 || to != target) ? -1 : 1;
}

int mvcursor_y(int n, textwinstate *state) {
    if (state == nullptr || state->cl == nullptr) return -1;
    const long target = static_cast<long>(state->cyt) + n;
    const int line = static_cast<int>(std::clamp(target, 0L, static_cast<long>(state->last)));
    const int hint = state->redraw;
    const int dy = line - state->cyt;
    state->redraw = 0;
    move_cursor_to(state, state->cxt, line);
    const bool clamped = state->redraw == -1;
    state->redraw = hint;
    if (clamped)
        state->redraw = -1;
    else if (hint == 0 && (dy == 1 || dy == -1))
        state->redraw = dy == -1 ? -2 : -3;
    return target != line ? -1 : 1;
}

int set_cursorpos(textwinstate *state, int column, int row) {
    if (state == nullptr || state->cl == nullptr) return 0;
    const int first_column = state->cxt - state->cxw;
    const int first_line = state->cyt - state->cyw;
    const auto within = [](long value, int high) {
        return static_cast<int>(std::clamp(value, 0L, static_cast<long>(high)));
    };
    const int line = within(static_cast<long>(first_line) + row, state->last);
    const int col =
        within(static_cast<long>(first_column) + column, rux_find_line(line, state)->len);
    const int old_cxw = state->cxw, old_cyw = state->cyw;
    move_cursor_to(state, col, line);
    return state->cxw != old_cxw || state->cyw != old_cyw;
}

int move_text_window(int key, textwinstate *state) {
    if (state == nullptr || state->cl == nullptr) return 0;
    const int first_column = state->cxt - state->cxw;
    const int first_line = state->cyt - state->cyw;
    const int max_column = std::max(0, state->cols - state->vcols);
    const int max_line = std::max(0, std::max(state->rows, state->last + 1) - state->vrows);
    int column = first_column, line = first_line;
    switch (key) {
        case 2:
            column -= 1;
            break;
        case 6:
            column += 1;
            break;
        case 21:
            line -= 1;
            break;
        case 4:
            line += 1;
            break;
        case 20:
            line = 0;
            break;
        case 26:
            line = max_line;
            break;
        default:
            return 0;
    }
    column = std::clamp(column, 0, max_column);
    line = std::clamp(line, 0, std::min(max_line, state->last));
    /* the cursor keeps its window position while the text below it allows */
    const int cyt = std::clamp(line + state->cyw, line, state->last);
    textline *l = rux_find_line(cyt, state);
    column = std::min(column, l->len);
    const int cxt = std::clamp(column + state->cxw, column, l->len);
    if (cxt == state->cxt && cyt == state->cyt && cxt - column == state->cxw &&
        cyt - line == state->cyw)
        return 0;
    state->cl = l;
    state->cxt = cxt;
    state->cyt = cyt;
    state->cxw = cxt - column;
    state->cyw = cyt - line;
    catch_cursor(state);
    state->redraw = -1;
    return 1;
}

int rux_move_text_up(int n, textwinstate *state) {
    if (state == nullptr || state->cl == nullptr) return 0;
    return scroll_view_to(state, static_cast<long>(state->cyt - state->cyw) - n);
}

int rux_move_text_down(int n, textwinstate *state) {
    if (state == nullptr || state->cl == nullptr) return 0;
    return scroll_view_to(state, static_cast<long>(state->cyt - state->cyw) + n);
}

void find_sb_limits(const textwinstate *state, float *low, float *high) {
    if (state == nullptr || low == nullptr || high == nullptr) return;
    const float f = static_cast<float>(state->cyt - state->cyw);
    const float n = static_cast<float>(line_count(state));
    *low = f + state->vrows >= n ? 0.0f : 1.0f - (f + state->vrows) / n;
    *high = 1.0f - f / std::max(f + 1.0f, n);
}

int sb_position_text(textwinstate *state, float value) {
    if (state == nullptr || state->cl == nullptr) return 0;
    if (state->marked && state->mx == state->cxt && state->my == state->cyt) state->marked = 0;
    const double first = std::trunc((1.0 - value) * state->last);
    if (!std::isfinite(first)) return 0;
    return scroll_view_to(state, static_cast<long>(std::clamp(first, -1.0, 1e9)));
}

float find_sb_center(const textwinstate *state) {
    if (state == nullptr) return 0.0f;
    /* a one-line text has its view at the top */
    if (state->last == 0) return 0.999999f;
    return 0.999999f - static_cast<float>(state->cyt - state->cyw) / state->last;
}

} // extern "C"
