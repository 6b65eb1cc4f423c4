/* Helpers shared by the syntax-colouring modules: the run sink, comment-state scanning and the directive finder. */
#ifndef RUX_WINDOWS_SYNTAX_INTERNAL_H
#define RUX_WINDOWS_SYNTAX_INTERNAL_H

#include <cstddef>

#include "rux_windows.h"

namespace rux::syn {

/* Where coloured runs go when set: tests record them here instead of
 * drawing (the HTML stream and the window come after it). */
using RunSink = void (*)(const char *text, size_t length, int colour);
extern RunSink gRunSink;

/* Puts the built-in definitions into their slots with their colours and
 * states as built in (the colour file's changes are dropped). */
void reset_syntax_definitions();

/* The colour a class is drawn in: 0 stands for the text colour 11. */
int class_colour(const rux_syntaxdef *syntax, int cls);

/* The first double quote of [from, end) not preceded by a backslash, or null. */
const char *find_unescaped_quote(const char *line, const char *from);

/* Updates the comment and string state of syntax over one line. */
void find_comment_status(const char *line, rux_syntaxdef *syntax);

/* A dialog directive found in a text: [begin, letter) are the "%" and its
 * arguments, [letter, end) the letter (with "=" or "[" extensions). */
struct Directive {
    const char *begin = nullptr;
    const char *letter = nullptr;
    const char *end = nullptr;
};
/* The first directive that begins before limit, using the option characters. */
bool find_directive(const char *text, const char *limit, const char *options, Directive *out);

} // namespace rux::syn

#endif
