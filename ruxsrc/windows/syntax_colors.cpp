/* Syntax colours: the user's colour file "~/.ruxsyntaxcolors" that recolours or switches off the syntax definitions.
 *
 * The file is read once, when the display opens. Each line holds up to three
 * words: "syntax <n> [nocolor]" picks the definition that later lines
 * change, "<class> <colour>" sets a class colour in it. Bad lines are
 * reported with their number and skipped. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rux_windows.h"

namespace {

constexpr int kMaxSyntax = 9;
constexpr size_t kLineLen = 255; /* lines of up to 254 characters */
constexpr int kWordLen = 100;    /* words of up to 99 characters  */
// clang-format off
constexpr const char *kDisabledMessage = "line #%d: illegal attempt to assign color:\n   syntax #%d has been previously disabled!\n";
// clang-format on

/* The reader's messages: the file's name goes first, once. */
struct Reporter {
    std::string file;
    bool named = false;
    void operator()(const char *format, int line, const char *arg = nullptr, int value = 0) {
        if (!named) {
            rux_dbg_printf("\aWhen reading syntax color file \"%s\":\n", file.c_str());
            named = true;
        }
        if (arg)
            rux_dbg_printf(format, line, arg);
        else
            rux_dbg_printf(format, line, value);
    }
};

/* The class of a colour-file name, or -1. */
int class_of_name(const char *name) {
    for (int i = 0; i < RUX_SYNTAX_CLASSES; ++i)
        if (strcmp(apcSyntaxName[i], name) == 0) return i;
    return -1;
}

bool whole_int(const char *text, long *value) {
    char *end = nullptr;
    *value = strtol(text, &end, 10);
    return end != text && *end == '\0';
}

} // namespace

extern "C" void rux_read_syntaxfile(const char *name) {
    if (!name) return;
    char expanded[RUX_FILENAME_MAX];
    if (!rux_expand_file_name(expanded, name)) return;
    const std::string path = expanded;
    FILE *f = fopen(path.c_str(), "r");
    if (!f) {
        if (TRACE_ON)
            rux_dbg_printf("\aCannot open syntax file \"%s\" for reading\n", path.c_str());
        return;
    }
    Reporter report{path};
    char line[kLineLen];
    int number = 0;
    int current = -1;
    while (fgets(line, sizeof line, f)) {
        ++number;
        if (!strchr(line, '\n') && !feof(f)) { /* skip the rest of an overlong line */
            int c;
            while ((c = fgetc(f)) != EOF && c != '\n') {
            }
        }
        char words[3][kWordLen] = {};
        const int count = sscanf(line, "%99s %99s %99s", words[0], words[1], words[2]);
        if (count <= 0 || words[0][0] == '#') continue;
        if (count == 1 || words[1][0] == '#') {
            report("line #%d: too few tokens (line ignored)\n", number);
            continue;
        }
        if (strcmp(words[0], "syntax") == 0) {
            long n = 0;
            if (!whole_int(words[1], &n) || n < 0 || n > kMaxSyntax) {
                report("line #%d: syntax must be integer in range 0..%d !\n", number, nullptr,
                       kMaxSyntax);
                continue;
            }
            rux_syntaxdef *syntax = gapsSyntaxDef[n];
            if (!syntax) {
                report("line #%d: syntax #%d is not yet available!\n", number, nullptr,
                       static_cast<int>(n));
                continue;
            }
            current = static_cast<int>(n);
            if (count == 3 && strcmp(words[2], "nocolor") == 0) syntax->disabled = 1;
            continue;
        }
        if (current < 0) {
            report("line #%d: no syntax id defined yet!\n", number);
            continue;
        }
        rux_syntaxdef *syntax = gapsSyntaxDef[current];
        if (syntax->disabled) {
            report(kDisabledMessage, number, nullptr, current);
            continue;
        }
        const int cls = class_of_name(words[0]);
        if (cls < 0) {
            report("line #%d: unrecognized syntax class: \"%s\"\n", number, words[0]);
            continue;
        }
        int colour = 11; /* "textcolor" */
        if (strcmp(words[1], "textcolor") != 0) {
            colour = rux_colorname_to_id(words[1]);
            if (colour == RUX_UNKNOWN_COLOR) {
                report("line #%d: unknown color \"%s\"\n", number, words[1]);
                continue;
            }
            if (colour == 0) colour = -20; /* 0 stands for the text colour */
        }
        syntax->colors[cls] = colour;
    }
    fclose(f);
}
