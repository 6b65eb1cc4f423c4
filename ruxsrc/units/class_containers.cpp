/* Definition lines of class containers: which path each virtual method is bound to, written and read back.
 *
 * One line per subunit in queue order, no_op and return units left out,
 * indented three blanks per level: "{ name IS path }" for a virtual method,
 * "{ name CONTAINS" with the nested lines and a closing "}" for a class
 * container, "{ name }" for any other unit. Lines are matched to subunits
 * by position only; words are read width-limited. */
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "rux_units.h"
#include "units_internal.h"

namespace {

const char *const kFormatError = "%S: format error in file!\n";
const char *const kRoutine = "load_defs_for_class_container";

bool left_out(unitptr s) { return rux_is_no_op(s) || rux_is_return_unit(s); }

bool is_class_container(unitptr s) { return (s->flags & UNIT_EXPORTS_METHODS) != 0; }

void write_block(FILE *file, unitptr c, int level) {
    const std::string indent(static_cast<size_t>(3 * level), ' ');
    for (unitptr s = c->first; s != nullptr; s = s->succ) {
        if (left_out(s)) continue;
        if (rux_is_virtual_method(s)) {
            const char *path = rux_get_name_of_virtual_method(s);
            fprintf(file, "%s{ %s IS %s }\n", indent.c_str(), s->name, path != nullptr ? path : "");
        } else if (is_class_container(s)) {
            fprintf(file, "%s{ %s CONTAINS\n", indent.c_str(), s->name);
            write_block(file, s, level + 1);
            fprintf(file, "}\n");
        } else {
            fprintf(file, "%s{ %s }\n", indent.c_str(), s->name);
        }
    }
}

/* The next character that is not white space, or EOF. */
int next_visible(FILE *file) {
    int ch;
    do ch = getc(file);
    while (ch != EOF && std::isspace(ch));
    return ch;
}

/* The subunit at s or after it that takes a line. */
unitptr line_unit(unitptr s) {
    while (s != nullptr && left_out(s)) s = s->succ;
    return s;
}

int format_error() {
    rux_error(kFormatError, kRoutine);
    return -1;
}

/* Reads entries into the subunits of c (null: read and drop them) while
 * the next visible character opens one. */
int read_block(FILE *file, unitptr c) {
    unitptr s = c != nullptr ? c->first : nullptr;
    for (;;) {
        const int ch = next_visible(file);
        if (ch == EOF) return 0;
        if (ch != '{') {
            ungetc(ch, file);
            return 0;
        }
        for (bool entry_done = false; !entry_done;) {
            s = line_unit(s);
            char name[100] = "", word[11] = "";
            if (fscanf(file, "%99s%10s", name, word) < 2) return format_error();
            entry_done = true;
            if (word[0] == '}') continue;
            if (std::strcmp(word, "IS") == 0) {
                char path[100] = "", closing[11] = "";
                if (fscanf(file, "%99s", path) < 1) return format_error();
                if (path[0] != '}' && fscanf(file, "%10s", closing) < 1) return format_error();
                if (path[0] != '}' && rux_is_virtual_method(s))
                    rux_set_name_of_virtual_method(path, s);
            } else if (std::strcmp(word, "CONTAINS") == 0) {
                if (read_block(file, s) < 0) return -1;
                if (next_visible(file) != '}') return format_error();
            } else {
                entry_done = false; /* the same subunit, two more words */
            }
        }
        if (s != nullptr) s = s->succ;
    }
}

} // namespace

extern "C" {

int rux_save_defs_for_class_container(FILE *file, unitptr c) {
    if (file == nullptr || !rux::is_unit(c)) return -1;
    write_block(file, c, 0);
    return 0;
}

int rux_load_defs_for_class_container(FILE *file, unitptr c) {
    if (file == nullptr || !rux::is_unit(c)) return -1;
    return read_block(file, c);
}

} // extern "C"
