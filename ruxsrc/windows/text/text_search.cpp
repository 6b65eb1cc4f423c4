/* Searching a text state: forward and backward, nested for brackets and comment delimiters, marking found texts and offsets, and substitution through the kill buffer.
 *
 * A search starts one character away from the cursor, so that repeating
 * it finds the next occurrence; texts are searched within lines. The
 * search state (direction, hooks) is module-wide and used by one thread
 * at a time. */
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "text_internal.h"

extern "C" {
// Direction of the last successful find; find_and_substitute continues the same way.
int giForwardSearch = 1;
int giAllowSubstitute = 1;
}

namespace rux::text {
// While this is null, Ctrl-G does nothing. The text a hook returns is released with free by the
// key command, so it must come from malloc.
RuxGotoFunction gGotoHook = nullptr;
RuxQueryFunction gpQueryFunction = nullptr;
} // namespace rux::text

namespace {

using namespace rux::text;

// Being the largest size_t, it would win the "k > t" test of the backward search, so it is tested
// for explicitly.
constexpr size_t kNone = std::string_view::npos;

/* Searches, on which the two directions differ only in where they look. */
struct Found {
    // A null line means nothing was found. The byte is an index into the line's text, not a cursor
    // column.
    const textline *line = nullptr;
    size_t byte = 0;
};

// Takes whichever of text and nest comes first: nest opens a level, text closes one, and text at
// depth 0 is the result. From the first "(" of "(a(b)c)", the "(" at byte 2 raises the depth, the
// ")" at 4 lowers it and the ")" at 6 is returned.
Found search_forward(const textwinstate *s, std::string_view text, std::string_view nest) {
    const textline *l = s->cl;
    // At the line end this is one past the length; the inner loop is then skipped and the search
    // goes on at byte 0 of the next line.
    size_t pos = static_cast<size_t>(byte_of_column(l, s->cxt)) + 1;
    int depth = 0;
    for (; l; l = l->next, pos = 0) {
        const std::string_view chars(l->text, l->len);
        while (pos <= chars.size()) {
            const size_t t = chars.find(text, pos);
            const size_t k = nest.empty() ? kNone : chars.find(nest, pos);
            if (k != kNone && (t == kNone || k < t)) {
                ++depth;
                pos = k + nest.size();
                continue;
            }
            if (t == kNone) break;
            if (depth == 0) return {l, t};
            --depth;
            pos = t + text.size();
        }
    }
    return {};
}

Found search_backward(const textwinstate *s, std::string_view text, std::string_view nest) {
    const textline *l = s->cl;
    // Signed, because -1 stands for having run out of the line's front. From column 0 the search
    // begins at the end of the previous line, and on the first line it finds nothing.
    long pos = byte_of_column(l, s->cxt) - 1;
    if (pos < 0) {
        l = l->prev;
        pos = l ? l->len : 0;
    }
    int depth = 0;
    for (; l; l = l->prev, pos = l ? l->len : 0) {
        const std::string_view chars(l->text, l->len);
        while (pos >= 0) {
            // rfind limits where a match begins, not where it ends, so a match may reach over the
            // cursor.
            const size_t t = chars.rfind(text, static_cast<size_t>(pos));
            const size_t k = nest.empty() ? kNone : chars.rfind(nest, static_cast<size_t>(pos));
            if (k != kNone && (t == kNone || k > t)) {
                ++depth;
                pos = static_cast<long>(k) - 1;
                continue;
            }
            if (t == kNone) break;
            if (depth == 0) return {l, t};
            --depth;
            pos = static_cast<long>(t) - 1;
        }
    }
    return {};
}

void go_to(textwinstate *s, const Found &found) {
    // Columns count printable characters, hence the conversion. The line numbers must be up to
    // date here.
    move_cursor_to(s, column_of_byte(found.line, static_cast<int>(found.byte)), found.line->num);
    s->redraw = -1;
}

/* Searches forward and marks the occurrence: a single character by moving
 * past it, a longer text by putting the mark on its last character. */
int find_and_mark_forward(const char *text, textwinstate *s) {
    if (!rux_find_forward_match(text, nullptr, s)) return 0;
    set_mark_at_cursor(s);
    const int n = static_cast<int>(std::strlen(text));
    // A mark on the cursor itself would make an empty region, so a single character at column 5
    // leaves the mark at 5 and the cursor at 6. For "abc" at 5 the cursor stays and the mark goes
    // to 7, which is included.
    if (n == 1)
        mvcursor_x(1, s);
    else
        s->mx = s->cxt + n - 1;
    giForwardSearch = 1;
    return 1;
}

// The cast matters because isalnum is undefined for negative char values.
bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

} // namespace

