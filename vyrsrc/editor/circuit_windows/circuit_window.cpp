/* The editor's icon windows: the icon position on the pixel grid, the
 * pointer, the window under it, cursors, the hatch of an unmodifiable
 * circuit, redraws and the opening and closing of a window. */
#include "rux_x11.h" /* Xlib first: its macros must not meet the C++ headers */

#include <poll.h>

#include <climits>
#include <cstdio>
#include <initializer_list>

#include "editor.h"
#include "icons/icons.h"
#include "program/main_loop.h"
#include "circuit_windows/window_placement.h"

extern "C" {

VyrIconWdw_ *gpsCurrentIconWdw = nullptr;
int iNormalCursor = 1;
/* A circuit that may not be changed; the installation of icons sets it. */
int (*gpVyrCircuitIsNotModifyable)(void) = nullptr;

} // extern "C"

namespace {

int giSavedX = 0, giSavedY = 0;
int gaiSavedButton[3] = {0, 0, 0};
VyrIconWdw_ *gpSavedIconWdw = nullptr;

void set_cursors(int shape) {
    for (int r : {VYR_MODULE_ROW, VYR_CIRCUIT_ROW, VYR_WIRE_ROW})
        if (gasIconWdw[r].window >= 0) rux_set_cursor(gasIconWdw[r].window, shape);
    if (rux_XFlush) rux_XFlush();
}

int pixel_w(const VyrIconWdw_ &row) { return static_cast<int>(row.width * gfVyrXScale); }
int pixel_h(const VyrIconWdw_ &row) { return static_cast<int>(row.height * gfVyrYScale); }

bool unmodifiable() { return gpVyrCircuitIsNotModifyable && gpVyrCircuitIsNotModifyable(); }

/* Characters wait in the stdio buffer or on the descriptor. */
bool stdin_has_input() {
    if (stdin->_IO_read_ptr < stdin->_IO_read_end) return true;
    pollfd p{fileno(stdin), POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP));
}

/* Draws the shown icon's direct sub-icons, wires and notes by their own
 * exec slots: a container icon's sub-icons belong to its own window, and
 * a recursive run would draw them over this one. */
void exec_shown_queue(const VyrIconWdw_ &row) {
    if (row.icon) exec_queue(row.icon);
}

} // namespace

