/* A click, a drag step or a key on a dialog's widget list: which widgets act, how buttons step, sliders follow, scrollbars move texts, and how the keyboard focus passes between text fields.
 *
 * The list is walked from the newest widget along older links; disabled
 * widgets (redraw -1) are never hit and hidden ones only when they are
 * folds. */
#include <cmath>
#include <cstring>

#include "dialogs_internal.h"
#include "goto_dialog.h"

using namespace rux::dialogs;

namespace {

constexpr int kTab = 9;
constexpr int kCtrlG = 7;
constexpr int kCtrlJ = 10;
constexpr int kReturn = 13;

// next_text_field asks this too, so Tab never lands on a field that a click could not reach. A
// widget handed to selected directly is tested as well.
bool skipped(const widget_t *w) {
    return w->redraw == -1 || ((w->flags & RUX_WF_HIDDEN) && !is_fold(w->type));
}

// A widget without a label counts as horizontal.
bool is_vertical_slider(const widget_t *w) { return w->label && w->label[0] == '^'; }

/* The scrollbar that follows a text-bearing widget, or null. */
widget_t *attached_scrollbar(const widget_t *w) {
    // The bar has to be the direct newer neighbour of its field; click_scrollbar relies on the
    // same order when it goes back through bar->older.
    return w && w->newer && w->newer->type == '^' ? w->newer : nullptr;
}

// The caller sets edited afterwards, because a click elsewhere and a Tab leave different values
// there. drop_mark is false when the click hits the field's own scrollbar, so the marked text
// survives scrolling.
void lose_focus(widget_t *w, bool drop_mark) {
    w->state = 0;
    w->flags = (w->flags & ~RUX_WF_FOCUSED) | RUX_WF_FOCUS_LEFT;
    w->redraw = 1;
    if (drop_mark && w->textstate) clear_mark(w->textstate);
}

void take_focus(widget_t *w) {
    // Read before state is overwritten: a field that already had the focus needs no forced redraw
    // of its text.
    const bool had = w->state != 0;
    w->state = 1;
    w->flags = (w->flags | RUX_WF_FOCUSED) & ~RUX_WF_FOCUS_LEFT;
    w->edited = -1;
    w->redraw = 1;
    if (!had && w->textstate) w->textstate->redraw = -1; /* shows the cursor */
}

/* The text cursor placed on the character under (x, y). */
void place_cursor(widget_t *w, int x, int y) {
    if (w->textstate == nullptr) return;
    // A size of 0, as before a font is set, would divide by zero below, so 1 stands in.
    const float cw = gfRuxCurrentFontDx > 0 ? gfRuxCurrentFontDx : 1;
    const float pitch = gfRuxCurrentLineDy > 0 ? gfRuxCurrentLineDy : 1;
    const int column = to_int((x - w->x1) / cw);
    // Rows count down from the top edge while y grows upwards. With y2 = 200, a pitch of 15 and y
    // = 170 the cursor goes to row 30 / 15 = 2. Clicks left of or above the text end in column or
    // row 0.
    const int row = to_int((w->y2 - y) / pitch);
    set_cursorpos(w->textstate, column < 0 ? 0 : column, row < 0 ? 0 : row);
}

void click_text_field(widget_t *w, widget_t *list, int x, int y, int dragging) {
    for (widget_t *o = list; o; o = o->older) {
        if (o == w || !is_text_bearing(o->type)) continue;
        // Both bits go first and FOCUS_LEFT comes back only for a field whose state was still set,
        // so after the walk it marks the field left by this click and not one left earlier.
        o->flags &= ~(RUX_WF_FOCUSED | RUX_WF_FOCUS_LEFT);
        if (o->state) {
            o->state = 0;
            if (o->textstate) clear_mark(o->textstate);
            o->redraw = 1;
            o->flags |= RUX_WF_FOCUS_LEFT;
        }
        // An edit still in progress (-1) turns into a finished one (1) when another field is
        // clicked.
        if (o->edited == -1) o->edited = 1;
    }
    take_focus(w);
    // Drag steps leave the cursor where the press put it.
    if (!dragging) place_cursor(w, x, y);
    if (is_read_only(w->type)) w->flags |= RUX_WF_TOGGLED;
    if (w->type == 'A' && !dragging) {
        /* the file selector follows the clicked line */
        const int step = rux_read_dir(w, 1);
        if (step == 2 && w->textstate) move_text_window(20, w->textstate);
        if (step == 1 || step == 2) w->redraw = 1;
    }
}

void click_button(widget_t *w, int x) {
    // In a negative group a button that is on cannot be clicked off; it goes off when another
    // member comes on, through switch_group_off.
    if (w->group < 0 && w->state != 0) return;
    const int n = getNumButtonSettings(w->label);
    // The left half steps back, the right half forward, both wrapping: with three settings, state
    // 0 goes to 2 on the left and state 2 goes to 0 on the right. With two settings either half
    // toggles.
    if (2 * x < w->x1 + w->x2)
        w->state = w->state <= 0 ? n - 1 : w->state - 1;
    else
        w->state = (w->state + 1) % n;
    // The settings spread evenly from min to max: with 0 to 10, five settings and state 3 the
    // value is 3 * 10 / 4 = 7.5.
    w->value =
        w->min + static_cast<float>(w->state) * (w->max - w->min) / static_cast<float>(n - 1);
    w->edited = 1;
    w->redraw = 1;
    w->flags |= RUX_WF_TOGGLED;
}

void click_slider(widget_t *w, int x, int y) {
    w->state = 1;
    float v = w->min;
    // The knob is as long as the slider is thick (k), so its centre travels over the length less
    // k. A horizontal slider from x = 100 to 220 that is 20 thick has room 100; a click at 160
    // gives 60 - 10 = 50, half of the range. Without room the value stays at min.
    if (is_vertical_slider(w)) {
        const int k = w->x2 - w->x1;
        const int room = (w->y2 - w->y1) - k;
        if (room != 0)
            v = w->min + (static_cast<float>(y - w->y1) - k / 2.0f) * (w->max - w->min) / room;
    } else {
        const int k = w->y2 - w->y1;
        const int room = (w->x2 - w->x1) - k;
        if (room != 0)
            v = w->min + (static_cast<float>(x - w->x1) - k / 2.0f) * (w->max - w->min) / room;
    }
    // min may be the larger end, so the limits are sorted before clamping. Clicks beyond the ends
    // give the end values.
    const float lo = std::fmin(w->min, w->max), hi = std::fmax(w->min, w->max);
    w->value = std::isfinite(v) ? std::fmin(hi, std::fmax(lo, v)) : lo;
    w->edited = 1;
    w->redraw = 1;
    w->flags |= RUX_WF_SLID;
}

/* A click or drag on the scrollbar of a text-bearing widget; true when an
 * arrow moved the text. */
bool click_scrollbar(widget_t *bar, int y, int dragging) {
    widget_t *field = bar->older;
    if (field == nullptr || !is_text_bearing(field->type)) return false;
    textwinstate *ts = field->textstate;
    float low = 0, high = 1;
    if (ts) find_sb_limits(ts, &low, &high);
    const int before = bar->value == 999999 ? -1 : to_int(bar->value);
    const int height = bar->y2 - bar->y1;
    // Each arrow is about as high as the bar is wide, but never more than half the bar, so the two
    // zones do not run past each other: 100 high and 15 wide gives 14, 20 high gives 10.
    const int zone = std::min(height / 2, bar->x2 - bar->x1 - 1);
    bool arrow = false;
    // A press here moves nothing; the drag steps that follow skip this test and move the text.
    if (!dragging && inside_scrollbar_button(y, high, low, bar)) return false;
    if (!dragging && y >= bar->y2 - zone) {
        if (field->type == 'i')
            add_to_entry(field, 1);
        else if (ts)
            rux_move_text_up(1, ts);
        arrow = true;
    } else if (!dragging && y <= bar->y1 + zone) {
        if (field->type == 'i')
            add_to_entry(field, -1);
        else if (ts)
            rux_move_text_down(1, ts);
        arrow = true;
    } else if (ts) {
        // The track between the arrows maps to 0 at the bottom and 1 at the top. With height 100
        // and w = 14 the span is 72, so 50 above y1 gives 36 / 72 = 0.5.
        const int w = bar->x2 - bar->x1 - 1;
        const int span = height - 2 * w;
        const float f = span > 0 ? static_cast<float>(y - bar->y1 - w) / span : 0;
        sb_position_text(ts, std::fmin(1, std::fmax(0, f)));
    }
    if (ts) {
        // The text may have moved, so the limits from above are stale and are asked for again.
        find_sb_limits(ts, &low, &high);
        set_sb_value((low + high) / 2, bar);
    }
    if (to_int(bar->value) != before) {
        bar->redraw = 1;
        field->redraw = 1;
    }
    return arrow;
}

void switch_group_off(widget_t *on, widget_t *list) {
    for (widget_t *o = find_end(list); o; o = o->newer) {
        if (o == on || !is_button(o->type) || o->group != on->group || o->redraw == -1) continue;
        // Only members that were on are redrawn and flagged as toggled, yet all of them get edited
        // and their min value.
        if (o->state != 0) {
            o->redraw = 1;
            o->flags |= RUX_WF_TOGGLED;
        }
        o->state = 0;
        o->edited = 1;
        o->value = o->min;
    }
}

/* Whether Return moves the focus: the text is full and cannot grow. */
bool return_moves_focus(const textwinstate *ts) {
    // With 5 rows and last at 2, 3 is below 5 and Return goes into the text; a one-row field with
    // last at 0 passes the focus on.
    return ts == nullptr || (ts->growbase == 0 && ts->last + 1 >= ts->rows);
}

widget_t *next_text_field(widget_t *from) {
    for (widget_t *w = from->newer; w; w = w->newer)
        if (is_text_bearing(w->type) && !skipped(w)) return w;
    // Wraps round to the oldest widget. This loop can reach the starting field again, so getting
    // it back means there is no other field to go to.
    for (widget_t *w = find_end(from); w; w = w->newer)
        if (is_text_bearing(w->type) && !skipped(w)) return w;
    return from;
}

} // namespace

