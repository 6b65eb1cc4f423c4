/* Copies of dialog units and the small accessors of the dialog record: fold states copied between dialogs, a button's type changed, the format and the stored window name.
 *
 * A copy is made by the constructor from the source's format, so its
 * widgets, pins and windows are laid out exactly as the source's; then the
 * values, texts, folds and window state of the source are carried over. */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_control.h"

using namespace rux::dialogs;

namespace {

std::vector<widget_t *> format_order(widget_t *list) {
    std::vector<widget_t *> out;
    for (widget_t *w = list ? find_end(list) : nullptr; w; w = w->newer) out.push_back(w);
    return out;
}

void copy_float(pin *to, pin *from) {
    const float *v = from ? static_cast<const float *>(get_adr(from)) : nullptr;
    float *d = to ? static_cast<float *>(get_adr(to)) : nullptr;
    if (v && d) *d = *v;
}

} // namespace

extern "C" {

void rux_copy_zoom_status(unitptr destination, unitptr source) {
    window_t *to = rux_window_record(destination);
    const window_t *from = rux_window_record(source);
    if (to == nullptr || from == nullptr) return;
    const widget_t *s = from->widgets;
    for (widget_t *d = to->widgets; d; d = d->older) {
        if (!is_fold(d->type)) continue;
        while (s && !is_fold(s->type)) s = s->older;
        if (s == nullptr) return;
        if (d->state != s->state) to->zoom_pending = 1;
        d->state = s->state;
        d->flags = s->flags;
        s = s->older;
    }
}

int rux_change_button_type(int letter, int field, int pin, unitptr unit) {
    window_t *r = rux_window_record(unit);
    if (r == nullptr || (letter != 'b' && letter != 'd')) return 0;
    if (pin < 0 && field >= 0 && field < unit->nout && unit->out[field])
        pin += unit->out[field]->np;
    for (widget_t *w = r->widgets; w; w = w->older) {
        if (!is_button(w->type) || w->connector != field || w->pin != pin) continue;
        const int old = w->type;
        w->type = static_cast<char>(letter);
        return old;
    }
    return 0;
}

const char *input_wdw_fmt(unitptr unit) {
    const window_t *r = rux_window_record(unit);
    return r ? r->format : nullptr;
}

void rux_set_input_wdw_title(const char *title, unitptr unit) {
    window_t *r = rux_window_record(unit);
    if (r == nullptr || title == nullptr) return;
    char *copy = strdup(title);
    if (copy == nullptr) return;
    std::free(r->name);
    r->name = copy;
}

unitptr copy_of_input_window(unitptr unit, int dx, int dy, unitptr host) {
    window_t *from = rux_window_record(unit);
    if (from == nullptr || !rux_is_input_window_unit(unit)) return nullptr;
    const std::string name = from->name && *from->name ? from->name : ".";
    const std::string spec = name + " " + std::to_string(from->x + dx) + " " +
                             std::to_string(from->y + dy) + " " + std::to_string(from->width) +
                             " " + std::to_string(from->height);
    unitptr copy = input_window(0, spec.c_str(), from->format, host);
    window_t *to = rux_window_record(copy);
    if (to == nullptr) return nullptr;
    copy->flags = unit->flags;
    to->stay_closed = from->stay_closed;
    to->patch_level = from->patch_level;

    const std::vector<widget_t *> source = format_order(from->widgets);
    const std::vector<widget_t *> target = format_order(to->widgets);
    const bool one_from = from->one_text_field != 0, one_to = to->one_text_field != 0;
    for (size_t k = 0; k < source.size() && k < target.size(); ++k) {
        widget_t *s = source[k], *t = target[k];
        if (is_button(s->type) || is_slider(s->type)) {
            float *v = static_cast<float *>(get_adr(value_pin(t, copy)));
            if (v) *v = s->value;
        }
        if (is_text_bearing(s->type)) {
            if (is_number(s->type)) copy_float(value_pin(t, copy), value_pin(s, unit));
            const TextPins a = text_pins(s, unit, one_from), b = text_pins(t, copy, one_to);
            if (a.text && b.text && t_of_p(a.text) == 't' && t_of_p(b.text) == 't') {
                const char *text = static_cast<const char *>(get_adr(a.text));
                if (text && dim_of_p(b.text) < static_cast<int>(std::strlen(text)))
                    RuxPinStrRealloc(b.text, static_cast<int>(std::strlen(text)));
                if (text) RuxPinStrCpy(b.text, text);
            }
            copy_float(b.window_cursor, a.window_cursor);
            copy_float(b.text_cursor, a.text_cursor);
        }
    }
    rux_copy_zoom_status(copy, unit);
    if (from->open != to->open) ctrl_window_unit(from->open ? W_OPEN : W_CLOSE, copy);
    if (to->open && to->zoom_pending) update_zoom_status(0, to, copy);
    ctrl_window_unit(T_GET_PINS, copy);
    initialize_buttons(copy);
    if (to->open) draw_widgets(to, 1);
    return copy;
}

} // extern "C"
