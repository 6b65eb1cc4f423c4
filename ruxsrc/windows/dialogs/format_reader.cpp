/* The dialog format reader: walks a format line by line, recognises the directives of the input or display set with their option fields, and makes the widget records with their values, widths, pins, labels, names, groups and callbacks.
 *
 * State carried from one directive to the next (connector, pending patch
 * level, radio group, syntax mode, initial text, text colour, last
 * callback) starts afresh with every reading, as do the global widths,
 * which a four-field directive changes for the rest of the reading. Where
 * a widget lands on the window is the layout's business: rectangles are
 * left empty here. */
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialogs_internal.h"

namespace {

using namespace rux::dialogs;

const char *const kInputSet = "%=sSbBdDlvRXCc[]tTmMNPiIjkJfFgGHh<^x|{}'!AaZz?~|>_";
const char *const kDisplaySet = "%=vfPRXHh<t^l!?~>_";
constexpr int kNumberWidthLimit = RUX_MAX_NUMWID;

/* An option field value as a whole number within [-limit, limit]. */
int whole(float v, int limit = 1000000) { return to_int(v, limit); }

int width_from(float a4) {
    const int w = std::abs(whole(a4));
    return w == 0 ? 10 : w;
}

void reset_widths() {
    BUTTONWID = 10;
    I_NUMWID = 10;
    F_NUMWID = 10;
}

/* The position after the next "%n" or "%p" line break from `from` (the
 * break's own start in *brk), "%%" pairs being text. */
size_t line_end(const std::string &s, size_t from, size_t *brk) {
    for (size_t i = from; i < s.size(); ++i) {
        if (s[i] != '%') continue;
        if (i + 1 < s.size() && s[i + 1] == '%') {
            ++i;
        } else if (i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == 'p')) {
            *brk = i;
            return i + 2;
        }
    }
    *brk = s.size();
    return s.size();
}

/* A word after a directive: up to a blank or a single "%" (and the line's
 * end); "~" stands for a blank and "%%" for "%" when translate is set. */
std::string read_word(const std::string &s, size_t *i, size_t end, bool translate) {
    std::string word;
    while (*i < end && s[*i] != ' ') {
        if (s[*i] == '%') {
            if (*i + 1 < end && s[*i + 1] == '%') {
                word += '%';
                *i += 2;
                continue;
            }
            break;
        }
        word += translate && s[*i] == '~' ? ' ' : s[*i];
        ++*i;
    }
    return word;
}

char *owned(const std::string &s) {
    char *out = static_cast<char *>(std::malloc(s.size() + 1));
    if (out) std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

void set_label(widget_t *w, const std::string &text) {
    std::free(w->label);
    w->label = owned(text);
}

/* The initial text as a text field holds it: a backslash starts a line,
 * "%%" is "%", each line at most `columns` characters, at most `lines`
 * lines. */
std::string initial_text(const std::string &raw, int columns, int lines) {
    std::string out, line;
    int count = 1;
    auto finish = [&] { out += line.substr(0, static_cast<size_t>(std::max(columns, 0))); };
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\') {
            finish();
            if (count >= lines) return out;
            out += '\n';
            line.clear();
            ++count;
            continue;
        }
        if (raw[i] == '%' && i + 1 < raw.size() && raw[i + 1] == '%') ++i;
        line += raw[i];
    }
    finish();
    return out;
}

class Reader {
public:
    Reader(const std::string &format, bool input, const Metrics &m, Cache cache, bool quiet)
        : s_(format),
          input_(input),
          m_(m),
          letters_(input ? kInputSet : kDisplaySet),
          cache_(cache),
          quiet_(quiet) {}

    Reading run() {
        reset_widths();
        if (cache_ != Cache::none) rux_reset_parse_results();
        out_.pins.assign(1, 0);
        size_t pos = 0;
        while (pos < s_.size()) {
            size_t brk = 0;
            const size_t next = line_end(s_, pos, &brk);
            read_line(pos, brk);
            out_.printed += brk < s_.size() ? "\n" : "";
            pos = next;
        }
        finish_text_indices();
        reset_widths();
        return std::move(out_);
    }

private:
    const std::string &s_;
    const bool input_;
    const Metrics m_;
    const char *letters_;
    const Cache cache_;
    const bool quiet_;
    Reading out_;
    Directive label_after_; /* a fold's label, recorded after the fold */
    bool has_label_after_ = false;

