/* The unit data section of a dialog unit: output values, texts with their cursors, fold states and the window position written by the save slot and read back by the load slot, with patch levels so that a dialog that gained widgets still reads older files.
 *
 * Texts are stored with their length first, so they may hold newlines.
 * Reading never writes past a text pin: a text that does not fit a pin
 * that may not grow is cut, growth has a ceiling, and the rest of the text
 * is still consumed so that the file position stays on the next item. */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_control.h"
#include "kernel/kernel_internal.h"

using namespace rux::dialogs;

namespace {

constexpr const char *kRoutine = "load_unit(input_window)";
constexpr int kEndOfFile = 17;
constexpr int kBadHeader = 18;
constexpr int kIncompatible = 13;
constexpr int kMaxFolds = 99;
/* A saved text makes a growable pin at most this long (characters). */
constexpr long kMaxTextGrowth = 1L << 24;

bool has_text_output(int type) { return type && std::strchr("iIjJfFgGtTmMA", type); }

std::vector<widget_t *> format_order(widget_t *list) {
    std::vector<widget_t *> out;
    for (widget_t *w = list ? find_end(list) : nullptr; w; w = w->newer) out.push_back(w);
    return out;
}

float read_float(pin *p) {
    const float *v = p ? static_cast<const float *>(get_adr(p)) : nullptr;
    return v ? *v : 0.0f;
}

void write_float(pin *p, float v) {
    if (float *d = p ? static_cast<float *>(get_adr(p)) : nullptr) *d = v;
}

int natural_width(const window_t *r) { return r->layout_width * r->char_width; }
int natural_height(const window_t *r) { return r->layout_height; }

/* Whitespace-separated tokens with a line count and "#" comment lines
 * skipped where a header item may begin. */
class Tokens {
public:
    explicit Tokens(FILE *fp) : fp_(fp) {}
    int line() const { return line_; }
    /* Skips blanks and comment lines; false at the end of the file. */
    bool skip_blanks_and_comments() {
        for (;;) {
            int c = std::getc(fp_);
            while (c != EOF && std::isspace(c)) {
                if (c == '\n') ++line_;
                c = std::getc(fp_);
            }
            if (c == EOF) return false;
            if (c != '#') {
                std::ungetc(c, fp_);
                return true;
            }
            while (c != EOF && c != '\n') c = std::getc(fp_);
            if (c == '\n') ++line_;
        }
    }
    /* The next token (at most 99 characters): 1, 0 for none, -1 at end. */
    int next(std::string &out) {
        out.clear();
        if (!skip_blanks_and_comments()) return -1;
        int c = std::getc(fp_);
        while (c != EOF && !std::isspace(c)) {
            if (out.size() < 99) out.push_back(static_cast<char>(c));
            c = std::getc(fp_);
        }
        if (c != EOF) std::ungetc(c, fp_);
        return out.empty() ? 0 : 1;
    }
    bool integer(long &value) {
        std::string t;
        if (next(t) != 1) return false;
        char *end = nullptr;
        value = std::strtol(t.c_str(), &end, 10);
        return *end == '\0';
    }
    bool number(float &value) {
        std::string t;
        if (next(t) != 1) return false;
        char *end = nullptr;
        value = std::strtof(t.c_str(), &end);
        return *end == '\0';
    }
    bool expect(const char *word) {
        std::string t;
        return next(t) == 1 && t == word;
    }
    FILE *stream() const { return fp_; }

private:
    FILE *fp_;
    int line_ = 1;
};

int header_error(int code, int line) {
    const char *section = rux_actual_load_section();
    char extra[256];
    std::snprintf(extra, sizeof extra, "  Line #%d of file section %s", line,
                  section ? section : "");
    rux::error_msg_verbatim(code, kRoutine, 0, extra);
    return -1;
}

/* The text in a widget's text pin, or the first line of a list. */
std::string saved_text(const widget_t *w, const TextPins &pins) {
    if (w->type == 'A') {
        const textwinstate *ts = w->textstate;
        const textline *l = ts ? findfirstline(ts) : nullptr;
        return l ? std::string(l->text, static_cast<size_t>(l->len)) : std::string();
    }
    const char *text = pins.text && t_of_p(pins.text) == 't'
                           ? static_cast<const char *>(get_adr(pins.text))
                           : nullptr;
    return text ? text : "";
}

/* Reads a saved text of n characters and its newline into a text pin. */
bool read_text_into(FILE *fp, long n, const widget_t *w, pin *text) {
    if (std::getc(fp) == EOF) return false; /* the separating blank */
    long room = -1;
    char *buffer = nullptr;
    if (text && t_of_p(text) == 't') {
        const textwinstate *ts = w->textstate;
        const long size = ts ? static_cast<long>(ts->cols) * std::max(ts->rows, 1) : 0;
        if (ts && ts->growbase != 0 && n >= size && n > dim_of_p(text))
            RuxPinStrRealloc(text, static_cast<int>(std::min(n, kMaxTextGrowth)));
        buffer = static_cast<char *>(get_adr(text));
        room = buffer ? dim_of_p(text) : -1;
    }
    long stored = 0;
    for (long k = 0; k < n + 1; ++k) {
        const int c = std::getc(fp);
        if (c == EOF) {
            if (buffer) buffer[stored] = '\0';
            return false;
        }
        if (k < n && buffer && stored < room) buffer[stored++] = static_cast<char>(c);
    }
    if (buffer) buffer[stored] = '\0';
    if (buffer && stored < n)
        rux_warning("%s: saved text of %ld characters cut to %ld!\n", kRoutine, n, stored);
    return true;
}

} // namespace

