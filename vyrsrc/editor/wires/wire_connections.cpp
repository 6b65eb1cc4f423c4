/* The rules by which a wire joins the pins of its source and destination
 * fields and records them in the shared table, and the copying of wires
 * for copied icons.
 *
 * Three kinds of join: one vector pin feeding a whole field of scalars
 * (recorded at destination 0 with the vector pin's index), a field of
 * scalars feeding one vector pin d (recorded at d with source 0), and pin
 * to pin (recorded at the destination pin). */
#include <cstring>

#include "editor.h"
#include "icons/icons.h"
#include "wires/wires.h"

namespace {

struct Ends {
    field *src = nullptr, *dst = nullptr;
};

Ends ends(VyrWire_ *r) {
    Ends e;
    getFieldsFromWireVarptr(&e.src, &e.dst, r);
    return e;
}

pin *pin_of(field *f, int k) { return f && k >= 0 && k < f->np ? f->p[k] : nullptr; }

bool vector_to_scalars(field *dst, pin *vector) { return vector && dst && is_legal_sv(dst, vector); }

void clear_entry(VyrWireDef_ *def, int i) {
    def->src[i] = -1;
    def->owner[i] = nullptr;
}

/* The source field of the wire owning entry i of a table. */
field *owner_source(VyrWireDef_ *def, int i) {
    VyrWire_ *w = VyrWireRecord(def->owner[i]);
    return w ? ends(w).src : nullptr;
}

/* Entry 0 holds a vector feeding the whole destination field. */
bool entry0_is_whole_field(VyrWireDef_ *def, field *dst) {
    return def->n > 0 && def->src[0] >= 0 &&
           vector_to_scalars(dst, pin_of(owner_source(def, 0), def->src[0]));
}

/* The wire owns exactly the pin-i-to-pin-i joins of two fully compatible fields. */
bool full_connection_of(unitptr wire) {
    VyrWire_ *r = VyrWireRecord(wire);
    if (!r) return false;
    Ends e = ends(r);
    if (!e.src || !e.dst || !rux_compatible_ff_0(e.src, e.dst)) return false;
    for (int i = 0; i < e.dst->np; ++i)
        if (i >= r->def->n || r->def->src[i] != i || r->def->owner[i] != wire) return false;
    return true;
}

/* Joins source pin s to destination pin d for a new wire and records it on success. */
bool join_and_record(unitptr wire, int s, int d) {
    VyrWire_ *r = VyrWireRecord(wire);
    Ends e = ends(r);
    if (!e.src || !e.dst || !pin_of(e.src, s) || !pin_of(e.dst, d)) return false;
    if (d >= r->def->n && !vyr::grow_wire_table(r->def, e.dst->np)) return false;
    if (joinpins_ff(e.src, e.dst, s, d) < 0) return false;
    r->def->src[d] = s;
    r->def->owner[d] = wire;
    return true;
}

/* Places a copied wire's shape: W's shape moved by (dx, dy), with or
 * without W's detour. */
void place_copy(unitptr copy, const float *shape, float dx, float dy, bool detour) {
    VyrWire_ *r = VyrWireRecord(copy);
    if (!r || !r->shape || !shape) return;
    r->shape[0] = shape[0] + dx;
    r->shape[1] = shape[1] + dy;
    if (detour) r->shape[2] = shape[2];
}

unitptr new_wire(unitptr a, unitptr b, field *fa, field *fb, unitptr host) {
    unitptr w = wire_unit(a, b, fa, fb, 0, -1, host);
    if (w && isIconUnit(host)) RepositionLastIcon(host);
    return w;
}

field *copy_of_field(field *f, unitptr icon) {
    return f ? vyr::field_at(VyrUnitOfIcon(icon), is_out_f(f) == 1, id_of_f(f)) : nullptr;
}

} // namespace

