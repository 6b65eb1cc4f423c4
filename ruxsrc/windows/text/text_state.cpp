/* Text states of text-bearing widgets: making, copying and freeing them, texts in and out, cursor offsets and dumps.
 *
 * A state always holds at least one line record; records are numbered from
 * 0 without gaps and last is the number of the final one. No record ever
 * holds more than RUX_TEXTLINE_MAX characters, whatever the widget's
 * columns, so nothing is written past a record. */
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "text_internal.h"

namespace rux::text {

namespace {

/* A line to be stored: its characters and what ends them. */
struct Piece {
    std::string chars;
    // Either a newline, nothing for the final line of a text, or the single character that stood
    // at a forced break.
    std::string ending;
};

/* Splits a text at newlines; a line longer than a record is broken at its
 * last blank within reach (which becomes a newline in the text too), or
 * without one after kLineMax characters, the next character kept as the
 * record's ending so that the line comes back whole. */
std::vector<Piece> split_text(char *text) {
    // At least one piece comes out for any text: an empty text gives one empty piece, and "a\n"
    // gives "a" with a newline and then an empty piece without an ending.
    std::vector<Piece> pieces;
    char *p = text;
    for (;;) {
        char *nl = std::strchr(p, '\n');
        const size_t n = nl ? static_cast<size_t>(nl - p) : std::strlen(p);
        if (n <= static_cast<size_t>(kLineMax)) {
            pieces.push_back({std::string(p, n), nl ? "\n" : ""});
            if (!nl) break;
            p = nl + 1;
            continue;
        }
        int blank = -1;
        // The search starts at index kLineMax, which is readable because the line is longer than
        // that; a blank exactly there still leaves a full record of kLineMax characters before it.
        for (int i = kLineMax; i >= 0; --i)
            if (p[i] == ' ') {
                blank = i;
                break;
            }
        if (blank >= 0) {
            pieces.push_back({std::string(p, blank), "\n"});
            // This writes into the caller's buffer, so the text must be writable; a string literal
            // must not be passed down here.
            p[blank] = '\n';
            p += blank + 1;
        } else {
            // With a limit of 10, "abcdefghijklm" becomes "abcdefghij" with the ending "k",
            // followed by "lm"; joining characters and endings restores the line.
            pieces.push_back({std::string(p, kLineMax), std::string(1, p[kLineMax])});
            p += kLineMax + 1;
        }
    }
    return pieces;
}

/* Stores pieces into the state's records, reusing them, adding what is
 * missing and freeing the surplus. */
void store_pieces(textwinstate *s, const std::vector<Piece> &pieces) {
    textline *l = findfirstline(s);
    textline *prev = nullptr;
    for (const Piece &piece : pieces) {
        // The old records are used up here, so a new one is hung behind the last one filled; prev
        // is set by then if the state held a record at the start.
        if (l == nullptr) l = insert_line_after(s, prev, "", "");
        set_line(l, piece.chars, piece.ending);
        prev = l;
        l = l->next;
    }
    while (l != nullptr) {
        // The successor is read before remove_line frees the record.
        textline *next = l->next;
        remove_line(s, l);
        l = next;
    }
    // The cursor line goes back to the first record before renumber, which then sets cyt to 0; the
    // callers place cxt and the window position themselves.
    s->cl = findfirstline(s);
    renumber(s);
}

/* Reads one quoted line from a stream after its opening quote: up to an
 * unescaped quote or the end of the stream; a backslash takes the next
 * character literally; newlines inside are dropped and the line is cut to
 * what a record holds. */
std::string read_quoted(FILE *stream) {
    std::string line;
    int c;
    while ((c = std::fgetc(stream)) != EOF && c != '"') {
        // The escaped character replaces c after the quote test of the loop, so \" is stored as a
        // quote instead of ending the line.
        if (c == '\\' && (c = std::fgetc(stream)) == EOF) break;
        if (c == '\n') continue;
        // Characters beyond the limit are still read, which leaves the stream behind the closing
        // quote and not in the middle of a long line.
        if (line.size() < static_cast<size_t>(kLineMax)) line += static_cast<char>(c);
    }
    return line;
}

} // namespace

// One column less than the widget has, held between 0 and the record limit: 80 columns give 79
// characters and a single column gives 0, provided the limit is at least 79.
int line_capacity(const textwinstate *s) { return std::clamp(s->cols - 1, 0, kLineMax); }

// The zeroed record is an empty line without neighbours and with number 0. Callers need no null
// check, since running out of memory ends the program here.
textline *new_line() {
    auto *l = static_cast<textline *>(std::calloc(1, sizeof(textline)));
    if (l == nullptr) std::abort(); /* a line record is a few hundred bytes */
    return l;
}

void set_line(textline *l, std::string_view chars, std::string_view ending) {
    /* a record holds kLineMax characters, an ending of one and the terminator */
    const size_t n = std::min(chars.size(), static_cast<size_t>(kLineMax));
    const size_t e = std::min(ending.size(), size_t{1});
    // The new content is assembled in a separate string first, because chars may be a view into
    // this same record, as when scrolltextwinstate adds a newline to a line.
    std::string copy(chars.substr(0, n));
    copy.append(ending.substr(0, e));
    std::memcpy(l->text, copy.data(), copy.size());
    l->text[copy.size()] = '\0';
    // len leaves the ending out: "ab" with a newline is stored as three characters with len 2, and
    // the ending is found at text[len].
    l->len = static_cast<int>(n);
}

// Links a new record behind l, or in front of all others when l is null. The numbers and last are
// stale afterwards, so a renumbering has to follow before lines are looked up by number.
textline *insert_line_after(textwinstate *s, textline *l, std::string_view chars,
                            std::string_view ending) {
    textline *n = new_line();
    set_line(n, chars, ending);
    if (l == nullptr) {
        // An empty state is tested for first, since findfirstline reports an error when there is
        // no cursor line.
        textline *first = s->cl ? findfirstline(s) : nullptr;
        n->next = first;
        if (first) first->prev = n;
        if (!s->cl) s->cl = n;
    } else {
        n->prev = l;
        n->next = l->next;
        if (l->next) l->next->prev = n;
        l->next = n;
    }
    return n;
}

// Unlinks and frees a record without renumbering. If it was the cursor line, the next record takes
// over, or the previous one at the end of the text; removing the sole record leaves cl null.
void remove_line(textwinstate *s, textline *l) {
    if (l->prev) l->prev->next = l->next;
    if (l->next) l->next->prev = l->prev;
    if (s->cl == l) s->cl = l->next ? l->next : l->prev;
    std::free(l);
}

void renumber(textwinstate *s) {
    int n = 0;
    for (textline *l = findfirstline(s); l; l = l->next) l->num = n++;
    s->last = n - 1;
    if (s->cl) s->cyt = s->cl->num;
}

// Cheaper than renumber after a change in the middle, but the number of from must already be
// right. If from is 4 and two records follow, they become 5 and 6 and last becomes 6.
void renumber_from(textwinstate *s, textline *from) {
    textline *l = from;
    for (; l->next; l = l->next) l->next->num = l->num + 1;
    s->last = l->num;
    if (s->cl) s->cyt = s->cl->num;
}

// Here the record in cl decides and cyt follows it, so this suits callers that have changed cl or
// shortened its line; move_cursor_to works the other way round, from a line number.
void settle_cursor(textwinstate *s) {
    s->cyt = s->cl->num;
    s->cxt = std::clamp(s->cxt, 0, s->cl->len);
    catch_cursor(s);
}

// Tells whether one more line may be added. A state with growbase 0 has a fixed number of rows and
// refuses when full; otherwise rows is raised, so 5 lines in 5 rows make it 6.
bool make_room_for_line(textwinstate *s) {
    if (line_count(s) < s->rows) return true;
    if (s->growbase == 0) return false;
    s->rows = line_count(s) + 1;
    return true;
}

void move_cursor_to(textwinstate *s, int column, int line) {
    line = std::clamp(line, 0, s->last);
    s->cl = rux_find_line(line, s);
    column = std::clamp(column, 0, s->cl->len);
    // The window position moves by the same distance as the cursor, so the first visible column
    // stays put: going from column 10 at window column 4 to column 12 gives window column 6, and
    // the view still starts at 6. The old cxt and cyt are needed for this and are overwritten
    // afterwards.
    s->cxw += column - s->cxt;
    s->cyw += line - s->cyt;
    s->cxt = column;
    s->cyt = line;
    catch_cursor(s);
}

void clamp_mark(textwinstate *s) {
    if (!s->marked) return;
    // The line is settled first because the column limit is the length of that line.
    s->my = std::clamp(s->my, 0, s->last);
    s->mx = std::clamp(s->mx, 0, rux_find_line(s->my, s)->len);
}

int offset_of(const textwinstate *s, int column, int line) {
    return rux_cursor_2d_to_1d(column, line, 0, s);
}

int text_length(const textwinstate *s) {
    int n = 0;
    // Each line counts its characters and one place for its ending; the last line's place is taken
    // off again. "ab" and "c" give 3 + 2 - 1 = 4.
    for (const textline *l = findfirstline(s); l; l = l->next) n += l->len + 1;
    return n - 1;
}

// Gives the marked region as offsets with the end excluded. A mark at 3 and a cursor at 7 give 3
// to 7, while a mark at 7 and a cursor at 3 give 3 to 8. The results are left untouched when there
// is no mark or it sits on the cursor.
bool region_offsets(const textwinstate *s, int *start, int *end) {
    if (!s->marked) return false;
    const int mark = offset_of(s, s->mx, s->my);
    const int cursor = offset_of(s, s->cxt, s->cyt);
    /* a mark before the cursor reaches up to it; a mark after it is included */
    if (mark < cursor) {
        *start = mark;
        *end = cursor;
    } else if (mark > cursor) {
        *start = cursor;
        *end = std::min(mark + 1, text_length(s));
    } else {
        return false;
    }
    return *end > *start;
}

std::string text_between(const textwinstate *s, int start, int end) {
    std::string out;
    int offset = 0;
    for (const textline *l = findfirstline(s); l && offset < end; l = l->next) {
        // The index runs up to and including len, as the ending occupies one offset. For the lines
        // "ab" and "cd", the range 1 to 4 yields "b", a newline and "c".
        for (int i = 0; i <= l->len && offset < end; ++i, ++offset) {
            if (offset < start) continue;
            if (i < l->len) {
                out += l->text[i];
            } else if (l->next) {
                const char e = l->text[l->len];
                // A stored ending is returned as it is, so the character kept at a forced break
                // comes back; a line without one is separated by a newline.
                out += e != '\0' ? e : '\n';
            }
        }
    }
    return out;
}

// Columns count printable characters alone, so bytes that are not printable shift the result to
// the right. A column behind the last printable character gives len; column_of_byte is the
// opposite direction.
int byte_of_column(const textline *l, int column) {
    int seen = 0;
    for (int i = 0; i < l->len; ++i) {
        if (!rux_isprint(static_cast<unsigned char>(l->text[i]))) continue;
        if (seen++ == column) return i;
    }
    return l->len;
}

int column_of_byte(const textline *l, int byte) {
    int n = 0;
    for (int i = 0; i < byte && i < l->len; ++i)
        if (rux_isprint(static_cast<unsigned char>(l->text[i]))) ++n;
    return n;
}

} // namespace rux::text

