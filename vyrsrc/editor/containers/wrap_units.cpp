/* Wrap, unwrap and swap of selected icons in the circuit window, and the one undo record they share: the wires that cross the border of the selection.
 *
 * Wrap encloses the selected icons in a new container whose interface
 * carries exactly the connections crossing the border; unwrap takes the
 * last wrap back through the undo record; swap exchanges two units of
 * compatible interfaces and keeps every wire. The undo record and the
 * wrap's scratch circuit text are files made with mkstemp in TMPDIR (else
 * /tmp), readable by their owner only, and removed on every path. */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "circuit_files/circuit_files.h"
#include "containers/container_interface.h"
#include "containers/field_pin_edits.h"
#include "icons/icon_operations.h"
#include "icon_install/install_icon.h"
#include "program/main_loop.h"
#include "wires/operator_scopes.h"
#include "containers/wrap_units.h"

namespace {

/* A pin whose connections cross the border and the container pin it
 * passes through. */
struct PinEntry {
    pin *p;                    /* input list: outside writer; output list: inside writer */
    int field;                 /* container field index                                  */
    int index;                 /* pin index within that container field                  */
    int dim_override;          /* outside float-vector reader of a scalar: its dimension */
    std::vector<pin *> readers; /* input list: selected readers; output: the outside one  */
};
using PinList = std::vector<PinEntry>;

/* A wire with exactly one selected end. */
struct WireEntry {
    int side; /* 0: the source is selected, 1: the destination */
    unitptr src, dst;
    int src_field, dst_field;
    int src_is_out, dst_is_out;
};

std::string g_undo_file; /* empty: nothing to undo */
unitptr g_container = nullptr;

/* One wire of the host as the wrap found it: its ends. */
struct WireEnds {
    unitptr src, dst;
    int src_field, dst_field, src_is_out, dst_is_out;
    bool operator==(const WireEnds &) const = default;
};
std::vector<WireEnds> g_wire_order; /* the host's wires in queue order before the wrap */

unitptr shown_icon() { return gasIconWdw[VYR_CIRCUIT_ROW].icon; }

/* A file of our own in TMPDIR (else /tmp): mode 0600, a name nobody can
 * guess or take first. */
FILE *scratch_file(std::string *name) {
    const char *dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/vyrXXXXXX";
    std::vector<char> buf(path.begin(), path.end());
    buf.push_back('\0');
    const int fd = ::mkstemp(buf.data());
    if (fd < 0) return nullptr;
    ::fchmod(fd, 0600);
    FILE *fp = ::fdopen(fd, "w+");
    if (!fp) {
        ::close(fd);
        ::unlink(buf.data());
        return nullptr;
    }
    *name = buf.data();
    return fp;
}

void redraw_circuit_window() {
    if (gasIconWdw[VYR_CIRCUIT_ROW].visible) VyrRedrawIconWdw(&gasIconWdw[VYR_CIRCUIT_ROW]);
}

field *field_of_wire_end(unitptr icon, int is_out, int index) {
    return vyr::field_at(VyrUnitOfIcon(icon), is_out, index);
}

WireEnds ends_of(unitptr wire) {
    VyrWire_ *r = VyrWireRecord(wire);
    return {r->src_icon, r->dst_icon, r->src_field, r->dst_field, r->src_is_out, r->dst_is_out};
}

std::vector<WireEnds> wire_order_of(unitptr host) {
    std::vector<WireEnds> order;
    for (unitptr u = host->first; u; u = u->succ)
        if (isWireUnit(u) && VyrWireRecord(u)) order.push_back(ends_of(u));
    return order;
}

/* Puts the host's wires back into the order the wrap found them in: the
 * wires that came back from inside and the restored crossing ones were
 * appended. A wire that is not in the order keeps its place before them. */
void restore_wire_order(unitptr host, const std::vector<WireEnds> &order) {
    std::vector<unitptr> placed;
    for (const WireEnds &ends : order)
        for (unitptr u = host->first; u; u = u->succ) {
            if (!isWireUnit(u) || !VyrWireRecord(u) || !(ends_of(u) == ends)) continue;
            bool taken = false;
            for (unitptr p : placed) taken = taken || p == u;
            if (taken) continue;
            placed.push_back(u);
            break;
        }
    for (unitptr w : placed) VyrQueueAtEnd(w);
    /* notes stand behind the wires */
    std::vector<unitptr> notes;
    for (unitptr u = host->first; u; u = u->succ)
        if (gpVyrIsNoteUnit && gpVyrIsNoteUnit(u)) notes.push_back(u);
    for (unitptr n : notes) VyrQueueAtEnd(n);
}

} // namespace

