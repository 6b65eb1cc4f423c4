/* Values between a dialog's widgets and its unit's pins: the texts and cursors taken from the pins when a run starts, the values, texts and cursors written back, the entry checks, completeness, the reset of buttons, and setting a button from a "field:pin:value" text.
 *
 * A widget whose pin does not exist writes to RUX_DUMMY_PIN, so a dialog
 * with fewer pins than widgets never writes outside its unit. */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dialog_control.h"

using namespace rux::dialogs;

namespace {

/* The initial token for the next dialog that initialises its widgets and
 * the text index it is meant for (-1: the first plain text field). */
std::optional<std::string> gInitialToken;
int gInitialTokenIndex = -1;

int gButtonReset = 1;

/* Auto-exit: the window it is armed for (-1 none) and its widget spec. */
int gAutoExitWindow = -1;
std::optional<std::string> gAutoExitSpec;

bool is_exit_button(int type) { return type == 'R' || type == 'X'; }
bool is_push_button(int type) { return type && std::strchr("dDcC", type); }
bool is_plain_text(int type) { return type && std::strchr("tTmM", type); }
bool is_value_widget(int type) { return is_button(type) || is_number(type) || is_slider(type); }

float read_float(pin *p) {
    const void *a = p ? get_adr(p) : nullptr;
    return a ? *static_cast<const float *>(a) : 0.0f;
}

void write_float(pin *p, float v) {
    if (p && p->adr) *static_cast<float *>(p->adr) = v;
}

int read_int(pin *p) {
    const float v = read_float(p);
    return std::isfinite(v) ? to_int(v) : 0;
}

widget_t *attached_scrollbar(const widget_t *w) {
    return w && w->newer && w->newer->type == '^' ? w->newer : nullptr;
}

int first_visible_line(const textwinstate *ts) { return ts->cyt - ts->cyw; }

/* The scrollbar of a text-bearing widget set to the text's visible range;
 * redrawn when the thumb moved. */
void recentre_scrollbar(widget_t *w) {
    widget_t *bar = attached_scrollbar(w);
    if (bar == nullptr || w->textstate == nullptr) return;
    const float before = bar->value;
    set_sb_value(find_sb_center(w->textstate), bar);
    if (bar->value != before) bar->redraw = 1;
}

std::string text_of(const textwinstate *ts, size_t limit) {
    std::vector<char> buffer(limit + 1);
    mktext(buffer.data(), static_cast<int>(buffer.size()), ts);
    return buffer.data();
}

/* The whole text, however long it has grown. */
std::string whole_text(const textwinstate *ts) {
    size_t size = 0;
    for (const textline *l = ts && ts->cl ? findfirstline(ts) : nullptr; l; l = l->next)
        size += static_cast<size_t>(l->len) + 1;
    return size ? text_of(ts, size) : std::string();
}

/* The text a number field's value is taken from: all of its one line,
 * however many records hold it. */
std::string current_line(const widget_t *w) { return number_field_line(w); }

/* Lists take their pin's text only while their listing is at most two
 * lines: a directory listed by the user is kept. */
bool takes_text_from_pin(const widget_t *w) {
    return w->type != 'A' || (w->textstate && w->textstate->last < 2);
}

bool token_meant_for(const widget_t *w) {
    if (!gInitialToken) return false;
    return gInitialTokenIndex == -1 ? is_plain_text(w->type) : w->text_index == gInitialTokenIndex;
}

void give_focus(widget_t *w) {
    w->state = 1;
    w->flags = (w->flags | RUX_WF_FOCUSED) & ~RUX_WF_FOCUS_LEFT;
    w->redraw = 1;
}

void write_text(widget_t *w, pin *p, bool all) {
    textwinstate *ts = w->textstate;
    if (ts == nullptr || p == nullptr || t_of_p(p) != 't') return;
    if (w->type == 'm' || w->type == 'M') return;
    const long size = std::max(0L, static_cast<long>(ts->cols) * std::max(ts->rows, 1));
    std::string text;
    if (w->type == 'A' && !all) {
        std::vector<char> path(static_cast<size_t>(size) + 1);
        cpy_selected_path(path.data(), static_cast<int>(path.size()), ts);
        text = path.data();
    } else {
        text = text_of(ts, static_cast<size_t>(size));
    }
    if (ts->growbase != 0 && dim_of_p(p) < size) RuxPinStrRealloc(p, static_cast<int>(size));
    /* a number is never cut: its pin grows to hold it whole */
    if (is_number(w->type) && dim_of_p(p) < static_cast<long>(text.size()))
        RuxPinStrRealloc(p, static_cast<int>(text.size()));
    if (static_cast<long>(text.size()) > size && !is_number(w->type))
        text.resize(static_cast<size_t>(size));
    RuxPinStrCpy(p, text.c_str());
}

widget_t *exit_button_of(widget_t *list) {
    for (widget_t *w = list; w; w = w->older)
        if (is_exit_button(w->type) && w->redraw != -1) return w;
    return nullptr;
}

/* Connector fields and the value widgets on each, from the list. */
std::vector<int> pins_per_connector(const widget_t *list) {
    std::vector<int> pins;
    for (const widget_t *w = list; w; w = w->older) {
        if (!is_value_widget(w->type) || w->connector < 0) continue;
        if (static_cast<size_t>(w->connector) >= pins.size())
            pins.resize(static_cast<size_t>(w->connector) + 1, 0);
        ++pins[static_cast<size_t>(w->connector)];
    }
    return pins;
}

} // namespace