    int connector_ = 0, patch_ = 0, group_ = 0, groups_ = 0, syntax_ = -1;
    bool has_initial_ = false;
    std::string initial_;
    int text_color_ = 11;
    std::string last_callback_;
    bool has_callback_ = false;
    int serial_ = 0, text_ordinal_ = 0;
    bool slider_open_ = false; /* a slider made and no %v since        */
    int column_first_ = 0, column_last_ = 0;
    int help_width_ = 0; /* display windows: width of the last widget */

    /* per line */
    bool exit_on_line_ = false, stretch_on_line_ = false;
    int col_ = 0;

    widget_t *newest() const { return out_.newest; }

    widget_t *make(Directive &d, char type, int pin) {
        widget_t *w = add_widget0(1, out_.newest, 0, 0, 0, 0, type, group_, d.count, d.a[0], d.a[1],
                                  d.a[2], d.a[3], connector_, pin, serial_, patch_);
        if (w == nullptr) return nullptr;
        out_.newest = w;
        if (type != '!' && type != 'v') last_plain_ = w;
        if (std::strchr("bcdfgijst", type)) last_nameable_ = w;
        if (!std::strchr("tTmM", type)) has_initial_ = false; /* only for the very next widget */
        w->text_color = text_color_;
        if (patch_ > out_.patch_level) out_.patch_level = patch_;
        patch_ = 0;
        d.creates = type;
        d.widget = w;
        return w;
    }

    int take_pin() {
        if (static_cast<size_t>(connector_) >= out_.pins.size())
            out_.pins.resize(static_cast<size_t>(connector_) + 1, 0);
        return out_.pins[static_cast<size_t>(connector_)]++;
    }

    void text_index(widget_t *w) {
        w->text_index = text_ordinal_++;
        ++out_.text_fields;
    }

    /* Text indices count from the number of connector fields, or from 0
     * when all texts share one field. */
    void finish_text_indices() {
        const int base = out_.one_text_field ? 0 : static_cast<int>(out_.pins.size());
        for (widget_t *w = out_.newest; w; w = w->older)
            if (is_text_bearing(w->type)) w->text_index += base;
    }

    /* The newest widget that is neither a callback nor a value display
     * (what a scrollbar attaches to), the newest one that a name may name,
     * and the index of the directive that made the newest widget. */
    widget_t *last_plain_ = nullptr;
    widget_t *last_nameable_ = nullptr;
    size_t newest_directive_ = SIZE_MAX;

    void read_line(size_t pos, size_t end) {
        while (pos < end && s_[pos] == '\n') ++pos;
        exit_on_line_ = false;
        stretch_on_line_ = false;
        col_ = 0;
        size_t i = pos;
        while (i < end) {
            if (s_[i] != '%') {
                out_.printed += s_[i];
                ++col_;
                ++i;
                continue;
            }
            i = directive(i, end);
        }
    }

    void literal_percent() {
        out_.printed += '%';
        ++col_;
    }

    /* Reads and acts on the directive at s_[i] == '%'; the position after it. */
    size_t directive(size_t i, size_t end) {
        if (input_ && s_.compare(i, 6, "%Font=") == 0) {
            size_t j = i + 6;
            const size_t start = j;
            while (j < end && !std::strchr("% \n\t", s_[j])) ++j;
            out_.font = s_.substr(start, j - start);
            Directive font;
            font.at = i;
            font.end = j;
            out_.directives.push_back(font);
            return j;
        }
        Directive d;
        d.at = i;
        const char *at = cached(i, end, d);
        if (at == nullptr) {
            const char *from = s_.c_str() + i;
            const char *p =
                parsefield(from, letters_, &d.count, &d.a[0], &d.a[1], &d.a[2], &d.a[3]);
            if (p == nullptr || p == from || *p == '\0' || p >= s_.c_str() + end) {
                literal_percent();
                return i + 1;
            }
            at = p;
            if (cache_ == Cache::store)
                rux_store_parse_results(at, d.count, d.a[0], d.a[1], d.a[2], d.a[3]);
        }
        d.letter = *at;
        d.letter_at = static_cast<size_t>(at - s_.c_str());
        size_t next = static_cast<size_t>(at - s_.c_str()) + 1;
        next = act(d, next, end);
        const bool made = d.widget != nullptr;
        d.end = next;
        out_.directives.push_back(d);
        if (made) {
            newest_directive_ = out_.directives.size() - 1;
            if (d.letter != '!') help_width_ = out_.directives.back().width;
        }
        if (has_label_after_) {
            out_.directives.push_back(label_after_);
            has_label_after_ = false;
        }
        return next;
    }

