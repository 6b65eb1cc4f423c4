/* Widget records and the widget list: creation defaults by type, copies, freeing, walking and plain queries on one widget.
 *
 * A dialog holds its newest widget; older links run back to the first
 * created widget, newer links forward. Labels, names and text states are
 * owned by their widget. */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialogs_internal.h"

using rux::dialogs::to_int;

namespace {

constexpr float kNumberLimit = 100000000.0f;          /* range of number fields without fields */
constexpr int kMaxTextColumns = RUX_TEXTLINE_MAX + 1; /* a line record's capacity      */
constexpr int kMaxTextLines = 100000;                 /* guards absurd formats         */

// The copy comes from malloc because free_widgets hands labels and names to std::free. It is null
// for null text and also when the allocation fails.
char *owned(const char *text) {
    if (text == nullptr) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char *out = static_cast<char *>(std::malloc(n));
    if (out) std::memcpy(out, text, n);
    return out;
}

/* A size from an option field as a whole number, its sign kept and its
 * magnitude held within [1, limit]. */
int text_size(float v, int limit) {
    // The clamp is done in double, before the cast, since casting a value beyond the range of int
    // is undefined. With limit 100, -3.7 gives -3, 0.4 gives 1, -250 gives -100, and an infinity
    // gives 1.
    if (!std::isfinite(v)) return 1;
    double a = std::fabs(std::trunc(static_cast<double>(v)));
    if (a < 1) a = 1;
    if (a > limit) a = limit;
    return v < 0 ? -static_cast<int>(a) : static_cast<int>(a);
}

// Accepts the bounds in either order. Only the local copies are swapped, so a caller such as
// button_range keeps its reversed range.
float clamp_either(float v, float lo, float hi) {
    if (lo > hi) std::swap(lo, hi);
    return v < lo ? lo : (v > hi ? hi : v);
}

/* Value and range of buttons and sliders from their option fields. */
void button_range(widget_t *w, int n, float a1, float a2, float a3) {
    // With one field the range 0..1 is stretched to take in the value: 5 gives 0..5, and -2 gives
    // -2..1. With two fields the widget starts at the first bound. With three, the value is held
    // between the bounds, which stay in the order given, even when the first is larger.
    w->min = 0;
    w->max = 1;
    w->value = 0;
    if (n == 1) {
        w->value = a1;
        if (a1 < w->min) w->min = a1;
        if (a1 > w->max) w->max = a1;
    } else if (n == 2) {
        w->min = a1;
        w->max = a2;
        w->value = a1;
    } else if (n >= 3) {
        w->min = a1;
        w->max = a2;
        w->value = clamp_either(a3, a1, a2);
    }
}

/* The number field's text: its value in at most `room` characters when
 * that loses nothing, else written whole (the field scrolls). */
std::string number_text(const widget_t *w, int room) {
    // The result is copied into a std::string on return, so the local buffer may go out of scope.
    // The cap of 49 keeps a requested width well inside its 64 bytes.
    char buffer[64] = "";
    const int r = room > 49 ? 49 : room;
    const bool integer = w->type == 'i' || w->type == 'I' || w->type == 'j' || w->type == 'J';
    const char *text = integer ? FormatIntToStr(buffer, to_int(w->value), r)
                               : FormatFloatToStr(buffer, w->value, r);
    if (text) return text;
    if (integer)
        std::snprintf(buffer, sizeof buffer, "% d", to_int(w->value));
    else
        std::snprintf(buffer, sizeof buffer, "% .9g", static_cast<double>(w->value));
    return buffer;
}

// A single field sets the value without testing it against the default range. With two, fields 10
// and 0 give an "i" the range 0..10 and the value 10, while a "j" starts blank, even though the
// blank value may lie outside its range. Only the three-field form clamps.
void number_defaults(widget_t *w, int n, float a1, float a2, float a3, bool initialise) {
    const bool blank_ok = rux::dialogs::may_be_blank(w->type);
    w->min = -kNumberLimit;
    w->max = kNumberLimit;
    w->value = blank_ok ? RUX_BLANK_ENTRY : 0;
    if (n == 1) {
        w->value = a1;
    } else if (n == 2) {
        w->min = std::min(a1, a2);
        w->max = std::max(a1, a2);
        w->value = blank_ok ? RUX_BLANK_ENTRY : a1;
    } else if (n >= 3) {
        w->min = std::min(a1, a2);
        w->max = std::max(a1, a2);
        w->value = clamp_either(a3, a1, a2);
    }
    // Without initialise the widget has its value and range but no text state, which code using
    // textstate must allow for.
    if (!initialise) return;
    const bool integer = w->type == 'i' || w->type == 'I' || w->type == 'j' || w->type == 'J';
    const int width = integer ? I_NUMWID : F_NUMWID;
    const int hidden = std::max(0, integer ? RUX_I_HIDEWID : RUX_F_HIDEWID);
    // The buffer is the visible width plus the hidden columns, at least 1 and at most
    // kMaxTextColumns. show_number_value may widen it straight away if the value needs more room.
    const int columns = std::min(kMaxTextColumns, std::max(1, width + hidden));
    w->textstate = alloc_textwinstate(width, 1, columns, 1);
    if (w->textstate == nullptr) return;
    rux::dialogs::show_number_value(w);
}

/* Text state of texts, views, display texts and lists:
 * visible columns and rows, buffer columns and rows. */
void text_defaults(widget_t *w, int n, float a1, float a2, float a3, float a4, bool list) {
    // Fields 20, 5, 10, 15 give 20 visible columns and 5 visible rows over a buffer of 30 columns
    // and 20 rows: the third and fourth are added to the visible size. For a list those two fields
    // are not sizes, so its buffer stays as large as its visible part.
    int vc = 12, vr = 1, bc = 12, br = 1;
    if (n >= 1) vc = bc = text_size(a1, kMaxTextColumns);
    if (n >= 2) {
        // Zero rows is not a size here: it is recorded as value -1 and the row count stays 1. A
        // list has no such case, and text_size turns its zero into one row.
        if (a2 == 0 && !list) {
            w->value = -1;
        } else {
            vr = text_size(a2, kMaxTextLines);
            br = std::abs(vr);
        }
    }
    if (!list && n >= 3) bc = text_size(static_cast<float>(vc) + a3, kMaxTextColumns);
    if (!list && n >= 4) br = text_size(static_cast<float>(std::abs(vr)) + a4, kMaxTextLines);
    w->textstate = alloc_textwinstate(std::abs(vc), vr, std::abs(bc), std::abs(br));
}

} // namespace

