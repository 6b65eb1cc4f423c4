/* The dialog unit constructors: a dialog unit made from a window specification and a dialog format, with its window opened, reserved or embedded in a named subwindow and its widgets laid out; an input window gets output fields per connector and per text-bearing widget, a display window input fields per connector and per text display.
 *
 * The format is cleaned and expanded, read once to measure the window and
 * count the pins (the option fields parsed then are kept in the parse
 * cache), and read again from the cache to make the widgets. */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_control.h"
#include "dialog_layout_internal.h"
#include "dialog_units.h"
#include "goto_dialog.h"
#include "windows/windows_internal.h"

int GRANDTOTAL = 0;

using namespace rux::dialogs;

namespace {

constexpr int kBackground = 10;
constexpr int kSpecLimit = RUX_DIALOG_NAME_LEN - 1;

/* Constructions under way: a nested one leaves the parse cache alone. */
int g_constructions = 0;

struct Spec {
    std::string name;
    int x = 50, y = 750, w = 200, h = 200;
};

/* "name x y w h": missing values keep their defaults; "." is no name; a
 * longer name is cut to the room the record gives it. */
Spec read_spec(const char *text, const DialogKind &kind) {
    Spec s;
    s.name = kind.name;
    s.y = kind.y;
    if (text == nullptr) return s;
    const char *p = text;
    auto skip = [&] {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    };
    skip();
    if (*p == '\0') return s;
    const char *start = p;
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
    s.name.assign(start, std::min<size_t>(static_cast<size_t>(p - start), kSpecLimit));
    if (s.name == ".") s.name.clear();
    int *values[4] = {&s.x, &s.y, &s.w, &s.h};
    for (int *v : values) {
        skip();
        char *end = nullptr;
        const long n = std::strtol(p, &end, 10);
        if (end == p) break;
        *v = static_cast<int>(std::clamp<long>(n, -1000000, 1000000));
        p = end;
    }
    return s;
}

char *owned(const std::string &s) {
    char *out = static_cast<char *>(std::malloc(s.size() + 1));
    if (out) std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

std::vector<widget_t *> oldest_first(widget_t *newest) {
    std::vector<widget_t *> out;
    for (widget_t *w = newest ? find_end(newest) : nullptr; w; w = w->newer) out.push_back(w);
    return out;
}

/* The geometry the pre-scan measured: column starts, slider margins,
 * laid-out width, height and lines. */
void store_geometry(window_t *r, const LayoutPass &p) {
    int width[RUX_COLUMNS] = {}, need[RUX_COLUMNS][RUX_COLUMNS] = {};
    for (int a = 0; a < RUX_COLUMNS; ++a) {
        width[a] = p.need(a, a);
        for (int b = 0; b < RUX_COLUMNS; ++b) need[a][b] = p.need(a, b);
    }
    int start[RUX_COLUMNS] = {}, placed[RUX_COLUMNS] = {};
    r->columns = p.used_columns();
    r->layout_width = place_columns(width, need, r->columns, start, placed);
    r->column_starts = static_cast<int *>(std::calloc(RUX_COLUMNS, sizeof(int)));
    r->slider_left = static_cast<int *>(std::calloc(RUX_COLUMNS * RUX_COLUMNS, sizeof(int)));
    r->slider_right = static_cast<int *>(std::calloc(RUX_COLUMNS * RUX_COLUMNS, sizeof(int)));
    if (!r->column_starts || !r->slider_left || !r->slider_right) return;
    for (int a = 0; a < RUX_COLUMNS; ++a) {
        r->column_starts[a] = start[a];
        for (int b = 0; b < RUX_COLUMNS; ++b) {
            r->slider_left[a * RUX_COLUMNS + b] = p.slider_left(a, b);
            r->slider_right[a * RUX_COLUMNS + b] = p.slider_right(a, b);
            r->slider_label_cols = std::max(r->slider_label_cols, p.slider_left(a, b));
            r->slider_text_cols = std::max(r->slider_text_cols, p.slider_right(a, b));
        }
    }
    r->layout_height = 2 + p.depth();
    r->lines = std::max(1, p.lines());
}

/* The output field strings: one "s<n>" per connector, then "t<size>s2"
 * per text-bearing widget, or all of those in one field with "%k". */
std::vector<std::string> output_fields(const window_t *r, const std::vector<int> &pins,
                                       const std::vector<widget_t *> &widgets) {
    std::vector<std::string> out;
    for (int n : pins) out.push_back("s" + std::to_string(std::max(1, n)));
    std::string shared;
    for (const widget_t *w : widgets) {
        if (!is_text_bearing(w->type)) continue;
        const int size = w->textstate ? w->textstate->cols * w->textstate->rows : 1;
        const std::string field = "t" + std::to_string(std::max(1, size)) + "s2";
        if (r->one_text_field)
            shared += field;
        else
            out.push_back(field);
    }
    if (!shared.empty()) out.push_back(shared);
    return out;
}

void write_pin(unitptr u, int connector, int pin, float value) {
    if (connector < 0 || connector >= u->nout || u->out[connector] == nullptr) return;
    field *f = u->out[connector];
    if (pin < 0 || pin >= f->np) return;
    if (float *v = static_cast<float *>(get_adr(f->p[pin]))) *v = value;
}

void free_record(window_t *r) {
    if (r == nullptr) return;
    forget_layout(r);
    forget_highlight(r);
    free_widgets(r->widgets);
    std::free(r->format);
    std::free(r->name);
    std::free(r->font_name);
    std::free(r->area_table);
    std::free(r->positions);
    std::free(r->column_starts);
    std::free(r->slider_left);
    std::free(r->slider_right);
    if (r->winfo) rux_free_winfo0(r->winfo);
    std::free(r);
}

/* The input fields of a display window: one "s<n>" per connector (at
 * least one pin each), one "t<width>" per text display, then the mode and
 * the control field. */
std::vector<std::string> display_input_fields(const std::vector<int> &pins,
                                              const std::vector<widget_t *> &widgets) {
    std::vector<std::string> in;
    for (int n : pins) in.push_back("s" + std::to_string(std::max(1, n)));
    for (const widget_t *w : widgets)
        if (w->type == '@')
            in.push_back("t" +
                         std::to_string(std::max(1, w->textstate ? w->textstate->vcols : 10)));
    in.push_back("s1");
    in.push_back("s1");
    return in;
}

/* A display window's text displays read input fields after the value
 * fields, in format order; each shows the text its field holds. */
void bind_text_displays(const std::vector<widget_t *> &widgets, int connectors, unitptr u) {
    int k = connectors;
    for (widget_t *w : widgets) {
        if (w->type != '@') continue;
        w->text_index = k++;
        if (w->textstate == nullptr || w->text_index >= u->ninp || u->inp[w->text_index] == nullptr)
            continue;
        const char *text = static_cast<const char *>(get_adr(u->inp[w->text_index]->p[0]));
        std::string copy = text ? text : "";
        mktextwinstate(copy.data(), w->textstate);
    }
}

/* Opens the dialog's own window with colour 10 behind it, in its window
 * font or the widget font. */
int open_dialog_window(window_t *r, const char *kind) {
    const int background = rux::win::giRuxBackground;
    rux::win::giRuxBackground = kBackground;
    const int id = rux_create_window(RUX_CMAP_WINDOW, kind, r->name[0] ? r->name : nullptr, r->x,
                                     r->y, r->width, r->height, -1, -1);
    rux::win::giRuxBackground = background;
    if (id < 0) return -1;
    if (!(r->font_name && rux_set_window_font(id, r->font_name))) {
        r->window_font_set = 0;
        rux_setfont(giRuxWidgetFont);
    }
    return id;
}

/* A dialog of its own has window information of its own, describing its
 * window, so that the window queue treats it as the window's unit. */
struct winfo *own_window_information(const window_t *r, unitptr u) {
    struct winfo *info = rux_make_winfo(r->name, u);
    if (info == nullptr) return nullptr;
    info->type = RUX_CMAP_WINDOW;
    info->is_main_client = 1;
    info->window_unit = u;
    info->window = r->window;
    info->open = r->open;
    info->x = r->x;
    info->y = r->y;
    info->width = r->width;
    info->height = r->height;
    info->background = kBackground;
    return info;
}

const DialogKind kInputKind = {
    true, "Input", 750, "input_window", exec_input_window, load_input_window, save_input_window,
    true};

} // namespace

namespace rux::dialogs {

unitptr make_dialog_unit(const DialogKind &kind, const char *spec, const char *format,
                         unitptr host) {
    const char *routine = kind.input ? "input_window" : "output_window";
    int cw = 0, ch = 0;
    if (!get_font_size(&cw, &ch, giRuxWidgetFont) && rux_init_X11()) rux_setfont(giRuxWidgetFont);
    if (!get_font_size(&cw, &ch, giRuxWidgetFont) || cw <= 0 || ch <= 0) {
        std::fprintf(stderr, "%s(): nothing known about widget font #%d!\n", routine,
                     giRuxWidgetFont);
        return nullptr;
    }
    auto *r = static_cast<window_t *>(std::calloc(1, sizeof(window_t)));
    if (r == nullptr) return nullptr;
    r->positions = rux_make_posinfo();
    const Spec s = read_spec(spec, kind);
    r->name = owned(s.name);
    r->x = s.x;
    r->y = s.y;
    r->width = s.w;
    r->height = s.h;
    r->window = -1;
    r->stay_closed = 1;
    r->input_mode = kind.input ? 1 : 0;
    r->char_width = cw;
    r->char_height = ch;
    reset_global_widths();
    r->format = expand_repetition_directives(rux_filtered_strcpy(format ? format : ""));
    if (r->format == nullptr || r->name == nullptr) {
        free_record(r);
        return nullptr;
    }

    /* pre-scan: sizes, pins, settings; the option fields go to the cache */
    const bool cached = g_constructions == 0;
    ++g_constructions;
    Reading pre = read_format(r->format, kind.input, metrics_of(r),
                              cached ? Cache::store : Cache::none, false);
    Layout measured{r->format, pre.directives};
    bool closed_folds = false;
    {
        LayoutPass p(PassMode::measure, r, measured, false);
        p.run();
        store_geometry(r, p);
    }
    /* a display window with buttons is never drawn into another's area */
    bool has_buttons = false;
    for (widget_t *w = pre.newest; w; w = w->older) {
        if (is_fold(w->type) && w->state == 0) closed_folds = true;
        if (w->type == 'R' || w->type == 'X' || w->type == '?') has_buttons = true;
    }
    free_widgets(pre.newest);
    pre.newest = nullptr;
    const std::vector<int> pins = pre.pins;
    r->connectors = static_cast<int>(pins.size());
    r->one_text_field = pre.one_text_field;
    r->patch_level = pre.patch_level;
    if (!pre.font.empty()) {
        r->font_name = owned(pre.font);
        r->window_font_set = -1;
    }
    bool open_now = !pre.hidden;
    if (!pre.stay_closed) {
        r->stay_closed = 0;
        open_now = false;
    }
    if (giRuxHideWindows) {
        open_now = false;
        r->stay_closed = 1;
    }
    r->width = std::max(r->width, r->layout_width * cw);
    r->height = closed_folds ? r->layout_height : std::max(r->height, r->layout_height);

    /* the window: embedded in a named subwindow, opened, or reserved */
    const int host_window = r->name[0] ? rux_find_window_from_str(r->name, host) : -1;
    const bool embedded =
        host_window >= 0 && rux_is_subwindow(host_window) && (kind.input || !has_buttons);
    if (embedded) {
        r->is_subwindow = 1;
        r->window = host_window;
        int gx = 0, gy = 0, gw = 0, gh = 0;
        r->open = rux_get_geometry(host_window, &gx, &gy, &gw, &gh) && gw > 0 && gh > 0 &&
                  rux_window_type(host_window) != RUX_NO_WINDOW;
        if (gw > 0) r->width = gw;
        if (gh > r->layout_height) r->extra_height = gh - r->layout_height;
        r->height = r->layout_height;
    } else if (open_now) {
        r->window = open_dialog_window(r, routine);
        r->open = r->window >= 0;
    }
    if (r->window < 0) {
        r->window = rux_reserve_window_id();
        r->open = 0;
    }

    create_widget_list(cached ? 1 : 0, r, nullptr);
    --g_constructions;
    const std::vector<widget_t *> widgets = oldest_first(r->widgets);

    const std::vector<std::string> ins =
        kind.input ? std::vector<std::string>{"s1", "s1"} : display_input_fields(pins, widgets);
    const std::vector<std::string> outs =
        kind.input ? output_fields(r, pins, widgets) : std::vector<std::string>{};
    std::vector<const char *> in_specs, out_specs;
    for (const std::string &i : ins) in_specs.push_back(i.c_str());
    for (const std::string &o : outs) out_specs.push_back(o.c_str());
    unitptr u = primitive_unit3(static_cast<int>(in_specs.size()), in_specs.data(),
                                static_cast<int>(out_specs.size()), out_specs.data(), host);
    if (u == nullptr || v_put(u, static_cast<int>(sizeof r), &r) == nullptr) {
        if (u) rux_remove0(u);
        if (!embedded && r->open) close_window(r->window);
        free_record(r);
        return nullptr;
    }
    u->exec = kind.exec;
    u->ctrl = ctrl_window_unit;
    u->load = kind.load;
    u->save = kind.save;
    u->remove = remove_window_unit;

    bool has_areas = false;
    for (const widget_t *w : widgets) has_areas = has_areas || w->type == '=' || w->type == 'P';
    if (embedded) {
        r->winfo = rux_host_for_subwindow(r->name, u);
        rux_set_main_window_client(r->window, u);
        if (!kind.input) clear_subwindow(r->winfo); /* the host's drawing gives way */
    } else {
        if (r->open) {
            rux_register_window(r->window, 1, r->width, r->height, r->name, u);
        } else if (has_areas) {
            rux_define_window(r->window, r->x, r->y, r->width, r->height, r->name, u);
        }
        r->winfo = own_window_information(r, u);
    }
    if (has_areas) {
        u->flags |= UNIT_OWNS_WINDOW;
        for (widget_t *w : widgets)
            if (w->type == '=' || w->type == 'P')
                install_subwindow(r, r->extra_height, r->open, w, u);
        update_area_info(r);
    }

    rux_init_ctlpin(u, -1, 0); /* the last input field */
    label(u, kind.label);
    if (!kind.input) bind_text_displays(widgets, r->connectors, u);
    for (const widget_t *w : kind.input ? widgets : std::vector<widget_t *>{}) {
        if (is_button(w->type) || is_slider(w->type) || is_number(w->type))
            write_pin(u, w->connector, w->pin, w->value);
        if (is_text_bearing(w->type) && w->textstate)
            GRANDTOTAL += w->textstate->cols * w->textstate->rows;
    }
    /* initial texts and the texts of number fields start in their pins */
    if (kind.input) ctrl_window_unit(T_SET_PINS, u);

    std::string unused;
    for (size_t c = 0; c < pins.size(); ++c)
        if (pins[c] == 0) unused += "out_" + std::to_string(c) + ",";
    if (kind.warn_unused && !unused.empty()) {
        char head[RUX_NAME_LEN + 80];
        std::snprintf(head, sizeof head,
                      "%s: there are unused connectors!\nno widgets for: ", u->name);
        rux_warning("%s%s", head, unused.c_str());
    }

    if (r->open) {
        if (closed_folds) {
            redo_widget_layout(0, r, u);
        } else {
            draw_widgets(r, 1);
        }
    } else if (closed_folds) {
        r->zoom_pending = 1;
    }
    if (rux_XFlush) rux_XFlush();
    return u;
}

unitptr input_window_without_connectors(const char *spec, const char *format, unitptr host) {
    DialogKind quiet = kInputKind;
    quiet.warn_unused = false;
    return make_dialog_unit(quiet, spec, format, host);
}

} // namespace rux::dialogs

extern "C" {

window_t *rux_window_record(unitptr unit) {
    if (!rux_is_window_unit(unit) || unit->vq == nullptr || unit->vq->data == nullptr)
        return nullptr;
    return *static_cast<window_t **>(unit->vq->data);
}

void rux_free_window_t(window_t *record) { free_record(record); }

int rux_is_input_window_unit(unitptr unit) {
    return unit && unit->self == unit && unit->exec == exec_input_window;
}

int rux_is_output_window_unit(unitptr unit) {
    return unit && unit->self == unit && unit->exec == exec_output_window;
}

int rux_is_window_unit(unitptr unit) {
    return rux_is_input_window_unit(unit) || rux_is_output_window_unit(unit);
}

unitptr input_window(int reserved, const char *spec, const char *format, unitptr host) {
    (void)reserved;
    return make_dialog_unit(kInputKind, spec, format, host);
}

unitptr E_input_window(int line, const char *file, int reserved, const char *spec,
                       const char *format, unitptr host) {
    ERROR_LINE = line;
    ERROR_FILE = file;
    return input_window(reserved, spec, format, host);
}

int remove_window_unit(unitptr unit) {
    window_t *r = rux_window_record(unit);
    if (r) {
        if (r->input_mode && rux::dialogs::window2_unit() == unit) rux_register_window2(nullptr);
        rux::dialogs::forget_goto_dialog(unit);
        rux_unparent_subwindows_of(unit);
        const bool embedded = r->is_subwindow;
        if (embedded) clear_subwindow(r->winfo);
        *static_cast<window_t **>(unit->vq->data) = nullptr;
        struct winfo *info = r->winfo;
        r->winfo = nullptr;
        if (info) rux_free_winfo(info);
        for (widget_t *w = r->widgets; w; w = w->older)
            if ((w->type == '=' || w->type == 'P') && w->subwindow >= 0 &&
                rux_window_type(w->subwindow) != RUX_NO_WINDOW)
                rux_winclose(w->subwindow);
        if (embedded) {
            /* the subwindow stays with the unit that made it */
            if (rux_find_main_window_client(r->window) == unit)
                rux_set_main_window_client(r->window, nullptr);
        } else if (r->open && rux_window_type(r->window) != RUX_NO_WINDOW) {
            rux_winclose(r->window);
        }
        rux_remove_windows_of(unit);
        free_record(r);
    }
    return rux_remove0(unit);
}

} // extern "C"
