/* Resizing by the user: a rubber band on the root window, and the new size of a text field or an area written back into the dialog's format, which is then laid out again.
 *
 * A resized text field keeps its buffer's line count: the extra buffer
 * lines shrink by what the visible part grew. A resized area keeps the
 * sign of each size (negative for a direction it can be resized in). */
#include <X11/Xlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "dialog_layout_internal.h"
#include "windows/windows_internal.h"

using namespace rux::dialogs;

namespace {

constexpr int kMinimumDrag = 20; /* a dragged area is at least this many pixels */

const Directive *directive_of(const widget_t *w, window_t *record) {
    Layout *l = layout_of(record);
    if (l == nullptr) return nullptr;
    for (const Directive &d : l->directives)
        if (d.widget == w) return &d;
    return nullptr;
}

/* The format with the option field of d replaced by field. */
char *with_field(const std::string &format, const Directive &d, const std::string &field) {
    const std::string out = format.substr(0, d.at + 1) + field + format.substr(d.letter_at);
    char *copy = static_cast<char *>(std::malloc(out.size() + 1));
    if (copy) std::memcpy(copy, out.c_str(), out.size() + 1);
    return copy;
}

std::string printed(const char *fmt, double a, double b = 0, double c = 0, double d = 0) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, fmt, a, b, c, d);
    return buffer;
}

std::string ints(int a, int b) { return std::to_string(a) + ":" + std::to_string(b); }

void replace_format(window_t *record, char *format) {
    std::free(record->format);
    record->format = format;
}

} // namespace

namespace rux::dialogs {

int apply_text_widget_lines(widget_t *widget, int lines, window_t *record, unitptr unit) {
    if (widget == nullptr || record == nullptr || lines < 1) return 0;
    char *format = edit_text_widget(widget, &lines, record);
    if (format == nullptr) return 0;
    replace_format(record, format);
    if (widget->textstate) widget->textstate->vrows = lines;
    do_winstuff1(3, 0, record, unit);
    return 1;
}

int apply_area_size(widget_t *area, int width, int height, window_t *record, unitptr unit) {
    char *format = edit_area_widget(area, width, height, record);
    if (format == nullptr) return 0;
    replace_format(record, format);
    do_winstuff1(3, 0, record, unit);
    update_area_info(record);
    draw_widgets(record, 1);
    if (record->is_subwindow && record->winfo) {
        unitptr host = rux_embeddor_of(record->winfo->window);
        if (host && host->ctrl) host->ctrl(-38, host);
    }
    usleep(100000);
    return 1;
}

} // namespace rux::dialogs

