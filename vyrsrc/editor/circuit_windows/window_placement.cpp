/* Window placement: the placement texts handed to the icon forms of window units, and the rows of windows the editor keeps per circuit buffer to the right of the command menu.
 *
 * A form asks for a placement text before its constructor opens the
 * window; the caller of the form then records the window that became
 * current in the first free entry of the circuit's row. An entry is free
 * when its window no longer belongs to any unit, so closed windows leave
 * room that the next placement reuses. */
#include "circuit_windows/window_placement.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "icons/icons.h"
#include "icon_install/install_icon.h"

extern "C" {

int gaiRecentWdw[VYR_CIRCUITS][VYR_RECENT_WDWS];
int giVyrLeftMargin = 0;
int giWindowPlacementNeedsFinish = 0;

} // extern "C"

namespace {

/* Every entry starts empty, so nothing is taken for a placed window
 * before start-up has set the rows. */
[[maybe_unused]] const bool g_rows_cleared = [] {
    for (auto &row : gaiRecentWdw)
        for (int &entry : row) entry = -1;
    return true;
}();

int current_row() {
    return giCurrentCircuit >= 0 && giCurrentCircuit < VYR_CIRCUITS ? giCurrentCircuit : 0;
}

/* The first entry whose window belongs to no unit; VYR_RECENT_WDWS when
 * every entry holds a live window. */
int first_free_entry(const int *row) {
    int k = 0;
    while (k < VYR_RECENT_WDWS && row[k] >= 0 && rux_find_u_from_window(row[k])) ++k;
    return k;
}

/* The window of the icon being built, or of the unit a strict copy is made
 * from; -1 without one. */
int existing_window() {
    int w = -1;
    if (unitptr unit = VyrUnitOfIcon(guIcon)) w = rux_find_window_from_u_or_subunit(unit);
    if (w < 0 && guStrictCopyOrig) w = rux_find_window_from_u_or_subunit(guStrictCopyOrig);
    return w;
}

bool blank(const char *text) {
    for (const char *p = text; p && *p; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p))) return false;
    return true;
}

/* The menu's window when the menu unit exists and its window is open, made
 * current; -1 otherwise. */
int open_menu_window() {
    if (!guMenue) return -1;
    const int w = rux_find_window_from_u(guMenue);
    if (w < 0 || rux_exists_window(w, guMenue) != 1) return -1;
    rux_winset(w);
    return w;
}

void set_menu_entries() {
    const int previous = rux_winget();
    const int menu = open_menu_window();
    if (menu >= 0) {
        int x = 0, y = 0, w = 0, h = 0;
        rux_getorigin(&x, &y);
        rux_getsize(&w, &h);
        giVyrLeftMargin = x + w + 2 * giRuxWdwBorderwidth;
        if (previous >= 0 && previous != menu) rux_winset(previous);
    }
    for (auto &row : gaiRecentWdw) row[0] = menu;
}

} // namespace

namespace vyr {

std::string placement_text(const char *title, int x, int y, int width, int height) {
    const int existing = existing_window();
    if (existing >= 0 && x == 0 && y == 0) rux_get_geometry(existing, &x, &y, nullptr, nullptr);
    if (x == 0 && y == 0) SuggestWindowPlacement(&x, &y, width, height);
    std::string name;
    if (blank(title)) {
        VyrIcon_ *r = VyrIconRecord(guIcon);
        name = r && r->label ? r->label : "";
        name += "-" + std::to_string(r ? r->serial : 0);
        const size_t bar = name.find('|');
        if (bar != std::string::npos) name[bar] = '_';
    } else {
        name = title;
    }
    char *spaced = rux_replace_spaces(name.c_str(), '~');
    std::string text = "RUX:";
    text += spaced ? spaced : "";
    std::free(spaced);
    text += " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width);
    if (height != 0) text += " " + std::to_string(height);
    giWindowPlacementNeedsFinish = 1;
    return text;
}

} // namespace vyr

extern "C" {

/* The hook behind vyr_window_placement: buffer holds RUX_PLACEMENT_MAX
 * bytes; a longer text is cut there. */
char *window_placement(char *buffer, const char *title, int x, int y, int width, int height) {
    const std::string text = vyr::placement_text(title, x, y, width, height);
    std::snprintf(buffer, RUX_PLACEMENT_MAX, "%s", text.c_str());
    return buffer;
}

void SuggestWindowPlacement(int *x, int *y, int width, int height) {
    const int *row = gaiRecentWdw[current_row()];
    const int k = first_free_entry(row);
    const int bw = giRuxWdwBorderwidth, tb = giRuxWdwTitlebarwidth;
    if (k == 0) {
        *x = giVyrLeftMargin;
        *y = bw - tb;
        return;
    }
    const int last = row[k - 1];
    int w = 0, h = 0;
    if (last >= 0) {
        const int previous = rux_winget();
        if (previous < 0) {
            *x = 1;
            *y = bw - tb;
        } else {
            rux_winset(last);
            rux_getorigin(x, y);
            rux_getsize(&w, &h);
            *y += h - height; /* top edges aligned */
            rux_winset(previous);
        }
    }
    *x += 2 * bw + w;
    if (*x + width > giRuxScreenDx) {
        *x = giVyrLeftMargin;
        *y -= height + bw + tb;
    }
}

unitptr vyr_finish_window_placement(unitptr unit) {
    if (unit && giWindowPlacementNeedsFinish) {
        int *row = gaiRecentWdw[current_row()];
        const int k = first_free_entry(row);
        if (k < VYR_RECENT_WDWS) row[k] = rux_winget();
    }
    giWindowPlacementNeedsFinish = 0;
    return unit;
}

void VyrInitializeWindowPlacement(void) {
    set_menu_entries();
    for (auto &row : gaiRecentWdw)
        for (int k = 1; k < VYR_RECENT_WDWS; ++k) row[k] = -1;
}

void VyrReinitializeWindowPlacement(void) { set_menu_entries(); }

} // extern "C"
