/* Helpers shared by the widget painters: font metrics, tiles, and the pure geometry and label rules that the painters draw from. */
#ifndef RUX_WINDOWS_WIDGETS_INTERNAL_H
#define RUX_WINDOWS_WIDGETS_INTERNAL_H

#include <string>

#include "rux_windows.h"

namespace rux::widgets {

/* Widget colours by role. */
enum : int {
    kCursor = 7,
    kBackground = 10,
    kText = 11,
    kButtonFace = 12,
    kSunkenFace = 14,
    kPressedFace = 15,
    kLightEdge = 16,
    kDarkEdge = 17,
    kHighlight = 18,
    kHighlightPressed = 19,
    kMarkedText = -31,
};

/* The current font's character width, line height, font height and text
 * offset (the baseline's height in a line). */
float char_dx();
float line_dy();
float font_dy();
float text_offset();

/* A float pixel position as an int, the fraction dropped. */
int trunc_px(double v);

/* The slider knob's left (or lower) edge for a track [lo, hi] and knob side k. */
int slider_knob_start(int lo, int hi, int k, float pos);

/* The rows [*first, *last] of a scrollbar knob spanning fractions a to b;
 * false when there is no trough or the knob is empty. */
bool scrollbar_knob_rows(int x0, int y0, int x1, int y1, float a, float b, int *first, int *last);

/* What a push button shows for a label and state: the text without its
 * accelerator backquote, the accelerator's index in it (-1 none) and the
 * accelerator character (0 none). */
struct ButtonText {
    std::string text;
    int accel_index = -1;
    char accel = 0;
};
ButtonText button_text(const char *label, int state);

/* The text rux_draw_value shows for a value in a field width pixels wide
 * with characters dx wide; an unusable format falls back to "%g" and is
 * reported. */
std::string value_text(double value, const char *format, int width, float dx);

/* The rule of dialog texts at (x, y) and w pixels long. */
void engraved_rule(int x, int y, int w);

} // namespace rux::widgets

#endif