namespace rux::dialogs {

SavedPlace read_saved_place(FILE *fp, const window_t *r) {
    SavedPlace s{nullptr, r->x, r->y, r->width, r->height, r->open};
    s.positions = rux_read_posinfo(fp, &s.x, &s.y, &s.width, &s.height, &s.open);
    return s;
}

void take_saved_place(window_t *r, const SavedPlace &s) {
    r->x = static_cast<int>(s.x);
    r->y = static_cast<int>(s.y);
    r->width = static_cast<int>(s.width);
    r->height = static_cast<int>(s.height);
}

void apply_saved_position(FILE *fp, window_t *r, unitptr unit) {
    const SavedPlace s = read_saved_place(fp, r);
    const int open = s.open;
    if (s.positions) {
        std::free(r->positions);
        r->positions = s.positions;
    }
    take_saved_place(r, s);
    if ((open != 0) != (r->open != 0) && !r->is_subwindow) {
        const int ox = r->x, oy = r->y;
        ctrl_window_unit(open ? W_OPEN : W_CLOSE, unit);
        if (!open) {
            r->x = ox;
            r->y = oy;
        }
    }
    r->width = std::max(r->width, natural_width(r));
    r->height = std::max(r->height, natural_height(r));
}

} // namespace rux::dialogs

