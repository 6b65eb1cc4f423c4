/* The text area of text widgets: the visible rows with their faces, marked region, syntax colours and cursor, and the search-mode and text-input switches it reads.
 *
 * The redraw hint of the text state says what to redraw: -1, -4 and -5
 * the whole area (-4 with the text in the area colour for a message over
 * the widget, -5 with the cursor shown), otherwise the cursor's row, with
 * the row below it for -2 and the row above for -3. */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "windows/syntax/syntax_internal.h"
#include "windows/widgets/widgets_internal.h"

int giSearchMode = 0;

namespace rux::widgets {

namespace {

// One switch for all text areas; while it is off, draw_text treats each of them as passive.
bool g_text_input_enabled = true;

// The area colour fills a row behind the end of its text, face lies under the characters and
// region under the marked ones.
struct AreaColours {
    int area, face, region;
};

/* Draws one visible row's faces, region and text. */
void draw_row(int x, int r, int i, const textline *line, const textwinstate *state,
              const AreaColours &c, bool dimmed, bool passive, int show, int request,
              rux_syntaxdef *syntax) {
    const float dx = char_dx(), lh = line_dy();
    const int first_column = std::max(state->cxt - state->cxw, 0);
    const int vc = state->vcols, vr = state->vrows;
    const int length = line ? line->len : 0;
    // The number of characters visible in this row. With first column 10 and 15 columns, a line of
    // 30 shows 15, one of 12 shows 2 and one of 5 shows none.
    const int v = std::clamp(length - first_column, 0, vc);
    if (!dimmed) {
        const int bottom = r + (i == vr - 1 ? 2 : 1);
        const int top = trunc_px(r + lh - (i == 0 ? 1 : 0));
        const int e = trunc_px(x + 1 + v * dx - (v == vc ? 1 : 0));
        rux_color(c.face);
        rux_rectfi(x + 1, bottom, e, top);
        rux_color(c.area);
        rux_rectfi(e, bottom, trunc_px(x + vc * dx), top);
        int from = 0, to = 0;
        // A passive area hides its region, except on the cursor's line in search mode, where the
        // region can show a match.
        const bool hide_region = passive && (!giSearchMode || !line || line->num != state->cyt);
        if (line && !hide_region && set_region_limits(state, line->num, &from, &to)) {
            // The limits are turned into visible columns: a region from 8 to 14 with first column
            // 10 covers columns 0 to 4 of the row, if that many characters are visible.
            const int s = std::clamp(from - first_column, 0, v);
            const int en = std::clamp(to - first_column, 0, v);
            if (en > s) {
                rux_color(c.region);
                rux_rectfi(trunc_px(x + 1 + s * dx), bottom, trunc_px(x + en * dx), top);
            }
        }
    }
    const std::string visible =
        show == -1 ? std::string(static_cast<size_t>(v), '*')
                   : (v > 0 ? std::string(line->text + first_column, static_cast<size_t>(v))
                            : std::string());
    rux_cmov2i(x + 1, r + trunc_px(1 + text_offset()));
    if (request == -4) {
        rux_color(c.area);
        rux_charstr(visible.c_str());
    } else if (syntax && show != -1) {
        rux_syntax_colored_charstr(visible.c_str(), 0, syntax);
    } else {
        rux_color(kText);
        rux_charstr1(visible.c_str(), kText);
    }
}

/* Brings the syntax's comment state past a whole line, whatever part of
 * it was drawn. */
void pass_line(const textline *line, rux_syntaxdef *syntax, int in_line, int in_block) {
    if (!syntax || !line) return;
    char copy[RUX_TEXTLINE_SIZE];
    const int n = std::clamp(line->len, 0, RUX_TEXTLINE_MAX);
    memcpy(copy, line->text, static_cast<size_t>(n));
    copy[n] = '\0';
    // The flags from before the row was drawn are put back, since drawing part of the line may
    // have changed them; the whole line is then scanned once from its true starting state.
    syntax->in_line_comment = in_line;
    syntax->in_block_comment = in_block;
    syntax->in_string = 0;
    rux::syn::find_comment_status(copy, syntax);
}

void draw_text(int x, int y, int border, textwinstate *state, int show, int passive,
               int highlight) {
    if (!state) return;
    // Worked out before disabled input forces passive on, so an area with input switched off loses
    // its cursor and region but keeps its normal colours.
    const bool dimmed = passive && !giSearchMode;
    if (!g_text_input_enabled) passive = 1;
    const int request = state->redraw;
    AreaColours c;
    if ((highlight && !dimmed) || request == -4)
        c = {kBackground, show ? kSunkenFace : kBackground, kHighlightPressed};
    else if (dimmed)
        c = {kBackground, kBackground, kPressedFace};
    else
        c = {kSunkenFace, kSunkenFace, kPressedFace};

    const float dx = char_dx(), lh = line_dy();
    const int vc = state->vcols, vr = state->vrows;
    const bool whole = request == -1 || request == -4 || request == -5;
    if (whole) {
        // The sign of border decides about the resize handles, which need a positive value; the
        // frame uses the absolute value.
        const int b = std::abs(border);
        rux_draw_tile(x, y - (b - 1), trunc_px(x + vc * dx), trunc_px(y + b + vr * lh), c.area,
                      kDarkEdge, kLightEdge);
        if (border > 0)
            draw_resize_buttons(x, y, trunc_px(x + vc * dx), trunc_px(lh) * vr + y, border);
    }

    const int first_line = state->cyt - state->cyw;
    char buffer[RUX_TEXTLINE_SIZE];
    rux_syntaxdef *syntax = rux_syntax_init(nullptr, first_line, buffer, state);
    const textline *line = first_line >= 0 ? rux_find_line(first_line, state) : nullptr;
    for (int i = 0; i < vr; ++i) {
        // Rows are counted from the top, so cyw + 1 is the row below the cursor.
        const bool drawn = whole || i == state->cyw || (request == -2 && i == state->cyw + 1) ||
                           (request == -3 && i == state->cyw - 1);
        const int in_line = syntax ? syntax->in_line_comment : 0;
        const int in_block = syntax ? syntax->in_block_comment : 0;
        if (drawn) {
            // y grows upwards, so the top row has the highest position: with 5 rows of height 16
            // and y 100, row 0 starts at 164 and row 4 at 100.
            const int r = trunc_px(y + (vr - 1 - i) * lh);
            draw_row(x, r, i, line, state, c, dimmed, passive, show, request, syntax);
        }
        // This runs for rows that are not drawn too; otherwise a block comment opened in a skipped
        // row would be missing from the colours of a row drawn below it.
        pass_line(line, syntax, in_line, in_block);
        if (line) line = line->next;
    }
    // The cursor comes last, as the row's faces would paint over it.
    rux_draw_cursor(x, y, state, request == -5 ? 1 : show, passive);
    // The hint is used up: unless it is set again, the next call redraws the cursor's row alone.
    state->redraw = 0;
    rux_color(kBackground);
}

} // namespace

} // namespace rux::widgets