namespace rux::dialogs {

const char *auto_exit_spec() { return gAutoExitSpec ? gAutoExitSpec->c_str() : nullptr; }
int auto_exit_window() { return gAutoExitWindow; }
void set_auto_exit(int window, const char *spec) {
    gAutoExitWindow = window;
    if (spec)
        gAutoExitSpec = spec;
    else
        gAutoExitSpec.reset();
}
bool button_reset_enabled() { return gButtonReset != 0; }

int filter_letter(int type) {
    switch (type) {
        case 'i':
        case 'I':
            return 'i';
        case 'j':
        case 'J':
            return 'j';
        case 'f':
        case 'F':
            return 'f';
        case 'g':
        case 'G':
            return 'g';
        default:
            return is_text_bearing(type) ? 't' : 0;
    }
}

pin *value_pin(const widget_t *w, unitptr u) {
    if (w == nullptr || is_not_unit(u) || w->connector < 0 || w->connector >= u->nout)
        return RUX_DUMMY_PIN;
    field *f = u->out[w->connector];
    if (f == nullptr || w->pin < 0 || w->pin >= f->np || t_of_p(f->p[w->pin]) != 's')
        return RUX_DUMMY_PIN;
    return f->p[w->pin];
}

TextPins text_pins(const widget_t *w, unitptr u, bool one_text_field) {
    TextPins t;
    if (w == nullptr || is_not_unit(u) || u->nout < 1) return t;
    const int index = one_text_field ? u->nout - 1 : w->text_index;
    const int base = one_text_field ? 3 * w->text_index : 0;
    if (index < 0 || index >= u->nout || base < 0) return t;
    field *f = u->out[index];
    auto at = [f](int k) -> pin * { return f && k < f->np ? f->p[k] : nullptr; };
    t.text = at(base);
    t.window_cursor = at(base + 1);
    t.text_cursor = at(base + 2);
    return t;
}

void number_from_pins(widget_t *w, unitptr u, bool one_text_field) {
    if (w == nullptr || w->textstate == nullptr || !is_number(w->type)) return;
    const TextPins pins = text_pins(w, u, one_text_field);
    const bool has_text = pins.text && t_of_p(pins.text) == 't' && get_adr(pins.text);
    const std::string shown = whole_text(w->textstate);
    const std::string text = has_text ? static_cast<const char *>(get_adr(pins.text)) : shown;
    pin *vp = value_pin(w, u);
    const bool has_value = vp != RUX_DUMMY_PIN;
    const float held = has_value ? read_float(vp) : w->value;
    /* whichever pin was written since the field last showed its pins wins */
    if (text != shown) {
        std::string copy = text;
        mktextwinstate(copy.data(), w->textstate);
        float typed = 0;
        if (input_filter()(text.c_str(), filter_letter(w->type), &typed)) {
            w->value = typed;
            write_float(vp, typed);
        }
        return;
    }
    const bool value_changed = has_value && !(held == w->value);
    if (value_changed) {
        w->value = held;
        show_number_value(w);
    }
}

widget_t *initialize_widget_list(widget_t *list, unitptr u, bool one_text_field,
                                 widget_t **first_text) {
    widget_t *first = find_end(list);
    widget_t *focus = nullptr, *first_enabled = nullptr, *first_bearing = nullptr;
    for (widget_t *w = first; w; w = w->newer) {
        if (is_text_bearing(w->type) && first_bearing == nullptr) first_bearing = w;
        if (w->redraw == -1) continue;
        w->edited = 0;
        if (is_text_bearing(w->type) && w->state != 0 && focus == nullptr) focus = w;
        if (first_enabled == nullptr &&
            (is_text_bearing(w->type) || is_button(w->type) || is_exit_button(w->type) ||
             w->type == '?' || is_slider(w->type) || w->type == '!' || w->type == '^'))
            first_enabled = w;
    }
    if (first_text) *first_text = first_bearing;

    for (widget_t *w = first; w; w = w->newer) {
        if (w->type == '=' || w->type == 'P') w->state = 0;
        if (!is_text_bearing(w->type) || w->textstate == nullptr) continue;
        textwinstate *ts = w->textstate;
        const TextPins pins = text_pins(w, u, one_text_field);
        if (is_number(w->type)) {
            number_from_pins(w, u, one_text_field);
        } else if (takes_text_from_pin(w) && pins.text && t_of_p(pins.text) == 't') {
            const char *text = static_cast<const char *>(get_adr(pins.text));
            std::string copy = text ? text : "";
            mktextwinstate(copy.data(), ts);
        }
        if (token_meant_for(w)) {
            const std::string token = *gInitialToken;
            gInitialToken.reset();
            const int found = rux_forward_find(token.c_str(), ts);
            if (found < 51) ts->cyw = std::min(std::abs(ts->vrows) / 5, ts->cyt);
            give_focus(w);
            focus = w;
            ts->redraw = -1;
            recentre_scrollbar(w);
        } else {
            reposition_cursor(w, one_text_field, w->text_index, u);
        }
        set_cursor_pins(w, one_text_field, u);
        recentre_scrollbar(w);
    }
    return focus ? focus : first_enabled;
}

void write_widget_values(widget_t *list, bool all, unitptr u, bool one_text_field) {
    for (widget_t *w = find_end(list); w; w = w->newer) {
        if (is_button(w->type) || is_slider(w->type)) {
            write_float(value_pin(w, u), w->value);
            continue;
        }
        if (!is_text_bearing(w->type)) continue;
        const TextPins pins = text_pins(w, u, one_text_field);
        write_text(w, pins.text, all);
        set_cursor_pins(w, one_text_field, u);
        if (is_number(w->type)) {
            const std::string line = current_line(w);
            input_filter()(line.c_str(), filter_letter(w->type), &w->value);
            write_float(value_pin(w, u), w->value);
        }
    }
}

widget_t *set_widget_by_spec(widget_t *list, const char *spec, unitptr u) {
    if (list == nullptr || spec == nullptr) return nullptr;
    if (std::strstr(spec, "%R") == nullptr) {
        if (widget_t *exit = exit_button_of(list)) {
            exit->value = 1;
            exit->state = 1;
            exit->edited = 1;
            exit->redraw = 1;
            return exit;
        }
    }
    int field_index = 0, pin_index = 0;
    char value_text[100] = "1";
    std::sscanf(spec, "%d:%d:%99s", &field_index, &pin_index, value_text);
    char *end = nullptr;
    const double value = std::strtod(value_text, &end);
    if (end == value_text || !std::isfinite(value)) return nullptr;

    const std::vector<int> pins = pins_per_connector(list);
    const int fields = static_cast<int>(pins.size());
    if (field_index < 0) field_index += fields;
    if (field_index < 0 || field_index >= fields) return nullptr;
    const int count = pins[static_cast<size_t>(field_index)];
    if (pin_index < 0) pin_index += count;
    if (pin_index < 0 || pin_index >= count) return nullptr;

    for (widget_t *w = list; w; w = w->older) {
        if (!is_value_widget(w->type) || w->connector != field_index || w->pin != pin_index)
            continue;
        if (!is_button(w->type)) return nullptr;
        const double lo = std::min(w->min, w->max), hi = std::max(w->min, w->max);
        if (value < lo || value > hi) return nullptr;
        set_button_widget(w, static_cast<float>(value));
        write_float(value_pin(w, u), w->value);
        return w;
    }
    return nullptr;
}

} // namespace rux::dialogs

