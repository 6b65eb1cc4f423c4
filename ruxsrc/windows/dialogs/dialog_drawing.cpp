/* Drawing a dialog's widgets: area tiles and resize corners, buttons in their disabled, highlighted or normal look, text fields with their cursor, sliders, value displays, folds and scrollbars, and a message centred over a text field.
 *
 * Widgets are drawn oldest first, into the dialog's window; widgets inside
 * a closed fold are passed over. */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "dialog_layout_internal.h"

using namespace rux::dialogs;

namespace {

constexpr int kCornerSize = 10; /* resize corner of an area, in pixels */
constexpr int kCornerWidth = 3;
constexpr int kAreaColour = 10;
constexpr int kLightEdge = 16;
constexpr int kDarkEdge = 17;
constexpr int kMessageColour = 11;

float fraction(const widget_t *w) {
    const float range = w->max - w->min;
    if (range == 0 || !std::isfinite(range)) return 0;
    return std::fmin(1, std::fmax(0, (w->value - w->min) / range));
}

/* The widget a scrollbar or a value display belongs to. */
const widget_t *owner_of(const widget_t *w) {
    const widget_t *o = w->older;
    while (o && (o->type == '!' || o->type == 'v')) o = o->older;
    return o;
}

/* Where the rows of a text field start: above the resize strip of a
 * resizable one. */
int text_bottom(const widget_t *w) { return w->y1 + 2 * std::abs(w->extra); }

void draw_text_widget(widget_t *w, bool all) {
    textwinstate *ts = w->textstate;
    if (ts == nullptr) return;
    if (all) ts->redraw = -1;
    const bool focus = w->state != 0 && !(w->type == 't' && w->value == -1);
    const int passive = is_read_only(w->type) ? 1 : 0;
    const int border = std::strchr("tTmMA", w->type) ? w->extra : 0;
    if (w->flags & RUX_WF_HIGHLIGHTED && !is_read_only(w->type))
        rux_highlight_text(w->x1, text_bottom(w), border, ts, focus ? 1 : 0, passive);
    else
        rux_draw_text(w->x1, text_bottom(w), border, ts, focus ? 1 : 0, passive);
}

void draw_scrollbar(widget_t *w) {
    const widget_t *o = owner_of(w);
    float a = 0, b = 1;
    if (o && o->textstate) {
        const textwinstate *ts = o->textstate;
        const float n = static_cast<float>(std::max(ts->last + 1, ts->vrows));
        a = static_cast<float>(ts->cyt - ts->cyw) / n;
        b = a + static_cast<float>(ts->vrows) / n;
    }
    if (w->flags & RUX_WF_HIGHLIGHTED)
        rux_highlight_scrollbar(w->x1, w->y1, w->x2, w->y2, a, std::fmin(1, b));
    else
        rux_draw_scrollbar(w->x1, w->y1, w->x2, w->y2, a, std::fmin(1, b));
}

void draw_area(const widget_t *w, bool top_level) {
    if (w->aux != -1) rux_draw_tile(w->x1, w->y1, w->x2, w->y2, kAreaColour, kDarkEdge, kLightEdge);
    if (top_level && w->extra != 0)
        rux_draw_corner(w->x2, w->y1, w->extra, kCornerSize, kCornerWidth, kAreaColour, kLightEdge,
                        kDarkEdge);
}

void draw_one(widget_t *w, bool all, bool top_level) {
    const char t = w->type;
    const bool lit = (w->flags & RUX_WF_HIGHLIGHTED) != 0;
    if (t == '=' || t == 'P') {
        draw_area(w, top_level);
    } else if (is_button(t) || t == 'R' || t == 'X' || t == '?') {
        int accel = 0;
        if (w->redraw == -1)
            accel = rux_draw_shaded_button(w->x1, w->y1, w->x2, w->y2, w->state, w->label);
        else if (lit)
            accel = rux_highlight_button(w->x1, w->y1, w->x2, w->y2, w->state, w->label);
        else
            accel = rux_draw_button(w->x1, w->y1, w->x2, w->y2, w->state, w->label);
        w->accelerator = static_cast<char>(accel);
    } else if (is_text_bearing(t) || t == '@') {
        draw_text_widget(w, all);
    } else if (is_slider(t)) {
        const float pos = fraction(w);
        if (w->label && w->label[0] == '^')
            lit ? rux_highlight_vslider(w->x1, w->y1, w->x2, w->y2, pos)
                : rux_draw_vslider(w->x1, w->y1, w->x2, w->y2, pos);
        else
            lit ? rux_highlight_slider(w->x1, w->y1, w->x2, w->y2, pos)
                : rux_draw_slider(w->x1, w->y1, w->x2, w->y2, pos);
    } else if (t == 'V') {
        rux_draw_value(w->x1, w->y1, w->x2, w->y2, w->value, w->label);
    } else if (t == 'v') {
        const widget_t *o = owner_of(w);
        if (o && is_slider(o->type) && (all || (o->flags & RUX_WF_SLID) || w->redraw == 1))
            rux_draw_value(w->x1, w->y1, w->x2, w->y2, o->value, w->label);
    } else if (t == '^') {
        draw_scrollbar(w);
    }
}

/* A fold's bar across its column, or, standing in the row of a closed
 * fold, just its button. */
void draw_zoom_widgets(widget_t *w, bool in_row) {
    const bool lit = (w->flags & RUX_WF_HIGHLIGHTED) != 0;
    rux_draw_zoom_widget(w->x1, w->y1, w->x2, w->y2, in_row ? 0 : w->aux, 1, w->state, lit ? 1 : 0,
                         w->label);
}

} // namespace

