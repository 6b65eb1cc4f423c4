/* Source lines cut from a program's kept source text, on standard error or into a text. */
#include <cstdio>

#include "progexec/exec_internal.h"

namespace {

/* The width reported for the placeholder line of a program without source. */
constexpr int kNoSourceWidth = 25;

int width_of(int width, const prog_data *prog) {
    return prog == nullptr || prog->source == nullptr ? kNoSourceWidth : width;
}

} // namespace

int print_source_lines(int from, int to, const prog_data *prog) {
    std::string lines;
    const int width = progexec::source_lines_into(lines, from, to, prog);
    fputs(lines.c_str(), stderr);
    return width_of(width, prog);
}

int sprint_source_lines(char *text, size_t size, int from, int to, const prog_data *prog) {
    std::string lines;
    const int width = width_of(progexec::source_lines_into(lines, from, to, prog), prog);
    if (text == nullptr || size == 0) return width;
    /* The placeholder of a program without source goes after what text holds. */
    const size_t start = prog == nullptr || prog->source == nullptr ? strnlen(text, size - 1) : 0;
    const size_t room = size - 1 - start;
    const size_t n = lines.size() < room ? lines.size() : room;
    memcpy(text + start, lines.data(), n);
    text[start + n] = '\0';
    return width;
}
