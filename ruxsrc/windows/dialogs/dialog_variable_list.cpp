/* The variable list of a dialog: one "name = value" line per widget, written for the editor's dialogs and circuit files and read back by widget name or variable number, with patch levels and a closing dash line.
 *
 * The closing line has at least six dashes whatever the name column, so
 * a reader, which stops at five, never reads past the list. A number or
 * text entry's value that is not quoted is the rest of its line, so that
 * arithmetic such as "2 * 3" reads back whole. */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_control.h"

using namespace rux::dialogs;

namespace {

constexpr int kLineSize = 999; /* a piece of a line read at once */
constexpr int kTokenMax = 99;  /* a name or a button's value    */
constexpr int kMinDashes = 6;

bool is_listed(int type) { return type && std::strchr("iIjJfFgGtTbBcCdDsSA", type); }
bool is_text_widget(int type) { return type && std::strchr("tTmMA", type); }
bool is_text_or_number(int type) { return type && std::strchr("iIjJfFgGtTmMA", type); }

std::vector<widget_t *> format_order(widget_t *list) {
    std::vector<widget_t *> out;
    for (widget_t *w = list ? find_end(list) : nullptr; w; w = w->newer) out.push_back(w);
    return out;
}

std::string name_of(const widget_t *w) {
    return w->name && *w->name ? std::string(w->name) : "@" + std::to_string(w->serial);
}

std::string whole_text(const widget_t *w) {
    std::string out;
    const textwinstate *ts = w->textstate;
    for (const textline *l = ts && ts->cl ? findfirstline(ts) : nullptr; l; l = l->next) {
        if (!out.empty()) out += '\n';
        out.append(l->text, static_cast<size_t>(l->len));
        if (w->type == 'A') break;
    }
    return out;
}

int name_width(widget_t *list) {
    int width = 0;
    for (const widget_t *w = list; w; w = w->older)
        if (is_listed(w->type))
            width =
                std::max(width, w->name && *w->name ? static_cast<int>(std::strlen(w->name)) : 5);
    return width + 1;
}

void padded(FILE *fp, const std::string &name, int width) {
    std::fprintf(fp, "%-*s", width, name.c_str());
}

void write_list(FILE *fp, unitptr unit, bool variables) {
    window_t *r = rux_window_record(unit);
    if (fp == nullptr || r == nullptr) return;
    const int width = name_width(r->widgets);
    if (r->patch_level > 0) {
        padded(fp, "@PLEV", width);
        std::fprintf(fp, "=  %d\n", r->patch_level);
    }
    fprintf_zoom_status(fp, width, r);
    for (const widget_t *w : format_order(r->widgets)) {
        if (!is_listed(w->type) && !is_text_widget(w->type)) continue;
        if (is_number(w->type)) {
            std::string text = number_field_line(w);
            const size_t start = text.find_first_not_of(" \t");
            if (start == std::string::npos) continue; /* a blank field is left out */
            padded(fp, name_of(w), width);
            std::fputs("= ", fp);
            if (variables) {
                std::fprintf(fp, "@%d\n", w->serial);
                continue;
            }
            text.erase(0, start);
            std::fprintf(fp, "%s%s\n", text[0] == '+' || text[0] == '-' ? "" : " ", text.c_str());
            continue;
        }
        padded(fp, name_of(w), width);
        std::fputs("= ", fp);
        if (variables) {
            std::fprintf(fp, "@%d\n", w->serial);
        } else if (is_button(w->type) || is_slider(w->type)) {
            std::fprintf(fp, "% .10g\n", static_cast<double>(w->value));
        } else {
            const std::string text = whole_text(w);
            size_t from = 0;
            for (bool first = true;; first = false) {
                const size_t end = text.find('\n', from);
                const std::string line = text.substr(from, end - from);
                std::fprintf(fp, "%*s\"", first ? 1 : width + 3, "");
                for (char c : line) {
                    if (c == '"' || c == '\\') std::fputc('\\', fp);
                    std::fputc(c, fp);
                }
                std::fputs("\"\n", fp);
                if (end == std::string::npos) break;
                from = end + 1;
            }
        }
    }
    std::fprintf(fp, "%s\n",
                 std::string(static_cast<size_t>(std::max(width, kMinDashes)), '-').c_str());
}

/* One whole line with its terminator, however long: a long entry read in
 * pieces would leave its tail to be read as further entries. */
bool read_line(FILE *fp, std::string &line) {
    char buffer[kLineSize];
    line.clear();
    while (std::fgets(buffer, sizeof buffer, fp) != nullptr) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') return true;
    }
    return !line.empty();
}

