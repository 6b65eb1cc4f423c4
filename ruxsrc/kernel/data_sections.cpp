/* Unit data sections: the begin and end marks, saving a unit tree into
 * nested sections and the one walk that loads, loads the own data of, or
 * skips a unit's section.
 *
 * Reading is strictly forward. A section read from the stream stays pending
 * until a unit whose name fits takes it; the last end mark met while looking
 * for a begin mark is remembered, so a container can tell that its section
 * ended before all its subunits found theirs. */
#include <cstdlib>
#include <cstring>
#include <string>

#include "data_reader.h"
#include "growable_text.h"

extern "C" {
int giRuxNamesUsed = 0;
}

namespace {

using rux::is_blank;
using rux::reading_state;
using rux::ReadingState;

enum class MarkKind { kBegin, kEnd, kEof, kBadBegin };

struct Mark {
    MarkKind kind;
    std::string name;
    int layout = 1;
};

bool starts_with(const char *text, const char *prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

/* The name of a begin mark: the second word of the line, one trailing ":"
 * dropped (current layout) or its last character dropped (first layout).
 * Empty when there is none or when it is longer than a section name may be. */
std::string begin_mark_name(const char *piece, bool line_goes_on, int layout) {
    const char *p = piece;
    while (*p && !is_blank(*p)) ++p;
    while (*p && is_blank(*p)) ++p;
    const char *start = p;
    while (*p && !is_blank(*p)) ++p;
    if (*p == '\0' && line_goes_on) return {}; /* the word runs on past the piece */
    std::string name(start, p);
    if (layout == 0) {
        if (!name.empty()) name.pop_back();
    } else if (!name.empty() && name.back() == ':') {
        name.pop_back();
    }
    if (name.size() > rux::kSectionNameMax) return {};
    return name;
}

/* Reads lines (in pieces of at most 1024 characters, each tested as a line)
 * up to the next begin or end mark. */
Mark read_mark(FILE *fp) {
    char piece[rux::kMarkPiece + 1];
    for (;;) {
        if (fgets(piece, sizeof piece, fp) == nullptr) return {MarkKind::kEof, {}};
        const size_t len = std::strlen(piece);
        const bool complete = len > 0 && piece[len - 1] == '\n';
        if (complete) ++reading_state().line;
        int layout = -1;
        if (starts_with(piece, "!BeginOfUnit") || starts_with(piece, "!BgnOfUnit") ||
            starts_with(piece, "======"))
            layout = 1;
        else if (starts_with(piece, "------"))
            layout = 0;
        if (layout >= 0) {
            std::string name = begin_mark_name(piece, !complete && !feof(fp), layout);
            if (name.empty()) return {MarkKind::kBadBegin, {}};
            return {MarkKind::kBegin, std::move(name), layout};
        }
        if (starts_with(piece, "#EndOfUnit:")) {
            const char *from = piece + std::strlen("#EndOfUnit:");
            const size_t n = std::strcspn(from, "}:\n");
            /* A longer name is no section's: the line is passed over. */
            if (n <= rux::kSectionNameMax) return {MarkKind::kEnd, std::string(from, n)};
        }
    }
}

void take_pending(const Mark &m) {
    ReadingState &rs = reading_state();
    rs.section = m.name;
    rs.in_slot = false;
    rs.layout = m.layout;
    rs.line = 0;
}

void report_bad_begin_mark() {
    rux_error("%S: begin mark without a section name of at most %d characters!\n", "load_unit",
              static_cast<int>(rux::kSectionNameMax));
}

/* Does the section belong to the unit: a name without "#" fits every unit,
 * otherwise the unit's name must begin with the part before the "#". */
bool section_fits(const char *unit_name, const std::string &section) {
    if (starts_with(unit_name, "dummy_unit") || starts_with(section.c_str(), "dummy_unit"))
        return true;
    const size_t hash = section.find('#');
    if (hash == std::string::npos) return true;
    return std::strncmp(unit_name, section.c_str(), hash) == 0;
}

void remove_verts(char *name) {
    char *to = name;
    for (const char *from = name; *from; ++from)
        if (*from != '|') *to++ = *from;
    *to = '\0';
}

/* Reads marks up to the end mark of the section; false at end of file. */
bool find_end_mark(FILE *fp, const std::string &section) {
    for (;;) {
        const Mark m = read_mark(fp);
        if (m.kind == MarkKind::kEof) return false;
        if (m.kind == MarkKind::kEnd && m.name == section) return true;
    }
}

/* The walk of load_unit (both switches off), load_container (own data
 * only) and rux_skip_data_section (skip). */
int load_walk(FILE *fp, unitptr u, bool own_only, bool skip) {
    error_checking(u, 2);
    if (is_not_unit(u) || fp == nullptr) return -1;
    remove_verts(u->name);
    if (u->flags & UNIT_DISABLED) return 0;
    if (u->flags & UNIT_USES_CONVERSION) rux_do_all_input_type_conversions(u);

    ReadingState &rs = reading_state();
    if (rs.section.empty() || rs.in_slot) {
        for (;;) {
            const Mark m = read_mark(fp);
            if (m.kind == MarkKind::kEof) return -1;
            if (m.kind == MarkKind::kBadBegin) {
                report_bad_begin_mark();
                return -2;
            }
            if (m.kind == MarkKind::kEnd) {
                rs.endmark = m.name;
                continue;
            }
            take_pending(m);
            break;
        }
    }
    const std::string section = rs.section;

    bool complete = false;
    if (!skip) {
        if (!section_fits(u->name, section)) {
            if (!is_container_unit(u->host)) return -2;
            rux_warning(
                "%S: name of unit \"%s\" differs from section \"%s\"\nin file, skipping this "
                "unit\n",
                "load_unit", u->name, section.c_str());
            return 0;
        }
        rs.in_slot = true;
        const int r = u->load != nullptr ? u->load(fp, u) : 0;
        rs.in_slot = false;
        if (r == -1) return -1;
        const bool slot_read_end = rs.endmark == section;
        rs.section.clear();
        rs.endmark.clear();
        if (slot_read_end) {
            complete = true;
        } else {
            for (;;) {
                const Mark m = read_mark(fp);
                if (m.kind == MarkKind::kEof) {
                    rux_warning("%S: EOF while loading data section \"%s\"\n", "load_unit",
                                section.c_str());
                    return -1;
                }
                if (m.kind == MarkKind::kBadBegin) {
                    report_bad_begin_mark();
                    return -1;
                }
                if (m.kind == MarkKind::kEnd) {
                    if (m.name == section) {
                        complete = true;
                        break;
                    }
                    rs.endmark = m.name;
                    continue;
                }
                take_pending(m);
                break;
            }
        }
        if (own_only) return 0;

        for (unitptr s = u->first; s != nullptr; s = s->succ) {
            const int rs_result = load_walk(fp, s, false, false);
            if (rs_result == -1) {
                rux_warning("%S: EOF while loading data section for unit \"%s\"\n", "load_unit",
                            s->name);
                return -1;
            }
            if (rs_result == -2) {
                if (!rs.endmark.empty()) {
                    if (rs.endmark == section && !complete) {
                        rs.endmark.clear();
                        return 0;
                    }
                    return -2;
                }
                rux_warning(
                    "%S: name of subunit \"%s\" differs from section \"%s\"\nin file, skipping "
                    "this unit\n",
                    "load_unit", s->name, rs.section.c_str());
                continue;
            }
            if (rs_result < 0)
                rux_error("%S: subunit %s: return value (%d)\n indicates error condition!\n",
                          "load_unit", s->name, rs_result);
        }
        if (u->flags & UNIT_USES_CONVERSION) rux_do_all_output_type_conversions(u);
    }

    if (!complete && !find_end_mark(fp, section)) {
        rux_warning("%S: EOF while trying to find end of section \"%s\"\n", "load_unit",
                    section.c_str());
        return -1;
    }
    rs.section.clear();
    rs.endmark.clear();
    return 0;
}

/* A load entered from outside keeps the pending section only while the
 * stream is the one it was read from, unchanged since. */
int outer_load_walk(FILE *fp, unitptr u, bool own_only, bool skip) {
    if (fp == nullptr) return load_walk(fp, u, own_only, skip);
    ReadingState &rs = reading_state();
    rux::check_reading_stream(fp);
    ++rs.depth;
    const int r = load_walk(fp, u, own_only, skip);
    if (--rs.depth == 0) rux::record_reading_stream(fp);
    return r;
}

} // namespace

extern "C" {

int save_unit(FILE *fp, unitptr u) {
    error_checking(u, 3);
    if (is_not_unit(u) || fp == nullptr) return -1;
    if (u->flags & UNIT_DISABLED) return 0;
    if (u->flags & UNIT_USES_CONVERSION) rux_do_all_input_type_conversions(u);

    /* The number is taken before the subunits are written, so that the end
     * mark repeats it whatever they take. */
    const bool named = std::strchr(u->name, '#') != nullptr;
    const int number = named ? -1 : giRuxNamesUsed++;
    if (named)
        fprintf(fp, "\n\n!BeginOfUnit: %s {\n", u->name);
    else
        fprintf(fp, "\n\n!BeginOfUnit: %s#[%d] {\n", u->name, number);

    if (u->save != nullptr) {
        const int r = u->save(fp, u);
        if (r < 0 && r != RUX_RC_STOP_OK) return r;
    }
    for (unitptr s = u->first; s != nullptr; s = s->succ) {
        const int r = save_unit(fp, s);
        if (r < 0) {
            rux_error("%S: subunit %s: return value (%d)\n indicates error condition!\n",
                      "save_unit", s->name, r);
            return r;
        }
    }
    if (named)
        fprintf(fp, "\n#EndOfUnit:%s}DoNotEdit!#\n", u->name);
    else
        fprintf(fp, "\n#EndOfUnit:%s#[%d]}DoNotEdit!#\n", u->name, number);
    /* A stream that failed (a full disk, a gzip child that ended) must not
     * be reported as a saved unit. */
    if (fflush(fp) != 0 || ferror(fp)) {
        rux_error("%S: writing the data of unit %s failed!\n", "save_unit", u->name);
        return -1;
    }
    if (u->flags & UNIT_USES_CONVERSION) rux_do_all_output_type_conversions(u);
    return 0;
}

int load_unit(FILE *fp, unitptr u) { return outer_load_walk(fp, u, false, false); }

int load_container(FILE *fp, unitptr u) { return outer_load_walk(fp, u, true, false); }

int rux_skip_data_section(FILE *fp, unitptr u) { return outer_load_walk(fp, u, false, true); }

const char *rux_actual_load_section(void) { return reading_state().section.c_str(); }

char *rux_read_until_endmark(FILE *fp, const char *name) {
    if (fp == nullptr || name == nullptr) return nullptr;
    if (std::strlen(name) > rux::kSectionNameMax) {
        rux_error("%S: section name longer than %d characters!\n", "rux_read_until_endmark",
                  static_cast<int>(rux::kSectionNameMax));
        return nullptr;
    }
    const std::string mark = std::string("#EndOfUnit:") + name + "}DoNotEdit!#\n";
    std::string text;
    char *line = nullptr;
    size_t capacity = 0;
    for (;;) {
        const ssize_t n = getline(&line, &capacity, fp);
        if (n <= 0) {
            free(line);
            return nullptr;
        }
        ++reading_state().line;
        const size_t len = static_cast<size_t>(n);
        if (len < rux::kMarkPiece && len == mark.size() && std::memcmp(line, mark.data(), len) == 0)
            break;
        text.append(line, len);
    }
    free(line);
    reading_state().endmark = name;
    if (text.empty()) return nullptr;
    return rux::store_text(nullptr, 0, text.data(), text.size());
}

} // extern "C"
