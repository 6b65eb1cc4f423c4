/* Helpers shared by the text editor widget's modules: line records, cursor placement, region offsets and the kill buffer. */
#ifndef RUX_TEXT_INTERNAL_H
#define RUX_TEXT_INTERNAL_H

#include <string>
#include <string_view>

#include "rux_windows.h"

namespace rux::text {

constexpr int kLineMax = RUX_TEXTLINE_MAX;

/* Characters a typed line may hold: cols - 1, never more than a record. */
int line_capacity(const textwinstate *s);
/* Number of lines. */
inline int line_count(const textwinstate *s) { return s->last + 1; }
/* What follows a line's characters: "\n", "" or the kept character of a
 * line broken without a blank. */
inline std::string_view ending_of(const textline *l) { return std::string_view(l->text + l->len); }
inline bool ends_with_newline(const textline *l) { return l->text[l->len] == '\n'; }

/* A new empty record (NULL links). */
textline *new_line();
/* Sets a record's characters (at most kLineMax are kept) and ending. */
void set_line(textline *l, std::string_view chars, std::string_view ending);
/* Inserts a new record after l (or first when l is NULL) and returns it;
 * numbers are not updated. */
textline *insert_line_after(textwinstate *s, textline *l, std::string_view chars,
                            std::string_view ending);
/* Unlinks and frees a record; numbers are not updated. */
void remove_line(textwinstate *s, textline *l);
/* Numbers the lines from 0 and sets last; renumber_from numbers the lines
 * after from (whose own number is right) and sets last. */
void renumber(textwinstate *s);
void renumber_from(textwinstate *s, textline *from);
/* Puts the cursor back inside its line when a caller moved it past the end,
 * before any edit indexes the line by it. */
void settle_cursor(textwinstate *s);
/* Whether the text may take one line more; a growable text grows rows. */
bool make_room_for_line(textwinstate *s);

/* Moves the text cursor to (column, line), both clamped into the text; the
 * window cursor moves by the same amounts and is kept visible. */
void move_cursor_to(textwinstate *s, int column, int line);
/* Keeps the mark inside the text after lines were replaced or removed. */
void clamp_mark(textwinstate *s);

/* Character offsets counted as rux_cursor_2d_to_1d does (mode 0). */
int offset_of(const textwinstate *s, int column, int line);
/* Characters in the text, each line end but the last counting one. */
int text_length(const textwinstate *s);
/* The region as offsets [start, end); false when it is empty. */
bool region_offsets(const textwinstate *s, int *start, int *end);
/* The characters between two offsets. */
std::string text_between(const textwinstate *s, int start, int end);

/* Columns count printable characters: the byte of the column-th printable
 * character of a line (its length past the last one), and back. */
int byte_of_column(const textline *l, int column);
int column_of_byte(const textline *l, int byte);

/* Replaces the kill buffer with a copy of text. */
void set_kill_buffer(std::string_view text);

/* Bell rings since start (the bell itself goes to standard error). */
extern int giBellCount;
/* Bracket-matching toggle of Ctrl-W. */
extern int giMatchToggle;

/* The goto and query hooks. */
extern RuxGotoFunction gGotoHook;
extern RuxQueryFunction gpQueryFunction;

} // namespace rux::text

#endif
