/* Buttons pressed from outside a dialog: found by their label or their accelerator letter, pressed as a click just inside their right edge, and masked or unmasked by label.
 *
 * Buttons, exit buttons, help buttons and folds can be pressed; the search
 * runs from the newest widget, so the last matching one in the format
 * wins. */
#include <cctype>
#include <cstring>
#include <string>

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
