/* The ctrl slot of dialog units: opening, closing, redrawing, positions, moving texts between widgets and pins, embedding into a host window; with the window information of a dialog unit and the small queries the editor and the window queue ask.
 *
 * A dialog of its own keeps a window information record of its own that
 * follows its window; an embedded dialog uses its host's. The window
 * queue asks for it through its unit service, installed here. */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "dialog_control.h"
#include "windows/window_queue.h"

using namespace rux::dialogs;

namespace {

constexpr int kBackground = 10;
// Modes beyond the W_ and T_ ones. An embedded dialog ignores W_OPEN and W_REDRAW sent to it
// directly; kHostOpens and kFromHost take their place and are translated in ctrl_window_unit.
constexpr int kAttach = -38;
constexpr int kWindowId = -50;
constexpr int kWritePositions = -53;
constexpr int kReadPositions = -54;
constexpr int kDropHost = -55;
constexpr int kFromHost = -48;
constexpr int kHostOpens = -767678;

// A missing pin or a pin without data reads as 0; the data is taken as a float without a check of
// the pin's type.
float read_float(pin *p) {
    const float *v = p ? static_cast<const float *>(get_adr(p)) : nullptr;
    return v ? *v : 0.0f;
}

void write_float(pin *p, float v) {
    if (float *d = p ? static_cast<float *>(get_adr(p)) : nullptr) *d = v;
}

struct winfo *own_or_host_winfo(unitptr u) {
    const window_t *r = rux_window_record(u);
    return r ? r->winfo : nullptr;
}

// The variable exists for its initializer, which installs the service during static
// initialization, without a call from elsewhere.
const bool gServiceInstalled = [] {
    rux::win::gQueueUnitServices.winfo_of_window_unit = own_or_host_winfo;
    return true;
}();

/* The dialog's own record follows its window's state and geometry. */
void sync_own_winfo(window_t *r) {
    // An embedded dialog shares the host's record, which must not be overwritten from here.
    if (r->is_subwindow || r->winfo == nullptr) return;
    r->winfo->window = r->window;
    r->winfo->open = r->open;
    r->winfo->x = r->x;
    r->winfo->y = r->y;
    r->winfo->width = r->width;
    r->winfo->height = r->height;
}

void read_geometry(window_t *r) {
    // Read into copies, so a failed query or an empty size leaves the last good geometry in the
    // record.
    int x = r->x, y = r->y, w = r->width, h = r->height;
    if (rux_get_geometry(r->window, &x, &y, &w, &h) >= 0 && w > 0 && h > 0) {
        r->x = x;
        r->y = y;
        r->width = w;
        r->height = h;
    }
}

// window_font_set tells which font is in use: -1 for the dialog's own, 0 when it names none or
// setting it failed and the common widget font is taken.
void select_dialog_font(window_t *r) {
    if (r->font_name && rux_set_window_font(r->window, r->font_name)) {
        r->window_font_set = -1;
        return;
    }
    r->window_font_set = 0;
    rux_setfont(giRuxWidgetFont);
}

/* Texts of the text and number widgets into their pins. */
void texts_to_pins(window_t *r, unitptr u) {
    const bool one = r->one_text_field != 0;
    for (widget_t *w = find_end(r->widgets); w; w = w->newer) {
        if (!is_text_bearing(w->type) || w->textstate == nullptr) continue;
        const TextPins pins = text_pins(w, u, one);
        if (pins.text == nullptr || t_of_p(pins.text) != 't') continue;
        textwinstate *ts = w->textstate;
        // Room for the full grid: 40 columns by 5 rows need 200 characters, and zero rows count as
        // one. Only growing texts and numbers enlarge their pin; other texts have to fit the size
        // it has.
        const int size = std::max(1, ts->cols * std::max(ts->rows, 1));
        if ((ts->growbase != 0 || is_number(w->type)) && dim_of_p(pins.text) < size)
            RuxPinStrRealloc(pins.text, size); /* a number is never cut */
        // Fetched after the possible reallocation, which may have moved the buffer.
        char *buffer = static_cast<char *>(get_adr(pins.text));
        if (buffer) mktext(buffer, dim_of_p(pins.text) + 1, ts);
        set_cursor_pins(w, one, u);
    }
}

/* Texts of the pins into the text and number widgets. */
void pins_to_texts(window_t *r, unitptr u) {
    const bool one = r->one_text_field != 0;
    for (widget_t *w = find_end(r->widgets); w; w = w->newer) {
        if (!is_text_bearing(w->type) || w->textstate == nullptr) continue;
        // A file selector fills itself from its directory, not from a text pin.
        if (w->type == 'A') {
            rux_read_dir(w, 1);
            continue;
        }
        if (is_number(w->type)) {
            number_from_pins(w, u, one);
            reposition_cursor(w, one, w->text_index, u);
            continue;
        }
        const TextPins pins = text_pins(w, u, one);
        if (pins.text == nullptr || t_of_p(pins.text) != 't') continue;
        const char *text = static_cast<const char *>(get_adr(pins.text));
        // The text goes in as a private copy, so the pin's own buffer is not handed over for
        // writing; a pin without data gives an empty text.
        std::string copy = text ? text : "";
        mktextwinstate(copy.data(), w->textstate);
        reposition_cursor(w, one, w->text_index, u);
    }
}

/* W_OPEN and W_REDRAW of an open dialog: the whole dialog drawn again. */
void redraw_dialog(window_t *r, unitptr u) {
    if (!r->is_subwindow) {
        // The size has to be current before the projection and the layout are computed from it. An
        // embedded dialog skips this block, since its host's window is not its own to measure or
        // clear.
        read_geometry(r);
        rux_ortho2(0, static_cast<float>(r->width), 0, static_cast<float>(r->height));
        clr_window(r->window, 2);
    }
    do_layout_and_draw_nonwidgets(r, u);
    widget_t *first_text = nullptr;
    int flag = 0;
    initialize_widgets(r->widgets, &first_text, &flag, u);
    draw_widgets(r, 1);
    rux_XFlush0();
    // Dialogs embedded in this one are told last, after this one's drawing, and by kFromHost
    // because they ignore a plain W_REDRAW.
    rux_ctrl_all_embedded_clients(kFromHost, u);
}

void close_dialog(window_t *r, unitptr u) {
    if (!r->open) return;
    // The place has to be read while the window still exists; a later opening or saving of
    // positions uses it.
    read_geometry(r);
    wait_for_buttons_released();
    rux_close_windows_of(u);
    r->open = 0;
}

// Expects ctrl_window_unit to have made the right window current. Modes that draw or ask the
// window do nothing while the dialog is closed, whereas pins, widgets and saved positions are
// handled either way.
int by_mode(int mode, window_t *r, unitptr u) {
    switch (mode) {
        case W_OPEN:
            redraw_dialog(r, u);
            break;
        case W_REDRAW:
            if (r->open) redraw_dialog(r, u);
            break;
        case W_CLOSE:
            close_dialog(r, u);
            break;
        case INIT:
            if (r->open) draw_widgets(r, 1);
            break;
        case W_SETPOS:
            if (r->open && !r->is_subwindow) rux_winmove(r->x, r->y);
            break;
        case W_GETPOS:
            if (r->open) read_geometry(r);
            break;
        case W_SETSIZ:
            if (r->open && !r->is_subwindow && r->width > 0 && r->height > 0) {
                rux_prefsize(r->width, r->height);
                by_mode(W_REDRAW, r, u);
            }
            break;
        case W_GETSIZ:
            if (r->open) read_geometry(r);
            break;
        case kWritePositions:
            if (FILE *fp = rux_posinfo_file())
                rux_write_posinfo(fp, r->x, r->y, r->width, r->height, r->open, r->positions);
            break;
        case kReadPositions:
            if (FILE *fp = rux_posinfo_file()) {
                const SavedPlace s = read_saved_place(fp, r);
                if (s.positions) {
                    // The record owns its positions: the old ones are freed and those just read
                    // take their place.
                    std::free(r->positions);
                    r->positions = s.positions;
                    take_saved_place(r, s);
                    // Goes through ctrl_window_unit and not by_mode, because opening there also
                    // creates the window. It is called only when the saved state differs from the
                    // present one.
                    if ((s.open != 0) != (r->open != 0)) ctrl_window_unit(s.open ? W_OPEN : W_CLOSE, u);
                }
            }
            break;
        case T_GET_PINS:
            pins_to_texts(r, u);
            if (r->open) draw_widgets(r, 1);
            break;
        case T_SET_PINS:
            texts_to_pins(r, u);
            break;
        case W_SETWIDGETS:
            rux_set_widgets(u);
            break;
        default:
            break;
    }
    return 0;
}

/* The value a number field's text converts to, when it is taken: a value
 * loaded beyond the default range is kept, never changed. */
bool converted_value(widget_t *w, float *value) {
    if (w->textstate == nullptr) return false;
    const std::string line = number_field_line(w);
    float v = 0;
    if (!input_filter()(line.c_str(), filter_letter(w->type), &v)) return false;
    const bool blank = may_be_blank(w->type) && v == RUX_BLANK_ENTRY;
    // The comparison is negated so that a value that is not a number fails it too. With a range of
    // 0 to 10, 7 is taken at once, and 12 only if widen_default_range agrees. On failure the
    // caller's value stays untouched.
    if (!blank && !(v >= std::min(w->min, w->max) && v <= std::max(w->min, w->max)) &&
        !widen_default_range(w, v))
        return false;
    *value = v;
    return true;
}

} // namespace

