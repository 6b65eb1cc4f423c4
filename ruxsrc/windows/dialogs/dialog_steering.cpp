/* What other code calls to steer a dialog unit through its record: widget initialisation and output values, setting a widget from a "field:pin:value" text and auto-exit, replacing a marked region, moving the window, and a fresh position record.
 *
 * The dialog record is found from the unit; for any other unit these
 * calls do nothing (and report failure where they have a result). */
#include <cstdlib>
#include <string>

#include "dialog_control.h"
#include "rux_x11.h"

using namespace rux::dialogs;

extern "C" {

widget_t *initialize_widgets(widget_t *list, widget_t **first_text, int *flag, unitptr unit) {
    const window_t *record = rux_window_record(unit);
    if (flag) *flag = 0;
    return initialize_widget_list(list, unit, record && record->one_text_field, first_text);
}

void set_output_values(window_t *record, int all, unitptr unit) {
    if (record == nullptr) return;
    write_widget_values(record->widgets, all != 0, unit, record->one_text_field != 0);
    record->outputs_written = 1;
}

widget_t *rux_set_widget(const char *spec, unitptr unit) {
    window_t *record = rux_window_record(unit);
    return record ? set_widget_by_spec(record->widgets, spec, unit) : nullptr;
}

void rux_window_autoexit(int window, const char *spec) { set_auto_exit(window, spec); }

void auto_exit_action(unitptr unit) {
    window_t *record = rux_window_record(unit);
    const char *armed = auto_exit_spec();
    if (record && armed && auto_exit_window() == record->window) {
        const std::string spec = armed;
        if (rux_set_widget(spec.c_str(), unit)) {
            if (record->open) draw_widgets(record, 0);
            rux_XFlush0();
        } else if (!spec.empty()) {
            rux_warning(
                "Failed to set specified widget (%s) \nwhen auto-exiting input window \"%s\" "
                "\n(specified widget does not exist or is not a \n button widget or specified "
                "value is improper!) \n",
                spec.c_str(), record->name ? record->name : "");
        }
        set_auto_exit(-1, nullptr);
        rux_remove_events(KeyPressMask | KeyReleaseMask, record->window);
        return;
    }
    set_auto_exit(-1, nullptr);
}

int rux_replace_region(const char *text, int index, unitptr unit) {
    window_t *record = rux_window_record(unit);
    if (record == nullptr || record->one_text_field) return -1;
    widget_t *field = nullptr;
    for (widget_t *w = record->widgets; w && !field; w = w->older) {
        if (!is_text_bearing(w->type) || w->text_index != index || w->textstate == nullptr)
            continue;
        const TextPins pins = text_pins(w, unit, false);
        if (pins.text && t_of_p(pins.text) == 't') field = w;
    }
    if (field == nullptr) return -1;
    textwinstate *ts = field->textstate;
    kill_region(ts);
    set_mark_at_cursor(ts);
    int result = 0;
    for (const char *p = text; p && *p; ++p) {
        if (rux_insert_ch0(static_cast<unsigned char>(*p), ts) <= 0) {
            result = -1;
            break;
        }
    }
    ts->redraw = -1;
    field->redraw = 1;
    return result;
}

void rux_move_input_window(int x, int y, unitptr unit) {
    window_t *record = rux_window_record(unit);
    if (record == nullptr) return;
    if (record->open && !record->is_subwindow) {
        const int current = rux_winget();
        rux_winset(record->window);
        rux_winmove(x, y);
        rux_winset(current);
    }
    record->x = x;
    record->y = y;
}

void freeposinfo(const char *label, int n, unitptr unit) {
    window_t *record = rux_window_record(unit);
    if (record == nullptr) return;
    const char *text = label ? label : "";
    rux_printf("%s %d\n", text, n);
    std::free(record->positions);
    record->positions = nullptr;
    rux_printf("%s %d\n", text, n);
    rux_printf("%s %d\n", text, n);
    record->positions = rux_make_posinfo();
    rux_printf("%s %d\n", text, n);
}

} // extern "C"
