/* Per-unit window information: making records from option strings, the registry, the active record and its accessors, and the windows of window-owning units.
 *
 * A drawing unit keeps one record for its life. Records made with
 * rux_make_winfo are registered (newest first) so that a unit's record can
 * be found; those of window-owning units made by init_window are not. The
 * active record is the drawing context that the transforms and accessors
 * read. All calls run under the graphics lock. */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "windows/context/context_internal.h"

using namespace rux::win;

namespace {
struct winfo *gpsVar = nullptr;

char *copy_text(const char *text) { return text ? strdup(text) : nullptr; }

int truncated(float v) { return truncated_int(v); }

int hotspot_of(float v) { return std::clamp(truncated(v), 0, 8); }

/* The fields of a window-owning unit's record that do not depend on
 * whether it took a host's subwindow. */
void finish_record(struct winfo *w, const char *title, const char *font, int fg, int bg) {
    if (font) {
        free(w->font);
        w->font = copy_text(font);
    }
    if (title) {
        free(w->title);
        w->title = copy_text(title);
    }
    w->foreground = fg;
    w->background = bg;
    free(w->positions);
    w->positions = rux_make_posinfo();
    set_winfo_of_window(w->window, w);
}

} // namespace

namespace rux::win {
std::vector<struct winfo *> gpFirstWinfo;

struct winfo *active_record(const char *routine) {
    if (!gpsVar) rux_error("%S: no graphics context active!\n", routine);
    return gpsVar;
}

int truncated_int(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(v, -2147483647.0, 2147483647.0));
}

int open_of_type(int type, int x, int y, int w, int h, const char *title) {
    switch (type) {
        case RUX_RGB_WINDOW:
            return open_RGB_window(x, y, w, h, title);
        case RUX_RGB3D_WINDOW:
            return open_RGB_3D_window(x, y, w, h, title);
        default:
            return open_window(x, y, w, h, title);
    }
}

void select_font(int window, const char *font) {
    if (font && rux_set_window_font(window, font)) return;
    if (Rux_Wdw_t *w = find_window(window)) {
        w->font = giRuxWidgetFont;
        if (w == gpRuxWdw) select_window_font(w);
    }
}

} // namespace rux::win

namespace {

struct winfo *init_window(int type, const char *title, int open, int x, int y, int w, int h,
                          const char *font, int fg, int bg, int use_host, unitptr unit) {
    const int found = title ? rux_find_window_from_str(title, unit) : -1;
    int old_fg = 0, old_bg = 0;
    rux_get_foreground(&old_fg);
    rux_get_background(&old_bg);
    rux_set_foreground(fg);
    rux_set_background(bg);

    struct winfo *info = nullptr;
    if (found >= 0 && use_host && rux_is_subwindow(found)) {
        info = rux_make_winfo(title, unit);
        if (!info) return nullptr;
        info->type = type;
        info->subwindow = 1;
        info->is_main_client = 1;
        const bool began = rux_begin_draw2(info, unit) != nullptr;
        info->open = began ? info->open : 0;
        if (began) {
            if (info->open) rux_set_main_window_client(rux_winget(), unit);
            rux_end_draw(info);
        }
        if (unit) unit->flags |= UNIT_OWNS_WINDOW;
    } else {
        info = static_cast<struct winfo *>(calloc(1, sizeof(struct winfo)));
        if (!info) return nullptr;
        info->type = type;
        if (open) {
            rux_color(8);
            info->window = open_of_type(type, x, y, w, h, title);
            info->x = x;
            info->y = y;
            select_font(info->window, font);
        } else {
            info->window = rux_reserve_window_id();
        }
        if (info->window < 0) {
            info->window = RUX_NO_WINDOW;
            open = 0;
        }
        info->previous_window = RUX_NO_WINDOW;
        info->open = open;
        info->width = w;
        info->height = h;
        if (unit && info->window != RUX_NO_WINDOW) {
            rux_register_window(info->window, open, w, h, title, unit);
            unit->flags |= UNIT_OWNS_WINDOW;
            if (type == RUX_RGB_WINDOW) rux_set_type_of_registered_window(RUX_RGB_WINDOW);
            /* a window only registered (none opened, as in a batch run)
             * carries the type it opens with, so that drawing into it
             * passes the type check as it does once it is shown */
            if (!open)
                if (wdw_qentry *e = find_wdw_qentry(info->window))
                    e->type = type == RUX_RGB_WINDOW || type == RUX_RGB3D_WINDOW ? type : RUX_CMAP_WINDOW;
        }
        info->subwindow = 0;
        info->window_unit = unit;
        info->client = unit;
        info->previous_winfo = gpsVar;
        gpsVar = info;
    }
    finish_record(info, title, font, fg, bg);
    rux_set_foreground(old_fg);
    rux_set_background(old_bg);
    return info;
}

} // namespace