extern "C" {

widget_t *selected(int x, int y, int dragging, widget_t *widget, int *moved, widget_t *list) {
    widget_t *result = nullptr;
    bool arrow_moved = false;
    widget_t *focused = find_selected_text_widget(list ? list : widget);
    // A given widget is handled alone and without a hit test, so it keeps reacting when the
    // pointer is outside it. Otherwise the walk goes on after a hit: overlapping widgets all act
    // and the oldest of them is returned, unless a text field ends the walk.
    for (widget_t *w = widget ? widget : list; w; w = widget ? nullptr : w->older) {
        if (skipped(w) || (widget == nullptr && !within_widget(w, x, y))) continue;
        if (!is_text_bearing(w->type)) {
            /* the field that loses the focus keeps bit 1: its callbacks
             * learn that it was left */
            widget_t *left = nullptr;
            if (focused && focused != w) {
                const bool own_bar = w->type == '^' && w->older == focused;
                lose_focus(focused, !own_bar);
                focused->edited = -1;
                left = focused;
                focused = nullptr;
            }
            for (widget_t *o = list; o; o = o->older)
                if (o != w && o != left) o->flags &= ~(RUX_WF_FOCUSED | RUX_WF_FOCUS_LEFT);
        }
        if (w->type == '?' || w->type == 'R' || w->type == 'X' || is_fold(w->type)) {
            w->state = 1 - w->state;
            w->edited = 1;
            w->redraw = 1;
            w->flags |= RUX_WF_TOGGLED;
        } else if (is_text_bearing(w->type)) {
            click_text_field(w, list ? list : w, x, y, dragging);
            result = w;
            break;
        } else if (is_button(w->type)) {
            click_button(w, x);
            // A button that went off leaves its group alone, and group 0 means no group.
            if (w->state != 0 && w->group != 0) switch_group_off(w, list ? list : w);
        } else if (is_slider(w->type)) {
            click_slider(w, x, y);
        } else if (w->type == '^') {
            if (click_scrollbar(w, y, dragging)) arrow_moved = true;
        }
        result = w;
    }
    if (result) result->flags |= RUX_WF_HIGHLIGHTED;
    if (moved) {
        *moved = arrow_moved ? 1 : 0;
        // An arrow step is reported through moved alone; the caller gets no widget although the
        // bar was highlighted.
        if (arrow_moved) return nullptr;
    }
    return result;
}

widget_t *accept_char_in_field(int key, widget_t *widget, struct window_t *window,
                               unitptr requestor) {
    widget_t *w = find_selected_text_widget(widget);
    if (w == nullptr) return nullptr;
    textwinstate *ts = w->textstate;
    if (key == kTab || (key == kReturn && return_moves_focus(ts))) {
        widget_t *next = next_text_field(w);
        // The only reachable field keeps the focus and stays in editing.
        if (next == w) {
            w->edited = -1;
            return w;
        }
        lose_focus(w, true);
        w->edited = 1;
        take_focus(next);
        return next;
    }
    if (ts == nullptr) return w;
    const bool read_only = is_read_only(w->type);
    if (key == kCtrlJ) {
        if (read_only) return w;
        ts->redraw = -4; /* the external-editing notice over the field */
    }
    // The first visible line, cursor line less its row in the window, is noted before the key
    // acts; if it differs afterwards the text has scrolled and the bar is out of date.
    const int first_line = ts->cyt - ts->cyw;
    // Ctrl-G passes even in a read-only field, where the other keys arrive with this argument
    // false.
    text_key_with_goto(key, w, window, requestor,
                       key == kCtrlG || (!read_only && rux_text_input_is_enabled()), read_only);
    rux_enable_substitute();
    widget_t *bar = attached_scrollbar(w);
    if (bar && ts->cyt - ts->cyw != first_line) bar->redraw = 1;
    w->flags |= RUX_WF_TYPED;
    w->redraw = 1;
    return w;
}

} // extern "C"