extern "C" {

/* ------------------------------------------------------------------ */
/* Crossing wires and the undo record                                  */
/* ------------------------------------------------------------------ */

unitptr IconFromOrig(unitptr unit) {
    unitptr host = shown_icon();
    if (!unit || !host) return nullptr;
    if (VyrUnitOfIcon(host) == unit) return host;
    for (unitptr s = host->first; s; s = s->succ)
        if (isIconUnit(s) && VyrUnitOfIcon(s) == unit) return s;
    return nullptr;
}

int IsCrossingWire(unitptr wire) {
    VyrWire_ *r = VyrWireRecord(wire);
    if (!r) return 0;
    unitptr host = shown_icon();
    return (r->src_icon != host && isSelected(r->src_icon)) + (r->dst_icon != host && isSelected(r->dst_icon));
}

int CountCrossingWires(unitptr host) {
    int n = 0;
    for (unitptr u = host ? host->first : nullptr; u; u = u->succ) n += IsCrossingWire(u) == 1;
    return n;
}

int CountCrossingWires2(unitptr host) {
    int n = 0;
    for (unitptr u = host ? host->first : nullptr; u; u = u->succ) n += IsCrossingWire(u) >= 1;
    return n;
}

void VyrDisableUndo(void) {
    if (!g_undo_file.empty()) ::unlink(g_undo_file.c_str());
    g_undo_file.clear();
    g_container = nullptr; /* it may be removed next: never looked at again */
    g_wire_order.clear();
}

int SaveCrossingWires(int mode) {
    VyrDisableUndo();
    unitptr host = shown_icon();
    std::string name;
    FILE *fp = host ? scratch_file(&name) : nullptr;
    if (!fp) {
        AlertBox("Error: cannot write temp file for undo!%n");
        return 0;
    }
    g_undo_file = name;
    std::fprintf(fp, "%d\n", mode == 2 ? CountCrossingWires2(host) : CountCrossingWires(host));
    for (unitptr u = host->first; u; u = u->succ) {
        const int count = IsCrossingWire(u);
        if (mode == 2 ? count >= 1 : count == 1) save_wire_unit(fp, u);
    }
    if (std::fclose(fp) != 0) {
        AlertBox("Error: cannot write temp file for undo!%n");
        VyrDisableUndo();
        return 0;
    }
    return 1;
}

int RestoreCrossingWires(void) {
    if (g_undo_file.empty()) return 0;
    unitptr host = shown_icon();
    FILE *fp = std::fopen(g_undo_file.c_str(), "r");
    int n = 0;
    int done = 0;
    if (!fp || std::fscanf(fp, "%d", &n) != 1 || n < 0) {
        AlertBox("Error: read error when accessing undo file!%n");
    } else {
        const int format = giNewFormat;
        giNewFormat = 1;
        for (int k = 0; k < n; ++k) {
            if (load_wire_unit(fp, host) < 0) break;
            RepositionLastIcon(host);
            ++done;
        }
        giNewFormat = format;
    }
    if (fp) std::fclose(fp);
    VyrDisableUndo(); /* the record is used up, or unreadable: it goes either way */
    return done;
}

void RemoveCrossingWires2(unitptr host) {
    for (unitptr u = host ? host->first : nullptr; u;) {
        unitptr next = u->succ;
        if (IsCrossingWire(u) >= 1) {
            if (guSelectedWire == u) guSelectedWire = nullptr;
            remove_wire_unit(u);
        }
        u = next;
    }
}

} // extern "C"

/* ------------------------------------------------------------------ */
/* The lists a wrap is made from                                       */
/* ------------------------------------------------------------------ */

