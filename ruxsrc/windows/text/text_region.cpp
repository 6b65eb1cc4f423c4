/* The region between mark and cursor, the kill buffer shared by all text widgets, and the region handed to the X cut buffer.
 *
 * With the mark before the cursor the region runs from the mark up to the
 * character before the cursor; with the mark after it, from the cursor to
 * the mark, both included. A line end counts as one character. */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text_internal.h"

extern "C" {
// The kill buffer owns a NUL-terminated block from the malloc family, so whoever replaces it must
// free the old block first. Null means nothing was ever stored and yank_region refuses; an empty
// string is a valid buffer that inserts nothing.
char *gpcKillBuffer = nullptr;
// Nonzero while the buffer holds a whole line from kill_line, which makes yank_region open a line
// for it. set_kill_buffer leaves this flag alone, so its callers set it themselves.
int giDidKillLine = 0;
}

namespace rux::text {

// The copy is made before the old buffer is freed, so text may point into that buffer, and a
// failed allocation keeps the previous contents.
void set_kill_buffer(std::string_view text) {
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    if (copy == nullptr) return;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    std::free(gpcKillBuffer);
    gpcKillBuffer = copy;
}

} // namespace rux::text

namespace {

using namespace rux::text;

/* The region as last handed to the cut buffer. */
struct LastRegion {
    // The state pointer is only compared. Starting as null, it differs from any real state, so the
    // first update counts as a change.
    const textwinstate *state = nullptr;
    int cxt = -1, cyt = -1, mx = -1, my = -1, marked = 0;
};
LastRegion g_last_region;

} // namespace

