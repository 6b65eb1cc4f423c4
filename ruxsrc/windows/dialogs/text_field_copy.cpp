/* A string put into a dialog's text or number field from outside: the widget and its text pin grow when the string does not fit. */
#include <algorithm>
#include <cstring>

#include "dialog_control.h"

using namespace rux::dialogs;

namespace {

/* A text line record holds at most this many columns. */
constexpr int kMostColumns = RUX_TEXTLINE_MAX + 1;

bool takes_text(int type) { return type && std::strchr("IiJjfFgGtTA", type); }

} // namespace

extern "C" {

char *rux_input_wdw_strcpy(unitptr unit, int index, const char *text) {
    window_t *r = rux_window_record(unit);
    if (r == nullptr || !r->input_mode) return nullptr;
    widget_t *w = r->widgets;
    while (w && !(takes_text(w->type) && w->text_index == index && w->textstate)) w = w->older;
    if (w == nullptr) return nullptr;
    const TextPins pins = text_pins(w, unit, r->one_text_field != 0);
    if (pins.text == nullptr || t_of_p(pins.text) != 't') return nullptr;
    const char *from = text ? text : "";
    const long long n = static_cast<long long>(std::strlen(from)) + 1;
    textwinstate *ts = w->textstate;
    const int cols = std::max(1, ts->cols);
    long long size = static_cast<long long>(cols) * std::max(1, ts->rows);
    if (n > size) {
        if (ts->rows > 1) {
            const long long rows = (n + cols - 1) / cols;
            ts->rows = static_cast<int>(std::min<long long>(rows, 1000000));
            size = static_cast<long long>(cols) * ts->rows;
        } else {
            ts->cols = static_cast<int>(std::min<long long>(n, kMostColumns));
            size = n;
        }
        if (size > 1000000000LL || RuxPinStrRealloc(pins.text, static_cast<int>(size)) == nullptr)
            return nullptr;
    }
    return RuxPinStrCpy(pins.text, from);
}

} // extern "C"
