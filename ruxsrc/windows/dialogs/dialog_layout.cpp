/* The dialog layout pass: places the text and widgets of a format on a character grid of columns and lines, measures a format for its window, and prints the literal text and rules of a dialog.
 *
 * A pass walks the format line by line and meets the directives in the
 * order of their first reading (kept per dialog with the format it was
 * read from), so that every pass finds the same widgets in the same
 * order. Lines flow right of vertical sliders and areas through the margin
 * list of their column span; a span entered for the first time starts
 * below every line already laid out in the columns it covers. */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dialog_layout_internal.h"

namespace rux::dialogs {

namespace {

// Walks the format of a dialog once per pass and turns it into widget rectangles, printed text and
// measurements. The directives come from a map keyed by record address, and the pass takes them in
// format order with one running index. For each format line the column state is reset, every
// directive or stretch of text moves the current column, and finishing the line moves the open
// span down. The open span is held in cur_ while the others wait in spans_. Closed folds switch on
// a hidden state in which columns still advance, but nothing is printed and no height is added.
std::map<const window_t *, Layout> g_layouts;

/* Binds the directives of a new reading to an existing widget list: the
 * k-th widget made by the reading stands for the k-th widget of the list. */
void bind(std::vector<Directive> &directives, widget_t *newest) {
    // The directives follow the format while the list is headed by its newest widget, so the walk
    // starts at the far end and steps through newer. If the list runs out first, the remaining
    // directives get a null widget.
    widget_t *w = newest ? find_end(newest) : nullptr;
    for (Directive &d : directives) {
        if (d.widget == nullptr) continue;
        d.widget = w;
        if (w) w = w->newer;
    }
}

// strchr also finds the terminating zero of its string, so without the first test a type of 0
// would count as a text field.
bool is_text_field(int type) { return type && std::strchr("tTmMA@", type) != nullptr; }

/* Where a width choice or a column switch reads its numbers. */
int whole(float v) { return to_int(v, 100000); }

} // namespace

Metrics metrics_of(const window_t *record) {
    Metrics m;
    // Sizes of zero or less fall back to 8 by 13. The LayoutPass constructor uses the same
    // fallbacks, so reading and layout agree on the grid.
    m.cw = static_cast<float>(record->char_width > 0 ? record->char_width : 8);
    m.ch = static_cast<float>(record->char_height > 0 ? record->char_height : 13);
    return m;
}

void keep_layout(const window_t *record, Reading &reading) {
    Layout &l = g_layouts[record];
    l.format = record->format ? record->format : "";
    l.directives = reading.directives;
}

// The map is keyed by address. An entry that outlived its record could be found again by a new
// record at the same address, with directives pointing at the old widgets.
void forget_layout(const window_t *record) { g_layouts.erase(record); }

Layout *layout_of(window_t *record) {
    if (record == nullptr || record->format == nullptr) return nullptr;
    auto it = g_layouts.find(record);
    // The kept format is a copy and is compared by content, so a format rewritten in place is
    // noticed too.
    if (it != g_layouts.end() && it->second.format == record->format) return &it->second;
    /* the format was rewritten (a field or an area resized): read it again
     * for its directives and keep the widgets the dialog has */
    Reading again =
        read_format(record->format, record->input_mode != 0, metrics_of(record), Cache::none, true);
    // Rebinding comes before the free, so that no directive is left pointing into the temporary
    // widget list.
    bind(again.directives, record->widgets);
    free_widgets(again.newest);
    Layout &l = g_layouts[record];
    l.format = record->format;
    l.directives = std::move(again.directives);
    // The address of a map entry stays valid while other records are added or erased. It ends with
    // forget_layout for this record, and a LayoutPass holds a reference to it.
    return &l;
}

/* ------------------------------------------------------------------ */

LayoutPass::LayoutPass(PassMode mode, window_t *record, const Layout &layout, bool draw)
    : mode_(mode), r_(record), lay_(layout), draw_(draw) {
    cw_ = record->char_width > 0 ? record->char_width : 8;
    ch_ = record->char_height > 0 ? record->char_height : 13;
    pitch_ = ch_ + 2;
    // With a character height of 13 this is 5 - 0.91, cut to 4 pixels.
    dd_ = static_cast<int>(static_cast<int>(0.4 * ch_) - 0.07 * ch_);
    if (mode_ == PassMode::measure) {
        base_ = pitch_;
        y0_ = 0;
    } else {
        const bool relayout = mode_ == PassMode::relayout || mode_ == PassMode::relayout_warp ||
                              mode_ == PassMode::relayout_grow;
        const int lines = std::max(1, record->lines);
        // Height the window has beyond its laid-out height is shared among the lines. With height
        // 182, laid-out height 152 and 10 lines, each line gets 3 more pixels and base_ becomes
        // 18. The division drops any remainder.
        const int spread = relayout ? 0 : (record->height - record->layout_height) / lines;
        base_ = pitch_ + spread;
        const int h = record->height + record->extra_height;
        // Vertical positions count upwards from the bottom of the window, so the first line starts
        // near the full height. For h 152, base_ 15 and ch_ 13 it is 140.
        y0_ = std::max(0, static_cast<int>(h - base_ / 2.0 - 0.17 * ch_ - 2));
    }
    // -1 marks a span without a stretching slider, which finish_measure then skips.
    for (int &lm : slider_lm_) lm = -1;
    for (int k = 0; k < RUX_COLUMNS; ++k) {
        // A measuring pass has no column positions or slider margins yet. With all of them zero,
        // its widths count from the left edge of the span.
        start_[k] =
            mode_ == PassMode::measure || !record->column_starts ? 0 : record->column_starts[k];
        for (int j = 0; j < RUX_COLUMNS; ++j) {
            need_[k][j] = 0;
            const int idx = k * RUX_COLUMNS + j;
            sl_[k][j] =
                record->slider_left && mode_ != PassMode::measure ? record->slider_left[idx] : 0;
            sr_[k][j] =
                record->slider_right && mode_ != PassMode::measure ? record->slider_right[idx] : 0;
        }
    }
    end_ = mode_ == PassMode::measure ? 0 : record->layout_width;
}

LayoutPass::~LayoutPass() {
    // A margin list has one holder at a time. cur_ takes the list of the open span and run() hands
    // it back at the end, so freeing through spans_ meets each list once.
    for (Span &s : spans_) rux_free_margin(s.margins);
}

int LayoutPass::right_margin() const {
    // There is no right edge while measuring. Zero makes fills and rules that reach for the margin
    // come out empty, so they don't widen the dialog.
    if (mode_ == PassMode::measure) return 0;
    // The right edge is the start of the column after the span, or end_ behind the last column. A
    // dialog of one column may also use the full window width.
    int right = last_ + 1 < RUX_COLUMNS ? start_[last_ + 1] : end_;
    if (last_ + 1 >= r_->columns) right = end_;
    if (r_->columns <= 1) right = std::max(right, r_->width / cw_);
    return right;
}

void LayoutPass::run() {
    const std::string &s = lay_.format;
    for (Span &sp : spans_) sp = Span{};
    spans_[0].used = true;
    spans_[0].margins = rux_create_margin();
    cur_ = Span{};
    cur_.used = true;
    cur_.margins = spans_[0].margins;
    spans_[0].margins = nullptr;
    first_ = last_ = 0;
    text_color_ = 11;
    size_t pos = 0;
    size_t k = 0;
    start_line(true, pos, s.size());
    while (pos < s.size()) {
        const char *brk_p = find_next_eol(s.c_str() + pos);
        const size_t brk = brk_p ? static_cast<size_t>(brk_p - s.c_str()) : s.size();
        start_line(true, pos, brk);
        size_t i = line_start_;
        while (k < lay_.directives.size() && lay_.directives[k].at < brk) {
            const Directive &d = lay_.directives[k++];
            // Text between two directives is printed before the directive acts, because it has to
            // take its columns first.
            if (d.at >= i) text(i, d.at);
            act(d, brk);
            i = std::max(i, d.end);
        }
        if (i < brk) text(i, brk);
        // A line end is two characters long, and the second one tells finish_line its kind. The
        // end of the format counts as 'e'.
        finish_line(brk < s.size() ? s[brk + 1] : 'e');
        pos = brk < s.size() ? brk + 2 : s.size();
    }
    flush();
    spans_[first_ * RUX_COLUMNS + last_] = cur_;
    cur_.margins = nullptr;
    finish_measure();
}

void LayoutPass::start_line(bool skip_newlines, size_t &pos, size_t end) {
    if (skip_newlines)
        while (pos < end && lay_.format[pos] == '\n') ++pos;
    line_start_ = pos;
    // Margins are kept relative to the span. A span starting at column 40 with a margin of 12
    // begins its text at column 52.
    col_ = start_[first_] + getLeftMarginAt(cur_.line, cur_.margins);
    line_h_ = base_;
    slider_col_ = -1;
    slider_end_ = -1;
    tall_h_ = 0;
}

bool LayoutPass::hidden() const { return hide_to_fold_ || hidden_lines_ > 0; }

bool LayoutPass::relayout() const {
    // Redraw is included so that it hides the same lines as a relayout. The constructor's local
    // flag of the same name leaves it out, since redraw keeps the spread of extra height. Measure
    // and create lay out closed folds in full.
    return mode_ == PassMode::relayout || mode_ == PassMode::relayout_warp ||
           mode_ == PassMode::relayout_grow || mode_ == PassMode::redraw;
}

int LayoutPass::y() const { return y0_ - cur_.depth; }

void LayoutPass::flush() {
    // The colour is applied here and not when a character is added, so a run must be flushed
    // before text_color_ changes.
    if (!run_.empty() && draw_) {
        rux_color(text_color_);
        rux_cmov2i(run_x_, run_y_);
        rux_charstr(run_.c_str());
    }
    run_.clear();
}

void LayoutPass::put_char(char c) {
    if (draw_ && !hidden()) {
        if (run_.empty()) {
            run_x_ = col_ * cw_;
            // A run keeps the position of its first character, so it must be flushed before col_
            // jumps or cur_ moves to another line.
            run_y_ = y();
        }
        run_ += c;
    }
    // The column advances even when nothing is drawn, so a pass without drawing places widgets
    // where a drawing pass does.
    ++col_;
}

void LayoutPass::text(size_t from, size_t to) {
    for (size_t i = from; i < to && i < lay_.format.size(); ++i) put_char(lay_.format[i]);
}

void LayoutPass::act(const Directive &d, size_t line_end) {
    if (d.letter == 0) return; /* %Font=name */
    if (d.widget) {
        flush();
        place(d);
        return;
    }
    switch (d.letter) {
        case '%':
            put_char('%');
            return;
        case 'l':
            if (d.count >= 1) rule(d);
            return;
        case '>':
            fill(d, line_end);
            return;
        case '~':
            column(d);
            return;
        case '!':
            style(d);
            return;
        case 'z':
        case 'Z': /* a fold that made no widget cannot happen; keep the line end */
            return;
        default:
            return;
    }
}

void LayoutPass::rule(const Directive &d) {
    flush();
    const int n = whole(d.a[0]);
    // A positive number is the length. Zero or less stops that many columns before the right
    // margin: with margin 60, column 10 and n = -5 the rule is 45 columns long.
    int chars = n > 0 ? n : right_margin() - col_ + n;
    if (chars < 0) chars = 0;
    if (draw_ && !hidden() && chars > 0)
        rux_draw_hrule(col_ * cw_, static_cast<int>(y() + 0.25 * ch_), chars * cw_);
    col_ += chars;
}

void LayoutPass::fill(const Directive &d, size_t line_end) {
    int blanks = 0;
    if (d.count >= 1 && d.a[0] >= 1) {
        blanks = whole(std::rint(d.a[0]));
    } else if (d.count == 0 || (d.a[0] > 0 && d.a[0] < 1)) {
        const float f = d.count == 0 ? 1 : d.a[0];
        Metrics m;
        m.cw = static_cast<float>(cw_);
        m.ch = static_cast<float>(ch_);
        const int rest = measure_rest_of_line(lay_.format, d.end, line_end, r_->input_mode != 0, m,
                                              slider_col_ >= 0);
        // The blanks are a share of what is left once the rest of the line has its room. With
        // margin 60, column 10 and 20 columns still to come, the room is 30, and 0.5 gives 15
        // blanks, which centres the rest.
        const int room = right_margin() - col_ - rest;
        blanks = room > 0 ? whole(std::rint(room * f)) : 0;
    }
    for (int b = 0; b < blanks; ++b) put_char(' ');
}

void LayoutPass::style(const Directive &d) {
    const std::string &s = lay_.format;
    const size_t lt = d.letter_at + 1;
    if (lt >= s.size() || s[lt] != '<') return;
    const size_t gt = s.find('>', lt);
    if (gt == std::string::npos || gt >= d.end + 1) return;
    const std::string name = s.substr(lt + 1, gt - lt - 1);
    flush();
    const bool own_font = r_->window_font_set != -1;
    if (name == "em") {
        if (own_font && draw_) rux_font(giRuxWidgetFont + 5);
    } else if (name == "nl") {
        if (own_font && draw_) rux_font(giRuxWidgetFont);
    } else {
        const int c = rux_colorname_to_id(name.c_str());
        if (c != RUX_UNKNOWN_COLOR) text_color_ = c;
    }
}

void LayoutPass::column(const Directive &d) {
    const int first = d.count >= 1 ? whole(d.a[0]) : -1;
    const int last = d.count >= 2 ? whole(d.a[1]) : first;
    // An illegal choice is ignored and the text goes on in the current span.
    if (!is_legal_column_choice(first, last, first_, last_)) return;
    // The line must be finished and the span stored before the depths are compared, or the new
    // span would start beside the current line and not below it.
    finish_line('~');
    spans_[first_ * RUX_COLUMNS + last_] = cur_;
    /* the new span starts below every line laid out in the columns it covers */
    Span next = spans_[first * RUX_COLUMNS + last];
    for (int a = 0; a < RUX_COLUMNS; ++a)
        for (int b = a; b < RUX_COLUMNS; ++b) {
            const Span &o = (a == first_ && b == last_) ? cur_ : spans_[a * RUX_COLUMNS + b];
            // Two spans overlap unless one ends before the other begins. If column 0 is 90 pixels
            // deep and column 1 is 60, a span over both starts at 90.
            if (!o.used || b < first || a > last || (a == first && b == last)) continue;
            if (o.depth > next.depth) next.depth = o.depth;
            if (o.line > next.line) next.line = o.line;
        }
    if (!next.used) {
        next.used = true;
        next.margins = rux_create_margin();
    }
    // The list now belongs to cur_, and the stored pointer is cleared so that it isn't held twice.
    spans_[first * RUX_COLUMNS + last].margins = nullptr;
    cur_ = next;
    first_ = first;
    last_ = last;
    if (last + 1 > used_) used_ = last + 1;
    size_t pos = d.end;
    start_line(false, pos, lay_.format.size());
}

void LayoutPass::finish_line(char kind) {
    flush();
    const int width = col_ - start_[first_];
    const int span = first_ * RUX_COLUMNS + last_;
    if (mode_ == PassMode::measure) {
        need_[first_][last_] = std::max(need_[first_][last_], width);
        if (slider_col_ >= 0) {
            const int lm = getLeftMarginAt(cur_.line, cur_.margins);
            // The columns before and after a stretching slider are recorded apart, and the span
            // keeps the largest of each, so that its sliders can share both ends.
            const int left = slider_col_ - start_[first_] - lm;
            const int right = col_ - slider_end_;
            sl_[first_][last_] = std::max(sl_[first_][last_], left);
            sr_[first_][last_] = std::max(sr_[first_][last_], right);
            slider_lm_[span] = std::max(slider_lm_[span], lm);
        }
    }
    widest_ = std::max(widest_, col_);
    if (!hidden()) last_y_ = y();
    if (hidden()) {
        // A hidden line uses up the count but leaves line and depth alone, so the next visible
        // line closes the gap.
        if (hidden_lines_ > 0) --hidden_lines_;
    } else {
        // extra is the height that tall lines added beyond one base_ per line. It is carried over
        // when the line number jumps.
        const int extra = cur_.depth - cur_.line * base_;
        const int lm_next = getLeftMarginAt(cur_.line + 1, cur_.margins);
        if ((kind == 'p' || kind == '~') && lm_next > 0) {
            int left = 0;
            const int line = NextPar(cur_.line + 1, &left, cur_.margins);
            cur_.line = line;
            cur_.depth = std::max(cur_.depth + line_h_, line * base_ + extra);
        } else {
            cur_.line += 1;
            cur_.depth += line_h_;
        }
        lines_ = std::max(lines_, cur_.line);
        depth_ = std::max(depth_, cur_.depth);
    }
    (void)span;
}

void LayoutPass::finish_measure() {
    if (mode_ != PassMode::measure) return;
    for (int a = 0; a < RUX_COLUMNS; ++a)
        for (int b = a; b < RUX_COLUMNS; ++b) {
            const int span = a * RUX_COLUMNS + b;
            if (slider_lm_[span] < 0) continue;
            // The widest left and right parts may come from different lines, so their sum can
            // exceed every line. Parts of 3 and 9 on one line and 12 and 4 on another need 12 + 10
            // + 9 = 31 columns.
            need_[a][b] = std::max(need_[a][b], slider_lm_[span] + sl_[a][b] + 10 + sr_[a][b]);
        }
}

void LayoutPass::set_rect(widget_t *w, int x1, int y1, int x2, int y2) {
    if (mode_ == PassMode::measure) return;
    reposition_widget(w, hidden() ? 1 : 0, x1, y1, x2, y2);
}

void LayoutPass::margin_for(int lines) {
    // Callers advance col_ past the widget first, so the lines beside it start at its right edge.
    // The first line has already been started, hence lines - 1.
    if (lines > 1 && !hidden())
        InsertMarginAt(cur_.line + 1, col_ - start_[first_], lines - 1, cur_.margins);
    line_h_ = base_;
}

void LayoutPass::place(const Directive &d) {
    widget_t *w = d.widget;
    const int x = col_ * cw_;
    const int base = y();
    const char t = w->type;
    if (is_button(t) || t == 'R' || t == 'X' || t == '?') {
        set_rect(w, x, base - (dd_ - 2), x + d.width * cw_, base + ch_ - (dd_ - 2));
        col_ += d.width;
    } else if (t == 'v' || t == 'V') {
        set_rect(w, x, base, x + d.width * cw_, base + ch_);
        col_ += d.width;
    } else if (is_slider(t)) {
        slider(d, w);
    } else if (is_number(t)) {
        set_rect(w, x, base - dd_, x + d.width * cw_, base + ch_ - dd_);
        col_ += d.width;
    } else if (is_text_field(t)) {
        text_field(d, w);
    } else if (t == '^') {
        scrollbar(d, w);
    } else if (t == '=' || t == 'P') {
        area(d, w);
    } else if (is_fold(t)) {
        fold(d, w);
    } else if (t == '!') {
        set_rect(w, 0, 0, 0, 0);
    }
}

void LayoutPass::slider(const Directive &d, widget_t *w) {
    const int base = y();
    if (w->aux == -1) { /* vertical */
        int h = 0;
        int lines = 1;
        if (d.count >= 4 && d.a[3] >= 0) {
            lines = std::max(1, whole(std::floor(d.a[3])));
            if (lines < 2) lines = 1;
            h = lines * pitch_ - 1;
        } else {
            // A negative value is a height in pixels: -100 gives 101, which covers 7 lines at a
            // pitch of 15. Without a value the slider takes the height of the last text field or
            // vertical slider on this line, or else one pitch.
            h = d.count >= 4 ? whole(1 - d.a[3]) : (tall_h_ > 0 ? tall_h_ : pitch_);
            lines = static_cast<int>(std::ceil((h + 2.0) / pitch_));
        }
        // The upper edge, y1 + h, doesn't depend on h, so the slider hangs down from its first
        // line.
        const int y1 = base + (pitch_ - h) - dd_;
        set_rect(w, col_ * cw_, y1, col_ * cw_ + 2 * cw_ - 1, y1 + h);
        tall_h_ = h;
        col_ += 2;
        margin_for(lines);
        return;
    }
    const int y1 = base - (dd_ - 2), y2 = base + ch_ - (dd_ - 2);
    const bool stretching = d.count < 4 || d.a[3] == 0;
    if (!stretching) {
        if (d.a[3] > 0) {
            set_rect(w, col_ * cw_, y1, (col_ + d.width) * cw_, y2);
        } else {
            const int px = whole(1 - d.a[3]);
            const int x1 = col_ * cw_ + (d.width * cw_ - px) / 2;
            set_rect(w, x1, y1, x1 + px, y2);
        }
        col_ += d.width;
        return;
    }
    if (mode_ == PassMode::measure) {
        slider_col_ = col_;
        // While measuring, a stretching slider counts as 10 columns, the same minimum that
        // finish_measure adds.
        col_ += 10;
        slider_end_ = col_;
        return;
    }
    const int lm = start_[first_] + getLeftMarginAt(cur_.line, cur_.margins);
    // Stretching sliders of a span start behind its widest left part and end before its widest
    // right part, with blanks filling the gap, which lines them up.
    const int from = lm + sl_[first_][last_];
    int to = right_margin() - sr_[first_][last_];
    while (col_ < from) put_char(' ');
    flush();
    // On a line that is too narrow the slider still gets one column.
    if (to - col_ < 1) to = col_ + 1;
    set_rect(w, col_ * cw_, y1, to * cw_, y2);
    slider_col_ = col_;
    col_ = to;
    slider_end_ = col_;
}

void LayoutPass::text_field(const Directive &d, widget_t *w) {
    const int base = y();
    const int lines = std::max(1, d.lines);
    // Further lines extend downwards from the current one, so only the lower edge moves with their
    // number.
    int y1 = base - dd_ - (lines - 1) * pitch_;
    int y2 = base + ch_ - dd_;
    int h = (lines - 1) * pitch_ + base_;
    const bool resizable = std::strchr("tTmMA", w->type) && d.count >= 2 && d.a[1] < 0;
    if (resizable) {
        const int t = ch_ / 3;
        // At a character height of 13, t is 4: the lower edge drops by 16 pixels and the upper
        // edge by 8, and the line grows by 16 to keep what follows clear.
        y1 -= 4 * t;
        y2 -= 2 * t;
        h += 4 * t;
        if (mode_ != PassMode::measure) w->extra = r_->is_subwindow ? -t : t;
    }
    line_h_ = std::max(line_h_, h);
    set_rect(w, col_ * cw_, y1, (col_ + d.width) * cw_, y2);
    tall_h_ = y2 - y1;
    for (int b = 0; b < d.width; ++b) put_char(' ');
}

void LayoutPass::scrollbar(const Directive &d, widget_t *w) {
    const widget_t *o = w->older;
    while (o && (o->type == '!' || o->type == 'v')) o = o->older;
    if (o == nullptr || mode_ == PassMode::measure) {
        col_ += d.width;
        return;
    }
    const float a1 = d.count >= 1 ? d.a[0] : 1;
    // The bar copies the vertical extent of the widget before it. That widget stands earlier in
    // the format, so this pass has already placed it.
    int y1 = o->y1, y2 = o->y2 + 2;
    if (is_text_field(o->type) && o->extra != 0) {
        const int t = ch_ / 3;
        y1 -= t;
        y2 -= t;
    }
    set_rect(w, o->x2 + 1, y1, static_cast<int>(o->x2 + a1 * cw_ - 1), y2);
    put_char(' ');
    col_ += d.width - 1;
}

void LayoutPass::area(const Directive &d, widget_t *w) {
    const std::string &s = lay_.format;
    const bool characters =
        d.count == 0 || (d.letter_at + 1 < s.size() && s[d.letter_at + 1] == '=');
    int wpx = 0, hpx = 0;
    if (characters) {
        wpx = d.width * cw_;
        hpx = d.lines * pitch_ - 1;
    } else {
        const float a1 = d.count >= 1 ? d.a[0] : 10;
        const float a2 = d.count >= 2 ? d.a[1] : 1;
        const float scale = d.count >= 4 ? std::fmax(1, d.a[3]) : 1;
        wpx = whole(std::fmax(1, std::fabs(a1)) * scale) + 2;
        hpx = whole(std::fmax(1, std::fabs(a2)) * scale) + 2;
    }
    const float a3 = d.count >= 3 ? d.a[2] : 0;
    int x1 = col_ * cw_ + (d.width * cw_ - wpx) / 2;
    if (w->extra & 2) x1 -= 3;
    const int top = y() + pitch_ - dd_ - 1;
    // The third number shares out the slack between the lines and the picture: 0 keeps the area at
    // the top, 1 centres it and 2 puts it at the bottom. With 10 pixels of slack, 1 lowers it by
    // 5.
    const int y2 = top - whole((d.lines * pitch_ - hpx) * a3 / 2);
    set_rect(w, x1, y2 - hpx, x1 + wpx, y2);
    for (int b = 0; b < d.width; ++b) put_char(' ');
    if (!hidden()) areas_.push_back(w);
    margin_for(d.lines);
}

/* A fold ends its line, and the rest of that format line is the first
 * line it folds: a closed fold of N lines hides that rest and the N - 1
 * lines after it. A closed fold that hides to the next fold hides
 * that fold's line too: the folds met there stand in a row right of its
 * bar, up to and including the first that is open or hides a fixed number
 * of lines, which decides what follows. */
void LayoutPass::fold(const Directive &d, widget_t *w) {
    const int label = w->label ? rux_label_maxwidth(w->label) : 1;
    const bool closed_to_next = w->state == 0 && to_int(w->value) < 0;
    if (mode_ != PassMode::measure) w->aux = right_margin() * cw_;
    if (relayout() && hide_to_fold_ && row_) {
        const int x1 = row_x2_ + cw_ / 2;
        // A fold met in the hidden part borrows the vertical extent of the closed fold's bar and
        // stands half a character right of the last one in the row.
        reposition_widget(w, 1, x1, row_->y1, x1 + (label + 1) * cw_, row_->y2);
        row_x2_ = w->x2;
        finish_line('z'); /* the fold's own line lies in the hidden part */
        if (!closed_to_next) {
            hide_to_fold_ = false;
            row_ = nullptr;
            if (w->state == 0) hidden_lines_ = to_int(w->value);
        }
    } else {
        const int base = y();
        const int x1 = col_ * cw_ + cw_;
        if (mode_ != PassMode::measure && hidden())
            reposition_widget(w, 1, 0, 0, 0, 0); /* inside a fixed count of hidden lines */
        else
            set_rect(w, x1, base - (dd_ - 2), x1 + (label + 1) * cw_, base + ch_ - (dd_ - 2));
        // This is decided before finish_line, which lowers hidden_lines_. Otherwise a fold on the
        // last counted hidden line would look visible and start hiding lines itself.
        const bool starts_hiding = relayout() && !hidden() && w->state == 0;
        // The hiding flags are set only after this call, so the fold's own line still adds its
        // height.
        finish_line('z');
        if (starts_hiding) {
            if (closed_to_next) {
                hide_to_fold_ = true;
                row_ = w;
                row_x2_ = w->x2;
            } else {
                hidden_lines_ = to_int(w->value);
            }
        }
    }
    // This restarts the column state behind the fold. The local pos doesn't touch the position in
    // run(), which goes on from d.end by itself.
    size_t pos = d.end;
    start_line(false, pos, lay_.format.size());
}

} // namespace rux::dialogs