extern "C" {

void draw_widgets(window_t *record, int all) {
    DialogDrawing drawing(record);
    if (!drawing.ok() || record->widgets == nullptr) return;
    const bool top_level = !record->is_subwindow;
    bool row = false; /* the folds that follow stand in a closed fold's row */
    for (widget_t *w = find_end(record->widgets); w; w = w->newer) {
        const bool wanted = all || w->redraw == 1 || w->type == 'v' || w->type == 'V';
        if (is_fold(w->type)) {
            const bool shown = !(w->flags & RUX_WF_HIDDEN);
            const bool in_row = !shown && row;
            row = (shown || in_row) && w->state == 0 && to_int(w->value) < 0;
            if (!wanted || !(shown || in_row)) continue;
            draw_zoom_widgets(w, in_row);
        } else {
            if (!wanted || (w->flags & RUX_WF_HIDDEN)) continue;
            draw_one(w, all != 0, top_level);
        }
        activate_callback(w);
        if (!all && w->redraw != -1) w->redraw = 0;
        w->flags &= ~(RUX_WF_TOGGLED | RUX_WF_SLID | RUX_WF_TYPED);
    }
    rux_gflush(1);
    if (rux_XFlush) rux_XFlush();
}

void draw_centered_message(const char *text, widget_t *widget) {
    if (widget == nullptr || widget->textstate == nullptr) return;
    widget->textstate->redraw = -4;
    const int border = std::strchr("tTmMA", widget->type) ? widget->extra : 0;
    rux_draw_text(widget->x1, text_bottom(widget), border, widget->textstate, 0, 0);
    if (text == nullptr) return;
    /* the lines of the message, centred over the field as a block */
    const int lines = 1 + static_cast<int>(std::count(text, text + std::strlen(text), '\n'));
    const float pitch = gfRuxCurrentLineDy > 0 ? gfRuxCurrentLineDy : 15;
    const int mid = (widget->y1 + widget->y2) / 2;
    int top = static_cast<int>(mid + lines * pitch / 2);
    rux_color(kMessageColour);
    const char *p = text;
    while (true) {
        const char *nl = std::strchr(p, '\n');
        const std::string line(p, nl ? static_cast<size_t>(nl - p) : std::strlen(p));
        rux_draw_centered_str(widget->x1, static_cast<int>(top - pitch), widget->x2, top,
                              line.c_str());
        top -= static_cast<int>(pitch);
        if (nl == nullptr) break;
        p = nl + 1;
    }
    if (rux_XFlush) rux_XFlush();
}

} // extern "C"