    /* The cached parse of the directive at s_[i], when the cache holds one
     * that lands on a letter of this directive; null to parse it anew. */
    const char *cached(size_t i, size_t end, Directive &d) {
        if (cache_ != Cache::use) return nullptr;
        Directive c;
        const char *at = rux_retrieve_parse_results(&c.count, &c.a[0], &c.a[1], &c.a[2], &c.a[3]);
        const char *from = s_.c_str() + i + 1;
        if (at == nullptr || at < from || at >= s_.c_str() + end || *at == '\0' ||
            !std::strchr(letters_, *at))
            return nullptr;
        for (const char *p = from; p < at; ++p)
            if (!std::strchr("0123456789eE.:+-*/()^", *p)) return nullptr;
        d.count = c.count;
        for (int k = 0; k < 4; ++k) d.a[k] = c.a[k];
        return at;
    }

    size_t act(Directive &d, size_t next, size_t end) {
        switch (d.letter) {
            case '%':
                literal_percent();
                return next;
            case 'b':
            case 'B':
            case 'd':
            case 'D':
            case 'c':
            case 'C':
                return button(d, next);
            case 'R':
            case 'X':
                return exit_button(d, next, end);
            case '?':
                return help_button(d, next, end);
            case 'i':
            case 'I':
            case 'j':
            case 'J':
            case 'g':
            case 'G':
            case 'F':
                return number(d, next);
            case 'f':
                return input_ ? number(d, next) : value_display(d, next);
            case 's':
            case 'S':
                return slider(d, next);
            case 'v':
                return value_display(d, next);
            case 't':
            case 'T':
            case 'm':
            case 'M':
                return input_ ? text_field(d, next) : display_text(d, next);
            case 'A':
                return list(d, next);
            case '^':
                return scrollbar(d, next);
            case '=':
            case 'P':
                return area(d, next, end);
            case 'z':
            case 'Z':
                return fold(d, next, end);
            case 'l':
                return label(d, next, end);
            case '_':
                return name(next, end);
            case '<':
                connector_ = d.count >= 1 ? std::min(std::abs(whole(d.a[0])), RUX_MAX_CONNECTOR)
                                          : std::min(connector_ + 1, RUX_MAX_CONNECTOR);
                if (static_cast<size_t>(connector_) >= out_.pins.size())
                    out_.pins.resize(static_cast<size_t>(connector_) + 1, 0);
                return next;
            case '\'':
                patch_ = d.count >= 1 ? std::abs(whole(d.a[0])) : 0;
                return next;
            case '[':
                group_ = ++groups_;
                return next;
            case ']':
                group_ = 0;
                return next;
            case '!':
                return callback(d, next, end);
            case '{':
                return initial(d, next, end);
            case '~':
                return column(d, next, end);
            case '>':
                return fill(d, next, end);
            case 'h':
                if (d.count >= 1)
                    syntax_ = whole(d.a[0]);
                else
                    out_.hidden = 1;
                return next;
            case 'H':
                out_.stay_closed = 0;
                return next;
            case 'k':
                out_.one_text_field = 1;
                return next;
            default: /* N x a | } */
                return next;
        }
    }

    size_t button(Directive &d, size_t next) {
        if (d.count >= 4) BUTTONWID = width_from(d.a[3]);
        d.width = BUTTONWID;
        make(d, d.letter, take_pin());
        ++serial_;
        col_ += d.width;
        return next;
    }

    size_t exit_button(Directive &d, size_t next, size_t end) {
        (void)end;
        if (exit_on_line_) return next;
        exit_on_line_ = true;
        d.width = 10;
        make(d, d.letter, 0);
        ++serial_;
        col_ += d.width;
        return next;
    }