extern "C" {

void reposition_cursor(widget_t *widget, int one_field, int field_index, unitptr unit) {
    (void)field_index;
    if (widget == nullptr || widget->textstate == nullptr || widget->textstate->cl == nullptr)
        return;
    textwinstate *ts = widget->textstate;
    const TextPins pins = text_pins(widget, unit, one_field != 0);
    const int view_before = first_visible_line(ts);
    int column = 0, line = 0, wcol = 0, wrow = 0;
    rux_cursor_1d_to_2d(read_int(pins.text_cursor), &column, &line, 0, ts);
    if (ts->vcols > 0)
        rux_cursor_1d_to_2d(std::max(0, read_int(pins.window_cursor)), &wcol, &wrow, 1, ts);
    ts->cl = rux_find_line(line, ts);
    ts->cyt = ts->cl->num;
    ts->cxt = std::min(column, ts->cl->len);
    ts->cyw = std::min(wrow, ts->cyt);
    ts->cxw = wcol;
    catch_cursor(ts);
    if (first_visible_line(ts) != view_before) {
        ts->redraw = -1;
        if (widget_t *bar = attached_scrollbar(widget)) bar->redraw = 1;
    }
}

void set_cursor_pins(widget_t *widget, int one_field, unitptr unit) {
    if (widget == nullptr || widget->textstate == nullptr) return;
    const textwinstate *ts = widget->textstate;
    const TextPins pins = text_pins(widget, unit, one_field != 0);
    if (pins.window_cursor && t_of_p(pins.window_cursor) == 's')
        write_float(pins.window_cursor, static_cast<float>(ts->cxw + ts->cyw * ts->vcols));
    if (pins.text_cursor && t_of_p(pins.text_cursor) == 's')
        write_float(pins.text_cursor,
                    static_cast<float>(rux_cursor_2d_to_1d(ts->cxt, ts->cyt, 0, ts)));
}

int EnsureLegalFieldContent(widget_t *widget, char *message) {
    if (widget == nullptr || !is_text_bearing(widget->type)) return 1;
    const int letter = filter_letter(widget->type);
    float v = widget->value;
    if (letter == 't') {
        const std::string text = whole_text(widget->textstate);
        if (input_filter()(text.c_str(), 't', &v)) return 1;
        if (message) std::snprintf(message, RUX_FIELD_MESSAGE_LEN, "%s", "invalid entry");
        return 0;
    }
    const std::string line = current_line(widget);
    if (!input_filter()(line.c_str(), letter, &v)) {
        if (message) std::snprintf(message, RUX_FIELD_MESSAGE_LEN, "%s", "invalid entry");
        return 0;
    }
    const bool blank = may_be_blank(widget->type) && v == RUX_BLANK_ENTRY;
    if (!blank && !(v >= widget->min && v <= widget->max)) {
        if (message)
            std::snprintf(message, RUX_FIELD_MESSAGE_LEN, "value out of range [%d,%d]",
                          to_int(widget->min), to_int(widget->max));
        return 0;
    }
    widget->value = v;
    return 1;
}

int okinput(widget_t *list) {
    int changed = 0;
    bool mandatory_left = false;
    for (widget_t *w = list; w; w = w->older) {
        if (w->redraw == -1 || w->type == '^') continue;
        if (w->edited > 0) ++changed;
        if (is_exit_button(w->type) || w->type == 'c' || w->type == 'C') return w->edited > 0;
        if (std::strchr("BCDIJSTFGM", w->type) && w->type && w->edited <= 0) mandatory_left = true;
    }
    return !mandatory_left && changed > 0;
}

int reset_OK_and_DC_buttons(widget_t *list, unitptr unit) {
    int exits = 0;
    for (widget_t *w = list; w; w = w->older) {
        if (w->redraw == -1) continue;
        w->edited = 0;
        const bool was_on = w->state != 0;
        if (is_push_button(w->type)) {
            w->state = 0;
            w->value = w->min;
            write_float(value_pin(w, unit), w->value);
        } else if (w->type == '?' || is_exit_button(w->type)) {
            w->state = 0;
            if (is_exit_button(w->type)) ++exits;
        } else {
            continue;
        }
        if (was_on) w->redraw = 1;
    }
    return exits;
}

int confirm_escape(const widget_t *widget) {
    if (widget == nullptr || (widget->type != 't' && widget->type != 'T')) return 0;
    const textwinstate *ts = widget->textstate;
    if (ts == nullptr || ts->rows < 3 || ts->vcols < 41) return 0;
    return static_cast<long>(ts->rows) * ts->cols > 200 || attached_scrollbar(widget) != nullptr;
}

int wdw_close_option(const char *format) {
    if (format == nullptr) return 0;
    for (const char *p = std::strstr(format, "%h"); p; p = std::strstr(p + 1, "%h"))
        if (p == format || p[-1] != '%') return 1;
    return 0;
}

void set_button_widget(widget_t *button, float value) {
    if (button == nullptr) return;
    const int settings = getNumButtonSettings(button->label);
    if (settings <= 2) {
        if (std::fabs(value - button->max) < std::fabs(value - button->min)) {
            button->value = button->max;
            button->state = 1;
        } else {
            button->value = button->min;
            button->state = 0;
        }
    } else {
        /* signed, so that a range given downwards steps like a click */
        button->state = setting_of(button, value, settings);
        button->value = button->min + static_cast<float>(button->state) * button_step(button, settings);
    }
    button->edited = 1;
    button->redraw = 1;
}

void rux_set_initial_token(const char *text, int index) {
    if (text == nullptr) {
        gInitialToken.reset();
        gInitialTokenIndex = -1;
        return;
    }
    gInitialToken = text;
    gInitialTokenIndex = index;
}

int rux_disable_button_reset(void) {
    const int previous = gButtonReset;
    gButtonReset = 0;
    return previous;
}

int rux_enable_button_reset(void) {
    const int previous = gButtonReset;
    gButtonReset = 1;
    return previous;
}

} // extern "C"