namespace rux::dialogs {

// The test of t comes first because strchr also finds the terminating zero, so type 0 would
// otherwise match every such set.
bool is_button(int t) { return t && std::strchr("bBcCdD", t); }
bool is_number(int t) { return t && std::strchr("iIjJfFgG", t); }
bool may_be_blank(int t) { return t && std::strchr("jJgG", t); }
bool is_slider(int t) { return t == 's' || t == 'S'; }
bool is_text_bearing(int t) { return t && std::strchr("iIjJfFgGtTmMA", t); }
bool is_read_only(int t) { return t == 'm' || t == 'M' || t == 'A'; }
bool is_fold(int t) { return t == 'z' || t == 'Z'; }

// Rebuilds the text from the value, so whatever the text state held is replaced. Blank is an exact
// comparison with RUX_BLANK_ENTRY and applies only to types that may be blank; in other types that
// number is written out.
void show_number_value(widget_t *w) {
    textwinstate *ts = w ? w->textstate : nullptr;
    if (ts == nullptr) return;
    const bool blank = may_be_blank(w->type) && w->value == RUX_BLANK_ENTRY;
    std::string text = blank ? "" : number_text(w, ts->cols - 1);
    /* a line holds cols - 1 characters: a wider value widens the buffer */
    if (static_cast<int>(text.size()) >= ts->cols)
        ts->cols = std::min(kMaxTextColumns, static_cast<int>(text.size()) + 1);
    mktextwinstate(text.data(), ts);
    set_mark_at_start(ts);
}

// Joins all lines of the field into one, oldest text first, with line ends turned into blanks:
// "12", newline, "34" reads "12 34". A missing or empty text state gives an empty string.
std::string number_field_line(const widget_t *w) {
    std::string out;
    const textwinstate *ts = w ? w->textstate : nullptr;
    for (const textline *l = ts && ts->cl ? findfirstline(ts) : nullptr; l; l = l->next) {
        out.append(l->text, static_cast<size_t>(l->len));
        if (l->next == nullptr) break; /* the last line's newline is not text */
        for (const char *e = l->text + l->len; *e; ++e) out += *e == '\n' || *e == '\r' ? ' ' : *e;
    }
    return out;
}

// Only a range reaching both default limits is stretched; explicit bounds are left alone and give
// false. A stretched range still passes the test, so it can grow again. True also comes back when
// v was already inside.
bool widen_default_range(widget_t *w, float v) {
    if (!is_number(w->type) || !std::isfinite(v)) return false;
    const bool default_range = w->min <= -kNumberLimit && w->max >= kNumberLimit;
    if (!default_range) return false;
    w->min = std::min(w->min, v);
    w->max = std::max(w->max, v);
    return true;
}

void show_button_value(widget_t *w) {
    const int settings = getNumButtonSettings(w->label);
    if (settings <= 2) {
        // A two-setting button takes the nearer end, a tie going to state 0, and its value is left
        // as it was.
        w->state = std::fabs(w->value - w->max) < std::fabs(w->value - w->min) ? 1 : 0;
        return;
    }
    w->state = setting_of(w, w->value, settings);
    // The value is snapped to its setting: with three settings over 0..10 the step is 5, so a
    // value of 7 gives state 1 and becomes 5.
    w->value = w->min + static_cast<float>(w->state) * button_step(w, settings);
}

// Needs at least two settings, or the division is by zero. A reversed range gives a negative step,
// which setting_of handles because its difference from min is then negative too.
float button_step(const widget_t *w, int settings) {
    return (w->max - w->min) / static_cast<float>(settings - 1);
}

int setting_of(const widget_t *w, float value, int settings) {
    /* setting k stands for min + k * step, as a click steps it; a value
     * between two settings goes to the lower one, and a value a click
     * wrote (a fractional step in float) comes back to its own setting */
    const double step = button_step(w, settings);
    const double k = (static_cast<double>(value) - w->min) / step;
    // The 1e-4 lifts a quotient such as 1.99999, left by float rounding, to setting 2, while 1.4
    // still truncates to 1. A zero step means min equals max, where the quotient is meaningless,
    // so setting 0 is used.
    const int state = step != 0 && std::isfinite(k) ? to_int(k + 1e-4) : 0;
    return state < 0 ? 0 : (state > settings - 1 ? settings - 1 : state);
}

// Truncates toward zero and saturates: with limit 1000, 1500.7 gives 1000 and -2.9 gives -2.
// Infinities end at the limit and NaN gives 0, so the cast is always defined for a sensible limit.
int to_int(double v, int limit) {
    if (std::isnan(v)) return 0;
    const double t = std::trunc(v);
    return static_cast<int>(std::fmax(-limit, std::fmin(limit, t)));
}

} // namespace rux::dialogs

