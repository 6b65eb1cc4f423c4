/* The hooks and registries that the editor fills for dialogs: the input filter, the button change hook, function-key and help commands, the second window, pointer warping bits and the pointer-shape routines.
 *
 * They are written at start-up and read by the dialog event loop on the
 * thread that runs it, under the graphics lock. */
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "dialog_control.h"

namespace {

constexpr int kRegistrySize = 13; /* entries 0 to 12: F1 to F12 and one spare */

RuxInputFilter gFilter = rux_default_filter;
RuxButtonChangeHook gButtonHook = rux_default_button_change_hook;
RuxCommand gFunctionKeys[kRegistrySize];
RuxHelpCommand gHelpCommands[kRegistrySize];
unitptr gWindow2 = nullptr;
RuxPointerShape gNormalShape = nullptr;
RuxPointerShape gBusyShape = nullptr;

bool is_blank(const char *text) {
    for (const char *p = text; *p; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p))) return false;
    return true;
}

/* Reads text as a float ("f") or a base-10 integer ("i"): true when a
 * number was read and only blanks follow it. */
bool read_number(const char *text, bool integer, float *value) {
    char *end = nullptr;
    errno = 0;
    double v = 0;
    if (integer)
        v = static_cast<double>(std::strtol(text, &end, 10));
    else
        v = std::strtod(text, &end);
    if (end == text) return false;
    if (!is_blank(end)) return false;
    *value = static_cast<float>(v);
    return true;
}

} // namespace

int giRuxWarpMode = 4;

extern "C" {

int rux_default_filter(const char *text, int letter, float *value) {
    if (text == nullptr) text = "";
    float v = 0;
    switch (letter) {
        case 't':
            return 1;
        case 'g':
        case 'j':
            if (is_blank(text)) {
                if (value) *value = RUX_BLANK_ENTRY;
                return 1;
            }
            [[fallthrough]];
        case 'f':
        case 'i':
            if (is_blank(text)) return 0;
            if (!read_number(text, letter == 'i' || letter == 'j', &v)) return 0;
            if (value) *value = v;
            return 1;
        default:
            return 0;
    }
}

RuxInputFilter set_rux_inputfilter(RuxInputFilter filter) {
    const RuxInputFilter previous = gFilter;
    gFilter = filter ? filter : rux_default_filter;
    return previous;
}

void rux_default_button_change_hook(float value, int pin, int field, unitptr unit) {
    (void)value;
    (void)pin;
    (void)field;
    (void)unit;
}

void set_rux_button_change_hook(RuxButtonChangeHook hook) {
    gButtonHook = hook ? hook : rux_default_button_change_hook;
}

void rux_register_function_key_cmd(int n, RuxCommand routine) {
    if (n >= 0 && n < kRegistrySize) gFunctionKeys[n] = routine;
}

void rux_do_function_key_cmd(int n) {
    if (n >= 0 && n < kRegistrySize && gFunctionKeys[n]) gFunctionKeys[n]();
}

void rux_register_help_cmd(int n, RuxHelpCommand routine) {
    if (n >= 0 && n < kRegistrySize) gHelpCommands[n] = routine;
}

void rux_do_help_cmd(int n, const char *topic) {
    if (n >= 0 && n < kRegistrySize && gHelpCommands[n]) gHelpCommands[n](topic);
}

void rux_register_window2(unitptr unit) {
    const window_t *record = rux_window_record(unit);
    gWindow2 = record ? unit : nullptr;
    rux_event_handling_for_window2(record ? record->window : RUX_NO_WINDOW);
}

int rux_add_warping(int bits) {
    const int previous = giRuxWarpMode;
    giRuxWarpMode |= bits;
    return previous;
}

int rux_del_warping(int bits) {
    const int previous = giRuxWarpMode;
    giRuxWarpMode &= ~bits;
    return previous;
}

int rux_get_warping(int bits) { return giRuxWarpMode & bits; }

void rux_register_cursor_shape_routines(RuxPointerShape normal, RuxPointerShape busy) {
    gNormalShape = normal;
    gBusyShape = busy;
}

} // extern "C"

namespace rux::dialogs {

RuxInputFilter input_filter() { return gFilter; }
RuxButtonChangeHook button_change_hook() { return gButtonHook; }
unitptr window2_unit() { return gWindow2; }
void show_busy_pointer(int window) {
    if (gBusyShape) gBusyShape(window);
}
void show_normal_pointer(int window) {
    if (gNormalShape) gNormalShape(window);
}
bool has_busy_pointer() { return gBusyShape != nullptr; }

} // namespace rux::dialogs