const char *skip_blanks(const char *p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

/* Blank-able number fields from `from` on that are not blank become blank. */
void set_blank(const std::vector<widget_t *> &order, size_t from, unitptr unit, bool one) {
    for (size_t k = from; k < order.size(); ++k) {
        widget_t *w = order[k];
        if (!may_be_blank(w->type) || w->textstate == nullptr) continue;
        const std::string text = whole_text(w);
        if (text.find_first_not_of(" \t") == std::string::npos) continue;
        std::string empty;
        mktextwinstate(empty.data(), w->textstate);
        const TextPins pins = text_pins(w, unit, one);
        if (pins.text && t_of_p(pins.text) == 't') RuxPinStrCpy(pins.text, "");
        set_cursor_pins(w, one, unit);
    }
}

/* The text pin of w takes text (grown to the widget's size when its text
 * may grow) and the cursor pins its length. */
void text_to_pin(widget_t *w, const std::string &text, unitptr unit, bool one) {
    const TextPins pins = text_pins(w, unit, one);
    if (pins.text == nullptr || t_of_p(pins.text) != 't') return;
    if (dim_of_p(pins.text) < static_cast<int>(text.size())) {
        /* a number is never cut: its pin grows to hold it whole */
        if (w->textstate && w->textstate->growbase == 0 && !is_number(w->type))
            RuxPinStrCpy1(pins.text, text.c_str(), dim_of_p(pins.text));
        else
            RuxPinStrRealloc(pins.text, static_cast<int>(text.size()));
    }
    if (dim_of_p(pins.text) >= static_cast<int>(text.size())) RuxPinStrCpy(pins.text, text.c_str());
    const float n = static_cast<float>(text.size());
    if (pins.window_cursor) *static_cast<float *>(get_adr(pins.window_cursor)) = n;
    if (pins.text_cursor) *static_cast<float *>(get_adr(pins.text_cursor)) = n;
}

/* One entry; the index at which the next search starts, or -1 at the end. */
long read_entry(FILE *fp, std::string *pending, const std::vector<widget_t *> &table,
                const std::vector<widget_t *> &order, long next, unitptr unit, bool one) {
    std::string line;
    if (pending && !pending->empty()) {
        line = *pending;
        pending->clear();
    } else if (!read_line(fp, line)) {
        return -1;
    }
    const char *p = skip_blanks(line.c_str());
    if (std::strncmp(p, "-----", 5) == 0) return -1;
    set_blank(order, static_cast<size_t>(next), unit, one);

    const char *start = p;
    while (*p && !std::isspace(static_cast<unsigned char>(*p)) && *p != '=' && *p != ':') ++p;
    std::string name(start, static_cast<size_t>(p - start));
    if (name.size() > kTokenMax) name.resize(kTokenMax);
    if (name.empty()) return next;
    widget_t *w = nullptr;
    if (name[0] == '@') {
        char *end = nullptr;
        const long n = std::strtol(name.c_str() + 1, &end, 10);
        if (name.size() < 2 || *end != '\0') {
            rux_warning("illegal name token: \"%s\" (entry ignored)\n", name.c_str());
        } else if (n < 0 || n >= static_cast<long>(table.size())) {
            rux_warning("illegal variable: \"@%d\" \n", static_cast<int>(n));
            return next;
        } else {
            w = table[static_cast<size_t>(n)];
        }
    } else {
        for (size_t k = static_cast<size_t>(next); k < order.size() && !w; ++k)
            if (order[k]->name && name == order[k]->name) w = order[k];
        for (long k = next - 1; k >= 0 && !w; --k)
            if (order[static_cast<size_t>(k)]->name && name == order[static_cast<size_t>(k)]->name)
                w = order[static_cast<size_t>(k)];
    }
    if (w == nullptr) {
        rux_warning("variable \"%s\": could find no matching widget!\n", name.c_str());
        return next;
    }
    p = skip_blanks(p);
    if (*p == '=' || *p == ':') ++p;
    p = skip_blanks(p);
    if (*p == '"') {
        if (is_text_widget(w->type) && w->textstate) {
            fscanf_textwinstate(fp, p, w->textstate);
            std::string text = whole_text(w);
            text_to_pin(w, text, unit, one);
            if (is_text_or_number(w->type)) set_cursor_pins(w, one, unit);
        } else {
            rux_warning("variable \"%s\": value is string, but widget is number!\n", name.c_str());
        }
    } else if (is_text_or_number(w->type)) {
        /* the entry's text is the rest of the line, as the writer wrote it
         * ("2 * 3", "$# + 1"); blanks around it are not part of it */
        std::string token = p;
        const size_t end = token.find_last_not_of(" \t\r\n");
        token.erase(end == std::string::npos ? 0 : end + 1);
        if (token == "-") token.clear();
        textwinstate *ts = w->textstate;
        if (ts && static_cast<int>(token.size()) >= ts->cols)
            ts->cols = static_cast<int>(token.size()) + 1;
        if (ts) {
            std::string copy = token;
            mktextwinstate(copy.data(), ts);
        }
        text_to_pin(w, token, unit, one);
    } else {
        const char *vstart = p;
        while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
        std::string token(vstart, static_cast<size_t>(p - vstart));
        if (token.size() > kTokenMax) token.resize(kTokenMax);
        if (is_button(w->type) || is_slider(w->type)) {
            char *end = nullptr;
            float v = std::strtof(token.c_str(), &end);
            if (token.empty() || *end != '\0') {
                rux_warning("variable \"%s\": number expected (got \"%s\")!\n", name.c_str(),
                            token.c_str());
                v = 0;
            }
            const float low = std::min(w->min, w->max), high = std::max(w->min, w->max);
            if (!(v >= low && v <= high)) {
                rux_warning(
                    "variable \"%s\": value (%g) is not in legal range [%g,%g]!\n    "
                    "(clipped to range)\n",
                    name.c_str(), static_cast<double>(v), static_cast<double>(low),
                    static_cast<double>(high));
                v = std::isnan(v) ? low : std::clamp(v, low, high);
            }
            if (pin *vp = value_pin(w, unit)) *static_cast<float *>(get_adr(vp)) = v;
        }
    }
    const auto at = std::find(order.begin(), order.end(), w);
    const long index = static_cast<long>(at - order.begin());
    return index + 1 < static_cast<long>(order.size()) ? index + 1 : index;
}

} // namespace

