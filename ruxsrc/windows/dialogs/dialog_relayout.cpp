/* The four modes of the dialog interpreter: creating the widget list, redrawing the text, and relaying out after a fold changed, with the window resized and the area subwindows closed, reopened and moved.
 *
 * Every mode runs the same pass over the format; relayout passes lay the
 * visible lines out at one pitch each, so that the window shrinks when a
 * fold closes and grows back when it opens, and record that height as the
 * dialog's laid-out height. */
#include <cstring>

#include "dialog_layout_internal.h"

namespace rux::dialogs {

namespace {

/* Nested constructions (an error box opened while a format is read) do
 * not touch the parse cache of the outer one. */
int g_reading = 0;

widget_t *create(int use_cache, window_t *record) {
    free_widgets(record->widgets);
    record->widgets = nullptr;
    const bool cached = use_cache && g_reading == 0;
    ++g_reading;
    Reading reading =
        read_format(record->format ? record->format : "", record->input_mode != 0,
                    metrics_of(record), cached ? Cache::use : Cache::none, use_cache != 0);
    --g_reading;
    record->widgets = reading.newest;
    keep_layout(record, reading);
    return reading.newest;
}

void redraw_all(window_t *record, unitptr unit) {
    if (!dialog_is_shown(record)) return;
    clr_window(record->window, 2);
    do_winstuff1(1, 0, record, unit);
    draw_widgets(record, 1);
}

/* Subwindows of areas that a fold hid are closed, those it showed again
 * reopened and their units told to redraw. */
void show_or_hide_areas(window_t *record, unitptr unit) {
    for (widget_t *w = record->widgets; w; w = w->older) {
        if ((w->type != '=' && w->type != 'P') || w->subwindow < 0) continue;
        wdw_qentry *e = find_wdw_qentry(w->subwindow);
        if (e == nullptr) continue;
        const bool hidden = (w->flags & RUX_WF_HIDDEN) != 0;
        if (hidden && e->open) {
            rux_winclose(w->subwindow);
            e->open = 0;
        } else if (!hidden && !e->open && dialog_is_shown(record)) {
            update_area_info(record);
            const int id = rux_reopen_subwindow(record->window, w->label, unit);
            if (id >= 0) {
                w->subwindow = id;
                unitptr client = rux_find_main_window_client(id);
                if (client && client != unit && client->ctrl) client->ctrl(-48, client);
            }
        }
    }
}

} // namespace

bool dialog_is_shown(const window_t *record) {
    return record && record->open && record->window >= 0 &&
           rux_window_type(record->window) != RUX_NO_WINDOW;
}

void reset_global_widths() {
    BUTTONWID = 10;
    I_NUMWID = 10;
    F_NUMWID = 10;
}

DialogDrawing::DialogDrawing(const window_t *record) : previous_(rux_winget()) {
    if (!dialog_is_shown(record)) return;
    rux_winset(record->window);
    if (record->window_font_set != -1) rux_font(giRuxWidgetFont);
    ok_ = true;
}

DialogDrawing::~DialogDrawing() {
    if (ok_ && previous_ != RUX_NO_WINDOW && rux_window_type(previous_) != RUX_NO_WINDOW)
        rux_winset(previous_);
}

} // namespace rux::dialogs

using namespace rux::dialogs;

extern "C" {

widget_t *do_winstuff1(int mode, int use_cache, window_t *record, unitptr unit) {
    if (record == nullptr) return nullptr;
    widget_t *made = nullptr;
    if (mode == 0) made = create(use_cache, record);
    Layout *layout = layout_of(record);
    if (layout == nullptr) return made;
    const PassMode pass = mode == 0    ? PassMode::create
                          : mode == 1  ? PassMode::redraw
                          : mode == 3  ? PassMode::relayout_grow
                          : mode == -2 ? PassMode::relayout_warp
                                       : PassMode::relayout;
    const bool relayout = mode == 2 || mode == -2 || mode == 3;
    DialogDrawing drawing(record);
    {
        LayoutPass p(pass, record, *layout, drawing.ok() && (mode == 0 || mode == 1));
        p.run();
        if (relayout) {
            show_or_hide_areas(record, unit);
            /* the visible lines' heights from 2, as the constructor sums
             * them, so that a fold closed and opened again gives the
             * window back its height */
            int height = 2 + p.depth();
            if (height < 1) height = 1;
            const int width = p.widest() * record->char_width;
            record->layout_height = height;
            record->lines = p.lines() > 0 ? p.lines() : 1;
            const bool changed = height != record->height || (width > 0 && width != record->width);
            if (changed) {
                if (width > 0) record->width = width;
                record->height = height;
                if (!record->is_subwindow && record->window >= 0) {
                    if (mode == -2)
                        rux_resize_window1(record->width, height, record->window);
                    else if (mode == 2 || mode == 3)
                        rux_resize_window(record->width, height, record->window);
                    else
                        rux_resize_window0(record->width, height, record->window);
                }
                /* the widgets move with the new height */
                LayoutPass again(PassMode::relayout, record, *layout, false);
                again.run();
                update_area_info(record);
            }
        }
    }
    if (relayout) {
        redraw_all(record, unit);
        if (unit) rux_ctrl_all_embedded_clients(-48, unit);
    }
    reset_global_widths();
    return made;
}

widget_t *create_widget_list(int use_cache, window_t *record, unitptr unit) {
    return do_winstuff1(0, use_cache, record, unit);
}

void do_layout_and_draw_nonwidgets(window_t *record, unitptr unit) {
    do_winstuff1(1, 0, record, unit);
}

void redo_widget_layout(int warping, window_t *record, unitptr unit) {
    do_winstuff1(warping ? -2 : 2, 0, record, unit);
}

void update_zoom_status(int warping, window_t *record, unitptr unit) {
    if (record == nullptr) return;
    redo_widget_layout(warping, record, unit);
    rux_XSync();
    record->zoom_pending = 0;
}

int open_windows_of(unitptr unit) {
    window_t *record = rux_window_record(unit);
    if (record == nullptr) return -1;
    if (record->is_subwindow) return record->winfo ? record->winfo->window : record->window;
    if (!dialog_is_shown(record)) {
        rux_set_window_background(record->window, 10);
        const int id = rux_reopen_window(record->window, record->x, record->y, record->width,
                                         record->height, record->name);
        if (id < 0) return -1;
        record->window = id;
        record->open = 1;
        rux_register_window(id, 1, record->width, record->height, record->name, unit);
        if (unit->flags & UNIT_OWNS_WINDOW) {
            for (widget_t *w = record->widgets; w; w = w->older) {
                if ((w->type != '=' && w->type != 'P') || (w->flags & RUX_WF_HIDDEN)) continue;
                const int sub = rux_reopen_subwindow(id, w->label, unit);
                if (sub < 0) continue;
                w->subwindow = sub;
                unitptr client = rux_find_main_window_client(sub);
                if (client && client != unit && client->ctrl) client->ctrl(-48, client);
            }
        }
        clr_window(id, 2);
        do_winstuff1(1, 0, record, unit);
        draw_widgets(record, 1);
    }
    rux_winset(record->window);
    if (record->zoom_pending) update_zoom_status(1, record, unit);
    return record->window;
}

} // extern "C"
