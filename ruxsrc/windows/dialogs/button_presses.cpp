/* Buttons pressed from outside a dialog: found by their label or their accelerator letter, pressed as a click just inside their right edge, and masked or unmasked by label.
 *
 * Buttons, exit buttons, help buttons and folds can be pressed; the search
 * runs from the newest widget, so the last matching one in the format
 * wins. */
#include <cctype>
#include <cstring>
#include <string>

#include "rux_x11.h"

#include "dialog_control.h"
#include "windows/widgets/widgets_internal.h"

using namespace rux::dialogs;

namespace {

bool is_pressable(const widget_t *w) {
    return is_button(w->type) || w->type == 'R' || w->type == 'X' || w->type == '?' ||
           is_fold(w->type);
}

/* The label with its backquotes dropped and its outer blanks removed. */
std::string plain_label(const char *label) {
    std::string s;
    for (const char *p = label ? label : ""; *p; ++p)
        if (*p != '`') s += *p;
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

bool label_begins_with(const char *label, const char *text) {
    const std::string plain = plain_label(label);
    const size_t n = std::strlen(text);
    if (plain.compare(0, n, text) != 0) return false;
    return plain.size() == n || std::strchr(" |~", plain[n]) != nullptr;
}

/* The accelerator as last drawn, else as the label marks it for the
 * button's current setting. */
int accelerator_of(const widget_t *w) {
    if (w->accelerator) return static_cast<unsigned char>(w->accelerator);
    return static_cast<unsigned char>(rux::widgets::button_text(w->label, w->state).accel);
}

void set_masked(const char *label, widget_t *list, int redraw) {
    if (label == nullptr) return;
    for (widget_t *w = list; w; w = w->older)
        if (is_button(w->type) && w->label && std::strcmp(w->label, label) == 0) w->redraw = redraw;
}

} // namespace

namespace rux::dialogs {

widget_t *labelled_button(const char *text, widget_t *list) {
    if (text == nullptr) return nullptr;
    for (widget_t *w = list; w; w = w->older)
        if (is_pressable(w) && label_begins_with(w->label, text)) return w;
    return nullptr;
}

widget_t *return_button(widget_t *list) {
    if (widget_t *ok = labelled_button("Ok", list)) return ok;
    for (widget_t *w = list; w; w = w->older)
        if ((w->type == 'R' || w->type == 'X') && w->redraw != -1) return w;
    return nullptr;
}

widget_t *marked_button(int key, widget_t *list) {
    if (key == 0) return nullptr;
    const int want = std::tolower(static_cast<unsigned char>(key));
    for (widget_t *w = list; w; w = w->older) {
        if (!is_pressable(w)) continue;
        const int accel = accelerator_of(w);
        if (accel && std::tolower(accel) == want) return w;
    }
    return nullptr;
}

widget_t *press_widget(widget_t *w, widget_t *list) {
    if (w == nullptr) return nullptr;
    return selected(w->x2 - 1, w->y1 + 1, 0, w, nullptr, list);
}

void mask_buttons(const char *label, widget_t *list) { set_masked(label, list, -1); }
void unmask_buttons(const char *label, widget_t *list) { set_masked(label, list, 1); }

} // namespace rux::dialogs

namespace {

/* The pressed widget's release: values out, relayout or redraw, the
 * callbacks, and a closing button's window closed. */
int press_in_dialog(widget_t *w, window_t *record, unitptr unit) {
    if (w == nullptr || record == nullptr || !record->open) return 0;
    if (press_widget(w, record->widgets) == nullptr) return 0;
    finish_after_button_press(w, unit);
    return 1;
}

/* The point of the dialog window that should come under the pointer for
 * a button: its centre, half a font height for "Cancel" and "Ok" in a
 * dialog with folds, the lower left corner without a button. */
void target_of(const char *text, const widget_t *w, const window_t *record, int *x, int *y) {
    *x = 0;
    *y = 0;
    if (w == nullptr) return;
    *x = (w->x1 + w->x2) / 2;
    *y = (w->y1 + w->y2) / 2;
    bool folds = false;
    for (const widget_t *o = record->widgets; o; o = o->older) folds = folds || is_fold(o->type);
    if (folds && text && (std::strcmp(text, "Cancel") == 0 || std::strcmp(text, "Ok") == 0))
        *y = record->char_height / 2;
}

} // namespace

extern "C" {

widget_t *get_labelled_button(const char *text, unitptr unit) {
    window_t *record = rux_window_record(unit);
    return record ? labelled_button(text, record->widgets) : nullptr;
}

int rux_press_labelled_button(const char *text, unitptr unit) {
    window_t *record = rux_window_record(unit);
    return record ? press_in_dialog(labelled_button(text, record->widgets), record, unit) : 0;
}

int rux_press_marked_button(int key, unitptr unit) {
    window_t *record = rux_window_record(unit);
    return record ? press_in_dialog(marked_button(key, record->widgets), record, unit) : 0;
}

void finish_after_button_press(widget_t *widget, unitptr unit) {
    window_t *record = rux_window_record(unit);
    if (record == nullptr || widget == nullptr) return;
    set_output_values(record, 0, unit);
    /* the callbacks of every widget the press changed (a group's other
     * buttons too) become pending before the redraw clears the marks */
    for (widget_t *w = record->widgets; w; w = w->older) activate_callback(w);
    if (is_fold(widget->type)) {
        const int before = rux_add_warping(2);
        update_zoom_status(widget->type == 'Z' ? 1 : 0, record, unit);
        if (!(before & 2)) rux_del_warping(2);
        if (record->open) draw_widgets(record, 1);
    } else if (record->open) {
        draw_widgets(record, 0);
    }
    do_callbacks(record, unit, 1);
    if (widget->type == 'c' || widget->type == 'C' || widget->type == 'X')
        close_keeping_origin(record, unit);
}

void rux_mask_button(const char *label, unitptr unit) {
    if (window_t *record = rux_window_record(unit)) mask_buttons(label, record->widgets);
}

void rux_unmask_button(const char *label, unitptr unit) {
    if (window_t *record = rux_window_record(unit)) unmask_buttons(label, record->widgets);
}

void rux_warp_window_button(const char *text, unitptr unit) {
    window_t *record = rux_window_record(unit);
    if (record == nullptr) return;
    const widget_t *w = text ? labelled_button(text, record->widgets) : nullptr;
    if (text && w == nullptr) return;
    int px = 0, py = 0, buttons[3] = {0, 0, 0};
    if (rux_XDisplay() == nullptr) return;
    rux_pointer_xy(&px, &py, buttons);
    int tx = 0, ty = 0;
    target_of(text, w, record, &tx, &ty);
    rux_move_input_window(px - tx, py - ty, unit);
}

void rux_warp_window_to_button(const char *text, unitptr unit) {
    if (rux_get_warping(1)) rux_warp_window_button(text, unit);
}

void rux_warp_pointer_to_button(const char *text, unitptr unit) {
    window_t *record = rux_window_record(unit);
    if (record == nullptr || !rux_get_warping(2) || !record->open) return;
    const widget_t *w = labelled_button(text, record->widgets);
    if (w == nullptr) return;
    ctrl_unit(W_GETPOS, unit);
    /* where the window really is: a window manager may have moved it */
    int ox = record->x, oy = record->y;
    const int current = rux_winget();
    rux_winset(record->window);
    rux_getorigin(&ox, &oy);
    rux_winset(current);
    int px = 0, py = 0, buttons[3] = {0, 0, 0};
    if (rux_XDisplay() == nullptr) return;
    rux_pointer_xy(&px, &py, buttons);
    int tx = 0, ty = 0;
    target_of(text, w, record, &tx, &ty);
    rux_warp_pointer(ox + tx - px, oy + ty - py);
}

void rux_warp_to_button(const char *text, unitptr unit) {
    rux_warp_window_to_button(text, unit);
    rux_warp_pointer_to_button(text, unit);
}

} // extern "C"
