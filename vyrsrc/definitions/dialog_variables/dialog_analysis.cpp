/* Dialog format analysis: counting a dialog's entries, finding the field and value of an entry, comparing and copying entries between dialogs.
 *
 * Value entries are the floats of output field 0 in format order; text
 * entries are the output fields from 1 on, one per text-bearing widget; an
 * integer or float field is both, and the two numberings are independent. */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "dialog_variables/dialog_fields.h"
#include "editor.h"

using namespace vyr;

namespace {

constexpr const char *kValueLetters = "bBcCdDsSIiJjfFgG";
constexpr const char *kTextLetters = "iIjJfFgGtTmMA";
constexpr const char *kCountedLetters = "iIjJaAxfFgGsSbBdDtTcC";
constexpr const char *kLayoutLetters = "vnplNHR[]!";
/* The set of the two routines that do not recognise "n" as a line break. */
constexpr const char *kNoBreakLetters = "pn%=sSbBdDlvRXCc[]tTmMNPiIjkJfFgGHh<^x|{}'!AaZz?~|>";
constexpr int kMaxDirectives = 499; /* a format's table holds 500 slots with its end mark */

const char *format_of(unitptr dialog) { return dialog ? input_wdw_fmt(dialog) : nullptr; }

/* Where the text fields of a format start: after the value field and after
 * the connector fields that "<" directives create. */
int text_start(const std::vector<Directive> &ds) {
    int start = 0;
    for (const Directive &d : ds) {
        if (letter_in(d.letter, kValueLetters) && start < 1) start = 1;
        if (d.letter == '<' && d.count > 0) {
            const int wanted = static_cast<int>(1 + d.number[0]);
            if (wanted > start) start = wanted;
        }
    }
    return start;
}

bool same_directive(const Directive &a, const Directive &b) {
    if (a.letter != b.letter || a.count != b.count) return false;
    for (int k = 0; k < std::min(a.count, 4); ++k)
        if (a.number[k] != b.number[k]) return false;
    return true;
}

size_t next_content(const std::vector<Directive> &ds, size_t k) {
    while (k < ds.size() && letter_in(ds[k].letter, kLayoutLetters)) ++k;
    return k;
}

} // namespace

