/* Highlighting the widgets under the pointer, the keyboard focus given by text index, and the text field being edited. */
#include <map>

#include "dialog_layout_internal.h"

using namespace rux::dialogs;

namespace {

/* The widget each dialog shows highlighted. */
std::map<const window_t *, widget_t *> g_highlighted;

// Leaves out hidden widgets, those with redraw at -1 and read-only ones, apart from type 'A',
// which is highlighted although it counts as read-only.
bool highlightable(const widget_t *w) {
    return w->redraw != -1 && !(w->flags & RUX_WF_HIDDEN) && w->type != '!' && w->type != 'v' &&
           w->type != 'V' && !(is_read_only(w->type) && w->type != 'A');
}

bool resizable_area(const widget_t *w) { return (w->type == '=' || w->type == 'P') && w->extra; }

/* The resize corner of an area drawn lit or plain. */
void highlight_corner_or_not(const widget_t *w, bool lit) {
    rux_draw_corner(w->x2, w->y1, w->extra, 10, 3, lit ? 18 : 10, 16, 17);
}

} // namespace

extern "C" {

// With a widget given, that one is lit whatever the pointer position; with null, the whole list is
// compared with x and y, and only widgets whose state changes are redrawn.
void highlight_widgets(int x, int y, widget_t *widget, window_t *record) {
    if (record == nullptr) return;
    DialogDrawing drawing(record);
    if (!drawing.ok()) return;
    if (widget) {
        highlight_widget(widget);
        g_highlighted[record] = widget;
        return;
    }
    for (widget_t *w = record->widgets; w; w = w->older) {
        if (resizable_area(w)) {
            const bool on = is_selected_resize_button(x, y, w) != 0;
            if (on != ((w->flags & RUX_WF_HIGHLIGHTED) != 0)) {
                w->flags ^= RUX_WF_HIGHLIGHTED;
                highlight_corner_or_not(w, on);
            }
            continue;
        }
        const bool inside = highlightable(w) && within_widget(w, x, y);
        const bool lit = (w->flags & RUX_WF_HIGHLIGHTED) != 0;
        if (inside && !lit) {
            highlight_widget(w);
            g_highlighted[record] = w;
        } else if (!inside && lit) {
            unhighlight_widget(w);
            // The entry may already name another widget. When the pointer moves from A to B and B
            // comes first in the list, B is recorded before A is unlit, and an unconditional erase
            // would lose B.
            if (g_highlighted[record] == w) g_highlighted.erase(record);
        }
    }
    if (rux_XFlush) rux_XFlush();
}

void no_highlights(window_t *record) {
    auto it = g_highlighted.find(record);
    if (it == g_highlighted.end()) return;
    widget_t *w = it->second;
    g_highlighted.erase(it);
    bool listed = false;
    // The stored pointer may name a widget that has left the list, so it is only compared until it
    // is found there.
    for (widget_t *o = record->widgets; o && !listed; o = o->older) listed = o == w;
    if (!listed) return;
    DialogDrawing drawing(record);
    if (drawing.ok())
        unhighlight_widget(w);
    else
        w->flags &= ~RUX_WF_HIGHLIGHTED;
}

int set_text_field_focus(unitptr unit, int index) {
    window_t *record = rux_window_record(unit);
    if (record == nullptr) return 0;
    for (widget_t *w = record->widgets; w; w = w->older)
        if (is_text_bearing(w->type) && w->text_index == index) {
            w->state = 1;
            w->flags = (w->flags | RUX_WF_FOCUSED) & ~RUX_WF_FOCUS_LEFT;
            // A redraw value of -1 is kept, so setting the focus does not make such a widget draw.
            w->redraw = w->redraw == -1 ? -1 : 1;
            return 1;
        }
    return 0;
}

// A negative edited value marks the field, as the event loop sets when a field takes the focus.
// The result is 0 if none is marked.
int last_used_text_field(unitptr unit) {
    window_t *record = rux_window_record(unit);
    if (record == nullptr) return 0;
    for (widget_t *w = record->widgets; w; w = w->older)
        if (w->edited < 0) return w->text_index;
    return 0;
}

} // extern "C"

namespace rux::dialogs {

// Entries are keyed by address, so one left behind could be taken for that of a new record at the
// same place.
void forget_highlight(const window_t *record) { g_highlighted.erase(record); }

} // namespace rux::dialogs