using namespace rux::dialogs;

extern "C" {

int BUTTONWID = 10;
// The widths are read when a number field's text state is made, so a change affects later fields
// and not existing ones.
int I_NUMWID = 10;
int F_NUMWID = 10;
int RUX_I_HIDEWID = 0;
int RUX_F_HIDEWID = 0;
// The same number as -kNumberLimit, so a blank entry sits exactly on the lower edge of the default
// range and passes range tests there.
float RUX_BLANK_ENTRY = -100000000.0f;

// Fills in a zeroed record by type, then links it in just after `older`. If the record cannot be
// allocated the result is null and the list is unchanged.
widget_t *add_widget0(int initialise, widget_t *older, int x1, int y1, int x2, int y2, int type,
                      int group, int nfields, float a1, float a2, float a3, float a4, int connector,
                      int pin, int serial, int patch) {
    auto *w = static_cast<widget_t *>(std::calloc(1, sizeof(widget_t)));
    if (w == nullptr) return nullptr;
    const int n = std::max(0, std::min(4, nfields));
    w->x1 = x1;
    w->y1 = y1;
    w->x2 = x2;
    w->y2 = y2;
    w->type = static_cast<char>(type);
    w->group = group;
    w->connector = connector;
    w->pin = pin;
    w->serial = serial;
    w->patch_level = patch;
    w->redraw = 1;
    w->text_color = 11;
    w->subwindow = RUX_NO_WINDOW;
    const char *label = "          ";
    const bool init = initialise != 0;

    if (is_button(type)) {
        button_range(w, n, a1, a2, a3);
        if (n >= 2 && std::fabs(w->value - w->max) < std::fabs(w->value - w->min)) w->state = 1;
        // All-zero fields make a button that is not drawn: highlight_widget and unhighlight_widget
        // both skip drawing when redraw is -1.
        if ((n == 2 && a1 == 0 && a2 == 0) || (n >= 3 && a1 == 0 && a2 == 0 && a3 == 0))
            w->redraw = -1;
    } else if (is_slider(type)) {
        button_range(w, n, a1, a2, a3);
    } else if (type == '?') {
        w->min = 0;
        w->max = 1;
    } else if (is_number(type)) {
        number_defaults(w, n, a1, a2, a3, init);
    } else if (type == 'R' || type == 'X') {
        w->min = 0;
        w->max = 1;
        label = "OK|Done";
    } else if (type == 'v' || type == 'V') {
        // The label of this type is itself a number format: fields 8 and 3 give "% 8.3f". It is
        // set here, so the default label below is not used.
        char format[64];
        if (n < 2)
            std::snprintf(format, sizeof format, "%% %5.1ff",
                          n == 0 ? 7.3 : static_cast<double>(a1));
        else
            std::snprintf(format, sizeof format, "%% %d.%df", to_int(a1, 1000), to_int(a2, 1000));
        w->min = a1;
        w->max = a2;
        w->label = owned(format);
    } else if (type == '^') {
        w->aux = to_int(a1, 1000000);
        w->value = 999999;
        w->min = a1;
        w->max = a2;
    } else if (is_fold(type)) {
        // The sign of the first field sets the state and its magnitude the value: -3 gives value 3
        // and state 0. A given zero differs from no field at all: both have value -2, but only the
        // latter has state 1.
        if (n >= 1 && a1 != 0) {
            w->value = std::fabs(a1);
            w->state = a1 > 0 ? 1 : 0;
        } else {
            w->value = -2;
            w->state = n == 0 ? 1 : 0;
        }
        w->aux = to_int(a3);
        label = " ";
    } else if (type == '!') {
        w->min = a1;
        w->max = a2;
    } else if (type == 'A') {
        w->pin = 0;
        w->min = w->max = std::isfinite(a3) ? std::trunc(a3) : 0;
        w->value = std::isfinite(a4) ? std::trunc(a4) : 0;
        if (init) text_defaults(w, n, a1, a2, a3, a4, true);
    } else if (type == 't' || type == 'T' || type == 'm' || type == 'M' || type == '@') {
        w->pin = 0;
        if (init) text_defaults(w, n, a1, a2, a3, a4, false);
    } else if (type == '=' || type == 'P') {
        w->value = RUX_CMAP_WINDOW;
    } else {
        w->min = a1;
        w->max = a2;
    }
    // Buttons and sliders may run backwards, so their bounds keep the order given; other types get
    // min <= max.
    if (!is_button(type) && !is_slider(type) && type != 'A' && w->max < w->min)
        std::swap(w->min, w->max);
    if (w->label == nullptr) w->label = owned(label);

    // Inserting after B in B, C makes B, new, C. The old newer link must be read before
    // older->newer is overwritten, or C would be lost.
    w->older = older;
    if (older) {
        w->newer = older->newer;
        if (older->newer) older->newer->older = w;
        older->newer = w;
    }
    return w;
}

widget_t *add_widget(widget_t *older, int x1, int y1, int x2, int y2, int type, int group,
                     int nfields, float a1, float a2, float a3, float a4, int connector, int pin,
                     int serial, int patch) {
    return add_widget0(1, older, x1, y1, x2, y2, type, group, nfields, a1, a2, a3, a4, connector,
                       pin, serial, patch);
}

widget_t *find_end(widget_t *widget) {
    if (widget == nullptr) return nullptr;
    while (widget->older) widget = widget->older;
    return widget;
}

// Frees the given widget and all older ones with what they own. Anything newer survives as a list
// of its own.
void free_widgets(widget_t *list) {
    if (list && list->newer) list->newer->older = nullptr; /* the newer part stays */
    while (list) {
        widget_t *older = list->older;
        std::free(list->label);
        std::free(list->name);
        free_textwinstate(list->textstate);
        std::free(list);
        list = older;
    }
}

// Copies from the oldest widget up to `list`, leaving out newer ones, and returns the copy of
// `list`. If memory runs out, the result is the newest widget copied so far, or null if there was
// none.
widget_t *copy_of_g_objlist(const widget_t *list) {
    widget_t *newest = nullptr;
    const widget_t *first = list;
    while (first && first->older) first = first->older;
    for (const widget_t *w = first; w; w = w->newer) {
        auto *c = static_cast<widget_t *>(std::malloc(sizeof(widget_t)));
        if (c == nullptr) break;
        *c = *w;
        // The struct assignment left these pointers shared with the source. Each needs its own
        // copy, since free_widgets would otherwise free them twice.
        c->label = owned(w->label);
        c->name = owned(w->name);
        c->textstate = copy_of_textwinstate(w->textstate);
        c->older = newest;
        c->newer = nullptr;
        if (newest) newest->newer = c;
        newest = c;
        if (w == list) break;
    }
    return newest;
}

widget_t *reposition_widget(widget_t *widget, int hidden, int x1, int y1, int x2, int y2) {
    if (widget == nullptr) {
        rux_warning("warning: rux_scrn: reposition with list=NULL\n");
        return nullptr;
    }
    widget->x1 = x1;
    widget->y1 = y1;
    widget->x2 = x2;
    widget->y2 = y2;
    if (hidden)
        widget->flags |= RUX_WF_HIDDEN;
    else
        widget->flags &= ~RUX_WF_HIDDEN;
    // Returning the newer widget lets a caller reposition a list in creation order, starting from
    // find_end.
    return widget->newer;
}

// One more than the number of bars: "a|b|c" has 3. A label without bars, or none, counts as 2, a
// plain on/off button.
int getNumButtonSettings(const char *label) {
    if (label == nullptr) return 2;
    int n = 1;
    for (const char *p = label; *p; ++p)
        if (*p == '|') ++n;
    return n < 2 ? 2 : n;
}

// The border pixels themselves do not count as inside.
int within_widget(const widget_t *w, int x, int y) {
    return w && w->x1 < x && x < w->x2 && w->y1 < y && y < w->y2;
}

// Searches from the given widget to the oldest, then through the newer ones, so any widget of the
// list will do as a start.
widget_t *find_selected_text_widget(widget_t *widget) {
    for (widget_t *w = widget; w; w = w->older)
        if (is_text_bearing(w->type) && w->state) return w;
    for (widget_t *w = widget ? widget->newer : nullptr; w; w = w->newer)
        if (is_text_bearing(w->type) && w->state) return w;
    return nullptr;
}

void add_to_entry(widget_t *w, float delta) {
    if (w == nullptr) return;
    const float v = w->value + delta;
    // Written as a negated range test so that NaN is refused as well; a refused step leaves the
    // value and text untouched.
    if (!(w->min <= v && v <= w->max)) {
        rux_bell();
        return;
    }
    w->value = v;
    if (w->textstate) {
        char text[64];
        std::snprintf(text, sizeof text, " %g", static_cast<double>(v));
        mktextwinstate(text, w->textstate);
    }
    w->redraw = 1;
    w->flags |= RUX_WF_TOGGLED | RUX_WF_SLID | RUX_WF_TYPED;
}

/* Scrollbars: the thumb runs between the two arrow zones, each w pixels
 * high, w being the bar's inner width. */
float find_sb_position(const widget_t *bar) {
    // The bar's value is a pixel position, turned here into a fraction. For x 0..21 and y 0..240,
    // w is 20 and span 200, so value 120 gives (120 - 20) / 200 = 0.5.
    if (bar == nullptr) return 0;
    const int w = bar->x2 - bar->x1 - 1;
    const int span = bar->y2 - bar->y1 - 2 * w;
    if (span == 0) return 0;
    return (bar->value - static_cast<float>(bar->y1 + w)) / static_cast<float>(span);
}

// The inverse of find_sb_position: in that bar 0.5 gives 120. The fraction is not clamped.
void set_sb_value(float fraction, widget_t *bar) {
    if (bar == nullptr) return;
    const int w = bar->x2 - bar->x1 - 1;
    const int span = bar->y2 - bar->y1 - 2 * w;
    bar->value = static_cast<float>(bar->y1 + w) + fraction * static_cast<float>(span);
}

void rux_find_scrollbar_heights(float top, float bottom, int *y_low, int *y_high,
                                const widget_t *bar) {
    if (bar == nullptr) return;
    const int w = bar->x2 - bar->x1 - 1;
    const int lo = bar->y1 + w;
    const int hi = bar->y2 - w;
    const float span = static_cast<float>(hi - lo);
    const auto pixel = [&](float f) {
        if (!std::isfinite(f)) f = 0;
        return lo + static_cast<int>(std::lround(std::fmin(1, std::fmax(0, f)) * span));
    };
    int low = std::min(pixel(top), pixel(bottom));
    int high = std::max(pixel(top), pixel(bottom));
    const int least = std::max(1, w / 2); /* half the arrow size at least */
    // A thumb too short to grab is grown about its middle, then pushed back inside the track. With
    // lo 20, hi 220 and least 10, both ends at 120 give 115..125; both at 220 give 215..220 at
    // first, and the last step moves low to 210.
    if (high - low < least) {
        low = std::max(lo, (low + high) / 2 - least / 2);
        high = std::min(hi, low + least);
        low = std::max(lo, high - least);
    }
    if (y_low) *y_low = low;
    if (y_high) *y_high = high;
}

int inside_scrollbar_button(int y, float top, float bottom, const widget_t *bar) {
    // Initialised because a null bar leaves both untouched. The hit test uses the enlarged thumb,
    // ends included.
    int low = 0, high = 0;
    rux_find_scrollbar_heights(top, bottom, &low, &high, bar);
    return bar && low <= y && y <= high;
}

} // extern "C"
