/* The text viewer: a text (typically a manual page formatted with overstrike) prepared for a dialog's multi-line display and shown, scrollable, in a dialog unit inside a viewer unit.
 *
 * Overstruck characters become bold runs marked with the control
 * characters 21 (start) and 20 (end); runs of blank lines shrink to one;
 * the text is escaped for the format language ("%" doubled, newlines as
 * backslashes) and placed between "%{" and "%}" before an "m" directive. */
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialog_units.h"

namespace {

constexpr char kBackspace = 8;
constexpr char kBoldStart = 21;
constexpr char kBoldEnd = 20;

/* Step 1: overstrike to bold runs, blank lines to at most one; the
 * text compacted in place. */
void mark_overstrike(char *text) {
    const size_t n = std::strlen(text);
    size_t out = 0;
    bool bold = false;
    char previous = 0;   /* the character read last            */
    int newline_run = 0; /* newlines copied in the current run */
    for (size_t i = 0; i < n;) {
        if (i + 1 < n && text[i + 1] == kBackspace) {
            if (!bold) {
                text[out++] = kBoldStart;
                bold = true;
            }
            previous = kBackspace;
            i += 2;
            newline_run = 0;
            continue;
        }
        if (text[i] == kBackspace && i + 1 < n && text[i + 1] == '_') {
            if (bold) {
                text[out++] = kBoldEnd;
                bold = false;
            }
            previous = '_';
            i += 2;
            newline_run = 0;
            continue;
        }
        const char c = text[i++];
        if (bold && previous != kBackspace) {
            text[out++] = kBoldEnd;
            bold = false;
        }
        previous = c;
        if (c == '\n') {
            if (++newline_run > 2) continue;
        } else {
            newline_run = 0;
        }
        text[out++] = c;
    }
    text[out] = '\0';
}

/* Step 2: the newlines, and the longest line that ends with one counted
 * with its newline (so it fits a text line of that many columns). */
void measure(const char *text, int *lines, int *longest) {
    int count = 0, widest = 0, here = 0;
    for (const char *p = text; *p; ++p) {
        ++here;
        if (*p != '\n') continue;
        ++count;
        widest = std::max(widest, here);
        here = 0;
    }
    *lines = count;
    *longest = widest;
}

/* The viewer's remove slot: its format freed, then the default removal
 * (which removes the dialog inside). */
int remove_view_text(unitptr unit) {
    if (unit && unit->vq && unit->vq->data) {
        char **format = static_cast<char **>(unit->vq->data);
        std::free(*format);
        *format = nullptr;
    }
    return rux_remove0(unit);
}

/* A visible size: -k means k, at most the whole; 0 the whole (when
 * zero_is_whole). */
int visible(int asked, int whole, bool zero_is_whole) {
    if (asked < 0) return std::min(-static_cast<long long>(asked), static_cast<long long>(whole));
    if (asked == 0 && zero_is_whole) return whole;
    return asked;
}

} // namespace

extern "C" {

char *prepare_fmt(char *text, int *lines, int *longest) {
    int l = 0, w = 0;
    if (text == nullptr) {
        if (lines) *lines = 0;
        if (longest) *longest = 0;
        return nullptr;
    }
    mark_overstrike(text);
    measure(text, &l, &w);
    if (lines) *lines = l;
    if (longest) *longest = w;
    /* step 3: escaped for the format language, growing by one per "%" */
    const size_t n = std::strlen(text);
    const size_t percents = static_cast<size_t>(std::count(text, text + n, '%'));
    if (percents > 0) {
        char *grown = static_cast<char *>(std::realloc(text, n + percents + 1));
        if (grown == nullptr) {
            std::free(text);
            return nullptr;
        }
        text = grown;
        size_t to = n + percents;
        text[to] = '\0';
        for (size_t from = n; from-- > 0;) {
            text[--to] = text[from];
            if (text[from] == '%') text[--to] = '%';
        }
    }
    for (char *p = text; *p; ++p)
        if (*p == '\n') *p = '\\';
    return text;
}

unitptr view_text(char *text, int ignored, int columns, int rows, const char *name,
                  const char *prefix, const char *suffix, unitptr host) {
    (void)ignored;
    if (is_not_unit(host)) {
        error_msg(2, "view_file", 8, nullptr);
        std::free(text);
        return nullptr;
    }
    int lines = 0, longest = 0;
    if (text == nullptr) {
        text = static_cast<char *>(std::calloc(1, 1));
        if (text == nullptr) return nullptr;
    }
    text = prepare_fmt(text, &lines, &longest);
    if (text == nullptr) return nullptr;
    const int c = visible(columns, longest, true);
    const int r = visible(rows, lines, false);
    const int beyond_columns = std::max(0, longest - c);
    const int beyond_rows = std::max(0, lines - r);

    const std::string head = prefix ? prefix : "";
    const std::string tail = suffix ? suffix : "";
    char end[96];
    std::snprintf(end, sizeof end, "%%}%%%d:-%d:%d:%dm", c, r, beyond_columns, beyond_rows);
    const std::string built = head + "%{" + text + end + tail;
    std::free(text);
    char *format = static_cast<char *>(std::malloc(built.size() + 1));
    if (format == nullptr) return nullptr;
    std::memcpy(format, built.c_str(), built.size() + 1);

    const char *specs[1] = {"s1"};
    unitptr viewer = primitive_unit3(1, specs, 1, specs, host);
    if (viewer == nullptr) {
        std::free(format);
        return nullptr;
    }
    if (v_put(viewer, static_cast<int>(sizeof format), &format) == nullptr) {
        std::free(format);
        rux_remove0(viewer);
        return nullptr;
    }
    viewer->remove = remove_view_text;
    label(viewer, "view_file");
    unitptr dialog = rux::dialogs::input_window_without_connectors(name, format, viewer);
    if (dialog == nullptr) {
        remove_unit(viewer);
        return nullptr;
    }
    joinfields(viewer, dialog, in_0, in_0);
    if (dialog->nout >= 1 && dialog->out[0] && dialog->out[0]->np == 1)
        joinfields(dialog, viewer, out_0, out_0);
    return viewer;
}

unitptr view_file(FILE *stream, int lines, int columns, int rows, const char *name,
                  const char *prefix, const char *suffix, unitptr host) {
    /* strfile counts lines when given a negative number */
    const long long asked = lines < 0 ? -static_cast<long long>(lines) : lines;
    const int most = -static_cast<int>(std::min<long long>(asked, INT_MAX));
    char *text = strfile(stream, most);
    unitptr viewer = view_text(text, 0, columns, rows, name, prefix, suffix, host);
    if (viewer) label(viewer, "view_file");
    return viewer;
}

} // extern "C"
