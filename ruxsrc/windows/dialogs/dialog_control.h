/* What the dialog control modules share: the pins a widget writes, value and text transfer on a widget list, callback runs and the hooks' current values. */
#ifndef RUX_WINDOWS_DIALOG_CONTROL_H
#define RUX_WINDOWS_DIALOG_CONTROL_H

#include <atomic>
#include <functional>

#include "dialogs_internal.h"

namespace rux::dialogs {

/* The hooks as the editor left them. */
RuxInputFilter input_filter();
RuxButtonChangeHook button_change_hook();
unitptr window2_unit();
bool has_busy_pointer();
void show_busy_pointer(int window);
void show_normal_pointer(int window);

/* The letter the input filter is asked with for a widget type: "i", "j",
 * "f", "g" for number fields, "t" for other text-bearing widgets, 0 for
 * the rest. */
int filter_letter(int type);

/* The scalar pin a button, number field or slider writes: pin `pin` of
 * output field `connector`, or RUX_DUMMY_PIN when there is none. */
pin *value_pin(const widget_t *w, unitptr u);

/* The text, window cursor and text cursor pins of a text-bearing widget:
 * pins 0..2 of output field text_index, or with one text field ("%k")
 * pins 3k..3k+2 of the unit's last output field. Missing pins are null. */
struct TextPins {
    pin *text = nullptr;
    pin *window_cursor = nullptr;
    pin *text_cursor = nullptr;
};
TextPins text_pins(const widget_t *w, unitptr u, bool one_text_field);

/* A number field takes what its pins hold: the text pin's text when it
 * was written since the field last showed it (its value then goes to the
 * value pin), else the value pin's value when that was written, so that
 * a value written alone is what the field shows. */
void number_from_pins(widget_t *w, unitptr u, bool one_text_field);

/* Transfers between a widget list (newest widget) and the unit's pins. */
widget_t *initialize_widget_list(widget_t *list, unitptr u, bool one_text_field,
                                 widget_t **first_text);
void write_widget_values(widget_t *list, bool all, unitptr u, bool one_text_field);
/* The button set by a rux_set_widget spec on a list, or null. */
widget_t *set_widget_by_spec(widget_t *list, const char *spec, unitptr u);

/* One run of a dialog's callbacks over its widget list. write_values
 * writes the widgets to the pins (once per final run, before the first
 * firing); redraw draws the changed widgets; in_callbacks, when given, is
 * set for the run. */
struct CallbackRun {
    widget_t *list = nullptr;
    unitptr unit = nullptr;
    int window = RUX_NO_WINDOW;
    int *in_callbacks = nullptr;
    std::function<void()> write_values;
    std::function<void()> redraw;
};
int run_callbacks(CallbackRun &run, bool final);

/* Auto-exit armed for a window: its spec (null none) and window (-1). */
const char *auto_exit_spec();
int auto_exit_window();
void set_auto_exit(int window, const char *spec);

/* Buttons found by label or accelerator on a list (null none). */
widget_t *labelled_button(const char *text, widget_t *list);
/* The button the Return command presses: the one labelled "Ok", else the
 * newest exit button (labelled "OK|Done" by default); null when none. */
widget_t *return_button(widget_t *list);
widget_t *marked_button(int key, widget_t *list);
/* A press: a click just inside the button's right and bottom edges, so a
 * multi-setting button steps forward; the widget acted on, or null. */
widget_t *press_widget(widget_t *w, widget_t *list);
/* Every button ("bBcCdD") whose label equals label exactly disabled or
 * enabled. */
void mask_buttons(const char *label, widget_t *list);
void unmask_buttons(const char *label, widget_t *list);

/* Returns once no mouse button is held (at once without a display). */
void wait_for_buttons_released();

/* The dialog's own window closed once no button is held, its origin kept
 * for the next opening. */
void close_keeping_origin(window_t *record, unitptr unit);

/* A saved position record read: its origin, size and open state, each
 * the dialog's own where the record leaves it out, and its positions
 * (null when the file holds none, which may still give an origin and
 * size in an older form). */
struct SavedPlace {
    posinfo *positions;
    long x, y, width, height;
    int open;
};
SavedPlace read_saved_place(FILE *fp, const window_t *record);
/* The origin and size of a saved place taken by the dialog's record. */
void take_saved_place(window_t *record, const SavedPlace &place);

/* A saved position record applied to a dialog: origin and size taken,
 * the window opened or closed (keeping the origin read) to match the
 * open state read, the size raised to at least the laid-out one. */
void apply_saved_position(FILE *fp, window_t *record, unitptr unit);

/* Whether the event loop resets push, exit and help buttons when a run
 * starts. */
bool button_reset_enabled();

/* The graphics lock let go for a blocking call on the main thread and
 * taken again as often as it was held (another thread keeps it). */
class LockLetGo {
public:
    LockLetGo();
    ~LockLetGo();
    LockLetGo(const LockLetGo &) = delete;
    LockLetGo &operator=(const LockLetGo &) = delete;

private:
    int held_;
};

/* Called at the start of every pass of a dialog's event loop (tests
 * count passes with it); null when nobody listens. */
using LoopPassProbe = void (*)(unitptr unit);
extern std::atomic<LoopPassProbe> gLoopPassProbe;

} // namespace rux::dialogs

#endif