extern "C" {

int num_input_entries_of_fmt(const char *format) {
    if (!format) return 0;
    int n = 0;
    for (const Directive &d : directives_of(format, kDirectiveLetters))
        if (letter_in(d.letter, kCountedLetters)) ++n;
    return n;
}

int num_input_entries_of(unitptr dialog) { return num_input_entries_of_fmt(format_of(dialog)); }

int num_text_entries_of(unitptr dialog) { return num_input_entries_of(dialog); }

int input_win_itemtype_at(int i, unitptr dialog) {
    const char *format = format_of(dialog);
    if (!format) return 0;
    int k = 0;
    for (const Directive &d : directives_of(format, kDirectiveLetters)) {
        if (!letter_in(d.letter, kTextLetters) && !letter_in(d.letter, "bBcCdDsS")) continue;
        if (k++ == i) return d.letter;
    }
    return 0;
}

int find_input_win_item_at(int i, unitptr dialog, int *text_field, int *value_index) {
    int t = 0, v = 0, k = 0;
    for (const Directive &d : directives_of(format_of(dialog), kDirectiveLetters)) {
        const bool has_text = letter_in(d.letter, kTextLetters);
        const bool has_value = letter_in(d.letter, kValueLetters);
        if (!has_text && !has_value) continue;
        if (has_text) ++t;
        if (k++ == i) {
            if (text_field) *text_field = has_text ? t : 0;
            if (value_index) *value_index = has_value ? v : -1;
            return d.letter;
        }
        if (has_value) ++v;
    }
    if (text_field) *text_field = -1;
    if (value_index) *value_index = 0;
    return 0;
}

int findTextFieldOfNumVal(int k, const char *format) {
    int t = 0, v = 0;
    for (const Directive &d : directives_of(format, kNoBreakLetters)) {
        if (letter_in(d.letter, "iIjJfFgGtT")) ++t;
        if (letter_in(d.letter, "iIjJfFgGsSbBdDC")) {
            if (v == k) return letter_in(d.letter, "iIjJfFgG") ? t : 0;
            ++v;
        }
    }
    return 0;
}

int VyrIsGlobalVar(const char *kind, int i, unitptr dialog) {
    int t = 0;
    if (kind && std::strcmp(kind, "v") == 0) {
        t = findTextFieldOfNumVal(i, format_of(dialog));
    } else if (kind && std::strcmp(kind, "t") == 0) {
        t = i + 1;
    } else {
        int v = 0;
        find_input_win_item_at(i, dialog, &t, &v);
    }
    if (t <= 0) return 0;
    const char *text = text_of_field(dialog, t);
    if (!text) return 0;
    while (*text == ' ' || *text == '\t') ++text;
    return *text == '$';
}

void simplifyNumVals(unitptr dialog) {
    int t = 1;
    for (const Directive &d : directives_of(format_of(dialog), kNoBreakLetters)) {
        if (letter_in(d.letter, "iIjJfFgG")) {
            const char *text = text_of_field(dialog, t);
            float value = 0;
            if (text && !isBlankField(text) && rux_eval_expr(text, &value)) {
                char number[64];
                if (letter_in(d.letter, "IiJj"))
                    std::snprintf(number, sizeof number, "%d", static_cast<int>(std::trunc(value)));
                else
                    std::snprintf(number, sizeof number, "%g", static_cast<double>(value));
                set_text_of_field(dialog, t, number);
            }
        }
        if (letter_in(d.letter, "iIjJfFgGtTA")) ++t;
    }
}

char *stripWdwFmt(char *result, const char *format, const char *keep) {
    char *out = result;
    for (const Directive &d : directives_of(format, "sSbBdDlvRXCc[]tTmMNiIjJfFgGH<nA", true))
        if (keep && letter_in(d.letter, keep)) *out++ = d.letter;
    *out = '\0';
    return result;
}

int copy_input_window_items(int skip, int limit, unitptr destination, unitptr source) {
    const char *dfmt = format_of(destination);
    if (!dfmt) return 0;
    std::vector<Directive> dd = directives_of(dfmt, kDirectiveLetters);
    std::vector<Directive> sd = directives_of(format_of(source), kDirectiveLetters);
    if (dd.size() > kMaxDirectives) dd.resize(kMaxDirectives);
    if (sd.size() > kMaxDirectives) sd.resize(kMaxDirectives);
    int td = text_start(dd), ts = text_start(sd);
    int n = 0, c = 0, f = 0, v = 0;
    const int most = std::abs(limit);
    size_t i = 0, j = 0;
    for (;;) {
        i = next_content(dd, i);
        j = next_content(sd, j);
        if (i >= dd.size() || j >= sd.size() || !same_directive(dd[i], sd[j])) break;
        const char letter = dd[i].letter;
        ++i;
        ++j;
        ++n;
        if (letter_in(letter, "iIjJfFgGtTmM")) {
            if (n > skip && letter != 'm' && letter != 'M') {
                if (limit > 0) {
                    const char *text = text_of_field(source, ts);
                    if (text) set_text_of_field(destination, td, text);
                    for (int k = 1; k <= 2; ++k) {
                        float *to = value_cell(destination, td, k);
                        const float *from = value_cell(source, ts, k);
                        if (to && from) *to = *from;
                    }
                }
                ++c;
            }
            ++td;
            ++ts;
            if (letter_in(letter, "fFgGIiJj")) ++v;
        } else if (letter_in(letter, "bBcCdDsS")) {
            if (n > skip) {
                if (limit > 0) {
                    float *to = value_cell(destination, f, v);
                    const float *from = value_cell(source, f, v);
                    if (to && from) *to = *from;
                }
                ++c;
            }
            ++v;
        } else if (letter == '<' && dd[i - 1].count >= 1 && dd[i - 1].number[0] >= 0) {
            f = static_cast<int>(dd[i - 1].number[0]);
        }
        if (c == most) break;
    }
    if (c > 0 && limit > 0) rux_set_widgets(destination);
    return c;
}

} // extern "C"