extern "C" {

void rux_fprintf_input_window(FILE *fp, unitptr unit) { write_list(fp, unit, false); }

void rux_fprintf_input_window_var(FILE *fp, unitptr unit) { write_list(fp, unit, true); }

int rux_fscanf_input_window(FILE *fp, const char *line, unitptr unit) {
    window_t *r = rux_window_record(unit);
    /* a dialog without widgets still has its list written, the closing
     * line at least, and that is read to its end */
    if (fp == nullptr || r == nullptr) return 0;
    int patchlevel = 0;
    std::string first;
    if (line) {
        first = line;
    } else if (!read_line(fp, first)) {
        rux_warning(" rux_fscanf_input_window(): unexpected end of file! \n");
        return 0;
    }
    const char *p = skip_blanks(first.c_str());
    if (std::strncmp(p, "@PLEV ", 6) == 0) {
        const char *q = skip_blanks(p + 5);
        if (std::sscanf(q, "= %d", &patchlevel) != 1) {
            rux_warning("malformed patch level definition in file: \n\"%s\"\n", first.c_str());
        } else if (!read_line(fp, first)) {
            rux_warning(" rux_fscanf_input_window(): unexpected end of file! \n");
            return 0;
        }
    }
    if (sscanf_zoom_status(first.c_str(), patchlevel, r) == nullptr) first.clear();

    const std::vector<widget_t *> all = format_order(r->widgets);
    std::vector<widget_t *> order, table;
    for (widget_t *w : all) {
        if (w->patch_level > patchlevel) continue;
        order.push_back(w);
        if (is_listed(w->type)) table.push_back(w);
    }
    const bool one = r->one_text_field != 0;
    for (long next = 0; next >= 0;) {
        next = read_entry(fp, &first, table, order, next, unit, one);
    }
    rux_set_widgets(unit);
    return 0;
}

} // extern "C"
