/* Dummy icons: stand-ins for blocks whose class no folder defines. They
 * have the fields the block's INTERFACE line names, keep the block's text
 * and data section, and write both back unchanged at their current
 * position. */
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "circuit_files/reader_state.h"

namespace {

// It only ever goes up, by one for each dummy completed, so the number in a block's anchor name is
// not used again after a dummy is removed.
int g_serial = 0; /* dummies made in this run */

// The copy is malloc'ed, terminator included, because remove_dummy_unit releases the record's
// strings with std::free. Null when memory runs out.
char *dup(const std::string &text) {
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The queue entry holds a pointer to the record, not the record itself. Setting vcur back to vq
// first makes the lookup independent of where an earlier read left the cursor. Null for a unit
// that is not a dummy or has no queue yet.
VyrDummyRecord_ *record_of(unitptr unit) {
    if (!rux_is_dummy_unit(unit) || !(unit->flags & UNIT_HAS_VQUEUE)) return nullptr;
    unit->vcur = unit->vq;
    auto *slot = static_cast<VyrDummyRecord_ **>(vp_get(unit));
    return slot ? *slot : nullptr;
}

void report_no_interface() {
    rux_error("%s: unable to make dummy icon! \n(no interface info in input file!)\n", "dummy_icon");
}

/* The fields of one side of an interface: "{f1:f2}". False on an illegal
 * character; pos moves past the closing brace. */
bool parse_side(const std::string &text, size_t &pos, std::vector<std::string> &fields) {
    pos = text.find('{', pos);
    // A missing brace is no error: the side has no fields, and pos stays npos, which
    // parse_interface tests before it looks for the second side.
    if (pos == std::string::npos) return true;
    ++pos;
    std::string field;
    bool closed = false;
    while (pos < text.size() && !closed) {
        const char c = text[pos++];
        // Blanks are dropped even inside a field, so "f 1" reads as "f1".
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        // For "{f1:f2}" the colon stores "f1", and the brace stores "f2" and ends the loop with
        // pos just behind it.
        if (c == ':' || c == '}') {
            if (fields.size() >= RUX_MAX_FIELDS) {
                rux_error("%s: illegal char in file!\n", "dummy_icon");
                return false;
            }
            fields.push_back(field);
            field.clear();
            closed = c == '}';
            continue;
        }
        // Text in angle brackets is copied as it stands, brackets included, so colons and braces
        // inside it do not split the field. With '<' at 0 and '>' at 3, pos is 1 and substr(0, 4)
        // takes all four characters.
        if (c == '<') {
            const size_t end = text.find('>', pos);
            if (end == std::string::npos) {
                field += text.substr(pos - 1);
                pos = text.size();
                break;
            }
            field += text.substr(pos - 1, end - pos + 2);
            pos = end + 1;
            continue;
        }
        if (std::strchr("sciftx0123456789", c)) {
            field += c;
            continue;
        }
        rux_error("%s: illegal char in file!\n", "dummy_icon");
        rux_eprintf(stderr, "offending: '%c', read so far:\n\"%s\"\n", c, text.substr(0, pos).c_str());
        return false;
    }
    if (!closed && !field.empty()) fields.push_back(field);
    // "{}" stores one empty field at its closing brace; clearing it makes the side count as having
    // no fields.
    if (!fields.empty() && fields[0].empty()) fields.clear();
    return true;
}

/* Sizes a stand-in may take: scalar and any-type fields (and bare old
 * dimension numbers) make one pin per element, the kinds "ictfv" one pin
 * of that many elements. Anything larger is taken for a broken interface
 * line rather than built. */
#define VYR_DUMMY_MAX_SCALARS  4096
#define VYR_DUMMY_MAX_ELEMENTS (16L * 1024 * 1024)

// Walks each field as runs of digits, each judged by the last character before it: "f5000" passes
// as one pin of 5000 elements, while "s5000" exceeds the 4096 pins allowed and is refused.
bool plausible_sizes(const std::vector<std::string> &fields) {
    for (const std::string &f : fields) {
        char kind = 0;
        for (size_t i = 0; i < f.size();) {
            if (!std::isdigit(static_cast<unsigned char>(f[i]))) {
                kind = f[i++];
                continue;
            }
            size_t j = i;
            while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]))) ++j;
            const std::string digits = f.substr(i, j - i);
            // strchr also finds the terminating zero of its string, so without the test for 0 a
            // bare number would get the larger limit.
            const bool one_pin = kind != 0 && std::strchr("ictfv", kind) != nullptr;
            const long limit = one_pin ? VYR_DUMMY_MAX_ELEMENTS : VYR_DUMMY_MAX_SCALARS;
            // The length is tested first: nine digits fit a long, so std::stol cannot throw on a
            // huge number.
            if (digits.size() > 9 || std::stol(digits) > limit) {
                rux_error("%s: field \"%s\" is too large for a dummy (at most %ld)\n", "dummy_icon",
                          f.c_str(), limit);
                return false;
            }
            i = j;
        }
    }
    return true;
}

