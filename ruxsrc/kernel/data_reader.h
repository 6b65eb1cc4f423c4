/* Bounded word, value and text readers of unit data sections, the reading
 * state they share, and the checks of value formats.
 *
 * Every read has a width limit: a word longer than its buffer is reported
 * and refused, never cut, and a text length from the file never sizes an
 * allocation before the bytes have actually arrived. */
#ifndef RUX_DATA_READER_H
#define RUX_DATA_READER_H

#include <cstdio>
#include <string>

#include "rux_kernel.h"

namespace rux {

constexpr size_t kSectionNameMax = 199; /* characters of a section name        */
constexpr size_t kWordMax = 255;        /* field formats and label words        */
constexpr size_t kValueWordMax = 79;    /* value words and names of vectors     */
constexpr size_t kMarkPiece = 1024;     /* lines are tested in pieces this long */

inline bool is_blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/* The process-wide state of reading sections: used by one thread at a time. */
struct ReadingState {
    std::string section;  /* the pending section name (gacSection)      */
    std::string endmark;  /* the last end-mark name (gacEndmark)        */
    int layout = 1;       /* of the last begin mark (giReadInputPins)   */
    FILE *last = nullptr; /* the last stream a load started on          */
    int line = 0;         /* lines read since the last begin mark       */
    /* What identified the last stream when its outermost load ended: the
     * C library hands a new stream the address of one just closed, so the
     * address alone does not tell that the pending section is still its. */
    int fd = -1;
    unsigned long long dev = 0, ino = 0;
    long long position = -1;
    int depth = 0; /* loads under way on the stream (nested through slots) */
    /* The pending section is the one whose load slot runs: a unit that the
     * slot loads in turn reads the next section of the stream. */
    bool in_slot = false;
};
ReadingState &reading_state();

/* Forgets the pending section and end mark (any stream). */
void reset_reading_state();
/* Forgets them when they belong to this stream, which is being closed. */
void forget_stream(FILE *fp);
/* At the start of an outermost load: forgets what another or a changed
 * stream left pending. */
void check_reading_stream(FILE *fp);
/* At the end of an outermost load: records what identifies the stream. */
void record_reading_stream(FILE *fp);

/* Outcomes of the word readers. */
enum WordResult { kWordRead = 1, kWordEof = -1, kWordTooLong = -2 };

/* Reads one white-space delimited word of at most limit characters into
 * word (which holds limit + 1 bytes) and leaves the delimiter unread;
 * newlines passed over count into the reading state's line. A longer word
 * is consumed whole and gives kWordTooLong. */
WordResult read_word(FILE *fp, char *word, size_t limit);

/* Reads one value word and converts it (the rules of data sections; first
 * layout: any word starting "Inf" or "-Inf" counts as infinity). Reports a
 * word that is too long through error 19. */
WordResult read_value(FILE *fp, double *value, bool first_layout = false);

/* Reads a text value "L {"text"}": L, one delimiter after white space and
 * exactly L + 3 further bytes. 1, or -1 after a report (end of file, a
 * bad length). */
int read_text_value(FILE *fp, std::string &text);

/* error_msg under the routine with "  Line #%d of file section %s"
 * (line and pending section) as its extra text; before = text put ahead. */
void report_at_line(int n, const char *routine, int argument, const char *before = "",
                    const char *after = "");

/* The line in RUX_LINE printed through printline, for the TRACE_ON output. */
void trace_line(const char *format, ...) __attribute__((format(printf, 1, 2)));

/* Value kinds that a printf format names: by its letters. */
enum class ValueKind { kNone, kFloat, kInt, kLong };
ValueKind value_kind_of(const char *format);

/* True when format holds exactly one conversion, of a letter that prints
 * the kind (no "*", no positional or length tricks), so that printing one
 * value of that kind through it is sound. */
bool format_prints_kind(const char *format, ValueKind kind);

} // namespace rux

#endif