namespace {

bool counts_for(int mode, pin *reader) {
    unitptr icon = IconFromOrig(u_of_p(reader));
    if (!icon) return false;
    const bool selected = icon != shown_icon() && isSelected(icon);
    return mode ? selected : !selected;
}

/* The readers of pin on one side of the border; a scalar run read by one
 * vector counts once, and so do the scalar readers of one vector. */
int readers_across(int mode, bool *special, pin *p, std::vector<pin *> *store) {
    int n = 0;
    const int type = t_of_p(p);
    for (pin *r = headr_of(p); r; r = succr_of(r)) {
        if (!counts_for(mode, r)) continue;
        const int rt = t_of_p(r);
        if (rt == 'f' && type == 's') *special = true;
        if (rt == 's' && type == 'f') {
            /* the other elements of the vector go to the rest of the run */
            pin *first = r;
            for (int k = 1; k < dim_of_p(p) && succr_of(r); ++k) {
                r = succr_of(r);
                if (f_of_p(r) == f_of_p(first) && id_of_p(r) < id_of_p(first)) first = r;
            }
            if (store) store->push_back(first);
            ++n;
            continue;
        }
        if (store) store->push_back(r);
        ++n;
    }
    return n;
}

/* The fields outside the selection on one side of the border, in order:
 * the host's own fields of that direction, then the opposite fields of
 * every unselected icon in queue order. */
std::vector<field *> outside_fields(unitptr host, int host_is_out) {
    std::vector<field *> outside;
    auto add = [&outside](unitptr u, int is_out) {
        for (int k = 0; u && k < (is_out ? u->nout : u->ninp); ++k) outside.push_back(is_out ? u->out[k] : u->inp[k]);
    };
    add(VyrUnitOfIcon(host), host_is_out);
    for (unitptr s = host->first; s; s = s->succ)
        if (isIconUnit(s) && !isSelected(s)) add(VyrUnitOfIcon(s), !host_is_out);
    return outside;
}

PinList input_pin_list(unitptr host) {
    PinList list;
    const std::vector<field *> outside = outside_fields(host, 0);
    int c = 0;
    for (field *f : outside) {
        bool special = false;
        int p = 0;
        for (int k = 0; k < f->np; ++k) {
            std::vector<pin *> readers;
            const bool earlier = special;
            const int r = readers_across(1, &special, f->p[k], &readers);
            if (r > 0 || earlier) list.push_back({f->p[k], c, p++, 0, std::move(readers)});
        }
        if (p > 0) ++c;
    }
    return list;
}

PinList output_pin_list(unitptr host) {
    PinList list;
    const std::vector<field *> outside = outside_fields(host, 1);
    int c = 0;
    for (field *f : outside) {
        int p = 0;
        for (int k = 0; k < f->np; ++k) {
            pin *reader = f->p[k];
            pin *writer = w_of(reader);
            unitptr icon = writer ? IconFromOrig(u_of_p(writer)) : nullptr;
            if (!icon || icon == host || !isSelected(icon)) continue;
            PinEntry e{writer, c, p++, 0, {reader}};
            const int wt = t_of_p(writer), rt = t_of_p(reader);
            if (wt == 's' && rt == 'f') e.dim_override = dim_of_p(reader);
            list.push_back(std::move(e));
            if (wt == 'f' && rt == 's') break; /* the vector feeds the rest of the field */
        }
        if (p > 0) ++c;
    }
    return list;
}

std::vector<WireEntry> crossing_wire_list(unitptr host) {
    std::vector<WireEntry> list;
    for (unitptr u = host->first; u; u = u->succ) {
        if (IsCrossingWire(u) != 1) continue;
        VyrWire_ *r = VyrWireRecord(u);
        const int side = r->src_icon != host && isSelected(r->src_icon) ? 0 : 1;
        list.push_back({side, r->src_icon, r->dst_icon, r->src_field, r->dst_field, r->src_is_out, r->dst_is_out});
    }
    return list;
}

} // namespace

namespace {

/* The container's interface text of one side: "{s2:f10}"; groups gets
 * the number of groups it writes. */
std::string MakeFormat(int *groups, const PinList &list) {
    std::string text = "{";
    int current = 0, n = 0;
    for (size_t i = 0; i < list.size();) {
        const PinEntry &e = list[i];
        if (e.field > current) {
            text += ':';
            current = e.field;
        }
        int d = e.dim_override >= 1 ? e.dim_override : dim_of_p(e.p);
        const int t = t_of_p(e.p);
        ++n;
        if (t == 's') {
            size_t j = i + 1;
            for (; j < list.size() && t_of_p(list[j].p) == 's' && list[j].field == e.field; ++j)
                d += list[j].dim_override >= 1 ? list[j].dim_override : dim_of_p(list[j].p);
            text += "s" + std::to_string(d);
            i = j;
            continue;
        }
        if (t == '<') {
            if (rux_is_dynarray_p(e.p, '*')) {
                const char *name = rux_typename_of(e.p);
                text += std::string("<") + (name ? name : "") + ">";
            } else {
                text += "v" + std::to_string(d);
            }
        } else {
            text += static_cast<char>(t) + std::to_string(d);
        }
        ++i;
    }
    text += "}";
    if (groups) *groups = n;
    return text;
}

} // namespace

