/* The output_window unit: a display dialog whose value and text displays show its input pins, refreshed by every exec; with an exit button the exec waits until the user presses one, and a dialog without buttons may be drawn into a named area of another dialog.
 *
 * Its format is read with the display directive set. Exec modes (the mode
 * field, truncated): -1 refreshes and returns at once; 0 and below may open
 * a window that "%H" keeps closed until exec; 1 drops pointer presses in
 * windows with drawing callbacks; 2 and above return as soon as the
 * pointer leaves the window; 3 and above also end on a leave event. */
#include "rux_x11.h" /* Xlib first: its macros must not meet the C++ headers */

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialog_control.h"
#include "dialog_units.h"
#include "windows/events/events_internal.h"

using namespace rux::dialogs;

namespace {

constexpr int kEscape = 27;
/* pointer x and y and the three buttons, without waiting, keys left alone */
constexpr int kPollPointer = -(32 | 16 | 8 | 4 | 2);

float read_pin(pin *p) {
    const float *v = p ? static_cast<const float *>(get_adr(p)) : nullptr;
    return v ? *v : 0.0f;
}

pin *input_pin(unitptr u, int field, int k = 0) {
    if (field < 0 || field >= u->ninp || u->inp[field] == nullptr || k < 0 ||
        k >= u->inp[field]->np)
        return nullptr;
    return u->inp[field]->p[k];
}

bool is_exit(const widget_t *w) { return w->type == 'R' || w->type == 'X'; }

/* One exec of a display dialog. */
class DisplayRun {
public:
    DisplayRun(unitptr u, window_t *r, int mode) : u_(u), r_(r), mode_(mode) {}
    int run();

private:
    unitptr u_;
    window_t *r_;
    int mode_;
    bool embedded_ = false;
    int previous_ = RUX_NO_WINDOW;
    bool close_at_end_ = false;
    int x_ = 0, y_ = 0;
    char key_ = 0;
    int buttons_[3] = {0, 0, 0};

    bool begin();
    void refresh();
    bool wait_and_serve();
    void end_drawing();
    void current();
    int finish(int result);
};

void DisplayRun::current() {
    if (!embedded_ && r_->open && rux_window_type(r_->window) != RUX_NO_WINDOW)
        rux_winset(r_->window);
}

void DisplayRun::end_drawing() {
    if (embedded_) {
        rux_end_draw(r_->winfo);
    } else if (previous_ != RUX_NO_WINDOW && previous_ != r_->window &&
               rux_window_type(previous_) != RUX_NO_WINDOW) {
        rux_winset(previous_);
    }
}

/* Step 2: the window to draw into; false when there is none to use. */
bool DisplayRun::begin() {
    embedded_ = r_->is_subwindow != 0;
    previous_ = rux_winget();
    if (embedded_) {
        if (r_->winfo == nullptr || rux_begin_cmap_draw(r_->winfo) == nullptr) return false;
        if (!r_->winfo->open) {
            rux_end_draw(r_->winfo);
            return false;
        }
        r_->window = r_->winfo->window;
        r_->open = 1;
        return true;
    }
    if (!r_->open || rux_window_type(r_->window) == RUX_NO_WINDOW) {
        r_->open = 0;
        if (mode_ > 0 || r_->stay_closed) return false;
        ctrl_window_unit(W_OPEN, u_);
        if (!r_->open) return false;
    }
    current();
    return true;
}

/* Step 3: the displays take their pins; everything is drawn. */
void DisplayRun::refresh() {
    if (shows_values(r_->widgets)) {
        for (widget_t *w = r_->widgets; w; w = w->older) {
            w->edited = 0;
            if (w->type == 'V') {
                w->value = read_pin(input_pin(u_, w->connector, w->pin));
            } else if (is_exit(w)) {
                if (w->type == 'X') close_at_end_ = true;
                w->state = 0;
            } else if (w->type == '@' && w->textstate) {
                pin *p = input_pin(u_, w->text_index);
                const char *text = p ? static_cast<const char *>(get_adr(p)) : nullptr;
                std::string copy = text ? text : "";
                if (w->newer && w->newer->type == '^')
                    scrolltextwinstate(copy.c_str(), w->textstate);
                else
                    mktextwinstate(copy.data(), w->textstate);
                w->textstate->redraw = -1;
            }
        }
    }
    do_layout_and_draw_nonwidgets(r_, u_);
    draw_widgets(r_, 1);
    rux_XFlush0();
}

/* Step 5a and 5b: a wait for the next event of the window; true when the
 * keys read finish the dialog. */
bool DisplayRun::wait_and_serve() {
    XEvent ev;
    int id = RUX_NO_WINDOW;
    do {
        std::memset(&ev, 0, sizeof ev);
        {
            LockLetGo unlocked;
            id = rux_wait_for_window_or_subwindow_event(r_->window, &ev);
        }
        current();
        if (rux_locate_requests_exit()) break;
    } while (id == RUX_NO_WINDOW && ev.type != KeyPress && ev.type == 0);
    const bool left = ev.type == LeaveNotify && id == r_->window;
    if (ev.type == MotionNotify || ev.type == EnterNotify || ev.type == LeaveNotify) {
        /* dropped */
    } else if (mode_ == 1 && (ev.type == ButtonPress || ev.type == ButtonRelease) &&
               id != RUX_NO_WINDOW && rux::win::cb_attached_to_window(id)) {
        /* a press meant for a drawing callback's window */
    } else if (id != RUX_NO_WINDOW && ev.type != 0) {
        rux_put_back_event(&ev);
    }
    if (const int alt = rux_alt_cmd()) {
        rux_press_marked_button(alt, u_);
        return true;
    }
    if (rux_return_key()) {
        if (widget_t *ok = return_button(r_->widgets)) {
            press_widget(ok, r_->widgets);
            finish_after_button_press(ok, u_);
        }
        return true;
    }
    if (rux_cancel_key()) {
        rux_press_labelled_button("Cancel", u_);
        return true;
    }
    if (const int fkey = rux_function_key()) rux_do_function_key_cmd(fkey);
    return left && mode_ >= 3;
}

int DisplayRun::finish(int result) {
    if (r_->open && !embedded_ && (wdw_close_option(r_->format) || close_at_end_))
        close_keeping_origin(r_, u_);
    if (r_->open) no_highlights(r_);
    end_drawing();
    return result;
}

int DisplayRun::run() {
    if (!begin()) return 0;
    refresh();
    if (mode_ == -1) {
        end_drawing();
        return 0;
    }
    bool waits = false;
    for (const widget_t *w = r_->widgets; w; w = w->older) waits = waits || is_exit(w);
    if (!waits) return finish(0);

    /* step 5: until an exit button is pressed */
    bool callbacks_active = true; /* the first pass does not wait */
    for (;;) {
        if (LoopPassProbe probe = gLoopPassProbe.load()) probe(u_);
        if (!callbacks_active && rux_nonlocal_entry == nullptr && wait_and_serve())
            return finish(0);
        {
            LockLetGo unlocked;
            rux_locate(&x_, &y_, &key_, buttons_, kPollPointer);
        }
        current();
        if (callbacks_active) rux_allow_subwindow_callbacks(r_->window);
        highlight_widgets(x_, y_, nullptr, r_);
        const bool area_hit = check_callback_areas(x_, y_, r_->widgets) != 0;
        if ((static_cast<unsigned char>(key_) == kEscape || giRuxExitFlag) && rux_exit_routine &&
            rux_exit_routine(0))
            return finish(0);
        if (mode_ >= 2) {
            int w = 0, h = 0;
            rux_getsize(&w, &h);
            if (x_ < 0 || x_ > w || y_ < 0 || y_ > h) {
                end_drawing();
                return 0;
            }
        }
        if (callbacks_active || area_hit) {
            const int called = do_callbacks(r_, u_, 1);
            if (called == -254 || called == -252) return finish(called);
            callbacks_active = called > 0;
        }
        if (buttons_[0]) selected(x_, y_, 0, nullptr, nullptr, r_->widgets);
        draw_widgets(r_, 0);
        rux_XFlush0();
        if (okinput(r_->widgets)) return finish(0);
    }
}

} // namespace

