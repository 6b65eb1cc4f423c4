/* Push buttons with alternatives and accelerators, choice boxes, label widths, and the resize handles of text areas.
 *
 * A label "a|b|c" holds alternatives that the button's state chooses; a
 * backquote marks the character after it as the accelerator, which is
 * underlined and returned to the caller. */
#include <algorithm>
#include <cstring>

#include "windows/widgets/widgets_internal.h"

namespace rux::widgets {

namespace {

constexpr size_t kMaxButtonText = 99; /* characters of one alternative */

struct Faces {
    int off, on, text, c1, c2;
};

int drawchoice1(int x0, int y0, int x1, int y1, int state, const Faces &f) {
    const int d = trunc_px(char_dx());
    const int cx = (x0 + x1) / 2 - d / 2, cy = (y0 + y1) / 2 - d / 2;
    if (state <= 0)
        rux_draw_tile(cx, cy, cx + d, cy + d, f.off, f.c1, f.c2);
    else
        rux_draw_tile(cx, cy, cx + d, cy + d, f.on, f.c2, f.c1);
    return 0;
}

int drawbutton1(int x0, int y0, int x1, int y1, int state, const char *label, const Faces &f) {
    if (state < 0) state = 0;
    const bool alternatives = strchr(label, '|') != nullptr;
    const bool on = state != 0 && !alternatives;
    rux_draw_tile(x0, y0, x1, y1, on ? f.on : f.off, f.c1, f.c2);
    const int colour = f.text == f.on ? f.c2 : f.text;
    const ButtonText shown = button_text(label, state);
    const float dx = char_dx();
    const int x = trunc_px(x0 + ((x1 - x0) - shown.text.size() * dx) / 2);
    const int y = trunc_px(y0 + text_offset());
    rux_color(colour);
    rux_cmov2i(x, y);
    rux_charstr(shown.text.c_str());
    if (shown.accel_index >= 0) {
        const int ux = trunc_px(x + shown.accel_index * dx);
        rux_move2i(ux, y - 1);
        rux_draw2i(trunc_px(ux + dx), y - 1);
    }
    return static_cast<unsigned char>(shown.accel);
}

int button(int x0, int y0, int x1, int y1, int state, const char *label, const Faces &f) {
    if (label && *label) return drawbutton1(x0, y0, x1 - 1, y1, state, label, f);
    return drawchoice1(x0, y0, x1 - 1, y1, state, f);
}

/* The longest "|"-separated part of [text, end), backquotes not counted. */
int longest_part(const char *text, const char *end) {
    int longest = 0, run = 0;
    for (const char *p = text; p < end; ++p) {
        if (*p == '|') {
            longest = std::max(longest, run);
            run = 0;
        } else if (*p != '`') {
            ++run;
        }
    }
    return std::max(longest, run);
}

/* Resize handles of a text area: bottom pair at y0 - border, top pair at
 * y1 + border; -1 for a bottom handle, 1 for a top one, 0 elsewhere. */
int resize_handle_at(int px, int py, int x0, int y0, int x1, int y1, int border) {
    const int b = trunc_px(3 * char_dx());
    const int h = std::max(border / 2, 2);
    const bool in_x = (px >= x0 + b && px <= x0 + 2 * b) || (px >= x1 - 2 * b && px <= x1 - b);
    if (!in_x) return 0;
    if (py >= y0 - border - h && py <= y0 - border + h) return -1;
    if (py >= y1 + border - h && py <= y1 + border + h) return 1;
    return 0;
}

} // namespace

ButtonText button_text(const char *label, int state) {
    ButtonText out;
    if (!label) return out;
    const char *part = label;
    for (int i = 0; i < state; ++i) {
        const char *bar = strchr(part, '|');
        if (!bar) break; /* fewer alternatives than the state: the last one */
        part = bar + 1;
    }
    const char *end = strchr(part, '|');
    if (!end) end = part + strlen(part);
    bool marked = false;
    for (const char *p = part; p < end && out.text.size() < kMaxButtonText; ++p) {
        if (*p == '`' && !marked) {
            marked = true;
            if (p + 1 < end) {
                out.accel_index = static_cast<int>(out.text.size());
                out.accel = p[1];
            }
            continue;
        }
        out.text += *p;
    }
    return out;
}

} // namespace rux::widgets

using namespace rux::widgets;

extern "C" {

int rux_draw_button(int x0, int y0, int x1, int y1, int state, const char *label) {
    return button(x0, y0, x1, y1, state, label,
                  {kButtonFace, kPressedFace, giTextcolor, kLightEdge, kDarkEdge});
}

int rux_highlight_button(int x0, int y0, int x1, int y1, int state, const char *label) {
    return button(x0, y0, x1, y1, state, label,
                  {kHighlight, kHighlightPressed, giTextcolor, kLightEdge, kDarkEdge});
}

int rux_draw_shaded_button(int x0, int y0, int x1, int y1, int state, const char *label) {
    return button(x0, y0, x1, y1, state, label,
                  {kButtonFace, kButtonFace, kSunkenFace, kLightEdge, kDarkEdge});
}

int rux_label_maxwidth(const char *label) {
    return label ? longest_part(label, label + strlen(label)) : 0;
}

int rux_label_maxwidth2(const char *label) {
    if (!label) return 0;
    /* the label ends at a blank or a lone "%"; "%%" stands for one "%" */
    std::string text;
    for (const char *p = label; *p && *p != ' '; ++p) {
        if (*p == '%') {
            if (p[1] != '%') break;
            ++p;
        }
        text += *p;
    }
    return longest_part(text.data(), text.data() + text.size());
}

void draw_resize_buttons(int x0, int y0, int x1, int y1, int border) {
    const int b = trunc_px(3 * char_dx());
    const int h = std::max(border / 2, 2);
    for (const int y : {y0 - border, y1 + border}) {
        rux_draw_tile(x0 + b, y - h, x0 + 2 * b, y + h, kBackground, kLightEdge, kDarkEdge);
        rux_draw_tile(x1 - 2 * b, y - h, x1 - b, y + h, kBackground, kLightEdge, kDarkEdge);
    }
}

int rux_within_resize_buttons(int px, int py, int x0, int y0, int border,
                              const textwinstate *state) {
    if (!state) return 0;
    const int x1 = trunc_px(state->vcols * char_dx() + x0);
    const int y1 = trunc_px(line_dy()) * state->vrows + y0;
    return resize_handle_at(px, py, x0, y0, x1, y1, border);
}

} // extern "C"
