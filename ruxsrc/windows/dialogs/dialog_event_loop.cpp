/* The modal event loop of a dialog unit's exec: it opens the dialog when needed, hands presses and keys to the widgets, sends every change to the output pins at once, runs the dialog's callbacks from inside the loop and ends by mode, button, Return, Escape or the pointer leaving.
 *
 * The loop blocks in the modal wait of the events layer whenever no
 * callback is active, so an idle dialog costs no processor time. On the
 * main thread the graphics lock is let go around every wait and poll and
 * the dialog window made current again afterwards, because another thread
 * may have drawn meanwhile; any other thread keeps the lock throughout. */
#include "rux_x11.h" /* Xlib first: its macros must not meet the C++ headers */

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "dialog_control.h"
#include "goto_dialog.h"
#include "kernel/graphics_lock.h"
#include "windows/events/events_internal.h"

using namespace rux::dialogs;

namespace rux::dialogs {
// Null means no probe; run() loads it once at the head of each pass, and being atomic it may be
// set from another thread while a loop runs.
std::atomic<LoopPassProbe> gLoopPassProbe{nullptr};

// Releases the lock as often as the caller holds it, since one release of a nested lock would
// still shut other threads out. With a nesting of 2 the lock is released twice here and taken
// twice in the destructor. Off the main thread held_ is 0 and both loops do nothing.
LockLetGo::LockLetGo() : held_(rux_is_main_thread() ? rux::graphics_lock_nesting_of_caller() : 0) {
    for (int i = 0; i < held_; ++i) rux_release_graphics();
}

// Takes the lock back to the same depth, so the code after the scope can draw again. The callers
// close the scope before they call current(), which needs the lock.
LockLetGo::~LockLetGo() {
    for (int i = 0; i < held_; ++i) rux_get_graphics();
}
} // namespace rux::dialogs

extern "C" {
// Called after each return of the blocking wait, with the lock taken again and the window current;
// null means no hook.
void (*rux_dialog_wait_hook)(void) = nullptr;
}

namespace {

RuxBut3Action gBut3Action = nullptr;
void *gBut3Argument = nullptr;

constexpr int kTab = 9;
constexpr int kReturn = 13;
constexpr int kBackspace = 8;
constexpr int kEscape = 27;

// The test for 0 is needed in these helpers because strchr also finds the terminating null, so a
// type of 0 would otherwise count as a match.
bool is_text_or_number(int type) { return type && std::strchr("iIjJfFgGtTmMA", type); }
bool is_plain_text(int type) { return type && std::strchr("tTmM", type); }
bool is_list_or_view(int type) { return type && std::strchr("mMA", type); }
bool is_any_button(int type) { return type && std::strchr("bBcCdD", type); }

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A null pin, or one without a data address, reads as 0.
float read_pin(pin *p) {
    const float *v = p ? static_cast<const float *>(get_adr(p)) : nullptr;
    return v ? *v : 0.0f;
}

/* Pin 0 of input field k, or the spare pin when there is none. */
pin *input_pin(unitptr u, int k) {
    // Callers ask for the last input as ninp - 1, which is -1 for a unit without inputs; the range
    // test catches that before the array is read.
    if (u == nullptr || k < 0 || k >= u->ninp || u->inp[k] == nullptr || u->inp[k]->np < 1)
        return RUX_DUMMY_PIN;
    return u->inp[k]->p[0];
}

class Loop {
public:
    Loop(unitptr u, window_t *r) : u_(u), r_(r) {}
    int run();

private:
    unitptr u_;
    window_t *r_;
    int mode_ = 1;
    // The window that was current on entry; end_drawing() makes it current again.
    int previous_ = RUX_NO_WINDOW;
    bool embedded_ = false;
    bool opened_now_ = false;
    bool allow_ok_ = true;
    bool finished_ = false;
    // Whether the focused field holds legal content. While it is false, presses outside the field
    // do nothing except on Cancel, and completed() cannot be true.
    bool valid_ = true;
    // Cleared when the user has gone over to another dialog, so that end_drawing() does not switch
    // back to the window current on entry.
    bool restore_ = true;
    int result_ = 0;
    int x_ = 0, y_ = 0;
    char key_ = 0;
    int buttons_[3] = {0, 0, 0};
    int code_ = 0;
    bool pressed_ = false;
    bool button_event_ = false;
    /* A press stepped a button or toggled a widget: the pass waits for the
     * release, so one click acts once however many passes it spans. */
    bool wait_release_ = false;
    widget_t *focus_ = nullptr;
    // The slider or scrollbar being dragged; it keeps receiving the pointer even when that has
    // moved off the widget.
    widget_t *grab_ = nullptr;
    float offset_ = 0;
    std::string field_error_;
    // True while the last do_callbacks() returned more than 0; wait_for_input() then polls instead
    // of blocking, so that the callbacks keep running.
    bool callbacks_active_ = false;

