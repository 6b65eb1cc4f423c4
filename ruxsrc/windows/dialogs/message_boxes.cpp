/* Ready-made message dialogs: an information box, an alert box that waits for OK and a Cancel/Ok choice box, each a dialog unit in ROOT sized to the lines of its text.
 *
 * The text given is a dialog format: its directives keep their meaning, so
 * callers that put outside data (file names, error texts) into it double
 * every "%" of that data first. Only the first kBoxTextLimit characters of
 * the text are used. */
#include <algorithm>
#include <cstdio>
#include <string>

#include "dialog_units.h"

namespace {

constexpr size_t kBoxTextLimit = 995; /* room left in a box's format for its buttons */
constexpr int kBoxX = 115;
constexpr int kBoxWidth = 50;
constexpr int kBoxDistance = 200; /* from the screen's edge */
constexpr int kWarpOntoButton = 4;

/* The choice box's one-of group: Cancel and Ok buttons, 10 wide, 0 or 1. */
const char *const kChoiceButtons =
    " %[%0:1:0:"
    "10"
    "d%l`Cancel %d%l`Ok%]";

std::string box_text(const char *text) {
    std::string s = text ? text : "";
    if (s.size() > kBoxTextLimit) s.resize(kBoxTextLimit);
    return s;
}

/* One cell height of the current font plus room between lines. */
int box_line_height() { return static_cast<int>(gfRuxCurrentFontDy + 4); }

int box_height(const std::string &text) {
    return (CountLinesInFmt(text.c_str()) + 1) * box_line_height();
}

std::string geometry(const char *name, int x, int y, int width, int height) {
    char spec[RUX_DIALOG_NAME_LEN + 64];
    std::snprintf(spec, sizeof spec, "%s %d %d %d %d", name, x, y, width, height);
    return spec;
}

/* The choice dialog as both choice boxes make it: text, buttons, tail. */
unitptr make_choice(const char *text, const char *tail) {
    const std::string body = box_text(text);
    const int height = box_height(body);
    const int y = std::max(0, giRuxScreenDy - (height + kBoxDistance));
    const std::string format = body + kChoiceButtons + tail;
    return rux::dialogs::input_window_without_connectors(
        geometry("Choose:", kBoxX, y, kBoxWidth, height).c_str(), format.c_str(), ROOT);
}

} // namespace

extern "C" {

int CountLinesInFmt(const char *format) {
    if (format == nullptr || format[0] == '\0') return 0;
    int lines = 1;
    for (const char *p = format; *p; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p; /* "%%" is a percent sign of the text */
        } else if (p[1] == 'n') {
            ++lines;
            ++p;
        }
    }
    return lines;
}

unitptr rux_info_box(const char *text) {
    const std::string body = box_text(text);
    const int height = box_height(body);
    return rux::dialogs::input_window_without_connectors(
        geometry("Info:", kBoxX, -kBoxDistance - height, kBoxWidth, height).c_str(), body.c_str(),
        ROOT);
}

int rux_alert_box(const char *text) {
    const std::string body = box_text(text);
    const int height = box_height(body);
    const std::string format = body + " %R%H ";
    std::fputc('\a', stderr);
    std::fflush(stderr);
    unitptr u = rux::dialogs::input_window_without_connectors(
        geometry("Alert:", kBoxX, -kBoxDistance - height, kBoxWidth, height).c_str(),
        format.c_str(), ROOT);
    if (u == nullptr) return -1;
    if (giRuxWarpMode & kWarpOntoButton) rux_warp_to_button("OK|Done", u);
    exec_unit(u);
    return remove_unit(u);
}

unitptr rux_choice_box(const char *text) {
    unitptr u = make_choice(text, "%H ");
    if (u == nullptr) return nullptr;
    if (giRuxWarpMode & kWarpOntoButton) rux_warp_to_button("Cancel", u);
    ctrl_unit(W_OPEN, u);
    return u;
}

unitptr rux_choice_box2(const char *text, int open) {
    unitptr u = make_choice(text, " ");
    if (u == nullptr || open == 0) return u;
    ctrl_unit(W_OPEN, u);
    rux_warp_pointer_to_button("Cancel", u);
    return u;
}

} // extern "C"