extern "C" {

void VyrFindPos(int *x, int *y, unitptr host) {
    float x0 = 9999, y0 = 9999, x1 = 0, y1 = 0;
    for (unitptr s = host ? host->first : nullptr; s; s = s->succ) {
        if (!isIconUnit(s) || !isSelected(s)) continue;
        float ix = 0, iy = 0;
        VyrGetIconPos(&ix, &iy, s);
        if (ix < x0) x0 = ix;
        if (iy < y0) y0 = iy;
        if (ix > x1) x1 = ix;
        if (iy > y1) y1 = iy;
    }
    *x = static_cast<int>((x0 + x1) * 0.5f);
    *y = static_cast<int>((y0 + y1) * 0.5f);
}

/* The host's dialog layout for the container's use dialog: value entries
 * in place of buttons and sliders. */
char *ModifiedCopyOfFormatStr(const char *layout) {
    std::string text = std::string("Variables copied from host dialog window: %n\n") + (layout ? layout : "");
    char *copy = rux_strdup(text.c_str());
    if (!copy) return nullptr;
    const char *letters = "%=sSbBdDlvRXCc[]tTmMNPiIjkJfFgGHh<^x|{}'!AaZz?~|>n";
    for (char *at = copy; (at = rux_options(at, letters, nullptr, nullptr, nullptr, nullptr, nullptr));) {
        if (*at == 'b' || *at == 's') *at = 'f';
        ++at;
    }
    return copy;
}

unitptr VyrContainerFromRuxIOStr(int x, int y, const char *interface_text, unitptr host) {
    std::string name;
    FILE *fp = scratch_file(&name);
    if (!fp) {
        AlertBox("Error: cannot write temp file for copy!%n");
        return nullptr;
    }
    std::fprintf(fp, "\nINTERFACE:   %s\nLABEL:       con|tainer\n", interface_text);
    VyrIcon_ *r = VyrIconRecord(host);
    if (VyrSelectedIconsUseLocalVariables() && r && r->layout && *r->layout) {
        if (r->n_varnames > 0) {
            std::fputs("VARNAME_DEFS: \"", fp);
            for (int i = 0; i < r->n_varnames; ++i)
                std::fprintf(fp, "%s%s", i ? "," : "", r->varnames[i] ? r->varnames[i] : "");
            std::fputs("\"\n", fp);
        }
        std::fputs("#\n# USE DIALOG:\n#\n", fp);
        char *copy = ModifiedCopyOfFormatStr(r->layout);
        aux_write_text_lines(fp, 0, copy ? copy : "");
        std::free(copy);
        std::fputs("------\n", fp);
        if (r->use_window) rux_fprintf_input_window_var(fp, r->use_window);
        else rux_printf("vyr: the host's dialog has no values to copy\n");
    } else {
        std::fputs("------\n\n", fp);
    }
    std::fputs("@0    = \"con|tainer\"\n@1    = 0\n@2    = 1\n------\nENDOF container }\n", fp);
    unitptr container = nullptr;
    if (std::fflush(fp) != 0 || std::fseek(fp, 0, SEEK_SET) != 0) {
        AlertBox("Error: cannot read temp file for copy!%n");
    } else {
        const int format = giNewFormat;
        giNewFormat = 1;
        unitptr selected = guSelectedIcon;
        container = icon_unit_fp(fp, x, y, "container", nullptr, nullptr, host);
        guSelectedIcon = selected;
        giNewFormat = format;
    }
    std::fclose(fp);
    ::unlink(name.c_str());
    return container;
}

} // extern "C"

/* ------------------------------------------------------------------ */
/* The wires of a new container                                        */
/* ------------------------------------------------------------------ */

