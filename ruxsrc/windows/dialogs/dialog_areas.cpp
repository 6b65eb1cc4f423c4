/* Area subwindows of dialogs: opening or defining the subwindow of an area, the dialog's area table, and moving or resizing the subwindows when the areas moved. */
#include <cstdlib>
#include <vector>

#include "dialog_layout_internal.h"
#include "windows/windows_internal.h"

using namespace rux::dialogs;

namespace {

constexpr int kAreaBackground = 10;

bool is_area(const widget_t *w) { return w->type == '=' || w->type == 'P'; }

/* The next widget after an area is one of its callbacks. */
int callback_follows(const widget_t *w) { return w->newer && w->newer->type == '!' ? 1 : 0; }

std::vector<widget_t *> areas_of(const window_t *record) {
    std::vector<widget_t *> out;
    for (widget_t *w = record->widgets ? find_end(record->widgets) : nullptr; w; w = w->newer)
        if (is_area(w)) out.push_back(w);
    return out;
}

} // namespace

extern "C" {

void install_subwindow(window_t *record, int extra, int open, widget_t *area, unitptr unit) {
    if (record == nullptr || area == nullptr) return;
    const int x = area->x1 + 1, y = area->y1 + 2;
    const int w = std::max(1, area->x2 - area->x1 - 2), h = std::max(1, area->y2 - area->y1 - 2);
    const int kind =
        to_int(area->value) >= RUX_CMAP_WINDOW && to_int(area->value) <= RUX_RGB3D_WINDOW
            ? to_int(area->value)
            : RUX_CMAP_WINDOW;
    const bool shown = open && !(area->flags & RUX_WF_HIDDEN) && dialog_is_shown(record);
    int id = -1;
    if (shown) {
        const int background = rux::win::giRuxBackground;
        rux::win::giRuxBackground = kAreaBackground;
        id = rux_create_subwindow(kind, "input_window", x, y, w, h, record->window, -1);
        rux::win::giRuxBackground = background;
    }
    if (id < 0) id = rux_define_subwindow();
    rux_register_subwindow(id, id >= 0 && shown ? 1 : 0, kind, x, y - extra, w, h, area->label,
                           unit);
    area->subwindow = id;
}

void update_area_info(window_t *record) {
    if (record == nullptr) return;
    const std::vector<widget_t *> areas = areas_of(record);
    const int *old = record->area_table;
    const int parent_height = record->height + record->extra_height;
    int *table = static_cast<int *>(std::calloc(1 + 5 * areas.size(), sizeof(int)));
    if (table == nullptr) return;
    table[0] = static_cast<int>(areas.size());
    for (size_t k = 0; k < areas.size(); ++k) {
        const widget_t *a = areas[k];
        int *row = table + 1 + 5 * k;
        row[0] = a->x1 + 1;
        row[1] = a->y1 + 1;
        row[2] = a->x2 - a->x1 - 1;
        row[3] = a->y2 - a->y1 - 1;
        row[4] = callback_follows(a);
        if (old == nullptr || static_cast<int>(k) >= old[0] || a->subwindow < 0) continue;
        const int *was = old + 1 + 5 * k;
        if (was[2] == row[2] && was[3] == row[3]) {
            if (was[0] != row[0] || was[1] != row[1])
                rux_move_subwindow(a->x1 + 1, a->y1 + 2, parent_height, a->subwindow);
        } else {
            rux_resize_subwindow(a->x1 + 1, a->y1 + 1, a->x2 - 1, a->y2 - 1, parent_height,
                                 a->subwindow);
        }
    }
    std::free(record->area_table);
    record->area_table = table;
}

int is_not_in_window_area(int x, int y, int w, int h, const int *table) {
    if (x < 0 || y < 0 || x >= w || y >= h) return -1;
    if (table == nullptr) return 0;
    for (int k = 0; k < table[0]; ++k) {
        const int *row = table + 1 + 5 * k;
        if (row[4]) continue;
        if (x >= row[0] && x < row[0] + row[2] && y >= row[1] && y < row[1] + row[3]) return k + 1;
    }
    return 0;
}

} // extern "C"
