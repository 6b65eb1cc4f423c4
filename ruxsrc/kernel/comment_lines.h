/* Skipping blank space and comment lines in streams and texts, shared by the readers of image files and the tolerant scanf. */
#ifndef RUX_COMMENT_LINES_H
#define RUX_COMMENT_LINES_H

#include <cctype>
#include <cstdio>

namespace rux {

/* Skips white space and every line whose first non-blank character is c;
 * the first other character is pushed back. Returns the lines skipped. */
inline int skip_comment_lines(FILE *stream, int c) {
    int lines = 0;
    for (;;) {
        int ch = std::getc(stream);
        while (ch != EOF && std::isspace(ch)) ch = std::getc(stream);
        if (ch == EOF) return lines;
        if (ch != c) {
            std::ungetc(ch, stream);
            return lines;
        }
        while (ch != EOF && ch != '\n') ch = std::getc(stream);
        ++lines;
    }
}

/* The same on a text: the position after the blank space and comments. */
inline const char *str_skip_comment_lines(const char *text, int c) {
    for (;;) {
        while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
        if (*text == '\0' || *text != c) return text;
        while (*text && *text != '\n') ++text;
    }
}

}  // namespace rux

#endif