// The first brace pair gives the inputs and the next one the outputs: "{f1:f2}{s}" has two inputs
// and one output.
bool parse_interface(const std::string &text, std::vector<std::string> &in,
                     std::vector<std::string> &out) {
    size_t pos = 0;
    if (!parse_side(text, pos, in)) return false;
    if (pos == std::string::npos || pos >= text.size()) return true;
    return parse_side(text, pos, out);
}

} // namespace

extern "C" {

int VyrDummyCount(void) { return g_serial; }

// Does no work, but its address is the mark by which rux_is_dummy_unit knows a dummy. A unit given
// another exec loses its record for record_of, and with it saving and cleanup.
int exec_dummy_unit(unitptr) { return 0; }

int rux_is_dummy_unit(unitptr unit) { return unit && !is_not_unit(unit) && unit->exec == exec_dummy_unit; }

// Icons are known by their save handler, which dummy_icon sets only near its end; until then the
// new icon does not count as a dummy.
int isDummyIcon(unitptr icon) { return isIconUnit(icon) && icon->save == save_dummy_icon; }

/* The class a dummy's block is written under. */
const char *VyrWrittenClassOfDummy(unitptr unit) {
    VyrDummyRecord_ *d = record_of(unit);
    if (!d) return nullptr;
    return d->old_format ? "[DUMMY_UNIT]" : d->cls;
}

// Gives the class that was asked for, even for an old-format dummy whose block is written as
// "[DUMMY_UNIT]". The string belongs to the record and goes when the unit is removed.
const char *class_of_dummy_unit(unitptr unit) {
    VyrDummyRecord_ *d = record_of(unit);
    return d ? d->cls : nullptr;
}

// Tests the icon itself, then its children depth first through first and succ, so one old-format
// dummy at any depth gives 1. A null icon gives 0.
int HasOldFormatDummyUnit(unitptr icon) {
    if (isDummyIcon(icon)) {
        VyrDummyRecord_ *d = record_of(VyrUnitOfIcon(icon));
        if (d && d->old_format) return 1;
    }
    for (unitptr u = icon ? icon->first : nullptr; u; u = u->succ)
        if (isIconUnit(u) && HasOldFormatDummyUnit(u)) return 1;
    return 0;
}

int VyrModifyDummyIcon(unitptr icon) {
    VyrIcon_ *r = VyrIconRecord(icon);
    char text[200];
    std::snprintf(text, sizeof text,
                  "  dummy substitute for unavailable unit: %%n  >>%s<< %%n  [cannot be modified]  %%n ",
                  r && r->label ? r->label : "");
    AlertBox(text);
    return 0;
}

// Works in three steps: the header up to the interface, then the unit and icon, then the rest of
// the block. The record's strings are filled last, when the block text is complete. A null return
// leaves the stream wherever reading stopped.
unitptr dummy_icon(FILE *stream, int x, int y, const char *cls, const char *folder,
                   const char *folder_version, const char *icon_version, unitptr host) {
    if (!stream || !cls) return nullptr;
    if (giTraceLoading)
        std::fprintf(stderr, ">>> UNKNOWN CLASS: \"%s\" [will make dummy instance]\n", cls);
    const bool old = !giNewFormat;
    const int serial = g_serial;
    std::string block, label_text = "NO_LABEL", interface_text, line;
    bool have_interface = false;
    std::string letters;
    if (!old) {
        // Every line is added to the block before it is examined, so the dashed line that ends the
        // header is kept too.
        for (;;) {
            if (!vyr::read_line(stream, line)) {
                rux_error("file ended before \"%s\" entry was found for unit \"%s\"\n", "INTERFACE:",
                          cls);
                return nullptr;
            }
            block += line + "\n";
            size_t end = 0;
            const std::string word = vyr::first_word(line, &end);
            // substr throws when its start lies past the end of the line, hence the min.
            const std::string rest = line.substr(std::min(end, line.size()));
            if (word == "LABEL:") {
                const std::string l = vyr::first_word(rest, nullptr, 19);
                if (!l.empty()) label_text = l;
            } else if (word == "INTERFACE:") {
                interface_text = rest;
                have_interface = true;
            }
            if (VyrStrnOfSameChar(word.c_str(), '-', 5)) break;
        }
        if (!have_interface) {
            report_no_interface();
            return nullptr;
        }
    } else {
        vyr::read_line(stream, line);
        size_t a = 0;
        while (a < line.size() && (line[a] == '-' || line[a] == ' ' || line[a] == '\t')) ++a;
        // After the leading dashes come letters telling what follows: "---- IL" gives "IL", an
        // interface line and then a label. Without the 'I' no pins can be made.
        letters = vyr::first_word(line.substr(a));
        if (letters.empty() || letters[0] != 'I') {
            report_no_interface();
            return nullptr;
        }
        if (!vyr::read_line(stream, interface_text)) {
            report_no_interface();
            return nullptr;
        }
        /* the comments before the label; without a label the next comment
         * may already be the block's end line */
        if (letters.size() > 1 && letters[1] == 'L') VyrSkipComments(stream);
    }

    const std::string shown = old ? "[DUMMY_UNIT]" : cls;
    // save_dummy_icon writes begin, the position and then the block, so begin stops right after
    // the brace and head starts with what follows the position.
    const std::string begin = "\nBEGIN " + shown + " { ";
    std::string head = " # <A NAME=" + shown + std::to_string(serial) + "></A>\n";
    if (!old && iIsByReference(cls))
        head += std::string("ORIGIN:     ") + (folder ? folder : "-") + " " +
                (folder_version ? folder_version : "1.0") + " " + (icon_version ? icon_version : "1.0") +
                "\n";
    // The old format has the bare interface on a line of its own; the keyword is added so that the
    // block reads as a current one.
    if (old) head += "INTERFACE:   " + interface_text + "\n";
    block = head + block;

    // Checked before any unit exists, so a bad interface line can return without cleanup.
    std::vector<std::string> in, out;
    if (!parse_interface(interface_text, in, out) || !plausible_sizes(in) || !plausible_sizes(out))
        return nullptr;

    if (old) {
        if (letters.size() > 1 && letters[1] == 'L') {
            std::string word;
            int c;
            skip_white_space(stream);
            while ((c = std::getc(stream)) != EOF && !std::isspace(c)) word += static_cast<char>(c);
            if (word.size() > 20) word.resize(20);
            if (!word.empty()) label_text = word.substr(0, 19);
            block += "LABEL:       " + word + "\n------\nENDOF [DUMMY_UNIT] }\n";
        } else {
            block += "------\nENDOF [DUMMY_UNIT] }\n";
        }
    }

    // These arrays only point into the strings of in and out, which must stay unchanged until
    // primitive_unit3 has returned.
    std::vector<const char *> ins, outs;
    for (const std::string &f : in) ins.push_back(f.c_str());
    for (const std::string &f : out) outs.push_back(f.c_str());
    unitptr host_unit = VyrUnitOfIcon(host);
    if (!host_unit) host_unit = ROOT;
    unitptr unit = primitive_unit3(static_cast<int>(ins.size()), ins.data(), static_cast<int>(outs.size()),
                                   outs.data(), host_unit);
    if (!unit) {
        rux_error("%s: unable to make unit!\n", "dummy_icon");
        return nullptr;
    }
    label(unit, "dummy_unit");
    // Must be set before anything calls record_of on this unit, which would otherwise return null.
    unit->exec = exec_dummy_unit;
    unit->save = save_dummy_unit;
    unit->load = load_dummy_unit;
    unit->remove = remove_dummy_unit;
    // Zeroed, so that remove_dummy_unit can free the record even before its strings are set; data
    // stays null until a data section is loaded.
    auto *d = static_cast<VyrDummyRecord_ *>(std::calloc(1, sizeof(VyrDummyRecord_)));
    // sizeof d is the size of the pointer: the queue stores the address, and the record stays a
    // separate allocation that the unit's remove handler frees.
    if (!d || !v_put(unit, sizeof d, &d)) {
        std::free(d);
        remove_unit(unit);
        rux_error("%s: unable to make unit!\n", "dummy_icon");
        return nullptr;
    }
    unitptr icon = icon_unit(x, y, nullptr, nullptr, nullptr, unit, host);
    if (!icon) {
        remove_unit(unit);
        return nullptr;
    }

    /* the rest of the block; a nested block of the same class ends at its
     * own ENDOF line */
    if (!old) {
        // Counts nested blocks of this class. An inner BEGIN raises depth to 1, its ENDOF brings
        // it back to 0, and the next ENDOF ends the block. Blocks of other classes are just kept
        // as text.
        int depth = 0;
        bool ended = false;
        while (vyr::read_line(stream, line)) {
            block += line + "\n";
            size_t end = 0;
            const std::string word = vyr::first_word(line, &end);
            const std::string second = vyr::first_word(line.substr(std::min(end, line.size())));
            if (word == "BEGIN" && second == cls) {
                ++depth;
            } else if (word == "ENDOF" && second == cls) {
                if (depth == 0) {
                    ended = true;
                    break;
                }
                --depth;
            }
        }
        if (!ended) rux_warning("file ended before \"ENDOF %s }\" was found\n", cls);
        VyrSkipComments(stream);
        block += "#\n";
    } else {
        // These lines are passed over, not kept: an old dummy's block consists of the head, the
        // label if there is one, and the end lines added above.
        while (vyr::read_line(stream, line))
            if (line.compare(0, 21, "#EndOfUnit:icon_unit#") == 0) break;
        VyrSkipComments(stream);
        /* written back in the current format, the block must read back
         * into the same text */
        block += "#\n";
    }

    d->cls = dup(cls);
    d->begin = dup(begin);
    d->block = dup(block);
    d->old_format = old ? 1 : 0;
    icon->save = save_dummy_icon;
    icon->remove = remove_dummy_icon;
    icon->ctrl = ctrl_dummy_icon;
    if (VyrIcon_ *r = VyrIconRecord(icon)) {
        std::snprintf(r->label, VYR_LABEL_LEN, "%s", label_text.c_str());
        r->serial = serial;
    }
    // Raised only on success, so a failed attempt uses up no number.
    ++g_serial;
    if (giTraceLoading) std::fprintf(stderr, ">>> dummy instance for \"%s\" created.\n", cls);
    return icon;
}

// With class foo, serial 0 and the icon at 10,20 the text starts "BEGIN foo {  %10,20  # <A
// NAME=foo0></A>". The position is asked from the icon now, so a moved dummy is written at its new
// place.
int save_dummy_icon(FILE *stream, unitptr icon) {
    VyrDummyRecord_ *d = record_of(VyrUnitOfIcon(icon));
    if (!d) return 0;
    std::fprintf(stream, "%s %%%d,%d %s", d->begin, static_cast<int>(VyrIconX(icon)),
                 static_cast<int>(VyrIconY(icon)), d->block);
    return 0;
}

// Leaves the record alone: it belongs to the unit and is freed by remove_dummy_unit.
int remove_dummy_icon(unitptr icon) { return remove_icon_unit(icon); }

int ctrl_dummy_icon(int, unitptr) { return 0; }

int save_dummy_unit(FILE *stream, unitptr unit) {
    VyrDummyRecord_ *d = record_of(unit);
    if (!d || !d->data) return 0;
    /* the kept lines end in a line break, and the section's frame adds one
     * before its end mark */
    size_t n = std::strlen(d->data);
    // Drops just one break, so "1 2\n" is written as "1 2" and the section does not grow by an
    // empty line at each save and load.
    if (n && d->data[n - 1] == '\n') --n;
    std::fwrite(d->data, 1, n, stream);
    return 0;
}

int load_dummy_unit(FILE *stream, unitptr unit) {
    VyrDummyRecord_ *d = record_of(unit);
    if (!d) return -1;
    char *data = rux_read_until_endmark(stream, rux_actual_load_section());
    /* no text: an empty section when its end mark was read, else the end
     * of the file came first */
    if (!data) return std::feof(stream) ? -1 : 0;
    // The old text is freed only once new text has been read, so a load that hits the end of the
    // file leaves it in place.
    std::free(d->data);
    d->data = data;
    return 0;
}

int remove_dummy_unit(unitptr unit) {
    if (VyrDummyRecord_ *d = record_of(unit)) {
        std::free(d->cls);
        std::free(d->begin);
        std::free(d->block);
        std::free(d->data);
        std::free(d);
        unit->vcur = unit->vq;
        // Clearing the slot makes a later record_of return null instead of the freed record. The
        // cursor is set back first, since this lookup does not go through record_of.
        if (auto *slot = static_cast<VyrDummyRecord_ **>(vp_get(unit))) *slot = nullptr;
    }
    return DELETE_DEFAULT(unit);
}

} // extern "C"