    int begin();
    void end_drawing();
    void current();
    int poll();
    bool escape_confirmed();
    bool handle_input(bool first);
    void act_on_press();
    bool typed(bool first);
    bool after_drawing(bool first, bool wait_release);
    bool wait_for_input();
    bool serve_event(XEvent &ev, int id);
    bool after_poll();
    void follow_pointer();
    int finish();
    bool completed() const;
    bool is_auto_exit() const { return auto_exit_window() == r_->window; }
};

// Does nothing for an embedded dialog, whose drawing is bracketed by begin() and end_drawing(), or
// for a window that is closed or no longer exists.
void Loop::current() {
    if (!embedded_ && r_->open && rux_window_type(r_->window) != RUX_NO_WINDOW)
        rux_winset(r_->window);
}

// Counterpart of begin(): each way out after the drawing has started must pass here once, or an
// embedded dialog would leave its draw open.
void Loop::end_drawing() {
    if (embedded_) {
        rux_end_draw(r_->winfo);
    } else if (restore_ && previous_ != RUX_NO_WINDOW && previous_ != r_->window &&
               rux_window_type(previous_) != RUX_NO_WINDOW) {
        rux_winset(previous_);
    }
}

/* The pointer, key and buttons read without waiting. */
int Loop::poll() {
    int code = 0;
    {
        LockLetGo unlocked;
        code = rux_locate(&x_, &y_, &key_, buttons_, -63);
    }
    current();
    return code;
}

// Mode 4 and the auto-exit window never end through a button, the latter because begin() sets
// allow_ok_ to false for it.
bool Loop::completed() const { return mode_ != 4 && valid_ && okinput(r_->widgets) && allow_ok_; }

/* Steps 1 to 7: 1 when the loop is to run, else the result is final. */
int Loop::begin() {
    embedded_ = r_->is_subwindow != 0;
    previous_ = rux_winget();
    BUTTONWID = I_NUMWID = F_NUMWID = 10;
    r_->outputs_written = 0;
    if (button_reset_enabled()) reset_OK_and_DC_buttons(r_->widgets, u_);
    if (embedded_) {
        // From here a successful begin needs a matching end. The closed case below ends the draw
        // itself; the later returns go through end_drawing().
        if (r_->winfo == nullptr || rux_begin_cmap_draw(r_->winfo) == nullptr) return 0;
        if (!r_->winfo->open) {
            rux_end_draw(r_->winfo);
            return 0;
        }
        r_->window = r_->winfo->window;
        r_->open = 1;
    } else if (!r_->open || rux_window_type(r_->window) == RUX_NO_WINDOW) {
        if (r_->stay_closed) return 0;
        // Opening can fail without a return value to test, so the open flag of the record decides.
        ctrl_window_unit(W_OPEN, u_);
        if (!r_->open) return 0;
        opened_now_ = true;
    }
    current();
    allow_ok_ = !is_auto_exit();

    poll();
    // An exit accepted by the exit routine before the loop starts gives 0, whereas the same exit
    // inside the loop gives 1.
    if (static_cast<unsigned char>(key_) == kEscape || giRuxExitFlag) {
        if (rux_exit_routine && rux_exit_routine(0)) {
            end_drawing();
            return 0;
        }
    }
    // From mode 2 on, the dialog is not run when the pointer is already outside its area. Mode 2
    // is tested only here; modes 3 and above are tested again on each poll.
    if (mode_ >= 2) {
        int w = 0, h = 0;
        rux_getsize(&w, &h);
        if (is_not_in_window_area(x_, y_, w, h + r_->extra_height, r_->area_table)) {
            if (is_auto_exit() && !rux_is_in_window_or_subwindow(r_->window)) auto_exit_action(u_);
            end_drawing();
            return 0;
        }
    }
    pressed_ = buttons_[0] != 0;

    // If a button already completes the dialog, run() skips its loop and goes straight to
    // finish(), which still writes the outputs.
    finished_ = okinput(r_->widgets) && allow_ok_;
    widget_t *first_text = nullptr;
    int flag = 0;
    focus_ = initialize_widgets(r_->widgets, &first_text, &flag, u_);
    if (!opened_now_) {
        draw_widgets(r_, 1);
        rux_XFlush0();
    }
    if (focus_ == nullptr) {
        end_drawing();
        return 0;
    }
    valid_ = true;
    // A last input of exactly -1 only brings the dialog on screen up to date: it returns without
    // waiting and without finish(). A last input of 0 has already stopped run() before anything is
    // opened.
    if (read_pin(input_pin(u_, u_->ninp - 1)) == -1.0f) {
        end_drawing();
        return 0;
    }
    return 1;
}

/* Step 8c: a press where the content is valid. False ends the pass. */
void Loop::act_on_press() {
    const int py = static_cast<int>(static_cast<float>(y_) + offset_ + 0.5f);
    int which = 0;
    // Resize corners are tried only on a fresh press with nothing grabbed, so a drag that crosses
    // a corner does not turn into a resize.
    widget_t *handle = (grab_ == nullptr && pressed_ && !embedded_)
                           ? selects_resize_button(x_, y_, &which, r_->widgets)
                           : nullptr;
    if (handle) {
        if (handle->type == 'P' || handle->type == '=')
            resize_area_widget(handle, which, r_, u_);
        else
            resize_text_widget(handle, which, r_, u_);
        // Marks the press as used up, so that the button still being held does not start a second
        // resize.
        pressed_ = false;
        focus_ = find_selected_text_widget(r_->widgets);
        if (focus_ == nullptr) focus_ = r_->widgets;
        return;
    }
    int moved = 0;
    // Passing the grabbed widget lets a drag go on when the pointer is no longer over it; py
    // carries the distance kept in offset_.
    widget_t *w = selected(x_, py, grab_ != nullptr, grab_, &moved, r_->widgets);
    if (w == nullptr) return;
    if (is_slider(w->type)) {
        grab_ = w;
        offset_ = 0;
    } else if (w->type == '^') {
        // Only the first pass of a drag sets the offset; computing it again on later passes would
        // lose the point where the button was gripped.
        if (grab_ != w) {
            grab_ = w;
            offset_ = 0;
            const widget_t *text = w->older;
            if (text && text->textstate) {
                float low = 0, high = 0;
                find_sb_limits(text->textstate, &low, &high);
                // Keeps the gripped point under the pointer. With a value of 120 and a press at
                // 114 the offset is 6, so moving the pointer to 130 makes py 136 instead of
                // jumping to 130.
                if (inside_scrollbar_button(y_, low, high, w)) offset_ = w->value - y_;
            }
        }
    } else if (is_fold(w->type)) {
        wait_release_ = true;
        // Sets warping bit 2 for the update and clears it only if it was clear before: a mode of 4
        // becomes 6 and returns to 4, while a mode of 6 stays 6.
        const int before = rux_add_warping(2);
        update_zoom_status(1, r_, u_);
        if (!(before & 2)) rux_del_warping(2);
        draw_widgets(r_, 1);
        pressed_ = false;
        focus_ = find_selected_text_widget(r_->widgets);
        if (focus_ == nullptr) focus_ = r_->widgets;
        do_callbacks(r_, u_, 1);
        pause_ms(100);
    } else {
        grab_ = nullptr;
        // Buttons and sliders leave the focus where it is, so typing continues in the same text
        // field after a click on them.
        if (is_text_bearing(w->type)) focus_ = w;
        if (is_button(w->type) || w->type == '?' || w->type == 'R' || w->type == 'X')
            wait_release_ = true;
    }
}

/* Steps 8e and 8f: the key and the press on a text or number widget. */
bool Loop::typed(bool first) {
    if (focus_ == nullptr || !is_text_or_number(focus_->type)) return true;
    textwinstate *ts = focus_->textstate;
    // With the button held, the mark moves to the cursor. The state before the call is saved,
    // because a redraw is needed only when a region was already shown and its mark has really
    // moved.
    if (ts && (key_ || button_event_) && buttons_[0] && !is_list_or_view(focus_->type)) {
        const bool had_region = ts->marked != 0;
        const int mx = ts->mx, my = ts->my;
        set_mark_at_cursor(ts);
        if (had_region && (ts->mx != mx || ts->my != my)) {
            focus_->redraw = 1;
            ts->redraw = -1;
        }
    }
    if (!(first || key_)) return true;
    if (first && is_text_bearing(focus_->type) && focus_->state == 0) {
        /* the focus widget takes the keys from the start, its cursor kept */
        focus_->state = 1;
        focus_->flags = (focus_->flags | RUX_WF_FOCUSED) & ~RUX_WF_FOCUS_LEFT;
        focus_->edited = -1;
        focus_->redraw = 1;
    }
    const int key = static_cast<unsigned char>(key_);
    // Lists, views and dialogs with text input switched off still take the keys that is_noedit()
    // accepts.
    const bool editable = !is_list_or_view(focus_->type) && rux_text_input_is_enabled();
    // A key read on the first pass is not typed into the field. While the content is illegal, Tab
    // and Return are held back, since accept_char_in_field() may answer them with another widget
    // and move the focus away.
    if (key && !first && (editable || is_noedit(key)) &&
        (valid_ || (key != kTab && key != kReturn))) {
        widget_t *next = accept_char_in_field(key, focus_, r_, u_);
        if (next && next != focus_) focus_ = next;
    }
    char message[RUX_FIELD_MESSAGE_LEN] = "";
    // Checked on the first pass and after each key, so valid_ describes the field as it now
    // stands. The message is kept and shown only when the user tries to leave the field.
    valid_ = EnsureLegalFieldContent(focus_, message) != 0;
    if (!valid_) {
        field_error_ = message;
        current();
        focus_->redraw = 1;
    } else {
        field_error_.clear();
    }
    return true;
}

/* Steps 8b to 8i; false when the dialog finished. */
bool Loop::handle_input(bool first) {
    const bool held = buttons_[0] != 0;
    if (!(first || key_ || held)) return true;
    // The grab ends with the release, except that a focused '^' widget keeps it.
    if (!(held || (focus_ && focus_->type == '^'))) grab_ = nullptr;
    if (valid_) {
        if (held || first) {
            if (held) act_on_press();
            if (!held && first) { /* the first pass only shows the focus */
            }
        }
    } else {
        // With illegal content a press inside the field still reaches that field, so the user can
        // place the cursor and correct the entry.
        if (held && focus_ && within_widget(focus_, x_, y_) && !is_list_or_view(focus_->type))
            selected(x_, y_, 0, focus_, nullptr, r_->widgets);
        widget_t *cancel = labelled_button("Cancel", r_->widgets);
        // Cancel must work despite illegal content. The false return ends run() here, because the
        // loop condition there accepts finished_ only together with valid_.
        if (held && cancel && within_widget(cancel, x_, y_)) {
            press_widget(cancel, r_->widgets);
            finished_ = true;
            return false;
        }
        if ((key_ == kTab || (held && focus_ && !within_widget(focus_, x_, y_))) &&
            !field_error_.empty())
            rux_warning("invalid input:\n%s\n", field_error_.c_str());
    }
    if (!typed(first)) return false;
    if (first && focus_) focus_->redraw = 1;
    // Copied and cleared before use, so that the wait belongs to this pass alone.
    const bool wait_release = wait_release_;
    wait_release_ = false;
    return after_drawing(first, wait_release);
}

/* Steps 8g to 8i. */
bool Loop::after_drawing(bool first, bool wait_release) {
    (void)first;
    // The new state is drawn before the callbacks run and before the wait for the release, so the
    // user sees the effect of a press while the button is still down.
    draw_widgets(r_, 0);
    rux_XFlush0();
    const int called = do_callbacks(r_, u_, valid_ ? 1 : 0);
    callbacks_active_ = called > 0;
    // These two codes from a callback end the dialog at once and become the result of exec.
    if (called == -254 || called == -252) {
        result_ = called;
        finished_ = true;
        return false;
    }
    if (wait_release) {
        {
            LockLetGo unlocked;
            wait_for_buttons_released();
        }
        current();
    }
    if (!valid_) {
        std::fputc('\a', stderr);
        key_ = kBackspace;
    }
    bool closing = false;
    for (widget_t *w = r_->widgets; w; w = w->older) {
        // Only widgets edited or toggled in this pass can send changes, call the hook or close the
        // dialog.
        if (w->edited <= 0 && !(w->flags & RUX_WF_TOGGLED)) continue;
        if (w->type == 'A' && w->redraw == 0 && w->edited > 0) set_output_values(r_, 1, u_);
        if (is_any_button(w->type) && (w->flags & RUX_WF_HIGHLIGHTED) && w->edited > 0) {
            if (RuxButtonChangeHook hook = button_change_hook())
                hook(w->value, w->pin, w->connector, u_);
        }
        if ((w->type == 'c' || w->type == 'C' || w->type == 'X') && w->state != 0) closing = true;
    }
    // Text fields of the plain kinds are not sent while they have the focus; finish() writes them
    // at the latest. The flag avoids a second write when a callback or the loop above has already
    // sent the outputs.
    if (valid_ && !r_->outputs_written && !(focus_ && is_plain_text(focus_->type)))
        set_output_values(r_, 0, u_);
    r_->outputs_written = 0;
    if (closing) {
        close_keeping_origin(r_, u_);
        finished_ = true;
        return false;
    }
    return true;
}

/* Step 9e: Escape in a large changed text asks first; true presses
 * Cancel. */
bool Loop::escape_confirmed() {
    widget_t *w = focus_;
    if (w && confirm_escape(w) && w->textstate) {
        const TextPins pins = text_pins(w, u_, r_->one_text_field != 0);
        const char *saved = pins.text ? static_cast<const char *>(get_adr(pins.text)) : "";
        // The question is asked only if the text differs from the one stored on the pin; a missing
        // pin or string counts as empty text.
        if (!rux_textwinstate_eq_str(w->textstate, saved ? saved : "")) {
            draw_centered_message(w->textstate->rows > 1
                                      ? "Really discard changes?\n (type 'y' to confirm)"
                                      : "Really discard changes? ('y' to confirm)",
                                  w);
            rux_XFlush0();
            // Discards keys typed ahead, so that an earlier 'y' cannot answer the question.
            rux_remove_events(KeyPressMask | KeyReleaseMask, r_->window);
            int code = 0;
            char key = 0;
            for (int pass = 0; code != 1; ++pass) {
                {
                    LockLetGo unlocked;
                    code = rux_locate(&x_, &y_, &key, buttons_, 1);
                }
                current();
                // An exit request must end this wait too, or the dialog would sit here until a key
                // came.
                if (code == 0 && (giRuxExitFlag || rux_locate_requests_exit())) break;
            }
            if (key != 'y') {
                w->redraw = 1;
                draw_widgets(r_, 0);
                rux_XFlush0();
                return false;
            }
        }
    }
    // Without a Cancel button the dialog still ends, only with no button pressed.
    if (widget_t *cancel = labelled_button("Cancel", r_->widgets))
        press_widget(cancel, r_->widgets);
    return true;
}

/* Step 9c to 9e for one event: true when the dialog finished. */
bool Loop::serve_event(XEvent &ev, int id) {
    button_event_ = false;
    if (id == r_->window && (ev.type == ButtonPress || ev.type == ButtonRelease)) {
        rux_evaluate_pointer_event(&ev, &x_, &y_, buttons_);
        button_event_ = true;
        code_ = buttons_[0] || buttons_[1] || buttons_[2] ? 2 : 6;
        return false;
    }
    if (ev.type == LeaveNotify && id == r_->window) {
        // From mode 3 on, leaving the window ends the dialog, but not while a field holds illegal
        // content.
        if (mode_ >= 3 && valid_) {
            if (is_auto_exit()) {
                int w = 0, h = 0;
                rux_getsize(&w, &h);
                if (is_not_in_window_area(x_, y_, w, h, r_->area_table) ||
                    !rux_is_in_window_or_subwindow(r_->window))
                    auto_exit_action(u_);
            }
            result_ = 0;
            finished_ = true;
            return true;
        }
        return false;
    }
    if (ev.type == MotionNotify || ev.type == EnterNotify || ev.type == LeaveNotify) return false;
    if (id != RUX_NO_WINDOW && id != r_->window && mode_ == 1 &&
        (ev.type == ButtonPress || ev.type == ButtonRelease) && rux::win::cb_attached_to_window(id))
        return false;
    // Events for others go back to the queue so that their owners still get them. The zeroed event
    // of a pass that did not block has type 0 and is not put back.
    if (id != RUX_NO_WINDOW && ev.type != 0) rux_put_back_event(&ev);
    return false;
}

/* Step 9: false when the dialog finished (result_ holds the result). */
bool Loop::wait_for_input() {
    // Each turn takes at most one event and then polls. It returns true when run() has a press or
    // key to handle, and goes round again when nothing of interest happened.
    for (;;) {
        XEvent ev;
        int id = RUX_NO_WINDOW;
        bool accelerator = false;
        // Blocking is allowed only when nothing needs to run in the background; otherwise the
        // zeroed event makes the rest of the turn a plain poll.
        if (!callbacks_active_ && rux_nonlocal_entry == nullptr) {
            do {
                std::memset(&ev, 0, sizeof ev);
                {
                    LockLetGo unlocked;
                    id = rux_wait_for_window_or_subwindow_event(r_->window, &ev);
                }
                current();
                if (rux_dialog_wait_hook) rux_dialog_wait_hook();
                // A key press that belongs to no window is an accelerator and must end the wait,
                // since its meaning is fetched below.
                accelerator = ev.type == KeyPress && id == RUX_NO_WINDOW;
                if (rux_locate_requests_exit()) break;
            } while (id == RUX_NO_WINDOW && !accelerator && ev.type == 0);
        } else {
            std::memset(&ev, 0, sizeof ev);
        }

        if (rux_entered_window2()) {
            unitptr second = window2_unit();
            if (second && second != u_ && second->exec) {
                // The second window runs its own exec nested in this one, so this dialog must be
                // made current again afterwards.
                second->exec(second);
                current();
                if (goto_dialog_left(second, u_)) {
                    restore_ = false;
                    finished_ = true;
                    return false;
                }
            }
        }

        button_event_ = false;
        if (serve_event(ev, id)) return false;

        if (valid_) {
            if (const int alt = rux_alt_cmd()) {
                rux_press_marked_button(alt, u_);
                finished_ = completed();
                if (finished_) return false;
            }
            // Return ends the dialog even when there is no button to press for it, but only with
            // legal content.
            if (rux_return_key()) {
                if (widget_t *ok = return_button(r_->widgets))
                    press_widget(ok, r_->widgets);
                finished_ = true;
                return false;
            }
            if (const int fkey = rux_function_key()) rux_do_function_key_cmd(fkey);
        }
        // Escape is accepted with illegal content only if there is a Cancel button.
        if ((labelled_button("Cancel", r_->widgets) || valid_) && rux_cancel_key()) {
            if (escape_confirmed()) {
                finished_ = true;
                return false;
            }
        }

        /* f: the poll. A press just served keeps its buttons for this pass:
         * on a busy machine the button may be up again before the poll
         * reads it, and the click would be lost. */
        const int served[3] = {buttons_[0], buttons_[1], buttons_[2]};
        const bool served_press = button_event_ && (served[0] || served[1] || served[2]);
        const int code = poll();
        // A press served as 1, 0, 0 followed by a poll of 0, 0, 0 stays 1, 0, 0 for this pass.
        if (served_press)
            for (int i = 0; i < 3; ++i) buttons_[i] |= served[i];
        if (callbacks_active_) rux_allow_subwindow_callbacks(r_->window);
        highlight_widgets(x_, y_, nullptr, r_);
        const bool area_hit = check_callback_areas(x_, y_, r_->widgets) != 0;

        if (rux_locate_requests_exit()) {
            if (!r_->outputs_written) set_output_values(r_, 0, u_);
            result_ = -253;
            finished_ = true;
            return false;
        }
        if ((static_cast<unsigned char>(key_) == kEscape || giRuxExitFlag) && rux_exit_routine &&
            rux_exit_routine(0)) {
            result_ = 1;
            finished_ = true;
            return false;
        }
        if (is_auto_exit() && !rux_is_in_window_or_subwindow(r_->window)) {
            auto_exit_action(u_);
            result_ = 0;
            finished_ = true;
            return false;
        }
        // Found by the poll, a pointer outside gives 1, while the leave event gives 0; unlike that
        // event, this test does not ask for legal content.
        if (mode_ >= 3) {
            int w = 0, h = 0;
            rux_getsize(&w, &h);
            if (is_not_in_window_area(x_, y_, w, h + r_->extra_height, r_->area_table)) {
                result_ = 1;
                finished_ = true;
                return false;
            }
        }
        const bool any_event = code != 0 || button_event_ || key_ != 0;
        if (code == 2 || button_event_ || (code == 6 && buttons_[0])) pressed_ = buttons_[0] != 0;
        if (buttons_[0] || any_event) return true;
        // Callbacks run here on idle turns, without the drawing and output steps of a full pass.
        if (callbacks_active_ || area_hit) {
            const int called = do_callbacks(r_, u_, valid_ ? 1 : 0);
            callbacks_active_ = called > 0;
            if (called == -254 || called == -252) {
                valid_ = true;
                result_ = called;
                finished_ = true;
                return false;
            }
        }
        // A callback may have pressed a button, so completion is tested again before the next
        // wait.
        finished_ = completed();
        if (finished_) return false;
    }
}

/* Step 8l. */
void Loop::follow_pointer() {
    if (buttons_[0] == 0) grab_ = nullptr;
    if (focus_ && focus_->textstate && is_text_or_number(focus_->type))
        rux_update_region(focus_->textstate);
    if (buttons_[1] && focus_ && is_text_or_number(focus_->type) && focus_->textstate &&
        within_widget(focus_, x_, y_)) {
        rux_XPaste(focus_->textstate);
        focus_->redraw = 1;
        after_drawing(false, false);
    }
    // The action stays registered until it returns 0.
    if (buttons_[2] && gBut3Action) {
        if (gBut3Action(gBut3Argument) == 0) gBut3Action = nullptr;
        if (r_->open && !embedded_) rux_winpop();
    }
}

int Loop::finish() {
    // The outputs are written before the window may close; the highlight is cleared only if it is
    // still open, and the drawing ends last.
    set_output_values(r_, 0, u_);
    if (!embedded_ && r_->open && wdw_close_option(r_->format)) close_keeping_origin(r_, u_);
    if (r_->open) no_highlights(r_);
    end_drawing();
    return result_;
}

int Loop::run() {
    // The mode is rounded to the nearest integer, so 2.6 on the pin gives mode 3.
    mode_ = static_cast<int>(std::lround(read_pin(input_pin(u_, 0))));
    if (mode_ == -1 || read_pin(input_pin(u_, u_->ninp - 1)) == 0.0f) return 0;
    // A dialog whose callbacks are running is not entered a second time.
    if (r_->in_callbacks) return 0;
    if (begin() == 0) return 0;

    bool first = true;
    for (bool ended = false; !ended && !(finished_ && valid_);) {
        if (LoopPassProbe probe = gLoopPassProbe.load()) probe(u_);
        r_->outputs_written = 0;
        if (button_event_ && !embedded_) rux_winpop();
        if (!handle_input(first)) break;
        first = false;
        // A key acts in one pass only, unless the content is illegal.
        key_ = valid_ ? 0 : key_;
        if (!finished_) finished_ = completed();
        if (finished_) break;
        for (;;) {
            if (!wait_for_input()) {
                ended = true;
                break;
            }
            follow_pointer();
            break;
        }
        if (ended || (finished_ && valid_)) break;
    }
    return finish();
}

} // namespace

extern "C" {

// Replaces any earlier action; a null action removes it.
void rux_but3_action_for_input_window(RuxBut3Action action, void *argument) {
    gBut3Action = action;
    gBut3Argument = argument;
}

int exec_input_window(unitptr unit) {
    window_t *record = rux_window_record(unit);
    if (record == nullptr) return 0;
    Loop loop(unit, record);
    return loop.run();
}

} // extern "C"
