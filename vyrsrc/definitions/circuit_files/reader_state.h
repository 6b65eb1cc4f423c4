/* The circuit reader's module state shared by the block reader and the
 * header reader: one load at a time, on the main thread. */
#ifndef VYR_READER_STATE_H
#define VYR_READER_STATE_H

#include <cstdio>
#include <string>

namespace vyr {

struct ReaderState {
    int end_of_circuit = 0; /* the comment skipper met the end marker   */
    int call_level = 0;     /* depth of load_icon_unit calls            */
    int cancel = 0;         /* a unit was not built: stop the load      */
    float stretch = 1.0f;   /* horizontal stretch of x positions        */
    int disable = 0;        /* "DISABLED" read in the current header    */
    int nested_reads = 0;   /* by-reference kinds being read from folders */
    int refused = 0;        /* the block was refused with its own report */
    std::string format_info;
    std::string interface_text;
    int vyr_major = 0, vyr_minor = 0, rux_major = 0, rux_minor = 0;
};

ReaderState &reader();

/* One line of any length without its line break; false at end of file. */
bool read_line(FILE *stream, std::string &line);
/* The first word of text (at most limit characters) and where it ends. */
std::string first_word(const std::string &text, size_t *end = nullptr, size_t limit = 0);
int peek(FILE *stream);

} // namespace vyr

#endif
