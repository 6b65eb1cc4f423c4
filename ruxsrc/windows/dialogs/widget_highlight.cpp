/* Widgets under the pointer: the highlighted and the normal look of buttons, sliders, folds and scrollbar arrows, and the resize handles of areas and growable text fields.
 *
 * Bit 9 of a widget's flags says it is highlighted; disabled widgets are
 * never highlighted. Drawing goes to the current window and does nothing
 * without one. */
#include <cmath>
#include <cstring>

#include "dialogs_internal.h"

using namespace rux::dialogs;

namespace {

constexpr int kCornerSize = 10; /* resize corner of an area, in pixels */
constexpr int kCornerWidth = 3;

float slider_position(const widget_t *w) {
    const float range = w->max - w->min;
    if (range == 0 || !std::isfinite(range)) return 0;
    return std::fmin(1, std::fmax(0, (w->value - w->min) / range));
}

void draw_look(widget_t *w, bool highlighted) {
    const int x1 = w->x1, y1 = w->y1, x2 = w->x2, y2 = w->y2;
    if (is_button(w->type) || w->type == 'R' || w->type == 'X' || w->type == '?') {
        w->accelerator =
            static_cast<char>(highlighted ? rux_highlight_button(x1, y1, x2, y2, w->state, w->label)
                                          : rux_draw_button(x1, y1, x2, y2, w->state, w->label));
    } else if (is_slider(w->type)) {
        const bool vertical = w->label && w->label[0] == '^';
        const float pos = slider_position(w);
        if (vertical)
            highlighted ? rux_highlight_vslider(x1, y1, x2, y2, pos)
                        : rux_draw_vslider(x1, y1, x2, y2, pos);
        else
            highlighted ? rux_highlight_slider(x1, y1, x2, y2, pos)
                        : rux_draw_slider(x1, y1, x2, y2, pos);
    } else if (is_fold(w->type)) {
        rux_draw_zoom_widget(x1, y1, x2, y2, w->aux, to_int(w->value), w->state,
                             highlighted ? 1 : 0, w->label);
    } else if (w->type == '^') {
        highlighted ? rux_highlight_scrollbar_arrows(x1, y1, x2, y2)
                    : rux_draw_scrollbar_arrows(x1, y1, x2, y2);
    } else {
        w->redraw = 1; /* text fields take their look when next drawn */
    }
}

} // namespace

extern "C" {

void highlight_widget(widget_t *widget) {
    if (widget == nullptr || widget->redraw == -1) return;
    widget->flags |= RUX_WF_HIGHLIGHTED;
    draw_look(widget, true);
}

void unhighlight_widget(widget_t *widget) {
    if (widget == nullptr) return;
    widget->flags &= ~RUX_WF_HIGHLIGHTED;
    if (widget->redraw != -1) draw_look(widget, false);
}

int is_selected_resize_button(int x, int y, const widget_t *w) {
    if (w == nullptr) return 0;
    if ((w->type == '=' || w->type == 'P') && w->extra != 0)
        return rux_selects_corner(x, y, w->x2, w->y1, w->extra, kCornerSize, kCornerWidth)
                   ? w->extra
                   : 0;
    if (std::strchr("tTmMA", w->type) && w->type != 0 && w->extra != 0 && w->redraw != -1 &&
        !(w->flags & RUX_WF_HIDDEN))
        return rux_within_resize_buttons(x, y, w->x1, w->y1, w->extra, w->textstate);
    return 0;
}

widget_t *selects_resize_button(int x, int y, int *which, widget_t *list) {
    for (widget_t *w = list; w; w = w->older) {
        const int handle = is_selected_resize_button(x, y, w);
        if (handle != 0) {
            if (which) *which = handle;
            return w;
        }
    }
    if (which) *which = 0;
    return nullptr;
}

} // extern "C"