extern "C" {

char *edit_text_widget(const widget_t *widget, int *lines, const window_t *record) {
    if (widget == nullptr || lines == nullptr || record == nullptr || record->format == nullptr)
        return nullptr;
    const Directive *d = directive_of(widget, const_cast<window_t *>(record));
    if (d == nullptr || d->count < 2) return nullptr;
    const std::string format = record->format;
    const std::string field = format.substr(d->at + 1, d->letter_at - d->at - 1);
    const std::string first = field.substr(0, field.find(':'));
    const int l = *lines;
    const int a3 = d->count >= 3 ? to_int(d->a[2]) : 0;
    const int a4 = d->count >= 4 ? to_int(d->a[3]) : 0;
    const int rest = std::abs(to_int(d->a[1])) + std::abs(a4) - l;
    char tail[80];
    std::snprintf(tail, sizeof tail, "%d:%d:%d", -l, a3, rest);
    return with_field(format, *d, first + ":" + tail);
}

char *edit_area_widget(const widget_t *area, int width, int height, const window_t *record) {
    if (area == nullptr || record == nullptr || record->format == nullptr) return nullptr;
    const Directive *d = directive_of(area, const_cast<window_t *>(record));
    if (d == nullptr || d->count < 2) return nullptr;
    const int w = d->a[0] < 0 ? -std::abs(width) : std::abs(width);
    const int h = d->a[1] < 0 ? -std::abs(height) : std::abs(height);
    std::string field = ints(w, h);
    if (d->count == 3) field += printed(":%g", d->a[2]);
    if (d->count >= 4) field += printed(":%g:%g", d->a[2], d->a[3]);
    return with_field(record->format, *d, field);
}

/* The rubber band: one or two edges of a rectangle (in the current
 * window's pixels) follow the pointer while a button is held; the final
 * rectangle is returned in place. */
int track_rectangle(int *x1, int *y1, int *x2, int *y2, int mode, int minimum) {
    if (mode < 1 || mode > 4) {
        std::fprintf(stderr, "rux_X11 %d: track_rectangle() %d: illegal mode!\n", __LINE__, mode);
        return 0;
    }
    Display *display = rux_XDisplay();
    if (display == nullptr || !x1 || !y1 || !x2 || !y2) return 0;
    const Window root = rux_Rootwindow();
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int buttons = 0;
    Window r = 0, child = 0;
    if (!XQueryPointer(display, root, &r, &child, &rx, &ry, &wx, &wy, &buttons)) return 0;
    const int sx = rx, sy = ry;
    const int bx1 = *x1, by1 = *y1, bx2 = *x2, by2 = *y2;
    auto apply = [&](int dx, int dy) {
        *x1 = bx1, *y1 = by1, *x2 = bx2, *y2 = by2;
        if (mode == 1) *y2 = std::max(by2 - dy, by1 + minimum);
        if (mode == 2 || mode == 4) *y1 = std::min(by1 - dy, by2 - minimum);
        if (mode == 3 || mode == 4) *x2 = std::max(bx2 + dx, bx1 + minimum);
    };
    apply(0, 0);
    rux_draw_root_rect_frame(*x1, *y1, *x2, *y2);
    while (buttons & (Button1Mask | Button2Mask | Button3Mask)) {
        usleep(10000);
        if (!XQueryPointer(display, root, &r, &child, &rx, &ry, &wx, &wy, &buttons)) break;
        rux_draw_root_rect_frame(*x1, *y1, *x2, *y2);
        apply(rx - sx, ry - sy);
        rux_draw_root_rect_frame(*x1, *y1, *x2, *y2);
    }
    rux_draw_root_rect_frame(*x1, *y1, *x2, *y2);
    return 1;
}

int resize_text_widget(widget_t *widget, int mode, window_t *record, unitptr unit) {
    if (widget == nullptr || record == nullptr || widget->extra == 0) return 0;
    int x1 = widget->x1, y1 = widget->y1, x2 = widget->x2, y2 = widget->y2;
    {
        DialogDrawing in_window(record); /* the band is drawn over the dialog's window */
        if (!track_rectangle(&x1, &y1, &x2, &y2, mode == 1 ? 1 : 2, kMinimumDrag)) return 0;
    }
    const int pitch = record->char_height + 2;
    const int lines = std::max(1, (y2 - y1 - 2 * std::abs(widget->extra)) / pitch);
    return apply_text_widget_lines(widget, lines, record, unit);
}

int resize_area_widget(widget_t *area, int mode, window_t *record, unitptr unit) {
    if (area == nullptr || record == nullptr || area->extra == 0) return 0;
    (void)mode;
    int x1 = area->x1, y1 = area->y1, x2 = area->x2, y2 = area->y2;
    const int how = area->extra == 3 ? 4 : area->extra == 2 ? 3 : 2;
    {
        DialogDrawing in_window(record);
        if (!track_rectangle(&x1, &y1, &x2, &y2, how, kMinimumDrag)) return 0;
    }
    return apply_area_size(area, x2 - x1 - 2, y2 - y1 - 2, record, unit);
}

int rux_height_of_text_widget(int n, unitptr unit) {
    window_t *record = rux_window_record(unit);
    Layout *l = layout_of(record);
    if (l == nullptr) return 0;
    int k = 0;
    for (const Directive &d : l->directives) {
        if (!d.letter || !std::strchr("tTmMA", d.letter) || d.widget == nullptr) continue;
        if (k++ != n) continue;
        return d.count >= 3 ? to_int(d.a[1]) : 0;
    }
    return 0;
}

} // extern "C"