extern "C" {

int rux_find_forward_match(const char *text, const char *nest, textwinstate *state) {
    if (text == nullptr || *text == '\0' || state == nullptr || state->cl == nullptr) return 0;
    const Found found = search_forward(state, text, nest ? nest : "");
    if (found.line == nullptr) return 0;
    // The move updates cyw, which is tested next: with 24 visible rows a cyw of 17 gives 51 > 48
    // and becomes 8, while 16 stays.
    go_to(state, found);
    /* the found line shows in the upper third */
    if (state->cyw * 3 > state->vrows * 2) state->cyw = state->vrows / 3;
    return 1;
}

int rux_find_backward_match(const char *text, const char *nest, textwinstate *state) {
    if (text == nullptr || *text == '\0' || state == nullptr || state->cl == nullptr) return 0;
    const Found found = search_backward(state, text, nest ? nest : "");
    if (found.line == nullptr) return 0;
    go_to(state, found);
    return 1;
}

// A text that begins with byte 14 is a position rather than something to find: that byte followed
// by "120 5" goes to offset 120 and marks from there five characters on. With a count the result
// is the count itself, which can be zero or negative.
int rux_forward_find(const char *text, textwinstate *state) {
    if (text == nullptr || state == nullptr || state->cl == nullptr) return 0;
    if (text[0] != 14) return find_and_mark_forward(text, state);
    /* a position: character offset, then optionally a blank and a count */
    char *end = nullptr;
    const long offset = std::strtol(text + 1, &end, 10);
    // Without digits nothing has moved yet.
    if (end == text + 1) return 0;
    int column, line;
    // Clamping comes before the cast, so a negative offset means the start of the text and a huge
    // one cannot overflow int.
    rux_cursor_1d_to_2d(static_cast<int>(std::clamp(offset, 0L, long{INT_MAX})), &column, &line, 0,
                        state);
    move_cursor_to(state, column, line);
    state->redraw = -1;
    if (*end == ' ') {
        char *count_end = nullptr;
        const long n =
            std::clamp(std::strtol(end + 1, &count_end, 10), long{INT_MIN + 1}, long{INT_MAX});
        if (count_end != end + 1) {
            mark_jump_token0(state, static_cast<int>(n));
            return static_cast<int>(n);
        }
    }
    mark_jump_token(state, 0);
    return 1;
}

int rux_backward_find(const char *text, textwinstate *state) {
    if (!rux_find_backward_match(text, nullptr, state)) return 0;
    set_mark_at_cursor(state);
    // The mark goes on the last character: "abc" found at column 4 puts it at 6.
    state->mx = state->cxt + static_cast<int>(std::strlen(text)) - 1;
    giForwardSearch = 0;
    return 1;
}

// Steps down from "from", which must point into the string beginning at start. A match may extend
// beyond "from", and an empty text matches right there.
char *strrstr(const char *start, const char *from, const char *text) {
    if (start == nullptr || from == nullptr || text == nullptr) return nullptr;
    const size_t n = std::strlen(text);
    for (const char *p = from; p >= start; --p)
        if (std::strncmp(p, text, n) == 0) return const_cast<char *>(p);
    return nullptr;
}

// Below 2 it marks one character: at column 5 the mark goes to 4, and at column 0, with nothing to
// the left, the cursor moves right instead.
void mark_jump_token(textwinstate *state, int n) {
    if (state == nullptr) return;
    set_mark_at_cursor(state);
    if (n >= 2)
        mvcursor_x(n, state);
    else if (state->mx > 0)
        state->mx -= 1;
    else
        mvcursor_x(1, state);
}

void mark_jump_token0(textwinstate *state, int n) {
    if (state == nullptr) return;
    set_mark_at_cursor(state);
    mvcursor_x(n, state);
}

// Returns the counterpart of the delimiter at the cursor as a string literal, not to be freed.
// this_token receives the delimiter itself, which match_bracket passes on as nest so that inner
// pairs are skipped.
const char *find_match_token(textwinstate *state, const char **this_token, int *forward) {
    if (state == nullptr || state->cl == nullptr) return nullptr;
    const textline *l = state->cl;
    const int b = byte_of_column(l, state->cxt);
    if (b >= l->len) return nullptr;
    const char at = l->text[b];
    // At the line's edges NUL stands for the missing neighbour, and it matches neither half of a
    // comment delimiter.
    const char before = b > 0 ? l->text[b - 1] : '\0';
    const char after = b + 1 < l->len ? l->text[b + 1] : '\0';
    struct Match {
        const char *self, *match;
        int forward;
    } m{};
    switch (at) {
        case '(':
            m = {"(", ")", 1};
            break;
        case ')':
            m = {")", "(", 0};
            break;
        case '[':
            m = {"[", "]", 1};
            break;
        case ']':
            m = {"]", "[", 0};
            break;
        case '{':
            m = {"{", "}", 1};
            break;
        case '}':
            m = {"}", "{", 0};
            break;
        case '*':
            if (before == '/')
                m = {"/*", "*/", 1};
            else if (after == '/')
                m = {"*/", "/*", 0};
            break;
        case '/':
            if (after == '*') {
                m = {"/*", "*/", 1};
            } else if (before == '*') {
                m = {"*/", "/*", 0};
                // From the slash, a backward search would begin at the star, meet this same
                // delimiter and count it as a nested one.
                mvcursor_x(-1, state); /* onto the delimiter's first character */
            }
            break;
        default:
            break;
    }
    if (m.self == nullptr) return nullptr;
    if (this_token) *this_token = m.self;
    if (forward) *forward = m.forward;
    return m.match;
}

// Returns a malloc'd copy that the caller frees, or null with offset untouched. Offset is the
// cursor's distance from the start of the token; it is negative when the token lies ahead of the
// cursor, and search_token then searches twice because the first hit is the token itself.
char *find_cursor_token(int *offset, const textwinstate *state) {
    if (state == nullptr || state->cl == nullptr) return nullptr;
    const textline *l = state->cl;
    const std::string_view chars(l->text, l->len);
    std::string_view token;
    int shift = 0;
    const int length = length_of_region(state);
    if (length >= 0 && length <= 1) {
        const size_t b = static_cast<size_t>(byte_of_column(l, state->cxt));
        const bool at = b < chars.size() && is_word_char(chars[b]);
        // A cursor just behind a word still selects it: at byte 3 of "foo" the token is "foo" with
        // offset 3.
        const bool before = b > 0 && is_word_char(chars[b - 1]);
        if (at || before) {
            size_t start = b, end = b;
            while (start > 0 && is_word_char(chars[start - 1])) --start;
            while (end < chars.size() && is_word_char(chars[end])) ++end;
            token = chars.substr(start, end - start);
            shift = static_cast<int>(b - start);
        } else if (b + 1 < chars.size() && chars[b] == '*' &&
                   (chars[b + 1] == ')' || chars[b + 1] == ' ')) {
            // Takes the rest of the line after the star, its neighbour and any blanks: for "*)
            // foo" with the cursor on the star, the token starts at byte 4 and the offset is -4.
            size_t p = b + 2;
            shift = -2;
            while (p < chars.size() && chars[p] == ' ') ++p, --shift;
            token = chars.substr(p);
        } else {
            return nullptr;
        }
    } else {
        int from, to;
        // Only the part of the region on the cursor's line is used.
        if (!set_region_limits(state, state->cyt, &from, &to)) return nullptr;
        // The limits can lie past the line's characters, for example with the mark on the line
        // end, so both are cut to its length.
        const size_t a = std::min(static_cast<size_t>(from), chars.size());
        const size_t z = std::min(static_cast<size_t>(to), chars.size());
        token = chars.substr(a, z > a ? z - a : 0);
        shift = std::max(state->cxt - from, 0);
    }
    if (token.empty()) return nullptr;
    if (offset) *offset = shift;
    char *copy = static_cast<char *>(std::malloc(token.size() + 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, token.data(), token.size());
    copy[token.size()] = '\0';
    return copy;
}

// Swaps the region for the kill buffer's text, then finds and marks the next occurrence of what
// was replaced, so repeating the command replaces that one too. Returns -1 when nothing was done,
// 0 when the text was replaced but no further occurrence was found, and 1 when one was.
int find_and_substitute(textwinstate *state) {
    if (state == nullptr || state->cl == nullptr || !giAllowSubstitute) return -1;
    const int length = length_of_region(state);
    if (gpcKillBuffer == nullptr || (length >= -1 && length <= 1)) return -1;
    // Copied because kill_region overwrites the buffer with the replaced text and clears
    // giDidKillLine.
    const std::string replacement = gpcKillBuffer;
    const int replacement_was_line = giDidKillLine;
    kill_region(state);
    const std::string replaced = gpcKillBuffer ? gpcKillBuffer : "";
    // If no further occurrence turns up, this mark stays and the region is the inserted
    // replacement.
    set_mark_at_cursor(state);
    for (char c : replacement)
        if (insert_ch0(static_cast<unsigned char>(c), state) <= 0) break;
    int found = 0;
    if (!replaced.empty())
        found = giForwardSearch ? find_and_mark_forward(replaced.c_str(), state)
                                : rux_backward_find(replaced.c_str(), state);
    // Puts the replacement back so that the next substitution inserts the same text.
    set_kill_buffer(replacement);
    giDidKillLine = replacement_was_line;
    state->redraw = -1;
    return found;
}

void rux_enable_substitute(void) { giAllowSubstitute = 1; }

// Makes find_and_substitute return -1 and Ctrl-S do nothing until enabled again.
void rux_disable_substitute(void) { giAllowSubstitute = 0; }

// Passing null turns the Ctrl-Q query off.
void rux_set_query_function(RuxQueryFunction function) { gpQueryFunction = function; }

void rux_set_goto_function(RuxGotoFunction function) { gGotoHook = function; }

} // extern "C"