extern "C" {

int *used_input_window_connectors(window_t *window) {
    if (window == nullptr || window->connectors <= 0) return nullptr;
    int *used =
        static_cast<int *>(std::calloc(static_cast<size_t>(window->connectors), sizeof(int)));
    if (used == nullptr) return nullptr;
    for (const widget_t *w = window->widgets; w; w = w->older)
        if ((is_button(w->type) || is_slider(w->type) || is_number(w->type)) && w->connector >= 0 &&
            w->connector < window->connectors)
            used[w->connector] = 1;
    return used;
}

void fprintf_zoom_status(FILE *fp, int width, window_t *window) {
    if (fp == nullptr || window == nullptr) return;
    std::string folds;
    for (const widget_t *w = window->widgets; w; w = w->older)
        if (is_fold(w->type)) folds.push_back(w->state == 1 ? '1' : '0');
    if (folds.empty()) return;
    std::fputs("@ZOOM = ", fp);
    for (int k = 0; width >= 7 && k < width - 6; ++k) std::fputc(' ', fp);
    std::fprintf(fp, "%s\n", folds.c_str());
}

const char *sscanf_zoom_status(const char *line, int patchlevel, window_t *window) {
    if (line == nullptr || window == nullptr) return line;
    const char *p = line;
    while (*p == ' ' || *p == '\t') ++p;
    if (std::strncmp(p, "@ZOOM =", 7) != 0) return line;
    p += 7;
    while (*p == ' ' || *p == '\t') ++p;
    std::vector<widget_t *> folds;
    for (widget_t *w = window->widgets; w; w = w->older)
        if (is_fold(w->type)) folds.push_back(w);
    for (widget_t *w : folds) {
        if (w->patch_level > patchlevel) continue;
        for (;;) {
            const char c = *p;
            if (c == '\0' || c == '\n' || c == ' ') return nullptr;
            ++p;
            if (c == '0' || c == '1') {
                const int state = c - '0';
                if (w->state != state) {
                    w->state = state;
                    window->zoom_pending = 1;
                }
                break;
            }
            rux_warning(
                "when loading input_window from file:\nillegal %s specification in "
                "header:\n\"%s\"\n",
                "@ZOOM", line);
        }
    }
    return nullptr;
}

int write_input_window_header(FILE *fp, const char *format, int patchlevel, unitptr unit) {
    window_t *r = rux_window_record(unit);
    if (fp == nullptr || r == nullptr) return -1;
    const char *ffmt = format ? format : FFMT;
    if (patchlevel != 0) std::fprintf(fp, "\n%s %d\n", "PatchLevel:", patchlevel);
    fprintf_zoom_status(fp, 0, r);
    std::fprintf(fp, "\n%d ifields", unit->ninp);
    if (unit->ninp > 0) {
        std::fputs(" of dim:", fp);
        for (int k = 0; k < unit->ninp; ++k)
            std::fprintf(fp, " %d", unit->inp[k] ? unit->inp[k]->np : 0);
    }
    const int values = std::min(r->connectors, unit->nout);
    std::fprintf(fp, "\n%d ofields", values);
    if (values > 0) {
        std::fputs(" of dim:", fp);
        for (int k = 0; k < values; ++k) {
            const field *f = unit->out[k];
            int n = 0;
            for (int i = 0; f && i < f->np; ++i)
                if (dim_of_p(f->p[i]) != 0) ++n;
            std::fprintf(fp, " %d", n);
        }
    }
    for (int k = 0; k < values; ++k) {
        field *f = unit->out[k];
        if (f == nullptr || f->np < 1) continue;
        if (k == 0) std::fputs("\nvalues:", fp);
        std::fprintf(fp, "\nout_%d:", k);
        for (int i = 0; i < f->np; ++i) {
            if (dim_of_p(f->p[i]) == 0) continue;
            if (i % 5 == 0) std::fputs("\n   ", fp);
            std::fprintf(fp, ffmt, static_cast<double>(read_float(f->p[i])));
            std::fputc(' ', fp);
        }
    }
    return 0;
}

int read_output_values(FILE *fp, int patchlevel, int expected, int value_fields, unitptr unit);

int read_input_window_header(FILE *fp, int value_fields, unitptr unit) {
    window_t *r = rux_window_record(unit);
    if (fp == nullptr || r == nullptr) return -1;
    Tokens in(fp);
    std::string token;
    int got = in.next(token);
    if (got < 0) return header_error(kEndOfFile, in.line());
    if (got == 0) return header_error(kBadHeader, in.line());
    int patchlevel = 0;
    if (token == "PatchLevel:") {
        long level = 0;
        if (!in.integer(level)) return header_error(kBadHeader, in.line());
        patchlevel = static_cast<int>(level);
        got = in.next(token);
        if (got < 0) return header_error(kEndOfFile, in.line());
    }
    if (token == "@ZOOM") {
        std::string folds;
        if (!in.expect("=") || in.next(folds) != 1) return header_error(kBadHeader, in.line());
        if (folds.size() > kMaxFolds) folds.resize(kMaxFolds);
        const std::string line = "@ZOOM = " + folds;
        sscanf_zoom_status(line.c_str(), patchlevel, r);
        got = in.next(token);
        if (got < 0) return header_error(kEndOfFile, in.line());
    }
    char *end = nullptr;
    const long inputs = std::strtol(token.c_str(), &end, 10);
    if (token.empty() || *end != '\0') return header_error(kBadHeader, in.line());
    if (inputs != unit->ninp)
        rux_warning(
            "load_unit(input_window): read nr of input fields (%d) differs from actual "
            "number (%d)!\n[error occurred in line %d of input file, section \"%s\"]\n",
            static_cast<int>(inputs), unit->ninp, in.line(),
            rux_actual_load_section() ? rux_actual_load_section() : "");
    if (!in.expect("ifields")) return header_error(kBadHeader, in.line());
    if (inputs > 0) {
        if (!in.expect("of") || !in.expect("dim:")) return header_error(kBadHeader, in.line());
        for (long k = 0; k < inputs; ++k) {
            long d = 0;
            if (!in.integer(d)) return header_error(kBadHeader, in.line());
        }
    }
    long outputs = 0;
    if (!in.integer(outputs) || !in.expect("ofields") || outputs < 0)
        return header_error(kIncompatible, in.line());
    if (outputs == 0) return 0;
    if (!in.expect("of") || !in.expect("dim:")) return header_error(kBadHeader, in.line());
    long expected = 0;
    for (long k = 0; k < outputs; ++k) {
        long d = 0;
        if (!in.integer(d)) return header_error(kBadHeader, in.line());
        expected += std::labs(d);
    }
    return read_output_values(fp, patchlevel, static_cast<int>(expected), value_fields, unit);
}

int read_output_values(FILE *fp, int patchlevel, int expected, int value_fields, unitptr unit) {
    window_t *r = rux_window_record(unit);
    if (fp == nullptr || r == nullptr) return -1;
    const int fields = std::min(value_fields, unit->nout);
    std::vector<std::vector<char>> wanted(static_cast<size_t>(std::max(fields, 0)));
    for (int k = 0; k < fields; ++k)
        wanted[static_cast<size_t>(k)].assign(
            static_cast<size_t>(unit->out[k] ? unit->out[k]->np : 0), 0);
    bool texts = false;
    const std::vector<widget_t *> widgets = format_order(r->widgets);
    for (const widget_t *w : widgets) {
        if (w->patch_level > patchlevel) continue;
        const bool valued = is_button(w->type) || is_slider(w->type) || is_number(w->type);
        if (valued && w->connector >= 0 && w->connector < fields && w->pin >= 0 &&
            w->pin < static_cast<int>(wanted[static_cast<size_t>(w->connector)].size()))
            wanted[static_cast<size_t>(w->connector)][static_cast<size_t>(w->pin)] = 1;
        if (is_number(w->type) || (w->type && std::strchr("tTmMA", w->type))) texts = true;
    }
    int *used = used_input_window_connectors(r);
    for (int k = 0; k < fields; ++k)
        if (!(used && k < r->connectors && used[k]) && !wanted[static_cast<size_t>(k)].empty())
            wanted[static_cast<size_t>(k)][0] = 1;
    std::free(used);
    int count = 0;
    for (const auto &f : wanted)
        for (char c : f) count += c;
    if (count != expected)
        rux_warning(
            "load_unit(input_window): expected (%d) and read number (%d) of output "
            "values differ! \n",
            count, expected);

    Tokens in(fp);
    if (!in.expect("values:")) return header_error(kIncompatible, in.line());
    for (int k = 0; k < fields; ++k) {
        field *f = unit->out[k];
        const auto &want = wanted[static_cast<size_t>(k)];
        const bool any = std::find(want.begin(), want.end(), 1) != want.end();
        if (!any) {
            if (f && f->np == 1 && dim_of_p(f->p[0]) == 0) {
                std::string label;
                in.next(label);
            }
            continue;
        }
        const std::string label = "out_" + std::to_string(k) + ":";
        if (!in.expect(label.c_str())) return header_error(kIncompatible, in.line());
        for (size_t i = 0; i < want.size(); ++i) {
            if (!want[i]) continue;
            float v = 0;
            if (!in.number(v)) return header_error(kIncompatible, in.line());
            write_float(f->p[i], v);
        }
    }
    if (!texts) return 0;
    if (!in.expect("text") || !in.expect("fields:")) return header_error(kIncompatible, in.line());
    for (const widget_t *w : widgets) {
        if (!has_text_output(w->type) || w->patch_level > patchlevel) continue;
        const TextPins pins = text_pins(w, unit, r->one_text_field != 0);
        std::string label;
        long window_cursor = 0, text_cursor = 0, n = 0;
        if (in.next(label) != 1 || !in.integer(window_cursor) || !in.integer(text_cursor) ||
            !in.integer(n) || n < 0)
            return header_error(kIncompatible, in.line());
        write_float(pins.window_cursor, static_cast<float>(window_cursor));
        write_float(pins.text_cursor, static_cast<float>(text_cursor));
        if (!read_text_into(fp, n, w, pins.text)) return header_error(kEndOfFile, in.line());
        if (is_number(w->type)) {
            write_float(pins.window_cursor, static_cast<float>(n));
            write_float(pins.text_cursor, static_cast<float>(n));
        }
    }
    return 0;
}

int save_input_window(FILE *fp, unitptr unit) {
    window_t *r = rux_window_record(unit);
    if (fp == nullptr || r == nullptr || unit->nout < 1) return 0;
    const bool natural_w = r->width == natural_width(r);
    const bool natural_h = r->height == natural_height(r);
    if (natural_w) r->width = 0;
    if (natural_h) r->height = 0;
    write_input_window_header(fp, FFMT, r->patch_level, unit);
    if (unit->nout > r->connectors) std::fputs("\ntext fields:", fp);
    for (const widget_t *w : format_order(r->widgets)) {
        if (!has_text_output(w->type)) continue;
        const TextPins pins = text_pins(w, unit, r->one_text_field != 0);
        const std::string text = saved_text(w, pins);
        const bool list = w->type == 'A';
        std::fprintf(fp, "\nout_%d:\n   %d %d %u %s\n", w->text_index,
                     list ? 0 : static_cast<int>(read_float(pins.window_cursor)),
                     list ? 0 : static_cast<int>(read_float(pins.text_cursor)),
                     static_cast<unsigned>(text.size()), text.c_str());
    }
    std::fputc('\n', fp);
    rux_write_posinfo(fp, r->x, r->y, r->width, r->height, r->open, r->positions);
    if (natural_w) r->width = natural_width(r);
    if (natural_h) r->height = natural_height(r);
    return 0;
}

int load_input_window(FILE *fp, unitptr unit) {
    window_t *r = rux_window_record(unit);
    if (fp == nullptr || r == nullptr) return 0;
    const int window = r->window;
    const int read = read_input_window_header(fp, r->connectors, unit);
    if (read < 0) return read;
    apply_saved_position(fp, r, unit);
    if (!r->open) r->window = window;
    if (r->open && r->zoom_pending) update_zoom_status(0, r, unit);
    rux_set_widgets(unit);
    return 0;
}

} // extern "C"