using namespace rux::widgets;

extern "C" {

void rux_draw_text(int x, int y, int border, textwinstate *state, int show, int passive) {
    draw_text(x, y, border, state, show, passive, 0);
}

void rux_highlight_text(int x, int y, int border, textwinstate *state, int show, int passive) {
    draw_text(x, y, border, state, show, passive, 1);
}

// Draws the cursor as a low bar at the foot of its character cell. Nothing appears when show is 0
// or the area is passive, though the current colour is changed even then.
void rux_draw_cursor(int x, int y, const textwinstate *state, int show, int passive) {
    if (!state) return;
    rux_color(kCursor);
    if (!show || passive) return;
    const float dx = char_dx();
    const int c = trunc_px(state->cxw * dx + x);
    // Window rows count from the top and positions from the bottom: with 5 rows, cyw 0 lies four
    // line heights above y.
    const int row = y + (state->vrows - state->cyw - 1) * trunc_px(line_dy());
    rux_rectfi(c + 1, row + 2, trunc_px(c + dx), row + 4);
}

void rux_search_mode(int flag) { giSearchMode = flag; }

int rux_draw_line_numbers(void) { return 0; }

void rux_disable_text_input(void) { g_text_input_enabled = false; }
void rux_enable_text_input(void) { g_text_input_enabled = true; }
int rux_text_input_is_enabled(void) { return g_text_input_enabled ? 1 : 0; }

} // extern "C"
