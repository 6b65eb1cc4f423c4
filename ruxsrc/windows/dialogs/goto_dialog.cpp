/* The goto dialog of text fields: Ctrl-G in a dialog's text asks for a text to search backward or forward or a line to go to, and the field repeats the step while the dialog stays open.
 *
 * The dialog is one input window made on first use and kept closed
 * between uses, so that its text and position survive. A step ends when
 * one of its buttons is pressed; only Done (or an ended run) closes it,
 * which is what ends the repetition in the requesting field. One thread at
 * a time drives it, under the graphics lock, as the dialog loops do. */
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialog_control.h"
#include "dialog_layout_internal.h"
#include "goto_dialog.h"
#include "windows/text/text_internal.h"

using namespace rux::dialogs;

namespace {

constexpr const char *kGotoSpec = "Goto 200 10 20 20";
/* One 43-column field and a radio group of four push buttons on connector
 * 0; "%H": exec opens it, creation does not. */
constexpr const char *kGotoFormat = " Goto line or text string: %n %43t %n %["
                                    "%d%l`Previous "
                                    "%d%l`Next "
                                    "%d%l`Line "
                                    "%d%l`Done"
                                    "%]%H ";
constexpr int kCtrlG = 7;

enum Button { kPrevious, kNext, kLine, kDone, kButtons };

unitptr guGotoFunctionDialog = nullptr;
unitptr guGotoFunctionRequestor = nullptr;
int giMarkGotoFunctionForRemoval = 0;
bool gRunning = false;
unsigned gRuns = 0; /* modal runs so far: a repeated step must have run one */

/* The four push buttons in format order, and the text field. */
struct Parts {
    widget_t *buttons[kButtons] = {};
    widget_t *text = nullptr;
};

Parts parts_of(window_t *r) {
    Parts p;
    int n = 0;
    for (widget_t *w = find_end(r->widgets); w; w = w->newer) {
        if (w->type == 'd' && n < kButtons) p.buttons[n++] = w;
        if (w->type == 't' && p.text == nullptr) p.text = w;
    }
    return p;
}

bool pressed(const Parts &p, Button b) { return p.buttons[b] && p.buttons[b]->state != 0; }

/* The entered text as the run left it in the text pin. */
std::string entered_text(const Parts &p, window_t *r, unitptr u) {
    if (p.text == nullptr) return {};
    const TextPins pins = text_pins(p.text, u, r->one_text_field != 0);
    const char *text = pins.text ? static_cast<const char *>(get_adr(pins.text)) : nullptr;
    return text ? text : "";
}

/* A whole decimal integer of at least 0 (blanks around it allowed). */
bool line_number(const std::string &text, int *line) {
    const char *start = text.c_str();
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE || v < 0 || v > 1000000000L) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0') return false;
    *line = static_cast<int>(v);
    return true;
}

char *owned_copy(const std::string &text) {
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

bool dialog_active() {
    return guGotoFunctionDialog && !giMarkGotoFunctionForRemoval &&
           rux_input_window_is_open(guGotoFunctionDialog);
}

void remove_now() {
    unitptr u = guGotoFunctionDialog;
    guGotoFunctionDialog = nullptr;
    giMarkGotoFunctionForRemoval = 0;
    if (u) remove_unit(u);
}

} // namespace

extern "C" {

char *gpGotoFunction(int *direction) {
    int ignored = 0;
    if (direction == nullptr) direction = &ignored;
    if (gRunning) return nullptr; /* no second run from inside the first */
    if (giMarkGotoFunctionForRemoval) remove_now();
    if (guGotoFunctionDialog == nullptr) {
        guGotoFunctionDialog = input_window(0, kGotoSpec, kGotoFormat, SECRETROOT);
        if (guGotoFunctionDialog == nullptr) return nullptr;
    }
    unitptr u = guGotoFunctionDialog;
    window_t *r = rux_window_record(u);
    if (r == nullptr) return nullptr;

    const int input_was_enabled = rux_text_input_is_enabled();
    rux_enable_text_input();
    gRunning = true;
    ++gRuns;
    const int result = exec_input_window(u);
    gRunning = false;

    const Parts p = parts_of(r);
    const std::string text = entered_text(p, r, u);
    char *answer = owned_copy(text);
    if (pressed(p, kPrevious))
        *direction = -1;
    else if (pressed(p, kNext))
        *direction = 1;
    if (pressed(p, kLine)) {
        int line = 0;
        if (line_number(text, &line)) {
            *direction = line;
            std::free(answer);
            answer = nullptr;
        } else {
            rux_bell();
        }
    }
    if (giMarkGotoFunctionForRemoval) {
        remove_now();
    } else if (pressed(p, kDone) || result != 0) {
        /* an ended run (a break, an exit request, a failing callback)
         * counts as Done: the requesting field must not ask again */
        std::free(answer);
        answer = nullptr;
        *direction = 0;
        ctrl_window_unit(W_CLOSE, u);
    }
    if (!input_was_enabled) rux_disable_text_input();
    return answer;
}

} // extern "C"

namespace rux::dialogs {

void text_key_with_goto(int key, widget_t *w, window_t *window, unitptr requestor, bool edit,
                        bool read_only) {
    textwinstate *ts = w ? w->textstate : nullptr;
    if (ts == nullptr) return;
    auto step = [&] {
        if (read_only) rux_disable_substitute();
        if (edit)
            insert_char(key, ts);
        else
            move_text_window(key, ts);
    };
    const RuxGotoFunction before = rux::text::gGotoHook;
    if (guGotoFunctionDialog && window == rux_window_record(guGotoFunctionDialog)) {
        rux_set_goto_function(nullptr);
        step();
        rux_set_goto_function(before);
        return;
    }
    rux_set_goto_function(gpGotoFunction);
    guGotoFunctionRequestor = requestor;
    const int search_mode = giSearchMode;
    unsigned runs = gRuns;
    step();
    while (key == kCtrlG && gRuns != runs && dialog_active() && !giRuxExitFlag &&
           !rux_locate_requests_exit()) {
        rux_search_mode(1);
        w->redraw = 1;
        if (w->newer && w->newer->type == '^') w->newer->redraw = 1;
        if (unitptr second = window2_unit()) ctrl_window_unit(T_SET_PINS, second);
        if (window) {
            DialogDrawing drawing(window);
            if (drawing.ok()) draw_widgets(window, 0);
            rux_XFlush0();
        }
        runs = gRuns;
        step();
    }
    rux_search_mode(search_mode);
    if (rux::text::gGotoHook == gpGotoFunction) rux_set_goto_function(before);
}

bool goto_dialog_left(unitptr second, unitptr requestor) {
    if (second == nullptr || second != guGotoFunctionDialog || requestor == nullptr ||
        requestor != guGotoFunctionRequestor || rux_input_window_is_open(second))
        return false;
    giMarkGotoFunctionForRemoval = 1;
    guGotoFunctionRequestor = nullptr;
    if (rux::text::gGotoHook == gpGotoFunction) rux_set_goto_function(nullptr);
    return true;
}

unitptr goto_dialog_unit() { return guGotoFunctionDialog; }

void remove_goto_dialog() { remove_now(); }

void forget_goto_dialog(unitptr unit) {
    if (unit == nullptr) return;
    if (unit == guGotoFunctionDialog) {
        guGotoFunctionDialog = nullptr;
        giMarkGotoFunctionForRemoval = 0;
    }
    if (unit == guGotoFunctionRequestor) guGotoFunctionRequestor = nullptr;
}

} // namespace rux::dialogs