extern "C" {

int set_mark_at_cursor(textwinstate *state) {
    if (state == nullptr) return 0;
    const int changed = !state->marked || state->mx != state->cxt || state->my != state->cyt;
    state->marked = 1;
    state->mx = state->cxt;
    state->my = state->cyt;
    return changed;
}

int set_mark_at_start(textwinstate *state) {
    if (state == nullptr) return 0;
    const int changed = !state->marked || state->mx != 0 || state->my != 0;
    state->marked = 1;
    state->mx = state->my = 0;
    return changed;
}

// At column 0 the mark stays on column 0 instead of going to the previous line; from column 5 it
// goes to 4.
int set_mark_before_cursor(textwinstate *state) {
    if (state == nullptr) return 0;
    if (state->marked && state->mx == state->cxt && state->my == state->cyt) return 0;
    state->marked = 1;
    state->mx = std::max(state->cxt - 1, 0);
    state->my = state->cyt;
    return 1;
}

void clear_mark(textwinstate *state) {
    if (state) state->marked = 0;
}

int is_marked(const textwinstate *state) { return state != nullptr && state->marked; }

void swap_cursor_with_mark(textwinstate *state) {
    if (state == nullptr || !state->marked) return;
    // The mark must be read before it is overwritten, and move_cursor_to clamps it if it lies
    // outside the text.
    const int column = state->mx, line = state->my;
    state->mx = state->cxt;
    state->my = state->cyt;
    move_cursor_to(state, column, line);
}

// The size counts both end positions and the sign gives the direction: mark at offset 3 and cursor
// at 7 give 5, the reverse gives -5. Mark and cursor on the same spot give 1 and no mark gives 0,
// which is why callers treat -1 to 1 as empty.
int length_of_region(const textwinstate *state) {
    if (state == nullptr || !state->marked) return 0;
    const int mark = offset_of(state, state->mx, state->my);
    const int cursor = offset_of(state, state->cxt, state->cyt);
    return mark <= cursor ? cursor - mark + 1 : -(mark - cursor + 1);
}

int set_region_limits(const textwinstate *state, int line, int *from, int *to) {
    if (state == nullptr || from == nullptr || to == nullptr) return 0;
    const int length = length_of_region(state);
    if (length >= -1 && length <= 1) return 0;
    int first_line, first_column, last_line, end_column;
    if (length > 0) { /* mark .. cursor, the cursor excluded */
        first_line = state->my;
        first_column = state->mx;
        last_line = state->cyt;
        end_column = state->cxt;
    } else { /* cursor .. mark, both included */
        first_line = state->cyt;
        first_column = state->cxt;
        last_line = state->my;
        end_column = state->mx + 1;
    }
    if (line < first_line || line > last_line) return 0;
    *from = line == first_line ? first_column : 0;
    *to = line == last_line ? end_column : RUX_REGION_EOL;
    // A cursor at column 0 of the last line gives 0 to 0: the limits are written, but the result
    // is 0.
    return *to > *from;
}

void init_killbuffer(int n) {
    std::free(gpcKillBuffer);
    gpcKillBuffer = nullptr;
    giDidKillLine = 0;
    if (n > 0) gpcKillBuffer = static_cast<char *>(std::calloc(static_cast<size_t>(n) + 1, 1));
}

// Deletes by backspacing from the region's end to its start, so line joins follow the rules of
// cursor_bs and the cursor finishes at the start. An empty region only loses its mark; the kill
// buffer stays.
int kill_region(textwinstate *state) {
    if (state == nullptr || state->cl == nullptr) return 0;
    int start, end;
    if (!region_offsets(state, &start, &end)) {
        state->marked = 0;
        return 0;
    }
    int column, line;
    rux_cursor_1d_to_2d(end, &column, &line, 0, state);
    move_cursor_to(state, column, line);
    std::string killed;
    for (int i = start; i < end; ++i) {
        const int c = cursor_bs(state);
        if (c == 0) break; /* a join that does not fit ends the kill */
        // Characters arrive last to first, "abc" as c, b, a, so each goes in front. If the loop
        // stops early, the buffer holds exactly what was removed.
        killed.insert(killed.begin(), static_cast<char>(c));
    }
    set_kill_buffer(killed);
    state->marked = 0;
    giDidKillLine = 0;
    state->redraw = -1;
    return static_cast<int>(killed.size());
}

// The buffer must be null or come from malloc, since it is reallocated; the caller continues with
// the returned pointer. Without a mark the result is null and the buffer is untouched.
char *rux_copy_region_to_str(const textwinstate *state, char *buffer) {
    if (state == nullptr || !state->marked) return nullptr;
    giDidKillLine = 0;
    int start = 0, end = 0;
    const std::string text =
        region_offsets(state, &start, &end) ? text_between(state, start, end) : std::string();
    char *grown = static_cast<char *>(std::realloc(buffer, text.size() + 1));
    // A failed realloc leaves the old block valid, so it goes back to its owner.
    if (grown == nullptr) return buffer;
    std::memcpy(grown, text.c_str(), text.size() + 1);
    return grown;
}

int copy_region(textwinstate *state) {
    if (state == nullptr) return 0;
    char *text = rux_copy_region_to_str(state, nullptr);
    if (text == nullptr) return 0;
    std::free(gpcKillBuffer);
    // The fresh string becomes the kill buffer itself, without a second copy.
    gpcKillBuffer = text;
    state->marked = 0;
    state->redraw = -1;
    return static_cast<int>(std::strlen(text));
}

int yank_region(textwinstate *state) {
    if (state == nullptr || state->cl == nullptr) return 0;
    set_mark_at_cursor(state);
    state->redraw = -1;
    if (gpcKillBuffer == nullptr) return 0;
    const std::string text = gpcKillBuffer; /* insertion must not read a moved buffer */
    int count = 0;
    if (!giDidKillLine) {
        for (char c : text) {
            if (insert_ch0(static_cast<unsigned char>(c), state) <= 0) return -count;
            ++count;
        }
        return count;
    }
    /* a killed line comes back as a line of its own above the cursor's line */
    move_cursor_to(state, 0, state->cyt);
    const bool multi_row = state->rows > 1;
    if (multi_row) {
        // Breaking at column 0 pushes the current line down and leaves an empty one above it,
        // where the cursor then goes. A single-row text takes the characters at the front of its
        // line instead.
        if (insert_cr(state) <= 0) return -1;
        mvcursor_y(-1, state);
    }
    set_mark_at_cursor(state);
    for (char c : text) {
        // The line break already exists from insert_cr, so the stored newline is not inserted
        // again.
        if (c == '\n') break;
        if (insert_ch0(static_cast<unsigned char>(c), state) <= 0) return -count;
        ++count;
    }
    // Steps over the line end to the line that was pushed down.
    if (multi_row) mvcursor_x(1, state);
    state->redraw = -1;
    return count;
}

int rux_update_region(const textwinstate *state) {
    if (state == nullptr) return 0;
    LastRegion now{state, state->cxt, state->cyt, state->mx, state->my, state->marked};
    LastRegion &was = g_last_region;
    const bool changed = now.state != was.state || now.cxt != was.cxt || now.cyt != was.cyt ||
                         now.marked != was.marked || now.mx != was.mx || now.my != was.my;
    // Stored before the test for an empty region, so clearing a region and marking the same one
    // again counts as a change.
    was = now;
    int start, end;
    if (!changed || !region_offsets(state, &start, &end)) return 0;
    rux_XCut(state);
    return 1;
}

} // extern "C"