extern "C" {

struct winfo *rux_get_winfo(void) {
    return gpsVar;
}

void rux_set_winfo(struct winfo *info) { gpsVar = info; }

struct winfo *rux_make_winfo(const char *title, unitptr unit) {
    auto *w = static_cast<struct winfo *>(calloc(1, sizeof(struct winfo)));
    if (!w) return nullptr;
    w->title = copy_text(title);
    w->client = unit;
    w->xscale = w->yscale = 1.0f;
    w->xmode = w->ymode = 1;
    w->colour = 1;
    w->symbol = 1;
    w->size = 10;
    w->hotspot = 8;
    w->window = RUX_NO_WINDOW;
    w->previous_window = RUX_NO_WINDOW;
    rux_get_foreground(&w->foreground);
    rux_get_background(&w->background);
    gpsVar = w;
    register_winfo_entry(w);
    return w;
}

struct winfo *rux_init_winfo(const char *format, const char *letters, struct winfo *info) {
    if (!info) {
        rux_error("%S: no window information given!\n", "rux_init_winfo");
        return nullptr;
    }
    float ox = 0.0f, oy = 0.0f;
    int given_flags = 0;
    bool flags_given = false;
    const char *p = format;
    int n = 0;
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    while (p) {
        const char *at = parsefield(p, letters, &n, &v[0], &v[1], &v[2], &v[3]);
        if (!at || !*at) break;
        switch (*at) {
            case 's':
                if (n == 2) {
                    info->xscale = std::max(v[0], 1.0f);
                    info->yscale = std::max(v[1], 1.0f);
                }
                break;
            case 'o':
                if (n == 2) ox = v[0], oy = v[1];
                break;
            case 'F':
                given_flags |= 2;
                flags_given = true;
                break;
            case 'G':
                given_flags |= 1;
                flags_given = true;
                break;
            case 'a':
                info->options |= 1;
                break;
            case 'C':
                info->colour = n > 0 ? truncated(v[0]) : 1;
                break;
            case 'm':
                if (n >= 1) info->colour = truncated(v[0]);
                if (n >= 2) info->symbol = truncated(v[1]);
                if (n >= 3) info->size = truncated(v[2]);
                break;
            case 'l':
                if (n == 1) info->hotspot = hotspot_of(v[0]);
                break;
            default:
                break;
        }
        p = at + 1;
    }
    info->draw_flags |= flags_given ? given_flags : 3;
    info->xoffset = -ox * info->xscale;
    info->yoffset = -oy * info->yscale;
    gpsVar = info;
    return info;
}

void register_winfo_entry(struct winfo *info) {
    if (info) gpFirstWinfo.insert(gpFirstWinfo.begin(), info);
}

void withdraw_winfo_entry(struct winfo *info) {
    auto at = std::find(gpFirstWinfo.begin(), gpFirstWinfo.end(), info);
    if (at != gpFirstWinfo.end()) gpFirstWinfo.erase(at);
}

struct winfo *find_winfo_of(unitptr unit) {
    for (struct winfo *w : gpFirstWinfo)
        if (w->client == unit) return w;
    return nullptr;
}

int rux_free_winfo0(struct winfo *info) {
    if (!info) return 1;
    withdraw_winfo_entry(info);
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        if (e->winfo == info) e->winfo = nullptr;
    if (gpsVar == info) gpsVar = nullptr;
    free(info->title);
    free(info->font);
    free(info->positions);
    free(info);
    return 0;
}

int rux_free_winfo(struct winfo *info) {
    if (!info) return 1;
    const bool valid = valid_unit(info->window_unit);
    if (valid && (info->subwindow || !info->is_main_client))
        detach_from_window(info->client, info->window);
    rux_free_winfo0(info);
    return valid ? 1 : 0;
}

struct winfo *rux_init_window(const char *title, int open, int x, int y, int w, int h,
                              const char *font, int fg, int bg, int use_host, unitptr unit) {
    return init_window(0, title, open, x, y, w, h, font, fg, bg, use_host, unit);
}

struct winfo *rux_init_rgb_window(const char *title, int open, int x, int y, int w, int h,
                                  const char *font, int fg, int bg, int use_host, unitptr unit) {
    return init_window(RUX_RGB_WINDOW, title, open, x, y, w, h, font, fg, bg, use_host, unit);
}

struct winfo *rux_init_rgb3d_window(const char *title, int open, int x, int y, int w, int h,
                                    const char *font, int fg, int bg, int use_host, unitptr unit) {
    return init_window(RUX_RGB3D_WINDOW, title, open, x, y, w, h, font, fg, bg, use_host, unit);
}

int rux_get_color(void) {
    const struct winfo *w = active_record("rux_get_color");
    return w ? w->colour : -1;
}

int rux_get_symbol(void) {
    const struct winfo *w = active_record("rux_get_symbol");
    return w ? w->symbol : -1;
}

int rux_get_size(void) {
    const struct winfo *w = active_record("rux_get_size");
    return w ? w->size : -1;
}

int rux_get_hotspot(void) {
    const struct winfo *w = active_record("rux_get_hotspot");
    return w ? w->hotspot : -1;
}

int rux_window_is_open(void) {
    const struct winfo *w = active_record("rux_window_is_open");
    return w ? w->open : 0;
}

void rux_main_window_client(struct winfo *info) {
    if (info) info->is_main_client = 1;
}

unitptr rux_main_window_host(struct winfo *info) {
    if (!info) return nullptr;
    if (is_window_unit(info->window_unit)) return rux_find_main_window_client(info->window);
    return info->window_unit;
}

int rux_no_open_window_for(int window) {
    const wdw_qentry *e = find_wdw_qentry(window);
    return !e || !e->open ? 1 : 0;
}

void set_winfo_of_window(int window, struct winfo *info) {
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        if (e->window == window) e->winfo = info;
}

void move_closed_window(int window, int x, int y) {
    for (wdw_qentry *e = RUX_WDWQUEUE; e; e = e->next)
        if (e->window == window && !e->open && !e->is_subwindow) {
            e->x = x;
            e->y = y;
        }
}

} // extern "C"