    size_t help_button(Directive &d, size_t next, size_t end) {
        if (input_) {
            if (d.count >= 4) BUTTONWID = width_from(d.a[3]);
            d.width = BUTTONWID;
        } else {
            d.width = help_width_;
        }
        size_t j = next;
        std::string topic;
        while (j < end && !std::strchr("% \t\n", s_[j])) topic += s_[j++];
        widget_t *w = make(d, '?', 0);
        if (w) {
            set_label(w, topic);
            const int n = static_cast<int>(topic.size()) + 1;
            w->textstate = alloc_textwinstate(n, 1, n, 1);
            if (w->textstate) mktextwinstate(topic.data(), w->textstate);
        }
        col_ += d.width;
        return j;
    }

    size_t number(Directive &d, size_t next) {
        const bool integer = std::strchr("iIjJ", d.letter) != nullptr;
        int &width = integer ? I_NUMWID : F_NUMWID;
        if (d.count >= 4) width = width_from(d.a[3]);
        if (width > kNumberWidthLimit) width = kNumberWidthLimit;
        d.width = width;
        widget_t *w = make(d, d.letter, take_pin());
        if (w) text_index(w);
        ++serial_;
        col_ += d.width;
        help_width_ = d.width;
        return next;
    }

    size_t slider(Directive &d, size_t next) {
        const bool vertical = next < s_.size() && s_[next] == '^';
        if (vertical) ++next;
        const bool stretching = !vertical && (d.count < 4 || d.a[3] == 0);
        if (stretching && stretch_on_line_) {
            ++serial_; /* the second stretching slider of a line makes nothing */
            return next;
        }
        if (stretching) stretch_on_line_ = true;
        if (vertical) {
            d.width = 2;
            if (d.count >= 4 && d.a[3] >= 0) {
                d.lines = std::max(1, whole(std::floor(d.a[3])));
            } else if (d.count >= 4) {
                const float h = 1 - d.a[3];
                d.lines = whole(std::ceil((h + 2) / m_.pitch()), 100000);
            } else {
                d.lines = 1;
            }
        } else if (stretching) {
            d.width = 10;
        } else if (d.a[3] > 0) {
            d.width = whole(std::floor(d.a[3]));
        } else {
            d.width = whole(std::ceil((1 - d.a[3]) / m_.cw), 100000);
        }
        widget_t *w = make(d, d.letter, take_pin());
        if (w && vertical) {
            set_label(w, "^");
            w->aux = -1;
        }
        ++serial_;
        slider_open_ = true;
        col_ += d.width;
        return next;
    }

    size_t value_display(Directive &d, size_t next) {
        d.width = d.count >= 1 ? std::abs(whole(d.a[0])) : 7;
        if (input_) {
            if (!slider_open_) return next;
            slider_open_ = false;
            make(d, 'v', 0);
        } else {
            make(d, 'V', take_pin());
        }
        col_ += d.width;
        return next;
    }

    size_t text_field(Directive &d, size_t next) {
        d.width = d.count >= 1 ? whole(d.a[0]) : 12;
        if (d.width < 1) d.width = 12;
        d.lines = d.count >= 2 ? std::max(1, std::abs(whole(d.a[1]))) : 1;
        widget_t *w = make(d, d.letter, 0);
        if (w) {
            text_index(w);
            if (w->textstate && has_initial_) {
                std::string text =
                    initial_text(initial_, w->textstate->cols - 1, w->textstate->rows);
                mktextwinstate(text.data(), w->textstate);
                if (d.letter == 't' || d.letter == 'T') insert_char(26, w->textstate);
            }
            if (w->textstate && syntax_ >= 0) rux_set_syntaxmode(syntax_, w->textstate);
        }
        has_initial_ = false;
        syntax_ = -1;
        ++serial_;
        col_ += d.width;
        return next;
    }

    size_t display_text(Directive &d, size_t next) {
        if (d.count == 0) {
            d.count = 2;
            d.a[0] = 10;
            d.a[1] = 1;
        }
        d.width = std::abs(whole(d.a[0]));
        d.lines = d.count >= 2 ? std::max(1, std::abs(whole(d.a[1]))) : 1;
        widget_t *w = make(d, '@', 0);
        if (w) w->aux = d.count >= 2 ? 1 : 0;
        col_ += d.width;
        return next;
    }

    size_t list(Directive &d, size_t next) {
        d.width = d.count >= 1 ? std::max(1, std::abs(whole(d.a[0]))) : 12;
        d.lines = d.count >= 2 ? std::max(1, std::abs(whole(d.a[1]))) : 1;
        widget_t *w = make(d, 'A', 0);
        if (w) text_index(w);
        ++serial_;
        col_ += d.width;
        return next;
    }

