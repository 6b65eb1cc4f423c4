/* The string printer unit: a dialog with one text widget that shows the string at its input, replacing the text (mode 0, quoted) or appending to it (mode 1 directly, mode 2 on a new line, mode 3 quoted on a new line), the oldest lines dropped to keep within the widget's lines and characters.
 *
 * The unit keeps its mode, line limit and capacity in its vqueue, put in
 * that order (so they read back capacity first). The shown text is the
 * text pin of the dialog's output field 1; the widget reloads from it. */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialog_units.h"

namespace {

constexpr int kInputLength = 80;
constexpr int kScrolledMode = 3; /* the dialog leaves its loop when the pointer leaves */

struct Settings {
    int mode = 0;
    int lines = 1;    /* line limit: rows and extra rows          */
    int capacity = 0; /* characters the shown text may hold       */
};

Settings settings_of(unitptr u) {
    Settings s;
    const vqueue *q = u ? u->vq : nullptr;
    const int *values[3] = {nullptr, nullptr, nullptr};
    for (int k = 0; k < 3 && q; ++k, q = q->next) values[k] = static_cast<const int *>(q->data);
    if (values[0]) s.capacity = *values[0];
    if (values[1]) s.lines = *values[1];
    if (values[2]) s.mode = *values[2];
    return s;
}

unitptr dialog_of(unitptr u) { return u ? u->first : nullptr; }

pin *shown_pin(unitptr dialog) {
    if (dialog == nullptr || dialog->nout < 2 || dialog->out[1] == nullptr ||
        dialog->out[1]->np < 1)
        return nullptr;
    pin *p = dialog->out[1]->p[0];
    return t_of_p(p) == 't' ? p : nullptr;
}

const char *text_of(pin *p) {
    const char *t = p ? static_cast<const char *>(get_adr(p)) : nullptr;
    return t ? t : "";
}

long long magnitude(int v) { return v < 0 ? -static_cast<long long>(v) : v; }

/* The shown text after one more string: replaced, or appended with the
 * oldest lines dropped until the text has at most `lines` lines and fewer
 * than `capacity` characters. */
std::string next_text(const std::string &shown, const std::string &input, const Settings &s) {
    const size_t capacity = static_cast<size_t>(std::max(0, s.capacity));
    if (s.mode == 0) {
        /* the quotes fit only where the capacity has room for them */
        std::string out = "\"" + input.substr(0, capacity >= 3 ? capacity - 3 : 0) + "\"";
        return out.substr(0, capacity > 0 ? capacity - 1 : 0);
    }
    std::string head = s.mode == 2 ? "\n" : s.mode == 3 ? "\n\"" : "";
    std::string tail = s.mode == 3 ? "\"" : "";
    std::string body = input;
    /* the added characters count too, so the result never outgrows the buffer */
    const size_t added = head.size() + tail.size();
    if (capacity <= added + 1) return std::string();
    if (body.size() + added + 1 > capacity) body.resize(capacity - added - 1);
    const std::string appended = head + body + tail;
    const long long new_lines = std::count(appended.begin(), appended.end(), '\n');
    size_t from = 0;
    long long lines = std::count(shown.begin(), shown.end(), '\n') + new_lines;
    size_t n = shown.size() + appended.size();
    /* a text of l newlines has l + 1 lines */
    while (from < shown.size() && (n >= capacity || lines + 1 > s.lines)) {
        const size_t nl = shown.find('\n', from);
        const size_t next = nl == std::string::npos ? shown.size() : nl + 1;
        n -= next - from;
        if (nl != std::string::npos) --lines;
        from = next;
    }
    return shown.substr(from) + appended;
}

} // namespace

extern "C" {

int exec_printstr_unit(unitptr unit) {
    unitptr dialog = dialog_of(unit);
    pin *shown = shown_pin(dialog);
    if (shown == nullptr || unit->ninp < 1) return 0;
    const Settings s = settings_of(unit);
    const std::string input = text_of(unit->inp[0]->p[0]);
    const std::string text = next_text(text_of(shown), input, s);
    RuxPinStrCpy(shown, text.c_str());
    rux_set_widgets(dialog);
    return 0;
}

int ctrl_printstr_unit(int mode, unitptr unit) {
    if (mode != INIT) return 0;
    unitptr dialog = dialog_of(unit);
    pin *shown = shown_pin(dialog);
    if (shown == nullptr) return 0;
    RuxPinStrCpy(shown, "");
    rux_set_widgets(dialog);
    return 0;
}

unitptr printstr_unit(const char *name, int width, int rows, int extra, int mode, unitptr host) {
    if (is_not_unit(host)) {
        error_msg(2, "printstr_unit", 6, nullptr);
        return nullptr;
    }
    /* at least one line of one character: never a negative count */
    const int w = static_cast<int>(std::clamp<long long>(magnitude(width), 1, 100000));
    const int r = static_cast<int>(std::clamp<long long>(magnitude(rows), 1, 100000));
    const int e = static_cast<int>(std::min<long long>(magnitude(extra), 100000));
    char format[96];
    if (e == 0)
        std::snprintf(format, sizeof format, "%%%d:%dt", w, r);
    else
        std::snprintf(format, sizeof format, "%%%d:%d:0:%dt%%2^", w, r, e);

    unitptr u = primitive_unit(RUX_INP, RUX_STRING, kInputLength, RUX_HOST, host);
    if (u == nullptr) {
        error_msg(30, "printstr_unit", 0, nullptr);
        return nullptr;
    }
    unitptr dialog = rux::dialogs::input_window_without_connectors(name, format, u);
    if (dialog == nullptr) {
        error_msg(30, "printstr_unit-1", 0, nullptr);
        remove_unit(u);
        return nullptr;
    }
    if (dialog->ninp > 0 && dialog->inp[0]->np > 0)
        if (float *m = static_cast<float *>(get_adr(dialog->inp[0]->p[0])))
            *m = static_cast<float>(kScrolledMode);

    const int lines = r + e;
    long long capacity = static_cast<long long>(w) * lines;
    /* the dialog's text buffer bounds what can be shown */
    if (pin *shown = shown_pin(dialog)) capacity = std::min<long long>(capacity, dim_of_p(shown));
    const int stored[3] = {mode, lines, static_cast<int>(capacity)};
    for (int v : stored) v_put(u, static_cast<int>(sizeof v), &v);
    u->exec = exec_printstr_unit;
    u->ctrl = ctrl_printstr_unit;
    label(u, "printstr_unit");
    return u;
}

} // extern "C"