namespace {

void connect(unitptr wire, int source_pin, int destination_pin) {
    VyrWire_ *r = VyrWireRecord(wire);
    if (!r || AddConnectionFromTo(r, source_pin, destination_pin, wire) < 0)
        rux_warning("wrap: pin %d could not be joined to pin %d across the container's border\n", source_pin,
                    destination_pin);
}

void outer_input_wires(unitptr container, const PinList &in, unitptr host) {
    unitptr unit = VyrUnitOfIcon(container);
    unitptr wire = nullptr;
    int current = -1;
    for (const PinEntry &e : in) {
        field *f = f_of_p(e.p);
        field *c = vyr::field_at(unit, 0, e.field);
        if (!c) continue;
        if (e.field != current) {
            current = e.field;
            wire = wire_unit(IconFromOrig(f->u), container, f, c, 0, -1, host);
            RepositionLastIcon(host);
        }
        if (wire) connect(wire, id_of_p(e.p), e.index);
    }
}

void outer_output_wires(unitptr container, const PinList &out, unitptr host) {
    unitptr unit = VyrUnitOfIcon(container);
    unitptr wire = nullptr;
    int current = -1;
    for (const PinEntry &e : out) {
        field *c = vyr::field_at(unit, 1, e.field);
        if (!c || e.readers.empty()) continue;
        field *r = f_of_p(e.readers[0]);
        if (e.field != current) {
            current = e.field;
            wire = wire_unit(container, IconFromOrig(r->u), c, r, 0, -1, host);
            RepositionLastIcon(host);
        }
        if (wire) connect(wire, e.index, id_of_p(e.readers[0]));
    }
}

void cannot_carry(const WireEntry &w, int field_index) {
    unitptr unit = VyrUnitOfIcon(w.side ? w.src : w.dst);
    rux_warning("wrap: the wire of field %d of unit \"%s\" has no connection to carry across the container's border\n",
                field_index, unit ? unit->name : "");
}

void inner_input_wires(unitptr container, const PinList &in, const std::vector<WireEntry> &wires) {
    unitptr unit = VyrUnitOfIcon(container);
    for (const WireEntry &w : wires) {
        if (w.side != 1) continue;
        field *s = field_of_wire_end(w.src, w.src_is_out, w.src_field);
        int c = -1;
        for (const PinEntry &e : in)
            if (f_of_p(e.p) == s) {
                c = e.field;
                break;
            }
        field *d = field_of_wire_end(w.dst, w.dst_is_out, w.dst_field);
        field *cf = vyr::field_at(unit, 0, c);
        if (c < 0 || !d || !cf) {
            cannot_carry(w, w.src_field);
            continue;
        }
        unitptr wire = wire_unit(container, w.dst, cf, d, 0, -1, container);
        RepositionLastIcon(container);
        if (!wire) continue;
        for (const PinEntry &e : in)
            if (e.field == c)
                for (pin *r : e.readers)
                    if (f_of_p(r) == d) connect(wire, e.index, id_of_p(r));
    }
}

void inner_output_wires(unitptr container, const PinList &out, const std::vector<WireEntry> &wires) {
    unitptr unit = VyrUnitOfIcon(container);
    for (const WireEntry &w : wires) {
        if (w.side != 0) continue;
        field *s = field_of_wire_end(w.src, w.src_is_out, w.src_field);
        field *d = field_of_wire_end(w.dst, w.dst_is_out, w.dst_field);
        int c = -1;
        for (const PinEntry &e : out)
            if (f_of_p(e.p) == s && !e.readers.empty() && f_of_p(e.readers[0]) == d) {
                c = e.field;
                break;
            }
        field *cf = vyr::field_at(unit, 1, c);
        if (c < 0 || !s || !cf) {
            cannot_carry(w, w.dst_field);
            continue;
        }
        unitptr wire = wire_unit(w.src, container, s, cf, 0, -1, container);
        RepositionLastIcon(container);
        if (!wire) continue;
        for (const PinEntry &e : out) {
            if (e.field != c || f_of_p(e.p) != s) continue;
            const int j = id_of_p(e.p);
            connect(wire, j, e.index);
            /* a scalar run read by an outside vector passes whole */
            for (int m = 1; m < e.dim_override; ++m)
                if (j + m < s->np && e.index + m < cf->np) connect(wire, j + m, e.index + m);
        }
    }
}

} // namespace