using namespace rux::text;

extern "C" {

textwinstate *alloc_textwinstate(int vcols, int vrows, int cols, int rows) {
    auto *s = static_cast<textwinstate *>(std::calloc(1, sizeof(textwinstate)));
    if (s == nullptr) return nullptr;
    // INT_MIN is handled apart because its absolute value does not fit an int; a size of 0 becomes
    // 1, which also keeps vcols usable as a divisor.
    const auto size = [](int n) { return n == INT_MIN ? INT_MAX : std::max(1, std::abs(n)); };
    s->vcols = size(vcols);
    s->vrows = size(vrows);
    s->cols = size(cols);
    s->rows = size(rows);
    // A negative vrows asks for a state that may grow: vrows -5 with rows 20 shows 5 rows and sets
    // growbase to 20.
    s->growbase = vrows < 0 ? s->rows : 0;
    s->cl = new_line();
    s->redraw = -1;
    return s;
}

textwinstate *copy_of_textwinstate(const textwinstate *state) {
    if (state == nullptr) return nullptr;
    auto *s = static_cast<textwinstate *>(std::calloc(1, sizeof(textwinstate)));
    if (s == nullptr) return nullptr;
    *s = *state;
    // The structure copy brought along the pointer to the original's records; it must be cleared
    // before the first insertion, or the new record would be linked into the original's list.
    s->cl = nullptr;
    s->marked = 0;
    s->mx = s->my = 0;
    textline *prev = nullptr;
    for (const textline *l = findfirstline(state); l; l = l->next) {
        prev = insert_line_after(s, prev, std::string_view(l->text, l->len), ending_of(l));
        // The copy's cursor line is the counterpart of the original's, from which renumber then
        // derives cyt.
        if (l == state->cl) s->cl = prev;
    }
    renumber(s);
    s->redraw = -1;
    return s;
}

void free_textwinstate(textwinstate *state) {
    if (state == nullptr) return;
    textline *l = state->cl ? findfirstline(state) : nullptr;
    while (l) {
        textline *next = l->next;
        std::free(l);
        l = next;
    }
    std::free(state);
}

// Replaces the whole text and puts the cursor at the end of the first line. Lines too long for a
// record are broken, which may turn blanks in the caller's text into newlines. Returns the number
// of lines.
int mktextwinstate(char *text, textwinstate *state) {
    if (state == nullptr) return 0;
    char empty[] = "";
    store_pieces(state, split_text(text ? text : empty));
    const int old_column = state->cxt;
    state->cxt = state->cl->len;
    state->cyt = 0;
    state->cyw = 0;
    state->cxw += state->cxt - old_column;
    catch_cursor(state);
    if (state->growbase != 0 && line_count(state) >= state->rows) state->rows = line_count(state);
    // The mark may lie behind the end of the new, shorter text, so it is pulled back after the
    // records are in place.
    clamp_mark(state);
    state->redraw = -1;
    return line_count(state);
}

int mktext(char *buffer, int size, const textwinstate *state) {
    if (buffer == nullptr || size <= 0) return 0;
    std::string all;
    const textline *l = state ? findfirstline(state) : nullptr;
    for (; l; l = l->next) {
        all += l->text;
        /* the last line's own newline is not part of the text */
        if (!l->next && ends_with_newline(l)) all.pop_back();
    }
    // One byte is reserved for the terminator: "hello" into a buffer of 4 gives "hel" and the
    // result 3, the count of characters copied and not the length needed.
    const size_t n = std::min(all.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, all.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// Appends text at the end. The part before the first newline continues the last line, each later
// part starts a new one, and what exceeds a record is cut off by set_line instead of being
// wrapped.
int scrolltextwinstate(const char *text, textwinstate *state) {
    if (state == nullptr || text == nullptr) return 0;
    textline *l = findlastline(state);
    const char *p = text;
    bool first = true;
    for (;;) {
        const char *nl = std::strchr(p, '\n');
        const std::string_view part(p, nl ? static_cast<size_t>(nl - p) : std::strlen(p));
        if (first) {
            const std::string chars = std::string(l->text, l->len) + std::string(part);
            set_line(l, chars, ending_of(l));
            first = false;
        } else {
            // The line is no longer the last one and needs a newline, or mktext would run it
            // together with its successor.
            if (ending_of(l).empty()) set_line(l, std::string_view(l->text, l->len), "\n");
            l = insert_line_after(state, l, part, "");
        }
        if (!nl) break;
        p = nl + 1;
    }
    renumber(state);
    if (state->growbase == 0 && line_count(state) > state->rows) {
        // A state of fixed size loses its oldest lines: 7 lines in 5 rows drop two, and the rest
        // are numbered 0 to 4 again.
        int surplus = line_count(state) - state->rows;
        state->cl = l; /* the last line stays */
        for (textline *first = findfirstline(state); surplus > 0; --surplus) {
            textline *next = first->next;
            remove_line(state, first);
            first = next;
        }
        renumber(state);
        // The mark is given up because its line number referred to the numbering before the
        // removal.
        state->marked = 0;
    } else if (line_count(state) > state->rows) {
        state->rows = line_count(state);
    }
    /* the view follows the end of the text */
    state->cl = findlastline(state);
    state->cyt = state->last;
    state->cxt = state->cl->len;
    state->cyw = std::min(state->cyt, state->vrows - 1);
    state->cxw = std::min(state->cxt, state->vcols - 1);
    state->redraw = -1;
    return line_count(state);
}

int fscanf_textwinstate(FILE *stream, const char *first, textwinstate *state) {
    if (state == nullptr || first == nullptr) return 0;
    std::vector<Piece> lines;
    std::string line;
    const char *p = first + (*first == '"' ? 1 : 0);
    for (; *p && *p != '"'; ++p) {
        // Stopping at a backslash that ends the string keeps the loop's increment from stepping
        // over the terminator.
        if (*p == '\\' && *++p == '\0') break;
        if (*p == '\n') continue;
        if (line.size() < static_cast<size_t>(kLineMax)) line += *p;
    }
    lines.push_back({line, "\n"});
    if (stream) {
        for (;;) {
            int c;
            do c = std::fgetc(stream);
            while (c != EOF && std::isspace(c));
            if (c != '"') {
                // The first character that opens no further line goes back to the stream for the
                // caller's next read; the blanks before it are consumed.
                if (c != EOF) std::ungetc(c, stream);
                break;
            }
            lines.push_back({read_quoted(stream), "\n"});
        }
    }
    store_pieces(state, lines);
    state->cxt = state->cyt = state->cxw = state->cyw = 0;
    if (state->growbase != 0 && line_count(state) > state->rows) state->rows = line_count(state);
    clamp_mark(state);
    state->redraw = -1;
    return line_count(state);
}

int rux_textwinstate_eq_str(const textwinstate *state, const char *text) {
    if (state == nullptr || text == nullptr) return 0;
    std::string all;
    for (const textline *l = findfirstline(state); l; l = l->next) all += l->text;
    if (all == text) return 1;
    /* the final line's own newline does not belong to the text */
    const textline *l = findlastline(state);
    // A state holding "a" and a newline therefore equals both "a\n" and "a".
    if (ends_with_newline(l) && all.compare(0, all.size() - 1, text) == 0) return 1;
    return 0;
}

int rux_cursor_2d_to_1d(int column, int line, int mode, const textwinstate *state) {
    if (state == nullptr) return 0;
    if (mode == 1) return column + line * state->vcols;
    int offset = 0;
    const textline *l = findfirstline(state);
    for (; l && l->num < line && l->next; l = l->next) offset += l->len + 1;
    return offset + column;
}

void rux_cursor_1d_to_2d(int offset, int *column, int *line, int mode, const textwinstate *state) {
    if (state == nullptr || column == nullptr || line == nullptr) return;
    if (mode == 1) {
        *column = offset % state->vcols;
        *line = offset / state->vcols;
        return;
    }
    offset = std::max(offset, 0);
    const textline *l = findfirstline(state);
    while (offset > l->len && l->next) {
        offset -= l->len + 1;
        l = l->next;
    }
    *column = std::min(offset, l->len);
    *line = l->num;
}

textline *rux_find_line(int n, const textwinstate *state) {
    if (state == nullptr || state->cl == nullptr) return nullptr;
    // The walk starts at the cursor line, which is short for nearby lines, and relies on the
    // numbers being current. A number out of range gives the first or last line; cl itself does
    // not move.
    textline *l = state->cl;
    while (l->num < n && l->next) l = l->next;
    while (l->num > n && l->prev) l = l->prev;
    return l;
}

textline *findfirstline(const textwinstate *state) {
    if (state == nullptr || state->cl == nullptr) {
        rux_printf("error\n");
        return nullptr;
    }
    textline *l = state->cl;
    while (l->prev) l = l->prev;
    return l;
}

textline *findlastline(const textwinstate *state) {
    if (state == nullptr || state->cl == nullptr) {
        rux_printf("error\n");
        return nullptr;
    }
    textline *l = state->cl;
    while (l->next) l = l->next;
    return l;
}

void rux_set_syntaxmode(int mode, textwinstate *state) {
    if (state) state->syntax = mode;
}

void printtext(const textwinstate *state) {
    if (state == nullptr || state->cl == nullptr) return;
    const int first_column = state->cxt - state->cxw;
    const int first_line = state->cyt - state->cyw;
    const std::string rule(state->vcols + 2, '=');
    rux_printf("%s\n", rule.c_str());
    for (int row = 0; row < state->vrows; ++row) {
        const int n = first_line + row;
        // The test against last is needed because rux_find_line returns the last line for larger
        // numbers, which would repeat it in the empty rows below.
        const textline *l = n <= state->last ? rux_find_line(n, state) : nullptr;
        std::string shown;
        for (int col = 0; col < state->vcols; ++col) {
            const int c = first_column + col;
            if (row == state->cyw && col == state->cxw)
                shown += '#';
            else
                shown += l && c >= 0 && c < l->len ? l->text[c] : ' ';
        }
        if (l)
            rux_printf("|%s| len=%d num=%d\n", shown.c_str(), l->len, l->num);
        else
            rux_printf("|%s|\n", shown.c_str());
    }
    rux_printf("%s\n", rule.c_str());
    rux_printf("(cxt,cyt)=(%d,%d)  (cxw,cyw)=(%d,%d) last: %d\n", state->cxt, state->cyt,
               state->cxw, state->cyw, state->last);
}

void print_all_lines(const textwinstate *state) {
    if (state == nullptr || state->cl == nullptr) return;
    for (const textline *l = findfirstline(state); l; l = l->next)
        rux_printf("%d: \"%s\"\n", l->num, std::string(l->text, l->len).c_str());
    rux_printf("\n(cxt,cyt)=(%d,%d)  (cxw,cyw)=(%d,%d) last: %d\n", state->cxt, state->cyt,
               state->cxw, state->cyw, state->last);
}

} // extern "C"