extern "C" {

void VyrSetBusyCursor(void) {
    if (!iNormalCursor) return;
    set_cursors(-2);
    iNormalCursor = 0;
}

void VyrSetNormalCursor(void) {
    if (iNormalCursor) return;
    set_cursors(-1);
    iNormalCursor = 1;
}

int getMouseState(int *x, int *y, int buttons[3]) {
    int w = 0, h = 0;
    rux_getsize(&w, &h);
    int mx = 0, my = 0;
    char key = 0;
    rux_locate(&mx, &my, &key, buttons, -62);
    *x = static_cast<int>(mx / gfVyrXScale);
    *y = static_cast<int>(my / gfVyrYScale);
    return mx >= 0 && mx < w && my >= 0 && my < h;
}

void VyrSetDataForNextQuery(int x, int y, int buttons[3], VyrIconWdw_ *row) {
    gpSavedIconWdw = row;
    if (!row) return;
    giSavedX = x, giSavedY = y;
    for (int i = 0; i < 3; ++i) gaiSavedButton[i] = buttons ? buttons[i] : 0;
}

VyrIconWdw_ *getIconWdw(int *x, int *y, int buttons[3]) {
    if (gpSavedIconWdw) {
        VyrIconWdw_ *row = gpSavedIconWdw;
        rux_winset(row->window);
        *x = giSavedX, *y = giSavedY;
        for (int i = 0; i < 3; ++i) buttons[i] = gaiSavedButton[i];
        gpsCurrentIconWdw = row;
        gpSavedIconWdw = nullptr;
        return row;
    }
    for (int pass = 0; pass < 49; ++pass) {
        for (VyrIconWdw_ &row : gasIconWdw) {
            if (!row.visible || row.window < 0 || !rux_is_in_window(row.window)) continue;
            rux_winset(row.window);
            int px = INT_MAX, py = INT_MAX;
            char key = 0;
            rux_locate(&px, &py, &key, buttons, -62);
            if (px != INT_MAX) *x = static_cast<int>(px / gfVyrXScale);
            if (py != INT_MAX) *y = static_cast<int>(py / gfVyrYScale);
            gpsCurrentIconWdw = &row;
            return &row;
        }
    }
    return gpsCurrentIconWdw;
}

void DrawLineGrid(float x0, float y0, float x1, float y1) {
    const float h = (y1 - y0) / 2;
    const int step = static_cast<int>(gfRuxCurrentFontDx * 1.2f);
    if (step <= 0) return;
    rux_color(13);
    float t = x0 - h;
    for (; t < x0; t += step) {
        rux_move2(x0, y0 + 2 * (x0 - t));
        rux_draw2(t + h, y1);
    }
    for (; t < x1 - h; t += step) {
        rux_move2(t, y0);
        rux_draw2(t + h, y1);
    }
    for (; t < x1; t += step) {
        rux_move2(t, y0);
        rux_draw2(x1, y0 + 2 * (x1 - t));
    }
}

int VyrRedrawIconWdw(VyrIconWdw_ *row) {
    if (!row || !row->visible || row->index == VYR_MENU_ROW || row->window < 0) return 0;
    VyrIconWdw_ *previous = gpsCurrentIconWdw;
    gpsCurrentIconWdw = row;
    rux_winset(row->window);
    if (row->index == VYR_CIRCUIT_ROW) {
        char title[VYR_TITLE_MAX];
        rux_wintitle(MakeCircuitWdwTitle(title, row->icon));
        const bool fixed = unmodifiable();
        rux_color(fixed ? 14 : 13);
        rux_clear();
        if (fixed) DrawLineGrid(0, 0, row->width, row->height);
        exec_shown_queue(*row);
        VyrRedrawBottomMenu();
    } else if (row->index == VYR_WIRE_ROW) {
        VyrEditWire(row->icon, 1);
    } else {
        if (row->title) rux_wintitle(row->title);
        rux_color(row->background);
        rux_clear();
        exec_shown_queue(*row);
    }
    gpsCurrentIconWdw = previous;
    if (previous && previous->window >= 0) rux_winset(previous->window);
    return 0;
}

void VyrDefaultRedraw(int window) {
    if (window < 0) return;
    const int previous = rux_winget();
    rux_winset(window);
    rux_set_redraw_method(window, nullptr);
    VyrIconWdw_ *row = nullptr;
    for (VyrIconWdw_ &r : gasIconWdw)
        if (r.window == window) row = &r;
    if (row && (row->index == VYR_CIRCUIT_ROW || row->index == VYR_MODULE_ROW)) {
        rux_resize_window(pixel_w(*row), pixel_h(*row), window);
        if (row->title) rux_wintitle(row->title);
        exec_shown_queue(*row);
    } else if (row && row->index == VYR_WIRE_ROW) {
        rux_resize_window(pixel_w(*row), pixel_h(*row), window);
        VyrEditWire(row->icon, 1);
    } else {
        rux_default_redraw(window);
    }
    rux_set_redraw_method(window, VyrDefaultRedraw);
    if (previous >= 0) rux_winset(previous);
}

void VyrMapWindowsOf(unitptr icon) {
    if (!isIconUnit(icon)) return;
    if (unitptr unit = VyrUnitOfIcon(icon)) rux_map_all_windows(unit);
    for (unitptr s = icon->first; s; s = s->succ) VyrMapWindowsOf(s);
}

void VyrUnmapWindowsOf(unitptr icon) {
    if (!isIconUnit(icon)) return;
    if (unitptr unit = VyrUnitOfIcon(icon)) rux_unmap_all_windows(unit);
    for (unitptr s = icon->first; s; s = s->succ) VyrUnmapWindowsOf(s);
}

int VyrKeyIsDown(char c) {
    int x = 0, y = 0, buttons[3] = {0, 0, 0};
    char key = 0;
    if (!rux_locate(&x, &y, &key, buttons, -1) || key == 0) return 0;
    /* A held key repeats on standard input too: the repeats are swallowed.
     * Only what is there already is read, so a quiet terminal never
     * blocks the editor. */
    int next = EOF;
    while (stdin_has_input() && (next = std::getchar()) == static_cast<unsigned char>(key)) next = EOF;
    if (next != EOF) std::ungetc(next, stdin);
    return key == c ? 1 : 0;
}

void UpdateWdw(VyrIconWdw_ *row, int visible) {
    if (!row || row->visible == visible) return;
    row->visible = visible;
    if (visible) {
        int background = 0;
        rux_get_background(&background);
        rux_set_background(row->background);
        rux_color(row->background);
        row->window = open_window(row->x, row->y, pixel_w(*row), pixel_h(*row), row->title);
        rux_set_background(background);
        if (row->window < 0) return;
        rux_font(giRuxWidgetFont); /* the editor's widget font, kept as it is */
        VyrRedrawIconWdw(row);
        rux_set_redraw_method(row->window, VyrDefaultRedraw);
    } else {
        const int previous = rux_winget();
        const int closed = row->window;
        if (row->window >= 0) {
            rux_winset(row->window);
            rux_getorigin(&row->x, &row->y);
            close_window(row->window);
        }
        row->window = -1;
        if (gpsCurrentIconWdw == row) gpsCurrentIconWdw = nullptr;
        if (previous >= 0 && previous != closed) rux_winset(previous);
    }
}

} // extern "C"