namespace rux::dialogs {

// Keeps only the position: the size goes into locals and is dropped, unlike in close_dialog, which
// stores both. The windows are closed even if the record says the dialog is not open.
void close_keeping_origin(window_t *r, unitptr u) {
    int x = r->x, y = r->y, w = 0, h = 0;
    if (r->open && rux_get_geometry(r->window, &x, &y, &w, &h) >= 0) {
        r->x = x;
        r->y = y;
    }
    wait_for_buttons_released();
    rux_close_windows_of(u);
    r->open = 0;
}

} // namespace rux::dialogs

extern "C" {

struct winfo *rux_winfo_of_window_unit(unitptr unit) {
    return unit && rux_is_window_unit(unit) ? own_or_host_winfo(unit) : nullptr;
}

int rux_input_window_is_open(unitptr unit) {
    const window_t *r = rux_window_record(unit);
    return r ? r->open : 0;
}

void clear_subwindow(struct winfo *info) {
    if (info == nullptr || rux_begin_cmap_draw(info) == nullptr) return;
    // A closed window is not cleared, but the drawing that was begun must still be ended.
    if (info->open) {
        rux_color(kBackground);
        rux_clear();
    }
    rux_end_draw(info);
}

void initialize_buttons(unitptr unit) {
    window_t *r = rux_window_record(unit);
    if (r == nullptr) return;
    for (widget_t *w = r->widgets; w; w = w->older) {
        if (!is_button(w->type)) continue;
        pin *p = value_pin(w, unit);
        const float v = read_float(p);
        // With three or more settings the pin's value is kept and the button shows it. With two it
        // snaps to the nearer end: between 0 and 1, 0.3 becomes off and 0.7 on, and a tie is off.
        // The result goes back to the pin, so button and pin agree.
        if (getNumButtonSettings(w->label) >= 3) {
            w->value = v;
            show_button_value(w);
        } else {
            const bool off = std::fabs(v - w->min) <= std::fabs(v - w->max);
            w->state = off ? 0 : 1;
            w->value = off ? w->min : w->max;
        }
        write_float(p, w->value);
    }
}

void rux_set_widgets(unitptr unit) {
    window_t *r = rux_window_record(unit);
    if (r == nullptr) return;
    // Comes first because the number fields below are converted from their texts, which this call
    // refreshes from the pins when the dialog is in input mode.
    ctrl_window_unit(T_GET_PINS, unit);
    for (widget_t *w = r->widgets; w; w = w->older) {
        if (w->type == '?' || w->type == 'R' || w->type == 'X') {
            w->state = 0;
        } else if (w->type == 'A') {
            if (w->textstate && w->textstate->vcols >= w->textstate->cols) rux_read_dir(w, 1);
        } else if (is_button(w->type)) {
            set_button_widget(w, read_float(value_pin(w, unit)));
        } else if (is_number(w->type)) {
            float v = w->value;
            // A text that does not convert leaves the previous value, which is then clamped and
            // written to the pin. A blank entry skips the clamp, as it may lie outside the range.
            if (converted_value(w, &v)) w->value = v;
            const bool blank = may_be_blank(w->type) && w->value == RUX_BLANK_ENTRY;
            if (!blank)
                w->value = std::clamp(w->value, std::min(w->min, w->max), std::max(w->min, w->max));
            write_float(value_pin(w, unit), w->value);
            w->state = 0;
        } else if (is_slider(w->type) || w->type == 'V') {
            // A unit with outputs has the pin's value clamped to the range and written back.
            // Without such a pin the value comes from the connected input as it is, and nothing is
            // written.
            pin *p = unit->nout > 0 ? value_pin(w, unit) : nullptr;
            if (p == nullptr && w->connector >= 0 && w->connector < unit->ninp &&
                unit->inp[w->connector] && w->pin < unit->inp[w->connector]->np) {
                w->value = read_float(unit->inp[w->connector]->p[w->pin]);
            } else if (p) {
                w->value =
                    std::clamp(read_float(p), std::min(w->min, w->max), std::max(w->min, w->max));
                write_float(p, w->value);
            }
        }
        w->edited = 0;
        // -1 marks a disabled widget and must survive the reset.
        if (w->redraw != -1) w->redraw = 0;
    }
    if (r->is_subwindow) {
        if (r->winfo && rux_begin_cmap_draw(r->winfo)) {
            if (r->winfo->open) draw_widgets(r, 1);
            rux_end_draw(r->winfo);
        }
    } else if (r->open && rux_window_type(r->window) != RUX_NO_WINDOW) {
        // Drawing needs this window to be current; the one active before is restored afterwards if
        // it still exists.
        const int previous = rux_winget();
        rux_winset(r->window);
        draw_widgets(r, 1);
        if (previous != RUX_NO_WINDOW && previous != r->window &&
            rux_window_type(previous) != RUX_NO_WINDOW)
            rux_winset(previous);
    }
    rux_XFlush0();
}

int ctrl_window_unit(int mode, unitptr unit) {
    window_t *r = rux_window_record(unit);
    if (r == nullptr) return 0;
    if (mode == kWindowId) return r->window;
    // Outside input mode the texts and the pins are not exchanged.
    if ((mode == T_SET_PINS || mode == T_GET_PINS) && !r->input_mode) return 0;
    if (mode == kAttach) {
        struct winfo *host = rux_find_hostwindow(nullptr, r->name, unit);
        if (host == nullptr) return 0;
        // The dialog's own record is given up for the host's, but not when both are the same, as
        // when attaching again. The mode then becomes kFromHost, so the embedded branch below
        // draws the dialog at once.
        if (r->winfo && r->winfo != host) rux_free_winfo0(r->winfo);
        r->winfo = host;
        r->is_subwindow = 1;
        mode = kFromHost;
    }
    const int previous = rux_winget();
    if (r->is_subwindow) {
        // After this the dialog counts as one of its own again, and the next W_OPEN gives it a
        // window.
        if (mode == kDropHost) {
            if (r->winfo) rux_free_winfo(r->winfo);
            r->winfo = nullptr;
            r->is_subwindow = 0;
            return 0;
        }
        // The direct modes are turned away before the host's are translated into them; in the
        // other order the host's requests would be dropped as well.
        if (mode == W_REDRAW || mode == W_OPEN || mode == W_CLOSE) return 0;
        if (mode == kHostOpens) mode = W_OPEN;
        if (mode == kFromHost) mode = W_REDRAW;
        if (r->winfo == nullptr || rux_begin_cmap_draw(r->winfo) == nullptr) return 0;
        // Set before the state is copied to the dialog, so that by_mode already finds it open.
        if (mode == W_OPEN) r->winfo->open = 1;
        r->open = r->winfo->open;
        r->window = r->winfo->window;
        by_mode(mode, r, unit);
        rux_end_draw(r->winfo);
        return 0;
    }
    // The record may say open although the window is gone, so the window system is asked and the
    // flag corrected.
    bool shown = r->open && rux_window_type(r->window) != RUX_NO_WINDOW;
    if (!shown) r->open = 0;
    if (shown) {
        rux_winset(r->window);
        // Opening a window that is already shown only takes over its geometry; nothing is redrawn
        // and the window stays current.
        if (mode == W_OPEN) {
            read_geometry(r);
            rux_ortho2(0, static_cast<float>(r->width), 0, static_cast<float>(r->height));
            sync_own_winfo(r);
            return 0;
        }
    } else {
        if (mode == W_CLOSE) return 0;
        if (mode == W_OPEN) {
            // If no window could be opened the dialog stays marked as closed.
            if (open_windows_of(unit) < 0) return 0;
            r->open = 1;
            select_dialog_font(r);
        }
    }
    by_mode(mode, r, unit);
    sync_own_winfo(r);
    // The window that was current before the call gets its place back, unless the dialog is now
    // closed or that window no longer exists.
    if (r->open && previous != RUX_NO_WINDOW && previous != r->window &&
        rux_window_type(previous) != RUX_NO_WINDOW)
        rux_winset(previous);
    return 0;
}

} // extern "C"