    size_t scrollbar(Directive &d, size_t next) {
        if (d.count == 0) d.a[0] = 1;
        if (!input_) {
            make(d, '^', 0);
            return next;
        }
        widget_t *w = last_plain_;
        if (w == nullptr || !std::strchr("tTmMAIiJj", w->type)) return next;
        if (d.count == 0) d.count = 1;
        d.width = d.a[0] >= 1 ? whole(d.a[0]) : 1;
        make(d, '^', 0);
        col_ += d.width;
        return next;
    }

    size_t area(Directive &d, size_t next, size_t end) {
        bool characters = d.count == 0;
        if (next < end && s_[next] == '=') {
            characters = true;
            ++next;
        }
        int kind = RUX_CMAP_WINDOW;
        if (next < end && s_[next] == ':') {
            kind = RUX_RGB_WINDOW;
            ++next;
            if (next < end && s_[next] == ':') {
                kind = RUX_RGB3D_WINDOW;
                ++next;
            }
        }
        const bool bare =
            (d.count == 0 && s_[d.at + 2] == '=') || (characters && d.count == 3 && d.a[2] == 0);
        const float a1 = d.count >= 1 ? d.a[0] : static_cast<float>(F_NUMWID);
        const float a2 = d.count >= 2 ? d.a[1] : 1;
        int extra = 0;
        if (characters) {
            d.width = std::max(1, std::abs(whole(a1)));
            d.lines = std::max(1, std::abs(whole(a2)));
        } else {
            if (a1 < 0) extra |= 2;
            if (a2 < 0) extra |= 1;
            const float scale = d.count >= 4 ? std::fmax(1, d.a[3]) : 1;
            const double w = std::fmax(1, std::fabs(a1)) * scale + 2;
            const double h = std::fmax(1, std::fabs(a2)) * scale + 2;
            d.width = whole(static_cast<float>(std::ceil((w + ((extra & 2) ? 3 : 0)) / m_.cw)));
            d.lines =
                whole(static_cast<float>(std::ceil((h + ((extra & 1) ? 5 : 2)) / m_.pitch())));
        }
        size_t j = next;
        const std::string word = read_word(s_, &j, end, true);
        widget_t *w = make(d, d.letter, 0);
        if (w) {
            w->value = static_cast<float>(kind);
            w->extra = extra;
            if (bare) w->aux = -1;
            if (!word.empty()) set_label(w, word);
        }
        col_ += d.width;
        return j;
    }

    /* A fold ends its line after its label; the rest of the line starts
     * the first line it folds. */
    size_t fold(Directive &d, size_t next, size_t end) {
        d.lines = d.count >= 1 && d.a[0] != 0 ? std::abs(whole(d.a[0])) : -2;
        make(d, d.letter, 0);
        if (s_.compare(next, 2, "%l") == 0 && next + 2 < end &&
            !std::strchr("0123456789eE.:+-*/()", s_[next + 2])) {
            Directive l;
            l.at = next;
            l.letter = 'l';
            next = label(l, next + 2, end);
            l.end = next;
            label_after_ = l;
            has_label_after_ = true;
        }
        out_.printed += "\n";
        exit_on_line_ = false;
        stretch_on_line_ = false;
        col_ = 0;
        return next;
    }

    size_t label(Directive &d, size_t next, size_t end) {
        if (d.count >= 1) {
            const int n = whole(d.a[0]);
            d.width = n > 0 ? n : 0;
            col_ += d.width;
            return next;
        }
        size_t j = next;
        const std::string word = read_word(s_, &j, end, true);
        widget_t *w = out_.newest;
        if (w && (is_button(w->type) || std::strchr("RX?zZ=PA", w->type))) {
            set_label(w, word);
            w->text_color = text_color_;
            if (is_button(w->type)) {
                show_button_value(w); /* the settings are known now */
                /* the label widens the button; an empty label makes it 2 wide */
                Directive *owner = owner_of(w);
                const int lw = rux_label_maxwidth(w->label);
                if (owner) {
                    const int before = owner->width;
                    if (word.empty())
                        owner->width = 2;
                    else if (lw > owner->width)
                        owner->width = lw + 1;
                    col_ += owner->width - before;
                }
            } else if ((w->type == 'R' || w->type == 'X') && input_) {
                Directive *owner = owner_of(w);
                const int lw = rux_label_maxwidth(w->label);
                if (owner && lw > owner->width) {
                    col_ += lw + 1 - owner->width;
                    owner->width = lw + 1;
                }
            }
        }
        return j;
    }

