/* Dialog text output: buffered characters, engraved rules, zoom widgets, the text colour, clearing windows and the screen size.
 *
 * Characters of a dialog's texts are collected and drawn in one call per
 * run, from the position of the run's first character. */
#include <cstring>

#include "windows/widgets/widgets_internal.h"
#include "windows/windows_internal.h"

// Read when a run is drawn and not when its characters are collected, so a change made while
// characters are waiting applies to all of them.
int giTextcolor = 11;

namespace rux::widgets {

namespace {

constexpr int kBufferSize = 200; /* a run of at most 199 characters */

char gacGprintBuf[kBufferSize];
// The number of waiting characters; 0 means that the next character drawn sets the start position
// of a new run.
int g_count = 0;
int g_x = 0, g_y = 0;

} // namespace

void engraved_rule(int x, int y, int w) {
    rux_color(kLightEdge);
    rux_move2i(x, y);
    rux_draw2i(x + w, y);
    rux_color(kDarkEdge);
    rux_move2i(x + w, y + 1);
    rux_draw2i(x, y + 1);
}

} // namespace rux::widgets

using namespace rux::widgets;

extern "C" {

// Draws the waiting characters and empties the buffer. With draw 0, as in a pass that measures,
// nothing is drawn and the buffer is kept.
void rux_gflush(int draw) {
    if (!draw) return;
    if (g_count > 0) {
        gacGprintBuf[g_count] = '\0';
        rux_color(giTextcolor);
        rux_cmov2i(g_x, g_y);
        rux_charstr(gacGprintBuf);
    }
    g_count = 0;
}

// Adds one character to the run and moves x on by a character width. The move happens for draw 0
// too, so a layout can be measured without output. y is read but not changed.
void gprintf(int *x, int *y, int c, int draw) {
    if (!x || !y) return;
    if (draw > 0) {
        if (g_count == 0) {
            g_x = *x;
            g_y = *y;
        }
        gacGprintBuf[g_count++] = static_cast<char>(c);
        // Flushing at 199 characters leaves the last place of the buffer for the terminator.
        if (g_count >= kBufferSize - 1) rux_gflush(draw);
    }
    *x += trunc_px(char_dx());
}

void rux_draw_rule(int *x, int *y, int n, int draw) {
    if (!x || !y) return;
    // Waiting characters are drawn first because the rule moves x, and a run is drawn in one piece
    // from its start.
    rux_gflush(draw);
    const int w = trunc_px(n * char_dx());
    if (draw > 0) engraved_rule(*x, trunc_px(*y + 0.25 * font_dy()), w);
    *x += w;
}

void rux_draw_hrule(int x, int y, int w) { engraved_rule(x, y, w); }

// A count below 1 draws nothing, a rule_end of 0 leaves out the rule, and equal x0 and x1 give the
// rule without a button.
void rux_draw_zoom_widget(int x0, int y0, int x1, int y1, int rule_end, int count, int state,
                          int highlight, const char *label) {
    if (count < 1) return;
    if (rule_end) {
        const int start = trunc_px(x0 - 0.8 * char_dx());
        engraved_rule(start, (y0 + y1) / 2, rule_end - start);
    }
    if (x0 == x1) return;
    if (highlight)
        rux_highlight_button(x0, y0, x1, y1, state, label);
    else
        rux_draw_button(x0, y0, x1, y1, state, label);
}

void rux_set_textcolor_by_name(const char *name) {
    int colour = kText;
    if (name && *name && strcmp(name, "normal") != 0) {
        colour = rux_colorname_to_id(name);
        // An id from 1001 upwards leaves the current text colour as it was; a null or empty name
        // and "normal" select kText.
        if (colour >= 1001) return;
    }
    giTextcolor = colour;
    rux_color(colour);
}

int rux_get_textcolor(void) { return giTextcolor; }

void rux_set_textcolor(int colour) { giTextcolor = colour; }

// Any kind other than 0, 1 and 2 clears the window with the colour that is already set.
void clr_window(int window, int kind) {
    rux_winset(window);
    switch (kind) {
        case 0:
            rux_color(0);
            break;
        case 1:
            rux_color(1);
            break;
        case 2:
            rux_color(kBackground);
            break;
        default:
            break;
    }
    rux_clear();
}

void get_screen_size(int *width, int *height) {
    if (!width || !height) return;
    *width = *height = 0;
    // Without a display both sizes stay 0, which tells the caller of the failure.
    if (!rux_init_X11() || !rux::win::pDisplay) return;
    const int screen = DefaultScreen(rux::win::pDisplay);
    *width = DisplayWidth(rux::win::pDisplay, screen);
    *height = DisplayHeight(rux::win::pDisplay, screen);
}

} // extern "C"