namespace rux::dialogs {

bool shows_values(const widget_t *list) {
    for (const widget_t *w = list; w; w = w->older)
        if (w->type == 'V' || w->type == '@' || is_exit(w) || w->type == '?') return true;
    return false;
}

} // namespace rux::dialogs

extern "C" {

unitptr output_window(int ignored, const char *name, const char *format, unitptr host) {
    (void)ignored;
    static const DialogKind kDisplay = {false,
                                        "Output",
                                        500,
                                        "output_window",
                                        exec_output_window,
                                        load_output_window,
                                        save_output_window,
                                        false};
    return make_dialog_unit(kDisplay, name, format, host);
}

unitptr E_output_window(int line, const char *file, int ignored, const char *name,
                        const char *format, unitptr host) {
    ERROR_LINE = line;
    ERROR_FILE = file;
    return output_window(ignored, name, format, host);
}

int exec_output_window(unitptr unit) {
    window_t *r = rux_window_record(unit);
    if (r == nullptr || unit->ninp < 2) return 0;
    if (read_pin(input_pin(unit, unit->ninp - 1)) == 0.0f) return 0;
    const int mode = to_int(read_pin(input_pin(unit, unit->ninp - 2)));
    DisplayRun run(unit, r, mode);
    return run.run();
}

int save_output_window(FILE *fp, unitptr unit) {
    window_t *r = rux_window_record(unit);
    if (fp == nullptr || r == nullptr) return 0;
    const int natural_w = r->layout_width * r->char_width;
    const int natural_h = r->layout_height;
    const int width = r->width, height = r->height;
    if (width == natural_w) r->width = 0;
    if (height == natural_h) r->height = 0;
    ivwrite(fp, FFMT, unit);
    rux_write_posinfo(fp, r->x, r->y, r->width, r->height, r->open, r->positions);
    r->width = width;
    r->height = height;
    return 0;
}

int load_output_window(FILE *fp, unitptr unit) {
    window_t *r = rux_window_record(unit);
    if (fp == nullptr || r == nullptr) return 0;
    const int read = ivread(fp, FFMT, unit);
    if (read < 0) return read;
    apply_saved_position(fp, r, unit);
    rux_set_widgets(unit);
    return 0;
}

} // extern "C"