    Directive *owner_of(const widget_t *w) {
        if (newest_directive_ >= out_.directives.size()) return nullptr;
        Directive &d = out_.directives[newest_directive_];
        return d.widget == w ? &d : nullptr;
    }

    size_t name(size_t next, size_t end) {
        size_t j = next;
        const std::string word = read_word(s_, &j, end, false);
        if (!word.empty() && word[0] == '-') {
            if (!quiet_)
                rux_warning(
                    " input_window(): illegal name definition after \"%%_\": \n name must not "
                    "start with '-' [definition ignored]! \n");
            return j;
        }
        if (last_nameable_ && !word.empty()) {
            std::free(last_nameable_->name);
            last_nameable_->name = owned(word);
        }
        return j;
    }

    size_t callback(Directive &d, size_t next, size_t end) {
        if (input_ && next < end && s_[next] == '[') {
            group_ = -(++groups_);
            return next + 1;
        }
        if (next < end && s_[next] == '<') {
            const size_t close = s_.find('>', next);
            if (close != std::string::npos && close < end) {
                const std::string style = s_.substr(next + 1, close - next - 1);
                if (style == "em")
                    out_.emphasized = true;
                else if (style == "nl")
                    out_.emphasized = false;
                else if (rux_colorname_to_id(style.c_str()) != RUX_UNKNOWN_COLOR)
                    text_color_ = rux_colorname_to_id(style.c_str());
                return close + 1;
            }
        }
        size_t j = next;
        while (j < end && !std::strchr("% \t", s_[j])) ++j;
        std::string spec = s_.substr(next, j - next);
        size_t marks = 0;
        while (marks < spec.size() && spec[marks] == '!') ++marks;
        if (spec.compare(marks, std::string::npos, "*") == 0) {
            if (!has_callback_) {
                if (!quiet_)
                    rux_warning(
                        "%S:\nerror in format string: empty name for %%!-callback-option!\n",
                        "input_window");
                return j;
            }
            spec = spec.substr(0, marks) + last_callback_;
        } else if (marks < spec.size()) {
            last_callback_ = spec.substr(marks);
            has_callback_ = true;
        }
        widget_t *w = make(d, '!', 0);
        if (w) {
            set_label(w, spec);
            if (marks == spec.size()) { /* no names: units a1 to a2 places on */
                w->min = std::fmax(1, d.count >= 1 ? d.a[0] : 1);
                w->max = std::fmax(w->min, d.count >= 2 ? d.a[1] : w->min);
            } else { /* destination field and pin, -1 when not given */
                w->min = d.count >= 1 ? d.a[0] : -1;
                w->max = d.count >= 2 ? d.a[1] : -1;
            }
        }
        return j;
    }

    size_t initial(Directive &d, size_t next, size_t end) {
        (void)d;
        for (size_t j = next; j + 1 < end; ++j) {
            if (s_[j] != '%') continue;
            if (s_[j + 1] == '%') {
                ++j;
                continue;
            }
            if (s_[j + 1] == '}') {
                initial_ = s_.substr(next, j - next);
                has_initial_ = true;
                return j + 2;
            }
        }
        if (!quiet_)
            error_msg(1, "input_window", 2,
                      "error in fmt-string (arg %d): \n   text field initializer without right "
                      "delimiter!");
        return end;
    }

    size_t column(Directive &d, size_t next, size_t end) {
        const int first = d.count >= 1 ? whole(d.a[0]) : -1;
        const int last = d.count >= 2 ? whole(d.a[1]) : first;
        if (first < 0 || last > 9 || first > last ||
            (first == column_first_ && last == column_last_))
            return next;
        column_first_ = first;
        column_last_ = last;
        (void)end;
        out_.printed += "\n";
        exit_on_line_ = false;
        stretch_on_line_ = false;
        col_ = 0;
        return next;
    }