extern "C" {

int VyrWrapSelectedUnits(void) {
    unitptr host = shown_icon();
    if (VyrCircuitIsNotModifyable() || !host || VyrNumSelectedIcons(host) < 1) return 0;
    int x = 0, y = 0;
    VyrFindPos(&x, &y, host);
    VyrDeselectIcon(host);
    if (guSelectedIcon == host) guSelectedIcon = nullptr;
    const std::vector<WireEntry> wires = crossing_wire_list(host);
    const PinList in = input_pin_list(host), out = output_pin_list(host);
    int n_in = 0, n_out = 0;
    const std::string interface_text = MakeFormat(&n_in, in) + MakeFormat(&n_out, out);
    if ((n_in > n_out ? n_in : n_out) > VyrMaxContainerEntries()) {
        AlertBox(" Cannot enclose selected icons in container: %n  too many inputs or outputs required! %n");
        return 0;
    }
    if (SaveCrossingWires(1)) g_wire_order = wire_order_of(host);
    unitptr container = VyrContainerFromRuxIOStr(x, y, interface_text.c_str(), host);
    if (!container) {
        VyrDisableUndo(); /* nothing was wrapped: there is nothing to undo */
        return 0;
    }
    RepositionLastIcon(host);
    g_container = container;
    VyrMoveIcons(host, container, nullptr);
    outer_input_wires(container, in, host);
    outer_output_wires(container, out, host);
    gasIconWdw[VYR_CIRCUIT_ROW].icon = container;
    inner_input_wires(container, in, wires);
    inner_output_wires(container, out, wires);
    gasIconWdw[VYR_CIRCUIT_ROW].icon = host;
    VyrUpdateScopes(0, host);
    redraw_circuit_window();
    return 1;
}

void VyrUnwrapUnits(void) {
    unitptr host = shown_icon();
    if (g_undo_file.empty() || !g_container || !host || g_container->self != g_container ||
        g_container->host != host) {
        VyrShowInfo(" no previous op that can be undone %n           %R%lC`ontinue ");
        return;
    }
    /* An unreadable record would lose the crossing wires once the
     * container is gone: the wrap then stays as it is. */
    FILE *fp = std::fopen(g_undo_file.c_str(), "r");
    int n = 0;
    const bool readable = fp && std::fscanf(fp, "%d", &n) == 1 && n >= 0;
    if (fp) std::fclose(fp);
    if (!readable) {
        AlertBox("Error: read error when accessing undo file!%n");
        VyrDisableUndo();
        return;
    }
    /* everything inside goes back out, whatever opening and closing the
     * container left selected there */
    deselectSubIcons(1, g_container, 0);
    VyrMoveIcons(g_container, host, nullptr);
    VyrRemoveIconWithWires(g_container);
    g_container = nullptr;
    const std::vector<WireEnds> order = g_wire_order;
    RestoreCrossingWires();
    restore_wire_order(host, order);
    VyrUpdateScopes(0, host);
    redraw_circuit_window();
}

void VyrSwapSelectedUnits(void) {
    unitptr host = shown_icon();
    if (VyrCircuitIsNotModifyable() || !host) return;
    if (VyrNumSelectedIcons(host) != 2) {
        AlertBox(" Don't know which pair of icons to swap! %n (nr of selected icons differs from two) %n            ");
        return;
    }
    unitptr a = nullptr, b = nullptr;
    for (unitptr s = host->first; s && !b; s = s->succ)
        if (isIconUnit(s) && isSelected(s)) (a ? b : a) = s;
    unitptr u = VyrUnitOfIcon(a), v = VyrUnitOfIcon(b);
    if (!u || !v || !CanReplace(u, v) || !CanReplace(v, u)) {
        AlertBox(" Unable to swap selected icons: %n interfaces differ too much! %n         ");
        return;
    }
    if (!SaveCrossingWires(2)) return;
    RemoveCrossingWires2(host);
    const int ia = queue_unit(a, -1), ib = queue_unit(b, -1);
    queue_unit(a, ib);
    queue_unit(b, ia);
    const int iu = queue_unit(u, -1), iv = queue_unit(v, -1);
    queue_unit(u, iv);
    queue_unit(v, iu);
    float ax = 0, ay = 0, bx = 0, by = 0;
    VyrGetIconPos(&ax, &ay, a);
    VyrGetIconPos(&bx, &by, b);
    VyrSetIconXY(a, bx, by);
    VyrSetIconXY(b, ax, ay);
    RestoreCrossingWires();
    redraw_circuit_window();
}

} // extern "C"
