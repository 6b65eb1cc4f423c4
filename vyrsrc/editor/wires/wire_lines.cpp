/* The "WIRE" and "CONNECTIONS:" lines of circuit files: the wire's save
 * slot writes them, and the circuit reader hands each wire record to
 * load_wire_unit, in the present form or the old one.
 *
 * Present form (ten blanks after WIRE, two after CONNECTIONS:):
 *   WIRE          <src icon> <src field> -> <dst icon> <dst field> %<mid x>,<mid y><detour>
 *   CONNECTIONS:  <count> <src pin>-><dst pin> ...
 * An icon index is -1 for the container itself, else a queue position. A
 * negative destination index means the container's output side. A bad
 * record is reported and read to its end, so the reader stays in step. */
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor.h"
#include "icons/icons.h"
#include "wires/wires.h"

namespace {

// Built on first use and kept for the life of the program. A container's list is in the order of
// the VyrWireIconTableAppend calls, and getUnitByNum takes an icon index as a place in it. The
// mere presence of a container here also switches on its entries in wire_tables.
std::unordered_map<unitptr, std::vector<unitptr>> &icon_tables() {
    static std::unordered_map<unitptr, std::vector<unitptr>> tables;
    return tables;
}

/* While a container is read, the first wire into each destination field,
 * so a wire made into a field already fed is joined to its table at once. */
std::unordered_map<unitptr, std::unordered_map<field *, unitptr>> &wire_tables() {
    static std::unordered_map<unitptr, std::unordered_map<field *, unitptr>> tables;
    return tables;
}

bool new_format() { return giNewFormat != 0; }
float x_stretch() { return VyrXStretchFactor(); }

// Counts the units ahead of this one, so the first in the queue is 0. Units of every kind are
// counted, not just icons. The unit may not be null.
int index_in_queue(unitptr u) {
    int k = 0;
    for (unitptr p = u->pred; p; p = p->pred) ++k;
    return k;
}

/* One whole line, whatever its length, without its newline; false at the end. */
bool read_line(FILE *file, std::string &line) {
    line.clear();
    int c;
    while ((c = std::getc(file)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    // A last line without a newline still counts as read; only an end of file with nothing before
    // it gives false.
    return c != EOF || !line.empty();
}

// Skips blanks, tabs and carriage returns but stops at a newline. The character found is put back,
// so the next read sees it again.
int peek(FILE *file) {
    int c;
    while ((c = std::getc(file)) == ' ' || c == '\t' || c == '\r') {
    }
    if (c != EOF) std::ungetc(c, file);
    return c;
}

/* The connections of one record as (source pin, destination pin). */
struct Record {
    bool ok = true;
    std::vector<std::pair<int, int>> pairs;
};

// If the next line does not begin with C, it is left in the stream for whoever reads next.
// Otherwise the whole line is taken before it is parsed, so a bad pair cannot shift the following
// record. Pairs ahead of the bad one are kept even though ok becomes false.
Record read_new_connections(FILE *file) {
    Record rec;
    skip_comments(file, '#');
    if (peek(file) != 'C') {
        rec.ok = false;
        return rec;
    }
    std::string line;
    read_line(file, line);
    int count = 0, pos = 0;
    // %n is not counted in the result, so 1 means the count was read. For "CONNECTIONS:  2 0->1
    // 3->4" count is 2 and pos is 15, just behind the 2, where the pairs begin.
    if (std::sscanf(line.c_str(), "%*s %d%n", &count, &pos) != 1) {
        rec.ok = false;
        return rec;
    }
    const char *p = line.c_str() + pos;
    for (int k = 0; k < count; ++k) {
        int s, d, n = 0;
        if (std::sscanf(p, " %d->%d%n", &s, &d, &n) != 2) {
            rec.ok = false;
            break;
        }
        rec.pairs.emplace_back(s, d);
        p += n;
    }
    return rec;
}

// Reads number by number instead of by line, so the pairs may be spread over several lines. After
// a failure the stream stays where the parsing stopped.
Record read_old_connections(FILE *file) {
    Record rec;
    skip_comments(file, '#');
    int count = 0;
    if (std::fscanf(file, "%d", &count) != 1) {
        rec.ok = false;
        return rec;
    }
    for (int k = 0; k < count; ++k) {
        int d, s;
        if (std::fscanf(file, "%d %d", &d, &s) != 2) {
            rec.ok = false;
            break;
        }
        // The old form names the destination pin first: "3 5" is stored as source 5, destination
        // 3, the same order as in the present form.
        rec.pairs.emplace_back(s, d);
    }
    return rec;
}

const char *name_of(unitptr unit) { return unit ? unit->name : "?"; }

void report_failed_join(unitptr src_icon, int src_out, int sf, int s, unitptr dst_icon,
                        int dst_out, int df, int d) {
    char a[256] = "", b[256] = "";
    VyrMakeName2(a, "|", "", src_icon);
    VyrMakeName2(b, "|", "", dst_icon);
    const VyrIcon_ *ra = VyrIconRecord(src_icon), *rb = VyrIconRecord(dst_icon);
    rux_fprintf(stderr, "failure to connect %s-%d %s_%d[%d] to %s-%d %s_%d[%d]\n", a,
                ra ? ra->serial : 0, src_out ? "out" : "inp", sf, s, b, rb ? rb->serial : 0,
                dst_out ? "out" : "inp", df, d);
}

} // namespace

extern "C" {

void VyrWireIconTableAppend(unitptr host, unitptr icon) { icon_tables()[host].push_back(icon); }

// Both tables go together, which ends the reading state of the container and leaves no noted wires
// behind. A null host drops the tables of all containers.
void VyrWireIconTableClear(unitptr host) {
    if (host) {
        icon_tables().erase(host);
        wire_tables().erase(host);
    } else {
        icon_tables().clear();
        wire_tables().clear();
    }
}

// Two kinds of null result are told apart by *active: 1 means that no wire is noted for the field,
// 0 that the container has no icon table and so nothing is recorded about it.
unitptr VyrWireTableFindTo(unitptr host, field *destination, int *active) {
    *active = icon_tables().count(host) != 0;
    if (!*active) return nullptr;
    auto table = wire_tables().find(host);
    if (table == wire_tables().end()) return nullptr;
    auto found = table->second.find(destination);
    return found == table->second.end() ? nullptr : found->second;
}

// emplace leaves an existing entry alone, so later wires into the same field do not replace the
// first. Nothing is noted for a container without an icon table.
void VyrWireTableNoteWire(unitptr host, field *destination, unitptr wire) {
    if (icon_tables().count(host)) wire_tables()[host].emplace(destination, wire);
}

// The map is keyed by field, so finding a wire means going through all its entries. erase returns
// the following element, which keeps the loop valid while it removes.
void VyrWireTableForget(unitptr host, unitptr wire) {
    auto table = wire_tables().find(host);
    if (table == wire_tables().end()) return;
    for (auto it = table->second.begin(); it != table->second.end();)
        it = it->second == wire ? table->second.erase(it) : std::next(it);
}

// Other negative numbers than -1 give null. Once the container has an icon table that table alone
// decides: a number past its end gives null and does not fall back to the queue.
unitptr getUnitByNum(int n, unitptr host) {
    if (n == -1) return host;
    if (!host || n < 0) return nullptr;
    auto found = icon_tables().find(host);
    if (found != icon_tables().end())
        return static_cast<size_t>(n) < found->second.size() ? found->second[static_cast<size_t>(n)]
                                                            : nullptr;
    return SubunitAtPos(n, host);
}

int save_wire_unit(FILE *file, unitptr wire) {
    VyrWire_ *r = VyrWireRecord(wire);
    if (!r || !file) return -1;
    // The end that is the container of the other end is written as -1. A wire from the container's
    // input side to the icon at queue position 2 gets si -1 and di 2.
    const int si = r->dst_icon && r->src_icon == r->dst_icon->host ? -1 : index_in_queue(r->src_icon);
    const int di = r->src_icon && r->dst_icon == r->src_icon->host ? -1 : index_in_queue(r->dst_icon);
    // The detour is written with its sign even when positive, because no comma stands before it:
    // 120, 64 and 8 become "120,64+8". Without the sign the reader would take 648 as one number.
    std::fprintf(file, "\nWIRE          %d %d -> %d %d %%%g,%g%+g\n", si, r->src_field, di,
                 r->dst_field, static_cast<double>(r->shape[0]), static_cast<double>(r->shape[1]),
                 static_cast<double>(r->shape[2]));
    // The reader takes exactly this many pairs from the line, so the count has to agree with the
    // pairs written by the loop below.
    std::fprintf(file, "CONNECTIONS:  %d", getNumConnectionsOfWire(wire, r->def));
    // The table is indexed by destination pin and holds the source pin, negative for none. Wires
    // into one field share it, so the owner decides which entries belong to this record.
    for (int i = 0; i < r->def->n; ++i)
        if (r->def->owner[i] == wire && r->def->src[i] >= 0)
            std::fprintf(file, " %d->%d", r->def->src[i], i);
    std::fprintf(file, "\n");
    return 0;
}

// Returns -1 only for a null file. A record that cannot be read or connected gives a warning and
// still returns 0, so the caller can go on to the next one.
int load_wire_unit(FILE *file, unitptr host) {
    if (!file) return -1;
    const bool present = new_format();
    skip_comments(file, '#');
    int si = 0, sf = 0, di = 0, df = 0, so = 0, dout = 0, ignored = 0;
    float shape[3] = {0, 0, 0};
    bool shape_ok = true;
    std::string line;
    if (present) {
        read_line(file, line);
        if (giTraceLoading) rux_fprintf(stderr, "%s\n", line.c_str());
        int pos = 0;
        if (std::sscanf(line.c_str(), "%*s %d %d %*s %d %d%n", &si, &sf, &di, &df, &pos) != 4) {
            rux_warning("error when reading wire!\n");
            // The result is dropped; the call only takes the CONNECTIONS line out of the stream.
            read_new_connections(file);
            return 0;
        }
        // The present form stores no side flags, so they follow from the indices: an icon sends
        // from its output side, the container from its input side. "-1 0 -> 2 1" runs from the
        // container's input field 0 to input field 1 of icon 2.
        so = si >= 0;
        dout = di < 0;
        shape_ok = std::sscanf(line.c_str() + pos, " %*[%]%f,%f%f", &shape[0], &shape[1],
                               &shape[2]) == 3;
    } else {
        // The keyword is optional in the old form; without it the record starts directly with its
        // numbers.
        if (peek(file) == 'W') std::fscanf(file, "%*s");
        if (std::fscanf(file, "%d %d %d %d %d %d %d", &si, &sf, &so, &di, &df, &dout, &ignored) != 7) {
            rux_warning("error when reading wire!\n");
            return 0;
        }
        // The last three numbers are not used, but they must be read so that the connection count
        // comes next.
        float rest[3];
        shape_ok = std::fscanf(file, "%f %f %f %f %f %f", &shape[0], &shape[1], &shape[2], &rest[0],
                               &rest[1], &rest[2]) == 6;
    }
    skip_comments(file, '#');

    unitptr src_icon = getUnitByNum(si, host), dst_icon = getUnitByNum(di, host);
    unitptr src_unit = VyrUnitOfIcon(src_icon), dst_unit = VyrUnitOfIcon(dst_icon);
    field *src = vyr::field_at(src_unit, so, sf), *dst = vyr::field_at(dst_unit, dout, df);
    // An unknown icon index or a field number the unit does not have ends here as a null field.
    // The connections are still read off below, in the form of this record.
    if (!src || !dst) {
        rux_warning("failed to connect field %d of %s to \nfield %d of %s due to interface change in %s\n",
                    sf, name_of(src_unit), df, name_of(dst_unit),
                    name_of(!src ? src_unit : dst_unit));
        if (present) read_new_connections(file);
        else read_old_connections(file);
        return 0;
    }
    unitptr wire = wire_unit(src_icon, dst_icon, src, dst, 0, -1, host);
    VyrWire_ *r = VyrWireRecord(wire);
    // A wire whose shape could not be read is still made and connected; only its shape is left
    // untouched.
    if (r && shape_ok) {
        r->shape[0] = shape[0] * x_stretch();
        r->shape[1] = shape[1];
        r->shape[2] = shape[2];
    }
    if (!shape_ok) rux_warning("error when reading wire!\n");

    Record rec = present ? read_new_connections(file) : read_old_connections(file);
    if (!rec.ok) rux_warning("error when reading wire!\n");
    if (giTraceLoading && !rec.pairs.empty())
        rux_fprintf(stderr, "reading %d connections...", static_cast<int>(rec.pairs.size()));
    const fielddesc sdesc = {sf, so}, ddesc = {df, dout};
    for (const auto &[s, d] : rec.pairs) {
        // A pair that cannot be joined is reported and skipped, and the remaining pairs are still
        // tried.
        if (join(src_unit, dst_unit, sdesc, ddesc, s, d) == -1) {
            report_failed_join(src_icon, so, sf, s, dst_icon, dout, df, d);
            continue;
        }
        if (!r) continue;
        /* a record whose ends the wire turned round is kept from the wire's side */
        const bool turned = r->src_icon != src_icon || r->src_field != sf || r->src_is_out != so;
        // The table is indexed by the pin on the wire's own destination side. For the pair 3->5 a
        // wire kept as recorded stores source 3 at entry 5; a turned one stores 5 at entry 3, and
        // its table is sized by the record's source field.
        const int at = turned ? s : d, from = turned ? d : s;
        field *table_field = turned ? src : dst;
        // The table grows to the pin count of the field, not to the pin asked for. The range is
        // therefore tested again, and a pin that is negative or beyond the field is not entered.
        if (at >= r->def->n) vyr::grow_wire_table(r->def, table_field->np);
        if (at >= 0 && at < r->def->n) {
            r->def->src[at] = from;
            r->def->owner[at] = wire;
        }
    }
    if (giTraceLoading && !rec.pairs.empty()) rux_fprintf(stderr, " done.\n");
    return 0;
}

} // extern "C"