    size_t fill(Directive &d, size_t next, size_t end) {
        int blanks = 0;
        if (d.count >= 1 && d.a[0] >= 1) {
            blanks = whole(std::rint(d.a[0]), 100000);
        } else if (d.count == 0 || (d.a[0] > 0 && d.a[0] < 1)) {
            const float f = d.count == 0 ? 1 : d.a[0];
            const int rest = measure_rest_of_line(s_, next, end, input_, m_, slider_open_);
            const int room = m_.right_margin - col_ - rest;
            blanks = room > 0 ? whole(std::rint(room * f)) : 0;
        }
        out_.printed.append(static_cast<size_t>(blanks), ' ');
        col_ += blanks;
        return next;
    }
};

} // namespace

namespace rux::dialogs {

Reading read_format(const std::string &format, bool input, const Metrics &metrics, Cache cache,
                    bool quiet) {
    return Reader(format, input, metrics, cache, quiet).run();
}

int measure_rest_of_line(const std::string &s, size_t from, size_t end, bool input,
                         const Metrics &m, bool slider_before) {
    const char *letters = input ? kInputSet : kDisplaySet;
    int button = BUTTONWID, inum = I_NUMWID, fnum = F_NUMWID;
    bool slider = slider_before;
    int total = 0;
    size_t i = from;
    end = std::min(end, s.size());
    while (i < end) {
        if (s[i] != '%') {
            ++total;
            ++i;
            continue;
        }
        if (i + 1 < end && (s[i + 1] == 'n' || s[i + 1] == 'p')) break;
        int n = 0;
        float a[4] = {0, 0, 0, 0};
        const char *from_here = s.c_str() + i;
        const char *at = parsefield(from_here, letters, &n, &a[0], &a[1], &a[2], &a[3]);
        if (at == nullptr || at == from_here || *at == '\0' || at >= s.c_str() + end) {
            ++total;
            ++i;
            continue;
        }
        const char c = *at;
        size_t next = static_cast<size_t>(at - s.c_str()) + 1;
        if (c == '~') break;
        if (std::strchr("bBcCdD?", c)) {
            if (n >= 4) button = width_from(a[3]);
            total += button;
        } else if (c == 'R' || c == 'X') {
            total += 10;
        } else if (std::strchr("iIjJfFgG", c) && (input || c != 'f')) {
            int &w = std::strchr("iIjJ", c) ? inum : fnum;
            if (n >= 4) w = std::min(width_from(a[3]), kNumberWidthLimit);
            total += w;
        } else if (std::strchr("tTmM", c) && input) {
            total += n == 0 || a[0] < 1 ? 12 : whole(a[0]);
        } else if (c == 's' || c == 'S') {
            if (next < end && s[next] == '^') {
                ++next;
                total += 2;
            } else if (n < 4 || a[3] == 0) {
                total += 10;
            } else {
                total += a[3] >= 0 ? whole(std::floor(a[3]))
                                   : whole(std::ceil((1 - a[3]) / m.cw), 100000);
            }
            slider = true;
        } else if (c == 'v' || (c == 'f' && !input)) {
            if (!input || slider) total += n >= 1 ? std::abs(whole(a[0])) : 7;
            slider = false;
        } else if (c == '=' || c == 'P') {
            bool characters = n == 0;
            if (next < end && s[next] == '=') {
                characters = true;
                ++next;
            }
            while (next < end && s[next] == ':') ++next;
            const float a1 = n >= 1 ? a[0] : static_cast<float>(fnum);
            if (characters) {
                total += std::max(1, std::abs(whole(a1)));
            } else {
                const double w = std::fmax(1, std::fabs(a1)) * (n >= 4 ? std::fmax(1, a[3]) : 1);
                total += whole(static_cast<float>(std::ceil((w + (a1 < 0 ? 4 : 1)) / m.cw)));
            }
            read_word(s, &next, end, false);
        } else if (c == '^') {
            total += n >= 1 && a[0] >= 1 ? whole(a[0]) : 1;
        } else if (c == 'l' && n >= 1) {
            total += std::abs(whole(a[0]));
        } else if (c == 'l' || c == '_' || c == '?') {
            read_word(s, &next, end, false);
        } else if (c == '>') {
            total += n >= 1 && a[0] >= 1 ? whole(std::rint(a[0]), 100000) : 0;
        } else if (c == '%') {
            ++total;
        }
        i = next;
    }
    return total;
}

} // namespace rux::dialogs