extern "C" {

int AddConnectionFromTo(VyrWire_ *record, int s, int d, unitptr wire) {
    if (!record || !record->def) return -1;
    VyrWireDef_ *def = record->def;
    Ends e = ends(record);
    if (!pin_of(e.src, s) || !pin_of(e.dst, d)) return -1;
    if (d >= def->n && !vyr::grow_wire_table(def, e.dst->np)) return -1;
    field *G = e.dst;

    if (def->src[d] < 0) {
        if (entry0_is_whole_field(def, G)) {
            vyr::undo_join(G->p[0], pin_of(owner_source(def, 0), def->src[0]));
            clear_entry(def, 0);
        }
    } else {
        field *Fw = owner_source(def, d);
        pin *writer = pin_of(Fw, def->src[d]);
        if (Fw && def->src[d] == 0 && is_legal_sv(Fw, G->p[d])) {
            vyr::undo_join(G->p[d], writer);
            clear_entry(def, d);
        } else if (!(d == 0 && vector_to_scalars(G, writer))) {
            vyr::undo_join(G->p[d], writer);
            clear_entry(def, d);
        } else {
            vyr::undo_join(G->p[0], writer);
            clear_entry(def, 0);
        }
    }
    if (vector_to_scalars(G, e.src->p[s])) {
        /* the vector takes the whole field: no other join may stay */
        for (int i = 0; i < def->n && i < G->np; ++i) {
            if (def->src[i] < 0) continue;
            vyr::undo_join(G->p[i], pin_of(owner_source(def, i), def->src[i]));
            clear_entry(def, i);
        }
    }
    const int result = joinpins_ff(e.src, G, s, d);
    if (result >= 0) {
        def->src[d] = s;
        def->owner[d] = wire;
    }
    return result;
}

unitptr IruxallCopyOfWire(unitptr wire, unitptr a, unitptr b, unitptr host) {
    VyrWire_ *r = VyrWireRecord(wire);
    if (!r || (!a && !b)) return nullptr;
    Ends e = ends(r);
    if (!e.src || !e.dst) return nullptr;
    VyrWireDef_ *def = r->def;
    const float s = static_cast<float>(giShiftOfCopy);
    float shape[3];
    std::memcpy(shape, r->shape, sizeof shape);

    if (a && b) {
        field *fa = copy_of_field(e.src, a), *fb = copy_of_field(e.dst, b);
        if (!fa || !fb) return nullptr;
        const bool full = full_connection_of(wire);
        unitptr w = new_wire(a, b, fa, fb, host);
        if (!w) return nullptr;
        if (full) {
            for (int i = 0; i < fa->np; ++i) join_and_record(w, i, i);
        } else {
            for (int i = 0; i < def->n; ++i)
                if (def->owner[i] == wire && def->src[i] >= 0) join_and_record(w, def->src[i], i);
        }
        place_copy(w, shape, s, -s, true);
        return w;
    }
    if (b) {
        field *fb = copy_of_field(e.dst, b);
        if (!fb) return nullptr;
        unitptr w = new_wire(r->src_icon, b, e.src, fb, host);
        if (!w) return nullptr;
        for (int i = 0; i < def->n; ++i)
            if (def->owner[i] == wire && def->src[i] >= 0) join_and_record(w, def->src[i], i);
        place_copy(w, shape, s / 2, -s / 2, true);
        return w;
    }

    field *fa = copy_of_field(e.src, a);
    if (!fa) return nullptr;
    const bool whole = entry0_is_whole_field(def, e.dst) && def->owner[0] == wire;
    /* a one-pin source feeding one pin: the copy feeds the next pin */
    if (e.src->np == 1 && getNumConnectionsOfWire(wire, def) == 1 && !whole) {
        int k = -1;
        for (int i = 0; i < def->n && def->src[i] >= 0; ++i)
            if (def->owner[i] == wire) {
                k = i;
                break;
            }
        pin *next = k >= 0 ? pin_of(e.dst, k + 1) : nullptr;
        if (next && compatible_pp(pin_of(fa, def->src[k]), next)) {
            const int source = def->src[k];
            unitptr w = new_wire(a, r->dst_icon, fa, e.dst, host);
            if (!w) return nullptr;
            join_and_record(w, source, k + 1);
            place_copy(w, shape, -s / 2, s / 2, false);
            return w;
        }
    }
    /* else the next field of the destination unit, when it is free and alike */
    const int next_index = id_of_f(e.dst) + 1;
    field *next = vyr::field_at(e.dst->u, is_out_f(e.dst) == 1, next_index);
    if (!next || next->np != e.dst->np || is_out_f(next) != 0) return nullptr;
    for (int i = 0; i < def->n; ++i) {
        if (def->src[i] < 0) continue;
        if (whole) {
            for (int k = 0; k < next->np; ++k)
                if (w_of(next->p[k])) return nullptr;
            if (!is_legal_sv(next, pin_of(fa, def->src[0]))) return nullptr;
            break;
        }
        if (!pin_of(next, i) || w_of(next->p[i])) return nullptr;
        if (def->owner[i] == wire && !compatible_pp(pin_of(fa, def->src[i]), next->p[i]))
            return nullptr;
    }
    unitptr w = new_wire(a, r->dst_icon, fa, next, host);
    if (!w) return nullptr;
    for (int i = 0; i < def->n; ++i)
        if (def->owner[i] == wire && def->src[i] >= 0) join_and_record(w, def->src[i], i);
    place_copy(w, shape, -s / 2, s / 2, false);
    return w;
}

unitptr VyrWireCanBeCopied(unitptr a, unitptr b, field *fa, field *fb, unitptr wire, unitptr host) {
    VyrWire_ *r = VyrWireRecord(wire);
    if (!r || !fa || !fb) return nullptr;
    VyrWireDef_ *def = r->def;
    for (int i = 0; i < def->n; ++i) {
        if (def->owner[i] != wire || def->src[i] < 0) continue;
        if (def->src[i] >= fa->np || i >= fb->np ||
            !compatible_pp(fa->p[def->src[i]], fb->p[i]))
            return nullptr;
    }
    unitptr w = new_wire(a, b, fa, fb, host);
    if (!w) return nullptr;
    for (int i = 0; i < def->n; ++i)
        if (def->owner[i] == wire && def->src[i] >= 0) join_and_record(w, def->src[i], i);
    place_copy(w, r->shape, 0, 0, true);
    return w;
}

int isFullConnection(unitptr wire) { return full_connection_of(wire) ? 1 : 0; }

/* A full connection that may also be one scalar-vector join of this wire. */
int isFullConnection1(unitptr wire) {
    if (isFullConnection(wire)) return 1;
    VyrWire_ *r = VyrWireRecord(wire);
    if (!r || !r->def) return 0;
    field *s = nullptr, *d = nullptr;
    getFieldsFromWireVarptr(&s, &d, r);
    if (!s || !d || s->np != 1 || d->np < 1) return 0;
    return r->def->n >= 1 && r->def->owner[0] == wire && r->def->src[0] == 0 &&
                   getNumConnectionsOfWire(wire, r->def) == 1 && is_legal_sv(s, d->p[0])
               ? 1
               : 0;
}

} // extern "C"
